; Bank $B7, camera bounds page: the quarter and half level handlers, the
; region bounds loader with its field routine and link routines, and the head
; of the profile loader.
.page b7:d400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 378
.modes m0=378

; Cell-type handlers, continued: the quarter and half levels.
.routine cell_level_quarter_d42a b7:d42a b7:d430 5 m0=5
.insn b7:d42a b7:d42d
.operand b7:d42e
d42a  m0       lsr a                   ; cell_level_quarter
d42b  m0       lsr a
d42c  m0       clc
d42d  m0       adc #imm
d430  m0       rts
.routine cell_level_quarter_d431 b7:d431 b7:d437 5 m0=5
.insn b7:d431 b7:d434
.operand b7:d435
d431  m0       lsr a                   ; cell_level_quarter
d432  m0       lsr a
d433  m0       clc
d434  m0       adc #imm
d437  m0       rts
.routine cell_level_quarter_d438 b7:d438 b7:d43e 5 m0=5
.insn b7:d438 b7:d43b
.operand b7:d43c
d438  m0       lsr a                   ; cell_level_quarter
d439  m0       lsr a
d43a  m0       clc
d43b  m0       adc #imm
d43e  m0       rts
.routine cell_level_quarter_d43f b7:d43f b7:d445 5 m0=5
.insn b7:d43f b7:d442
.operand b7:d443
d43f  m0       lsr a                   ; cell_level_quarter
d440  m0       lsr a
d441  m0       clc
d442  m0       adc #imm
d445  m0       rts
.routine cell_level_quarter_d446 b7:d446 b7:d44c 5 m0=5
.insn b7:d446 b7:d449
.operand b7:d44a
d446  m0       lsr a                   ; cell_level_quarter
d447  m0       lsr a
d448  m0       clc
d449  m0       adc #imm
d44c  m0       rts
.routine cell_level_quarter_d44d b7:d44d b7:d453 5 m0=5
.insn b7:d44d b7:d450
.operand b7:d451
d44d  m0       lsr a                   ; cell_level_quarter
d44e  m0       lsr a
d44f  m0       clc
d450  m0       adc #imm
d453  m0       rts
.routine cell_level_quarter_d454 b7:d454 b7:d45a 5 m0=5
.insn b7:d454 b7:d457
.operand b7:d458
d454  m0       lsr a                   ; cell_level_quarter
d455  m0       lsr a
d456  m0       clc
d457  m0       adc #imm
d45a  m0       rts
.routine cell_level_quarter_d45b b7:d45b b7:d45d 3 m0=3
.insn b7:d45b
d45b  m0       lsr a                   ; cell_level_quarter, no addition
d45c  m0       lsr a
d45d  m0       rts
.routine cell_level_half_d464 b7:d464 b7:d465 2 m0=2
.insn b7:d464
d464  m0       lsr a                   ; cell_level_half, no addition
d465  m0       rts
.routine cell_level_half_d46c b7:d46c b7:d471 4 m0=4
.insn b7:d46c b7:d46e
.operand b7:d46f
d46c  m0       lsr a                   ; cell_level_half
d46d  m0       clc
d46e  m0       adc #imm
d471  m0       rts
.routine cell_level_half_d478 b7:d478 b7:d47d 4 m0=4
.insn b7:d478 b7:d47a
.operand b7:d47b
d478  m0       lsr a                   ; cell_level_half
d479  m0       clc
d47a  m0       adc #imm
d47d  m0       rts
.routine cell_level_half_d484 b7:d484 b7:d489 4 m0=4
.insn b7:d484 b7:d486
.operand b7:d487
d484  m0       lsr a                   ; cell_level_half
d485  m0       clc
d486  m0       adc #imm
d489  m0       rts

; cam_load_bounds: the region table from the area's rows, entry 0 from the
; map limits row, the links of the regions, the limits, then the profile and
; the placing on the lead.
.routine cam_load_bounds b7:d4b1 b7:d73d 267 m0=267
; conflict: stated as 266 instructions; every reading found that meets the
; pinned addresses of this routine holds 267 (each step is fixed by the pins
; around it; the right-link step with its second neighbour, $B7:D6CB-$D6F0,
; fills 35 bytes with 19 instructions).
.insn b7:d4b1 b7:d4b6 b7:d4b9 b7:d4c4 b7:d4e5 b7:d4fc b7:d517 b7:d542 b7:d548 b7:d555 b7:d559 b7:d572
.insn b7:d576 b7:d590 b7:d594 b7:d5ad b7:d5bd b7:d5c3 b7:d5d0 b7:d5d4 b7:d5de b7:d5e4 b7:d5ee b7:d5f2
.insn b7:d60c b7:d610 b7:d623 b7:d632 b7:d638 b7:d648 b7:d656 b7:d66a b7:d673 b7:d67e b7:d687 b7:d69a
.insn b7:d6a9 b7:d6b7 b7:d6bc b7:d6c1 b7:d6c6 b7:d6df b7:d6f4 b7:d6fc b7:d6ff b7:d722 b7:d72c b7:d735
.insn b7:d739 b7:d73d
.operand b7:d4b7 b7:d4ba b7:d4c5 b7:d4e6 b7:d4fd b7:d518 b7:d543 b7:d549 b7:d556 b7:d55a b7:d573 b7:d577
.operand b7:d591 b7:d595 b7:d5ae b7:d5be b7:d5c4 b7:d5d1 b7:d5d5 b7:d5df b7:d5e5 b7:d5ef b7:d5f3 b7:d60d
.operand b7:d611 b7:d624 b7:d633 b7:d639 b7:d649 b7:d657 b7:d66b b7:d674 b7:d67f b7:d688 b7:d69b b7:d6aa
.operand b7:d6b8 b7:d6bd b7:d6c2 b7:d6f5 b7:d723 b7:d72d
d4b1  m0       phb
d4b2  m0       pea $b77e
d4b5  m0       plb                     ; data bank $7E, the $B7 stays on the stack
d4b6  m0       ldx #imm
d4b9  m0       lda #imm
d4bc  m0       sta $995a,x             ; camera_region_table
d4bf  m0       dex
d4c0  m0       dex
d4c1  m0       bpl $d4bc
d4c3  m0       plb                     ; data bank $B7
d4c4  m0       lda #imm
d4c7  m0       sta $04b8               ; cam_limit_x_min
d4ca  m0       sta $04ba               ; cam_limit_y_min
d4cd  m0       stz $04bc
d4d0  m0       stz $04be
d4d3  m0       lda $c0                 ; area_index
d4d5  m0       asl a
d4d6  m0       tax
d4d7  m0       lda $fdc25b,x
d4db  m0       sta $1e                 ; end offset of the area's rows
d4dd  m0       lda $fdc259,x
d4e1  m0       tax                     ; first row offset
d4e2  m0       lda $0470               ; area_map_kind
d4e5  m0       and #imm
d4e8  m0       asl a
d4e9  m0       asl a
d4ea  m0       asl a
d4eb  m0       tay
d4ec  m0       phk
d4ed  m0       plb
d4ee  m0       lda $d73e,y             ; cam_map_limits_table
d4f1  m0       sta $7e9a5a             ; entry 0 x_max
d4f5  m0       lda $d740,y
d4f8  m0       sta $7e9c5a             ; entry 0 y_max
d4fc  m0       lda #imm
d4ff  m0       sta $7e995a             ; entry 0 x_min
d503  m0       sta $7e9b5a             ; entry 0 y_min
d507  m0       lda $d742,y
d50a  m0       sta $1a                 ; row-format mask
d50c  m0       lda $d744,y
d50f  m0       sta $1c                 ; row-format selector or field routine
d511  m0       pea $fdc2
d514  m0       plb
d515  m0       plb                     ; data bank $FD
d516  m0       txa
d517  m0       ldx #imm                ; the index before the first region
d51a  m0       cmp $1e
d51c  m0       bcc $d531
d51e  m0       lda $7e9a5a             ; choice: entry 0's maxima read and the limits written by long addressing, as in the row loop
d522  m0       sta $0004bc
d526  m0       lda $7e9c5a
d52a  m0       sta $0004be
d52e  m0       jmp $d6a1
d531  m0       ldy $1a
d533  m0       beq $d538
d535  m0       jmp $d62c
d538  m0       ldy $1c
d53a  m0       bne $d5b7
d53c  m0       tay                     ; row format 1
d53d  m0       inx
d53e  m0       inx
d53f  m0       lda $c259,y
d542  m0       and #imm
d545  m0       eor $c25b,y
d548  m0       and #imm
d54b  m0       eor $c25b,y
d54e  m0       sta $7e9d5a,x           ; flags
d552  m0       lda $c259,y
d555  m0       and #imm
d558  m0       lsr a
d559  m0       adc #imm
d55c  m0       sta $7e995a,x           ; x_min
d560  m0       lda $c25a,y
d563  m0       lsr a
d564  m0       and #imm
d567  m0       lsr a
d568  m0       adc #imm
d56b  m0       sta $7e9b5a,x           ; y_min
d56f  m0       lda $c25c,y
d572  m0       and #imm
d575  m0       asl a
d576  m0       adc #imm
d579  m0       asl a
d57a  m0       asl a
d57b  m0       adc $7e995a,x
d57f  m0       sta $7e9a5a,x           ; x_max
d583  m0       cmp $0004bc
d587  m0       bcc $d58d
d589  m0       sta $0004bc             ; cam_limit_x_max
d58d  m0       lda $c25d,y
d590  m0       and #imm
d593  m0       asl a
d594  m0       adc #imm
d597  m0       asl a
d598  m0       asl a
d599  m0       adc $7e9b5a,x
d59d  m0       sta $7e9c5a,x           ; y_max
d5a1  m0       cmp $0004be
d5a5  m0       bcc $d5ab
d5a7  m0       sta $0004be             ; cam_limit_y_max
d5ab  m0       tya
d5ac  m0       clc
d5ad  m0       adc #imm                ; row stride
d5b0  m0       cmp $1e
d5b2  m0       bcc $d53c
d5b4  m0       jmp $d6a1
d5b7  m0       tay                     ; row format 2
d5b8  m0       inx
d5b9  m0       inx
d5ba  m0       lda $c259,y
d5bd  m0       and #imm
d5c0  m0       eor $c25b,y
d5c3  m0       and #imm
d5c6  m0       eor $c25b,y
d5c9  m0       sta $7e9d5a,x
d5cd  m0       lda $c259,y
d5d0  m0       and #imm
d5d3  m0       lsr a
d5d4  m0       adc #imm
d5d7  m0       sta $7e995a,x
d5db  m0       lda $c25b,y
d5de  m0       and #imm
d5e1  m0       asl a
d5e2  m0       asl a
d5e3  m0       asl a
d5e4  m0       adc #imm
d5e7  m0       sta $7e9b5a,x
d5eb  m0       lda $c25c,y
d5ee  m0       and #imm
d5f1  m0       asl a
d5f2  m0       adc #imm
d5f5  m0       asl a
d5f6  m0       asl a
d5f7  m0       adc $7e995a,x
d5fb  m0       sta $7e9a5a,x
d5ff  m0       cmp $0004bc
d603  m0       bcc $d609
d605  m0       sta $0004bc
d609  m0       lda $c25d,y
d60c  m0       and #imm
d60f  m0       asl a
d610  m0       adc #imm
d613  m0       sta $7e9c5a,x
d617  m0       cmp $0004be
d61b  m0       bcc $d621
d61d  m0       sta $0004be
d621  m0       tya
d622  m0       clc
d623  m0       adc #imm
d626  m0       cmp $1e
d628  m0       bcc $d5b7
d62a  m0       bra $d5b4               ; choice: through the JMP of format 1 (a BRA straight to the link pass at $D6A1 fits as well)
d62c  m0       tay                     ; row format 3
d62d  m0       inx
d62e  m0       inx
d62f  m0       lda $c259,y
d632  m0       and #imm
d635  m0       eor $c25d,y
d638  m0       and #imm
d63b  m0       eor $c25d,y
d63e  m0       sta $7e9d5a,x
d642  m0       lda $c259,y
d645  m0       and $1a
d647  m0       lsr a
d648  m0       adc #imm
d64b  m0       sta $7e995a,x
d64f  m0       lda $c25b,y
d652  m0       lsr a
d653  m0       and $1a
d655  m0       lsr a
d656  m0       adc #imm
d659  m0       sta $7e9a5a,x
d65d  m0       cmp $0004bc
d661  m0       bcc $d667
d663  m0       sta $0004bc
d667  m0       lda $c25a,y
d66a  m0       and #imm
d66d  m0       pea $d672
d670  m0       jmp ($001c)             ; the field routine
d673  m0       adc #imm
d676  m0       sta $7e9b5a,x
d67a  m0       lda $c25c,y
d67d  m0       lsr a
d67e  m0       and #imm
d681  m0       pea $d686
d684  m0       jmp ($001c)
d687  m0       adc #imm
d68a  m0       sta $7e9c5a,x
d68e  m0       cmp $0004be
d692  m0       bcc $d698
d694  m0       sta $0004be
d698  m0       tya
d699  m0       clc
d69a  m0       adc #imm
d69d  m0       cmp $1e
d69f  m0       bcc $d62c
d6a1  m0       pea $7e99
d6a4  m0       plb
d6a5  m0       plb                     ; data bank $7E
d6a6  m0       stx $0476               ; cam_region_last
d6a9  m0       ldx #imm
d6ac  m0       cpx $0476
d6af  m0       bcs $d70c
d6b1  m0       inx
d6b2  m0       inx
d6b3  m0       txy
d6b4  m0       lda $9d5a,x             ; flags
d6b7  m0       and #imm
d6ba  m0       beq $d6ac
d6bc  m0       and #imm
d6bf  m0       beq $d6cb
d6c1  m0       cmp #imm
d6c4  m0       bne $d6df
d6c6  m0       jsr $d798               ; cam_link_right_neighbour
d6c9  m0       bra $d6f1
d6cb  m0       lda $9a5a,x             ; x_max
d6ce  m0       dec a
d6cf  m0       iny
d6d0  m0       iny
d6d1  m0       cmp $995a,y
d6d4  m0       bcs $d6cf
d6d6  m0       bra $d6f1
d6d8  m0       txa
d6d9  m0       lsr a
d6da  m0       sta $9e5a,y             ; left_links
d6dd  m0       bra $d6f1
d6df  m0       jsr $d798
d6e2  m0       iny
d6e3  m0       iny                     ; the entry after the neighbour
d6e4  m0       lda $9e5a,y
d6e7  m0       beq $d6d8               ; choice: the store into an empty links word placed before the second call
d6e9  m0       txa
d6ea  m0       lsr a
d6eb  m0       ora $9e5b,y
d6ee  m0       sta $9e5b,y
d6f1  m0       lda $9d5a,x
d6f4  m0       and #imm
d6f7  m0       beq $d702
d6f9  m0       dec a                   ; choice: h = 1 tested by DEC A and BEQ (the two calls at $D6FC and $D6FF)
d6fa  m0       beq $d6ff
d6fc  m0       jsr $d7ce               ; cam_link_lower_neighbour
d6ff  m0       jsr $d7ce
d702  m0       inx
d703  m0       inx
d704  m0       txy
d705  m0       cpx $0476
d708  m0       bcc $d6b4
d70a  m0       beq $d6f1
d70c  m0       stz $0478               ; cam_region_current
d70f  m0       stz $04a4               ; camera_target_ptr
d712  m0       stz $04aa               ; cam_bias_x
d715  m0       stz $04ae               ; cam_bias_y
d718  m0       lda $0790               ; area_profile_select
d71b  m0       sta $0472               ; cam_profile_select
d71e  m0       lda $04bc
d721  m0       sec
d722  m0       sbc #imm
d725  m0       sta $04bc
d728  m0       lda $04be
d72b  m0       sec
d72c  m0       sbc #imm
d72f  m0       sta $04be
d732  m0       sta $04c0               ; cam_limit_y_max_base
d735  m0       jsl $b7d7fb             ; cam_load_profile
d739  m0       jsr $d87b               ; cam_place_on_lead
d73c  m0       plb
d73d  m0       rtl

.data b7:d73e b7:d78d cam_map_limits_table

; cam_row_field_shift and the two link routines: 56 instructions.
.routine cam_row_field_shift b7:d78e b7:d797 8 m0=8
.routine cam_bounds_helpers b7:d78e b7:d7fa 56 m0=56
.insn b7:d78e b7:d78f b7:d790 b7:d791 b7:d792 b7:d793 b7:d797
.operand b7:d794
d78e  m0       lsr a                   ; cam_row_field_shift: five shifts from here
d78f  m0       lsr a
d790  m0       lsr a
d791  m0       lsr a
d792  m0       lsr a
d793  m0       and #imm
d796  m0       asl a
d797  m0       rts
.routine cam_link_right_neighbour b7:d798 b7:d7cd 26 m0=26
.insn b7:d798
d798  m0       lda $9a5a,x             ; cam_link_right_neighbour: x_max of X
d79b  m0       iny
d79c  m0       iny
d79d  m0       cmp $995a,y             ; x_min of Y
d7a0  m0       bne $d79b
d7a2  m0       lda $9b5a,x
d7a5  m0       cmp $9c5a,y
d7a8  m0       bcs $d798               ; no vertical overlap: search on
d7aa  m0       lda $9b5a,y
d7ad  m0       cmp $9c5a,x
d7b0  m0       bcs $d798
d7b2  m0       tya
d7b3  m0       lsr a
d7b4  m0       ora $9d5b,x             ; the neighbour's number into the high byte of the flags
d7b7  m0       sta $9d5b,x
d7ba  m0       lda $9e5a,y             ; left_links of the neighbour
d7bd  m0       bne $d7c5
d7bf  m0       txa
d7c0  m0       lsr a
d7c1  m0       sta $9e5a,y
d7c4  m0       rts
d7c5  m0       txa
d7c6  m0       lsr a
d7c7  m0       ora $9e5b,y
d7ca  m0       sta $9e5b,y
d7cd  m0       rts
.routine cam_link_lower_neighbour b7:d7ce b7:d7fa 22 m0=22
.insn b7:d7ce b7:d7fa
d7ce  m0       lda $9c5a,x             ; cam_link_lower_neighbour: y_max of X
d7d1  m0       dey
d7d2  m0       dey
d7d3  m0       cmp $9b5a,y             ; y_min of Y
d7d6  m0       bne $d7d1
d7d8  m0       lda $a05a,x             ; lower_links of X
d7db  m0       beq $d7e1
d7dd  m0       xba
d7de  m0       sta $a05a,x
d7e1  m0       tya
d7e2  m0       lsr a
d7e3  m0       ora $a05a,x
d7e6  m0       sta $a05a,x
d7e9  m0       lda $9f5a,y             ; upper_links of Y
d7ec  m0       beq $d7f2
d7ee  m0       xba
d7ef  m0       sta $9f5a,y
d7f2  m0       txa
d7f3  m0       lsr a
d7f4  m0       ora $9f5a,y
d7f7  m0       sta $9f5a,y
d7fa  m0       rts

; cam_load_profile: the mount test; the routine goes on in the next page.
.routine cam_load_profile_head b7:d7fb b7:d7ff 3 m0=3
.insn b7:d7fb b7:d7ff
d7fb  m0       lda $7e                 ; player_mount_kind
d7fd  m0       beq $d813
d7ff  m0       sec

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:d739 jsr b7:d73d rtl
