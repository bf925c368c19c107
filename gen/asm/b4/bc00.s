; Bank $B4: the per-frame sub-list dispatch and the leave trigger, the entry
; flag presets, the start-at-entry step, the set-up with drawn map rows and
; the set-ups with fixed objects, a copied table and a VRAM tile run.
.page b4:bc00
.total 368
.modes m0=368

.data b4:bc00 b4:bc10 vblank_table_end

; mode_run_05e5_handler: the routine reached returns to our caller.
.routine mode_run_05e5_handler b4:bc11 b4:bc18 4 m0=4
bc11  m0     lda $05e5
bc14  m0     asl a
bc15  m0     tax
bc16  m0     jmp ($bc19,x)
.data b4:bc19 b4:bc2a frame_table

; mode_mark_all_entries: slot target; low work RAM only.
.routine mode_mark_all_entries b4:bc2b b4:bcbf 51 m0=51
bc2b  m0     lda #imm
bc2e  m0     tsb $0633
bc31  m0     tsb $067f
bc34  m0     tsb $0635
bc37  m0     tsb $0637
bc3a  m0     tsb $068f
bc3d  m0     tsb $0657
bc40  m0     tsb $0639
bc43  m0     tsb $0648
bc46  m0     tsb $0662
bc49  m0     tsb $0667
bc4c  m0     tsb $063b
bc4f  m0     tsb $064a
bc52  m0     tsb $066d
bc55  m0     tsb $064b
bc58  m0     tsb $0673
bc5b  m0     tsb $0676
bc5e  m0     tsb $0685
bc61  m0     tsb $064d
bc64  m0     tsb $067a
bc67  m0     tsb $0641
bc6a  m0     tsb $0687
bc6d  m0     tsb $067b
bc70  m0     lda #imm
bc73  m0     sta $1a
bc75  m0     ldx #imm              ; count
bc78  m0     ldy #imm              ; first index
bc7b  m0     jsr $bcc0             ; mode_or_flag_run
bc7e  m0     ldx #imm
bc81  m0     ldy #imm
bc84  m0     jsr $bcc0
bc87  m0     ldx #imm
bc8a  m0     ldy #imm
bc8d  m0     jsr $bcc0
bc90  m0     ldx #imm
bc93  m0     ldy #imm
bc96  m0     jsr $bcc0
bc99  m0     lda #imm
bc9c  m0     sta $1a
bc9e  m0     ldx #imm
bca1  m0     ldy #imm
bca4  m0     jsr $bcc0
bca7  m0     lda #imm
bcaa  m0     tsb $067e
bcad  m0     lda #imm
bcb0  m0     trb $0663
bcb3  m0     trb $067d
bcb6  m0     trb $067b
bcb9  m0     lda #imm
bcbc  m0     tsb $0649
bcbf  m0     rtl

; mode_or_flag_run: X = count, Y = first index, DP $1A = mask.
.routine mode_or_flag_run b4:bcc0 b4:bccc 7 m0=7
bcc0  m0     lda $0632,y
bcc3  m0     ora $1a
bcc5  m0     sta $0632,y
bcc8  m0     iny
bcc9  m0     dex
bcca  m0     bne $bcc0
bccc  m0     rts

; mode_start_at_entry: X = link byte offset; second entry at $BCE2.
.routine mode_start_at_entry b4:bccd b4:bd14 28 m0=28
.insn b4:bce2
bccd  m0     ldy $04f9
bcd0  m0     lda $0038,y
bcd3  m0     cmp #imm
bcd6  m0     beq $bce2
bcd8  m0     lda $05e7
bcdb  m0     bne $bce2
bcdd  m0     txa
bcde  m0     jsr $b82e             ; mode_entry_select body
bce1  m0     rts
bce2  m0     lda $05e3
bce5  m0     bmi $bd14
bce7  m0     lda $05e7
bcea  m0     jsr $b804
bced  m0     ldy $04f9
bcf0  m0     lda $0000,x
bcf3  m0     and #imm              ; string number
bcf6  m0     sta $001a,y
bcf9  m0     beq $bd14
bcfb  m0     jsr $b9f3
bcfe  m0     sta $1c65             ; mode_entry_flags_latch
bd01  m0     lda $1d39
bd04  m0     bne $bd14
bd06  m0     lda $05fd
bd09  m0     and #imm
bd0c  m0     bne $bd14
bd0e  m0     lda #imm
bd11  m0     jsr $b89d             ; mode_spawn_string_object
bd14  m0     rts

; mode_check_fade_trigger
.routine mode_check_fade_trigger b4:bd15 b4:bd4e 22 m0=22
.insn b4:bd43
bd15  m0     lda $04ec
bd18  m0     bit #$ff00            ; a fade runs
bd1b  m0     bne $bd4e
bd1d  m0     lda $05fb
bd20  m0     bit #$0041
bd23  m0     bne $bd4e
bd25  m0     lda $05fd
bd28  m0     bit #$2000
bd2b  m0     bne $bd4e
bd2d  m0     ldy $04f9
bd30  m0     lda $005a,y           ; motion type and phase as one word
bd33  m0     cmp #imm
bd36  m0     bcs $bd4e
bd38  m0     lda $0038,y
bd3b  m0     cmp #imm
bd3e  m0     bne $bd4e
bd40  m0     lda $04d6             ; active_pad_held
bd43  m0     jsr $b063             ; mode_test_release_window
bd46  m0     bcc $bd4e
bd48  m0     ldy #imm
bd4b  m0     jsr $cc42             ; mode_arm_countdown
bd4e  m0     rts

; mode_setup_screen_rows: set-up of one sub-list, entered through $BBE5.
.routine mode_setup_screen_rows b4:bd4f b4:be96 123 m0=123
.insn b4:bdac b4:be04 b4:be32 b4:be90
bd4f  m0     lda #imm
bd52  m0     sta $80               ; vram_queue_budget
bd54  m0     lda $05eb
bd57  m0     inc a                 ; choice: +2 as two increments
bd58  m0     inc a
bd59  m0     sta $c0               ; area_index
bd5b  m0     jsr $c93b             ; mode_setup_block_map
bd5e  m0     ldx #imm              ; object list
bd61  m0     jsr $a159             ; mode_spawn_object_list
bd64  m0     stx $1c5d
bd67  m0     lda $05fd
bd6a  m0     and #imm
bd6d  m0     beq $bd78
bd6f  m0     ldy #imm
bd72  m0     jsl $bb8585           ; obj_spawn
bd76  m0     bra $bda7
bd78  m0     lda $05fd
bd7b  m0     and #imm
bd7e  m0     beq $bd92
bd80  m0     lda #imm
bd83  m0     sta $c0
bd85  m0     ldy #imm
bd88  m0     jsl $bb85b8           ; obj_spawn_noblock
bd8c  m0     ldx $76
bd8e  m0     stz $38,x
bd90  m0     bra $bda7
bd92  m0     ldy #imm
bd95  m0     jsl $bb85b5           ; obj_spawn_noblock_reset
bd99  m0     ldy #imm
bd9c  m0     jsl $bb85b5
bda0  m0     ldy #imm
bda3  m0     jsl $bb8585
bda7  m0     lda $1d39             ; block_event_countdown
bdaa  m0     bne $bdaf
bdac  m0     jsr $be97             ; mode_spawn_fixed_object
bdaf  m0     lda $05eb
bdb2  m0     asl a
bdb3  m0     tax
bdb4  m0     ldy $cfb1,x           ; the area object's kind
bdb7  m0     jsl $bb8585
bdbb  m0     ldx $76
bdbd  m0     stx $1c3d
bdc0  m0     lda $05fd
bdc3  m0     and #imm
bdc6  m0     beq $bddc
bdc8  m0     lda $0032,x           ; choice: field_32 read absolute indexed
bdcb  m0     sta $06,x             ; data_ptr := field_32
bdcd  m0     ldy $04f9
bdd0  m0     lda $05ed
bdd3  m0     sta $0012,y
bdd6  m0     lda $05ef
bdd9  m0     sta $0016,y
bddc  m0     lda $05ed
bddf  m0     beq $bde8
bde1  m0     sta $12,x
bde3  m0     lda $05ef
bde6  m0     sta $16,x
bde8  m0     lda $05fb
bdeb  m0     tax                   ; choice: the flag word kept in X for the second test
bdec  m0     and #imm
bdef  m0     beq $bdf9
bdf1  m0     txa
bdf2  m0     and #imm
bdf5  m0     bne $be1f
bdf7  m0     bra $be01
bdf9  m0     lda #imm
bdfc  m0     trb $05fb
bdff  m0     bne $be1f
be01  m0     ldx #imm              ; link offset
be04  m0     jsr $bccd             ; mode_start_at_entry
be07  m0     lda $05e3
be0a  m0     and #imm
be0d  m0     cmp #imm
be10  m0     bne $be32
be12  m0     lda $05e3
be15  m0     bpl $be32
be17  m0     ldx $1c3d
be1a  m0     lda #imm
be1d  m0     sta $62,x             ; motion_speed_x
be1f  m0     lda #imm
be22  m0     ldx $04fd
be25  m0     sta $38,x
be27  m0     ldx $04f9
be2a  m0     sta $38,x
be2c  m0     ldy $04f9
be2f  m0     jsr $b87c             ; mode_release_linked_object
be32  m0     jsr $c3ab             ; mode_fill_hdma_run
be35  m0     ldx #imm              ; channel list
be38  m0     jsr $a7c9             ; mode_setup_hdma_channels
be3b  m0     lda #imm
be3e  m0     sta $7ea1ca
be42  m0     lda #imm
be45  m0     sta $7ea1cb
be49  m0     lda #imm
be4c  m0     sta $7ea1cd
be50  m0     lda #imm
be53  m0     sta $7ea1ce
be57  m0     lda #imm
be5a  m0     sta $7ea1d0
be5e  m0     lda #imm
be61  m0     sta $04e4             ; dma_enable_mirror
be64  m0     jsr $c4c1             ; mode_start_camera
be67  m0     stz $048e
be6a  m0     lda $1973             ; camera_y
be6d  m0     sta $1e
be6f  m0     sec
be70  m0     sbc #imm
be73  m0     sta $1973
be76  m0     jsr $ca7d             ; mode_upload_map_rows
be79  m0     lda $1973
be7c  m0     clc
be7d  m0     adc #imm
be80  m0     cmp $1e
be82  m0     bne $be73             ; the last step is not stored
be84  m0     phk
be85  m0     plb
be86  m0     lda #imm
be89  m0     sta $52               ; nmi_hook_ptr
be8b  m0     lda #imm
be8e  m0     sta $54
be90  m0     jsr $c0ef             ; mode_set_entry_word_bits
be93  m0     stz $1c67
be96  m0     rts

; mode_spawn_fixed_object
.routine mode_spawn_fixed_object b4:be97 b4:beb2 11 m0=11
be97  m0     ldy #imm
be9a  m0     jsl $bb8585
be9e  m0     ldx $76
bea0  m0     lda #imm
bea3  m0     sta $12,x
bea5  m0     lda #imm
bea8  m0     sta $16,x
beaa  m0     lda $1e,x             ; attr
beac  m0     and #imm
beaf  m0     sta $1c99             ; mode_object_attr_bits
beb2  m0     rts

; mode_setup_fixed_camera
.routine mode_setup_fixed_camera b4:beb3 b4:bf22 40 m0=40
.insn b4:bee3 b4:bef5 b4:bef8
beb3  m0     jsr $caf6             ; mode_unpack_preset_a
beb6  m0     ldy #imm
beb9  m0     jsl $bb8585           ; obj_spawn
bebd  m0     ldx $76
bebf  m0     lda #imm
bec2  m0     sta $12,x
bec4  m0     lda #imm
bec7  m0     sta $16,x
bec9  m0     ldy #imm
becc  m0     jsl $bb85b8           ; obj_spawn_noblock
bed0  m0     ldy #imm
bed3  m0     jsl $bb85b8
bed7  m0     ldx $76
bed9  m0     lda #imm
bedc  m0     sta $5e,x             ; motion_anchor_y
bede  m0     lda #imm
bee1  m0     sta $5c,x             ; motion_anchor_x
bee3  m0     jsr $c3ab             ; mode_fill_hdma_run
bee6  m0     ldx #imm
bee9  m0     jsr $a7c9             ; mode_setup_hdma_channels
beec  m0     lda #imm
beef  m0     sta $04e4             ; dma_enable_mirror
bef2  m0     ldx #imm
bef5  m0     jsr $bccd             ; mode_start_at_entry
bef8  m0     jsr $c0ef             ; mode_set_entry_word_bits
befb  m0     lda #imm
befe  m0     sta $196d             ; camera_x
bf01  m0     ldx $04f9
bf04  m0     sta $52,x             ; the lead's field_52
bf06  m0     stz $1c67
bf09  m0     lda $05e7
bf0c  m0     cmp #imm
bf0f  m0     bne $bf22
bf11  m0     lda $1c8d
bf14  m0     beq $bf22
bf16  m0     lda #imm
bf19  m0     tsb $05fb
bf1c  m0     lda #imm
bf1f  m0     tsb $05fd
bf22  m0     rts

; mode_setup_scroll_table
.routine mode_setup_scroll_table b4:bf23 b4:bfaa 49 m0=49
.insn b4:bf88
bf23  m0     ldx #imm
bf26  m0     jsr $a7c9
bf29  m0     ldx #imm              ; copy start
bf2c  m0     lda $b4ed19,x         ; choice: the ROM table read long
bf30  m0     sta $7ea35a,x
bf34  m0     inx
bf35  m0     inx
bf36  m0     cpx #imm              ; copy end
bf39  m0     bne $bf2c
bf3b  m0     lda #imm
bf3e  m0     sta $04e4
bf41  m0     ldx #imm
bf44  m0     jsr $a159             ; mode_spawn_object_list
bf47  m0     ldy #imm
bf4a  m0     jsl $bb8585
bf4e  m0     ldx $76
bf50  m0     lda #imm
bf53  m0     sta $12,x
bf55  m0     lda #imm
bf58  m0     sta $16,x
bf5a  m0     lda #imm              ; palette number
bf5d  m0     jsl $bb85a0           ; obj_palette_change
bf61  m0     ldy #imm
bf64  m0     jsl $bb85b8
bf68  m0     ldx $76
bf6a  m0     lda #imm
bf6d  m0     sta $5e,x
bf6f  m0     lda #imm
bf72  m0     sta $5c,x
bf74  m0     ldy #imm              ; choice: the $1C67 value chosen in Y
bf77  m0     lda $0649
bf7a  m0     bit #$0004
bf7d  m0     bne $bf82
bf7f  m0     ldy #imm
bf82  m0     sty $1c67
bf85  m0     ldx #imm
bf88  m0     jsr $bccd
bf8b  m0     lda #imm
bf8e  m0     sta $1c8b             ; scroll_y_table_index
bf91  m0     lda $05e7
bf94  m0     cmp #imm
bf97  m0     bne $bfaa
bf99  m0     lda $1c8d
bf9c  m0     beq $bfaa
bf9e  m0     lda #imm
bfa1  m0     jsr $b82e             ; mode_entry_select body
bfa4  m0     lda #imm
bfa7  m0     tsb $05fd
bfaa  m0     rts

; mode_setup_offset_tile_run: its body goes on at $C001 on the next page.
.routine mode_setup_offset_tile_run b4:bfab b4:c000 33 m0=33
.insn b4:bfff
bfab  m0     lda #imm
bfae  m0     sta $00               ; frame_tick
bfb0  m0     jsr $cb04             ; mode_unpack_preset_b
bfb3  m0     ldy #imm
bfb6  m0     jsl $bb8585
bfba  m0     ldx $76
bfbc  m0     lda #imm
bfbf  m0     sta $12,x
bfc1  m0     lda #imm
bfc4  m0     sta $16,x
bfc6  m0     lda $1e,x
bfc8  m0     ora #imm
bfcb  m0     sta $1e,x             ; attr
bfcd  m0     ldx #imm
bfd0  m0     jsr $a159
bfd3  m0     ldy #imm
bfd6  m0     jsl $bb85b8
bfda  m0     ldx $76
bfdc  m0     lda #imm
bfdf  m0     sta $5e,x
bfe1  m0     lda #imm
bfe4  m0     sta $5c,x
bfe6  m0     lda #imm              ; VRAM word address
bfe9  m0     sta $2116
bfec  m0     ldx #imm
bfef  m0     lda $ea98d9,x
bff3  m0     clc
bff4  m0     adc #imm              ; tile offset
bff7  m0     sta $2118
bffa  m0     inx
bffb  m0     inx
bffc  m0     cpx #imm
bfff  m0     bcc $bfef

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:be38 b4:bee9 b4:bf26
