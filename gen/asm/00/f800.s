; Fill bytes run as code: three PEA $F4F4, an AND, SED and a software break.
; Nothing compiled jumps here; only a computed transfer with program bank 0 can.
.page 00:f800
.total 24
.modes m0=6 m1=6 m2=6 m3=6
.routine stray_f800 00:f800 00:f80d 24 m0=6 m1=6 m2=6 m3=6
.insn 00:f800 00:f803 00:f806 00:f809 00:f80b 00:f80c

f800  m0,m1,m2,m3 pea $f4f4
f803  m0,m1,m2,m3 pea $f4f4
f806  m0,m1,m2,m3 pea $f4f4
f809  m0,m1,m2,m3 and $23,x              ; width follows the accumulator at run time
f80b  m0,m1,m2,m3 sed
f80c  m0,m1,m2,m3 brk                    ; signature byte is the ROM's
