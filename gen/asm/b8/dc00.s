; Bank $B8, page $DC00: the ground check of the action on a target, the
; second hold-bit update, the two-way state choices, the partner carry
; request and its test, halts on a press and the gates of the action state
; pick, the linked speed steps, the speed word and its two users, gravity
; loads, the launch on a press, pick-up or act, the counted spawn and the
; press consumer that goes on into the next page.
.page b8:dc00
.total 417
.modes m0=417
.inmode m0 b8:dc00 b8:de73
.inmode m0 b8:de93 b8:dffe

; The ground check: walks towards the target in steps of DP $40, probing
; the map at each step.
.routine player_target_ground_check b8:dc00 b8:dc58 42 m0=42
.insn b8:dc14 b8:dc16 b8:dc33 b8:dc3a b8:dc56
dc00  m0  sta $2e                ; probe X
dc02  m0  lda $16,x              ; pos_y
dc04  m0  sec
dc05  m0  sbc #imm
dc08  m0  sta $30                ; probe Y
dc0a  m0  lda $18,x              ; field_18
dc0c  m0  sta $32                ; previous height
dc0e  m0  sec
dc0f  m0  sbc #imm
dc12  m0  sta $34                ; height limit
dc14  m0  dec $3e                ; steps left
dc16  m0  bmi $dbcb              ; passed: player_target_action_start
dc18  m0  beq $dc23
dc1a  m0  lda $2e
dc1c  m0  clc
dc1d  m0  adc $40
dc1f  m0  sta $2e
dc21  m0  bra $dc2d
dc23  m0  ldy $1879              ; player_target_object
dc26  m0  lda $0012,y
dc29  m0  sec
dc2a  m0  sbc #imm
dc2d  m0  sta $1a
dc2f  m0  lda $30
dc31  m0  sta $1c
dc33  m0  jsl $b7c766            ; bg_probe_map
dc37  m0  cmp #imm
dc3a  m0  bmi $dbcb
dc3c  m0  eor #imm
dc3f  m0  adc #imm
dc42  m0  cmp $34
dc44  m0  bcc $dc55
dc46  m0  tay                    ; choice: the new height waits in Y while the previous one is loaded
dc47  m0  lda $32
dc49  m0  sty $32
dc4b  m0  sec
dc4c  m0  sbc $32
dc4e  m0  bcc $dc56
dc50  m0  cmp #imm
dc53  m0  bcc $dc14
dc55  m0  rts                    ; refused
dc56  m0  brl $dbcb

.routine player_update_hold_bits_b b8:dc59 b8:dc76 12 m0=12
dc59  m0  ldy $72                ; companion_block_ptr
dc5b  m0  lda $0004,y            ; pad_held
dc5e  m0  and #imm
dc61  m0  beq $dc6d
dc63  m0  lda $0006,y            ; flags
dc66  m0  ora #imm
dc69  m0  sta $0006,y
dc6c  m0  rts
dc6d  m0  lda $0006,y
dc70  m0  and #imm
dc73  m0  sta $0006,y
dc76  m0  rts

.routine player_clear_flags_and_target b8:dc77 b8:dc88 7 m0=7
dc77  m0  ldy $72
dc79  m0  lda $0006,y
dc7c  m0  and #imm
dc7f  m0  sta $0006,y
dc82  m0  stz $1879              ; player_target_object
dc85  m0  stz $187b              ; player_still_count
dc88  m0  rts

.routine player_act_state_by_contact b8:dc89 b8:dcba 20 m0=20
.insn b8:dca9 b8:dcb6
dc89  m0  ldx $70                ; current_object_ptr
dc8b  m0  lda $4a,x              ; script_flags
dc8d  m0  and #imm
dc90  m0  bne $dcad
dc92  m0  lda $04e0              ; player_pad_held
dc95  m0  and #imm
dc98  m0  beq $dcae
dc9a  m0  lda $28,x              ; contact
dc9c  m0  and #imm
dc9f  m0  beq $dcae
dca1  m0  lda #imm               ; state
dca4  m0  sta $38,x
dca6  m0  lda #imm
dca9  m0  jsl $b9a009            ; script_start_player
dcad  m0  rts
dcae  m0  lda #imm
dcb1  m0  sta $38,x
dcb3  m0  lda #imm
dcb6  m0  jsl $b9a009
dcba  m0  rts

.routine player_act_state_by_contact_mounted b8:dcbb b8:dcec 20 m0=20
.insn b8:dcdb b8:dce8
dcbb  m0  ldx $70
dcbd  m0  lda $4a,x
dcbf  m0  and #imm
dcc2  m0  bne $dcdf
dcc4  m0  lda $04e0
dcc7  m0  and #imm
dcca  m0  beq $dce0
dccc  m0  lda $28,x
dcce  m0  and #imm
dcd1  m0  beq $dce0
dcd3  m0  lda #imm
dcd6  m0  sta $38,x
dcd8  m0  lda #imm
dcdb  m0  jsl $b9a015            ; script_start_player_mount
dcdf  m0  rts
dce0  m0  lda #imm
dce3  m0  sta $38,x
dce5  m0  lda #imm
dce8  m0  jsl $b9a015
dcec  m0  rts

.routine player_request_partner_carry b8:dced b8:dd1f 20 m0=20
.insn b8:dd03 b8:dd13 b8:dd1b
dced  m0  lda $04e2              ; player_pad_pressed
dcf0  m0  and #imm
dcf3  m0  bne $dcf6              ; choice: the refusals share an RTS inside the routine (only that puts the call at $DD03)
dcf5  m0  rts
dcf6  m0  lda $186b              ; player_carried_ptr
dcf9  m0  beq $dd08
dcfb  m0  cmp $04fd              ; player_partner_ptr
dcfe  m0  bne $dcf5
dd00  m0  lda #imm               ; request number
dd03  m0  jsl $b882b6            ; player_post_request
dd07  m0  rts
dd08  m0  ldy $04fd              ; choice: the partner's record is reached as absolute indexed by Y (LDX with an absolute,X load would also put the call at $DD13)
dd0b  m0  lda $0038,y            ; partner state
dd0e  m0  cmp #imm
dd11  m0  bne $dcf5
dd13  m0  jsr $dd20              ; player_can_carry_partner
dd16  m0  bcs $dcf5
dd18  m0  lda #imm
dd1b  m0  jsl $b882b6
dd1f  m0  rts

.routine player_can_carry_partner b8:dd20 b8:dd30 9 m0=9
dd20  m0  lda $05af              ; state_flags
dd23  m0  and #imm
dd26  m0  beq $dd2f
dd28  m0  lda $186b
dd2b  m0  bne $dd2f
dd2d  m0  clc
dd2e  m0  rts
dd2f  m0  sec
dd30  m0  rts

.routine player_act_halt_on_press b8:dd31 b8:dd4f 13 m0=13
.insn b8:dd4b
dd31  m0  lda $04e2
dd34  m0  and #imm
dd37  m0  beq $dd4f
dd39  m0  ldx $70
dd3b  m0  stz $30,x              ; target_vel_x
dd3d  m0  stz $2a,x              ; vel_x
dd3f  m0  stz $34,x              ; target_vel_y
dd41  m0  stz $2e,x              ; vel_y
dd43  m0  lda #imm
dd46  m0  sta $38,x
dd48  m0  lda #imm
dd4b  m0  jsl $b9a015
dd4f  m0  rts

; Gates of the action state pick; A = the pad word of the table.
.routine player_gate_not_r_mounted b8:dd50 b8:dd6c 12 m0=12
.insn b8:dd6a
dd50  m0  bit #$0010             ; R
dd53  m0  bne $dd6c
dd55  m0  lda $7e                ; player_mount_kind
dd57  m0  cmp #imm
dd5a  m0  bne $dd6c
dd5c  m0  lda $04e2
dd5f  m0  and #imm
dd62  m0  beq $dd6c
dd64  m0  lda $04e0
dd67  m0  and #imm
dd6a  m0  beq $ddb1              ; player_pick_action_state
dd6c  m0  rts

.routine player_gate_not_a_mounted b8:dd6d b8:dd81 9 m0=9
.insn b8:dd7f
dd6d  m0  bit #$0080             ; A
dd70  m0  bne $dd81
dd72  m0  lda $7e
dd74  m0  cmp #imm
dd77  m0  bne $dd81
dd79  m0  lda $04e2
dd7c  m0  and #imm
dd7f  m0  bne $ddb1
dd81  m0  rts

.routine player_gate_not_r_contact b8:dd82 b8:dda2 14 m0=14
.insn b8:dd96 b8:dd9e b8:dda0
dd82  m0  bit #$0010
dd85  m0  bne $dda2
dd87  m0  lda $04e2
dd8a  m0  and #imm
dd8d  m0  beq $dda2
dd8f  m0  ldx $70
dd91  m0  lda $28,x              ; contact
dd93  m0  and #imm
dd96  m0  beq $ddb1
dd98  m0  lda $04e0
dd9b  m0  and #imm
dd9e  m0  bne $de05              ; horizontal halt
dda0  m0  beq $ddb1
dda2  m0  rts

.routine player_gate_not_a b8:dda3 b8:ddb0 6 m0=6
.insn b8:ddae
dda3  m0  bit #$0080
dda6  m0  bne $ddb0
dda8  m0  lda $04e2
ddab  m0  and #imm
ddae  m0  bne $ddb1
ddb0  m0  rts

.routine player_pick_action_state b8:ddb1 b8:ddfb 30 m0=30
.insn b8:ddda b8:dddf b8:ddf0
ddb1  m0  ldx $70
ddb3  m0  lda $4a,x
ddb5  m0  and #imm
ddb8  m0  bne $ddf5              ; choice: the blocked case sets its flag at the end of the routine (only that places the calls at $DDDA-$DDF0)
ddba  m0  lda $28,x
ddbc  m0  and #imm
ddbf  m0  beq $dde2
ddc1  m0  ldy $72
ddc3  m0  lda $0000,y            ; companion_block.action
ddc6  m0  cmp #imm
ddc9  m0  beq $dddf
ddcb  m0  lda $16,x              ; pos_y
ddcd  m0  cmp $050f              ; area_level_y
ddd0  m0  bcs $dde2
ddd2  m0  lda #imm
ddd5  m0  sta $38,x
ddd7  m0  lda #imm
ddda  m0  jsl $b9a015
ddde  m0  rts
dddf  m0  jsr $9071              ; player_load_launch_vel_y
dde2  m0  stz $04aa
dde5  m0  stz $04ae
dde8  m0  lda #imm
ddeb  m0  sta $38,x
dded  m0  lda #imm
ddf0  m0  jsl $b9a015
ddf4  m0  rts
ddf5  m0  lda #imm
ddf8  m0  tsb $1957              ; player_lead_flags
ddfb  m0  rts

.routine player_gate_press_halt b8:ddfc b8:de04 4 m0=4
.insn b8:de02
ddfc  m0  lda $04e2
ddff  m0  and #imm
de02  m0  bne $de05
de04  m0  rts

.routine player_halt_horizontal b8:de05 b8:de1e 11 m0=11
.insn b8:de1a
de05  m0  ldx $70
de07  m0  lda $4a,x
de09  m0  and #imm
de0c  m0  bne $de1e
de0e  m0  stz $30,x
de10  m0  stz $2a,x
de12  m0  lda #imm
de15  m0  sta $38,x
de17  m0  lda #imm
de1a  m0  jsl $b9a015
de1e  m0  rts

.routine player_step_linked_speeds b8:de1f b8:de35 9 m0=9
.insn b8:de27 b8:de32
de1f  m0  lda $04e0
de22  m0  and #imm
de25  m0  bne $de2a
de27  m0  jsr $de36              ; player_step_linked_speed_x
de2a  m0  lda $04e0
de2d  m0  and #imm
de30  m0  bne $de35
de32  m0  jsr $de55              ; player_step_linked_speed_y
de35  m0  rts

.routine player_step_linked_speed_x b8:de36 b8:de54 14 m0=14
de36  m0  lda $18e9
de39  m0  dec a                  ; choice: the value 1 is tested by a decrement to zero
de3a  m0  beq $de54
de3c  m0  ldx $70
de3e  m0  ldy $5c,x              ; linked record
de40  m0  lda $0062,y            ; motion_speed_x
de43  m0  inc a
de44  m0  cmp #imm               ; L1
de47  m0  bcc $de51
de49  m0  lda #imm               ; L2
de4c  m0  cmp $0062,y
de4f  m0  bcc $de54
de51  m0  sta $0062,y
de54  m0  rts

.routine player_step_linked_speed_y b8:de55 b8:de73 14 m0=14
de55  m0  lda $18e9
de58  m0  dec a
de59  m0  beq $de73
de5b  m0  ldx $70
de5d  m0  ldy $5c,x
de5f  m0  lda $0066,y            ; motion_speed_y
de62  m0  inc a
de63  m0  cmp #imm
de66  m0  bcc $de70
de68  m0  lda #imm
de6b  m0  cmp $0066,y
de6e  m0  bcc $de73
de70  m0  sta $0066,y
de73  m0  rts

.routine player_act_speed_word_reversed b8:de93 b8:de9e 6 m0=6
.insn b8:de93 b8:de96
de93  m0  jsr $dea7              ; player_pick_speed_word
de96  m0  ldx $70                ; choice: X is loaded before the complement step (after it would fill the same bytes)
de98  m0  eor #imm
de9b  m0  inc a
de9c  m0  sta $30,x              ; target_vel_x
de9e  m0  rts

.routine player_act_speed_word b8:de9f b8:dea6 4 m0=4
.insn b8:dea2
de9f  m0  jsr $dea7
dea2  m0  ldx $70
dea4  m0  sta $30,x
dea6  m0  rts

.routine player_pick_speed_word b8:dea7 b8:dec5 15 m0=15
dea7  m0  ldy #imm
deaa  m0  lda $186b
dead  m0  ora $7c                ; player_mount_ptr
deaf  m0  beq $deb4
deb1  m0  ldy #imm
deb4  m0  ldx $72
deb6  m0  lda $06,x              ; flags
deb8  m0  and #imm
debb  m0  beq $dec3
debd  m0  tya
debe  m0  clc
debf  m0  adc #imm
dec2  m0  tay
dec3  m0  lda [$6a],y
dec5  m0  rts

.routine player_act_gravity_b b8:dec6 b8:dece 3 m0=3
.routine player_act_gravity_c b8:decf b8:ded7 3 m0=3
.insn b8:dec6 b8:deca b8:decf b8:ded3
dec6  m0  jsl $b8e1be            ; player_load_vel_y_cap_b
deca  m0  jsl $b8e15a            ; player_load_accel_y
dece  m0  rts
decf  m0  jsl $b8e198            ; player_load_vel_y_cap
ded3  m0  jsl $b8e179            ; player_load_accel_y_b
ded7  m0  rts

; player_launch_on_press: the rate sum takes the carry as it stands.
.routine player_launch_on_press b8:ded8 b8:df1f 31 m0=31
.insn b8:df1b
ded8  m0  lda $04e2
dedb  m0  and #imm
dede  m0  beq $df1f
dee0  m0  ldy #imm               ; offset with a mount
dee3  m0  lda $7c
dee5  m0  bne $deea
dee7  m0  ldy #imm
deea  m0  lda $04e0
deed  m0  and #imm
def0  m0  beq $defb              ; choice: without the held bits the zero of the test is what DP $1A receives
def2  m0  tya
def3  m0  clc
def4  m0  adc #imm
def7  m0  tay
def8  m0  lda #imm
defb  m0  sta $1a
defd  m0  ldx $70
deff  m0  lda [$6a],y
df01  m0  sta $2e,x              ; vel_y
df03  m0  lda $4a,x
df05  m0  and #imm
df08  m0  bne $df18
df0a  m0  lda #imm
df0d  m0  ldy $f8
df0f  m0  beq $df14
df11  m0  lda #imm
df14  m0  adc $1a
df16  m0  sta $44,x              ; script_rate
df18  m0  lda #imm               ; sound
df1b  m0  jsl $b28012            ; snd_queue_effect
df1f  m0  rts

.routine player_act_pick_up_or_act b8:df20 b8:df5d 24 m0=24
.insn b8:df20 b8:df30 b8:df51
df20  m0  jsr $da4f              ; player_update_hold_bits
df23  m0  lda $0777
df26  m0  and #imm
df29  m0  beq $df34
df2b  m0  lda $186b
df2e  m0  bne $df33
df30  m0  jsr $db0f              ; player_try_take_low
df33  m0  rts
df34  m0  lda $04e2
df37  m0  and #imm
df3a  m0  beq $df33
df3c  m0  lda $186b
df3f  m0  bne $df33
df41  m0  ldy $72
df43  m0  lda $0000,y            ; companion_block.action
df46  m0  cmp #imm
df49  m0  beq $df56
df4b  m0  ldx $0070              ; choice: X is loaded in absolute form to place the call at $DF51 (an absolute LDY at $DF41, or a BRA after the take at $DF33 with a direct-page LDX here, fit the count too)
df4e  m0  lda #imm
df51  m0  jsl $b9a015
df55  m0  rts
df56  m0  lda #imm
df59  m0  tsb $1957
df5c  m0  bra $df55              ; choice: the flag path leaves through the RTS above (only that fills $DF56-$DF5D)

.routine player_act_state_by_height b8:df5e b8:df8f 20 m0=20
.insn b8:df7e b8:df8b
df5e  m0  ldx $70
df60  m0  lda $4a,x
df62  m0  and #imm
df65  m0  bne $df82
df67  m0  lda $04e0
df6a  m0  and #imm
df6d  m0  beq $df83
df6f  m0  lda $1a,x              ; field_1a
df71  m0  cmp #imm
df74  m0  bcs $df83
df76  m0  lda #imm
df79  m0  sta $38,x
df7b  m0  lda #imm
df7e  m0  jsl $b9a015
df82  m0  rts
df83  m0  lda #imm
df86  m0  sta $38,x
df88  m0  lda #imm
df8b  m0  jsl $b9a015
df8f  m0  rts

.routine player_spawn_counted_object b8:df90 b8:dff4 40 m0=40
.insn b8:df90 b8:dfb9 b8:dfc4 b8:dff0
df90  m0  jsr $da4f
df93  m0  lda $04e2
df96  m0  and #imm
df99  m0  bne $df9c              ; choice: the refusals share an RTS near the top (only that puts the spawn call at $DFB9)
df9b  m0  rts
df9c  m0  lda $00                ; frame_tick
df9e  m0  sec
df9f  m0  sbc $1893              ; player_spawn_stamp
dfa2  m0  sta $1a
dfa4  m0  cmp #imm
dfa7  m0  bcc $df9b
dfa9  m0  lda $00
dfab  m0  sta $1893
dfae  m0  lda $1897              ; player_spawn_count
dfb1  m0  cmp #imm
dfb4  m0  bcs $df9b
dfb6  m0  ldy #imm               ; object kind
dfb9  m0  jsl $bb8585            ; obj_spawn
dfbd  m0  bcs $df9b
dfbf  m0  inc $1897
dfc2  m0  ldx $76                ; slot_ptr
dfc4  m0  jsl $b9e021            ; motion_place_near_lead
dfc8  m0  ldx $70
dfca  m0  lda #imm
dfcd  m0  bit $1e,x              ; attr bit 14
dfcf  m0  bvc $dfd4
dfd1  m0  lda #imm
dfd4  m0  ldx $76                ; choice: the new object is reached through X for both stores (only that fills $DFC8-$DFEC)
dfd6  m0  sta $2a,x              ; vel_x
dfd8  m0  lda $04e0
dfdb  m0  and #imm
dfde  m0  beq $dfed
dfe0  m0  ldy #imm
dfe3  m0  bit #$0800             ; Up
dfe6  m0  bne $dfeb
dfe8  m0  ldy #imm
dfeb  m0  sty $62,x              ; motion_speed_x
dfed  m0  lda #imm               ; sound
dff0  m0  jsl $b28012
dff4  m0  rts

; Consumes the press, then goes on in the next page.
.routine player_act_consume_press b8:dff5 b8:e000 5 m0=5
.insn b8:dffe
dff5  m0  lda $04e2
dff8  m0  and #imm
dffb  m0  bne $dffe
dffd  m0  rts
dffe  m0  trb $04e2              ; player_pad_pressed

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:dec6 jsl
