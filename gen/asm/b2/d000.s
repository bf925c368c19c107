; Bank $B2, page $D000: the steered object's sound steps, grid cell, wall
; rebound, rider copy, companion, velocity, engine sound, bobbing, hop and
; d-pad steering (the open-window test goes on into the next page).
.page b2:d000
.total 377
.modes m0=372 m1=5

; Two overlapping decodes of bytes no routine enters.
.insn b2:d004 b2:d005 b2:d00a b2:d00c
d004  m0          sbc $3e05cf,x          ; stray decode from $D004
d005  m0          cmp $953e05            ; stray decode from $D005
d008  m0          sta $1e,x
d009  m0          asl $b460,x
d00a  m0          rts
d00c  m0          jml $001eb9

; Offset point from the table at $D07B: A, X = record, Y = index.
.routine offset_point_from_table b2:d05e b2:d079 12 m0=12
d05e  m0          sbc $127518,x          ; borrow from the incoming carry
d062  m0          sta $1a
d064  m0          lda $d07b,y
d067  m0          and #imm
d06a  m0          bit #$0080
d06d  m0          beq $d072
d06f  m0          ora #imm               ; sign extension
d072  m0          clc
d073  m0          adc $16,x
d075  m0          sta $1c
d077  m0          ldy $70
d079  m0          rts
.data b2:d07b b2:d099 offset_table

; obj_sound_step_tick: Y = the record with the pending sound.
.routine obj_sound_step_tick b2:d09a b2:d0eb 35 m0=35
.insn b2:d0b2 b2:d0b6 b2:d0b8 b2:d0c2 b2:d0c6 b2:d0c8 b2:d0d9 b2:d0dd b2:d0df b2:d0e3 b2:d0e7 b2:d0eb
d09a  m0          lda $00                ; frame_tick
d09c  m0          inc a
d09d  m0          bit #$0007
d0a0  m0          bne $d0b8              ; choice: the early returns use the first RTS
d0a2  m0          lda $1c7f              ; sound_step_counter
d0a5  m0          beq $d0b8
d0a7  m0          bmi $d0b9
d0a9  m0          dec a
d0aa  m0          beq $d0c9
d0ac  m0          sta $1c7f
d0af  m0          lda #imm               ; command while counting down
d0b2  m0          jsl $b2801e            ; snd_send_param_b
d0b6  m0          ldy $70
d0b8  m0          rts
d0b9  m0          inc a
d0ba  m0          beq $d0c9
d0bc  m0          sta $1c7f
d0bf  m0          lda #imm               ; command while counting up
d0c2  m0          jsl $b2801e            ; snd_send_param_b
d0c6  m0          ldy $70
d0c8  m0          rts
d0c9  m0          lda $005c,y            ; pending sound
d0cc  m0          beq $d0df
d0ce  m0          bmi $d0e0
d0d0  m0          ora #imm
d0d3  m0          sta $005c,y
d0d6  m0          lda #imm
d0d9  m0          jsl $b28021            ; snd_send_param_a
d0dd  m0          ldy $70
d0df  m0          rts
d0e0  m0          and #imm
d0e3  m0          jsl $b28018            ; snd_send_effect
d0e7  m0          tdc
d0e8  m0          sta $005c,y
d0eb  m0          rts

; obj_grid_cell_at: A = x, X = y.
.routine obj_grid_cell_at b2:d0ec b2:d10b 19 m0=19
d0ec  m0          sec
d0ed  m0          sbc #imm               ; grid origin x
d0f0  m0          lsr a
d0f1  m0          lsr a
d0f2  m0          lsr a
d0f3  m0          sta $3e                ; column
d0f5  m0          txa
d0f6  m0          sec
d0f7  m0          sbc #imm               ; grid origin y
d0fa  m0          and #imm
d0fd  m0          asl a
d0fe  m0          asl a
d0ff  m0          asl a
d100  m0          clc
d101  m0          adc $3e
d103  m0          tax
d104  m0          lda $7e82e8,x
d108  m0          and #imm
d10b  m0          rts

; obj_steer_rebound: X = record, A = the cell value.
.routine obj_steer_rebound b2:d127 b2:d1d3 75 m0=75
.insn b2:d132 b2:d150 b2:d167 b2:d17e b2:d19c b2:d1b1
d127  m0          ldy $62,x              ; speed
d129  m0          cpy #imm
d12c  m0          bcs $d135
d12e  m0          lda $4e,x              ; slow: travel along the heading
d130  m0          sta $60,x
d132  m0          brl $d1b1
d135  m0          ldy $60,x
d137  m0          sty $24
d139  m0          and #imm               ; wall kind
d13c  m0          cmp #imm               ; K1
d13f  m0          beq $d167
d141  m0          cmp #imm               ; K2
d144  m0          beq $d17e
d146  m0          cmp #imm               ; K3
d149  m0          beq $d19c
d14b  m0          cmp #imm               ; K4
d14e  m0          bne $d1b1
d150  m0          sec                    ; reflection of K4; choice: SEC ahead of the load
d151  m0          lda #imm
d154  m0          sbc $60,x
d156  m0          and #imm
d159  m0          cmp #imm
d15c  m0          beq $d192
d15e  m0          cmp #imm
d161  m0          beq $d192
d163  m0          sta $60,x
d165  m0          bra $d1b1
d167  m0          sec                    ; reflection of K1
d168  m0          lda #imm
d16b  m0          sbc $60,x
d16d  m0          and #imm
d170  m0          cmp #imm
d173  m0          beq $d192
d175  m0          cmp #imm
d178  m0          beq $d192
d17a  m0          sta $60,x
d17c  m0          bra $d1b1
d17e  m0          sec                    ; reflection of K2
d17f  m0          lda #imm
d182  m0          sbc $60,x
d184  m0          and #imm
d187  m0          beq $d192
d189  m0          cmp #imm
d18c  m0          beq $d192
d18e  m0          sta $60,x
d190  m0          bra $d1b1
d192  m0          lda $60,x              ; glancing: turn by an immediate
d194  m0          sec
d195  m0          sbc #imm
d198  m0          sta $60,x
d19a  m0          bra $d1c7
d19c  m0          sec                    ; reflection of K3, falls into the speed loss
d19d  m0          lda #imm
d1a0  m0          sbc $60,x
d1a2  m0          and #imm
d1a5  m0          cmp #imm
d1a8  m0          beq $d192
d1aa  m0          cmp #imm
d1ad  m0          beq $d192
d1af  m0          sta $60,x
d1b1  m0          lda $62,x              ; speed loss
d1b3  m0          cmp #imm
d1b6  m0          ror a
d1b7  m0          ldy $05eb              ; choice: the variant is tested by a load into Y, keeping A
d1ba  m0          beq $d1c0
d1bc  m0          cmp #imm
d1bf  m0          ror a
d1c0  m0          sta $62,x
d1c2  m0          lda #imm               ; deflection countdown
d1c5  m0          sta $4c,x
d1c7  m0          lda $7ea222            ; steer_prev_pos_x
d1cb  m0          sta $12,x
d1cd  m0          lda $7ea224            ; steer_prev_pos_y
d1d1  m0          sta $16,x
d1d3  m0          rts

; obj_copy_pos_to_rider: X = the steered object, Y = a rider.
.routine obj_copy_pos_to_rider b2:d1d4 b2:d1e3 7 m0=7
d1d4  m0          lda $12,x
d1d6  m0          sta $0012,y
d1d9  m0          lda $16,x
d1db  m0          sta $0016,y
d1de  m0          lda $58,x
d1e0  m0          sta $0058,y
d1e3  m0          rts

; obj_steer_spawn_companion
.routine obj_steer_spawn_companion b2:d1e4 b2:d1fe 11 m0=11
.insn b2:d1f2 b2:d1f6
d1e4  m0          ldy $04f9              ; player_lead_ptr
d1e7  m0          lda $0038,y
d1ea  m0          cmp #imm
d1ed  m0          bne $d1fe
d1ef  m0          ldy #imm               ; companion kind
d1f2  m0          jsl $bb85b8            ; obj_spawn_noblock
d1f6  m0          ldy $70
d1f8  m0          bcs $d1fe
d1fa  m0          ldx $76                ; slot_ptr
d1fc  m0          sty $5c,x
d1fe  m0          rts

; obj_steer_set_velocity: returns with Y = the record.
.routine obj_steer_set_velocity b2:d1ff b2:d218 11 m0=11
.insn b2:d20b b2:d20f
d1ff  m0          ldy $70
d201  m0          lda $0060,y            ; travel direction
d204  m0          and #imm
d207  m0          tax
d208  m0          lda $0062,y            ; speed
d20b  m0          jsl $808036            ; kern_angle_scale
d20f  m0          stx $2a,y              ; vel_x
d211  m0          eor #imm
d214  m0          inc a
d215  m0          sta $002e,y            ; vel_y
d218  m0          rts

; obj_steer_idle_tick
.routine obj_steer_idle_tick b2:d219 b2:d246 22 m0=22
.insn b2:d237 b2:d23d b2:d243 b2:d246
d219  m0          ldy $70
d21b  m0          lda $05eb              ; steer_variant
d21e  m0          cmp #imm
d221  m0          beq $d237
d223  m0          tyx
d224  m0          lda $62,x
d226  m0          bne $d23e
d228  m0          lda $3e,x              ; idle countdown
d22a  m0          beq $d238
d22c  m0          dec $3e,x
d22e  m0          bne $d237
d230  m0          ldx $1c8f              ; steer_companion_ptr
d233  m0          beq $d237
d235  m0          sty $5e,x              ; end signal to the companion
d237  m0          rts
d238  m0          lda #imm
d23b  m0          sta $3e,x
d23d  m0          rts
d23e  m0          lda $1c8f
d241  m0          bne $d246
d243  m0          jsr $d1e4              ; obj_steer_spawn_companion
d246  m0          rts

; obj_steer_engine_sound
.routine obj_steer_engine_sound b2:d247 b2:d283 29 m0=29
.insn b2:d254 b2:d261 b2:d265 b2:d267 b2:d283
d247  m0          ldx $70
d249  m0          lda $00                ; frame_tick
d24b  m0          bit #$0003
d24e  m0          beq $d255
d250  m0          lda $62,x
d252  m0          bne $d268
d254  m0          rts
d255  m0          lda $62,x              ; engine parameter from the speed
d257  m0          lsr a
d258  m0          lsr a
d259  m0          lsr a
d25a  m0          lsr a
d25b  m0          sbc #imm               ; borrow from the last shift
d25e  m0          and #imm
d261  m0          jsl $b28021            ; snd_send_param_a
d265  m0          ldx $70
d267  m0          rts
d268  m0          ldy $18,x              ; sound code to arm
d26a  m0          bmi $d283
d26c  m0          lda $1c35              ; mode_event_flags
d26f  m0          bit #$0100
d272  m0          bne $d283
d274  m0          sty $5c,x
d276  m0          lda #imm
d279  m0          sta $1c7f              ; sound_step_counter
d27c  m0          lda $18,x
d27e  m0          ora #imm
d281  m0          sta $18,x
d283  m0          rts

; obj_steer_bob
.routine obj_steer_bob b2:d284 b2:d2c5 27 m0=27
.insn b2:d2a6 b2:d2a9 b2:d2aa b2:d2ad b2:d2c1 b2:d2c4
d284  m0          ldy $70
d286  m0          lda $0062,y
d289  m0          cmp #imm
d28c  m0          bcs $d2b9
d28e  m0          lda $00                ; frame_tick
d290  m0          bit #$0003
d293  m0          bne $d2a9
d295  m0          lsr a
d296  m0          and #imm
d299  m0          tax
d29a  m0          lda $05eb              ; steer_variant
d29d  m0          cmp #imm
d2a0  m0          beq $d2aa
d2a2  m0          lda $b2d2df,x          ; first bobbing table
d2a6  m0          sta $0058,y
d2a9  m0          rts
d2aa  m0          jsr $d2c6              ; obj_steer_depth_offset
d2ad  m0          clc
d2ae  m0          adc $b2d2ef,x          ; second bobbing table
d2b2  m0          bmi $d2a6
d2b4  m0          lda #imm
d2b7  m0          bra $d2a6
d2b9  m0          lda $05eb
d2bc  m0          cmp #imm
d2bf  m0          bne $d2a9
d2c1  m0          jsr $d2c6
d2c4  m0          bra $d2a6

; obj_steer_depth_offset: Y = record; may end at the store of obj_steer_bob.
.routine obj_steer_depth_offset b2:d2c6 b2:d2de 13 m0=13
.insn b2:d2d9 b2:d2dd
d2c6  m0          sec                    ; choice: SEC ahead of the load
d2c7  m0          lda #imm               ; depth line
d2ca  m0          sbc $0016,y
d2cd  m0          bmi $d2da
d2cf  m0          xba
d2d0  m0          lsr a
d2d1  m0          lsr a
d2d2  m0          and #imm
d2d5  m0          clc
d2d6  m0          adc $0040,y
d2d9  m0          rts
d2da  m0          lda $0040,y
d2dd  m0          bra $d2a6
.data b2:d2df b2:d2fe bobbing_tables

; obj_steer_hop_start, second entry $D30A with Y = the take-off speed.
.routine obj_steer_hop_start b2:d2ff b2:d325 19 m0=19
.insn b2:d30a b2:d325
d2ff  m0          ldy $6c,x              ; hop running
d301  m0          bne $d325
d303  m0          ldy $62,x
d305  m0          cpy #imm               ; hop speed threshold
d308  m0          bcc $d325
d30a  m0          pha
d30b  m0          tya
d30c  m0          sta $1c85              ; steer_hop_speed
d30f  m0          eor #imm
d312  m0          inc a
d313  m0          ldy $05eb
d316  m0          cpy #imm
d319  m0          beq $d31e
d31b  m0          lda #imm               ; fixed hop speed
d31e  m0          sta $2c,x
d320  m0          sta $6c,x
d322  m0          stz $58,x
d324  m0          pla
d325  m0          rts

; obj_steer_hop_step
.routine obj_steer_hop_step b2:d326 b2:d354 24 m0=19 m1=5
.inmode m1 b2:d32e b2:d335
.insn b2:d32c b2:d337
d326  m0          ldx $70
d328  m0          ldy $6c,x
d32a  m0          beq $d354
d32c  m0          sep #$20
d32e  m1          lda $59,x              ; hop height
d330  m1          clc
d331  m1          adc $2d,x
d333  m1          sta $59,x
d335  m1          rep #$20
d337  m0          bmi $d344
d339  m0          stz $6c,x              ; landed
d33b  m0          lda $1c85
d33e  m0          cmp $62,x
d340  m0          bpl $d344
d342  m0          sta $62,x
d344  m0          lda $2c,x
d346  m0          clc
d347  m0          adc #imm
d34a  m0          sta $2c,x
d34c  m0          lda $62,x
d34e  m0          clc
d34f  m0          adc #imm
d352  m0          sta $62,x
d354  m0          rts

; obj_steer_button_action
.routine obj_steer_button_action b2:d365 b2:d378 8 m0=8
.insn b2:d375 b2:d378
d365  m0          lda #imm
d368  m0          bit $1c35              ; mode_event_flags
d36b  m0          bne $d378
d36d  m0          lda $04da              ; active_pad_pressed
d370  m0          bit #$8080             ; B or A
d373  m0          beq $d378
d375  m0          jsr $c6b7
d378  m0          rts

; obj_steer_by_pad
.routine obj_steer_by_pad b2:d379 b2:d3d8 42 m0=42
.insn b2:d397 b2:d39a b2:d3bf b2:d3c2 b2:d3c6 b2:d3c9 b2:d3d4
d379  m0          ldx $70
d37b  m0          lda $6c,x              ; hop running
d37d  m0          bne $d39a              ; choice: the hop exit uses the RTS behind the slow-down call
d37f  m0          lda #imm
d382  m0          bit $05fd              ; mode_status_bits_2
d385  m0          bne $d38f
d387  m0          lda $04ec
d38a  m0          bit #$ff00             ; fade_step
d38d  m0          bne $d397
d38f  m0          lda $04d6              ; active_pad_held
d392  m0          and #imm
d395  m0          bne $d39b
d397  m0          jsr $d50e              ; obj_steer_slow_down
d39a  m0          rts
d39b  m0          bit #$0800             ; Up
d39e  m0          beq $d3a3
d3a0  m0          and #imm
d3a3  m0          bit #$0100             ; Right
d3a6  m0          beq $d3ab
d3a8  m0          and #imm
d3ab  m0          xba
d3ac  m0          asl a
d3ad  m0          tay
d3ae  m0          lda $d4c3,y            ; heading per d-pad combination
d3b1  m0          sta $1c81              ; steer_pad_heading
d3b4  m0          sta $24
d3b6  m0          clc
d3b7  m0          adc #imm
d3ba  m0          and #imm
d3bd  m0          sta $26
d3bf  m0          jsr $d4d9              ; obj_steer_speed_step
d3c2  m0          lda $68,x              ; turn step
d3c4  m0          sta $28
d3c6  m0          jsr $d3d9              ; obj_steer_turn_side
d3c9  m0          beq $d3d4
d3cb  m0          bcs $d3d5
d3cd  m0          adc $28                ; no stray carry: clear, the BCS was not taken
d3cf  m0          and #imm
d3d2  m0          sta $60,x
d3d4  m0          rts
d3d5  m0          sbc $28                ; no stray carry: set, the BCS target
d3d7  m0          bra $d3cf              ; choice: the subtracting turn joins the mask and store by BRA

; obj_steer_turn_side
.routine obj_steer_turn_side b2:d3d9 b2:d3fd 16 m0=16
.insn b2:d3e8 b2:d3eb b2:d3f3 b2:d3f6
d3d9  m0          lda $04d6              ; active_pad_held
d3dc  m0          and #imm
d3df  m0          beq $d3eb
d3e1  m0          bit #$0100             ; Right
d3e4  m0          beq $d3ec
d3e6  m0          lda $60,x
d3e8  m0          jsr $d3fe              ; obj_steer_in_open_window
d3eb  m0          rts
d3ec  m0          bit #$0200             ; Left
d3ef  m0          beq $d3f7
d3f1  m0          lda $60,x
d3f3  m0          jsr $d413              ; obj_steer_in_wrapped_window
d3f6  m0          rts
d3f7  m0          eor #imm
d3fa  m0          beq $d3e6
d3fc  m0          bra $d3f1              ; choice: the XOR test sits behind the wrapped-window call

; obj_steer_in_open_window, the first instruction (it goes on at $D400).
.routine obj_steer_in_open_window b2:d3fe b2:d3ff 1 m0=1
d3fe  m0          cmp $24

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b2:d375 jsr
