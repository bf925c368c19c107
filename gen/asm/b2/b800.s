; Bank $B2, page $B800: the phase, contact and linked-part routines of the
; linked-parts handler, with the ground probe ahead and the copy to a linked
; record. The code below $B94F and in $BAAC-$BB61 has no entries.
.page b2:b800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 203
.modes m0=203

; obj_phase_step_to_terrain: the pose phase towards the target of the
; terrain flags; DB := $B2 for the caller.
.routine obj_phase_step_to_terrain b2:b94f b2:b99f 39 m0=39
.operand b2:b956 b2:b959 b2:b961 b2:b976 b2:b982 b2:b993 b2:b998
.insn b2:b986 b2:b989
b94f  m0          phk
b950  m0          plb
b951  m0          ldx $70                ; current_object_ptr
b953  m0          lda $1c,x              ; field_1c
b955  m0          and #imm
b958  m0          cmp #imm
b95b  m0          rol a                  ; the compare's carry into bit 0
b95c  m0          tay
b95d  m0          lda $b9d9,y            ; phase_target_table
b960  m0          and #imm
; A keeps the target through the tests below (the take stores it at $B9AC).
; choice: the two sign tests (phase, vel_y) load Y; BIT would test them alike
b963  m0          ldy $40,x              ; phase: bit 15 = none taken yet
b965  m0          bmi $b9ac              ; take the target at once (A = the target)
b967  m0          sta $1a                ; the target
b969  m0          ldy $1a,x              ; field_1a
b96b  m0          beq $b98b
b96d  m0          stz $44,x              ; fast path: step timer := 0
b96f  m0          ldy $2e,x              ; vel_y moving up: two steps
b971  m0          bmi $b986
b973  m0          lda $1a,x
b975  m0          cmp #imm
b978  m0          bcs $b9c1              ; frames only
b97a  m0          lda $1a
b97c  m0          sta $4a,x              ; script_flags: the target
b97e  m0          sec
b97f  m0          sbc $40,x
b981  m0          cmp #imm
b984  m0          bcs $b9c1
b986  m0          jsr $b9a0              ; obj_phase_step, twice
b989  m0          bra $b9a0
b98b  m0          lda $1a                ; slow path
b98d  m0          sta $4a,x
b98f  m0          sec
b990  m0          sbc $40,x
b992  m0          cmp #imm
b995  m0          bcc $b99c
b997  m0          cmp #imm
b99a  m0          bcc $b9a0              ; one step now
b99c  m0          dec $44,x              ; step timer
b99e  m0          bpl $b9c1

; obj_phase_step: one step towards +$4A, the timer reload and the frames.
; The take of the target from $B965 lands on the store at $B9AC with A = the
; target.
; choice: field_1a is loaded with an absolute form (the bytes up to the
; compare at $B9B4 hold it and one entry no step gives)
.routine obj_phase_step b2:b9a0 b2:b9d8 28 m0=28
.operand b2:b9b5 b2:b9b8 b2:b9bd b2:b9cb b2:b9d3
.insn b2:b9ac b2:b9c1 b2:b9d8
b9a0  m0          lda $40,x
b9a2  m0          cmp $4a,x
b9a4  m0          beq $b9c1
b9a6  m0          bcc $b9ab
b9a8  m0          dec a
b9a9  m0          bra $b9ac
b9ab  m0          inc a
b9ac  m0          sta $40,x
; the test image holds LDX $0070 here
.fill b2:b9ae b2:b9ae $ae
.fill b2:b9af b2:b9af $70
.fill b2:b9b0 b2:b9b0 $00
b9ae  m0          ???                    ; not determinable: three bytes after the store that no step gives (X is still the record)
b9b1  m0          lda $001a,x            ; field_1a
b9b4  m0          cmp #imm
b9b7  m0          lda #imm               ; timer when field_1a >= the bound
b9ba  m0          bcs $b9bf
b9bc  m0          lda #imm               ; timer otherwise
b9bf  m0          sta $44,x
b9c1  m0          ldx $70
b9c3  m0          lda $40,x              ; frame := 5 * phase (+ bit 14) + base
b9c5  m0          asl a
b9c6  m0          asl a
b9c7  m0          adc $40,x
b9c9  m0          clc
b9ca  m0          adc #imm
b9cd  m0          sta $24,x              ; frame
b9cf  m0          ldy $5c,x              ; linked record A
b9d1  m0          clc
b9d2  m0          adc #imm
b9d5  m0          sta $0024,y
b9d8  m0          rts

.data b2:b9d9 b2:b9e6 phase_target_table

; obj_contact_post_request
.routine obj_contact_post_request b2:b9e7 b2:ba4d 43 m0=43
.insn b2:ba08
.operand b2:b9ec b2:b9f3 b2:ba00 b2:ba11 b2:ba18 b2:ba1e b2:ba2b b2:ba34 b2:ba3d b2:ba47
.insn b2:b9fc b2:ba1c b2:ba20 b2:ba29 b2:ba2d b2:ba39 b2:ba49 b2:ba4d
b9e7  m0          ldx $70
b9e9  m0          lda $28,x              ; contact word
b9eb  m0          and #imm
b9ee  m0          beq $ba1c
b9f0  m0          lda $12,x              ; pos_x
b9f2  m0          cmp #imm               ; limit
b9f5  m0          bcs $ba3a
b9f7  m0          lda $1b63              ; player_extra_object_ptr
b9fa  m0          beq $ba15
b9fc  m0          jsr $ba4e              ; obj_probe_ahead_class
b9ff  m0          cmp #imm
ba02  m0          bcc $ba15
ba04  m0          bne $ba2a
ba06  m0          lda $46,x              ; script_pos: bit 2
ba08  m0          bit #$0004
ba0b  m0          beq $ba1d
ba0d  m0          lda $2e,x              ; vel_y
ba0f  m0          sec
ba10  m0          sbc #imm
ba13  m0          bpl $ba1d
ba15  m0          lda $46,x              ; flag path
ba17  m0          ora #imm
ba1a  m0          sta $46,x
ba1c  m0          rts
ba1d  m0          lda #imm               ; request for an equal class
ba20  m0          jsl $b88069            ; player_post_request
ba24  m0          bcs $ba1c
ba26  m0          stz $17ca              ; player_request_params
ba29  m0          rts
ba2a  m0          lda #imm               ; request for a greater class
ba2d  m0          jsl $b88069            ; player_post_request
ba31  m0          bcs $ba1c
ba33  m0          lda #imm
ba36  m0          sta $17ca
ba39  m0          rts
ba3a  m0          lda $46,x              ; limit path
ba3c  m0          ora #imm
ba3f  m0          sta $46,x
ba41  m0          lda $1b63
ba44  m0          beq $ba1c
ba46  m0          lda #imm
ba49  m0          jsl $b88069            ; player_post_request (carry not looked at)
ba4d  m0          rts

; obj_probe_ahead_class: probes the ground ahead until an exit holds; the
; byte $BA85 (the high byte of the LDA at $BA83) is also a stray BRK entry.
.routine obj_probe_ahead_class b2:ba4e b2:baab 46 m0=46
.operand b2:ba51 b2:ba58 b2:ba6d b2:ba73 b2:ba7d b2:ba84 b2:ba97 b2:ba9c b2:baa1 b2:baa5 b2:baa9
.insn b2:ba68 b2:ba6c b2:ba85 b2:baa3 b2:baa7 b2:baab
ba4e  m0          lda $2b,x              ; high byte of vel_x and low byte of field_2c
ba50  m0          and #imm
ba53  m0          sec
ba54  m0          adc $12,x              ; + pos_x + 1
ba56  m0          sec
ba57  m0          sbc #imm
ba5a  m0          sta $3e                ; probe X
ba5c  m0          lda $16,x
ba5e  m0          sta $40                ; probe Y
ba60  m0          lda $3e
ba62  m0          sta $1a
ba64  m0          lda $40
ba66  m0          sta $1c
ba68  m0          jsl $b7c766            ; bg_probe_map (X = the record)
ba6c  m0          eor #imm
ba6f  m0          bpl $ba91
ba71  m0          sec
ba72  m0          adc #imm
ba75  m0          cmp $40
ba77  m0          beq $ba93
ba79  m0          sta $40
ba7b  m0          clc
ba7c  m0          adc #imm
ba7f  m0          cmp $16,x
ba81  m0          bcc $ba91
ba83  m0          lda #$0004             ; DP $A0 mask and X step (its high byte is the stray BRK)
ba85  m0          brk #$24               ; stray entry: decoded inside the load's operand (its high byte $00)
ba86  m0          bit $a0
ba88  m0          beq $ba60
ba8a  m0          clc
ba8b  m0          adc $3e
ba8d  m0          sta $3e
ba8f  m0          bra $ba60
ba91  m0          lda $40
ba93  m0          sec
ba94  m0          sbc $16,x              ; d = height - pos_y
ba96  m0          cmp #imm               ; first class bound
ba99  m0          bcs $baa8
ba9b  m0          cmp #imm               ; second class bound
ba9e  m0          bcs $baa4
baa0  m0          lda #imm               ; third result
baa3  m0          rts
baa4  m0          lda #imm               ; second result
baa7  m0          rts
baa8  m0          lda #imm               ; first result
baab  m0          rts

; obj_place_linked_parts: X = the record, or the table index after moving C.
.routine obj_place_linked_parts b2:bb62 b2:bba8 31 m0=31
.operand b2:bb83 b2:bb8b
.insn b2:bb76 b2:bb7f b2:bba8
bb62  m0          ldx $70
bb64  m0          ldy $5c,x              ; linked record A (not tested)
bb66  m0          lda $12,x
bb68  m0          sta $0012,y
bb6b  m0          lda $16,x
bb6d  m0          sta $0016,y
bb70  m0          ldy $5e,x              ; linked record B
bb72  m0          beq $bb79
bb74  m0          bmi $bb79
bb76  m0          jsr $bba9              ; obj_copy_to_linked
bb79  m0          ldy $60,x              ; linked record C
bb7b  m0          beq $bba8
bb7d  m0          bmi $bba8
bb7f  m0          jsr $bba9              ; obj_copy_to_linked
bb82  m0          lda #imm               ; base for player 1's record
bb85  m0          cpy $0501              ; player1_object_ptr
bb88  m0          beq $bb8d
bb8a  m0          lda #imm               ; base otherwise
bb8d  m0          clc
bb8e  m0          adc $40,x              ; + phase
bb90  m0          asl a
bb91  m0          tax
bb92  m0          lda $0012,y
bb95  m0          clc
bb96  m0          adc $b2bbd1,x          ; linked_part_offset_x_table
bb9a  m0          sta $0012,y
bb9d  m0          lda $0016,y
bba0  m0          clc
bba1  m0          adc $b2bc05,x          ; linked_part_offset_y_table
bba5  m0          sta $0016,y
bba8  m0          rts

; obj_copy_to_linked: X = the source, Y = the target.
.routine obj_copy_to_linked b2:bba9 b2:bbd0 16 m0=16
.operand b2:bbb9
.insn b2:bbd0
bba9  m0          lda $12,x
bbab  m0          sta $0012,y
bbae  m0          lda $16,x
bbb0  m0          sta $0016,y
bbb3  m0          lda $1e,x              ; attr: the masked bits from the source
bbb5  m0          eor $001e,y
bbb8  m0          and #imm
bbbb  m0          eor $001e,y
bbbe  m0          sta $001e,y
bbc1  m0          lda $18,x
bbc3  m0          sta $0018,y
bbc6  m0          lda $1a,x
bbc8  m0          sta $001a,y
bbcb  m0          lda $28,x              ; both contact words are read, nothing is stored
bbcd  m0          lda $0028,y
bbd0  m0          rts

.data b2:bbd1 b2:bbff linked_part_offset_x_table

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b2:ba68 jsl
