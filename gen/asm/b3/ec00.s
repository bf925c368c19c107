; Bank $B3, HDMA set-ups: the end of the seven-channel hook set-up, the two
; shared budget tails, the four-table set-up and the two colour-math twins
; (the second runs on into the next page).
.page b3:ec00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 294
.modes m0=153 m1=141
.routine scene_setup_hdma_hook_seven_channels_tail b3:ec00 b3:ec5e 34 m0=3 m1=31   ; the end of the hook set-up of the page before
.routine scene_setup_set_enables_budget b3:ecb3 b3:ecbe 5 m0=5
.routine scene_setup_set_budget b3:ecb9 b3:ecbe 3 m0=3
.routine scene_setup_hdma_four_rom_tables b3:ecbf b3:ee8c 160 m0=92 m1=68
.routine scene_setup_hdma_colour_math_a b3:eecf b3:ef9f 67 m0=28 m1=39
.routine scene_setup_hdma_colour_math_b b3:efa0 b3:f000 28 m0=25 m1=3   ; this page's part; it runs on to the RTS at $B3:F070
.inmode m1 b3:ec00 b3:ec56
.inmode m0 b3:ec58 b3:ec5e
.inmode m0 b3:ecbf b3:edb6
.inmode m1 b3:edb8 b3:ee84
.inmode m0 b3:ee86 b3:ee8c
.inmode m0 b3:eecf b3:ef24
.inmode m1 b3:ef26 b3:ef97
.inmode m0 b3:ef99 b3:ef9f
.inmode m0 b3:efa0 b3:eff5
.inmode m1 b3:eff7 b3:effd
.data b3:ec5f b3:ecb2 hook_set_up_tables
.data b3:ee8d b3:eece four_table_sources
.insn eed2 efa3   ; return sites of the budget tail
.insn ec56 ec5e ecb9 ecbe ecbf edb6 ee84 ee8c eecf ef24
.insn ef2c ef97 ef9f efa0 eff5 effd
.operand ec07 ec0d ec13 ec1b ec21 ec27 ec2f ec35 ec3b ec43
.operand ec49 ec4f ec59 ecb4 ecba ecc0 ecc7 eccc ecdb ecea
.operand ecf9 ed08 ed0b ed12 ed1c ed23 ed2d ed36 ed39 ed43
.operand ed50 ed56 ed79 ed80 ed87 ed92 ed99 eda0 edb9 ede3
.operand eded edf3 edf9 edff ee05 ee0d ee13 ee19 ee21 ee27
.operand ee2d ee35 ee3b ee41 ee49 ee4f ee55 ee5d ee63 ee69
.operand ee71 ee77 ee7d ee87 eed3 eede eee5 eef0 eef7 ef05
.operand ef0c ef13 ef1e ef27 ef3d ef48 ef4e ef54 ef5c ef62
.operand ef68 ef70 ef76 ef7c ef84 ef8a ef90 ef9a efa4 efaf
.operand efb6 efc1 efc8 efd6 efdd efe4 efef eff8
ec00  m1     sta $4334
ec03  m1     sta $4337
ec06  m1     ldx #imm
ec09  m1     stx $4340
ec0c  m1     ldx #imm
ec0f  m1     stx $4342
ec12  m1     lda #imm
ec14  m1     sta $4344
ec17  m1     sta $4347
ec1a  m1     ldx #imm
ec1d  m1     stx $4350
ec20  m1     ldx #imm
ec23  m1     stx $4352
ec26  m1     lda #imm
ec28  m1     sta $4354
ec2b  m1     sta $4357
ec2e  m1     ldx #imm
ec31  m1     stx $4360
ec34  m1     ldx #imm
ec37  m1     stx $4362
ec3a  m1     lda #imm
ec3c  m1     sta $4364
ec3f  m1     sta $4367
ec42  m1     ldx #imm
ec45  m1     stx $4370
ec48  m1     ldx #imm
ec4b  m1     stx $4372
ec4e  m1     lda #imm
ec50  m1     sta $4374
ec53  m1     sta $4377
ec56  m1     rep #$20
ec58  m0     lda #imm
ec5b  m0     sta $04e4              ; dma_enable_mirror
ec5e  m0     rts
; scene_setup_set_enables_budget, running on into scene_setup_set_budget
ecb3  m0     lda #imm
ecb6  m0     sta $04e4
ecb9  m0     lda #imm
ecbc  m0     sta $80                ; vram_queue_budget
ecbe  m0     rts
; scene_setup_hdma_four_rom_tables: four ROM table copies, a run, 4-byte
; entries from a table read through bank $B3, fixed entries, channels 1 to 7
ecbf  m0     lda #imm
ecc2  m0     sta $7e9b5a            ; camera limits: whole-map Y minimum
ecc6  m0     lda #imm
ecc9  m0     sta $80
eccb  m0     ldx #imm
ecce  m0     lda $b3ee8d,x
ecd2  m0     sta $7ea46a,x
ecd6  m0     dex
ecd7  m0     dex
ecd8  m0     bpl $ecce
ecda  m0     ldx #imm
ecdd  m0     lda $b3ee9a,x
ece1  m0     sta $7ea478,x
ece5  m0     dex
ece6  m0     dex
ece7  m0     bpl $ecdd
ece9  m0     ldx #imm
ecec  m0     lda $b3eeaa,x
ecf0  m0     sta $7ea48c,x
ecf4  m0     dex
ecf5  m0     dex
ecf6  m0     bpl $ecec
ecf8  m0     ldx #imm
ecfb  m0     lda $b3eeba,x
ecff  m0     sta $7ea49c,x
ed03  m0     dex
ed04  m0     dex
ed05  m0     bpl $ecfb
ed07  m0     ldx #imm
ed0a  m0     lda #imm
ed0d  m0     sta $7ea15a,x
ed11  m0     lda #imm
ed14  m0     sta $7ea15b,x
ed18  m0     inx
ed19  m0     inx
ed1a  m0     inx
ed1b  m0     lda #imm
ed1e  m0     sta $7ea15a,x
ed22  m0     lda #imm
ed25  m0     sta $7ea15b,x
ed29  m0     inx
ed2a  m0     inx
ed2b  m0     inx
ed2c  m0     cpx #imm
ed2f  m0     bne $ed1b
ed31  m0     pea $80b3
ed34  m0     plb                    ; DB = $B3, $80 left on the stack
ed35  m0     ldy #imm
ed38  m0     ldx #imm
ed3b  m0     lda $abf4,y
ed3e  m0     sta $7ea40a,x
ed42  m0     lda #imm
ed45  m0     sta $7ea40c,x
ed49  m0     iny
ed4a  m0     iny
ed4b  m0     inx
ed4c  m0     inx
ed4d  m0     inx
ed4e  m0     inx
ed4f  m0     cpy #imm
ed52  m0     bne $ed3b
ed54  m0     plb                    ; DB = $80
ed55  m0     lda #imm
ed58  m0     sta $7ea15b
ed5c  m0     sta $7ea15e
ed60  m0     sta $7ea164
ed64  m0     sta $7ea167
ed68  m0     sta $7ea16a
ed6c  m0     sta $7ea16d
ed70  m0     sta $7ea170
ed74  m0     sta $7ea173
ed78  m0     lda #imm
ed7b  m0     sta $7ea20b
ed7f  m0     lda #imm
ed82  m0     sta $7ea20e
ed86  m0     lda #imm
ed89  m0     sta $7ea211
ed8d  m0     sta $7ea214
ed91  m0     lda #imm
ed94  m0     sta $7ea217
ed98  m0     lda #imm
ed9b  m0     sta $7ea21a
ed9f  m0     lda #imm
eda2  m0     sta $7ea21d
eda6  m0     sta $7ea220
edaa  m0     sta $7ea223
edae  m0     sta $7ea226
edb2  m0     sta $7ea229
edb6  m0     sep #$20
edb8  m1     lda #imm
edba  m1     sta $7ea163
edbe  m1     sta $7ea166
edc2  m1     sta $7ea169
edc6  m1     sta $7ea16c
edca  m1     sta $7ea16f
edce  m1     sta $7ea172
edd2  m1     sta $7ea21f
edd6  m1     sta $7ea222
edda  m1     sta $7ea225
edde  m1     sta $7ea228
ede2  m1     lda #imm
ede4  m1     sta $7ea175
ede8  m1     sta $7ea22b
edec  m1     lda #imm
edee  m1     sta $7ea216
edf2  m1     lda #imm
edf4  m1     sta $7ea219
edf8  m1     ldx #imm
edfb  m1     stx $4310
edfe  m1     ldx #imm
ee01  m1     stx $4312
ee04  m1     lda #imm
ee06  m1     sta $4314
ee09  m1     sta $4317
ee0c  m1     ldx #imm
ee0f  m1     stx $4320
ee12  m1     ldx #imm
ee15  m1     stx $4322
ee18  m1     lda #imm
ee1a  m1     sta $4324
ee1d  m1     sta $4327
ee20  m1     ldx #imm
ee23  m1     stx $4330
ee26  m1     ldx #imm
ee29  m1     stx $4332
ee2c  m1     lda #imm
ee2e  m1     sta $4334
ee31  m1     sta $4337
ee34  m1     ldx #imm
ee37  m1     stx $4340
ee3a  m1     ldx #imm
ee3d  m1     stx $4342
ee40  m1     lda #imm
ee42  m1     sta $4344
ee45  m1     sta $4347
ee48  m1     ldx #imm
ee4b  m1     stx $4350
ee4e  m1     ldx #imm
ee51  m1     stx $4352
ee54  m1     lda #imm
ee56  m1     sta $4354
ee59  m1     sta $4357
ee5c  m1     ldx #imm
ee5f  m1     stx $4360
ee62  m1     ldx #imm
ee65  m1     stx $4362
ee68  m1     lda #imm
ee6a  m1     sta $4364
ee6d  m1     sta $4367
ee70  m1     ldx #imm
ee73  m1     stx $4370
ee76  m1     ldx #imm
ee79  m1     stx $4372
ee7c  m1     lda #imm
ee7e  m1     sta $4374
ee81  m1     sta $4377
ee84  m1     rep #$20
ee86  m0     lda #imm
ee89  m0     sta $04e4
ee8c  m0     rts
; scene_setup_hdma_colour_math_a: rows and colour-math words, CGWSEL/CGADSUB, single bytes, channels 1 to 4
eecf  m0     jsr $ecb9              ; scene_setup_set_budget
eed2  m0     lda #imm
eed5  m0     sta $7ea16a
eed9  m0     sta $7ea16c
eedd  m0     lda #imm
eee0  m0     sta $7ea16e
eee4  m0     lda #imm
eee7  m0     sta $7ea171
eeeb  m0     sta $7ea176
eeef  m0     lda #imm
eef2  m0     sta $7ea17b
eef6  m0     lda #imm
eef9  m0     sta $2130              ; CGWSEL and CGADSUB
eefc  m0     sta $7ea173
ef00  m0     sta $7ea178
ef04  m0     lda #imm
ef07  m0     sta $7ea17d
ef0b  m0     lda #imm
ef0e  m0     sta $7ea167
ef12  m0     lda #imm
ef15  m0     sta $7ea18a
ef19  m0     sta $7ea18c
ef1d  m0     lda #imm
ef20  m0     sta $7ea18e
ef24  m0     sep #$20
ef26  m1     lda #imm
ef28  m1     sta $7ea170
ef2c  m1     sta $7ea175
ef30  m1     sta $7ea17a
ef34  m1     sta $7ea15a
ef38  m1     sta $7ea15f
ef3c  m1     lda #imm
ef3e  m1     sta $7ea164
ef42  m1     dec a
ef43  m1     sta $7ea169
ef47  m1     ldx #imm
ef4a  m1     stx $4310
ef4d  m1     ldx #imm
ef50  m1     stx $4312
ef53  m1     lda #imm
ef55  m1     sta $4314
ef58  m1     sta $4317
ef5b  m1     ldx #imm
ef5e  m1     stx $4320
ef61  m1     ldx #imm
ef64  m1     stx $4322
ef67  m1     lda #imm
ef69  m1     sta $4324
ef6c  m1     sta $4327
ef6f  m1     ldx #imm
ef72  m1     stx $4330
ef75  m1     ldx #imm
ef78  m1     stx $4332
ef7b  m1     lda #imm
ef7d  m1     sta $4334
ef80  m1     sta $4337
ef83  m1     ldx #imm
ef86  m1     stx $4340
ef89  m1     ldx #imm
ef8c  m1     stx $4342
ef8f  m1     lda #imm
ef91  m1     sta $4344
ef94  m1     sta $4347
ef97  m1     rep #$20
ef99  m0     lda #imm
ef9c  m0     sta $04e4
ef9f  m0     rts
; scene_setup_hdma_colour_math_b: rows and colour-math words, CGWSEL/CGADSUB, single bytes, channels 1 to 4
efa0  m0     jsr $ecb9              ; scene_setup_set_budget
efa3  m0     lda #imm
efa6  m0     sta $7ea16a
efaa  m0     sta $7ea16c
efae  m0     lda #imm
efb1  m0     sta $7ea16e
efb5  m0     lda #imm
efb8  m0     sta $7ea171
efbc  m0     sta $7ea176
efc0  m0     lda #imm
efc3  m0     sta $7ea17b
efc7  m0     lda #imm
efca  m0     sta $2130              ; CGWSEL and CGADSUB
efcd  m0     sta $7ea173
efd1  m0     sta $7ea178
efd5  m0     lda #imm
efd8  m0     sta $7ea17d
efdc  m0     lda #imm
efdf  m0     sta $7ea167
efe3  m0     lda #imm
efe6  m0     sta $7ea18a
efea  m0     sta $7ea18c
efee  m0     lda #imm
eff1  m0     sta $7ea18e
eff5  m0     sep #$20
eff7  m1     lda #imm
eff9  m1     sta $7ea170
effd  m1     sta $7ea175
