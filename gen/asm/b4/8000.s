; Bank $B4, mode programs page 1: the bank's service table, the common mode
; set-up, the descriptor-driven mode start, the palette queue steps, the icon
; push, the menu frame routine with its cursor, side-key and slide helpers,
; the menu step table and the first instruction of the panel-opening step.
.page b4:8000
.total 375
.modes m0=368 m1=7
.insn b4:80eb b4:8153 b4:8161 b4:8164 b4:81df b4:81e7 b4:81ec b4:8388   ; call sites of shared routines

; Service slots: nine translated JMP slots; $8003 and $8006 hold no code.
.routine b4_service_table b4:8000 b4:8020 9 m0=9
.data b4:8003 b4:8008 untranslated_slots
.insn b4:8000 b4:8009 b4:800c b4:800f b4:8012 b4:8015 b4:8018 b4:801b b4:801e
8000  m0  jmp $807b              ; mode_start_from_descriptor (same page: runs on)
8009  m0  jmp $b087              ; the mode program of the second half
800c  m0  jmp $bc2b              ; mode_mark_all_entries
800f  m0  jmp $b81e              ; mode_entry_select
8012  m0  jmp $b826              ; mode_entry_emit
8015  m0  jmp $ba36              ; mode_entry_check
8018  m0  jmp $b965              ; mode_entry_mark
801b  m0  jmp $b889              ; mode_entry_spawn
801e  m0  jmp $811c              ; mode_push_icon (same page: runs on)

; mode_setup_common: data bank from the program bank, the busy-NMI hook, the
; per-mode cells, the display reset calls, then one DMA transfer on channel 0.
.routine mode_setup_common b4:8021 b4:807a 33 m0=29 m1=4
.inmode m1 b4:8070 b4:8078
.insn b4:8021 b4:807a
8021  m0  phk
8022  m0  plb                    ; data bank $B4
8023  m0  lda #imm               ; nmi_hook_ptr, address word
8026  m0  sta $52
8028  m0  lda #imm               ; nmi_hook_ptr, bank word
802b  m0  sta $54
802d  m0  stz $7e                ; player_mount_kind
802f  m0  lda #imm
8032  m0  sta $80                ; vram_queue_budget
8034  m0  stz $1c35              ; mode_control_flags
8037  m0  lda #imm
803a  m0  trb $05af              ; state_flags bit group
803d  m0  jsl $bb8564            ; gfx_reset_display
8041  m0  jsl $808009            ; kern_reset_ppu_registers
8045  m0  jsl $80800c            ; kern_clear_vram
8049  m0  jsl $80801b            ; kern_clear_vram_regions
804d  m0  jsl $bb857f            ; spr_reset_draw_order
8051  m0  lda #imm
8054  m0  sta $0541              ; spr_emit_list_ptr
8057  m0  stz $7e                ; player_mount_kind again, after the calls
8059  m0  lda #imm
805c  m0  sta $4302              ; A1T0L/A1T0H
805f  m0  sta $4308              ; A2A0L/A2A0H, the same value
8062  m0  lda #imm
8065  m0  sta $4305              ; DAS0L/DAS0H
8068  m0  lda #imm
806b  m0  sta $4300              ; DMAP0 low byte, BBAD0 high byte
806e  m0  sep #$20
8070  m1  stz $4304              ; A1B0
8073  m1  lda #imm
8075  m1  sta $420b              ; MDMAEN: starts the transfer
8078  m1  rep #$20
807a  m0  rts

; mode_start_from_descriptor: frame routine; the descriptor is read afresh
; through mode_descriptor_ptr after every long call.
.routine mode_start_from_descriptor b4:807b b4:810a 48 m0=48
.insn b4:807b b4:80dc b4:80df b4:80eb b4:8107
807b  m0  jsr $8021              ; mode_setup_common
807e  m0  lda #imm               ; palette id
8081  m0  jsl $bb859a            ; obj_palette_acquire
8085  m0  ora #imm
8088  m0  clc
8089  m0  adc #imm
808c  m0  sta $b4                ; shared_palette_attr
808e  m0  lda $05e3              ; mode_index
8091  m0  sta $1c5f              ; mode_sub_index: the unmasked word
8094  m0  and #imm
8097  m0  sta $05e3
809a  m0  tay
809b  m0  ldx $f638,y            ; mode_descriptor_table
809e  m0  stx $1c61              ; mode_descriptor_ptr
80a1  m0  lda $0004,x            ; palette number
80a4  m0  ldy #imm               ; first CGRAM index
80a7  m0  ldx #imm               ; length in units of four colours
80aa  m0  jsl $bb856d            ; gfx_load_palette
80ae  m0  ldx $1c61
80b1  m0  lda $0000,x            ; graphics set number
80b4  m0  jsl $bb8567            ; gfx_load_set
80b8  m0  ldx $1c61
80bb  m0  lda $0002,x            ; RAM preset number
80be  m0  jsl $bb856a            ; gfx_apply_ram_preset
80c2  m0  ldx $1c61
80c5  m0  lda $000a,x            ; flag word
80c8  m0  and #imm
80cb  m0  beq $80d9              ; no span tables
80cd  m0  stz $20
80cf  m0  stz $1e
80d1  m0  jsl $b78027            ; gfx_fill_span_tables, A unchanged
80d5  m0  jsl $b7802a            ; gfx_fill_span_tables_next
80d9  m0  ldx $1c61
80dc  m0  jsr ($0006,x)          ; the descriptor's set-up routine
80df  m0  lda #imm
80e2  m0  sta $1c39              ; mode_step_timer
80e5  m0  lda #imm
80e8  m0  sta $1c47              ; mode_input_stamp
80eb  m0  jsr $810b              ; mode_cgram_queue_step_x4
80ee  m0  lda #imm
80f1  m0  jsl $808024            ; kern_set_brightness
80f5  m0  lda #imm
80f8  m0  trb $1c35
80fb  m0  ldy $05e3              ; mode_index as the set-up routine left it
80fe  m0  ldx $f638,y
8101  m0  lda $0008,x            ; frame routine
8104  m0  ldx #imm               ; its bank
8107  m0  jml $808003            ; kern_set_frame_routine

; mode_cgram_queue_step_x4
.routine mode_cgram_queue_step_x4 b4:810b b4:811b 5 m0=5
810b  m0  jsl $80801e            ; kern_cgram_queue_step
810f  m0  jsl $80801e
8113  m0  jsl $80801e
8117  m0  jsl $80801e
811b  m0  rts

; mode_push_icon: A = the value; its bits are also its flag bits.
.routine mode_push_icon b4:811c b4:8139 14 m0=14
811c  m0  tsb $0605              ; icon_queue flag word
811f  m0  beq $8128              ; no bit of the value was set: store it
8121  m0  lda #imm
8124  m0  tsb $0605
8127  m0  rtl
8128  m0  sta $1a
812a  m0  ldx #imm               ; list start
812d  m0  inx
812e  m0  inx
812f  m0  lda $0607,x
8132  m0  bne $812d              ; first zero word
8134  m0  lda $1a
8136  m0  sta $0607,x
8139  m0  rtl

; mode_menu_frame: vertical-blank part, then the frame logic.
.routine mode_menu_frame b4:813a b4:8273 115 m0=112 m1=3
.inmode m1 b4:816c b4:8172
.insn b4:8153 b4:8161 b4:8164 b4:8167 b4:81df b4:81e7 b4:81ec
813a  m0  phk
813b  m0  plb
813c  m0  lda $04e4              ; dma_enable_mirror
813f  m0  and #imm
8142  m0  ora #imm
8145  m0  sta $420b              ; MDMAEN, then HDMAEN
8148  m0  jsl $b38006            ; vram_queue_flush
814c  m0  jsl $80801e            ; kern_cgram_queue_step
8150  m0  ldx #imm               ; VRAM word address
8153  m0  jsr $a82a              ; mode_vram_dma_at_x
8156  m0  lda #imm
8159  m0  trb $0611              ; upload request
815c  m0  beq $8164
815e  m0  ldy $1c43              ; mode_upload_size
8161  m0  jsr $a3ff              ; mode_upload_vram_block
8164  m0  jsr $86bc              ; mode_animate_tiles
8167  m0  jsr $b00b              ; mode_hdma_table_ramp_step
816a  m0  sep #$20
816c  m1  lda $04ec              ; brightness_mirror
816f  m1  sta $2100              ; INIDISP
8172  m1  rep #$20
8174  m0  stz $1560              ; vram_queue_bytes
8177  m0  stz $155e              ; vram_queue_tail
817a  m0  jsl $808015            ; kern_read_joypads
817e  m0  phk
817f  m0  plb
8180  m0  ldx #imm               ; dma_enable_mirror, usual value
8183  m0  lda #imm
8186  m0  trb $1c35              ; one-shot ramp request
8189  m0  beq $8195
818b  m0  lda #imm               ; ramp start value
818e  m0  sta $7ea171
8192  m0  ldx #imm               ; dma_enable_mirror with the ramp
8195  m0  stx $04e4
8198  m0  lda $1c39              ; mode_step_timer
819b  m0  beq $81b1              ; stopped
819d  m0  dec a
819e  m0  sta $1c39
81a1  m0  bne $81b1
81a3  m0  inc a
81a4  m0  sta $1c39              ; back to 1
81a7  m0  lda $1c3b              ; mode_step_index
81aa  m0  bmi $81b1
81ac  m0  asl a
81ad  m0  tax
81ae  m0  jsr ($83f3,x)          ; mode_menu_step_table
81b1  m0  lda $05af              ; state_flags
81b4  m0  and #imm
81b7  m0  bne $81f7              ; input suspended: the exit test alone
81b9  m0  lda $1c35
81bc  m0  and #imm
81bf  m0  beq $81cd
81c1  m0  lda $0004da            ; choice: active_pad_pressed read long, so that the call stands at $81C7
81c5  m0  bpl $81cb
81c7  m0  jsl $bcf84d            ; mode_players_set_pace
81cb  m0  bra $81ef              ; the join with the exit test, in the two bytes before $81CD
81cd  m0  jsr $b043              ; mode_test_press_after_ramp
81d0  m0  bcs $8233
81d2  m0  lda $1c35
81d5  m0  bit #$4000
81d8  m0  bne $81ef
81da  m0  bit #$004f
81dd  m0  bne $81e2
81df  m0  jsr $8274              ; mode_menu_step_cursor
81e2  m0  lda $1c3b
81e5  m0  bmi $81ec
81e7  m0  jsr $82de              ; mode_menu_side_keys
81ea  m0  bcs $8233
81ec  m0  jsr $8338              ; mode_menu_slide_step
81ef  m0  lda $1c35
81f2  m0  and #imm               ; end bit
81f5  m0  beq $8233
81f7  m0  lda $04ec              ; brightness_mirror and fade_step
81fa  m0  bne $8233
81fc  m0  lda $05af
81ff  m0  bpl $820b
8201  m0  lda #imm
8204  m0  ldx #imm
8207  m0  jml $808003            ; kern_set_frame_routine
820b  m0  stz $05e5              ; mode_handler_select
820e  m0  lda #imm
8211  m0  trb $0611
8214  m0  lda $1c49              ; mode_cursor
8217  m0  beq $8229
8219  m0  dec a
821a  m0  sta $05eb              ; selected_entry
821d  m0  lda #imm
8220  m0  tsb $05e3              ; mode_index
8223  m0  lda #imm
8226  m0  tsb $05fb              ; event_flags
8229  m0  lda #imm
822c  m0  ldx #imm
822f  m0  jml $808003            ; kern_set_frame_routine
8233  m0  jsl $bb85c1            ; obj_dispatch_all
8237  m0  jsl $b7800c            ; spr_begin_frame
823b  m0  jsl $b7800f            ; spr_draw_objects
823f  m0  phk
8240  m0  plb
8241  m0  ldx #imm               ; blink value 0
8244  m0  lda $1c35
8247  m0  bit #$0200
824a  m0  bne $8263
824c  m0  ldx #imm               ; blink value 3
824f  m0  bit #$0100
8252  m0  beq $8263
8254  m0  ldx #imm               ; blink value 1
8257  m0  lda $000000            ; choice: frame_tick read by a long load
825b  m0  bit #$0002
825e  m0  beq $8263
8260  m0  ldx #imm               ; blink value 2
8263  m0  txa
8264  m0  sta $7ea18f            ; blink word
8268  m0  jsl $808012            ; kern_clear_unused_sprites
826c  m0  jsl $808021            ; kern_fade_step
8270  m0  jml $808006            ; kern_end_frame

; mode_menu_step_cursor: Up (bit 11) then Down (bit 10) of active_pad_pressed.
.routine mode_menu_step_cursor b4:8274 b4:82dd 38 m0=38
8274  m0  lda $04da
8277  m0  bit #$0800
827a  m0  beq $82aa
827c  m0  lda $1c49              ; mode_cursor
827f  m0  cmp $1c4b              ; mode_cursor_max
8282  m0  beq $82dd              ; at the top: the Down test is skipped too
8284  m0  lda #imm               ; P
8287  m0  trb $1c35
828a  m0  beq $8294
828c  m0  lda #imm               ; Q
828f  m0  tsb $1c35
8292  m0  bra $82a1
8294  m0  lda #imm               ; sound command
8297  m0  jsl $b28012            ; snd_queue_effect
829b  m0  lda #imm               ; R
829e  m0  tsb $1c35
82a1  m0  inc $1c49
82a4  m0  lda #imm
82a7  m0  sta $1c65              ; mode_slide_count
82aa  m0  lda $04da
82ad  m0  bit #$0400
82b0  m0  beq $82dd
82b2  m0  lda $1c49
82b5  m0  beq $82dd
82b7  m0  lda #imm
82ba  m0  trb $1c35
82bd  m0  beq $82c7
82bf  m0  lda #imm
82c2  m0  tsb $1c35
82c5  m0  bra $82d4
82c7  m0  lda #imm
82ca  m0  jsl $b28012            ; snd_queue_effect
82ce  m0  lda #imm
82d1  m0  tsb $1c35
82d4  m0  dec $1c49
82d7  m0  lda #imm
82da  m0  sta $1c65
82dd  m0  rts

; mode_menu_side_keys: carry set when a step was started (or refused by the
; mask), clear otherwise.
.routine mode_menu_side_keys b4:82de b4:8337 37 m0=37
.insn b4:830b
82de  m0  lda $04da
82e1  m0  bit #$0100
82e4  m0  bne $8310              ; Right
82e6  m0  bit #$0200
82e9  m0  beq $830b
82eb  m0  lda $1c65
82ee  m0  bpl $830b              ; a slide runs: A = mode_slide_count
82f0  m0  ldx $04fd              ; player_partner_ptr
82f3  m0  lda $5a,x              ; choice: motion_type and motion_phase as one direct-page word
82f5  m0  bne $8336
82f7  m0  stz $1c49
82fa  m0  lda #imm
82fd  m0  sta $1c3b              ; mode_step_index
8300  m0  sta $1c39              ; mode_step_timer, the same value
8303  m0  lda #imm
8306  m0  tsb $1c35
8309  m0  sec
830a  m0  rts
830b  m0  jsr $b063              ; mode_test_release_window, A as loaded last
830e  m0  bcc $8336
8310  m0  lda $1c65
8313  m0  bpl $8336
8315  m0  ldx $04fd
8318  m0  lda $5a,x
831a  m0  bne $8336
831c  m0  lda $1c35
831f  m0  and #imm
8322  m0  bne $8334              ; refused: carry set, nothing started
8324  m0  lda #imm
8327  m0  sta $1c39
832a  m0  sta $1c3b
832d  m0  lda #imm
8330  m0  jsl $b28012            ; snd_queue_effect
8334  m0  sec
8335  m0  rts
8336  m0  clc
8337  m0  rts

; mode_menu_slide_step: the vertical slide by D1 or D2, then the shift steps.
.routine mode_menu_slide_step b4:8338 b4:8393 36 m0=36
.insn b4:8388
8338  m0  lda $1c35
833b  m0  and #imm               ; D1
833e  m0  beq $835c
8340  m0  lda $1c65
8343  m0  asl a
8344  m0  tax
8345  m0  clc
8346  m0  lda $7ea1a0
834a  m0  adc $f421,x            ; mode_slide_table
834d  m0  sta $7ea1a0
8351  m0  dec $1c65
8354  m0  bpl $838b
8356  m0  lda #imm
8359  m0  trb $1c35
835c  m0  lda $1c35
835f  m0  and #imm               ; D2
8362  m0  beq $838b
8364  m0  lda $1c65
8367  m0  asl a
8368  m0  tax
8369  m0  sec
836a  m0  lda $7ea1a0
836e  m0  sbc $f421,x
8371  m0  sta $7ea1a0
8375  m0  dec $1c65
8378  m0  bpl $838b
837a  m0  lda #imm
837d  m0  trb $1c35
8380  m0  lda #imm
8383  m0  trb $0611              ; panel request
8386  m0  beq $838b
8388  m0  jsr $8701              ; mode_build_panel
838b  m0  jsr $8394              ; mode_menu_shift_minus_step
838e  m0  bcc $8393
8390  m0  jsr $83c4              ; mode_menu_shift_plus_step
8393  m0  rts

; mode_menu_shift_minus_step: carry set when it did nothing, else the carry of
; the $7E:A18C subtraction.
.routine mode_menu_shift_minus_step b4:8394 b4:83c3 20 m0=20
8394  m0  sec
8395  m0  lda $1c35
8398  m0  and #imm               ; S1
839b  m0  beq $83c3
839d  m0  lda $1c65
83a0  m0  asl a
83a1  m0  tax
83a2  m0  sec
83a3  m0  lda $1c6d              ; mode_shift_offset
83a6  m0  sbc $f445,x            ; mode_shift_table
83a9  m0  sta $1c6d
83ac  m0  sec
83ad  m0  lda $7ea18c
83b1  m0  sbc $f445,x
83b4  m0  sta $7ea18c
83b8  m0  dec $1c65
83bb  m0  bpl $83c3
83bd  m0  lda #imm
83c0  m0  trb $1c35
83c3  m0  rts

.routine mode_menu_shift_plus_step b4:83c4 b4:83f2 19 m0=19
83c4  m0  lda $1c35
83c7  m0  and #imm               ; S2
83ca  m0  beq $83f2
83cc  m0  lda $1c65
83cf  m0  asl a
83d0  m0  tax
83d1  m0  clc
83d2  m0  lda $1c6d
83d5  m0  adc $f445,x
83d8  m0  sta $1c6d
83db  m0  clc
83dc  m0  lda $7ea18c
83e0  m0  adc $f445,x
83e3  m0  sta $7ea18c
83e7  m0  dec $1c65
83ea  m0  bpl $83f2
83ec  m0  lda #imm
83ef  m0  trb $1c35
83f2  m0  rts

.data b4:83f3 b4:83fc mode_menu_step_table

; mode_step_open_panel: its first instruction; it runs on at $B4:8400.
.insn b4:83fd
83fd  m0  lda $0611              ; flags_0611

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:8167 jsr b4:81c7 jsl b4:81cd jsr b4:830b jsr
