; Bank $B8, page $A800: player state handlers on the level-zone physics, the
; level checks, the walk-off and frozen states, the movement state on player
; 1's parameters, the countdown and fixed-rate states and the head of the
; pinned-to-carrier state (its tail is on the next page). The code between
; the routines has no entries.
.page b8:a800
.total 253
.modes m0=253

; call, store and test sites that the code of other pages relies on
.insn b8:a862 b8:a86e b8:a8be b8:a8c1 b8:a906 b8:a931 b8:a948 b8:a94b
.insn b8:a9f4 b8:aa0a b8:aa16 b8:aa28 b8:aa32 b8:aa5d b8:aa60 b8:ab8d
.insn b8:ab91 b8:abb6 b8:abc3 b8:abc6 b8:abc9 b8:abd2

; player_state_input_zone_physics
.routine player_state_input_zone_physics b8:a85f b8:a873 8 m0=8
a85f  m0          lda #imm               ; input row
a862  m0          jsr $cc29              ; player_input_dispatch
a865  m0          ldx $70
a867  m0          lda $38,x              ; state
a869  m0          cmp #imm               ; this handler's state
a86c  m0          bne $a871
a86e  m0          jsr $9f76              ; player_frame_physics_level_zone
a871  m0          jmp $a075              ; player_state_exit

; player_state_level_checks
.routine player_state_level_checks b8:a8bb b8:a8c6 4 m0=4
.insn b8:a8bb
a8bb  m0          jsr $a8d2              ; player_test_rising_above_level
a8be  m0          jsr $c681              ; player_check_level_crossing
a8c1  m0          jsr $c75a              ; player_check_frame_contacts
a8c4  m0          jmp $a075              ; player_state_exit

; player_test_rising_above_level: the carry is only the compare's; the BCC
; to the next instruction costs an idle cycle when taken.
.routine player_test_rising_above_level b8:a8d2 b8:a8df 7 m0=7
a8d2  m0          ldx $70
a8d4  m0          bit $2e,x              ; vel_y
a8d6  m0          bpl $a8df
a8d8  m0          lda $050f              ; area_level_y
a8db  m0          cmp $16,x              ; pos_y pixel word
a8dd  m0          bcc $a8df
a8df  m0          rts

; player_state_walk_off: phase 0 waits, then walks until the walk ends;
; phase 1 moves in a straight line. Entered with X = state * 4.
.routine player_state_walk_off b8:a904 b8:a954 33 m0=33
.insn b8:a91b b8:a920
a904  m0          ora ($00,x)            ; a word through the pointer at $00:state*4
a906  m0          tsb $1927              ; trail_follow_flags
a909  m0          tyx
a90a  m0          lda $5a,x              ; phase word (+$5A/+$5B)
a90c  m0          bne $a938
a90e  m0          lda $60,x              ; motion_range_x: waiting time
a910  m0          beq $a91b
a912  m0          dec $60,x
a914  m0          jsl $b9a00c            ; script_step_keep_state
a918  m0          jmp $a075              ; player_state_exit
a91b  m0          jsr $a9de              ; player_walk_off_step
a91e  m0          bcs $a92f
a920  m0          jsr $a011              ; player_frame_physics_timers_keep_state
a923  m0          ldx $70
a925  m0          lda $28,x              ; contact word
a927  m0          and #imm
a92a  m0          bne $a92f
a92c  m0          jmp $a075              ; player_state_exit
a92f  m0          inc $5a,x              ; phase word + 1
a931  m0          jsl $b8837a            ; player_flag_event
a935  m0          jmp $a075              ; player_state_exit
a938  m0          lda $5e,x              ; motion_anchor_y: walking speed
a93a  m0          cmp #imm
a93d  m0          ror a
a93e  m0          cmp #imm
a941  m0          ror a
a942  m0          sta $30,x              ; target_vel_x
a944  m0          sta $2a,x              ; vel_x
a946  m0          stz $2e,x              ; vel_y
a948  m0          jsr $e1fb              ; player_move_by_velocity
a94b  m0          jsr $c5d9              ; player_timer_step
a94e  m0          jsl $b9a00c            ; script_step_keep_state
a952  m0          jmp $a075              ; player_state_exit

; player_walk_off_step: X = the current object; carry set = the walk ends.
.routine player_walk_off_step b8:a9de b8:aa06 21 m0=21
a9de  m0          lda $5e,x              ; walking speed
a9e0  m0          sta $30,x
a9e2  m0          sta $2a,x
a9e4  m0          lda $12,x              ; pos_x pixel word
a9e6  m0          sec
a9e7  m0          sbc $196d              ; camera_x pixel word
a9ea  m0          cmp #imm               ; window start
a9ed  m0          bcc $aa05
a9ef  m0          cmp #imm               ; window end
a9f2  m0          bcs $aa05
a9f4  m0          lda $195d              ; player_walk_target_on
a9f7  m0          beq $aa04              ; carry clear
a9f9  m0          lda $195f              ; player_walk_target_x
a9fc  m0          sec
a9fd  m0          sbc $12,x
a9ff  m0          eor $2a,x              ; moving away or passed
aa01  m0          bmi $aa05
aa03  m0          clc
aa04  m0          rts
aa05  m0          sec
aa06  m0          rts

; player_state_input_frozen
.routine player_state_input_frozen b8:aa07 b8:aa2e 15 m0=15
aa07  m0          lda #imm
aa0a  m0          tsb $1927              ; trail_follow_flags
aa0d  m0          lda #imm
aa10  m0          tsb $05af              ; state_flags
aa13  m0          lda #imm               ; input row
aa16  m0          jsr $cc29              ; player_input_dispatch
aa19  m0          ldx $70
aa1b  m0          stz $28,x              ; contact and contact_prev
aa1d  m0          lda #imm
aa20  m0          sta $1a,x              ; field_1a
aa22  m0          stz $36,x              ; drift_vel_x
aa24  m0          ldx $7a                ; the object beside the mount
aa26  m0          beq $aa2c
aa28  m0          jsl $bce2f2            ; obj_box_build_current
aa2c  m0          jmp $a075              ; player_state_exit

; player_state_move_with_p1_params
.routine player_state_move_with_p1_params b8:aa2f b8:ab7f 125 m0=125
.insn b8:aa74 b8:aa78 b8:aa89 b8:aa9e b8:aae5 b8:aaed b8:aaf0 b8:aaf3 b8:aaf7 b8:aafa
.insn b8:ab0e b8:ab12 b8:ab19 b8:ab1c b8:ab23 b8:ab55 b8:ab5d b8:ab60 b8:ab6b b8:ab6f b8:ab76 b8:ab79
aa2f  m0          lda #imm
aa32  m0          tsb $1927              ; trail_follow_flags
aa35  m0          ldx $0501              ; player1_object_ptr
aa38  m0          lda $06,x              ; data_ptr
aa3a  m0          sta $6a                ; object_data_ptr
aa3c  m0          ldy $72                ; companion_block_ptr
aa3e  m0          lda $0006,y
aa41  m0          ora #imm
aa44  m0          sta $0006,y
aa47  m0          lda #imm
aa4a  m0          tsb $0474
aa4d  m0          ldx $70
aa4f  m0          lda #imm               ; input row r1
aa52  m0          dec $5e,x              ; motion_anchor_y countdown
aa54  m0          bpl $aa5d
aa56  m0          stz $5e,x
aa58  m0          stz $64,x              ; motion_range_y: mode bits
aa5a  m0          lda #imm               ; input row r2
aa5d  m0          jsr $cc29              ; player_input_dispatch
aa60  m0          lda $62,x              ; motion_speed_x
aa62  m0          and #imm               ; leave code
aa65  m0          beq $aa90
aa67  m0          ldy #imm
aa6a  m0          sty $0533
aa6d  m0          dec $5c,x              ; motion_anchor_x
aa6f  m0          bpl $aa78
aa71  m0          sta $195b              ; area_leave_code
aa74  m0          jsl $b88368            ; player_reset_pair_state
aa78  m0          jsr $e1fb              ; player_move_by_velocity
aa7b  m0          jsl $b9a006            ; script_step
aa7f  m0          ldx $04f9              ; player_lead_ptr
aa82  m0          stz $3a,x              ; class
aa84  m0          ldx $04fd              ; player_partner_ptr
aa87  m0          stz $3a,x
aa89  m0          jsl $bce2d4            ; obj_box_lead_update
aa8d  m0          jmp $a075              ; player_state_exit
aa90  m0          lda $7e                ; player_mount_kind
aa92  m0          beq $aaa1
aa94  m0          cmp #imm
aa97  m0          beq $aaa1
aa99  m0          cmp #imm
aa9c  m0          beq $aaa1
aa9e  m0          jmp $ab23              ; the approach variant
aaa1  m0          dec $5c,x              ; gravity variant
aaa3  m0          bpl $aab6
aaa5  m0          stz $5c,x
aaa7  m0          stz $60,x              ; motion_range_x
aaa9  m0          ldy #imm               ; parameter-block offset
aaac  m0          lda [$6a],y
aaae  m0          ldy $72
aab0  m0          sta $0008,y            ; accel_y
aab3  m0          jsr $a035              ; player_apply_gravity
aab6  m0          lda #imm               ; rate c1
aab9  m0          ldy $5e,x
aabb  m0          bne $aad6
aabd  m0          lda $64,x
aabf  m0          and #imm
aac2  m0          cmp #imm
aac5  m0          lda #imm               ; rate c2
aac8  m0          bcs $aad6
aaca  m0          lda #imm               ; rate c3
aacd  m0          ldy $30,x              ; target_vel_x
aacf  m0          beq $aad6
aad1  m0          ldy #imm
aad4  m0          lda [$6a],y
aad6  m0          jsl $b9e00f            ; motion_approach_vel_x
aada  m0          jsl $b9a006            ; script_step
aade  m0          lda $64,x
aae0  m0          and #imm
aae3  m0          bne $ab19              ; straight move, past the terrain path
aae5  m0          jsl $b9e018            ; motion_surface_drift
aae9  m0          jsl $b9e006            ; motion_terrain_step
aaed  m0          jsr $e0fe              ; player_view_clamp
aaf0  m0          jsr $c4f8              ; player_fall_out_check
aaf3  m0          lda $2e,x              ; vel_y of the record in X
aaf5  m0          bmi $aaff
aaf7  m0          jsr $c75a              ; player_check_frame_contacts
aafa  m0          jsr $c681              ; player_check_level_crossing
aafd  m0          bcs $ab12
aaff  m0          ldx $70
ab01  m0          lda $28,x              ; contact word
ab03  m0          and #imm
ab06  m0          beq $ab12
ab08  m0          stz $04aa
ab0b  m0          stz $04ae
ab0e  m0          jsl $b9a595            ; script_player_pick_by_contact
ab12  m0          jsl $bce2d4            ; obj_box_lead_update
ab16  m0          jmp $a075              ; player_state_exit
ab19  m0          jsr $e1fb              ; player_move_by_velocity
ab1c  m0          jsl $bce2d4            ; obj_box_lead_update
ab20  m0          jmp $a075              ; player_state_exit
ab23  m0          dec $5c,x              ; approach variant
ab25  m0          bpl $ab41
ab27  m0          stz $5c,x
ab29  m0          stz $60,x
ab2b  m0          stz $34,x              ; target_vel_y
ab2d  m0          ldy #imm
ab30  m0          lda [$6a],y
ab32  m0          jsl $b9e012            ; motion_approach_vel_y
ab36  m0          lda #imm
ab39  m0          ldy $5e,x
ab3b  m0          bne $ab46
ab3d  m0          ldy $30,x
ab3f  m0          beq $ab46
ab41  m0          ldy #imm               ; offset o
ab44  m0          lda [$6a],y
ab46  m0          jsl $b9e00f            ; motion_approach_vel_x
ab4a  m0          jsl $b9a006            ; script_step
ab4e  m0          lda $64,x
ab50  m0          and #imm
ab53  m0          bne $ab76              ; straight move, past the terrain path
ab55  m0          jsl $b9e018            ; motion_surface_drift
ab59  m0          jsl $b9e006            ; motion_terrain_step
ab5d  m0          jsr $e0fe              ; player_view_clamp
ab60  m0          lda $28,x
ab62  m0          and #imm
ab65  m0          bne $ab6b
ab67  m0          lda $5e,x
ab69  m0          bne $ab6f
ab6b  m0          jsl $b9a598            ; script_player_pick_by_mount
ab6f  m0          jsl $bce2d4            ; obj_box_lead_update
ab73  m0          jmp $a075              ; player_state_exit
ab76  m0          jsr $e1fb              ; player_move_by_velocity
ab79  m0          jsl $bce2d4            ; obj_box_lead_update
ab7d  m0          jmp $a075              ; player_state_exit

; player_state_countdown_event: Y = the current object.
.routine player_state_countdown_event b8:ab80 b8:ab96 9 m0=9
ab80  m0          lda $075c              ; area kind
ab83  m0          cmp #imm
ab86  m0          bne $ab91
ab88  m0          tyx
ab89  m0          dec $5c,x              ; motion_anchor_x
ab8b  m0          bne $ab91
ab8d  m0          jsl $b8837a            ; player_flag_event
ab91  m0          jsr $e1fa              ; player_rts_stub
ab94  m0          jmp $a075              ; player_state_exit

; player_state_input_fixed_rate
.routine player_state_input_fixed_rate b8:abb3 b8:abce 9 m0=9
abb3  m0          lda #imm               ; input row
abb6  m0          jsr $cc29              ; player_input_dispatch
abb9  m0          jsr $a035              ; player_apply_gravity
abbc  m0          lda #imm               ; rate
abbf  m0          jsl $b9e00f            ; motion_approach_vel_x
abc3  m0          jsr $9fb4              ; player_frame_physics_from_drift
abc6  m0          jsr $c75a              ; player_check_frame_contacts
abc9  m0          jsr $c681              ; player_check_level_crossing
abcc  m0          jmp $a075              ; player_state_exit

; player_state_pinned_to_carrier, head: placed on the carrier's box; the
; store at $ABFF takes its operand from the next page, where the tail goes on
; with X = the current object and Y = the carrier.
.routine player_state_pinned_to_carrier b8:abcf b8:ac00 22 m0=22
.insn b8:abff
.operand b8:ac00
abcf  m0          lda #imm
abd2  m0          tsb $1927              ; trail_follow_flags
abd5  m0          ldx $70
abd7  m0          ldy $4c,x              ; field_4c: the carrier
abd9  m0          lda $003c,y            ; carrier hit_flags
abdc  m0          ora #imm
abdf  m0          sta $003c,y
abe2  m0          tyx
abe3  m0          jsl $bec02a            ; obj_box_at_anchor
abe7  m0          ldx $70
abe9  m0          ldy $4c,x
abeb  m0          lda $d8                ; box left
abed  m0          clc
abee  m0          adc #imm
abf1  m0          sta $12,x              ; pos_x pixel word
abf3  m0          lda $da                ; box top
abf5  m0          clc
abf6  m0          adc #imm
abf9  m0          sec
abfa  m0          sbc $0046,y            ; carrier script_pos
abfd  m0          sta $16,x              ; pos_y pixel word
abff  m0          stz $1a,x              ; field_1a; operand byte at $AC00

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:a86e jsr b8:a948 jsr b8:aa78 jsr b8:ab19 jsr b8:ab76 jsr b8:ab91 jsr b8:abc3 jsr
