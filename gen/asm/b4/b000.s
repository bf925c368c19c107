; Bank $B4: the tail of the palette mode program, the ramp step and the two
; pad timing tests, the entry-list mode programs with their seven exits, and
; the saved player positions.
.page b4:b000
.total 387
.modes m0=381 m1=6

; The routine ahead of this page calls the four-step palette upload at $AFFE
; and comes back here.
.routine palette_mode_tail b4:b001 b4:b00a 5 m0=5
.insn b4:b001
b001  m0     lda #imm              ; frame set number
b004  m0     jsl $bb85e2           ; gfx_load_frame_set
b008  m0     phk
b009  m0     plb
b00a  m0     rts

; mode_hdma_table_ramp_step
.routine mode_hdma_table_ramp_step b4:b00b b4:b042 24 m0=21 m1=3
.inmode m1 b4:b03a b4:b040
b00b  m0     lda $1c35
b00e  m0     and #imm              ; the ramp stops on these bits
b011  m0     bne $b042
b013  m0     lda $7ea171
b017  m0     inc a                 ; choice: +2 as two increments
b018  m0     inc a
b019  m0     bpl $b042             ; the value stays at its last negative step
b01b  m0     sta $7ea171
b01f  m0     eor #imm
b022  m0     inc a
b023  m0     sta $7ea174
b027  m0     clc
b028  m0     adc #imm
b02b  m0     sta $1a
b02d  m0     lda #imm
b030  m0     sec
b031  m0     sbc $7ea163
b035  m0     clc
b036  m0     adc $1a
b038  m0     sep #$20
b03a  m1     and #imm
b03c  m1     sta $7ea160
b040  m1     rep #$20
b042  m0     rts

; mode_test_press_after_ramp: carry set = a press taken
.routine mode_test_press_after_ramp b4:b043 b4:b062 15 m0=15
b043  m0     ldx $b8               ; choice: the blocking word through X
b045  m0     lda $0000,x
b048  m0     bmi $b061
b04a  m0     lda $04da             ; active_pad_pressed
b04d  m0     bpl $b061
b04f  m0     lda $7ea171
b053  m0     clc
b054  m0     adc #$0002            ; choice: the ramp's next value by an add
b057  m0     bmi $b061             ; the ramp would still advance
b059  m0     lda #imm
b05c  m0     sta $1c39
b05f  m0     sec
b060  m0     rts
b061  m0     clc
b062  m0     rts

; mode_test_release_window: A = pad bits
.routine mode_test_release_window b4:b063 b4:b086 18 m0=18
b063  m0     bit #$9000
b066  m0     bne $b080
b068  m0     lda $00               ; frame_tick
b06a  m0     sec
b06b  m0     sbc $1c47
b06e  m0     cmp #imm
b071  m0     bcs $b075
b073  m0     sec
b074  m0     rts
b075  m0     lda $00
b077  m0     sec
b078  m0     sbc #imm
b07b  m0     sta $1c47
b07e  m0     clc
b07f  m0     rts
b080  m0     lda $00
b082  m0     sta $1c47
b085  m0     bra $b07e             ; choice: the stamp path shares the carry-clear return

; mode_setup_entries: one frame of set-up, then the frame routine is changed.
.routine mode_setup_entries b4:b087 b4:b174 80 m0=80

b087  m0     jsr $8021             ; mode_setup_common
b08a  m0     lda $05af             ; state_flags
b08d  m0     and #imm
b090  m0     sta $044a             ; sound_mute
b093  m0     bmi $b0b5             ; muted: no sound set
b095  m0     ldx $05e5
b098  m0     bne $b0a6
b09a  m0     ldx $05eb
b09d  m0     lda $b4b175,x         ; choice: the main-list sound word read long
b0a1  m0     and #imm
b0a4  m0     bra $b0b1
b0a6  m0     lda #imm              ; sub-list sound set
b0a9  m0     cpx #imm
b0ac  m0     beq $b0b1
b0ae  m0     lda #imm
b0b1  m0     jsl $b28009           ; snd_load_set
b0b5  m0     lda $05e5
b0b8  m0     bne $b0c3
b0ba  m0     ldy #imm              ; choice: the preset goes through Y so A keeps $05E5
b0bd  m0     sty $06e0
b0c0  m0     sty $06e2
b0c3  m0     asl a
b0c4  m0     tax
b0c5  m0     ldy $cfb9,x           ; choice: the header address through Y
b0c8  m0     sty $1c3f             ; mode_header_ptr
b0cb  m0     lda $0008,y
b0ce  m0     sta $1c4f             ; mode_link_table_ptr
b0d1  m0     lda $0004,y           ; palette number
b0d4  m0     ldy #imm
b0d7  m0     ldx #imm
b0da  m0     jsl $bb856d           ; gfx_load_palette
b0de  m0     ldx $1c3f
b0e1  m0     lda $0000,x
b0e4  m0     jsl $bb8567           ; gfx_load_set
b0e8  m0     ldx $1c3f
b0eb  m0     lda $0002,x
b0ee  m0     jsl $bb856a           ; gfx_apply_ram_preset
b0f2  m0     lda #imm
b0f5  m0     sta $1c47
b0f8  m0     stz $1c35
b0fb  m0     lda #imm
b0fe  m0     sta $1c39
b101  m0     stz $1c41             ; mode_stop_x
b104  m0     stz $1c57             ; mode_stop_y
b107  m0     jsr $b6ae             ; mode_setup_players
b10a  m0     lda $1c8d
b10d  m0     beq $b11b
b10f  m0     lda $053b
b112  m0     and #imm
b115  m0     beq $b11b
b117  m0     jsl $80802a           ; kern_store_progress
b11b  m0     lda #imm
b11e  m0     jsl $bb859a           ; obj_palette_acquire
b122  m0     ora #imm
b125  m0     sta $1c4d
b128  m0     lda #imm
b12b  m0     jsl $bb859a
b12f  m0     ora #imm
b132  m0     sta $1c5b
b135  m0     jsl $808081           ; kern_palette_ids_clear
b139  m0     stz $20
b13b  m0     stz $1e
b13d  m0     lda #imm
b140  m0     jsl $b78027           ; gfx_fill_span_tables
b144  m0     jsl $b7802a           ; gfx_fill_span_tables_next
b148  m0     jsr $bbdd             ; mode_run_05e5_setup
b14b  m0     lda $05fb
b14e  m0     bit #$0048
b151  m0     beq $b156
b153  m0     jsr $b726             ; mode_players_set_attr2
b156  m0     lda $05fd
b159  m0     and #imm
b15c  m0     bne $b161
b15e  m0     jsr $cdde             ; mode_spawn_entry_objects
b161  m0     lda #imm
b164  m0     jsl $808024           ; kern_set_brightness
b168  m0     jsr $810b             ; mode_cgram_queue_step_x4
b16b  m0     lda #imm
b16e  m0     ldx #imm
b171  m0     jml $808003           ; kern_set_frame_routine

.data b4:b175 b4:b178 main_list_sound_sets

; mode_run_entries_frame: vertical-blank work first, then the frame, then the exits.
.routine mode_run_entries_frame b4:b179 b4:b390 197 m0=194 m1=3
.inmode m1 b4:b18e b4:b194
.insn b4:b234 b4:b243 b4:b249 b4:b251 b4:b259 b4:b26e b4:b107 b4:b153
.insn b4:b2a7 b4:b2b9 b4:b33a b4:b350 b4:b30e b4:b377 b4:b38d b4:b37d b4:b33e
b179  m0     phk
b17a  m0     plb
b17b  m0     lda $04e4             ; dma_enable_mirror: MDMAEN and HDMAEN in one store
b17e  m0     sta $420b
b181  m0     jsl $b38006           ; vram_queue_flush
b185  m0     jsl $80801e           ; kern_cgram_queue_step
b189  m0     jsr $bbf7             ; mode_run_05e5_vblank
b18c  m0     sep #$20
b18e  m1     lda $04ec             ; brightness_mirror
b191  m1     sta $2100
b194  m1     rep #$20
b196  m0     stz $1560             ; vram_queue_bytes
b199  m0     stz $155e             ; vram_queue_tail
b19c  m0     lda $04ec
b19f  m0     and #$ff00            ; a fade runs
b1a2  m0     bne $b1c7
b1a4  m0     lda $05fb
b1a7  m0     and #imm
b1aa  m0     beq $b1c7
b1ac  m0     lda $05fd
b1af  m0     and #imm
b1b2  m0     bne $b1c7
b1b4  m0     lda $1d39             ; block_event_countdown
b1b7  m0     bne $b1c7
b1b9  m0     lda #imm
b1bc  m0     tsb $1c35
b1bf  m0     bne $b1c7
b1c1  m0     lda #imm
b1c4  m0     sta $1c39
b1c7  m0     lda $05e7
b1ca  m0     beq $b1e0
b1cc  m0     ldx $04f9             ; player_lead_ptr
b1cf  m0     lda $0038,x           ; choice: absolute indexed here, direct-page indexed below
b1d2  m0     bpl $b1e0
b1d4  m0     and #imm
b1d7  m0     sta $0038,x
b1da  m0     lda #imm
b1dd  m0     jsr $b89d             ; mode_spawn_string_object
b1e0  m0     jsl $808015           ; kern_read_joypads
b1e4  m0     phk
b1e5  m0     plb
b1e6  m0     lda $05e5
b1e9  m0     beq $b1f3
b1eb  m0     lda $05fb
b1ee  m0     and #imm
b1f1  m0     bne $b1fe
b1f3  m0     jsr $bc11             ; mode_run_05e5_handler
b1f6  m0     lda $05af
b1f9  m0     and #imm
b1fc  m0     bne $b21d
b1fe  m0     lda $1c35
b201  m0     and #imm
b204  m0     beq $b212
b206  m0     dec $1c39
b209  m0     bne $b21d
b20b  m0     lda #imm
b20e  m0     jsl $808024           ; kern_set_brightness
b212  m0     lda $05fb
b215  m0     and #imm
b218  m0     bne $b21d
b21a  m0     jsr $bd15             ; mode_check_fade_trigger
b21d  m0     jsl $b7800c           ; spr_begin_frame
b221  m0     jsl $bb85c1           ; obj_dispatch_all
b225  m0     jsl $b6804b           ; spr_emit_object_list
b229  m0     jsl $b7800f           ; spr_draw_objects
b22d  m0     phk
b22e  m0     plb
b22f  m0     lda $05e5
b232  m0     bne $b24c
b234  m0     jsr $b4eb             ; mode_draw_record_twice
b237  m0     ldx $1c97
b23a  m0     beq $b24c
b23c  m0     lda $5c,x
b23e  m0     beq $b246
b240  m0     lda #imm
b243  m0     jsr $b523             ; mode_draw_figure
b246  m0     lda #imm
b249  m0     jsr $b523             ; mode_draw_figure
b24c  m0     cmp #imm
b24f  m0     bne $b254
b251  m0     jsr $b640             ; mode_draw_record_run
b254  m0     cmp #imm
b257  m0     bne $b25c
b259  m0     jsr $b5c5             ; mode_draw_slot_counters
b25c  m0     ldx $04f9
b25f  m0     lda $38,x
b261  m0     cmp #imm
b264  m0     bne $b271
b266  m0     lda $05eb
b269  m0     cmp #imm
b26c  m0     beq $b271
b26e  m0     jsr $b60b             ; mode_draw_stamp_instances
b271  m0     jsl $808012           ; kern_clear_unused_sprites
b275  m0     lda $05e5
b278  m0     beq $b293
b27a  m0     lda $05e7
b27d  m0     bne $b293
b27f  m0     lda $1c35
b282  m0     and #imm
b285  m0     beq $b293
b287  m0     ldx $04f9
b28a  m0     lda $005c,x           ; choice: absolute indexed
b28d  m0     beq $b293
b28f  m0     jml $808006           ; kern_end_frame
b293  m0     jsl $808021           ; kern_fade_step
b297  m0     lda $04ec
b29a  m0     bne $b28f             ; choice: the fading frame ends through the same jump
b29c  m0     bit $05af             ; state_flags bit 15: exit 1
b29f  m0     bpl $b2ab
b2a1  m0     lda #imm
b2a4  m0     ldx #imm
b2a7  m0     jml $808003           ; exit 1
b2ab  m0     lda #imm
b2ae  m0     trb $05fd
b2b1  m0     beq $b2bd
b2b3  m0     lda #imm
b2b6  m0     ldx #imm
b2b9  m0     jml $808003           ; exit 2
b2bd  m0     phk
b2be  m0     plb
b2bf  m0     lda #imm
b2c2  m0     trb $05fb             ; always cleared
b2c5  m0     lda #imm
b2c8  m0     trb $05fd
b2cb  m0     bne $b2d5             ; a $05FD bit: no second test
b2cd  m0     lda #imm
b2d0  m0     trb $05fb
b2d3  m0     bne $b330
b2d5  m0     stz $05f1             ; nothing saved
b2d8  m0     lda $05e7             ; mode_entry_current
b2db  m0     beq $b33e
b2dd  m0     jsr $b804             ; mode_entry_locate
b2e0  m0     lda $0001,x           ; kind word
b2e3  m0     and #imm              ; K
b2e6  m0     cmp #imm
b2e9  m0     bcc $b304
b2eb  m0     ldy $05e5
b2ee  m0     bne $b312
b2f0  m0     bit #$0040
b2f3  m0     bne $b31e
b2f5  m0     cmp #imm
b2f8  m0     bcs $b354
b2fa  m0     sec
b2fb  m0     sbc #imm
b2fe  m0     xba
b2ff  m0     ora #imm
b302  m0     bra $b305
b304  m0     asl a
b305  m0     sta $05e3
b308  m0     lda #imm
b30b  m0     ldx #imm
b30e  m0     jml $808003           ; exit 5
b312  m0     cmp #imm
b315  m0     bcs $b354
b317  m0     cmp #imm
b31a  m0     bcs $b2fa
b31c  m0     bra $b304
b31e  m0     and #imm
b321  m0     sta $05e5
b324  m0     lda $05e7
b327  m0     sta $05e9
b32a  m0     stz $05e7
b32d  m0     jmp $b34a             ; choice: a three-byte jump to the exit-4 loads
b330  m0     jsl $80804b           ; kern_swap_player
b334  m0     lda #imm
b337  m0     ldx #imm
b33a  m0     jml $808003           ; exit 3
b33e  m0     jsr $b3df             ; mode_check_sub_entries_done
b341  m0     lda $05e9
b344  m0     sta $05e7
b347  m0     stz $05e5
b34a  m0     lda #imm
b34d  m0     ldx #imm
b350  m0     jml $808003           ; exit 4
b354  m0     bit #$0080
b357  m0     beq $b35e
b359  m0     lda #imm
b35c  m0     bra $b367
b35e  m0     cmp #imm
b361  m0     bcs $b37b
b363  m0     xba
b364  m0     ora #imm
b367  m0     sta $05e3
b36a  m0     lda #imm
b36d  m0     sta $4a               ; nmi_continuation
b36f  m0     sta $4c               ; nmi_continuation_idle
b371  m0     lda #imm
b374  m0     ldx #imm
b377  m0     jml $808003           ; exit 6
b37b  m0     sta $c0               ; area_index := K
b37d  m0     jsr $b391             ; mode_save_player_positions
b380  m0     lda #imm
b383  m0     sta $4a
b385  m0     sta $4c
b387  m0     lda #imm
b38a  m0     ldx #imm
b38d  m0     jml $808003           ; exit 7

; mode_save_player_positions: copies through Y, A kept.
.routine mode_save_player_positions b4:b391 b4:b3b1 13 m0=13
b391  m0     ldx $04f9             ; player_lead_ptr
b394  m0     ldy $12,x
b396  m0     sty $05f1
b399  m0     ldy $16,x
b39b  m0     sty $05f3
b39e  m0     ldx $04fd             ; player_partner_ptr
b3a1  m0     ldy $12,x
b3a3  m0     sty $05f5
b3a6  m0     ldy $16,x
b3a8  m0     sty $05f7
b3ab  m0     ldy $1c59             ; mode_link_code
b3ae  m0     sty $05f9
b3b1  m0     rts

; mode_restore_player_positions: carry set = restored; A kept in Y.
.routine mode_restore_player_positions b4:b3b2 b4:b3de 20 m0=20
b3b2  m0     tay
b3b3  m0     clc
b3b4  m0     lda $05f1
b3b7  m0     beq $b3dd             ; a lead X of 0 is nothing saved
b3b9  m0     ldx $04f9
b3bc  m0     sta $12,x
b3be  m0     sta $1c41             ; mode_stop_x
b3c1  m0     lda $05f3
b3c4  m0     sta $16,x
b3c6  m0     sta $1c57             ; mode_stop_y
b3c9  m0     ldx $04fd
b3cc  m0     lda $05f5
b3cf  m0     sta $12,x
b3d1  m0     lda $05f7
b3d4  m0     sta $16,x
b3d6  m0     lda $05f9
b3d9  m0     sta $1c55             ; mode_link_code_prev
b3dc  m0     sec
b3dd  m0     tya
b3de  m0     rts

; mode_check_sub_entries_done: its walk runs on into the next page.
.routine mode_check_sub_entries_done b4:b3df b4:b3ff 15 m0=15
.insn b4:b3e8 b4:b3f6 b4:b3fd
b3df  m0     stz $1a
b3e1  m0     ldy #imm              ; first entry number
b3e4  m0     tya
b3e5  m0     jsr $b804             ; mode_entry_locate
b3e8  m0     phy
b3e9  m0     jsr $b9f3             ; mode_entry_get_flags
b3ec  m0     tyx                   ; flag index
b3ed  m0     ply
b3ee  m0     cpx #imm
b3f1  m0     bcc $b3f8
b3f3  m0     cpx #imm
b3f6  m0     bcc $b404             ; in the index range: only bit 1 counts
b3f8  m0     bit #$0080
b3fb  m0     bne $b409             ; passed over
b3fd  m0     bit #$0040

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:b00a rts b4:b117 jsl b4:b168 b4:b330 jsl

; The drawing routines' calls from the entries frame, named by kind in the
; drawing routines' description.
.insn b4:b234 jsr b4:b243 jsr b4:b249 jsr b4:b251 jsr b4:b259 jsr b4:b26e jsr
