; Bank $B6, $A400 page: the tail of the sentry's close watch, the shared
; object subroutines of the spawner, sentry and touch-flag objects, and the
; touch-flag object.
.page b6:a400
.total 361
.modes m0=355 m1=6

; Close watch, continued from $A3FE: the lead close in X and far in Y.
.routine sentry_close_watch_tail b6:a401 b6:a428 15 m0=15
.insn b6:a401 b6:a404 b6:a40d b6:a413 b6:a419 b6:a41f b6:a426
a401  m0  bcs $a3e2
a403  m0  sec
a404  m0  jsr $a651              ; obj_aim_at_lead
a407  m0  bcs $a40d
a409  m0  sta $24,x              ; hold the frame
a40b  m0  stz $40,x
a40d  m0  jsl $bbab52            ; plain end
a411  m0  bcs $a416
a413  m0  jsr $a42d              ; obj_refresh_in_frame_range
a416  m0  jml [$04f5]
a419  m0  jsl $bbab52            ; stepping end
a41d  m0  bcs $a426
a41f  m0  jsr $a42d
a422  m0  jsl $b9a006            ; script_step
a426  m0  jml [$04f5]

; Entry into the sentry tail: the set-state routine with X = the record.
.routine obj_sentry_tail_entry b6:a429 b6:a42c 2 m0=2
.insn b6:a429 b6:a42a
a429  m0  tyx
a42a  m0  jmp $a33a

; obj_refresh_in_frame_range
.routine obj_refresh_in_frame_range b6:a42d b6:a442 9 m0=9
.insn b6:a43b b6:a43f
a42d  m0  ldx $70
a42f  m0  lda $24,x              ; frame
a431  m0  cmp #imm
a434  m0  bcc $a442
a436  m0  cmp #imm
a439  m0  bcs $a442
a43b  m0  jsl $b6840e            ; obj_reset_position_refs
a43f  m0  jsr $a180              ; obj_defer_unless_area_flag
a442  m0  rts

; obj_steer_vel_x_by_lead: decided by bit 14 of the difference EOR target_vel_x.
.routine obj_steer_vel_x_by_lead b6:a443 b6:a459 12 m0=12
a443  m0  ldy $04f9              ; player_lead_ptr
a446  m0  lda $12,x              ; pos_x
a448  m0  sec
a449  m0  sbc $0012,y
a44c  m0  eor $30,x              ; target_vel_x
a44e  m0  asl a
a44f  m0  bmi $a459
a451  m0  lda $30,x
a453  m0  eor #imm
a456  m0  inc a
a457  m0  sta $30,x
a459  m0  rts

; obj_test_x_bound: Y = the bound, carry set = reached.
.routine obj_test_x_bound b6:a45a b6:a481 23 m0=23
a45a  m0  lda $30,x              ; target_vel_x
a45c  m0  bmi $a472
a45e  m0  lda $60,x              ; motion_range_x: right extent
a460  m0  and #imm
a463  m0  clc
a464  m0  adc $64,x              ; motion_range_y: home
a466  m0  tay
a467  m0  dec a
a468  m0  cmp $12,x              ; pos_x
a46a  m0  bcc $a46f              ; choice: the inverted compare settled by two branches to the shared return
a46c  m0  clc
a46d  m0  bra $a481
a46f  m0  sec
a470  m0  bra $a481
a472  m0  lda $61,x              ; left extent
a474  m0  and #imm
a477  m0  eor #imm
a47a  m0  clc
a47b  m0  adc $64,x
a47d  m0  inc a                  ; choice: the plus one as an increment
a47e  m0  tay
a47f  m0  cmp $12,x
a481  m0  rts

; obj_clear_linked_field_58
.routine obj_clear_linked_field_58 b6:a482 b6:a48b 6 m0=6
a482  m0  ldy $70
a484  m0  ldx $5c,y              ; motion_anchor_x
a486  m0  beq $a48a
a488  m0  stz $58,x              ; field_58 of the linked record
a48a  m0  tyx
a48b  m0  rts

; obj_carry_riders_sound
.routine obj_carry_riders_sound b6:a48c b6:a49e 7 m0=7
a48c  m0  lda #imm               ; fixed-box index
a48f  m0  jsl $bec01b            ; obj_carry_riders
a493  m0  bcc $a49e
a495  m0  beq $a49e              ; the zero flag of A as the service leaves it, no test of its own
a497  m0  lda #imm               ; effect
a49a  m0  jsl $b28012            ; snd_queue_effect
a49e  m0  rtl

; obj_attack_on_contact: the cool-down, the attack, the knock-back request;
; then on into obj_check_defeat.
.routine obj_attack_on_contact b6:a49f b6:a4fd 36 m0=36
.insn b6:a4d0
a49f  m0  ldx $70
a4a1  m0  dec $68,x              ; work_68
a4a3  m0  bpl $a4fe
a4a5  m0  inc $68,x
a4a7  m0  jsl $bce425            ; obj_box_build
a4ab  m0  lda #imm
a4ae  m0  jsl $bec009            ; obj_attack
a4b2  m0  bcc $a4fe
a4b4  m0  lda #imm               ; request
a4b7  m0  jsl $b88069            ; player_post_request
a4bb  m0  bcs $a4fe
a4bd  m0  jsl $bec021            ; obj_hit_effect
a4c1  m0  lda #imm               ; effect
a4c4  m0  jsl $b28012            ; snd_queue_effect
a4c8  m0  lda $2a,x              ; vel_x
a4ca  m0  bne $a4d4
a4cc  m0  lda $1e,x              ; attr, bytes exchanged, bit 14 into bit 7
a4ce  m0  xba
a4cf  m0  asl a
a4d0  m0  jsl $b58021            ; util_sign_extend
a4d4  m0  bpl $a4e0
a4d6  m0  cmp #imm
a4d9  m0  bcc $a4e8
a4db  m0  lda #imm
a4de  m0  bra $a4e8
a4e0  m0  cmp #imm
a4e3  m0  bcs $a4e8
a4e5  m0  lda #imm
a4e8  m0  sta $17ca              ; player_request_params
a4eb  m0  lda #imm
a4ee  m0  sta $17cc
a4f1  m0  stz $17ce
a4f4  m0  lda $78                ; other_object_ptr
a4f6  m0  sta $17c8              ; player_request_object
a4f9  m0  lda #imm
a4fc  m0  sta $68,x              ; work_68: the cool-down

; obj_check_defeat
.routine obj_check_defeat b6:a4fe b6:a586 59 m0=59
.insn b6:a4fe b6:a556 b6:a573 b6:a583 b6:a586
a4fe  m0  lda #imm               ; hit bits
a501  m0  jsl $bec006            ; obj_hit_take
a505  m0  bcc $a586
a507  m0  bne $a586              ; the zero flag of A as the service leaves it, no test of its own
a509  m0  lda #imm               ; effect
a50c  m0  jsl $b28012            ; snd_queue_effect
a510  m0  ldy $78                ; the hitter
a512  m0  lda $0028,y            ; its contact word
a515  m0  and #imm
a518  m0  cmp #imm
a51b  m0  beq $a528
a51d  m0  lda $16,x              ; pos_y
a51f  m0  sec
a520  m0  sbc $0016,y
a523  m0  cmp #imm               ; the immediate taken off by the compare, whose difference sets n
a526  m0  bpl $a586
a528  m0  lda $12,x              ; pos_x
a52a  m0  sec
a52b  m0  sbc $0012,y
a52e  m0  eor $1e,x              ; attr
a530  m0  asl a
a531  m0  bpl $a546
a533  m0  lda $40,x              ; script
a535  m0  cmp #imm
a538  m0  beq $a586
a53a  m0  cmp #imm
a53d  m0  beq $a586
a53f  m0  lda $24,x              ; frame
a541  m0  cmp #imm
a544  m0  bcc $a586
a546  m0  ply                    ; the caller's return address
a547  m0  lda #imm               ; state
a54a  m0  sta $38,x
a54c  m0  ldy $5e,x              ; motion_anchor_y: B
a54e  m0  beq $a580
a550  m0  lda #imm
a553  m0  sta $005c,y            ; B.motion_anchor_x
a556  m0  jsr $a5dc              ; stage_bits_get
a559  m0  bne $a578
a55b  m0  ldy $5c,x              ; motion_anchor_x: C
a55d  m0  sty $76                ; slot_ptr
a55f  m0  lda $1e,x              ; attr, shifted and not used
a561  m0  asl a
a562  m0  tyx
a563  m0  inc $38,x              ; C.state + 1
a565  m0  ldy #imm               ; script
a568  m0  bpl $a56b
a56a  m0  iny
a56b  m0  tya
a56c  m0  jsl $b9a003            ; script_start_new_object
a570  m0  lda #imm               ; field value
a573  m0  jsr $a604              ; stage_bits_set
a576  m0  bra $a580
a578  m0  ldy $5e,x              ; B
a57a  m0  lda #imm
a57d  m0  sta $0038,y            ; B.state
a580  m0  lda #imm               ; defeat script
a583  m0  jmp $878e              ; obj_defeat_sequence
a586  m0  rts

; obj_trigger_on_lead_near
.routine obj_trigger_on_lead_near b6:a587 b6:a5db 37 m0=37
.insn b6:a5d9
a587  m0  ldy $04f9              ; player_lead_ptr
a58a  m0  lda $003a,y            ; class
a58d  m0  and #$0020
a590  m0  beq $a5b7
a592  m0  lda $12,x              ; pos_x
a594  m0  sec
a595  m0  sbc $0012,y
a598  m0  bpl $a59e
a59a  m0  eor #imm
a59d  m0  inc a
a59e  m0  cmp #imm
a5a1  m0  bcs $a5b7
a5a3  m0  lda $16,x              ; pos_y
a5a5  m0  clc
a5a6  m0  adc #imm
a5a9  m0  cmp $0016,y
a5ac  m0  bcs $a5b7
a5ae  m0  clc
a5af  m0  adc #imm
a5b2  m0  cmp $0016,y
a5b5  m0  bcs $a5b8
a5b7  m0  rts
a5b8  m0  ply                    ; the caller's return address
a5b9  m0  lda #imm               ; state
a5bc  m0  sta $38,x
a5be  m0  ldy $5c,x              ; motion_anchor_x
a5c0  m0  beq $a5d2
a5c2  m0  lda $1e,x              ; attr: bit 14 tested by the shift
a5c4  m0  asl a
a5c5  m0  bmi $a5cc
a5c7  m0  lda #imm
a5ca  m0  bra $a5cf
a5cc  m0  lda #imm
a5cf  m0  sta $0024,y            ; the linked record's frame
a5d2  m0  lda #imm               ; script
a5d5  m0  jsl $b9a000            ; script_start
a5d9  m0  jml [$04f5]

; stage_bits_get: A = the field, z from it; Y = the byte index; X kept.
.routine stage_bits_get b6:a5dc b6:a603 20 m0=20
a5dc  m0  lda $05b9              ; stage_number
a5df  m0  sec
a5e0  m0  sbc #imm
a5e3  m0  lsr a
a5e4  m0  lsr a
a5e5  m0  tay
a5e6  m0  lda $0697,y            ; stage_bits_table
a5e9  m0  sta $1a
a5eb  m0  lda $05b9
a5ee  m0  sec
a5ef  m0  sbc #imm
a5f2  m0  and #imm
a5f5  m0  beq $a5fe
a5f7  m0  lsr $1a
a5f9  m0  lsr $1a
a5fb  m0  dec a
a5fc  m0  bne $a5f7
a5fe  m0  lda $1a
a600  m0  and #imm
a603  m0  rts

; stage_bits_set: A = the new field value.
.routine stage_bits_set b6:a604 b6:a637 26 m0=26
a604  m0  sta $1a
a606  m0  lda #imm               ; keep mask
a609  m0  sta $1c
a60b  m0  lda $05b9              ; stage_number
a60e  m0  sec
a60f  m0  sbc #imm
a612  m0  lsr a
a613  m0  lsr a
a614  m0  tay
a615  m0  lda $05b9
a618  m0  sec
a619  m0  sbc #imm
a61c  m0  and #imm
a61f  m0  beq $a62d
a621  m0  asl $1a
a623  m0  asl $1a
a625  m0  sec
a626  m0  rol $1c
a628  m0  rol $1c
a62a  m0  dec a
a62b  m0  bne $a621
a62d  m0  lda $0697,y            ; stage_bits_table
a630  m0  and $1c
a632  m0  ora $1a
a634  m0  sta $0697,y
a637  m0  rts

; obj_set_linked_frame: A = the base frame; returns A = the frame, Y = motion_anchor_x.
.routine obj_set_linked_frame b6:a638 b6:a650 15 m0=15
a638  m0  clc
a639  m0  adc #imm
a63c  m0  tay                    ; choice: the frame kept in Y while attr is tested
a63d  m0  lda $1e,x              ; attr
a63f  m0  asl a
a640  m0  bpl $a648
a642  m0  tya
a643  m0  clc
a644  m0  adc #imm
a647  m0  tay
a648  m0  tya
a649  m0  ldy $5c,x              ; motion_anchor_x
a64b  m0  beq $a650
a64d  m0  sta $0024,y            ; its frame
a650  m0  rts

; obj_aim_at_lead, head: the distances; the side bits not below the limit
; go on at $A663 in the interpreter.
.routine obj_aim_at_lead_head b6:a651 b6:a662 8 m0=8
.insn b6:a657
a651  m0  php                    ; the caller's carry
a652  m0  ldx $70
a654  m0  ldy $04f9              ; player_lead_ptr
a657  m0  jsl $b5801e            ; util_object_delta
a65b  m0  lda $1e                ; side bits
a65d  m0  cmp #imm
a660  m0  bcc $a690
a662  m0  plp -> m0              ; on at $A663, interpreted

; obj_aim_at_lead, body: the facing, the divider, the table search.
; The span is stated to end with the instruction at $A716: the search step
; lies behind the return, and its BRA back is the last instruction.
; choice: the hit path (load, CLC, RTS) comes right after the test.
.routine obj_aim_at_lead_body b6:a690 b6:a717 59 m0=53 m1=6
.inmode m1 b6:a6d0 b6:a6d5
.inmode m1 b6:a6e8 b6:a6ed
.insn b6:a690 b6:a6d0 b6:a6d2 b6:a6d5 b6:a6d7 b6:a6e8 b6:a6ea b6:a6ed b6:a6ef
a690  m0  plp -> m0
a691  m0  bcc $a6c4              ; no turn
a693  m0  ldy $5c,x              ; motion_anchor_x
a695  m0  cmp #imm               ; A = the side bits still
a698  m0  bne $a6af
a69a  m0  cpy #imm
a69d  m0  beq $a6a8
a69f  m0  lda $001e,y            ; the linked record's attr
a6a2  m0  and #imm
a6a5  m0  sta $001e,y
a6a8  m0  lda $1e,x              ; attr
a6aa  m0  and #imm
a6ad  m0  bra $a6c2
a6af  m0  cpy #imm
a6b2  m0  beq $a6bd
a6b4  m0  lda $001e,y
a6b7  m0  ora #imm
a6ba  m0  sta $001e,y
a6bd  m0  lda $1e,x
a6bf  m0  ora #imm
a6c2  m0  sta $1e,x
a6c4  m0  lda $1c                ; |dy|
a6c6  m0  cmp $1a                ; |dx|
a6c8  m0  bcs $a6e0
a6ca  m0  xba
a6cb  m0  sta $4204              ; WRDIVL/WRDIVH
a6ce  m0  sep #$20
a6d0  m1  lda $1a
a6d2  m1  sta $4206              ; WRDIVB
a6d5  m1  rep #$20
a6d7  m0  jsl $b58003            ; util_divider_wait
a6db  m0  ldy #imm               ; table address
a6de  m0  bra $a6f6
a6e0  m0  lda $1a
a6e2  m0  xba
a6e3  m0  sta $4204
a6e6  m0  sep #$20
a6e8  m1  lda $1c
a6ea  m1  sta $4206
a6ed  m1  rep #$20
a6ef  m0  jsl $b58003            ; util_divider_wait
a6f3  m0  ldy #imm               ; table address
a6f6  m0  lda $4214              ; RDDIVL/RDDIVH: the quotient
a6f9  m0  inc a                  ; the key: quotient + 1
a6fa  m0  cmp #imm
a6fd  m0  bcc $a702
a6ff  m0  lda #imm
a702  m0  sta $20                ; the key
a704  m0  lda $0000,y
a707  m0  and #imm
a70a  m0  cmp $20
a70c  m0  bcc $a713
a70e  m0  lda $0001,y            ; the table word
a711  m0  clc
a712  m0  rts
a713  m0  iny                    ; below the key: the next entry
a714  m0  iny
a715  m0  iny
a716  m0  bra $a704

; ---------------------------------------------------------------------------
; Touch-flag object
; ---------------------------------------------------------------------------

; obj_touch_flag_handler and its state table.
.routine obj_touch_flag_handler b6:a736 b6:a738 1 m0=1
.data b6:a739 b6:a73e obj_touch_flag_states
a736  m0  jmp ($a739,x)

; Idle state
.routine touch_flag_idle b6:a73f b6:a741 1 m0=1
.insn b6:a73f
a73f  m0  jml [$04f5]

; Wait-for-touch state
.routine touch_flag_wait b6:a742 b6:a765 12 m0=12
.insn b6:a742 b6:a756 b6:a760 b6:a763
a742  m0  ldy $04f9              ; player_lead_ptr
a745  m0  jsl $bec003            ; obj_box_overlap_pair
a749  m0  bcc $a763
a74b  m0  ldy $5c,x              ; motion_anchor_x
a74d  m0  lda #imm
a750  m0  sta $0038,y            ; its state
a753  m0  lda #imm               ; field value
a756  m0  jsr $a604              ; stage_bits_set
a759  m0  lda #imm               ; event
a75c  m0  jsl $bbc800            ; bb_event_run
a760  m0  jml [$04f5]
a763  m0  jmp $85e6              ; obj_exit_script_step

; Phased wait-for-touch state
.routine touch_flag_phased_wait b6:a766 b6:a78d 13 m0=13
.insn b6:a766 b6:a77b b6:a785 b6:a788 b6:a78b
a766  m0  jsr $c70a              ; obj_run_anchor_y_phase
a769  m0  ldy $04f9              ; player_lead_ptr
a76c  m0  jsl $bec003            ; obj_box_overlap_pair
a770  m0  bcc $a78b
a772  m0  jsl $b880b7            ; player_partner_state_test
a776  m0  bcc $a78b
a778  m0  lda #imm               ; field value
a77b  m0  jsr $a604              ; stage_bits_set
a77e  m0  lda #imm               ; event
a781  m0  jsl $bbc800            ; bb_event_run
a785  m0  jsr $f1a3              ; obj_post_player_touch
a788  m0  jml [$04f5]
a78b  m0  jmp $85e6              ; obj_exit_script_step
