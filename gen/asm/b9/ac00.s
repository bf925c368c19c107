; Bank $B9, script interpreter page 4: the end of the fixed launch, the
; player motion and rate script routines, and the carry, launch and
; area-exit script routines.
.page b9:ac00
.total 266
.modes m0=266

; The last two instructions of script_player_launch_fixed.
.insn b9:ac00 b9:ac03
ac00  m0  sta $1955              ; contact_check_delay
ac03  m0  rts

.routine script_player_start_if_target_x b9:ac04 b9:ac14 7 m0=7
.routine script_rate_from_vel_x b9:ac15 b9:ac30 14 m0=14
.routine script_player_start_if_stopped_x b9:ac31 b9:ac4f 14 m0=14
ac04  m0  cpx $04fd              ; not for the partner
ac07  m0  beq $ac14
ac09  m0  lda $30,x
ac0b  m0  beq $ac14
ac0d  m0  lda #imm
ac10  m0  jsl $b9a0ac            ; script_start_player
ac14  m0  rts
ac15  m0  cpx $04fd              ; script_rate_from_vel_x
ac18  m0  beq $ac30
ac1a  m0  lda $2a,x
ac1c  m0  sec
ac1d  m0  sbc $36,x              ; less drift_vel_x
ac1f  m0  bpl $ac25
ac21  m0  eor #imm
ac24  m0  inc a
ac25  m0  lsr a
ac26  m0  cmp #imm
ac29  m0  bcs $ac2e
ac2b  m0  lda #imm
ac2e  m0  sta $44,x
ac30  m0  rts
ac31  m0  cpx $04fd              ; script_player_start_if_stopped_x
ac34  m0  beq $ac4f
ac36  m0  lda $30,x
ac38  m0  bne $ac4f
ac3a  m0  lda $2a,x
ac3c  m0  sec
ac3d  m0  sbc $36,x
ac3f  m0  clc
ac40  m0  adc #imm
ac43  m0  cmp #imm
ac46  m0  bcs $ac4f
ac48  m0  lda #imm
ac4b  m0  jsl $b9a0ac
ac4f  m0  rts

.routine script_player_launch_vel_x b9:ac50 b9:ac94 32 m0=32
.insn b9:ac50
ac50  m0  lda $38,x
ac52  m0  cmp #imm
ac55  m0  beq $ac68              ; choice: the drift path laid out first
ac57  m0  lda $36,x              ; drift path
ac59  m0  cmp #imm
ac5c  m0  ror a                  ; choice: the drift rotated in A, then stored
ac5d  m0  sta $36,x
ac5f  m0  eor #imm
ac62  m0  sec
ac63  m0  adc $2a,x
ac65  m0  sta $2a,x
ac67  m0  rts
ac68  m0  ldy $72                ; pad path
ac6a  m0  lda $0006,y            ; companion_block.flags
ac6d  m0  ldy #imm
ac70  m0  and #imm
ac73  m0  bne $ac78
ac75  m0  ldy #imm
ac78  m0  lda $04e0              ; player_pad_held
ac7b  m0  and #imm
ac7e  m0  beq $ac90              ; none held: A is 0
ac80  m0  and #imm
ac83  m0  beq $ac8d              ; choice: the rotated word laid out before the negation
ac85  m0  lda [$6a],y            ; the parameter word
ac87  m0  cmp #imm
ac8a  m0  ror a
ac8b  m0  bra $ac90
ac8d  m0  sec                    ; A is 0: the word negated
ac8e  m0  sbc [$6a],y
ac90  m0  sta $2a,x
ac92  m0  stz $36,x
ac94  m0  rts

.routine script_rate_add_vel_y b9:ac95 b9:aca8 11 m0=11
ac95  m0  lda $2e,x
ac97  m0  clc
ac98  m0  adc #imm
ac9b  m0  bmi $aca3
ac9d  m0  lsr a
ac9e  m0  lsr a
ac9f  m0  adc $44,x              ; with the bit the second shift moved out
aca1  m0  sta $44,x
aca3  m0  lda $5e,x              ; motion_anchor_y
aca5  m0  cmp #imm               ; the result is in the flags
aca8  m0  rts

; script_player_start_if_target_y and script_start_player_if_not_turning,
; with three decodes inside their bytes ($ACBB-$ACC3).
.routine script_player_start_if_target_y_head b9:aca9 b9:acb8 6 m0=6
; 9 instructions of its own and the decodes at $ACBE and $ACC0.
.routine script_start_player_if_not_turning b9:acbd b9:acd0 11 m0=11
.insn b9:aca9 b9:acac b9:acae b9:acb0 b9:acb2 b9:acb5 b9:acb9 b9:acbc
.insn b9:acbd b9:acbf b9:acc1 b9:acc2 b9:acc4 b9:acc7 b9:acc9 b9:accc b9:acd0
.insn b9:acbb b9:acbe b9:acc0
aca9  m0  cpx $04fd
acac  m0  beq $acbc
acae  m0  lda $34,x              ; target_vel_y
acb0  m0  beq $acb9
acb2  m0  lda #imm
acb5  m0  jsl $b9a0ac
acb9  m0  jsr $acbd              ; also after a start
acbb  m0  ldy $b560              ; decoded from the call's last byte on
acbc  m0  rts
acbd  m0  lda $30,x              ; script_start_player_if_not_turning
acbe  m0  bmi $acb0              ; decoded from the field byte on
acbf  m0  beq $acd0
acc0  m0  ora $1e554a            ; decoded from the branch offset on
acc1  m0  lsr a
acc2  m0  eor $1e,x
acc4  m0  and #imm
acc7  m0  bne $acd0
acc9  m0  lda #imm
accc  m0  jsl $b9a0ac
acd0  m0  rts

; Carry routines.
.routine script_set_carry_draw_offset b9:ad21 b9:ad27 3 m0=3
.routine script_set_carry_state_bits b9:ad2f b9:ad35 3 m0=3
.routine script_player_pick_by_carry b9:ad36 b9:ad40 4 m0=4
.routine script_player_carry_walk_rate b9:ad41 b9:ad6b 20 m0=20
.insn b9:ad3b b9:ad3e b9:ad46 b9:ad69
ad21  m0  lda #imm
ad24  m0  sta $1871              ; player_carry_draw_offset
ad27  m0  rts
ad2f  m0  lda #imm
ad32  m0  tsb $1877              ; player_carry_state
ad35  m0  rts
ad36  m0  lda $186b              ; script_player_pick_by_carry
ad39  m0  beq $ad3e
ad3b  m0  jmp $a65d              ; script_player_pick_carry_by_motion
ad3e  m0  jmp $a8a7              ; script_player_pick_by_contact
ad41  m0  lda $186b              ; script_player_carry_walk_rate
ad44  m0  beq $ad69
ad46  m0  jsr $a833              ; script_player_start_turn
ad49  m0  bcs $ad68
ad4b  m0  lda $2a,x
ad4d  m0  bpl $ad53
ad4f  m0  eor #imm
ad52  m0  inc a
ad53  m0  asl a
ad54  m0  sta $1a
ad56  m0  lda #imm               ; the lower bound first
ad59  m0  cmp $1a
ad5b  m0  bcs $ad66
ad5d  m0  lda #imm
ad60  m0  cmp $1a
ad62  m0  bcc $ad66
ad64  m0  lda $1a
ad66  m0  sta $44,x
ad68  m0  rts
ad69  m0  jmp $a8a7

.routine script_player_rate_decay b9:adaa b9:adc6 13 m0=13
.insn b9:adc3
adaa  m0  cpx $04fd
adad  m0  bne $adb0
adaf  m0  rts                    ; choice: the partner's exit is an RTS of its own
adb0  m0  lda $44,x
adb2  m0  sec
adb3  m0  sbc #imm
adb6  m0  cmp #imm
adb9  m0  bcs $adbe
adbb  m0  lda #imm
adbe  m0  sta $44,x
adc0  m0  ldy #imm
adc3  m0  jsr $a60e              ; script_start_player_if_turning
adc6  m0  rts

.routine script_player_pick_by_carry_2 b9:adc7 b9:add1 4 m0=4
.routine script_player_set_carried_state b9:add2 b9:adfa 17 m0=17
.insn b9:adcc b9:adcf b9:ade4 b9:ade9
adc7  m0  lda $186b
adca  m0  beq $adcf
adcc  m0  jmp $a65d
adcf  m0  jmp $a8a7
add2  m0  ldx $186b              ; script_player_set_carried_state
add5  m0  beq $adfa
add7  m0  ldy #imm
adda  m0  lda $7e
addc  m0  cmp #imm
addf  m0  bne $ade4
ade1  m0  ldy #imm
ade4  m0  jsr $a5f7              ; script_read_param_word
ade7  m0  sta $38,x              ; the carried object's state
ade9  m0  jsr $a5e6              ; script_shift_vel_x: X is the current object
adec  m0  lda $2e,x
adee  m0  bmi $adfa
adf0  m0  cmp #imm
adf3  m0  bcc $adfa
adf5  m0  lda #imm
adf8  m0  sta $2e,x
adfa  m0  rts

; script_launch_carried.
.routine script_launch_carried b9:adfb b9:aeac 72 m0=72
.insn b9:ae14
adfb  m0  ldx $70
adfd  m0  lda $28,x
adff  m0  and #imm
ae02  m0  bne $ae0b
ae04  m0  lda $4a,x
ae06  m0  ora #imm
ae09  m0  sta $4a,x
ae0b  m0  ldx $186b
ae0e  m0  bne $ae11
ae10  m0  rts
ae11  m0  ldy #imm
ae14  m0  jsr $a5f7              ; the carried object's own parameter block
ae17  m0  sta $5a,x              ; motion_type and motion_phase
ae19  m0  iny
ae1a  m0  iny
ae1b  m0  lda [$42],y
ae1d  m0  sta $38,x              ; state
ae1f  m0  iny
ae20  m0  iny
ae21  m0  lda [$42],y            ; a script number
ae23  m0  stx $76                ; slot_ptr
ae25  m0  jsl $b9a078            ; script_start_new_object
ae29  m0  ldx $186b
ae2c  m0  jsl $b9e021            ; motion_place_near_lead
ae30  m0  ldy $72
ae32  m0  lda $0004,y            ; the carrier's pad_held
ae35  m0  ldx $7e
ae37  m0  beq $ae4c              ; choice: the riding pairs laid out first
ae39  m0  ldx #imm               ; riding: Ox in X, Oy in Y
ae3c  m0  ldy #imm
ae3f  m0  and #imm
ae42  m0  beq $ae5d
ae44  m0  ldx #imm
ae47  m0  ldy #imm
ae4a  m0  bra $ae5d
ae4c  m0  ldx #imm               ; on foot
ae4f  m0  ldy #imm
ae52  m0  and #imm
ae55  m0  beq $ae5d
ae57  m0  ldx #imm
ae5a  m0  ldy #imm
ae5d  m0  lda [$6a],y            ; the carrier's word at Oy
ae5f  m0  txy                    ; Ox
; choice: from the vel_y store on, the carried record's fields are
; addressed absolute indexed
ae60  m0  ldx $186b
ae63  m0  sta $002e,x            ; vel_y
ae66  m0  lda [$6a],y            ; the carrier's word at Ox
ae68  m0  ldx $70
ae6a  m0  bit $1e,x              ; the carrier's flip bit
ae6c  m0  bvc $ae72
ae6e  m0  eor #imm
ae71  m0  inc a
ae72  m0  ldx $186b
ae75  m0  sta $002a,x            ; vel_x
ae78  m0  sta $0030,x            ; target_vel_x
ae7b  m0  lsr a
ae7c  m0  eor $001e,x
ae7f  m0  and #imm
ae82  m0  eor $001e,x
ae85  m0  sta $001e,x            ; attr takes the masked bits
ae88  m0  lda $0012,x
ae8b  m0  sta $0054,x            ; prev_x
ae8e  m0  lda $0016,x
ae91  m0  sta $0056,x            ; prev_y
ae94  m0  lda #imm
ae97  m0  sta $0028,x            ; contact and contact_prev
ae9a  m0  lda $1875              ; player_carried_class
ae9d  m0  and #imm
aea0  m0  sta $003a,x
aea3  m0  lda $1873              ; player_carried_draw_order
aea6  m0  sta $000e,x
aea9  m0  stz $186b
aeac  m0  rts

.routine script_spawn_object b9:af9c b9:afa3 3 m0=3
.routine script_player_halt b9:afb4 b9:afcc 11 m0=11
.routine script_halve_target_x_load_vel_y b9:afd8 b9:afe6 7 m0=7
.routine script_lead_exit_area b9:afe7 b9:afff 9 m0=9
af9c  m0  ldy #imm               ; the object kind
af9f  m0  jsl $bb8585            ; obj_spawn; its carry is the answer
afa3  m0  rts
afb4  m0  lda #imm               ; script_player_halt
afb7  m0  sta $38,x
afb9  m0  stz $2a,x
afbb  m0  stz $30,x
afbd  m0  stz $2e,x
afbf  m0  lda $12,x              ; pos_x
afc1  m0  sta $5e,x              ; motion_anchor_y
afc3  m0  stz $5c,x
afc5  m0  lda #imm
afc8  m0  jsl $b9a0ac
afcc  m0  rts
afd8  m0  lda $30,x              ; script_halve_target_x_load_vel_y
afda  m0  cmp #imm
afdd  m0  ror $30,x              ; rotated in memory
afdf  m0  ldy #imm
afe2  m0  lda [$6a],y
afe4  m0  sta $2e,x
afe6  m0  rts
afe7  m0  cpx $04f9              ; script_lead_exit_area: the lead only
afea  m0  bne $afff
afec  m0  lda #imm
afef  m0  jsl $808024            ; kern_set_brightness
aff3  m0  lda #imm
aff6  m0  tsb $05af              ; state_flags
aff9  m0  lda #imm
affc  m0  sta $195b              ; area_exit_code
afff  m0  rts
