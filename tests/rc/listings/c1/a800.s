; A page two pieces fill: one share is in, the other pending, so .total and
; .modes are not held yet. Its entries include two whose instruction is not
; determinable: no code for them, the page declines there and the interpreter
; runs them; the body before one ends its run at it.
.page c1:a800
.share first a800 a8ff 7 m0=6 m1=1
.share second pending
.total 99                      ; the whole page: held once the second share is in
.routine mixed a800 a808 5 m0=4 m1=1
.routine tail a810 a814 2 m0=2
a800  m0     lda #imm
a803  m0     sta $12
a805  m0,m1  ???               ; not determinable: table bytes read as code
a808  m0     rts
a810  m0     ldx #imm
a813  m0     ???               ; not determinable: runs to the routine's last byte
