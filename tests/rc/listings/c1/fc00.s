; Operand bytes past the end of the bank wrap to $c1:0000.
.page c1:fc00
fffe  m0  lda $1234
