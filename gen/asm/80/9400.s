; Bank $80, page $9400: the rest of the player block fetch, the selection screen
; set-up (video reset, game set-up, text tables), its frame routine with the
; launch of the frame program, the main-list return, the save-file pointer, the
; fade test, and the selector object handler with its first three states.
; All routines run with 16-bit A, X and Y; the byte stretches use 8-bit A.
; choice: where a range is known only up to the start of its last instruction
; (screen_run_select_frame to $96FA), LAST is that instruction's last byte.
; conflict: kern_init_game_state's callers name its call from the game set-up
; at $94B0, but the JSL stands at $94AD: the branch target $94A8 is followed
; only by the sound-option store and the REP, and no reading of those two
; takes the three bytes more ($94B0 is the JSL's last byte here).
; conflict: kern_fade_step's callers name its call from $9744, but the fade
; test enters at $9741 with that call as its first step, so the JSL stands at
; $9741 ($9744 is its last byte here).
.page 80:9400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 358
.modes m0=324 m1=34

; screen_get_player_block from its second instruction ($93FF is on the page before).
.routine screen_get_player_block_rest 80:9402 80:9436 25 m0=9 m1=16
.inmode m1 80:9414 80:9434
.insn 80:9402
9402  m0          sta $44
9404  m0          lda #imm               ; first area
9407  m0          ldx $04c6              ; choice: the zero test loads X so that A keeps the address
940a  m0          beq $9410
940c  m0          clc
940d  m0          adc #imm
9410  m0          sta $42
9412  m0          sep #$20
9414  m1          ldx #imm               ; direct-page block
9417  m1          ldy #imm
941a  m1          lda [$42],y
941c  m1          sta $c0,x
941e  m1          iny
941f  m1          inx
9420  m1          cpx #imm
9423  m1          bne $941a
9425  m1          ldx #imm               ; work-RAM block, Y goes on
9428  m1          lda [$42],y
942a  m1          sta $05af,x
942d  m1          iny
942e  m1          inx
942f  m1          cpx #imm
9432  m1          bne $9428
9434  m1          rep #$20
9436  m0          rts

; Video reset for the selection screen.
.routine screen_reset_video 80:9437 80:9488 28 m0=24 m1=4
.inmode m1 80:947e 80:9486
.insn 80:9446
9437  m0          lda #imm               ; nmi_hook_ptr address
943a  m0          sta $52
943c  m0          lda #imm               ; and bank word
943f  m0          sta $54
9441  m0          lda #imm
9444  m0          sta $80                ; vram_queue_budget
9446  m0          jsl $bb8564            ; gfx_reset_display
944a  m0          jsl $808258            ; kern_reset_ppu_registers
944e  m0          jsl $808cb0            ; kern_clear_vram_regions
9452  m0          jsl $808282            ; kern_clear_vram
9456  m0          ldx #imm
9459  m0          ldy #imm
945c  m0          lda #imm
945f  m0          jsl $808cec            ; kern_vram_dma
9463  m0          jsl $bb857f            ; spr_reset_draw_order
9467  m0          lda #imm               ; channel 0 by hand
946a  m0          sta $4302
946d  m0          sta $4308
9470  m0          lda #imm
9473  m0          sta $4305
9476  m0          lda #imm
9479  m0          sta $4300
947c  m0          sep #$20
947e  m1          stz $4304              ; source bank $00
9481  m1          lda #imm
9483  m1          sta $420b
9486  m1          rep #$20
9488  m0          rts

; The game set-up: builds the selection screen and installs its frame routine.
.routine kern_game_setup 80:9489 80:9579 83 m0=77 m1=6
.inmode m1 80:949f 80:94ab
.insn 80:9489 80:948b 80:9499 80:949f 80:94a8 80:94ca 80:94d1 80:94e1 80:94e5 80:9523 80:954e
9489  m0          phk
948a  m0          plb
948b  m0          jsr $9437              ; screen_reset_video
948e  m0          lda #imm
9491  m0          trb $05b1              ; state_flags_2
9494  m0          bne $949d              ; a bit was set: no sound set this time
9496  m0          lda #imm
9499  m0          jsl $b28009            ; snd_load_set
949d  m0          sep #$20
949f  m1          lda $b06009            ; sram_sound_option
94a3  m1          cmp #imm
94a5  m1          beq $94a8
94a7  m1          tdc                    ; 0 from the direct-page register
94a8  m1          sta $0432              ; sound_option, low byte
94ab  m1          rep #$20
94ad  m0          jsl $808411            ; kern_init_game_state
94b1  m0          lda #imm
94b4  m0          jsl $bb859a            ; obj_palette_acquire
94b8  m0          ora #imm
94bb  m0          clc
94bc  m0          adc #imm
94bf  m0          sta $b4
94c1  m0          lda #imm
94c4  m0          sta $06d8              ; sprite_block_owner
94c7  m0          lda #imm
94ca  m0          jsl $bb8567            ; gfx_load_set
94ce  m0          lda #imm
94d1  m0          jsl $bb856a            ; gfx_apply_ram_preset
94d5  m0          jsr $a7aa              ; screen_upload_tiles_zero_fill
94d8  m0          lda #imm
94db  m0          ldx #imm
94de  m0          ldy #imm
94e1  m0          jsl $bb856d            ; gfx_load_palette
94e5  m0          jsr $957a              ; screen_build_text_tables
94e8  m0          jsr $9e3b              ; screen_setup_select_hdma
94eb  m0          lda $04c8              ; save_file_index
94ee  m0          jsr $9dd0              ; screen_set_row_cursor
94f1  m0          lda #imm
94f4  m0          sta $1c3f              ; sprite_text_list_tail
94f7  m0          ldx #imm
94fa  m0          ldy #imm
94fd  m0          lda #imm
9500  m0          jsl $808cec            ; kern_vram_dma
9504  m0          ldy #imm               ; label number
9507  m0          jsr $9e1a              ; screen_spawn_label
950a  m0          lda #imm
950d  m0          sta $1cb0              ; menu_overlay_mask
9510  m0          ldy #imm               ; template
9513  m0          jsl $bb85b5            ; obj_spawn_noblock_reset
9517  m0          lda #imm               ; two palette slots look taken
951a  m0          sta $0740
951d  m0          sta $0742
9520  m0          lda #imm
9523  m0          jsl $bb859a            ; obj_palette_acquire
; choice: the two entries inside the JSL's operand bytes are built for mode 0, the mode of the code around them.
9524  m0          txs                    ; entry inside the JSL's operand bytes ($9A)
9525  m0          sta $bb                ; entry inside the JSL's operand bytes ($85 $BB)
9527  m0          ora #imm
952a  m0          sta $1c81              ; sprite_text_attr
952d  m0          lda #imm
9530  m0          jsl $bb859a
9534  m0          ora #imm
9537  m0          sta $1c8d              ; sprite_digit_attr
953a  m0          phk
953b  m0          plb
953c  m0          jsr $9f4a              ; screen_build_slot_panels
953f  m0          jsr $a113              ; screen_queue_option_labels
9542  m0          stz $0740
9545  m0          stz $0742
9548  m0          lda $04c8
954b  m0          sta $1c37              ; menu_cursor_index
954e  m0          jsr $9709              ; screen_return_to_main_list, third entry
9551  m0          lda #imm
9554  m0          jsr $a3e9              ; screen_pause_menu
9557  m0          stz $04c6              ; active_player
955a  m0          jsl $808799            ; kern_cgram_queue_step, four times
955e  m0          jsl $808799
9562  m0          jsl $808799
9566  m0          jsl $808799
956a  m0          lda #imm
956d  m0          jsl $808501            ; kern_set_brightness
9571  m0          lda #imm               ; frame routine address
9574  m0          ldx #imm               ; and bank
9577  m0          jmp $83c3              ; kern_set_frame_routine

.routine screen_build_text_tables 80:957a 80:9585 5 m0=5
.insn 80:9581
957a  m0          stz $1e
957c  m0          lda #imm
957f  m0          sta $20
9581  m0          jsl $b7802a            ; gfx_fill_span_tables_next
9585  m0          rts

; The selection screen's frame routine.
.routine screen_run_select_frame 80:9586 80:96fc 132 m0=124 m1=8
.inmode m1 80:95b1 80:95bb
.inmode m1 80:95c2 80:95c8
.insn 80:9586 80:958c 80:95bd 80:95dc 80:961e 80:9626 80:9629 80:9631 80:9652 80:9656 80:9694 80:9697 80:96bf 80:96c2
.insn 80:96d5 80:96d8 80:96e8 80:96eb 80:96ee 80:96f1 80:96fa
9586  m0          lda $04e4              ; dma_enable_mirror
9589  m0          sta $420b              ; MDMAEN and HDMAEN
958c  m0          jsl $b38006            ; vram_queue_flush
9590  m0          jsl $808799            ; kern_cgram_queue_step
9594  m0          ldx #imm
9597  m0          stx $2116              ; VMADD
959a  m0          lda #imm
959d  m0          sta $4302
95a0  m0          sta $4308
95a3  m0          lda #imm
95a6  m0          sta $4305
95a9  m0          lda #imm
95ac  m0          sta $4300
95af  m0          sep #$20
95b1  m1          lda #imm
95b3  m1          sta $4304
95b6  m1          lda #imm
95b8  m1          sta $420b              ; the transfer runs now
95bb  m1          rep #$20
95bd  m0          jsr $9ff8              ; screen_draw_overlay_blocks
95c0  m0          sep #$20
95c2  m1          lda $04ec              ; brightness_mirror
95c5  m1          sta $2100
95c8  m1          rep #$20
95ca  m0          stz $1560              ; vram_queue_bytes
95cd  m0          stz $155e              ; vram_queue_tail
95d0  m0          jsl $808c60            ; kern_random
95d4  m0          lda $1c35              ; screen_flags
95d7  m0          bit #$4000             ; choice: the two fixed masks are tested by BIT #
95da  m0          bne $95e0
95dc  m0          jsl $8089ca            ; kern_read_joypads
95e0  m0          lda $1c35
95e3  m0          bit #$0006
95e6  m0          bne $9600
95e8  m0          lda $04d6              ; active_pad_held
95eb  m0          beq $95ef
95ed  m0          stz $f4
95ef  m0          lda $f4                ; idle timer
95f1  m0          cmp #imm
95f4  m0          bcc $9600
95f6  m0          jsl $b8807e            ; player_flag_event
95fa  m0          lda #imm               ; idle mask
95fd  m0          tsb $1c35
9600  m0          jsl $b7800c            ; spr_begin_frame
9604  m0          jsl $bb85c1            ; obj_dispatch_all
9608  m0          lda $1c3d              ; menu_blink_timer
960b  m0          bmi $9614
960d  m0          beq $9629
960f  m0          dec $1c3d
9612  m0          beq $961b              ; the last blink frame: marked
9614  m0          lda $00                ; frame_tick
9616  m0          bit #$0008             ; choice: the blink phase bit is tested by BIT #, as the fixed masks above
9619  m0          bne $9623
961b  m0          lda $1c37
961e  m0          jsr $9de3              ; screen_set_row_marked
9621  m0          bra $9629
9623  m0          lda $1c37
9626  m0          jsr $9db7              ; screen_set_row_plain
9629  m0          jsl $b6804b            ; spr_emit_object_list
962d  m0          jsl $b7800f            ; spr_draw_objects
9631  m0          jsr $a08f              ; screen_draw_slot_summaries
9634  m0          lda $1c35
9637  m0          and #imm               ; marker mask
963a  m0          beq $9647
963c  m0          lda $1c91              ; name_entry_cursor
963f  m0          cmp #imm
9642  m0          bcs $9647
9644  m0          jsr $a608              ; screen_draw_marker_row
9647  m0          lda $1c35
964a  m0          and #imm               ; text mask
964d  m0          bne $9652
964f  m0          jsr $a465              ; screen_draw_sprite_text_list
9652  m0          jsl $80898c            ; kern_clear_unused_sprites
9656  m0          jsr $9741              ; kern_fade_step_until_dark
9659  m0          beq $966e
965b  m0          lda $1c87              ; menu_pause_timer
965e  m0          beq $966b
9660  m0          dec $1c87
9663  m0          bne $966b
9665  m0          lda #imm               ; pause mask
9668  m0          trb $1c35
966b  m0          jmp $8384              ; kern_end_frame
966e  m0          lda #imm               ; full dark: the exits
9671  m0          trb $05af
9674  m0          lda #imm               ; exit mask A
9677  m0          trb $1c35
967a  m0          bne $969a
967c  m0          lda #imm               ; exit mask B
967f  m0          trb $1c35
9682  m0          bne $96ae
9684  m0          lda #imm               ; exit mask C
9687  m0          trb $1c35
968a  m0          bne $96d2
968c  m0          lda #imm               ; choice: exit mask D is tested by BIT of the flags word with the mask in A, and kept
968f  m0          bit $1c35
9692  m0          bne $96bf
9694  m0          jsr $91ec              ; exit E: screen_copy_file_to_work
9697  m0          jmp $90f4              ; screen_start_loaded_game
969a  m0          lda #imm               ; exit A
969d  m0          trb $06a3
96a0  m0          lda #imm
96a3  m0          sta $ba
96a5  m0          lda #imm
96a8  m0          ldx #imm
96ab  m0          jmp $83c3              ; kern_set_frame_routine
96ae  m0          stz $ba                ; exit B
96b0  m0          lda #imm
96b3  m0          trb $06a3
96b6  m0          lda #imm
96b9  m0          ldx #imm
96bc  m0          jmp $83c3
96bf  m0          jsr $91b0              ; exit D: screen_store_progress_both
96c2  m0          lda #imm               ; kern_launch_frame_program
96c5  m0          sta $4e
96c7  m0          ldx #imm
96ca  m0          stx $50
96cc  m0          lda #imm               ; NMI continuation
96cf  m0          jmp $839d              ; kern_start_mode
96d2  m0          lda $1c37              ; exit C
96d5  m0          sta $04c8              ; save_file_index
96d8  m0          jsr $91ec              ; screen_copy_file_to_work
96db  m0          stz $04c6
96de  m0          lda $7e2af9
96e2  m0          and #imm
96e5  m0          sta $04c4              ; pad_assign_mode
96e8  m0          jsr $92f2              ; screen_restore_player_state
96eb  m0          jsr $939d              ; screen_swap_active_player
96ee  m0          jsr $92f2
96f1  m0          jsr $939d
96f4  m0          lda #imm
96f7  m0          ldx #imm
96fa  m0          jmp $83c3

; Back to the main list (entries $96FD, $9700, $9709).
.routine screen_return_to_main_list 80:96fd 80:9730 18 m0=18
.insn 80:96fd 80:9700 80:9709
96fd  m0          lda #imm               ; row
9700  m0          jsr $9db7              ; screen_set_row_plain
9703  m0          ldy #imm               ; label number
9706  m0          jsr $9e0f              ; screen_replace_label
9709  m0          lda $1cb0
970c  m0          and #imm
970f  m0          ora #imm
9712  m0          sta $1cb0              ; menu_overlay_mask
9715  m0          jsr $9f92              ; screen_draw_option_labels
9718  m0          lda #imm
971b  m0          sta $1c39              ; menu_cursor_last
971e  m0          lda #imm
9721  m0          sta $1c3b              ; menu_list_base
9724  m0          stz $1c3d              ; menu_blink_timer
9727  m0          lda #imm
972a  m0          sta $1c89              ; copy_source_slot
972d  m0          lda $1c37
9730  m0          rts

.routine screen_point_save_file 80:9731 80:9740 8 m0=8
.insn 80:9731 80:9734
9731  m0          lda $1c37
9734  m0          asl a
9735  m0          tay
9736  m0          lda $9171,y            ; save_file_table
9739  m0          sta $84
973b  m0          lda #imm
973e  m0          sta $86
9740  m0          rts

.routine kern_fade_step_until_dark 80:9741 80:974d 5 m0=5
9741  m0          jsl $808508            ; kern_fade_step
9745  m0          lda $04ec
9748  m0          bne $974d
974a  m0          cmp $04ed
974d  m0          rts

; The selector object handler.
.routine screen_run_selector_object 80:974e 80:9761 7 m0=7
.insn 80:975c
974e  m0          lda #imm
9751  m0          tsb $1c35
9754  m0          lda $1c35
9757  m0          and #imm               ; hold-back mask
975a  m0          bne $975f
975c  m0          jsr ($9762,x)          ; selector_state_table
975f  m0          jml [$04f5]            ; object_continuation_vector

.data 80:9762 80:9781 selector_state_table

.routine screen_open_sub_list 80:9782 80:97b8 20 m0=20
9782  m0          lda #imm
9785  m0          sta $1c3b              ; menu_list_base
9788  m0          stz $1c37
978b  m0          lda #imm
978e  m0          sta $1c39
9791  m0          lda #imm
9794  m0          sta $1c3d
9797  m0          tyx
9798  m0          stz $38,x              ; state := 0
979a  m0          lda #imm
979d  m0          jsl $b28012            ; snd_queue_effect
97a1  m0          lda $1cb0
97a4  m0          eor #imm
97a7  m0          sta $1cb0
97aa  m0          lda #imm
97ad  m0          sta $38                ; text attribute
97af  m0          jsr $9fa3              ; screen_draw_label_group_a
97b2  m0          ldy #imm
97b5  m0          jsr $9e0f              ; screen_replace_label
97b8  m0          rts

.routine screen_pick_copy_source 80:97b9 80:97e2 16 m0=16
.insn 80:97bc 80:97dc 80:97b5
97b9  m0          tyx
97ba  m0          stz $38,x
97bc  m0          jsr $9731              ; screen_point_save_file
97bf  m0          ldy #imm
97c2  m0          lda [$84],y
97c4  m0          beq $97e0              ; an empty source is refused
97c6  m0          lda $1c37
97c9  m0          sta $1c89              ; copy_source_slot
97cc  m0          lda #imm
97cf  m0          sta $1c3b
97d2  m0          lda #imm
97d5  m0          jsl $b28012
97d9  m0          ldy #imm
97dc  m0          jsr $9e0f
97df  m0          rts
97e0  m0          jmp $a3d8              ; screen_refuse_and_pause

; screen_copy_to_slot: its RTS and the refusal jump are on the next page.
.routine screen_copy_to_slot_head 80:97e3 80:97ff 11 m0=11
.insn 80:97e6 80:97f3
97e3  m0          tyx
97e4  m0          stz $38,x
97e6  m0          jsr $9731
97e9  m0          ldy #imm
97ec  m0          lda [$84],y
97ee  m0          bne $9801              ; used target: refused
97f0  m0          jsr $a3f4              ; screen_copy_slot
97f3  m0          jsr $96fd              ; screen_return_to_main_list
97f6  m0          jsr $9dd0              ; screen_set_row_cursor
97f9  m0          lda #imm
97fc  m0          jsl $b28018            ; snd_send_effect

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn 80:9446 jsl
