; Bank $80, page $A000: the overlay block refresh and writer, the save-slot
; summary sprites, the option labels and rows, the save-slot panel drawing and
; its helpers, and the slot actions with the menu pause.
; All routines run with 16-bit A, X and Y; the slot copy loop uses 8-bit A.
.page 80:a000
.total 394
.modes m0=394

; screen_draw_overlay_blocks from its second store (the head is on the page before).
; choice: the three reads of overlay_block_table use long operands (bank $80);
; the room to the pinned JSR at $A027 asks for three bytes more than the
; absolute forms.
.routine screen_draw_overlay_blocks_loop 80:a000 80:a02e 21 m0=21
.insn 80:a000 80:a027
a000  m0          sta $3e                ; block number
a002  m0          lsr $1e
a004  m0          bcc $a02a
a006  m0          lda $3e
a008  m0          asl a
a009  m0          asl a
a00a  m0          tax
a00b  m0          lda $80a02f,x          ; VRAM word address
a00f  m0          sta $2116
a012  m0          sta $1a
a014  m0          lda $80a032,x          ; source offset
a018  m0          and #imm
a01b  m0          pha
a01c  m0          lda $80a031,x          ; words per row
a020  m0          and #imm
a023  m0          plx
a024  m0          ldy #imm               ; rows
a027  m0          jsr $a06f              ; screen_write_overlay_block
a02a  m0          dec $3e
a02c  m0          bpl $a002
a02e  m0          rts

.data 80:a02f 80:a06e overlay_block_table

.routine screen_write_overlay_block 80:a06f 80:a08e 17 m0=17
.insn 80:a06f
a06f  m0          pha
a070  m0          sta $1c                ; words left in the row
a072  m0          lda $ea0694,x
a076  m0          sta $2118              ; VMDATA
a079  m0          inx
a07a  m0          inx
a07b  m0          dec $1c
a07d  m0          bne $a072
a07f  m0          lda $1a
a081  m0          clc
a082  m0          adc #imm               ; row step
a085  m0          sta $1a
a087  m0          sta $2116              ; VMADD
a08a  m0          pla
a08b  m0          dey
a08c  m0          bne $a06f
a08e  m0          rts

; Save-slot summaries as sprites.
.routine screen_draw_slot_summaries 80:a08f 80:a0ba 18 m0=18
.insn 80:a08f 80:a091
a08f  m0          phk
a090  m0          plb
a091  m0          jsr $9fed              ; screen_set_tilemap_pointer
a094  m0          lda #imm               ; record bank word
a097  m0          sta $86
a099  m0          stz $2e                ; slot number
a09b  m0          lda #imm               ; slot 0 record
a09e  m0          ldy #imm               ; and position
a0a1  m0          jsr $a0bb
a0a4  m0          inc $2e
a0a6  m0          lda #imm
a0a9  m0          ldy #imm
a0ac  m0          jsr $a0bb
a0af  m0          inc $2e
a0b1  m0          lda #imm
a0b4  m0          ldy #imm
a0b7  m0          jsr $a0bb
a0ba  m0          rts

.routine screen_draw_slot_summary 80:a0bb 80:a0d6 12 m0=12
.insn 80:a0bb
a0bb  m0          stz $30
a0bd  m0          stz $32
a0bf  m0          sta $84
a0c1  m0          sty $34
a0c3  m0          jsr $a0d7              ; screen_read_slot_kind
a0c6  m0          lda #imm               ; first sub-block
a0c9  m0          ldy $34
a0cb  m0          jsr $a374              ; screen_draw_summary_line
a0ce  m0          jsr $a0fa              ; screen_test_second_line
a0d1  m0          bcc $a0d6
a0d3  m0          jsr $a374
a0d6  m0          rts

.routine screen_read_slot_kind 80:a0d7 80:a0f9 16 m0=16
.insn 80:a0d7
a0d7  m0          ldy #imm               ; kind word
a0da  m0          lda [$84],y
a0dc  m0          and #imm
a0df  m0          sta $32
a0e1  m0          ldy #imm               ; in-use word
a0e4  m0          lda [$84],y
a0e6  m0          sta $30
a0e8  m0          beq $a0f9
a0ea  m0          lda $32
a0ec  m0          cmp #imm               ; the two-line kind
a0ef  m0          bne $a0f9
a0f1  m0          lda $34
a0f3  m0          sec
a0f4  m0          sbc #imm
a0f7  m0          sta $34
a0f9  m0          rts

.routine screen_test_second_line 80:a0fa 80:a112 13 m0=13
.insn 80:a0fa
a0fa  m0          lda $32
a0fc  m0          cmp #imm
a0ff  m0          bne $a112
a101  m0          lda $30
a103  m0          beq $a112
a105  m0          lda $34
a107  m0          clc
a108  m0          adc #imm
a10b  m0          sta $34
a10d  m0          tay
a10e  m0          lda #imm               ; second sub-block
a111  m0          sec
a112  m0          rts

; Eight sprite-text entries for the two settings.
.routine screen_queue_option_labels 80:a113 80:a165 29 m0=29
.insn 80:a113
a113  m0          lda $0432              ; sound_option
a116  m0          sta $1a
a118  m0          jsr $a166              ; screen_pick_sound_label
a11b  m0          lda #imm               ; position word
a11e  m0          jsr $a453              ; screen_add_sprite_text
a121  m0          jsr $a166
a124  m0          lda #imm
a127  m0          jsr $a453
a12a  m0          jsr $a166
a12d  m0          lda #imm
a130  m0          jsr $a453
a133  m0          jsr $a166
a136  m0          lda #imm
a139  m0          jsr $a453
a13c  m0          lda $06d6              ; option_setting
a13f  m0          sta $1a
a141  m0          jsr $a177              ; screen_pick_option_label
a144  m0          lda #imm
a147  m0          jsr $a453
a14a  m0          jsr $a177
a14d  m0          lda #imm
a150  m0          jsr $a453
a153  m0          jsr $a177
a156  m0          lda #imm
a159  m0          jsr $a453
a15c  m0          jsr $a177
a15f  m0          lda #imm
a162  m0          jsr $a453
a165  m0          rts

.routine screen_pick_sound_label 80:a166 80:a172 7 m0=7
.insn 80:a166
a166  m0          lda $1a
a168  m0          inc $1a
a16a  m0          and #imm
a16d  m0          asl a
a16e  m0          tay
a16f  m0          ldx $a173,y
a172  m0          rts

.data 80:a173 80:a176 sound_label_table

.routine screen_pick_option_label 80:a177 80:a183 7 m0=7
.insn 80:a177
a177  m0          lda $1a
a179  m0          inc $1a
a17b  m0          and #imm
a17e  m0          asl a
a17f  m0          tay
a180  m0          ldx $a184,y
a183  m0          rts

.data 80:a184 80:a187 option_label_table

.routine screen_draw_empty_panel 80:a188 80:a1a9 12 m0=12
.insn 80:a188
a188  m0          ldx #imm
a18b  m0          ldy #imm
a18e  m0          jsr $a417              ; screen_draw_string_offset
a191  m0          jsr $a369              ; screen_panel_next_row
a194  m0          ldx #imm
a197  m0          ldy #imm
a19a  m0          jsr $a417
a19d  m0          jsr $a369
a1a0  m0          ldx #imm
a1a3  m0          ldy #imm
a1a6  m0          jsr $a417
a1a9  m0          rts

; The panel of save slot menu_cursor_index.
.routine screen_draw_slot_panel 80:a1aa 80:a256 66 m0=66
.insn 80:a1aa 80:a1b2
a1aa  m0          jsr $a35a              ; screen_set_panel_base
a1ad  m0          lda #imm
a1b0  m0          sta $38
a1b2  m0          jsr $9141              ; screen_check_save_file
a1b5  m0          bcs $a1bd
a1b7  m0          ldy #imm               ; a failed record gets its offset as the word there
a1ba  m0          tya
a1bb  m0          sta [$84],y
a1bd  m0          ldy #imm
a1c0  m0          lda [$84],y
a1c2  m0          and #imm
a1c5  m0          sta $1cd0              ; slot_kind
a1c8  m0          ldy #imm
a1cb  m0          lda [$84],y
a1cd  m0          sta $1c85              ; slot_in_use
a1d0  m0          beq $a188              ; empty: screen_draw_empty_panel
a1d2  m0          lda $1c35
a1d5  m0          and #imm               ; no marker object
a1d8  m0          bne $a1f9
a1da  m0          ldy #imm
a1dd  m0          jsl $bb8585            ; obj_spawn
a1e1  m0          lda #imm
a1e4  m0          sta $42
a1e6  m0          ldx $76                ; slot_ptr
a1e8  m0          lda $1c37
a1eb  m0          sta $6a,x              ; work_6a
a1ed  m0          asl a
a1ee  m0          tay
a1ef  m0          lda $c322,y            ; menu_row_y_table
a1f2  m0          sta $16,x              ; pos_y
a1f4  m0          lda $1cd0
a1f7  m0          sta $5c,x              ; motion_anchor_x
a1f9  m0          lda $1cd0
a1fc  m0          bne $a211
a1fe  m0          jsr $a369              ; one name
a201  m0          lda #imm
a204  m0          jsr $a286              ; screen_load_slot_name
a207  m0          jsr $a2a5              ; screen_draw_name_buffer
a20a  m0          jsr $a2be              ; screen_draw_slot_count
a20d  m0          jsr $a257              ; screen_set_slot_hdma_same
a210  m0          rts
a211  m0          lda #imm               ; two names
a214  m0          jsr $a286
a217  m0          jsr $a2a5
a21a  m0          jsr $a2be
a21d  m0          jsr $a366              ; screen_panel_skip_two_rows
a220  m0          lda $1cd0
a223  m0          cmp #imm
a226  m0          bne $a238
a228  m0          lda #imm               ; the second sub-block
a22b  m0          jsr $a286
a22e  m0          jsr $a2a5
a231  m0          jsr $a2be
a234  m0          jsr $a26d              ; screen_set_slot_hdma_pair
a237  m0          rts
a238  m0          lda #imm
a23b  m0          jsr $a286
a23e  m0          jsr $a2a5
a241  m0          ldx #imm
a244  m0          ldy #imm
a247  m0          jsr $a417
a24a  m0          ldx #imm
a24d  m0          ldy #imm
a250  m0          jsr $a417
a253  m0          jsr $a26d
a256  m0          rts

.routine screen_set_slot_hdma_same 80:a257 80:a26c 8 m0=8
.insn 80:a257
a257  m0          ldy $1c37
a25a  m0          lda $c346,y            ; slot_hdma_offsets_b
a25d  m0          and #imm
a260  m0          tax
a261  m0          lda #imm
a264  m0          sta $7ea1b0,x
a268  m0          sta $7ea1b5,x
a26c  m0          rts

.routine screen_set_slot_hdma_pair 80:a26d 80:a285 9 m0=9
.insn 80:a26d
a26d  m0          ldy $1c37
a270  m0          lda $c346,y
a273  m0          and #imm
a276  m0          tax
a277  m0          lda #imm
a27a  m0          sta $7ea1b0,x
a27e  m0          lda #imm
a281  m0          sta $7ea1b5,x
a285  m0          rts

.routine screen_load_slot_name 80:a286 80:a2a4 12 m0=12
.insn 80:a286
a286  m0          clc
a287  m0          adc $84
a289  m0          sta $84
a28b  m0          tax
a28c  m0          lda $b00000,x          ; the name, from save RAM
a290  m0          sta $1c97
a293  m0          lda $b00002,x
a297  m0          sta $1c99
a29a  m0          lda $b00003,x
a29e  m0          ora #imm               ; end mark on the fifth byte
a2a1  m0          sta $1c9a
a2a4  m0          rts

.routine screen_draw_name_buffer 80:a2a5 80:a2ae 4 m0=4
.insn 80:a2a5
a2a5  m0          ldx #imm
a2a8  m0          ldy #imm
a2ab  m0          jsr $a417
a2ae  m0          rts

.routine screen_draw_panel_label 80:a2af 80:a2bd 7 m0=7
.insn 80:a2af
a2af  m0          ldx #imm
a2b2  m0          lda #imm
a2b5  m0          clc
a2b6  m0          adc $1c95              ; tilemap_row_offset
a2b9  m0          tay
a2ba  m0          jsr $a439              ; screen_draw_string_zero_end
a2bd  m0          rts

.routine screen_draw_slot_count 80:a2be 80:a2dd 12 m0=12
.insn 80:a2be
a2be  m0          ldy #imm
a2c1  m0          lda [$84],y
a2c3  m0          and #imm
a2c6  m0          ldx $1c95              ; choice: tilemap_row_offset goes to DP $36 through X so that A keeps the count
a2c9  m0          stx $36
a2cb  m0          ldx #imm               ; digits
a2ce  m0          ldy #imm
a2d1  m0          jsr $a64a              ; screen_draw_number_tiles
a2d4  m0          ldx #imm
a2d7  m0          ldy #imm
a2da  m0          jsr $a417
a2dd  m0          rts

.routine screen_draw_option_rows 80:a2de 80:a323 26 m0=26
.insn 80:a2de
a2de  m0          lda #imm
a2e1  m0          sta $42
a2e3  m0          lda #imm
a2e6  m0          sta $38
a2e8  m0          ldx #imm               ; sound_option not zero
a2eb  m0          lda $0432
a2ee  m0          bne $a2f3
a2f0  m0          ldx #imm               ; zero
a2f3  m0          ldy #imm
a2f6  m0          jsr $a33f              ; screen_draw_sound_row, three rows
a2f9  m0          jsr $a33f
a2fc  m0          jsr $a33f
a2ff  m0          ldx #imm               ; option_setting 0
a302  m0          lda $06d6
a305  m0          beq $a312
a307  m0          ldx #imm
a30a  m0          cmp #imm
a30d  m0          beq $a312
a30f  m0          ldx #imm
a312  m0          ldy #imm
a315  m0          jsr $a324              ; screen_draw_option_row, three rows
a318  m0          jsr $a324
a31b  m0          jsr $a324
a31e  m0          lda #imm
a321  m0          sta $38
a323  m0          rts

.routine screen_draw_option_row 80:a324 80:a336 13 m0=13
.insn 80:a324
a324  m0          phx
a325  m0          phy
a326  m0          lda $a337,x
a329  m0          tax
a32a  m0          jsr $a41d              ; screen_draw_string
a32d  m0          pla
a32e  m0          clc
a32f  m0          adc #imm               ; row step
a332  m0          tay
a333  m0          plx
a334  m0          inx
a335  m0          inx
a336  m0          rts

.data 80:a337 80:a33e option_row_table

.routine screen_draw_sound_row 80:a33f 80:a351 13 m0=13
.insn 80:a33f
a33f  m0          phx
a340  m0          phy
a341  m0          lda $a352,x
a344  m0          tax
a345  m0          jsr $a41d
a348  m0          pla
a349  m0          clc
a34a  m0          adc #imm
a34d  m0          tay
a34e  m0          plx
a34f  m0          inx
a350  m0          inx
a351  m0          rts

.data 80:a352 80:a359 sound_row_table

.routine screen_set_panel_base 80:a35a 80:a365 6 m0=6
.insn 80:a35a
a35a  m0          lda $1c37
a35d  m0          asl a
a35e  m0          tay
a35f  m0          lda $c328,y            ; slot_panel_offsets
a362  m0          sta $1c95
a365  m0          rts

.routine screen_panel_rows 80:a366 80:a373 6 m0=6
.insn 80:a366 80:a369
a366  m0          jsr $a369              ; screen_panel_skip_two_rows: once here, once running on
a369  m0          lda $1c95
a36c  m0          clc
a36d  m0          adc #imm               ; row step
a370  m0          sta $1c95
a373  m0          rts

; One summary line: two numbers and, unless blinked off, the text.
; choice: the empty-slot test returns through an RTS of its own after a BNE
; (the room to $A3C3 asks for one byte more than a branch to the later RTS).
.routine screen_draw_summary_line 80:a374 80:a3c2 35 m0=35
.insn 80:a374
a374  m0          sty $36
a376  m0          ldx $30                ; choice: the in-use word is tested by LDX so that A keeps the sub-block offset
a378  m0          bne $a37b
a37a  m0          rts
a37b  m0          clc
a37c  m0          adc $84
a37e  m0          sta $84
a380  m0          jsr $a697              ; screen_split_record_count
a383  m0          lda $3e
a385  m0          ldy #imm
a388  m0          ldx #imm
a38b  m0          jsr $a4b2              ; screen_draw_sprite_number
a38e  m0          lda $40
a390  m0          ldy #imm
a393  m0          ldx #imm
a396  m0          jsr $a4b2
a399  m0          lda $2e
a39b  m0          cmp $1c37
a39e  m0          bne $a3a7
a3a0  m0          lda $00                ; frame_tick
a3a2  m0          bit #$0020
a3a5  m0          bne $a3c2
a3a7  m0          lda $1c81              ; sprite_text_attr
a3aa  m0          pha
a3ab  m0          lda $1c8d              ; sprite_digit_attr stands in
a3ae  m0          sta $1c81
a3b1  m0          ldx #imm
a3b4  m0          lda $36
a3b6  m0          clc
a3b7  m0          adc #imm
a3ba  m0          tay
a3bb  m0          jsr $a52c              ; screen_draw_sprite_string
a3be  m0          pla
a3bf  m0          sta $1c81
a3c2  m0          rts

.routine screen_mark_slot_record 80:a3c3 80:a3d7 10 m0=10
.insn 80:a3c3
a3c3  m0          jsr $9731
a3c6  m0          ldy #imm
a3c9  m0          lda [$84],y
a3cb  m0          beq $a3d8              ; refused
a3cd  m0          tya
a3ce  m0          sta [$84],y
a3d0  m0          lda #imm
a3d3  m0          tsb $1c35
a3d6  m0          sec
a3d7  m0          rts

.routine screen_refuse_and_pause 80:a3d8 80:a3f3 10 m0=10
.insn 80:a3d8 80:a3e9
a3d8  m0          lda #imm
a3db  m0          jsl $b28018            ; snd_send_effect, twice
a3df  m0          lda #imm
a3e2  m0          jsl $b28018
a3e6  m0          lda #imm               ; pause length
a3e9  m0          sta $1c87              ; screen_pause_menu: menu_pause_timer
a3ec  m0          lda #imm
a3ef  m0          tsb $1c35
a3f2  m0          clc
a3f3  m0          rts

; screen_copy_slot: the source pointer; the copy and redraw are on the next page.
.routine screen_copy_slot_head 80:a3f4 80:a3ff 5 m0=5
.insn 80:a3f4 80:a3f7
a3f4  m0          lda $1c89              ; copy_source_slot
a3f7  m0          jsr $9734
a3fa  m0          lda $84
a3fc  m0          sta $1a
a3fe  m0          lda $86
