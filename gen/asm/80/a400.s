; Bank $80, page $A400: the end of the slot copy, the tilemap text and number
; writers, the sprite text, number and marker writers, the digit split, the
; long division and two-unit count split, the tile upload with zero fill, and
; the menu marker object's handler and the head of its state routine.
; All routines run with 16-bit A, X and Y, except the stretches named below.
; Nothing runs at $A511-$A52B or $A588-$A607 here.
.page 80:a400
.total 417
.modes m0=393 m1=21 m2=3

; screen_copy_slot from its second half.
.routine screen_copy_slot_tail 80:a400 80:a416 11 m0=6 m1=5
.inmode m1 80:a40a 80:a411
.insn 80:a402 80:a413
a400  m0          sta $1c                ; [DP $1A]: the source record
a402  m0          jsr $9731              ; the destination
a405  m0          ldy #imm               ; bytes - 1
a408  m0          sep #$20
a40a  m1          lda [$1a],y
a40c  m1          sta [$84],y
a40e  m1          dey
a40f  m1          bpl $a40a
a411  m1          rep #$20
a413  m0          jsr $a1aa              ; screen_draw_slot_panel
a416  m0          rts

; Single-tile text writers.
.routine screen_draw_strings 80:a417 80:a452 31 m0=31
.insn 80:a417 80:a41d 80:a439
a417  m0          tya                    ; screen_draw_string_offset
a418  m0          clc
a419  m0          adc $1c95              ; tilemap_row_offset
a41c  m0          tay
a41d  m0          lda $0000,x            ; screen_draw_string
a420  m0          and #imm
a423  m0          beq $a429
a425  m0          sec
a426  m0          sbc #imm
a429  m0          ora $38
a42b  m0          sta [$42],y
a42d  m0          iny
a42e  m0          iny
a42f  m0          lda $0000,x
a432  m0          inx
a433  m0          bit #$0080             ; the last character
a436  m0          beq $a41d
a438  m0          rts
a439  m0          lda $0000,x            ; screen_draw_string_zero_end
a43c  m0          and #imm
a43f  m0          sec
a440  m0          sbc #imm
a443  m0          ora $38
a445  m0          sta [$42],y
a447  m0          iny
a448  m0          iny
a449  m0          inx
a44a  m0          lda $0000,x
a44d  m0          and #imm
a450  m0          bne $a43f
a452  m0          rts

; Sprite-text list entry.
.routine screen_add_sprite_text 80:a453 80:a464 10 m0=10
.insn 80:a453
a453  m0          ldy $1c3f              ; sprite_text_list_tail
a456  m0          sta $0000,y            ; position word
a459  m0          txa
a45a  m0          sta $0002,y            ; text address
a45d  m0          iny
a45e  m0          iny
a45f  m0          iny
a460  m0          iny
a461  m0          sty $1c3f
a464  m0          rts

.routine screen_draw_sprite_text_list 80:a465 80:a497 28 m0=28
.insn 80:a465 80:a483
a465  m0          phk
a466  m0          plb
a467  m0          ldx #imm               ; list start
a46a  m0          ldy $82                ; oam_fill_ptr
a46c  m0          lda $00,x              ; position word
a46e  m0          beq $a495
a470  m0          sta $1a
a472  m0          and #imm
a475  m0          cmp #imm               ; skipped entries
a478  m0          beq $a48f
a47a  m0          phx
a47b  m0          lda $02,x              ; text address
a47d  m0          tax
a47e  m0          lda $00,x
a480  m0          and #imm
a483  m0          jsr $a498              ; screen_put_glyph_sprite
a486  m0          lda $00,x
a488  m0          inx
a489  m0          bit #$0080
a48c  m0          beq $a47e
a48e  m0          plx
a48f  m0          inx
a490  m0          inx
a491  m0          inx
a492  m0          inx
a493  m0          bra $a46c
a495  m0          sty $82
a497  m0          rts

; choice: the position word is added on from A as stored (no reload), here and
; in the digit writer below; the room to $A4B2 and to $A4DC allows no reload.
.routine screen_put_glyph_sprite 80:a498 80:a4b1 14 m0=14
.insn 80:a498
a498  m0          sec
a499  m0          sbc #imm
a49c  m0          ora $1c81              ; sprite_text_attr
a49f  m0          sta $0002,y
a4a2  m0          lda $1a
a4a4  m0          sta $0000,y
a4a7  m0          clc
a4a8  m0          adc #imm               ; character width
a4ab  m0          sta $1a
a4ad  m0          iny
a4ae  m0          iny
a4af  m0          iny
a4b0  m0          iny
a4b1  m0          rts

.routine screen_draw_sprite_number 80:a4b2 80:a4db 25 m0=25
.insn 80:a4b2
a4b2  m0          jsr $a65f              ; screen_push_digits
a4b5  m0          tyx
a4b6  m0          pla
a4b7  m0          clc
a4b8  m0          adc #imm
a4bb  m0          ora $1c8d              ; sprite_digit_attr
a4be  m0          phy
a4bf  m0          ldy $82
a4c1  m0          sta $0002,y
a4c4  m0          lda $1c
a4c6  m0          sta $0000,y
a4c9  m0          iny
a4ca  m0          iny
a4cb  m0          iny
a4cc  m0          iny
a4cd  m0          sty $82
a4cf  m0          ply
a4d0  m0          clc
a4d1  m0          adc #imm               ; digit width
a4d4  m0          sta $1c
a4d6  m0          iny
a4d7  m0          iny
a4d8  m0          dex
a4d9  m0          bne $a4b6
a4db  m0          rts

; Two-tile-high writers.
.routine kern_draw_number 80:a4dc 80:a4f7 15 m0=15
.insn 80:a4dc
a4dc  m0          jsr $a65f
a4df  m0          lda $42
a4e1  m0          clc
a4e2  m0          adc $1c
a4e4  m0          sta $42
a4e6  m0          tyx
a4e7  m0          pla
a4e8  m0          clc
a4e9  m0          adc #imm
a4ec  m0          jsr $a4f8              ; screen_put_tall_glyph
a4ef  m0          dex
a4f0  m0          bne $a4e7
a4f2  m0          lda #imm
a4f5  m0          sta $42
a4f7  m0          rts

.routine screen_put_tall_glyph 80:a4f8 80:a510 13 m0=13
.insn 80:a4f8
a4f8  m0          bmi $a50c              ; a blank
a4fa  m0          tay
a4fb  m0          lda [$46],y            ; glyph table
a4fd  m0          and #imm
a500  m0          asl a
a501  m0          ora $1cae              ; tall_glyph_attr
a504  m0          sta [$42]
a506  m0          inc a
a507  m0          ldy #imm               ; row distance
a50a  m0          sta [$42],y
a50c  m0          inc $42
a50e  m0          inc $42
a510  m0          rts

.routine screen_draw_sprite_string 80:a52c 80:a546 13 m0=13
.insn 80:a52c 80:a539
a52c  m0          sty $1a
a52e  m0          ldy $82
a530  m0          lda $00,x
a532  m0          and #imm
a535  m0          sec
a536  m0          sbc #imm
a539  m0          jsr $a498
a53c  m0          inx
a53d  m0          lda $00,x
a53f  m0          and #imm
a542  m0          bne $a535
a544  m0          sty $82
a546  m0          rts

.routine kern_draw_text 80:a547 80:a587 30 m0=30
.insn 80:a547
a547  m0          lda $1cae
a54a  m0          pha
a54b  m0          tya
a54c  m0          clc
a54d  m0          adc $42
a54f  m0          clc
a550  m0          adc $36
a552  m0          sta $42
a554  m0          lda $00,x
a556  m0          and #imm
a559  m0          cmp #imm               ; the code drawn as another
a55c  m0          bne $a561
a55e  m0          lda #imm
a561  m0          sec
a562  m0          sbc #imm
a565  m0          jsr $a4f8
a568  m0          lda $00,x
a56a  m0          and #imm
a56d  m0          cmp #imm               ; the switching code
a570  m0          bne $a578
a572  m0          ldy #imm
a575  m0          sty $1cae
a578  m0          inx
a579  m0          bit #$0080
a57c  m0          beq $a554
a57e  m0          pla
a57f  m0          sta $1cae
a582  m0          lda #imm
a585  m0          sta $42
a587  m0          rts

.routine screen_draw_marker_row 80:a608 80:a643 30 m0=30
.insn 80:a608
a608  m0          ldy $82
a60a  m0          ldx $1c93              ; marker_pos_offset
a60d  m0          lda $04c4              ; pad_assign_mode
a610  m0          bne $a615
a612  m0          ldx #imm
a615  m0          stx $1c
a617  m0          lda $1c37
a61a  m0          asl a
a61b  m0          tax
a61c  m0          lda $a644,x            ; marker_row_base_table
a61f  m0          sta $1a
a621  m0          ldx #imm               ; sprites
a624  m0          lda $1a
a626  m0          clc
a627  m0          adc $1c
a629  m0          sta $0000,y
a62c  m0          lda #imm               ; tile word
a62f  m0          sta $0002,y
a632  m0          iny
a633  m0          iny
a634  m0          iny
a635  m0          iny
a636  m0          lda $1a
a638  m0          clc
a639  m0          adc #imm
a63c  m0          sta $1a
a63e  m0          dex
a63f  m0          bne $a624
a641  m0          sty $82
a643  m0          rts

.data 80:a644 80:a649 marker_row_base_table

.routine screen_draw_number_tiles 80:a64a 80:a65e 13 m0=13
.insn 80:a64a
a64a  m0          jsr $a65f
a64d  m0          tyx
a64e  m0          ldy $1c
a650  m0          pla
a651  m0          clc
a652  m0          adc #imm
a655  m0          ora $38
a657  m0          sta [$42],y
a659  m0          iny
a65a  m0          iny
a65b  m0          dex
a65c  m0          bne $a650
a65e  m0          rts

; Digits of A on the stack, most significant on top; Y = their number.
; The REP at $A67C runs with the 8-bit index registers it ends.
.routine screen_push_digits 80:a65f 80:a696 27 m0=24 m2=3
.inmode m2 80:a676 80:a67c
.insn 80:a65f 80:a67c
a65f  m0          sta $1e
a661  m0          stx $20
a663  m0          pla                    ; the caller's return address
a664  m0          sta $22
a666  m0          tya
a667  m0          clc
a668  m0          adc $36
a66a  m0          sta $1c
a66c  m0          ldy #imm               ; digit counter start
a66f  m0          lda $1e
a671  m0          ldx #imm               ; the base
a674  m0          sep #$10
a676  m2          sta $4204              ; dividend
a679  m2          stx $4206              ; divisor: the division starts
a67c  m2          rep #$10
a67e  m0          lda $4216              ; four reads, the last used
a681  m0          lda $4216
a684  m0          lda $4216
a687  m0          lda $4216
a68a  m0          pha
a68b  m0          iny
a68c  m0          lda $4214              ; the quotient goes on
a68f  m0          dec $20
a691  m0          bne $a674
a693  m0          lda $22                ; choice: the return address goes back by LDA and PHA (the room to $A697 asks for three bytes)
a695  m0          pha
a696  m0          rts

.routine screen_split_record_count 80:a697 80:a728 67 m0=60 m1=7
.inmode m1 80:a6d7 80:a6e6
.insn 80:a697 80:a6ae 80:a6be 80:a6ce 80:a710 80:a720
a697  m0          ldy #imm               ; count, low word
a69a  m0          lda [$84],y
a69c  m0          sta $1a
a69e  m0          sta $26
a6a0  m0          ldy #imm               ; high word
a6a3  m0          lda [$84],y
a6a5  m0          sta $1c
a6a7  m0          sta $28
a6a9  m0          lda #imm
a6ac  m0          sta $1e
a6ae  m0          jsr $a729              ; screen_divide_32_by_8
a6b1  m0          lda $20
a6b3  m0          sta $1a
a6b5  m0          lda $22
a6b7  m0          sta $1c
a6b9  m0          lda #imm
a6bc  m0          sta $1e
a6be  m0          jsr $a729
a6c1  m0          lda $20
a6c3  m0          sta $1a
a6c5  m0          lda $22
a6c7  m0          sta $1c
a6c9  m0          lda #imm
a6cc  m0          sta $1e
a6ce  m0          jsr $a729
a6d1  m0          lda $20
a6d3  m0          sta $40                ; the first unit
a6d5  m0          sep #$20
a6d7  m1          lda $20
a6d9  m1          sta $211c              ; M7B
a6dc  m1          lda #imm
a6de  m1          sta $211b              ; M7A, low then high
a6e1  m1          lda #imm
a6e3  m1          sta $211b
a6e6  m1          rep #$20
a6e8  m0          lda $2134              ; MPYL, MPYM
a6eb  m0          sta $1a
a6ed  m0          lda $2136              ; MPYH and the $2137 read
a6f0  m0          and #imm
a6f3  m0          asl $1a
a6f5  m0          rol a
a6f6  m0          asl $1a
a6f8  m0          rol a
a6f9  m0          asl $1a
a6fb  m0          rol a
a6fc  m0          sta $1c
a6fe  m0          sec
a6ff  m0          lda $26
a701  m0          sbc $1a
a703  m0          sta $1a
a705  m0          lda $28
a707  m0          sbc $1c                ; high word, with the borrow of the low
a709  m0          sta $1c
a70b  m0          lda #imm
a70e  m0          sta $1e
a710  m0          jsr $a729
a713  m0          lda $20
a715  m0          sta $1a
a717  m0          lda $22
a719  m0          sta $1c
a71b  m0          lda #imm
a71e  m0          sta $1e
a720  m0          jsr $a729
a723  m0          lda $20
a725  m0          sta $3e                ; the second unit
a727  m0          sec
a728  m0          rts

.routine screen_divide_32_by_8 80:a729 80:a7a9 55 m0=46 m1=9
.inmode m1 80:a736 80:a73b
.inmode m1 80:a75b 80:a760
.inmode m1 80:a78a 80:a78f
.insn 80:a729
a729  m0          stz $1f
a72b  m0          stz $21
a72d  m0          stz $23
a72f  m0          lda $1c                ; the high word
a731  m0          sta $4204
a734  m0          sep #$20
a736  m1          lda $1e
a738  m1          sta $4206
a73b  m1          rep #$20
a73d  m0          lda $4214
a740  m0          lda $4214
a743  m0          lda $4214
a746  m0          lda $4214
a749  m0          sta $22
a74b  m0          lda $4216              ; remainder into the high byte
a74e  m0          xba
a74f  m0          eor $1b
a751  m0          and #imm
a754  m0          eor $1b
a756  m0          sta $4204
a759  m0          sep #$20
a75b  m1          lda $1e
a75d  m1          sta $4206
a760  m1          rep #$20
a762  m0          lda $4214
a765  m0          lda $4214
a768  m0          lda $4214
a76b  m0          lda $4214
a76e  m0          clc
a76f  m0          adc $21
a771  m0          sta $21
a773  m0          lda #imm
a776  m0          adc $23                ; high word, with the carry of the low
a778  m0          sta $23
a77a  m0          lda $4216
a77d  m0          xba
a77e  m0          eor $1a
a780  m0          and #imm
a783  m0          eor $1a
a785  m0          sta $4204
a788  m0          sep #$20
a78a  m1          lda $1e
a78c  m1          sta $4206
a78f  m1          rep #$20
a791  m0          lda $4214
a794  m0          lda $4214
a797  m0          lda $4214
a79a  m0          lda $4214
a79d  m0          clc
a79e  m0          adc $20
a7a0  m0          sta $20
a7a2  m0          lda #imm
a7a5  m0          adc $22                ; high word, with the carry of the low
a7a7  m0          sta $22
a7a9  m0          rts

.routine screen_upload_tiles_zero_fill 80:a7aa 80:a7ea 26 m0=26
.insn 80:a7aa
a7aa  m0          stz $2116              ; VMADD := 0
a7ad  m0          lda #imm
a7b0  m0          sta $42
a7b2  m0          lda #imm
a7b5  m0          sta $44
a7b7  m0          lda #imm               ; blocks
a7ba  m0          sta $1c83
a7bd  m0          ldy #imm
a7c0  m0          ldx #imm               ; run length
a7c3  m0          lda [$42],y
a7c5  m0          sta $2118
a7c8  m0          iny
a7c9  m0          iny
a7ca  m0          dex
a7cb  m0          bne $a7c3
a7cd  m0          stz $2118              ; eight zero words
a7d0  m0          stz $2118
a7d3  m0          stz $2118
a7d6  m0          stz $2118
a7d9  m0          stz $2118
a7dc  m0          stz $2118
a7df  m0          stz $2118
a7e2  m0          stz $2118
a7e5  m0          dec $1c83
a7e8  m0          bne $a7c0
a7ea  m0          rts

; The menu marker object.
.routine screen_run_marker_object 80:a7eb 80:a7ed 1 m0=1
.insn 80:a7eb
a7eb  m0          jmp ($a7ee,x)          ; marker_state_table

.data 80:a7ee 80:a7f1 marker_state_table

; screen_draw_marker_object: up to the row-height loop; it goes on at $A801.
.routine screen_draw_marker_object_head 80:a7f2 80:a800 8 m0=8
.insn 80:a7f2
a7f2  m0          tyx
a7f3  m0          inc $38,x              ; state + 1
a7f5  m0          ldx $5c,y              ; the row
a7f7  m0          lda #imm               ; base height
a7fa  m0          clc
a7fb  m0          adc #imm               ; row step
a7fe  m0          dex
a7ff  m0          bpl $a7fa
