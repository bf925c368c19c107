; NMI prologue: saves D, A, X and Y with 16-bit registers, acknowledges the NMI,
; counts it and jumps through the continuation word at $4A.
.page 80:c800
.total 20
.modes m0=13 m1=5 m2=1 m3=1
.routine kern_nmi_prologue 80:ca49 80:ca6d 20 m0=13 m1=5 m2=1 m3=1
.insn 80:ca49 80:ca4b
.inmode m1 80:ca56 80:ca60

; The REP is reached in whatever mode the NMI interrupted; everything after it
; runs in mode 0 (and mode 1 for the RDNMI / INIDISP block).
ca49  m0,m1,m2,m3 rep #$30
ca4b  m0          phd
ca4c  m0          pha
ca4d  m0          phx
ca4e  m0          phy
ca4f  m0          lda #$0000             ; direct page of the frame code (test value 0)
ca52  m0          tcd
ca53  m0          cld
ca54  m0          sep #$20
ca56  m1          lda $004210            ; RDNMI: acknowledge, value dropped
ca5a  m1          lda #$8f
ca5c  m1          sta $002100            ; INIDISP
ca60  m1          rep #$20
ca62  m0          lda $00005a            ; nmi_count + 1
ca66  m0          inc a
ca67  m0          sta $00005a
ca6b  m0          jmp ($004a)            ; nmi_continuation, program bank stays $80
