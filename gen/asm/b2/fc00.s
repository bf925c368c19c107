; Bank $B2, page $FC00: the stray run at the end of the bank (fill bytes
; decoded as SBC long,X), which runs off the end into the mirror.
.page b2:fc00
.total 64
.modes m0=64

.routine bank_end_strays b2:ff00 b2:ffff 64 m0=64
ff00  m0          sbc $ffffff,x
ff04  m0          sbc $ffffff,x
ff08  m0          sbc $ffffff,x
ff0c  m0          sbc $ffffff,x
ff10  m0          sbc $ffffff,x
ff14  m0          sbc $ffffff,x
ff18  m0          sbc $ffffff,x
ff1c  m0          sbc $ffffff,x
ff20  m0          sbc $ffffff,x
ff24  m0          sbc $ffffff,x
ff28  m0          sbc $ffffff,x
ff2c  m0          sbc $ffffff,x
ff30  m0          sbc $ffffff,x
ff34  m0          sbc $ffffff,x
ff38  m0          sbc $ffffff,x
ff3c  m0          sbc $ffffff,x
ff40  m0          sbc $ffffff,x
ff44  m0          sbc $ffffff,x
ff48  m0          sbc $ffffff,x
ff4c  m0          sbc $ffffff,x
ff50  m0          sbc $ffffff,x
ff54  m0          sbc $ffffff,x
ff58  m0          sbc $ffffff,x
ff5c  m0          sbc $ffffff,x
ff60  m0          sbc $ffffff,x
ff64  m0          sbc $ffffff,x
ff68  m0          sbc $ffffff,x
ff6c  m0          sbc $ffffff,x
ff70  m0          sbc $ffffff,x
ff74  m0          sbc $ffffff,x
ff78  m0          sbc $ffffff,x
ff7c  m0          sbc $ffffff,x
ff80  m0          sbc $ffffff,x
ff84  m0          sbc $ffffff,x
ff88  m0          sbc $ffffff,x
ff8c  m0          sbc $ffffff,x
ff90  m0          sbc $ffffff,x
ff94  m0          sbc $ffffff,x
ff98  m0          sbc $ffffff,x
ff9c  m0          sbc $ffffff,x
ffa0  m0          sbc $ffffff,x
ffa4  m0          sbc $ffffff,x
ffa8  m0          sbc $ffffff,x
ffac  m0          sbc $ffffff,x
ffb0  m0          sbc $ffffff,x
ffb4  m0          sbc $ffffff,x
ffb8  m0          sbc $ffffff,x
ffbc  m0          sbc $ffffff,x
ffc0  m0          sbc $ffffff,x
ffc4  m0          sbc $ffffff,x
ffc8  m0          sbc $ffffff,x
ffcc  m0          sbc $ffffff,x
ffd0  m0          sbc $ffffff,x
ffd4  m0          sbc $ffffff,x
ffd8  m0          sbc $ffffff,x
ffdc  m0          sbc $ffffff,x
ffe0  m0          sbc $ffffff,x
ffe4  m0          sbc $ffffff,x
ffe8  m0          sbc $ffffff,x
ffec  m0          sbc $ffffff,x
fff0  m0          sbc $ffffff,x
fff4  m0          sbc $ffffff,x
fff8  m0          sbc $ffffff,x
fffc  m0          sbc $f4ffff,x
