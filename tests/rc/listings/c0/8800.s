; Every 65816 opcode once, built for mode m2: each body is entered on its own
; by the harness, and the ones that do not transfer fall through to the next.
.page c0:8800
.total 257
.modes m2=257
.routine all_opcodes c0:8800 c0:8a37 257
8800  m2  brk #$00
8802  m2  ora ($80,x)
8804  m2  cop #$00
8806  m2  ora $03,s
8808  m2  tsb $f0
880a  m2  ora $f0
880c  m2  asl $f0
880e  m2  ora [$f0]
8810  m2  php
8811  m2  ora #imm
8814  m2  asl a
8815  m2  phd
8816  m2  tsb $12ff
8819  m2  ora $12ff
881c  m2  asl $12ff
881f  m2  ora $7e12f0
8823  m2  bpl $8827
8825  m2  ora ($fe),y
8827  m2  ora ($f0)
8829  m2  ora ($05,s),y
882b  m2  trb $f0
882d  m2  ora $f0,x
882f  m2  asl $f0,x
8831  m2  ora [$7f],y
8833  m2  clc
8834  m2  ora $80f0,y
8837  m2  inc a
8838  m2  tcs
8839  m2  trb $12ff
883c  m2  ora $12f0,x
883f  m2  asl $12f0,x
8842  m2  ora $01fff0,x
8846  m2  jsr $8810
8849  m2  and ($80,x)
884b  m2  jsl c1:9000
884f  m2  and $03,s
8851  m2  bit $f0
8853  m2  and $f0
8855  m2  rol $f0
8857  m2  and [$f0]
8859  m2  plp -> m2
885a  m2  and #imm
885d  m2  rol a
885e  m2  pld
885f  m2  bit $12ff
8862  m2  and $12ff
8865  m2  rol $12ff
8868  m2  and $7e12f0
886c  m2  bmi $8870
886e  m2  and ($fe),y
8870  m2  and ($f0)
8872  m2  and ($05,s),y
8874  m2  bit $f0,x
8876  m2  and $f0,x
8878  m2  rol $f0,x
887a  m2  and [$7f],y
887c  m2  sec
887d  m2  and $80f0,y
8880  m2  dec a
8881  m2  tsc
8882  m2  bit $12f0,x
8885  m2  and $12f0,x
8888  m2  rol $12f0,x
888b  m2  and $01fff0,x
888f  m2  rti
8890  m2  eor ($80,x)
8892  m2  wdm #$00
8894  m2  eor $03,s
8896  m2  mvp $7e,$7f
8899  m2  eor $f0
889b  m2  lsr $f0
889d  m2  eor [$f0]
889f  m2  pha
88a0  m2  eor #imm
88a3  m2  lsr a
88a4  m2  phk
88a5  m2  jmp $88ab
88a8  m2  eor $12ff
88ab  m2  lsr $12ff
88ae  m2  eor $7e12f0
88b2  m2  bvc $88b6
88b4  m2  eor ($fe),y
88b6  m2  eor ($f0)
88b8  m2  eor ($05,s),y
88ba  m2  mvn $7e,$7f
88bd  m2  eor $f0,x
88bf  m2  lsr $f0,x
88c1  m2  eor [$7f],y
88c3  m2  cli
88c4  m2  eor $80f0,y
88c7  m2  phy
88c8  m2  tcd
88c9  m2  jml c0:88d0
88cd  m2  eor $12f0,x
88d0  m2  lsr $12f0,x
88d3  m2  eor $01fff0,x
88d7  m2  rts
88d8  m2  adc ($80,x)
88da  m2  per $88df
88dd  m2  adc $03,s
88df  m2  stz $f0
88e1  m2  adc $f0
88e3  m2  ror $f0
88e5  m2  adc [$f0]
88e7  m2  pla
88e8  m2  adc #imm
88eb  m2  ror a
88ec  m2  rtl
88ed  m2  jmp ($12fe)
88f0  m2  adc $12ff
88f3  m2  ror $12ff
88f6  m2  adc $7e12f0
88fa  m2  bvs $88fe
88fc  m2  adc ($fe),y
88fe  m2  adc ($f0)
8900  m2  adc ($05,s),y
8902  m2  stz $f0,x
8904  m2  adc $f0,x
8906  m2  ror $f0,x
8908  m2  adc [$7f],y
890a  m2  sei
890b  m2  adc $80f0,y
890e  m2  ply
890f  m2  tdc
8910  m2  jmp ($8000,x)
8913  m2  adc $12f0,x
8916  m2  ror $12f0,x
8919  m2  adc $01fff0,x
891d  m2  bra $8921
891f  m2  sta ($80,x)
8921  m2  brl $8926
8924  m2  sta $03,s
8926  m2  sty $f0
8928  m2  sta $f0
892a  m2  stx $f0
892c  m2  sta [$f0]
892e  m2  dey
892f  m2  bit #$4081
8932  m2  txa
8933  m2  phb
8934  m2  sty $12ff
8937  m2  sta $12ff
893a  m2  stx $12ff
893d  m2  sta $7e12f0
8941  m2  bcc $8945
8943  m2  sta ($fe),y
8945  m2  sta ($f0)
8947  m2  sta ($05,s),y
8949  m2  sty $f0,x
894b  m2  sta $f0,x
894d  m2  stx $81,y
894f  m2  sta [$7f],y
8951  m2  tya
8952  m2  sta $80f0,y
8955  m2  txs
8956  m2  txy
8957  m2  stz $12ff
895a  m2  sta $12f0,x
895d  m2  stz $12f0,x
8960  m2  sta $01fff0,x
8964  m2  ldy #imm
8966  m2  lda ($80,x)
8968  m2  ldx #imm
896a  m2  lda $03,s
896c  m2  ldy $f0
896e  m2  lda $f0
8970  m2  ldx $f0
8972  m2  lda [$f0]
8974  m2  tay
8975  m2  lda #imm
8978  m2  tax
8979  m2  plb
897a  m2  ldy $12ff
897d  m2  lda $12ff
8980  m2  ldx $12ff
8983  m2  lda $7e12f0
8987  m2  bcs $898b
8989  m2  lda ($fe),y
898b  m2  lda ($f0)
898d  m2  lda ($05,s),y
898f  m2  ldy $f0,x
8991  m2  lda $f0,x
8993  m2  ldx $81,y
8995  m2  lda [$7f],y
8997  m2  clv
8998  m2  lda $80f0,y
899b  m2  tsx
899c  m2  tyx
899d  m2  ldy $12f0,x
89a0  m2  lda $12f0,x
89a3  m2  ldx $80f0,y
89a6  m2  lda $01fff0,x
89aa  m2  cpy #imm
89ac  m2  cmp ($80,x)
89ae  m2  rep #$00
89b0  m2  cmp $03,s
89b2  m2  cpy $f0
89b4  m2  cmp $f0
89b6  m2  dec $f0
89b8  m2  cmp [$f0]
89ba  m2  iny
89bb  m2  cmp #imm
89be  m2  dex
89bf  m2  wai
89c0  m2  cpy $12ff
89c3  m2  cmp $12ff
89c6  m2  dec $12ff
89c9  m2  cmp $7e12f0
89cd  m2  bne $89d1
89cf  m2  cmp ($fe),y
89d1  m2  cmp ($f0)
89d3  m2  cmp ($05,s),y
89d5  m2  pei ($f0)
89d7  m2  cmp $f0,x
89d9  m2  dec $f0,x
89db  m2  cmp [$7f],y
89dd  m2  cld
89de  m2  cmp $80f0,y
89e1  m2  phx
89e2  m2  stp
89e3  m2  jml [$1234]
89e6  m2  cmp $12f0,x
89e9  m2  dec $12f0,x
89ec  m2  cmp $01fff0,x
89f0  m2  cpx #imm
89f2  m2  sbc ($80,x)
89f4  m2  sep #$00
89f6  m2  sbc $03,s
89f8  m2  cpx $f0
89fa  m2  sbc $f0
89fc  m2  inc $f0
89fe  m2  sbc [$f0]
8a00  m2  inx
8a01  m2  sbc #imm
8a04  m2  nop
8a05  m2  xba
8a06  m2  cpx $12ff
8a09  m2  sbc $12ff
8a0c  m2  inc $12ff
8a0f  m2  sbc $7e12f0
8a13  m2  beq $8a17
8a15  m2  sbc ($fe),y
8a17  m2  sbc ($f0)
8a19  m2  sbc ($05,s),y
8a1b  m2  pea $1234
8a1e  m2  sbc $f0,x
8a20  m2  inc $f0,x
8a22  m2  sbc [$7f],y
8a24  m2  sed
8a25  m2  sbc $80f0,y
8a28  m2  plx
8a29  m2  xce -> m2
8a2a  m2  jsr ($8000,x)
8a2d  m2  sbc $12f0,x
8a30  m2  inc $12f0,x
8a33  m2  sbc $01fff0,x
8a37  m2  rts
