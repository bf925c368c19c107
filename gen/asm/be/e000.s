; Bank $BE, page $E000: three handler tails that end a handler with one
; service call and the return to the object walk. The last one is
; be_handler_exit_despawn, the common exit of several handlers.
.page be:e000
.total 7
.modes m0=7
.inmode m0 be:e022 be:e028
.inmode m0 be:e17b be:e186

; Delete tail, entered at the subtraction or at the call.
.routine be_tail_delete be:e022 be:e02a 3 m0=3
.insn be:e024 be:e028
e022  m0  sbc $04,x
e024  m0  jsl $bb8597            ; obj_delete_with_block
e028  m0  jml [$04f5]            ; object_continuation_vector

; Animate tail.
.routine be_tail_animate be:e17b be:e181 2 m0=2
.insn be:e17f
e17b  m0  jsl $b9a006            ; script_step
e17f  m0  jml [$04f5]

; be_handler_exit_despawn: the despawn test's carry is not looked at.
.routine be_handler_exit_despawn be:e182 be:e188 2 m0=2
.insn be:e186
e182  m0  jsl $bbab52            ; obj_despawn_check
e186  m0  jml [$04f5]
