; Bank $BE, page $D000: the player touch request, the lead hold, the guide
; point routines, and pieces of several object handlers.
.page be:d000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 143
.modes m0=143
.inmode m0 be:d010 be:d0c5
.inmode m0 be:d196 be:d1a2
.inmode m0 be:d279 be:d2b2
.inmode m0 be:d2fe be:d2fe
.inmode m0 be:d303 be:d323
.inmode m0 be:d39a be:d3a2
.inmode m0 be:d3b5 be:d3fd
.data be:d301 be:d302 state_table
.data be:d3a5 be:d3b4 state_table

; obj_player_touch_request: builds the object's box, runs the contact
; response through box_response_vector and, on a contact a player accepts,
; posts the request with the contact point. Two copies of the request steps:
; one for the lead, one for any other object.
.routine obj_player_touch_request be:d010 be:d09e 52 m0=52
.operand be:d013 be:d018 be:d025 be:d034 be:d040 be:d049 be:d04f be:d06f be:d078 be:d07e
.insn be:d01a be:d020 be:d024 be:d027 be:d02b be:d02e be:d03f be:d042 be:d046 be:d054 be:d058 be:d05c
.insn be:d06e be:d071 be:d083 be:d087 be:d08b be:d09d
d010  m0  lda $6a                ; object_data_ptr as a word of bits
d012  m0  and #imm
d015  m0  beq $d020              ; zero: the frame box
d017  m0  lda #imm               ; box index
d01a  m0  jsl $bce43c            ; obj_box_build_fixed
d01e  m0  bra $d024
d020  m0  jsl $bce425            ; obj_box_build
d024  m0  lda #imm
d027  m0  phk
d028  m0  pea $d02d
d02b  m0  jml [$1864]            ; box_response_vector; returns to $D02E
d02e  m0  bcc $d09d
d030  m0  lda $1852              ; contact bits
d033  m0  and #imm
d036  m0  beq $d09d
d038  m0  ldx $78                ; other_object_ptr
d03a  m0  cpx $04f9              ; player_lead_ptr
d03d  m0  beq $d06e
d03f  m0  lda #imm               ; request number
d042  m0  jsl $b88069            ; player_post_request
d046  m0  bcs $d09d
d048  m0  lda #imm
d04b  m0  sta $17d2
d04e  m0  lda #imm
d051  m0  sta $17d4
d054  m0  jsl $bce2e0            ; obj_box_fetch_player_b
d058  m0  jsl $bce2e9            ; obj_box_fetch_b
d05c  m0  jsl $bec237            ; contact point
d060  m0  lda $1867              ; contact_point_x
d063  m0  sta $17ca
d066  m0  lda $1869              ; contact_point_y
d069  m0  sta $17cc
d06c  m0  sec
d06d  m0  rts
d06e  m0  lda #imm               ; request number (lead)
d071  m0  jsl $b88069            ; player_post_request
d075  m0  bcs $d09d
d077  m0  lda #imm
d07a  m0  sta $17d2
d07d  m0  lda #imm
d080  m0  sta $17d4
d083  m0  jsl $bce2e0            ; obj_box_fetch_player_b
d087  m0  jsl $bce2e9            ; obj_box_fetch_b
d08b  m0  jsl $bec237            ; contact point
d08f  m0  lda $1867
d092  m0  sta $17ca
d095  m0  lda $1869
d098  m0  sta $17cc
d09b  m0  sec
d09c  m0  rts
d09d  m0  clc
d09e  m0  rts

; obj_hold_lead_set_state.
.routine obj_hold_lead_set_state be:d09f be:d0c5 16 m0=16
.operand be:d0a5 be:d0ac be:d0b8 be:d0be
d09f  m0  jsr $cef0              ; be_lead_to_object
d0a2  m0  lda $1e,x              ; attr
d0a4  m0  and #imm
d0a7  m0  beq $d0bd
d0a9  m0  lda $26,x              ; attr2
d0ab  m0  and #imm
d0ae  m0  sta $26,x
d0b0  m0  ldy $4a,x              ; linked record
d0b2  m0  beq $d0bd
d0b4  m0  lda $0026,y
d0b7  m0  and #imm
d0ba  m0  sta $0026,y
d0bd  m0  lda #imm               ; state
d0c0  m0  sta $38,x
d0c2  m0  jsr $cf10              ; be_camera_offset_set
d0c5  m0  rtl

; Handler tail: animate, move, despawn when outside.
.routine be_tail_step_move be:d196 be:d1a4 4 m0=4
.insn be:d19a be:d19e
d196  m0  jsl $b9a006            ; script_step
d19a  m0  jsl $b9e000            ; motion_run
d19e  m0  jsl $bbab46            ; obj_despawn_if_outside
d1a2  m0  jml [$04f5]

; obj_guide_init.
.routine obj_guide_init be:d279 be:d289 9 m0=9
d279  m0  ldx $70
d27b  m0  lda $12,x              ; pos_x
d27d  m0  sta $54,x              ; prev_x
d27f  m0  sta $2c,x              ; guide x
d281  m0  lda $16,x              ; pos_y
d283  m0  sta $56,x              ; prev_y
d285  m0  sta $32,x              ; guide y
d287  m0  stz $58,x
d289  m0  rtl

; obj_guide_move: moves the guide point one step and leaves the object where
; the guide point stood.
.routine obj_guide_move be:d28a be:d2b2 20 m0=20
.insn be:d29c
d28a  m0  ldx $70
d28c  m0  lda $12,x
d28e  m0  sta $54,x
d290  m0  lda $16,x
d292  m0  sta $56,x
d294  m0  lda $2c,x
d296  m0  sta $12,x
d298  m0  lda $32,x
d29a  m0  sta $16,x
d29c  m0  jsl $b9e000            ; motion_run
d2a0  m0  ldx $70
d2a2  m0  lda $2c,x
d2a4  m0  ldy $12,x
d2a6  m0  sta $12,x
d2a8  m0  sty $2c,x
d2aa  m0  lda $32,x
d2ac  m0  ldy $16,x
d2ae  m0  sta $16,x
d2b0  m0  sty $32,x
d2b2  m0  rts

; State dispatch.
.routine be_dispatch_d2fe be:d2fe be:d300 1 m0=1
d2fe  m0  jmp ($d301,x)

; Partner-join state: on a contact the partner joins and the object bursts.
.routine be_partner_join_state be:d303 be:d325 11 m0=11
.operand be:d307
.insn be:d30b be:d30f be:d315 be:d31f be:d323
d303  m0  lda $05af              ; state_flags
d306  m0  and #imm
d309  m0  bne $d31f
d30b  m0  jsl $bce425            ; obj_box_build
d30f  m0  jsl $bec176            ; obj_contact_check
d313  m0  bcc $d31f
d315  m0  jsl $b8809c            ; player_partner_join
d319  m0  jsr $dadb              ; obj_delete_burst
d31c  m0  jml [$04f5]
d31f  m0  jsl $b9a006            ; script_step
d323  m0  jmp $e182              ; be_handler_exit_despawn

; Hit check, then state dispatch.
.routine be_dispatch_d39a be:d39a be:d3a4 4 m0=4
.insn be:d39d be:d3a2
d39a  m0  jsr $d907              ; obj_check_release_or_hit
d39d  m0  bcc $d3a2              ; choice: carry clear branches over the JMP
d39f  m0  jmp $d516              ; obj_break_exit
d3a2  m0  jmp ($d3a5,x)

; Moving state, ending in a launch.
.routine be_moving_state be:d3b5 be:d3de 15 m0=15
.operand be:d3c5 be:d3d3
.insn be:d3ba be:d3be be:d3c9
d3b5  m0  jsr $db77              ; obj_take_hit
d3b8  m0  bcs $d3dc              ; choice: the hit path shares the final JML
d3ba  m0  jsl $b9a006            ; script_step
d3be  m0  jsl $b9e000            ; motion_run
d3c2  m0  lda $1a,x
d3c4  m0  cmp #imm
d3c7  m0  bcs $d3cc              ; at or above: launch
d3c9  m0  jmp $e182              ; be_handler_exit_despawn
d3cc  m0  jsr $d920              ; obj_carried_launch
d3cf  m0  lda $002a,y            ; vel_x
d3d2  m0  cmp #imm
d3d5  m0  ror a                  ; the compare's carry into bit 15
d3d6  m0  sta $002a,y            ; vel_x
d3d9  m0  sta $0030,y            ; target_vel_x
d3dc  m0  jml [$04f5]

; Carried states, two copies.
.routine be_carried_state be:d3df be:d3f0 6 m0=6
.insn be:d3e2 be:d3ee
d3df  m0  jsr $dbbc              ; obj_carried_follow_lead
d3e2  m0  jsl $b9a006            ; script_step
d3e6  m0  jsr $db1f              ; obj_strike_overlapping
d3e9  m0  bcs $d3ee
d3eb  m0  jml [$04f5]
d3ee  m0  jmp $d516              ; obj_break_exit
.routine be_carried_state_b be:d3f1 be:d3ff 5 m0=5
.insn be:d3f4 be:d3fb be:d3fd
d3f1  m0  jsr $dbbc              ; obj_carried_follow_lead
d3f4  m0  jsl $b9a006            ; script_step
d3f8  m0  jsr $db1f              ; obj_strike_overlapping
d3fb  m0  bcs $d400              ; to the JMP at the top of the next page
d3fd  m0  jml [$04f5]
