; Bank $B7, column strips of family e: the column writer, the common column
; store that every family's column writer ends in, and the second-layer
; column writer (whose flip paths continue in the next page).
.page b7:b400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 243
.modes m0=243

; bg_write_column_e: builds the leading-edge column in the staging area.
.routine bg_write_column_e b7:b618 b7:b72e 136 m0=136
.insn b7:b618 b7:b623 b7:b624 b7:b63d b7:b679 b7:b682 b7:b69c b7:b6ad b7:b6ae b7:b6b1 b7:b6d9 b7:b6de b7:b706
.operand b7:b61c b7:b629 b7:b63b b7:b63f b7:b64b b7:b64e b7:b65b b7:b666 b7:b669 b7:b677
.operand b7:b6a5 b7:b6a9 b7:b6bd b7:b6c5 b7:b6cd b7:b6d5 b7:b6ea b7:b6f2 b7:b6fa b7:b702
.operand b7:b712 b7:b71a b7:b722 b7:b72a
b618  m0       lda $196d              ; camera_x, whole pixels
b61b  m0       and #imm
b61e  m0       cmp $197d              ; bg_column_done
b621  m0       bne $b624
b623  m0       rtl                    ; column already sent
b624  m0       lda $1560              ; vram_queue_bytes
b627  m0       clc
b628  m0       adc #imm               ; the column's byte count, no budget test
b62b  m0       sta $1560
b62e  m0       lda $196d
b631  m0       ldx $1989              ; camera_dx: only its sign
b634  m0       bpl $b63d
b636  m0       lda $196d
b639  m0       sec
b63a  m0       sbc #imm               ; left margin of a leftward scroll
b63d  m0       tay                    ; strip position P
b63e  m0       and #imm
b641  m0       clc
b642  m0       adc $8c                ; bg_map_ptr
b644  m0       sta $1a
b646  m0       lda $1973              ; camera_y
b649  m0       sec
b64a  m0       sbc #imm
b64d  m0       and #imm
b650  m0       lsr a
b651  m0       lsr a
b652  m0       lsr a
b653  m0       lsr a
b654  m0       clc
b655  m0       adc $1a
b657  m0       sta $1a                ; first map word of the strip
b659  m0       tya
b65a  m0       and #imm
b65d  m0       lsr a
b65e  m0       lsr a                  ; bit 1 leaves through the carry
b65f  m0       adc $1967              ; bg_block_base
b662  m0       sta $1c                ; tile column
b664  m0       tya
b665  m0       and #imm
b668  m0       eor #imm
b66b  m0       lsr a
b66c  m0       lsr a
b66d  m0       adc $1967
b670  m0       sta $1e                ; mirrored tile column
b672  m0       lda $8e                ; map bank, then the exit bank above it
b674  m0       pha
b675  m0       plb                    ; choice: the word at DP $8E pushed by LDA dp, PHA (three bytes up to the LDX)
b676  m0       ldx #imm               ; staging start
b679  m0       lda ($1a)              ; map word
b67b  m0       bmi $b6d9
b67d  m0       bit #$4000
b680  m0       bne $b6b1
b682  m0       asl a
b683  m0       asl a
b684  m0       asl a
b685  m0       asl a
b686  m0       asl a                  ; bit 11 is left in the carry
b687  m0       adc $1c
b689  m0       tay
b68a  m0       lda $0000,y
b68d  m0       sta $00,x
b68f  m0       lda $0008,y
b692  m0       sta $02,x
b694  m0       lda $0010,y
b697  m0       sta $04,x
b699  m0       lda $0018,y
b69c  m0       sta $06,x
b69e  m0       inc $1a
b6a0  m0       inc $1a
b6a2  m0       txa
b6a3  m0       clc
b6a4  m0       adc #imm               ; staging step
b6a7  m0       tax
b6a8  m0       cpx #imm               ; staging end
b6ab  m0       bne $b679
b6ad  m0       plb                    ; exit bank from DP $8F
b6ae  m0       jmp $b72f              ; bg_store_column
b6b1  m0       asl a
b6b2  m0       asl a
b6b3  m0       asl a
b6b4  m0       asl a
b6b5  m0       asl a
b6b6  m0       adc $1e
b6b8  m0       tay
b6b9  m0       lda $0000,y
b6bc  m0       eor #imm
b6bf  m0       sta $00,x
b6c1  m0       lda $0008,y
b6c4  m0       eor #imm
b6c7  m0       sta $02,x
b6c9  m0       lda $0010,y
b6cc  m0       eor #imm
b6cf  m0       sta $04,x
b6d1  m0       lda $0018,y
b6d4  m0       eor #imm
b6d7  m0       bra $b69c
b6d9  m0       bit #$4000
b6dc  m0       bne $b706
b6de  m0       asl a
b6df  m0       asl a
b6e0  m0       asl a
b6e1  m0       asl a
b6e2  m0       asl a
b6e3  m0       adc $1c
b6e5  m0       tay
b6e6  m0       lda $0018,y
b6e9  m0       eor #imm
b6ec  m0       sta $00,x
b6ee  m0       lda $0010,y
b6f1  m0       eor #imm
b6f4  m0       sta $02,x
b6f6  m0       lda $0008,y
b6f9  m0       eor #imm
b6fc  m0       sta $04,x
b6fe  m0       lda $0000,y
b701  m0       eor #imm
b704  m0       bra $b69c
b706  m0       asl a
b707  m0       asl a
b708  m0       asl a
b709  m0       asl a
b70a  m0       asl a
b70b  m0       adc $1e
b70d  m0       tay
b70e  m0       lda $0018,y
b711  m0       eor #imm
b714  m0       sta $00,x
b716  m0       lda $0010,y
b719  m0       eor #imm
b71c  m0       sta $02,x
b71e  m0       lda $0008,y
b721  m0       eor #imm
b724  m0       sta $04,x
b726  m0       lda $0000,y
b729  m0       eor #imm
b72c  m0       jmp $b69c

; bg_store_column: staging to the column buffer at the rows camera_y selects.
.routine bg_store_column b7:b72f b7:b75d 24 m0=24
.insn b7:b72f b7:b745 b7:b75d
.operand b7:b733 b7:b73c b7:b741 b7:b74e b7:b751
b72f  m0       lda $1973
b732  m0       and #imm
b735  m0       lsr a
b736  m0       lsr a
b737  m0       ora $197b              ; bg_strip_select
b73a  m0       tay
b73b  m0       and #imm
b73e  m0       tax
b73f  m0       clc
b740  m0       adc #imm
b743  m0       sta $1c                ; end index
b745  m0       lda $1b0d,x            ; bg_strip_staging
b748  m0       sta $1a0d,y            ; bg_column_buffer
b74b  m0       tya
b74c  m0       clc
b74d  m0       adc #imm
b750  m0       and #imm
b753  m0       ora $197b
b756  m0       tay
b757  m0       inx
b758  m0       inx
b759  m0       cpx $1c
b75b  m0       bne $b745
b75d  m0       rtl

; bg_write_column_layer2: this page's share (83 of its 131 instructions).
.routine bg_write_column_layer2_head b7:b75e b7:b801 83 m0=83
.insn b7:b75e b7:b769 b7:b76a b7:b783 b7:b7ac b7:b7ae b7:b7b5 b7:b7cf b7:b7e0 b7:b7e4 b7:b7ee b7:b7ef b7:b7ff
.operand b7:b762 b7:b76f b7:b781 b7:b785 b7:b78e b7:b799 b7:b79c b7:b7aa b7:b7d8 b7:b7dc b7:b7e2 b7:b7fb
b75e  m0       lda $196d
b761  m0       and #imm
b764  m0       cmp $197d
b767  m0       bne $b76a
b769  m0       rtl
b76a  m0       lda $1560
b76d  m0       clc
b76e  m0       adc #imm
b771  m0       sta $1560
b774  m0       lda $196d
b777  m0       ldx $1989
b77a  m0       bpl $b783
b77c  m0       lda $196d
b77f  m0       sec
b780  m0       sbc #imm
b783  m0       tay
b784  m0       and #imm
b787  m0       clc
b788  m0       adc $8c                ; no vertical term
b78a  m0       sta $1a
b78c  m0       tya
b78d  m0       and #imm
b790  m0       lsr a
b791  m0       lsr a
b792  m0       adc $1967
b795  m0       sta $1c
b797  m0       tya
b798  m0       and #imm
b79b  m0       eor #imm
b79e  m0       lsr a
b79f  m0       lsr a
b7a0  m0       adc $1967
b7a3  m0       sta $1e
b7a5  m0       lda $8e
b7a7  m0       pha
b7a8  m0       plb                    ; choice: LDA dp, PHA as in the column writer above
b7a9  m0       ldx #imm
b7ac  m0       lda ($1a)
b7ae  m0       bmi $b817              ; bit-15 paths lie in the next page
b7b0  m0       bit #$4000
b7b3  m0       bne $b7ef
b7b5  m0       asl a
b7b6  m0       asl a
b7b7  m0       asl a
b7b8  m0       asl a
b7b9  m0       asl a
b7ba  m0       adc $1c
b7bc  m0       tay
b7bd  m0       lda $0000,y
b7c0  m0       sta $00,x
b7c2  m0       lda $0008,y
b7c5  m0       sta $02,x
b7c7  m0       lda $0010,y
b7ca  m0       sta $04,x
b7cc  m0       lda $0018,y
b7cf  m0       sta $06,x              ; fourth word, also reached from the next page
b7d1  m0       inc $1a
b7d3  m0       inc $1a
b7d5  m0       txa
b7d6  m0       clc
b7d7  m0       adc #imm
b7da  m0       tax
b7db  m0       cpx #imm
b7de  m0       bne $b7ac
b7e0  m0       plb
b7e1  m0       ldx #imm               ; copy start
b7e4  m0       lda $1b11,x            ; staging + 4
b7e7  m0       sta $1a4d,x            ; upper part of the column buffer
b7ea  m0       dex
b7eb  m0       dex
b7ec  m0       bpl $b7e4
b7ee  m0       rtl
b7ef  m0       asl a
b7f0  m0       asl a
b7f1  m0       asl a
b7f2  m0       asl a
b7f3  m0       asl a
b7f4  m0       adc $1e
b7f6  m0       tay
b7f7  m0       lda $0000,y
b7fa  m0       eor #imm
b7fd  m0       sta $00,x
b7ff  m0       lda $0008,y            ; runs past the page end; the rest is in the next page
