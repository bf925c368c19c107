; Bank $B8, page $B000: the end of the fly-to-point state with its arrival
; (the flying object takes the lead's place), the steering to the point with
; its distance-to-speed routines, and the trail-hop state.
.page b8:b000
.total 118
.modes m0=118

; call, store and test sites that the code of other pages relies on
.insn b8:b026 b8:b02e b8:b05b b8:b0d3 b8:b0d6 b8:b105

; player_state_fly_to_point, closing jump: the script step returns here.
.routine player_state_fly_to_point_end b8:b001 b8:b003 1 m0=1
.insn b8:b001
b001  m0          jml [$04f5]            ; object_continuation_vector

; player_fly_arrive_swap_lead
.routine player_fly_arrive_swap_lead b8:b004 b8:b085 48 m0=48
.insn b8:b004 b8:b083
b004  m0          jsl $bb85d3            ; obj_freeze_clear
b008  m0          lda #imm
b00b  m0          trb $05af              ; state_flags
b00e  m0          ldx $70                ; current_object_ptr
b010  m0          lda #imm
b013  m0          sta $10,x              ; field_10 and the pos_x fraction
b015  m0          sta $14,x              ; field_14 and the pos_y fraction
b017  m0          ldy $04f9              ; player_lead_ptr
b01a  m0          lda $0e,x              ; draw_order, exchanged with the lead's
b01c  m0          pha
b01d  m0          lda $000e,y
b020  m0          sta $0e,x
b022  m0          pla
b023  m0          sta $000e,y
b026  m0          jsl $b89c5c            ; player_swap_lead
b02a  m0          jsl $bb85fd            ; obj_palette_reload_players
b02e  m0          jsr $c5a0              ; player_start_blink
b031  m0          jsl $b8e15a            ; player_load_accel_y
b035  m0          jsl $b8e198            ; player_load_vel_y_cap
.fill b8:b039 b8:b039 $a4
.fill b8:b03a b8:b03a $72
b039  m0          ???                    ; not determinable: an instruction the steps do not give (the vel_y cap loader leaves Y = companion_block_ptr); the count leaves two bytes here; the test image holds LDY $72 here
b03b  m0          lda $00                ; frame_tick
b03d  m0          sta $0012,y
b040  m0          lda #imm               ; script
b043  m0          jsl $b9a009            ; script_start_player
.fill b8:b047 b8:b047 $a6
.fill b8:b048 b8:b048 $70
b047  m0          ???                    ; not determinable: an instruction the steps do not give (script_start_player returns X = current_object_ptr); the test image holds LDX $70 here
b049  m0          lda #imm               ; state
b04c  m0          sta $38,x
b04e  m0          ldx $04f9              ; the lead after the swap
b051  m0          lda $1939              ; fly_lead_vel_x
b054  m0          sta $2a,x
b056  m0          lda #imm
b059  m0          sta $2e,x              ; vel_y
b05b  m0          jsr $c73a              ; player_classify_level_zone
.fill b8:b05e b8:b05e $a6
.fill b8:b05f b8:b05f $70
b05e  m0          ???                    ; not determinable: an instruction the steps do not give (player_classify_level_zone returns X = current_object_ptr); the test image holds LDX $70 here
b060  m0          cmp #imm
b063  m0          bne $b06a
b065  m0          lda #imm
b068  m0          sta $2e,x
b06a  m0          lda $04c4              ; pad_assign_mode
b06d  m0          cmp #imm
b070  m0          bne $b083
b072  m0          lda #imm               ; state
b075  m0          sta $38,x
b077  m0          stz $64,x              ; motion_range_y
b079  m0          lda #imm               ; freeze mask
b07c  m0          ldy #imm               ; freeze timer
b07f  m0          jsl $bb85d0            ; obj_freeze_set
b083  m0          jmp $a09b              ; player_state_exit_short

; player_steer_to_point: N and Z of the decremented arrival counter on return.
.routine player_steer_to_point b8:b086 b8:b0a2 14 m0=14
.insn b8:b091 b8:b09c b8:b0a2
b086  m0          ldx $70
b088  m0          ldy #imm               ; arrival counter
b08b  m0          lda $1931              ; fly_target_x
b08e  m0          sec
b08f  m0          sbc $12,x
b091  m0          jsr $b0a3              ; player_signed_speed_for_distance
b094  m0          sta $2a,x              ; vel_x
b096  m0          lda $1935              ; fly_target_y
b099  m0          sec
b09a  m0          sbc $16,x
b09c  m0          jsr $b0a3
b09f  m0          sta $2e,x              ; vel_y
b0a1  m0          dey
b0a2  m0          rts

; player_signed_speed_for_distance: the flags of the subtraction on entry.
.routine player_signed_speed_for_distance b8:b0a3 b8:b0b2 8 m0=8
.routine player_signed_speed_zero b8:b0d1 b8:b0d2 2 m0=2
.insn b8:b0a5 b8:b0ab b8:b0d1
b0a3  m0          beq $b0d1
b0a5  m0          bpl $b0b3              ; player_speed_for_distance returns for it
b0a7  m0          eor #imm
b0aa  m0          inc a
b0ab  m0          jsr $b0b3
b0ae  m0          eor #imm
b0b1  m0          inc a
b0b2  m0          rts

; player_speed_for_distance: unsigned compares, four exits.
.routine player_speed_for_distance b8:b0b3 b8:b0d0 17 m0=17
.insn b8:b0bb b8:b0c2 b8:b0cc b8:b0d0
b0b3  m0          cmp #imm
b0b6  m0          bcc $b0bc
b0b8  m0          lda #imm               ; top speed
b0bb  m0          rts
b0bc  m0          cmp #imm
b0bf  m0          bcs $b0c3
b0c1  m0          xba                    ; the distance covered in one frame
b0c2  m0          rts
b0c3  m0          asl a
b0c4  m0          asl a
b0c5  m0          asl a
b0c6  m0          asl a
b0c7  m0          cmp #imm
b0ca  m0          bcc $b0cd
b0cc  m0          rts
b0cd  m0          lda #imm               ; floor speed
b0d0  m0          rts
b0d1  m0          dey                    ; distance 0: one more off the counter, A = 0
b0d2  m0          rts

; player_state_trail_hop
.routine player_state_trail_hop b8:b0d3 b8:b114 28 m0=28
.insn b8:b0fd b8:b112
b0d3  m0          jsr $f0e0              ; player_trail_follow
b0d6  m0          jsr $f1a2              ; player_trail_replay_action
b0d9  m0          jsl $b9a006            ; script_step
b0dd  m0          ldx $70
b0df  m0          dec $5c,x              ; motion_anchor_x: hop frames
b0e1  m0          beq $b100
b0e3  m0          lda $60,x              ; motion_range_x += motion_speed_x
b0e5  m0          clc
b0e6  m0          adc $62,x
b0e8  m0          sta $60,x
b0ea  m0          clc
b0eb  m0          adc $5e,x              ; motion_anchor_y += motion_range_x
b0ed  m0          sta $5e,x
b0ef  m0          and #imm
b0f2  m0          bpl $b0f7
b0f4  m0          ora #imm
b0f7  m0          xba
b0f8  m0          clc
b0f9  m0          adc $16,x              ; pos_y pixel word
b0fb  m0          sta $16,x
b0fd  m0          jmp $a075              ; player_state_exit
b100  m0          ldy $70
b102  m0          ldx $04f9              ; player_lead_ptr
b105  m0          jsr $ec88              ; obj_copy_attr_order_bits
b108  m0          lda #imm               ; state
b10b  m0          sta $0038,y            ; through Y, which still holds the current object
b10e  m0          jsl $bb85d3            ; obj_freeze_clear
b112  m0          jmp $a075              ; player_state_exit

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:b026 jsl b8:b0d3 jsr b8:b0d6 jsr b8:b105 jsr
