; Bank $BE, page $B000: a stray run that forms no routine of the game. It
; goes on from the long ORA at $AFFF, whose operand fills $B000-$B002.
.page be:b000
.total 21
.modes m0=21
.inmode m0 be:b003 be:b03b
.routine stray_b003 be:b003 be:b03c 21 m0=21
.insn be:b019 be:b01c be:b022 be:b024
b003  m0  sty $82
b005  m0  sty $24be
b008  m0  iny
b009  m0  ora $0fcc04
b00d  m0  bit $d0,x
b00f  m0  ora $0fcc04
b013  m0  tsb $c8
b015  m0  ora $0fcc06
b019  m0  mvp $0f,$d0            ; source bank $0F, destination bank $D0
b01c  m0  tsb $cc
b01e  m0  ora $b00782
b022  m0  bra $b024
b024  m0  tsb $c4
b026  m0  ora $0fc004
b02a  m0  tsb $bc
b02c  m0  ora $0fa804
b030  m0  tsb $a4
b032  m0  ora $0fa004
b036  m0  sta ($aa,x)
b038  m0  sty $80be
b03b  m0  brk
