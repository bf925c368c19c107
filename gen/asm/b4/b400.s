; Bank $B4: the rest of the sub-list completion walk, the list checks and
; entry flag updates, the extra sprites of the entry-list frame, the player
; objects at the current entry and the path list helpers.
.page b4:b400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 400
.modes m0=391 m1=9

; mode_check_sub_entries_done, from its walk's bit-6 count on (entered at
; $B3DF on the page before).
.routine mode_check_sub_entries_done_walk b4:b400 b4:b44d 31 m0=31
.insn b4:b404 b4:b409 b4:b414 b4:b427 b4:b42a b4:b444 b4:b44a b4:b44d
b400  m0     beq $b404
b402  m0     inc $1a               ; entries with flag bit 6
b404  m0     and #$0002            ; choice: bit 1 tested by an AND (A is not used after it)
b407  m0     beq $b44d             ; choice: an incomplete entry returns through the closing RTS
b409  m0     iny
b40a  m0     tya
b40b  m0     jsr $b804             ; mode_entry_locate
b40e  m0     lda $0000,x
b411  m0     cmp #imm              ; end marker
b414  m0     bne $b3e8
b416  m0     lda $1a
b418  m0     cmp #imm
b41b  m0     bcs $b41f
b41d  m0     stz $1a
b41f  m0     lda $05e9
b422  m0     sta $05e7             ; the parent entry
b425  m0     stz $22
b427  m0     jsr $b44e             ; mode_check_entries_pattern
b42a  m0     jsr $b47a             ; mode_check_entries_bit5
b42d  m0     lda #imm
b430  m0     sta $1c3f             ; mode_header_ptr
b433  m0     lda #imm
b436  m0     sta $1c4f             ; mode_link_table_ptr
b439  m0     lda #imm
b43c  m0     tsb $22               ; choice: the bit ORed in by a test-and-set
b43e  m0     lda $05e7
b441  m0     stz $05e5
b444  m0     jsr $b783             ; mode_entry_merge_flags
b447  m0     jsr $b906             ; mode_entry_flag_reachable
b44a  m0     jsr $b4a3             ; mode_mark_listed_entries
b44d  m0     rts

; mode_check_entries_pattern
.routine mode_check_entries_pattern b4:b44e b4:b479 20 m0=20
b44e  m0     ldy #imm              ; first entry
b451  m0     tya
b452  m0     jsr $b804
b455  m0     phy
b456  m0     jsr $b9f3             ; mode_entry_get_flags
b459  m0     ply
b45a  m0     bit #$0080
b45d  m0     bne $b467
b45f  m0     eor #imm
b462  m0     bit #$001c
b465  m0     bne $b479             ; bits 2-4 differ: the list fails
b467  m0     iny
b468  m0     tya
b469  m0     jsr $b804
b46c  m0     lda $0000,x
b46f  m0     cmp #imm              ; end value
b472  m0     bne $b455
b474  m0     lda #imm
b477  m0     tsb $22
b479  m0     rts

; mode_check_entries_bit5
.routine mode_check_entries_bit5 b4:b47a b4:b4a2 19 m0=19
b47a  m0     ldy #imm
b47d  m0     tya
b47e  m0     jsr $b804
b481  m0     phy
b482  m0     jsr $b9f3
b485  m0     ply
b486  m0     bit #$0080
b489  m0     bne $b490
b48b  m0     bit #$0020
b48e  m0     beq $b4a2
b490  m0     iny
b491  m0     tya
b492  m0     jsr $b804
b495  m0     lda $0000,x
b498  m0     cmp #imm
b49b  m0     bne $b481
b49d  m0     lda #imm
b4a0  m0     tsb $22
b4a2  m0     rts

; mode_mark_listed_entries
.routine mode_mark_listed_entries b4:b4a3 b4:b4d4 20 m0=20
.insn b4:b4ae b4:b4b4 b4:b4d1
b4a3  m0     lda $05e7
b4a6  m0     cmp #imm              ; the entry that marks two
b4a9  m0     bne $b4b8
b4ab  m0     lda #imm
b4ae  m0     jsr $b4de             ; mode_entry_set_flag
b4b1  m0     lda #imm
b4b4  m0     jsr $b4de
b4b7  m0     rts
b4b8  m0     ldy #imm
b4bb  m0     lda $b4d5,y
b4be  m0     bmi $b4d4
b4c0  m0     iny
b4c1  m0     and #imm
b4c4  m0     cmp $05e7
b4c7  m0     bne $b4bb
b4c9  m0     lda $b4d5,y
b4cc  m0     bmi $b4d4
b4ce  m0     and #imm
b4d1  m0     jsr $b4de
b4d4  m0     rts
.data b4:b4d5 b4:b4dd listed_entries

; mode_entry_set_flag: A = entry number
.routine mode_entry_set_flag b4:b4de b4:b4ea 5 m0=5
b4de  m0     jsr $b804
b4e1  m0     jsr $b9f3
b4e4  m0     ora #imm
b4e7  m0     sta $0632,y           ; the byte after the flag byte is written back too
b4ea  m0     rts

; mode_draw_record_twice
.routine mode_draw_record_twice b4:b4eb b4:b522 22 m0=22
.insn b4:b4eb
b4eb  m0     lda $0000             ; choice: frame_tick read once, absolute; the tick test by BIT keeps it in A
b4ee  m0     bit #$0003
b4f1  m0     bne $b508
b4f3  m0     and #imm
b4f6  m0     sta $001a
b4f9  m0     lsr a
b4fa  m0     lsr a
b4fb  m0     clc
b4fc  m0     adc $001a
b4ff  m0     ldx $1c5d
b502  m0     clc                   ; the anchor is added plainly
b503  m0     adc $5c,x
b505  m0     sta $0024,x           ; frame
b508  m0     ldy $1c5d
b50b  m0     ldx #imm              ; world X
b50e  m0     lda #imm              ; world Y
b511  m0     jsl $b78018           ; spr_draw_object_world
b515  m0     ldy $1c5d
b518  m0     ldx #imm
b51b  m0     lda #imm
b51e  m0     jsl $b78018
b522  m0     rts

; mode_draw_figure: A = first piece index
.routine mode_draw_figure b4:b523 b4:b57a 40 m0=40
.insn b4:b564 b4:b57a
b523  m0     ldx $1c97
b526  m0     beq $b57a
b528  m0     stz $3a
b52a  m0     sta $3e
b52c  m0     cmp #imm
b52f  m0     bne $b53d
b531  m0     lda $5c,x             ; motion_anchor_x
b533  m0     cmp #imm
b536  m0     bcc $b53b
b538  m0     lda #imm
b53b  m0     sta $3a
b53d  m0     ldy $12,x             ; pos_x
b53f  m0     lda $16,x             ; pos_y
b541  m0     clc
b542  m0     adc $3a
b544  m0     tyx
b545  m0     jsl $b7801b           ; spr_world_to_screen
b549  m0     bcs $b57a             ; anchor off screen
b54b  m0     ldx $3e
b54d  m0     lda $b577,x           ; piece offsets
b550  m0     jsl $b78021           ; spr_place_sprite
b554  m0     bcs $b56d
b556  m0     sta $0000,x
b559  m0     ldy $3e
b55b  m0     lda $b579,y           ; tile word
b55e  m0     adc $1c99             ; the carry is clear here
b561  m0     sta $0002,x
b564  m0     jsr $b59b             ; mode_set_slot_high_bits
b567  m0     inx
b568  m0     inx
b569  m0     inx
b56a  m0     inx
b56b  m0     stx $82               ; oam_fill_ptr
b56d  m0     lda $3e
b56f  m0     sec
b570  m0     sbc #imm
b573  m0     sta $3e
b575  m0     bit #$000f            ; A keeps the piece index for the caller
b578  m0     bne $b54b
b57a  m0     rts
.data b4:b57b b4:b59a figure_pieces

; mode_set_slot_high_bits: X = slot address
.routine mode_set_slot_high_bits b4:b59b b4:b5b4 16 m0=16
b59b  m0     phx
b59c  m0     txa
b59d  m0     and #imm
b5a0  m0     tay
b5a1  m0     txa
b5a2  m0     lsr a
b5a3  m0     lsr a
b5a4  m0     lsr a
b5a5  m0     lsr a
b5a6  m0     and #imm
b5a9  m0     tax
b5aa  m0     lda $0400,x           ; oam_high_table
b5ad  m0     ora $b5b5,y
b5b0  m0     sta $0400,x
b5b3  m0     plx
b5b4  m0     rts
.data b4:b5b5 b4:b5c4 slot_high_bits

; mode_draw_slot_counters
.routine mode_draw_slot_counters b4:b5c5 b4:b600 31 m0=31
b5c5  m0     lda $05fd
b5c8  m0     and #imm
b5cb  m0     bne $b600
b5cd  m0     ldx #imm
b5d0  m0     ldy $82
b5d2  m0     lda $b4b601,x         ; slot word 0, written before the test
b5d6  m0     sta $0000,y
b5d9  m0     lda $7e995a,x
b5dd  m0     clc
b5de  m0     adc #imm
b5e1  m0     cmp #imm
b5e4  m0     bcs $b5fc
b5e6  m0     sta $3e
b5e8  m0     txa
b5e9  m0     and #imm
b5ec  m0     xba
b5ed  m0     asl a
b5ee  m0     asl a
b5ef  m0     asl a
b5f0  m0     asl a
b5f1  m0     ora $3e
b5f3  m0     sta $0002,y
b5f6  m0     iny
b5f7  m0     iny
b5f8  m0     iny
b5f9  m0     iny
b5fa  m0     sty $82
b5fc  m0     dex
b5fd  m0     dex
b5fe  m0     bpl $b5d2
b600  m0     rts
.data b4:b601 b4:b60a counter_positions

; mode_draw_stamp_instances
.routine mode_draw_stamp_instances b4:b60b b4:b63f 24 m0=24
b60b  m0     ldx #imm
b60e  m0     lda $1c8f             ; stamp_object_ptr
b611  m0     beq $b63f
b613  m0     lda $7ea248,x
b617  m0     and #imm
b61a  m0     beq $b63b
b61c  m0     ldy $1c8f
b61f  m0     clc                   ; frame := w + motion_range_x, a plain sum
b620  m0     adc $0060,y
b623  m0     sta $0024,y
b626  m0     phx
b627  m0     txa
b628  m0     asl a
b629  m0     tax
b62a  m0     lda $7ea228,x
b62e  m0     sta $1a               ; choice: world X passes through the scratch cell $1A, so that Y keeps the stamp record for the call
b630  m0     lda $7ea22a,x
b634  m0     ldx $1a
b636  m0     jsl $b78018
b63a  m0     plx
b63b  m0     dex
b63c  m0     dex
b63d  m0     bpl $b613
b63f  m0     rts

; mode_draw_record_run
.routine mode_draw_record_run b4:b640 b4:b67e 32 m0=25 m1=7
.inmode m1 b4:b651 b4:b65c
b640  m0     ldx $1c5d             ; choice: the zero test through X, so A is kept when there is no run
b643  m0     beq $b67e
b645  m0     lda #imm
b648  m0     sta $1a
b64a  m0     ldx $82
b64c  m0     ldy $1c5d
b64f  m0     sep #$20
b651  m1     tdc                   ; the direct-page register, 0
b652  m1     lda $0016,y
b655  m1     sec
b656  m1     sbc #$03
b658  m1     xba
b659  m1     lda $0012,y
b65c  m1     rep #$20
b65e  m0     sta $0000,x
b661  m0     lda $004c,y
b664  m0     clc
b665  m0     adc $001e,y
b668  m0     adc #imm
b66b  m0     sta $0002,x
b66e  m0     inx
b66f  m0     inx
b670  m0     inx
b671  m0     inx
b672  m0     stx $82
b674  m0     tya
b675  m0     clc
b676  m0     adc #imm              ; record stride
b679  m0     tay
b67a  m0     dec $1a
b67c  m0     bne $b64f
b67e  m0     rts

; mode_setup_players
.routine mode_setup_players b4:b6ae b4:b725 44 m0=44
.insn b4:b6d1 b4:b71a b4:b71f b4:b722
b6ae  m0     jsl $80807e           ; kern_palette_ids_fill
b6b2  m0     jsl $b88072           ; player_alloc_pair
b6b6  m0     stz $1c8d
b6b9  m0     lda $05e7
b6bc  m0     bpl $b6ef
b6be  m0     and #imm
b6c1  m0     sta $05e7
b6c4  m0     sta $1c8d
b6c7  m0     ldx $05b5             ; choice: the merge inputs through X so A keeps the entry
b6ca  m0     stx $1a
b6cc  m0     ldx #imm
b6cf  m0     stx $22
b6d1  m0     jsr $b783             ; mode_entry_merge_flags
b6d4  m0     jsr $b906             ; mode_entry_flag_reachable
b6d7  m0     lda $04c4             ; pad_assign_mode
b6da  m0     beq $b6ef
b6dc  m0     cmp #imm
b6df  m0     bne $b6e9
b6e1  m0     eor $05b5
b6e4  m0     sta $05b5             ; lead_index
b6e7  m0     bra $b6ef
b6e9  m0     lda #imm
b6ec  m0     tsb $05fb
b6ef  m0     lda $05b5
b6f2  m0     jsl $b8805a           ; player_set_lead
b6f6  m0     ldx $04f9
b6f9  m0     lda #imm
b6fc  m0     sta $5e,x             ; motion_anchor_y
b6fe  m0     lda #imm
b701  m0     sta $38,x             ; state
b703  m0     ldx $04fd
b706  m0     sta $38,x
b708  m0     lda #imm
b70b  m0     sta $5e,x
b70d  m0     lda $05af
b710  m0     bit #$4000
b713  m0     bne $b71a
b715  m0     lda #imm
b718  m0     sta $26,x             ; partner attr2
b71a  m0     jsr $b3b2             ; mode_restore_player_positions
b71d  m0     bcs $b722
b71f  m0     jsr $b771             ; mode_players_place_at_entry
b722  m0     jsr $b735             ; mode_players_at_flagged_entry
b725  m0     rts

; mode_players_set_attr2
.routine mode_players_set_attr2 b4:b726 b4:b734 6 m0=6
.insn b4:b72f
b726  m0     ldx $04f9
b729  m0     jsr $b72f
b72c  m0     ldx $04fd
b72f  m0     lda #imm
b732  m0     sta $26,x
b734  m0     rts

; mode_players_at_flagged_entry
.routine mode_players_at_flagged_entry b4:b735 b4:b770 23 m0=23
.insn b4:b744 b4:b75b
b735  m0     lda $05e7
b738  m0     jsr $b804
b73b  m0     lda $000a,x           ; object_flags
b73e  m0     bit #$0040
b741  m0     bne $b744
b743  m0     rts
b744  m0     jsr $b771
b747  m0     lda $05fb
b74a  m0     and #imm
b74d  m0     bne $b752
b74f  m0     stz $05e7
b752  m0     ldx $04f9
b755  m0     jsr $b75b
b758  m0     ldx $04fd
b75b  m0     lda #imm
b75e  m0     sta $38,x
b760  m0     lda #imm
b763  m0     ldy $05e5
b766  m0     cpy #imm
b769  m0     beq $b76e
b76b  m0     lda #imm
b76e  m0     sta $32,x             ; field_32
b770  m0     rts

; mode_players_place_at_entry
.routine mode_players_place_at_entry b4:b771 b4:b782 7 m0=7
.insn b4:b77d
b771  m0     jsr $b7f6             ; mode_entry_position
b774  m0     ldy $04f9
b777  m0     jsr $b77d
b77a  m0     ldy $04fd
b77d  m0     sta $0012,y
b780  m0     stx $16,y
b782  m0     rts

; mode_entry_merge_flags: A = entry, DP $22 = bits, DP $1A = selector
.routine mode_entry_merge_flags b4:b783 b4:b7a0 13 m0=11 m1=2
.inmode m1 b4:b79b b4:b79e
b783  m0     jsr $b804
b786  m0     jsr $b9f3
b789  m0     bit #$0002
b78c  m0     beq $b790
b78e  m0     stz $1a
b790  m0     ora $22
b792  m0     ldx $1a
b794  m0     beq $b799
b796  m0     ora #imm
b799  m0     sep #$20
b79b  m1     sta $0632,y           ; the flag byte only
b79e  m1     rep #$20
b7a0  m0     rts

; mode_path_reverse
.routine mode_path_reverse b4:b7a1 b4:b7ea 38 m0=38
b7a1  m0     lda $46
b7a3  m0     sta $1e
b7a5  m0     dec $46               ; choice: back to the last word written by two decrements
b7a7  m0     dec $46
b7a9  m0     lda #imm
b7ac  m0     sta $1a               ; front pointer
b7ae  m0     lda #imm
b7b1  m0     sta $1c
b7b3  m0     lda [$1a]
b7b5  m0     pha
b7b6  m0     ldy #$0002
b7b9  m0     lda [$1a],y
b7bb  m0     tax
b7bc  m0     lda [$46]
b7be  m0     sta [$1a],y
b7c0  m0     txa
b7c1  m0     sta [$46]
b7c3  m0     lda $46
b7c5  m0     dec a
b7c6  m0     dec a
b7c7  m0     sta $46
b7c9  m0     lda [$46]
b7cb  m0     sta [$1a]
b7cd  m0     pla
b7ce  m0     sta [$46]
b7d0  m0     lda $1a
b7d2  m0     clc
b7d3  m0     adc #$0004
b7d6  m0     sta $1a
b7d8  m0     lda $46
b7da  m0     sbc #$0001            ; choice: the add before leaves the carry clear, so this takes 2
b7dd  m0     sta $46
b7df  m0     dec $1c53             ; mode_path_word_count
b7e2  m0     beq $b7e6
b7e4  m0     bpl $b7b3
b7e6  m0     lda $1e
b7e8  m0     sta $46
b7ea  m0     rts

; mode_path_reset, second entry at $B7F0
.routine mode_path_reset b4:b7eb b4:b7f5 5 m0=5
.insn b4:b7f0
b7eb  m0     lda #imm
b7ee  m0     sta $48               ; bank, as a word
b7f0  m0     lda #imm
b7f3  m0     sta $46
b7f5  m0     rts

; mode_entry_position: its last two instructions are on the next page.
.routine mode_entry_position b4:b7f6 b4:b7ff 4 m0=4
b7f6  m0     lda $05e7
b7f9  m0     jsr $b804
b7fc  m0     txy
b7fd  m0     lda $0002,x           ; pos_x

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:b6b2

; mode_set_slot_high_bits's call from mode_draw_figure, named by kind.
.insn b4:b564 jsr
