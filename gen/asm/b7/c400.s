; Bank $B7, strip writers page 3 and the map probe entry: the block loop of
; row writer c, column and row writers d, the update entries of c, d and e,
; the probe entry and the solid-box test.
.page b7:c400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 468
.modes m0=468

; bg_write_row_c, the rest: the bank switch and the block loop.
.routine bg_write_row_c_tail b7:c400 b7:c4e9 114 m0=114
.insn b7:c400 b7:c434 b7:c457 b7:c469 b7:c46c b7:c494 b7:c4c1 b7:c4e7
c400  m0       ldx $1985               ; camera_dy: only its sign
c403  m0       bpl $c409
c405  m0       sec
c406  m0       sbc #imm
c409  m0       tay                     ; row position
c40a  m0       and #imm
c40d  m0       asl a
c40e  m0       sta $1c
c410  m0       asl a
c411  m0       clc
c412  m0       adc $1c                 ; six times the row
c414  m0       adc $1a
c416  m0       sta $1a
c418  m0       tya
c419  m0       and #imm
c41c  m0       adc $1967               ; bg_block_tiles_base, with the carry of the map row
c41f  m0       sta $1c
c421  m0       tya
c422  m0       and #imm
c425  m0       eor #imm
c428  m0       adc $1967
c42b  m0       sta $1e
c42d  m0       lda $8e
c42f  m0       pha
c430  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
c431  m0       ldx #imm
c434  m0       lda ($1a)
c436  m0       bmi $c494
c438  m0       bit #$4000
c43b  m0       bne $c46c
c43d  m0       asl a
c43e  m0       asl a
c43f  m0       asl a
c440  m0       asl a
c441  m0       asl a
c442  m0       adc $1c
c444  m0       tay
c445  m0       lda $0000,y
c448  m0       sta $00,x
c44a  m0       lda $0002,y
c44d  m0       sta $02,x
c44f  m0       lda $0004,y
c452  m0       sta $04,x
c454  m0       lda $0006,y
c457  m0       sta $06,x
c459  m0       inc $1a
c45b  m0       inc $1a                 ; next block down
c45d  m0       txa
c45e  m0       clc
c45f  m0       adc #imm
c462  m0       tax
c463  m0       cpx #imm
c466  m0       bne $c434
c468  m0       plb
c469  m0       jmp $baaf               ; bg_row_exit
c46c  m0       asl a
c46d  m0       asl a
c46e  m0       asl a
c46f  m0       asl a
c470  m0       asl a
c471  m0       adc $1c
c473  m0       tay
c474  m0       lda $0006,y
c477  m0       eor #imm
c47a  m0       sta $00,x
c47c  m0       lda $0004,y
c47f  m0       eor #imm
c482  m0       sta $02,x
c484  m0       lda $0002,y
c487  m0       eor #imm
c48a  m0       sta $04,x
c48c  m0       lda $0000,y
c48f  m0       eor #imm
c492  m0       bra $c457
c494  m0       bit #$4000
c497  m0       bne $c4c1
c499  m0       asl a
c49a  m0       asl a
c49b  m0       asl a
c49c  m0       asl a
c49d  m0       asl a
c49e  m0       adc $1e
c4a0  m0       tay
c4a1  m0       lda $0000,y
c4a4  m0       eor #imm
c4a7  m0       sta $00,x
c4a9  m0       lda $0002,y
c4ac  m0       eor #imm
c4af  m0       sta $02,x
c4b1  m0       lda $0004,y
c4b4  m0       eor #imm
c4b7  m0       sta $04,x
c4b9  m0       lda $0006,y
c4bc  m0       eor #imm
c4bf  m0       bra $c457
c4c1  m0       asl a
c4c2  m0       asl a
c4c3  m0       asl a
c4c4  m0       asl a
c4c5  m0       asl a
c4c6  m0       adc $1e
c4c8  m0       tay
c4c9  m0       lda $0006,y
c4cc  m0       eor #imm
c4cf  m0       sta $00,x
c4d1  m0       lda $0004,y
c4d4  m0       eor #imm
c4d7  m0       sta $02,x
c4d9  m0       lda $0002,y
c4dc  m0       eor #imm
c4df  m0       sta $04,x
c4e1  m0       lda $0000,y
c4e4  m0       eor #imm
c4e7  m0       jmp $c457

; bg_update_strips_c.
.routine bg_update_strips_c b7:c4ea b7:c4f4 3 m0=3
.insn b7:c4ea b7:c4ed b7:c4f1
c4ea  m0       stz $197b               ; bg_strip_select
c4ed  m0       jsl $b7c2ae
c4f1  m0       jml $b7c3d0

; bg_write_column_d: two map words per map row.
.routine bg_write_column_d b7:c4f5 b7:c610 139 m0=139
.insn b7:c4f5 b7:c500 b7:c511 b7:c557 b7:c560 b7:c57a b7:c57f b7:c58d b7:c58f b7:c590 b7:c593 b7:c5bb
.insn b7:c5c0 b7:c5e8 b7:c60e
.operand b7:c580
c4f5  m0       lda $196d               ; camera_x
c4f8  m0       and #imm
c4fb  m0       cmp $197d               ; bg_column_done
c4fe  m0       bne $c501
c500  m0       rtl                     ; column already written and not yet sent
c501  m0       lda $1560               ; vram_queue_bytes
c504  m0       clc
c505  m0       adc #imm                ; the column's reservation, no budget test
c508  m0       sta $1560
c50b  m0       lda $196d
c50e  m0       ldx $1989               ; camera_dx: only its sign
c511  m0       bpl $c51a
c513  m0       lda $196d
c516  m0       sec
c517  m0       sbc #imm                ; left edge of a leftward scroll
c51a  m0       tay                     ; column x
c51b  m0       and #imm
c51e  m0       lsr a
c51f  m0       lsr a
c520  m0       lsr a
c521  m0       lsr a
c522  m0       clc
c523  m0       adc $8c                 ; bg_map_ptr
c525  m0       sta $1a
c527  m0       lda $1973               ; camera_y
c52a  m0       sec
c52b  m0       sbc #imm
c52e  m0       and #imm
c531  m0       asl a
c532  m0       clc
c533  m0       adc $1a
c535  m0       sta $1a                 ; map word of the column's first block
c537  m0       tya
c538  m0       and #imm
c53b  m0       lsr a
c53c  m0       lsr a                   ; bit 1 leaves through the carry
c53d  m0       adc $1967               ; bg_block_tiles_base
c540  m0       sta $1c                 ; tile column
c542  m0       tya
c543  m0       and #imm
c546  m0       eor #imm
c549  m0       lsr a
c54a  m0       lsr a
c54b  m0       adc $1967
c54e  m0       sta $1e                 ; mirrored tile column
c550  m0       lda $8e                 ; map bank, the exit bank above it
c552  m0       pha
c553  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
c554  m0       ldx #imm                ; staging start
c557  m0       lda ($1a)               ; map word
c559  m0       bmi $c5bb
c55b  m0       bit #$4000
c55e  m0       bne $c593
c560  m0       asl a
c561  m0       asl a
c562  m0       asl a
c563  m0       asl a
c564  m0       asl a                   ; bit 11 is left in the carry
c565  m0       adc $1c
c567  m0       tay
c568  m0       lda $0000,y
c56b  m0       sta $00,x
c56d  m0       lda $0008,y
c570  m0       sta $02,x
c572  m0       lda $0010,y
c575  m0       sta $04,x
c577  m0       lda $0018,y
c57a  m0       sta $06,x
c57c  m0       lda $1a
c57e  m0       clc
c57f  m0       adc #imm                ; map step to the next block
c582  m0       sta $1a
c584  m0       txa
c585  m0       clc
c586  m0       adc #imm                ; staging step
c589  m0       tax
c58a  m0       cpx #imm                ; staging end
c58d  m0       bne $c557
c58f  m0       plb                     ; exit bank from DP $8F
c590  m0       jmp $b72f               ; bg_column_exit
c593  m0       asl a
c594  m0       asl a
c595  m0       asl a
c596  m0       asl a
c597  m0       asl a
c598  m0       adc $1e
c59a  m0       tay
c59b  m0       lda $0000,y
c59e  m0       eor #imm
c5a1  m0       sta $00,x
c5a3  m0       lda $0008,y
c5a6  m0       eor #imm
c5a9  m0       sta $02,x
c5ab  m0       lda $0010,y
c5ae  m0       eor #imm
c5b1  m0       sta $04,x
c5b3  m0       lda $0018,y
c5b6  m0       eor #imm
c5b9  m0       bra $c57a
c5bb  m0       bit #$4000
c5be  m0       bne $c5e8
c5c0  m0       asl a
c5c1  m0       asl a
c5c2  m0       asl a
c5c3  m0       asl a
c5c4  m0       asl a
c5c5  m0       adc $1c
c5c7  m0       tay
c5c8  m0       lda $0018,y
c5cb  m0       eor #imm
c5ce  m0       sta $00,x
c5d0  m0       lda $0010,y
c5d3  m0       eor #imm
c5d6  m0       sta $02,x
c5d8  m0       lda $0008,y
c5db  m0       eor #imm
c5de  m0       sta $04,x
c5e0  m0       lda $0000,y
c5e3  m0       eor #imm
c5e6  m0       bra $c57a
c5e8  m0       asl a
c5e9  m0       asl a
c5ea  m0       asl a
c5eb  m0       asl a
c5ec  m0       asl a
c5ed  m0       adc $1e
c5ef  m0       tay
c5f0  m0       lda $0018,y
c5f3  m0       eor #imm
c5f6  m0       sta $00,x
c5f8  m0       lda $0010,y
c5fb  m0       eor #imm
c5fe  m0       sta $02,x
c600  m0       lda $0008,y
c603  m0       eor #imm
c606  m0       sta $04,x
c608  m0       lda $0000,y
c60b  m0       eor #imm
c60e  m0       jmp $c57a

; bg_write_row_d: two map words per map row, blocks of a row adjacent.
.routine bg_write_row_d b7:c611 b7:c725 134 m0=134
.insn b7:c611 b7:c670 b7:c693 b7:c6a5 b7:c6a8 b7:c6d0 b7:c6fd b7:c723
c611  m0       lda $1973               ; camera_y
c614  m0       and #imm
c617  m0       cmp $1981               ; bg_row_done
c61a  m0       bne $c61d
c61c  m0       rtl                     ; row already written and not yet sent
c61d  m0       lda $1560
c620  m0       clc
c621  m0       adc #imm
c624  m0       sta $1560               ; vram_queue_bytes, no budget test
c627  m0       lda $196d
c62a  m0       sec
c62b  m0       sbc #imm
c62e  m0       and #imm
c631  m0       lsr a
c632  m0       lsr a
c633  m0       lsr a
c634  m0       lsr a
c635  m0       clc
c636  m0       adc $8c
c638  m0       sta $1a                 ; map column
c63a  m0       lda $1973
c63d  m0       sec
c63e  m0       sbc #imm
c641  m0       ldx $1985               ; camera_dy: only its sign
c644  m0       bpl $c64a
c646  m0       sec
c647  m0       sbc #imm
c64a  m0       tay                     ; row position
c64b  m0       and #imm
c64e  m0       asl a
c64f  m0       clc
c650  m0       adc $1a
c652  m0       sta $1a
c654  m0       tya
c655  m0       and #imm
c658  m0       adc $1967               ; bg_block_tiles_base, with the carry of the map row
c65b  m0       sta $1c
c65d  m0       tya
c65e  m0       and #imm
c661  m0       eor #imm
c664  m0       adc $1967
c667  m0       sta $1e
c669  m0       lda $8e
c66b  m0       pha
c66c  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
c66d  m0       ldx #imm
c670  m0       lda ($1a)
c672  m0       bmi $c6d0
c674  m0       bit #$4000
c677  m0       bne $c6a8
c679  m0       asl a
c67a  m0       asl a
c67b  m0       asl a
c67c  m0       asl a
c67d  m0       asl a
c67e  m0       adc $1c
c680  m0       tay
c681  m0       lda $0000,y
c684  m0       sta $00,x
c686  m0       lda $0002,y
c689  m0       sta $02,x
c68b  m0       lda $0004,y
c68e  m0       sta $04,x
c690  m0       lda $0006,y
c693  m0       sta $06,x
c695  m0       inc $1a
c697  m0       inc $1a                 ; next block down
c699  m0       txa
c69a  m0       clc
c69b  m0       adc #imm
c69e  m0       tax
c69f  m0       cpx #imm
c6a2  m0       bne $c670
c6a4  m0       plb
c6a5  m0       jmp $baaf               ; bg_row_exit
c6a8  m0       asl a
c6a9  m0       asl a
c6aa  m0       asl a
c6ab  m0       asl a
c6ac  m0       asl a
c6ad  m0       adc $1c
c6af  m0       tay
c6b0  m0       lda $0006,y
c6b3  m0       eor #imm
c6b6  m0       sta $00,x
c6b8  m0       lda $0004,y
c6bb  m0       eor #imm
c6be  m0       sta $02,x
c6c0  m0       lda $0002,y
c6c3  m0       eor #imm
c6c6  m0       sta $04,x
c6c8  m0       lda $0000,y
c6cb  m0       eor #imm
c6ce  m0       bra $c693
c6d0  m0       bit #$4000
c6d3  m0       bne $c6fd
c6d5  m0       asl a
c6d6  m0       asl a
c6d7  m0       asl a
c6d8  m0       asl a
c6d9  m0       asl a
c6da  m0       adc $1e
c6dc  m0       tay
c6dd  m0       lda $0000,y
c6e0  m0       eor #imm
c6e3  m0       sta $00,x
c6e5  m0       lda $0002,y
c6e8  m0       eor #imm
c6eb  m0       sta $02,x
c6ed  m0       lda $0004,y
c6f0  m0       eor #imm
c6f3  m0       sta $04,x
c6f5  m0       lda $0006,y
c6f8  m0       eor #imm
c6fb  m0       bra $c693
c6fd  m0       asl a
c6fe  m0       asl a
c6ff  m0       asl a
c700  m0       asl a
c701  m0       asl a
c702  m0       adc $1e
c704  m0       tay
c705  m0       lda $0006,y
c708  m0       eor #imm
c70b  m0       sta $00,x
c70d  m0       lda $0004,y
c710  m0       eor #imm
c713  m0       sta $02,x
c715  m0       lda $0002,y
c718  m0       eor #imm
c71b  m0       sta $04,x
c71d  m0       lda $0000,y
c720  m0       eor #imm
c723  m0       jmp $c693

; bg_update_strips_d, and bg_update_strips_e (the service-table entry).
.routine bg_update_strips_d b7:c726 b7:c730 3 m0=3
.insn b7:c726 b7:c729 b7:c72d
c726  m0       stz $197b               ; bg_strip_select
c729  m0       jsl $b7c4f5
c72d  m0       jml $b7c611
.routine bg_update_strips_e b7:c731 b7:c73b 3 m0=3
.insn b7:c731 b7:c734 b7:c738
c731  m0       stz $197b               ; bg_strip_select
c734  m0       jsl $b7b618
c738  m0       jml $b7b998

; $C73C-$C765: not listed.

; bg_probe_map: data bank $B7, the prober in probe_object_ptr, then slot 0.
.routine bg_probe_map b7:c766 b7:c76c 4 m0=4
.insn b7:c766 b7:c76a
c766  m0       phk
c767  m0       plb                     ; data bank $B7
c768  m0       stx $6e                 ; probe_object_ptr
c76a  m0       jmp ($1963)             ; bg_probe_handlers slot 0

; probe_test_solid_boxes: the two solid slots, each rectangle half-open,
; then probe_run_map_handler through slot 1.
.routine probe_test_solid_boxes b7:c76d b7:c7da 50 m0=50
.insn b7:c76d b7:c774 b7:c785 b7:c78e b7:c7ab b7:c7bc b7:c7c5
.operand b7:c775 b7:c786 b7:c78f b7:c7ac b7:c7bd b7:c7c6
c76d  m0       ldx $cc                 ; probe_test_solid_boxes: first solid slot
c76f  m0       beq $c7a4
c771  m0       lda $1a
c773  m0       clc
c774  m0       adc #imm                ; X offset
c777  m0       cmp $4c,x               ; left edge
c779  m0       bcc $c7a4
c77b  m0       cmp $4e,x               ; right edge
c77d  m0       bcs $c7a4
c77f  m0       lda $1c
c781  m0       cmp $52,x               ; bottom edge
c783  m0       bcs $c7a4
c785  m0       adc #imm                ; Y offset (carry clear)
c788  m0       cmp $50,x               ; top edge
c78a  m0       bcc $c7a4
c78c  m0       lda $3a,x               ; class
c78e  m0       and #imm
c791  m0       bne $c7e0
c793  m0       lda $6e
c795  m0       cmp $04f9               ; player_lead_ptr
c798  m0       beq $c7e0
c79a  m0       cmp $04fd               ; player_partner_ptr
c79d  m0       beq $c7e0
c79f  m0       cmp $1b63               ; player_linked_ptr
c7a2  m0       beq $c7e0
c7a4  m0       ldx $ce                 ; second solid slot
c7a6  m0       beq $c7db
c7a8  m0       lda $1a
c7aa  m0       clc
c7ab  m0       adc #imm
c7ae  m0       cmp $4c,x
c7b0  m0       bcc $c7db
c7b2  m0       cmp $4e,x
c7b4  m0       bcs $c7db
c7b6  m0       lda $1c
c7b8  m0       cmp $52,x
c7ba  m0       bcs $c7db
c7bc  m0       adc #imm
c7bf  m0       cmp $50,x
c7c1  m0       bcc $c7db
c7c3  m0       lda $3a,x
c7c5  m0       and #imm
c7c8  m0       bne $c7e0
c7ca  m0       lda $6e
c7cc  m0       cmp $04f9
c7cf  m0       beq $c7e0
c7d1  m0       cmp $04fd
c7d4  m0       beq $c7e0
c7d6  m0       cmp $1b63
c7d9  m0       beq $c7e0
.routine probe_run_map_handler b7:c7db b7:c7df 2 m0=2
.insn b7:c7db b7:c7dd
c7db  m0       ldx $6e                 ; probe_run_map_handler
c7dd  m0       jmp ($1965)             ; bg_probe_handlers slot 1

; The box hit: the map handler for the same point, then the higher surface;
; its last branch ends the page.
.routine probe_box_hit_head b7:c7e0 b7:c800 16 m0=16
.insn b7:c7e0 b7:c7e4 b7:c7e8 b7:c7ea b7:c7ef b7:c7f3 b7:c7fa b7:c7ff
.operand b7:c7eb b7:c7f0 b7:c7f4 b7:c7fb
c7e0  m0       ldy $1c                 ; box hit: X = the solid object
c7e2  m0       phx
c7e3  m0       phy
c7e4  m0       jsl $b7c7db             ; the map's answer for the same point
c7e8  m0       ply
c7e9  m0       plx
c7ea  m0       cmp #imm
c7ed  m0       bmi $c801               ; the map found nothing
c7ef  m0       eor #imm
c7f2  m0       sec
c7f3  m0       adc #imm                ; the map's surface as a position
c7f6  m0       cmp $50,x
c7f8  m0       bcc $c811               ; above the top edge: the map's answer stands
c7fa  m0       adc #imm
c7fd  m0       cmp $52,x
c7ff  m0       bcs $c80a
