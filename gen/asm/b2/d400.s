; Bank $B2, page $D400: the end of the open-window test, the wrapped-window
; test, the deflection countdown, the turn toward the d-pad, the speed step
; and slow-down, and the timed spawner with its short state routines.
.page b2:d400
.total 224
.modes m0=224

; obj_steer_in_open_window, the rest (it starts with CMP $24 at $D3FE).
.routine obj_steer_in_open_window_end b2:d400 b2:d412 12 m0=12
.insn b2:d40b b2:d40d b2:d412
d400  m0          bcc $d40c
d402  m0          beq $d40c
d404  m0          cmp $26
d406  m0          beq $d40e
d408  m0          bcs $d40c
d40a  m0          sec
d40b  m0          rts
d40c  m0          clc
d40d  m0          rts
d40e  m0          cmp #imm
d411  m0          clc
d412  m0          rts

; obj_steer_in_wrapped_window
.routine obj_steer_in_wrapped_window b2:d413 b2:d424 11 m0=11
.insn b2:d41d b2:d41f b2:d424
d413  m0          cmp $26
d415  m0          bcc $d41e
d417  m0          beq $d420
d419  m0          cmp $24
d41b  m0          bcs $d41e
d41d  m0          rts
d41e  m0          sec
d41f  m0          rts
d420  m0          cmp #imm
d423  m0          sec
d424  m0          rts

; obj_steer_bump_countdown
.routine obj_steer_bump_countdown b2:d425 b2:d438 10 m0=10
d425  m0          lda $05eb              ; steer_variant
d428  m0          bne $d438
d42a  m0          ldx $70
d42c  m0          lda $4c,x              ; deflection countdown
d42e  m0          beq $d438
d430  m0          dec $4c,x
d432  m0          bne $d438
d434  m0          lda $4e,x
d436  m0          sta $60,x
d438  m0          rts

; obj_steer_turn_to_pad
.routine obj_steer_turn_to_pad b2:d439 b2:d49a 44 m0=44
.insn b2:d45b b2:d45e b2:d471 b2:d474 b2:d478 b2:d47b b2:d486 b2:d49a
d439  m0          lda $04d6              ; active_pad_held
d43c  m0          bit #$0f00
d43f  m0          beq $d486
d441  m0          ldx $70
d443  m0          lda $1c81              ; steer_pad_heading
d446  m0          sta $24
d448  m0          clc
d449  m0          adc #imm
d44c  m0          and #imm
d44f  m0          sta $26
d451  m0          lda $68,x              ; turn step
d453  m0          ldy $05eb
d456  m0          beq $d459
d458  m0          asl a
d459  m0          sta $28
d45b  m0          jsr $d49b              ; obj_steer_window_side
d45e  m0          beq $d486
d460  m0          bcs $d487              ; choice: the subtracting turn sits out of line behind the first RTS
d462  m0          adc $28                ; no stray carry: clear, the BCS was not taken
d464  m0          and #imm
d467  m0          ldy $05eb              ; choice: the variant is loaded again for its compare
d46a  m0          cpy #imm               ; probe-skipping variant
d46d  m0          beq $d482
d46f  m0          sta $1e                ; candidate heading
d471  m0          jsr $cbd5              ; obj_point_in_direction
d474  m0          lda $1a
d476  m0          ldx $1c
d478  m0          jsr $d0ec              ; obj_grid_cell_at
d47b  m0          bit #$0080
d47e  m0          bne $d48b
d480  m0          lda $1e
d482  m0          ldx $70
d484  m0          sta $4e,x
d486  m0          rts
d487  m0          sbc $28                ; no stray carry: set, the BCS target
d489  m0          bra $d464
d48b  m0          ldx $70                ; turn refused: deflect
d48d  m0          lda $4e,x
d48f  m0          clc
d490  m0          adc #imm
d493  m0          sta $60,x
d495  m0          lda #imm
d498  m0          sta $4c,x
d49a  m0          rts

; obj_steer_window_side: the open or the wrapped test by the pad heading.
.routine obj_steer_window_side b2:d49b b2:d4c4 18 m0=18
.insn b2:d4aa b2:d4ad b2:d4b5 b2:d4b8 b2:d4c3
d49b  m0          lda $1c81              ; steer_pad_heading
d49e  m0          cmp #imm               ; L1
d4a1  m0          bcc $d4ae
d4a3  m0          cmp #imm               ; L2
d4a6  m0          bcs $d4ae
d4a8  m0          lda $4e,x              ; open test
d4aa  m0          jsr $d3fe              ; obj_steer_in_open_window
d4ad  m0          rts
d4ae  m0          cmp #imm               ; L3
d4b1  m0          bcc $d4b9
d4b3  m0          lda $4e,x              ; wrapped test
d4b5  m0          jsr $d413              ; obj_steer_in_wrapped_window
d4b8  m0          rts
d4b9  m0          cmp #imm               ; L4
d4bc  m0          bcc $d4a8
d4be  m0          cmp #imm               ; L5
d4c1  m0          bcs $d4a8
d4c3  m0          bra $d4b3
.data b2:d4c5 b2:d4d8 pad_heading_table

; obj_steer_speed_step: X = record, DP $26 = reference direction.
.routine obj_steer_speed_step b2:d4d9 b2:d50d 27 m0=27
.insn b2:d4de b2:d4e1 b2:d4e4 b2:d50d
d4d9  m0          lda $60,x
d4db  m0          sec
d4dc  m0          sbc $26
d4de  m0          jsr $d51d              ; obj_magnitude_under_limit
d4e1  m0          cmp #imm
d4e4  m0          bmi $d50e              ; on into obj_steer_slow_down
d4e6  m0          ldy $6a,x              ; high limit
d4e8  m0          lda $04d6
d4eb  m0          bit #$4000             ; Y button
d4ee  m0          bne $d500
d4f0  m0          lda $64,x              ; normal limit
d4f2  m0          cmp $62,x
d4f4  m0          bpl $d4ff
d4f6  m0          lda $62,x
d4f8  m0          sec
d4f9  m0          sbc $66,x
d4fb  m0          sta $62,x
d4fd  m0          bra $d50d              ; the one RTS of the routine
d4ff  m0          tay                    ; choice: the normal limit goes to Y by TAY
d500  m0          sty $28
d502  m0          lda $62,x
d504  m0          clc
d505  m0          adc $66,x
d507  m0          cmp $28
d509  m0          bpl $d50d
d50b  m0          sta $62,x
d50d  m0          rts

; obj_steer_slow_down
.routine obj_steer_slow_down b2:d50e b2:d51c 9 m0=9
d50e  m0          lda $62,x
d510  m0          sec
d511  m0          sbc $66,x
d513  m0          bpl $d51a              ; choice: one store of the speed serves both ends
d515  m0          lda $4e,x
d517  m0          sta $60,x
d519  m0          tdc
d51a  m0          sta $62,x
d51c  m0          rts

; obj_magnitude_under_limit
.routine obj_magnitude_under_limit b2:d51d b2:d52c 10 m0=10
.insn b2:d52a b2:d52c
d51d  m0          tay
d51e  m0          cmp #imm
d521  m0          bpl $d52b
d523  m0          tya                    ; choice: TYA gives the sign of the input back after the compare
d524  m0          bpl $d52a
d526  m0          eor #imm
d529  m0          inc a
d52a  m0          rts
d52b  m0          tdc
d52c  m0          rts
.data b2:d52d b2:d5eb

; State routines with timed spawning.
.routine state_script_step b2:d5ec b2:d5f2 2 m0=2
d5ec  m0          jsl $b9a00c            ; script_step_keep_state
d5f0  m0          jml [$04f5]
.data b2:d5f3 b2:d603

.routine state_motion_script_step b2:d604 b2:d60e 3 m0=3
d604  m0          jsl $b9e000            ; motion_run
d608  m0          jsl $b9a00c
d60c  m0          jml [$04f5]

.routine obj_timed_spawner_dispatch b2:d60f b2:d611 1 m0=1
d60f  m0          jmp ($d612,x)
.data b2:d612 b2:d623 timed_spawner_states

.routine state_shared_tail b2:d624 b2:d62a 2 m0=2
d624  m0          jsl $b9a00c
d628  m0          jml [$04f5]

.routine state_timer_start b2:d62b b2:d63b 9 m0=9
.insn b2:d633 b2:d63a
d62b  m0          tyx
d62c  m0          lda #imm               ; timer length
d62f  m0          sta $60,x
d631  m0          inc $38,x
d633  m0          tyx
d634  m0          dec $60,x
d636  m0          bne $d63a
d638  m0          inc $38,x
d63a  m0          bra $d624

.routine state_move_setup b2:d63c b2:d674 21 m0=21
.insn b2:d63f b2:d643 b2:d661 b2:d665 b2:d66e b2:d672
d63c  m0          lda #imm               ; script number
d63f  m0          jsl $b9a000            ; script_start
d643  m0          lda #imm
d646  m0          sta $5e,x
d648  m0          lda #imm
d64b  m0          sta $30,x              ; target_vel_x
d64d  m0          sta $2a,x              ; vel_x
d64f  m0          lda #imm
d652  m0          sta $62,x
d654  m0          inc $38,x
d656  m0          ldy $18e7              ; icon_anchor_ptr
d659  m0          lda $66,x
d65b  m0          sta $005c,y
d65e  m0          lda #imm               ; motion type
d661  m0          jsl $b9e003            ; motion_run_type
d665  m0          bcc $d66e
d667  m0          lda #imm
d66a  m0          sta $60,x
d66c  m0          inc $38,x
d66e  m0          jsl $b9a00c
d672  m0          jml [$04f5]

.routine state_timed_spawn b2:d675 b2:d6a3 21 m0=21
.insn b2:d682 b2:d68e b2:d69e b2:d6a2
d675  m0          tyx
d676  m0          dec $60,x              ; state timer
d678  m0          bne $d67c
d67a  m0          inc $38,x
d67c  m0          lda $64,x              ; spawn delay
d67e  m0          beq $d685
d680  m0          dec $64,x
d682  m0          jml [$04f5]
d685  m0          inc $62,x
d687  m0          inc $62,x
d689  m0          ldy $62,x
d68b  m0          lda $d6a4,y            ; spawn list
d68e  m0          beq $d682
d690  m0          ldy #imm
d693  m0          cmp #imm
d696  m0          beq $d69b
d698  m0          ldy #imm
d69b  m0          sty $64,x
d69d  m0          tay
d69e  m0          jsl $bb8585            ; obj_spawn
d6a2  m0          bra $d682
.data b2:d6a4 b2:d6ba spawn_list
.insn b2:d6bb
d6bb  m0          cop                    ; stray decode inside the spawn list
.data b2:d6bd b2:d6c1 spawn_list_end

.routine state_flip_move_setup b2:d6c2 b2:d6f7 20 m0=20
.insn b2:d6cd b2:d6d1 b2:d6e2 b2:d6e6 b2:d6eb b2:d6ef b2:d6f1 b2:d6f5
d6c2  m0          tyx
d6c3  m0          lda $1e,x
d6c5  m0          eor #imm
d6c8  m0          sta $1e,x
d6ca  m0          lda #imm
d6cd  m0          jsl $b9a000            ; script_start
d6d1  m0          lda #imm
d6d4  m0          sta $5e,x
d6d6  m0          lda #imm
d6d9  m0          sta $30,x
d6db  m0          sta $2a,x
d6dd  m0          inc $38,x
d6df  m0          lda #imm
d6e2  m0          jsl $b9e003            ; motion_run_type
d6e6  m0          bcc $d6f1
d6e8  m0          lda #imm
d6eb  m0          jsl $b9a000
d6ef  m0          stz $38,x
d6f1  m0          jsl $b9a00c
d6f5  m0          jml [$04f5]

.routine state_script_motion_step b2:d6f8 b2:d702 3 m0=3
d6f8  m0          jsl $b9a00c
d6fc  m0          jsl $b9e000
d700  m0          jml [$04f5]
.data b2:d703 b2:d7ff
