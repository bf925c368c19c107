; The span test program: settings from work RAM ($00 NMITIMEN, $02 HTIME,
; $04 VTIME, $06 HDMAEN, $07 MEMSEL), an HDMA channel into the work RAM
; port, then a loop of work RAM arithmetic with I/O reads, a store that is
; read back at once, the auto-joypad result and a DMA every sixteenth
; pass. The interrupt handlers at $8200 run in bank $00.
.page 80:8000
.total 63
.modes m0=57 m1=3 m3=3
8000  m3  clc
8001  m3  xce -> m3
8002  m3  rep #$30
8004  m0  jml $808008
8008  m0  lda $02
800a  m0  sta $4207
800d  m0  lda $04
800f  m0  sta $4209
8012  m0  lda #$8000
8015  m0  sta $4300
8018  m0  lda #$0100
801b  m0  sta $4302
801e  m0  lda #$007e
8021  m0  sta $4304
8024  m0  lda #$8000
8027  m0  sta $4310
802a  m0  lda $06
802c  m0  sta $420c
802f  m0  lda $00
8031  m0  sta $4200
8034  m0  cli
8035  m0  ldx #$0000
8038  m0  lda $0400,x
803b  m0  clc
803c  m0  adc #$0003
803f  m0  sta $0400,x
8042  m0  lda $0400,x
8045  m0  sta $7e0600,x
8049  m0  lda $4212
804c  m0  sta $10
804e  m0  inx
804f  m0  inx
8050  m0  cpx #$0020
8053  m0  bne $8038
8055  m0  lda $4218
8058  m0  sta $12
805a  m0  sep #$20
805c  m1  inc $16
805e  m1  lda $16
8060  m1  rep #$20
8062  m0  inc $14
8064  m0  lda $14
8066  m0  and #$000f
8069  m0  bne $8035
806b  m0  lda #$0400
806e  m0  sta $4312
8071  m0  lda #$007e
8074  m0  sta $4314
8077  m0  lda #$0010
807a  m0  sta $4315
807d  m0  lda #$0002
8080  m0  sta $420b
8083  m0  bra $8035
; IRQ: acknowledge and count
8200  m0  pha
8201  m0  lda $4211
8204  m0  inc $20
8206  m0  pla
8207  m0  rti
; NMI: acknowledge and count
8210  m0  pha
8211  m0  lda $4210
8214  m0  inc $22
8216  m0  pla
8217  m0  rti
