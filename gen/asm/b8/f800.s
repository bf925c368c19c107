; Bank $B8, page $F800: the one command-list entry routine with native code.
.page b8:f800
.total 11
.modes m0=11

; Entered from a command list with A = the entry's parameter and Y = the lead's
; companion block: sets its action flags, the target speed, a script and the
; state, clears the vertical velocity and advances the list.
.routine command_entry_set_state b8:f9ae b8:f9cc 11 m0=11
.inmode m0 b8:f9ae b8:f9ca
.insn b8:f9ae b8:f9b1 b8:f9b7 b8:f9c4 b8:f9ca
f9ae  m0  sta $0006,y            ; companion word +06
f9b1  m0  jsr $d448              ; player_set_target_speed
f9b4  m0  lda #imm               ; script number
f9b7  m0  jsl $b9a018            ; script_start_player_if_new
f9bb  m0  ldx $70                ; current_object_ptr
f9bd  m0  lda #imm               ; state number
f9c0  m0  sta $38,x              ; object_record.state
f9c2  m0  stz $2e,x              ; object_record.vel_y := 0
f9c4  m0  jsr $f62c              ; player_partner_state_if_unmounted
f9c7  m0  lda #imm               ; position step
f9ca  m0  jmp $f3c3              ; command_list_advance (its RTS ends the routine)

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:f9b1 jsr
