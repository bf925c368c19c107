; Every 65816 opcode once, built for mode m3: each body is entered on its own
; by the harness, and the ones that do not transfer fall through to the next.
.page c0:8c00
.total 257
.modes m3=257
.routine all_opcodes c0:8c00 c0:8e2f 257
8c00  m3  brk #$00
8c02  m3  ora ($80,x)
8c04  m3  cop #$00
8c06  m3  ora $03,s
8c08  m3  tsb $f0
8c0a  m3  ora $f0
8c0c  m3  asl $f0
8c0e  m3  ora [$f0]
8c10  m3  php
8c11  m3  ora #imm
8c13  m3  asl a
8c14  m3  phd
8c15  m3  tsb $12ff
8c18  m3  ora $12ff
8c1b  m3  asl $12ff
8c1e  m3  ora $7e12f0
8c22  m3  bpl $8c26
8c24  m3  ora ($fe),y
8c26  m3  ora ($f0)
8c28  m3  ora ($05,s),y
8c2a  m3  trb $f0
8c2c  m3  ora $f0,x
8c2e  m3  asl $f0,x
8c30  m3  ora [$7f],y
8c32  m3  clc
8c33  m3  ora $80f0,y
8c36  m3  inc a
8c37  m3  tcs
8c38  m3  trb $12ff
8c3b  m3  ora $12f0,x
8c3e  m3  asl $12f0,x
8c41  m3  ora $01fff0,x
8c45  m3  jsr $8c10
8c48  m3  and ($80,x)
8c4a  m3  jsl c1:9000
8c4e  m3  and $03,s
8c50  m3  bit $f0
8c52  m3  and $f0
8c54  m3  rol $f0
8c56  m3  and [$f0]
8c58  m3  plp -> m3
8c59  m3  and #imm
8c5b  m3  rol a
8c5c  m3  pld
8c5d  m3  bit $12ff
8c60  m3  and $12ff
8c63  m3  rol $12ff
8c66  m3  and $7e12f0
8c6a  m3  bmi $8c6e
8c6c  m3  and ($fe),y
8c6e  m3  and ($f0)
8c70  m3  and ($05,s),y
8c72  m3  bit $f0,x
8c74  m3  and $f0,x
8c76  m3  rol $f0,x
8c78  m3  and [$7f],y
8c7a  m3  sec
8c7b  m3  and $80f0,y
8c7e  m3  dec a
8c7f  m3  tsc
8c80  m3  bit $12f0,x
8c83  m3  and $12f0,x
8c86  m3  rol $12f0,x
8c89  m3  and $01fff0,x
8c8d  m3  rti
8c8e  m3  eor ($80,x)
8c90  m3  wdm #$00
8c92  m3  eor $03,s
8c94  m3  mvp $7e,$7f
8c97  m3  eor $f0
8c99  m3  lsr $f0
8c9b  m3  eor [$f0]
8c9d  m3  pha
8c9e  m3  eor #imm
8ca0  m3  lsr a
8ca1  m3  phk
8ca2  m3  jmp $8ca8
8ca5  m3  eor $12ff
8ca8  m3  lsr $12ff
8cab  m3  eor $7e12f0
8caf  m3  bvc $8cb3
8cb1  m3  eor ($fe),y
8cb3  m3  eor ($f0)
8cb5  m3  eor ($05,s),y
8cb7  m3  mvn $7e,$7f
8cba  m3  eor $f0,x
8cbc  m3  lsr $f0,x
8cbe  m3  eor [$7f],y
8cc0  m3  cli
8cc1  m3  eor $80f0,y
8cc4  m3  phy
8cc5  m3  tcd
8cc6  m3  jml c0:8ccd
8cca  m3  eor $12f0,x
8ccd  m3  lsr $12f0,x
8cd0  m3  eor $01fff0,x
8cd4  m3  rts
8cd5  m3  adc ($80,x)
8cd7  m3  per $8cdc
8cda  m3  adc $03,s
8cdc  m3  stz $f0
8cde  m3  adc $f0
8ce0  m3  ror $f0
8ce2  m3  adc [$f0]
8ce4  m3  pla
8ce5  m3  adc #imm
8ce7  m3  ror a
8ce8  m3  rtl
8ce9  m3  jmp ($12fe)
8cec  m3  adc $12ff
8cef  m3  ror $12ff
8cf2  m3  adc $7e12f0
8cf6  m3  bvs $8cfa
8cf8  m3  adc ($fe),y
8cfa  m3  adc ($f0)
8cfc  m3  adc ($05,s),y
8cfe  m3  stz $f0,x
8d00  m3  adc $f0,x
8d02  m3  ror $f0,x
8d04  m3  adc [$7f],y
8d06  m3  sei
8d07  m3  adc $80f0,y
8d0a  m3  ply
8d0b  m3  tdc
8d0c  m3  jmp ($8000,x)
8d0f  m3  adc $12f0,x
8d12  m3  ror $12f0,x
8d15  m3  adc $01fff0,x
8d19  m3  bra $8d1d
8d1b  m3  sta ($80,x)
8d1d  m3  brl $8d22
8d20  m3  sta $03,s
8d22  m3  sty $f0
8d24  m3  sta $f0
8d26  m3  stx $f0
8d28  m3  sta [$f0]
8d2a  m3  dey
8d2b  m3  bit #$81
8d2d  m3  txa
8d2e  m3  phb
8d2f  m3  sty $12ff
8d32  m3  sta $12ff
8d35  m3  stx $12ff
8d38  m3  sta $7e12f0
8d3c  m3  bcc $8d40
8d3e  m3  sta ($fe),y
8d40  m3  sta ($f0)
8d42  m3  sta ($05,s),y
8d44  m3  sty $f0,x
8d46  m3  sta $f0,x
8d48  m3  stx $81,y
8d4a  m3  sta [$7f],y
8d4c  m3  tya
8d4d  m3  sta $80f0,y
8d50  m3  txs
8d51  m3  txy
8d52  m3  stz $12ff
8d55  m3  sta $12f0,x
8d58  m3  stz $12f0,x
8d5b  m3  sta $01fff0,x
8d5f  m3  ldy #imm
8d61  m3  lda ($80,x)
8d63  m3  ldx #imm
8d65  m3  lda $03,s
8d67  m3  ldy $f0
8d69  m3  lda $f0
8d6b  m3  ldx $f0
8d6d  m3  lda [$f0]
8d6f  m3  tay
8d70  m3  lda #imm
8d72  m3  tax
8d73  m3  plb
8d74  m3  ldy $12ff
8d77  m3  lda $12ff
8d7a  m3  ldx $12ff
8d7d  m3  lda $7e12f0
8d81  m3  bcs $8d85
8d83  m3  lda ($fe),y
8d85  m3  lda ($f0)
8d87  m3  lda ($05,s),y
8d89  m3  ldy $f0,x
8d8b  m3  lda $f0,x
8d8d  m3  ldx $81,y
8d8f  m3  lda [$7f],y
8d91  m3  clv
8d92  m3  lda $80f0,y
8d95  m3  tsx
8d96  m3  tyx
8d97  m3  ldy $12f0,x
8d9a  m3  lda $12f0,x
8d9d  m3  ldx $80f0,y
8da0  m3  lda $01fff0,x
8da4  m3  cpy #imm
8da6  m3  cmp ($80,x)
8da8  m3  rep #$00
8daa  m3  cmp $03,s
8dac  m3  cpy $f0
8dae  m3  cmp $f0
8db0  m3  dec $f0
8db2  m3  cmp [$f0]
8db4  m3  iny
8db5  m3  cmp #imm
8db7  m3  dex
8db8  m3  wai
8db9  m3  cpy $12ff
8dbc  m3  cmp $12ff
8dbf  m3  dec $12ff
8dc2  m3  cmp $7e12f0
8dc6  m3  bne $8dca
8dc8  m3  cmp ($fe),y
8dca  m3  cmp ($f0)
8dcc  m3  cmp ($05,s),y
8dce  m3  pei ($f0)
8dd0  m3  cmp $f0,x
8dd2  m3  dec $f0,x
8dd4  m3  cmp [$7f],y
8dd6  m3  cld
8dd7  m3  cmp $80f0,y
8dda  m3  phx
8ddb  m3  stp
8ddc  m3  jml [$1234]
8ddf  m3  cmp $12f0,x
8de2  m3  dec $12f0,x
8de5  m3  cmp $01fff0,x
8de9  m3  cpx #imm
8deb  m3  sbc ($80,x)
8ded  m3  sep #$00
8def  m3  sbc $03,s
8df1  m3  cpx $f0
8df3  m3  sbc $f0
8df5  m3  inc $f0
8df7  m3  sbc [$f0]
8df9  m3  inx
8dfa  m3  sbc #imm
8dfc  m3  nop
8dfd  m3  xba
8dfe  m3  cpx $12ff
8e01  m3  sbc $12ff
8e04  m3  inc $12ff
8e07  m3  sbc $7e12f0
8e0b  m3  beq $8e0f
8e0d  m3  sbc ($fe),y
8e0f  m3  sbc ($f0)
8e11  m3  sbc ($05,s),y
8e13  m3  pea $1234
8e16  m3  sbc $f0,x
8e18  m3  inc $f0,x
8e1a  m3  sbc [$7f],y
8e1c  m3  sed
8e1d  m3  sbc $80f0,y
8e20  m3  plx
8e21  m3  xce -> m3
8e22  m3  jsr ($8000,x)
8e25  m3  sbc $12f0,x
8e28  m3  inc $12f0,x
8e2b  m3  sbc $01fff0,x
8e2f  m3  rts
