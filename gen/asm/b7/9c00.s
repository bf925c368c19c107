; Bank $B7, sprite slot writers page 2: the end of the draw-order sort and
; the decoder of tree-coded strings with its fixed-block entry.
.page b7:9c00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 102
.modes m0=87 m1=15

; spr_sort_draw_order, the rest of its backward pass.
.routine spr_sort_draw_order_tail b7:9c01 b7:9c0a 6 m0=6
.insn b7:9c01 b7:9c03 b7:9c04 b7:9c05 b7:9c08 b7:9c0a
.operand b7:9c06
9c01  m0       sty $02,x              ; the record moves one place to the back
9c03  m0       dex
9c04  m0       dex
9c05  m0       cpx #imm               ; backward end
9c08  m0       bne $9bf2
9c0a  m0       rtl

; str_append_fixed_block: the fixed block right after the last symbol written.
.routine str_append_fixed_block b7:9d2b b7:9d34 4 m0=4
.insn b7:9d2b b7:9d2d b7:9d30 b7:9d34
.operand b7:9d2e
9d2b  m0       inc $20
9d2d  m0       lda #imm               ; block number of the fixed block
9d30  m0       jsl $b79d35            ; str_decode_block, by a long call
9d34  m0       rtl

; str_decode_block: one block of symbols through the code tree of the option.
.routine str_decode_block b7:9d35 b7:9de5 92 m0=77 m1=15
.insn b7:9d35 b7:9d74 b7:9d7b b7:9d8e b7:9da4 b7:9da6 b7:9dc2 b7:9dc4 b7:9dcf b7:9dde b7:9de3 b7:9de5
.operand b7:9d44 b7:9d55 b7:9d79 b7:9d83 b7:9db1 b7:9db5 b7:9db9
.inmode m1 b7:9da6 b7:9dc2
9d35  m0       phb
9d36  m0       phk
9d37  m0       plb
9d38  m0       dec a
9d39  m0       asl a
9d3a  m0       asl a
9d3b  m0       sta $24                ; 4 x (block - 1)
9d3d  m0       ldx $06d6              ; option_setting
9d40  m0       lda $9df2,x            ; str_option_block_bases
9d43  m0       and #imm
9d46  m0       clc
9d47  m0       adc $24
9d49  m0       tax
9d4a  m0       lda $9df5,x            ; symbol count
9d4d  m0       sta $24
9d4f  m0       lda $9df7,x            ; stream offset
9d52  m0       sta $42
9d54  m0       lda #imm               ; stream bank in the low byte
9d57  m0       sta $44
9d59  m0       lda $06d6
9d5c  m0       asl a
9d5d  m0       tax
9d5e  m0       lda $9de6,x            ; str_option_tree_bases
9d61  m0       sta $46
9d63  m0       lda $42
9d65  m0       clc
9d66  m0       adc $9dec,x            ; str_option_stream_bases
9d69  m0       sta $42
9d6b  m0       stz $22                ; entry counter
9d6d  m0       ldx $46
9d6f  m0       lda $9ee5,x            ; the root
9d72  m0       sta $1a
9d74  m0       lda [$42]
9d76  m0       sta $1c
9d78  m0       ldy #imm               ; bits per word, less one
9d7b  m0       asl $1c
9d7d  m0       php
9d7e  m0       lda $1a
9d80  m0       bcs $9d85
9d82  m0       adc #imm               ; offset of the 0-child words
9d85  m0       clc
9d86  m0       adc $46
9d88  m0       tax
9d89  m0       lda $9ee7,x            ; the child for this bit
9d8c  m0       beq $9d9a
9d8e  m0       plp -> m0
9d8f  m0       sta $1a
9d91  m0       dey
9d92  m0       bpl $9d7b
9d94  m0       inc $42
9d96  m0       inc $42
9d98  m0       bra $9d74
9d9a  m0       lda $1a
9d9c  m0       clc
9d9d  m0       adc $46
9d9f  m0       dec a
9da0  m0       tax
9da1  m0       lda $9ee7,x            ; the node's symbol in the low byte
9da4  m0       sep #$20
9da6  m1       ldx $20
9da8  m1       sta $7ea9de,x          ; str_decode_buffer
9dac  m1       ldx $22
9dae  m1       bne $9db8
9db0  m1       cmp #imm               ; counter limit
9db2  m1       bcc $9db6
9db4  m1       lda #imm               ; default count
9db6  m1       sta $22
9db8  m1       cmp #imm               ; the counted symbol
9dba  m1       bne $9dcf
9dbc  m1       dec $22
9dbe  m1       bne $9dcf
9dc0  m1       ldx $1e
9dc2  m1       rep #$20
9dc4  m0       lda $20
9dc6  m0       inc a
9dc7  m0       sta $7ea7bc,x          ; str_entry_starts: the position after the closing symbol
9dcb  m0       inc $1e
9dcd  m0       inc $1e
9dcf  m0,m1    rep #$20
9dd1  m0       ldx $46
9dd3  m0       lda $9ee5,x
9dd6  m0       sta $1a                ; back to the root
9dd8  m0       dec $24
9dda  m0       beq $9de3
9ddc  m0       inc $20
9dde  m0       plp -> m0
9ddf  m0       ror $1c                ; the same bit again, from the root
9de1  m0       bra $9d7b
9de3  m0       plp -> m0
9de4  m0       plb
9de5  m0       rtl
.data b7:9de6 b7:9ee4 str_option_tables_and_block_table
.data b7:9ee5 b7:9ee8 str_code_tree_start
