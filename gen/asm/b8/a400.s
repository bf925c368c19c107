; Bank $B8, page $A400: the tail of the hover gravity, eleven player state
; handlers (span moves, carry and carrier states and the plain sequences),
; the span clamp with the zone drift and the call of the carrier's attach
; routine. The code between the routines has no entries.
.page b8:a400
.total 233
.modes m0=229 m1=4

; call, store and test sites that the code of other pages relies on
.insn b8:a433 b8:a43d b8:a446 b8:a45e b8:a461 b8:a547 b8:a679 b8:a685
.insn b8:a688 b8:a691 b8:a6a0 b8:a6a9 b8:a6b5 b8:a6ca b8:a6ee b8:a6f4

; player_hover_gravity, tail: at $A401 with the flags of vel_x while the
; window runs; at $A406 once it has elapsed.
.routine player_hover_gravity_tail b8:a401 b8:a439 26 m0=26
.insn b8:a401 b8:a405 b8:a406 b8:a439
a401  m0          beq $a436              ; vel_x = 0: gravity
a403  m0          stz $2e,x              ; vel_y
a405  m0          rts
a406  m0          ldx $70
a408  m0          lda $1c,x              ; field_1c
a40a  m0          and #imm
a40d  m0          cmp $ac                ; terrain class
a40f  m0          beq $a427
a411  m0          lda $18,x              ; field_18: ground height
a413  m0          bmi $a41d
a415  m0          sec
a416  m0          sbc $16,x
a418  m0          cmp #imm
a41b  m0          bcc $a436
a41d  m0          lda $28,x              ; contact word
a41f  m0          and #imm
a422  m0          cmp #imm
a425  m0          bne $a436
; choice: the companion block is addressed through Y
a427  m0          ldy #imm               ; parameter-block offset of the window length
a42a  m0          lda [$6a],y
a42c  m0          ldy $72                ; companion_block_ptr
a42e  m0          sta $0026,y
a431  m0          lda $00                ; frame_tick
a433  m0          sta $0010,y
a436  m0          jsr $a035              ; player_apply_gravity
a439  m0          rts

; player_state_steer
.routine player_state_steer b8:a43a b8:a44b 6 m0=6
a43a  m0          lda #imm               ; input row
a43d  m0          jsr $cc29              ; player_input_dispatch
a440  m0          jsr $e0ae              ; player_face_target_vel_x
a443  m0          jsr $9fae              ; player_frame_physics
a446  m0          jsr $c681              ; player_check_level_crossing
a449  m0          jmp $a075              ; player_state_exit

; player_state_exit_only
.routine player_state_exit_only b8:a44c b8:a44e 1 m0=1
a44c  m0          jmp $a075              ; player_state_exit

; second entry of player_state_air_move
.routine player_state_air_move_alt b8:a44f b8:a451 1 m0=1
a44f  m0          jmp $a3ae              ; player_state_air_move

; player_state_span_move
.routine player_state_span_move b8:a452 b8:a492 23 m0=23
.insn b8:a458 b8:a46b
a452  m0          lda #imm
a455  m0          tsb $05af              ; state_flags
a458  m0          jsr $a532              ; player_count_down_anchor_y
a45b  m0          lda #imm               ; input row
a45e  m0          jsr $cc29              ; player_input_dispatch
a461  m0          lda $38,x              ; state
a463  m0          cmp #imm
a466  m0          bne $a482
a468  m0          jsr $e0ae              ; player_face_target_vel_x
a46b  m0          jsr $a493              ; player_span_move_clamp
; choice: the stop path has its own finish and exit
a46e  m0          bcc $a488
a470  m0          lda #imm               ; rate index
a473  m0          jsl $b9e00f            ; motion_approach_vel_x
a477  m0          ldx $70
a479  m0          lda #imm
a47c  m0          sta $1a,x              ; field_1a
a47e  m0          jsl $b9a006            ; script_step
a482  m0          jsr $9fc6              ; player_frame_finish
a485  m0          jmp $a075              ; player_state_exit
a488  m0          lda #imm               ; state at a span end
a48b  m0          sta $38,x
a48d  m0          jsr $9fc6              ; player_frame_finish
a490  m0          jmp $a075              ; player_state_exit

; player_span_move_clamp: carry set = free to move, clear = stopped.
; choice: the side code is loaded into Y before each compare; the carry-set
; returns share the last RTS and the clamp with drift sets the carry in its
; own return
.routine player_span_move_clamp b8:a493 b8:a4c8 26 m0=26
.insn b8:a493 b8:a496
a493  m0          jsr $a4c9              ; player_zone_drift_move_x
a496  m0          jsr $c959              ; player_probe_cell_span (X = current object)
a499  m0          lda $1c,x
a49b  m0          ora #imm
a49e  m0          sta $1c,x              ; field_1c
a4a0  m0          ldy #imm               ; left side code
a4a3  m0          lda $3a                ; left end
a4a5  m0          cmp $12,x              ; pos_x pixel word
a4a7  m0          beq $a4c8              ; at the end: carry set, nothing clamped
a4a9  m0          bcs $a4b4
a4ab  m0          ldy #imm               ; right side code
a4ae  m0          lda $3c                ; right end
a4b0  m0          cmp $12,x
a4b2  m0          bcs $a4c8              ; inside
a4b4  m0          sty $5c,x              ; motion_anchor_x: the side code
a4b6  m0          sta $12,x              ; pos_x pixel word: the edge
a4b8  m0          stz $10,x              ; field_10 and the pos_x fraction
a4ba  m0          stz $0507
a4bd  m0          lda $36,x              ; drift_vel_x
a4bf  m0          bne $a4c7
a4c1  m0          stz $30,x              ; target_vel_x
a4c3  m0          stz $2a,x              ; vel_x
a4c5  m0          clc
a4c6  m0          rts
a4c7  m0          sec
a4c8  m0          rts

; player_zone_drift_move_x: the drift of the zone, then the 24-bit X move
; (the top byte with an 8-bit accumulator).
.routine player_zone_drift_move_x b8:a4c9 b8:a531 46 m0=42 m1=4
.inmode m1 b8:a529 b8:a52f
a4c9  m0          lda $0777
a4cc  m0          and #imm               ; drift zone enable
a4cf  m0          beq $a50f              ; drift 0
a4d1  m0          lda $c0                ; area_index
a4d3  m0          ldx #imm               ; group of the compared area
a4d6  m0          cmp #imm
a4d9  m0          beq $a4e3
a4db  m0          ldx #imm               ; below
a4de  m0          bcc $a4e3
a4e0  m0          ldx #imm               ; above
a4e3  m0          lda $ffb3e1,x
a4e7  m0          tax
a4e8  m0          ldy $70
a4ea  m0          lda $ff0000,x          ; zone word +0
a4ee  m0          cmp $0016,y            ; pos_y pixel word
a4f1  m0          beq $a4fd
a4f3  m0          bcs $a50c              ; above: default drift
a4f5  m0          txa
a4f6  m0          clc
a4f7  m0          adc #imm               ; stride
a4fa  m0          tax
a4fb  m0          bra $a4ea
a4fd  m0          lda $0012,y            ; pos_x pixel word
a500  m0          cmp $ff0002,x          ; zone word +2
a504  m0          bcc $a4f5
a506  m0          lda $ff0004,x          ; zone word +4: the drift
a50a  m0          bra $a50f
a50c  m0          lda #imm               ; default drift
a50f  m0          ldx $70
a511  m0          sta $36,x              ; drift_vel_x
a513  m0          sta $0507
a516  m0          lda $12,x
a518  m0          sta $54,x              ; prev_x
a51a  m0          stz $3e
a51c  m0          lda $2a,x              ; vel_x
a51e  m0          bpl $a522
a520  m0          dec $3e                ; sign word $FFFF
a522  m0          clc
a523  m0          adc $11,x
a525  m0          sta $11,x
a527  m0          sep #$20
a529  m1*         lda $13,x
a52b  m1*         adc $3e
a52d  m1*         sta $13,x
a52f  m1*         rep #$20
a531  m0          rts

; player_count_down_anchor_y
.routine player_count_down_anchor_y b8:a532 b8:a53a 5 m0=5
a532  m0          ldx $70
a534  m0          lda $5e,x              ; motion_anchor_y
a536  m0          beq $a53a
a538  m0          dec $5e,x
a53a  m0          rts

; player_state_span_hold: the state-change path lies past the byte $A570.
.routine player_state_span_hold b8:a53b b8:a56f 19 m0=19
.routine player_state_span_hold_change b8:a571 b8:a57b 4 m0=4
.insn b8:a541 b8:a551 b8:a571
a53b  m0          lda #imm
a53e  m0          tsb $05af              ; state_flags
a541  m0          jsr $a532              ; player_count_down_anchor_y
a544  m0          lda #imm               ; input row
a547  m0          jsr $cc29              ; player_input_dispatch
a54a  m0          lda $38,x
a54c  m0          cmp #imm
a54f  m0          bne $a56a
a551  m0          jsr $a493              ; player_span_move_clamp (carry ignored)
a554  m0          lda $30,x              ; target_vel_x
a556  m0          bne $a571
a558  m0          lda #imm               ; rate index
a55b  m0          jsl $b9e00f            ; motion_approach_vel_x
a55f  m0          ldx $70
a561  m0          lda #imm
a564  m0          sta $1a,x              ; field_1a
a566  m0          jsl $b9a006            ; script_step
a56a  m0          jsr $9fc6              ; player_frame_finish
a56d  m0          jmp $a075              ; player_state_exit
a571  m0          lda #imm               ; state
a574  m0          sta $38,x
a576  m0          jsl $b9a006            ; script_step
a57a  m0          bra $a56a

; player_state_post_request
.routine player_state_post_request b8:a669 b8:a675 4 m0=4
a669  m0          lda #imm               ; request number
a66c  m0          jsl $b882b6            ; player_post_request
a670  m0          jsr $9fae              ; player_frame_physics
a673  m0          jmp $a075              ; player_state_exit

; player_state_steer_fall_contacts
.routine player_state_steer_fall_contacts b8:a676 b8:a68d 8 m0=8
a676  m0          lda #imm               ; input row
a679  m0          jsr $cc29              ; player_input_dispatch
a67c  m0          jsr $e0ae              ; player_face_target_vel_x
a67f  m0          jsr $e0bf              ; player_load_accel_y_if_falling
a682  m0          jsr $9fae              ; player_frame_physics
a685  m0          jsr $c75a              ; player_check_frame_contacts
a688  m0          jsr $c681              ; player_check_level_crossing
a68b  m0          jmp $a075              ; player_state_exit

; player_state_input_physics
.routine player_state_input_physics b8:a68e b8:a6a5 9 m0=9
a68e  m0          lda #imm               ; input row
a691  m0          jsr $cc29              ; player_input_dispatch
a694  m0          jsr $9fae              ; player_frame_physics
a697  m0          ldx $70
a699  m0          lda $38,x
a69b  m0          cmp #imm
a69e  m0          bne $a6a3
a6a0  m0          jsr $c681              ; player_check_level_crossing
a6a3  m0          jmp $a075              ; player_state_exit

; player_state_steer_fall
.routine player_state_steer_fall b8:a6a6 b8:a6ba 7 m0=7
a6a6  m0          lda #imm               ; input row
a6a9  m0          jsr $cc29              ; player_input_dispatch
a6ac  m0          jsr $e0ae              ; player_face_target_vel_x
a6af  m0          jsr $e0bf              ; player_load_accel_y_if_falling
a6b2  m0          jsr $9fae              ; player_frame_physics
a6b5  m0          jsr $c681              ; player_check_level_crossing
a6b8  m0          jmp $a075              ; player_state_exit

; player_state_carry_hold
.routine player_state_carry_hold b8:a6c7 b8:a6ea 13 m0=13
a6c7  m0          lda #imm               ; input row
a6ca  m0          jsr $cc29              ; player_input_dispatch
a6cd  m0          lda $186b              ; player_carried_ptr
a6d0  m0          beq $a6e5
a6d2  m0          ldx $70
a6d4  m0          lda $28,x              ; contact word
a6d6  m0          and #imm
a6d9  m0          bne $a6e5
a6db  m0          jsl $b9a006            ; script_step
a6df  m0          jsr $9fc6              ; player_frame_finish
a6e2  m0          jmp $a075              ; player_state_exit
a6e5  m0          jsr $9fae              ; player_frame_physics
a6e8  m0          jmp $a075              ; player_state_exit

; player_state_ride_carrier
.routine player_state_ride_carrier b8:a6eb b8:a723 22 m0=22
a6eb  m0          lda #imm
a6ee  m0          tsb $1927              ; trail_follow_flags
a6f1  m0          lda #imm               ; input row
a6f4  m0          jsr $cc29              ; player_input_dispatch
a6f7  m0          lda $38,x
a6f9  m0          cmp #imm
a6fc  m0          bne $a71e
a6fe  m0          ldy $4c,x              ; field_4c: the carrier
a700  m0          lda $003c,y            ; carrier hit_flags
a703  m0          ora #imm
a706  m0          sta $003c,y
a709  m0          tyx
a70a  m0          jsl $bec02a            ; obj_box_at_anchor
a70e  m0          ldx $70
a710  m0          lda $da                ; box top
a712  m0          clc
a713  m0          adc #imm
a716  m0          sta $16,x              ; pos_y pixel word
a718  m0          stz $1a,x              ; field_1a
a71a  m0          jsl $b9a006            ; script_step
a71e  m0          jsr $9fc6              ; player_frame_finish
a721  m0          jmp $a075              ; player_state_exit

; player_call_attach_routine: the routine at field_50:field_4e returns by RTL
; to $A7E8, which has no entry.
.routine player_call_attach_routine b8:a7cb b8:a7e7 13 m0=13
.insn b8:a7e5
a7cb  m0          ldy $70
a7cd  m0          lda $004e,y            ; field_4e: routine address
a7d0  m0          sta $42
a7d2  m0          lda $0050,y            ; field_50: its bank in the low byte
a7d5  m0          sta $44
a7d7  m0          ldx $4c,y              ; field_4c: the carrier
a7d9  m0          lda $12,x
a7db  m0          clc
a7dc  m0          adc #imm
a7df  m0          sta $3e
a7e1  m0          phk
a7e2  m0          pea $a7e7
a7e5  m0          jml [$0042]
