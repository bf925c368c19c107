; Bank $B8, page $F000: the end of the carry update, the partner's trail (the
; straight-path reset with its divide step, the follower and the facing check),
; the action replay with its handlers and helpers, and the command-list start
; and advance.
.page b8:f000
.total 296
.modes m0=292 m1=4
.inmode m0 b8:f001 b8:f0c9
.inmode m1 b8:f0cb b8:f0d1
.inmode m0 b8:f0d3 b8:f1ae
.inmode m0 b8:f1c5 b8:f298
.inmode m0 b8:f39b b8:f3ca
.insn b8:f0cb b8:f0cd b8:f0ce b8:f0d1

; player_partner_carry_update, from the store of the partner's Y on.
.routine player_partner_carry_update_tail b8:f001 b8:f027 17 m0=17
.insn b8:f01f b8:f027
f001  m0  sta $0016,y            ; partner pos_y
f004  m0  lda $1e,x              ; the lead's attr
f006  m0  eor $001e,y
f009  m0  and #imm
f00c  m0  eor $001e,y
f00f  m0  sta $001e,y
f012  m0  lda $12,x
f014  m0  bit $1e,x              ; the lead's facing into V
f016  m0  bvs $f020
f018  m0  clc
f019  m0  adc $186d              ; player_carry_offset_x
f01c  m0  sta $0012,y
f01f  m0  rtl
f020  m0  sec
f021  m0  sbc $186d
f024  m0  sta $0012,y
f027  m0  rtl

; player_trail_reset: A = step count, X = script word, Y = attribute word.
; player_trail_reset_offset_y enters one instruction later with DP $32 set.
.routine player_trail_reset b8:f028 b8:f0ad 63 m0=63
.insn b8:f02a b8:f047 b8:f058
f028  m0  stz $32
f02a  m0  sta $22                ; player_trail_reset_offset_y
f02c  m0  stx $24
f02e  m0  sty $26
f030  m0  ldx $04fd              ; player_partner_ptr
f033  m0  lda $12,x
f035  m0  sta $1c
f037  m0  stz $1a
f039  m0  lda $16,x
f03b  m0  sta $20
f03d  m0  stz $1e
f03f  m0  ldx $04f9              ; player_lead_ptr
f042  m0  lda $12,x
f044  m0  sec
f045  m0  sbc $1c
f047  m0  jsr $f0ae              ; trail_divide_step
f04a  m0  stz $28
f04c  m0  sty $2a
f04e  m0  sta $29
f050  m0  lda $16,x
f052  m0  clc
f053  m0  adc $32
f055  m0  sec
f056  m0  sbc $20
f058  m0  jsr $f0ae
f05b  m0  stz $2c
f05d  m0  sty $2e
f05f  m0  sta $2d
f061  m0  ldx #imm               ; first index of the path
f064  m0  lda $1c
f066  m0  sta $7e4080,x          ; trail_x
f06a  m0  lda $20
f06c  m0  sta $7e40c0,x          ; trail_y
f070  m0  lda $24
f072  m0  sta $7e4140,x          ; trail_script
f076  m0  lda $26
f078  m0  sta $7e4100,x          ; trail_attr
f07c  m0  lda $1a
f07e  m0  clc
f07f  m0  adc $28
f081  m0  sta $1a
f083  m0  lda $1c
f085  m0  adc $2a
f087  m0  sta $1c
f089  m0  lda $1e
f08b  m0  clc
f08c  m0  adc $2c
f08e  m0  sta $1e
f090  m0  lda $20
f092  m0  adc $2e
f094  m0  sta $20
f096  m0  txa
f097  m0  inc a                  ; choice: the index step of 2 is two increments (only that closes on $F0AE)
f098  m0  inc a
f099  m0  and #imm               ; ring mask
f09c  m0  tax
f09d  m0  dec $22
f09f  m0  bne $f064
f0a1  m0  sta $1923              ; trail_head
f0a4  m0  stz $1925              ; trail_read_index
f0a7  m0  lda #imm
f0aa  m0  tsb $05af              ; state_flags
f0ad  m0  rtl

; trail_divide_step: A = signed difference, N from the caller's subtraction.
.routine trail_divide_step b8:f0ae b8:f0df 23 m0=19 m1=4
.insn b8:f0b4 b8:f0bd b8:f0c9
f0ae  m0  bpl $f0bd
f0b0  m0  eor #imm
f0b3  m0  inc a
f0b4  m0  jsr $f0bd
f0b7  m0  eor #imm
f0ba  m0  inc a
f0bb  m0  dey
f0bc  m0  rts
f0bd  m0  cmp #imm               ; clamp limit
f0c0  m0  bcc $f0c5
f0c2  m0  lda #imm               ; clamp value
f0c5  m0  xba
f0c6  m0  sta $4204
f0c9  m0  sep #$20
f0cb  m1  lda $22
f0cd  m1  dec a
f0ce  m1  sta $4206
f0d1  m1  rep #$20
f0d3  m0  lda $4214
f0d6  m0  lda $4214
f0d9  m0  ldy #imm
f0dc  m0  lda $4214              ; quotient
f0df  m0  rts

; player_trail_follow: the follower is current_object_ptr.
.routine player_trail_follow b8:f0e0 b8:f178 62 m0=62
.insn b8:f119
f0e0  m0  lda $1925              ; trail_read_index
f0e3  m0  and #imm
f0e6  m0  tax
f0e7  m0  ldy $70
f0e9  m0  lda $0012,y
f0ec  m0  sta $0054,y            ; prev_x
f0ef  m0  lda $0016,y
f0f2  m0  sta $0056,y            ; prev_y
f0f5  m0  lda $7e4080,x
f0f9  m0  sta $0012,y
f0fc  m0  lda $7e40c0,x
f100  m0  sta $0016,y
f103  m0  lda $7e4140,x
f107  m0  sta $191b              ; trail_entry_action
f10a  m0  lda $7e4100,x
f10e  m0  sta $191d              ; trail_entry_attr
f111  m0  lda $1917              ; trail_last_x
f114  m0  cmp $0012,y
f117  m0  beq $f11c
f119  m0  jsr $f179              ; trail_check_partner_facing
f11c  m0  lda $1927              ; trail_follow_flags
f11f  m0  and #imm               ; take-now bits
f122  m0  bne $f150
f124  m0  ldx $70
f126  m0  jsr $c932              ; player_probe_ground
f129  m0  bcs $f168
f12b  m0  ldx $70
f12d  m0  sec
f12e  m0  sbc $16,x
f130  m0  sta $1a,x              ; field_1a
f132  m0  bne $f168
f134  m0  lda $a0                ; probe_cell_flags
f136  m0  and #imm
f139  m0  cmp #imm
f13c  m0  bcs $f168
f13e  m0  lda $1917
f141  m0  sec
f142  m0  sbc $12,x
f144  m0  bcs $f14a
f146  m0  eor #imm
f149  m0  inc a
f14a  m0  cmp #imm               ; distance limit
f14d  m0  bcs $f168
f14f  m0  rts
f150  m0  trb $1927
f153  m0  and #imm               ; double-step bits
f156  m0  beq $f168
f158  m0  lda $1925
f15b  m0  inc a
f15c  m0  inc a
f15d  m0  and #imm
f160  m0  cmp $1923              ; trail_head
f163  m0  beq $f178
f165  m0  sta $1925
f168  m0  lda $1925
f16b  m0  inc a
f16c  m0  inc a
f16d  m0  and #imm
f170  m0  cmp $1923
f173  m0  beq $f178
f175  m0  sta $1925
f178  m0  rts

; trail_check_partner_facing
.routine trail_check_partner_facing b8:f179 b8:f1a1 18 m0=18
.insn b8:f190
f179  m0  ldx $04fd              ; player_partner_ptr
f17c  m0  ldy $04f9              ; player_lead_ptr
f17f  m0  lda $0012,y
f182  m0  sec
f183  m0  sbc $12,x
f185  m0  adc #imm               ; window constant, with the carry of the subtraction
f188  m0  cmp #imm
f18b  m0  bcs $f192
f18d  m0  lda $001e,y            ; near: the lead's facing
f190  m0  bra $f193
f192  m0  lsr a                  ; far: the side of the lead
f193  m0  eor $1e,x
f195  m0  and #imm
f198  m0  bne $f19b              ; choice: the flag is set after a branch over an RTS (only that closes on $F1A1)
f19a  m0  rts
f19b  m0  lda #imm
f19e  m0  tsb $1927
f1a1  m0  rts

; player_trail_replay_action
.routine player_trail_replay_action b8:f1a2 b8:f1b0 6 m0=6
.insn b8:f1ae
f1a2  m0  ldx $191b              ; trail_entry_action
f1a5  m0  lda $f90000,x          ; action_replay_class_table
f1a9  m0  and #imm
f1ac  m0  asl a
f1ad  m0  tax
f1ae  m0  jmp ($f1b1,x)          ; trail_replay_table
.data b8:f1b1 b8:f1c4 trail_replay_table

; Replay handlers.
.routine trail_replay_handlers b8:f1c5 b8:f244 48 m0=48
.insn b8:f1c5 b8:f1cd b8:f1d1 b8:f1d9 b8:f1dc b8:f1e0 b8:f1e2 b8:f1e5 b8:f1eb
.insn b8:f1ee b8:f1f1 b8:f1f7 b8:f1fa b8:f200 b8:f203 b8:f21c b8:f226 b8:f22a
.insn b8:f230 b8:f233 b8:f239 b8:f23c b8:f242
f1c5  m0  jsr $f245              ; trail_replay_turn_check
f1c8  m0  bcs $f1d0
f1ca  m0  lda #imm
f1cd  m0  jmp $f280              ; player_start_script_if_new
f1d0  m0  rts
f1d1  m0  jsr $f245
f1d4  m0  bcs $f1d0
f1d6  m0  lda #imm
f1d9  m0  jmp $f280
f1dc  m0  ldx $70
f1de  m0  lda $1a,x              ; field_1a
f1e0  m0  beq $f1c5
f1e2  m0  jsr $f285              ; obj_reset_field_58
f1e5  m0  jsr $f271              ; trail_copy_entry_facing
f1e8  m0  lda #imm
f1eb  m0  jmp $f280
f1ee  m0  jsr $f271
f1f1  m0  jsr $f285
f1f4  m0  lda #imm
f1f7  m0  jmp $f280
f1fa  m0  jsr $f271
f1fd  m0  lda #imm
f200  m0  jmp $f280
f203  m0  ldy $72                ; companion_block_ptr
f205  m0  lda $0000,y            ; companion_block.action
f208  m0  cmp #imm
f20b  m0  beq $f229
f20d  m0  ldx $70
f20f  m0  lda $1e,x
f211  m0  eor $191d
f214  m0  and #imm
f217  m0  beq $f21e
f219  m0  lda #imm
f21c  m0  bra $f226
f21e  m0  lda $191b
f221  m0  cmp #imm
f224  m0  beq $f229
f226  m0  jmp $f280
f229  m0  rts
f22a  m0  jsr $f271
f22d  m0  lda $191b
f230  m0  jmp $f280
f233  m0  jsr $f271
f236  m0  lda #imm
f239  m0  jmp $f280
f23c  m0  jsr $f271
f23f  m0  lda #imm
f242  m0  jmp $f280

; trail_replay_turn_check: carry set = handled.
.routine trail_replay_turn_check b8:f245 b8:f270 20 m0=20
.insn b8:f264 b8:f26c
f245  m0  lda #imm
f248  m0  trb $1927
f24b  m0  bne $f261
f24d  m0  lda #imm
f250  m0  trb $1927
f253  m0  bne $f269
f255  m0  ldy $72
f257  m0  lda $0000,y
f25a  m0  cmp #imm
f25d  m0  beq $f267
f25f  m0  clc
f260  m0  rts
f261  m0  lda #imm
f264  m0  jsr $f280
f267  m0  sec
f268  m0  rts
f269  m0  lda #imm
f26c  m0  jsr $f280
f26f  m0  sec
f270  m0  rts

; trail_copy_entry_facing
.routine trail_copy_entry_facing b8:f271 b8:f27f 7 m0=7
f271  m0  ldx $70
f273  m0  lda $191d              ; trail_entry_attr
f276  m0  eor $1e,x
f278  m0  and #imm
f27b  m0  eor $1e,x
f27d  m0  sta $1e,x
f27f  m0  rts

; player_start_script_if_new
.routine player_start_script_if_new b8:f280 b8:f284 2 m0=2
f280  m0  jsl $b9a018            ; script_start_player_if_new
f284  m0  rts

; obj_reset_field_58
.routine obj_reset_field_58 b8:f285 b8:f298 9 m0=9
f285  m0  ldx $70
f287  m0  lda $26,x              ; attr2
f289  m0  and #imm
f28c  m0  cmp #imm
f28f  m0  bcs $f294
f291  m0  and #imm
f294  m0  sta $26,x
f296  m0  stz $58,x
f298  m0  rts

; player_run_command_list and command_list_advance.
.routine player_run_command_list b8:f39b b8:f3c2 17 m0=17
.routine command_list_advance b8:f3c3 b8:f3ca 4 m0=4
.insn b8:f3a6 b8:f3c0
f39b  m0  sta $193b              ; command_list_number
f39e  m0  stz $193d              ; command_list_position
f3a1  m0  stz $193f              ; command_list_param
f3a4  m0  phk
f3a5  m0  plb
f3a6  m0  lda $193b
f3a9  m0  asl a
f3aa  m0  tax
f3ab  m0  lda $b8f3f5,x          ; command_list_table
f3af  m0  clc
f3b0  m0  adc $193d
f3b3  m0  tax
f3b4  m0  lda $0000,x            ; entry word +0
f3b7  m0  sta $193f
f3ba  m0  stz $1941
f3bd  m0  stz $1945
f3c0  m0  jmp ($0002,x)          ; entry word +2
f3c3  m0  clc
f3c4  m0  adc $193d
f3c7  m0  sta $193d
f3ca  m0  rts
