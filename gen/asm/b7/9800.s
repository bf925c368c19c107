; Bank $B7, sprite slot writers page 1: the end of the vertically mirrored
; frame writer, the frame writer with both mirrorings, the two piece-column
; writers, the vertical span writer and the first part of the draw-order sort.
.page b7:9800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 538
.modes m0=312 m1=226

.routine spr_write_frame_mirror_2_end b7:9800 b7:9800 1 m0=1
.insn b7:9800
9800  m0       rts                    ; after the store of X into oam_fill_ptr at $B7:97FE

; spr_write_frame_mirror_12: four entries, three counted piece groups.
.routine spr_write_frame_mirror_12 b7:9801 b7:99f9 256 m0=167 m1=89
.insn b7:9801 b7:981c b7:9837 b7:9869 b7:9888 b7:98b2 b7:9915 b7:9933 b7:998d b7:999b b7:99f5 b7:99f9
.insn b7:989b b7:989c
.inmode m1 b7:985b b7:9862
.inmode m1 b7:988e b7:9899
.inmode m1 b7:989f b7:98ba
.inmode m1 b7:98db b7:98f6
.inmode m1 b7:9911 b7:9917
.inmode m1 b7:9933 b7:993b
.inmode m1 b7:995d b7:9963
.inmode m1 b7:9970 b7:997b
.inmode m1 b7:9989 b7:998f
.inmode m1 b7:999b b7:99a3
.inmode m1 b7:99c5 b7:99cb
.inmode m1 b7:99d8 b7:99e3
.inmode m1 b7:99f1 b7:99f5
; static entry: three header words and the first record offset
9801  m0       ldy #imm
9804  m0       lda [$28],y
9806  m0       sta $1e                ; group counts 1 and 2
9808  m0       ldy #imm
980b  m0       lda [$28],y
980d  m0       sta $20                ; group 2 tile offset, group 3 count
980f  m0       ldy #imm
9812  m0       lda [$28],y
9814  m0       sta $22                ; group 3 tile offset
9816  m0       ldy #imm               ; first record
9819  m0       jmp $9888
; part one: the same with its own offsets
981c  m0       ldy #imm
981f  m0       lda [$28],y
9821  m0       sta $1e
9823  m0       ldy #imm
9826  m0       lda [$28],y
9828  m0       sta $20
982a  m0       ldy #imm
982d  m0       lda [$28],y
982f  m0       sta $22
9831  m0       ldy #imm
9834  m0       jmp $9888
; part two: tile word from the header, counts from the header, records from DP $84
9837  m0       ldy #imm
983a  m0       lda [$28],y
983c  m0       and #imm               ; part-two tile mask
983f  m0       clc
9840  m0       adc $1a
9842  m0       sta $1c
9844  m0       ldy #imm
9847  m0       lda [$28],y
9849  m0       sta $1f
984b  m0       ldy #imm
984e  m0       lda [$28],y
9850  m0       sta $21
9852  m0       ldy #imm
9855  m0       lda [$28],y
9857  m0       sta $24
9859  m0       sep #$20
985b  m1       ldy #imm
985e  m1       lda [$28],y
9860  m1       sta $1e                ; group 1 count
9862  m1       rep #$20
9864  m0       ldy $84
9866  m0       jmp $9888
; body entry: four header words
9869  m0       ldy #imm
986c  m0       lda [$28],y
986e  m0       sta $1e
9870  m0       ldy #imm
9873  m0       lda [$28],y
9875  m0       sta $20
9877  m0       ldy #imm
987a  m0       lda [$28],y
987c  m0       sta $22
987e  m0       ldy #imm
9881  m0       lda [$28],y
9883  m0       sta $24
9885  m0       ldy #imm
9888  m0       lda $82                ; oam_fill_ptr
988a  m0       lsr a
988b  m0       lsr a                  ; bit 1 stays in the carry
988c  m0       sep #$20
988e  m1       tax
988f  m1       adc $1e
9891  m1       clc
9892  m1       adc $1f
9894  m1       clc
9895  m1       adc $21
9897  m1       bmi $989f
9899  m1       rep #$20
989b  m0       pla                    ; overflow: drop the caller's return address
989c  m0       jmp $914e              ; spr_object_loop_exit
989f  m1       txa
98a0  m1       lsr a
98a1  m1       lsr a
98a2  m1       and #imm               ; high-table byte index mask
98a4  m1       sta $86
98a6  m1       txa
98a7  m1       and #imm               ; slot index mask
98a9  m1       tax
98aa  m1       lda $9154,x            ; spr_size_masks
98ad  m1       sta $26
98af  m1       ldx $82
98b1  m1       clc
98b2  m1       dec $1e
98b4  m1       bmi $9915
98b6  m1       lda [$2c],y            ; Y offset
98b8  m1       eor #imm               ; vertical mirror
98ba  m1       rep #$20
98bc  m0       and #imm
98bf  m0       adc $8a                ; spr_screen_y, with the carry of the last tile step
98c1  m0       cmp #imm               ; vertical limit
98c4  m0       bcs $9900
98c6  m0       sbc #imm               ; bias, carry clear
98c9  m0       sta $01,x
98cb  m0       lda [$28],y            ; X offset in the low byte
98cd  m0       eor #imm               ; horizontal mirror
98d0  m0       and #imm
98d3  m0       clc
98d4  m0       adc $88                ; spr_screen_x
98d6  m0       cmp #imm               ; X threshold
98d9  m0       sep #$20
98db  m1       sta $00,x
98dd  m1       lda $26
98df  m1       bcs $98e3
98e1  m1       and #imm               ; keep the size bit only
98e3  m1       ora ($86)
98e5  m1       sta ($86)
98e7  m1       lda $26
98e9  m1       bpl $98f2
98eb  m1       inc $86                ; next high-table byte, no carry into the high byte
98ed  m1       lda #imm               ; first-slot mask
.fill b7:98ef b7:98ef $18
98ef  m1       ???                    ; not determinable: a one-byte instruction the steps do not give; the range holds one more than they name; the test image holds CLC here
98f0  m1       bra $98f4
98f2  m1       asl a
98f3  m1       asl a
98f4  m1       sta $26
98f6  m1       rep #$20
98f8  m0       lda $1c
98fa  m0       sta $02,x
98fc  m0       inx
98fd  m0       inx
98fe  m0       inx
98ff  m0       inx
9900  m0       clc
9901  m0       lda $1c
9903  m0       inc a
9904  m0       inc a
9905  m0       bit #$0010
9908  m0       beq $990d
990a  m0       adc #imm               ; skip to the next tile row
990d  m0       sta $1c
990f  m0       sep #$20
9911  m1       iny
9912  m1       iny
9913  m1       bra $98b2
9915  m1       lda $20
9917  m1       rep #$20
9919  m0       and #imm
991c  m0       clc
991d  m0       adc $1a
991f  m0       sta $1c
9921  m0       lda $88
9923  m0       clc
9924  m0       adc #imm
9927  m0       sta $88
9929  m0       lda $8a
992b  m0       clc
992c  m0       adc #imm
992f  m0       sta $8a
9931  m0       sep #$20
9933  m1       dec $1f
9935  m1       bmi $998d
9937  m1       lda [$2c],y
9939  m1       eor #imm
993b  m1       rep #$20
993d  m0       and #imm
9940  m0       clc
9941  m0       adc $8a
9943  m0       cmp #imm
9946  m0       bcs $9985
9948  m0       sbc #imm
994b  m0       sta $01,x
994d  m0       lda [$28],y
994f  m0       eor #imm
9952  m0       and #imm
9955  m0       clc
9956  m0       adc $88
9958  m0       bit #$0100             ; X bit 8
995b  m0       sep #$20
995d  m1       sta $00,x
995f  m1       beq $997b
9961  m1       stx $84
9963  m1       rep #$20
9965  m0       txa
9966  m0       and #imm               ; slot offset in the buffer
9969  m0       lsr a
996a  m0       lsr a
996b  m0       tax
996c  m0       lsr a
996d  m0       lsr a
996e  m0       sep #$20
9970  m1       sta $86
9972  m1       lda $91d4,x            ; spr_hi_bit_masks
9975  m1       ora ($86)
9977  m1       sta ($86)
9979  m1       ldx $84
997b  m1       rep #$20
997d  m0       lda $1c
997f  m0       sta $02,x
9981  m0       inx
9982  m0       inx
9983  m0       inx
9984  m0       inx
9985  m0       inc $1c
9987  m0       sep #$20
9989  m1       iny
998a  m1       iny
998b  m1       bra $9933
998d  m1       lda $22
998f  m1       rep #$20
9991  m0       and #imm
9994  m0       clc
9995  m0       adc $1a
9997  m0       sta $1c
9999  m0       sep #$20
999b  m1       dec $21
999d  m1       bmi $99f5
999f  m1       lda [$2c],y
99a1  m1       eor #imm
99a3  m1       rep #$20
99a5  m0       and #imm
99a8  m0       clc
99a9  m0       adc $8a
99ab  m0       cmp #imm
99ae  m0       bcs $99ed
99b0  m0       sbc #imm
99b3  m0       sta $01,x
99b5  m0       lda [$28],y
99b7  m0       eor #imm
99ba  m0       and #imm
99bd  m0       clc
99be  m0       adc $88
99c0  m0       bit #$0100
99c3  m0       sep #$20
99c5  m1       sta $00,x
99c7  m1       beq $99e3
99c9  m1       stx $84
99cb  m1       rep #$20
99cd  m0       txa
99ce  m0       and #imm
99d1  m0       lsr a
99d2  m0       lsr a
99d3  m0       tax
99d4  m0       lsr a
99d5  m0       lsr a
99d6  m0       sep #$20
99d8  m1       sta $86
99da  m1       lda $91d4,x
99dd  m1       ora ($86)
99df  m1       sta ($86)
99e1  m1       ldx $84
99e3  m1       rep #$20
99e5  m0       lda $1c
99e7  m0       sta $02,x
99e9  m0       inx
99ea  m0       inx
99eb  m0       inx
99ec  m0       inx
99ed  m0       inc $1c
99ef  m0       sep #$20
99f1  m1       iny
99f2  m1       iny
99f3  m1       bra $999b
99f5  m1       rep #$20
99f7  m0       stx $82
99f9  m0       rts

; spr_draw_piece_column: a rising column of pieces, count capped in 8-line units.
.routine spr_draw_piece_column b7:99fa b7:9a6e 65 m0=22 m1=43
.insn b7:99fa b7:9a0d b7:9a42 b7:9a4d b7:9a6a b7:9a6e
.operand b7:99fd b7:9a08 b7:9a18 b7:9a1f b7:9a2c b7:9a30 b7:9a3b b7:9a46
.inmode m1 b7:9a0f b7:9a42
.inmode m1 b7:9a4f b7:9a6a
99fa  m0       lda $3f                ; offset byte and count byte
99fc  m0       and #imm
99ff  m0       clc
9a00  m0       adc $8a
9a02  m0       bmi $9a6e
9a04  m0       beq $9a6e
9a06  m0       clc
9a07  m0       adc #imm
9a0a  m0       lsr a
9a0b  m0       lsr a
9a0c  m0       lsr a
9a0d  m0       sep #$20
9a0f  m1       cmp $40
9a11  m1       bcs $9a15
9a13  m1       sta $40                ; count capped
9a15  m1       ldx $82
9a17  m1       cpx #imm               ; end of oam_shadow
9a1a  m1       bcs $9a6a
9a1c  m1       lda $3f
9a1e  m1       sbc #imm               ; carry clear: the step plus one
9a20  m1       sta $3f
9a22  m1       clc
9a23  m1       adc $8a
9a25  m1       bcc $9a2b
9a27  m1       bit $8b
9a29  m1       bpl $9a66
9a2b  m1       cmp #imm
9a2d  m1       bcs $9a66
9a2f  m1       sbc #imm
9a31  m1       sta $01,x
9a33  m1       lda $3e
9a35  m1       clc
9a36  m1       adc $88
9a38  m1       sta $00,x
9a3a  m1       lda #imm
9a3c  m1       adc $89                ; with the carry of the X byte
9a3e  m1       beq $9a5a
9a40  m1       stx $84
9a42  m1       rep #$20
9a44  m0       txa
9a45  m0       and #imm
9a48  m0       lsr a
9a49  m0       lsr a
9a4a  m0       tax
9a4b  m0       lsr a
9a4c  m0       lsr a
9a4d  m0       sep #$20
9a4f  m1       sta $86
9a51  m1       lda $91d4,x            ; spr_hi_bit_masks
9a54  m1       ora ($86)
9a56  m1       sta ($86)
9a58  m1       ldx $84
9a5a  m1       lda $1c
9a5c  m1       sta $02,x
9a5e  m1       lda $1d
9a60  m1       sta $03,x
9a62  m1       inx
9a63  m1       inx
9a64  m1       inx
9a65  m1       inx
9a66  m1       dec $40
9a68  m1       bne $9a17
9a6a  m1       rep #$20
9a6c  m0       stx $82
9a6e  m0       rts

; spr_draw_piece_column_alt: 16-line units, size bit on every piece, one piece moved by DP $38.
.routine spr_draw_piece_column_alt b7:9a6f b7:9b0d 89 m0=32 m1=57
.insn b7:9a6f b7:9a86 b7:9acc b7:9ad7 b7:9ae0 b7:9aeb b7:9b09 b7:9b0b b7:9b0d
.operand b7:9a72 b7:9a80 b7:9a91 b7:9a98 b7:9aa5 b7:9aa9 b7:9aaf b7:9ac7 b7:9ad0 b7:9ae4
.inmode m1 b7:9a88 b7:9acc
.inmode m1 b7:9ad9 b7:9ae0
.inmode m1 b7:9aed b7:9b09
9a6f  m0       lda $3f
9a71  m0       and #imm
9a74  m0       clc
9a75  m0       adc $8a
9a77  m0       bmi $9a7b
9a79  m0       bne $9a7e
9a7b  m0       jmp $9b0d
9a7e  m0       clc
9a7f  m0       adc #imm
9a82  m0       lsr a
9a83  m0       lsr a
9a84  m0       lsr a
9a85  m0       lsr a
9a86  m0       sep #$20
9a88  m1       cmp $40
9a8a  m1       bcs $9a8e
9a8c  m1       sta $40
9a8e  m1       ldx $82
9a90  m1       cpx #imm
9a93  m1       bcs $9b09
9a95  m1       lda $3f
9a97  m1       sbc #imm
9a99  m1       sta $3f
9a9b  m1       clc
9a9c  m1       adc $8a
9a9e  m1       bcc $9aa4
9aa0  m1       bit $8b
9aa2  m1       bpl $9b05
9aa4  m1       cmp #imm
9aa6  m1       bcs $9b05
9aa8  m1       sbc #imm
9aaa  m1       sta $84                ; the Y byte for a moment
9aac  m1       lda $40
9aae  m1       cmp #imm               ; the special piece's count
9ab0  m1       bne $9ab9
9ab2  m1       lda $84
9ab4  m1       clc
9ab5  m1       adc $38
9ab7  m1       sta $84
9ab9  m1       lda $84
9abb  m1       sta $01,x
9abd  m1       stx $84
9abf  m1       lda $3e
9ac1  m1       clc
9ac2  m1       adc $88
9ac4  m1       sta $00,x
9ac6  m1       lda #imm
9ac8  m1       adc $89
9aca  m1       beq $9ae0
9acc  m1       rep #$20
9ace  m0       txa
9acf  m0       and #imm
9ad2  m0       lsr a
9ad3  m0       lsr a
9ad4  m0       tax
9ad5  m0       lsr a
9ad6  m0       lsr a
9ad7  m0       sep #$20
9ad9  m1       sta $86
9adb  m1       lda $9154,x            ; spr_size_masks: size and X bit 8
9ade  m1       bra $9af3
9ae0  m1       rep #$20
9ae2  m0       txa
9ae3  m0       and #imm
9ae6  m0       lsr a
9ae7  m0       lsr a
9ae8  m0       tax
9ae9  m0       lsr a
9aea  m0       lsr a
9aeb  m0       sep #$20
9aed  m1       sta $86
9aef  m1       lda $91d4,x
9af2  m1       asl a                  ; the size bit alone
9af3  m1       ora ($86)
9af5  m1       sta ($86)
9af7  m1       ldx $84
9af9  m1       lda $1c
9afb  m1       sta $02,x
9afd  m1       lda $1d
9aff  m1       sta $03,x
9b01  m1       inx
9b02  m1       inx
9b03  m1       inx
9b04  m1       inx
9b05  m1       dec $40
9b07  m1       bne $9a90
9b09  m1       rep #$20
9b0b  m0       stx $82
9b0d  m0       rts

; spr_write_vertical_span: top piece, body pieces and an end piece in one column.
.routine spr_write_vertical_span b7:9b0e b7:9bcb 102 m0=65 m1=37
.insn b7:9b0e b7:9b21 b7:9b2e b7:9b47 b7:9b63 b7:9b9f b7:9bbb b7:9bcb
.operand b7:9b1f b7:9b27 b7:9b38 b7:9b42 b7:9b45 b7:9b50 b7:9b5c b7:9b72 b7:9b78 b7:9b81 b7:9b8a b7:9b9d b7:9ba8 b7:9bb4
.inmode m1 b7:9b23 b7:9b2e
.inmode m1 b7:9b49 b7:9b63
.inmode m1 b7:9ba1 b7:9bbb
9b0e  m0       lda $001e,y            ; object_record.attr
9b11  m0       sta $1a
9b13  m0       inc a
9b14  m0       inc a
9b15  m0       sta $1c
9b17  m0       lda $82
9b19  m0       lsr a
9b1a  m0       lsr a
9b1b  m0       tax
9b1c  m0       lsr a
9b1d  m0       lsr a
9b1e  m0       and #imm
9b21  m0       sep #$20
9b23  m1       sta $86
9b25  m1       txa
9b26  m1       and #imm
9b28  m1       tax                    ; slot number with the high byte left in the accumulator
9b29  m1       lda $9154,x
9b2c  m1       sta $26
9b2e  m1       rep #$20
9b30  m0       ldx $82
9b32  m0       lda $8a
9b34  m0       sta $01,x
9b36  m0       clc
9b37  m0       adc #imm
9b3a  m0       bmi $9b71
9b3c  m0       sta $8a
9b3e  m0       lda $88
9b40  m0       sec
9b41  m0       sbc #imm
9b44  m0       cmp #imm
9b47  m0       sep #$20
9b49  m1       sta $00,x
9b4b  m1       lda $26
9b4d  m1       bcs $9b51
9b4f  m1       and #imm
9b51  m1       ora ($86)
9b53  m1       sta ($86)
9b55  m1       lda $26
9b57  m1       bpl $9b5f
9b59  m1       inc $86
9b5b  m1       lda #imm
9b5d  m1       bra $9b61
9b5f  m1       asl a
9b60  m1       asl a
9b61  m1       sta $26
9b63  m1       rep #$20
9b65  m0       lda $1a
9b67  m0       sta $02,x
9b69  m0       inx
9b6a  m0       inx
9b6b  m0       inx
9b6c  m0       inx
9b6d  m0       lda $8a
9b6f  m0       bra $9b74
9b71  m0       ora #imm
9b74  m0       sta $01,x
9b76  m0       clc
9b77  m0       adc #imm
9b7a  m0       sta $8a
9b7c  m0       cmp $40
9b7e  m0       bcc $9b9a
9b80  m0       sbc #imm
9b83  m0       cmp $40
9b85  m0       bcs $9bc9
9b87  m0       sta $8a
9b89  m0       lda #imm
9b8c  m0       trb $26                ; end piece: bits of DP $26-$27 cleared
9b8e  m0       bit $3e
9b90  m0       bmi $9b9a
9b92  m0       inc $1c
9b94  m0       inc $1c
9b96  m0       dec $88
9b98  m0       dec $88
9b9a  m0       lda $88
9b9c  m0       cmp #imm
9b9f  m0       sep #$20
9ba1  m1       sta $00,x
9ba3  m1       lda $26
9ba5  m1       bcs $9ba9
9ba7  m1       and #imm
9ba9  m1       ora ($86)
9bab  m1       sta ($86)
9bad  m1       lda $26
9baf  m1       bpl $9bb7
9bb1  m1       inc $86
9bb3  m1       lda #imm
9bb5  m1       bra $9bb9
9bb7  m1       asl a
9bb8  m1       asl a
9bb9  m1       sta $26
9bbb  m1       rep #$20
9bbd  m0       lda $1c
9bbf  m0       sta $02,x
9bc1  m0       inx
9bc2  m0       inx
9bc3  m0       inx
9bc4  m0       inx
9bc5  m0       lda $8a
9bc7  m0       bra $9b74
9bc9  m0       stx $82
9bcb  m0       rts

; spr_sort_draw_order, first part: seed, forward pass, start of the backward pass.
.routine spr_sort_draw_order_head b7:9bcc b7:9c00 25 m0=25
.insn b7:9bcc b7:9bcf b7:9bd0 b7:9bd3 b7:9bd5 b7:9bd8 b7:9bda b7:9bdd b7:9bdf b7:9be1 b7:9be3 b7:9be5 b7:9be7
.insn b7:9be9 b7:9beb b7:9bec b7:9bed b7:9bf0 b7:9bf2 b7:9bf4 b7:9bf7 b7:9bf9 b7:9bfb b7:9bfd b7:9bff
.operand b7:9bd6 b7:9bee
9bcc  m0       lda $1524              ; first entry of draw_order_list
9bcf  m0       tay
9bd0  m0       lda $000e,y            ; its draw_order key
9bd3  m0       sta $84
9bd5  m0       ldx #imm               ; forward start
9bd8  m0       ldy $04,x
9bda  m0       lda $000e,y
9bdd  m0       cmp $84
9bdf  m0       sta $84                ; the running key is always the key just read
9be1  m0       bcc $9beb
9be3  m0       beq $9beb
9be5  m0       lda $02,x
9be7  m0       sta $04,x
9be9  m0       sty $02,x              ; the record moves one place to the front
9beb  m0       inx
9bec  m0       inx
9bed  m0       cpx #imm               ; forward end, backward start
9bf0  m0       bne $9bd8
9bf2  m0       ldy $00,x
9bf4  m0       lda $000e,y
9bf7  m0       cmp $84
9bf9  m0       sta $84
9bfb  m0       bcs $9c03
9bfd  m0       lda $02,x
9bff  m0       sta $00,x              ; the exchange ends in the next page
