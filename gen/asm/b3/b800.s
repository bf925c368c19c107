; Bank $B3, page $B800: the level tiles' up tables, the frame handler with
; ripple layers and the ripple line tables builder up to $BBFF.
.page b3:b800
.total 251
.modes m0=251
.data b3:b800 b3:b933 level_tile_up_tables

; scene_frame_ripple_layers: the ripple tables first, held frames included.
.routine scene_frame_ripple_layers b3:b934 b3:b970 17 m0=17
.insn b3:b938 b3:b93a b3:b93d b3:b940 b3:b944 b3:b948 b3:b94c b3:b94f b3:b953 b3:b957 b3:b95b b3:b95f b3:b963 b3:b967 b3:b96b b3:b96e
b934  m0  jsl $808015             ; kern_read_joypads: Z clear when held
b938  m0  bne $b96b
b93a  m0  jsr $b971               ; scene_build_ripple_tables
b93d  m0  jsr $cadc               ; scene_track_lead_level_crossing
b940  m0  jsl $bb8582             ; grid_view_scan
b944  m0  jsl $bb85c1             ; obj_dispatch_all
b948  m0  jsl $b7b009             ; cam_update
b94c  m0  jsr $a6f7               ; scene_apply_map_patch
b94f  m0  jsl $b7b75e             ; bg_write_column_layer2
b953  m0  jsl $b7b00c             ; bg_update_strips_e
b957  m0  jsl $b78000             ; spr_build_frame
b95b  m0  jsl $bb85bb             ; spr_draw_particles
b95f  m0  jsl $808012             ; kern_clear_unused_sprites
b963  m0  jsl $808021             ; kern_fade_step
b967  m0  jml $808006             ; kern_end_frame
b96b  m0  jsr $b971               ; held: the tables are still rebuilt
b96e  m0  jmp $a694               ; scene_frame_exit

; scene_build_ripple_tables, to $BBFF: the palette selection, the entry words
; of the tables at $7E:A15A and $7E:A55A, then the line records of blocks A
; ($A1DA), B ($A2DA) and C ($A3DA), four bytes each (X word, Y word).
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
.insn b3:b971 b3:b974 b3:b976 b3:b97f b3:b98c b3:b994 b3:b99d b3:b9a3 b3:b9ac b3:b9b0
.insn b3:b9c6 b3:b9db b3:b9f0 b3:b9f2 b3:ba49 b3:ba92 b3:bab7 b3:bae3 b3:bafc b3:bb21
.insn b3:bb84 b3:bbfd
.inmode m0 b3:b971 b3:bbfd
b971  m0  lda $15ec               ; palette selection only while $15EC is set
b974  m0  beq $b9ac
b976  m0  lda $196d
b979  m0  sec
b97a  m0  sbc $1c35
b97d  m0  sta $88
b97f  m0  lda #$0100
b982  m0  sec
b983  m0  sbc $88
b985  m0  clc
b986  m0  adc #$0000
b989  m0  cmp #$0010              ; unsigned window test
b98c  m0  bcs $b99d
b98e  m0  lda $15e4
b991  m0  cmp #$0000
b994  m0  bne $b99d
b996  m0  lda #$0001
b999  m0  sta $7ea1ba             ; ripple_palette_select
b99d  m0  lda $15e4
b9a0  m0  cmp #$0001
b9a3  m0  bne $b9ac
b9a5  m0  lda #$0002
b9a8  m0  sta $7ea1ba
b9ac  m0  pea $b37e               ; data bank $7E; the byte $B3 stays for the PLB at the end
b9af  m0  plb
b9b0  m0  lda #$0000
b9b3  m0  sec
b9b4  m0  sbc $00
b9b6  m0  and #$0007
b9b9  m0  clc
b9ba  m0  adc #$0000
b9bd  m0  sta $a161
b9c0  m0  sta $a164
b9c3  m0  sta $a167
b9c6  m0  lda $00
b9c8  m0  eor #$0000
b9cb  m0  and #$0007
b9ce  m0  clc
b9cf  m0  adc #$0000
b9d2  m0  sta $a561
b9d5  m0  sta $a564
b9d8  m0  sta $a567
b9db  m0  lda $00
b9dd  m0  and #$0007
b9e0  m0  clc
b9e1  m0  adc #$0000
b9e4  m0  ldx #$0000
b9e7  m0  sta $a15b,x             ; stores before the test
b9ea  m0  inx
b9eb  m0  inx
b9ec  m0  inx
b9ed  m0  cpx #$0060
b9f0  m0  bne $b9e7
b9f2  m0  lda $196d               ; X words: the camera plus small per-line offsets
b9f5  m0  sta $a1da
b9f8  m0  sta $a1de
b9fb  m0  sta $a1e2
b9fe  m0  sta $a1fa
ba01  m0  sta $a1fe
ba04  m0  sta $a202
ba07  m0  sta $a21a
ba0a  m0  sta $a21e
ba0d  m0  sta $a222
ba10  m0  sta $a23a
ba13  m0  sta $a23e
ba16  m0  sta $a242
ba19  m0  sta $a3da
ba1c  m0  sta $a3de
ba1f  m0  sta $a3e2
ba22  m0  sta $a3e6
ba25  m0  sta $a3fa
ba28  m0  sta $a3fe
ba2b  m0  sta $a402
ba2e  m0  sta $a406
ba31  m0  sta $a41a
ba34  m0  sta $a41e
ba37  m0  sta $a422
ba3a  m0  sta $a426
ba3d  m0  sta $a43a
ba40  m0  sta $a43e
ba43  m0  sta $a442
ba46  m0  sta $a446
ba49  m0  inc a
ba4a  m0  sta $a1e6
ba4d  m0  sta $a1f6
ba50  m0  sta $a206
ba53  m0  sta $a216
ba56  m0  sta $a226
ba59  m0  sta $a236
ba5c  m0  sta $a246
ba5f  m0  sta $a256
ba62  m0  sta $a3ea
ba65  m0  sta $a3ee
ba68  m0  sta $a3f2
ba6b  m0  sta $a3f6
ba6e  m0  sta $a40a
ba71  m0  sta $a40e
ba74  m0  sta $a412
ba77  m0  sta $a416
ba7a  m0  sta $a42a
ba7d  m0  sta $a42e
ba80  m0  sta $a432
ba83  m0  sta $a436
ba86  m0  sta $a44a
ba89  m0  sta $a44e
ba8c  m0  sta $a452
ba8f  m0  sta $a456
ba92  m0  inc a
ba93  m0  sta $a1ea
ba96  m0  sta $a1ee
ba99  m0  sta $a1f2
ba9c  m0  sta $a20a
ba9f  m0  sta $a20e
baa2  m0  sta $a212
baa5  m0  sta $a22a
baa8  m0  sta $a22e
baab  m0  sta $a232
baae  m0  sta $a24a
bab1  m0  sta $a24e
bab4  m0  sta $a252
bab7  m0  lda $00                 ; block B drifts one pixel every four frames
bab9  m0  lsr a
baba  m0  lsr a
babb  m0  clc
babc  m0  adc $196d
babf  m0  sta $a2da
bac2  m0  sta $a2de
bac5  m0  sta $a2e2
bac8  m0  sta $a2fa
bacb  m0  sta $a2fe
bace  m0  sta $a302
bad1  m0  sta $a31a
bad4  m0  sta $a31e
bad7  m0  sta $a322
bada  m0  sta $a33a
badd  m0  sta $a33e
bae0  m0  sta $a342
bae3  m0  inc a
bae4  m0  sta $a2e6
bae7  m0  sta $a2f6
baea  m0  sta $a306
baed  m0  sta $a316
baf0  m0  sta $a326
baf3  m0  sta $a336
baf6  m0  sta $a346
baf9  m0  sta $a356
bafc  m0  inc a
bafd  m0  sta $a2ea
bb00  m0  sta $a2ee
bb03  m0  sta $a2f2
bb06  m0  sta $a30a
bb09  m0  sta $a30e
bb0c  m0  sta $a312
bb0f  m0  sta $a32a
bb12  m0  sta $a32e
bb15  m0  sta $a332
bb18  m0  sta $a34a
bb1b  m0  sta $a34e
bb1e  m0  sta $a352
bb21  m0  lda $1973               ; Y words
bb24  m0  sta $a2dc
bb27  m0  sta $a2e0
bb2a  m0  sta $a2e4
bb2d  m0  sta $a2e8
bb30  m0  sta $a2ec
bb33  m0  sta $a2f0
bb36  m0  sta $a2f4
bb39  m0  sta $a2f8
bb3c  m0  sta $a31c
bb3f  m0  sta $a320
bb42  m0  sta $a324
bb45  m0  sta $a328
bb48  m0  sta $a32c
bb4b  m0  sta $a330
bb4e  m0  sta $a334
bb51  m0  sta $a338
bb54  m0  sta $a3dc
bb57  m0  sta $a3e0
bb5a  m0  sta $a404
bb5d  m0  sta $a408
bb60  m0  sta $a40c
bb63  m0  sta $a410
bb66  m0  sta $a414
bb69  m0  sta $a418
bb6c  m0  sta $a41c
bb6f  m0  sta $a420
bb72  m0  sta $a444
bb75  m0  sta $a448
bb78  m0  sta $a44c
bb7b  m0  sta $a450
bb7e  m0  sta $a454
bb81  m0  sta $a458
bb84  m0  dec a
bb85  m0  sta $a2fc
bb88  m0  sta $a300
bb8b  m0  sta $a304
bb8e  m0  sta $a308
bb91  m0  sta $a30c
bb94  m0  sta $a310
bb97  m0  sta $a314
bb9a  m0  sta $a318
bb9d  m0  sta $a33c
bba0  m0  sta $a340
bba3  m0  sta $a344
bba6  m0  sta $a348
bba9  m0  sta $a34c
bbac  m0  sta $a350
bbaf  m0  sta $a354
bbb2  m0  sta $a358
bbb5  m0  sta $a3e4
bbb8  m0  sta $a3e8
bbbb  m0  sta $a3ec
bbbe  m0  sta $a3f0
bbc1  m0  sta $a3f4
bbc4  m0  sta $a3f8
bbc7  m0  sta $a3fc
bbca  m0  sta $a400
bbcd  m0  sta $a424
bbd0  m0  sta $a428
bbd3  m0  sta $a42c
bbd6  m0  sta $a430
bbd9  m0  sta $a434
bbdc  m0  sta $a438
bbdf  m0  sta $a43c
bbe2  m0  sta $a440
bbe5  m0  sta $a1fc
bbe8  m0  sta $a200
bbeb  m0  sta $a204
bbee  m0  sta $a208
bbf1  m0  sta $a20c
bbf4  m0  sta $a210
bbf7  m0  sta $a214
bbfa  m0  sta $a218
bbfd  m0  sta $a23c
