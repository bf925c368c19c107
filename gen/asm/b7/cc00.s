; Bank $B7, map probe page 3: the end of the row probe, the ground probe for
; column-ordered maps and the probe step.
.page b7:cc00
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 207
.modes m0=207

; probe_find_ground_rows, the rest of the preceding-cell stage.
.routine probe_find_ground_rows_tail b7:cc02 b7:cc24 17 m0=17
.insn b7:cc02 b7:cc07 b7:cc0a b7:cc10 b7:cc1c b7:cc22
.operand b7:cc0b b7:cc11 b7:cc1d
cc02  m0       tay
cc03  m0       lda $a0
cc05  m0       sta $1a
cc07  m0       jsr $cf68
cc0a  m0       cmp #imm
cc0d  m0       bmi $cc18
cc0f  m0       tay
cc10  m0       ora #imm
cc13  m0       clc
cc14  m0       adc $98
cc16  m0       bra $cba9               ; choice: the short branch, in reach here
cc18  m0       lda $1a
cc1a  m0       sta $a0
cc1c  m0       lda #imm
cc1f  m0       tay
cc20  m0       ora $98
cc22  m0       jmp $cba9               ; choice: a JMP (three bytes end the routine at $CC24)

; $CC25-$CD1E: not listed.

; probe_find_ground_columns: map columns of 16 words; the further cells stay
; inside the point's group of 16.
.routine probe_find_ground_columns b7:cd1f b7:ce42 140 m0=140
.insn b7:cd1f b7:cd21 b7:cd2b b7:cd30 b7:cd33 b7:cd38 b7:cd3b b7:cd3f b7:cd46 b7:cd4d b7:cd58 b7:cd63
.insn b7:cd72 b7:cd83 b7:cd88 b7:cd8b b7:cd9b b7:cda0 b7:cda3 b7:cdab b7:cdae b7:cdb2 b7:cdb5 b7:cdba
.insn b7:cdc3 b7:cdcd b7:cdd2 b7:cdd7 b7:cdde b7:cde2 b7:cde5 b7:cdea b7:cdf4 b7:cdfc b7:ce01 b7:ce05
.insn b7:ce09 b7:ce11 b7:ce12 b7:ce1d b7:ce20 b7:ce26 b7:ce2f b7:ce32 b7:ce3b b7:ce41
.operand b7:cd22 b7:cd2c b7:cd31 b7:cd34 b7:cd39 b7:cd3c b7:cd40 b7:cd47 b7:cd4e b7:cd64 b7:cd73 b7:cd84
.operand b7:cd8c b7:cd9c b7:cda4 b7:cdaf b7:cdb3 b7:cdb6 b7:cdbb b7:cdc4 b7:cdce b7:cdd3 b7:cdd8 b7:cddf
.operand b7:cde3 b7:cde6 b7:cdeb b7:cdf5 b7:cdfd b7:ce02 b7:ce06 b7:ce0a b7:ce13 b7:ce21 b7:ce27 b7:ce30
.operand b7:ce33 b7:ce3c
cd1f  m0       lda $1a
cd21  m0       and #imm
cd24  m0       sta $9a                 ; probe_x_in_cell
cd26  m0       stz $a0
cd28  m0       lda $1c
cd2a  m0       sec
cd2b  m0       sbc #imm
cd2e  m0       bpl $cd33
cd30  m0       lda #imm
cd33  m0       cmp #imm
cd36  m0       bcc $cd3b
cd38  m0       lda #imm
cd3b  m0       eor #imm
cd3e  m0       inc a
cd3f  m0       and #imm
cd42  m0       sta $98                 ; probe_level
cd44  m0       lda $1a
cd46  m0       and #imm
cd49  m0       sta $1a                 ; column term
cd4b  m0       lda $98
cd4d  m0       eor #imm
cd50  m0       lsr a
cd51  m0       lsr a
cd52  m0       lsr a
cd53  m0       lsr a
cd54  m0       clc
cd55  m0       adc $1a
cd57  m0       tay
cd58  m0       jsr $cf68               ; probe_read_cell
cd5b  m0       pha
cd5c  m0       lda $a0
cd5e  m0       sta $a2                 ; probe_first_attr
cd60  m0       pla
cd61  m0       bmi $cd70
cd63  m0       cmp #imm
cd66  m0       bne $cd6b
cd68  m0       jmp $ce11
cd6b  m0       tay
cd6c  m0       ora $98
cd6e  m0       bra $cdab
cd70  m0       iny
cd71  m0       iny                     ; the following cell
cd72  m0       lda #imm
cd75  m0       sta $1c
cd77  m0       tya
cd78  m0       bit #$001e              ; choice: the group end tested by BIT #$001E (AND #$001E fits as well; A is reloaded after it)
cd7b  m0       bne $cd80
cd7d  m0       jmp $ce09
cd80  m0       lda $98
cd82  m0       sec
cd83  m0       sbc #imm
cd86  m0       sta $98
cd88  m0       jsr $cf68
cd8b  m0       cmp #imm
cd8e  m0       bpl $cda8
cd90  m0       iny
cd91  m0       iny
cd92  m0       tya
cd93  m0       bit #$001e              ; choice: BIT, as above
cd96  m0       beq $ce09
cd98  m0       lda $98
cd9a  m0       sec
cd9b  m0       sbc #imm
cd9e  m0       sta $98
cda0  m0       jsr $cf68
cda3  m0       cmp #imm
cda6  m0       bmi $ce09
cda8  m0       tay
cda9  m0       ora $98
cdab  m0       pha                     ; the finish
cdac  m0       lda $a0
cdae  m0       and #imm
cdb1  m0       sec
cdb2  m0       sbc #imm
cdb5  m0       cmp #imm
cdb8  m0       bcs $cdbf
cdba  m0       lda #imm
cdbd  m0       tsb $a0
cdbf  m0       lda $a0
cdc1  m0       sta $1a
cdc3  m0       and #imm
cdc6  m0       trb $a0
cdc8  m0       asl a
cdc9  m0       tax
cdca  m0       lda $cfd0,x             ; cell_type_flag_table
cdcd  m0       and #imm
cdd0  m0       bpl $cdda
cdd2  m0       cpy #imm
cdd5  m0       beq $cddc
cdd7  m0       and #imm
cdda  m0       tsb $a0
cddc  m0       lda $a2
cdde  m0       and #imm
cde1  m0       sec
cde2  m0       sbc #imm
cde5  m0       cmp #imm
cde8  m0       bcs $cdef
cdea  m0       lda #imm
cded  m0       tsb $a2
cdef  m0       lda $a4                 ; probe_aux_level
cdf1  m0       beq $cdf9
cdf3  m0       clc
cdf4  m0       adc #imm
cdf7  m0       sta $a4
cdf9  m0       pla
cdfa  m0       ldx $6e
cdfc  m0       cmp #imm
cdff  m0       bne $ce04
ce01  m0       lda #imm
ce04  m0       clc
ce05  m0       adc #imm
ce08  m0       rtl
ce09  m0       lda #imm                ; nothing found
ce0c  m0       stz $a0
ce0e  m0       ldx $6e
ce10  m0       rtl
ce11  m0       tya                     ; the preceding cell
ce12  m0       and #imm
ce15  m0       beq $ce2f
ce17  m0       dey
ce18  m0       dey
ce19  m0       lda $a0
ce1b  m0       sta $1a
ce1d  m0       jsr $cf68
ce20  m0       cmp #imm
ce23  m0       bmi $ce37
ce25  m0       tay
ce26  m0       ora #imm
ce29  m0       clc
ce2a  m0       adc $98
ce2c  m0       jmp $cdab               ; the finish is out of a short branch's reach
ce2f  m0       ldy #imm                ; no preceding cell in the group
ce32  m0       lda #imm
ce35  m0       bra $ce2c               ; choice: the two later ways to the finish branch to the JMP at $CE2C
ce37  m0       lda $1a
ce39  m0       sta $a0
ce3b  m0       lda #imm
ce3e  m0       tay
ce3f  m0       ora $98
ce41  m0       bra $ce2c

; $CE43-$CF67: not listed.

; probe_read_cell: map word, block, half, attribute word, type; the type's
; handler through probe_call_handler, its answer limited.
.routine probe_read_cell b7:cf68 b7:cfcf 50 m0=50
.insn b7:cf68 b7:cf7a b7:cf81 b7:cf8d b7:cf9d b7:cfa5 b7:cfa9 b7:cfae b7:cfb3 b7:cfbd b7:cfc0 b7:cfc3
.insn b7:cfc8 b7:cfcc b7:cfcf
.operand b7:cf7b b7:cf82 b7:cf8e b7:cf9e b7:cfaa b7:cfaf b7:cfbe b7:cfc4 b7:cfc9 b7:cfcd
cf68  m0       lda $9a
cf6a  m0       sta $96                 ; probe_cell_x
cf6c  m0       lda [$8c],y             ; map word
cf6e  m0       tyx
cf6f  m0       sta $9c                 ; probe_map_word
cf71  m0       beq $cfcc
cf73  m0       bit #$4000              ; choice: bit 14 tested with BIT #$4000, as the strip writers do
cf76  m0       beq $cf7f
cf78  m0       lda $9a
cf7a  m0       eor #imm
cf7d  m0       sta $96
cf7f  m0       lda $9c
cf81  m0       and #imm                ; block number
cf84  m0       cmp $94                 ; bg_block_count
cf86  m0       bcs $cfcc
cf88  m0       asl a
cf89  m0       asl a
cf8a  m0       tay
cf8b  m0       lda $96
cf8d  m0       and #imm                ; half select
cf90  m0       beq $cf94
cf92  m0       iny
cf93  m0       iny
cf94  m0       lda [$90],y             ; attribute word
cf96  m0       bit #$8000              ; choice: bit 15 tested with BIT #$8000 and BEQ (seven bytes up to the EOR at $CF9D)
cf99  m0       beq $cfa4
cf9b  m0       lda $96
cf9d  m0       eor #imm
cfa0  m0       sta $96
cfa2  m0       lda [$90],y
cfa4  m0       txy                     ; the map offset again
cfa5  m0       bit $9c                 ; V = the block mirror
cfa7  m0       bvc $cfac
cfa9  m0       eor #imm
cfac  m0       sta $a0                 ; probe_attr
cfae  m0       and #imm                ; cell type
cfb1  m0       beq $cfcc
cfb3  m0       asl a
cfb4  m0       tax
cfb5  m0       lda $b7d07b,x           ; cell_type_handler_table
cfb9  m0       sta $9e                 ; probe_handler_ptr
cfbb  m0       lda $96
cfbd  m0       and #imm
cfc0  m0       jsr $d078               ; probe_call_handler
cfc3  m0       cmp #imm
cfc6  m0       bmi $cfcb
cfc8  m0       lda #imm
cfcb  m0       rts
cfcc  m0       lda #imm
cfcf  m0       rts

.data b7:cfd0 b7:cfff cell_type_flag_table   ; continues in the next page
