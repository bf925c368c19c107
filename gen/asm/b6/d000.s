; Bank $B6, $D000 page: the position compare.
.page b6:d000
.total 2
.modes m0=2
; obj_compare_other_pos_x: flags of A compared with pos_x of the record in Y.
.routine obj_compare_other_pos_x b6:d0a0 b6:d0a3 2 m0=2
d0a0  m0  cmp $0012,y            ; object_record.pos_x
d0a3  m0  rts
