; Bank $B9, script routines of the page $B9:B000: the player flag and target
; speed tests, the wait for the partner's state before the carry update, the
; partner launch, and the mount script tables.
.page b9:b000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 108
.modes m0=108

.routine script_test_player_flags b9:b000 b9:b014 8 m0=8
.operand b9:b00c b9:b00f b9:b012
b000  m0  lda $1957              ; player_action_flags
b003  m0  cpx $04f9              ; player_lead_ptr
b006  m0  beq $b00b
b008  m0  lda $1927              ; partner_action_flags
b00b  m0  eor #imm
b00e  m0  and #imm
b011  m0  cmp #imm
b014  m0  rts

.routine script_wait_partner_then_carry b9:b08a b9:b0a1 8 m0=8
.operand b9:b090
.insn b9:b094 b9:b098 b9:b09c b9:b09f
b08a  m0  ldx $04fd              ; player_partner_ptr
b08d  m0  lda $38,x              ; its state word
b08f  m0  cmp #imm
b092  m0  bne $b09f
b094  m0  jsl $b880a2            ; player_partner_carry_update
b098  m0  jsl $bb85d3            ; obj_freeze_clear
b09c  m0  jmp $a1b0              ; script_call_done
b09f  m0  jmp $a1b7              ; script_call_wait

.routine script_test_target_vel_x b9:b0bd b9:b0c2 3 m0=3
.operand b9:b0c0
b0bd  m0  lda $30,x
b0bf  m0  cmp #imm
b0c2  m0  rts

; script_launch_partner: the common part and the two sequences.
.routine script_launch_partner b9:b0c3 b9:b1b2 89 m0=89
.operand b9:b0c8 b9:b0cf b9:b0d7 b9:b0df
.operand b9:b0e7 b9:b0f4 b9:b0f9 b9:b102 b9:b112 b9:b11d b9:b12b b9:b137 b9:b13d b9:b144
.operand b9:b151 b9:b15e b9:b163 b9:b16b b9:b171 b9:b17c b9:b184 b9:b190 b9:b197 b9:b1a3
.insn b9:b0e6 b9:b0e9 b9:b150 b9:b153
b0c3  m0  ldx $70
b0c5  m0  lda $28,x              ; contact word
b0c7  m0  and #imm
b0ca  m0  bne $b0d3
b0cc  m0  lda $4a,x
b0ce  m0  ora #imm
b0d1  m0  sta $4a,x              ; script_flags
b0d3  m0  ldx $04fd
b0d6  m0  lda #imm
b0d9  m0  sta $0e,x              ; the partner's draw order
b0db  m0  lda $04d6              ; active_pad_held
b0de  m0  and #imm
b0e1  m0  beq $b0e6
b0e3  m0  jmp $b150              ; sequence B
b0e6  m0  lda #imm               ; sequence A
b0e9  m0  jsl $b9a091            ; script_start_partner
b0ed  m0  ldx $04f9              ; the lead in X
b0f0  m0  ldy $04fd              ; the partner in Y
b0f3  m0  lda #imm
b0f6  m0  sta $38,x              ; the lead's state word
b0f8  m0  lda #imm
b0fb  m0  sta $0028,y            ; the partner's contact word
b0fe  m0  lda $003a,y
b101  m0  ora #imm
b104  m0  sta $003a,y            ; class
b107  m0  ldx $186b              ; player_carried_ptr
b10a  m0  jsl $b9e021            ; motion_place_near_lead
b10e  m0  stz $186b
b111  m0  ldy #imm
b114  m0  lda [$6a],y
b116  m0  ldy $04fd
b119  m0  sta $002e,y            ; vel_y
b11c  m0  ldy #imm
b11f  m0  lda [$6a],y
b121  m0  ldy $04fd
b124  m0  ldx $70
b126  m0  bit $1e,x              ; the current object's flip bit
b128  m0  bvc $b12e
b12a  m0  eor #imm
b12d  m0  inc a
b12e  m0  sta $002a,y            ; vel_x
b131  m0  cpx $0501              ; player1_object_ptr
b134  m0  beq $b143
b136  m0  lda #imm
b139  m0  sta $0038,y
b13c  m0  lda #imm
b13f  m0  sta $0030,y            ; target_vel_x
b142  m0  rts
b143  m0  lda #imm
b146  m0  sta $0038,y
b149  m0  lda $002a,y
b14c  m0  sta $0030,y            ; target_vel_x := the new vel_x
b14f  m0  rts
b150  m0  lda #imm               ; sequence B
b153  m0  jsl $b9a091
b157  m0  ldx $04f9
b15a  m0  ldy $04fd
b15d  m0  lda #imm
b160  m0  sta $38,x
b162  m0  lda #imm
b165  m0  cpx $0501
b168  m0  bne $b16d
b16a  m0  lda #imm
b16d  m0  sta $0038,y            ; the partner's state word
b170  m0  ldy #imm
b173  m0  lda [$6a],y
b175  m0  ldy $04fd
b178  m0  sta $002e,y            ; vel_y
b17b  m0  lda #imm
b17e  m0  cpy $0501
b181  m0  beq $b193
b183  m0  ldy #imm
b186  m0  lda [$6a],y
b188  m0  ldy $04fd
b18b  m0  bit $1e,x              ; the lead's flip bit
b18d  m0  bvc $b193
b18f  m0  eor #imm
b192  m0  inc a
b193  m0  sta $002a,y            ; vel_x
b196  m0  lda #imm
b199  m0  sta $0030,y            ; target_vel_x
b19c  m0  sta $0028,y            ; contact word
b19f  m0  lda $003a,y
b1a2  m0  ora #imm
b1a5  m0  sta $003a,y
b1a8  m0  ldx $186b
b1ab  m0  jsl $b9e021
b1af  m0  stz $186b
b1b2  m0  rts

.data b9:b1b3 b9:b1ba script_mount_base_table
.data b9:b1bb b9:b1bc script_player_mount_table
