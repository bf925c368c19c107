; Bank $BE, page $9800: a stray run that forms no routine of the game; it is
; reached only by a computed transfer.
.page be:9800
.total 2
.modes m0=2
.inmode m0 be:9b70 be:9b72
.routine stray_9b70 be:9b70 be:9b73 2 m0=2
9b70  m0  ora $00
9b72  m0  brk
