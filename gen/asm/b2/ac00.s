; Bank $B2, page $AC00: no routine of the game, only ROM data that is run as
; code along two streams, from $AC04 (ending in a BRK) and from $AD05 (a JSR
; into work RAM, which returns onto a BRK). The instructions before the BRKs
; and the JSR are whatever the data bytes decode to; they are left to the
; interpreter, which reads them from the image.
.page b2:ac00
.total 17
.modes m0=17

; First stream: ten entries in $AC04-$AC19 (their addresses between are not
; known), then the BRK at $AC1A.
.routine stray_ac04 b2:ac04 b2:ac1b 11 m0=11
.insn b2:ac04 b2:ac1a
.unknown 10 m0 ac04 ac19
ac04  m0          ???                    ; not determinable: data bytes decoded as code (combinations of memory into A, a compare, a read-modify-write and a push of A)
ac1a  m0          brk                    ; return address $AC1C

; Second stream: two entries that build A in $AD05-$AD0A, the push of A, the
; JSR into work RAM, the BRK on its high operand byte and the BRK its return
; lands on.
.routine stray_ad05 b2:ad05 b2:ad10 6 m0=6
.insn b2:ad05 b2:ad0b b2:ad0c b2:ad0e b2:ad0f
.unknown 2 m0 ad05 ad0a
ad05  m0          ???                    ; not determinable: data bytes decoded as code (memory into A)
ad0b  m0          pha                    ; the push of A, the byte before the JSR
ad0c  m0          jsr $00b9              ; work RAM, run in the interpreter
ad0e  m0          brk #$00               ; the JSR's high operand byte; return address $AD10
ad0f  m0          brk                    ; where the work-RAM code returns; return address $AD11
