; Bank $B4: the rest of the tile-run set-up, the set-ups that write VRAM
; through the ports, the fixed vertical scroll and linked group set-ups, the
; HDMA table fillers and the shared set-up helpers.
.page b4:c000
.total 368
.modes m0=356 m1=12

; mode_setup_offset_tile_run, from its return past the VRAM loop (entered at
; $BFAB on the page before).
.routine mode_setup_offset_tile_run_tail b4:c001 b4:c065 36 m0=36
.insn b4:c001 b4:c016 b4:c065
c001  m0     jsr $c3ed             ; mode_fill_hdma_run_split
c004  m0     ldx #imm
c007  m0     jsr $a7c9             ; mode_setup_hdma_channels
c00a  m0     lda #imm
c00d  m0     sta $04e4             ; dma_enable_mirror
c010  m0     stz $1c67
c013  m0     ldx #imm
c016  m0     jsr $bccd             ; mode_start_at_entry
c019  m0     lda $05fb
c01c  m0     and #imm
c01f  m0     bne $c043
c021  m0     lda $05fd
c024  m0     and #imm
c027  m0     bne $c043
c029  m0     lda $0668
c02c  m0     bit #$0002
c02f  m0     beq $c04c
c031  m0     ldy #imm
c034  m0     jsl $bb8585           ; obj_spawn
c038  m0     lda #imm
c03b  m0     tsb $05fb
c03e  m0     lda #imm
c041  m0     sta $00               ; frame_tick
c043  m0     tdc                   ; the direct-page register, 0
c044  m0     sta $7e84fe
c048  m0     sta $7e8500
c04c  m0     lda $05e7
c04f  m0     cmp #imm
c052  m0     bne $c065
c054  m0     lda $1c8d
c057  m0     beq $c065
c059  m0     lda #imm
c05c  m0     jsr $b82e             ; mode_entry_select body
c05f  m0     lda #imm
c062  m0     tsb $05fd
c065  m0     rts

; mode_setup_tile_line
.routine mode_setup_tile_line b4:c066 b4:c0dd 45 m0=45
.insn b4:c0c1
c066  m0     jsr $c0de             ; mode_players_set_attr_bits
c069  m0     jsr $c0ef             ; mode_set_entry_word_bits
c06c  m0     ldy #imm
c06f  m0     jsl $bb8585
c073  m0     ldx $76
c075  m0     lda #imm
c078  m0     sta $12,x
c07a  m0     lda #imm
c07d  m0     sta $16,x
c07f  m0     lda #imm              ; first VRAM word address
c082  m0     sta $1a
c084  m0     ldy #imm              ; count
c087  m0     lda $1a
c089  m0     sta $2116
c08c  m0     clc
c08d  m0     adc #imm              ; stride
c090  m0     sta $1a
c092  m0     lda #imm              ; tile word
c095  m0     sta $2118
c098  m0     dey
c099  m0     bpl $c087
c09b  m0     jsr $c440             ; mode_fill_hdma_run_head
c09e  m0     ldx #imm
c0a1  m0     jsr $a7c9
c0a4  m0     lda #imm
c0a7  m0     sta $04e4
c0aa  m0     ldx #imm
c0ad  m0     jsr $a159             ; mode_spawn_object_list
c0b0  m0     lda #imm
c0b3  m0     sta $196d             ; camera_x
c0b6  m0     ldx $04f9
c0b9  m0     sta $52,x             ; field_52
c0bb  m0     stz $1c67
c0be  m0     ldx #imm
c0c1  m0     jsr $bccd
c0c4  m0     lda $05e7
c0c7  m0     cmp #imm
c0ca  m0     bne $c0dd
c0cc  m0     lda $1c8d
c0cf  m0     beq $c0dd
c0d1  m0     lda #imm              ; link code
c0d4  m0     jsr $b854             ; mode_entry_emit body
c0d7  m0     lda #imm
c0da  m0     tsb $05fd
c0dd  m0     rts

; mode_players_set_attr_bits: the body at $C0E7 runs for both players.
.routine mode_players_set_attr_bits b4:c0de b4:c0ee 7 m0=7
.insn b4:c0e7
c0de  m0     ldx $04f9
c0e1  m0     jsr $c0e7
c0e4  m0     ldx $04fd
c0e7  m0     lda $1e,x
c0e9  m0     ora #imm
c0ec  m0     sta $1e,x
c0ee  m0     rts

; mode_set_entry_word_bits
.routine mode_set_entry_word_bits b4:c0ef b4:c101 7 m0=7
c0ef  m0     lda $1c5b
c0f2  m0     ora #imm
c0f5  m0     sta $1c5b
c0f8  m0     lda $1c4d
c0fb  m0     ora #imm
c0fe  m0     sta $1c4d
c101  m0     rts

; mode_setup_vscroll
.routine mode_setup_vscroll b4:c102 b4:c15f 34 m0=27 m1=7
.inmode m1 b4:c11d b4:c12f
.insn b4:c140
c102  m0     ldx #imm
c105  m0     jsr $a159
c108  m0     ldy #imm
c10b  m0     jsl $bb85b8           ; obj_spawn_noblock
c10f  m0     ldx $76
c111  m0     lda #imm
c114  m0     sta $5e,x             ; motion_anchor_y
c116  m0     lda #imm
c119  m0     sta $5c,x             ; motion_anchor_x
c11b  m0     sep #$20
c11d  m1     lda #imm              ; the scroll byte
c11f  m1     sta $7ea26e
c123  m1     sta $210e             ; BG1VOFS, twice
c126  m1     sta $210e
c129  m1     sta $2110             ; BG2VOFS, twice
c12c  m1     sta $2110
c12f  m1     rep #$20
c131  m0     ldx #imm
c134  m0     jsr $a7c9
c137  m0     lda #imm
c13a  m0     sta $04e4
c13d  m0     ldx #imm
c140  m0     jsr $bccd
c143  m0     stz $1c67             ; after the start-at-entry step
c146  m0     lda $05e7
c149  m0     cmp #imm
c14c  m0     bne $c15f
c14e  m0     lda $1c8d
c151  m0     beq $c15f
c153  m0     lda #imm
c156  m0     jsr $b82e
c159  m0     lda #imm
c15c  m0     tsb $05fd
c15f  m0     rts

; mode_setup_linked_group
.routine mode_setup_linked_group b4:c160 b4:c262 92 m0=92
.insn b4:c240
c160  m0     jsr $cb12             ; mode_unpack_preset_c
c163  m0     ldx #imm
c166  m0     jsr $a159
c169  m0     jsr $c0ef
c16c  m0     lda #imm
c16f  m0     sta $196d
c172  m0     ldx $04f9
c175  m0     sta $52,x
c177  m0     ldy #imm
c17a  m0     jsl $bb85b8
c17e  m0     lda $76
c180  m0     sta $1c7d             ; group_parent_a_ptr
c183  m0     ldy #imm
c186  m0     jsl $bb85b8
c18a  m0     lda $76
c18c  m0     sta $1c7f             ; group_parent_b_ptr
c18f  m0     ldy #imm
c192  m0     jsl $bb85b8
c196  m0     ldx $76
c198  m0     lda $1c7f
c19b  m0     sta $18,x
c19d  m0     ldy #imm
c1a0  m0     jsl $bb85b8
c1a4  m0     ldx $76
c1a6  m0     lda $1c7f
c1a9  m0     sta $18,x
c1ab  m0     ldy #imm              ; choice: the child state chosen in Y
c1ae  m0     lda $0629
c1b1  m0     and #imm
c1b4  m0     beq $c1b9
c1b6  m0     ldy #imm
c1b9  m0     sty $1c83             ; group_child_state
c1bc  m0     ldy #imm
c1bf  m0     jsl $bb85b8
c1c3  m0     ldx $76
c1c5  m0     lda $1c7d
c1c8  m0     sta $18,x
c1ca  m0     lda $1c83
c1cd  m0     sta $38,x
c1cf  m0     ldy #imm
c1d2  m0     jsl $bb85b8
c1d6  m0     ldx $76
c1d8  m0     lda $1c7d
c1db  m0     sta $18,x
c1dd  m0     lda $1c83
c1e0  m0     sta $38,x
c1e2  m0     ldy #imm
c1e5  m0     jsl $bb85b8
c1e9  m0     ldx $76
c1eb  m0     lda #imm
c1ee  m0     sta $5e,x
c1f0  m0     lda #imm
c1f3  m0     sta $5c,x
c1f5  m0     ldy #imm
c1f8  m0     jsl $bb8585
c1fc  m0     ldx $76
c1fe  m0     lda #imm
c201  m0     sta $12,x
c203  m0     lda #imm
c206  m0     sta $16,x
c208  m0     lda $1e,x
c20a  m0     ora #imm
c20d  m0     sta $1e,x
c20f  m0     lda $0676
c212  m0     and #imm
c215  m0     beq $c21d
c217  m0     lda #imm
c21a  m0     tsb $0674
c21d  m0     lda #imm
c220  m0     jsl $b28012           ; snd_queue_effect
c224  m0     lda #imm
c227  m0     jsl $b28012
c22b  m0     jsr $c3ab             ; mode_fill_hdma_run
c22e  m0     ldx #imm
c231  m0     jsr $a7c9
c234  m0     lda #imm
c237  m0     sta $04e4
c23a  m0     stz $1c67             ; before the start-at-entry step
c23d  m0     ldx #imm
c240  m0     jsr $bccd
c243  m0     ldy $04f9
c246  m0     lda $0012,y           ; the lead's pos_x
c249  m0     cmp #imm
c24c  m0     bne $c262
c24e  m0     lda $1c8d
c251  m0     beq $c262
c253  m0     stz $1c8d
c256  m0     lda #imm
c259  m0     jsr $b854
c25c  m0     lda #imm
c25f  m0     tsb $05fd
c262  m0     rts

; mode_setup_drift_palette
.routine mode_setup_drift_palette b4:c263 b4:c2e7 47 m0=47
.insn b4:c2dc
c263  m0     lda $05e7
c266  m0     cmp #imm
c269  m0     bcc $c273
c26b  m0     cmp #imm
c26e  m0     bcs $c273
c270  m0     jsr $c2e8             ; mode_players_set_attr_bits_alt
c273  m0     jsr $cb20             ; mode_unpack_preset_d
c276  m0     ldy #imm
c279  m0     jsl $bb8585
c27d  m0     ldx $76
c27f  m0     lda #imm
c282  m0     sta $12,x
c284  m0     lda #imm
c287  m0     sta $16,x
c289  m0     ldx #imm
c28c  m0     jsr $a159
c28f  m0     jsr $c46d             ; mode_fill_hdma_run_split_b
c292  m0     ldx #imm
c295  m0     jsr $a7c9
c298  m0     lda #imm
c29b  m0     sta $04e4
c29e  m0     lda #imm              ; VRAM word address
c2a1  m0     sta $2116
c2a4  m0     ldx #imm
c2a7  m0     lda $ec88b8,x
c2ab  m0     clc
c2ac  m0     adc #imm
c2af  m0     sta $2118
c2b2  m0     inx
c2b3  m0     inx
c2b4  m0     cpx #imm
c2b7  m0     bcc $c2a7
c2b9  m0     ldy #imm
c2bc  m0     jsl $bb8585
c2c0  m0     ldy #imm
c2c3  m0     jsl $bb8585
c2c7  m0     lda #imm
c2ca  m0     sta $7ea75a           ; drift countdown
c2ce  m0     lda #imm
c2d1  m0     sta $7ea75c           ; level
c2d5  m0     sta $7ea75e           ; and target, equal
c2d9  m0     stz $1c67
c2dc  m0     jsr $bce2             ; mode_start_at_entry, second entry
c2df  m0     ldx $04f9
c2e2  m0     lda #imm
c2e5  m0     sta $62,x             ; motion_speed_x
c2e7  m0     rts

; mode_players_set_attr_bits_alt: the body at $C2F1 runs for both players.
.routine mode_players_set_attr_bits_alt b4:c2e8 b4:c2f8 7 m0=7
.insn b4:c2f1
c2e8  m0     ldx $04f9
c2eb  m0     jsr $c2f1
c2ee  m0     ldx $04fd
c2f1  m0     lda $1e,x
c2f3  m0     ora #imm
c2f6  m0     sta $1e,x
c2f8  m0     rts

; mode_setup_tile_block
.routine mode_setup_tile_block b4:c2f9 b4:c3aa 63 m0=58 m1=5
.inmode m1 b4:c39d b4:c3a7
.insn b4:c38a
c2f9  m0     jsr $c3ab
c2fc  m0     ldx #imm
c2ff  m0     jsr $a7c9
c302  m0     lda #imm
c305  m0     sta $04e4
c308  m0     lda #imm
c30b  m0     sta $06e0
c30e  m0     lda #imm
c311  m0     sta $2116
c314  m0     ldx #imm
c317  m0     lda $c07a66,x
c31b  m0     sta $2118
c31e  m0     inx
c31f  m0     inx
c320  m0     cpx #imm
c323  m0     bne $c317
c325  m0     lda #imm
c328  m0     trb $05fb
c32b  m0     beq $c354
c32d  m0     lda #imm
c330  m0     tsb $05fb
c333  m0     ldy #imm
c336  m0     jsl $bb85b5           ; obj_spawn_noblock_reset
c33a  m0     ldx $76
c33c  m0     stx $1c5d
c33f  m0     ldy #imm
c342  m0     jsl $bb85b5
c346  m0     ldy #imm
c349  m0     jsl $bb85b5
c34d  m0     ldy #imm
c350  m0     jsl $bb85b5
c354  m0     ldy #imm
c357  m0     jsl $bb8585
c35b  m0     ldx $76
c35d  m0     lda #imm
c360  m0     sta $12,x
c362  m0     lda #imm
c365  m0     sta $16,x
c367  m0     ldx #imm
c36a  m0     jsr $a159
c36d  m0     lda $05fd
c370  m0     and #imm
c373  m0     bne $c38e
c375  m0     lda #imm
c378  m0     trb $05fd
c37b  m0     beq $c384
c37d  m0     ldy #imm
c380  m0     jsl $bb85b5
c384  m0     stz $1c67
c387  m0     ldx #imm
c38a  m0     jsr $bccd
c38d  m0     rts
c38e  m0     lda #imm              ; palette number
c391  m0     ldy #imm              ; first colour
c394  m0     ldx #imm              ; groups of four
c397  m0     jsl $bb856d           ; gfx_load_palette
c39b  m0     sep #$20
c39d  m1     lda #imm
c39f  m1     sta $2132             ; COLDATA
c3a2  m1     lda #imm
c3a4  m1     sta $2132
c3a7  m1     rep #$20
c3a9  m0     bra $c37d

; mode_fill_hdma_run: runs on into the step block writer.
.routine mode_fill_hdma_run b4:c3ab b4:c3c6 11 m0=11
c3ab  m0     ldx #imm              ; start offset
c3ae  m0     lda #imm
c3b1  m0     sta $7ea15a,x
c3b5  m0     lda #imm
c3b8  m0     sta $7ea15b,x         ; overlaps the first word's high byte
c3bc  m0     inx
c3bd  m0     inx
c3be  m0     inx
c3bf  m0     cpx #imm              ; end offset
c3c2  m0     bne $c3ae
c3c4  m0     ldx #imm

; mode_write_hdma_step_words: X = block offset.
.routine mode_write_hdma_step_words b4:c3c7 b4:c3ec 12 m0=12
c3c7  m0     lda #imm
c3ca  m0     sta $7ea15a,x
c3ce  m0     sta $7ea15c,x
c3d2  m0     inc a
c3d3  m0     sta $7ea15e,x
c3d7  m0     sta $7ea160,x
c3db  m0     sta $7ea166,x
c3df  m0     sta $7ea168,x
c3e3  m0     inc a
c3e4  m0     sta $7ea162,x
c3e8  m0     sta $7ea164,x
c3ec  m0     rts

; mode_fill_hdma_run_split: its first loop crosses into the next page.
.routine mode_fill_hdma_run_split b4:c3ed b4:c3ff 7 m0=7
.insn b4:c3f0
c3ed  m0     ldx #imm
c3f0  m0     lda #imm
c3f3  m0     sta $7ea15a,x
c3f7  m0     lda #imm
c3fa  m0     sta $7ea15b,x
c3fe  m0     inx
c3ff  m0     inx

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:c007 b4:c0a1 b4:c134 b4:c231 b4:c295 b4:c2ff
