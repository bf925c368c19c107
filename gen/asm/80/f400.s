; Fill bytes run as code: a run of three-byte instructions decoded from $F4
; bytes (PEA $F4F4 and friends, one STA $F4F4), ending in a software break.
; Nothing compiled transfers here; only a return or an indirect jump can.
.page 80:f400
.total 52
.modes m0=52
.routine stray_f6bb 80:f6bb 80:f755 52 m0=52
.insn 80:f6bb 80:f703 80:f724 80:f727 80:f733 80:f754

f6bb  m0          pea $f4f4
f6be  m0          pea $f4f4
f6c1  m0          pea $f4f4
f6c4  m0          pea $f4f4
f6c7  m0          pea $f4f4
f6ca  m0          pea $f4f4
f6cd  m0          pea $f4f4
f6d0  m0          pea $f4f4
f6d3  m0          pea $f4f4
f6d6  m0          pea $f4f4
f6d9  m0          pea $f4f4
f6dc  m0          pea $f4f4
f6df  m0          pea $f4f4
f6e2  m0          pea $f4f4
f6e5  m0          pea $f4f4
f6e8  m0          pea $f4f4
f6eb  m0          pea $f4f4
f6ee  m0          pea $f4f4
f6f1  m0          pea $f4f4
f6f4  m0          pea $f4f4
f6f7  m0          pea $f4f4
f6fa  m0          pea $f4f4
f6fd  m0          pea $f4f4
f700  m0          pea $f4f4
f703  m0          pea $f472
f706  m0          pea $f4f4
f709  m0          pea $f4f4
f70c  m0          pea $f4f4
f70f  m0          pea $f4f4
f712  m0          pea $f4f4
f715  m0          pea $f4f4
f718  m0          pea $f4f4
f71b  m0          pea $f4f4
f71e  m0          pea $f4f4
f721  m0          pea $f4f4
f724  m0          pea $f400
f727  m0          sta $f4f4              ; lands wherever the data bank maps $F4F4
f72a  m0          pea $f4f4
f72d  m0          pea $f4f4
f730  m0          pea $f4f4
f733  m0          pea $f400
f736  m0          pea $f4f4
f739  m0          pea $f4f4
f73c  m0          pea $f4f4
f73f  m0          pea $f4f4
f742  m0          pea $f4f4
f745  m0          pea $f4f4
f748  m0          pea $f4f4
f74b  m0          pea $f4f4
f74e  m0          pea $f4f4
f751  m0          pea $f4f4
f754  m0          brk
