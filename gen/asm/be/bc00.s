; Bank $BE, page $BC00: a stray run that forms no routine of the game; it is
; reached only by a computed transfer.
.page be:bc00
.total 6
.modes m0=6
.inmode m0 be:bce2 be:bcec
.routine stray_bce2 be:bce2 be:bced 6 m0=6
bce2  m0  bit $20,x
bce4  m0  rol a
bce5  m0  lda $7218,x
bce8  m0  bit $92,x
bcea  m0  bit $29,x
bcec  m0  brk
