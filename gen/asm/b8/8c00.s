; Bank $B8, page $8C00: the rest of the launch finish, the lead's mount form,
; the aimed velocity with its signed multiply, and the request handlers that
; place, pin, attach, resume and launch the lead.
.page b8:8c00
.total 387
.modes m0=387
.inmode m0 b8:8c02 b8:8cac
.inmode m0 b8:8cbd b8:8ffe

; player_launch_finish, from the store of the saved class on.
.routine player_launch_finish_tail b8:8c02 b8:8cac 65 m0=65
.insn b8:8c04 b8:8c17 b8:8c3a b8:8c40 b8:8c4a b8:8c9f b8:8cac
8c02  m0  sta $3a,x              ; class
8c04  m0  lda #imm
8c07  m0  sta $38,x
8c09  m0  lda $26,x              ; attr2
8c0b  m0  and #imm
8c0e  m0  sta $26,x
8c10  m0  lda $63,x              ; form index word
8c12  m0  and #imm
8c15  m0  beq $8c1e
8c17  m0  jsr $8cbd              ; player_take_mount_form
8c1a  m0  jsl $b7d7fb            ; cam_load_profile
8c1e  m0  ldx $70
8c20  m0  lda $16,x
8c22  m0  cmp $050f              ; area_level_y
8c25  m0  bcc $8c2d
8c27  m0  stz $04aa
8c2a  m0  stz $04ae
8c2d  m0  lda $7e                ; player_mount_kind
8c2f  m0  bne $8c4c
8c31  m0  ldx $04f9
8c34  m0  ldy $04fd
8c37  m0  lda #imm
8c3a  m0  jsr $82a9              ; obj_merge_draw_order_bits_y
8c3d  m0  lda #imm
8c40  m0  jsr $829f              ; obj_merge_draw_order_bits
8c43  m0  lda #imm
8c46  m0  jsl $b9a009            ; script_start_player
8c4a  m0  bra $8c76
8c4c  m0  sec
8c4d  m0  sbc #imm               ; mount-kind base
8c50  m0  tax
8c51  m0  beq $8c5e
8c53  m0  cmp #imm
8c56  m0  beq $8c5e
8c58  m0  stz $04aa
8c5b  m0  stz $04ae
8c5e  m0  phx
8c5f  m0  lda $b88cad,x          ; choice: both script tables are read long (only that meets the pin $8C9F and the run's count); launch_lead_script_table
8c63  m0  jsl $b9a015            ; script_start_player_mount
8c67  m0  plx
8c68  m0  lda $7c                ; player_mount_ptr
8c6a  m0  beq $8cac
8c6c  m0  sta $70
8c6e  m0  lda $b88caf,x          ; launch_mount_script_table
8c72  m0  jsl $b9a012            ; script_start_mount
8c76  m0  lda $05af              ; state_flags
8c79  m0  and #imm
8c7c  m0  beq $8cac
8c7e  m0  jsl $b89c3c            ; player_select_partner
8c82  m0  ldy $04f9
8c85  m0  lda $0012,y
8c88  m0  sta $12,x
8c8a  m0  lda $0016,y
8c8d  m0  sta $16,x
8c8f  m0  stz $26,x
8c91  m0  lda #imm
8c94  m0  sta $38,x
8c96  m0  lda #imm
8c99  m0  ldx #imm
8c9c  m0  ldy #imm
8c9f  m0  jsl $b8f028            ; player_trail_reset
8ca3  m0  ldx $70
8ca5  m0  lda #imm
8ca8  m0  jsl $b9a009
8cac  m0  rts
.data b8:8cad b8:8cbc launch_script_tables

; player_take_mount_form: A = form index.
.routine player_take_mount_form b8:8cbd b8:8d12 36 m0=36
8cbd  m0  pha
8cbe  m0  lda $7e
8cc0  m0  beq $8cc6
8cc2  m0  lda $7c
8cc4  m0  beq $8cdf
8cc6  m0  ldx $04fd
8cc9  m0  lda #imm               ; partner palette
8ccc  m0  jsl $bb85a0            ; obj_palette_change
8cd0  m0  ldx $04fd
8cd3  m0  jsl $bb85eb            ; obj_block_free
8cd7  m0  ldx $7c
8cd9  m0  beq $8cdf
8cdb  m0  jsl $bb85e8            ; obj_delete_x
8cdf  m0  ldx $04fd
8ce2  m0  jsr $9f20              ; player_set_state
8ce5  m0  lda $01,s              ; the index, left on the stack
8ce7  m0  asl a
8ce8  m0  asl a
8ce9  m0  adc #imm
8cec  m0  sta $7e
8cee  m0  stz $7c
8cf0  m0  ldx $04f9
8cf3  m0  pla
8cf4  m0  clc
8cf5  m0  adc #imm               ; lead palette base
8cf8  m0  cmp #imm
8cfb  m0  bne $8d0a
8cfd  m0  tay                    ; choice: the palette is kept in Y across the area-flag test
8cfe  m0  lda $0777
8d01  m0  and #imm
8d04  m0  beq $8d09
8d06  m0  ldy #imm
8d09  m0  tya
8d0a  m0  jsl $bb85a0
8d0e  m0  jsl $b8ed11            ; player_spawn_mount_screen_object
8d12  m0  rts

; player_aim_lead_velocity
.routine player_aim_lead_velocity b8:8d13 b8:8d71 36 m0=36
.insn b8:8d26 b8:8d54 b8:8d68
8d13  m0  ldx $17c8              ; player_request_object
8d16  m0  lda $36,x              ; speed
8d18  m0  and #imm
8d1b  m0  sta $1a
8d1d  m0  ldy $04f9
8d20  m0  lda $49,x              ; angle
8d22  m0  jsl $b9e009            ; motion_sine
8d26  m0  jsr $8d72              ; player_mul_signed_speed
8d29  m0  eor #imm
8d2c  m0  inc a
8d2d  m0  sta $002a,y            ; vel_x
8d30  m0  sta $0030,y            ; target_vel_x
8d33  m0  bmi $8d56
8d35  m0  bne $8d4e
8d37  m0  lda $04d6              ; active_pad_held
8d3a  m0  bit #$0200             ; Left
8d3d  m0  bne $8d56
8d3f  m0  bit #$0100             ; Right
8d42  m0  bne $8d4e
8d44  m0  ldx $17c8
8d47  m0  lda $06,x              ; data_ptr
8d49  m0  and #imm
8d4c  m0  bne $8d56
8d4e  m0  lda $001e,y
8d51  m0  and #imm               ; facing cleared
8d54  m0  bra $8d5c
8d56  m0  lda $001e,y
8d59  m0  ora #imm               ; facing set
8d5c  m0  sta $001e,y
8d5f  m0  ldx $17c8
8d62  m0  lda $49,x
8d64  m0  jsl $b9e00c            ; motion_cosine
8d68  m0  jsr $8d72
8d6b  m0  sta $002e,y            ; vel_y
8d6e  m0  sta $0034,y            ; target_vel_y
8d71  m0  rts

; player_mul_signed_speed: N = the sign of A, DP $1A = speed.
.routine player_mul_signed_speed b8:8d72 b8:8d93 15 m0=15
8d72  m0  bmi $8d80
8d74  m0  ora $1a
8d76  m0  sta $4202              ; WRMPYA and WRMPYB
8d79  m0  lda $4216
8d7c  m0  lda $4216
8d7f  m0  rts
8d80  m0  eor #imm
8d83  m0  inc a
8d84  m0  ora $1a
8d86  m0  sta $4202
8d89  m0  lda $4216
8d8c  m0  lda $4216
8d8f  m0  eor #imm
8d92  m0  inc a
8d93  m0  rts

; player_place_lead_stopped and player_place_lead: request handlers.
.routine player_place_lead_stopped b8:8d94 b8:8da0 5 m0=5
.routine player_place_lead b8:8da1 b8:8ddc 23 m0=23
.insn b8:8d9f b8:8da7 b8:8dc7
8d94  m0  jsl $b89c4c            ; player_select_lead
8d98  m0  lda #imm
8d9b  m0  sta $5e,x              ; motion_anchor_y
8d9d  m0  stz $2a,x
8d9f  m0  bra $8da7
8da1  m0  jsl $b89c4c
8da5  m0  stz $5e,x
8da7  m0  lda #imm               ; state
8daa  m0  sta $38,x
8dac  m0  lda $17cc
8daf  m0  clc
8db0  m0  adc #imm
8db3  m0  sta $16,x
8db5  m0  lda $17ca
8db8  m0  sta $12,x
8dba  m0  lda #imm
8dbd  m0  jsl $b9a009            ; script_start_player
8dc1  m0  stz $2e,x
8dc3  m0  stz $34,x
8dc5  m0  stz $36,x              ; drift_vel_x
8dc7  m0  jsr $e2dd              ; player_reset_camera_profile
8dca  m0  lda #imm
8dcd  m0  tsb $05af
8dd0  m0  lda #imm
8dd3  m0  tsb $0474              ; camera_flags
8dd6  m0  lda #imm
8dd9  m0  sta $04ac
8ddc  m0  rtl

; player_place_lead_linked
.routine player_place_lead_linked b8:8ddd b8:8e1d 25 m0=25
.insn b8:8e08
8ddd  m0  jsl $b89c4c
8de1  m0  lda #imm
8de4  m0  sta $38,x
8de6  m0  lda $17ce
8de9  m0  sta $4c,x              ; field_4c
8deb  m0  lda $17cc
8dee  m0  clc
8def  m0  adc #imm
8df2  m0  sta $16,x
8df4  m0  lda $17ca
8df7  m0  sta $12,x
8df9  m0  stz $2a,x
8dfb  m0  stz $30,x
8dfd  m0  stz $2e,x
8dff  m0  stz $34,x
8e01  m0  lda #imm
8e04  m0  jsl $b9a009
8e08  m0  jsr $e2dd
8e0b  m0  lda #imm
8e0e  m0  tsb $05af
8e11  m0  lda #imm
8e14  m0  tsb $0474
8e17  m0  lda #imm
8e1a  m0  sta $04ac
8e1d  m0  rtl

; player_pin_lead_adjusted and player_pin_lead
.routine player_pin_lead_adjusted b8:8e1e b8:8e39 11 m0=11
.routine player_pin_lead b8:8e3a b8:8e7f 26 m0=26
.insn b8:8e38 b8:8e40
8e1e  m0  jsl $b89c4c
8e22  m0  cpy #imm               ; the companion block that needs the adjustment
8e25  m0  bne $8e31
8e27  m0  lda $17cc
8e2a  m0  sec
8e2b  m0  sbc #imm
8e2e  m0  sta $17cc
8e31  m0  lda #imm
8e34  m0  sta $5e,x
8e36  m0  stz $2e,x
8e38  m0  bra $8e40
8e3a  m0  jsl $b89c4c
8e3e  m0  stz $5e,x
8e40  m0  lda #imm
8e43  m0  sta $38,x
8e45  m0  lda $17ca
8e48  m0  sta $12,x
8e4a  m0  lda $17cc
8e4d  m0  sta $16,x
8e4f  m0  lda #imm
8e52  m0  jsl $b9a009
8e56  m0  stz $2e,x
8e58  m0  stz $34,x
8e5a  m0  stz $58,x
8e5c  m0  stz $26,x
8e5e  m0  lda #imm
8e61  m0  tsb $05af
8e64  m0  lda #imm
8e67  m0  tsb $0474
8e6a  m0  lda #imm
8e6d  m0  sta $04a6
8e70  m0  sta $04a8
8e73  m0  stz $04aa
8e76  m0  stz $04ae
8e79  m0  lda #imm
8e7c  m0  sta $04ac
8e7f  m0  rtl

; player_attach_lead
.routine player_attach_lead b8:8e80 b8:8f0f 60 m0=60
.insn b8:8eb5 b8:8edb
8e80  m0  jsl $b89c4c
8e84  m0  ldy $17c8
8e87  m0  sty $4c,x
8e89  m0  lda $0000,y            ; behaviour
8e8c  m0  cmp #imm
8e8f  m0  beq $8eb7
8e91  m0  lda $17ca
8e94  m0  sta $4e,x
8e96  m0  lda $17cc
8e99  m0  sta $50,x
8e9b  m0  jsr $a7cb              ; player_call_attach_routine
8e9e  m0  ldx $70
8ea0  m0  lda $3e
8ea2  m0  sta $12,x
8ea4  m0  lda $3a
8ea6  m0  cmp $16,x
8ea8  m0  bcs $8eb0
8eaa  m0  lda $3c
8eac  m0  cmp $16,x
8eae  m0  bcs $8eb2
8eb0  m0  sta $16,x
8eb2  m0  lda #imm               ; state
8eb5  m0  bra $8edd
8eb7  m0  tyx
8eb8  m0  jsl $bec02a            ; obj_box_at_anchor
8ebc  m0  ldx $70
8ebe  m0  stz $3a,x              ; class
8ec0  m0  ldy $4c,x
8ec2  m0  lda $d8
8ec4  m0  clc
8ec5  m0  adc #imm
8ec8  m0  sta $12,x
8eca  m0  lda $da
8ecc  m0  clc
8ecd  m0  adc #imm
8ed0  m0  sec
8ed1  m0  sbc $0046,y
8ed4  m0  sta $16,x
8ed6  m0  stz $1a,x
8ed8  m0  lda #imm               ; state
8edb  m0  bra $8edd              ; a branch to the next instruction, as the game has it
8edd  m0  sta $38,x
8edf  m0  stz $2a,x
8ee1  m0  stz $30,x
8ee3  m0  stz $2e,x
8ee5  m0  stz $34,x
8ee7  m0  lda #imm
8eea  m0  jsl $b9a009
8eee  m0  lda #imm
8ef1  m0  tsb $05af
8ef4  m0  lda #imm
8ef7  m0  tsb $0474
8efa  m0  lda #imm
8efd  m0  sta $04a6
8f00  m0  sta $04a8
8f03  m0  stz $04aa
8f06  m0  stz $04ae
8f09  m0  lda #imm
8f0c  m0  sta $04ac
8f0f  m0  rtl

; player_resume_lead
.routine player_resume_lead b8:8f10 b8:8f2e 10 m0=10
.insn b8:8f23
8f10  m0  lda #imm
8f13  m0  trb $05af
8f16  m0  beq $8f2e
8f18  m0  jsl $b89c4c
8f1c  m0  lda #imm
8f1f  m0  jsl $b9a009
8f23  m0  jsr $e2dd
8f26  m0  jsl $b8e198            ; player_load_vel_y_cap
8f2a  m0  jsl $b8e15a            ; player_load_accel_y
8f2e  m0  rtl

; player_set_velocity_from_request
.routine player_set_velocity_from_request b8:8f2f b8:8fb6 51 m0=51
8f2f  m0  ldx $17c8
8f32  m0  cpx $04f9
8f35  m0  beq $8f44
8f37  m0  lda $17ca
8f3a  m0  sta $2a,x
8f3c  m0  stz $30,x
8f3e  m0  lda $17cc
8f41  m0  sta $2e,x
8f43  m0  rtl
8f44  m0  jsr $9243              ; player_restart_partner_if_state
.fill b8:8f47 b8:8f47 $a6
.fill b8:8f48 b8:8f48 $70
8f47  m0  ???                    ; not determinable: an instruction the steps do not give (the restart leaves X = the lead); the routine's end at $8FB6 leaves two bytes here; the test image holds LDX $70 here
8f49  m0  lda $4a,x              ; script_flags
8f4b  m0  and #imm
8f4e  m0  bne $8f43
8f50  m0  lda $17ca
8f53  m0  sta $2a,x
8f55  m0  stz $30,x
8f57  m0  lda $17cc
8f5a  m0  sta $2e,x
8f5c  m0  stz $04aa
8f5f  m0  stz $04ae
8f62  m0  jsl $b8e15a
8f66  m0  jsl $b8e198
8f6a  m0  ldy $72
8f6c  m0  lda $00                ; frame_tick
8f6e  m0  sta $0012,y            ; event_tick
8f71  m0  lda $7e
8f73  m0  beq $8f89
8f75  m0  ldy #imm
8f78  m0  cmp #imm
8f7b  m0  beq $8f80
8f7d  m0  ldy #imm
8f80  m0  sty $38,x
8f82  m0  lda #imm
8f85  m0  jml $b9a015            ; script_start_player_mount
8f89  m0  lda $186b              ; player_carried_ptr
8f8c  m0  bne $8f9a
8f8e  m0  lda #imm
8f91  m0  sta $38,x
8f93  m0  lda #imm
8f96  m0  jml $b9a009
8f9a  m0  cmp $04fd
8f9d  m0  bne $8fab
8f9f  m0  lda #imm
8fa2  m0  sta $38,x
8fa4  m0  lda #imm
8fa7  m0  jml $b9a009
8fab  m0  lda #imm
8fae  m0  sta $38,x
8fb0  m0  lda #imm
8fb3  m0  jml $b9a009

; player_launch_lead_param, up to the store before its RTL on the next page.
.insn b8:8fb7 b8:8ffe
8fb7  m0  stz $04aa
8fba  m0  stz $04ae
8fbd  m0  lda #imm               ; freeze mask
8fc0  m0  ldy #imm               ; freeze time
8fc3  m0  jsl $bb85d0            ; obj_freeze_set
8fc7  m0  jsl $b89c4c
8fcb  m0  lda $17ca
8fce  m0  sta $2e,x
8fd0  m0  jsl $b8e179            ; player_load_accel_y_alt
8fd4  m0  jsl $b8e198
8fd8  m0  lda $186b
8fdb  m0  cmp $04fd
8fde  m0  beq $8ff4
8fe0  m0  jsl $b89c01            ; player_release_carried
8fe4  m0  lda #imm
8fe7  m0  jsl $b9a009
8feb  m0  lda #imm
8fee  m0  sta $38,x
8ff0  m0  jsr $9243
8ff3  m0  rtl
8ff4  m0  lda #imm
8ff7  m0  jsl $b9a009
8ffb  m0  lda #imm
8ffe  m0  sta $38,x

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:8ce2 jsr b8:8e9b jsr
