; One software break, reached only by the long jump at $B2:8918 that ends a run
; of data bytes executed as code.
.page 55:5800
.total 1
.modes m0=1
.routine stray_585a 55:585a 55:585b 1 m0=1
.insn 55:585a

585a  m0          brk
