; Bank $B9, script interpreter page 1: the script service table, the player
; start variants, the core (start, step, entry loop, exits, callback and
; command dispatch), the command table, and the command handlers up to the
; first bytes of the bit-stepped frame command.
.page b9:a000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 486
.modes m0=467 m1=19

; Service slots: eight translated JMP slots; $A00F has no entry.
.routine script_service_table_lo b9:a000 b9:a00e 5 m0=5
.routine script_service_table_hi b9:a012 b9:a01a 3 m0=3
.data b9:a00f b9:a011 untranslated_slot
.data b9:a01b b9:a034 untranslated_bytes
.insn b9:a000 b9:a003 b9:a006 b9:a009 b9:a00c b9:a012 b9:a015 b9:a018
a000  m0  jmp $a0ba              ; script_start
a003  m0  jmp $a078              ; script_start_new_object
a006  m0  jmp $a101              ; script_step
a009  m0  jmp $a0ac              ; script_start_player
a00c  m0  jmp $a0e2              ; script_step_keep_state
a012  m0  jmp $a035              ; script_start_mount
a015  m0  jmp $a067              ; script_start_player_mount
a018  m0  jmp $a089              ; script_start_player_if_new

.routine player_starts_mount b9:a035 b9:a077 37 m0=37
.routine player_starts b9:a089 b9:a0b9 24 m0=24

; script_start_mount: the ridden object runs a script chosen by its behaviour
; and the lead's action; the lead's block keeps its action word.
.routine script_start_mount b9:a035 b9:a066 27 m0=27
.operand b9:a04e
.insn b9:a035 b9:a067
a035  m0  sta $3e                ; the action number
a037  m0  ldx $04fb              ; player_lead_block_ptr
a03a  m0  stx $72
a03c  m0  phx
a03d  m0  lda $00,x              ; the lead's companion_block.action
a03f  m0  pha
a040  m0  pei ($70)              ; the record pushed without touching A
a042  m0  lda $7c                ; player_mount_ptr
a044  m0  beq $a05d
a046  m0  sta $70
a048  m0  tax
a049  m0  sec
a04a  m0  lda $0000,x            ; the mount record's behaviour
a04d  m0  sbc #imm
a050  m0  lsr a
a051  m0  tax
a052  m0  lda $b9b1b3,x          ; script_mount_base_table, read long from bank $B9
a056  m0  clc
a057  m0  adc $3e
a059  m0  jsl $b9a0ac            ; script_start_player on the mount record
a05d  m0  pla
a05e  m0  sta $70                ; current_object_ptr back
a060  m0  pla                    ; the saved action
a061  m0  plx                    ; the block address
a062  m0  sta $00,x
a064  m0  ldx $70
a066  m0  rtl

; script_start_player_mount: the action plus the rider's offset by mount kind.
.routine script_start_player_mount b9:a067 b9:a077 10 m0=10
.operand b9:a06c
a067  m0  tay
a068  m0  lda $7e                ; player_mount_kind
a06a  m0  sec
a06b  m0  sbc #imm
a06e  m0  lsr a
a06f  m0  tax
a070  m0  tya
a071  m0  clc
a072  m0  adc $b9b1bb,x          ; script_player_mount_table, read long from bank $B9
a076  m0  bra $a0ac              ; script_start_player

; script_start_new_object: the script runs on the record at slot_ptr.
.routine script_start_new_object b9:a078 b9:a088 8 m0=8
a078  m0  ldy $70                ; choice: the copies go through Y so that A stays
a07a  m0  sty $6e
a07c  m0  ldy $76
a07e  m0  sty $70
a080  m0  jsl $b9a0ba            ; script_start
a084  m0  ldx $6e
a086  m0  stx $70
a088  m0  rtl

; script_start_player_if_new / script_start_partner / script_start_player.
.routine script_start_player_if_new b9:a089 b9:a090 4 m0=4
.routine script_start_partner b9:a091 b9:a0ab 14 m0=14
.routine script_start_player b9:a0ac b9:a0b9 6 m0=6
.operand b9:a0b2 b9:a0b8
.insn b9:a089 b9:a091 b9:a0ac
a089  m0  ldy $72
a08b  m0  cmp $0000,y            ; companion_block.action
a08e  m0  bne $a0ac
a090  m0  rtl
a091  m0  ldx $70                ; choice: the pushes go through X so that A stays
a093  m0  phx
a094  m0  ldx $72
a096  m0  phx
a097  m0  ldx $04fd              ; player_partner_ptr
a09a  m0  stx $70
a09c  m0  ldx $04ff              ; player_partner_block_ptr
a09f  m0  stx $72
a0a1  m0  jsl $b9a0ac            ; script_start_player
a0a5  m0  ply
a0a6  m0  sty $72
a0a8  m0  plx
a0a9  m0  stx $70
a0ab  m0  rtl
a0ac  m0  ldy $72                ; script_start_player
a0ae  m0  sta $0000,y            ; companion_block.action := the action number
a0b1  m0  cpy #imm               ; the block that takes no character offset
a0b4  m0  beq $a0ba
a0b6  m0  clc
a0b7  m0  adc #imm               ; the character offset
; runs on into script_start

; The core: script_start, script_step_keep_state, script_step, the entry loop
; script_continue, script_end_frame, script_step_exit and the dispatch.
.routine script_core b9:a0ba b9:a159 93 m0=93
.operand b9:a0ca b9:a0d8 b9:a123 b9:a153
.insn b9:a0ba b9:a0e2 b9:a101 b9:a11a b9:a13a b9:a13b b9:a14c
a0ba  m0  phb                    ; script_start
a0bb  m0  pea $f901
a0be  m0  plb
a0bf  m0  plb                    ; data bank $F9
a0c0  m0  ldx $70
a0c2  m0  sta $40,x              ; object_record.script
a0c4  m0  asl a
a0c5  m0  asl a
a0c6  m0  tay
a0c7  m0  lda $4a,x
a0c9  m0  and #imm               ; the flags that survive a start
a0cc  m0  ora $0102,y            ; the flags word of the table entry
a0cf  m0  sta $4a,x
a0d1  m0  lda $0100,y            ; the stream's start
a0d4  m0  sta $46,x
a0d6  m0  tay
a0d7  m0  lda #imm               ; the starting rate
a0da  m0  sta $44,x
a0dc  m0  stz $42,x
a0de  m0  stz $48,x
a0e0  m0  bra $a11a
a0e2  m0  ldx $70                ; script_step_keep_state
a0e4  m0  lda $38,x
a0e6  m0  pha
a0e7  m0  jsl $b9a101            ; script_step
a0eb  m0  pla
a0ec  m0  sta $38,x
a0ee  m0  rtl
; the slow-area path of script_step: timer + (rate >> 2) - rate
; choice: the slow path lies out of line in front of script_step and rejoins its tests
a0ef  m0  lda $44,x
a0f1  m0  lsr a
a0f2  m0  lsr a
a0f3  m0  clc
a0f4  m0  adc $42,x
a0f6  m0  sec
a0f7  m0  sbc $44,x
a0f9  m0  sta $42,x
a0fb  m0  beq $a112
a0fd  m0  bpl $a13b
a0ff  m0  bra $a112
a101  m0  ldx $70                ; script_step
a103  m0  lda $f8                ; area_slow_flag
a105  m0  bne $a0ef
a107  m0  lda $42,x
a109  m0  sec
a10a  m0  sbc $44,x
a10c  m0  sta $42,x
a10e  m0  beq $a112
a110  m0  bpl $a13b              ; time left: nothing is read
a112  m0  phb
a113  m0  pea $f901
a116  m0  plb
a117  m0  plb
a118  m0  ldy $46,x
a11a  m0  dey                    ; script_continue
a11b  m0  lda $0000,y            ; the byte in front and the lead byte
a11e  m0  bmi $a14f              ; a command
a120  m0  iny
a121  m0  iny
a122  m0  and #imm               ; the duration mask
a125  m0  clc
a126  m0  adc $42,x
a128  m0  sta $42,x
a12a  m0  bpl $a130
a12c  m0  iny                    ; skipped: the next entry at once
a12d  m0  iny
a12e  m0  bra $a11a
a130  m0  lda $0000,y            ; the frame number
a133  m0  sta $24,x
a135  m0  iny
a136  m0  iny
a137  m0  tya                    ; choice: the position stored from A
a138  m0  sta $46,x
a13a  m0  plb                    ; script_end_frame
a13b  m0  lda $48,x              ; script_step_exit
a13d  m0  bne $a140
a13f  m0  rtl
a140  m0  phb
a141  m0  phk
a142  m0  plb
a143  m0  phx
a144  m0  sta $42
a146  m0  pea $a14b
a149  m0  jmp ($0042)            ; the callback
a14c  m0  plx
a14d  m0  plb
a14e  m0  rtl
a14f  m0  iny                    ; command dispatch
a150  m0  iny
a151  m0  xba
a152  m0  and #imm               ; the command mask
a155  m0  asl a
a156  m0  tax
a157  m0  jmp ($a15a,x)          ; script_command_table

.data b9:a15a b9:a18f script_command_table

; Flow commands.
.routine script_cmd_restart b9:a190 b9:a19f 9 m0=9
.routine script_cmd_call_repeat b9:a1a0 b9:a1af 10 m0=10
.routine script_call_done b9:a1b0 b9:a1b6 4 m0=4
.routine script_call_wait b9:a1b7 b9:a1bf 5 m0=5
.routine script_cmd_call_branch b9:a1c0 b9:a1e6 22 m0=22
.routine script_cmd_call_arg b9:a1e7 b9:a1fc 14 m0=14
.routine script_cmd_call b9:a1fd b9:a220 20 m0=20
.routine script_set_pos b9:a221 b9:a225 3 m0=3
.routine script_cmd_set_callback b9:a226 b9:a231 6 m0=6
.routine script_cmd_call_then_start b9:a232 b9:a256 20 m0=20
.insn b9:a1d3 b9:a209 b9:a212 b9:a245
a190  m0  ldx $70                ; script_cmd_restart
a192  m0  lda $40,x
a194  m0  asl a
a195  m0  asl a
a196  m0  tay
a197  m0  lda $0100,y
a19a  m0  sta $46,x
a19c  m0  tay
a19d  m0  jmp $a11a              ; choice: jumps back to the loop are absolute
a1a0  m0  ldx $70                ; script_cmd_call_repeat
a1a2  m0  lda $0000,y
a1a5  m0  sta $42
a1a7  m0  iny
a1a8  m0  iny
a1a9  m0  phb
a1aa  m0  phk
a1ab  m0  plb
a1ac  m0  phy
a1ad  m0  jmp ($0042)
a1b0  m0  ply                    ; script_call_done
a1b1  m0  plb
a1b2  m0  ldx $70
a1b4  m0  jmp $a11a
a1b7  m0  ply                    ; script_call_wait
a1b8  m0  plb
a1b9  m0  ldx $70
a1bb  m0  stz $42,x
a1bd  m0  jmp $a13a
a1c0  m0  ldx $70                ; script_cmd_call_branch
a1c2  m0  lda $0000,y
a1c5  m0  sta $42
a1c7  m0  iny
a1c8  m0  iny
a1c9  m0  phy
a1ca  m0  phb
a1cb  m0  phk
a1cc  m0  plb
a1cd  m0  pea $a1d2
a1d0  m0  jmp ($0042)
a1d3  m0  plb
a1d4  m0  ply
a1d5  m0  bcc $a1e0              ; choice: the carry-set path laid out first
a1d7  m0  ldx $70                ; carry set: the target
a1d9  m0  lda $0000,y
a1dc  m0  tay
a1dd  m0  jmp $a11a
a1e0  m0  ldx $70                ; carry clear: after the target word
a1e2  m0  iny
a1e3  m0  iny
a1e4  m0  jmp $a11a
a1e7  m0  nop                    ; script_cmd_call_arg
a1e8  m0  nop
a1e9  m0  nop
a1ea  m0  ldx $70
a1ec  m0  lda $0000,y
a1ef  m0  sta $42
a1f1  m0  iny
a1f2  m0  iny
a1f3  m0  lda $0000,y            ; the argument
a1f6  m0  iny
a1f7  m0  iny
a1f8  m0  sty $46,x
a1fa  m0  phy
a1fb  m0  bra $a209
a1fd  m0  ldx $70                ; script_cmd_call
a1ff  m0  lda $0000,y
a202  m0  sta $42
a204  m0  iny
a205  m0  iny
a206  m0  sty $46,x
a208  m0  phy
a209  m0  phb
a20a  m0  phk
a20b  m0  plb
a20c  m0  pea $a211
a20f  m0  jmp ($0042)
a212  m0  plb
a213  m0  pla                    ; the pushed position
a214  m0  ldx $70
a216  m0  cmp $46,x
a218  m0  bne $a21e              ; choice: the equal case laid out first
a21a  m0  tay
a21b  m0  jmp $a11a
a21e  m0  jmp $a13a              ; the routine moved the stream: the step ends
a221  m0  sta $46,x              ; script_set_pos
a223  m0  sta $04,s
a225  m0  rts
a226  m0  ldx $70                ; script_cmd_set_callback
a228  m0  lda $0000,y
a22b  m0  sta $48,x
a22d  m0  iny
a22e  m0  iny
a22f  m0  jmp $a11a
a232  m0  ldx $70                ; script_cmd_call_then_start
a234  m0  lda $0000,y
a237  m0  sta $42
a239  m0  iny
a23a  m0  iny
a23b  m0  phy
a23c  m0  phb
a23d  m0  phk
a23e  m0  plb
a23f  m0  pea $a244
a242  m0  jmp ($0042)
a245  m0  plb
a246  m0  ply
a247  m0  lda $0000,y            ; the script word
a24a  m0  bmi $a250              ; choice: the script_start path laid out first
a24c  m0  plb
a24d  m0  jmp $a0ba              ; script_start
a250  m0  and #imm
a253  m0  plb
a254  m0  jmp $a0ac              ; script_start_player

; Counting frame commands; each has its own copy of the tail.
.routine script_cmd_frames_up b9:a257 b9:a285 23 m0=23
.routine script_cmd_frames_down b9:a286 b9:a2b5 24 m0=24
.insn b9:a272 b9:a2a2
a257  m0  ldx $70                ; script_cmd_frames_up
a259  m0  lda $0000,y
a25c  m0  xba
a25d  m0  and #imm               ; D
a260  m0  clc
a261  m0  adc $42,x
a263  m0  sta $42,x
a265  m0  lda $24,x
a267  m0  clc
a268  m0  adc #imm               ; the frame step
a26b  m0  sta $24,x
a26d  m0  cmp $0001,y            ; the end frame
a270  m0  bcs $a27d
a272  m0  lda $42,x              ; choice: the tail as BMI over a JMP to script_end_frame
a274  m0  bmi $a279
a276  m0  jmp $a13a
a279  m0  dey
a27a  m0  jmp $a11a
a27d  m0  tya                    ; passed
a27e  m0  adc #imm               ; plus the carry of the comparison
a281  m0  sta $46,x
a283  m0  tay
a284  m0  bra $a272
a286  m0  ldx $70                ; script_cmd_frames_down
a288  m0  lda $0000,y
a28b  m0  xba
a28c  m0  and #imm
a28f  m0  clc
a290  m0  adc $42,x
a292  m0  sta $42,x
a294  m0  lda $24,x
a296  m0  sec
a297  m0  sbc #imm
a29a  m0  sta $24,x
a29c  m0  dec a
a29d  m0  cmp $0001,y
a2a0  m0  bcc $a2ad
a2a2  m0  lda $42,x              ; tail
a2a4  m0  bmi $a2a9
a2a6  m0  jmp $a13a
a2a9  m0  dey
a2aa  m0  jmp $a11a
a2ad  m0  tya                    ; passed (carry clear)
a2ae  m0  adc #imm
a2b1  m0  sta $46,x
a2b3  m0  tay
a2b4  m0  bra $a2a2

; Subroutine call and return through a record word.
.routine script_cmd_gosub b9:a2b6 b9:a2cd 13 m0=13
.routine script_cmd_return b9:a2ce b9:a2de 8 m0=8
a2b6  m0  lda $0000,y            ; script_cmd_gosub
a2b9  m0  and #imm
a2bc  m0  clc
a2bd  m0  adc $70
a2bf  m0  tax
a2c0  m0  iny
a2c1  m0  lda $0000,y            ; the target
a2c4  m0  iny
a2c5  m0  iny
a2c6  m0  sty $00,x              ; the return position
a2c8  m0  tay
a2c9  m0  ldx $70
a2cb  m0  jmp $a11a
a2ce  m0  lda $0000,y            ; script_cmd_return
a2d1  m0  and #imm
a2d4  m0  clc
a2d5  m0  adc $70
a2d7  m0  tax
a2d8  m0  ldy $00,x
a2da  m0  ldx $70
a2dc  m0  jmp $a11a

; Sound and field commands.
.routine script_cmd_sound b9:a2df b9:a2f2 12 m0=12
.routine script_cmd_set_field_58 b9:a2f3 b9:a318 17 m0=17
.routine script_cmd_frame_by_flag b9:a319 b9:a33e 17 m0=17
.routine script_cmd_set_field b9:a33f b9:a353 12 m0=12
a2df  m0  lda $0000,y            ; script_cmd_sound
a2e2  m0  phb
a2e3  m0  phk
a2e4  m0  plb
a2e5  m0  phy
a2e6  m0  jsl $b28012            ; snd_queue_effect
a2ea  m0  ply
a2eb  m0  plb
a2ec  m0  iny
a2ed  m0  iny
a2ee  m0  ldx $70
a2f0  m0  jmp $a11a
a2f3  m0  ldx $70                ; script_cmd_set_field_58
a2f5  m0  lda $0000,y
a2f8  m0  sta $58,x
a2fa  m0  beq $a305
a2fc  m0  lda $26,x              ; choice: each path stores attr2 itself
a2fe  m0  ora #imm
a301  m0  sta $26,x
a303  m0  bra $a314
a305  m0  lda $26,x
a307  m0  and #imm
a30a  m0  cmp #imm
a30d  m0  bcs $a312
a30f  m0  and #imm
a312  m0  sta $26,x
a314  m0  iny
a315  m0  iny
a316  m0  jmp $a11a
a319  m0  ldx $70                ; script_cmd_frame_by_flag
a31b  m0  lda $0000,y
a31e  m0  and #imm
a321  m0  xba
a322  m0  sta $42,x              ; the timer is replaced
a324  m0  lda $4a,x
a326  m0  and #imm
a329  m0  beq $a330              ; choice: frame B laid out first
a32b  m0  lda $0003,y            ; frame B
a32e  m0  bra $a333
a330  m0  lda $0001,y            ; frame A
a333  m0  sta $24,x
a335  m0  tya
a336  m0  clc
a337  m0  adc #imm
a33a  m0  sta $46,x
a33c  m0  jmp $a13a
a33f  m0  lda $70                ; script_cmd_set_field
a341  m0  clc
a342  m0  adc $0000,y            ; the offset, not masked
a345  m0  tax
a346  m0  lda $0002,y
a349  m0  sta $00,x
a34b  m0  iny
a34c  m0  iny
a34d  m0  iny
a34e  m0  iny
a34f  m0  ldx $70
a351  m0  jmp $a11a

.routine script_cmd_frames_up_by_flag b9:a354 b9:a392 30 m0=30
.insn b9:a37f
a354  m0  ldx $70                ; script_cmd_frames_up_by_flag
a356  m0  lda $0000,y
a359  m0  xba
a35a  m0  and #imm
a35d  m0  clc
a35e  m0  adc $42,x
a360  m0  sta $42,x
a362  m0  lda $4a,x
a364  m0  and #imm
a367  m0  beq $a36e              ; choice: end B laid out first
a369  m0  lda $0003,y            ; end B
a36c  m0  bra $a371
a36e  m0  lda $0001,y            ; end A
a371  m0  sta $42
a373  m0  lda $24,x
a375  m0  clc
a376  m0  adc #imm
a379  m0  sta $24,x
a37b  m0  cmp $42
a37d  m0  bcs $a38a
a37f  m0  lda $42,x              ; tail
a381  m0  bmi $a386
a383  m0  jmp $a13a
a386  m0  dey
a387  m0  jmp $a11a
a38a  m0  tya                    ; passed
a38b  m0  adc #imm
a38e  m0  sta $46,x
a390  m0  tay
a391  m0  bra $a37f

; script_cmd_random_frame: the two 8-bit stretches drive the multiplier.
.routine script_cmd_random_frame b9:a393 b9:a3f7 43 m0=24 m1=19
.inmode m1 b9:a39b b9:a3aa
.inmode m1 b9:a3c3 b9:a3e2
.routine script_cmd_random_frame_mul1 b9:a39b b9:a3ab 6 m1=6
.routine script_cmd_random_frame_mul2 b9:a3c3 b9:a3e3 13 m1=13
a393  m0  jsl $808018            ; kern_random
a397  m0  sta $42
a399  m0  sep #$20
a39b  m1  sta $004202            ; WRMPYA := low byte of R
a39f  m1  lda $0001,y
a3a2  m1  sec
a3a3  m1  sbc $0000,y            ; high duration - low duration
a3a6  m1  sta $004203
a3aa  m1  rep #$20
a3ac  m0  xba
a3ad  m0  nop
a3ae  m0  lda $004217            ; RDMPYH with JOY1L above it
a3b2  m0  clc
a3b3  m0  adc $0000,y
a3b6  m0  and #imm
a3b9  m0  ldx $70
a3bb  m0  xba
a3bc  m0  clc
a3bd  m0  adc $42,x
a3bf  m0  sta $42,x
a3c1  m0  sep #$20
a3c3  m1  lda $43                ; high byte of R
a3c5  m1  sta $004202
a3c9  m1  lda $0004,y            ; the frame count
a3cc  m1  sta $004203
a3d0  m1  nop
a3d1  m1  nop
a3d2  m1  nop
a3d3  m1  nop
a3d4  m1  lda $004217
a3d8  m1  sta $004202
a3dc  m1  lda #imm
a3de  m1  sta $004203
a3e2  m1  rep #$20
a3e4  m0  lda $0002,y            ; the base frame
a3e7  m0  clc
a3e8  m0  adc $004216
a3ec  m0  sta $24,x
a3ee  m0  tya
a3ef  m0  clc
a3f0  m0  adc #imm
a3f3  m0  sta $46,x
a3f5  m0  jmp $a13a

; script_cmd_frames_by_bit: its first four instructions; it goes on in the
; next page.
.routine script_cmd_frames_by_bit_head b9:a3f8 b9:a400 4 m0=4
a3f8  m0  ldx $70
a3fa  m0  lda $0000,y
a3fd  m0  xba
a3fe  m0  and #imm               ; D; the run of this page ends here
