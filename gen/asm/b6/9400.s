; Bank $B6, $9400 page: the group animator's states and the group target
; (the tail of the group displacement objects), then the flag member: its
; handler, start, finish, idle and slow-down states, the shared fall-away exit
; and the flag set helpers.
.page b6:9400
.total 213
.modes m0=192 m1=21
; the group objects' entries and the flag member's, each counted on its own
.share group_objects 9400 9464 44 m0=34 m1=10
.share flag_member 9465 97ff 169 m0=158 m1=11

; $9400-$9401 are the operand of the animator's JMP ($9402,X) at $93FF.
.data b6:9402 b6:9405 obj_group_animator_states

; obj_group_animator_init: X = the record; falls into the run state.
.routine obj_group_animator_init b6:9406 b6:940c 4 m0=4
.insn b6:9406 b6:940b
9406  m0  tyx
9407  m0  lda $0e,x              ; draw_order
9409  m0  sta $18,x              ; field_18
940b  m0  inc $38,x              ; state + 1

; obj_group_animator_run: the script steps while the displacement moves.
.routine obj_group_animator_run b6:940d b6:9440 23 m0=18 m1=5
.inmode m1 b6:9422 b6:942c
.insn b6:940d b6:9412 b6:943e
940d  m0  tyx
940e  m0  lda $60,x              ; motion_range_x: held by the platform
9410  m0  bne $943a
9412  m0  jsr $f2dd              ; obj_placement_flags_index
9415  m0  tay                    ; the group offset in Y, X stays the record
9416  m0  lda $1b6f,y            ; group_displacement_table
9419  m0  beq $943a
941b  m0  cmp #imm               ; the far end of the range
941e  m0  beq $943a
9420  m0  sep #$20
9422  m1  lda #imm               ; rate multiplier
9424  m1  sta $4202              ; WRMPYA
9427  m1  lda $5e,x              ; motion_anchor_y: rate factor
9429  m1  sta $4203              ; WRMPYB
942c  m1  rep #$20
942e  m0  nop
942f  m0  lda $4216              ; RDMPYL/RDMPYH
9432  m0  sta $44,x              ; script_rate
9434  m0  jsl $b9a006            ; script_step
9438  m0  bra $943c
943a  m0  stz $44,x              ; no step this frame
943c  m0  stz $60,x
943e  m0  jmp $805a              ; obj_exit_despawn_check

; obj_group_target_y: X = the record with the multiplier; field_32 of the
; current object := rest Y + the product's high byte (masked).
.routine obj_group_target_y b6:9441 b6:9464 17 m0=12 m1=5
.inmode m1 b6:9443 b6:9448
.inmode m1 b6:9453 b6:9456
.insn b6:9441 b6:944a b6:9464
9441  m0  sep #$20
9443  m1  lda $66,x              ; motion_speed_y
9445  m1  sta $4202              ; WRMPYA
9448  m1  rep #$20
944a  m0  jsr $f2dd              ; obj_placement_flags_index: X = current object
944d  m0  tay                    ; the group offset in Y, X stays the record
944e  m0  lda $1b6f,y            ; the group's displacement
9451  m0  sep #$20
9453  m1  sta $4203              ; WRMPYB: its low byte
9456  m1  rep #$20
9458  m0  nop
9459  m0  lda $4217              ; RDMPYH in the low half
945c  m0  and #imm
945f  m0  clc
9460  m0  adc $64,x              ; motion_range_y: rest Y
9462  m0  sta $32,x              ; field_32
9464  m0  rts

; $9465-$950D: flag_set_table ($947C) and what lies around it.
.data b6:9465 b6:950d flag_set_table

; obj_flag_member_dispatch: Y = the record, X = the state index, Z set when
; it is 0.
.routine obj_flag_member_dispatch b6:950e b6:9547 26 m0=24 m1=2
.inmode m1 b6:9525 b6:9527
.insn b6:950e b6:9545
950e  m0  stz $00                ; frame_tick
9510  m0  beq $9545              ; state index 0: no countdown
9512  m0  phy
9513  m0  phx
9514  m0  tyx
9515  m0  dec $64,x              ; motion_range_y: countdown
9517  m0  bne $9543
9519  m0  jsr $971d              ; obj_flag_address
951c  m0  tyx                    ; the member's flag byte
951d  m0  lda #imm
9520  m0  sta $15ea              ; effect countdown of the scene code
9523  m0  sep #$20
9525  m1  stz $00,x              ; the flag byte cleared
9527  m1  rep #$20
9529  m0  ldx $70                ; current_object_ptr
952b  m0  jsr $96f5              ; obj_flag_count
952e  m0  bne $953c
9530  m0  lda #imm               ; the last flag of the set: two effects
9533  m0  jsl $b28012            ; snd_queue_effect
9537  m0  lda #imm
953a  m0  bra $953f              ; both paths share the last call
953c  m0  lda #imm               ; flags left: one effect
953f  m0  jsl $b28012            ; snd_queue_effect
9543  m0  plx
9544  m0  ply
9545  m0  jmp ($9548,x)          ; obj_flag_member_states
.data b6:9548 b6:9551 obj_flag_member_states

; obj_flag_member_start: script by the toggle, then the child unless the flag
; byte is clear; falls into the finish tail.
.routine obj_flag_member_start b6:9552 b6:9606 71 m0=71
.insn b6:9552 b6:95b2 b6:95c3 b6:95fc b6:9603
9552  m0  jsl $b6840e            ; obj_reset_position_refs
9556  m0  ldy #imm               ; first script
9559  m0  lda #imm               ; toggle mask
955c  m0  tsb $1c33              ; flag_script_toggle
955f  m0  beq $9567
9561  m0  trb $1c33
9564  m0  ldy #imm               ; second script
9567  m0  tya
9568  m0  jsl $b9a000            ; script_start
956c  m0  ldx $70                ; current_object_ptr
956e  m0  jsr $971d              ; obj_flag_address: Y = the flag byte
9571  m0  lda $5d,x              ; the flag set selector word
9573  m0  and #imm
9576  m0  cmp #imm
9579  m0  beq $9583              ; spawn whatever the flag says
957b  m0  lda $0000,y            ; the flag byte
957e  m0  and #imm
9581  m0  beq $95ee              ; the no-child case placed after the spawn
9583  m0  ldy #imm               ; the child's kind
9586  m0  jsl $bb8585            ; obj_spawn
958a  m0  ldx $70
958c  m0  ldy $76                ; slot_ptr: the child
958e  m0  stx $5c,y              ; child motion_anchor_x := the member, by STX dp,Y
9590  m0  sty $5e,x              ; member motion_anchor_y := the child
9592  m0  inc $38,x              ; state + 1
9594  m0  lda $60,x              ; motion_range_x: the mirror bits
9596  m0  lsr a
9597  m0  ror a
9598  m0  ror a
9599  m0  eor #imm
959c  m0  pha                    ; the mirror word
959d  m0  lda $62,x              ; motion_speed_x: the parameter record's index
959f  m0  asl a
95a0  m0  tay                    ; choice: the table read through Y, then Y reloaded
95a1  m0  ldx $f476,y            ; flag_child_param_table
95a4  m0  ldy $76
95a6  m0  lda $0002,x            ; the child's script rate
95a9  m0  sta $0044,y
95ac  m0  lda $0004,x            ; X offset
95af  m0  and #imm
95b2  m0  jsl $b58021            ; util_sign_extend
95b6  m0  clc
95b7  m0  adc $0012,y            ; added to the child's own pos_x
95ba  m0  sta $0012,y
95bd  m0  lda $0005,x            ; Y offset
95c0  m0  and #imm
95c3  m0  jsl $b58021            ; util_sign_extend
95c7  m0  clc
95c8  m0  adc $0016,y            ; the child's own pos_y
95cb  m0  sta $0016,y
95ce  m0  pla                    ; the mirror word
95cf  m0  eor $001e,y            ; the child's attr
95d2  m0  sta $001e,y
95d5  m0  lda $0006,x
95d8  m0  sta $005e,y            ; child motion_anchor_y
95db  m0  lda $0002,x
95de  m0  pha                    ; the rate, kept over the script start
95df  m0  lda $0000,x            ; the child's script
95e2  m0  jsl $b9a003            ; script_start_new_object
95e6  m0  ldy $76
95e8  m0  pla
95e9  m0  sta $0044,y            ; child script_rate
95ec  m0  bra $95f5
95ee  m0  lda #imm               ; no child
95f1  m0  sta $38,x              ; state
95f3  m0  stz $5e,x              ; motion_anchor_y: none
95f5  m0  jsl $b9a006            ; script_step
95f9  m0  lda #imm
95fc  m0  jsl $bff009            ; bf_keyed_lookup_8024
9600  m0  lda #imm
9603  m0  jsl $bff009

; obj_flag_member_finish: the despawn check; a member that is gone takes its
; child with it.
.routine obj_flag_member_finish b6:9607 b6:9629 14 m0=14
.insn b6:9607 b6:9627
9607  m0  jsl $bbab52            ; obj_despawn_check
960b  m0  bcc $9620
960d  m0  ldx $70                ; choice: the record reloaded after the check
960f  m0  lda $5e,x              ; motion_anchor_y: the child
9611  m0  beq $9627
9613  m0  pei ($70)              ; choice: the member pushed by PEI
9615  m0  sta $70                ; current_object_ptr := the child
9617  m0  jsl $bb8591            ; obj_delete
961b  m0  pla
961c  m0  sta $70
961e  m0  bra $9627
9620  m0  lda #imm               ; deferred routine
9623  m0  jsl $bb85d6            ; obj_defer_call
9627  m0  jml [$04f5]            ; object_continuation_vector

; obj_flag_member_idle: the despawn check, a deferred call while present.
.routine obj_flag_member_idle b6:962a b6:9639 5 m0=5
.insn b6:962a b6:9637
962a  m0  jsl $bbab52            ; obj_despawn_check
962e  m0  bcs $9637
9630  m0  lda #imm
9633  m0  jsl $bb85d6            ; obj_defer_call
9637  m0  jml [$04f5]

; obj_flag_member_slow_down: Y = the record; the script rate lowered to a
; floor.
.routine obj_flag_member_slow_down b6:963a b6:9667 18 m0=18
.insn b6:963a b6:9666
963a  m0  lda #imm
963d  m0  sta $0038,y            ; state
9640  m0  lda #imm
9643  m0  sta $0064,y            ; motion_range_y: countdown reloaded
9646  m0  tyx
9647  m0  lda $44,x              ; script_rate
9649  m0  sec
964a  m0  sbc #imm
964d  m0  cmp #imm               ; the floor
9650  m0  bcs $9659
9652  m0  lda #imm
9655  m0  sta $38,x              ; state
9657  m0  bra $9607
9659  m0  sta $44,x
965b  m0  jsl $b9a006            ; script_step
965f  m0  lda #imm               ; channel and state
9662  m0  jsl $b28024            ; snd_request_channel_state
9666  m0  bra $9607              ; obj_flag_member_finish

; obj_exit_fall_away: shared exit of several handlers.
.routine obj_exit_fall_away b6:96a0 b6:96aa 3 m0=3
.insn b6:96a0 b6:96a8
96a0  m0  jsl $b9e000            ; motion_run
96a4  m0  jsl $b9a006            ; script_step
96a8  m0  jmp $80c9              ; obj_exit_defeated

; obj_flag_count: X = the member; A = the flags still set in its set (8-bit
; count), Z set when none.
.routine obj_flag_count b6:96f5 b6:971c 20 m0=11 m1=9
.inmode m1 b6:9708 b6:9718
.insn b6:96f5 b6:971c
96f5  m0  lda $5d,x
96f7  m0  and #imm
96fa  m0  asl a
96fb  m0  tay
96fc  m0  lda $947c,y            ; flag_set_table
96ff  m0  tay
9700  m0  lda #$0000             ; choice: the count word cleared by a load and an absolute
9703  m0  sta $001c              ; store (the reading that puts the RTS on $971c)
9706  m0  sep #$20
9708  m1  lda #imm               ; the set's length
970a  m1  sta $1a
970c  m1  lda $0000,y
970f  m1  beq $9713
9711  m1  inc $1c
9713  m1  iny
9714  m1  dec $1a
9716  m1  bne $970c
9718  m1  rep #$20
971a  m0  lda $1c
971c  m0  rts

; obj_flag_address: X = the member; Y = its own flag byte, obj_query_word =
; the set's base address.
.routine obj_flag_address b6:971d b6:9734 12 m0=12
.insn b6:971d b6:9727 b6:9730 b6:9734
971d  m0  lda $5d,x
971f  m0  and #imm
9722  m0  asl a
9723  m0  tay
9724  m0  lda $947c,y            ; flag_set_table
9727  m0  sta $1c15              ; obj_query_word
972a  m0  lda $5c,x              ; motion_anchor_x: the member's byte offset
972c  m0  and #imm
972f  m0  clc
9730  m0  adc $1c15
9733  m0  tay
9734  m0  rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b6:95fc jsl b6:9603 jsl
