; Bank $B6, $A000 page: the linked-object spawner and the sentry family
; (dispatch, stationary states, patrol and approach states).
.page b6:a000
.total 351
.modes m0=351

; ---------------------------------------------------------------------------
; Linked-object spawner
; ---------------------------------------------------------------------------

; obj_link_spawner_dispatch and its state table.
.routine obj_link_spawner_dispatch b6:a05c b6:a05e 1 m0=1
.data b6:a05f b6:a064 obj_link_spawner_states
a05c  m0  jmp ($a05f,x)

; obj_link_spawner_start: the stage's field picks the variant.
.routine obj_link_spawner_start b6:a065 b6:a06c 4 m0=4
.insn b6:a065
.data b6:a06d b6:a072 obj_link_spawner_variants
a065  m0  jsr $a5dc              ; stage_bits_get
a068  m0  asl a
a069  m0  tax
a06a  m0  jmp ($a06d,x)

; Variant: two records. S.ax := N1, N1.ay := S; N1.ax := N2, S.ay := N2,
; N2.ax := S. Leaves X = the spawner for the tail.
.routine obj_link_spawner_two b6:a073 b6:a096 16 m0=16
.insn b6:a073 b6:a076 b6:a083 b6:a086 b6:a095
a073  m0  ldy #imm               ; template kind of N1
a076  m0  jsl $bb8585            ; obj_spawn
a07a  m0  ldx $76                ; choice: the links written through stx/sty with the records in X and Y (slot_ptr: N1)
a07c  m0  ldy $70                ; the spawner
a07e  m0  stx $5c,y              ; S.motion_anchor_x := N1
a080  m0  sty $5e,x              ; N1.motion_anchor_y := S
a082  m0  phx                    ; keep N1
a083  m0  ldy #imm               ; template kind of N2
a086  m0  jsl $bb8585            ; obj_spawn
a08a  m0  ldy $76                ; N2
a08c  m0  plx                    ; N1
a08d  m0  sty $5c,x              ; N1.motion_anchor_x := N2
a08f  m0  ldx $70                ; the spawner
a091  m0  sty $5e,x              ; S.motion_anchor_y := N2
a093  m0  stx $5c,y              ; N2.motion_anchor_x := S
a095  m0  bra $a0c1

; Variant: one record, started ahead.
.routine obj_link_spawner_one_started b6:a097 b6:a0b1 11 m0=11
.insn b6:a097 b6:a09a b6:a0ac b6:a0b0
a097  m0  ldy #imm               ; template kind
a09a  m0  jsl $bb8585            ; obj_spawn
a09e  m0  ldy $76                ; N
a0a0  m0  ldx $70                ; the spawner
a0a2  m0  sty $5e,x              ; S.motion_anchor_y := N
a0a4  m0  stx $5c,y              ; N.motion_anchor_x := S
a0a6  m0  tyx
a0a7  m0  inc $38,x              ; N.state + 1
a0a9  m0  lda #imm               ; script
a0ac  m0  jsl $b9a003            ; script_start_new_object: X = the spawner on return
a0b0  m0  bra $a0c1

; Variant: one record.
.routine obj_link_spawner_one b6:a0b2 b6:a0c0 6 m0=6
.insn b6:a0b2 b6:a0b5
a0b2  m0  ldy #imm               ; template kind
a0b5  m0  jsl $bb8585            ; obj_spawn
a0b9  m0  ldy $76                ; N
a0bb  m0  ldx $70                ; the spawner
a0bd  m0  sty $5c,x              ; S.motion_anchor_x := N
a0bf  m0  stx $5e,y              ; N.motion_anchor_y := S

; obj_link_spawner_finish: X = the spawner.
.routine obj_link_spawner_finish b6:a0c1 b6:a0db 11 m0=11
.insn b6:a0c1 b6:a0cf b6:a0d6 b6:a0d9
a0c1  m0  inc $38,x              ; state
a0c3  m0  jsl $bbab52            ; obj_despawn_check
a0c7  m0  bcc $a0d9
a0c9  m0  ldx $70
a0cb  m0  ldy $5c,x              ; motion_anchor_x
a0cd  m0  beq $a0d2
a0cf  m0  jsr $f3eb              ; obj_delete_y
a0d2  m0  ldy $5e,x              ; motion_anchor_y
a0d4  m0  beq $a0d9
a0d6  m0  jsr $f3eb              ; obj_delete_y
a0d9  m0  jml [$04f5]

; obj_link_spawner_retire
.routine obj_link_spawner_retire b6:a0dc b6:a0e6 3 m0=3
.insn b6:a0dc b6:a0e0 b6:a0e4
a0dc  m0  jsl $bb85a9            ; obj_placement_set_flag
a0e0  m0  jsl $bb8594            ; obj_clear
a0e4  m0  jml [$04f5]

; ---------------------------------------------------------------------------
; Sentry family: dispatch and stationary states
; ---------------------------------------------------------------------------

; obj_sentry_dispatch and obj_sentry_states.
.routine obj_sentry_dispatch b6:a0e7 b6:a0e9 1 m0=1
.data b6:a0ea b6:a103 obj_sentry_states
a0e7  m0  jmp ($a0ea,x)

; Face set-up
.routine sentry_face_setup b6:a104 b6:a11f 11 m0=11
.insn b6:a104 b6:a10a b6:a112 b6:a11a b6:a11d
a104  m0  jsl $b6840e            ; obj_reset_position_refs
a108  m0  inc $38,x              ; state
a10a  m0  jsr $f284              ; obj_face_lead
a10d  m0  lda $5c,x              ; motion_anchor_x: the linked record
a10f  m0  beq $a11d
a111  m0  tax
a112  m0  jsr $f284              ; obj_face_lead on the linked record
a115  m0  ldx $70
a117  m0  lda #imm               ; base frame
a11a  m0  jsr $a638              ; obj_set_linked_frame
a11d  m0  jml [$04f5]

; Aim and watch
.routine sentry_aim_and_watch b6:a120 b6:a17f 37 m0=37
.insn b6:a120 b6:a124 b6:a130 b6:a150 b6:a15c b6:a168 b6:a16d b6:a17d
a120  m0  jsr $a4fe              ; obj_check_defeat
a123  m0  sec                    ; turn to the lead
a124  m0  jsr $a651              ; obj_aim_at_lead
a127  m0  bcs $a16b
a129  m0  cmp #imm
a12c  m0  bcs $a164
a12e  m0  sta $1a
a130  m0  jsr $a587              ; obj_trigger_on_lead_near
a133  m0  lda $1a
a135  m0  cmp #imm
a138  m0  bne $a164
a13a  m0  lda $40,x              ; script
a13c  m0  cmp #imm
a13f  m0  beq $a14c
a141  m0  cmp #imm
a144  m0  bne $a155
a146  m0  jsl $b9a006            ; script_step
a14a  m0  bra $a170
a14c  m0  jsl $b9a006            ; script_step
a150  m0  jsr $a482              ; obj_clear_linked_field_58
a153  m0  bra $a170
a155  m0  lda #imm               ; script
a158  m0  jsl $b9a000            ; script_start
a15c  m0  jsr $a482              ; obj_clear_linked_field_58
a15f  m0  lda #imm               ; linked base frame
a162  m0  bra $a16d
a164  m0  sta $24,x              ; hold the frame
a166  m0  stz $40,x
a168  m0  jsr $a482              ; obj_clear_linked_field_58
a16b  m0  lda $24,x              ; frame
a16d  m0  jsr $a638              ; obj_set_linked_frame
a170  m0  lda $5e,x              ; motion_anchor_y: the owner
a172  m0  bne $a17a
a174  m0  jsl $bbab52            ; obj_despawn_check
a178  m0  bcs $a17d
a17a  m0  jsr $a180              ; obj_defer_unless_area_flag
a17d  m0  jml [$04f5]

; obj_defer_unless_area_flag
.routine obj_defer_unless_area_flag b6:a180 b6:a18d 5 m0=5
.insn b6:a180 b6:a189
a180  m0  jsl $b78033            ; bg_test_area_flags
a184  m0  bne $a18d
a186  m0  lda #imm               ; the deferred routine
a189  m0  jsl $bb85d6            ; obj_defer_call
a18d  m0  rts

; Fall away
.routine sentry_fall_away b6:a18e b6:a190 1 m0=1
a18e  m0  jmp $96a0              ; obj_exit_fall_away

; Defeat check and step
.routine sentry_defeat_check_step b6:a191 b6:a199 3 m0=3
.insn b6:a191 b6:a194 b6:a197
a191  m0  jsr $a4fe              ; obj_check_defeat
a194  m0  jsr $a180              ; obj_defer_unless_area_flag
a197  m0  jmp $85e6              ; obj_exit_script_step

; Step and follow
.routine sentry_step_follow b6:a19a b6:a1a7 5 m0=5
.insn b6:a19a b6:a1a2 b6:a1a5
a19a  m0  jsl $b9a006            ; script_step
a19e  m0  ldx $70
a1a0  m0  lda $24,x              ; frame
a1a2  m0  jsr $a638              ; obj_set_linked_frame
a1a5  m0  jml [$04f5]

; Reset and face
.routine sentry_reset_face b6:a1a8 b6:a1b6 5 m0=5
.insn b6:a1a8 b6:a1b1 b6:a1b4
a1a8  m0  jsl $b6840e            ; obj_reset_position_refs
a1ac  m0  lda #imm               ; state
a1af  m0  sta $38,x
a1b1  m0  jsr $f284              ; obj_face_lead
a1b4  m0  jml [$04f5]

; ---------------------------------------------------------------------------
; Sentry family: patrol and approach states. Plain end: despawn check, then
; the refresh; stepping end: the same with a script step after the refresh.
; ---------------------------------------------------------------------------

; Patrol set-up and watch
.routine sentry_patrol_setup b6:a1b7 b6:a255 65 m0=65
.insn b6:a1ba b6:a1bd b6:a1c5 b6:a1fc b6:a20a b6:a211 b6:a232 b6:a246 b6:a253
a1b7  m0  tyx
a1b8  m0  inc $38,x              ; state
a1ba  m0  jsr $f284              ; obj_face_lead
a1bd  m0  jsr $f262              ; obj_align_target_vel_x_to_facing
a1c0  m0  lda $12,x              ; pos_x
a1c2  m0  sta $64,x              ; motion_range_y: home
a1c4  m0  txy
a1c5  m0  jsr $a49f              ; obj_attack_on_contact
a1c8  m0  lda $61,x              ; left extent
a1ca  m0  and #imm
a1cd  m0  eor #imm
a1d0  m0  sec                    ; the plus one as the carry of the addition
a1d1  m0  adc $12,x
a1d3  m0  sta $1a                ; left
a1d5  m0  lda $60,x              ; motion_range_x: right extent
a1d7  m0  and #imm
a1da  m0  clc
a1db  m0  adc $12,x
a1dd  m0  sta $1c                ; right
a1df  m0  lda $63,x              ; top extent
a1e1  m0  and #imm
a1e4  m0  eor #imm
a1e7  m0  sec                    ; as for the left edge
a1e8  m0  adc $16,x              ; pos_y
a1ea  m0  sta $1e                ; top
a1ec  m0  lda $62,x              ; motion_speed_x: bottom extent
a1ee  m0  and #imm
a1f1  m0  clc
a1f2  m0  adc $16,x
a1f4  m0  sta $20                ; bottom
a1f6  m0  ldy $04f9              ; player_lead_ptr
a1f9  m0  lda #imm               ; the rectangle
a1fc  m0  jsl $b6f3ab            ; obj_test_point_in_rect
a200  m0  bcc $a210
a202  m0  inc $38,x              ; state, once more
a204  m0  jsl $bbab52            ; obj_despawn_check
a208  m0  bcs $a20d
a20a  m0  jsr $a42d              ; obj_refresh_in_frame_range
a20d  m0  jml [$04f5]
a210  m0  sec
a211  m0  jsr $a651              ; obj_aim_at_lead
a214  m0  bcs $a204
a216  m0  cmp #imm
a219  m0  bcs $a23c
a21b  m0  cmp #imm
a21e  m0  bne $a23c
a220  m0  lda $40,x              ; script
a222  m0  cmp #imm
a225  m0  beq $a22c
a227  m0  cmp #imm
a22a  m0  bne $a24c
a22c  m0  jsl $bbab52            ; stepping end
a230  m0  bcs $a239
a232  m0  jsr $a42d
a235  m0  jsl $b9a006            ; script_step
a239  m0  jml [$04f5]
a23c  m0  sta $24,x              ; hold the frame
a23e  m0  stz $40,x
a240  m0  jsl $bbab52            ; plain end
a244  m0  bcs $a249
a246  m0  jsr $a42d
a249  m0  jml [$04f5]
a24c  m0  lda #imm               ; script
a24f  m0  jsl $b9a000            ; script_start
a253  m0  jmp $a240              ; choice: the plain end reached by an absolute jump (fills the routine to $A255)

; Patrol
.routine sentry_patrol b6:a256 b6:a2c0 40 m0=40
.insn b6:a256 b6:a263 b6:a279 b6:a286 b6:a28d b6:a298 b6:a2a9 b6:a2bb b6:a2be
a256  m0  jsr $a49f              ; obj_attack_on_contact
a259  m0  lda $40,x              ; script
a25b  m0  cmp #imm
a25e  m0  beq $a284
a260  m0  ldy $04f9              ; player_lead_ptr
a263  m0  jsl $b5801e            ; util_object_delta: A = |dy|
a267  m0  cmp $1a                ; |dx|
a269  m0  bcc $a279
a26b  m0  lda $1a
a26d  m0  cmp #imm
a270  m0  bcs $a279
a272  m0  inc $38,x              ; state + 2
a274  m0  inc $38,x
a276  m0  jmp $a34b              ; stop near the lead
a279  m0  lda #imm               ; script
a27c  m0  cmp $40,x
a27e  m0  beq $a284
a280  m0  jsl $b9a000            ; script_start
a284  m0  ldx $70
a286  m0  jsr $a443              ; obj_steer_vel_x_by_lead
a289  m0  jsl $b9e000            ; motion_run
a28d  m0  jsr $a45a              ; obj_test_x_bound
a290  m0  bcs $a2a2
a292  m0  jsl $bbab52            ; stepping end
a296  m0  bcs $a29f
a298  m0  jsr $a42d
a29b  m0  jsl $b9a006
a29f  m0  jml [$04f5]
a2a2  m0  sty $12,x              ; pos_x := the bound
a2a4  m0  stz $2a,x              ; vel_x
a2a6  m0  inc $38,x              ; state
a2a8  m0  sec
a2a9  m0  jsr $a651              ; obj_aim_at_lead
a2ac  m0  sta $66,x              ; motion_speed_y
a2ae  m0  lda #imm               ; script
a2b1  m0  jsl $b9a000            ; script_start
a2b5  m0  jsl $bbab52            ; plain end
a2b9  m0  bcs $a2be
a2bb  m0  jsr $a42d
a2be  m0  jml [$04f5]

; Stopped at the bound
.routine sentry_stopped_at_bound b6:a2c1 b6:a339 47 m0=47
.insn b6:a2c1 b6:a2d1 b6:a2dc b6:a2df b6:a2fe b6:a31b b6:a334 b6:a337
a2c1  m0  jsr $a49f              ; obj_attack_on_contact
a2c4  m0  lda $40,x              ; script
a2c6  m0  cmp #imm
a2c9  m0  beq $a2f8
a2cb  m0  cmp #imm
a2ce  m0  beq $a2f8
a2d0  m0  sec
a2d1  m0  jsr $a651              ; obj_aim_at_lead
a2d4  m0  bcs $a315
a2d6  m0  cmp #imm
a2d9  m0  bcs $a321
a2db  m0  pha                    ; keep the aim value
a2dc  m0  jsr $a443              ; obj_steer_vel_x_by_lead
a2df  m0  jsr $a45a              ; obj_test_x_bound
a2e2  m0  bcc $a308
a2e4  m0  stz $2a,x              ; vel_x
a2e6  m0  pla                    ; the aim value
a2e7  m0  cmp #imm
a2ea  m0  bne $a321
a2ec  m0  lda $40,x              ; script
a2ee  m0  cmp #imm
a2f1  m0  beq $a2f8
a2f3  m0  cmp #imm
a2f6  m0  bne $a327
a2f8  m0  jsl $bbab52            ; stepping end
a2fc  m0  bcs $a305
a2fe  m0  jsr $a42d
a301  m0  jsl $b9a006
a305  m0  jml [$04f5]
a308  m0  pla                    ; drop the aim value
a309  m0  lda #imm               ; state
a30c  m0  sta $38,x
a30e  m0  lda #imm               ; script
a311  m0  jsl $b9a000            ; script_start
a315  m0  jsl $bbab52            ; plain end
a319  m0  bcs $a31e
a31b  m0  jsr $a42d
a31e  m0  jml [$04f5]
a321  m0  sta $24,x              ; hold the frame
a323  m0  stz $40,x
a325  m0  bra $a32e              ; choice: the hold placed before the script start, joined by a branch
a327  m0  lda #imm               ; script
a32a  m0  jsl $b9a000            ; script_start
a32e  m0  jsl $bbab52            ; plain end
a332  m0  bcs $a337
a334  m0  jsr $a42d
a337  m0  jml [$04f5]

; Set state (X = the record)
.routine sentry_set_state b6:a33a b6:a34a 6 m0=6
.insn b6:a33a b6:a345 b6:a348
a33a  m0  lda #imm               ; state
a33d  m0  sta $38,x
a33f  m0  jsl $bbab52            ; plain end
a343  m0  bcs $a348
a345  m0  jsr $a42d
a348  m0  jml [$04f5]

; Stop near the lead
.routine sentry_stop_near_lead b6:a34b b6:a3c7 52 m0=52
.insn b6:a34b b6:a35d b6:a390 b6:a3b2 b6:a3be b6:a3c5
a34b  m0  jsr $a49f              ; obj_attack_on_contact
a34e  m0  lda $40,x              ; script
a350  m0  cmp #imm
a353  m0  beq $a3b8
a355  m0  cmp #imm
a358  m0  beq $a3b8
a35a  m0  ldy $04f9              ; player_lead_ptr
a35d  m0  jsl $b5801e            ; util_object_delta: A = |dy|
a361  m0  cmp $1a                ; |dx|
a363  m0  bcc $a36c
a365  m0  lda $1a
a367  m0  cmp #imm
a36a  m0  bcc $a374
a36c  m0  lda #imm               ; state
a36f  m0  sta $38,x
a371  m0  jmp $a279              ; the patrol, from its script test
a374  m0  lda $30,x              ; target_vel_x, kept over one motion step at 0
a376  m0  pha
a377  m0  stz $30,x
a379  m0  jsl $b9e000            ; motion_run
a37d  m0  pla
a37e  m0  sta $30,x
a380  m0  lda $2a,x              ; vel_x
a382  m0  bpl $a388
a384  m0  eor #imm
a387  m0  inc a
a388  m0  cmp #imm
a38b  m0  bcs $a3b8
a38d  m0  stz $2a,x              ; vel_x
a38f  m0  clc                    ; no turn
a390  m0  jsr $a651              ; obj_aim_at_lead
a393  m0  bcs $a3ac
a395  m0  sta $66,x              ; motion_speed_y
a397  m0  lda #imm               ; script
a39a  m0  ldy $40,x
a39c  m0  beq $a3a8
a39e  m0  cmp $40,x
a3a0  m0  beq $a3b8
a3a2  m0  inc a                  ; A + 2
a3a3  m0  inc a
a3a4  m0  cmp $40,x
a3a6  m0  beq $a3b8
a3a8  m0  jsl $b9a000            ; script_start
a3ac  m0  jsl $bbab52            ; plain end
a3b0  m0  bcs $a3b5
a3b2  m0  jsr $a42d
a3b5  m0  jml [$04f5]
a3b8  m0  jsl $bbab52            ; stepping end
a3bc  m0  bcs $a3c5
a3be  m0  jsr $a42d
a3c1  m0  jsl $b9a006
a3c5  m0  jml [$04f5]

; Close watch, first part (the routine goes on at $A401 on the next page).
.routine sentry_close_watch_head b6:a3ca b6:a400 21 m0=21
.insn b6:a3ca b6:a3d7 b6:a3e3 b6:a3f9 b6:a3fe
a3ca  m0  jsr $a49f              ; obj_attack_on_contact
a3cd  m0  lda $40,x              ; script
a3cf  m0  cmp #imm
a3d2  m0  beq $a419              ; stepping end
a3d4  m0  ldy $04f9              ; player_lead_ptr
a3d7  m0  jsl $b5801e            ; util_object_delta: A = |dy|
a3db  m0  cmp #imm
a3de  m0  bcc $a3e2
a3e0  m0  bra $a3fc
a3e2  m0  sec
a3e3  m0  jsr $a651              ; obj_aim_at_lead
a3e6  m0  bcs $a40d              ; plain end
a3e8  m0  lda $24,x              ; frame
a3ea  m0  cmp #imm
a3ed  m0  bne $a3f2
a3ef  m0  jmp $a33a              ; set state
a3f2  m0  lda #imm               ; script
a3f5  m0  jsl $b9a000            ; script_start
a3f9  m0  jmp $805a              ; obj_exit_despawn_check
a3fc  m0  lda $1a                ; |dx|
a3fe  m0  cmp #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b6:a17a jsr b6:a194 jsr
