; Bank $B9, script interpreter page 2: the end of the bit-stepped frame
; command, the frame commands with carry and mount offsets, the stop
; command, the long-call entries of the player pickers, the small script
; utilities, the motion classifier and the pickers by motion, mount and
; carried object.
.page b9:a400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 395
.modes m0=395

; script_cmd_frames_by_bit, from the addition of D on.
; 44 instructions at $A401-$A461: 43 up to $A45E and the closing jump at
; $A45F, whose operand bytes hold two decodes of their own.
.routine script_cmd_frames_by_bit_tail b9:a401 b9:a45e 43 m0=43
.insn b9:a41e b9:a45f
.operand b9:a460
a401  m0  clc
a402  m0  adc $42,x
a404  m0  sta $42,x              ; timer += D
a406  m0  lda $0003,y            ; the range
a409  m0  and #imm
a40c  m0  clc
a40d  m0  adc $0001,y            ; plus the bottom frame
a410  m0  sta $42                ; the top frame
a412  m0  lda $70
a414  m0  cmp $0004fd            ; player_partner_ptr
a418  m0  bne $a41e
a41a  m0  lda $0004f9            ; the partner tests the lead's field
a41e  m0  sta $44
a420  m0  lda $0004,y            ; the field offset
a423  m0  and #imm
a426  m0  clc
a427  m0  adc $44
a429  m0  tax
a42a  m0  lda $00,x
a42c  m0  and $0005,y            ; the bit mask
a42f  m0  and #imm
a432  m0  beq $a447              ; choice: the upward path laid out first
a434  m0  ldx $70                ; choice: each direction reloads the record
a436  m0  lda $24,x              ; up
a438  m0  clc
a439  m0  adc #imm
a43c  m0  cmp $42
a43e  m0  bcc $a456
a440  m0  beq $a456
a442  m0  lda $0001,y            ; past the top: the bottom
a445  m0  bra $a456
a447  m0  ldx $70                ; down
a449  m0  lda $24,x
a44b  m0  sec
a44c  m0  sbc #imm
a44f  m0  cmp $0001,y
a452  m0  bcs $a456
a454  m0  lda $42                ; below the bottom: the top
a456  m0  sta $24,x
a458  m0  tya
a459  m0  clc
a45a  m0  adc #imm
a45d  m0  sta $46,x
a45f  m0  jmp $a13a              ; script_end_frame
; decodes inside the jump's operand bytes
a460  m0  dec a
a461  m0  lda ($a6,x)

; Frame commands with carry and mount offsets.
; 29 and 30 instructions of their own and two decodes inside each one's
; first two instructions.
.routine script_cmd_frame_carry b9:a462 b9:a4a4 31 m0=31
.routine script_cmd_frame_carried_frame b9:a4a5 b9:a4e8 32 m0=32
.routine script_cmd_frame_mount b9:a4e9 b9:a52e 30 m0=30
.routine script_cmd_frame_mount_carry b9:a52f b9:a588 36 m0=36
.routine script_cmd_stop b9:a589 b9:a594 5 m0=5
.operand b9:a468 b9:a475 b9:a49e b9:a4ab b9:a4b8 b9:a4e2
.operand b9:a4ef b9:a4fc b9:a528 b9:a535 b9:a542 b9:a582
.insn b9:a463 b9:a465 b9:a4a6 b9:a4a8
a462  m0  ldx $70                ; script_cmd_frame_carry
a463  m0  bvs $a41e              ; decoded inside the two instructions here
a464  m0  lda $0000,y
a465  m0  brk #$00               ; decoded inside the load's operand
a467  m0  and #imm               ; the duration mask
a46a  m0  xba
a46b  m0  clc
a46c  m0  adc $42,x
a46e  m0  sta $42,x
a470  m0  bpl $a47b
a472  m0  tya                    ; skipped
a473  m0  clc
a474  m0  adc #imm
a477  m0  tay
a478  m0  jmp $a11a              ; script_continue
a47b  m0  lda $0001,y
a47e  m0  sta $24,x
a480  m0  lda $00186b            ; player_carried_ptr
a484  m0  beq $a49b
a486  m0  txa
a487  m0  cmp $0004f9            ; only the lead sets the offsets
a48b  m0  bne $a49b
a48d  m0  lda $0003,y
a490  m0  sta $00186d
a494  m0  lda $0005,y
a497  m0  sta $00186f
a49b  m0  tya
a49c  m0  clc
a49d  m0  adc #imm
a4a0  m0  sta $46,x
a4a2  m0  jmp $a13a
a4a5  m0  ldx $70                ; script_cmd_frame_carried_frame
a4a6  m0  bvs $a461
a4a7  m0  lda $0000,y
a4a8  m0  brk #$00
a4aa  m0  and #imm
a4ad  m0  xba
a4ae  m0  clc
a4af  m0  adc $42,x
a4b1  m0  sta $42,x
a4b3  m0  bpl $a4be
a4b5  m0  tya
a4b6  m0  clc
a4b7  m0  adc #imm
a4ba  m0  tay
a4bb  m0  jmp $a11a
a4be  m0  lda $0001,y
a4c1  m0  sta $24,x
a4c3  m0  lda $00186b
a4c7  m0  beq $a4df
a4c9  m0  tax
a4ca  m0  lda $0003,y            ; the carried object's frame
a4cd  m0  sta $24,x
a4cf  m0  ldx $70
a4d1  m0  lda $0005,y
a4d4  m0  sta $00186d
a4d8  m0  lda $0007,y
a4db  m0  sta $00186f
a4df  m0  tya
a4e0  m0  clc
a4e1  m0  adc #imm
a4e4  m0  sta $46,x
a4e6  m0  jmp $a13a
a4e9  m0  ldx $70                ; script_cmd_frame_mount
a4eb  m0  lda $0000,y
a4ee  m0  and #imm
a4f1  m0  xba
a4f2  m0  clc
a4f3  m0  adc $42,x
a4f5  m0  sta $42,x
a4f7  m0  bpl $a502
a4f9  m0  tya
a4fa  m0  clc
a4fb  m0  adc #imm
a4fe  m0  tay
a4ff  m0  jmp $a11a
a502  m0  lda $0001,y
a505  m0  sta $24,x
a507  m0  lda $00007c            ; player_mount_ptr
a50b  m0  beq $a525
a50d  m0  lda $0003,y
a510  m0  clc
a511  m0  adc $001885            ; player_mount_base_x
a515  m0  sta $00188d
a519  m0  lda $0005,y
a51c  m0  clc
a51d  m0  adc $001889            ; player_mount_base_y
a521  m0  sta $00188f
a525  m0  tya
a526  m0  clc
a527  m0  adc #imm
a52a  m0  sta $46,x
a52c  m0  jmp $a13a
a52f  m0  ldx $70                ; script_cmd_frame_mount_carry
a531  m0  lda $0000,y
a534  m0  and #imm
a537  m0  xba
a538  m0  clc
a539  m0  adc $42,x
a53b  m0  sta $42,x
a53d  m0  bpl $a548
a53f  m0  tya
a540  m0  clc
a541  m0  adc #imm
a544  m0  tay
a545  m0  jmp $a11a
a548  m0  lda $0001,y
a54b  m0  sta $24,x
a54d  m0  lda $00007c
a551  m0  beq $a56b
a553  m0  lda $0003,y
a556  m0  clc
a557  m0  adc $001885
a55b  m0  sta $00188d
a55f  m0  lda $0005,y
a562  m0  clc
a563  m0  adc $001889
a567  m0  sta $00188f
a56b  m0  lda $00186b
a56f  m0  beq $a57f
a571  m0  lda $0007,y
a574  m0  sta $00186d
a578  m0  lda $0009,y
a57b  m0  sta $00186f
a57f  m0  tya
a580  m0  clc
a581  m0  adc #imm
a584  m0  sta $46,x
a586  m0  jmp $a13a
a589  m0  plb                    ; script_cmd_stop
a58a  m0  ldx $70
a58c  m0  stz $48,x
a58e  m0  jsl $bb8591            ; obj_delete
a592  m0  jmp $a13b              ; script_step_exit

; Long-call entries of the player pickers.
.routine script_pick_entries b9:a595 b9:a59a 2 m0=2
.insn b9:a595 b9:a598
a595  m0  jmp $a8a3              ; script_player_pick_by_contact, long form
a598  m0  jmp $a6ee              ; script_player_pick_by_mount, long form

; Script utilities.
.routine script_queue_keyed_sound b9:a59b b9:a59f 2 m0=2
.routine script_send_keyed_sound b9:a5a0 b9:a5a8 3 m0=3
.routine script_toggle_attr b9:a5bc b9:a5c3 4 m0=4
.routine script_clear_vel_x b9:a5de b9:a5e2 3 m0=3
.routine script_shift_vel_x b9:a5e6 b9:a5f6 8 m0=8
.routine script_read_param_word b9:a5f7 b9:a601 6 m0=6
.routine script_count_take_sound b9:a602 b9:a606 2 m0=2
.operand b9:a5bf b9:a5eb b9:a5f2
.data b9:a5a9 b9:a5bb untranslated_bytes
.data b9:a5c4 b9:a5dd untranslated_bytes
.data b9:a5e3 b9:a5e5 untranslated_bytes
.data b9:a607 b9:a60d untranslated_bytes
a59b  m0  jsl $bff006            ; bf_keyed_lookup_8012, queued
a59f  m0  rts
a5a0  m0  jsl $bff000            ; bf_keyed_lookup
a5a4  m0  jsl $b28027            ; snd_send_raw
a5a8  m0  rts
a5bc  m0  lda $1e,x
a5be  m0  eor #imm
a5c1  m0  sta $1e,x
a5c3  m0  rts
a5de  m0  stz $2a,x
a5e0  m0  stz $30,x
a5e2  m0  rts
a5e6  m0  ldx $70
a5e8  m0  lda $2a,x
a5ea  m0  cmp #imm
a5ed  m0  ror $2a,x              ; the comparison's carry into bit 15
a5ef  m0  lda $30,x
a5f1  m0  cmp #imm
a5f4  m0  ror $30,x
a5f6  m0  rts
a5f7  m0  lda $06,x              ; object_record.data_ptr
a5f9  m0  sta $42
a5fb  m0  lda $6c
a5fd  m0  sta $44
a5ff  m0  lda [$42],y
a601  m0  rts
a602  m0  jsl $b88090            ; player_count_05d5_take_sound
a606  m0  rts

; script_start_player_if_turning.
.routine script_start_player_if_turning b9:a60e b9:a61f 9 m0=9
.operand b9:a616
.data b9:a620 b9:a624 untranslated_bytes
a60e  m0  lda $30,x
a610  m0  beq $a61f
a612  m0  lsr a                  ; the sign onto the flip bit
a613  m0  eor $1e,x
a615  m0  and #imm
a618  m0  beq $a61f
a61a  m0  tya
a61b  m0  jsl $b9a0ac            ; script_start_player
a61f  m0  rts

; script_classify_motion_x and script_player_pick_carry_by_motion.
; 28 instructions of its own and the BRK decoded inside the last load.
.routine script_classify_motion_x b9:a625 b9:a65c 29 m0=29
.routine script_player_pick_carry_by_motion b9:a65d b9:a665 4 m0=4
.operand b9:a62e b9:a632 b9:a636 b9:a63c b9:a648 b9:a652 b9:a656 b9:a65a
.insn b9:a65b
a625  m0  lda $30,x              ; target_vel_x
a627  m0  bne $a639
a629  m0  lda $2a,x
a62b  m0  bne $a631
a62d  m0  lda #imm               ; case 1
a630  m0  rts
a631  m0  lda #imm               ; case 2
a634  m0  rts
a635  m0  lda #imm               ; case 3
a638  m0  rts
a639  m0  bpl $a63f
a63b  m0  eor #imm
a63e  m0  inc a
a63f  m0  sta $1a                ; |target|
a641  m0  lda $2a,x
a643  m0  beq $a635
a645  m0  bpl $a64b
a647  m0  eor #imm
a64a  m0  inc a
a64b  m0  cmp $1a
a64d  m0  beq $a659
a64f  m0  bcc $a655
a651  m0  lda #imm               ; case 4
a654  m0  rts
a655  m0  lda #imm               ; case 5
a658  m0  rts
a659  m0  lda #$000a             ; case 6: the high byte is the BRK decoded at $A65B, the low byte a test value
a65b  m0  brk #$60               ; decoded inside the load's operand
a65c  m0  rts
a65d  m0  ldx $70                ; script_player_pick_carry_by_motion
a65f  m0  jsr $a625
a662  m0  tax
a663  m0  jmp ($a666,x)          ; script_carry_pick_table
.data b9:a666 b9:a671 script_carry_pick_table

; Pickers by companion bit, by slowness, and the turn-or-pick dispatchers.
.routine script_player_pick_group_1 b9:a672 b9:a6ac 26 m0=26
.operand b9:a679 b9:a68b b9:a694 b9:a698
.insn b9:a672 b9:a673 b9:a683 b9:a6a0
a672  m0  rts
a673  m0  ldy $72                ; script_player_pick_by_companion_bit_2
a675  m0  lda $0006,y            ; companion_block.flags
a678  m0  and #imm
a67b  m0  beq $a680              ; choice: the jump for a set bit laid out first
a67d  m0  jmp $a7d4              ; script_player_pick_by_mount_3
a680  m0  jmp $a763              ; script_player_pick_by_mount_2
a683  m0  ldx $70                ; script_player_pick_if_slow
a685  m0  jsr $a625
a688  m0  beq $a69c
a68a  m0  cmp #imm
a68d  m0  bne $a69f
a68f  m0  lda $2a,x
a691  m0  bpl $a697
a693  m0  eor #imm
a696  m0  inc a
a697  m0  cmp #imm
a69a  m0  bcs $a69f
a69c  m0  jmp $a6f2              ; script_player_pick_by_mount
a69f  m0  rts
a6a0  m0  jsr $a833              ; script_player_turn_or_pick_a: script_player_start_turn
a6a3  m0  bcs $a69f
a6a5  m0  jsr $a625
a6a8  m0  txy
a6a9  m0  tax
a6aa  m0  jmp ($a6ad,x)          ; script_turn_pick_table_a
.data b9:a6ad b9:a6b8 script_turn_pick_table_a

.routine script_player_pick_group_2 b9:a6b9 b9:a6d3 12 m0=12
.operand b9:a6bf
.insn b9:a6b9 b9:a6c7
a6b9  m0  ldy $72                ; script_player_pick_3_if_companion_bit
a6bb  m0  lda $0006,y
a6be  m0  and #imm
a6c1  m0  beq $a6c6              ; choice: the jump laid out before the RTS
a6c3  m0  jmp $a7d4
a6c6  m0  rts
a6c7  m0  jsr $a833              ; script_player_turn_or_pick_b
a6ca  m0  bcs $a6c6
a6cc  m0  jsr $a625
a6cf  m0  txy
a6d0  m0  tax
a6d1  m0  jmp ($a6d4,x)          ; script_turn_pick_table_b
.data b9:a6d4 b9:a6df script_turn_pick_table_b

; script_player_pick_2_unless_companion_bit, the long form of the by-mount
; picker, and script_player_pick_by_mount.
.routine script_player_pick_group_3 b9:a6e0 b9:a752 47 m0=47
.operand b9:a6e6 b9:a6fe b9:a703 b9:a710 b9:a715 b9:a71d b9:a722 b9:a733 b9:a747 b9:a74c
.insn b9:a6e0 b9:a6ee b9:a6f2 b9:a741
a6e0  m0  ldy $72
a6e2  m0  lda $0006,y
a6e5  m0  and #imm
a6e8  m0  bne $a6ed              ; choice: the jump laid out before the RTS
a6ea  m0  jmp $a763
a6ed  m0  rts
a6ee  m0  jsr $a6f2
a6f1  m0  rtl
a6f2  m0  ldx $70                ; script_player_pick_by_mount
a6f4  m0  lda $7e                ; player_mount_kind
a6f6  m0  bne $a729
a6f8  m0  lda $186b              ; player_carried_ptr
a6fb  m0  bne $a70a
a6fd  m0  lda #imm               ; on foot, carrying nothing
a700  m0  sta $38,x
a702  m0  lda #imm
a705  m0  jsl $b9a0ac
a709  m0  rts
a70a  m0  cmp $04fd              ; player_partner_ptr
a70d  m0  beq $a71c
a70f  m0  lda #imm               ; carrying another object
a712  m0  sta $38,x
a714  m0  lda #imm
a717  m0  jsl $b9a0ac
a71b  m0  rts
a71c  m0  lda #imm               ; carrying the partner
a71f  m0  sta $38,x
a721  m0  lda #imm
a724  m0  jsl $b9a0ac
a728  m0  rts
a729  m0  lda $186b
a72c  m0  bne $a746
a72e  m0  txy                    ; riding, carrying nothing: the mount table
a72f  m0  lda $7e
a731  m0  sec
a732  m0  sbc #imm
a735  m0  tax
a736  m0  lda $b9a753,x          ; script_mount_pick_table: state
a73a  m0  sta $0038,y
a73d  m0  lda $b9a755,x          ; action
a741  m0  jsl $b9a067            ; script_start_player_mount
a745  m0  rts
a746  m0  lda #imm               ; riding and carrying
a749  m0  sta $38,x
a74b  m0  lda #imm
a74e  m0  jsl $b9a067
a752  m0  rts
.data b9:a753 b9:a762 script_mount_pick_table

.routine script_player_pick_by_mount_2 b9:a763 b9:a7c3 39 m0=39
.operand b9:a76f b9:a774 b9:a781 b9:a786 b9:a78e b9:a793 b9:a7a4 b9:a7b8 b9:a7bd
a763  m0  ldx $70
a765  m0  lda $7e
a767  m0  bne $a79a
a769  m0  lda $186b
a76c  m0  bne $a77b
a76e  m0  lda #imm
a771  m0  sta $38,x
a773  m0  lda #imm
a776  m0  jsl $b9a0ac
a77a  m0  rts
a77b  m0  cmp $04fd
a77e  m0  beq $a78d
a780  m0  lda #imm
a783  m0  sta $38,x
a785  m0  lda #imm
a788  m0  jsl $b9a0ac
a78c  m0  rts
a78d  m0  lda #imm
a790  m0  sta $38,x
a792  m0  lda #imm
a795  m0  jsl $b9a0ac
a799  m0  rts
a79a  m0  lda $186b
a79d  m0  bne $a7b7
a79f  m0  txy
a7a0  m0  lda $7e
a7a2  m0  sec
a7a3  m0  sbc #imm
a7a6  m0  tax
a7a7  m0  lda $b9a7c4,x          ; script_mount_pick_table_2
a7ab  m0  sta $0038,y
a7ae  m0  lda $b9a7c6,x
a7b2  m0  jsl $b9a067
a7b6  m0  rts
a7b7  m0  lda #imm
a7ba  m0  sta $38,x
a7bc  m0  lda #imm
a7bf  m0  jsl $b9a067
a7c3  m0  rts
.data b9:a7c4 b9:a7d3 script_mount_pick_table_2

; script_player_pick_by_mount_3: no partner test; it goes on in the next page.
.routine script_player_pick_by_mount_3_head b9:a7d4 b9:a800 19 m0=19
.operand b9:a7e0 b9:a7e5 b9:a7ed b9:a7f2
a7d4  m0  ldx $70
a7d6  m0  lda $7e
a7d8  m0  bne $a7f9
a7da  m0  lda $186b
a7dd  m0  bne $a7ec
a7df  m0  lda #imm
a7e2  m0  sta $38,x
a7e4  m0  lda #imm
a7e7  m0  jsl $b9a0ac
a7eb  m0  rts
a7ec  m0  lda #imm               ; carrying anything
a7ef  m0  sta $38,x
a7f1  m0  lda #imm
a7f4  m0  jsl $b9a0ac
a7f8  m0  rts
a7f9  m0  lda $186b
a7fc  m0  bne $a816
a7fe  m0  txy
a7ff  m0  lda $7e

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b9:a59b jsl b9:a5a0 jsl
