; Bank $B8, page $D000: the end of the input tables, then the first action
; routines named by them: press-buffered requests, the start flag, freeze
; release, requests on a press, the probe request, the vertical target speeds
; with the camera profile step, the gravity loaders and the horizontal target
; speeds, the last of which runs on into the next page.
.page b8:d000
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 208
.modes m0=208
.inmode m0 b8:d227 b8:d3fd
.data b8:d000 b8:d226 player_input_tables_end

; Rows with no action.
.routine player_action_none_a b8:d227 b8:d227 1 m0=1
.routine player_action_none_b b8:d228 b8:d228 1 m0=1
d227  m0  rts
d228  m0  rts

.routine player_action_request_when_mounted b8:d229 b8:d239 7 m0=7
.insn b8:d22d b8:d235
d229  m0  lda $7c                ; player_mount_ptr
d22b  m0  beq $d239
d22d  m0  jsr $d247              ; player_test_recent_press
d230  m0  beq $d239
d232  m0  lda #imm               ; request number
d235  m0  jsl $b882b6            ; player_post_request
d239  m0  rts

.routine player_action_request_by_speed b8:d23a b8:d246 6 m0=6
.insn b8:d241 b8:d243
d23a  m0  ldx $70                ; current_object_ptr
d23c  m0  lda $62,x              ; motion_speed_x
d23e  m0  cmp #imm
d241  m0  bcs $d229
d243  m0  jsr $d247
d246  m0  rts

; player_test_recent_press: A = P on a press and for the window after it.
.routine player_test_recent_press b8:d247 b8:d26c 17 m0=17
.insn b8:d258 b8:d269
.operand b8:d259 b8:d26a
d247  m0  ldx $70
d249  m0  ldy $72                ; companion_block_ptr
d24b  m0  lda $04e2              ; player_pad_pressed
d24e  m0  and #imm               ; watched buttons
d251  m0  beq $d25c
d253  m0  lda $00                ; frame_tick
d255  m0  sta $0024,y            ; press_tick
d258  m0  lda #imm               ; P
d25b  m0  rts
d25c  m0  lda $00
d25e  m0  sec
d25f  m0  sbc $0024,y
d262  m0  cmp #imm               ; window length
d265  m0  bcs $d269              ; choice: the in-window case goes back to the load of P by a branch-always (BCC $D258 with BRA $D269 would fill $D265-$D268 as well)
d267  m0  bra $d258
d269  m0  lda #imm
d26c  m0  rts

.routine player_action_flag_on_start b8:d26d b8:d28e 14 m0=14
d26d  m0  lda $04e2              ; player_pad_pressed
d270  m0  bit #$1000             ; Start
d273  m0  beq $d27f
d275  m0  lda $04ec              ; brightness word
d278  m0  beq $d27f
d27a  m0  cmp #imm
d27d  m0  bcc $d280              ; choice: the early returns share an RTS inside the routine (only that places the last RTS at $D28E)
d27f  m0  rts
d280  m0  lda #imm
d283  m0  bit $05af              ; state_flags
d286  m0  bne $d27f
d288  m0  lda #imm
d28b  m0  tsb $05b1              ; state_flags_2
d28e  m0  rts

.routine player_action_release_freeze_a b8:d28f b8:d297 4 m0=4
.insn b8:d295
d28f  m0  lda $04da              ; active_pad_pressed
d292  m0  and #imm
d295  m0  bne $d2a1
d297  m0  rts

.routine player_action_release_freeze_b b8:d298 b8:d2a0 4 m0=4
.insn b8:d29e
d298  m0  lda $04da
d29b  m0  and #imm
d29e  m0  bne $d2a1
d2a0  m0  rts

.routine player_release_freeze b8:d2a1 b8:d2ba 10 m0=10
.insn b8:d2b6
d2a1  m0  ldx $70
d2a3  m0  lda $64,x              ; motion_range_y
d2a5  m0  cmp #imm
d2a8  m0  bcc $d2ba
d2aa  m0  lda #imm
d2ad  m0  tsb $05b1              ; state_flags_2
d2b0  m0  lda #imm
d2b3  m0  trb $05af              ; state_flags
d2b6  m0  jsl $bb85d3            ; obj_freeze_clear
d2ba  m0  rts

.routine player_action_press_request_a b8:d2bb b8:d2bf 2 m0=2
.routine player_action_press_request_b b8:d2c0 b8:d2c2 1 m0=1
.insn b8:d2be
d2bb  m0  lda #imm               ; request number
d2be  m0  bra $d2c3
d2c0  m0  lda #imm               ; request number

.routine player_post_request_on_press b8:d2c3 b8:d2ee 19 m0=19
.insn b8:d2e9
d2c3  m0  sta $3a
d2c5  m0  lda #imm               ; watched buttons, consumed
d2c8  m0  trb $04da              ; active_pad_pressed
d2cb  m0  beq $d2ee
d2cd  m0  lda $05af              ; state_flags
d2d0  m0  and #imm
d2d3  m0  beq $d2ee
d2d5  m0  ldy $04fd              ; choice: the partner's record is reached as absolute indexed by Y (LDX with an absolute,X load would also put the call at $D2E9)
d2d8  m0  lda $0038,y            ; partner state
d2db  m0  asl a
d2dc  m0  asl a
d2dd  m0  tax
d2de  m0  lda $b8a193,x          ; state attribute word
d2e2  m0  and #imm
d2e5  m0  beq $d2ee
d2e7  m0  lda $3a
d2e9  m0  jsl $b882b6            ; player_post_request
d2ed  m0  rts
d2ee  m0  rts                    ; choice: the refusals land on an RTS of their own after the call (the one run and the count leave no other reading)

.routine player_action_probe_request b8:d2ef b8:d30b 12 m0=12
.insn b8:d2fd b8:d300
d2ef  m0  lda $0777
d2f2  m0  and #imm
d2f5  m0  beq $d30b
d2f7  m0  ldx $70
d2f9  m0  lda $5e,x              ; motion_anchor_y
d2fb  m0  bne $d30b
d2fd  m0  jsr $ca3c
d300  m0  jsr $c8cd
d303  m0  bcc $d30b
d305  m0  lda #imm               ; request number
d308  m0  sta $17c6              ; player_request
d30b  m0  rts

.routine player_load_target_vel_y_a b8:d30c b8:d328 12 m0=12
.insn b8:d325
d30c  m0  ldx $70
d30e  m0  ldy $72
d310  m0  lda $0006,y            ; companion_block.flags
d313  m0  ldy #imm               ; offset a
d316  m0  and #imm
d319  m0  bne $d31e
d31b  m0  ldy #imm               ; offset b
d31e  m0  lda [$6a],y            ; parameter word
d320  m0  sta $34,x              ; target_vel_y
d322  m0  lda #imm               ; signed step
d325  m0  jsr $d376              ; player_step_profile_word
d328  m0  rts

.routine player_action_load_target_vel_y_a b8:d329 b8:d337 7 m0=7
.insn b8:d32f b8:d335
d329  m0  lda $04e2
d32c  m0  and #imm
d32f  m0  bne $d30c
d331  m0  ldx $70
d333  m0  bit $5c,x              ; choice: bit 15 of motion_anchor_x tested by BIT, as the gates of the next page do (an LDA of the word fills the same two bytes)
d335  m0  bpl $d30c
d337  m0  rts

.routine player_action_set_target_vel_y_a b8:d338 b8:d33f 4 m0=4
d338  m0  ldx $70
d33a  m0  lda #imm
d33d  m0  sta $34,x
d33f  m0  rts

.routine player_action_state_on_contact b8:d340 b8:d358 11 m0=11
.insn b8:d354
d340  m0  ldx $70
d342  m0  lda $28,x              ; contact, contact_prev
d344  m0  and #imm
d347  m0  bne $d34a
d349  m0  rts
d34a  m0  stz $30,x              ; target_vel_x
d34c  m0  lda #imm               ; state
d34f  m0  sta $38,x
d351  m0  lda #imm               ; script
d354  m0  jsl $b9a009            ; script_start_player
d358  m0  rts

.routine player_load_target_vel_y_b b8:d359 b8:d375 12 m0=12
.insn b8:d372
d359  m0  ldx $70
d35b  m0  ldy $72
d35d  m0  lda $0006,y
d360  m0  ldy #imm
d363  m0  and #imm
d366  m0  bne $d36b
d368  m0  ldy #imm
d36b  m0  lda [$6a],y
d36d  m0  sta $34,x
d36f  m0  lda #imm
d372  m0  jsr $d376
d375  m0  rts

; player_step_profile_word: steps $04AE by A, down to a floor or up until
; the sum turns non-negative.
.routine player_step_profile_word b8:d376 b8:d394 14 m0=14
d376  m0  bpl $d388
d378  m0  clc
d379  m0  adc $04ae
d37c  m0  cmp #imm               ; lower limit
d37f  m0  bcs $d384
d381  m0  lda #imm
d384  m0  sta $04ae
d387  m0  rts
d388  m0  clc
d389  m0  adc $04ae
d38c  m0  bmi $d391
d38e  m0  lda #imm               ; upper value
d391  m0  sta $04ae
d394  m0  rts

.routine player_action_load_target_vel_y_b b8:d395 b8:d3a3 7 m0=7
.insn b8:d399 b8:d3a1
d395  m0  ldx $70
d397  m0  bit $5c,x              ; choice: BIT, as at $D333
d399  m0  bmi $d359
d39b  m0  lda $04e2
d39e  m0  and #imm
d3a1  m0  bne $d359
d3a3  m0  rts

.routine player_action_load_vel_y_cap b8:d3a4 b8:d3ae 5 m0=5
d3a4  m0  ldy #imm
d3a7  m0  lda [$6a],y
d3a9  m0  ldy $72
d3ab  m0  sta $000a,y            ; companion_block.vel_y_cap
d3ae  m0  rts

.routine player_action_load_accel_y b8:d3af b8:d3b9 5 m0=5
d3af  m0  ldy #imm
d3b2  m0  lda [$6a],y
d3b4  m0  ldy $72
d3b6  m0  sta $0008,y            ; companion_block.accel_y
d3b9  m0  rts

.routine player_action_set_target_vel_y_b b8:d3ba b8:d3c1 4 m0=4
d3ba  m0  ldx $70
d3bc  m0  lda #imm
d3bf  m0  sta $34,x
d3c1  m0  rts

.routine player_action_set_target_vel_x b8:d3c2 b8:d3cd 6 m0=6
.insn b8:d3c4
d3c2  m0  ldx $70
d3c4  m0  jsr $d4c2              ; player_pick_target_speed
d3c7  m0  eor #imm
d3ca  m0  inc a
d3cb  m0  sta $30,x              ; target_vel_x
d3cd  m0  rts

.routine player_action_flag_and_reverse b8:d3ce b8:d3f2 18 m0=18
d3ce  m0  ldx $70
d3d0  m0  lda $1c,x              ; field_1c
d3d2  m0  and #imm
d3d5  m0  cmp $ac
d3d7  m0  bmi $d3e1
d3d9  m0  lda $28,x
d3db  m0  and #imm
d3de  m0  beq $d3e1
d3e0  m0  rts
d3e1  m0  lda $1e,x              ; attr
d3e3  m0  ora #imm
d3e6  m0  sta $1e,x
d3e8  m0  lda $30,x
d3ea  m0  bmi $d3f2
d3ec  m0  eor #imm
d3ef  m0  inc a
d3f0  m0  sta $30,x
d3f2  m0  rts

; player_action_load_target_vel_x: goes on in the next page.
.routine player_action_load_target_vel_x_head b8:d3f3 b8:d3ff 5 m0=5
.insn b8:d3fb b8:d3fd
d3f3  m0  ldy $72
d3f5  m0  lda $0006,y
d3f8  m0  and #imm
d3fb  m0  bne $d402
d3fd  m0  ldy #imm               ; first offset
