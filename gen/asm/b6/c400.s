; Bank $B6, $C400 page: the anchor-phase machine and its phase routines.
.page b6:c400
.total 93
.modes m0=93

; obj_run_anchor_y_phase: Y = the record; A, X and Y come back unchanged.
.routine obj_run_anchor_y_phase b6:c70a b6:c71b 12 m0=12
.data b6:c71c b6:c729 anchor_phase_table
c70a  m0  pha
c70b  m0  phx
c70c  m0  phy
c70d  m0  lda $005e,y            ; motion_anchor_y: the phase
c710  m0  and #imm
c713  m0  asl a
c714  m0  tax
c715  m0  jsr ($c71c,x)          ; anchor_phase_table
c718  m0  ply
c719  m0  plx
c71a  m0  pla
c71b  m0  rts

; obj_phase_sounds_swap: three effects, then the phase word's bytes exchanged.
.routine obj_phase_sounds_swap b6:c72a b6:c749 11 m0=11
.insn b6:c72a b6:c731 b6:c738
c72a  m0  lda #imm
c72d  m0  jsl $b28018            ; snd_send_effect
c731  m0  lda #imm
c734  m0  jsl $b28018
c738  m0  lda #imm
c73b  m0  jsl $b28018
c73f  m0  lda $005e,y
c742  m0  xba
c743  m0  sta $005e,y
c746  m0  jsr $c7c8              ; obj_phase_touch_check
c749  m0  rts

; obj_phase_move_then_bounce
.routine obj_phase_move_then_bounce b6:c74a b6:c769 13 m0=13
.insn b6:c754
c74a  m0  jsl $b9e000            ; motion_run: X = the record from here on
c74e  m0  bcc $c75c
c750  m0  inc $5e,x              ; next phase
c752  m0  stz $30,x              ; target_vel_x
c754  m0  jsr $c7e2              ; obj_phase_bounce
c757  m0  lda #imm
c75a  m0  sta $5a,x              ; motion_type and motion_phase
c75c  m0  lda $2e,x              ; vel_y
c75e  m0  bmi $c766
c760  m0  lda #imm
c763  m0  jsr $f23e              ; obj_merge_attr_bits
c766  m0  jsr $c7c8
c769  m0  rts

; obj_phase_fall_to_floor: lands on the floor height when slow, else bounces.
.routine obj_phase_fall_to_floor b6:c76a b6:c78b 15 m0=15
.insn b6:c785
c76a  m0  jsl $b9e000
c76e  m0  lda $16,x              ; pos_y
c770  m0  cmp $64,x              ; motion_range_y: the floor height
c772  m0  bcc $c788
c774  m0  lda $2e,x
c776  m0  cmp #imm               ; landing speed limit (unsigned)
c779  m0  bcs $c785
c77b  m0  stz $2e,x
c77d  m0  lda $64,x
c77f  m0  sta $16,x
c781  m0  inc $5e,x
c783  m0  bra $c788
c785  m0  jsr $c7e2              ; obj_phase_bounce
c788  m0  jsr $c7c8
c78b  m0  rts

; obj_phase_touch_only
.routine obj_phase_touch_only b6:c78c b6:c78f 2 m0=2
c78c  m0  jsr $c7c8
c78f  m0  rts

; obj_phase_move_then_event: the event or the state advance once the motion ends.
.routine obj_phase_move_then_event b6:c790 b6:c7b8 16 m0=16
.insn b6:c7af b6:c7b8
c790  m0  jsl $b9e000
c794  m0  bcc $c7af
c796  m0  lda #imm
c799  m0  sta $1bcf
c79c  m0  lda $5c,x              ; motion_anchor_x
c79e  m0  bne $c7b0
c7a0  m0  lda #imm
c7a3  m0  jsl $b2800f            ; snd_play
c7a7  m0  ldx $70
c7a9  m0  lda $6c,x              ; work_6c: the event
c7ab  m0  jsl $bbc800            ; bb_event_run
c7af  m0  rts
c7b0  m0  lda #imm
c7b3  m0  tsb $05b1              ; state_flags_2
c7b6  m0  inc $38,x              ; state
c7b8  m0  rts

; obj_phase_move_then_set
.routine obj_phase_move_then_set b6:c7b9 b6:c7c7 6 m0=6
c7b9  m0  jsl $b9e000
c7bd  m0  bcc $c7c4
c7bf  m0  lda #imm               ; the phase to go to
c7c2  m0  sta $5e,x
c7c4  m0  jsr $c7c8
c7c7  m0  rts

; obj_phase_touch_check: a contact with a player posts the touch.
.routine obj_phase_touch_check b6:c7c8 b6:c7e1 9 m0=9
c7c8  m0  jsl $bce425            ; obj_box_build; its A is the contact mask
c7cc  m0  jsl $bec012            ; obj_contact_check
c7d0  m0  bcc $c7e1
c7d2  m0  jsl $b880b7            ; player_partner_state_test
c7d6  m0  bcc $c7e1
c7d8  m0  jsr $f1a3              ; obj_post_player_touch
c7db  m0  lda #imm
c7de  m0  sta $1bcf
c7e1  m0  rts

; obj_phase_bounce: vel_y halved and reversed, pos_y back to the floor height.
.routine obj_phase_bounce b6:c7e2 b6:c7f2 9 m0=9
c7e2  m0  lda $2e,x
c7e4  m0  cmp #imm               ; the sign for the halving
c7e7  m0  ror a
c7e8  m0  eor #imm
c7eb  m0  inc a
c7ec  m0  sta $2e,x
c7ee  m0  lda $64,x
c7f0  m0  sta $16,x
c7f2  m0  rts
