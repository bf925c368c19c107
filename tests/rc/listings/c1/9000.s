; Flow cases of the page contract: mode changers and the modes their
; successors were built for, calls and loops inside the page, a branch to a
; start without a body in its mode, a block move, the page's last instruction.
.page c1:9000
.total 23
.modes m0=15 m1=7 m3=1
.routine mode_changes c1:9000 c1:900f 10 m0=7 m1=2 m3=1
.routine loop c1:9010 c1:9016 8 m0=4 m1=4
.insn 9010 9020
9000  m3     rep #$30          ; m3 -> m0 natively; in emulation mode stays m3 and the run ends
9002  m0     sep #$20          ; -> m1
9004  m1     lda #imm
9006  m1     rep #$20          ; -> m0
9008  m0     php
9009  m0     plp -> m0
900a  m0     clc
900b  m0     xce -> m0
900c  m0     jsr $9010         ; target in this page: the run still ends
900f  m0     rts
9010  m0,m1  lda $12
9012  m0,m1  beq $9020         ; $9020 has a body in m0 only
9014  m0,m1  bne $9010
9016  m0,m1  rts
9017  m1     jmp $9010
9020  m0     nop
9021  m0     mvn $7e,$7f
9024  m0     bra $9010
93fe  m0     lda $12           ; the page's last instruction: ends the run
