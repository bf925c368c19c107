; Bank $B8, page $8000: the request table, the player service table, the count
; routines, the landing state choice, the request mechanism and the pair events.
.page b8:8000
.total 307
.modes m0=294 m1=13
.inmode m0 b8:805a b8:8060
.inmode m0 b8:8069 b8:8075
.inmode m0 b8:807b b8:8087
.inmode m0 b8:8090 b8:80a2
.inmode m0 b8:80a8 b8:80ae
.inmode m0 b8:80b7 b8:80ba
.inmode m0 b8:80c0 b8:80c0
.inmode m1 b8:80c2 b8:80cb
.inmode m0 b8:80cd b8:80ce
.inmode m1 b8:80d0 b8:80d9
.inmode m0 b8:80db b8:8103
.inmode m1 b8:8105 b8:8108
.inmode m0 b8:810a b8:821c
.inmode m0 b8:829f b8:8304
.inmode m0 b8:831a b8:83fe

.data b8:8000 b8:8059 player_request_table

; player_service_table: 25 slots with code; the others run in the interpreter.
.routine player_service_table b8:805a b8:80bc 25 m0=25
.data b8:8063 b8:8068 untranslated_slot
.data b8:8078 b8:807a untranslated_slot
.data b8:808a b8:808f untranslated_slot
.data b8:80a5 b8:80a7 untranslated_slot
.data b8:80b1 b8:80b6 untranslated_slot
.data b8:80bd b8:80bf untranslated_slot
805a  m0  jmp $9c62              ; player_set_lead
805d  m0  jmp $9cbd              ; player_spawn_pair
8060  m0  jmp $e198              ; player_load_vel_y_cap
8069  m0  jmp $82b6              ; player_post_request
806c  m0  jmp $82e6              ; player_run_request
806f  m0  jmp $9ec6              ; player_spawn_pair_plain
8072  m0  jmp $9efb              ; player_alloc_pair
8075  m0  jmp $e15a              ; player_load_accel_y
807b  m0  jmp $e22a              ; player_test_state_attr
807e  m0  jmp $837a              ; player_flag_event
8081  m0  jmp $80db              ; player_count_05d5_add
8084  m0  jmp $80ce              ; player_count_18d3_add
8087  m0  jmp $80c0              ; player_count_18d3_sub
8090  m0  jmp $810b              ; player_count_05d5_take_sound
8093  m0  jmp $906d              ; player_load_launch_vel_y
8096  m0  jmp $e587              ; obj_sub62_start
8099  m0  jmp $e5b3              ; obj_sub62_run
809c  m0  jmp $ef54              ; player_partner_join
809f  m0  jmp $9c4c              ; player_select_lead
80a2  m0  jmp $efe7              ; player_partner_carry_update
80a8  m0  jmp $8368              ; player_reset_pair_state
80ab  m0  jmp $8a97              ; player_force_lead_state
80ae  m0  jmp $e5a6              ; obj_sub62_clamp
80b7  m0  jmp $831a              ; player_partner_state_test
80ba  m0  jmp $813b              ; player_pick_state_on_contact

; Count routines.
.routine player_count_18d3_sub b8:80c0 b8:80cd 7 m0=2 m1=5
.routine player_count_18d3_add b8:80ce b8:80da 7 m0=1 m1=6
.routine player_count_05d5_add b8:80db b8:80f0 9 m0=9
.routine player_count_05d5_take b8:80f1 b8:810a 11 m0=9 m1=2
.insn b8:80c2 b8:80ea b8:80f1 b8:80fd b8:810b b8:8116 b8:8119 b8:811e b8:812a
.insn b8:8125 b8:8131 b8:8136
80c0  m0  sep #$20
80c2  m1  eor #imm
80c4  m1  sec
80c5  m1  adc $18d3              ; count_held_back
80c8  m1  sta $18d3
80cb  m1  rep #$20
80cd  m0  rtl
80ce  m0  sep #$20               ; player_count_18d3_add
80d0  m1  pha
80d1  m1  clc
80d2  m1  adc $18d3
80d5  m1  sta $18d3
80d8  m1  pla
80d9  m1  rep #$20
80db  m0  clc                    ; player_count_05d5_add
80dc  m0  adc $05d5              ; player_count
80df  m0  sta $05d5
80e2  m0  lda $18d5              ; count_display_timer
80e5  m0  bne $80ea
80e7  m0  stz $18d9              ; count_icon_anim
80ea  m0  lda #imm
80ed  m0  sta $18d5
80f0  m0  rtl
80f1  m0  lda #imm               ; player_count_05d5_take
80f4  m0  tsb $05af              ; state_flags
80f7  m0  beq $80fa
80f9  m0  rtl
80fa  m0  dec $05d5
80fd  m0  lda #imm
8100  m0  sta $18d5
8103  m0  sep #$20
8105  m1  inc $18d4              ; count_take_pending
8108  m1  rep #$20
810a  m0  rtl
.routine player_count_05d5_take_sound b8:810b b8:813a 17 m0=17
810b  m0  lda #imm
810e  m0  tsb $044a              ; sound_mute
8111  m0  bne $8136
8113  m0  lda $075c
8116  m0  and #imm
8119  m0  cmp #imm
811c  m0  beq $812a
811e  m0  lda #imm               ; sound
8121  m0  jsl $b2800f            ; snd_play
8125  m0  jsl $b880f1            ; player_count_05d5_take
8129  m0  rtl
812a  m0  lda #imm               ; other sound
812d  m0  jsl $b2800f
8131  m0  jsl $b880f1
8135  m0  rtl
8136  m0  jsl $b880f1
813a  m0  rtl

; player_pick_state_on_contact: X = the object.
.routine player_pick_state_on_contact b8:813b b8:821c 87 m0=87
.insn b8:813d b8:8145 b8:8150 b8:8159 b8:815d b8:816a b8:8170 b8:8178 b8:817d
.insn b8:8185 b8:818a b8:8196 b8:819d b8:81a2 b8:81ab b8:81b0 b8:81b7 b8:81bb
.insn b8:81c0 b8:81c7 b8:81cf b8:81d4 b8:81db b8:81eb b8:81f0 b8:81f7 b8:8208
.insn b8:820d b8:8214 b8:8219 b8:821c
813b  m0  lda $28,x              ; contact word
813d  m0  and #imm
8140  m0  beq $8180
8142  m0  lda $0777              ; area flags
8145  m0  and #imm
8148  m0  beq $8163
814a  m0  lda $16,x
814c  m0  sec
814d  m0  sbc $1883              ; lead_prev_ground_y
8150  m0  cmp #imm               ; fall height
8153  m0  bcc $8163
8155  m0  stz $30,x              ; target_vel_x
8157  m0  lda $2a,x              ; vel_x
8159  m0  cmp #imm
815c  m0  ror a
815d  m0  cmp #imm
8160  m0  ror a
8161  m0  sta $2a,x
8163  m0  ldy $4c,x              ; the object under it
8165  m0  cpy $0503              ; player2_object_ptr
8168  m0  bne $816d
816a  m0  jmp $81cb
816d  m0  lda $0000,y            ; behaviour
8170  m0  cmp #imm
8173  m0  bne $8180
8175  m0  lda $0038,y            ; state
8178  m0  cmp #imm
817b  m0  bne $8180
817d  m0  jmp $81df
8180  m0  lda $186b              ; player_carried_ptr
8183  m0  bne $81a6
8185  m0  lda #imm               ; state
8188  m0  sta $38,x
818a  m0  lda #imm               ; script
818d  m0  jsl $b9a009            ; script_start_player
8191  m0  ldy $72                ; companion_block_ptr
8193  m0  lda $0006,y            ; action_flags
8196  m0  and #imm
8199  m0  beq $81a2
819b  m0  ldx $70                ; choice: current_object_ptr, the record the script-rate store names (script_start_player returned it in X already)
819d  m0  lda #imm               ; script rate
81a0  m0  sta $44,x
81a2  m0  jsr $e2dd              ; player_reset_camera_profile
81a5  m0  rtl
81a6  m0  cmp $04fd              ; player_partner_ptr
81a9  m0  beq $81bb
81ab  m0  lda #imm               ; another object carried
81ae  m0  sta $38,x
81b0  m0  lda #imm
81b3  m0  jsl $b9a009
81b7  m0  jsr $e2dd
81ba  m0  rtl
81bb  m0  lda #imm               ; the partner carried
81be  m0  sta $38,x
81c0  m0  lda #imm
81c3  m0  jsl $b9a009
81c7  m0  jsr $e2dd
81ca  m0  rtl
81cb  m0  jsl $b89c01            ; player_release_carried
81cf  m0  lda #imm
81d2  m0  sta $38,x
81d4  m0  lda #imm
81d7  m0  jsl $b9a009
81db  m0  jsr $e2dd
81de  m0  rtl
81df  m0  lda $186b
81e2  m0  cmp $04fd
81e5  m0  beq $81fb
81e7  m0  jsl $b89c01
81eb  m0  lda #imm
81ee  m0  sta $38,x
81f0  m0  lda #imm
81f3  m0  jsl $b9a009
81f7  m0  jsr $e2dd
81fa  m0  rtl
81fb  m0  jsr $9071              ; body of player_load_launch_vel_y
81fe  m0  jsl $b8e179            ; player_load_accel_y_alt
8202  m0  jsl $b8e198            ; player_load_vel_y_cap
8206  m0  lda $2e,x              ; vel_y
8208  m0  cmp #imm
820b  m0  ror $2e,x
820d  m0  lda #imm               ; script
8210  m0  jsl $b9a009
8214  m0  lda #imm               ; state
8217  m0  sta $38,x
8219  m0  jsr $e2dd
821c  m0  rtl

; obj_merge_draw_order_bits (record X) and obj_merge_draw_order_bits_y (record Y).
.routine obj_merge_draw_order_bits b8:829f b8:82a8 5 m0=5
.routine obj_merge_draw_order_bits_y b8:82a9 b8:82b5 5 m0=5
.insn b8:82a1 b8:82ac
829f  m0  eor $0e,x
82a1  m0  and #imm
82a4  m0  eor $0e,x
82a6  m0  sta $0e,x
82a8  m0  rts
82a9  m0  eor $000e,y
82ac  m0  and #imm
82af  m0  eor $000e,y
82b2  m0  sta $000e,y
82b5  m0  rts

; player_post_request: A = request number; carry clear = accepted.
.routine player_post_request b8:82b6 b8:82e5 25 m0=25
.insn b8:82bd b8:82d0 b8:82d3
82b6  m0  cmp $17c6              ; player_request
82b9  m0  bcc $82e4
82bb  m0  beq $82e4
82bd  m0  cmp #imm               ; urgency threshold
82c0  m0  bcs $82da
82c2  m0  phx
82c3  m0  pha
82c4  m0  ldx $04f9              ; player_lead_ptr
82c7  m0  lda $38,x
82c9  m0  asl a
82ca  m0  asl a
82cb  m0  tax
82cc  m0  lda $b8a193,x          ; state attribute word
82d0  m0  and #imm
82d3  m0  cmp #imm
82d6  m0  pla
82d7  m0  plx
82d8  m0  bcs $82e4
82da  m0  sta $17c6
82dd  m0  lda $70                ; current_object_ptr
82df  m0  sta $17c8              ; player_request_object
82e2  m0  clc
82e3  m0  rtl
82e4  m0  sec
82e5  m0  rtl

; player_run_request
.routine player_run_request b8:82e6 b8:8306 16 m0=16
.insn b8:82e9 b8:82f3 b8:8304
82e6  m0  lda $05af              ; state_flags
82e9  m0  and #imm
82ec  m0  beq $82f6
82ee  m0  lda $04ec              ; brightness_mirror
82f1  m0  bne $82f6
82f3  m0  jmp $8336
82f6  m0  phk
82f7  m0  plb
82f8  m0  lda $17c6
82fb  m0  bne $82fe
82fd  m0  rtl
82fe  m0  stz $17c6
8301  m0  dec a
8302  m0  asl a
8303  m0  tax
8304  m0  jmp ($8000,x)          ; player_request_table

; player_partner_state_test: carry clear = the partner, attribute bits clear.
.routine player_partner_state_test b8:831a b8:8335 17 m0=17
.insn b8:832b
831a  m0  phx
831b  m0  ldx $78                ; other_object_ptr
831d  m0  cpx $04fd
8320  m0  bne $8330
8322  m0  lda $38,x
8324  m0  asl a
8325  m0  asl a
8326  m0  tax
8327  m0  lda $b8a193,x
832b  m0  and #imm
832e  m0  beq $8333
8330  m0  sec
8331  m0  plx
8332  m0  rtl
8333  m0  clc
8334  m0  plx
8335  m0  rtl
.routine player_run_request_area_start b8:8336 b8:833a 2 m0=2
.insn b8:833a
8336  m0  jsl $bb85c7            ; scene_area_start
833a  m0  rtl
.routine player_request_no_action b8:833b b8:833b 1 m0=1
833b  m0  rtl

; player_freeze_pair and player_set_pair_states.
.routine player_freeze_pair b8:833c b8:8351 7 m0=7
.routine player_set_pair_states b8:8352 b8:8367 9 m0=9
.insn b8:833f b8:8346 b8:834d b8:8355 b8:835a b8:8362
833c  m0  lda #imm               ; freeze mask
833f  m0  ldy #imm               ; freeze time
8342  m0  jsl $bb85d0            ; obj_freeze_set
8346  m0  lda #imm
8349  m0  jsl $b2800f            ; snd_play
834d  m0  jsl $b88352            ; player_set_pair_states
8351  m0  rtl
8352  m0  ldx $04f9
8355  m0  lda #imm
8358  m0  sta $38,x
835a  m0  lda #imm
835d  m0  sta $5c,x              ; motion_anchor_x
835f  m0  ldx $04fd
8362  m0  lda #imm
8365  m0  sta $38,x
8367  m0  rtl

; player_reset_pair_state, falling into player_flag_event.
.routine player_reset_pair_state b8:8368 b8:8379 7 m0=7
.routine player_flag_event b8:837a b8:8389 6 m0=6
.insn b8:836b b8:8375 b8:8382
8368  m0  ldx $04f9
836b  m0  lda #imm
836e  m0  sta $38,x
8370  m0  stz $5c,x
8372  m0  ldx $04fd
8375  m0  lda #imm
8378  m0  sta $38,x
837a  m0  lda #imm
837d  m0  tsb $05af
8380  m0  bne $8389
8382  m0  lda #imm               ; brightness
8385  m0  jsl $808024            ; kern_set_brightness
8389  m0  rtl

; player_walk_to_screen_edge: a request handler.
.routine player_walk_to_screen_edge b8:838a b8:83e8 36 m0=36
.insn b8:8396 b8:83a1 b8:83a4 b8:83ad b8:83ba b8:83c6 b8:83cf b8:83d9 b8:83e3
838a  m0  lda $1b63              ; player_tied_object_ptr
838d  m0  bne $83d9
838f  m0  jsr $98ab              ; player_partner_cancel_carry
8392  m0  jsl $b89c01            ; player_release_carried
8396  m0  lda #imm
8399  m0  jsl $b2800f            ; snd_play
839d  m0  jsl $b89c4c            ; player_select_lead
83a1  m0  jsr $f285              ; obj_reset_field_58
83a4  m0  lda #imm
83a7  m0  sta $195d              ; player_exit_mode
83aa  m0  lda $17ca              ; player_request_params +0
83ad  m0  and #imm
83b0  m0  beq $83c4
83b2  m0  ora $1e,x
83b4  m0  sta $1e,x
83b6  m0  lda $196d              ; camera_x
83b9  m0  clc
83ba  m0  adc #imm
83bd  m0  sta $195f              ; player_exit_x
83c0  m0  jsr $8417              ; player_begin_exit_walk
83c3  m0  rtl
83c4  m0  lda $1e,x
83c6  m0  and #imm
83c9  m0  sta $1e,x
83cb  m0  lda $196d
83ce  m0  clc
83cf  m0  adc #imm
83d2  m0  sta $195f
83d5  m0  jsr $8417
83d8  m0  rtl
83d9  m0  lda #imm
83dc  m0  jsl $b2800f
83e0  m0  ldx $04f9
83e3  m0  lda #imm
83e6  m0  sta $38,x
83e8  m0  rtl

; player_begin_pair_approach, up to the load whose store opens the next page.
.insn b8:83e9 b8:83ef b8:83f4 b8:83fe
83e9  m0  jsl $b89c4c            ; player_select_lead
83ed  m0  ldx $70
83ef  m0  lda #imm               ; state
83f2  m0  sta $38,x
83f4  m0  lda #imm               ; script
83f7  m0  jsl $b9a009
83fb  m0  stz $1929              ; partner_approach_step
83fe  m0  lda #imm               ; step count

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:805d b8:8069 b8:806c b8:8072 b8:807b b8:807e b8:8084 b8:8087
.insn b8:80b7 b8:8336 jsl

; player_reset_camera_profile's calls from player_pick_state_on_contact, named
; by kind among that routine's callers.
.insn b8:81a2 jsr b8:81b7 jsr b8:81c7 jsr b8:81db jsr b8:81f7 jsr b8:8219 jsr
