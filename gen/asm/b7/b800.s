; Bank $B7, strip upload page: the flip paths of the second-layer column
; writer, the column, second-layer column and row uploads, the row writer of
; family e with the common row store, and the head of column writer f.
.page b7:b800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 364
.modes m0=336 m1=28
.share strips b800 bbf1 358 m0=330 m1=28
.share column_f_head bbf2 bbff 6 m0=6           ; the head of column writer f, also described with its body

; bg_write_column_layer2, the rest of its flip paths; each goes back to the
; fourth-word store at $B7:B7CF in the previous page.
.routine bg_write_column_layer2_tail b7:b802 b7:b86c 48 m0=48
.insn b7:b802 b7:b815 b7:b817 b7:b81c b7:b842 b7:b844 b7:b86a
.operand b7:b803 b7:b80b b7:b813 b7:b828 b7:b830 b7:b838 b7:b840 b7:b850 b7:b858 b7:b860 b7:b868
b802  m0       eor #imm
b805  m0       sta $02,x
b807  m0       lda $0010,y
b80a  m0       eor #imm
b80d  m0       sta $04,x
b80f  m0       lda $0018,y
b812  m0       eor #imm
b815  m0       bra $b7cf
b817  m0       bit #$4000
b81a  m0       bne $b844
b81c  m0       asl a
b81d  m0       asl a
b81e  m0       asl a
b81f  m0       asl a
b820  m0       asl a
b821  m0       adc $1c
b823  m0       tay
b824  m0       lda $0018,y
b827  m0       eor #imm
b82a  m0       sta $00,x
b82c  m0       lda $0010,y
b82f  m0       eor #imm
b832  m0       sta $02,x
b834  m0       lda $0008,y
b837  m0       eor #imm
b83a  m0       sta $04,x
b83c  m0       lda $0000,y
b83f  m0       eor #imm
b842  m0       bra $b7cf
b844  m0       asl a
b845  m0       asl a
b846  m0       asl a
b847  m0       asl a
b848  m0       asl a
b849  m0       adc $1e
b84b  m0       tay
b84c  m0       lda $0018,y
b84f  m0       eor #imm
b852  m0       sta $00,x
b854  m0       lda $0010,y
b857  m0       eor #imm
b85a  m0       sta $02,x
b85c  m0       lda $0008,y
b85f  m0       eor #imm
b862  m0       sta $04,x
b864  m0       lda $0000,y
b867  m0       eor #imm
b86a  m0       jmp $b7cf

; bg_upload_column: the leading-edge column to the tilemap on DMA channel 0.
.routine bg_upload_column b7:b86d b7:b8d0 42 m0=32 m1=10
.insn b7:b86d b7:b878 b7:b879 b7:b87c b7:b891 b7:b897 b7:b8a0 b7:b8c5 b7:b8c7 b7:b8d0
.operand b7:b871 b7:b87f b7:b88f b7:b895 b7:b89e b7:b8a7 b7:b8b0 b7:b8b6 b7:b8c1 b7:b8ca
b86d  m0       lda $196d
b870  m0       and #imm
b873  m0       cmp $197d              ; bg_column_done
b876  m0       bne $b879
b878  m0       rtl
b879  m0       sta $197d              ; marked before any register write
b87c  m0       sep #$20
b87e  m1       lda #imm
b880  m1       sta $2115              ; VMAIN
b883  m1       rep #$20
b885  m0       lda $196d
b888  m0       ldx $1989              ; camera_dx
b88b  m0       bmi $b891
b88d  m0       clc
b88e  m0       adc #imm               ; leading edge
b891  m0       lsr a
b892  m0       lsr a
b893  m0       lsr a
b894  m0       and #imm
b897  m0       bit #$0020             ; second 32-column screen
b89a  m0       clc
b89b  m0       beq $b8a0
b89d  m0       adc #imm
b8a0  m0       adc $1969              ; bg_tilemap_base, with the carry of the screen offset
b8a3  m0       sta $2116              ; VMADD
b8a6  m0       lda #imm
b8a9  m0       sta $4302              ; A1T0
b8ac  m0       sta $4308              ; A2A0
b8af  m0       lda #imm
b8b2  m0       sta $4305              ; DAS0
b8b5  m0       lda #imm
b8b8  m0       sta $4300              ; DMAP0, BBAD0
b8bb  m0       sep #$20
b8bd  m1       stz $4304              ; A1B0
b8c0  m1       lda #imm
b8c2  m1       sta $420b              ; MDMAEN
b8c5  m1       rep #$20
b8c7  m0       sep #$20
b8c9  m1       lda #imm
b8cb  m1       sta $2115              ; VMAIN again
b8ce  m1       rep #$20
b8d0  m0       rtl

; bg_upload_column_layer2: the same transfer to the second tilemap; no mark.
.routine bg_upload_column_layer2 b7:b8d1 b7:b931 41 m0=31 m1=10
.insn b7:b8d1 b7:b8dc b7:b8dd b7:b8f2 b7:b8f8 b7:b901 b7:b928 b7:b931
.operand b7:b8d5 b7:b8e0 b7:b8f0 b7:b8f6 b7:b8ff b7:b902 b7:b908 b7:b911 b7:b917 b7:b922 b7:b92b
b8d1  m0       lda $196d
b8d4  m0       and #imm
b8d7  m0       cmp $197d
b8da  m0       bne $b8dd
b8dc  m0       rtl
b8dd  m0       sep #$20
b8df  m1       lda #imm
b8e1  m1       sta $2115
b8e4  m1       rep #$20
b8e6  m0       lda $196d
b8e9  m0       ldx $1989
b8ec  m0       bmi $b8f2
b8ee  m0       clc
b8ef  m0       adc #imm
b8f2  m0       lsr a
b8f3  m0       lsr a
b8f4  m0       lsr a
b8f5  m0       and #imm
b8f8  m0       bit #$0020
b8fb  m0       clc
b8fc  m0       beq $b901
b8fe  m0       adc #imm
b901  m0       adc #imm               ; the second tilemap's base
b904  m0       sta $2116
b907  m0       lda #imm
b90a  m0       sta $4302
b90d  m0       sta $4308
b910  m0       lda #imm
b913  m0       sta $4305
b916  m0       lda #imm
b919  m0       sta $4300
b91c  m0       sep #$20
b91e  m1       stz $4304
b921  m1       lda #imm
b923  m1       sta $420b
b926  m1       rep #$20
b928  m0       sep #$20
b92a  m1       lda #imm
b92c  m1       sta $2115
b92f  m1       rep #$20
b931  m0       rtl

; bg_write_row_e: builds the leading-edge row in the staging area.
.routine bg_write_row_e b7:b998 b7:baae 134 m0=134
.insn b7:b998 b7:b9a3 b7:b9a4 b7:b9cd b7:b9f5 b7:b9f7 b7:b9f9 b7:b9fe b7:ba18 b7:ba2d b7:ba2e b7:ba31 b7:ba57 b7:ba59 b7:ba5e b7:ba84 b7:ba86 b7:baac
.operand b7:b99c b7:b9a9 b7:b9b3 b7:b9b6 b7:b9c2 b7:b9cb b7:b9cf b7:b9db b7:b9e4 b7:b9e7 b7:b9f3
.operand b7:ba1e b7:ba25 b7:ba29 b7:ba3d b7:ba45 b7:ba4d b7:ba55 b7:ba6a b7:ba72 b7:ba7a b7:ba82
.operand b7:ba92 b7:ba9a b7:baa2 b7:baaa
b998  m0       lda $1973              ; camera_y
b99b  m0       and #imm
b99e  m0       cmp $1981              ; bg_row_done
b9a1  m0       bne $b9a4
b9a3  m0       rtl
b9a4  m0       lda $1560
b9a7  m0       clc
b9a8  m0       adc #imm
b9ab  m0       sta $1560              ; vram_queue_bytes, no budget test
b9ae  m0       lda $196d
b9b1  m0       sec
b9b2  m0       sbc #imm
b9b5  m0       and #imm
b9b8  m0       clc
b9b9  m0       adc $8c
b9bb  m0       sta $1a                ; map column
b9bd  m0       lda $1973
b9c0  m0       sec
b9c1  m0       sbc #imm
b9c4  m0       ldx $1985              ; camera_dy: only its sign
b9c7  m0       bpl $b9cd
b9c9  m0       sec
b9ca  m0       sbc #imm
b9cd  m0       tay                    ; row position R
b9ce  m0       and #imm
b9d1  m0       lsr a
b9d2  m0       lsr a
b9d3  m0       lsr a
b9d4  m0       lsr a                  ; bit 3 leaves through the carry
b9d5  m0       adc $1a
b9d7  m0       sta $1a
b9d9  m0       tya
b9da  m0       and #imm
b9dd  m0       adc $1967              ; bg_block_base, with the carry of the map row
b9e0  m0       sta $1c
b9e2  m0       tya
b9e3  m0       and #imm
b9e6  m0       eor #imm
b9e9  m0       adc $1967
b9ec  m0       sta $1e
b9ee  m0       lda $8e
b9f0  m0       pha
b9f1  m0       plb                    ; choice: the word at DP $8E pushed by LDA dp, PHA, as in the column writers
b9f2  m0       ldx #imm
b9f5  m0       lda ($1a)
b9f7  m0       bmi $ba59
b9f9  m0       bit #$4000
b9fc  m0       bne $ba31
b9fe  m0       asl a
b9ff  m0       asl a
ba00  m0       asl a
ba01  m0       asl a
ba02  m0       asl a
ba03  m0       adc $1c
ba05  m0       tay
ba06  m0       lda $0000,y
ba09  m0       sta $00,x
ba0b  m0       lda $0002,y
ba0e  m0       sta $02,x
ba10  m0       lda $0004,y
ba13  m0       sta $04,x
ba15  m0       lda $0006,y
ba18  m0       sta $06,x
ba1a  m0       lda $1a
ba1c  m0       clc
ba1d  m0       adc #imm               ; map step to the next block column
ba20  m0       sta $1a
ba22  m0       txa
ba23  m0       clc
ba24  m0       adc #imm
ba27  m0       tax
ba28  m0       cpx #imm
ba2b  m0       bne $b9f5
ba2d  m0       plb
ba2e  m0       jmp $baaf              ; bg_store_row
ba31  m0       asl a
ba32  m0       asl a
ba33  m0       asl a
ba34  m0       asl a
ba35  m0       asl a
ba36  m0       adc $1c
ba38  m0       tay
ba39  m0       lda $0006,y
ba3c  m0       eor #imm
ba3f  m0       sta $00,x
ba41  m0       lda $0004,y
ba44  m0       eor #imm
ba47  m0       sta $02,x
ba49  m0       lda $0002,y
ba4c  m0       eor #imm
ba4f  m0       sta $04,x
ba51  m0       lda $0000,y
ba54  m0       eor #imm
ba57  m0       bra $ba18
ba59  m0       bit #$4000
ba5c  m0       bne $ba86
ba5e  m0       asl a
ba5f  m0       asl a
ba60  m0       asl a
ba61  m0       asl a
ba62  m0       asl a
ba63  m0       adc $1e
ba65  m0       tay
ba66  m0       lda $0000,y
ba69  m0       eor #imm
ba6c  m0       sta $00,x
ba6e  m0       lda $0002,y
ba71  m0       eor #imm
ba74  m0       sta $02,x
ba76  m0       lda $0004,y
ba79  m0       eor #imm
ba7c  m0       sta $04,x
ba7e  m0       lda $0006,y
ba81  m0       eor #imm
ba84  m0       bra $ba18
ba86  m0       asl a
ba87  m0       asl a
ba88  m0       asl a
ba89  m0       asl a
ba8a  m0       asl a
ba8b  m0       adc $1e
ba8d  m0       tay
ba8e  m0       lda $0006,y
ba91  m0       eor #imm
ba94  m0       sta $00,x
ba96  m0       lda $0004,y
ba99  m0       eor #imm
ba9c  m0       sta $02,x
ba9e  m0       lda $0002,y
baa1  m0       eor #imm
baa4  m0       sta $04,x
baa6  m0       lda $0000,y
baa9  m0       eor #imm
baac  m0       jmp $ba18

; bg_store_row: staging to the row buffer (or the area at $1A4D) as a ring.
.routine bg_store_row b7:baaf b7:bb05 46 m0=46
.insn b7:baaf b7:bac7 b7:badc b7:badd b7:baf0 b7:bb05
.operand b7:bab8 b7:babe b7:bac3 b7:bad0 b7:bad3 b7:bae1 b7:bae7 b7:baec b7:baf9 b7:bafc
baaf  m0       lda $197b              ; bg_strip_select
bab2  m0       bne $badd
bab4  m0       lda $196d
bab7  m0       and #imm
baba  m0       lsr a
babb  m0       lsr a
babc  m0       tay
babd  m0       and #imm
bac0  m0       tax
bac1  m0       clc
bac2  m0       adc #imm
bac5  m0       sta $1c
bac7  m0       lda $1b0d,x
baca  m0       sta $198d,y            ; bg_row_buffer
bacd  m0       tya
bace  m0       clc
bacf  m0       adc #imm
bad2  m0       and #imm
bad5  m0       tay
bad6  m0       inx
bad7  m0       inx
bad8  m0       cpx $1c
bada  m0       bne $bac7
badc  m0       rtl
badd  m0       lda $196d
bae0  m0       and #imm
bae3  m0       lsr a
bae4  m0       lsr a
bae5  m0       tay
bae6  m0       and #imm
bae9  m0       tax
baea  m0       clc
baeb  m0       adc #imm
baee  m0       sta $1c
baf0  m0       lda $1b0d,x
baf3  m0       sta $1a4d,y
baf6  m0       tya
baf7  m0       clc
baf8  m0       adc #imm
bafb  m0       and #imm
bafe  m0       tay
baff  m0       inx
bb00  m0       inx
bb01  m0       cpx $1c
bb03  m0       bne $baf0
bb05  m0       rtl

; bg_upload_row: the leading-edge row in two transfers, one per screen half.
.routine bg_upload_row b7:bb06 b7:bb7a 47 m0=39 m1=8
.insn b7:bb06 b7:bb11 b7:bb12 b7:bb21 b7:bb44 b7:bb46 b7:bb50 b7:bb6e b7:bb70 b7:bb7a
.operand b7:bb0a b7:bb1f b7:bb24 b7:bb30 b7:bb39 b7:bb3f b7:bb4a b7:bb54 b7:bb5a b7:bb63 b7:bb69 b7:bb74
bb06  m0       lda $1973
bb09  m0       and #imm
bb0c  m0       cmp $1981
bb0f  m0       bne $bb12
bb11  m0       rtl
bb12  m0       sta $1981              ; bg_row_done
bb15  m0       lda $1973
bb18  m0       ldx $1985
bb1b  m0       bmi $bb21
bb1d  m0       clc
bb1e  m0       adc #imm
bb21  m0       asl a
bb22  m0       asl a
bb23  m0       and #imm
bb26  m0       clc
bb27  m0       adc $1969
bb2a  m0       sta $1a
bb2c  m0       sta $2116
bb2f  m0       lda #imm
bb32  m0       sta $4302
bb35  m0       sta $4308
bb38  m0       lda #imm
bb3b  m0       sta $4305
bb3e  m0       lda #imm
bb41  m0       sta $4300
bb44  m0       sep #$20
bb46  m1       stz $4304
bb49  m1       lda #imm
bb4b  m1       sta $420b
bb4e  m1       rep #$20
bb50  m0       lda $1a
bb52  m0       clc
bb53  m0       adc #imm               ; second half of the row
bb56  m0       sta $2116
bb59  m0       lda #imm
bb5c  m0       sta $4302
bb5f  m0       sta $4308
bb62  m0       lda #imm
bb65  m0       sta $4305
bb68  m0       lda #imm
bb6b  m0       sta $4300
bb6e  m0       sep #$20
bb70  m1       stz $4304
bb73  m1       lda #imm
bb75  m1       sta $420b
bb78  m1       rep #$20
bb7a  m0       rtl

; bg_write_column_f, its first instructions: the early test and the load of
; vram_queue_bytes, which runs to the next page.
.routine bg_write_column_f_head b7:bbf2 b7:bc00 6 m0=6
.insn b7:bbf2 b7:bbfd b7:bbfe
.operand b7:bbf6
bbf2  m0       lda $196d
bbf5  m0       and #imm
bbf8  m0       cmp $197d
bbfb  m0       bne $bbfe
bbfd  m0       rtl
bbfe  m0       lda $1560              ; continues at $B7:BC01
