; Bank $B4, page $FC00: no routine of its own. The dispatch of the first-half
; mode programs, run with its selector at 5, reads the word after its table,
; the start of LDA $05FD, and so jumps to $FDAD. What runs there is listed here.
.page b4:fc00
.total 4
.modes m0=4
.insn b4:fdad b4:fdb0 b4:fdb1 b4:fdb2
fdad  m0     sbc $faf9,y
fdb0  m0     plx
fdb1  m0     plx
fdb2  m0     xce -> m0             ; the run ends here: the bytes after the exchange are not given
