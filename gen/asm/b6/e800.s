; Bank $B6, $E800 page: a straight run decoded out of step with the page's
; instruction boundaries; no routine reaches it.
.page b6:e800
.total 4
.modes m0=4
.insn b6:eb38 b6:eb3b b6:eb3d b6:eb3e
eb38  m0  tsb $9000
eb3b  m0  ora $a9,s
eb3d  m0  phd
eb3e  m0  brk                    ; native vector $00:ffe6
