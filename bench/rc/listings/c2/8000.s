; A work loop in the style of the game's object code: indexed 16-bit loads,
; arithmetic and stores, a direct-page read-modify-write, a short 8-bit
; stretch between SEP and REP, a counted inner loop and an outer branch.
.page c2:8000
.total 19
.modes m0=15 m1=4
8000  m0  ldx #$0000
8003  m0  lda $0100,x
8006  m0  clc
8007  m0  adc #$0003
800a  m0  sta $0200,x
800d  m0  lda $10
800f  m0  asl a
8010  m0  sta $12
8012  m0  inx
8013  m0  inx
8014  m0  cpx #$0040
8017  m0  bne $8003
8019  m0  sep #$20
801b  m1  lda $14
801d  m1  inc a
801e  m1  sta $14
8020  m1  rep #$20
8022  m0  inc $16
8024  m0  bra $8000
