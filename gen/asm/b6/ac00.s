; Bank $B6, $AC00 page: one routine, the upward launch exit.
.page b6:ac00
.total 9
.modes m0=9
; obj_set_vel_y_exit: X = the current object, A = a speed s; vel_y := -(s + s/4).
.routine obj_set_vel_y_exit b6:ac04 b6:ac13 9 m0=9
.insn b6:ac04 b6:ac11
ac04  m0  sta $1a
ac06  m0  lsr a
ac07  m0  lsr a
ac08  m0  clc
ac09  m0  adc $1a
ac0b  m0  eor #imm
ac0e  m0  inc a
ac0f  m0  sta $2e,x              ; object_record.vel_y
ac11  m0  jmp $f231              ; obj_exit_despawn_script
