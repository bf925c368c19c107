; Every 65816 opcode once, built for mode m0: each body is entered on its own
; by the harness, and the ones that do not transfer fall through to the next.
.page c0:8000
.total 257
.modes m0=257
.routine all_opcodes c0:8000 c0:823b 257
8000  m0  brk #$00
8002  m0  ora ($80,x)
8004  m0  cop #$00
8006  m0  ora $03,s
8008  m0  tsb $f0
800a  m0  ora $f0
800c  m0  asl $f0
800e  m0  ora [$f0]
8010  m0  php
8011  m0  ora #imm
8014  m0  asl a
8015  m0  phd
8016  m0  tsb $12ff
8019  m0  ora $12ff
801c  m0  asl $12ff
801f  m0  ora $7e12f0
8023  m0  bpl $8027
8025  m0  ora ($fe),y
8027  m0  ora ($f0)
8029  m0  ora ($05,s),y
802b  m0  trb $f0
802d  m0  ora $f0,x
802f  m0  asl $f0,x
8031  m0  ora [$7f],y
8033  m0  clc
8034  m0  ora $80f0,y
8037  m0  inc a
8038  m0  tcs
8039  m0  trb $12ff
803c  m0  ora $12f0,x
803f  m0  asl $12f0,x
8042  m0  ora $01fff0,x
8046  m0  jsr $8010
8049  m0  and ($80,x)
804b  m0  jsl c1:9000
804f  m0  and $03,s
8051  m0  bit $f0
8053  m0  and $f0
8055  m0  rol $f0
8057  m0  and [$f0]
8059  m0  plp -> m0
805a  m0  and #imm
805d  m0  rol a
805e  m0  pld
805f  m0  bit $12ff
8062  m0  and $12ff
8065  m0  rol $12ff
8068  m0  and $7e12f0
806c  m0  bmi $8070
806e  m0  and ($fe),y
8070  m0  and ($f0)
8072  m0  and ($05,s),y
8074  m0  bit $f0,x
8076  m0  and $f0,x
8078  m0  rol $f0,x
807a  m0  and [$7f],y
807c  m0  sec
807d  m0  and $80f0,y
8080  m0  dec a
8081  m0  tsc
8082  m0  bit $12f0,x
8085  m0  and $12f0,x
8088  m0  rol $12f0,x
808b  m0  and $01fff0,x
808f  m0  rti
8090  m0  eor ($80,x)
8092  m0  wdm #$00
8094  m0  eor $03,s
8096  m0  mvp $7e,$7f
8099  m0  eor $f0
809b  m0  lsr $f0
809d  m0  eor [$f0]
809f  m0  pha
80a0  m0  eor #imm
80a3  m0  lsr a
80a4  m0  phk
80a5  m0  jmp $80ab
80a8  m0  eor $12ff
80ab  m0  lsr $12ff
80ae  m0  eor $7e12f0
80b2  m0  bvc $80b6
80b4  m0  eor ($fe),y
80b6  m0  eor ($f0)
80b8  m0  eor ($05,s),y
80ba  m0  mvn $7e,$7f
80bd  m0  eor $f0,x
80bf  m0  lsr $f0,x
80c1  m0  eor [$7f],y
80c3  m0  cli
80c4  m0  eor $80f0,y
80c7  m0  phy
80c8  m0  tcd
80c9  m0  jml c0:80d0
80cd  m0  eor $12f0,x
80d0  m0  lsr $12f0,x
80d3  m0  eor $01fff0,x
80d7  m0  rts
80d8  m0  adc ($80,x)
80da  m0  per $80df
80dd  m0  adc $03,s
80df  m0  stz $f0
80e1  m0  adc $f0
80e3  m0  ror $f0
80e5  m0  adc [$f0]
80e7  m0  pla
80e8  m0  adc #imm
80eb  m0  ror a
80ec  m0  rtl
80ed  m0  jmp ($12fe)
80f0  m0  adc $12ff
80f3  m0  ror $12ff
80f6  m0  adc $7e12f0
80fa  m0  bvs $80fe
80fc  m0  adc ($fe),y
80fe  m0  adc ($f0)
8100  m0  adc ($05,s),y
8102  m0  stz $f0,x
8104  m0  adc $f0,x
8106  m0  ror $f0,x
8108  m0  adc [$7f],y
810a  m0  sei
810b  m0  adc $80f0,y
810e  m0  ply
810f  m0  tdc
8110  m0  jmp ($8000,x)
8113  m0  adc $12f0,x
8116  m0  ror $12f0,x
8119  m0  adc $01fff0,x
811d  m0  bra $8121
811f  m0  sta ($80,x)
8121  m0  brl $8126
8124  m0  sta $03,s
8126  m0  sty $f0
8128  m0  sta $f0
812a  m0  stx $f0
812c  m0  sta [$f0]
812e  m0  dey
812f  m0  bit #$4081
8132  m0  txa
8133  m0  phb
8134  m0  sty $12ff
8137  m0  sta $12ff
813a  m0  stx $12ff
813d  m0  sta $7e12f0
8141  m0  bcc $8145
8143  m0  sta ($fe),y
8145  m0  sta ($f0)
8147  m0  sta ($05,s),y
8149  m0  sty $f0,x
814b  m0  sta $f0,x
814d  m0  stx $81,y
814f  m0  sta [$7f],y
8151  m0  tya
8152  m0  sta $80f0,y
8155  m0  txs
8156  m0  txy
8157  m0  stz $12ff
815a  m0  sta $12f0,x
815d  m0  stz $12f0,x
8160  m0  sta $01fff0,x
8164  m0  ldy #imm
8167  m0  lda ($80,x)
8169  m0  ldx #imm
816c  m0  lda $03,s
816e  m0  ldy $f0
8170  m0  lda $f0
8172  m0  ldx $f0
8174  m0  lda [$f0]
8176  m0  tay
8177  m0  lda #imm
817a  m0  tax
817b  m0  plb
817c  m0  ldy $12ff
817f  m0  lda $12ff
8182  m0  ldx $12ff
8185  m0  lda $7e12f0
8189  m0  bcs $818d
818b  m0  lda ($fe),y
818d  m0  lda ($f0)
818f  m0  lda ($05,s),y
8191  m0  ldy $f0,x
8193  m0  lda $f0,x
8195  m0  ldx $81,y
8197  m0  lda [$7f],y
8199  m0  clv
819a  m0  lda $80f0,y
819d  m0  tsx
819e  m0  tyx
819f  m0  ldy $12f0,x
81a2  m0  lda $12f0,x
81a5  m0  ldx $80f0,y
81a8  m0  lda $01fff0,x
81ac  m0  cpy #imm
81af  m0  cmp ($80,x)
81b1  m0  rep #$00
81b3  m0  cmp $03,s
81b5  m0  cpy $f0
81b7  m0  cmp $f0
81b9  m0  dec $f0
81bb  m0  cmp [$f0]
81bd  m0  iny
81be  m0  cmp #imm
81c1  m0  dex
81c2  m0  wai
81c3  m0  cpy $12ff
81c6  m0  cmp $12ff
81c9  m0  dec $12ff
81cc  m0  cmp $7e12f0
81d0  m0  bne $81d4
81d2  m0  cmp ($fe),y
81d4  m0  cmp ($f0)
81d6  m0  cmp ($05,s),y
81d8  m0  pei ($f0)
81da  m0  cmp $f0,x
81dc  m0  dec $f0,x
81de  m0  cmp [$7f],y
81e0  m0  cld
81e1  m0  cmp $80f0,y
81e4  m0  phx
81e5  m0  stp
81e6  m0  jml [$1234]
81e9  m0  cmp $12f0,x
81ec  m0  dec $12f0,x
81ef  m0  cmp $01fff0,x
81f3  m0  cpx #imm
81f6  m0  sbc ($80,x)
81f8  m0  sep #$00
81fa  m0  sbc $03,s
81fc  m0  cpx $f0
81fe  m0  sbc $f0
8200  m0  inc $f0
8202  m0  sbc [$f0]
8204  m0  inx
8205  m0  sbc #imm
8208  m0  nop
8209  m0  xba
820a  m0  cpx $12ff
820d  m0  sbc $12ff
8210  m0  inc $12ff
8213  m0  sbc $7e12f0
8217  m0  beq $821b
8219  m0  sbc ($fe),y
821b  m0  sbc ($f0)
821d  m0  sbc ($05,s),y
821f  m0  pea $1234
8222  m0  sbc $f0,x
8224  m0  inc $f0,x
8226  m0  sbc [$7f],y
8228  m0  sed
8229  m0  sbc $80f0,y
822c  m0  plx
822d  m0  xce -> m0
822e  m0  jsr ($8000,x)
8231  m0  sbc $12f0,x
8234  m0  inc $12f0,x
8237  m0  sbc $01fff0,x
823b  m0  rts
