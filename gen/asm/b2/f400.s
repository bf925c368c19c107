; Bank $B2, page $F400: the palette-rotating countdown.
.page b2:f400
.total 26
.modes m0=26

.routine obj_palette_rotate_countdown b2:f602 b2:f64d 26 m0=26
.insn b2:f619 b2:f64b
f602  m0          jsl $b28012            ; snd_queue_effect, A as entered
f606  m0          inc $15e8
f609  m0          lda $00                ; frame_tick
f60b  m0          bit #$0003
f60e  m0          bne $f62b
f610  m0          lda $7e318e
f614  m0          sta $1a
f616  m0          ldx #imm               ; start offset
f619  m0          lda $7e3180,x
f61d  m0          sta $7e3182,x
f621  m0          dex
f622  m0          dex
f623  m0          bpl $f619
f625  m0          lda $1a
f627  m0          sta $7e3180
f62b  m0          lda $15e8
f62e  m0          cmp #imm               ; limit
f631  m0          bcc $f64b
f633  m0          lda #imm
f636  m0          sta $15e6
f639  m0          lda #imm
f63c  m0          jsl $b28012
f640  m0          jsl $bb8591            ; obj_delete
f644  m0          ldx $15ec
f647  m0          jsl $bb85e8            ; obj_delete_x
f64b  m0          jml [$04f5]
