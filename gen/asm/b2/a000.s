; Bank $B2, page $A000: the motion-state setters that put both player objects
; into one state with an anchor word and a speed, and the two stray entries
; one byte off their stream.
.page b2:a000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 24
.modes m0=24

; Stray entry: a TRB on $02A9, then the $00 byte as BRK.
.routine obj_stray_a009 b2:a009 b2:a00d 2 m0=2
.insn b2:a009 b2:a00c
a009  m0          trb $02a9
a00c  m0          brk                    ; return address $A00E

; Stray entry one byte before obj_players_set_motion_state_step: TRB $A960
; and TSB $00 run over the bytes of the routine's own LDA immediate at $A086
; (which has no entry); both streams meet at $A089.
.routine obj_stray_a084 b2:a084 b2:a088 2 m0=2
.insn b2:a084 b2:a087 b2:a089
; The value for $1C37 (the LDA operand at $A087) is read by the interpreted LDA.
a084  m0          trb $a960              ; its high operand byte is the LDA # opcode at $A086
a087  m0          tsb $00                ; frame_tick; these bytes are the LDA's operand

; obj_players_set_motion_state_step (from the store on: the LDA at $A086 runs
; in the interpreter).
.routine obj_players_set_motion_state_step b2:a089 b2:a08f 3 m0=3
.insn b2:a08c b2:a08f
a089  m0          sta $1c37
a08c  m0          jsr $a0e5              ; obj_players_set_motion_state_timed
a08f  m0          rts

; obj_players_set_motion_state_timed: $1C39 := swap($1C47 + 1) >> 2.
.routine obj_players_set_motion_state_timed b2:a0e5 b2:a0ee 6 m0=6
a0e5  m0          lda $1c47              ; mode_release_stamp
a0e8  m0          inc a
a0e9  m0          xba
a0ea  m0          lsr a
a0eb  m0          lsr a
a0ec  m0          sta $1c39              ; mode_frame_count

; obj_players_set_motion_state: the lead by JSR, then the partner by falling in.
.routine obj_players_set_motion_state b2:a0ef b2:a0f7 3 m0=3
.insn b2:a0ef b2:a0f2 b2:a0f5
a0ef  m0          ldx $04f9              ; player_lead_ptr
a0f2  m0          jsr $a0f8
a0f5  m0          ldx $04fd              ; player_partner_ptr

; obj_player_set_motion_state: record in X.
.routine obj_player_set_motion_state b2:a0f8 b2:a109 8 m0=8
.insn b2:a0f8 b2:a109
.operand b2:a0f9 b2:a0fe b2:a103
a0f8  m0          lda #imm               ; motion_anchor_y
a0fb  m0          sta $5e,x
a0fd  m0          lda #imm               ; state
a100  m0          sta $38,x
a102  m0          lda #imm               ; speed
a105  m0          sta $2a,x              ; vel_x
a107  m0          sta $30,x              ; target_vel_x
a109  m0          rts
