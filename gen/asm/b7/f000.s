; Bank $B7, area set-up and whole-screen fill.
.page b7:f000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 155
.modes m0=139 m1=16

; $F000-$F28C: not listed.

; bg_setup_area: binds the area's map, block tables, tilemap base and probe
; handlers to their cells.
.routine bg_setup_area b7:f28d b7:f327 75 m0=59 m1=16
.inmode m0 b7:f28d b7:f2c6
.inmode m1 b7:f2c8 b7:f2d6
.inmode m0 b7:f2d8 b7:f2ee
.inmode m1 b7:f2f0 b7:f2f9
.inmode m0 b7:f2fb b7:f316
.inmode m1 b7:f318 b7:f31e
.inmode m0 b7:f320 b7:f327
.insn b7:f28d b7:f2a2 b7:f2a7 b7:f2b0 b7:f2b5 b7:f2c1 b7:f2c6 b7:f2c8 b7:f2cb b7:f2d2 b7:f2d6 b7:f2d8
.insn b7:f2e0 b7:f2e6 b7:f2ee b7:f2f0 b7:f2f5 b7:f2f9 b7:f2fb b7:f304 b7:f307 b7:f316 b7:f318 b7:f31a
.insn b7:f31e b7:f320 b7:f327
.operand b7:f2a3 b7:f2a8 b7:f2b1 b7:f2b6 b7:f2c2 b7:f2cc b7:f2d3 b7:f2e1 b7:f2e7 b7:f2f6 b7:f305 b7:f308
.operand b7:f31b
f28d  m0       phb
f28e  m0       phk
f28f  m0       plb                     ; data bank $B7 for the descriptor and the record
f290  m0       asl a
f291  m0       asl a
f292  m0       tay
f293  m0       ldx $b01b,y             ; area_descriptor_table: the area record
f296  m0       lda $b01d,y             ; the map-probe handler
f299  m0       sta $1963               ; bg_probe_handlers, both slots
f29c  m0       sta $1965
f29f  m0       lda $0775               ; area_flags
f2a2  m0       and #imm
f2a5  m0       beq $f2ad
f2a7  m0       lda #imm
f2aa  m0       sta $1963
f2ad  m0       lda $0777               ; area_flags_2
f2b0  m0       and #imm
f2b3  m0       beq $f2bb
f2b5  m0       lda #imm
f2b8  m0       sta $1963
f2bb  m0       lda $0000,x             ; header address, low word
f2be  m0       sta $1a
f2c0  m0       clc
f2c1  m0       adc #imm
f2c4  m0       sta $8c                 ; bg_map_ptr
f2c6  m0       sep #$20
f2c8  m1       lda $0002,x
f2cb  m1       adc #imm                ; the header bank with the carry of the low word
f2cd  m1       sta $1c
f2cf  m1       sta $1b5b               ; area_map_bank
f2d2  m1       ora #imm
f2d4  m1       sta $8e
f2d6  m1       rep #$20
f2d8  m0       lda $0003,x
f2db  m0       sta $1969               ; bg_tilemap_base
f2de  m0       txa
f2df  m0       clc
f2e0  m0       adc #imm
f2e3  m0       sta $1b59               ; area_section_list
f2e6  m0       ldy #imm                ; n
f2e9  m0       lda [$1a]
f2eb  m0       sta $1967               ; bg_block_tiles_base
f2ee  m0       sep #$20
f2f0  m1       lda [$1a],y
f2f2  m1       sta $1b5c               ; area_header_bank
f2f5  m1       ora #imm
f2f7  m1       sta $8f                 ; bg_exit_bank
f2f9  m1       rep #$20
f2fb  m0       iny
f2fc  m0       lda [$1a],y
f2fe  m0       sta $90                 ; bg_block_table_ptr, low word
f300  m0       iny
f301  m0       iny
f302  m0       lda [$1a],y
f304  m0       and #imm
f307  m0       ora #imm
f30a  m0       sta $92                 ; its bank (and DP $93)
f30c  m0       iny
f30d  m0       sec
f30e  m0       lda [$1a],y             ; end address, low word
f310  m0       sbc $90
f312  m0       sta $94                 ; bg_block_count, before the shifts
f314  m0       iny
f315  m0       iny
f316  m0       sep #$20
f318  m1       lda [$1a],y
f31a  m1       ora #imm
f31c  m1       sbc $92                 ; the bank difference, with the borrow
f31e  m1       rep #$20
f320  m0       lsr a
f321  m0       ror $94
f323  m0       lsr a
f324  m0       ror $94                 ; bytes to 4-byte entries
f326  m0       plb
f327  m0       rtl

; bg_fill_screen: the camera snapped onto its target, then the whole view
; column by column through the area's column writer and the uploads.
.routine bg_fill_screen b7:f328 b7:f3c4 58 m0=58
.insn b7:f328 b7:f351 b7:f35a b7:f36f b7:f379 b7:f37c b7:f385 b7:f38b b7:f392 b7:f395 b7:f3b2
.operand b7:f352 b7:f35b b7:f370 b7:f37a b7:f37d b7:f386 b7:f38c b7:f396 b7:f3b3
f328  m0       jsl $b7d8de             ; cam_update
f32c  m0       lda $049e
f32f  m0       sta $0496
f332  m0       lda $04a0
f335  m0       sta $0498
f338  m0       lda $049a
f33b  m0       sta $0492
f33e  m0       lda $049c
f341  m0       sta $0494               ; cam_pos := cam_target
f344  m0       lda $049f
f347  m0       sta $1973               ; camera_y
f34a  m0       dec a
f34b  m0       sta $1975               ; bg_scroll_y
f34e  m0       lda $0775               ; area_flags
f351  m0       and #imm
f354  m0       bne $f3af               ; no fill
f356  m0       lda $049b
f359  m0       sec
f35a  m0       sbc #imm
f35d  m0       sta $196d               ; camera_x
f360  m0       stz $048a
f363  m0       stz $048c
f366  m0       stz $048e
f369  m0       stz $0490               ; cam_vel_x, cam_vel_y
f36c  m0       lda $1973
f36f  m0       and #imm
f372  m0       sta $1981               ; bg_row_done
f375  m0       lda $196d
f378  m0       clc
f379  m0       adc #imm
f37c  m0       and #imm
f37f  m0       sta $197d               ; bg_column_done
f382  m0       stz $1985               ; camera_dy
f385  m0       lda #imm
f388  m0       sta $1989               ; camera_dx
f38b  m0       lda #imm                ; pass count
f38e  m0       pha
f38f  m0       jsr $f3c5               ; bg_fill_write_column
f392  m0       jsr $f415               ; bg_fill_upload_column
f395  m0       lda #imm
f398  m0       sta $1989
f39b  m0       clc
f39c  m0       adc $196d
f39f  m0       sta $196d
f3a2  m0       pla
f3a3  m0       dec a
f3a4  m0       bne $f38e               ; the count tested after the decrement
f3a6  m0       stz $1985
f3a9  m0       stz $1989
f3ac  m0       jsr $f3c5               ; one more column, sent by a later vertical blank
f3af  m0       lda $1973
f3b2  m0       and #imm
f3b5  m0       sta $1981
f3b8  m0       stz $048a
f3bb  m0       stz $048c
f3be  m0       stz $048e
f3c1  m0       stz $0490
f3c4  m0       rtl

; bg_fill_write_column: the column writer for area_map_kind; the default call
; ends the page, the other writers' call stubs are in the next page.
.routine bg_fill_write_column_head b7:f3c5 b7:f3ff 22 m0=22
.insn b7:f3c5 b7:f3c8 b7:f3d4 b7:f3de b7:f3e3 b7:f3e8 b7:f3ed b7:f3f2 b7:f3f7 b7:f3fa b7:f3fc
.operand b7:f3c9 b7:f3d5 b7:f3df b7:f3e4 b7:f3e9 b7:f3ee b7:f3f3 b7:f3f8
f3c5  m0       lda $0470               ; bg_fill_write_column: area_map_kind
f3c8  m0       and #imm
f3cb  m0       bne $f3de
f3cd  m0       jsl $b7b618             ; bg_write_column_e
f3d1  m0       lda $0775
f3d4  m0       and #imm
f3d7  m0       beq $f3dd
f3d9  m0       jsl $b7b75e             ; bg_write_column_layer2
f3dd  m0       rts
f3de  m0       cmp #imm
f3e1  m0       beq $f3cd
f3e3  m0       cmp #imm
f3e6  m0       beq $f40b
f3e8  m0       cmp #imm
f3eb  m0       beq $f406
f3ed  m0       cmp #imm
f3f0  m0       beq $f410
f3f2  m0       cmp #imm
f3f5  m0       beq $f410
f3f7  m0       cmp #imm
f3fa  m0       beq $f401
f3fc  m0       jsl $b7c067             ; bg_write_column_b

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:f327 rtl b7:f3c4 rtl b7:f3dd rts
