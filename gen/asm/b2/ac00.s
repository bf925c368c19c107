; Bank $B2, page $AC00: no routine of the game, only ROM data that is run as
; code along two streams, from $AC04 (ending in a BRK) and from $AD05 (a JSR
; into work RAM, which returns onto a BRK). The instructions before the BRKs
; and the JSR are whatever the data bytes decode to; they are left to the
; interpreter, which reads them from the image.
.page b2:ac00
.total 17
.modes m0=17

; First stream: ten entries, then the BRK at $AC1A.
; choice: the entry addresses between $AC04 and $AC1A (ten heads in 22 bytes, the
; last a one-byte push of A)
.routine stray_ac04 b2:ac04 b2:ac1b 11 m0=11
.insn b2:ac04 b2:ac1a
ac04  m0          ???                    ; not determinable: data bytes decoded as code (a combination of memory into A)
ac06  m0          ???                    ; not determinable: data bytes decoded as code
ac08  m0          ???                    ; not determinable: data bytes decoded as code
ac0b  m0          ???                    ; not determinable: data bytes decoded as code
ac0d  m0          ???                    ; not determinable: data bytes decoded as code
ac0f  m0          ???                    ; not determinable: data bytes decoded as code
ac12  m0          ???                    ; not determinable: data bytes decoded as code
ac14  m0          ???                    ; not determinable: data bytes decoded as code
ac16  m0          ???                    ; not determinable: data bytes decoded as code
ac19  m0          ???                    ; not determinable: data bytes decoded as code (the push of A)
ac1a  m0          brk                    ; return address $AC1C

; Second stream: three entries that build A and push it, the JSR into work
; RAM, the BRK on its high operand byte and the BRK its return lands on.
; choice: the heads at $AD08 and $AD0B (two three-byte operations, then a
; one-byte push of A)
.routine stray_ad05 b2:ad05 b2:ad10 6 m0=6
.insn b2:ad05 b2:ad0c b2:ad0e b2:ad0f
ad05  m0          ???                    ; not determinable: data bytes decoded as code (memory into A)
ad08  m0          ???                    ; not determinable: data bytes decoded as code
ad0b  m0          ???                    ; not determinable: data bytes decoded as code (the push of A)
ad0c  m0          jsr $00b9              ; work RAM, run in the interpreter
ad0e  m0          brk #$00               ; the JSR's high operand byte; return address $AD10
ad0f  m0          brk                    ; where the work-RAM code returns; return address $AD11
