; Bank $B8, page $A000: the player state table, the common exits of the state
; handlers with their helpers, the per-frame physics helpers, four state
; handlers and the head of the hover gravity (its tail is on the next page).
.page b8:a000
.total 226
.modes m0=226

; call, store and test sites that the code of other pages relies on
.insn b8:a017 b8:a01f b8:a07a b8:a0f3 b8:a39f b8:a3a2 b8:a3a8 b8:a3b1
.insn b8:a3bd b8:a3c0 b8:a3c9 b8:a3d2 b8:a3ec

; player_frame_physics_timers, closing RTS: its long script step returns here.
.routine player_frame_physics_timers_end b8:a002 b8:a002 1 m0=1
.insn b8:a002
a002  m0          rts

; player_frame_physics_timers_keep_state
.routine player_frame_physics_timers_keep_state b8:a011 b8:a026 7 m0=7
a011  m0          jsr $a035              ; player_apply_gravity
a014  m0          jsr $a04c              ; player_approach_vel_x
a017  m0          jsl $b9e018            ; motion_surface_drift
a01b  m0          jsl $b9e006            ; motion_terrain_step
a01f  m0          jsr $c5d9              ; player_timer_step
a022  m0          jsl $b9a00c            ; script_step_keep_state
a026  m0          rts

; player_apply_gravity: a negative sum is stored without the cap.
.routine player_apply_gravity b8:a035 b8:a04b 11 m0=11
.insn b8:a035
a035  m0          ldx $70                ; current_object_ptr
a037  m0          ldy $72                ; companion_block_ptr
a039  m0          lda $0008,y            ; accel_y
a03c  m0          clc
a03d  m0          adc $2e,x              ; vel_y
a03f  m0          bmi $a049
a041  m0          cmp $000a,y            ; vel_y_cap
a044  m0          bcc $a049
a046  m0          lda $000a,y
a049  m0          sta $2e,x
a04b  m0          rts

; player_approach_vel_x: the rate index comes from the parameter block at an
; offset chosen by the contact bits and the $0775 rate bits.
.routine player_approach_vel_x b8:a04c b8:a074 18 m0=18
.insn b8:a04c
a04c  m0          ldx $70
a04e  m0          ldy #imm               ; parameter-block offset
a051  m0          lda $28,x              ; contact word
a053  m0          and #imm
a056  m0          beq $a06e
a058  m0          lda $0775
a05b  m0          bit #$0040
a05e  m0          beq $a063
a060  m0          ldy #imm
a063  m0          bit #$0020
a066  m0          beq $a06e
a068  m0          tya
a069  m0          clc
a06a  m0          adc #imm
a06d  m0          tay
a06e  m0          lda [$6a],y
a070  m0          jsl $b9e00f            ; motion_approach_vel_x
a074  m0          rts

; player_state_exit: the full common end of a state handler; falls into the
; short one.
.routine player_state_exit b8:a075 b8:a09a 15 m0=15
.insn b8:a075
a075  m0          jsr $a0c5              ; player_record_ground_heights (X = current object)
a078  m0          stz $3c,x              ; hit_flags
a07a  m0          jsr $c5d9              ; player_timer_step
a07d  m0          ldx $70
a07f  m0          cpx $04f9              ; player_lead_ptr
a082  m0          bne $a09b
a084  m0          lda $16,x              ; pos_y pixel word
a086  m0          cmp $050f              ; area_level_y (unsigned)
a089  m0          bcs $a095
a08b  m0          lda $28,x              ; contact word
a08d  m0          and #imm
a090  m0          cmp #imm
a093  m0          bne $a09b
a095  m0          lda #imm
a098  m0          trb $1957

; player_state_exit_short
.routine player_state_exit_short b8:a09b b8:a0a6 5 m0=5
.insn b8:a09b b8:a0a4
a09b  m0          jsr $a0a7              ; player_call_frame_hook
a09e  m0          ldx $72                ; companion_block_ptr
a0a0  m0          stz $28,x              ; touch word of this frame
a0a2  m0          stz $2e,x              ; touch word of the frame before
a0a4  m0          jml [$04f5]            ; object_continuation_vector

; player_call_frame_hook: the hook returns by RTL to $A0C4.
.routine player_call_frame_hook b8:a0a7 b8:a0c4 13 m0=13
.insn b8:a0c1 b8:a0c4
a0a7  m0          lda $0775
a0aa  m0          and #imm               ; hook enable mask
a0ad  m0          beq $a0c4
a0af  m0          lda $70
a0b1  m0          sec
a0b2  m0          sbc $04f9              ; 0 for the lead
a0b5  m0          beq $a0ba
a0b7  m0          lda #imm               ; argument for the partner
a0ba  m0          sta $18b5              ; player_frame_hook_arg
a0bd  m0          phk
a0be  m0          pea $a0c3
a0c1  m0          jml [$18b1]            ; player_frame_hook
a0c4  m0          rts

; player_record_ground_heights: for the lead only.
; choice: the mount and carry tests load Y, so A keeps the pos_y word for
; both stores
.routine player_record_ground_heights b8:a0c5 b8:a0f6 21 m0=21
a0c5  m0          ldx $70
a0c7  m0          cpx $04f9
a0ca  m0          bne $a0f6
a0cc  m0          lda $2e,x              ; vel_y: rising records
a0ce  m0          bmi $a0e2
a0d0  m0          lda $28,x
a0d2  m0          and #imm
a0d5  m0          beq $a0f6
a0d7  m0          cmp #imm
a0da  m0          bne $a0e2
a0dc  m0          lda $187d              ; lead_ground_y
a0df  m0          sta $1883              ; lead_ground_y_prev
a0e2  m0          lda $16,x
a0e4  m0          sta $187d
a0e7  m0          ldy $7e                ; player_mount_kind
a0e9  m0          beq $a0ee
a0eb  m0          sta $187f              ; lead_ground_y_mounted
a0ee  m0          ldy $186b              ; player_carried_ptr
a0f1  m0          beq $a0f6
a0f3  m0          sta $1881              ; lead_ground_y_carrying
a0f6  m0          rts

; player_terrain_step_drift: the area drift is folded into vel_x for the
; terrain step only; vel_x is restored from the stack on every path.
; choice: each of the four drift paths ends with its own step, restore and
; RTS (five exits with the one without drift); the mounted rest case tests
; the flip bit with BIT (V = bit 14); both right-hand formulas add the
; negated term as XOR, INC, CLC, ADC; the mount test loads Y (X holds the
; record, A is reloaded from vel_x after it).
.routine player_terrain_step_drift b8:a0f7 b8:a190 79 m0=79
.insn b8:a0f7
a0f7  m0          lda $0507              ; area X drift
a0fa  m0          bne $a101
a0fc  m0          jsl $b9e006            ; motion_terrain_step
a100  m0          rts
a101  m0          ldx $70
a103  m0          lda $2a,x              ; v = vel_x, kept on the stack
a105  m0          pha
a106  m0          ldy $7e                ; player_mount_kind
a108  m0          beq $a14f
a10a  m0          lda $2a,x
a10c  m0          bmi $a114
a10e  m0          bne $a128
a110  m0          bit $1e,x              ; attr: V = flip bit 14
a112  m0          bvc $a128
a114  m0          lda $2a,x              ; mounted, moving left or facing left at rest
a116  m0          asl a                  ; bit 15 of v into the carry
a117  m0          adc $0507
a11a  m0          cmp #imm
a11d  m0          ror a
a11e  m0          sta $2a,x
a120  m0          jsl $b9e006            ; motion_terrain_step
a124  m0          pla
a125  m0          sta $2a,x
a127  m0          rts
a128  m0          sec                    ; mounted, the other way: A = v
a129  m0          sbc #imm
a12c  m0          bpl $a131
a12e  m0          lda #imm
a131  m0          lsr a
a132  m0          eor #imm
a135  m0          inc a
a136  m0          clc
a137  m0          adc $0507
a13a  m0          cmp #imm
a13d  m0          ror a
a13e  m0          cmp #imm
a141  m0          ror a
a142  m0          clc
a143  m0          adc $2a,x
a145  m0          sta $2a,x
a147  m0          jsl $b9e006            ; motion_terrain_step
a14b  m0          pla
a14c  m0          sta $2a,x
a14e  m0          rts
a14f  m0          lda $2a,x              ; not mounted
a151  m0          bpl $a161
a153  m0          clc
a154  m0          adc $0507
a157  m0          sta $2a,x
a159  m0          jsl $b9e006            ; motion_terrain_step
a15d  m0          pla
a15e  m0          sta $2a,x
a160  m0          rts
a161  m0          ldy #imm               ; parameter-block offset of P
a164  m0          sec
a165  m0          sbc [$6a],y
a167  m0          bpl $a16f
a169  m0          lda #imm
a16c  m0          lsr a
a16d  m0          bra $a17c
a16f  m0          lsr a                  ; h = d / 2
a170  m0          cpx $0503              ; player2_object_ptr: d / 4
a173  m0          beq $a17b
a175  m0          sta $1a
a177  m0          lsr a
a178  m0          clc
a179  m0          adc $1a                ; 3d / 8 after the shift below
a17b  m0          lsr a
a17c  m0          eor #imm
a17f  m0          inc a
a180  m0          clc
a181  m0          adc $0507
a184  m0          clc
a185  m0          adc $2a,x
a187  m0          sta $2a,x
a189  m0          jsl $b9e006            ; motion_terrain_step
a18d  m0          pla
a18e  m0          sta $2a,x
a190  m0          rts

.data b8:a191 b8:a370 player_state_table

; player_get_lead_state_attr: A = the attribute word, X = state * 4.
.routine player_get_lead_state_attr b8:a371 b8:a37d 7 m0=7
a371  m0          ldx $04f9              ; player_lead_ptr
a374  m0          lda $38,x              ; state
a376  m0          asl a
a377  m0          asl a
a378  m0          tax
a379  m0          lda $b8a193,x          ; attribute word of the state record
a37d  m0          rts

; player_state_free_move: the pad move comes first, the pick by contact
; (with the $059B clear) lies past it.
.routine player_state_free_move b8:a37e b8:a39b 10 m0=10
.insn b8:a388 b8:a38f b8:a393 b8:a396 b8:a399
a37e  m0          ldx $70
a380  m0          lda $04ce              ; pad_pressed of pad 1
a383  m0          and #imm
a386  m0          bne $a38f
a388  m0          jsl $b8e3a3            ; player_pad_free_move
a38c  m0          jmp $a075              ; player_state_exit
a38f  m0          jsl $b9a595            ; script_player_pick_by_contact
a393  m0          lda #imm
a396  m0          trb $059b
a399  m0          jmp $a075              ; player_state_exit

; player_state_ground_move
.routine player_state_ground_move b8:a39c b8:a3ad 6 m0=6
.insn b8:a3ab
a39c  m0          lda #imm               ; input row
a39f  m0          jsr $cc29              ; player_input_dispatch
a3a2  m0          jsr $cbb2              ; player_start_fall_if_no_ground
a3a5  m0          jsr $9fae              ; player_frame_physics
a3a8  m0          jsr $c681              ; player_check_level_crossing
a3ab  m0          jmp $a075              ; player_state_exit

; player_state_air_move (also reached from $A44F)
.routine player_state_air_move b8:a3ae b8:a3c5 8 m0=8
.insn b8:a3ae b8:a3c3
a3ae  m0          lda #imm               ; input row
a3b1  m0          jsr $cc29              ; player_input_dispatch
a3b4  m0          jsr $e0ae              ; player_face_target_vel_x
a3b7  m0          jsr $e0bf              ; player_load_accel_y_if_falling
a3ba  m0          jsr $9fae              ; player_frame_physics
a3bd  m0          jsr $c681              ; player_check_level_crossing
a3c0  m0          jsr $c75a              ; player_check_frame_contacts
a3c3  m0          jmp $a075              ; player_state_exit

; player_state_hover_move
.routine player_state_hover_move b8:a3c6 b8:a3f1 17 m0=17
.insn b8:a3cf b8:a3ef
a3c6  m0          lda #imm               ; input row
a3c9  m0          jsr $cc29              ; player_input_dispatch
a3cc  m0          jsr $e0ae              ; player_face_target_vel_x
a3cf  m0          jsr $a3f2              ; player_hover_gravity
a3d2  m0          jsr $9fb1              ; player_frame_physics_no_gravity
a3d5  m0          ldx $70
a3d7  m0          lda $28,x              ; contact word
a3d9  m0          and #imm
a3dc  m0          beq $a3ec
a3de  m0          lda $1c,x              ; field_1c
a3e0  m0          and #imm
a3e3  m0          cmp $ac                ; terrain class
a3e5  m0          bcc $a3ec
a3e7  m0          lda #imm
a3ea  m0          sta $2e,x              ; vel_y
a3ec  m0          jsr $c681              ; player_check_level_crossing
a3ef  m0          jmp $a075              ; player_state_exit

; player_hover_gravity, head: the window test; the tail is on the next page
; ($A401 with the flags of vel_x, or $A406 once the window has elapsed).
.routine player_hover_gravity_head b8:a3f2 b8:a400 8 m0=8
.insn b8:a3fb b8:a3ff
.operand b8:a400
a3f2  m0          ldx $72                ; companion_block_ptr
a3f4  m0          lda $00                ; frame_tick
a3f6  m0          sec
a3f7  m0          sbc $10,x              ; window start
a3f9  m0          cmp $26,x              ; window length
a3fb  m0          bcs $a406
a3fd  m0          ldx $70
a3ff  m0          lda $2a,x              ; vel_x; operand byte at $A400

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:a002 rts b8:a3d2 jsr
