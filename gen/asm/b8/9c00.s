; Bank $B8, page $9C00: the player pointers and their selection, the role
; assignment and swap, the spawning of the pair, the two player object
; handlers and the per-frame physics sequences of the player states.
.page b8:9c00
.total 361
.modes m0=361
.inmode m0 b8:9c00 b8:9ffe
.routine run_9c00 b8:9c00 b8:9e32 232 m0=232
.routine run_9e83 b8:9e83 b8:9f4f 82 m0=82
.routine run_9f76 b8:9f76 b8:a001 47 m0=47
.data b8:9e33 b8:9e42 player_mount_kind_state_table
.data b8:9e43 b8:9e62 player1_spawn_kind_table
.data b8:9e63 b8:9e82 player2_spawn_kind_table
.data b8:9f50 b8:9f75 no_code          ; bytes no routine runs
.insn b8:9c00 b8:9c01 b8:9c2c b8:9c37 b8:9c3c b8:9c4c b8:9c5c b8:9c62 b8:9cbd
.insn b8:9e83 b8:9eac b8:9ebe b8:9ec6 b8:9efb b8:9f1e b8:9f20 b8:9f2c b8:9f34
.insn b8:9f76 b8:9fae b8:9fb1 b8:9fb4 b8:9fc6 b8:9fca b8:9fcb b8:9fed b8:9ffe
.insn b8:9cdf b8:9d28 b8:9d52 b8:9d56 b8:9da8 b8:9da7 b8:9dab b8:9e32 b8:9d7b b8:9eb8
.insn b8:9f4d b8:9f80 b8:9fbf b8:9ffb   ; the run end and the call sites named by their callers

; The last instruction of the request handler on the page before: its command
; list returns here.
9c00  m0  rtl

; player_release_carried: carry clear when nothing was carried; X kept.
.routine player_release_carried b8:9c01 b8:9c2b 21 m0=21
9c01  m0  lda $186b              ; player_carried_ptr
9c04  m0  bne $9c08
9c06  m0  clc
9c07  m0  rtl
9c08  m0  phx
9c09  m0  tax                    ; the carried record
9c0a  m0  lda #imm
9c0d  m0  sta $3c,x              ; hit_flags
9c0f  m0  lda #imm               ; release speed
9c12  m0  bit $1e,x              ; flip into V
9c14  m0  bvc $9c1a
9c16  m0  eor #imm
9c19  m0  inc a
9c1a  m0  sta $2a,x              ; vel_x
9c1c  m0  sta $30,x              ; target_vel_x
9c1e  m0  lda #imm
9c21  m0  sta $2e,x              ; vel_y
9c23  m0  jsl $b9e021            ; motion_place_near_lead
9c27  m0  stz $186b
9c2a  m0  plx
9c2b  m0  rtl

; player_read_param_word: X = record, Y = offset.
.routine player_read_param_word b8:9c2c b8:9c36 6 m0=6
9c2c  m0  lda $06,x              ; data_ptr
9c2e  m0  sta $42
9c30  m0  lda $6c                ; the parameter bank and the byte after it
9c32  m0  sta $44
9c34  m0  lda [$42],y
9c36  m0  rts

; player_select_by_x, player_select_partner, player_select_lead
.routine player_select_by_x b8:9c37 b8:9c4b 10 m0=10
9c37  m0  cpx $04f9              ; player_lead_ptr
9c3a  m0  beq $9c4c
9c3c  m0  lda $04ff              ; player_partner_block_ptr
9c3f  m0  sta $72                ; companion_block_ptr
9c41  m0  tay
9c42  m0  ldx $04fd              ; player_partner_ptr
9c45  m0  stx $70                ; current_object_ptr
9c47  m0  lda $06,x              ; data_ptr
9c49  m0  sta $6a
9c4b  m0  rtl
.routine player_select_lead b8:9c4c b8:9c5b 8 m0=8
9c4c  m0  lda $04fb              ; player_lead_block_ptr
9c4f  m0  sta $72
9c51  m0  tay
9c52  m0  ldx $04f9              ; player_lead_ptr
9c55  m0  stx $70
9c57  m0  lda $06,x
9c59  m0  sta $6a
9c5b  m0  rtl

; player_swap_lead and player_set_lead: A = the new lead_index.
.routine player_set_lead b8:9c5c b8:9cbc 37 m0=37
9c5c  m0  lda $05b5              ; lead_index
9c5f  m0  eor #imm
9c62  m0  sta $05b5
9c65  m0  inc a
9c66  m0  sta $05b3              ; lead_pad_number
9c69  m0  dec a
9c6a  m0  bne $9c86
9c6c  m0  lda #imm               ; first set of roles
9c6f  m0  sta $04f9
9c72  m0  lda #imm
9c75  m0  sta $04fb
9c78  m0  lda #imm
9c7b  m0  sta $04fd
9c7e  m0  lda #imm
9c81  m0  sta $04ff
9c84  m0  bra $9c9e
9c86  m0  lda #imm               ; second set of roles
9c89  m0  sta $04f9
9c8c  m0  lda #imm
9c8f  m0  sta $04fb
9c92  m0  lda #imm
9c95  m0  sta $04fd
9c98  m0  lda #imm
9c9b  m0  sta $04ff
9c9e  m0  phx
9c9f  m0  ldx $04f9
9ca2  m0  lda #imm
9ca5  m0  sta $3a,x              ; class
9ca7  m0  lda #imm               ; draw-order bits
9caa  m0  jsr $829f              ; obj_merge_draw_order_bits
9cad  m0  ldx $04fd
9cb0  m0  lda #imm
9cb3  m0  sta $3a,x
9cb5  m0  lda #imm
9cb8  m0  jsr $829f
9cbb  m0  plx
9cbc  m0  rtl

; player_spawn_pair
.routine player_spawn_pair b8:9cbd b8:9e32 149 m0=149
9cbd  m0  lda #imm               ; the first character's block
9cc0  m0  sta $72
9cc2  m0  lda $0767
9cc5  m0  and #imm
9cc8  m0  dec a
9cc9  m0  asl a
9cca  m0  adc $05b5              ; lead_index and the carry out of the shift
9ccd  m0  asl a
9cce  m0  tax
9ccf  m0  lda $b89e43,x          ; player1_spawn_kind_table
9cd3  m0  tay
9cd4  m0  jsl $bb8585            ; obj_spawn
9cd8  m0  ldx $76                ; slot_ptr
9cda  m0  stx $70
9cdc  m0  stx $0501              ; player1_object_ptr
9cdf  m0  jsr $9e83              ; player_place_spawned
9ce2  m0  lda $5c,x              ; motion_anchor_x: the first action
9ce4  m0  jsl $b9a009            ; script_start_player
9ce8  m0  lda $ff1840
9cec  m0  sta $1488
9cef  m0  lda $ff1848
9cf3  m0  sta $148a
9cf6  m0  lda $0775
9cf9  m0  and #imm
9cfc  m0  beq $9d01
9cfe  m0  lda #imm
9d01  m0  clc
9d02  m0  adc $06,x              ; data_ptr
9d04  m0  sta $06,x
9d06  m0  lda #imm               ; the second character's block
9d09  m0  sta $72
9d0b  m0  lda $0767
9d0e  m0  and #imm
9d11  m0  dec a
9d12  m0  asl a
9d13  m0  adc $05b5
9d16  m0  asl a
9d17  m0  tax
9d18  m0  lda $b89e63,x          ; player2_spawn_kind_table
9d1c  m0  tay
9d1d  m0  jsl $bb8585            ; obj_spawn
9d21  m0  ldx $76
9d23  m0  stx $70
9d25  m0  stx $0503              ; player2_object_ptr
9d28  m0  jsr $9e83              ; player_place_spawned
9d2b  m0  lda $5c,x
9d2d  m0  jsl $b9a009            ; script_start_player
9d31  m0  lda $ff1842
9d35  m0  sta $14da
9d38  m0  lda $ff184a
9d3c  m0  sta $14dc
9d3f  m0  lda $0775
9d42  m0  and #imm
9d45  m0  beq $9d4a
9d47  m0  lda #imm
9d4a  m0  clc
9d4b  m0  adc $06,x
9d4d  m0  sta $06,x
9d4f  m0  lda $05b5
9d52  m0  jsl $b89c62            ; player_set_lead
9d56  m0  jsr $9eac              ; player_mark_pair_attr
9d59  m0  ldx $04fd              ; the partner
9d5c  m0  lda #imm
9d5f  m0  sta $3a,x              ; class
9d61  m0  lda #imm
9d64  m0  sta $0e,x              ; draw_order
9d66  m0  ldx $04f9              ; the lead
9d69  m0  lda #imm
9d6c  m0  sta $3a,x
9d6e  m0  lda #imm
9d71  m0  sta $0e,x
9d73  m0  lda $7e                ; player_mount_kind
9d75  m0  bne $9dca
9d77  m0  lda $7a
9d79  m0  bne $9dac
9d7b  m0  ldx $04fd              ; partner placement
9d7e  m0  lda $05af              ; state_flags
9d81  m0  and #imm
9d84  m0  beq $9da8
9d86  m0  lda #imm
9d89  m0  bit $1e,x              ; flip into V
9d8b  m0  bvs $9d91
9d8d  m0  eor #imm
9d90  m0  inc a
9d91  m0  adc $12,x              ; the carry as the code before left it
9d93  m0  sta $12,x
9d95  m0  lda #imm
9d98  m0  sta $38,x              ; state
9d9a  m0  lda #imm               ; steps
9d9d  m0  ldx #imm
9da0  m0  ldy #imm
9da3  m0  jsl $b8f028            ; player_trail_reset
9da7  m0  rtl
9da8  m0  jsr $9f20              ; player_set_state
9dab  m0  rtl
9dac  m0  lda #imm               ; the companion object of DP $7A
9daf  m0  jsr $ef45              ; player_spawn_by_mount_kind
9db2  m0  ldx $04f9
9db5  m0  ldy $76
9db7  m0  lda $12,x
9db9  m0  sta $0012,y
9dbc  m0  lda $16,x
9dbe  m0  sec
9dbf  m0  sbc $0064,y            ; motion_range_y
9dc2  m0  sta $0016,y
9dc5  m0  jsr $ec88              ; obj_copy_attr_order_bits
9dc8  m0  bra $9d7b
9dca  m0  lda $7c                ; player_mount_ptr
9dcc  m0  beq $9e05
9dce  m0  lda $7e
9dd0  m0  jsr $ef45              ; player_spawn_by_mount_kind
9dd3  m0  ldx $76
9dd5  m0  stx $7c
9dd7  m0  stx $70
9dd9  m0  ldy $04f9
9ddc  m0  lda $0012,y
9ddf  m0  sta $12,x
9de1  m0  lda $0016,y
9de4  m0  sta $16,x
9de6  m0  lda $001e,y
9de9  m0  eor $1e,x
9deb  m0  and #imm
9dee  m0  eor $1e,x
9df0  m0  sta $1e,x
9df2  m0  lda #imm
9df5  m0  sta $38,x              ; state
9df7  m0  lda #imm
9dfa  m0  jsl $b9a012            ; script_start_mount
9dfe  m0  jsl $b88557            ; the mount set-up
9e02  m0  brl $9d7b
9e05  m0  jsl $b89c4c            ; player_select_lead
9e09  m0  lda $7e
9e0b  m0  stz $7e
9e0d  m0  sec
9e0e  m0  sbc #imm
9e11  m0  lsr a
9e12  m0  lsr a
9e13  m0  jsr $8cbd              ; the mount-kind change
9e16  m0  jsl $b7d7fb            ; cam_load_profile
9e1a  m0  lda $7e
9e1c  m0  sec
9e1d  m0  sbc #imm
9e20  m0  tax
9e21  m0  lda $b89e33,x          ; player_mount_kind_state_table: state
9e25  m0  ldy $70                ; choice: the lead reached through Y, loaded after the state word
9e27  m0  sta $0038,y
9e2a  m0  lda $b89e35,x          ; action
9e2e  m0  jsl $b9a015            ; script_start_player_mount
9e32  m0  rtl

; player_place_spawned: X = the new record.
.routine player_place_spawned b8:9e83 b8:9eab 17 m0=17
9e83  m0  lda $0775
9e86  m0  and #imm
9e89  m0  beq $9e92
9e8b  m0  lda $1e,x              ; attr
9e8d  m0  ora #imm
9e90  m0  sta $1e,x
9e92  m0  lda $077b
9e95  m0  sta $12,x              ; pos_x
9e97  m0  lda $077d
9e9a  m0  sta $16,x              ; pos_y
9e9c  m0  lda $0792
9e9f  m0  and #imm
9ea2  m0  beq $9eab
9ea4  m0  lda $1e,x
9ea6  m0  ora #imm
9ea9  m0  sta $1e,x
9eab  m0  rts

; player_mark_pair_attr and player_mark_attr
.routine player_mark_pair_attr b8:9eac b8:9ec5 11 m0=11
9eac  m0  lda $0792
9eaf  m0  and #imm
9eb2  m0  bne $9eb5
9eb4  m0  rts
9eb5  m0  ldx $04f9
9eb8  m0  jsr $9ebe              ; player_mark_attr
9ebb  m0  ldx $04fd
9ebe  m0  lda $1e,x
9ec0  m0  ora #imm
9ec3  m0  sta $1e,x
9ec5  m0  rts

; player_spawn_pair_plain
.routine player_spawn_pair_plain b8:9ec6 b8:9efa 17 m0=17
9ec6  m0  lda #imm
9ec9  m0  sta $72
9ecb  m0  ldy #imm
9ece  m0  jsl $bb8585            ; obj_spawn
9ed2  m0  lda $ff1840
9ed6  m0  sta $1488
9ed9  m0  lda $ff1848
9edd  m0  sta $148a
9ee0  m0  lda #imm
9ee3  m0  sta $72
9ee5  m0  ldy #imm
9ee8  m0  jsl $bb8585
9eec  m0  lda $ff1842
9ef0  m0  sta $14da
9ef3  m0  lda $ff184a
9ef7  m0  sta $14dc
9efa  m0  rtl

; player_alloc_pair
.routine player_alloc_pair b8:9efb b8:9f1d 13 m0=13
9efb  m0  lda #imm
9efe  m0  sta $72
9f00  m0  ldy #imm
9f03  m0  jsl $bb8585            ; obj_spawn
9f07  m0  lda $76                ; choice: slot_ptr copied through A, here and below
9f09  m0  sta $0501              ; player1_object_ptr
9f0c  m0  lda #imm
9f0f  m0  sta $72
9f11  m0  ldy #imm
9f14  m0  jsl $bb8585
9f18  m0  lda $76
9f1a  m0  sta $0503              ; player2_object_ptr
9f1d  m0  rtl

; player_set_state
.routine player_set_state b8:9f1e b8:9f2b 7 m0=7
9f1e  m0  ldx $70
9f20  m0  lda #imm               ; the standard state
9f23  m0  sta $38,x
9f25  m0  stz $24,x              ; frame
9f27  m0  stz $20,x              ; frame_loaded
9f29  m0  stz $3a,x              ; class
9f2b  m0  rts

; player_dispatch_a and player_dispatch_b
.routine player_dispatch b8:9f2c b8:9f4f 17 m0=17
9f2c  m0  ldx #imm               ; the first character's block
9f2f  m0  ldy #imm
9f32  m0  bra $9f3a
9f34  m0  ldx #imm               ; the second character's block
9f37  m0  ldy #imm
9f3a  m0  stx $72
9f3c  m0  sty $74                ; player_dispatch_word
9f3e  m0  ldy $70
9f40  m0  lda $0006,y            ; data_ptr
9f43  m0  sta $6a
9f45  m0  phk
9f46  m0  plb
9f47  m0  lda $0038,y            ; state
9f4a  m0  asl a
9f4b  m0  asl a
9f4c  m0  tax
9f4d  m0  jmp ($a191,x)          ; player_state_table

; player_frame_physics_level_zone
.routine player_frame_physics_level_zone b8:9f76 b8:9fad 19 m0=19
9f76  m0  jsr $a035              ; player_apply_gravity
9f79  m0  lda #imm
9f7c  m0  jsl $b9e00f            ; motion_approach_vel_x
9f80  m0  jsr $c73a              ; player_classify_level_zone
9f83  m0  bne $9fa1
9f85  m0  lda $28,x              ; contact and contact_prev
9f87  m0  and #imm
9f8a  m0  beq $9f9b
9f8c  m0  jsl $b8e198            ; player_load_vel_y_cap
9f90  m0  jsl $b8e179            ; player_load_accel_y_b
9f94  m0  jsl $b9a595            ; script_player_pick_by_contact
9f98  m0  brl $9fc6
9f9b  m0  lda $2e,x              ; vel_y
9f9d  m0  bpl $9fa1
9f9f  m0  stz $2e,x
9fa1  m0  jsr $a0f7              ; player_terrain_step_drift
9fa4  m0  jsr $e0fe              ; the view clamp
9fa7  m0  jsl $b9a006            ; script_step
9fab  m0  brl $9fc6

; player_frame_physics and its entries, player_frame_finish
.routine player_frame_physics b8:9fae b8:9fca 9 m0=9
9fae  m0  jsr $a035              ; player_apply_gravity
9fb1  m0  jsr $a04c              ; the X-approach step
9fb4  m0  jsl $b9e018            ; motion_surface_drift
9fb8  m0  jsl $b9e006            ; motion_terrain_step
9fbc  m0  jsr $e0fe              ; the view clamp
9fbf  m0  jsr $c4f8              ; player_check_below_view
9fc2  m0  jsl $b9a006            ; script_step
9fc6  m0  jsl $bce2d4            ; obj_box_lead_update
9fca  m0  rts

; player_frame_physics_halted
.routine player_frame_physics_halted b8:9fcb b8:9fec 13 m0=13
9fcb  m0  lda $194b              ; object_freeze_mask
9fce  m0  and #imm
9fd1  m0  bne $9fe4
9fd3  m0  ldx $70
9fd5  m0  stz $2a,x              ; vel_x
9fd7  m0  lda $28,x              ; contact and contact_prev
9fd9  m0  and #imm
9fdc  m0  bne $9fe0
9fde  m0  stz $2e,x              ; vel_y
9fe0  m0  jsl $b9e006            ; motion_terrain_step
9fe4  m0  jsl $b9a006            ; script_step
9fe8  m0  jsl $bce2d4            ; obj_box_lead_update
9fec  m0  rts

; player_frame_physics_timers: script_step returns to the RTS at $A002.
.routine player_frame_physics_timers b8:9fed b8:a001 6 m0=6
9fed  m0  jsr $a035              ; player_apply_gravity
9ff0  m0  jsr $a04c              ; the X-approach step
9ff3  m0  jsl $b9e018            ; motion_surface_drift
9ff7  m0  jsl $b9e006            ; motion_terrain_step
9ffb  m0  jsr $c5d9              ; player_step_timers
9ffe  m0  jsl $b9a006            ; script_step

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:9caa jsr b8:9cb8 jsr b8:9da3 jsl b8:9daf jsr b8:9dc5 jsr b8:9dd0 jsr b8:9dfe b8:9f94
.insn b8:9fa1 jsr b8:9fa4 b8:9ffe jsl
