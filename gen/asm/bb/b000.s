; Bank $BB, overlay sprite writers: the body of the saved clock row, the glyph
; writer, the mount panel, the tally and decimal tally, marks, record number
; and the high-table bit setters.
.page bb:b000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 396
.modes m0=377 m1=19
; spr_draw_clock_saved, from its second instruction (it starts on the page
; before).
.operand bb:b006 bb:b012 bb:b02e
.insn bb:b008 bb:b00e bb:b014 bb:b020 bb:b02a bb:b030 bb:b03c bb:b041
b001  m0     stz $1a
b003  m0     stz $1c
b005  m0     lda #imm                ; in place of the record's word +64
b008  m0     jsr $b042
b00b  m0     lda $05c5               ; clock_digits_saved
b00e  m0     jsr $b042
b011  m0     lda #imm
b014  m0     jsr $b045
b017  m0     inc $1a
b019  m0     inc $1a
b01b  m0     inc $1a
b01d  m0     lda $05c6
b020  m0     jsr $b042
b023  m0     lda $05c6
b026  m0     lsr a
b027  m0     lsr a
b028  m0     lsr a
b029  m0     lsr a
b02a  m0     jsr $b042
b02d  m0     lda #imm
b030  m0     jsr $b045
b033  m0     inc $1a
b035  m0     inc $1a
b037  m0     inc $1a
b039  m0     lda $05c7
b03c  m0     jsr $b042
b03f  m0     sty $82
b041  m0     rts
; spr_put_glyph_slot / spr_put_glyph_slot_unmasked.
.routine spr_put_glyph_slot bb:b042 bb:b068 22 m0=14 m1=8   ; count as listed
.inmode m1 bb:b04c bb:b057
.insn bb:b045 bb:b059
b042  m0     and #imm
b045  m0     ora $1e,x               ; spr_put_glyph_slot_unmasked: the record's attr
b047  m0     sta $0002,y
b04a  m0     sep #$20
b04c  m1     lda $16,x
b04e  m1     sec
b04f  m1     sbc $1c
b051  m1     xba                     ; Y byte to the high half
b052  m1     lda $12,x
b054  m1     clc
b055  m1     adc $1a
b057  m1     rep #$20
b059  m0     sta $0000,y             ; X and Y bytes
b05c  m0     iny
b05d  m0     iny
b05e  m0     iny
b05f  m0     iny
b060  m0     lda $1a
b062  m0     sec
b063  m0     sbc #imm
b066  m0     sta $1a
b068  m0     rts
; spr_draw_mount_panel.
.routine spr_draw_mount_panel bb:b069 bb:b0f0 55   ; count as listed
b069  m0     lda $7e                 ; player_mount_kind
b06b  m0     cmp #imm
b06e  m0     bne $b068
b070  m0     lda $0777
b073  m0     and #imm
b076  m0     beq $b068
b078  m0     lda $04f9               ; player_lead_ptr
b07b  m0     tax                     ; choice: LDA/TAX for the lead
b07c  m0     lda $1e,x
b07e  m0     and #imm
b081  m0     ora #imm
b084  m0     sta $3a
b086  m0     lda $1891               ; mount_panel_row
b089  m0     asl a
b08a  m0     asl a
b08b  m0     asl a
b08c  m0     tax
b08d  m0     ldy $82
b08f  m0     lda $bbb0f1,x
b093  m0     ora $3a
b095  m0     sta $0002,y
b098  m0     adc $bbb0f3,x           ; the carry of the last shift comes in
b09c  m0     sta $0006,y
b09f  m0     clc
b0a0  m0     adc $bbb0f5,x
b0a4  m0     sta $000a,y
b0a7  m0     clc
b0a8  m0     adc $bbb0f7,x
b0ac  m0     sta $000e,y
b0af  m0     lda #imm
b0b2  m0     ora $3a
b0b4  m0     sta $0012,y
b0b7  m0     inc a
b0b8  m0     sta $0016,y
b0bb  m0     inc a
b0bc  m0     sta $001a,y
b0bf  m0     lda #imm                ; positions of slots 0 to 6
b0c2  m0     sta $0000,y
b0c5  m0     lda #imm
b0c8  m0     sta $0004,y
b0cb  m0     lda #imm
b0ce  m0     sta $0008,y
b0d1  m0     lda #imm
b0d4  m0     sta $000c,y
b0d7  m0     lda #imm
b0da  m0     sta $0010,y
b0dd  m0     lda #imm
b0e0  m0     sta $0014,y
b0e3  m0     lda #imm
b0e6  m0     sta $0018,y
b0e9  m0     tya
b0ea  m0     clc
b0eb  m0     adc #imm
b0ee  m0     sta $82
b0f0  m0     rts
.data bb:b0f1 bb:b154 mount_panel_table
.routine spr_draw_linked_pair bb:b155 bb:b161 5   ; count as listed
.routine spr_draw_record_at_own_pos bb:b162 bb:b16b 4   ; count as listed
.insn bb:b15a bb:b160 bb:b167
b155  m0     ldy $18e1               ; linked_pair_record
b158  m0     beq $b16b
b15a  m0     jsr $b162
b15d  m0     ldx $18e1
b160  m0     ldy $5c,x               ; the second record
b162  m0     ldx $12,y               ; spr_draw_record_at_own_pos
b164  m0     lda $0016,y
b167  m0     jsl $b78015             ; spr_draw_at_fixed_pos
b16b  m0     rts
; spr_draw_tally.
.routine spr_draw_tally bb:b16c bb:b21e 70   ; count as listed
.insn bb:b1af bb:b1b7 bb:b1d9 bb:b1db bb:b1ef bb:b1fd bb:b21b
b16c  m0     lda $18d5               ; tally_timer
b16f  m0     beq $b16b
b171  m0     dec a
b172  m0     bne $b188
b174  m0     lda $18db               ; sliding out
b177  m0     sec
b178  m0     sbc #imm
b17b  m0     bcs $b183
b17d  m0     lda #imm
b180  m0     sta $18d5
b183  m0     sta $18db
b186  m0     bra $b19b
b188  m0     lda $18db
b18b  m0     cmp #imm
b18e  m0     bcs $b198
b190  m0     adc #imm
b193  m0     sta $18db
b196  m0     bra $b19b
b198  m0     dec $18d5
b19b  m0     lda $b9b73d
b19f  m0     sta $18d7               ; tally_icon_frame
b1a2  m0     ldx #imm
b1a5  m0     lda $18db
b1a8  m0     clc
b1a9  m0     adc #imm
b1ac  m0     tay
b1ad  m0     lda $40
b1af  m0     jsr $b261               ; spr_draw_tally_icon
b1b2  m0     lda $00
b1b4  m0     and #imm
b1b7  m0     bne $b21f
b1b9  m0     lda $18d3
b1bc  m0     and #imm
b1bf  m0     sta $1a
b1c1  m0     lda $18d4
b1c4  m0     and #imm
b1c7  m0     sta $1c
b1c9  m0     sec
b1ca  m0     sbc $1a
b1cc  m0     clc
b1cd  m0     adc $05d5               ; the target
b1d0  m0     cmp $18d1
b1d3  m0     beq $b1d7
b1d5  m0     bcs $b20f
b1d7  m0     lda $1c
b1d9  m0     beq $b21f
b1db  m0     jsr $b21f
b1de  m0     lda $18d5
b1e1  m0     cmp #imm
b1e4  m0     bcs $b20e
b1e6  m0     dec $18d4               ; tally_taken
b1e9  m0     dec $18d1               ; tally_shown
b1ec  m0     lda #imm
b1ef  m0     jsl $b28027             ; snd_send_raw
b1f3  m0     lda $044a               ; sound_mute
b1f6  m0     pha
b1f7  m0     stz $044a
b1fa  m0     lda #imm
b1fd  m0     jsl $b28018             ; snd_send_effect, even while muted
b201  m0     pla
b202  m0     sta $044a
b205  m0     stz $18db
b208  m0     lda #imm
b20b  m0     sta $18d5
b20e  m0     rts
b20f  m0     inc $18d1
b212  m0     lda #imm
b215  m0     sta $18d5
b218  m0     lda #imm
b21b  m0     jsl $b28012             ; snd_queue_effect; runs on into the digits
.routine spr_draw_tally_digits bb:b21f bb:b260 27 m0=24 m1=3   ; count as listed
.inmode m1 bb:b231 bb:b236
.insn bb:b22f bb:b24f bb:b255 bb:b25e
b21f  m0     lda $18d1
b222  m0     bmi $b20e               ; negative: no digits
b224  m0     cmp #imm
b227  m0     bcc $b22c
b229  m0     lda #imm                ; cap
b22c  m0     sta $4204
b22f  m0     sep #$20
b231  m1     lda #imm                ; divisor
b233  m1     sta $4206
b236  m1     rep #$20
b238  m0     lda $18db
b23b  m0     asl a
b23c  m0     asl a
b23d  m0     asl a
b23e  m0     asl a
b23f  m0     adc #imm
b242  m0     and #imm
b245  m0     sta $1a                 ; height word
b247  m0     lda $4214               ; quotient
b24a  m0     beq $b258
b24c  m0     ldx #imm
b24f  m0     jsr $b285
b252  m0     lda $4216               ; remainder
b255  m0     jmp $b285
b258  m0     lda $4216
b25b  m0     ldx #imm
b25e  m0     jmp $b285
.routine spr_draw_tally_icon bb:b261 bb:b284 13   ; count as listed
.insn bb:b27a
b261  m0     ora #imm
b264  m0     sta $0828
b267  m0     lda $18d9
b26a  m0     sta $082a
b26d  m0     lda $18d7
b270  m0     sta $082e
b273  m0     stz $0830
b276  m0     tya
b277  m0     ldy #imm                ; the record the drawer reads
b27a  m0     jsl $b78015
b27e  m0     lda $082c
b281  m0     sta $18d9               ; tally_icon_state
b284  m0     rts
.routine spr_put_tall_digit bb:b285 bb:b2b0 22   ; count as listed
b285  m0     ldy $82
b287  m0     clc
b288  m0     adc #imm
b28b  m0     ora $3e
b28d  m0     sta $0002,y
b290  m0     adc #imm                ; with the carry of the first addition
b293  m0     sta $0006,y
b296  m0     txa
b297  m0     ora $1a
b299  m0     sta $0000,y
b29c  m0     clc
b29d  m0     adc #imm
b2a0  m0     sta $0004,y
b2a3  m0     tya
b2a4  m0     clc
b2a5  m0     adc #imm
b2a8  m0     sta $82
b2aa  m0     txa
b2ab  m0     clc
b2ac  m0     adc #imm
b2af  m0     tax
b2b0  m0     rts
; spr_draw_bcd_tally.
.routine spr_draw_bcd_tally bb:b2b1 bb:b35d 73   ; count as listed
.insn bb:b2db bb:b327 bb:b340 bb:b352 bb:b35b
b2b1  m0     lda $18cd               ; bcd_tally_target
b2b4  m0     cmp $18cb               ; bcd_tally_shown
b2b7  m0     bne $b2e2
b2b9  m0     lda $18cf
b2bc  m0     bne $b30d
b2be  m0     rts
b2bf  m0     sed
b2c0  m0     lda $05d3
b2c3  m0     clc
b2c4  m0     sbc #imm
b2c7  m0     sta $05d3
b2ca  m0     lda $18cd
b2cd  m0     clc
b2ce  m0     sbc #imm
b2d1  m0     sta $18cd
b2d4  m0     cld
b2d5  m0     stz $18cb
b2d8  m0     lda #imm
b2db  m0     jsl $b88081             ; player_count_05d5_add
b2df  m0     jmp $b30d               ; choice: JMP
b2e2  m0     ldx $18cf               ; choice: the timer tested in X, which keeps the compare's carry
b2e5  m0     bmi $b2ed
b2e7  m0     ldx #imm
b2ea  m0     stx $18cf
b2ed  m0     bcc $b2fa
b2ef  m0     lda $18cb
b2f2  m0     cmp #imm                ; threshold
b2f5  m0     bcs $b2bf
b2f7  m0     jmp $b304               ; choice: one decimal step for both directions
b2fa  m0     lda $00
b2fc  m0     and #imm
b2ff  m0     bne $b30d
b301  m0     lda $18cb
b304  m0     sed
b305  m0     clc
b306  m0     adc #imm
b309  m0     sta $18cb
b30c  m0     cld
b30d  m0     dec $18cf
b310  m0     ldy $82
b312  m0     lda #imm
b315  m0     sta $0000,y
b318  m0     lda $00
b31a  m0     and #imm
b31d  m0     lsr a
b31e  m0     adc $18f7
b321  m0     ora #imm
b324  m0     sta $0002,y
b327  m0     jsr $b3d0               ; spr_set_slot_size_bit
b32a  m0     iny
b32b  m0     iny
b32c  m0     iny
b32d  m0     iny
b32e  m0     sty $82
b330  m0     ldx #imm
b333  m0     lda #imm
b336  m0     sta $1a
b338  m0     lda $18cc
b33b  m0     and #imm
b33e  m0     beq $b343
b340  m0     jsr $b285               ; hundreds
b343  m0     lda $18cb
b346  m0     and #imm
b349  m0     beq $b355
b34b  m0     lsr a
b34c  m0     lsr a
b34d  m0     lsr a
b34e  m0     lsr a
b34f  m0     and #imm
b352  m0     jsr $b285
b355  m0     lda $18cb
b358  m0     and #imm
b35b  m0     jmp $b285
; spr_draw_marks / spr_put_mark_slot.
.routine spr_draw_marks bb:b35e bb:b371 8   ; count as listed
.routine spr_put_mark_slot bb:b372 bb:b39f 27 m0=19 m1=8   ; count as listed
.inmode m1 bb:b37a bb:b387
.insn bb:b369 bb:b36c bb:b36f bb:b378 bb:b38f
b35e  m0     ldx $18dd               ; marks_record
b361  m0     beq $b39f
b363  m0     lda $1e,x
b365  m0     bmi $b39f               ; hidden
b367  m0     sta $1a
b369  m0     jsr $b372
b36c  m0     jsr $b372
b36f  m0     jsr $b372
b372  m0     lda $5c,x               ; spr_put_mark_slot
b374  m0     beq $b399
b376  m0     ldy $82
b378  m0     sep #$20
b37a  m1     sec
b37b  m1     sbc #imm
b37d  m1     sta $0000,y
b380  m1     xba
b381  m1     sec
b382  m1     sbc #imm
b384  m1     sta $0001,y
b387  m1     rep #$20
b389  m0     lda $1a
b38b  m0     sta $0002,y
b38e  m0     phx
b38f  m0     jsr $b3d0
b392  m0     plx
b393  m0     iny
b394  m0     iny
b395  m0     iny
b396  m0     iny
b397  m0     sty $82
b399  m0     inc $1a
b39b  m0     inc $1a
b39d  m0     inx
b39e  m0     inx
b39f  m0     rts
.routine spr_draw_record_number bb:b3a0 bb:b3cf 23   ; count as listed
.insn bb:b3bf bb:b3c6 bb:b3cd
b3a0  m0     lda $18df               ; number_record
b3a3  m0     beq $b39f
b3a5  m0     tay                     ; choice: LDA/TAY for the record
b3a6  m0     lda $005c,y
b3a9  m0     and #imm
b3ac  m0     tax                     ; horizontal position
b3ad  m0     eor $005c,y
b3b0  m0     sta $1a                 ; the other bits: the height
b3b2  m0     lda $005e,y
b3b5  m0     cmp #imm
b3b8  m0     bcc $b3c9
b3ba  m0     pha
b3bb  m0     xba
b3bc  m0     and #imm
b3bf  m0     jsr $b285
b3c2  m0     pla
b3c3  m0     and #imm
b3c6  m0     jmp $b285
b3c9  m0     inx
b3ca  m0     inx
b3cb  m0     inx
b3cc  m0     inx
b3cd  m0     jmp $b285
.routine spr_set_slot_size_bit bb:b3d0 bb:b3ea 16   ; count as listed
b3d0  m0     phy
b3d1  m0     tya
b3d2  m0     and #imm
b3d5  m0     tax
b3d6  m0     tya
b3d7  m0     lsr a
b3d8  m0     lsr a
b3d9  m0     lsr a
b3da  m0     lsr a
b3db  m0     and #imm
b3de  m0     tay
b3df  m0     lda $0400,y
b3e2  m0     ora $bbb3eb,x           ; size_bit_masks
b3e6  m0     sta $0400,y
b3e9  m0     ply
b3ea  m0     rts
.data bb:b3eb bb:b3fa size_bit_masks
; spr_set_slot_x_high: its first three instructions; the rest is on the next page.
.insn bb:b3fb bb:b3fd
b3fb  m0     phy
b3fc  m0     tya
b3fd  m0     and #imm
