; Bank $BE, page $B400: a stray run that forms no routine of the game; it is
; reached only by a computed transfer. Each return point of the indirect calls
; holds the next call; the last one is a break.
.page be:b400
.total 20
.modes m0=20
.inmode m0 be:b66b be:b6a0
.routine stray_b66b be:b66b be:b6a1 20 m0=20
.insn be:b694 be:b697 be:b69a be:b69d be:b6a0
b66b  m0  asl $08
b66d  m0  ora $0c06
b670  m0  ora $1014
b673  m0  ora $0c08
b676  m0  ora $0808
b679  m0  ora $0408
b67c  m0  ora $0080
b67f  m0  asl $28
b681  m0  ora $2c06
b684  m0  ora $3006
b687  m0  ora $3406
b68a  m0  ora $3006
b68d  m0  ora $2c06
b690  m0  ora $0080
b693  m0  php
b694  m0  jsr ($080c,x)
b697  m0  jsr ($080c,x)
b69a  m0  jsr ($080c,x)
b69d  m0  jsr ($800c,x)
b6a0  m0  brk
