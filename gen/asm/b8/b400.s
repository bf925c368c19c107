; Bank $B8, page $B400: player state handlers built on the halted physics,
; the trail and the carry update, and the two view-bound helpers of the
; glide states. The code between the handlers has no entries.
.page b8:b400
.total 74
.modes m0=74

; call, store and test sites that the code of other pages relies on
.insn b8:b5db b8:b5e9 b8:b5f3 b8:b5f6 b8:b617 b8:b61a b8:b620 b8:b697
.insn b8:b6a3 b8:b6a7 b8:b6b0 b8:b6b3 b8:b6b6 b8:b6c3

; player_state_halted_carry
.routine player_state_halted_carry b8:b5d5 b8:b5ef 9 m0=9
.insn b8:b5ed
b5d5  m0          lda #imm               ; flag mask
b5d8  m0          tsb $05af              ; state_flags
b5db  m0          jsr $9fcb              ; player_frame_physics_halted
b5de  m0          ldy $04fd              ; player_partner_ptr
b5e1  m0          lda $0038,y            ; partner state
b5e4  m0          cmp #imm
b5e7  m0          bne $b5ed
b5e9  m0          jsl $b8efe7            ; player_partner_carry_update
b5ed  m0          jmp $a075              ; player_state_exit

; player_state_trail_catch_up
.routine player_state_trail_catch_up b8:b5f0 b8:b613 14 m0=14
.insn b8:b611
b5f0  m0          lda #imm               ; flag mask
b5f3  m0          tsb $1927              ; trail_follow_flags
b5f6  m0          jsr $f0e0              ; player_trail_follow
b5f9  m0          lda $1925              ; trail_read_index
b5fc  m0          inc a
b5fd  m0          inc a
b5fe  m0          and #imm               ; trail index mask
b601  m0          cmp $1923              ; trail_head
b604  m0          bne $b60d
b606  m0          ldx $70                ; current_object_ptr
b608  m0          lda #imm               ; next state
b60b  m0          sta $38,x
b60d  m0          jsl $b9a006            ; script_step
b611  m0          jmp $a075              ; player_state_exit

; player_state_ground_move_carry
.routine player_state_ground_move_carry b8:b614 b8:b626 6 m0=6
.insn b8:b624
b614  m0          lda #imm               ; input row
b617  m0          jsr $cc29              ; player_input_dispatch
b61a  m0          jsr $cbb2              ; player_start_fall_if_no_ground
b61d  m0          jsr $9fae              ; player_frame_physics
b620  m0          jsl $b8efe7            ; player_partner_carry_update
b624  m0          jmp $a075              ; player_state_exit

; player_state_inert
.routine player_state_inert b8:b627 b8:b629 1 m0=1
b627  m0          jmp $a09b              ; player_state_exit_short

; player_state_air_move_carry
.routine player_state_air_move_carry b8:b694 b8:b6ac 8 m0=8
.insn b8:b6aa
b694  m0          lda #imm               ; input row
b697  m0          jsr $cc29              ; player_input_dispatch
b69a  m0          jsr $e0ae              ; player_face_target_vel_x
b69d  m0          jsr $e0bf              ; player_load_accel_y_if_falling
b6a0  m0          jsr $9fae              ; player_frame_physics
b6a3  m0          jsl $b8efe7            ; player_partner_carry_update
b6a7  m0          jsr $c681              ; player_check_level_crossing
b6aa  m0          jmp $a075              ; player_state_exit

; player_state_halted_input
.routine player_state_halted_input b8:b6ad b8:b6bf 6 m0=6
.insn b8:b6bd
b6ad  m0          lda #imm               ; input row
b6b0  m0          jsr $cc29              ; player_input_dispatch
b6b3  m0          jsr $9fcb              ; player_frame_physics_halted
b6b6  m0          jsl $b8efe7            ; player_partner_carry_update
b6ba  m0          jsr $9fc6              ; player_frame_finish
b6bd  m0          jmp $a075              ; player_state_exit

; player_state_basic_move
.routine player_state_basic_move b8:b6c0 b8:b6cb 4 m0=4
.insn b8:b6c9
b6c0  m0          lda #imm               ; input row
b6c3  m0          jsr $cc29              ; player_input_dispatch
b6c6  m0          jsr $9fae              ; player_frame_physics
b6c9  m0          jmp $a075              ; player_state_exit

; player_clamp_to_view_x: left bound = camera_x + an offset, right bound = the
; left bound + a width; a bound at or past pos_x on the left, or below it on
; the right, is stored and a velocity into the edge is stopped.
.routine player_clamp_to_view_x b8:b729 b8:b74e 19 m0=19
.insn b8:b740 b8:b74e
b729  m0          ldx $70                ; current_object_ptr
b72b  m0          lda $196d              ; camera_x pixel word
b72e  m0          clc
b72f  m0          adc #imm               ; left offset
b732  m0          cmp $12,x              ; pos_x pixel word
b734  m0          bcc $b741
b736  m0          sta $12,x
b738  m0          lda $2a,x              ; vel_x
b73a  m0          bpl $b740
b73c  m0          stz $2a,x
b73e  m0          stz $30,x              ; target_vel_x
b740  m0          rts
b741  m0          adc #imm               ; width (carry clear)
b744  m0          cmp $12,x
b746  m0          bcs $b740
b748  m0          sta $12,x
b74a  m0          lda $2a,x
b74c  m0          bpl $b73c
b74e  m0          rts

; player_test_below_view: carry set when pos_y - camera_y does not borrow and
; is at least the distance.
.routine player_test_below_view b8:b74f b8:b75c 7 m0=7
b74f  m0          ldx $70                ; current_object_ptr
b751  m0          lda $16,x              ; pos_y pixel word
b753  m0          sec
b754  m0          sbc $1973              ; camera_y
b757  m0          bcc $b75c
b759  m0          cmp #imm               ; distance
b75c  m0          rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:b5db jsr b8:b5e9 jsl b8:b5f6 jsr b8:b620 jsl b8:b6a3 jsl b8:b6b3 jsr b8:b6b6 jsl
