; Bank $B3, page $C000: the end of the map-cell patch (its second parameter
; set included) and its table; the routines from $C0F4 on are listed with
; their own code.
.page b3:c000
.share cell_patch_tail c000 c08f 64 m0=64
.share following_code pending
.data b3:c090 b3:c0f3 cell_patch_table

; scene_apply_cell_patch, from $C001: the map words of the first set, then the
; second set whole.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
.insn b3:c001 b3:c027 b3:c028 b3:c040 b3:c042 b3:c08f
.inmode m0 b3:c001 b3:c08f
c001  m0  sta $1c
c003  m0  lda #$0000              ; two by two map words
c006  m0  sta [$1a]
c008  m0  inc $1a
c00a  m0  inc $1a
c00c  m0  lda #$0001
c00f  m0  sta [$1a]
c011  m0  lda $1a
c013  m0  clc
c014  m0  adc #$003c
c017  m0  sta $1a
c019  m0  lda #$0002
c01c  m0  sta [$1a]
c01e  m0  inc $1a
c020  m0  inc $1a
c022  m0  lda #$0003
c025  m0  sta [$1a]
c027  m0  rts
c028  m0  lda #$8100              ; second set
c02b  m0  sta $1a
c02d  m0  lda #$007e
c030  m0  sta $1c
c032  m0  lda #$0040
c035  m0  sta $1d
c037  m0  ldx $22
c039  m0  lda $b3c090,x
c03d  m0  ldx #$0002
c040  m0  sta $20
c042  m0  jsl $b78012
c046  m0  bcs $c027
c048  m0  lda $1a
c04a  m0  clc
c04b  m0  adc #$0040
c04e  m0  sta $1a
c050  m0  lda $20
c052  m0  clc
c053  m0  adc #$0100
c056  m0  dex
c057  m0  bne $c040
c059  m0  stz $15e4
c05c  m0  ldx $22
c05e  m0  lda $b3c092,x
c062  m0  clc
c063  m0  adc $8c
c065  m0  sta $1a
c067  m0  lda $8e
c069  m0  sta $1c
c06b  m0  lda #$0004
c06e  m0  sta [$1a]
c070  m0  inc $1a
c072  m0  inc $1a
c074  m0  lda #$0005
c077  m0  sta [$1a]
c079  m0  lda $1a
c07b  m0  clc
c07c  m0  adc #$003c
c07f  m0  sta $1a
c081  m0  lda #$0006
c084  m0  sta [$1a]
c086  m0  inc $1a
c088  m0  inc $1a
c08a  m0  lda #$0007
c08d  m0  sta [$1a]
c08f  m0  rts
