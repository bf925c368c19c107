; Bank $B8, page $E000: the projectile spawn and the object count, the shared
; helpers of the player code (facing, moves by velocity, the view clamp, the
; gravity loaders, the state-attribute tests, the run-state pick, the target
; speed by facing), the camera-profile reset, a one-line object handler and
; the free movement by pad, which runs on into the next page.
.page b8:e000
.share helpers e001 e3ff 373 m0=357 m1=16
.inmode m0 b8:e001 b8:e0d9
.inmode m1 b8:e0db b8:e0e1
.inmode m0 b8:e0e3 b8:e0f3
.inmode m1 b8:e0f5 b8:e0fb
.inmode m0 b8:e0fd b8:e20a
.inmode m1 b8:e20c b8:e211
.inmode m0 b8:e213 b8:e220
.inmode m1 b8:e222 b8:e227
.inmode m0 b8:e229 b8:e25c
.inmode m0 b8:e271 b8:e2c3
.inmode m0 b8:e2dd b8:e2e7
.inmode m0 b8:e32d b8:e331
.inmode m0 b8:e3a3 b8:e3ff

; player_spawn_projectile: entered through a jump table, returns by RTS.
.routine player_spawn_projectile b8:e001 b8:e07f 50 m0=50
.insn b8:e028
e001  m0  ldx $70                ; current_object_ptr
e003  m0  stz $30,x              ; target_vel_x
e005  m0  stz $2a,x              ; vel_x
e007  m0  lda #imm               ; one-shot bit
e00a  m0  trb $1957              ; player_event_flags
e00d  m0  bne $e022
e00f  m0  lda $1957
e012  m0  and #imm               ; blocking bit
e015  m0  bne $e022
e017  m0  lda $00                ; frame_tick
e019  m0  sec
e01a  m0  sbc $1895              ; player_spawn_stamp
e01d  m0  cmp #imm               ; cooldown
e020  m0  bcs $e023              ; choice: the cooldown test branches over an RTS of its own (only that closes on $E028)
e022  m0  rts
e023  m0  lda $00
e025  m0  sta $1895
e028  m0  jsr $e080              ; obj_count_by_behaviour
e02b  m0  cmp #imm               ; count limit
e02e  m0  bcc $e037
e030  m0  ldx $1e                ; the oldest unmarked copy (0: the store lands in DP $5E)
e032  m0  lda #imm               ; mark
e035  m0  sta $5e,x
e037  m0  ldy #imm               ; object kind
e03a  m0  jsl $bb8585            ; obj_spawn
e03e  m0  bcs $e07f
e040  m0  ldx $76                ; slot_ptr
e042  m0  jsl $b9e021            ; motion_place_near_lead
e046  m0  lda #imm
e049  m0  tsb $1957
e04c  m0  lda #imm               ; script number
e04f  m0  jsl $b9a003            ; script_start_new_object
e053  m0  ldx $70
e055  m0  lda #imm               ; speed
e058  m0  bit $1e,x              ; facing into V
e05a  m0  bvc $e05f
e05c  m0  lda #imm               ; speed for the other facing
e05f  m0  ldx $76
e061  m0  sta $2a,x
e063  m0  lda $04e0              ; player_pad_held
e066  m0  and #imm
e069  m0  beq $e078
e06b  m0  ldy #imm
e06e  m0  bit #$0800             ; Up
e071  m0  bne $e076
e073  m0  ldy #imm
e076  m0  sty $62,x              ; motion_speed_x
e078  m0  lda #imm               ; sound effect
e07b  m0  jsl $b28012            ; snd_queue_effect
e07f  m0  rts

; obj_count_by_behaviour
.routine obj_count_by_behaviour b8:e080 b8:e0ad 23 m0=23
e080  m0  ldx #imm               ; first record
e083  m0  stz $1a
e085  m0  stz $1c
e087  m0  stz $1e
e089  m0  lda $00,x              ; behaviour
e08b  m0  cmp #imm
e08e  m0  bne $e0a0
e090  m0  inc $1a
e092  m0  lda $5e,x              ; mark
e094  m0  bne $e0a0
e096  m0  lda $5c,x              ; age
e098  m0  cmp $1c
e09a  m0  bmi $e0a0
e09c  m0  sta $1c
e09e  m0  stx $1e
e0a0  m0  txa
e0a1  m0  clc
e0a2  m0  adc #imm               ; stride
e0a5  m0  tax
e0a6  m0  cpx #imm               ; end
e0a9  m0  bne $e089
e0ab  m0  lda $1a
e0ad  m0  rts

; player_face_target_vel_x
.routine player_face_target_vel_x b8:e0ae b8:e0be 9 m0=9
e0ae  m0  ldx $70
e0b0  m0  lda $30,x              ; target_vel_x
e0b2  m0  beq $e0be
e0b4  m0  lsr a
e0b5  m0  eor $1e,x
e0b7  m0  and #imm               ; facing mask
e0ba  m0  eor $1e,x
e0bc  m0  sta $1e,x
e0be  m0  rts

; player_load_accel_y_if_falling
.routine player_load_accel_y_if_falling b8:e0bf b8:e0c9 5 m0=5
.insn b8:e0c5
e0bf  m0  ldx $70
e0c1  m0  lda $2e,x
e0c3  m0  bmi $e0c9
e0c5  m0  jsl $b8e179            ; player_load_accel_y_alt
e0c9  m0  rts

; player_move_x_by_velocity and player_move_y_by_velocity
.routine player_move_x_by_velocity b8:e0ca b8:e0e3 14 m0=10 m1=4
.routine player_move_y_by_velocity b8:e0e4 b8:e0fd 14 m0=10 m1=4
e0ca  m0  ldx $70
e0cc  m0  stz $3e
e0ce  m0  lda $2a,x              ; vel_x
e0d0  m0  bpl $e0d4
e0d2  m0  dec $3e
e0d4  m0  clc
e0d5  m0  adc $11,x
e0d7  m0  sta $11,x
e0d9  m0  sep #$20
e0db  m1  lda $3e
e0dd  m1  adc $13,x
e0df  m1  sta $13,x
e0e1  m1  rep #$20
e0e3  m0  rts
e0e4  m0  ldx $70
e0e6  m0  stz $3e
e0e8  m0  lda $2e,x              ; vel_y
e0ea  m0  bpl $e0ee
e0ec  m0  dec $3e
e0ee  m0  clc
e0ef  m0  adc $15,x
e0f1  m0  sta $15,x
e0f3  m0  sep #$20
e0f5  m1  lda $3e
e0f7  m1  adc $17,x
e0f9  m1  sta $17,x
e0fb  m1  rep #$20
e0fd  m0  rts

; player_clamp_to_view
.routine player_clamp_to_view b8:e0fe b8:e159 43 m0=43
.insn b8:e112 b8:e119 b8:e126 b8:e12d
e0fe  m0  phk
e0ff  m0  plb
e100  m0  ldx $70
e102  m0  cpx $04fd              ; player_partner_ptr
e105  m0  beq $e136
e107  m0  lda $c0                ; area_index
e109  m0  cmp #imm
e10c  m0  bne $e122
e10e  m0  lda $196d              ; camera_x
e111  m0  clc
e112  m0  adc #imm               ; left offset
e115  m0  cmp $12,x
e117  m0  bcs $e134
e119  m0  adc #imm               ; width (the carry is clear here)
e11c  m0  cmp $12,x
e11e  m0  bcs $e136
e120  m0  bra $e134
e122  m0  lda $196d
e125  m0  clc
e126  m0  adc #imm
e129  m0  cmp $12,x
e12b  m0  bcs $e134
e12d  m0  adc #imm
e130  m0  cmp $12,x
e132  m0  bcs $e136
e134  m0  sta $12,x
e136  m0  lda $05af              ; state_flags
e139  m0  and #imm
e13c  m0  bne $e159
e13e  m0  lda $c6
e140  m0  beq $e148
e142  m0  cmp $16,x
e144  m0  bcs $e148
e146  m0  bra $e150              ; choice: the first limit branches to the store of the second (only that closes on $E159)
e148  m0  lda $c8
e14a  m0  beq $e159
e14c  m0  cmp $16,x
e14e  m0  bcs $e159
e150  m0  sta $16,x
e152  m0  lda $28,x              ; contact word
e154  m0  ora #imm
e157  m0  sta $28,x
e159  m0  rts

; The loaders: Y := offset, A := parameter word, companion word := A.
.routine player_load_accel_y b8:e15a b8:e178 14 m0=14
.insn b8:e15e b8:e169 b8:e16e
e15a  m0  lda $7e                ; player_mount_kind
e15c  m0  bne $e169
e15e  m0  ldy #imm
e161  m0  lda [$6a],y            ; object_data_ptr
e163  m0  ldy $72                ; companion_block_ptr
e165  m0  sta $0008,y            ; accel_y
e168  m0  rtl
e169  m0  cmp #imm
e16c  m0  bne $e15e
e16e  m0  ldy #imm
e171  m0  lda [$6a],y
e173  m0  ldy $72
e175  m0  sta $0008,y
e178  m0  rtl
.routine player_load_accel_y_alt b8:e179 b8:e197 14 m0=14
.insn b8:e17d b8:e188 b8:e18d
e179  m0  lda $7e
e17b  m0  bne $e188
e17d  m0  ldy #imm
e180  m0  lda [$6a],y
e182  m0  ldy $72
e184  m0  sta $0008,y
e187  m0  rtl
e188  m0  cmp #imm
e18b  m0  bne $e17d
e18d  m0  ldy #imm
e190  m0  lda [$6a],y
e192  m0  ldy $72
e194  m0  sta $0008,y
e197  m0  rtl
.routine player_load_vel_y_cap b8:e198 b8:e1bd 17 m0=17
.insn b8:e19c b8:e1a7 b8:e1ac b8:e1b3
e198  m0  lda $7e
e19a  m0  bne $e1a7
e19c  m0  ldy #imm
e19f  m0  lda [$6a],y
e1a1  m0  ldy $72
e1a3  m0  sta $000a,y            ; vel_y_cap
e1a6  m0  rtl
e1a7  m0  cmp #imm
e1aa  m0  bne $e19c
e1ac  m0  ldy #imm               ; no ridden object
e1af  m0  lda $7c                ; player_mount_ptr
e1b1  m0  beq $e1b6
e1b3  m0  ldy #imm               ; riding
e1b6  m0  lda [$6a],y
e1b8  m0  ldy $72
e1ba  m0  sta $000a,y
e1bd  m0  rtl
.routine player_load_vel_y_cap_alt b8:e1be b8:e1e3 17 m0=17
.insn b8:e1c2 b8:e1cd b8:e1d2 b8:e1d9
e1be  m0  lda $7e
e1c0  m0  bne $e1cd
e1c2  m0  ldy #imm
e1c5  m0  lda [$6a],y
e1c7  m0  ldy $72
e1c9  m0  sta $000a,y
e1cc  m0  rtl
e1cd  m0  cmp #imm
e1d0  m0  bne $e1c2
e1d2  m0  ldy #imm
e1d5  m0  lda $7c
e1d7  m0  beq $e1dc
e1d9  m0  ldy #imm
e1dc  m0  lda [$6a],y
e1de  m0  ldy $72
e1e0  m0  sta $000a,y
e1e3  m0  rtl
.routine player_load_accel_y_fixed b8:e1e4 b8:e1ee 5 m0=5
.routine player_load_vel_y_cap_fixed b8:e1ef b8:e1f9 5 m0=5
e1e4  m0  ldy #imm
e1e7  m0  lda [$6a],y
e1e9  m0  ldy $72
e1eb  m0  sta $0008,y
e1ee  m0  rtl
e1ef  m0  ldy #imm
e1f2  m0  lda [$6a],y
e1f4  m0  ldy $72
e1f6  m0  sta $000a,y
e1f9  m0  rtl
.routine player_rts_stub b8:e1fa b8:e1fa 1 m0=1
e1fa  m0  rts

; player_move_by_velocity: the high-byte addends come from Y.
.routine player_move_by_velocity b8:e1fb b8:e229 26 m0=18 m1=8
e1fb  m0  ldx $70
e1fd  m0  ldy #imm               ; addend for a non-negative vel_x
e200  m0  lda $2a,x
e202  m0  bpl $e205
e204  m0  dey
e205  m0  clc
e206  m0  adc $11,x
e208  m0  sta $11,x
e20a  m0  sep #$20
e20c  m1  tya
e20d  m1  adc $13,x
e20f  m1  sta $13,x
e211  m1  rep #$20
e213  m0  ldy #imm
e216  m0  lda $2e,x
e218  m0  bpl $e21b
e21a  m0  dey
e21b  m0  clc
e21c  m0  adc $15,x
e21e  m0  sta $15,x
e220  m0  sep #$20
e222  m1  tya
e223  m1  adc $17,x
e225  m1  sta $17,x
e227  m1  rep #$20
e229  m0  rts

; player_test_state_attr: A = mask; carry set = a player whose state has one.
.routine player_test_state_attr b8:e22a b8:e24d 23 m0=23
e22a  m0  phy
e22b  m0  phx
e22c  m0  pha
e22d  m0  ldy $78                ; other_object_ptr
e22f  m0  lda $0038,y            ; state
e232  m0  asl a
e233  m0  asl a
e234  m0  tax
e235  m0  pla
e236  m0  cpy $04f9              ; player_lead_ptr
e239  m0  beq $e240
e23b  m0  cpy $04fd              ; player_partner_ptr
e23e  m0  bne $e24a
e240  m0  and $b8a193,x          ; attribute word
e244  m0  beq $e24a
e246  m0  sec
e247  m0  plx
e248  m0  ply
e249  m0  rtl
e24a  m0  clc
e24b  m0  plx
e24c  m0  ply
e24d  m0  rtl

; player_test_lead_state_attr: A = mask.
.routine player_test_lead_state_attr b8:e24e b8:e25c 9 m0=9
e24e  m0  pha
e24f  m0  ldx $04f9
e252  m0  lda $38,x
e254  m0  asl a
e255  m0  asl a
e256  m0  tax
e257  m0  pla
e258  m0  and $b8a193,x
e25c  m0  rts

; player_pick_state_by_hold_time
.routine player_pick_state_by_hold_time b8:e271 b8:e2b3 30 m0=30
.insn b8:e291 b8:e294 b8:e299 b8:e29c b8:e2a1 b8:e2a4
e271  m0  ldx $72                ; companion_block_ptr
e273  m0  lda $04e0              ; player_pad_held
e276  m0  and #imm
e279  m0  beq $e2a1
e27b  m0  lda $00                ; frame_tick
e27d  m0  sec
e27e  m0  sbc $1e,x
e280  m0  bmi $e299
e282  m0  cmp #imm
e285  m0  bpl $e299
e287  m0  lda $1e,x
e289  m0  sec
e28a  m0  sbc $1c,x
e28c  m0  cmp #imm
e28f  m0  bcc $e299
e291  m0  ldy #imm               ; choice A: offset
e294  m0  lda #imm               ; state
e297  m0  bra $e2a7
e299  m0  ldy #imm               ; choice B
e29c  m0  lda #imm
e29f  m0  bra $e2a7
e2a1  m0  ldy #imm               ; choice C
e2a4  m0  lda #imm
e2a7  m0  ldx $70
e2a9  m0  sta $38,x              ; state
e2ab  m0  lda [$6a],y
e2ad  m0  ldx $72
e2af  m0  sta $0e,x              ; speed_x
e2b1  m0  stz $26,x
e2b3  m0  rtl

; player_set_target_vel_x_facing: X = the record.
.routine player_set_target_vel_x_facing b8:e2b4 b8:e2c3 8 m0=8
e2b4  m0  ldy $72
e2b6  m0  lda $000e,y            ; speed_x
e2b9  m0  bit $1e,x
e2bb  m0  bvc $e2c1
e2bd  m0  eor #imm
e2c0  m0  inc a
e2c1  m0  sta $30,x              ; target_vel_x
e2c3  m0  rts

; player_reset_camera_profile
.routine player_reset_camera_profile b8:e2dd b8:e2e7 4 m0=4
e2dd  m0  lda #imm
e2e0  m0  trb $0474              ; camera_flags
e2e3  m0  jsl $b7d7fb            ; cam_load_profile
e2e7  m0  rts

; obj_grid_select_handler
.routine obj_grid_select_handler b8:e32d b8:e333 2 m0=2
e32d  m0  jsl $bb85b2            ; grid_table_1780_select
e331  m0  jml [$04f5]

; player_free_move_by_pad, up to the load of the direction word for the
; velocity mode; the rest is on the next page.
.insn b8:e3a3 b8:e3ff
e3a3  m0  lda $04ca              ; pad_held
e3a6  m0  ldy #imm               ; first step
e3a9  m0  bit #$4040             ; Y or X
e3ac  m0  beq $e3bc
e3ae  m0  ldy #imm
e3b1  m0  bit #$4000             ; Y
e3b4  m0  bne $e3bc
e3b6  m0  ldy #imm
e3b9  m0  lda $04ce              ; pad_pressed
e3bc  m0  sta $1c
e3be  m0  ldx $70
e3c0  m0  lda $04ca
e3c3  m0  and #imm               ; position-mode mask
e3c6  m0  beq $e3fb
e3c8  m0  sty $1a
e3ca  m0  lda $1c
e3cc  m0  bit #$0300             ; Left or Right
e3cf  m0  beq $e3e2
e3d1  m0  and #imm
e3d4  m0  cmp #imm
e3d7  m0  lda $1a
e3d9  m0  bcc $e3de
e3db  m0  eor #imm
e3de  m0  adc $12,x
e3e0  m0  sta $12,x
e3e2  m0  lda $1c
e3e4  m0  bit #$0c00             ; Up or Down
e3e7  m0  beq $e3fa
e3e9  m0  and #imm
e3ec  m0  cmp #imm
e3ef  m0  lda $1a
e3f1  m0  bcc $e3f6
e3f3  m0  eor #imm
e3f6  m0  adc $16,x
e3f8  m0  sta $16,x
e3fa  m0  rtl
e3fb  m0  tya
e3fc  m0  xba
e3fd  m0  sta $1a
e3ff  m0  lda $1c
