; Bank $B8, page $F400: the partner-state helper of the command-list routine
; and a short stray decode that hands on to the state page at $B8:B800.
.page b8:f400
.share helpers f62c f6c0 11 m0=11

; player_partner_state_if_unmounted: with a state_flags bit and no mount kind,
; the partner's state becomes a ROM constant.
.routine player_partner_state_if_unmounted b8:f62c b8:f640 9 m0=9
.inmode m0 b8:f62c b8:f640
.insn b8:f632 b8:f636 b8:f640
f62c  m0  lda $05af              ; state_flags
f62f  m0  and #imm               ; mask
f632  m0  beq $f640
f634  m0  lda $7e                ; player_mount_kind
f636  m0  bne $f640
f638  m0  ldx $04fd              ; player_partner_ptr
f63b  m0  lda #imm               ; partner state
f63e  m0  sta $38,x              ; object_record.state
f640  m0  rts

; Stray decode: no instruction transfers here; it reads a word and jumps on.
.routine stray_load_jump b8:f6bb b8:f6c0 2 m0=2
.inmode m0 b8:f6bb b8:f6be
.insn b8:f6bb b8:f6be
f6bb  m0  lda $2260,y            ; absolute, through the data bank
f6be  m0  jmp $b89c
