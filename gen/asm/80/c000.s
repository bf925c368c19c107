; Bank $80, page $C000: CGRAM colour adjust and the palette-slot id table.
; Absolute operands go through the caller's data bank.
.page 80:c000
.total 88
.modes m0=32 m2=42 m3=14

; Rewrites colours Y .. end-1 in CGRAM, replacing one component of each with the
; result of one of four component routines chosen by $1C5F.
.routine kern_cgram_colour_adjust 80:c05a 80:c0a7 36 m0=15 m2=7 m3=14
c05a  m0          lda $1c5f
c05d  m0          and #imm
c060  m0          lsr a
c061  m0          tax
c062  m0          lda $80c0a8,x          ; component mask
c066  m0          sta $1e
c068  m0          eor #imm
c06b  m0          sta $20                ; the rest of the colour
c06d  m0          lda $1c5f
c070  m0          and #imm
c073  m0          asl a
c074  m0          tax                    ; routine index for the whole run
c075  m0          ldy #imm               ; first colour
c078  m0          sep #$30
c07a  m3          sty $2121
c07d  m3          lda $213b
c080  m3          xba
c081  m3          lda $213b
c084  m3          xba                    ; low byte first, high byte second
c085  m3          rep #$20
c087  m2          sta $1a
c089  m2          jsr ($c0b0,x)
c08c  m2          sta $1c
c08e  m2          lda $1a
c090  m2          and $20
c092  m2          ora $1c
c094  m2          sep #$20
c096  m3          sty $2121
c099  m3          sta $2122
c09c  m3          xba
c09d  m3          sta $2122
c0a0  m3          iny
c0a1  m3          cpy #imm               ; end, exclusive; a start equal to it does all 256
c0a3  m3          bne $c07a
c0a5  m3          rep #$30
c0a7  m0          rtl

.data 80:c0a8 80:c0af component_masks
; Test images point the routine table at the four routines below.
.data 80:c0b0 80:c0b7 component_routines
.fill 80:c0b0 80:c0b0 $b8
.fill 80:c0b1 80:c0b1 $c0
.fill 80:c0b2 80:c0b2 $c8
.fill 80:c0b3 80:c0b3 $c0
.fill 80:c0b4 80:c0b4 $d9
.fill 80:c0b5 80:c0b5 $c0
.fill 80:c0b6 80:c0b6 $eb
.fill 80:c0b7 80:c0b7 $c0

.routine component_reduce 80:c0b8 80:c0c7 10 m2=10
c0b8  m2          and $1e
c0ba  m2          sta $1c
c0bc  m2          lsr a
c0bd  m2          lsr a
c0be  m2          eor #imm
c0c1  m2          inc a
c0c2  m2          clc
c0c3  m2          adc $1c
c0c5  m2          and $1e
c0c7  m2          rts

.routine component_add_half 80:c0c8 80:c0d8 10 m2=10
c0c8  m2          and $1e
c0ca  m2          sta $1c
c0cc  m2          lsr a
c0cd  m2          clc
c0ce  m2          adc $1c
c0d0  m2          cmp $1e
c0d2  m2          bcc $c0d6
c0d4  m2          lda $1e                ; at or past the mask: saturate
c0d6  m2          and $1e
c0d8  m2          rts

.routine component_add_quarter 80:c0d9 80:c0ea 11 m2=11
c0d9  m2          and $1e
c0db  m2          sta $1c
c0dd  m2          lsr a
c0de  m2          lsr a
c0df  m2          clc
c0e0  m2          adc $1c
c0e2  m2          cmp $1e
c0e4  m2          bcc $c0e8
c0e6  m2          lda $1e
c0e8  m2          and $1e
c0ea  m2          rts

.routine component_halve 80:c0eb 80:c0f0 4 m2=4
c0eb  m2          and $1e
c0ed  m2          lsr a
c0ee  m2          and $1e
c0f0  m2          rts

.routine kern_palette_ids_fill 80:c0f1 80:c103 9 m0=9
c0f1  m0          ldx #imm
c0f4  m0          lda $073c,x
c0f7  m0          bne $c0ff              ; only empty entries are filled
c0f9  m0          lda #imm
c0fc  m0          sta $073c,x
c0ff  m0          dex
c100  m0          dex
c101  m0          bpl $c0f4
c103  m0          rtl

.routine kern_palette_ids_clear 80:c104 80:c113 8 m0=8
c104  m0          ldx #imm
c107  m0          lda $073c,x
c10a  m0          bpl $c10f              ; only entries with bit 15 set are cleared
c10c  m0          stz $073c,x
c10f  m0          dex
c110  m0          dex
c111  m0          bpl $c107
c113  m0          rtl
