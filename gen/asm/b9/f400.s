; Bank $B9, motion library page 6: the end of the sine table, the velocity
; approach with its fraction routines, the surface drift, and the start of
; the placing service.
.page b9:f400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 368
.modes m0=368

.data b9:f400 b9:f477 motion_sine_table

; Velocity approach: a fixed fraction of the remaining difference per call,
; onto the target once the fraction rounds to zero.
.routine motion_approach_vel_y b9:f478 b9:f4af 28 m0=28
.routine motion_approach_vel_x b9:f4b0 b9:f4ef 32 m0=32
.operand b9:f486 b9:f48f b9:f4c2 b9:f4cb
.insn b9:f489 b9:f48c b9:f49a b9:f49d b9:f4a8 b9:f4c5 b9:f4c8 b9:f4d6 b9:f4d9 b9:f4e4
f478  m0          asl a
f479  m0          tax
f47a  m0          ldy $70
f47c  m0          lda $0034,y
f47f  m0          sec
f480  m0          sbc $002e,y            ; target - velocity
f483  m0          bpl $f49a
f485  m0          eor #imm
f488  m0          inc a
f489  m0          jsr ($f4f0,x)          ; motion_fraction_table
f48c  m0          beq $f4a8
f48e  m0          eor #imm
f491  m0          sec
f492  m0          adc $002e,y
f495  m0          sta $002e,y
f498  m0          tyx
f499  m0          rtl
f49a  m0          jsr ($f4f0,x)
f49d  m0          beq $f4a8
f49f  m0          clc
f4a0  m0          adc $002e,y
f4a3  m0          sta $002e,y
f4a6  m0          tyx
f4a7  m0          rtl
f4a8  m0          lda $0034,y            ; snap onto the target
f4ab  m0          sta $002e,y
f4ae  m0          tyx
f4af  m0          rtl
f4b0  m0          asl a                  ; motion_approach_vel_x: target = target_vel_x + drift_vel_x
f4b1  m0          tax
f4b2  m0          ldy $70
f4b4  m0          lda $0030,y
f4b7  m0          clc
f4b8  m0          adc $0036,y
f4bb  m0          sec
f4bc  m0          sbc $002a,y
f4bf  m0          bpl $f4d6
f4c1  m0          eor #imm
f4c4  m0          inc a
f4c5  m0          jsr ($f4f0,x)
f4c8  m0          beq $f4e4
f4ca  m0          eor #imm
f4cd  m0          sec
f4ce  m0          adc $002a,y
f4d1  m0          sta $002a,y
f4d4  m0          tyx
f4d5  m0          rtl
f4d6  m0          jsr ($f4f0,x)
f4d9  m0          beq $f4e4
f4db  m0          clc
f4dc  m0          adc $002a,y
f4df  m0          sta $002a,y
f4e2  m0          tyx
f4e3  m0          rtl
f4e4  m0          lda $0030,y
f4e7  m0          clc
f4e8  m0          adc $0036,y
f4eb  m0          sta $002a,y
f4ee  m0          tyx
f4ef  m0          rtl
.data b9:f4f0 b9:f523 motion_fraction_table

; Fraction routines: unsigned value times a constant, by shifts and adds.
.routine motion_fraction_routines b9:f524 b9:f611 184 m0=184
.data b9:f577 b9:f57a unreached
.operand b9:f59f b9:f60b
.insn b9:f531 b9:f53d b9:f54f b9:f55b b9:f566 b9:f57b b9:f584 b9:f588 b9:f592 b9:f595
.insn b9:f5a3 b9:f5ac b9:f5bb b9:f5bd b9:f5c7 b9:f5d0 b9:f5df b9:f5e7 b9:f5f6 b9:f604
f524  m0          lsr a                  ; motion_frac_5_128
f525  m0          lsr a
f526  m0          lsr a
f527  m0          lsr a
f528  m0          lsr a
f529  m0          sta $42
f52b  m0          lsr a
f52c  m0          lsr a
f52d  m0          clc
f52e  m0          adc $42
f530  m0          rts
f531  m0          lsr a                  ; motion_frac_3_64
f532  m0          lsr a
f533  m0          lsr a
f534  m0          lsr a
f535  m0          lsr a
f536  m0          sta $42
f538  m0          lsr a
f539  m0          clc
f53a  m0          adc $42
f53c  m0          rts
f53d  m0          lsr a                  ; motion_frac_7_128
f53e  m0          lsr a
f53f  m0          lsr a
f540  m0          lsr a
f541  m0          lsr a
f542  m0          sta $42
f544  m0          lsr a
f545  m0          sta $44
f547  m0          lsr a
f548  m0          clc
f549  m0          adc $42
f54b  m0          clc
f54c  m0          adc $44
f54e  m0          rts
f54f  m0          lsr a                  ; motion_frac_5_64
f550  m0          lsr a
f551  m0          lsr a
f552  m0          lsr a
f553  m0          sta $42
f555  m0          lsr a
f556  m0          lsr a
f557  m0          clc
f558  m0          adc $42
f55a  m0          rts
f55b  m0          lsr a                  ; motion_frac_3_32
f55c  m0          lsr a
f55d  m0          lsr a
f55e  m0          lsr a
f55f  m0          sta $42
f561  m0          lsr a
f562  m0          clc
f563  m0          adc $42
f565  m0          rts
f566  m0          lsr a                  ; motion_frac_7_64
f567  m0          lsr a
f568  m0          lsr a
f569  m0          lsr a
f56a  m0          sta $42
f56c  m0          lsr a
f56d  m0          sta $44
f56f  m0          lsr a
f570  m0          clc
f571  m0          adc $42
f573  m0          clc
f574  m0          adc $44
f576  m0          rts
f57b  m0          lsr a                  ; motion_frac_1_256
f57c  m0          lsr a
f57d  m0          lsr a
f57e  m0          lsr a
f57f  m0          lsr a
f580  m0          lsr a
f581  m0          lsr a
f582  m0          lsr a
f583  m0          rts
f584  m0          lsr a                  ; motion_frac_1_8
f585  m0          lsr a
f586  m0          lsr a
f587  m0          rts
f588  m0          lsr a                  ; motion_frac_3_16
f589  m0          lsr a
f58a  m0          lsr a
f58b  m0          sta $42
f58d  m0          lsr a
f58e  m0          clc
f58f  m0          adc $42
f591  m0          rts
f592  m0          lsr a                  ; motion_frac_1_4
f593  m0          lsr a
f594  m0          rts
f595  m0          lsr a                  ; motion_frac_sub_2_4
f596  m0          lsr a
f597  m0          sta $42
f599  m0          lsr a
f59a  m0          lsr a
f59b  m0          sec
f59c  m0          sbc $42
f59e  m0          eor #imm
f5a1  m0          inc a
f5a2  m0          rts
f5a3  m0          lsr a                  ; motion_frac_3_8
f5a4  m0          lsr a
f5a5  m0          sta $42
f5a7  m0          lsr a
f5a8  m0          clc
f5a9  m0          adc $42
f5ab  m0          rts
f5ac  m0          lsr a                  ; motion_frac_7_16
f5ad  m0          lsr a
f5ae  m0          sta $42
f5b0  m0          lsr a
f5b1  m0          sta $44
f5b3  m0          lsr a
f5b4  m0          clc
f5b5  m0          adc $44
f5b7  m0          clc
f5b8  m0          adc $42
f5ba  m0          rts
f5bb  m0          lsr a                  ; motion_frac_1_2
f5bc  m0          rts
f5bd  m0          lsr a                  ; motion_frac_9_16
f5be  m0          sta $42
f5c0  m0          lsr a
f5c1  m0          lsr a
f5c2  m0          lsr a
f5c3  m0          clc
f5c4  m0          adc $42
f5c6  m0          rts
f5c7  m0          lsr a                  ; motion_frac_5_8
f5c8  m0          sta $42
f5ca  m0          lsr a
f5cb  m0          lsr a
f5cc  m0          clc
f5cd  m0          adc $42
f5cf  m0          rts
f5d0  m0          lsr a                  ; motion_frac_11_16
f5d1  m0          sta $42
f5d3  m0          lsr a
f5d4  m0          lsr a
f5d5  m0          sta $44
f5d7  m0          lsr a
f5d8  m0          clc
f5d9  m0          adc $42
f5db  m0          clc
f5dc  m0          adc $44
f5de  m0          rts
f5df  m0          lsr a                  ; motion_frac_3_4
f5e0  m0          sta $42
f5e2  m0          lsr a
f5e3  m0          clc
f5e4  m0          adc $42
f5e6  m0          rts
f5e7  m0          lsr a                  ; motion_frac_13_16
f5e8  m0          sta $42
f5ea  m0          lsr a
f5eb  m0          sta $44
f5ed  m0          lsr a
f5ee  m0          lsr a
f5ef  m0          clc
f5f0  m0          adc $44
f5f2  m0          clc
f5f3  m0          adc $42
f5f5  m0          rts
f5f6  m0          lsr a                  ; motion_frac_7_8
f5f7  m0          sta $42
f5f9  m0          lsr a
f5fa  m0          sta $44
f5fc  m0          lsr a
f5fd  m0          clc
f5fe  m0          adc $44
f600  m0          clc
f601  m0          adc $42
f603  m0          rts
f604  m0          sta $42                ; motion_frac_sub_0_4
f606  m0          lsr a
f607  m0          lsr a
f608  m0          lsr a
f609  m0          lsr a
f60a  m0          eor #imm
f60d  m0          inc a
f60e  m0          clc
f60f  m0          adc $42
f611  m0          rts

; Surface drift: the area branch lies in front of the first entry.
.routine motion_surface_drift_area b9:f612 b9:f62d 13 m0=13
.operand b9:f617 b9:f61a b9:f621
f612  m0          ldx $70
f614  m0          lda $28,x
f616  m0          and #imm
f619  m0          cmp #imm
f61c  m0          bne $f62b
f61e  m0          lda $16,x
f620  m0          cmp #imm
f623  m0          bcc $f62b
f625  m0          lda $0507              ; area_drift_vel_x
f628  m0          sta $36,x
f62a  m0          rtl
f62b  m0          stz $36,x
f62d  m0          rtl
; 70 instructions of the routine and two entries decoded inside operands.
.routine motion_surface_drift b9:f62e b9:f6c0 72 m0=72
.routine motion_drift_limit_vel b9:f6c1 b9:f6d9 12 m0=12
.operand b9:f632 b9:f63a b9:f648 b9:f64d b9:f652 b9:f657 b9:f662 b9:f667 b9:f66c b9:f673
.operand b9:f67c b9:f67f b9:f686 b9:f6a2 b9:f6a9
.insn b9:f63c b9:f65e b9:f662 b9:f6a5 b9:f6a8 b9:f6b7 b9:f6ba b9:f6bb
f62e  m0          lda $0775              ; area_flags
f631  m0          and #imm
f634  m0          bne $f656
f636  m0          lda $0777              ; area_flags_2
f639  m0          and #imm
f63c  m0          beq $f65e
f63e  m0          ldx $70
f640  m0          lda $1a,x
f642  m0          bne $f65b
f644  m0          lda $05b9
f647  m0          cmp #imm
f64a  m0          beq $f651
f64c  m0          lda #imm
f64f  m0          bra $f66e
f651  m0          lda #imm
f654  m0          bra $f66e
f656  m0          lda #imm
f659  m0          bra $f66e
f65b  m0          stz $36,x
f65d  m0          rtl
f65e  m0          lda $0775              ; motion_surface_drift_default
f661  m0          and #imm
f662  m0          brk                    ; decoded from the operand above; reached by nothing
f664  m0          beq $f66b
f666  m0          lda #imm
f669  m0          bra $f66e
f66b  m0          lda #imm
f66e  m0          sta $1c                ; row-set base
f670  m0          lda $c0                ; area_index
f672  m0          cmp #imm
f675  m0          beq $f612
f677  m0          ldx $70
f679  m0          lda $28,x
f67b  m0          and #imm
f67e  m0          cmp #imm
f681  m0          bne $f6be              ; choice: this exit has its own STZ and RTL behind the table path
f683  m0          lda $1c,x
f685  m0          and #imm
f688  m0          sta $1a                ; row number n
f68a  m0          asl a
f68b  m0          adc $1a
f68d  m0          asl a
f68e  m0          adc $1c                ; no CLC: the shifted-out bits come in
f690  m0          tay
f691  m0          phb
f692  m0          phk
f693  m0          plb
f694  m0          lda $1c,x
f696  m0          bmi $f6b0
f698  m0          tdc                    ; zero from the direct-page register
f699  m0          sec
f69a  m0          sbc $0000,y
f69d  m0          sta $36,x
f69f  m0          lda $2a,x
f6a1  m0          eor #imm
f6a4  m0          inc a
f6a5  m0          jsr $f6c1
f6a8  m0          eor #imm
f6ab  m0          inc a
f6ac  m0          sta $2a,x
f6ae  m0          plb
f6af  m0          rtl
f6b0  m0          lda $0000,y
f6b3  m0          sta $36,x
f6b5  m0          lda $2a,x
f6b7  m0          jsr $f6c1
f6ba  m0          sta $2a,x
f6bb  m0          rol a                  ; decoded from the operand of the store above; reached by nothing
f6bc  m0          plb
f6bd  m0          rtl
f6be  m0          stz $36,x
f6c0  m0          rtl
f6c1  m0          sta $1a                ; motion_drift_limit_vel
f6c3  m0          lda $0002,y            ; lower limit
f6c6  m0          beq $f6cc
f6c8  m0          cmp $1a
f6ca  m0          bpl $f6d9
f6cc  m0          lda $0004,y            ; upper limit
f6cf  m0          beq $f6d7
f6d1  m0          cmp $1a
f6d3  m0          bpl $f6d7
f6d5  m0          bcc $f6d9
f6d7  m0          lda $1a
f6d9  m0          rts

; Placing an object near the lead: first part.
.routine motion_place_near_lead_head b9:f7ca b9:f800 27 m0=27
.operand b9:f7d4
.insn b9:f7ef b9:f7f7 b9:f7fa b9:f7ff
f7ca  m0          nop
f7cb  m0          nop
f7cc  m0          nop
f7cd  m0          nop
f7ce  m0          stx $e0                ; the record to place
f7d0  m0          ldy $04f9              ; choice: the lead kept in Y for its position words
f7d3  m0          lda #imm               ; left bound B
f7d6  m0          cmp $12,x
f7d8  m0          bcs $f7e3
f7da  m0          adc $04bc              ; camera_limit_x, carry clear
f7dd  m0          cmp $12,x
f7df  m0          bcc $f7e3
f7e1  m0          lda $12,x
f7e3  m0          sta $88                ; target X
f7e5  m0          lda $16,x
f7e7  m0          cmp $0016,y
f7ea  m0          bcc $f7ef
f7ec  m0          lda $0016,y
f7ef  m0          sta $8a                ; target Y
f7f1  m0          stz $a4
f7f3  m0          ldy $8a
f7f5  m0          lda $88
f7f7  m0          jsr $f8e9              ; motion_probe_point
f7fa  m0          bcc $f82d
f7fc  m0          tay
f7fd  m0          lda $a4
f7ff  m0          bne $f82b              ; its target is on the next page
