; Bank $B7, sprite slot writers page 2: the end of the unmirrored frame
; writer and the two mirrored frame-writer families (left to right, top to
; bottom), each the unmirrored family with its offsets passed through an
; exclusive-or and its origin moved once after the large parts.
.page b7:9400
.total 525
.modes m0=340 m1=185

; End of the unmirrored writer's third group and its return.
.routine spr_write_frame_end b7:9401 b7:942d 28 m0=18 m1=10
.insn b7:9401 b7:9417 b7:9421 b7:9427 b7:9429 b7:942d
9401  m0  txa
9402  m0  and #imm
9405  m0  lsr a
9406  m0  lsr a
9407  m0  tax                    ; slot number
9408  m0  lsr a
9409  m0  lsr a
940a  m0  sep #$20
940c  m1  sta $86
940e  m1  lda $91d4,x            ; spr_hi_bit_masks
9411  m1  ora ($86)
9413  m1  sta ($86)
9415  m1  ldx $84
9417  m1  rep #$20
9419  m0  lda $1c
941b  m0  sta $02,x
941d  m0  inx
941e  m0  inx
941f  m0  inx
9420  m0  inx
9421  m0  inc $1c                ; tile step
9423  m0  sep #$20
9425  m1  iny
9426  m1  iny
9427  m1  bra $93d4              ; back to the count test in the page before
9429  m1  rep #$20               ; return
942b  m0  stx $82
942d  m0  rts

; Mirrored left to right (attribute bit 14).
.routine spr_write_frame_mirror_1 b7:942e b7:9618 249 m0=163 m1=86
.insn b7:942e b7:9449 b7:9464 b7:9496 b7:94b5 b7:94c6 b7:94c9 b7:94cc b7:94df b7:94f8 b7:952b b7:9540 b7:954c b7:9556
.insn b7:9570 b7:95a6 b7:95ae b7:95bc b7:95d6 b7:960c b7:9614 b7:9618
.inmode m0 b7:94f8 b7:94f8
.inmode m0 b7:9570 b7:9570
.inmode m0 b7:95d6 b7:95d6
942e  m0  ldy #imm
9431  m0  lda [$28],y
9433  m0  sta $1e
9435  m0  ldy #imm
9438  m0  lda [$28],y
943a  m0  sta $20
943c  m0  ldy #imm
943f  m0  lda [$28],y
9441  m0  sta $22
9443  m0  ldy #imm
9446  m0  jmp $94b5
9449  m0  ldy #imm
944c  m0  lda [$28],y
944e  m0  sta $1e
9450  m0  ldy #imm
9453  m0  lda [$28],y
9455  m0  sta $20
9457  m0  ldy #imm
945a  m0  lda [$28],y
945c  m0  sta $22
945e  m0  ldy #imm
9461  m0  jmp $94b5
9464  m0  ldy #imm
9467  m0  lda [$28],y
9469  m0  and #imm
946c  m0  clc
946d  m0  adc $1a
946f  m0  sta $1c
9471  m0  ldy #imm
9474  m0  lda [$28],y
9476  m0  sta $1f
9478  m0  ldy #imm
947b  m0  lda [$28],y
947d  m0  sta $21
947f  m0  ldy #imm
9482  m0  lda [$28],y
9484  m0  sta $24
9486  m0  sep #$20
9488  m1  ldy #imm
948b  m1  lda [$28],y
948d  m1  sta $1e
948f  m1  rep #$20
9491  m0  ldy $84
9493  m0  jmp $94b5
9496  m0  ldy #imm
9499  m0  lda [$28],y
949b  m0  sta $1e
949d  m0  ldy #imm
94a0  m0  lda [$28],y
94a2  m0  sta $20
94a4  m0  ldy #imm
94a7  m0  lda [$28],y
94a9  m0  sta $22
94ab  m0  ldy #imm
94ae  m0  lda [$28],y
94b0  m0  sta $24
94b2  m0  ldy #imm
94b5  m0  lda $82
94b7  m0  lsr a
94b8  m0  lsr a
94b9  m0  sep #$20
94bb  m1  tax
94bc  m1  adc $1e
94be  m1  clc
94bf  m1  adc $1f
94c1  m1  clc
94c2  m1  adc $21
94c4  m1  bmi $94cc
94c6  m1  rep #$20
94c8  m0  pla
94c9  m0  jmp $914e
94cc  m1  txa
94cd  m1  lsr a
94ce  m1  lsr a
94cf  m1  and #imm
94d1  m1  sta $86
94d3  m1  txa
94d4  m1  and #imm
94d6  m1  tax
94d7  m1  lda $9154,x
94da  m1  sta $26
94dc  m1  ldx $82
94de  m1  clc
94df  m1  dec $1e
94e1  m1  bmi $9540
94e3  m1  lda [$2c],y
94e5  m1  rep #$20
94e7  m0  and #imm
94ea  m0  adc $8a
94ec  m0  cmp #imm
94ef  m0  bcs $952b
94f1  m0  sbc #imm
94f4  m0  sta $01,x
94f6  m0  lda [$28],y
94f8  m0  eor #imm               ; mirrored X offset (the Y byte above it too)
94fb  m0  and #imm
94fe  m0  clc
94ff  m0  adc $88
9501  m0  cmp #imm
9504  m0  sep #$20
9506  m1  sta $00,x
9508  m1  lda $26
950a  m1  bcs $950e
950c  m1  and #imm
950e  m1  ora ($86)
9510  m1  sta ($86)
9512  m1  lda $26
9514  m1  bpl $951d
9516  m1  inc $86
9518  m1  lda #imm
951a  m1  clc
951b  m1  bra $951f
951d  m1  asl a
951e  m1  asl a
951f  m1  sta $26                ; choice: one store for both mask paths
9521  m1  rep #$20
9523  m0  lda $1c
9525  m0  sta $02,x
9527  m0  inx
9528  m0  inx
9529  m0  inx
952a  m0  inx
952b  m0  clc
952c  m0  lda $1c
952e  m0  inc a
952f  m0  inc a
9530  m0  bit #$0010
9533  m0  beq $9538
9535  m0  adc #imm
9538  m0  sta $1c
953a  m0  sep #$20
953c  m1  iny
953d  m1  iny
953e  m1  bra $94df
9540  m1  lda $20
9542  m1  rep #$20
9544  m0  and #imm
9547  m0  clc
9548  m0  adc $1a
954a  m0  sta $1c
954c  m0  lda $88                ; the X origin moves once after group 1
954e  m0  clc
954f  m0  adc #imm
9552  m0  sta $88
9554  m0  sep #$20
9556  m1  dec $1f
9558  m1  bmi $95ae
955a  m1  lda [$2c],y
955c  m1  rep #$20
955e  m0  and #imm
9561  m0  clc
9562  m0  adc $8a
9564  m0  cmp #imm
9567  m0  bcs $95a6
9569  m0  sbc #imm
956c  m0  sta $01,x
956e  m0  lda [$28],y
9570  m0  eor #imm
9573  m0  and #imm
9576  m0  clc
9577  m0  adc $88
9579  m0  bit #$0100
957c  m0  sep #$20
957e  m1  sta $00,x
9580  m1  beq $959c
9582  m1  stx $84
9584  m1  rep #$20
9586  m0  txa
9587  m0  and #imm
958a  m0  lsr a
958b  m0  lsr a
958c  m0  tax
958d  m0  lsr a
958e  m0  lsr a
958f  m0  sep #$20
9591  m1  sta $86
9593  m1  lda $91d4,x
9596  m1  ora ($86)
9598  m1  sta ($86)
959a  m1  ldx $84
959c  m1  rep #$20
959e  m0  lda $1c
95a0  m0  sta $02,x
95a2  m0  inx
95a3  m0  inx
95a4  m0  inx
95a5  m0  inx
95a6  m0  inc $1c
95a8  m0  sep #$20
95aa  m1  iny
95ab  m1  iny
95ac  m1  bra $9556
95ae  m1  lda $22
95b0  m1  rep #$20
95b2  m0  and #imm
95b5  m0  clc
95b6  m0  adc $1a
95b8  m0  sta $1c
95ba  m0  sep #$20
95bc  m1  dec $21
95be  m1  bmi $9614
95c0  m1  lda [$2c],y
95c2  m1  rep #$20
95c4  m0  and #imm
95c7  m0  clc
95c8  m0  adc $8a
95ca  m0  cmp #imm
95cd  m0  bcs $960c
95cf  m0  sbc #imm
95d2  m0  sta $01,x
95d4  m0  lda [$28],y
95d6  m0  eor #imm
95d9  m0  and #imm
95dc  m0  clc
95dd  m0  adc $88
95df  m0  bit #$0100
95e2  m0  sep #$20
95e4  m1  sta $00,x
95e6  m1  beq $9602
95e8  m1  stx $84
95ea  m1  rep #$20
95ec  m0  txa
95ed  m0  and #imm
95f0  m0  lsr a
95f1  m0  lsr a
95f2  m0  tax
95f3  m0  lsr a
95f4  m0  lsr a
95f5  m0  sep #$20
95f7  m1  sta $86
95f9  m1  lda $91d4,x
95fc  m1  ora ($86)
95fe  m1  sta ($86)
9600  m1  ldx $84
9602  m1  rep #$20
9604  m0  lda $1c
9606  m0  sta $02,x
9608  m0  inx
9609  m0  inx
960a  m0  inx
960b  m0  inx
960c  m0  inc $1c
960e  m0  sep #$20
9610  m1  iny
9611  m1  iny
9612  m1  bra $95bc
9614  m1  rep #$20
9616  m0  stx $82
9618  m0  rts

; Mirrored top to bottom (attribute bit 15); its RTS is in the next page.
.routine spr_write_frame_mirror_2 b7:9619 b7:97ff 248 m0=159 m1=89
.insn b7:9619 b7:9634 b7:964f b7:9681 b7:96a0 b7:96b1 b7:96b4 b7:96b7 b7:96ca b7:96d0 b7:9715 b7:972a b7:9736 b7:9740
.insn b7:9746 b7:978f b7:9797 b7:97a5 b7:97ab b7:97f4 b7:97fc b7:97fe
.inmode m1 b7:96d0 b7:96d0
.inmode m1 b7:9746 b7:9746
.inmode m1 b7:97ab b7:97ab
9619  m0  ldy #imm
961c  m0  lda [$28],y
961e  m0  sta $1e
9620  m0  ldy #imm
9623  m0  lda [$28],y
9625  m0  sta $20
9627  m0  ldy #imm
962a  m0  lda [$28],y
962c  m0  sta $22
962e  m0  ldy #imm
9631  m0  jmp $96a0
9634  m0  ldy #imm
9637  m0  lda [$28],y
9639  m0  sta $1e
963b  m0  ldy #imm
963e  m0  lda [$28],y
9640  m0  sta $20
9642  m0  ldy #imm
9645  m0  lda [$28],y
9647  m0  sta $22
9649  m0  ldy #imm
964c  m0  jmp $96a0
964f  m0  ldy #imm
9652  m0  lda [$28],y
9654  m0  and #imm
9657  m0  clc
9658  m0  adc $1a
965a  m0  sta $1c
965c  m0  ldy #imm
965f  m0  lda [$28],y
9661  m0  sta $1f
9663  m0  ldy #imm
9666  m0  lda [$28],y
9668  m0  sta $21
966a  m0  ldy #imm
966d  m0  lda [$28],y
966f  m0  sta $24
9671  m0  sep #$20
9673  m1  ldy #imm
9676  m1  lda [$28],y
9678  m1  sta $1e
967a  m1  rep #$20
967c  m0  ldy $84
967e  m0  jmp $96a0
9681  m0  ldy #imm
9684  m0  lda [$28],y
9686  m0  sta $1e
9688  m0  ldy #imm
968b  m0  lda [$28],y
968d  m0  sta $20
968f  m0  ldy #imm
9692  m0  lda [$28],y
9694  m0  sta $22
9696  m0  ldy #imm
9699  m0  lda [$28],y
969b  m0  sta $24
969d  m0  ldy #imm
96a0  m0  lda $82
96a2  m0  lsr a
96a3  m0  lsr a
96a4  m0  sep #$20
96a6  m1  tax
96a7  m1  adc $1e
96a9  m1  clc
96aa  m1  adc $1f
96ac  m1  clc
96ad  m1  adc $21
96af  m1  bmi $96b7
96b1  m1  rep #$20
96b3  m0  pla
96b4  m0  jmp $914e
96b7  m1  txa
96b8  m1  lsr a
96b9  m1  lsr a
96ba  m1  and #imm
96bc  m1  sta $86
96be  m1  txa
96bf  m1  and #imm
96c1  m1  tax
96c2  m1  lda $9154,x
96c5  m1  sta $26
96c7  m1  ldx $82
96c9  m1  clc
96ca  m1  dec $1e
96cc  m1  bmi $972a
96ce  m1  lda [$2c],y
96d0  m1  eor #imm               ; mirrored Y offset
96d2  m1  rep #$20
96d4  m0  and #imm
96d7  m0  adc $8a
96d9  m0  cmp #imm
96dc  m0  bcs $9715
96de  m0  sbc #imm
96e1  m0  sta $01,x
96e3  m0  lda [$28],y
96e5  m0  and #imm
96e8  m0  clc
96e9  m0  adc $88
96eb  m0  cmp #imm
96ee  m0  sep #$20
96f0  m1  sta $00,x
96f2  m1  lda $26
96f4  m1  bcs $96f8
96f6  m1  and #imm
96f8  m1  ora ($86)
96fa  m1  sta ($86)
96fc  m1  lda $26
96fe  m1  bpl $9707
9700  m1  inc $86
9702  m1  lda #imm
9704  m1  clc
9705  m1  bra $9709
9707  m1  asl a
9708  m1  asl a
9709  m1  sta $26                ; choice: one store for both mask paths
970b  m1  rep #$20
970d  m0  lda $1c
970f  m0  sta $02,x
9711  m0  inx
9712  m0  inx
9713  m0  inx
9714  m0  inx
9715  m0  clc
9716  m0  lda $1c
9718  m0  inc a
9719  m0  inc a
971a  m0  bit #$0010
971d  m0  beq $9722
971f  m0  adc #imm
9722  m0  sta $1c
9724  m0  sep #$20
9726  m1  iny
9727  m1  iny
9728  m1  bra $96ca
972a  m1  lda $20
972c  m1  rep #$20
972e  m0  and #imm
9731  m0  clc
9732  m0  adc $1a
9734  m0  sta $1c
9736  m0  lda $8a                ; the Y origin moves once after group 1
9738  m0  clc
9739  m0  adc #imm
973c  m0  sta $8a
973e  m0  sep #$20
9740  m1  dec $1f
9742  m1  bmi $9797
9744  m1  lda [$2c],y
9746  m1  eor #imm
9748  m1  rep #$20
974a  m0  and #imm
974d  m0  clc
974e  m0  adc $8a
9750  m0  cmp #imm
9753  m0  bcs $978f
9755  m0  sbc #imm
9758  m0  sta $01,x
975a  m0  lda [$28],y
975c  m0  and #imm
975f  m0  clc
9760  m0  adc $88
9762  m0  bit #$0100
9765  m0  sep #$20
9767  m1  sta $00,x
9769  m1  beq $9785
976b  m1  stx $84
976d  m1  rep #$20
976f  m0  txa
9770  m0  and #imm
9773  m0  lsr a
9774  m0  lsr a
9775  m0  tax
9776  m0  lsr a
9777  m0  lsr a
9778  m0  sep #$20
977a  m1  sta $86
977c  m1  lda $91d4,x
977f  m1  ora ($86)
9781  m1  sta ($86)
9783  m1  ldx $84
9785  m1  rep #$20
9787  m0  lda $1c
9789  m0  sta $02,x
978b  m0  inx
978c  m0  inx
978d  m0  inx
978e  m0  inx
978f  m0  inc $1c
9791  m0  sep #$20
9793  m1  iny
9794  m1  iny
9795  m1  bra $9740
9797  m1  lda $22
9799  m1  rep #$20
979b  m0  and #imm
979e  m0  clc
979f  m0  adc $1a
97a1  m0  sta $1c
97a3  m0  sep #$20
97a5  m1  dec $21
97a7  m1  bmi $97fc
97a9  m1  lda [$2c],y
97ab  m1  eor #imm
97ad  m1  rep #$20
97af  m0  and #imm
97b2  m0  clc
97b3  m0  adc $8a
97b5  m0  cmp #imm
97b8  m0  bcs $97f4
97ba  m0  sbc #imm
97bd  m0  sta $01,x
97bf  m0  lda [$28],y
97c1  m0  and #imm
97c4  m0  clc
97c5  m0  adc $88
97c7  m0  bit #$0100
97ca  m0  sep #$20
97cc  m1  sta $00,x
97ce  m1  beq $97ea
97d0  m1  stx $84
97d2  m1  rep #$20
97d4  m0  txa
97d5  m0  and #imm
97d8  m0  lsr a
97d9  m0  lsr a
97da  m0  tax
97db  m0  lsr a
97dc  m0  lsr a
97dd  m0  sep #$20
97df  m1  sta $86
97e1  m1  lda $91d4,x
97e4  m1  ora ($86)
97e6  m1  sta ($86)
97e8  m1  ldx $84
97ea  m1  rep #$20
97ec  m0  lda $1c
97ee  m0  sta $02,x
97f0  m0  inx
97f1  m0  inx
97f2  m0  inx
97f3  m0  inx
97f4  m0  inc $1c
97f6  m0  sep #$20
97f8  m1  iny
97f9  m1  iny
97fa  m1  bra $97a5
97fc  m1  rep #$20
97fe  m0  stx $82
