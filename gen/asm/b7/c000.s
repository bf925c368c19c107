; Bank $B7, strip writers page 2: the flip paths of row writer a, column and
; row writers b with their update entry, column writer c and the head of row
; writer c.
.page b7:c000
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 495
.modes m0=495

; bg_write_row_a, the rest: its bit-14 path from the third word on and both
; bit-15 paths, each back to the fourth store at $B7:BFD0.
.routine bg_write_row_a_tail b7:c001 b7:c066 46 m0=46
.insn b7:c001 b7:c004 b7:c00c b7:c00f b7:c011 b7:c021 b7:c029 b7:c031 b7:c039 b7:c03c b7:c03e b7:c049
.insn b7:c051 b7:c059 b7:c061 b7:c064
.operand b7:c005 b7:c00d b7:c022 b7:c02a b7:c032 b7:c03a b7:c04a b7:c052 b7:c05a b7:c062
c001  m0       lda $0002,y
c004  m0       eor #imm
c007  m0       sta $04,x
c009  m0       lda $0000,y
c00c  m0       eor #imm
c00f  m0       bra $bfd0
c011  m0       bit #$4000
c014  m0       bne $c03e
c016  m0       asl a
c017  m0       asl a
c018  m0       asl a
c019  m0       asl a
c01a  m0       asl a
c01b  m0       adc $1e
c01d  m0       tay
c01e  m0       lda $0000,y
c021  m0       eor #imm
c024  m0       sta $00,x
c026  m0       lda $0002,y
c029  m0       eor #imm
c02c  m0       sta $02,x
c02e  m0       lda $0004,y
c031  m0       eor #imm
c034  m0       sta $04,x
c036  m0       lda $0006,y
c039  m0       eor #imm
c03c  m0       bra $bfd0
c03e  m0       asl a
c03f  m0       asl a
c040  m0       asl a
c041  m0       asl a
c042  m0       asl a
c043  m0       adc $1e
c045  m0       tay
c046  m0       lda $0006,y
c049  m0       eor #imm
c04c  m0       sta $00,x
c04e  m0       lda $0004,y
c051  m0       eor #imm
c054  m0       sta $02,x
c056  m0       lda $0002,y
c059  m0       eor #imm
c05c  m0       sta $04,x
c05e  m0       lda $0000,y
c061  m0       eor #imm
c064  m0       jmp $bfd0

; bg_write_column_b: five map words per map row.
.routine bg_write_column_b b7:c067 b7:c188 143 m0=143
.insn b7:c067 b7:c072 b7:c083 b7:c0cf b7:c0d8 b7:c0f2 b7:c0f7 b7:c105 b7:c107 b7:c108 b7:c10b b7:c133
.insn b7:c138 b7:c160 b7:c186
.operand b7:c0f8
c067  m0       lda $196d               ; camera_x
c06a  m0       and #imm
c06d  m0       cmp $197d               ; bg_column_done
c070  m0       bne $c073
c072  m0       rtl                     ; column already written and not yet sent
c073  m0       lda $1560               ; vram_queue_bytes
c076  m0       clc
c077  m0       adc #imm                ; the column's reservation, no budget test
c07a  m0       sta $1560
c07d  m0       lda $196d
c080  m0       ldx $1989               ; camera_dx: only its sign
c083  m0       bpl $c08c
c085  m0       lda $196d
c088  m0       sec
c089  m0       sbc #imm                ; left edge of a leftward scroll
c08c  m0       tay                     ; column x
c08d  m0       and #imm
c090  m0       lsr a
c091  m0       lsr a
c092  m0       lsr a
c093  m0       lsr a
c094  m0       clc
c095  m0       adc $8c                 ; bg_map_ptr
c097  m0       sta $1a
c099  m0       lda $1973               ; camera_y
c09c  m0       sec
c09d  m0       sbc #imm
c0a0  m0       and #imm
c0a3  m0       sta $1c
c0a5  m0       asl a
c0a6  m0       asl a
c0a7  m0       clc
c0a8  m0       adc $1c                 ; five times the row
c0aa  m0       clc
c0ab  m0       adc $1a
c0ad  m0       sta $1a                 ; map word of the column's first block
c0af  m0       tya
c0b0  m0       and #imm
c0b3  m0       lsr a
c0b4  m0       lsr a                   ; bit 1 leaves through the carry
c0b5  m0       adc $1967               ; bg_block_tiles_base
c0b8  m0       sta $1c                 ; tile column
c0ba  m0       tya
c0bb  m0       and #imm
c0be  m0       eor #imm
c0c1  m0       lsr a
c0c2  m0       lsr a
c0c3  m0       adc $1967
c0c6  m0       sta $1e                 ; mirrored tile column
c0c8  m0       lda $8e                 ; map bank, the exit bank above it
c0ca  m0       pha
c0cb  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
c0cc  m0       ldx #imm                ; staging start
c0cf  m0       lda ($1a)               ; map word
c0d1  m0       bmi $c133
c0d3  m0       bit #$4000
c0d6  m0       bne $c10b
c0d8  m0       asl a
c0d9  m0       asl a
c0da  m0       asl a
c0db  m0       asl a
c0dc  m0       asl a                   ; bit 11 is left in the carry
c0dd  m0       adc $1c
c0df  m0       tay
c0e0  m0       lda $0000,y
c0e3  m0       sta $00,x
c0e5  m0       lda $0008,y
c0e8  m0       sta $02,x
c0ea  m0       lda $0010,y
c0ed  m0       sta $04,x
c0ef  m0       lda $0018,y
c0f2  m0       sta $06,x
c0f4  m0       lda $1a
c0f6  m0       clc
c0f7  m0       adc #imm                ; map step to the next block
c0fa  m0       sta $1a
c0fc  m0       txa
c0fd  m0       clc
c0fe  m0       adc #imm                ; staging step
c101  m0       tax
c102  m0       cpx #imm                ; staging end
c105  m0       bne $c0cf
c107  m0       plb                     ; exit bank from DP $8F
c108  m0       jmp $b72f               ; bg_column_exit
c10b  m0       asl a
c10c  m0       asl a
c10d  m0       asl a
c10e  m0       asl a
c10f  m0       asl a
c110  m0       adc $1e
c112  m0       tay
c113  m0       lda $0000,y
c116  m0       eor #imm
c119  m0       sta $00,x
c11b  m0       lda $0008,y
c11e  m0       eor #imm
c121  m0       sta $02,x
c123  m0       lda $0010,y
c126  m0       eor #imm
c129  m0       sta $04,x
c12b  m0       lda $0018,y
c12e  m0       eor #imm
c131  m0       bra $c0f2
c133  m0       bit #$4000
c136  m0       bne $c160
c138  m0       asl a
c139  m0       asl a
c13a  m0       asl a
c13b  m0       asl a
c13c  m0       asl a
c13d  m0       adc $1c
c13f  m0       tay
c140  m0       lda $0018,y
c143  m0       eor #imm
c146  m0       sta $00,x
c148  m0       lda $0010,y
c14b  m0       eor #imm
c14e  m0       sta $02,x
c150  m0       lda $0008,y
c153  m0       eor #imm
c156  m0       sta $04,x
c158  m0       lda $0000,y
c15b  m0       eor #imm
c15e  m0       bra $c0f2
c160  m0       asl a
c161  m0       asl a
c162  m0       asl a
c163  m0       asl a
c164  m0       asl a
c165  m0       adc $1e
c167  m0       tay
c168  m0       lda $0018,y
c16b  m0       eor #imm
c16e  m0       sta $00,x
c170  m0       lda $0010,y
c173  m0       eor #imm
c176  m0       sta $02,x
c178  m0       lda $0008,y
c17b  m0       eor #imm
c17e  m0       sta $04,x
c180  m0       lda $0000,y
c183  m0       eor #imm
c186  m0       jmp $c0f2

; bg_write_row_b: five map words per map row, blocks of a row adjacent.
.routine bg_write_row_b b7:c189 b7:c2a2 137 m0=137
.insn b7:c189 b7:c1ed b7:c210 b7:c222 b7:c225 b7:c24d b7:c27a b7:c2a0
c189  m0       lda $1973               ; camera_y
c18c  m0       and #imm
c18f  m0       cmp $1981               ; bg_row_done
c192  m0       bne $c195
c194  m0       rtl                     ; row already written and not yet sent
c195  m0       lda $1560
c198  m0       clc
c199  m0       adc #imm
c19c  m0       sta $1560               ; vram_queue_bytes, no budget test
c19f  m0       lda $196d
c1a2  m0       sec
c1a3  m0       sbc #imm
c1a6  m0       and #imm
c1a9  m0       lsr a
c1aa  m0       lsr a
c1ab  m0       lsr a
c1ac  m0       lsr a
c1ad  m0       clc
c1ae  m0       adc $8c
c1b0  m0       sta $1a                 ; map column
c1b2  m0       lda $1973
c1b5  m0       sec
c1b6  m0       sbc #imm
c1b9  m0       ldx $1985               ; camera_dy: only its sign
c1bc  m0       bpl $c1c2
c1be  m0       sec
c1bf  m0       sbc #imm
c1c2  m0       tay                     ; row position
c1c3  m0       and #imm
c1c6  m0       sta $1c
c1c8  m0       asl a
c1c9  m0       asl a
c1ca  m0       clc
c1cb  m0       adc $1c                 ; five times the row
c1cd  m0       adc $1a
c1cf  m0       sta $1a
c1d1  m0       tya
c1d2  m0       and #imm
c1d5  m0       adc $1967               ; bg_block_tiles_base, with the carry of the map row
c1d8  m0       sta $1c
c1da  m0       tya
c1db  m0       and #imm
c1de  m0       eor #imm
c1e1  m0       adc $1967
c1e4  m0       sta $1e
c1e6  m0       lda $8e
c1e8  m0       pha
c1e9  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
c1ea  m0       ldx #imm
c1ed  m0       lda ($1a)
c1ef  m0       bmi $c24d
c1f1  m0       bit #$4000
c1f4  m0       bne $c225
c1f6  m0       asl a
c1f7  m0       asl a
c1f8  m0       asl a
c1f9  m0       asl a
c1fa  m0       asl a
c1fb  m0       adc $1c
c1fd  m0       tay
c1fe  m0       lda $0000,y
c201  m0       sta $00,x
c203  m0       lda $0002,y
c206  m0       sta $02,x
c208  m0       lda $0004,y
c20b  m0       sta $04,x
c20d  m0       lda $0006,y
c210  m0       sta $06,x
c212  m0       inc $1a
c214  m0       inc $1a                 ; next block down
c216  m0       txa
c217  m0       clc
c218  m0       adc #imm
c21b  m0       tax
c21c  m0       cpx #imm
c21f  m0       bne $c1ed
c221  m0       plb
c222  m0       jmp $baaf               ; bg_row_exit
c225  m0       asl a
c226  m0       asl a
c227  m0       asl a
c228  m0       asl a
c229  m0       asl a
c22a  m0       adc $1c
c22c  m0       tay
c22d  m0       lda $0006,y
c230  m0       eor #imm
c233  m0       sta $00,x
c235  m0       lda $0004,y
c238  m0       eor #imm
c23b  m0       sta $02,x
c23d  m0       lda $0002,y
c240  m0       eor #imm
c243  m0       sta $04,x
c245  m0       lda $0000,y
c248  m0       eor #imm
c24b  m0       bra $c210
c24d  m0       bit #$4000
c250  m0       bne $c27a
c252  m0       asl a
c253  m0       asl a
c254  m0       asl a
c255  m0       asl a
c256  m0       asl a
c257  m0       adc $1e
c259  m0       tay
c25a  m0       lda $0000,y
c25d  m0       eor #imm
c260  m0       sta $00,x
c262  m0       lda $0002,y
c265  m0       eor #imm
c268  m0       sta $02,x
c26a  m0       lda $0004,y
c26d  m0       eor #imm
c270  m0       sta $04,x
c272  m0       lda $0006,y
c275  m0       eor #imm
c278  m0       bra $c210
c27a  m0       asl a
c27b  m0       asl a
c27c  m0       asl a
c27d  m0       asl a
c27e  m0       asl a
c27f  m0       adc $1e
c281  m0       tay
c282  m0       lda $0006,y
c285  m0       eor #imm
c288  m0       sta $00,x
c28a  m0       lda $0004,y
c28d  m0       eor #imm
c290  m0       sta $02,x
c292  m0       lda $0002,y
c295  m0       eor #imm
c298  m0       sta $04,x
c29a  m0       lda $0000,y
c29d  m0       eor #imm
c2a0  m0       jmp $c210

; bg_update_strips_b.
.routine bg_update_strips_b b7:c2a3 b7:c2ad 3 m0=3
.insn b7:c2a3 b7:c2a6 b7:c2aa
c2a3  m0       stz $197b               ; bg_strip_select
c2a6  m0       jsl $b7c067
c2aa  m0       jml $b7c189

; bg_write_column_c: six map words per map row.
.routine bg_write_column_c b7:c2ae b7:c3cf 143 m0=143
.insn b7:c2ae b7:c2b9 b7:c2ca b7:c316 b7:c31f b7:c339 b7:c33e b7:c34c b7:c34e b7:c34f b7:c352 b7:c37a
.insn b7:c37f b7:c3a7 b7:c3cd
.operand b7:c33f
c2ae  m0       lda $196d               ; camera_x
c2b1  m0       and #imm
c2b4  m0       cmp $197d               ; bg_column_done
c2b7  m0       bne $c2ba
c2b9  m0       rtl                     ; column already written and not yet sent
c2ba  m0       lda $1560               ; vram_queue_bytes
c2bd  m0       clc
c2be  m0       adc #imm                ; the column's reservation, no budget test
c2c1  m0       sta $1560
c2c4  m0       lda $196d
c2c7  m0       ldx $1989               ; camera_dx: only its sign
c2ca  m0       bpl $c2d3
c2cc  m0       lda $196d
c2cf  m0       sec
c2d0  m0       sbc #imm                ; left edge of a leftward scroll
c2d3  m0       tay                     ; column x
c2d4  m0       and #imm
c2d7  m0       lsr a
c2d8  m0       lsr a
c2d9  m0       lsr a
c2da  m0       lsr a
c2db  m0       clc
c2dc  m0       adc $8c                 ; bg_map_ptr
c2de  m0       sta $1a
c2e0  m0       lda $1973               ; camera_y
c2e3  m0       sec
c2e4  m0       sbc #imm
c2e7  m0       and #imm
c2ea  m0       asl a
c2eb  m0       sta $1c
c2ed  m0       asl a
c2ee  m0       clc
c2ef  m0       adc $1c                 ; six times the row
c2f1  m0       clc
c2f2  m0       adc $1a
c2f4  m0       sta $1a                 ; map word of the column's first block
c2f6  m0       tya
c2f7  m0       and #imm
c2fa  m0       lsr a
c2fb  m0       lsr a                   ; bit 1 leaves through the carry
c2fc  m0       adc $1967               ; bg_block_tiles_base
c2ff  m0       sta $1c                 ; tile column
c301  m0       tya
c302  m0       and #imm
c305  m0       eor #imm
c308  m0       lsr a
c309  m0       lsr a
c30a  m0       adc $1967
c30d  m0       sta $1e                 ; mirrored tile column
c30f  m0       lda $8e                 ; map bank, the exit bank above it
c311  m0       pha
c312  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
c313  m0       ldx #imm                ; staging start
c316  m0       lda ($1a)               ; map word
c318  m0       bmi $c37a
c31a  m0       bit #$4000
c31d  m0       bne $c352
c31f  m0       asl a
c320  m0       asl a
c321  m0       asl a
c322  m0       asl a
c323  m0       asl a                   ; bit 11 is left in the carry
c324  m0       adc $1c
c326  m0       tay
c327  m0       lda $0000,y
c32a  m0       sta $00,x
c32c  m0       lda $0008,y
c32f  m0       sta $02,x
c331  m0       lda $0010,y
c334  m0       sta $04,x
c336  m0       lda $0018,y
c339  m0       sta $06,x
c33b  m0       lda $1a
c33d  m0       clc
c33e  m0       adc #imm                ; map step to the next block
c341  m0       sta $1a
c343  m0       txa
c344  m0       clc
c345  m0       adc #imm                ; staging step
c348  m0       tax
c349  m0       cpx #imm                ; staging end
c34c  m0       bne $c316
c34e  m0       plb                     ; exit bank from DP $8F
c34f  m0       jmp $b72f               ; bg_column_exit
c352  m0       asl a
c353  m0       asl a
c354  m0       asl a
c355  m0       asl a
c356  m0       asl a
c357  m0       adc $1e
c359  m0       tay
c35a  m0       lda $0000,y
c35d  m0       eor #imm
c360  m0       sta $00,x
c362  m0       lda $0008,y
c365  m0       eor #imm
c368  m0       sta $02,x
c36a  m0       lda $0010,y
c36d  m0       eor #imm
c370  m0       sta $04,x
c372  m0       lda $0018,y
c375  m0       eor #imm
c378  m0       bra $c339
c37a  m0       bit #$4000
c37d  m0       bne $c3a7
c37f  m0       asl a
c380  m0       asl a
c381  m0       asl a
c382  m0       asl a
c383  m0       asl a
c384  m0       adc $1c
c386  m0       tay
c387  m0       lda $0018,y
c38a  m0       eor #imm
c38d  m0       sta $00,x
c38f  m0       lda $0010,y
c392  m0       eor #imm
c395  m0       sta $02,x
c397  m0       lda $0008,y
c39a  m0       eor #imm
c39d  m0       sta $04,x
c39f  m0       lda $0000,y
c3a2  m0       eor #imm
c3a5  m0       bra $c339
c3a7  m0       asl a
c3a8  m0       asl a
c3a9  m0       asl a
c3aa  m0       asl a
c3ab  m0       asl a
c3ac  m0       adc $1e
c3ae  m0       tay
c3af  m0       lda $0018,y
c3b2  m0       eor #imm
c3b5  m0       sta $00,x
c3b7  m0       lda $0010,y
c3ba  m0       eor #imm
c3bd  m0       sta $02,x
c3bf  m0       lda $0008,y
c3c2  m0       eor #imm
c3c5  m0       sta $04,x
c3c7  m0       lda $0000,y
c3ca  m0       eor #imm
c3cd  m0       jmp $c339

; bg_write_row_c, up to the tile-row offsets; its block loop is in the next page.
.routine bg_write_row_c_head b7:c3d0 b7:c3ff 23 m0=23
.insn b7:c3d0 b7:c3fd
.operand b7:c3fe
c3d0  m0       lda $1973               ; camera_y
c3d3  m0       and #imm
c3d6  m0       cmp $1981               ; bg_row_done
c3d9  m0       bne $c3dc
c3db  m0       rtl                     ; row already written and not yet sent
c3dc  m0       lda $1560
c3df  m0       clc
c3e0  m0       adc #imm
c3e3  m0       sta $1560               ; vram_queue_bytes, no budget test
c3e6  m0       lda $196d
c3e9  m0       sec
c3ea  m0       sbc #imm
c3ed  m0       and #imm
c3f0  m0       lsr a
c3f1  m0       lsr a
c3f2  m0       lsr a
c3f3  m0       lsr a
c3f4  m0       clc
c3f5  m0       adc $8c
c3f7  m0       sta $1a                 ; map column
c3f9  m0       lda $1973
c3fc  m0       sec
c3fd  m0       sbc #imm
