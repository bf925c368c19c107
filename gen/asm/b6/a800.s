; Bank $B6, $A800 page: one routine, the script step of another record.
.page b6:a800
.total 7
.modes m0=7
; obj_step_script_for: A = half a record address, X = the caller's current object.
.routine obj_step_script_for b6:aaf2 b6:aafd 7 m0=7
.insn b6:aaf2 b6:aafd
aaf2  m0  asl a
aaf3  m0  phx
aaf4  m0  sta $70                ; current_object_ptr
aaf6  m0  jsl $b9a006            ; script_step
aafa  m0  pla
aafb  m0  sta $70
aafd  m0  rts
