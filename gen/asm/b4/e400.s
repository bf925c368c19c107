; Bank $B4, page $E400: no routine of its own. The set-up and vertical-blank
; dispatchers of the entry-list mode, run with sub-list 9, read the word after
; their tables, which is the start of their next instruction (LDA $05E5), and
; so jump to $E5AD. What runs there is listed here.
.page b4:e400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 3
.modes m0=3
.insn b4:e5ad b4:e5b0 b4:e5b2
.operand b4:e5ae
e5ad  m0     ldy #imm              ; 16-bit load of Y
e5b0  m0     ora $c0,s
e5b2  m0     plp -> m0             ; the run ends here: the bytes after the pull are not given
