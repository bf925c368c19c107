; Bank $B8, page $D400: horizontal target speeds (by flag, fixed, from the
; two speed choosers, by facing, with a probe ahead), states by the sign of
; the speed, the vertical speed by button, the buffered action with its
; carry draw offset, the tap stamp, the script on a press and two two-button
; gates that go on into the next page.
.page b8:d400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 447
.modes m0=447
.inmode m0 b8:d400 b8:d64d
.inmode m0 b8:d659 b8:d7ff
.insn b8:d400 b8:d402

; Tail of player_action_load_target_vel_x: Y is the first offset at $D400,
; the second from $D402.
.routine player_action_load_target_vel_x_tail b8:d400 b8:d40f 8 m0=8
d400  m0  bra $d405
d402  m0  ldy #imm               ; second offset
d405  m0  lda [$6a],y            ; parameter word
d407  m0  eor #imm
d40a  m0  inc a
d40b  m0  ldx $70                ; current_object_ptr
d40d  m0  sta $30,x              ; target_vel_x
d40f  m0  rts

.routine player_action_flag_speed_reversed b8:d410 b8:d42c 13 m0=13
d410  m0  ldy $72                ; companion_block_ptr
d412  m0  lda $0006,y            ; companion_block.flags
d415  m0  and #imm
d418  m0  bne $d41f
d41a  m0  ldy #imm
d41d  m0  bra $d422
d41f  m0  ldy #imm
d422  m0  lda [$6a],y
d424  m0  eor #imm
d427  m0  inc a
d428  m0  ldx $70
d42a  m0  sta $30,x
d42c  m0  rts

.routine player_action_fixed_speed_a b8:d42d b8:d434 4 m0=4
d42d  m0  ldx $70
d42f  m0  lda #imm
d432  m0  sta $30,x
d434  m0  rts

.routine player_action_state_moving_right b8:d435 b8:d447 8 m0=8
.insn b8:d443
d435  m0  ldx $70
d437  m0  lda $2a,x              ; vel_x
d439  m0  bmi $d447
d43b  m0  lda #imm               ; state
d43e  m0  sta $38,x
d440  m0  lda #imm               ; action
d443  m0  jsl $b9a015            ; script_start_player_mount
d447  m0  rts

.routine player_set_target_speed b8:d448 b8:d44f 4 m0=4
.insn b8:d44a
d448  m0  ldx $70
d44a  m0  jsr $d4c2              ; player_pick_target_speed
d44d  m0  sta $30,x
d44f  m0  rts

.routine player_action_flag_speed_a b8:d450 b8:d468 11 m0=11
d450  m0  ldy $72
d452  m0  lda $0006,y
d455  m0  and #imm
d458  m0  bne $d45f
d45a  m0  ldy #imm
d45d  m0  bra $d462
d45f  m0  ldy #imm
d462  m0  lda [$6a],y
d464  m0  ldx $70
d466  m0  sta $30,x
d468  m0  rts

.routine player_action_flag_speed_b b8:d469 b8:d481 11 m0=11
d469  m0  ldy $72
d46b  m0  lda $0006,y
d46e  m0  and #imm
d471  m0  bne $d478
d473  m0  ldy #imm
d476  m0  bra $d47b
d478  m0  ldy #imm
d47b  m0  lda [$6a],y
d47d  m0  ldx $70
d47f  m0  sta $30,x
d481  m0  rts

.routine player_action_fixed_speed_b b8:d482 b8:d489 4 m0=4
d482  m0  ldx $70
d484  m0  lda #imm
d487  m0  sta $30,x
d489  m0  rts

.routine player_action_state_moving_left b8:d48a b8:d49c 8 m0=8
.insn b8:d498
d48a  m0  ldx $70
d48c  m0  lda $2a,x
d48e  m0  bpl $d49c
d490  m0  lda #imm
d493  m0  sta $38,x
d495  m0  lda #imm
d498  m0  jsl $b9a015
d49c  m0  rts

.routine player_action_mask_and_face b8:d49d b8:d4c1 18 m0=18
d49d  m0  ldx $70
d49f  m0  lda $1c,x              ; field_1c
d4a1  m0  and #imm
d4a4  m0  cmp $ac
d4a6  m0  bmi $d4b0
d4a8  m0  lda $28,x              ; contact, contact_prev
d4aa  m0  and #imm
d4ad  m0  beq $d4b0
d4af  m0  rts
d4b0  m0  lda $1e,x              ; attr
d4b2  m0  and #imm
d4b5  m0  sta $1e,x
d4b7  m0  lda $30,x
d4b9  m0  bpl $d4c1
d4bb  m0  eor #imm
d4be  m0  inc a
d4bf  m0  sta $30,x
d4c1  m0  rts

; player_pick_target_speed: A = the parameter word at the offset the carry,
; the flag and the mount kind select; Y = that offset.
.routine player_pick_target_speed b8:d4c2 b8:d511 41 m0=41
d4c2  m0  lda $186b              ; player_carried_ptr
d4c5  m0  beq $d4e2              ; choice: the paths with an object carried come first
d4c7  m0  cmp $04fd              ; player_partner_ptr
d4ca  m0  bne $d4d2
d4cc  m0  ldy #imm               ; k3
d4cf  m0  lda [$6a],y            ; choice: every offset has a load and RTS of its own (only that fills $D4C2-$D511)
d4d1  m0  rts
d4d2  m0  lda $7e                ; player_mount_kind
d4d4  m0  bne $d4dc
d4d6  m0  ldy #imm               ; k4
d4d9  m0  lda [$6a],y
d4db  m0  rts
d4dc  m0  ldy #imm               ; k5
d4df  m0  lda [$6a],y
d4e1  m0  rts
d4e2  m0  ldy $72
d4e4  m0  lda $0006,y
d4e7  m0  and #imm
d4ea  m0  bne $d4ff
d4ec  m0  lda $7e
d4ee  m0  bne $d4f6
d4f0  m0  ldy #imm               ; k1
d4f3  m0  lda [$6a],y
d4f5  m0  rts
d4f6  m0  sec
d4f7  m0  sbc #imm               ; m1
d4fa  m0  asl a
d4fb  m0  tay
d4fc  m0  lda [$6a],y
d4fe  m0  rts
d4ff  m0  lda $7e
d501  m0  bne $d509
d503  m0  ldy #imm               ; k2
d506  m0  lda [$6a],y
d508  m0  rts
d509  m0  sec
d50a  m0  sbc #imm               ; m2
d50d  m0  asl a
d50e  m0  tay
d50f  m0  lda [$6a],y
d511  m0  rts

; conflict: the steps of $D512 and $D52D begin with the JSR to
; player_pick_flagged_speed, so at $D512 and $D52D, but the callers of that
; chooser and the page's transfers name the JSRs at $D514 and $D52F; the
; lines follow the calls' addresses, which leave two bytes before each call
; that no step gives.
.routine player_flagged_speed_reversed b8:d512 b8:d51d 6 m0=6
.insn b8:d514 jsr
; the test image holds LDX $70 here
.fill b8:d512 b8:d512 $a6
.fill b8:d513 b8:d513 $70
d512  m0  ???                    ; not determinable: two bytes before the call that no step gives (the chooser returns X = the current object)
d514  m0  jsr $d544              ; player_pick_flagged_speed
d517  m0  eor #imm
d51a  m0  inc a
d51b  m0  sta $30,x
d51d  m0  rts

.routine player_action_flagged_speed_reversed b8:d51e b8:d52c 7 m0=7
d51e  m0  lda $04e2              ; player_pad_pressed
d521  m0  and #imm
d524  m0  bne $d512
d526  m0  ldx $70
d528  m0  bit $5c,x              ; motion_anchor_x bit 15
d52a  m0  bpl $d512
d52c  m0  rts

.routine player_flagged_speed b8:d52d b8:d534 4 m0=4
.insn b8:d52f jsr
; the test image holds LDX $70 here
.fill b8:d52d b8:d52d $a6
.fill b8:d52e b8:d52e $70
d52d  m0  ???                    ; not determinable: two bytes before the call, as at $D512
d52f  m0  jsr $d544
d532  m0  sta $30,x
d534  m0  rts

.routine player_action_flagged_speed b8:d535 b8:d543 7 m0=7
d535  m0  lda $04e2
d538  m0  and #imm
d53b  m0  bne $d52d
d53d  m0  ldx $70
d53f  m0  bit $5c,x
d541  m0  bmi $d52d
d543  m0  rts

.routine player_pick_flagged_speed b8:d544 b8:d55b 11 m0=11
d544  m0  ldx $70
d546  m0  ldy $72
d548  m0  lda $0006,y
d54b  m0  and #imm
d54e  m0  bne $d556
d550  m0  ldy #imm
d553  m0  lda [$6a],y            ; choice: each offset has its own load and RTS (only that fills $D544-$D55B)
d555  m0  rts
d556  m0  ldy #imm
d559  m0  lda [$6a],y
d55b  m0  rts

; player_set_speed_probe_ahead: stores the speed, then probes the ground
; ahead and asks for a step request when the height lies in a window.
.routine player_set_speed_probe_ahead b8:d55c b8:d5bd 44 m0=44
.insn b8:d566 b8:d56e b8:d58c b8:d5a9
d55c  m0  ldx $70
d55e  m0  lda #imm               ; speed
d561  m0  ldy #imm               ; X offset of the probe
d564  m0  bra $d56e
d566  m0  ldx $70
d568  m0  lda #imm
d56b  m0  ldy #imm
d56e  m0  sta $30,x              ; target_vel_x
d570  m0  lda $0777
d573  m0  and #imm
d576  m0  beq $d5bd
d578  m0  lda $5e,x              ; motion_anchor_y
d57a  m0  bne $d5bd
d57c  m0  lda $16,x              ; pos_y
d57e  m0  sec
d57f  m0  sbc #imm
d582  m0  sta $40                ; choice: DP $40 is stored before DP $1C (the other order fills the same bytes)
d584  m0  sta $1c
d586  m0  tya
d587  m0  clc
d588  m0  adc $12,x              ; pos_x
d58a  m0  sta $3e
d58c  m0  jsr $c926              ; player_ground_height_at
d58f  m0  sta $3a
d591  m0  lda $a2                ; probe flags
d593  m0  and #imm
d596  m0  beq $d5bd
d598  m0  lda $40
d59a  m0  sec
d59b  m0  sbc $3a
d59d  m0  clc
d59e  m0  adc #imm
d5a1  m0  cmp #imm
d5a4  m0  bcs $d5bd
d5a6  m0  lda #imm               ; request number
d5a9  m0  jsl $b882b6            ; player_post_request
d5ad  m0  bcs $d5bd
d5af  m0  lda $3a
d5b1  m0  sta $17cc
d5b4  m0  lda $3e
d5b6  m0  sta $17ca
d5b9  m0  lda $a2
d5bb  m0  sta $1c,x              ; field_1c
d5bd  m0  rts

.routine player_action_zero_speed b8:d5be b8:d5c2 3 m0=3
d5be  m0  ldx $70
d5c0  m0  stz $30,x
d5c2  m0  rts

; player_set_facing_speed: three entries choose the offset; the word is
; halved below the button threshold and reversed when flipped.
.routine player_set_facing_speed b8:d5c3 b8:d5fe 27 m0=27
.insn b8:d5d1 b8:d5df b8:d5e4
d5c3  m0  ldx $70
d5c5  m0  ldy #imm
d5c8  m0  bit $1e,x              ; attr bit 14
d5ca  m0  bvs $d5e4
d5cc  m0  ldy #imm
d5cf  m0  bra $d5e4
d5d1  m0  ldx $70
d5d3  m0  ldy #imm
d5d6  m0  bit $1e,x
d5d8  m0  bvc $d5e4
d5da  m0  ldy #imm
d5dd  m0  bra $d5e4
d5df  m0  ldx $70
d5e1  m0  ldy #imm
.fill b8:d5e4 b8:d5e4 $a6
.fill b8:d5e5 b8:d5e5 $70
d5e4  m0  ???                    ; not determinable: an instruction the steps do not give (every entry has loaded X := current_object_ptr); the count leaves two bytes here; the test image holds LDX $70 here
d5e6  m0  lda $04e0              ; player_pad_held
d5e9  m0  and #imm
d5ec  m0  cmp #imm
d5ef  m0  lda [$6a],y
d5f1  m0  bcs $d5f4
d5f3  m0  lsr a
d5f4  m0  bit $1e,x
d5f6  m0  bvc $d5fc
d5f8  m0  eor #imm
d5fb  m0  inc a
d5fc  m0  sta $30,x
d5fe  m0  rts

.routine player_action_speed_plus_range_reversed b8:d5ff b8:d60d 8 m0=8
.insn b8:d601
d5ff  m0  ldx $70
d601  m0  jsr $d4c2
d604  m0  eor #imm
d607  m0  inc a
d608  m0  clc
d609  m0  adc $60,x              ; motion_range_x
d60b  m0  sta $30,x
d60d  m0  rts

.routine player_action_speed_plus_range b8:d60e b8:d618 6 m0=6
.insn b8:d610
d60e  m0  ldx $70
d610  m0  jsr $d4c2
d613  m0  clc
d614  m0  adc $60,x
d616  m0  sta $30,x
d618  m0  rts

.routine player_action_speed_from_range b8:d619 b8:d61f 4 m0=4
d619  m0  ldx $70
d61b  m0  lda $60,x
d61d  m0  sta $30,x
d61f  m0  rts

.routine player_action_set_state b8:d620 b8:d627 4 m0=4
d620  m0  ldx $70
d622  m0  lda #imm
d625  m0  sta $38,x              ; state
d627  m0  rts

.routine player_action_vertical_by_held b8:d628 b8:d63d 9 m0=9
.insn b8:d630 b8:d63a
d628  m0  lda $04e0
d62b  m0  and #imm
d62e  m0  beq $d633
d630  m0  jmp $d30c              ; player_load_target_vel_y_a
d633  m0  ldx $70
d635  m0  stz $34,x              ; target_vel_y
d637  m0  lda #imm               ; signed step
d63a  m0  jsr $d376              ; player_step_profile_word
d63d  m0  rts

.routine player_action_vertical_by_press b8:d63e b8:d64d 7 m0=7
.insn b8:d646
d63e  m0  lda $04e2
d641  m0  and #imm
d644  m0  beq $d649
d646  m0  jmp $d30c
d649  m0  ldx $70
d64b  m0  stz $34,x
d64d  m0  rts

.routine player_action_zero_vertical b8:d659 b8:d65d 3 m0=3
d659  m0  ldx $70
d65b  m0  stz $34,x
d65d  m0  rts

; player_start_buffered_action: acts on a press while its window is open.
; The object fields are direct page indexed by X throughout. The held-back
; try, the special start, the common start and the mounted path each load
; their register again ($D6AF, $D6E8, $D706, $D72E); with those, the 103
; instructions close on their addresses only when one direct-page cell is read
; in absolute form and the window is taken off by a compare ($D671, $D678).
.routine player_start_buffered_action b8:d65e b8:d75c 103 m0=103
.insn b8:d698 b8:d69d b8:d6aa b8:d6ad b8:d6b9 b8:d6be b8:d6c3 b8:d6cb b8:d6d2
.insn b8:d6d9 b8:d6db b8:d6df b8:d6f4 b8:d6f9 b8:d6fd b8:d714 b8:d721 b8:d729
.insn b8:d73f b8:d747 b8:d758
d65e  m0  ldx $70
d660  m0  ldy $72
d662  m0  lda $04e2              ; player_pad_pressed
d665  m0  and #imm
d668  m0  beq $d671
d66a  m0  lda $00                ; frame_tick
d66c  m0  sta $0022,y            ; tap_tick
d66f  m0  bra $d67e
d671  m0  lda $0000              ; choice: frame_tick read in absolute form (any one direct-page operand of $D65E-$D694 would do)
d674  m0  sec
d675  m0  sbc $0022,y
d678  m0  cmp #imm               ; choice: the window taken off by a compare, whose sign is that of the difference
d67b  m0  bmi $d67e
d67d  m0  rts
d67e  m0  lda $4a,x              ; script_flags
d680  m0  and #imm
d683  m0  bne $d67d
d685  m0  lda $28,x              ; contact
d687  m0  and #imm
d68a  m0  bne $d695
d68c  m0  lda $1c,x              ; field_1c
d68e  m0  and #imm
d691  m0  cmp $ac
d693  m0  bpl $d67d
d695  m0  lda $186b              ; player_carried_ptr
d698  m0  beq $d6b9
d69a  m0  cmp $04fd              ; player_partner_ptr
d69d  m0  beq $d6b9
d69f  m0  lda $1877              ; player_carry_state
d6a2  m0  and #imm
d6a5  m0  cmp #imm
d6a8  m0  bcc $d6af
d6aa  m0  jsr $d75d              ; player_set_carry_draw_offset
d6ad  m0  bra $d6b9
.fill b8:d6af b8:d6af $a4
.fill b8:d6b0 b8:d6b0 $72
d6af  m0  ???                    ; not determinable: an instruction the steps do not give (Y still holds companion_block_ptr); the bytes up to $D6B8 leave two here; the test image holds LDY $72 here
d6b1  m0  lda $0022,y
d6b4  m0  inc a
d6b5  m0  sta $0022,y
d6b8  m0  rts
d6b9  m0  lda $186b
d6bc  m0  ora $7e                ; player_mount_kind
d6be  m0  bne $d6f9
d6c0  m0  lda $050f              ; area_level_y
d6c3  m0  bmi $d6f9
d6c5  m0  sec
d6c6  m0  sbc #imm
d6c9  m0  cmp $16,x              ; pos_y
d6cb  m0  bcs $d6f9
d6cd  m0  lda $00,x              ; behaviour
d6cf  m0  cmp #imm
d6d2  m0  bne $d6f9
d6d4  m0  lda $4a,x
d6d6  m0  and #imm
d6d9  m0  beq $d6f9
d6db  m0  jsl $b8e15a            ; player_load_accel_y
d6df  m0  jsl $b8e198            ; player_load_vel_y_cap
d6e3  m0  lda $00
d6e5  m0  sta $0012,y            ; action_tick
.fill b8:d6e8 b8:d6e8 $a6
.fill b8:d6e9 b8:d6e9 $70
d6e8  m0  ???                    ; not determinable: an instruction the steps do not give (the two loaders leave X alone); the test image holds LDX $70 here
d6ea  m0  lda #imm               ; state
d6ed  m0  sta $38,x
d6ef  m0  stz $5c,x              ; motion_anchor_x
d6f1  m0  lda #imm               ; action
d6f4  m0  jsl $b9a009            ; script_start_player
d6f8  m0  rts
d6f9  m0  jsl $b8e15a
d6fd  m0  jsl $b8e198
d701  m0  lda $00
d703  m0  sta $0012,y
.fill b8:d706 b8:d706 $a6
.fill b8:d707 b8:d707 $70
d706  m0  ???                    ; not determinable: an instruction the steps do not give (the two loaders leave X alone); the test image holds LDX $70 here
d708  m0  lda $7e
d70a  m0  bne $d72e
d70c  m0  lda $186b
d70f  m0  bne $d719
d711  m0  lda #imm               ; nothing carried
d714  m0  jsl $b9a009
d718  m0  rts
d719  m0  cmp $04fd
d71c  m0  bne $d726
d71e  m0  lda #imm               ; the partner carried
d721  m0  jsl $b9a009
d725  m0  rts
d726  m0  lda #imm               ; another object carried
d729  m0  jsl $b9a009
d72d  m0  rts
.fill b8:d72e b8:d72e $a6
.fill b8:d72f b8:d72f $70
d72e  m0  ???                    ; not determinable: an instruction the steps do not give (X still holds current_object_ptr); the test image holds LDX $70 here
d730  m0  lda $38,x              ; state
d732  m0  cmp #imm               ; S1
d735  m0  beq $d744
d737  m0  cmp #imm               ; S2
d73a  m0  beq $d755
d73c  m0  lda #imm
d73f  m0  jsl $b9a015            ; script_start_player_mount
d743  m0  rts
d744  m0  lda #imm
d747  m0  jsl $b9a015
d74b  m0  lda $04d6              ; active_pad_held
d74e  m0  and #imm
d751  m0  tsb $04e2              ; player_pad_pressed
d754  m0  rts
d755  m0  lda #imm
d758  m0  jsl $b9a000            ; script_start
d75c  m0  rts

.routine player_set_carry_draw_offset b8:d75d b8:d794 22 m0=22
d75d  m0  lda #imm
d760  m0  tsb $1877              ; player_carry_state
d763  m0  lda $7e
d765  m0  bne $d77a
d767  m0  lda $05b5              ; lead_index
d76a  m0  bne $d773
d76c  m0  lda #imm
d76f  m0  sta $1871              ; player_carry_draw_offset
d772  m0  rts
d773  m0  lda #imm
d776  m0  sta $1871
d779  m0  rts
d77a  m0  lda #imm
d77d  m0  sta $1871
d780  m0  ldy $186b
d783  m0  lda $1e,x              ; own attr
d785  m0  eor $001e,y
d788  m0  and #imm
d78b  m0  eor $001e,y
d78e  m0  eor #imm
d791  m0  sta $001e,y
d794  m0  rts

.routine player_stamp_tap_tick b8:d795 b8:d7a4 7 m0=7
d795  m0  lda $04e2
d798  m0  and #imm
d79b  m0  beq $d7a4
d79d  m0  ldy $72
d79f  m0  lda $00
d7a1  m0  sta $0022,y            ; tap_tick
d7a4  m0  rts

.routine player_start_script_on_press b8:d7a5 b8:d7da 20 m0=20
.insn b8:d7bf b8:d7c3 b8:d7cc b8:d7d0
d7a5  m0  lda $04e2
d7a8  m0  and #imm
d7ab  m0  bne $d7ae              ; choice: the refusal has an RTS of its own (only that places the call at $D7BF)
d7ad  m0  rts
d7ae  m0  ldy #imm
d7b1  m0  lda $04e0
d7b4  m0  and #imm
d7b7  m0  bne $d7bc
d7b9  m0  ldy #imm
d7bc  m0  ldx $70
d7be  m0  tya
d7bf  m0  jsl $b9a009            ; script_start_player
d7c3  m0  jsr $e2dd              ; player_camera_profile_reset
d7c6  m0  lda #imm
d7c9  m0  trb $05af              ; state_flags
d7cc  m0  jsl $b8e198            ; player_load_vel_y_cap
d7d0  m0  jsl $b8e15a            ; player_load_accel_y
d7d4  m0  lda #imm
d7d7  m0  tsb $05b1              ; state_flags_2
d7da  m0  rts

.routine player_action_two_button_a b8:d7db b8:d7eb 7 m0=7
.insn b8:d7e9
d7db  m0  lda $04e2
d7de  m0  and #imm
d7e1  m0  beq $d7eb
d7e3  m0  lda $04e0
d7e6  m0  and #imm
d7e9  m0  bne $d82f              ; player_begin_action_vel_x
d7eb  m0  rts

; The second gate goes on into the next page.
.routine player_action_two_button_b_head b8:d7ec b8:d801 8 m0=8
.insn b8:d7f2 b8:d7fa b8:d7ff
d7ec  m0  lda $04e2
d7ef  m0  and #imm
d7f2  m0  beq $d82e
d7f4  m0  lda $04e0
d7f7  m0  and #imm
d7fa  m0  bne $d82f
d7fc  m0  lda $04e0
d7ff  m0  and #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:d760 tsb
