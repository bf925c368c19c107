; Bank $B3, scene display page 2: the end of the level-flip writer, the
; scaled parallax writer and its scaling helper, the two column-table writers,
; the parity patch and the column table upload.
.page b3:8400
.total 281
.modes m0=185 m1=62 m2=4 m3=30

; scene_vblank_level_flip, from its first branch on.
.routine scene_vblank_level_flip_tail b3:8401 b3:84b0 66 m0=47 m1=19
.insn b3:840a b3:8434 b3:8436 b3:8460 b3:8475 b3:84b0
.inmode m0 b3:8401 b3:846b
.inmode m1 b3:846d b3:8473
.inmode m0 b3:8475 b3:8479
.inmode m1 b3:847b b3:848d
.inmode m0 b3:848f b3:8493
.inmode m1 b3:8495 b3:84a4
.inmode m1 b3:84a8 b3:84ae
8401  m0  beq $8475
8403  m0  lda $00
8405  m0  bit #$0001
8408  m0  beq $8436
840a  m0  ldx #imm                  ; odd frame: the first set of table addresses
840d  m0  stx $4312
8410  m0  ldx #imm
8413  m0  stx $4322
8416  m0  ldx #imm
8419  m0  stx $4332
841c  m0  ldx #imm
841f  m0  stx $4342
8422  m0  ldx #imm
8425  m0  stx $4352
8428  m0  ldx #imm
842b  m0  stx $4362
842e  m0  ldx #imm
8431  m0  stx $4372
8434  m0  bra $8460
8436  m0  ldx #imm                  ; even frame: the second set
8439  m0  stx $4312
843c  m0  ldx #imm
843f  m0  stx $4322
8442  m0  ldx #imm
8445  m0  stx $4332
8448  m0  ldx #imm
844b  m0  stx $4342
844e  m0  ldx #imm
8451  m0  stx $4352
8454  m0  ldx #imm
8457  m0  stx $4362
845a  m0  ldx #imm
845d  m0  stx $4372
8460  m0  lda $1975
8463  m0  sec
8464  m0  sbc $050f
8467  m0  clc
8468  m0  adc #imm
846b  m0  sep #$20
846d  m1  sta $2112
8470  m1  stz $2112
8473  m1  rep #$20
8475  m0  lda $196d
8478  m0  lsr a
8479  m0  sep #$20
847b  m1  sta $210f
847e  m1  stz $210f
8481  m1  lda $196d
8484  m1  sta $210d
8487  m1  lda $196e
848a  m1  sta $210d
848d  m1  rep #$20
848f  m0  lda $1975
8492  m0  lsr a
8493  m0  sep #$20
8495  m1  sta $2110
8498  m1  stz $2110
849b  m1  lda $1975
849e  m1  sta $210e
84a1  m1  stz $210e
84a4  m1  rep #$20
84a6  m0  sep #$20
84a8  m1  lda $04ec
84ab  m1  sta $2100
84ae  m1  rep #$20
84b0  m0  rts
.data b3:84b1 b3:84b4

; scene_vblank_scaled_parallax
.routine scene_vblank_scaled_parallax b3:84b5 b3:8522 47
.insn b3:84bc b3:84c4
.inmode m0 b3:84b5 b3:84ce
.inmode m1 b3:84d0 b3:84d7
.inmode m0 b3:84d9 b3:84de
.inmode m1 b3:84e0 b3:84e6
.inmode m0 b3:84e8 b3:84ec
.inmode m1 b3:84ee b3:84f7
.inmode m0 b3:84f9 b3:84fd
.inmode m1 b3:84ff b3:8520
84b5  m0  jsr $80f4
84b8  m0  lda $04c0
84bb  m0  tax
84bc  m0  jsr $8523
84bf  m0  sta $1a
84c1  m0  lda $1975
84c4  m0  jsr $8523
84c7  m0  clc
84c8  m0  adc #imm
84cb  m0  sec
84cc  m0  sbc $1a
84ce  m0  sep #$20
84d0  m1  sta $2110
84d3  m1  xba
84d4  m1  sta $2110
84d7  m1  rep #$20
84d9  m0  lda $196d
84dc  m0  lsr a
84dd  m0  lsr a
84de  m0  sep #$20
84e0  m1  sta $210f
84e3  m1  stz $210f
84e6  m1  rep #$20
84e8  m0  lda $196d
84eb  m0  lsr a
84ec  m0  sep #$20
84ee  m1  clc                       ; 8-bit: the carry out is dropped
84ef  m1  adc #imm
84f1  m1  sta $2111
84f4  m1  stz $2111
84f7  m1  rep #$20
84f9  m0  lda $1975
84fc  m0  lsr a
84fd  m0  sep #$20
84ff  m1  sta $2112
8502  m1  stz $2112
8505  m1  lda $196d
8508  m1  sta $210d
850b  m1  lda $196e
850e  m1  sta $210d
8511  m1  lda $1975
8514  m1  sta $210e
8517  m1  stz $210e
851a  m1  lda $04ec
851d  m1  sta $2100
8520  m1  rep #$20
8522  m0  rts

; scene_scale_scroll: (A - imm1) >> (2 + the thresholds X reaches).
.routine scene_scale_scroll b3:8523 b3:853b 14 m0=14
8523  m0  sec
8524  m0  sbc #imm
8527  m0  cpx #imm
852a  m0  bcc $852d
852c  m0  lsr a
852d  m0  cpx #imm
8530  m0  bcc $8533
8532  m0  lsr a
8533  m0  cpx #imm
8536  m0  bcc $8539
8538  m0  lsr a
8539  m0  lsr a
853a  m0  lsr a
853b  m0  rts

; scene_vblank_bg3_offset
.routine scene_vblank_bg3_offset b3:853c b3:858e 32
.insn b3:8540 b3:8543 b3:858e
.inmode m3 b3:854f b3:8574
.inmode m2 b3:8576 b3:857d
.inmode m3 b3:857f b3:858c
853c  m0  jsl $b38609
8540  m0  jsr $80f4
8543  m0  jsr $85eb
8546  m0  lda $196d
8549  m0  sec
854a  m0  sbc #imm
854d  m0  sep #$30
854f  m3  sta $2111
8552  m3  xba
8553  m3  sta $2111
8556  m3  lda $196d
8559  m3  ldx $196e
855c  m3  sta $210d
855f  m3  stx $210d
8562  m3  sta $210f
8565  m3  stx $210f
8568  m3  lda $1975
856b  m3  ldx $1976                 ; loaded, written nowhere
856e  m3  sta $210e
8571  m3  stz $210e
8574  m3  rep #$20
8576  m2  lda $1975
8579  m2  clc
857a  m2  adc #imm
857d  m2  sep #$20
857f  m3  sta $2112
8582  m3  xba
8583  m3  sta $2112
8586  m3  lda $04ec
8589  m3  sta $2100
858c  m3  rep #$30
858e  m0  rts

; scene_vblank_bg3_eighths
.routine scene_vblank_bg3_eighths b3:858f b3:85ea 39
.insn b3:8593 b3:8596 b3:85ea
.inmode m0 b3:858f b3:85a6
.inmode m3 b3:85a8 b3:85c1
.inmode m0 b3:85c3 b3:85d0
.inmode m1 b3:85d2 b3:85e8
858f  m0  jsl $b38609
8593  m0  jsr $80f4
8596  m0  jsr $85eb
8599  m0  lda $196d
859c  m0  lsr a
859d  m0  lsr a
859e  m0  lsr a
859f  m0  eor #imm
85a2  m0  sec                       ; the +1
85a3  m0  adc $196d
85a6  m0  sep #$30
85a8  m3  sta $2111
85ab  m3  xba
85ac  m3  sta $2111
85af  m3  lda $196d
85b2  m3  ldx $196e
85b5  m3  sta $210d
85b8  m3  stx $210d
85bb  m3  sta $210f
85be  m3  stx $210f
85c1  m3  rep #$30
85c3  m0  lda $1975
85c6  m0  lsr a
85c7  m0  lsr a
85c8  m0  lsr a
85c9  m0  eor #imm
85cc  m0  sec
85cd  m0  adc $1975
85d0  m0  sep #$20
85d2  m1  sta $2112
85d5  m1  xba
85d6  m1  sta $2112
85d9  m1  lda $1975
85dc  m1  sta $210e
85df  m1  stz $210e
85e2  m1  lda $04ec
85e5  m1  sta $2100
85e8  m1  rep #$20
85ea  m0  rts

; scene_patch_hdma_parity: one of two word pairs by frame parity.
.routine scene_patch_hdma_parity b3:85eb b3:8608 12 m0=12
85eb  m0  ldy #imm
85ee  m0  ldx #imm
85f1  m0  lda $00
85f3  m0  bit #$0001                ; choice: bit 0 by BIT #
85f6  m0  beq $85fe
85f8  m0  ldy #imm
85fb  m0  ldx #imm
85fe  m0  txa
85ff  m0  sta $7ea15b
8603  m0  tya
8604  m0  sta $7ea15e
8608  m0  rts

; bg_upload_column_table: the due column of the area's column table, on channel 7.
.routine bg_upload_column_table b3:8609 b3:869a 71 m0=61 m1=10
.insn b3:8614 b3:869a
.inmode m1 b3:8617 b3:861c
.inmode m0 b3:861e b3:8687
.inmode m1 b3:8689 b3:8698
8609  m0  lda $196d
860c  m0  and #imm
860f  m0  cmp $197d
8612  m0  bne $8615
8614  m0  rtl
8615  m0  sep #$20
8617  m1  lda #imm
8619  m1  sta $2115
861c  m1  rep #$20
861e  m0  lda $196d
8621  m0  bit $1989                 ; choice: the sign of camera_dx by BIT abs
8624  m0  bmi $862a
8626  m0  clc
8627  m0  adc #imm
862a  m0  sta $1a
862c  m0  lsr a
862d  m0  lsr a
862e  m0  lsr a
862f  m0  and #imm
8632  m0  clc
8633  m0  bit #$0020
8636  m0  beq $863b
8638  m0  adc #imm
863b  m0  adc #imm
863e  m0  sta $2116
8641  m0  lda $1a
8643  m0  sec
8644  m0  sbc #imm
8647  m0  and #imm
864a  m0  lsr a
864b  m0  lsr a
864c  m0  lsr a
864d  m0  lsr a
864e  m0  lsr a
864f  m0  tax
8650  m0  phk
8651  m0  plb
8652  m0  txa
8653  m0  clc
8654  m0  adc $15e4
8657  m0  sta $1e
8659  m0  lda ($1e)
865b  m0  and #imm
865e  m0  beq $8671
8660  m0  sta $1c
8662  m0  lda $1a
8664  m0  and #imm
8667  m0  asl a
8668  m0  asl a
8669  m0  asl a
866a  m0  sec
866b  m0  sbc #imm
866e  m0  clc
866f  m0  adc $1c
8671  m0  clc
8672  m0  adc #imm
8675  m0  sta $4372
8678  m0  sta $4378
867b  m0  lda #imm
867e  m0  sta $4375
8681  m0  lda #imm
8684  m0  sta $4370
8687  m0  sep #$20
8689  m1  lda #imm
868b  m1  sta $4374
868e  m1  lda #imm
8690  m1  sta $420b                 ; the transfer runs here
8693  m1  lda #imm
8695  m1  sta $2115
8698  m1  rep #$20
869a  m0  rtl
.data b3:869b b3:87ff bg_column_table_list

