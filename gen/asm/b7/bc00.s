; Bank $B7, strip writers page 1: the body of column writer f (used only by
; the whole-screen fill), the strip update entry of family a with its column
; writer, and the first part of its row writer.
.page b7:bc00
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 361
.modes m0=361

; bg_write_column_f from the reservation on (its early test and the load of
; vram_queue_bytes end the previous page); map rows of one word per block.
.routine bg_write_column_f_body b7:bc01 b7:bd0c 132 m0=132
.insn b7:bc01 b7:bc0e b7:bc53 b7:bc5c b7:bc76 b7:bc7b b7:bc89 b7:bc8b b7:bc8c b7:bc8f b7:bcb7 b7:bcbc
.insn b7:bce4 b7:bd0a
.operand b7:bc7c
bc01  m0       clc
bc02  m0       adc #imm                ; the column's reservation, no budget test
bc05  m0       sta $1560
bc08  m0       lda $196d
bc0b  m0       ldx $1989               ; camera_dx: only its sign
bc0e  m0       bpl $bc17
bc10  m0       lda $196d
bc13  m0       sec
bc14  m0       sbc #imm                ; left edge of a leftward scroll
bc17  m0       tay                     ; column x
bc18  m0       and #imm
bc1b  m0       lsr a
bc1c  m0       lsr a
bc1d  m0       lsr a
bc1e  m0       lsr a
bc1f  m0       clc
bc20  m0       adc $8c                 ; bg_map_ptr
bc22  m0       sta $1a
bc24  m0       lda $1973               ; camera_y
bc27  m0       sec
bc28  m0       sbc #imm
bc2b  m0       and #imm
bc2e  m0       clc
bc2f  m0       adc $1a
bc31  m0       sta $1a                 ; map word of the column's first block
bc33  m0       tya
bc34  m0       and #imm
bc37  m0       lsr a
bc38  m0       lsr a                   ; bit 1 leaves through the carry
bc39  m0       adc $1967               ; bg_block_tiles_base
bc3c  m0       sta $1c                 ; tile column
bc3e  m0       tya
bc3f  m0       and #imm
bc42  m0       eor #imm
bc45  m0       lsr a
bc46  m0       lsr a
bc47  m0       adc $1967
bc4a  m0       sta $1e                 ; mirrored tile column
bc4c  m0       lda $8e                 ; map bank, the exit bank above it
bc4e  m0       pha
bc4f  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
bc50  m0       ldx #imm                ; staging start
bc53  m0       lda ($1a)               ; map word
bc55  m0       bmi $bcb7
bc57  m0       bit #$4000
bc5a  m0       bne $bc8f
bc5c  m0       asl a
bc5d  m0       asl a
bc5e  m0       asl a
bc5f  m0       asl a
bc60  m0       asl a                   ; bit 11 is left in the carry
bc61  m0       adc $1c
bc63  m0       tay
bc64  m0       lda $0000,y
bc67  m0       sta $00,x
bc69  m0       lda $0008,y
bc6c  m0       sta $02,x
bc6e  m0       lda $0010,y
bc71  m0       sta $04,x
bc73  m0       lda $0018,y
bc76  m0       sta $06,x
bc78  m0       lda $1a
bc7a  m0       clc
bc7b  m0       adc #imm                ; map step to the next block
bc7e  m0       sta $1a
bc80  m0       txa
bc81  m0       clc
bc82  m0       adc #imm                ; staging step
bc85  m0       tax
bc86  m0       cpx #imm                ; staging end
bc89  m0       bne $bc53
bc8b  m0       plb                     ; exit bank from DP $8F
bc8c  m0       jmp $b72f               ; bg_column_exit
bc8f  m0       asl a
bc90  m0       asl a
bc91  m0       asl a
bc92  m0       asl a
bc93  m0       asl a
bc94  m0       adc $1e
bc96  m0       tay
bc97  m0       lda $0000,y
bc9a  m0       eor #imm
bc9d  m0       sta $00,x
bc9f  m0       lda $0008,y
bca2  m0       eor #imm
bca5  m0       sta $02,x
bca7  m0       lda $0010,y
bcaa  m0       eor #imm
bcad  m0       sta $04,x
bcaf  m0       lda $0018,y
bcb2  m0       eor #imm
bcb5  m0       bra $bc76
bcb7  m0       bit #$4000
bcba  m0       bne $bce4
bcbc  m0       asl a
bcbd  m0       asl a
bcbe  m0       asl a
bcbf  m0       asl a
bcc0  m0       asl a
bcc1  m0       adc $1c
bcc3  m0       tay
bcc4  m0       lda $0018,y
bcc7  m0       eor #imm
bcca  m0       sta $00,x
bccc  m0       lda $0010,y
bccf  m0       eor #imm
bcd2  m0       sta $02,x
bcd4  m0       lda $0008,y
bcd7  m0       eor #imm
bcda  m0       sta $04,x
bcdc  m0       lda $0000,y
bcdf  m0       eor #imm
bce2  m0       bra $bc76
bce4  m0       asl a
bce5  m0       asl a
bce6  m0       asl a
bce7  m0       asl a
bce8  m0       asl a
bce9  m0       adc $1e
bceb  m0       tay
bcec  m0       lda $0018,y
bcef  m0       eor #imm
bcf2  m0       sta $00,x
bcf4  m0       lda $0010,y
bcf7  m0       eor #imm
bcfa  m0       sta $02,x
bcfc  m0       lda $0008,y
bcff  m0       eor #imm
bd02  m0       sta $04,x
bd04  m0       lda $0000,y
bd07  m0       eor #imm
bd0a  m0       jmp $bc76

; $BD0D-$BE2B: not listed; whatever lies there runs in the interpreter.

; bg_update_strips_a: clears the strip selector, then column a and row a.
.routine bg_update_strips_a b7:be2c b7:be36 3 m0=3
.insn b7:be2c b7:be2f b7:be33
be2c  m0       stz $197b               ; bg_strip_select
be2f  m0       jsl $b7be37
be33  m0       jml $b7bf4f

; bg_write_column_a: map columns of consecutive words, two increments per block.
.routine bg_write_column_a b7:be37 b7:bf4e 137 m0=137
.insn b7:be37 b7:be3a b7:be42 b7:be47 b7:be53 b7:be59 b7:be5d b7:be6a b7:be6d b7:be7a b7:be85 b7:be88
.insn b7:be96 b7:be99 b7:bea2 b7:bebc b7:bec4 adc b7:bec8 cmp b7:becb b7:becd b7:bece b7:bed1 b7:bedc b7:bee4
.insn b7:beec b7:bef4 b7:bef9 b7:befe b7:bf09 b7:bf11 b7:bf19 b7:bf21 b7:bf26 b7:bf31 b7:bf39 b7:bf41
.insn b7:bf49 b7:bf4c
.operand b7:be3b b7:be48 b7:be5a b7:be5e b7:be6b b7:be6e b7:be7b b7:be86 b7:be89 b7:be97 b7:bec5 b7:bec9
.operand b7:bedd b7:bee5 b7:beed b7:bef5 b7:bf0a b7:bf12 b7:bf1a b7:bf22 b7:bf32 b7:bf3a b7:bf42 b7:bf4a
be37  m0       lda $196d               ; camera_x
be3a  m0       and #imm
be3d  m0       cmp $197d               ; bg_column_done
be40  m0       bne $be43
be42  m0       rtl                     ; column already written and not yet sent
be43  m0       lda $1560               ; vram_queue_bytes
be46  m0       clc
be47  m0       adc #imm                ; the column's reservation, no budget test
be4a  m0       sta $1560
be4d  m0       lda $196d
be50  m0       ldx $1989               ; camera_dx: only its sign
be53  m0       bpl $be5c
be55  m0       lda $196d
be58  m0       sec
be59  m0       sbc #imm                ; left edge of a leftward scroll
be5c  m0       tay                     ; column x
be5d  m0       and #imm
be60  m0       asl a
be61  m0       clc
be62  m0       adc $8c                 ; bg_map_ptr
be64  m0       sta $1a
be66  m0       lda $1973               ; camera_y
be69  m0       sec
be6a  m0       sbc #imm
be6d  m0       and #imm
be70  m0       lsr a
be71  m0       lsr a
be72  m0       lsr a
be73  m0       lsr a
be74  m0       clc
be75  m0       adc $1a
be77  m0       sta $1a                 ; map word of the column's first block
be79  m0       tya
be7a  m0       and #imm
be7d  m0       lsr a
be7e  m0       lsr a                   ; bit 1 leaves through the carry
be7f  m0       adc $1967               ; bg_block_tiles_base
be82  m0       sta $1c                 ; tile column
be84  m0       tya
be85  m0       and #imm
be88  m0       eor #imm
be8b  m0       lsr a
be8c  m0       lsr a
be8d  m0       adc $1967
be90  m0       sta $1e                 ; mirrored tile column
be92  m0       lda $8e                 ; map bank, the exit bank above it
be94  m0       pha
be95  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
be96  m0       ldx #imm                ; staging start
be99  m0       lda ($1a)               ; map word
be9b  m0       bmi $bef9
be9d  m0       bit #$4000
bea0  m0       bne $bed1
bea2  m0       asl a
bea3  m0       asl a
bea4  m0       asl a
bea5  m0       asl a
bea6  m0       asl a                   ; bit 11 is left in the carry
bea7  m0       adc $1c
bea9  m0       tay
beaa  m0       lda $0000,y
bead  m0       sta $00,x
beaf  m0       lda $0008,y
beb2  m0       sta $02,x
beb4  m0       lda $0010,y
beb7  m0       sta $04,x
beb9  m0       lda $0018,y
bebc  m0       sta $06,x
bebe  m0       inc $1a
bec0  m0       inc $1a                 ; next block down
bec2  m0       txa
bec3  m0       clc
bec4  m0       adc #imm                ; staging step
bec7  m0       tax
bec8  m0       cmp #imm                ; staging end: A still holds the new X
becb  m0       bne $be99
becd  m0       plb                     ; exit bank from DP $8F
bece  m0       jmp $b72f               ; bg_column_exit
bed1  m0       asl a
bed2  m0       asl a
bed3  m0       asl a
bed4  m0       asl a
bed5  m0       asl a
bed6  m0       adc $1e
bed8  m0       tay
bed9  m0       lda $0000,y
bedc  m0       eor #imm
bedf  m0       sta $00,x
bee1  m0       lda $0008,y
bee4  m0       eor #imm
bee7  m0       sta $02,x
bee9  m0       lda $0010,y
beec  m0       eor #imm
beef  m0       sta $04,x
bef1  m0       lda $0018,y
bef4  m0       eor #imm
bef7  m0       bra $bebc
bef9  m0       bit #$4000
befc  m0       bne $bf26
befe  m0       asl a
beff  m0       asl a
bf00  m0       asl a
bf01  m0       asl a
bf02  m0       asl a
bf03  m0       adc $1c
bf05  m0       tay
bf06  m0       lda $0018,y
bf09  m0       eor #imm
bf0c  m0       sta $00,x
bf0e  m0       lda $0010,y
bf11  m0       eor #imm
bf14  m0       sta $02,x
bf16  m0       lda $0008,y
bf19  m0       eor #imm
bf1c  m0       sta $04,x
bf1e  m0       lda $0000,y
bf21  m0       eor #imm
bf24  m0       bra $bebc
bf26  m0       asl a
bf27  m0       asl a
bf28  m0       asl a
bf29  m0       asl a
bf2a  m0       asl a
bf2b  m0       adc $1e
bf2d  m0       tay
bf2e  m0       lda $0018,y
bf31  m0       eor #imm
bf34  m0       sta $00,x
bf36  m0       lda $0010,y
bf39  m0       eor #imm
bf3c  m0       sta $02,x
bf3e  m0       lda $0008,y
bf41  m0       eor #imm
bf44  m0       sta $04,x
bf46  m0       lda $0000,y
bf49  m0       eor #imm
bf4c  m0       jmp $bebc

; bg_write_row_a, up to the second store of its bit-14 path; the rest of that
; path and both bit-15 paths are in the next page and come back to $B7:BFD0.
.routine bg_write_row_a_head b7:bf4f b7:c000 89 m0=89
.insn b7:bf4f b7:bf52 b7:bf5a b7:bf5b b7:bf5f b7:bf62 b7:bf65 b7:bf69 b7:bf6c b7:bf73 b7:bf75 b7:bf79
.insn b7:bf82 b7:bf85 b7:bf86 b7:bf8f b7:bf91 b7:bf92 b7:bf9b b7:bf9e b7:bfa4 b7:bfa6 b7:bfa9 b7:bfaa
.insn b7:bfad b7:bfaf b7:bfb1 b7:bfb6 b7:bfd0 b7:bfd5 b7:bfdc b7:bfe0 b7:bfe5 b7:bfe6 b7:bfe9 b7:bff4
.insn b7:bffc b7:bfff
.operand b7:bf53 b7:bf60 b7:bf6a b7:bf6d b7:bf7a b7:bf83 b7:bf87 b7:bf93 b7:bf9c b7:bf9f b7:bfab b7:bfd6
.operand b7:bfdd b7:bfe1 b7:bff5 b7:bffd
bf4f  m0       lda $1973               ; camera_y
bf52  m0       and #imm
bf55  m0       cmp $1981               ; bg_row_done
bf58  m0       bne $bf5b
bf5a  m0       rtl                     ; row already written and not yet sent
bf5b  m0       lda $1560
bf5e  m0       clc
bf5f  m0       adc #imm
bf62  m0       sta $1560               ; vram_queue_bytes, no budget test
bf65  m0       lda $196d
bf68  m0       sec
bf69  m0       sbc #imm
bf6c  m0       and #imm
bf6f  m0       asl a
bf70  m0       clc
bf71  m0       adc $8c
bf73  m0       sta $1a                 ; map column
bf75  m0       lda $1973
bf78  m0       sec
bf79  m0       sbc #imm
bf7c  m0       ldx $1985               ; camera_dy: only its sign
bf7f  m0       bpl $bf85
bf81  m0       sec
bf82  m0       sbc #imm
bf85  m0       tay                     ; row position
bf86  m0       and #imm
bf89  m0       lsr a
bf8a  m0       lsr a
bf8b  m0       lsr a
bf8c  m0       lsr a                   ; bit 3 leaves through the carry
bf8d  m0       adc $1a
bf8f  m0       sta $1a
bf91  m0       tya
bf92  m0       and #imm
bf95  m0       adc $1967               ; bg_block_tiles_base, with the carry of the map row
bf98  m0       sta $1c
bf9a  m0       tya
bf9b  m0       and #imm
bf9e  m0       eor #imm
bfa1  m0       adc $1967
bfa4  m0       sta $1e
bfa6  m0       lda $8e
bfa8  m0       pha
bfa9  m0       plb                     ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the other strip writers
bfaa  m0       ldx #imm
bfad  m0       lda ($1a)
bfaf  m0       bmi $c011
bfb1  m0       bit #$4000
bfb4  m0       bne $bfe9
bfb6  m0       asl a
bfb7  m0       asl a
bfb8  m0       asl a
bfb9  m0       asl a
bfba  m0       asl a
bfbb  m0       adc $1c
bfbd  m0       tay
bfbe  m0       lda $0000,y
bfc1  m0       sta $00,x
bfc3  m0       lda $0002,y
bfc6  m0       sta $02,x
bfc8  m0       lda $0004,y
bfcb  m0       sta $04,x
bfcd  m0       lda $0006,y
bfd0  m0       sta $06,x
bfd2  m0       lda $1a
bfd4  m0       clc
bfd5  m0       adc #imm                ; map step to the next block
bfd8  m0       sta $1a
bfda  m0       txa
bfdb  m0       clc
bfdc  m0       adc #imm
bfdf  m0       tax
bfe0  m0       cpx #imm
bfe3  m0       bne $bfad
bfe5  m0       plb
bfe6  m0       jmp $baaf               ; bg_row_exit
bfe9  m0       asl a
bfea  m0       asl a
bfeb  m0       asl a
bfec  m0       asl a
bfed  m0       asl a
bfee  m0       adc $1c
bff0  m0       tay
bff1  m0       lda $0006,y
bff4  m0       eor #imm
bff7  m0       sta $00,x
bff9  m0       lda $0004,y
bffc  m0       eor #imm
bfff  m0       sta $02,x

; The column writer's jump to the column store, which the description of the
; column writers names by kind.
.insn b7:bc8c jmp
