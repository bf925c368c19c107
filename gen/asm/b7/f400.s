; Bank $B7, the end of the whole-screen fill: the column writers' call stubs
; and the column upload of each pass.
.page b7:f400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 22
.modes m0=22

; bg_fill_write_column, the return of its default call and the call stubs of
; column writers a, d, f and c.
.routine bg_fill_write_column_tail b7:f400 b7:f414 9 m0=9
.insn b7:f400 b7:f401 b7:f406 b7:f40b b7:f410
f400  m0       rts
f401  m0       jsl $b7be37             ; bg_write_column_a
f405  m0       rts
f406  m0       jsl $b7c4f5             ; bg_write_column_d
f40a  m0       rts
f40b  m0       jsl $b7bbf2             ; bg_write_column_f
f40f  m0       rts
f410  m0       jsl $b7c2ae             ; bg_write_column_c
f414  m0       rts

; bg_fill_upload_column: the optional second-layer and table uploads, then
; bg_upload_column, which marks the column done.
.routine bg_fill_upload_column b7:f415 b7:f43b 13 m0=13
.insn b7:f415 b7:f418 b7:f424 b7:f433 b7:f43b
.operand b7:f419 b7:f425
f415  m0       lda $0775               ; bg_fill_upload_column
f418  m0       and #imm
f41b  m0       beq $f421
f41d  m0       jsl $b7b8d1             ; bg_upload_column_layer2
f421  m0       lda $0775
f424  m0       and #imm
f427  m0       beq $f437
f429  m0       ldx $0793
f42c  m0       lda $b3869b,x
f430  m0       sta $15e4               ; the column table in bank $B3
f433  m0       jsl $b38609             ; bg_upload_column_table
f437  m0       jsl $b7b86d             ; bg_upload_column
f43b  m0       rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:f433 jsl
