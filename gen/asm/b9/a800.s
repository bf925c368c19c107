; Bank $B9, script interpreter page 3: the end of the third by-mount picker,
; the turn check and the motion pickers, the script tests, waits and jumps,
; and the player script motion routines.
.page b9:a800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 344
.modes m0=344

; The end of script_player_pick_by_mount_3 (riding, carrying nothing: the
; third mount table; riding and carrying: one state and action).
.routine script_player_pick_by_mount_3_tail b9:a801 b9:a822 13 m0=13
.operand b9:a803 b9:a817 b9:a81c
a801  m0  sec
a802  m0  sbc #imm
a805  m0  tax
a806  m0  lda $b9a823,x          ; script_mount_pick_table_3: state
a80a  m0  sta $0038,y
a80d  m0  lda $b9a825,x          ; action
a811  m0  jsl $b9a067            ; script_start_player_mount
a815  m0  rts
a816  m0  lda #imm
a819  m0  sta $38,x
a81b  m0  lda #imm
a81e  m0  jsl $b9a067
a822  m0  rts
.data b9:a823 b9:a832 script_mount_pick_table_3

; script_player_start_turn, the long form of the contact picker,
; script_player_pick_by_contact and script_player_pick_by_motion.
.routine script_player_pickers b9:a833 b9:a8b9 60 m0=60
.operand b9:a83d b9:a84d b9:a85b b9:a864 b9:a872 b9:a87c b9:a885 b9:a88f b9:a894 b9:a89c b9:a8ac
.insn b9:a833 b9:a8a3 b9:a8a6 b9:a8a7 b9:a8b0
a833  m0  ldx $70                ; script_player_start_turn
a835  m0  lda $30,x              ; target_vel_x
a837  m0  beq $a83f
a839  m0  lsr a                  ; the sign onto the flip bit
a83a  m0  eor $1e,x
a83c  m0  and #imm
a83f  m0  bne $a843
a841  m0  clc                    ; no turn
a842  m0  rts
a843  m0  lda $7e                ; player_mount_kind
a845  m0  bne $a86c
a847  m0  lda $186b              ; player_carried_ptr
a84a  m0  bne $a855
a84c  m0  lda #imm
a84f  m0  jsl $b9a0ac            ; script_start_player
a853  m0  sec
a854  m0  rts
a855  m0  cmp $04fd              ; player_partner_ptr
a858  m0  beq $a863
a85a  m0  lda #imm               ; carrying another object
a85d  m0  jsl $b9a0ac
a861  m0  sec
a862  m0  rts
a863  m0  lda #imm               ; carrying the partner
a866  m0  jsl $b9a0ac
a86a  m0  sec
a86b  m0  rts
a86c  m0  lda $186b              ; on a mount
a86f  m0  bne $a879
a871  m0  lda #imm
a874  m0  jsl $b9a067            ; script_start_player_mount; the carry as it leaves it
a878  m0  rts
a879  m0  lda $7e
a87b  m0  cmp #imm
a87e  m0  beq $a89b
a880  m0  ldx $70
a882  m0  lda $1e,x
a884  m0  eor #imm
a887  m0  sta $1e,x
a889  m0  ldx $186b
a88c  m0  lda $1e,x              ; the carried object's attr
a88e  m0  eor #imm
a891  m0  sta $1e,x
a893  m0  lda #imm
a896  m0  jsl $b9a067
a89a  m0  rts
a89b  m0  lda #imm
a89e  m0  jsl $b9a067
a8a2  m0  rts
a8a3  m0  jsr $a8a7              ; long form of script_player_pick_by_contact
a8a6  m0  rtl
a8a7  m0  ldx $70                ; script_player_pick_by_contact
a8a9  m0  lda $28,x
a8ab  m0  and #imm
a8ae  m0  beq $a8d9              ; script_player_pick_airborne
a8b0  m0  ldx $70                ; script_player_pick_by_motion
a8b2  m0  jsr $a625              ; script_classify_motion_x
a8b5  m0  txy
a8b6  m0  tax
a8b7  m0  jmp ($a8ba,x)          ; script_contact_pick_table
.data b9:a8ba b9:a8c5 script_contact_pick_table

; The jump after the table, script_player_pick_by_companion_bit and
; script_player_pick_airborne.
.routine script_player_pickers_2 b9:a8c6 b9:a91d 34 m0=34
.operand b9:a8cf b9:a8ea b9:a8ef b9:a8f7 b9:a900 b9:a905 b9:a90a b9:a912 b9:a917
.insn b9:a8c6 b9:a8c9 b9:a8d9 b9:a8f9
a8c6  m0  jmp $a6f2              ; script_player_pick_by_mount
a8c9  m0  ldy $72                ; script_player_pick_by_companion_bit
a8cb  m0  lda $0006,y            ; companion_block.flags
a8ce  m0  and #imm
a8d1  m0  beq $a8d6              ; choice: the jump for a set bit laid out first
a8d3  m0  jmp $a7d4              ; script_player_pick_by_mount_3
a8d6  m0  jmp $a763              ; script_player_pick_by_mount_2
a8d9  m0  jsl $b88060            ; script_player_pick_airborne: player_load_vel_y_cap
a8dd  m0  lda $7e
a8df  m0  bne $a8f6
a8e1  m0  lda $186b
a8e4  m0  cmp $04fd              ; no test for 0 first
a8e7  m0  beq $a90f
a8e9  m0  lda #imm
a8ec  m0  sta $38,x
a8ee  m0  lda #imm
a8f1  m0  jsl $b9a0ac
a8f5  m0  rts
a8f6  m0  lda #imm               ; on a mount: the start first, then the state
a8f9  m0  jsl $b9a067
a8fd  m0  ldx $70
a8ff  m0  lda #imm
a902  m0  ldy $7e                ; the kind compared in Y, the state already in A
a904  m0  cpy #imm
a907  m0  beq $a90c
a909  m0  lda #imm
a90c  m0  sta $38,x
a90e  m0  rts
a90f  m0  ldx $70
a911  m0  lda #imm
a914  m0  sta $38,x
a916  m0  lda #imm
a919  m0  jsl $b9a0ac
a91d  m0  rts
.data b9:a91e b9:a927 untranslated_bytes

; Tests: the result in the carry.
.routine script_test_contact b9:a928 b9:a930 4 m0=4
.routine script_test_speed_x_a b9:a93c b9:a94e 11 m0=11
; 11 instructions of its own and the BRK decoded inside the compare.
.routine script_test_speed_x_b b9:a94f b9:a961 12 m0=12
.operand b9:a92b b9:a92e b9:a943 b9:a947 b9:a956 b9:a95a
.insn b9:a95b
.data b9:a931 b9:a93b untranslated_bytes
.data b9:a962 b9:a96c untranslated_bytes
a928  m0  lda $28,x
a92a  m0  and #imm
a92d  m0  cmp #imm
a930  m0  rts
a93c  m0  ldx $70                ; script_test_speed_x_a
a93e  m0  lda $2a,x
a940  m0  bpl $a946
a942  m0  eor #imm
a945  m0  inc a
a946  m0  cmp #imm
a949  m0  bmi $a94d
a94b  m0  sec
a94c  m0  rts
a94d  m0  clc
a94e  m0  rts
a94f  m0  ldx $70                ; script_test_speed_x_b
a951  m0  lda $2a,x
a953  m0  bpl $a959
a955  m0  eor #imm
a958  m0  inc a
a959  m0  cmp #$0080             ; the high byte is the BRK decoded at $A95B, the low byte a test value
a95b  m0  brk #$30               ; decoded inside the compare's operand
a95c  m0  bmi $a960
a95e  m0  sec
a95f  m0  rts
a960  m0  clc
a961  m0  rts

; Waits: done is script_call_done, wait is script_call_wait.
.routine script_wait_vel_y_at_least b9:a96d b9:a97a 6 m0=6
.routine script_wait_contact_or_screen_y b9:a99a b9:a9b2 10 m0=10
.routine script_wait_vel_y_not_negative b9:a9b3 b9:a9b9 3 m0=3
.routine script_wait_contact b9:a9c1 b9:a9ca 4 m0=4
.routine script_wait_contact_or_level b9:a9cb b9:a9f4 19 m0=19
.routine script_wait_partner_state b9:a9f5 b9:aa06 7 m0=7
.operand b9:a971 b9:a99d b9:a9a9 b9:a9c4 b9:a9ce b9:a9d9 b9:a9e0 b9:a9ee b9:a9fb b9:aa00
.insn b9:a975 b9:a978 b9:a9ad b9:a9b0 b9:a9b7 b9:a9c8 b9:a9f2 b9:aa04
.data b9:a97b b9:a999 untranslated_bytes
.data b9:a9ba b9:a9c0 untranslated_bytes
a96d  m0  lda $2e,x              ; script_wait_vel_y_at_least
a96f  m0  clc
a970  m0  adc #imm
a973  m0  bmi $a978
a975  m0  jmp $a1b0              ; script_call_done
a978  m0  jmp $a1b7              ; script_call_wait
a99a  m0  lda $28,x              ; script_wait_contact_or_screen_y
a99c  m0  and #imm
a99f  m0  bne $a9b0
a9a1  m0  lda $16,x
a9a3  m0  sec
a9a4  m0  sbc $001973            ; camera_y, from bank $00
a9a8  m0  cmp #imm
a9ab  m0  bpl $a9b0
a9ad  m0  jmp $a1b7              ; shared exits
a9b0  m0  jmp $a1b0
a9b3  m0  lda $2e,x              ; script_wait_vel_y_not_negative
a9b5  m0  bmi $a9ad
a9b7  m0  jmp $a1b0
a9c1  m0  lda $28,x              ; script_wait_contact
a9c3  m0  and #imm
a9c6  m0  beq $a9ad
a9c8  m0  jmp $a1b0
a9cb  m0  lda $28,x              ; script_wait_contact_or_level
a9cd  m0  and #imm
a9d0  m0  bne $a9c8
a9d2  m0  lda $050f              ; area_level_y
a9d5  m0  sec
a9d6  m0  sbc $16,x
a9d8  m0  cmp #imm
a9db  m0  bcc $a9c8
a9dd  m0  lda $a0                ; probe_flags
a9df  m0  and #imm
a9e2  m0  bne $a9f2
a9e4  m0  lda $18,x
a9e6  m0  bmi $a9f2
a9e8  m0  sec
a9e9  m0  sbc $16,x
a9eb  m0  bmi $a9c8
a9ed  m0  cmp #imm
a9f0  m0  bmi $a9c8
a9f2  m0  jmp $a1b7
a9f5  m0  ldx $04fd              ; script_wait_partner_state
a9f8  m0  lda $38,x
a9fa  m0  cmp #imm
a9fd  m0  beq $a9f2
a9ff  m0  cmp #imm
aa02  m0  beq $a9f2
aa04  m0  jmp $a1b0

; Jumps to the position kept in work_6c.
.routine script_jump_on_flags b9:aa07 b9:aa14 7 m0=7
.routine script_jump_unless_state b9:aa24 b9:aa33 8 m0=8
.operand b9:aa08 b9:aa27
.data b9:aa15 b9:aa23 untranslated_bytes
.data b9:aa34 b9:aa6b untranslated_bytes
aa07  m0  lda #imm
aa0a  m0  trb $1957              ; player_action_flags
aa0d  m0  bne $aa10
aa0f  m0  rts                    ; choice: the RTS of the clear case laid out first
aa10  m0  lda $6c,x
aa12  m0  sta $46,x
aa14  m0  rts
aa24  m0  lda $38,x              ; script_jump_unless_state
aa26  m0  cmp #imm
aa29  m0  beq $aa33
aa2b  m0  lda $6c,x
aa2d  m0  sta $46,x
aa2f  m0  stz $48,x
aa31  m0  stz $42,x
aa33  m0  rts

.routine script_wait_vel_x_window b9:aa6c b9:aa83 10 m0=10
.operand b9:aa6f b9:aa77 b9:aa7a
.insn b9:aa7e b9:aa81
aa6c  m0  lda $4a,x
aa6e  m0  and #imm
aa71  m0  sta $4a,x              ; at every run
aa73  m0  lda $2a,x
aa75  m0  clc
aa76  m0  adc #imm
aa79  m0  cmp #imm
aa7c  m0  bcs $aa81
aa7e  m0  jmp $a1b0
aa81  m0  jmp $a1b7

; Player script motion routines.
.routine script_set_target_vel_x_facing b9:aa84 b9:aa93 8 m0=8
.routine script_player_stop_or_pick b9:aaa4 b9:aaed 32 m0=32
.operand b9:aa8e b9:aaa7 b9:aab5 b9:aac8 b9:aad0 b9:aad7 b9:aadf b9:aae6
.insn b9:aaeb
.data b9:aa94 b9:aaa3 untranslated_bytes
aa84  m0  ldy $72
aa86  m0  lda $000e,y            ; the speed word
aa89  m0  bit $1e,x              ; the flip bit into V
aa8b  m0  bvc $aa91
aa8d  m0  eor #imm
aa90  m0  inc a
aa91  m0  sta $30,x
aa93  m0  rts
aaa4  m0  lda $38,x              ; script_player_stop_or_pick
aaa6  m0  cmp #imm
aaa9  m0  beq $aacc
aaab  m0  lda $30,x
aaad  m0  beq $aacc
aaaf  m0  ldy $72
aab1  m0  lda $0004,y            ; companion_block.pad_held
aab4  m0  and #imm
aab7  m0  beq $aacc
aab9  m0  lda $0010,y
aabc  m0  cmp $001a,y
aabf  m0  beq $aaeb
aac1  m0  lda $00                ; frame_tick
aac3  m0  sec
aac4  m0  sbc $001a,y
aac7  m0  cmp #imm
aaca  m0  bcs $aaeb
aacc  m0  lda $0775              ; stop: area_flags
aacf  m0  and #imm
aad2  m0  bne $aadc
aad4  m0  lda $2a,x
aad6  m0  cmp #imm
aad9  m0  ror a                  ; the halving in A, stored after
aada  m0  sta $2a,x
aadc  m0  stz $30,x
aade  m0  lda #imm
aae1  m0  sta $38,x
aae3  m0  lda $4a,x
aae5  m0  and #imm
aae8  m0  sta $4a,x
aaea  m0  rts
aaeb  m0  jmp $a8b0              ; script_player_pick_by_motion

.routine script_jump_on_contact b9:aaee b9:aaf9 6 m0=6
.routine script_player_check_landing b9:aafa b9:ab11 10 m0=10
.routine script_jump_if_frame_in_range b9:ab12 b9:ab23 8 m0=8
.routine script_player_pick_on_contact b9:ab24 b9:ab2e 5 m0=5
.operand b9:aaf1 b9:aafd b9:ab07 b9:ab16 b9:ab19 b9:ab1f b9:ab27
.insn b9:ab0c b9:ab0f b9:ab21 b9:ab2c
aaee  m0  lda $28,x              ; script_jump_on_contact
aaf0  m0  and #imm
aaf3  m0  beq $aaf9
aaf5  m0  lda $6c,x
aaf7  m0  sta $46,x
aaf9  m0  rts
aafa  m0  lda $28,x              ; script_player_check_landing
aafc  m0  and #imm
aaff  m0  bne $ab0f
ab01  m0  ldy $72
ab03  m0  lda $0004,y
ab06  m0  and #imm
ab09  m0  beq $ab0c
ab0b  m0  rts
ab0c  m0  jmp $a8d9              ; script_player_pick_airborne
ab0f  m0  jmp $abd2              ; script_player_land
ab12  m0  lda $24,x              ; script_jump_if_frame_in_range
ab14  m0  sec
ab15  m0  sbc #imm
ab18  m0  cmp #imm
ab1b  m0  bcc $ab1e
ab1d  m0  rts
ab1e  m0  lda #imm
ab21  m0  jmp $a221              ; script_set_pos
ab24  m0  lda $28,x              ; script_player_pick_on_contact
ab26  m0  and #imm
ab29  m0  bne $ab2c
ab2b  m0  rts
ab2c  m0  jmp $a8a7              ; script_player_pick_by_contact
.data b9:ab2f b9:ab3e untranslated_bytes

.routine script_player_set_launch_state b9:ab3f b9:ab61 15 m0=15
.operand b9:ab49 b9:ab57 b9:ab5d
.data b9:ab62 b9:ab84 untranslated_bytes
ab3f  m0  jsl $b88093            ; player_load_launch_vel_y
ab43  m0  lda $186b
ab46  m0  bne $ab51
ab48  m0  lda #imm
ab4b  m0  sta $38,x
ab4d  m0  stz $1955              ; contact_check_delay
ab50  m0  rts
ab51  m0  cmp $04fd
ab54  m0  beq $ab5c
ab56  m0  lda #imm
ab59  m0  sta $38,x
ab5b  m0  rts
ab5c  m0  lda #imm
ab5f  m0  sta $38,x
ab61  m0  rts

.routine script_player_set_fixed_launch b9:ab85 b9:ab96 8 m0=8
.routine script_rate_when_not_rising b9:ab97 b9:aba1 6 m0=6
.routine script_rate_by_height b9:aba2 b9:abbf 16 m0=16
.routine script_player_contact_state b9:abc0 b9:abcc 6 m0=6
.operand b9:ab88 b9:ab8d b9:ab92 b9:ab9d b9:abae b9:abb4 b9:abba b9:abc3
.data b9:abcd b9:abd1 untranslated_bytes
ab85  m0  ldx $70
ab87  m0  lda #imm
ab8a  m0  sta $2e,x              ; vel_y
ab8c  m0  lda #imm
ab8f  m0  sta $44,x              ; script_rate
ab91  m0  lda #imm
ab94  m0  sta $38,x              ; state
ab96  m0  rts
ab97  m0  lda $2e,x              ; script_rate_when_not_rising
ab99  m0  bpl $ab9c              ; choice: the RTS of the rising case laid out first
ab9b  m0  rts
ab9c  m0  lda #imm
ab9f  m0  sta $44,x
aba1  m0  rts
aba2  m0  lda $18,x              ; script_rate_by_height
aba4  m0  bmi $abbf
aba6  m0  sec
aba7  m0  sbc $16,x
aba9  m0  bmi $abb9
abab  m0  beq $abbf
abad  m0  cmp #imm
abb0  m0  bmi $abb3
abb2  m0  rts
abb3  m0  lda #imm
abb6  m0  sta $44,x
abb8  m0  rts
abb9  m0  lda #imm
abbc  m0  sta $44,x
abbe  m0  rts
abbf  m0  rts                    ; choice: the early exits share an RTS at the end
abc0  m0  lda $28,x              ; script_player_contact_state
abc2  m0  and #imm
abc5  m0  bne $abc8              ; choice: the RTS of the no-contact case laid out first
abc7  m0  rts
abc8  m0  jsl $b880ba            ; player_pick_state_on_contact
abcc  m0  rts

.routine script_player_land b9:abd2 b9:abe5 7 m0=7
.routine script_player_launch b9:abe6 b9:abf6 6 m0=6
.routine script_player_launch_fixed_head b9:abf7 b9:abff 3 m0=3
.operand b9:abd7 b9:abf1 b9:abfe
.insn b9:abe3 b9:abed b9:abfa
abd2  m0  ldx $70                ; script_player_land
abd4  m0  lda $28,x
abd6  m0  and #imm
abd9  m0  beq $abdf
abdb  m0  jsl $b880ba
abdf  m0  jsl $b88060            ; player_load_vel_y_cap
abe3  m0  jmp $a8b0
abe6  m0  jsr $ac50              ; script_player_launch: script_player_launch_vel_x
abe9  m0  jsl $b88075            ; player_load_accel_y
abed  m0  jsr $ab3f
abf0  m0  lda #imm
abf3  m0  sta $1955
abf6  m0  rts
abf7  m0  jsr $ac50              ; script_player_launch_fixed
abfa  m0  jsr $ab85
abfd  m0  lda #imm               ; the store and the return are in the next page

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b9:abc8 b9:abdb
