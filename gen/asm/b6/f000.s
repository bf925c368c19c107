; Bank $B6, $F000 page: the rest of the text palette fades and moves, the
; sprite-list writer, and the object subroutine library of the bank.
.page b6:f000
.total 339   ; conflict: 344 bodies stated for the page; every routine's span closes exactly with these lines, which hold 339
.modes m0=324 m1=15

; obj_text_fade_apply, continued: the blue field, the colour word, the queue.
.routine obj_text_fade_apply_tail b6:f000 b6:f039 36 m0=36
.insn b6:f00c
f000  m0  asl a
f001  m0  asl a
f002  m0  asl a
f003  m0  asl a
f004  m0  ora $3c
f006  m0  sta $3c
f008  m0  pla                    ; the colour
f009  m0  lsr a
f00a  m0  lsr a
f00b  m0  xba
f00c  m0  jsr $f0e3              ; obj_text_scale_component: blue
f00f  m0  xba
f010  m0  asl a
f011  m0  asl a
f012  m0  ora $3c
f014  m0  sta $00,x              ; fade buffer
f016  m0  iny
f017  m0  iny
f018  m0  inx
f019  m0  inx
f01a  m0  dec $3a
f01c  m0  bne $efed
f01e  m0  ldy $70                ; current_object_ptr
f020  m0  lda $e8                ; cgram_queue_write
f022  m0  asl a
f023  m0  asl a
f024  m0  tax
f025  m0  lda #imm               ; the fade buffer's address
f028  m0  sta $06fc,x            ; cgram_dma_queue
f02b  m0  lda $0068,y            ; work_68: bank and CGRAM address
f02e  m0  sta $06fe,x
f031  m0  lda $e8
f033  m0  inc a
f034  m0  and #imm
f037  m0  sta $e8
f039  m0  rts

; obj_text_fade_out_step: the factor has gone below zero.
.routine obj_text_fade_out_delete b6:f03a b6:f03e 2 m0=2
f03a  m0  jsl $bb8591            ; obj_delete
f03e  m0  rts

; obj_text_fade_apply: the fade has ended, the unscaled colours go out.
.routine obj_text_fade_end b6:f03f b6:f05d 15 m0=15
f03f  m0  lda $e8
f041  m0  asl a
f042  m0  asl a
f043  m0  tay
f044  m0  lda $66,x              ; the colours' ROM address
f046  m0  sta $06fc,y
f049  m0  lda $68,x
f04b  m0  ora #imm
f04e  m0  sta $06fe,y
f051  m0  lda $1e,x              ; attr
f053  m0  and #imm
f056  m0  ora #imm
f059  m0  sta $1e,x
f05b  m0  stz $60,x              ; sub-state 0
f05d  m0  rts

; obj_text_fade_in_start: falls into the step.
.routine obj_text_fade_in_start b6:f05e b6:f070 8 m0=8
f05e  m0  jsl $b6f0c6            ; obj_text_fade_prepare
f062  m0  tyx
f063  m0  inc $60,x
f065  m0  lda $1e,x
f067  m0  and #imm
f06a  m0  ora #imm
f06d  m0  sta $1e,x
f06f  m0  stz $64,x              ; factor 0

; obj_text_fade_in_step
.routine obj_text_fade_in_step b6:f071 b6:f079 5 m0=5
f071  m0  tyx
f072  m0  lda $64,x
f074  m0  clc
f075  m0  adc $62,x              ; factor step
f077  m0  jmp $efcb              ; obj_text_fade_apply

; obj_text_palette_cycle_stop: sub-state 0 with the list's first palette.
.routine obj_text_palette_cycle_stop b6:f07a b6:f086 6 m0=6
f07a  m0  tyx
f07b  m0  stz $60,x
f07d  m0  ldy $62,x              ; the palette list
f07f  m0  lda $0000,y
f082  m0  jsl $bb85a0            ; obj_palette_change
f086  m0  rts

; obj_text_sink_late: four pixels down late in a limited lifetime.
.routine obj_text_sink_late b6:f087 b6:f09e 14 m0=14
f087  m0  tyx
f088  m0  lda $6c,x              ; work_6c
f08a  m0  beq $f09e              ; unlimited
f08c  m0  cmp #imm
f08f  m0  bcs $f09e
f091  m0  lda $16,x              ; pos_y
f093  m0  cmp #imm
f096  m0  bpl $f09e
f098  m0  inc a                  ; the pixel word still in A from the compare: four pixels
f099  m0  inc a
f09a  m0  inc a
f09b  m0  inc a
f09c  m0  sta $16,x
f09e  m0  rts

; obj_text_drop_to_line: the low byte of pos_y only.
.routine obj_text_drop_to_line b6:f09f b6:f0ae 9 m0=3 m1=6
.inmode m1 b6:f0a2 b6:f0ac
f09f  m0  tyx
f0a0  m0  sep #$20
f0a2  m1  lda $16,x
f0a4  m1  cmp #imm
f0a6  m1  bpl $f0ac
f0a8  m1  inc $16,x              ; choice: the two steps made in memory, not on the byte still in A
f0aa  m1  inc $16,x
f0ac  m1  rep #$20
f0ae  m0  rts

; obj_text_rise_to_vanish: the low byte of pos_y only; gone past the line.
.routine obj_text_rise_to_vanish b6:f0af b6:f0c5 12 m0=5 m1=7
.inmode m1 b6:f0b2 b6:f0bc
.inmode m1 b6:f0bf b6:f0bf
f0af  m0  tyx
f0b0  m0  sep #$20
f0b2  m1  lda $16,x
f0b4  m1  cmp #imm
f0b6  m1  bmi $f0bf
f0b8  m1  dec $16,x              ; choice: the two steps made in memory, not on the byte still in A
f0ba  m1  dec $16,x
f0bc  m1  rep #$20
f0be  m0  rts
f0bf  m1  rep #$20
f0c1  m0  jsl $bb8591            ; obj_delete
f0c5  m0  rts

; obj_text_fade_prepare: Y = the record.
.routine obj_text_fade_prepare b6:f0c6 b6:f0e2 14 m0=14
f0c6  m0  lda $0066,y            ; palette id
f0c9  m0  asl a
f0ca  m0  tax
f0cb  m0  lda $fd3201,x          ; sprite_palette_table
f0cf  m0  sta $0066,y
f0d2  m0  lda $001e,y
f0d5  m0  and #imm
f0d8  m0  asl a
f0d9  m0  asl a
f0da  m0  asl a
f0db  m0  clc
f0dc  m0  adc #imm
f0df  m0  sta $0068,y
f0e2  m0  rtl

; obj_text_scale_component: the product is read eight cycles after WRMPYB.
.routine obj_text_scale_component b6:f0e3 b6:f0f5 9 m0=7 m1=2
.inmode m1 b6:f0e8 b6:f0eb
f0e3  m0  and #imm
f0e6  m0  sep #$20
f0e8  m1  sta $4203              ; WRMPYB
f0eb  m1  rep #$20
f0ed  m0  nop
f0ee  m0  lda $4216              ; RDMPYL/RDMPYH
f0f1  m0  xba
f0f2  m0  and #imm
f0f5  m0  rts

; obj_text_char_count_step: X = the record.
.routine obj_text_char_count_step b6:f0f6 b6:f107 9 m0=9
f0f6  m0  inc $5c,x
f0f8  m0  lda $5c,x
f0fa  m0  and #imm
f0fd  m0  bne $f107
f0ff  m0  lda $5c,x
f101  m0  clc
f102  m0  adc #imm
f105  m0  sta $5c,x
f107  m0  rts

; spr_emit_object_list: one row of sprites per listed record, newest first.
.routine spr_emit_object_list b6:f108 b6:f17d 73 m0=73
.data b6:f17e b6:f185 spr_emit_high_masks
f108  m0  phb
f109  m0  phk
f10a  m0  plb
f10b  m0  ldy $0541              ; spr_emit_list_ptr
f10e  m0  dey
f10f  m0  dey
f110  m0  cpy #imm               ; lowest entry address
f113  m0  bcc $f176
f115  m0  ldx $00,y              ; the record
f117  m0  phy
f118  m0  ldy $1e,x              ; attr: the first tile word
f11a  m0  lda $5c,x              ; cell count
f11c  m0  lsr a
f11d  m0  sta $3a                ; sprites in the row
f11f  m0  lda $5c,x
f121  m0  asl a
f122  m0  asl a
f123  m0  sta $3e
f125  m0  lda $12,x              ; pos_x
f127  m0  sec
f128  m0  sbc $3e
f12a  m0  and #imm
f12d  m0  xba
f12e  m0  ora $16,x              ; pos_y
f130  m0  xba
f131  m0  ldx $82                ; oam_fill_ptr
f133  m0  sta $00,x              ; X and Y bytes
f135  m0  sty $02,x              ; tile and attributes
f137  m0  iny
f138  m0  iny
f139  m0  clc
f13a  m0  adc #imm               ; X step
f13d  m0  pha
f13e  m0  tya
f13f  m0  and #imm
f142  m0  bne $f14a
f144  m0  tya
f145  m0  clc
f146  m0  adc #imm               ; the next tile row
f149  m0  tay
f14a  m0  txa
f14b  m0  and #imm
f14e  m0  pha
f14f  m0  lsr a
f150  m0  lsr a
f151  m0  lsr a
f152  m0  lsr a
f153  m0  clc
f154  m0  adc #imm               ; oam_high_table
f157  m0  sta $3e                ; choice: the high-table byte's address held in DP $3e
f159  m0  pla
f15a  m0  and #imm
f15d  m0  lsr a
f15e  m0  phx
f15f  m0  tax
f160  m0  lda $f17e,x            ; spr_emit_high_masks
f163  m0  ora ($3e)
f165  m0  sta ($3e)
f167  m0  plx
f168  m0  pla                    ; the position word
f169  m0  inx
f16a  m0  inx
f16b  m0  inx
f16c  m0  inx
f16d  m0  dec $3a
f16f  m0  bne $f133
f171  m0  stx $82
f173  m0  ply
f174  m0  bra $f10e
f176  m0  lda #imm               ; the list start
f179  m0  sta $0541
f17c  m0  plb
f17d  m0  rtl

; obj_test_outside_view: carry set when outside; X = the record.
.routine obj_test_outside_view b6:f186 b6:f1a2 14 m0=14
f186  m0  lda $12,x
f188  m0  sec
f189  m0  sbc $196d              ; camera_x
f18c  m0  clc
f18d  m0  adc #imm
f190  m0  cmp #imm
f193  m0  bcs $f1a2
f195  m0  lda $16,x
f197  m0  sec
f198  m0  sbc $1973              ; camera_y
f19b  m0  clc
f19c  m0  adc #imm
f19f  m0  cmp #imm
f1a2  m0  rtl

; obj_post_player_touch: the flag bit by who touched, then the request.
.routine obj_post_player_touch b6:f1a3 b6:f1bc 11 m0=11
f1a3  m0  phx
f1a4  m0  ldy $04f9              ; player_lead_ptr
f1a7  m0  lda #imm
f1aa  m0  cpy $78                ; other_object_ptr
f1ac  m0  beq $f1b1
f1ae  m0  lda #imm
f1b1  m0  tsb $05b1              ; state_flags_2
f1b4  m0  lda #imm
f1b7  m0  jsl $b88069            ; player_post_request
f1bb  m0  plx
f1bc  m0  rts

; obj_exit_despawn_script
.routine obj_exit_despawn_script b6:f231 b6:f23d 4 m0=4
f231  m0  jsl $bbab52            ; obj_despawn_check
f235  m0  bcs $f23b              ; gone
f237  m0  jsl $b9a006            ; script_step
f23b  m0  jml [$04f5]            ; object_continuation_vector

; obj_merge_attr_bits: the masked bits from A, the others kept.
.routine obj_merge_attr_bits b6:f23e b6:f247 5 m0=5
f23e  m0  eor $1e,x
f240  m0  and #imm
f243  m0  eor $1e,x
f245  m0  sta $1e,x
f247  m0  rts

; obj_align_target_vel_x_to_facing: bit 14 of attr against the velocity's.
.routine obj_align_target_vel_x_to_facing b6:f262 b6:f271 9 m0=9
f262  m0  lda $1e,x
f264  m0  eor $30,x              ; target_vel_x
f266  m0  asl a                  ; bit 14 to the sign
f267  m0  bpl $f271
f269  m0  lda $30,x
f26b  m0  eor #imm
f26e  m0  inc a
f26f  m0  sta $30,x
f271  m0  rts

; obj_exit_delete
.routine obj_exit_delete b6:f27d b6:f283 2 m0=2
f27d  m0  jsl $bb8591            ; obj_delete
f281  m0  jml [$04f5]

; obj_face_lead: Y = player_lead_ptr on return.
.routine obj_face_lead b6:f284 b6:f29c 11 m0=11
f284  m0  ldy $04f9
f287  m0  lda $12,x
f289  m0  cmp $0012,y
f28c  m0  bcc $f295
f28e  m0  lda $1e,x
f290  m0  ora #imm
f293  m0  bra $f29a
f295  m0  lda $1e,x
f297  m0  and #imm
f29a  m0  sta $1e,x
f29c  m0  rts

; obj_placement_flags_index: A = (group - 1) x 2, X = current_object_ptr.
.routine obj_placement_flags_index b6:f2dd b6:f2e7 7 m0=7
f2dd  m0  ldx $70
f2df  m0  lda $0a,x              ; placement_flags
f2e1  m0  xba
f2e2  m0  and #imm
f2e5  m0  dec a
f2e6  m0  asl a
f2e7  m0  rts

; obj_find_group_object_by_behaviour: A = the behaviour sought.
.routine obj_find_group_object_by_behaviour b6:f2e8 b6:f326 32 m0=32
f2e8  m0  sta $1c15              ; obj_query_word
f2eb  m0  jsr $f2dd              ; obj_placement_flags_index
f2ee  m0  sta $1a                ; choice: the group's offset added from DP $1a
f2f0  m0  lda $1780              ; placement_group_table_ptr
f2f3  m0  clc
f2f4  m0  adc $1a
f2f6  m0  tax
f2f7  m0  lda $7e0000,x
f2fb  m0  tax                    ; the group's list
f2fc  m0  lda $7e0000,x
f300  m0  beq $f323              ; end of the list
f302  m0  phx
f303  m0  dec a
f304  m0  asl a
f305  m0  tax
f306  m0  lda $7e6180,x          ; placement_state_table
f30a  m0  bmi $f31e              ; excluded
f30c  m0  and #imm
f30f  m0  beq $f31e              ; no record
f311  m0  tay
f312  m0  lda $0000,y            ; behaviour
f315  m0  cmp $1c15
f318  m0  bne $f31e
f31a  m0  plx
f31b  m0  ldx $70                ; found
f31d  m0  rts
f31e  m0  plx
f31f  m0  inx
f320  m0  inx
f321  m0  bra $f2fc
f323  m0  ldy #imm               ; none
f326  m0  rts

; obj_test_point_in_rect: A = the rectangle (left, right, top, bottom), Y = the record.
.routine obj_test_point_in_rect b6:f3ab b6:f3d9 23 m0=23
f3ab  m0  stz $1c15              ; obj_query_word
f3ae  m0  tax
f3af  m0  lda $0012,y            ; pos_x
f3b2  m0  cmp $00,x              ; left
f3b4  m0  bcc $f3d6
f3b6  m0  cmp $02,x              ; right
f3b8  m0  bcs $f3d6
f3ba  m0  lda $0016,y            ; pos_y
f3bd  m0  cmp $04,x              ; top
f3bf  m0  bcc $f3d6
f3c1  m0  cmp $06,x              ; bottom
f3c3  m0  bcs $f3d6
f3c5  m0  ldx $70                ; current_object_ptr
f3c7  m0  cmp $16,x              ; choice: pos_y still in A for the first bit
f3c9  m0  rol $1c15
f3cc  m0  lda $0012,y
f3cf  m0  cmp $12,x
f3d1  m0  rol $1c15
f3d4  m0  sec
f3d5  m0  rtl
f3d6  m0  ldx $70                ; outside
f3d8  m0  clc
f3d9  m0  rtl

; obj_delete_y: the long entry, and the deletion of the record in Y.
.routine obj_delete_y_long b6:f3e7 b6:f3ea 2 m0=2
f3e7  m0  jsr $f3eb
f3ea  m0  rtl
.routine obj_delete_y b6:f3eb b6:f3f7 7 m0=7
f3eb  m0  ldx $70
f3ed  m0  phx
f3ee  m0  sty $70
f3f0  m0  jsl $bb8591            ; obj_delete
f3f4  m0  plx
f3f5  m0  stx $70
f3f7  m0  rts
