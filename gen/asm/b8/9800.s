; Bank $B8, page $9800: the player request handlers (carry start and end, the
; player reset, the lead launch, the fixed camera, the pair converge, the swap
; and carry with its ground walk, the command-list requests), the partner's
; carry cancel, and the end of the handler that begins on the page before.
.page b8:9800
.total 404
.modes m0=404
.inmode m0 b8:9801 b8:9bfd
.insn b8:9801 b8:9811 b8:9bfd
.insn b8:98f3 b8:9991 b8:9994 b8:99b2 b8:9a12 b8:9a2b b8:9ad7 b8:9b9c   ; call and return sites named by their callers

; End of the request handler of the page before: the partner is selected and
; A holds the trail step count.
.routine player_req_trail_tail b8:9801 b8:9811 6 m0=6
9801  m0  ldx #imm               ; trail script word
9804  m0  ldy #imm               ; trail attribute word
9807  m0  jsl $b8f028            ; player_trail_reset
980b  m0  lda #imm
980e  m0  trb $1927              ; player_partner_flags
9811  m0  rtl

; player_req_pick_up_partner: the lead takes the partner as its carried object.
.routine player_req_pick_up_partner b8:9812 b8:9859 25 m0=25
.insn b8:9859
9812  m0  lda #imm               ; lead state attribute bits
9815  m0  jsr $e24e              ; player_test_lead_state_attr
9818  m0  bne $9859
981a  m0  lda $186b              ; player_carried_ptr
981d  m0  bne $9859              ; something is carried already
981f  m0  lda $04fd              ; player_partner_ptr
9822  m0  sta $186b
9825  m0  stz $186d              ; player_carry_offset_x
9828  m0  stz $186f              ; player_carry_offset_y
982b  m0  lda #imm
982e  m0  sta $1871              ; player_carry_draw_offset
9831  m0  jsl $b89c4c            ; player_select_lead
9835  m0  lda #imm
9838  m0  sta $38,x              ; state
983a  m0  lda $0006,y            ; companion flags
983d  m0  and #imm
9840  m0  sta $0006,y
9843  m0  lda #imm               ; player action
9846  m0  jsl $b9a009            ; script_start_player
984a  m0  jsl $b89c3c            ; player_select_partner
984e  m0  stz $3a,x              ; class
9850  m0  lda #imm
9853  m0  sta $38,x              ; state
9855  m0  jsl $b8efe7            ; player_partner_carry_update
9859  m0  rtl

; player_req_launch_partner: the lead lets the partner go upwards.
.routine player_req_launch_partner b8:985a b8:98aa 29 m0=29
.insn b8:98aa
985a  m0  lda #imm               ; lead state attribute bits
985d  m0  jsr $e24e              ; player_test_lead_state_attr
9860  m0  bne $98aa
9862  m0  stz $186b              ; player_carried_ptr
9865  m0  jsl $b89c4c            ; player_select_lead
9869  m0  lda #imm
986c  m0  sta $38,x              ; state
986e  m0  lda #imm               ; player action
9871  m0  jsl $b9a009            ; script_start_player
9875  m0  jsl $b89c3c            ; player_select_partner
9879  m0  jsl $b8e1ef            ; player_load_vel_y_cap_fixed
987d  m0  jsl $b8e1e4            ; player_load_accel_y_fixed
9881  m0  stz $2a,x              ; vel_x
9883  m0  stz $30,x              ; target_vel_x
9885  m0  lda #imm
9888  m0  sta $2e,x              ; vel_y
988a  m0  lda #imm               ; choice: first value loaded, then the test of the partner against player2_object_ptr
988d  m0  cpx $0503              ; player2_object_ptr
9890  m0  beq $9895
9892  m0  lda #imm
9895  m0  clc                    ; choice: the carry cleared before the lead's record is loaded
9896  m0  ldy $04f9              ; player_lead_ptr
9899  m0  adc $0016,y            ; the lead's pos_y
989c  m0  sta $16,x
989e  m0  lda #imm
98a1  m0  sta $38,x              ; state
98a3  m0  lda #imm               ; player action
98a6  m0  jsl $b9a009            ; script_start_player
98aa  m0  rtl

; player_partner_cancel_carry: returns X = player_lead_ptr.
.routine player_partner_cancel_carry b8:98ab b8:98ec 26 m0=26
.insn b8:98c4 b8:98ec
98ab  m0  ldx $04fd              ; player_partner_ptr
98ae  m0  cpx $186b              ; player_carried_ptr
98b1  m0  beq $98c5
98b3  m0  lda $38,x              ; state
98b5  m0  asl a
98b6  m0  asl a
98b7  m0  tax
98b8  m0  lda $b8a193,x          ; state attribute word
98bc  m0  and #imm
98bf  m0  bne $98c5
98c1  m0  ldx $04f9              ; player_lead_ptr
98c4  m0  rts
98c5  m0  stz $186b
98c8  m0  ldx $04fd
98cb  m0  lda #imm
98ce  m0  sta $38,x              ; state
98d0  m0  lda #imm               ; draw-order bits
98d3  m0  jsr $829f              ; obj_merge_draw_order_bits
98d6  m0  lda #imm               ; steps
98d9  m0  ldx #imm
98dc  m0  ldy #imm
98df  m0  jsl $b8f028            ; player_trail_reset
98e3  m0  ldx $04f9
98e6  m0  lda #imm               ; draw-order bits
98e9  m0  jsr $829f              ; obj_merge_draw_order_bits
98ec  m0  rts

; player_req_reset_player: $17CC names the player, $17CA its anchor word.
.routine player_req_reset_player b8:98ed b8:995e 42 m0=42
.insn b8:98ed b8:993d b8:995e
98ed  m0  jsr $98ab              ; player_partner_cancel_carry
98f0  m0  ldx $17cc
98f3  m0  jsl $b89c37            ; player_select_by_x
98f7  m0  jsl $b89c01            ; player_release_carried
98fb  m0  stz $04aa
98fe  m0  stz $04ae
9901  m0  ldx $70                ; current_object_ptr
9903  m0  lda $17ca
9906  m0  sta $5c,x              ; motion_anchor_x
9908  m0  lda #imm               ; player action
990b  m0  jsl $b9a009            ; script_start_player
990f  m0  ldx $70
9911  m0  cpx $04f9              ; player_lead_ptr
9914  m0  beq $993e
9916  m0  lda #imm
9919  m0  sta $38,x              ; state
991b  m0  lda $3a,x              ; class
991d  m0  and #imm
9920  m0  beq $993d
9922  m0  jsl $b89c4c            ; player_select_lead
9926  m0  lda #imm
9929  m0  sta $38,x              ; state
992b  m0  lda #imm               ; player action
992e  m0  jsl $b9a009            ; script_start_player
.fill b8:9932 b8:9932 $a6
.fill b8:9933 b8:9933 $70
9932  m0  ???                    ; not determinable: an instruction the steps do not give (script_start_player returns X = current_object_ptr); the count leaves two bytes here; the test image holds LDX $70 here
9934  m0  stz $1929              ; player_glide_step
9937  m0  lda #imm
993a  m0  sta $192b              ; player_glide_steps
993d  m0  rtl
993e  m0  lda #imm
9941  m0  sta $38,x              ; state
9943  m0  lda $05af              ; state_flags
9946  m0  and #imm
9949  m0  beq $995e
994b  m0  jsl $b89c3c            ; player_select_partner
994f  m0  lda $38,x
9951  m0  cmp #imm
9954  m0  beq $995e
9956  m0  lda #imm
9959  m0  sta $3a,x              ; class
995b  m0  jsr $b946              ; player_restart_on_trail
995e  m0  rtl

; player_req_launch_lead: $17CA is the anchor word.
.routine player_req_launch_lead b8:995f b8:9994 21 m0=21
995f  m0  jsl $b89c4c            ; player_select_lead
9963  m0  jsl $b89c01            ; player_release_carried
9967  m0  ldx $70
9969  m0  lda #imm
996c  m0  sta $38,x              ; state
996e  m0  lda #imm               ; player action
9971  m0  jsl $b9a009            ; script_start_player
9975  m0  ldx $70
9977  m0  ldy #imm               ; parameter offset
997a  m0  lda [$6a],y
997c  m0  sta $2e,x              ; vel_y
997e  m0  stz $2a,x              ; vel_x
9980  m0  stz $30,x              ; target_vel_x
9982  m0  lda #imm
9985  m0  sta $5c,x              ; motion_anchor_x
9987  m0  lda $17ca
998a  m0  sta $5e,x              ; motion_anchor_y
998c  m0  stz $5a,x              ; motion type and phase
998e  m0  lda #imm
9991  m0  jsr $c5c7              ; player_extend_class_timer
9994  m0  rtl

; player_req_lead_fixed_camera
.routine player_req_lead_fixed_camera b8:9995 b8:99b2 10 m0=10
9995  m0  jsl $b89c4c            ; player_select_lead
9999  m0  lda #imm               ; player action
999c  m0  jsl $b9a009            ; script_start_player
99a0  m0  lda #imm
99a3  m0  sta $04a6              ; camera offset, one facing
99a6  m0  sta $04a8              ; the other facing
99a9  m0  stz $04aa
99ac  m0  lda #imm
99af  m0  tsb $1957              ; player_lead_flags
99b2  m0  rtl

; player_req_pair_converge
.routine player_req_pair_converge b8:99b3 b8:9a12 33 m0=33
.insn b8:99d2 b8:99f2
99b3  m0  lda #imm
99b6  m0  bit $05b1              ; state_flags_2
99b9  m0  bne $9a12
99bb  m0  ldx $04fd              ; player_partner_ptr
99be  m0  lda $16,x              ; pos_y
99c0  m0  cmp $050f              ; area_level_y
99c3  m0  bcc $9a12
99c5  m0  lda #imm
99c8  m0  sta $1929              ; player_glide_step
99cb  m0  jsl $b89c4c            ; player_select_lead
99cf  m0  ldy $04fd
99d2  m0  jsr $9a13              ; player_aim_velocity_at
99d5  m0  lda $12,x
99d7  m0  sta $1931              ; player_goal_x
99da  m0  lda $16,x
99dc  m0  sta $1935              ; player_goal_y
99df  m0  lda #imm
99e2  m0  sta $38,x              ; state
99e4  m0  lda #imm               ; player action
99e7  m0  jsl $b9a009            ; script_start_player
99eb  m0  jsl $b89c3c            ; player_select_partner
99ef  m0  ldy $04f9
99f2  m0  jsr $9a13              ; player_aim_velocity_at
99f5  m0  lda #imm
99f8  m0  sta $38,x              ; state
99fa  m0  lda #imm               ; player action
99fd  m0  jsl $b9a009            ; script_start_player
9a01  m0  lda #imm               ; sound effect
9a04  m0  jsl $b28018            ; snd_send_effect
9a08  m0  lda #imm               ; freeze mask
9a0b  m0  ldy #imm               ; frames
9a0e  m0  jsl $bb85d0            ; obj_freeze_set
9a12  m0  rtl

; player_aim_velocity_at: X moves towards Y, 32 frames for the distance.
.routine player_aim_velocity_at b8:9a13 b8:9a2b 16 m0=16
9a13  m0  lda $0012,y
9a16  m0  sec
9a17  m0  sbc $12,x
9a19  m0  asl a
9a1a  m0  asl a
9a1b  m0  asl a
9a1c  m0  sta $2a,x              ; vel_x
9a1e  m0  stz $30,x              ; target_vel_x
9a20  m0  lda $0016,y
9a23  m0  sec
9a24  m0  sbc $16,x
9a26  m0  asl a
9a27  m0  asl a
9a28  m0  asl a
9a29  m0  sta $2e,x              ; vel_y
9a2b  m0  rts

; player_req_swap_and_carry
.routine player_req_swap_and_carry b8:9a2c b8:9b7a 138 m0=138
.insn b8:9a4e b8:9a74 b8:9a8d b8:9a64 b8:9aa3 b8:9b7a
9a2c  m0  ldx $04f9              ; player_lead_ptr
9a2f  m0  ldy $04fd              ; player_partner_ptr
9a32  m0  lda $12,x
9a34  m0  sta $88
9a36  m0  lda $16,x
9a38  m0  sta $8a
9a3a  m0  cpy $0503              ; player2_object_ptr
9a3d  m0  beq $9a65
9a3f  m0  lda $0012,y            ; choice: the compare before the first value, kept over the load by the carry
9a42  m0  cmp $12,x
9a44  m0  lda #imm               ; partner at or right of the lead
9a47  m0  bcs $9a4c
9a49  m0  lda #imm
9a4c  m0  sta $5e                ; step count
9a4e  m0  jsr $9b7b              ; player_walk_ground_steps
9a51  m0  bcs $9a64
9a53  m0  ldx $04f9
9a56  m0  lda $16,x
9a58  m0  sec
9a59  m0  sbc $8a
9a5b  m0  clc
9a5c  m0  adc #imm
9a5f  m0  cmp #imm
9a62  m0  bcc $9aac
9a64  m0  rtl
9a65  m0  lda $0012,y            ; choice: the same order as above
9a68  m0  cmp $12,x
9a6a  m0  lda #imm
9a6d  m0  bcs $9a72
9a6f  m0  lda #imm
9a72  m0  sta $5e
9a74  m0  jsr $9b7b              ; player_walk_ground_steps
9a77  m0  bcs $9aa3
9a79  m0  lda $88
9a7b  m0  sta $3a
9a7d  m0  lda $8a
9a7f  m0  sta $3c
9a81  m0  lda #imm
9a84  m0  bit $60                ; choice: bit 15 of the first step tested with BIT
9a86  m0  bpl $9a8b
9a88  m0  lda #imm
9a8b  m0  sta $5e
9a8d  m0  jsr $9b7b              ; player_walk_ground_steps
9a90  m0  bcs $9aa3
9a92  m0  ldx $04f9
9a95  m0  lda $16,x
9a97  m0  sec
9a98  m0  sbc $3c
9a9a  m0  clc
9a9b  m0  adc #imm
9a9e  m0  cmp #imm
9aa1  m0  bcc $9aa4
9aa3  m0  rtl
9aa4  m0  lda $3a                ; back to the first end point
9aa6  m0  sta $88
9aa8  m0  lda $3c
9aaa  m0  sta $8a
9aac  m0  ldx $04fd              ; the partner
9aaf  m0  lda $88
9ab1  m0  sta $12,x
9ab3  m0  sta $1933
9ab6  m0  lda $8a
9ab8  m0  sta $16,x
9aba  m0  sta $1937
9abd  m0  stz $26,x              ; attr2
9abf  m0  ldx $04f9              ; the lead
9ac2  m0  lda $12,x
9ac4  m0  sta $1931              ; player_goal_x
9ac7  m0  lda $16,x
9ac9  m0  sta $1935              ; player_goal_y
9acc  m0  stz $26,x              ; attr2
9ace  m0  stz $14,x              ; field_14 and the fraction of pos_y
9ad0  m0  ldy $04fb              ; player_lead_block_ptr
9ad3  m0  lda $0016,y            ; class_timer
9ad6  m0  pha
9ad7  m0  jsl $b89c5c            ; player_swap_lead
9adb  m0  pla
9adc  m0  ldy $04fb
9adf  m0  sta $0016,y
9ae2  m0  ldx $04f9              ; the new lead
9ae5  m0  ldy $04fd              ; the new partner
9ae8  m0  lda $0012,y
9aeb  m0  sec
9aec  m0  sbc $12,x
9aee  m0  lsr a
9aef  m0  eor $1e,x              ; attr
9af1  m0  and #imm
9af4  m0  eor $1e,x
9af6  m0  sta $1e,x
9af8  m0  lda $0018,y
9afb  m0  sta $18,x
9afd  m0  lda $001a,y
9b00  m0  sta $1a,x
9b02  m0  lda $1931
9b05  m0  sec
9b06  m0  sbc $1933
9b09  m0  bit $1e,x              ; flip into V
9b0b  m0  bvc $9b11
9b0d  m0  eor #imm
9b10  m0  inc a
9b11  m0  sta $186d              ; player_carry_offset_x
9b14  m0  lda $1935
9b17  m0  sec
9b18  m0  sbc $1937
9b1b  m0  sta $186f              ; player_carry_offset_y
9b1e  m0  lda #imm
9b21  m0  sta $1871              ; player_carry_draw_offset
9b24  m0  lda $04fd
9b27  m0  sta $186b              ; player_carried_ptr
9b2a  m0  jsl $b89c3c            ; player_select_partner
9b2e  m0  lda #imm
9b31  m0  sta $38,x              ; state
9b33  m0  lda #imm
9b36  m0  cpx $0503              ; player2_object_ptr
9b39  m0  bne $9b3e
9b3b  m0  lda #imm
9b3e  m0  sta $5a,x              ; motion type and phase
9b40  m0  stz $2a,x
9b42  m0  stz $30,x
9b44  m0  stz $2e,x
9b46  m0  lda #imm               ; player action
9b49  m0  jsl $b9a009            ; script_start_player
9b4d  m0  jsl $b89c4c            ; player_select_lead
9b51  m0  lda #imm
9b54  m0  sta $38,x              ; state
9b56  m0  stz $5a,x
9b58  m0  stz $2a,x
9b5a  m0  stz $30,x
9b5c  m0  stz $2e,x
9b5e  m0  lda #imm               ; player action
9b61  m0  jsl $b9a009            ; script_start_player
9b65  m0  jsl $bb85fd            ; obj_palette_reload_players
9b69  m0  lda #imm               ; sound effect
9b6c  m0  jsl $b28018            ; snd_send_effect
9b70  m0  lda #imm               ; freeze mask
9b73  m0  ldy #imm               ; frames
9b76  m0  jsl $bb85d0            ; obj_freeze_set
9b7a  m0  rtl

; player_walk_ground_steps: DP $5E steps from DP $88/$8A; carry set on a
; step without ground or out of the height window.
.routine player_walk_ground_steps b8:9b7b b8:9bc2 36 m0=36
.insn b8:9bc0 b8:9bc2
9b7b  m0  lda $5e
9b7d  m0  bpl $9b8c
9b7f  m0  eor #imm
9b82  m0  inc a
9b83  m0  sta $5e
9b85  m0  lda #imm               ; step to the negative side
9b88  m0  sta $60                ; choice: each arm stores its own step
9b8a  m0  bra $9b91
9b8c  m0  lda #imm
9b8f  m0  sta $60
9b91  m0  lda $8a
9b93  m0  sta $1c                ; probe Y
9b95  m0  lda $88
9b97  m0  clc
9b98  m0  adc $60
9b9a  m0  sta $88
9b9c  m0  jsl $b8c94f            ; player_probe_ground_at
9ba0  m0  cmp #imm
9ba3  m0  bmi $9bc1
9ba5  m0  eor #imm
9ba8  m0  sec
9ba9  m0  adc #imm
9bac  m0  tay                    ; the new Y
9bad  m0  sec
9bae  m0  sbc $8a
9bb0  m0  clc
9bb1  m0  adc #imm
9bb4  m0  cmp #imm
9bb7  m0  bcs $9bc1
9bb9  m0  sty $8a
9bbb  m0  dec $5e
9bbd  m0  bne $9b91
9bbf  m0  clc
9bc0  m0  rts
9bc1  m0  sec
9bc2  m0  rts

; player_req_area_command_list
.routine player_req_area_command_list b8:9bc3 b8:9be9 15 m0=15
.insn b8:9bcb b8:9be5 b8:9be9
9bc3  m0  lda $05b1              ; state_flags_2
9bc6  m0  and #imm
9bc9  m0  bne $9be6
9bcb  m0  jsr $98ab              ; player_partner_cancel_carry
9bce  m0  jsl $b89c01            ; player_release_carried
9bd2  m0  jsl $b89c4c            ; player_select_lead
9bd6  m0  lda #imm
9bd9  m0  sta $38,x              ; state
9bdb  m0  lda $05b9              ; the area number
9bde  m0  sec
9bdf  m0  sbc #imm
9be2  m0  jsr $f39b              ; player_run_command_list
9be5  m0  rtl
9be6  m0  jsr $83e9              ; player_pair_set_states
9be9  m0  rtl

; player_req_param_command_list: returns through the RTL at $9C00.
.routine player_req_param_command_list b8:9bea b8:9bff 7 m0=7
.insn b8:9bea b8:9bfd
9bea  m0  jsr $98ab              ; player_partner_cancel_carry
9bed  m0  jsl $b89c01            ; player_release_carried
9bf1  m0  jsl $b89c4c            ; player_select_lead
9bf5  m0  lda #imm
9bf8  m0  sta $38,x              ; state
9bfa  m0  lda $17ca              ; command list
9bfd  m0  jsr $f39b              ; player_run_command_list

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:9807 jsl b8:980e trb b8:9811 rtl b8:9815 jsr b8:9855 jsl b8:985d jsr b8:9879 jsl b8:987d jsl
.insn b8:98d3 jsr b8:98df jsl b8:98e9 jsr b8:9be2 jsr b8:9be6 jsr b8:9bfd jsr
