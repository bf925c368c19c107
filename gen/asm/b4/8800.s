; Bank $B4, page $8800: the window selection and BG2 scroll routine; the rest
; of the page runs in the interpreter.
.page b4:8800
.total 18
.modes m0=8 m1=10
.insn b4:8913   ; call sites of shared routines

; mode_set_windows_and_bg2_scroll: A = value compared with the limit, Y = the
; window selection used when A is not below it.
.routine mode_set_windows_and_bg2_scroll b4:8905 b4:8934 18 m0=8 m1=10
.inmode m0 b4:8905 b4:8916
.inmode m1 b4:8918 b4:8932
8905  m0  cmp #imm
8908  m0  bpl $890d              ; sign of the difference: the caller's Y stays
890a  m0  ldy #imm               ; default window selection
890d  m0  sty $2124              ; W34SEL, then WOBJSEL
8910  m0  ldx #imm               ; VRAM word address
8913  m0  jsr $a82a              ; mode_vram_dma_at_x
8916  m0  sep #$20
8918  m1  lda $1c37
891b  m1  sta $210f              ; BG2HOFS low byte
891e  m1  lda $1c38
8921  m1  sta $210f              ; BG2HOFS high byte
8924  m1  lda $7ea171
8928  m1  cmp #imm
892a  m1  bne $8932
892c  m1  lda #imm
892e  m1  sta $7ea193
8932  m1  rep #$20
8934  m0  rts
