; Bank $B3, HDMA set-ups: the end of the second colour-math twin, the
; set-up with a ROM pattern table, and the repeated-entry set-up.
.page b3:f000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 187
.modes m0=83 m1=104
.routine scene_setup_hdma_colour_math_b_tail b3:f001 b3:f070 39 m0=3 m1=36   ; the end of the twin of the page before
.routine scene_setup_hdma_rom_pattern b3:f071 b3:f183 94 m0=64 m1=30
.routine scene_setup_hdma_repeated_entry b3:f1ad b3:f23e 54 m0=16 m1=38
.inmode m1 b3:f001 b3:f068
.inmode m0 b3:f06a b3:f070
.inmode m0 b3:f071 b3:f127
.inmode m1 b3:f129 b3:f17b
.inmode m0 b3:f17d b3:f183
.inmode m0 b3:f1ad b3:f1cc
.inmode m1 b3:f1ce b3:f236
.inmode m0 b3:f238 b3:f23e
.data b3:f184 b3:f1ac pattern_words
.insn f074 f1b0 f127 f17b f1cc f236   ; return sites of the budget tail, mode switches
.insn f001 f071 f1ad f23e
.operand f00e f019 f01f f025 f02d f033 f039 f041 f047 f04d
.operand f055 f05b f061 f06b f075 f07c f083 f08a f091 f098
.operand f09f f0a6 f0ad f0b4 f0bb f0c2 f0c9 f0d0 f0d7 f0de
.operand f0e5 f0ec f0f3 f0fc f0ff f109 f11a f121 f12a f130
.operand f136 f13b f140 f146 f14c f154 f15a f160 f168 f16e
.operand f174 f17e f1b4 f1b7 f1be f1c8 f1cf f1d5 f1db f1e0
.operand f1e5 f1eb f1f1 f1f6 f1fb f201 f207 f20f f215 f21b
.operand f223 f229 f22f f239
f001  m1     sta $7ea17a
f005  m1     sta $7ea15a
f009  m1     sta $7ea15f
f00d  m1     lda #imm
f00f  m1     sta $7ea164
f013  m1     dec a
f014  m1     sta $7ea169
f018  m1     ldx #imm
f01b  m1     stx $4310
f01e  m1     ldx #imm
f021  m1     stx $4312
f024  m1     lda #imm
f026  m1     sta $4314
f029  m1     sta $4317
f02c  m1     ldx #imm
f02f  m1     stx $4320
f032  m1     ldx #imm
f035  m1     stx $4322
f038  m1     lda #imm
f03a  m1     sta $4324
f03d  m1     sta $4327
f040  m1     ldx #imm
f043  m1     stx $4330
f046  m1     ldx #imm
f049  m1     stx $4332
f04c  m1     lda #imm
f04e  m1     sta $4334
f051  m1     sta $4337
f054  m1     ldx #imm
f057  m1     stx $4340
f05a  m1     ldx #imm
f05d  m1     stx $4342
f060  m1     lda #imm
f062  m1     sta $4344
f065  m1     sta $4347
f068  m1     rep #$20
f06a  m0     lda #imm
f06d  m0     sta $04e4              ; dma_enable_mirror
f070  m0     rts
; scene_setup_hdma_rom_pattern: small tables from immediates, 4-byte entries
; whose second word comes from a ROM table read through bank $B3, channels 1 to 4
f071  m0     jsr $ecb9              ; scene_setup_set_budget
f074  m0     lda #imm
f077  m0     sta $7ea15a
f07b  m0     lda #imm
f07e  m0     sta $7ea16a
f082  m0     lda #imm
f085  m0     sta $7ea16b
f089  m0     lda #imm
f08c  m0     sta $7ea16d
f090  m0     lda #imm
f093  m0     sta $7ea16e
f097  m0     lda #imm
f09a  m0     sta $7ea170
f09e  m0     lda #imm
f0a1  m0     sta $7ea171
f0a5  m0     lda #imm
f0a8  m0     sta $7ea173
f0ac  m0     lda #imm
f0af  m0     sta $7ea37a
f0b3  m0     lda #imm
f0b6  m0     sta $7ea37c
f0ba  m0     lda #imm
f0bd  m0     sta $7ea37e
f0c1  m0     lda #imm
f0c4  m0     sta $7ea380
f0c8  m0     lda #imm
f0cb  m0     sta $7ea38a
f0cf  m0     lda #imm
f0d2  m0     sta $7ea38b
f0d6  m0     lda #imm
f0d9  m0     sta $7ea38d
f0dd  m0     lda #imm
f0e0  m0     sta $7ea38e
f0e4  m0     lda #imm
f0e7  m0     sta $7ea390
f0eb  m0     lda #imm
f0ee  m0     sta $7ea391
f0f2  m0     lda #imm
f0f5  m0     sta $7ea393
f0f9  m0     phk
f0fa  m0     plb                    ; DB = $B3, kept on return
f0fb  m0     ldx #imm
f0fe  m0     lda #imm
f101  m0     sta $7ea39a,x
f105  m0     txa
f106  m0     lsr a
f107  m0     lsr a
f108  m0     and #imm
f10b  m0     tay
f10c  m0     lda $f184,y
f10f  m0     sta $7ea39c,x
f113  m0     dex
f114  m0     dex
f115  m0     dex
f116  m0     dex
f117  m0     bpl $f0fe
f119  m0     lda #imm
f11c  m0     sta $7ea79a
f120  m0     lda #imm
f123  m0     sta $7ea79c
f127  m0     sep #$20
f129  m1     ldx #imm
f12c  m1     stx $4310
f12f  m1     ldx #imm
f132  m1     stx $4312
f135  m1     lda #imm
f137  m1     sta $4314
f13a  m1     lda #imm
f13c  m1     sta $4317
f13f  m1     ldx #imm
f142  m1     stx $4320
f145  m1     ldx #imm
f148  m1     stx $4322
f14b  m1     lda #imm
f14d  m1     sta $4324
f150  m1     sta $4327
f153  m1     ldx #imm
f156  m1     stx $4330
f159  m1     ldx #imm
f15c  m1     stx $4332
f15f  m1     lda #imm
f161  m1     sta $4334
f164  m1     sta $4337
f167  m1     ldx #imm
f16a  m1     stx $4340
f16d  m1     ldx #imm
f170  m1     stx $4342
f173  m1     lda #imm
f175  m1     sta $4344
f178  m1     sta $4347
f17b  m1     rep #$20
f17d  m0     lda #imm
f180  m0     sta $04e4
f183  m0     rts
; scene_setup_hdma_repeated_entry: clears the jitter index, one repeated
; 3-byte entry over a run, channels 1 to 5
f1ad  m0     jsr $ecb9
f1b0  m0     stz $18a5
f1b3  m0     ldx #imm
f1b6  m0     lda #imm
f1b9  m0     sta $7ea4ca,x
f1bd  m0     lda #imm
f1c0  m0     sta $7ea4cb,x
f1c4  m0     inx
f1c5  m0     inx
f1c6  m0     inx
f1c7  m0     cpx #imm
f1ca  m0     bne $f1b6
f1cc  m0     sep #$20
f1ce  m1     ldx #imm
f1d1  m1     stx $4310
f1d4  m1     ldx #imm
f1d7  m1     stx $4312
f1da  m1     lda #imm
f1dc  m1     sta $4314
f1df  m1     lda #imm
f1e1  m1     sta $4317
f1e4  m1     ldx #imm
f1e7  m1     stx $4320
f1ea  m1     ldx #imm
f1ed  m1     stx $4322
f1f0  m1     lda #imm
f1f2  m1     sta $4324
f1f5  m1     lda #imm
f1f7  m1     sta $4327
f1fa  m1     ldx #imm
f1fd  m1     stx $4330
f200  m1     ldx #imm
f203  m1     stx $4332
f206  m1     lda #imm
f208  m1     sta $4334
f20b  m1     sta $4337
f20e  m1     ldx #imm
f211  m1     stx $4340
f214  m1     ldx #imm
f217  m1     stx $4342
f21a  m1     lda #imm
f21c  m1     sta $4344
f21f  m1     sta $4347
f222  m1     ldx #imm
f225  m1     stx $4350
f228  m1     ldx #imm
f22b  m1     stx $4352
f22e  m1     lda #imm
f230  m1     sta $4354
f233  m1     sta $4357
f236  m1     rep #$20
f238  m0     lda #imm
f23b  m0     sta $04e4
f23e  m0     rts
