; Bank $80, game flow page 1: the progress count of a finished game and the
; menu auto-repeat of the pad.
.page 80:b000

; save_count_progress: marks of the entry table counted by two tests each,
; less one, then the two progress bytes, a state flag and, at one exact
; count, two tests of the word at $06A1.
.routine save_count_progress 80:b18e 80:b1ec 40 m0=40
.insn 80:b18e
b18e  m0          stz $1a
b190  m0          ldx #imm                 ; last mark
b193  m0          lda $0632,x              ; this mark and the one above it
b196  m0          bit #$0002
b199  m0          beq $b19d
b19b  m0          inc $1a
b19d  m0          and #imm
b1a0  m0          eor #imm
b1a3  m0          bne $b1a7
b1a5  m0          inc $1a
b1a7  m0          dex
b1a8  m0          cpx #imm                 ; first mark
b1ab  m0          bcs $b193
b1ad  m0          dec $1a
b1af  m0          lda $0655
b1b2  m0          bit #$0002
b1b5  m0          beq $b1b9
b1b7  m0          inc $1a
b1b9  m0          bit #$0200               ; choice: bit 1 of $0656 tested by BIT # rather than AND # (A is not used again)
b1bc  m0          beq $b1c0
b1be  m0          inc $1a
b1c0  m0          lda $05b1                ; state_flags_2
b1c3  m0          and #imm
b1c6  m0          beq $b1ca
b1c8  m0          inc $1a
b1ca  m0          lda $1a
b1cc  m0          cmp #imm
b1cf  m0          bne $b1ea
b1d1  m0          lda $06a1
b1d4  m0          and #imm
b1d7  m0          bne $b1db
b1d9  m0          inc $1a
b1db  m0          lda $06a1
b1de  m0          and #imm
b1e1  m0          eor #imm
b1e4  m0          bne $b1ea
b1e6  m0          inc $1a
b1e8  m0          inc $1a
b1ea  m0          lda $1a
b1ec  m0          rts

; kern_pad_auto_repeat: the masked buttons fire on the press, after the first
; delay and then at the repeat delay while held; the mask is replaced by the
; result.
.routine kern_pad_auto_repeat 80:b28e 80:b2c7 23 m0=23
.insn 80:b28e
b28e  m0          lda $04d6                ; choice: the held buttons loaded and the mask ANDed, not the other way round (active_pad_held)
b291  m0          and $1d83                ; pad_repeat_buttons
b294  m0          bne $b29a
b296  m0          stz $1d83
b299  m0          rts
b29a  m0          lda $04da                ; choice: as above, the pressed buttons loaded first (active_pad_pressed)
b29d  m0          and $1d83
b2a0  m0          beq $b2ac
b2a2  m0          sta $1d83
b2a5  m0          lda #imm                 ; first delay
b2a8  m0          sta $1d81                ; pad_repeat_delay
b2ab  m0          rts
b2ac  m0          lda $1d81
b2af  m0          beq $b2b8
b2b1  m0          dec $1d81
b2b4  m0          stz $1d83
b2b7  m0          rts
b2b8  m0          lda #imm                 ; repeat delay
b2bb  m0          sta $1d81
b2be  m0          lda $04d6                ; choice: as above, the held buttons loaded first
b2c1  m0          and $1d83
b2c4  m0          sta $1d83
b2c7  m0          rts
