; Bank $B9, script routines of the page $B9:BC00: the movement-driven script
; selectors, the coin test, the bank $B6 routine runner and the mode flag
; clear.
.page b9:bc00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 123
.modes m0=123

.routine script_run_b6_routine b9:bc42 b9:bc46 2 m0=2
.routine script_run_b6_routine_fixed b9:bc5b b9:bc5f 2 m0=2
.operand b9:bc5c
bc42  m0  jsl $b6f54c            ; obj_run_b6_routine
bc46  m0  rts
bc5b  m0  lda #imm
bc5e  m0  bra $bc42

; script_pick_by_velocity; the bytes $BCB4-$BCB6 are jumped over.
.routine script_pick_by_velocity_head b9:bca5 b9:bcb3 7 m0=7
.routine script_pick_by_velocity b9:bcb7 b9:bd06 35 m0=35
.routine script_speed_at_least b9:bd07 b9:bd13 8 m0=8
.operand b9:bca8 b9:bcad b9:bcb8 b9:bcc8 b9:bcd1 b9:bcdf b9:bce4 b9:bce9 b9:bcf4 b9:bcf9 b9:bd0f
.insn b9:bcbc b9:bcbe b9:bcd7 b9:bd02
bca5  m0  lda $38,x              ; the state word
bca7  m0  cmp #imm
bcaa  m0  beq $bcb3
bcac  m0  cmp #imm
bcaf  m0  beq $bcb3
bcb1  m0  bra $bcb7
bcb3  m0  rts
bcb7  m0  lda #imm               ; the threshold
bcba  m0  sta $1a
bcbc  m0  lda $2a,x              ; vel_x
bcbe  m0  jsr $bd07              ; script_speed_at_least
bcc1  m0  bcc $bced
bcc3  m0  bpl $bcce
bcc5  m0  lda $1e,x              ; moving left: the facing bits set
bcc7  m0  ora #imm
bcca  m0  sta $1e,x
bccc  m0  bra $bcd5
bcce  m0  lda $1e,x              ; moving right: the facing bits kept
bcd0  m0  and #imm
bcd3  m0  sta $1e,x
bcd5  m0  lda $2e,x              ; vel_y
bcd7  m0  jsr $bd07
bcda  m0  bcc $bce3
bcdc  m0  bpl $bce8
bcde  m0  lda #imm               ; horizontal and up
bce1  m0  bra $bcfb
bce3  m0  lda #imm               ; horizontal
bce6  m0  bra $bcfb
bce8  m0  lda #imm               ; horizontal and down
bceb  m0  bra $bcfb
bced  m0  lda $2e,x              ; slow horizontally
bcef  m0  beq $bd06
bcf1  m0  bpl $bcf8
bcf3  m0  lda #imm               ; up
bcf6  m0  bra $bcfb
bcf8  m0  lda #imm               ; down
bcfb  m0  clc                    ; start when new
bcfc  m0  adc $3c,x              ; the base in hit_flags
bcfe  m0  cmp $40,x
bd00  m0  beq $bd06
bd02  m0  jsl $b9a0ba            ; script_start
bd06  m0  rts
bd07  m0  tay                    ; script_speed_at_least
bd08  m0  bmi $bd0e
bd0a  m0  cmp $1a
bd0c  m0  tya                    ; the flags of the velocity, the carry kept
bd0d  m0  rts
bd0e  m0  eor #imm
bd11  m0  inc a
bd12  m0  bra $bd0a

.routine script_follow_link b9:bd14 b9:bd32 14 m0=14
.operand b9:bd1e
.insn b9:bd2e
bd14  m0  ldy $6c,x              ; the linked record
bd16  m0  beq $bd32
bd18  m0  lda $001e,y
bd1b  m0  eor $1e,x
bd1d  m0  and #imm
bd20  m0  eor $1e,x
bd22  m0  sta $1e,x
bd24  m0  lda $0050,y            ; its script number
bd27  m0  clc
bd28  m0  adc $3c,x
bd2a  m0  cmp $40,x
bd2c  m0  beq $bd32
bd2e  m0  jsl $b9a0ba
bd32  m0  rts

.routine script_pick_by_heading b9:bd33 b9:bd8a 42 m0=42
.operand b9:bd47 b9:bd4e b9:bd57 b9:bd64 b9:bd79 b9:bd7f b9:bd84
.insn b9:bd3f b9:bd71 b9:bd88
bd33  m0  lda $38,x
bd35  m0  beq $bd7e
bd37  m0  cpx $04fd              ; player_partner_ptr
bd3a  m0  beq $bd44
bd3c  m0  lda $04d6              ; active_pad_held
bd3f  m0  bit #$0f00             ; a direction held
bd42  m0  beq $bd75
bd44  m0  lda $60,x              ; the heading
bd46  m0  cmp #imm
bd49  m0  bpl $bd54
bd4b  m0  lda $1e,x
bd4d  m0  and #imm
bd50  m0  sta $1e,x
bd52  m0  bra $bd5b
bd54  m0  lda $1e,x
bd56  m0  ora #imm
bd59  m0  sta $1e,x
bd5b  m0  lda $60,x
bd5d  m0  lsr a
bd5e  m0  lsr a
bd5f  m0  lsr a
bd60  m0  lsr a
bd61  m0  lsr a
bd62  m0  lsr a
bd63  m0  and #imm
bd66  m0  tay
bd67  m0  lda $bd8b,y            ; script_heading_table
bd6a  m0  clc
bd6b  m0  adc $3c,x
bd6d  m0  cmp $40,x
bd6f  m0  beq $bd75
bd71  m0  jsl $b9a0ba
bd75  m0  lda $62,x              ; the speed
bd77  m0  clc
bd78  m0  adc #imm
bd7b  m0  sta $44,x              ; script_rate
bd7d  m0  rts
bd7e  m0  lda #imm               ; state word 0: the velocity choice
bd81  m0  sta $3c,x
bd83  m0  lda #imm
bd86  m0  sta $1a
bd88  m0  jmp $bcbc
.data b9:bd8b b9:bd9a script_heading_table

.routine script_test_coin b9:bd9b b9:bda7 7 m0=7
.routine script_clear_05fb_bits b9:bdc8 b9:bdd6 6 m0=6
.operand b9:bdcc b9:bdd1
.insn b9:bd9f
bd9b  m0  jsl $808018            ; kern_random
bd9f  m0  bit #$0001
bda2  m0  beq $bda6              ; choice: the set answer laid out first
bda4  m0  sec
bda5  m0  rts
bda6  m0  clc
bda7  m0  rts
bdc8  m0  lda $05e5              ; mode_selector
bdcb  m0  cmp #imm
bdce  m0  beq $bdd6
bdd0  m0  lda #imm
bdd3  m0  trb $05fb              ; mode_flags
bdd6  m0  rts
