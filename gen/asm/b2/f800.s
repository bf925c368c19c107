; Bank $B2, page $F800: pos_x from a pointer, and a series of spawns.
.page b2:f800
.total 10
.modes m0=10

.routine obj_pos_x_from_pointer b2:f9ae b2:f9b3 3 m0=3
f9ae  m0          lda ($00)
f9b0  m0          sta $0012,y
f9b3  m0          rts

.routine obj_spawn_kind_series b2:f9ca b2:f9da 7 m0=7
.insn b2:f9d0 b2:f9d4 b2:f9d8
f9ca  m0          ldy $62                ; next kind
f9cc  m0          inc $62
f9ce  m0          inc $62
f9d0  m0          jsl $bb85b8            ; obj_spawn_noblock
f9d4  m0          dec $60                ; count
f9d6  m0          bne $f9ca
f9d8  m0          jml [$04f5]
