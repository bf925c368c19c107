; Bank $BE, page $AC00: two stray runs that form no routine of the game; they
; are reached only by a computed transfer. The second run goes on into page
; $B000: the long ORA at $AFFF takes its operand from $B000-$B002.
.page be:ac00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 48
.modes m0=48

; First run: ends in the indirect call, whose return point is a break.
.inmode m0 be:ad00 be:ad1f
.routine stray_ad00 be:ad00 be:ad20 18 m0=18
.insn be:ad1c be:ad1f
ad00  m0  ldx $d801,y
ad03  m0  phd
ad04  m0  sta ($73,x)
ad06  m0  phb
ad07  m0  ldx $d803,y
ad0a  m0  phd
ad0b  m0  ora ($e0,s),y
ad0d  m0  phd
ad0e  m0  ora $e8,s
ad10  m0  phd
ad11  m0  ora $f0,s
ad13  m0  phd
ad14  m0  ora $f8,s
ad16  m0  phd
ad17  m0  sta ($eb,x)
ad19  m0  ldx $03be
ad1c  m0  jsr ($030b,x)
ad1f  m0  brk

; Second run: long ORA reads from bank $0F between bit sets, up to the page end.
.inmode m0 be:afad be:afff
.operand be:afdf be:afe4 be:afe7 be:afea be:afed
.insn be:afd7 be:afd9 be:afef be:aff1 be:afff
afad  m0  asl $94,x
afaf  m0  ora $0f8c04
afb3  m0  tsb $88
afb5  m0  ora $0f8404
afb9  m0  tsb $80
afbb  m0  ora $0f7c04
afbf  m0  tsb $78
afc1  m0  ora $0f7404
afc5  m0  tsb $70
afc7  m0  ora $0f6c04
afcb  m0  tsb $68
afcd  m0  ora $0f6404
afd1  m0  tsb $60
afd3  m0  ora $0f5c04
afd7  m0  bra $afd9
afd9  m0  sty $a9
afdb  m0  sta $09be
afde  m0  cpy #imm
afe1  m0  cpy $0d
afe3  m0  ora #imm
afe6  m0  ora #imm
afe9  m0  ora #imm
afec  m0  ora #imm
afef  m0  bra $aff1
aff1  m0  tsb $a0
aff3  m0  ora $0fa404
aff7  m0  tsb $a8
aff9  m0  ora $0fbc04
affd  m0  tsb $c0
afff  m0  ora $0fc404            ; operand in $B000-$B002; the run goes on at $B003
