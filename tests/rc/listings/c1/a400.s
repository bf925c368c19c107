; Bodies without a case of their own: reached only by running on from the SEP
; before them; entered at their own address the page declines and the
; interpreter runs the instruction.
.page c1:a400
.total 4
.modes m0=2 m1=2
a400  m0     sep #$20
a402  m1*    lda #imm
a404  m1*    rep #$20
a406  m0     jmp $9000         ; another page: the run ends
