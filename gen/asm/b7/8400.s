; Bank $B7, sprite drawing page 2: the end of the record writer's slot loop,
; the vertically mirrored record writer, the frame build with the fixed overlay,
; and the slot high-bit step.
.page b7:8400
.total 344
.modes m0=243 m1=101

; End of the record writer's third group (entered from the page before).
.routine spr_record_slot_loop_end b7:8402 b7:841e 18 m0=10 m1=8
.inmode m1 b7:8402 b7:8408
.inmode m1 b7:8416 b7:841a
.insn b7:8402 b7:8408 b7:8412 b7:841a
8402  m1  ora ($86)
8404  m1  sta ($86)
8406  m1  ldx $84
8408  m1  rep #$20
840a  m0  lda $1c
840c  m0  sta $02,x
840e  m0  inx
840f  m0  inx
8410  m0  inx
8411  m0  inx
8412  m0  inc $1c                ; tile step
8414  m0  sep #$20
8416  m1  iny
8417  m1  iny
8418  m1  bra $83c5              ; back to the count test in the page before
841a  m1  rep #$20
841c  m0  stx $82
841e  m0  rts

; Vertically mirrored record writer: every Y offset byte is EORed first.
.routine spr_write_record_mirror_2 b7:841f b7:85b9 208 m0=115 m1=93
.data b7:8439 b7:8457 untranslated_bytes
.insn b7:841f b7:8458 b7:8463 b7:8465 b7:8466 b7:8479 b7:84c4 b7:84d9 b7:84e4 b7:84e8 b7:84e9 b7:84f0 b7:853f
.insn b7:8547 b7:8552 b7:8556 b7:8557 b7:855e b7:85ad b7:85b5 b7:85b9
841f  m0  ldy #imm               ; header word 1
8422  m0  lda [$28],y
8424  m0  sta $1e
8426  m0  ldy #imm
8429  m0  lda [$28],y
842b  m0  sta $20
842d  m0  ldy #imm
8430  m0  lda [$28],y
8432  m0  sta $22
8434  m0  ldy #imm               ; first part
8437  m0  bra $8458
8458  m0  lda $82                ; room for group 1
845a  m0  lsr a
845b  m0  lsr a
845c  m0  sep #$20
845e  m1  tax
845f  m1  adc $1e
8461  m1  bmi $8466
8463  m1  rep #$20
8465  m0  rts
8466  m1  txa                    ; mask set-up
8467  m1  lsr a
8468  m1  lsr a
8469  m1  and #imm
846b  m1  sta $86
846d  m1  txa
846e  m1  and #imm
8470  m1  tax
8471  m1  lda $9154,x            ; spr_size_masks
8474  m1  sta $26
8476  m1  ldx $82
8478  m1  clc
8479  m1  dec $1e                ; group 1
847b  m1  bmi $84d9
847d  m1  lda [$2c],y
847f  m1  eor #imm               ; mirrored Y offset
8481  m1  rep #$20
8483  m0  and #imm
8486  m0  adc $8a
8488  m0  cmp #imm
848b  m0  bcs $84c4
848d  m0  sbc #imm
8490  m0  sta $01,x
8492  m0  lda [$28],y
8494  m0  and #imm
8497  m0  clc
8498  m0  adc $88
849a  m0  cmp #imm
849d  m0  sep #$20
849f  m1  sta $00,x
84a1  m1  lda $26
84a3  m1  bcs $84a7
84a5  m1  and #imm
84a7  m1  ora ($86)
84a9  m1  sta ($86)
84ab  m1  lda $26
84ad  m1  bpl $84b6
84af  m1  inc $86
84b1  m1  lda #imm
84b3  m1  clc
84b4  m1  bra $84b8
84b6  m1  asl a
84b7  m1  asl a
84b8  m1  sta $26                ; choice: one store for both mask paths
84ba  m1  rep #$20
84bc  m0  lda $1c
84be  m0  sta $02,x
84c0  m0  inx
84c1  m0  inx
84c2  m0  inx
84c3  m0  inx
84c4  m0  clc                    ; tile step
84c5  m0  lda $1c
84c7  m0  inc a
84c8  m0  inc a
84c9  m0  bit #$0010
84cc  m0  beq $84d1
84ce  m0  adc #imm
84d1  m0  sta $1c
84d3  m0  sep #$20
84d5  m1  iny
84d6  m1  iny
84d7  m1  bra $8479
84d9  m1  rep #$20               ; room for group 2
84db  m0  txa
84dc  m0  lsr a
84dd  m0  lsr a
84de  m0  sep #$20
84e0  m1  adc $1f
84e2  m1  bmi $84e9
84e4  m1  rep #$20
84e6  m0  stx $82
84e8  m0  rts
84e9  m1  clc                    ; first tile of group 2, in 8 bits
84ea  m1  lda $20
84ec  m1  adc $1a
84ee  m1  sta $1c
84f0  m1  dec $1f                ; group 2
84f2  m1  bmi $8547
84f4  m1  lda [$2c],y
84f6  m1  eor #imm
84f8  m1  rep #$20
84fa  m0  and #imm
84fd  m0  clc
84fe  m0  adc $8a
8500  m0  cmp #imm
8503  m0  bcs $853f
8505  m0  sbc #imm
8508  m0  sta $01,x
850a  m0  lda [$28],y
850c  m0  and #imm
850f  m0  clc
8510  m0  adc $88
8512  m0  bit #$0100
8515  m0  sep #$20
8517  m1  sta $00,x
8519  m1  beq $8535
851b  m1  stx $84
851d  m1  rep #$20
851f  m0  txa
8520  m0  and #imm
8523  m0  lsr a
8524  m0  lsr a
8525  m0  tax
8526  m0  lsr a
8527  m0  lsr a
8528  m0  sep #$20
852a  m1  sta $86
852c  m1  lda $91d4,x            ; spr_hi_bit_masks
852f  m1  ora ($86)
8531  m1  sta ($86)
8533  m1  ldx $84
8535  m1  rep #$20
8537  m0  lda $1c
8539  m0  sta $02,x
853b  m0  inx
853c  m0  inx
853d  m0  inx
853e  m0  inx
853f  m0  inc $1c                ; tile step
8541  m0  sep #$20
8543  m1  iny
8544  m1  iny
8545  m1  bra $84f0
8547  m1  rep #$20               ; room for group 3
8549  m0  txa
854a  m0  lsr a
854b  m0  lsr a
854c  m0  sep #$20
854e  m1  adc $21
8550  m1  bmi $8557
8552  m1  rep #$20
8554  m0  stx $82
8556  m0  rts
8557  m1  clc                    ; first tile of group 3
8558  m1  lda $22
855a  m1  adc $1a
855c  m1  sta $1c
855e  m1  dec $21                ; group 3
8560  m1  bmi $85b5
8562  m1  lda [$2c],y
8564  m1  eor #imm
8566  m1  rep #$20
8568  m0  and #imm
856b  m0  clc
856c  m0  adc $8a
856e  m0  cmp #imm
8571  m0  bcs $85ad
8573  m0  sbc #imm
8576  m0  sta $01,x
8578  m0  lda [$28],y
857a  m0  and #imm
857d  m0  clc
857e  m0  adc $88
8580  m0  bit #$0100
8583  m0  sep #$20
8585  m1  sta $00,x
8587  m1  beq $85a3
8589  m1  stx $84
858b  m1  rep #$20
858d  m0  txa
858e  m0  and #imm
8591  m0  lsr a
8592  m0  lsr a
8593  m0  tax
8594  m0  lsr a
8595  m0  lsr a
8596  m0  sep #$20
8598  m1  sta $86
859a  m1  lda $91d4,x
859d  m1  ora ($86)
859f  m1  sta ($86)
85a1  m1  ldx $84
85a3  m1  rep #$20
85a5  m0  lda $1c
85a7  m0  sta $02,x
85a9  m0  inx
85aa  m0  inx
85ab  m0  inx
85ac  m0  inx
85ad  m0  inc $1c                ; tile step
85af  m0  sep #$20
85b1  m1  iny
85b2  m1  iny
85b3  m1  bra $855e
85b5  m1  rep #$20               ; return
85b7  m0  stx $82
85b9  m0  rts

; Frame build and the fixed overlay.
.routine spr_frame_build_and_overlay b7:85ba b7:87fe 118 m0=118
.routine spr_build_frame b7:85ba b7:85fb 28 m0=28
.insn b7:85f4
85ba  m0  phk
85bb  m0  plb
85bc  m0  jsl $b79bcc            ; spr_sort_draw_order
85c0  m0  lda #imm               ; first slot of oam_shadow
85c3  m0  sta $82
85c5  m0  ldx #imm               ; oam_high_table
85c8  m0  stz $00,x
85ca  m0  stz $02,x
85cc  m0  stz $04,x
85ce  m0  stz $06,x
85d0  m0  stz $08,x
85d2  m0  stz $0a,x
85d4  m0  stz $0c,x
85d6  m0  stz $0e,x
85d8  m0  stz $10,x
85da  m0  stz $12,x
85dc  m0  stz $14,x
85de  m0  stz $16,x
85e0  m0  stz $18,x
85e2  m0  stz $1a,x
85e4  m0  stz $1c,x
85e6  m0  stz $1e,x
85e8  m0  jsl $b6804b            ; spr_emit_object_list
85ec  m0  jsl $bb85be            ; spr_draw_bb_overlay
85f0  m0  jsl $b78857            ; object draw loop
85f4  m0  jsr $85fc              ; spr_draw_fixed_overlay
85f7  m0  jsl $b7e49f            ; spr_batch_draw
85fb  m0  rtl

.routine spr_draw_fixed_overlay b7:85fc b7:8625 18 m0=18
.insn b7:8620
85fc  m0  lda #imm               ; enable mask
85ff  m0  bit $05b1              ; state_flags_2, in the caller's data bank
8602  m0  bne $8605
8604  m0  rts
8605  m0  phk
8606  m0  plb
8607  m0  ldy $82
8609  m0  ldx #imm               ; default list
860c  m0  lda $c0                ; area_index
860e  m0  cmp #imm
8611  m0  beq $861d
8613  m0  cmp #imm
8616  m0  bne $8626
8618  m0  ldx #imm
861b  m0  bra $8626
861d  m0  ldx #imm               ; two lists
8620  m0  jsr $8626
8623  m0  ldx #imm

.routine spr_fixed_overlay_fill b7:8626 b7:8696 54 m0=54
.data b7:8697 b7:87e2 spr_fixed_overlay_lists
.insn b7:8626 b7:8637 b7:867a
8626  m0  lda $8697,x
8629  m0  cmp #imm               ; terminator
862c  m0  beq $8644
862e  m0  sta $0000,y
8631  m0  lda $8699,x
8634  m0  sta $0002,y
8637  m0  jsr $87e3              ; spr_set_slot_high_bits
863a  m0  iny
863b  m0  iny
863c  m0  iny
863d  m0  iny
863e  m0  inx
863f  m0  inx
8640  m0  inx
8641  m0  inx
8642  m0  bra $8626
8644  m0  lda $05e3              ; grid test
8647  m0  cmp #imm
864a  m0  beq $865b
864c  m0  cmp #imm
864f  m0  beq $865b
8651  m0  cmp #imm
8654  m0  bcc $8694
8656  m0  cmp #imm
8659  m0  bcs $8694
865b  m0  ldx #imm               ; grid tile and attribute word
865e  m0  lda #imm
8661  m0  sta $1a                ; start position
8663  m0  lda #imm
8666  m0  sta $1e                ; rows
8668  m0  lda #imm
866b  m0  sta $1c                ; columns
866d  m0  lda $1a
866f  m0  sta $0000,y
8672  m0  clc
8673  m0  adc #imm
8676  m0  sta $1a
8678  m0  stx $02,y
867a  m0  jsr $87e3
867d  m0  iny
867e  m0  iny
867f  m0  iny
8680  m0  iny
8681  m0  dec $1c
8683  m0  bne $866d
8685  m0  lda $1a
8687  m0  and #imm
868a  m0  clc
868b  m0  adc #imm
868e  m0  sta $1a
8690  m0  dec $1e
8692  m0  bne $8668
8694  m0  sty $82
8696  m0  rts

.routine spr_set_slot_high_bits b7:87e3 b7:87fe 18 m0=18
.data b7:87ff b7:87ff spr_slot_high_bits_table
87e3  m0  phx
87e4  m0  phy
87e5  m0  tya
87e6  m0  and #imm
87e9  m0  tax
87ea  m0  tya
87eb  m0  lsr a
87ec  m0  lsr a
87ed  m0  lsr a
87ee  m0  lsr a
87ef  m0  and #imm
87f2  m0  tay                    ; its byte in oam_high_table
87f3  m0  lda $87ff,x            ; spr_slot_high_bits_table
87f6  m0  ora $0400,y
87f9  m0  sta $0400,y            ; a full word: the next byte gets the high byte
87fc  m0  ply
87fd  m0  plx
87fe  m0  rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:85ec jsl
