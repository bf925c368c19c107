; Bank $B7, map probe page 2: the end of the box hit and the ground probe for
; row-ordered maps.
.page b7:c800
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 121
.modes m0=121

; The box hit, from the probe-Y test on: the box answer and the conversion.
.routine probe_box_hit_tail b7:c801 b7:c81a 14 m0=14
.insn b7:c801 b7:c811 b7:c814 b7:c81a
.operand b7:c812 b7:c815
c801  m0       tya                     ; probe Y
c802  m0       cmp $50,x
c804  m0       bcc $c80a
c806  m0       lda $52,x
c808  m0       sta $a4                 ; probe_aux_level := bottom edge
c80a  m0       stz $a0
c80c  m0       stz $a2
c80e  m0       lda $50,x               ; the top edge
c810  m0       sec
c811  m0       sbc #imm
c814  m0       eor #imm
c817  m0       inc a
c818  m0       ldx $6e
c81a  m0       rtl

; $C81B-$CB2A: not listed.

; probe_find_ground_rows: map rows of five words; up to two following cells
; when the point's cell answers negative, the preceding one on the stage-1
; value. Its stage-3 subtraction ends the page.
.routine probe_find_ground_rows_head b7:cb2b b7:cc01 107 m0=107
.insn b7:cb2b b7:cb2d b7:cb37 b7:cb3a b7:cb3e b7:cb45 b7:cb50 b7:cb5d b7:cb68 b7:cb77 b7:cb7b b7:cb83
.insn b7:cb88 b7:cb8b b7:cb92 b7:cb99 b7:cb9e b7:cba1 b7:cba9 b7:cbac b7:cbb0 b7:cbb3 b7:cbb8 b7:cbc1
.insn b7:cbcb b7:cbd0 b7:cbd5 b7:cbdc b7:cbe0 b7:cbe3 b7:cbe8 b7:cbf1 b7:cbf5 b7:cbfd b7:cbff
.operand b7:cb2e b7:cb38 b7:cb3b b7:cb3f b7:cb46 b7:cb51 b7:cb69 b7:cb78 b7:cb7c b7:cb84 b7:cb8c b7:cb93
.operand b7:cb9a b7:cba2 b7:cbad b7:cbb1 b7:cbb4 b7:cbb9 b7:cbc2 b7:cbcc b7:cbd1 b7:cbd6 b7:cbdd b7:cbe1
.operand b7:cbe4 b7:cbe9 b7:cbf2 b7:cbf6 b7:cc00
cb2b  m0       lda $1a
cb2d  m0       and #imm
cb30  m0       sta $9a                 ; probe_x_in_cell
cb32  m0       stz $a0
cb34  m0       lda $1c
cb36  m0       sec
cb37  m0       sbc #imm
cb3a  m0       eor #imm
cb3d  m0       inc a
cb3e  m0       and #imm
cb41  m0       sta $98                 ; probe_level
cb43  m0       lda $1a
cb45  m0       and #imm
cb48  m0       lsr a
cb49  m0       lsr a
cb4a  m0       lsr a
cb4b  m0       lsr a
cb4c  m0       sta $1a                 ; column term
cb4e  m0       lda $98
cb50  m0       eor #imm
cb53  m0       sta $1e                 ; row term
cb55  m0       asl a
cb56  m0       asl a
cb57  m0       clc
cb58  m0       adc $1e
cb5a  m0       adc $1a                 ; five times the row term plus the column term
cb5c  m0       tay
cb5d  m0       jsr $cf68               ; probe_read_cell
cb60  m0       pha
cb61  m0       lda $a0
cb63  m0       sta $a2                 ; probe_first_attr
cb65  m0       pla
cb66  m0       bmi $cb75
cb68  m0       cmp #imm
cb6b  m0       bne $cb70
cb6d  m0       jmp $cbfd
cb70  m0       tay
cb71  m0       ora $98
cb73  m0       bra $cba9
cb75  m0       tya
cb76  m0       clc
cb77  m0       adc #imm                ; the following cell
cb7a  m0       tay
cb7b  m0       lda #imm
cb7e  m0       sta $1c
cb80  m0       lda $98
cb82  m0       sec
cb83  m0       sbc #imm
cb86  m0       sta $98
cb88  m0       jsr $cf68
cb8b  m0       cmp #imm
cb8e  m0       bpl $cba6
cb90  m0       tya
cb91  m0       clc
cb92  m0       adc #imm
cb95  m0       tay
cb96  m0       lda $98
cb98  m0       sec
cb99  m0       sbc #imm
cb9c  m0       sta $98
cb9e  m0       jsr $cf68
cba1  m0       cmp #imm
cba4  m0       bmi $cbf5
cba6  m0       tay
cba7  m0       ora $98
cba9  m0       pha                     ; the finish
cbaa  m0       lda $a0
cbac  m0       and #imm
cbaf  m0       sec
cbb0  m0       sbc #imm
cbb3  m0       cmp #imm
cbb6  m0       bcs $cbbd
cbb8  m0       lda #imm
cbbb  m0       tsb $a0
cbbd  m0       lda $a0
cbbf  m0       sta $1a
cbc1  m0       and #imm
cbc4  m0       trb $a0
cbc6  m0       asl a
cbc7  m0       tax
cbc8  m0       lda $cfd0,x             ; cell_type_flag_table
cbcb  m0       and #imm
cbce  m0       bpl $cbd8
cbd0  m0       cpy #imm
cbd3  m0       beq $cbda
cbd5  m0       and #imm
cbd8  m0       tsb $a0
cbda  m0       lda $a2
cbdc  m0       and #imm
cbdf  m0       sec
cbe0  m0       sbc #imm
cbe3  m0       cmp #imm
cbe6  m0       bcs $cbed
cbe8  m0       lda #imm
cbeb  m0       tsb $a2
cbed  m0       pla
cbee  m0       ldx $6e
cbf0  m0       clc
cbf1  m0       adc #imm
cbf4  m0       rtl
cbf5  m0       lda #imm                ; nothing found
cbf8  m0       stz $a0
cbfa  m0       ldx $6e
cbfc  m0       rtl
cbfd  m0       tya                     ; the preceding cell
cbfe  m0       sec
cbff  m0       sbc #imm
