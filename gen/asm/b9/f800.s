; Bank $B9, motion library page 7: the rest of the placing service (target
; row, the two walks from the lead toward the target) and its map probe.
.page b9:f800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 125
.modes m0=125

.routine motion_place_near_lead_tail b9:f801 b9:f8e8 109 m0=109
.operand b9:f80b b9:f812 b9:f816 b9:f838 b9:f83d b9:f86a b9:f88a b9:f88f b9:f8b8 b9:f8d4 b9:f8d9 b9:f8de
.insn b9:f81b b9:f81d b9:f82b b9:f82d b9:f85d b9:f860 b9:f8ad b9:f8b0
f801  m0          tya                    ; the surface Y
f802  m0          ldy $04f9
f805  m0          sbc $0016,y            ; minus the lead's Y, with the carry the probe set
f808  m0          bpl $f82d
f80a  m0          cmp #imm
f80d  m0          bcs $f82d
f80f  m0          lda $8a                ; lower the probe row
f811  m0          and #imm
f814  m0          clc
f815  m0          adc #imm
f818  m0          cmp $0016,y
f81b  m0          bcc $f7ef
f81d  m0          beq $f7ef
f81f  m0          ldx $e0                ; the row passed the lead: back to the first target row
f821  m0          lda $16,x
f823  m0          cmp $0016,y
f826  m0          bcc $f82b
f828  m0          lda $0016,y
f82b  m0          sta $8a
f82d  m0          ldy $04f9              ; first phase: walk from the lead's X toward the target
f830  m0          lda $0012,y
f833  m0          sta $d0
f835  m0          cmp $88
f837  m0          lda #imm
f83a  m0          bcs $f83f
f83c  m0          lda #imm
f83f  m0          sta $d4                ; step
f841  m0          stz $d2                ; rise count
f843  m0          lda $d4
f845  m0          beq $f870
f847  m0          clc
f848  m0          adc $d0
f84a  m0          sta $d0
f84c  m0          cmp $88
f84e  m0          ror a                  ; passing test
f84f  m0          eor $d4
f851  m0          bpl $f859
f853  m0          lda $88                ; passed: the target column is the last probe
f855  m0          sta $d0
f857  m0          stz $d4
f859  m0          ldy $8a
f85b  m0          lda $d0
f85d  m0          jsr $f8e9              ; motion_probe_point
f860  m0          bcc $f843
.fill b9:f862 b9:f862 $38
f862  m0          ???                    ; not determinable: an instruction the steps do not give (the probe returns with the carry set on this path); the test image holds SEC here
f863  m0          sbc $8a
f865  m0          bpl $f843
f867  m0          inc $d2
f869  m0          cmp #imm
f86c  m0          bcs $f843              ; a small rise is counted, not blocking
f86e  m0          bra $f87f
f870  m0          lda $d2                ; end of the first phase
f872  m0          bne $f87f
f874  m0          ldx $e0
f876  m0          lda $88
f878  m0          sta $12,x
f87a  m0          lda $8a
f87c  m0          sta $16,x
f87e  m0          rtl
f87f  m0          ldy $04f9              ; second phase: walk back toward the lead
f882  m0          lda $0012,y
f885  m0          sta $88
f887  m0          cmp $d0
f889  m0          lda #imm
f88c  m0          bcs $f891
f88e  m0          lda #imm
f891  m0          sta $d4
f893  m0          lda $d4
f895  m0          beq $f8e0
f897  m0          clc
f898  m0          adc $d0
f89a  m0          sta $d0
f89c  m0          cmp $88
f89e  m0          ror a
f89f  m0          eor $d4
f8a1  m0          bpl $f8a9
f8a3  m0          lda $88
f8a5  m0          sta $d0
f8a7  m0          stz $d4
f8a9  m0          ldy $8a
f8ab  m0          lda $d0
f8ad  m0          jsr $f8e9
f8b0  m0          bcc $f8dd
.fill b9:f8b2 b9:f8b2 $38
f8b2  m0          ???                    ; not determinable: an instruction the steps do not give (the probe returns with the carry set on this path); the test image holds SEC here
f8b3  m0          sbc $8a
f8b5  m0          bpl $f8d0
f8b7  m0          cmp #imm
f8ba  m0          bcs $f8d0
f8bc  m0          lda $d4                ; still blocked
f8be  m0          bne $f893
f8c0  m0          ldx $e0                ; blocked at the lead's X: the lead's position
f8c2  m0          ldy $04f9
f8c5  m0          lda $0012,y
f8c8  m0          sta $12,x
f8ca  m0          lda $0016,y
f8cd  m0          sta $16,x
f8cf  m0          rtl
f8d0  m0          ldx $e0                ; a free column
.fill b9:f8d2 b9:f8d2 $a8
f8d2  m0          ???                    ; not determinable: a one-byte instruction the steps do not give, before the first compare; the test image holds TAY here
f8d3  m0          cmp #imm
f8d6  m0          bcc $f8e0
f8d8  m0          cmp #imm
f8db  m0          bcs $f8e0
f8dd  m0          lda #imm               ; carry clear from the failed test
f8e0  m0          adc $8a                ; A + target Y + carry
f8e2  m0          sta $16,x
f8e4  m0          lda $d0
f8e6  m0          sta $12,x
f8e8  m0          rtl

.routine motion_probe_point b9:f8e9 b9:f906 16 m0=16
.operand b9:f8f0 b9:f8f6 b9:f901
.insn b9:f8eb b9:f8ef
f8e9  m0          sty $1c                ; probe Y
f8eb  m0          jsl $b9f169            ; motion_probe_map_at_x
f8ef  m0          eor #imm
f8f2  m0          bpl $f905              ; no surface
f8f4  m0          tay
f8f5  m0          lda #imm
f8f8  m0          and $a0
f8fa  m0          and $a2
f8fc  m0          bne $f905              ; not usable
f8fe  m0          tya
f8ff  m0          clc
f900  m0          adc #imm
f903  m0          sec
f904  m0          rts
f905  m0          clc
f906  m0          rts
