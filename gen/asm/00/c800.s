; NMI entry and the spare interrupt handler, in the bank the vectors point at.
.page 00:c800
.total 12
.modes m0=3 m1=3 m2=3 m3=3
.routine kern_nmi_entry 00:ca45 00:ca48 4 m0=1 m1=1 m2=1 m3=1
.routine kern_irq_stub 00:ca6e 00:ca6f 8 m0=2 m1=2 m2=2 m3=2
.insn 00:ca45 00:ca6e 00:ca6f 80:ca49

; The NMI can interrupt any register width, so the entry exists in all four.
ca45  m0,m1,m2,m3 jml $80ca49

; RTI pulls P again, so the SEI has no lasting effect.
ca6e  m0,m1,m2,m3 sei
ca6f  m0,m1,m2,m3 rti
