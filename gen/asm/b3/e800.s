; Bank $B3, HDMA set-ups: the tail of the row-table set-up, the selected-row
; set-up with its two wrappers, the curve table, the block copies, a channel 2
; set-up and the head of the seven-channel set-up that installs an NMI hook.
.page b3:e800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 306
.modes m0=212 m1=94
.routine scene_setup_hdma_row_tables_tail b3:e800 b3:e833 19 m0=3 m1=16   ; the end of the row-table set-up of the page before
.routine scene_setup_hdma_selected_rows_reenable b3:e834 b3:e83d 4 m0=4
.routine scene_setup_hdma_selected_rows_counter b3:e83e b3:e84d 6 m0=6
.routine scene_setup_hdma_selected_rows b3:e84e b3:e957 99 m0=56 m1=43
.routine scene_setup_hdma_curve_table b3:ea00 b3:ea72 47 m0=39 m1=8
.routine scene_setup_hdma_block_copies b3:ea73 b3:eac8 27 m0=27
.routine scene_setup_hdma_channel2 b3:eac9 b3:eaea 13 m0=5 m1=8
.routine scene_setup_hdma_hook_seven_channels b3:eaeb b3:ebff 91 m0=72 m1=19   ; this page's part; it runs on to the RTS at $B3:EC5E
.inmode m1 b3:e800 b3:e82b
.inmode m0 b3:e82d b3:e833
.inmode m0 b3:e84e b3:e8d5
.inmode m1 b3:e8d7 b3:e94f
.inmode m0 b3:e951 b3:e957
.inmode m0 b3:ea00 b3:ea54
.inmode m1 b3:ea56 b3:ea6a
.inmode m0 b3:ea6c b3:ea72
.inmode m0 b3:eac9 b3:eacc
.inmode m1 b3:eace b3:eae2
.inmode m0 b3:eae4 b3:eaea
.inmode m0 b3:eaeb b3:ebc8
.inmode m1 b3:ebca b3:ebfe
.data b3:e958 b3:e9ff row_source_tables   ; three word tables, 56 bytes each
.insn e837 e841 ebfe   ; return sites of the wrappers, the last instruction of the page
.insn e833 e834 e83e e84e ea00 ea73 eabf eac9
.operand e804 e80a e810 e818 e81e e824 e82e e838 e842 e848
.operand e852 e855 e860 e867 e871 e876 e879 e880 e88a e892
.operand e897 e89c e8a9 e8b0 e8bd e8c4 e8d1 e8d8 e8de e8e4
.operand e8ec e8f2 e8f8 e900 e906 e90c e914 e91a e920 e928
.operand e92e e934 e93c e942 e948 e952 ea04 ea0f ea16 ea1d
.operand ea22 ea2a ea2e ea43 ea50 ea57 ea5d ea63 ea6d ea77
.operand eaac eab1 eab7 eaba eabd eac3 eacf ead5 eadb eae5
.operand eaec eaf1 eaf6 eafb eb16 eb1d eb28 eb2f eb3a eb45
.operand eb48 eb52 eb57 eb5d eb74 eb8d eb92 eb99 eba0 eba7
.operand ebb2 ebb9 ebcb ebd1 ebd7 ebdf ebe5 ebeb ebf3 ebf9
.operand ebff
e800  m1     sta $4367
e803  m1     ldx #imm
e806  m1     stx $4360
e809  m1     ldx #imm
e80c  m1     stx $4362
e80f  m1     lda #imm
e811  m1     sta $4364
e814  m1     sta $4367
e817  m1     ldx #imm
e81a  m1     stx $4370
e81d  m1     ldx #imm
e820  m1     stx $4372
e823  m1     lda #imm
e825  m1     sta $4374
e828  m1     sta $4377
e82b  m1     rep #$20
e82d  m0     lda #imm
e830  m0     sta $04e4              ; dma_enable_mirror
e833  m0     rts
; scene_setup_hdma_selected_rows_reenable: the selected-row set-up, then its own enables
e834  m0     jsr $e84e
e837  m0     lda #imm
e83a  m0     sta $04e4
e83d  m0     rts
; scene_setup_hdma_selected_rows_counter: the same, and the scene counter word
e83e  m0     jsr $e84e
e841  m0     lda #imm
e844  m0     sta $04e4
e847  m0     lda #imm
e84a  m0     sta $15e2
e84d  m0     rts
; scene_setup_hdma_selected_rows: two row runs, one of three tables by $05B9, channels 1 to 6
e84e  m0     jsr $ecb9              ; scene_setup_set_budget
e851  m0     ldx #imm
e854  m0     lda #imm
e857  m0     sta $7ea4ea,x
e85b  m0     sta $7ea5ba,x
e85f  m0     lda #imm
e862  m0     sta $7ea4eb,x
e866  m0     lda #imm
e869  m0     sta $7ea5bb,x
e86d  m0     inx
e86e  m0     inx
e86f  m0     inx
e870  m0     cpx #imm
e873  m0     bne $e854
e875  m0     ldx #imm
e878  m0     lda #imm
e87b  m0     sta $7ea55a,x
e87f  m0     lda #imm
e882  m0     sta $7ea55b,x
e886  m0     inx
e887  m0     inx
e888  m0     inx
e889  m0     cpx #imm
e88c  m0     bne $e878
e88e  m0     lda $05b9
e891  m0     cmp #imm
e894  m0     beq $e8c3
e896  m0     cmp #imm
e899  m0     beq $e8af
e89b  m0     ldx #imm
e89e  m0     lda $b3e958,x
e8a2  m0     sta $7ea19a,x
e8a6  m0     inx
e8a7  m0     inx
e8a8  m0     cpx #imm
e8ab  m0     bne $e89e
e8ad  m0     bra $e8d5              ; choice: a short branch to the channel part
e8af  m0     ldx #imm
e8b2  m0     lda $b3e990,x
e8b6  m0     sta $7ea19a,x
e8ba  m0     inx
e8bb  m0     inx
e8bc  m0     cpx #imm
e8bf  m0     bne $e8b2
e8c1  m0     bra $e8d5              ; choice: a short branch to the channel part
e8c3  m0     ldx #imm
e8c6  m0     lda $b3e9c8,x
e8ca  m0     sta $7ea19a,x
e8ce  m0     inx
e8cf  m0     inx
e8d0  m0     cpx #imm
e8d3  m0     bne $e8c6
e8d5  m0     sep #$20
e8d7  m1     ldx #imm
e8da  m1     stx $4310
e8dd  m1     ldx #imm
e8e0  m1     stx $4312
e8e3  m1     lda #imm
e8e5  m1     sta $4314
e8e8  m1     sta $4317
e8eb  m1     ldx #imm
e8ee  m1     stx $4320
e8f1  m1     ldx #imm
e8f4  m1     stx $4322
e8f7  m1     lda #imm
e8f9  m1     sta $4324
e8fc  m1     sta $4327
e8ff  m1     ldx #imm
e902  m1     stx $4330
e905  m1     ldx #imm
e908  m1     stx $4332
e90b  m1     lda #imm
e90d  m1     sta $4334
e910  m1     sta $4337
e913  m1     ldx #imm
e916  m1     stx $4340
e919  m1     ldx #imm
e91c  m1     stx $4342
e91f  m1     lda #imm
e921  m1     sta $4344
e924  m1     sta $4347
e927  m1     ldx #imm
e92a  m1     stx $4350
e92d  m1     ldx #imm
e930  m1     stx $4352
e933  m1     lda #imm
e935  m1     sta $4354
e938  m1     sta $4357
e93b  m1     ldx #imm
e93e  m1     stx $4360
e941  m1     ldx #imm
e944  m1     stx $4362
e947  m1     lda #imm
e949  m1     sta $4364
e94c  m1     sta $4367
e94f  m1     rep #$20
e951  m0     lda #imm
e954  m0     sta $04e4
e957  m0     rts
; scene_setup_hdma_curve_table: two rows and a table whose entries follow a
; running 32-bit accumulator seeded from frame_tick; channel 1
ea00  m0     jsr $ecb9
ea03  m0     lda #imm
ea06  m0     sta $7ea15a
ea0a  m0     sta $7ea15d
ea0e  m0     lda #imm
ea11  m0     sta $7ea15b
ea15  m0     lda #imm
ea18  m0     sta $7ea15e
ea1c  m0     lda #imm
ea1f  m0     sta $20                ; step
ea21  m0     lda #imm
ea24  m0     sta $1c                ; middle word of the accumulator
ea26  m0     lda $00                ; frame_tick
ea28  m0     asl a
ea29  m0     eor #imm
ea2c  m0     xba
ea2d  m0     ldx #imm
ea30  m0     sta $7ea569,x
ea34  m0     sec                    ; choice: carry set after the store
ea35  m0     sbc $1c
ea37  m0     sta $24
ea39  m0     lda $1b
ea3b  m0     clc                    ; choice: carry cleared after the load
ea3c  m0     adc $20
ea3e  m0     sta $1b
ea40  m0     lda $1d
ea42  m0     adc #imm               ; high word, with the carry of the low
ea45  m0     sta $1d
ea47  m0     dec $20
ea49  m0     dec $20
ea4b  m0     lda $24
ea4d  m0     inx
ea4e  m0     inx
ea4f  m0     cpx #imm
ea52  m0     bne $ea30
ea54  m0     sep #$20
ea56  m1     ldx #imm
ea59  m1     stx $4310
ea5c  m1     ldx #imm
ea5f  m1     stx $4312
ea62  m1     lda #imm
ea64  m1     sta $4314
ea67  m1     sta $4317
ea6a  m1     rep #$20
ea6c  m0     lda #imm
ea6f  m0     sta $04e4
ea72  m0     rts
; scene_setup_hdma_block_copies: two ROM blocks to five places each, then one VRAM upload
ea73  m0     jsr $ecb9
ea76  m0     ldx #imm
ea79  m0     lda $b3b7b4,x
ea7d  m0     sta $7ea15a,x
ea81  m0     sta $7ea17a,x
ea85  m0     sta $7ea19a,x
ea89  m0     sta $7ea1ba,x
ea8d  m0     sta $7ea1da,x
ea91  m0     lda $b3b7d4,x
ea95  m0     sta $7ea1fa,x
ea99  m0     sta $7ea21a,x
ea9d  m0     sta $7ea23a,x
eaa1  m0     sta $7ea25a,x
eaa5  m0     sta $7ea27a,x
eaa9  m0     inx
eaaa  m0     inx
eaab  m0     cpx #imm
eaae  m0     bne $ea79
eab0  m0     lda #imm
eab3  m0     sta $2116
eab6  m0     ldx #imm
eab9  m0     lda #imm
eabc  m0     ldy #imm
eabf  m0     jsr $8093              ; scene_dma0_upload
eac2  m0     lda #imm
eac5  m0     sta $04e4
eac8  m0     rts
; scene_setup_hdma_channel2: channel 2 alone
eac9  m0     jsr $ecb9
eacc  m0     sep #$20
eace  m1     ldx #imm
ead1  m1     stx $4320
ead4  m1     ldx #imm
ead7  m1     stx $4322
eada  m1     lda #imm
eadc  m1     sta $4324
eadf  m1     sta $4327
eae2  m1     rep #$20
eae4  m0     lda #imm
eae7  m0     sta $04e4
eaea  m0     rts
; scene_setup_hdma_hook_seven_channels: own budget, the NMI hook, fixed words,
; a run, one of two tables by $05B9, channels 1 to 7
eaeb  m0     lda #imm
eaee  m0     sta $80
eaf0  m0     lda #imm
eaf3  m0     sta $52                ; nmi_hook_ptr address
eaf5  m0     lda #imm
eaf8  m0     sta $54                ; and bank
eafa  m0     lda #imm
eafd  m0     sta $7ea160
eb01  m0     sta $7ea163
eb05  m0     sta $7ea166
eb09  m0     sta $7ea560
eb0d  m0     sta $7ea563
eb11  m0     sta $7ea566
eb15  m0     lda #imm
eb18  m0     sta $7ea569
eb1c  m0     lda #imm
eb1f  m0     sta $7ea55b
eb23  m0     sta $7ea55e
eb27  m0     lda #imm
eb2a  m0     sta $7ea56a
eb2e  m0     lda #imm
eb31  m0     sta $7ea15b
eb35  m0     sta $7ea15e
eb39  m0     lda #imm
eb3c  m0     sta $7ea35b
eb40  m0     sta $7ea35e
eb44  m0     ldx #imm
eb47  m0     lda #imm
eb4a  m0     sta $7ea15a,x
eb4e  m0     inx
eb4f  m0     inx
eb50  m0     inx
eb51  m0     cpx #imm
eb54  m0     bne $eb47
eb56  m0     ldx #imm
eb59  m0     lda $05b9
eb5c  m0     cmp #imm
eb5f  m0     beq $eb7a
eb61  m0     lda $b3ec5f,x
eb65  m0     sta $7ea45a,x
eb69  m0     lda $b3eca3,x
eb6d  m0     sta $7ea4da,x
eb71  m0     inx
eb72  m0     inx
eb73  m0     cpx #imm
eb76  m0     bne $eb61
eb78  m0     bra $eb91              ; choice: a short branch past the other copy
eb7a  m0     lda $b3ec81,x
eb7e  m0     sta $7ea45a,x
eb82  m0     lda $b3eca3,x
eb86  m0     sta $7ea4da,x
eb8a  m0     inx
eb8b  m0     inx
eb8c  m0     cpx #imm
eb8f  m0     bne $eb7a
eb91  m0     lda #imm
eb94  m0     sta $7ea17a
eb98  m0     lda #imm
eb9b  m0     sta $7ea17c
eb9f  m0     lda #imm
eba2  m0     sta $7ea17e
eba6  m0     lda #imm
eba9  m0     sta $7ea19a
ebad  m0     sta $7ea19d
ebb1  m0     lda #imm
ebb4  m0     sta $7ea1a0
ebb8  m0     lda #imm
ebbb  m0     sta $7ea19b
ebbf  m0     sta $7ea19e
ebc3  m0     xba
ebc4  m0     sta $7ea1a1
ebc8  m0     sep #$20
ebca  m1     ldx #imm
ebcd  m1     stx $4310
ebd0  m1     ldx #imm
ebd3  m1     stx $4312
ebd6  m1     lda #imm
ebd8  m1     sta $4314
ebdb  m1     sta $4317
ebde  m1     ldx #imm
ebe1  m1     stx $4320
ebe4  m1     ldx #imm
ebe7  m1     stx $4322
ebea  m1     lda #imm
ebec  m1     sta $4324
ebef  m1     sta $4327
ebf2  m1     ldx #imm
ebf5  m1     stx $4330
ebf8  m1     ldx #imm
ebfb  m1     stx $4332
ebfe  m1     lda #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:eabf jsr
