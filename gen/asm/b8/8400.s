; Bank $B8, page $8400: the end of the pair approach, the exit walk, the lead
; freeze, mounting (requester, set-up, the four mount-kind routines, the
; velocity damping, the exchange with the mount) and the ride ends.
.page b8:8400
.total 397
.modes m0=397
.inmode m0 b8:8401 b8:85cc
.inmode m0 b8:85d5 b8:8782
.inmode m0 b8:87a3 b8:87fd

; player_begin_pair_approach, from the store of the step count on.
.routine player_begin_pair_approach_tail b8:8401 b8:8416 9 m0=9
.insn b8:8408 b8:8411 b8:8416
8401  m0  sta $192b              ; partner_approach_steps
8404  m0  jsl $b89c3c            ; player_select_partner
8408  m0  lda #imm               ; partner state
840b  m0  sta $38,x
840d  m0  stz $2a,x              ; vel_x
840f  m0  stz $30,x              ; target_vel_x
8411  m0  lda #imm
8414  m0  sta $2e,x              ; vel_y
8416  m0  rts

; player_begin_exit_walk: the lead is the current object.
.routine player_begin_exit_walk b8:8417 b8:84c0 67 m0=67
.insn b8:841d b8:8461 b8:8469 b8:8491
8417  m0  lda $05b1              ; state_flags_2
841a  m0  and #imm
841d  m0  bne $83e9              ; player_begin_pair_approach
841f  m0  ldx $70
8421  m0  lda #imm               ; walking speed
8424  m0  bit $1e,x              ; facing into V
8426  m0  bvc $842c
8428  m0  eor #imm
842b  m0  inc a
842c  m0  sta $5e,x              ; motion_anchor_y
842e  m0  jsr $c73a              ; player_classify_level_zone
8431  m0  cmp #imm
8434  m0  bcs $845c
8436  m0  lda $28,x              ; contact word
8438  m0  and #imm
843b  m0  bne $845c
843d  m0  lda $7e                ; player_mount_kind
843f  m0  cmp #imm
8442  m0  beq $845c
8444  m0  jsl $b8e198            ; player_load_vel_y_cap
8448  m0  jsl $b8e179            ; player_load_accel_y_alt
844c  m0  jsl $b9a595            ; script_player_pick_by_contact
8450  m0  ldx $70
8452  m0  lda #imm               ; airborne state
8455  m0  sta $38,x
8457  m0  stz $30,x
8459  m0  stz $2a,x
845b  m0  rts
845c  m0  ldx $70
845e  m0  ldy $075c              ; choice: the mode word is compared through Y so that A keeps the value loaded at $8461
8461  m0  lda #imm
8464  m0  cpy #imm
8467  m0  bne $846c
8469  m0  lda #imm
846c  m0  sta $60,x              ; motion_range_x
846e  m0  lda $7e
8470  m0  bne $84a5
8472  m0  jsr $c73a
8475  m0  cmp #imm
8478  m0  bcs $8496
847a  m0  lda #imm               ; ground state
847d  m0  sta $38,x
847f  m0  stz $5a,x              ; motion word
8481  m0  lda #imm               ; script
8484  m0  jsl $b9a009            ; script_start_player
8488  m0  lda #imm               ; trail step count
848b  m0  ldx #imm
848e  m0  ldy #imm
8491  m0  jsl $b8f028            ; player_trail_reset
8495  m0  rts
8496  m0  lda #imm
8499  m0  sta $38,x
849b  m0  stz $5a,x
849d  m0  lda #imm
84a0  m0  jsl $b9a009
84a4  m0  rts
84a5  m0  ldy #imm               ; choice: the mounted state goes through Y, A keeps the kind from $846E
84a8  m0  cmp #imm
84ab  m0  beq $84b5
84ad  m0  cmp #imm
84b0  m0  beq $84b5
84b2  m0  ldy #imm
84b5  m0  sty $38,x
84b7  m0  stz $5a,x
84b9  m0  lda #imm
84bc  m0  jsl $b9a015            ; script_start_player_mount
84c0  m0  rts

; player_walk_to_exit: a request handler.
.routine player_walk_to_exit b8:84c1 b8:84f7 21 m0=21
.insn b8:84f4
84c1  m0  jsr $98ab              ; player_partner_cancel_carry
84c4  m0  jsl $b89c01            ; player_release_carried
84c8  m0  jsl $b89c4c            ; player_select_lead
84cc  m0  lda $17ca
84cf  m0  sta $195b              ; player_exit_link
84d2  m0  lda #imm
84d5  m0  sta $195d              ; player_exit_mode
84d8  m0  lda $17cc
84db  m0  sta $195f              ; player_exit_x
84de  m0  lda $17ce
84e1  m0  sta $1961              ; player_exit_y
84e4  m0  lda $195f
84e7  m0  sec
84e8  m0  sbc $12,x
84ea  m0  lsr a
84eb  m0  eor $1e,x
84ed  m0  and #imm
84f0  m0  eor $1e,x
84f2  m0  sta $1e,x
84f4  m0  jsr $8417              ; player_begin_exit_walk
84f7  m0  rtl

; player_freeze_lead: a request handler.
.routine player_freeze_lead b8:84f8 b8:8529 19 m0=19
.insn b8:851f b8:8525
84f8  m0  jsl $b89c4c
84fc  m0  ldx $70
84fe  m0  lda #imm
8501  m0  sta $26,x              ; attr2
8503  m0  stz $24,x              ; frame
8505  m0  stz $20,x              ; frame_loaded
8507  m0  lda #imm
850a  m0  sta $3a,x              ; class
850c  m0  lda #imm
850f  m0  sta $194b              ; object_freeze_mask
8512  m0  lda #imm
8515  m0  sta $38,x
8517  m0  lda #imm
851a  m0  sta $5c,x              ; motion_anchor_x
851c  m0  lda #imm
851f  m0  jsl $b8e22a            ; player_test_state_attr
8523  m0  bcs $8529
8525  m0  jsl $b8810b            ; player_count_05d5_take_sound
8529  m0  rtl

; player_mount_requester: a request handler; runs on into the set-up.
.routine player_mount_requester b8:852a b8:8556 17 m0=17
.insn b8:852d
852a  m0  lda #imm               ; refusal mask
852d  m0  jsr $e24e              ; player_test_lead_state_attr
8530  m0  beq $8533
8532  m0  rtl
8533  m0  stz $04aa
8536  m0  stz $04ae
8539  m0  ldx $17c8              ; player_request_object
853c  m0  stx $7c                ; player_mount_ptr
853e  m0  stx $70
8540  m0  lda $00,x              ; behaviour
8542  m0  sta $7e                ; player_mount_kind
8544  m0  lda #imm
8547  m0  sta $38,x
8549  m0  lda #imm
854c  m0  jsl $b9a012            ; script_start_mount
8550  m0  lda #imm
8553  m0  jsl $b28018            ; snd_send_effect

; player_mount_setup
.routine player_mount_setup b8:8557 b8:85cc 49 m0=49
.insn b8:85a4 b8:85ab b8:85b5 b8:85c0 b8:85c5 b8:85cc
8557  m0  lda $7e
8559  m0  sec
855a  m0  sbc #imm               ; K1
855d  m0  sta $3e
855f  m0  ldy #imm               ; R1
8562  m0  lda $05b5              ; lead_index
8565  m0  beq $856b
8567  m0  tya
8568  m0  ldy #imm               ; R2
856b  m0  clc
856c  m0  adc $3e
856e  m0  tax
856f  m0  tya
8570  m0  clc
8571  m0  adc $3e
8573  m0  tay
8574  m0  lda $b88783,x          ; player_rider_offset_table
8578  m0  sta $1885              ; player_mount_base_x
857b  m0  sta $188d              ; player_mount_offset_x
857e  m0  lda $b88785,x
8582  m0  sta $1889              ; player_mount_base_y
8585  m0  sta $188f              ; player_mount_offset_y
8588  m0  tyx
8589  m0  lda $b88783,x
858d  m0  sec
858e  m0  sbc $1885
8591  m0  sta $1887              ; player_mount_other_delta_x
8594  m0  lda $b88785,x
8598  m0  sec
8599  m0  sbc $1889
859c  m0  sta $188b              ; player_mount_other_delta_y
859f  m0  ldx $7c
85a1  m0  lda #imm               ; draw-order bits
85a4  m0  jsr $829f              ; obj_merge_draw_order_bits
85a7  m0  jsl $b89c4c            ; player_select_lead
85ab  m0  jsr $8643              ; obj_damp_velocity
85ae  m0  lda #imm               ; riding script
85b1  m0  jsl $b9a015            ; script_start_player_mount
85b5  m0  jsr $8721              ; player_swap_with_mount
85b8  m0  lda $7e
85ba  m0  sec
85bb  m0  sbc #imm               ; K2
85be  m0  lsr a
85bf  m0  tax
85c0  m0  jsr ($85cd,x)          ; player_mount_enter_table
85c3  m0  ldx $7c
85c5  m0  jsr $e78f              ; player_place_mount_at_lead
85c8  m0  jsl $b7d7fb            ; cam_load_profile
85cc  m0  rtl
.data b8:85cd b8:85d4 player_mount_enter_table

; The mount-kind routines.
.routine player_mount_enter_set_floor b8:85d5 b8:85f7 14 m0=14
85d5  m0  ldx $04f9              ; choice: the lead through player_lead_ptr (only that closes on $85F7)
85d8  m0  lda #imm
85db  m0  sta $38,x
85dd  m0  stz $1891              ; player_marker_index
85e0  m0  lda #imm
85e3  m0  ldy $05b5
85e6  m0  beq $85eb
85e8  m0  lda #imm
85eb  m0  ldx $17c8              ; player_request_object
85ee  m0  clc
85ef  m0  adc $16,x
85f1  m0  sta $187d
85f4  m0  sta $187f
85f7  m0  rts
.routine player_mount_enter_halve_vel_y b8:85f8 b8:860a 9 m0=9
85f8  m0  ldx $04f9
85fb  m0  lda #imm
85fe  m0  sta $38,x
8600  m0  lda $2e,x
8602  m0  bpl $8607
8604  m0  lda #imm
8607  m0  lsr a
8608  m0  sta $2e,x
860a  m0  rts
.routine player_mount_enter_stop b8:860b b8:8639 18 m0=18
.insn b8:8635
860b  m0  ldx $04f9
860e  m0  lda #imm
8611  m0  sta $38,x
8613  m0  stz $2a,x
8615  m0  stz $30,x
8617  m0  lda #imm
861a  m0  sta $2e,x
861c  m0  lda $05af
861f  m0  bit #$4000
8622  m0  beq $8639
8624  m0  ldx $04fd
8627  m0  lda #imm
862a  m0  sta $38,x
862c  m0  lda #imm
862f  m0  ldx #imm
8632  m0  ldy #imm
8635  m0  jsl $b8f028            ; player_trail_reset
8639  m0  rts
.routine player_mount_enter_state b8:863a b8:8642 4 m0=4
863a  m0  ldx $04f9
863d  m0  lda #imm
8640  m0  sta $38,x
8642  m0  rts

; obj_damp_velocity: record X.
.routine obj_damp_velocity b8:8643 b8:865f 15 m0=15
8643  m0  stz $30,x
8645  m0  lda $2a,x
8647  m0  cmp #imm
864a  m0  ror a
864b  m0  cmp #imm
864e  m0  ror a
864f  m0  sta $2a,x
8651  m0  stz $34,x              ; target_vel_y
8653  m0  lda $2e,x
8655  m0  cmp #imm
8658  m0  ror a
8659  m0  cmp #imm
865c  m0  ror a
865d  m0  sta $2e,x
865f  m0  rts

; player_release_mount: a request handler.
.routine player_release_mount b8:8660 b8:8692 22 m0=22
.insn b8:8664 b8:8666 b8:8685 b8:8692
8660  m0  ldx $7c                ; player_mount_ptr
8662  m0  bne $8665
8664  m0  rtl
8665  m0  phx
8666  m0  jsl $b88693            ; player_dismount
866a  m0  ldx $04f9
866d  m0  stz $2e,x
866f  m0  plx
8670  m0  stx $70
8672  m0  lda #imm
8675  m0  jsl $b9a000            ; script_start
8679  m0  lda #imm
867c  m0  sta $38,x
867e  m0  lda $1e,x
8680  m0  ora #imm
8683  m0  sta $1e,x
8685  m0  jsr $8643
8688  m0  lda #imm
868b  m0  sta $34,x
868d  m0  lda #imm
8690  m0  sta $5a,x
8692  m0  rtl

; player_dismount
.routine player_dismount b8:8693 b8:8720 54 m0=54
.insn b8:8697 b8:86c5 b8:86cf b8:86ee b8:8720
8693  m0  lda $7c
8695  m0  bne $8698
8697  m0  rtl
8698  m0  ldy #imm
869b  m0  lda $7e
869d  m0  cmp #imm
86a0  m0  beq $86b0
86a2  m0  lda $04d6              ; active_pad_held
86a5  m0  eor #imm
86a8  m0  and #imm
86ab  m0  bne $86b0
86ad  m0  ldy #imm
86b0  m0  sty $1899              ; player_dismount_code
86b3  m0  ldx $7c
86b5  m0  ldy $04f9
86b8  m0  lda $0016,y
86bb  m0  sec
86bc  m0  sbc #imm
86bf  m0  sta $16,x
86c1  m0  jsl $b9e021            ; motion_place_near_lead
86c5  m0  jsr $8721              ; player_swap_with_mount
86c8  m0  ldx $7c
86ca  m0  stx $70
86cc  m0  lda #imm
86cf  m0  jsr $829f
86d2  m0  lda #imm
86d5  m0  sta $38,x
86d7  m0  ldy #imm               ; parameter offset of the mount's script
86da  m0  jsr $9c2c              ; obj_read_param_word
86dd  m0  jsl $b9a000            ; script_start
86e1  m0  stz $30,x
86e3  m0  stz $2a,x
86e5  m0  lda #imm
86e8  m0  sta $5a,x
86ea  m0  jsl $b89c4c
86ee  m0  jsr $8643
86f1  m0  ldx $7c
86f3  m0  ldy #imm
86f6  m0  jsr $9c2c
86f9  m0  ldx $70
86fb  m0  sta $2e,x
86fd  m0  jsl $b8e15a            ; player_load_accel_y
8701  m0  jsl $b8e198            ; player_load_vel_y_cap
8705  m0  ldy $72
8707  m0  lda $00                ; frame_tick
8709  m0  sta $0012,y            ; event_tick
870c  m0  lda #imm
870f  m0  jsl $b9a009
8713  m0  lda #imm
8716  m0  sta $38,x
8718  m0  stz $7e
871a  m0  stz $7c
871c  m0  jsl $b7d7fb
8720  m0  rtl

; player_swap_with_mount: X = the lead, Y = the mount at the end.
.routine player_swap_with_mount b8:8721 b8:8782 47 m0=47
8721  m0  ldx $04f9
8724  m0  ldy $7c
8726  m0  lda $1e,x              ; attr
8728  m0  pha
8729  m0  eor $001e,y
872c  m0  and #imm
872f  m0  eor $1e,x
8731  m0  sta $1e,x
8733  m0  pla
8734  m0  sta $001e,y
8737  m0  lda $22,x              ; frame_drawn
8739  m0  pha
873a  m0  lda $0022,y
873d  m0  sta $22,x
873f  m0  pla
8740  m0  sta $0022,y
8743  m0  lda $0010,y
8746  m0  pha
8747  m0  lda $10,x
8749  m0  sta $0010,y
874c  m0  pla
874d  m0  sta $10,x
874f  m0  lda $0012,y
8752  m0  pha
8753  m0  lda $12,x
8755  m0  sta $0012,y
8758  m0  pla
8759  m0  sta $12,x
875b  m0  lda $0014,y
875e  m0  pha
875f  m0  lda $14,x
8761  m0  sta $0014,y
8764  m0  pla
8765  m0  sta $14,x
8767  m0  lda $0016,y
876a  m0  pha
876b  m0  lda $16,x
876d  m0  sta $0016,y
8770  m0  pla
8771  m0  sta $16,x
8773  m0  lda $0018,y
8776  m0  sta $18,x
8778  m0  lda $001a,y
877b  m0  sta $1a,x
877d  m0  lda $0028,y            ; contact word
8780  m0  sta $28,x
8782  m0  rts
.data b8:8783 b8:87a2 player_rider_offset_table

; player_remove_linked_object: a request handler.
.routine player_remove_linked_object b8:87a3 b8:87cb 14 m0=14
87a3  m0  lda #imm               ; freeze mask
87a6  m0  ldy #imm               ; freeze time
87a9  m0  jsl $bb85d0            ; obj_freeze_set
87ad  m0  lda $7a                ; player_linked_object_ptr
87af  m0  sta $70
87b1  m0  jsl $b888d9            ; player_spawn_request_effect
87b5  m0  ldy #imm
87b8  m0  jsl $bb8585            ; obj_spawn
87bc  m0  ldy #imm
87bf  m0  jsl $bb8585
87c3  m0  ldx $7a
87c5  m0  jsl $bb85e8            ; obj_delete_x
87c9  m0  stz $7a
87cb  m0  rtl

; player_end_ride: a request handler; the mount-form path runs on into the
; next page.
.insn b8:87cc b8:87d4 b8:87d9 b8:87e5 b8:87fd
87cc  m0  lda $7c
87ce  m0  bne $87d5
87d0  m0  lda $7e
87d2  m0  bne $87e8
87d4  m0  rtl
87d5  m0  jsl $b89c01            ; player_release_carried
87d9  m0  jsr $8721
87dc  m0  ldx $7c
87de  m0  jsl $bb85e8
87e2  m0  jsr $8860              ; player_ride_end_lead
87e5  m0  jmp $88b0              ; player_ride_end_finish
87e8  m0  jsl $b89c01
87ec  m0  ldx $189b              ; player_mount_screen_ptr
87ef  m0  beq $87f5
87f1  m0  jsl $bb85e8
87f5  m0  jsl $b89c3c            ; player_select_partner
87f9  m0  jsl $bb85ee            ; obj_block_alloc
87fd  m0  ldx $04f9

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:8416 rts b8:844c b8:86da jsr b8:86f6 jsr b8:871c
