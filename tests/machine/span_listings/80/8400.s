; The poll test program: settings as the span test program's ($00
; NMITIMEN, $02 HTIME, $04 VTIME), then a loop that holds a raised IRQ line
; masked in busy loops of work RAM-free instructions and lets it go with
; CLI, REP #$04, PLP and WAI, and waits with the I flag set. Its IRQ
; handler ($84F0, entered in bank $00) acknowledges, counts and returns
; with RTI in bank $80.
.page 80:8400
.total 47
.modes m0=44 m3=3
8400  m3  clc
8401  m3  xce -> m3
8402  m3  rep #$30
8404  m0  jml $808408
8408  m0  lda $02
840a  m0  sta $4207
840d  m0  lda $04
840f  m0  sta $4209
8412  m0  lda $00
8414  m0  sta $4200
8417  m0  sei
8418  m0  ldx #$0030
841b  m0  dex
841c  m0  bne $841b
841e  m0  cli
841f  m0  ldx #$0008
8422  m0  dex
8423  m0  bne $8422
8425  m0  sep #$04
8427  m0  ldx #$0030
842a  m0  dex
842b  m0  bne $842a
842d  m0  rep #$04
842f  m0  ldx #$0008
8432  m0  dex
8433  m0  bne $8432
8435  m0  php
8436  m0  sep #$04
8438  m0  ldx #$0030
843b  m0  dex
843c  m0  bne $843b
843e  m0  plp -> m0
843f  m0  ldx #$0008
8442  m0  dex
8443  m0  bne $8442
8445  m0  wai
8446  m0  sei
8447  m0  wai
8448  m0  cli
8449  m0  inc $14
844b  m0  bra $8417
; IRQ: into bank $80, acknowledge, count, RTI
84f0  m0  jml $8084f4
84f4  m0  pha
84f5  m0  lda $4211
84f8  m0  inc $20
84fa  m0  pla
84fb  m0  rti
