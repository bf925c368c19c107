; Bank $B9, script routines of the page $B9:B800: waits, tests, conditional
; starts and small actions on the current object and the shared work words.
.page b9:b800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 135
.modes m0=135

.routine script_delete_self b9:b84c b9:b854 4 m0=4
.routine script_wait_vel_y_limit_exits b9:b855 b9:b85a 2 m0=2
.routine script_wait_vel_y_limit b9:b85b b9:b866 5 m0=5
.routine script_start_if_turning b9:b867 b9:b878 9 m0=9
.routine script_state_next b9:b88a b9:b88c 2 m0=2
.operand b9:b860 b9:b86f
.insn b9:b850 b9:b855 b9:b858 b9:b864 b9:b874 b9:b878
b84c  m0  jsl $bb8591            ; obj_delete
b850  m0  stz $48,x              ; script_callback
b852  m0  inc $46,x              ; script_pos moves on: the command ends the step
b854  m0  rts
b855  m0  jmp $a1b0              ; script_call_done
b858  m0  jmp $a1b7              ; script_call_wait
b85b  m0  lda $2e,x              ; script_wait_vel_y_limit
b85d  m0  bpl $b855
b85f  m0  cmp #imm
b862  m0  bcc $b858
b864  m0  jmp $a1b0
b867  m0  lda $30,x              ; script_start_if_turning: the script in Y
b869  m0  beq $b878
b86b  m0  lsr a
b86c  m0  eor $1e,x
b86e  m0  and #imm
b871  m0  beq $b878
b873  m0  tya
b874  m0  jsl $b9a0ba            ; script_start
b878  m0  rts
b88a  m0  inc $38,x              ; script_state_next: the whole state word
b88c  m0  rts

.routine script_start_if_lead_ahead b9:b8b1 b9:b8d4 17 m0=17
.routine script_jump_if_link_set b9:b8d5 b9:b8e7 8 m0=8
.routine script_test_take_1600 b9:b8e8 b9:b8f3 7 m0=7
.routine script_set_velocity b9:b8f4 b9:b8fe 5 m0=5
.routine script_wait_take_15fe b9:b8ff b9:b90c 5 m0=5
.routine script_set_1602 b9:b90d b9:b913 3 m0=3
.routine script_set_screen_layers b9:b914 b9:b920 5 m0=5
.operand b9:b8be b9:b8c1 b9:b8c5 b9:b8dd b9:b8e3 b9:b8e9 b9:b8f5 b9:b8fa b9:b900 b9:b90e b9:b915 b9:b91b
.insn b9:b8d0 b9:b907 b9:b90a
b8b1  m0  sta $1a                ; the script number
b8b3  m0  ldy $04f9              ; player_lead_ptr
b8b6  m0  lda $0012,y            ; the lead's pos_x
b8b9  m0  sec
b8ba  m0  sbc $12,x
b8bc  m0  clc
b8bd  m0  adc #imm
b8c0  m0  cmp #imm
b8c3  m0  ror a                  ; the range result into bit 15
b8c4  m0  cmp #imm
b8c7  m0  bcc $b8d4
b8c9  m0  eor $1e,x
b8cb  m0  asl a
b8cc  m0  bpl $b8d4
b8ce  m0  lda $1a
b8d0  m0  jsl $b9a0ba            ; script_start
b8d4  m0  rts
b8d5  m0  ldy $5c,x              ; script_jump_if_link_set: an address in low work RAM
b8d7  m0  lda $0000,y
b8da  m0  beq $b8e7
b8dc  m0  lda #imm
b8df  m0  sta $0000,y
b8e2  m0  lda #imm
b8e5  m0  sta $46,x              ; script_pos
b8e7  m0  rts
b8e8  m0  lda #imm               ; script_test_take_1600
b8eb  m0  trb $1600
b8ee  m0  beq $b8f2              ; choice: the answer for taken bits laid out first
b8f0  m0  clc
b8f1  m0  rts
b8f2  m0  sec
b8f3  m0  rts
b8f4  m0  lda #imm               ; script_set_velocity
b8f7  m0  sta $2e,x
b8f9  m0  lda #imm
b8fc  m0  sta $2a,x
b8fe  m0  rts
b8ff  m0  lda #imm               ; script_wait_take_15fe
b902  m0  trb $15fe
b905  m0  beq $b90a
b907  m0  jmp $a1b0
b90a  m0  jmp $a1b7
b90d  m0  lda #imm               ; script_set_1602
b910  m0  sta $1602
b913  m0  rts
b914  m0  lda #imm               ; script_set_screen_layers
b917  m0  sta $212c              ; TM, then TS
b91a  m0  lda #imm
b91d  m0  sta $1989              ; camera_dx
b920  m0  rts

.routine script_set_field_58_a b9:b921 b9:b926 3 m0=3
.routine script_set_field_58_b b9:b927 b9:b92c 3 m0=3
.routine script_set_field_58_c b9:b92d b9:b932 3 m0=3
.routine script_jump_if_a35a b9:b933 b9:b93e 5 m0=5
.routine script_test_area_flags b9:b93f b9:b94c 5 m0=5
.routine script_wait_anchor_y b9:b94d b9:b956 4 m0=4
.routine script_advance_attr b9:b957 b9:b962 6 m0=6
.routine script_test_state b9:b963 b9:b968 3 m0=3
.operand b9:b922 b9:b928 b9:b92e b9:b93a b9:b947 b9:b94a b9:b95b b9:b95e b9:b966
.insn b9:b951 b9:b954
b921  m0  lda #imm
b924  m0  sta $58,x
b926  m0  rts
b927  m0  lda #imm
b92a  m0  sta $58,x
b92c  m0  rts
b92d  m0  lda #imm
b930  m0  sta $58,x
b932  m0  rts
b933  m0  lda $7ea35a            ; script_jump_if_a35a
b937  m0  beq $b93e
b939  m0  lda #imm
b93c  m0  sta $46,x
b93e  m0  rts
b93f  m0  ldx $05b9              ; script_test_area_flags: area_flag_index
b942  m0  lda $000632,x          ; area_flag_table through bank $00
b946  m0  and #imm
b949  m0  cmp #imm
b94c  m0  rts
b94d  m0  lda $5e,x              ; script_wait_anchor_y
b94f  m0  beq $b954
b951  m0  jmp $a1b0
b954  m0  jmp $a1b7
b957  m0  lda $1e,x              ; script_advance_attr
b959  m0  clc
b95a  m0  adc #imm
b95d  m0  and #imm
b960  m0  sta $1e,x
b962  m0  rts
b963  m0  lda $38,x              ; script_test_state
b965  m0  cmp #imm
b968  m0  rts

; script_test_area_bits from its native part on; the instructions before it
; run in the interpreter.
.routine script_test_area_bits_tail b9:b972 b9:b989 10 m0=10
.routine script_sound_unless_flags b9:b98a b9:b999 6 m0=6
.routine script_wait_carry_state b9:b9c4 b9:b9d1 5 m0=5
.routine script_set_carry_state b9:b9d2 b9:b9d8 3 m0=3
.routine script_set_y_level b9:ba23 b9:ba28 3 m0=3
.routine script_start_if_turning_fixed b9:ba96 b9:ba9b 2 m0=2
.routine script_start_if_lead_ahead_fixed b9:bb72 b9:bb77 2 m0=2
.operand b9:b975 b9:b97a b9:b987 b9:b98e b9:b993 b9:b9d3 b9:ba97 b9:bb73
.insn b9:b9cc b9:b9cf b9:ba99 b9:bb75
b972  m0  beq $b97c
b974  m0  lda #imm
b977  m0  bcc $b97c
b979  m0  lda #imm
b97c  m0  ldx $05b9
b97f  m0  and $0632,x            ; through the data bank
b982  m0  ldx $70
b984  m0  sta $5c,x              ; motion_anchor_x
b986  m0  cmp #imm
b989  m0  rts
b98a  m0  lda $05af              ; script_sound_unless_flags: state_flags
b98d  m0  and #imm
b990  m0  bne $b999
b992  m0  lda #imm
b995  m0  jsl $b28012            ; snd_queue_effect
b999  m0  rts
b9c4  m0  inc $1877              ; script_wait_carry_state
b9c7  m0  bit $1877              ; bit 14 into V
b9ca  m0  bvc $b9cf
b9cc  m0  jmp $a1b0
b9cf  m0  jmp $a1b7
b9d2  m0  lda #imm               ; script_set_carry_state
b9d5  m0  sta $1877
b9d8  m0  rts
ba23  m0  lda $050f              ; script_set_y_level: area_level_y
ba26  m0  sta $16,x
ba28  m0  rts
ba96  m0  ldy #imm
ba99  m0  jmp $b867              ; script_start_if_turning
bb72  m0  lda #imm
bb75  m0  jmp $b8b1              ; script_start_if_lead_ahead
