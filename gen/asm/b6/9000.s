; Bank $B6, $9000 page: the group displacement objects (driver, platform and
; the animator's handler entry) and their subroutines.
.page b6:9000
.total 191
.modes m0=186 m1=5

; obj_group_driver_dispatch and its state table.
.routine obj_group_driver_dispatch b6:923f b6:9241 1 m0=1
923f  m0  jmp ($9242,x)          ; obj_group_driver_states
.data b6:9242 b6:9249 obj_group_driver_states

; obj_group_driver_reset: displacement 0, rest position taken; falls into the
; wait state.
.routine obj_group_driver_reset b6:924a b6:925d 10 m0=10
.insn b6:924a b6:925c
924a  m0  jsr $f2dd              ; obj_placement_flags_index
924d  m0  tax
924e  m0  stz $1b6f,x            ; group_displacement_table
9251  m0  tyx
9252  m0  lda $12,x              ; pos_x
9254  m0  sta $2c,x              ; field_2c
9256  m0  lda $16,x              ; pos_y
9258  m0  sta $64,x              ; motion_range_y: rest Y
925a  m0  sta $32,x              ; field_32: target Y
925c  m0  stz $38,x              ; state word

; obj_group_driver_wait: a hit starts the hold; otherwise the touch box.
.routine obj_group_driver_wait b6:925e b6:9294 21 m0=21
.insn b6:925e b6:9284 b6:9293
925e  m0  tyx
925f  m0  lda $32,x              ; last frame's target
9261  m0  sta $16,x              ; pos_y
9263  m0  jsr $9441              ; obj_group_target_y
9266  m0  jsr $9301              ; obj_read_clear_hit_flags
9269  m0  beq $9287
926b  m0  inc $38,x              ; state + 1
926d  m0  lda #imm
9270  m0  jsl $b28012            ; snd_queue_effect
9274  m0  lda #imm
9277  m0  jsl $b28012
927b  m0  lda #imm               ; the member's behaviour
927e  m0  jsr $92f9              ; obj_require_group_object
9281  m0  tyx                    ; the member's count raised through X
9282  m0  inc $6a,x              ; work_6a: pending sounds
9284  m0  jmp $805a              ; obj_exit_despawn_check
9287  m0  lda #imm               ; box index
928a  m0  jsl $bec00f            ; obj_touch_player
928e  m0  bcc $9293
9290  m0  jml [$04f5]            ; touched: no despawn check this frame
9293  m0  bra $9284

; obj_group_driver_hold: while hit, the push goes to the member (and the
; camera cells are set); on release the countdown starts.
.routine obj_group_driver_hold b6:9295 b6:92e7 32 m0=32
.insn b6:9295 b6:92bf b6:92d8 b6:92e5
9295  m0  tyx
9296  m0  lda $32,x
9298  m0  sta $16,x              ; pos_y := last frame's target
929a  m0  jsr $9301              ; obj_read_clear_hit_flags
929d  m0  beq $92c2
929f  m0  ldy $68,x              ; work_68: camera position
92a1  m0  beq $92af              ; no camera position: neither the flag nor the cells
92a3  m0  lda $0474              ; the camera flag set by load, OR, store
92a6  m0  ora #imm
92a9  m0  sta $0474
92ac  m0  jsr $930b              ; obj_set_camera_cells
92af  m0  lda #imm               ; the member's behaviour
92b2  m0  jsr $92f9              ; obj_require_group_object
92b5  m0  lda $60,x              ; motion_range_x: the push
92b7  m0  sta $0060,y
92ba  m0  ldx $70                ; current_object_ptr
92bc  m0  jsr $9441              ; obj_group_target_y
92bf  m0  jmp $805a
92c2  m0  stz $04aa
92c5  m0  stz $04ae
92c8  m0  lda #imm               ; countdown
92cb  m0  sta $5c,x              ; motion_anchor_x
92cd  m0  inc $38,x              ; state + 1
92cf  m0  lda #imm               ; the member's behaviour
92d2  m0  jsr $92f9              ; obj_require_group_object
92d5  m0  tyx                    ; the member in X for the clear and the view test
92d6  m0  stz $60,x              ; member motion_range_x := 0
92d8  m0  jsl $b6f186            ; obj_test_outside_view
92dc  m0  bcs $92e5
92de  m0  lda #imm
92e1  m0  jsl $b28012            ; snd_queue_effect
92e5  m0  jmp $805a

; obj_group_driver_countdown: back to the first state at 0.
.routine obj_group_driver_countdown b6:92e8 b6:92f8 8 m0=8
.insn b6:92e8 b6:92f6
92e8  m0  tyx
92e9  m0  lda $32,x
92eb  m0  sta $16,x
92ed  m0  dec $5c,x              ; motion_anchor_x
92ef  m0  bne $92f3
92f1  m0  stz $38,x
92f3  m0  jsr $9441              ; obj_group_target_y
92f6  m0  jmp $805a

; obj_require_group_object: A = behaviour; stops the processor without one.
.routine obj_require_group_object b6:92f9 b6:9300 5 m0=5
.insn b6:92f9 b6:92ff b6:9300
92f9  m0  jsr $f2e8              ; obj_find_group_object_by_behaviour
92fc  m0  tya                    ; Y tested through A (X must stay the current object)
92fd  m0  bne $9300
92ff  m0  stp
9300  m0  rts

; obj_read_clear_hit_flags: Z set when none of the masked bits was set.
.routine obj_read_clear_hit_flags b6:9301 b6:930a 5 m0=5
.insn b6:9301 b6:930a
9301  m0  ldx $70
9303  m0  lda $3c,x              ; hit_flags
9305  m0  and #imm
9308  m0  stz $3c,x
930a  m0  rts

; obj_set_camera_cells: Y = packed position (row in the high byte).
.routine obj_set_camera_cells b6:930b b6:9337 22 m0=22
.insn b6:930b b6:930d b6:9322 b6:9337
930b  m0  sty $1c
930d  m0  lda $04ac              ; cam_offset_y
9310  m0  lsr a
9311  m0  sta $1a
9313  m0  lda $1c                ; choice: the position read back from $1c
9315  m0  and #imm
9318  m0  clc
9319  m0  adc #imm
931c  m0  sec
931d  m0  sbc $1a
931f  m0  sta $04ae
9322  m0  lda $04a6              ; cam_lead_x_flip
9325  m0  lsr a
9326  m0  sta $1a
9328  m0  lda $1b                ; high byte of the half, low byte of Y
932a  m0  and #imm
932d  m0  clc
932e  m0  adc #imm
9331  m0  sec
9332  m0  sbc $1a
9334  m0  sta $04aa
9337  m0  rts

; obj_group_platform_dispatch and its state table.
.routine obj_group_platform_dispatch b6:9338 b6:933a 1 m0=1
9338  m0  jmp ($933b,x)          ; obj_group_platform_states
.data b6:933b b6:933e obj_group_platform_states

; obj_group_platform_init: falls into the run state.
.routine obj_group_platform_init b6:933f b6:934f 9 m0=9
.insn b6:933f b6:934e
933f  m0  tyx
9340  m0  stz $60,x              ; motion_range_x
9342  m0  stz $66,x              ; motion_speed_y
9344  m0  lda $16,x
9346  m0  sta $5c,x              ; motion_anchor_x: rest Y
9348  m0  lda $0e,x
934a  m0  sta $18,x              ; field_18 := draw_order
934c  m0  stz $68,x              ; work_68
934e  m0  inc $38,x              ; state + 1

; obj_group_platform_run: position from the displacement as it stood, then
; the push or the lowering step.
.routine obj_group_platform_run b6:9350 b6:93fe 76 m0=71 m1=5
.inmode m1 b6:937b b6:9380
.inmode m1 b6:938b b6:938e
.insn b6:9350 b6:9355 b6:9364 b6:9382 b6:9398 b6:93a3 b6:93f3 b6:93fd
9350  m0  tyx
9351  m0  lda $6a,x              ; work_6a: pending sound
9353  m0  beq $9364
9355  m0  jsl $b6f186            ; obj_test_outside_view
9359  m0  bcs $9364
935b  m0  stz $6a,x
935d  m0  lda #imm
9360  m0  jsl $b28012            ; snd_queue_effect
9364  m0  jsl $bec048            ; obj_solid_register
9368  m0  lda #imm               ; the member's behaviour
936b  m0  jsr $92f9              ; obj_require_group_object
936e  m0  lda $60,x              ; motion_range_x
9370  m0  bne $9374
9372  m0  lda $62,x              ; motion_speed_x
9374  m0  sta $005e,y            ; member motion_anchor_y: rate word
9377  m0  sty $1a                ; the member
9379  m0  sep #$20
937b  m1  lda $5e,x              ; motion_anchor_y: multiplier
937d  m1  sta $4202              ; WRMPYA
9380  m1  rep #$20
9382  m0  jsr $f2dd              ; obj_placement_flags_index
9385  m0  tay
9386  m0  lda $1b6f,y            ; the group's displacement
9389  m0  sep #$20
938b  m1  sta $4203              ; WRMPYB
938e  m1  rep #$20
9390  m0  nop
9391  m0  lda $4216              ; the product
9394  m0  xba
9395  m0  and #imm
9398  m0  sta $1c15              ; obj_query_word
939b  m0  lda $5c,x              ; rest Y
939d  m0  sec
939e  m0  sbc $1c15
93a1  m0  sta $16,x              ; pos_y
93a3  m0  jsr $f2dd
93a6  m0  tay                    ; the group offset
93a7  m0  lda $60,x              ; pushed?
93a9  m0  beq $93ca
93ab  m0  clc
93ac  m0  adc $1b6f,y
93af  m0  cmp #imm               ; ceiling
93b2  m0  bcc $93bc
93b4  m0  lda #imm               ; at the ceiling: the push stays
93b7  m0  sta $1b6f,y
93ba  m0  bra $93f3
93bc  m0  sta $1b6f,y
93bf  m0  stz $60,x
93c1  m0  lda #imm               ; first direction
93c4  m0  ldx $1a                ; the member
93c6  m0  sta $5c,x              ; member motion_anchor_x
93c8  m0  bra $93f3
93ca  m0  lda $66,x              ; motion_speed_y: rate accumulator
93cc  m0  and #imm
93cf  m0  clc
93d0  m0  adc $64,x              ; motion_range_y
93d2  m0  sta $66,x
93d4  m0  cmp #imm               ; threshold
93d7  m0  bcc $93f6
93d9  m0  lda $1b6f,y
93dc  m0  sec
93dd  m0  sbc $62,x              ; the lowering step
93df  m0  bpl $93e9
93e1  m0  lda #imm               ; floor; the member is left alone
93e4  m0  sta $1b6f,y
93e7  m0  bra $93f3
93e9  m0  sta $1b6f,y
93ec  m0  lda #imm               ; second direction
93ef  m0  ldx $1a
93f1  m0  sta $5c,x              ; member motion_anchor_x
93f3  m0  jmp $805a              ; obj_exit_despawn_check
93f6  m0  ldx $1a                ; below the threshold: the member counts the frame
93f8  m0  lda $60,x              ; choice: member motion_range_x + 1 by load, INC A, store
93fa  m0  inc a
93fb  m0  sta $60,x
93fd  m0  bra $93ec              ; second direction, as after a lowering step

; obj_group_animator_dispatch: its table lies on the next page.
.routine obj_group_animator_dispatch b6:93ff b6:9401 1 m0=1
93ff  m0  jmp ($9402,x)          ; obj_group_animator_states

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b6:9364 jsl
