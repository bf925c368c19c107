; Bank $B5, utility page: the service table. Five slots are translated (mode 0);
; the others run in the interpreter.
.page b5:8000
.total 5
.modes m0=5
.insn b5:8003 b5:8006 b5:801e b5:8021 b5:802d
8003  m0  jmp $f17e              ; util_divider_wait
8006  m0  jmp $f2b9              ; util_random_below
801e  m0  jmp $f1bf              ; util_object_delta
8021  m0  jmp $f1b2              ; util_sign_extend
802d  m0  jmp $f152              ; util_class_clear_bits
