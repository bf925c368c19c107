; Bank $B9, page $B9:B400: the halt routine of the player scripts, and the
; entries decoded from inside its instructions and from the frame tables of
; this page.
.page b9:b400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 69
.modes m0=69

; 13 instructions of the routine; the decodes at $B55E, $B561 and $B570 start
; inside them and are not the routine's.
.routine script_halt_unless_action_flag b9:b55c b9:b57a 13 m0=13 except b9:b55e b9:b561 b9:b570
.operand b9:b560 b9:b565 b9:b56c b9:b576
.insn b9:b55e b9:b561 b9:b570
b55c  m0  lda $1957              ; player_action_flags
b55e  m0  ???                    ; not determinable: its operand is the immediate at $B560, whose value is the ROM's
b55f  m0  and #imm
b561  m0  ???                    ; not determinable: its opcode is the immediate's high byte
b562  m0  bne $b57a
b564  m0  lda #imm               ; a position in bank $F9
b567  m0  sta $46,x              ; script_pos
b569  m0  stz $48,x              ; script_callback
b56b  m0  lda #imm
b56e  m0  tsb $1957
b570  m0  ora $2a74,y            ; decoded from the store's address byte on
b571  m0  stz $2a,x
b573  m0  stz $30,x
b575  m0  lda #imm
b578  m0  sta $38,x              ; the state word
b57a  m0  rts

; Decodes in the frame tables: two runs given by their bounds and counts, of
; which the first and the last entries are known.
.unknown 49 m0 b5bb b61c
.unknown 4 m0 b7fa b800
b5bb  m0  ???                    ; not determinable: ROM data of the frame table at $B598 (the first of 49 decodes)
b61b  m0  brk                    ; the last of the 49 decodes
b7fa  m0  ???                    ; not determinable: ROM data (the first of four decodes)
b7ff  m0  brk                    ; the last of the four decodes

.data b9:b73d b9:b73e frame_word
