; Bank $B3, scene display page 5: ROM data, the three-quarter parallax writer
; and the head of the split-layer writer.
.page b3:9000
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 61
.modes m0=46 m1=15
.data b3:9000 b3:9358 scene_palette_blocks

; scene_vblank_parallax_bg2
.routine scene_vblank_parallax_bg2 b3:9359 b3:939d 29 m0=14 m1=15
.inmode m0 b3:9359 b3:9365
.inmode m1 b3:9367 b3:936d
.inmode m0 b3:936f b3:9378
.inmode m1 b3:937a b3:939b
.insn b3:939d
9359  m0  jsr $80f4
935c  m0  lda $196d
935f  m0  asl a
9360  m0  adc $196d                 ; with the carry of the shift
9363  m0  lsr a
9364  m0  lsr a
9365  m0  sep #$20
9367  m1  sta $210f
936a  m1  stz $210f
936d  m1  rep #$20
936f  m0  lda $1975
9372  m0  asl a
9373  m0  adc $1975
9376  m0  lsr a
9377  m0  lsr a
9378  m0  sep #$20
937a  m1  sta $2110
937d  m1  stz $2110
9380  m1  lda $196d
9383  m1  sta $210d
9386  m1  lda $196e
9389  m1  sta $210d
938c  m1  lda $1975
938f  m1  sta $210e
9392  m1  stz $210e
9395  m1  lda $04ec
9398  m1  sta $2100
939b  m1  rep #$20
939d  m0  rts

; scene_vblank_split_layers, up to the LDX that runs into the next page.
.insn b3:93a8 b3:93ac b3:93b0 b3:93b4 b3:93b8 b3:93e4 b3:93fa b3:93fe
.inmode m0 b3:939e b3:93fe
939e  m0  lda $04e4
93a1  m0  sta $420b
93a4  m0  jsl $b3d843
93a8  m0  jsl $b7b8d1               ; the second layer's column first
93ac  m0  jsl $b7b00f
93b0  m0  jsl $b7b012
93b4  m0  jsl $80801e
93b8  m0  lda $15e4                 ; the scene timer, held at 0
93bb  m0  beq $93c0
93bd  m0  dec $15e4
93c0  m0  lda $1560
93c3  m0  clc
93c4  m0  adc #imm
93c7  m0  cmp $80
93c9  m0  bcs $93fa
93cb  m0  sta $1560
93ce  m0  lda $7ea1ba
93d2  m0  cmp #imm
93d5  m0  bne $93e4
93d7  m0  lda #imm
93da  m0  ldy #imm
93dd  m0  ldx #imm
93e0  m0  jsl $bb856d
93e4  m0  lda $7ea1ba
93e8  m0  cmp #imm
93eb  m0  bne $93fa
93ed  m0  lda #imm
93f0  m0  ldy #imm
93f3  m0  ldx #imm
93f6  m0  jsl $bb856d
93fa  m0  jsl $b39520
93fe  m0  ldx #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:939e
