; Bank $B2, page $BC00: the player-pair behaviour handler, its state table,
; the draw-order exchange of the two player records and the first part of the
; stop-or-rearm state (its ends are on the next page). The code below $BF9A
; has no entries.
.page b2:bc00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 40
.modes m0=40

; obj_player_pair_handler: Y = the record, X = the masked state times 2.
.routine obj_player_pair_handler b2:bf9a b2:bfb7 10 m0=10
.insn b2:bfaa b2:bfb5
bf9a  m0          lda $04fb              ; player_lead_block_ptr
bf9d  m0          cpy $04f9              ; player_lead_ptr
bfa0  m0          beq $bfa5
bfa2  m0          lda $04ff              ; player_partner_block_ptr
bfa5  m0          sta $72                ; companion_block_ptr
bfa7  m0          jsr ($bfb8,x)          ; obj_player_pair_states
bfaa  m0          jsr $bfc2              ; obj_swap_player_draw_order
bfad  m0          jsl $b9e000            ; motion_run
bfb1  m0          jsl $b9a00c            ; script_step_keep_state
bfb5  m0          jml [$04f5]            ; object_continuation_vector

.data b2:bfb8 b2:bfc1 obj_player_pair_states

; obj_swap_player_draw_order: the upper record ends in Y; the two draw_order
; words are exchanged either way.
.routine obj_swap_player_draw_order b2:bfc2 b2:bfde 15 m0=15
.insn b2:bfc2 b2:bfde
bfc2  m0          ldx $04f9              ; player_lead_ptr
bfc5  m0          ldy $04fd              ; player_partner_ptr
bfc8  m0          lda $16,x              ; lead pos_y
bfca  m0          cmp $0016,y            ; partner pos_y
bfcd  m0          bcc $bfd2
bfcf  m0          tya
bfd0  m0          txy
bfd1  m0          tax
bfd2  m0          lda $000e,y            ; draw_order
bfd5  m0          pha
bfd6  m0          lda $0e,x
bfd8  m0          sta $000e,y
bfdb  m0          pla
bfdc  m0          sta $0e,x
bfde  m0          rts

; A state with no per-frame work.
.routine obj_state_none b2:bfdf b2:bfdf 1 m0=1
bfdf  m0          rts

; obj_state_motion_stop_or_rearm, first part; the store at $BFFF takes its
; operand from the next page, which holds the RTS and the other two ends.
.routine obj_state_motion_stop_or_rearm b2:bfe0 b2:c000 14 m0=14
.insn b2:bfe0 b2:bfe7 b2:bfee b2:bfff
.operand b2:bfe1 b2:bff1 b2:bff6
bfe0  m0          lda #imm               ; motion type
bfe3  m0          jsl $b9e003            ; motion_run_type (X = current_object_ptr)
bfe7  m0          bcc $c008
bfe9  m0          lda $1e,x              ; attr
bfeb  m0          bit #$4000             ; horizontal flip
bfee  m0          beq $c002
bff0  m0          lda #imm
bff3  m0          sta $10,x              ; field_10 and the pos_x fraction byte
bff5  m0          lda #imm
bff8  m0          sta $30,x              ; target_vel_x
bffa  m0          stz $2a,x              ; vel_x
bffc  m0          lda $12,x              ; pos_x pixel word
bffe  m0          dec a
bfff  m0          sta $5e,x              ; motion_anchor_y; operand byte at $C000
