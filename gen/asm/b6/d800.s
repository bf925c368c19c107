; Bank $B6, $D800 page: the mote launch's common tail.
.page b6:d800
.total 2
.modes m0=2
; mote_launch_exit: restores the data bank the caller pushed.
.routine mote_launch_exit b6:dbdd b6:dbde 2 m0=2
dbdd  m0  plb
dbde  m0  rts
