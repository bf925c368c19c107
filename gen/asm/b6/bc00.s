; Bank $B6, $BC00 page: the walker's run-start tail.
.page b6:bc00
.total 4
.modes m0=4
; obj_exit_outside_or_script: deleted when outside the view, else the script steps.
.routine obj_exit_outside_or_script b6:bf79 b6:bf84 4 m0=4
.insn b6:bf79 b6:bf7f b6:bf82
bf79  m0  jsl $bbab46            ; obj_despawn_if_outside
bf7d  m0  bcs $bf82
bf7f  m0  jmp $85e6              ; obj_exit_script_step
bf82  m0  jml [$04f5]            ; object_continuation_vector
