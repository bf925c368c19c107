; Bank $B7, map probe page 4: the handler call of the probe step, the two
; cell-type tables and the first cell-type handlers.
.page b7:d000
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 34
.modes m0=34

.data b7:d000 b7:d077 cell_type_flag_table   ; from $B7:CFD0

; probe_call_handler: the handler returns to the probe step.
.routine probe_call_handler b7:d078 b7:d07a 1 m0=1
.insn b7:d078
d078  m0       jmp ($009e)             ; probe_call_handler: through probe_handler_ptr
.data b7:d07b b7:d122 cell_type_handler_table

; Cell-type handlers with native code; the others in this region run in the
; interpreter.
.routine cell_edge_diagonal b7:d123 b7:d150 21 m0=21
.insn b7:d123 b7:d128 b7:d12b b7:d132 b7:d13a b7:d13e b7:d145 b7:d148 b7:d14d b7:d150
.operand b7:d129 b7:d12c b7:d133 b7:d13b b7:d13f b7:d146 b7:d149 b7:d14e
d123  m0       sta $1e                 ; cell_edge_diagonal
d125  m0       lda $1c                 ; probe Y
d127  m0       dec a
d128  m0       and #imm
d12b  m0       eor #imm
d12e  m0       cmp $1e
d130  m0       bcs $d136
d132  m0       lda #imm
d135  m0       rts
d136  m0       lda $1e
d138  m0       ora $98                 ; probe_level
d13a  m0       eor #imm
d13d  m0       clc
d13e  m0       adc #imm
d141  m0       sta $a4                 ; probe_aux_level
d143  m0       lda $a0
d145  m0       and #imm
d148  m0       ora #imm
d14b  m0       sta $a6                 ; probe_aux_flags
d14d  m0       lda #imm
d150  m0       rts
.routine cell_set_attr_flags b7:d27d b7:d285 4 m0=4
.insn b7:d27d b7:d282 b7:d285
.operand b7:d27e b7:d283
d27d  m0       lda #imm                ; cell_set_attr_flags
d280  m0       tsb $a0
d282  m0       lda #imm
d285  m0       rts
.routine cell_level_constant_d2e2 b7:d2e2 b7:d2e5 2 m0=2
.insn b7:d2e2
.operand b7:d2e3
d2e2  m0       lda #imm                ; cell_level_constant
d2e5  m0       rts
.routine cell_level_constant_d2ea b7:d2ea b7:d2ed 2 m0=2
.insn b7:d2ea
.operand b7:d2eb
d2ea  m0       lda #imm                ; cell_level_constant
d2ed  m0       rts
.routine cell_level_constant_d2ee b7:d2ee b7:d2f1 2 m0=2
.insn b7:d2ee
.operand b7:d2ef
d2ee  m0       lda #imm                ; cell_level_constant
d2f1  m0       rts
.routine cell_level_constant_d2f6 b7:d2f6 b7:d2f9 2 m0=2
.insn b7:d2f6
.operand b7:d2f7
d2f6  m0       lda #imm                ; cell_level_constant
d2f9  m0       rts
