; Bank $B6, second page: the reference-position reset, the script-step exit
; and the defeat sequence.
.page b6:8400

; obj_reset_position_refs
.routine obj_reset_position_refs b6:840e b6:8428 13 m0=13
840e  m0  ldx $70
8410  m0  lda $12,x              ; pos_x
8412  m0  sta $54,x              ; prev_x
8414  m0  sta $2c,x              ; field_2c
8416  m0  lda $16,x              ; pos_y
8418  m0  sta $56,x              ; prev_y
841a  m0  sta $32,x              ; field_32
841c  m0  lda $26,x              ; attr2
841e  m0  and #imm
8421  m0  ora #imm
8424  m0  sta $26,x
8426  m0  stz $58,x
8428  m0  rtl

; obj_exit_script_step
.routine obj_exit_script_step b6:85e6 b6:85ec 2 m0=2
85e6  m0  jsl $b9a006            ; script_step
85ea  m0  jml [$04f5]

; obj_defeat_from_subroutine: drops the caller's return, then the defeat sequence.
.routine obj_defeat_from_subroutine b6:878b b6:8799 5 m0=5
.insn b6:878e b6:8792 b6:8796
878b  m0  sty $38,x              ; state
878d  m0  ply                    ; the subroutine's return address
878e  m0  jsl $b68081            ; obj_defeat_sequence: obj_defeat_setup
8792  m0  jsl $b680a5            ; obj_defeat_launch
8796  m0  jml $b680c9            ; obj_exit_defeated
