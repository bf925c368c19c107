; Every 65816 opcode once, built for mode m1: each body is entered on its own
; by the harness, and the ones that do not transfer fall through to the next.
.page c0:8400
.total 257
.modes m1=257
.routine all_opcodes c0:8400 c0:8633 257
8400  m1  brk #$00
8402  m1  ora ($80,x)
8404  m1  cop #$00
8406  m1  ora $03,s
8408  m1  tsb $f0
840a  m1  ora $f0
840c  m1  asl $f0
840e  m1  ora [$f0]
8410  m1  php
8411  m1  ora #imm
8413  m1  asl a
8414  m1  phd
8415  m1  tsb $12ff
8418  m1  ora $12ff
841b  m1  asl $12ff
841e  m1  ora $7e12f0
8422  m1  bpl $8426
8424  m1  ora ($fe),y
8426  m1  ora ($f0)
8428  m1  ora ($05,s),y
842a  m1  trb $f0
842c  m1  ora $f0,x
842e  m1  asl $f0,x
8430  m1  ora [$7f],y
8432  m1  clc
8433  m1  ora $80f0,y
8436  m1  inc a
8437  m1  tcs
8438  m1  trb $12ff
843b  m1  ora $12f0,x
843e  m1  asl $12f0,x
8441  m1  ora $01fff0,x
8445  m1  jsr $8410
8448  m1  and ($80,x)
844a  m1  jsl c1:9000
844e  m1  and $03,s
8450  m1  bit $f0
8452  m1  and $f0
8454  m1  rol $f0
8456  m1  and [$f0]
8458  m1  plp -> m1
8459  m1  and #imm
845b  m1  rol a
845c  m1  pld
845d  m1  bit $12ff
8460  m1  and $12ff
8463  m1  rol $12ff
8466  m1  and $7e12f0
846a  m1  bmi $846e
846c  m1  and ($fe),y
846e  m1  and ($f0)
8470  m1  and ($05,s),y
8472  m1  bit $f0,x
8474  m1  and $f0,x
8476  m1  rol $f0,x
8478  m1  and [$7f],y
847a  m1  sec
847b  m1  and $80f0,y
847e  m1  dec a
847f  m1  tsc
8480  m1  bit $12f0,x
8483  m1  and $12f0,x
8486  m1  rol $12f0,x
8489  m1  and $01fff0,x
848d  m1  rti
848e  m1  eor ($80,x)
8490  m1  wdm #$00
8492  m1  eor $03,s
8494  m1  mvp $7e,$7f
8497  m1  eor $f0
8499  m1  lsr $f0
849b  m1  eor [$f0]
849d  m1  pha
849e  m1  eor #imm
84a0  m1  lsr a
84a1  m1  phk
84a2  m1  jmp $84a8
84a5  m1  eor $12ff
84a8  m1  lsr $12ff
84ab  m1  eor $7e12f0
84af  m1  bvc $84b3
84b1  m1  eor ($fe),y
84b3  m1  eor ($f0)
84b5  m1  eor ($05,s),y
84b7  m1  mvn $7e,$7f
84ba  m1  eor $f0,x
84bc  m1  lsr $f0,x
84be  m1  eor [$7f],y
84c0  m1  cli
84c1  m1  eor $80f0,y
84c4  m1  phy
84c5  m1  tcd
84c6  m1  jml c0:84cd
84ca  m1  eor $12f0,x
84cd  m1  lsr $12f0,x
84d0  m1  eor $01fff0,x
84d4  m1  rts
84d5  m1  adc ($80,x)
84d7  m1  per $84dc
84da  m1  adc $03,s
84dc  m1  stz $f0
84de  m1  adc $f0
84e0  m1  ror $f0
84e2  m1  adc [$f0]
84e4  m1  pla
84e5  m1  adc #imm
84e7  m1  ror a
84e8  m1  rtl
84e9  m1  jmp ($12fe)
84ec  m1  adc $12ff
84ef  m1  ror $12ff
84f2  m1  adc $7e12f0
84f6  m1  bvs $84fa
84f8  m1  adc ($fe),y
84fa  m1  adc ($f0)
84fc  m1  adc ($05,s),y
84fe  m1  stz $f0,x
8500  m1  adc $f0,x
8502  m1  ror $f0,x
8504  m1  adc [$7f],y
8506  m1  sei
8507  m1  adc $80f0,y
850a  m1  ply
850b  m1  tdc
850c  m1  jmp ($8000,x)
850f  m1  adc $12f0,x
8512  m1  ror $12f0,x
8515  m1  adc $01fff0,x
8519  m1  bra $851d
851b  m1  sta ($80,x)
851d  m1  brl $8522
8520  m1  sta $03,s
8522  m1  sty $f0
8524  m1  sta $f0
8526  m1  stx $f0
8528  m1  sta [$f0]
852a  m1  dey
852b  m1  bit #$81
852d  m1  txa
852e  m1  phb
852f  m1  sty $12ff
8532  m1  sta $12ff
8535  m1  stx $12ff
8538  m1  sta $7e12f0
853c  m1  bcc $8540
853e  m1  sta ($fe),y
8540  m1  sta ($f0)
8542  m1  sta ($05,s),y
8544  m1  sty $f0,x
8546  m1  sta $f0,x
8548  m1  stx $81,y
854a  m1  sta [$7f],y
854c  m1  tya
854d  m1  sta $80f0,y
8550  m1  txs
8551  m1  txy
8552  m1  stz $12ff
8555  m1  sta $12f0,x
8558  m1  stz $12f0,x
855b  m1  sta $01fff0,x
855f  m1  ldy #imm
8562  m1  lda ($80,x)
8564  m1  ldx #imm
8567  m1  lda $03,s
8569  m1  ldy $f0
856b  m1  lda $f0
856d  m1  ldx $f0
856f  m1  lda [$f0]
8571  m1  tay
8572  m1  lda #imm
8574  m1  tax
8575  m1  plb
8576  m1  ldy $12ff
8579  m1  lda $12ff
857c  m1  ldx $12ff
857f  m1  lda $7e12f0
8583  m1  bcs $8587
8585  m1  lda ($fe),y
8587  m1  lda ($f0)
8589  m1  lda ($05,s),y
858b  m1  ldy $f0,x
858d  m1  lda $f0,x
858f  m1  ldx $81,y
8591  m1  lda [$7f],y
8593  m1  clv
8594  m1  lda $80f0,y
8597  m1  tsx
8598  m1  tyx
8599  m1  ldy $12f0,x
859c  m1  lda $12f0,x
859f  m1  ldx $80f0,y
85a2  m1  lda $01fff0,x
85a6  m1  cpy #imm
85a9  m1  cmp ($80,x)
85ab  m1  rep #$00
85ad  m1  cmp $03,s
85af  m1  cpy $f0
85b1  m1  cmp $f0
85b3  m1  dec $f0
85b5  m1  cmp [$f0]
85b7  m1  iny
85b8  m1  cmp #imm
85ba  m1  dex
85bb  m1  wai
85bc  m1  cpy $12ff
85bf  m1  cmp $12ff
85c2  m1  dec $12ff
85c5  m1  cmp $7e12f0
85c9  m1  bne $85cd
85cb  m1  cmp ($fe),y
85cd  m1  cmp ($f0)
85cf  m1  cmp ($05,s),y
85d1  m1  pei ($f0)
85d3  m1  cmp $f0,x
85d5  m1  dec $f0,x
85d7  m1  cmp [$7f],y
85d9  m1  cld
85da  m1  cmp $80f0,y
85dd  m1  phx
85de  m1  stp
85df  m1  jml [$1234]
85e2  m1  cmp $12f0,x
85e5  m1  dec $12f0,x
85e8  m1  cmp $01fff0,x
85ec  m1  cpx #imm
85ef  m1  sbc ($80,x)
85f1  m1  sep #$00
85f3  m1  sbc $03,s
85f5  m1  cpx $f0
85f7  m1  sbc $f0
85f9  m1  inc $f0
85fb  m1  sbc [$f0]
85fd  m1  inx
85fe  m1  sbc #imm
8600  m1  nop
8601  m1  xba
8602  m1  cpx $12ff
8605  m1  sbc $12ff
8608  m1  inc $12ff
860b  m1  sbc $7e12f0
860f  m1  beq $8613
8611  m1  sbc ($fe),y
8613  m1  sbc ($f0)
8615  m1  sbc ($05,s),y
8617  m1  pea $1234
861a  m1  sbc $f0,x
861c  m1  inc $f0,x
861e  m1  sbc [$7f],y
8620  m1  sed
8621  m1  sbc $80f0,y
8624  m1  plx
8625  m1  xce -> m1
8626  m1  jsr ($8000,x)
8629  m1  sbc $12f0,x
862c  m1  inc $12f0,x
862f  m1  sbc $01fff0,x
8633  m1  rts
