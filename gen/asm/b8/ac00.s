; Bank $B8, page $AC00: the tail of the pinned-to-carrier state, the mount
; action start, and the trail, timer, auto-walk, wait and fly-to-point
; player states (the last one runs on into the next page).
.page b8:ac00
.total 123
.modes m0=123

; call, store and test sites that the code of other pages relies on
.insn b8:aecb b8:aece b8:aed1 b8:af30 b8:af37 b8:af49 b8:af79 b8:af82
.insn b8:afe2 b8:aff7 b8:affa

; player_state_pinned_to_carrier, tail: X = the current object, Y = the
; carrier, as the head on the previous page leaves them.
.routine player_state_pinned_to_carrier_tail b8:ac01 b8:ac28 15 m0=15
.insn b8:ac01 b8:ac26
ac01  m0          lda $001e,y            ; carrier attr
ac04  m0          eor #imm
ac07  m0          asl a
ac08  m0          sta $30,x              ; target_vel_x
ac0a  m0          lda $0046,y            ; carrier script_pos
ac0d  m0          bne $ac1f
ac0f  m0          lda $05af              ; state_flags
ac12  m0          and #imm
ac15  m0          beq $ac1f
ac17  m0          lda #imm               ; partner state
ac1a  m0          ldx $04fd              ; player_partner_ptr (X is not used again before the exit)
ac1d  m0          sta $38,x
ac1f  m0          jsl $b9a006            ; script_step
ac23  m0          jsr $9fc6              ; player_frame_finish
ac26  m0          jmp $a075              ; player_state_exit

; player_start_mount_action: carry clear = not started, set = started.
.routine player_start_mount_action b8:adf5 b8:ae18 16 m0=16
.insn b8:ae08 b8:ae18
adf5  m0          ldx $70                ; current_object_ptr
adf7  m0          lda $4a,x              ; script_flags
adf9  m0          and #imm
adfc  m0          cmp #imm
adff  m0          bne $ae09
ae01  m0          lda #imm
ae04  m0          tsb $1957
ae07  m0          clc
ae08  m0          rts
ae09  m0          lda #imm               ; mount script
ae0c  m0          jsl $b9a015            ; script_start_player_mount
ae10  m0          ldx $70
ae12  m0          stz $2e,x              ; vel_y
ae14  m0          jsr $e0ae              ; player_face_target_vel_x
ae17  m0          sec
ae18  m0          rts

; player_state_follow_trail: Y = the current object.
.routine player_state_follow_trail b8:aeb5 b8:aeda 13 m0=13
.insn b8:aed8
aeb5  m0          lda $003a,y            ; class
aeb8  m0          and #imm
aebb  m0          sta $003a,y
aebe  m0          ldx $04f9              ; player_lead_ptr
aec1  m0          lda $29,x              ; contact_prev and the low byte of vel_x
aec3  m0          and #imm
aec6  m0          beq $aece
aec8  m0          lda #imm
aecb  m0          tsb $1927              ; trail_follow_flags
aece  m0          jsr $f0e0              ; player_trail_follow
aed1  m0          jsr $f1a2              ; player_trail_replay_action
aed4  m0          jsl $b9a006            ; script_step
aed8  m0          jmp $a075              ; player_state_exit

; player_state_input_timers
.routine player_state_input_timers b8:af27 b8:af3c 8 m0=8
.insn b8:af3a
af27  m0          lda #imm
af2a  m0          tsb $05af              ; state_flags
af2d  m0          lda #imm               ; input row
af30  m0          jsr $cc29              ; player_input_dispatch
af33  m0          ldx $70
af35  m0          stz $60,x              ; motion_range_x
af37  m0          jsr $9fed              ; player_frame_physics_timers
af3a  m0          jmp $a075              ; player_state_exit

; player_state_auto_walk: walks without input until it leaves the view or
; stalls near the reference position.
.routine player_state_auto_walk b8:af3d b8:afbe 55 m0=55
.insn b8:af4c b8:af9b b8:afa7 b8:afbc
af3d  m0          lda #imm
af40  m0          tsb $05af              ; state_flags
af43  m0          jsl $bbab29            ; obj_despawn_test
af47  m0          bcc $af4f
af49  m0          jsr $9f1e              ; player_set_state (X := current_object_ptr)
af4c  m0          jmp $a09b              ; player_state_exit_short
af4f  m0          ldx $70
af51  m0          inc $60,x              ; motion_range_x
af53  m0          stz $3a,x              ; class
af55  m0          lda $28,x              ; contact word
af57  m0          and #imm
af5a  m0          cmp #imm
af5d  m0          bne $af64
af5f  m0          lda #imm
af62  m0          sta $2e,x              ; vel_y
af64  m0          lda $60,x
af66  m0          asl a
af67  m0          asl a
af68  m0          asl a
af69  m0          cmp #imm
af6c  m0          bcc $af71
af6e  m0          lda #imm               ; speed cap
af71  m0          sta $2a,x              ; vel_x
af73  m0          sta $30,x              ; target_vel_x
af75  m0          jsl $b9e006            ; motion_terrain_step (X = current object)
af79  m0          ldy #imm               ; parameter-block offset
af7c  m0          lda [$6a],y
af7e  m0          sta $2a,x
af80  m0          sta $30,x
af82  m0          jsr $9fed              ; player_frame_physics_timers
af85  m0          ldx $70
af87  m0          lda $5e,x              ; motion_anchor_y: the reference pos_x
af89  m0          sec
af8a  m0          sbc $12,x
af8c  m0          clc
af8d  m0          adc #imm
af90  m0          cmp #imm
af93  m0          bcc $af9e
af95  m0          stz $5c,x              ; motion_anchor_x: stall count
af97  m0          lda $12,x
af99  m0          sta $5e,x
af9b  m0          jmp $a09b              ; player_state_exit_short
af9e  m0          inc $5c,x
afa0  m0          lda $5c,x
afa2  m0          cmp #imm
afa5  m0          bcs $afaa
afa7  m0          jmp $a09b              ; player_state_exit_short
afaa  m0          stz $2e,x
afac  m0          stz $2a,x
afae  m0          stz $30,x
afb0  m0          lda #imm               ; state
afb3  m0          sta $38,x
afb5  m0          lda #imm               ; script
afb8  m0          jsl $b9a009            ; script_start_player
afbc  m0          jmp $a09b              ; player_state_exit_short

; player_state_wait_then_blink: leaves through the continuation vector.
.routine player_state_wait_then_blink b8:afd8 b8:afee 9 m0=9
.insn b8:afec
afd8  m0          tyx
afd9  m0          dec $5c,x              ; motion_anchor_x countdown
afdb  m0          bpl $afec
afdd  m0          lda #imm               ; state
afe0  m0          sta $38,x
afe2  m0          jsr $c5a0              ; player_start_blink
afe5  m0          lda #imm               ; script
afe8  m0          jsl $b9a009            ; script_start_player
afec  m0          jml [$04f5]            ; object_continuation_vector

; player_state_fly_to_point: the arrival branch and the closing long jump are
; on the next page; the JSL at $AFFD returns to $B001.
.routine player_state_fly_to_point b8:afef b8:b000 7 m0=7
.insn b8:aff2 b8:aff5 b8:affd
afef  m0          tyx
aff0  m0          stz $3a,x              ; class
aff2  m0          jsr $b086              ; player_steer_to_point (N set = arrived)
aff5  m0          bmi $b004              ; player_fly_arrive_swap_lead
aff7  m0          jsr $e0ca              ; player_move_by_vel_x
affa  m0          jsr $e0e4              ; player_move_by_vel_y
affd  m0          jsl $b9a006            ; script_step; its operand ends at $B000

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:aece jsr b8:aed1 jsr b8:af37 jsr b8:af49 jsr b8:af82 jsr b8:aff7 jsr b8:affa jsr
