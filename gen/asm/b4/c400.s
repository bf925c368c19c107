; Bank $B4: the rest of the split HDMA filler, the HDMA table presets and
; the camera start, the split-scroll vertical-blank writer with its colour
; band and split line, the scroll table step and the frame-tick uploads.
.page b4:c400
.total 388
.modes m0=315 m1=73

; mode_fill_hdma_run_split, from the end test of its first loop (entered at
; $C3ED on the page before).
.routine mode_fill_hdma_run_split_tail b4:c400 b4:c43f 25 m0=25
.insn b4:c400 b4:c404 b4:c43e
c400  m0     inx
c401  m0     cpx #imm              ; end of the first run
c404  m0     bne $c3f0
c406  m0     lda #imm
c409  m0     sta $7ea15a,x
c40d  m0     lda #imm
c410  m0     sta $7ea15b,x
c414  m0     lda #imm
c417  m0     sta $7ea358
c41b  m0     inx
c41c  m0     inx
c41d  m0     inx
c41e  m0     lda #imm
c421  m0     sta $7ea15a,x
c425  m0     lda #imm
c428  m0     sta $7ea15b,x
c42c  m0     inx
c42d  m0     inx
c42e  m0     inx
c42f  m0     cpx #imm              ; end of the second run
c432  m0     bne $c41e
c434  m0     lda #imm
c437  m0     sta $7ea15a,x         ; closing word
c43b  m0     ldx #imm
c43e  m0     bra $c3c7             ; mode_write_hdma_step_words

; mode_fill_hdma_run_head
.routine mode_fill_hdma_run_head b4:c440 b4:c46c 16 m0=16
.insn b4:c46a
c440  m0     lda #imm
c443  m0     sta $7ea15a
c447  m0     lda #imm
c44a  m0     sta $7ea15b
c44e  m0     ldx #imm
c451  m0     lda #imm
c454  m0     sta $7ea15a,x
c458  m0     lda #imm
c45b  m0     sta $7ea15b,x
c45f  m0     inx
c460  m0     inx
c461  m0     inx
c462  m0     cpx #imm
c465  m0     bne $c451
c467  m0     ldx #imm
c46a  m0     jmp $c3c7

; mode_fill_hdma_run_split_b
.routine mode_fill_hdma_run_split_b b4:c46d b4:c4c0 32 m0=32
.insn b4:c4be
c46d  m0     ldx #imm
c470  m0     lda #imm
c473  m0     sta $7ea15a,x
c477  m0     lda #imm
c47a  m0     sta $7ea15b,x
c47e  m0     inx
c47f  m0     inx
c480  m0     inx
c481  m0     cpx #imm
c484  m0     bne $c470
c486  m0     lda #imm
c489  m0     sta $7ea15a,x
c48d  m0     lda #imm
c490  m0     sta $7ea15b,x
c494  m0     lda #imm
c497  m0     sta $7ea358
c49b  m0     inx
c49c  m0     inx
c49d  m0     inx
c49e  m0     lda #imm
c4a1  m0     sta $7ea15a,x
c4a5  m0     lda #imm
c4a8  m0     sta $7ea15b,x
c4ac  m0     inx
c4ad  m0     inx
c4ae  m0     inx
c4af  m0     cpx #imm
c4b2  m0     bne $c49e
c4b4  m0     lda #imm
c4b7  m0     sta $7ea15a,x
c4bb  m0     ldx #imm
c4be  m0     brl $c3c7

; mode_start_camera
.routine mode_start_camera b4:c4c1 b4:c544 47 m0=40 m1=7
.inmode m1 b4:c4cb b4:c4da
c4c1  m0     stz $a4
c4c3  m0     lda #imm
c4c6  m0     sta $0470
c4c9  m0     sep #$20
c4cb  m1     lda #imm
c4cd  m1     sta $0790
c4d0  m1     lda #imm
c4d2  m1     sta $0792
c4d5  m1     lda #imm
c4d7  m1     sta $078f             ; camera_mode
c4da  m1     rep #$20
c4dc  m0     ldx $05eb
c4df  m0     lda $b4c545,x         ; choice: the area table read long
c4e3  m0     and #imm
c4e6  m0     sta $c0               ; area_index
c4e8  m0     cpx #imm
c4eb  m0     bne $c4f7
c4ed  m0     lda $0694
c4f0  m0     bit #$0002
c4f3  m0     beq $c4f7
c4f5  m0     inc $c0
c4f7  m0     jsl $b7b006           ; cam_load_bounds, twice
c4fb  m0     jsl $b7b006
c4ff  m0     lda #imm
c502  m0     sta $04a6
c505  m0     sta $04a8
c508  m0     jsl $b7b009           ; cam_update
c50c  m0     jsl $bb85c1           ; obj_dispatch_all
c510  m0     lda $049e
c513  m0     sta $0496
c516  m0     lda $04a0
c519  m0     sta $0498
c51c  m0     lda $049a
c51f  m0     sta $0492
c522  m0     lda $049c
c525  m0     sta $0494
c528  m0     lda $049f
c52b  m0     sta $1973             ; camera_y
c52e  m0     dec a
c52f  m0     sta $1975             ; bg_scroll_y
c532  m0     lda $049b
c535  m0     sta $196d             ; camera_x
c538  m0     stz $048a
c53b  m0     stz $048c
c53e  m0     stz $048e
c541  m0     stz $0490
c544  m0     rts
.data b4:c545 b4:c548 area_words

; mode_vblank_split_scroll: reached through the vertical-blank table.
.routine mode_vblank_split_scroll b4:c549 b4:c684 135 m0=111 m1=24
.insn b4:c5ba b4:c5bd
c549  m0     ldx #imm
c54c  m0     lda #imm
c54f  m0     sec
c550  m0     sbc $1973             ; camera_y
c553  m0     sta $1a               ; the split distance
c555  m0     beq $c597
c557  m0     bmi $c597
c559  m0     bit #$0080
c55c  m0     beq $c57b
c55e  m0     inc a
c55f  m0     sta $7ea1da
c563  m0     lda $1a
c565  m0     asl a
c566  m0     asl a
c567  m0     eor #imm
c56a  m0     inc a
c56b  m0     clc
c56c  m0     adc #imm
c56f  m0     sta $7ea1db
c573  m0     lda #imm
c576  m0     sta $1a
c578  m0     ldx #imm
c57b  m0     ora #imm
c57e  m0     sta $7ea1da,x
c582  m0     lda $1a
c584  m0     asl a
c585  m0     asl a
c586  m0     eor #imm
c589  m0     inc a
c58a  m0     clc
c58b  m0     adc #imm
c58e  m0     sta $7ea1db,x
c592  m0     inx
c593  m0     inx
c594  m0     inx
c595  m0     stz $1a
c597  m0     lda #imm
c59a  m0     sta $7ea1da,x
c59e  m0     sta $7ea1dd,x
c5a2  m0     lda $1a
c5a4  m0     eor #imm
c5a7  m0     inc a
c5a8  m0     asl a
c5a9  m0     asl a
c5aa  m0     clc
c5ab  m0     adc #imm
c5ae  m0     sta $7ea1db,x
c5b2  m0     clc
c5b3  m0     adc #imm
c5b6  m0     sta $7ea1de,x
c5ba  m0     jsr $c699             ; mode_write_band_colours
c5bd  m0     jsr $c6c9             ; mode_set_split_line
c5c0  m0     jsr $ca7d             ; mode_upload_map_rows
c5c3  m0     lda $00               ; frame_tick
c5c5  m0     lsr a
c5c6  m0     lsr a
c5c7  m0     sec
c5c8  m0     sbc $1973
c5cb  m0     and #imm
c5ce  m0     sta $1a               ; the time phase
c5d0  m0     sep #$20
c5d2  m1     clc
c5d3  m1     adc #imm
c5d5  m1     sta $7ea15a
c5d9  m1     rep #$20
c5db  m0     lda $1a
c5dd  m0     eor #imm
c5e0  m0     asl a
c5e1  m0     clc
c5e2  m0     adc #imm
c5e5  m0     sta $7ea15b
c5e9  m0     lda $196d             ; camera_x
c5ec  m0     sec
c5ed  m0     sbc #imm
c5f0  m0     sep #$20
c5f2  m1     sta $210d             ; BG1HOFS
c5f5  m1     xba
c5f6  m1     sta $210d
c5f9  m1     xba
c5fa  m1     sta $2111             ; BG3HOFS
c5fd  m1     xba
c5fe  m1     sta $2111
c601  m1     rep #$20
c603  m0     lda $196d
c606  m0     sta $7ea1ba
c60a  m0     sta $7ea1bc
c60e  m0     inc a
c60f  m0     sta $7ea1be
c613  m0     sta $7ea1c0
c617  m0     inc a
c618  m0     sta $7ea1c2
c61c  m0     sta $7ea1c4
c620  m0     dec a
c621  m0     sta $7ea1c6
c625  m0     sta $7ea1c8
c629  m0     lda $1975             ; bg_scroll_y
c62c  m0     sec
c62d  m0     sbc #imm
c630  m0     sep #$20
c632  m1     sta $210e             ; BG1VOFS
c635  m1     xba
c636  m1     sta $210e
c639  m1     xba
c63a  m1     sta $2110             ; BG2VOFS
c63d  m1     xba
c63e  m1     sta $2110
c641  m1     xba
c642  m1     sta $2112             ; BG3VOFS
c645  m1     xba
c646  m1     sta $2112
c649  m1     rep #$20
c64b  m0     lda $05fb
c64e  m0     and #imm              ; a redraw is pending
c651  m0     beq $c684
c653  m0     lda $048e
c656  m0     pha
c657  m0     lda $1973
c65a  m0     pha
c65b  m0     lda $197b             ; bg_strip_select
c65e  m0     sta $1973
c661  m0     clc
c662  m0     adc #imm
c665  m0     sta $197b
c668  m0     stz $048e
c66b  m0     jsr $ca7d
c66e  m0     pla
c66f  m0     sta $1973
c672  m0     pla
c673  m0     sta $048e
c676  m0     lda $197b
c679  m0     cmp $1973
c67c  m0     bcc $c684
c67e  m0     lda #imm
c681  m0     trb $05fb             ; caught up
c684  m0     rts

; mode_apply_band_and_brightness: entered by a long call.
.routine mode_apply_band_and_brightness b4:c685 b4:c698 10 m0=7 m1=3
.inmode m1 b4:c68d b4:c695
.insn b4:c688
c685  m0     phb
c686  m0     phk
c687  m0     plb
c688  m0     jsr $c699
c68b  m0     sep #$20
c68d  m1     lda $0004ec           ; brightness_mirror, in bank 0
c691  m1     sta $002100           ; INIDISP
c695  m1     rep #$20
c697  m0     plb
c698  m0     rtl

; mode_write_band_colours
.routine mode_write_band_colours b4:c699 b4:c6c8 23 m0=9 m1=14
.inmode m1 b4:c6ab b4:c6c6
c699  m0     lda $7ea1db
c69d  m0     sec
c69e  m0     sbc #imm
c6a1  m0     and #imm
c6a4  m0     clc
c6a5  m0     adc #imm              ; colour record base
c6a8  m0     tax
c6a9  m0     sep #$20
c6ab  m1     lda #imm
c6ad  m1     sta $2121             ; CGADD
c6b0  m1     ldy #imm              ; count
c6b3  m1     lda $0002,x
c6b6  m1     sta $2122             ; CGDATA
c6b9  m1     lda $0003,x
c6bc  m1     sta $2122
c6bf  m1     inx
c6c0  m1     inx
c6c1  m1     inx
c6c2  m1     inx
c6c3  m1     dey
c6c4  m1     bne $c6b3
c6c6  m1     rep #$20
c6c8  m0     rts

; mode_set_split_line
.routine mode_set_split_line b4:c6c9 b4:c6ee 15 m0=13 m1=2
.inmode m1 b4:c6d8 b4:c6dc
c6c9  m0     lda #imm
c6cc  m0     sec
c6cd  m0     sbc $1973
c6d0  m0     bpl $c6d5
c6d2  m0     lda #imm
c6d5  m0     inc a
c6d6  m0     sep #$20
c6d8  m1     sta $7ea1ca
c6dc  m1     rep #$20
c6de  m0     beq $c6ee             ; a 16-bit count of 0 loads no palette
c6e0  m0     lda $fd5549
c6e4  m0     ldy #imm              ; first colour
c6e7  m0     ldx #imm              ; groups of four
c6ea  m0     jsl $bb8573           ; gfx_load_palette_from
c6ee  m0     rts

; mode_vblank_tick_a15a
.routine mode_vblank_tick_a15a b4:c6ef b4:c6f2 2 m0=2
c6ef  m0     jsr $c8e5             ; mode_set_a15a_tick4
c6f2  m0     rts

; mode_vblank_scroll_y_table_step
.routine mode_vblank_scroll_y_table_step b4:c6f3 b4:c6f6 2 m0=2
c6f3  m0     jsr $c6f7
c6f6  m0     rts

; mode_scroll_y_table_step
.routine mode_scroll_y_table_step b4:c6f7 b4:c718 17 m0=12 m1=5
.inmode m1 b4:c70e b4:c716
c6f7  m0     lda $1c8b             ; scroll_y_table_index
c6fa  m0     bmi $c718
c6fc  m0     dec $1c8b
c6ff  m0     asl a
c700  m0     tax
c701  m0     lda $c719,x
c704  m0     clc
c705  m0     adc #imm
c708  m0     sta $1973
c70b  m0     dec a
c70c  m0     sep #$20
c70e  m1     sta $210e             ; BG1VOFS
c711  m1     xba
c712  m1     sta $210e
c715  m1     xba
c716  m1     rep #$20
c718  m0     rts
.data b4:c719 b4:c738 scroll_y_table

; mode_vblank_tile_pair_anim
.routine mode_vblank_tile_pair_anim b4:c739 b4:c7ad 45 m0=29 m1=16
c739  m0     jsr $c8e5
c73c  m0     sep #$20
c73e  m1     sta $7ea172
c742  m1     lda #imm
c744  m1     sec
c745  m1     sbc $1a
c747  m1     sta $7ea16c
c74b  m1     rep #$20
c74d  m0     lda $00
c74f  m0     bit #$0003
c752  m0     bne $c7ad
c754  m0     lsr a
c755  m0     and #imm
c758  m0     tax
c759  m0     lda $b4c7ae,x         ; choice: the source tables read long
c75d  m0     sta $4302             ; A1T0
c760  m0     sta $4308             ; A2A0
c763  m0     lda #imm
c766  m0     sta $4305             ; DAS0
c769  m0     lda #imm
c76c  m0     sta $2116             ; VMADD
c76f  m0     lda #imm
c772  m0     sta $4300             ; DMAP0 and BBAD0
c775  m0     sep #$20
c777  m1     lda #imm
c779  m1     sta $4304             ; A1B0
c77c  m1     lda #imm
c77e  m1     sta $420b             ; MDMAEN
c781  m1     rep #$20
c783  m0     lda $b4c7be,x
c787  m0     sta $4302
c78a  m0     sta $4308
c78d  m0     lda #imm
c790  m0     sta $4305
c793  m0     lda #imm
c796  m0     sta $2116
c799  m0     lda #imm
c79c  m0     sta $4300
c79f  m0     sep #$20
c7a1  m1     lda #imm
c7a3  m1     sta $4304
c7a6  m1     lda #imm
c7a8  m1     sta $420b
c7ab  m1     rep #$20
c7ad  m0     rts
.data b4:c7ae b4:c7cd transfer_sources

; mode_vblank_tick_a15d
.routine mode_vblank_tick_a15d b4:c7ce b4:c7d1 2 m0=2
c7ce  m0     jsr $c8f9             ; mode_set_a15d_tick4
c7d1  m0     rts

; mode_vblank_tile_block_anim: its last four instructions are on the next page.
.routine mode_vblank_tile_block_anim b4:c7d2 b4:c7ff 17 m0=15 m1=2
.inmode m1 b4:c7fb b4:c7fd
c7d2  m0     lda $00
c7d4  m0     bit #$0001
c7d7  m0     beq $c807             ; even frames: nothing
c7d9  m0     and #imm
c7dc  m0     tax
c7dd  m0     lda $f36023,x
c7e1  m0     sta $4302
c7e4  m0     sta $4308
c7e7  m0     lda #imm
c7ea  m0     sta $4305
c7ed  m0     lda #imm
c7f0  m0     sta $2116
c7f3  m0     lda #imm
c7f6  m0     sta $4300
c7f9  m0     sep #$20
c7fb  m1     lda #imm
c7fd  m1     sta $4304
