; Bank $80, page $9C00: the end of the option wheel turning down, the option
; wheel turning up and the two wheel steps, the selector's cursor state, the row
; highlight helpers, the label object, the HDMA set-up, the slot panels and list
; labels, the tilemap pointer and the head of the overlay block refresh.
; All routines run with 16-bit A, X and Y; byte stretches use 8-bit A.
; Nothing runs at $9FDB-$9FEC here.
.page 80:9c00
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 393
.modes m0=320 m1=73

; screen_turn_option_wheel_down, from its battery-RAM store.
.routine screen_turn_option_wheel_down_tail 80:9c00 80:9c09 4 m0=2 m1=2
.inmode m1 80:9c00 80:9c04
.insn 80:9c00 80:9c04 80:9c06 80:9c09
9c00  m1          sta $b06008            ; sram_option
9c04  m1          rep #$20
9c06  m0          jsr $9e09              ; screen_refresh_label
9c09  m0          rts

.routine screen_turn_option_wheel_up 80:9c0a 80:9c76 41 m0=39 m1=2
.inmode m1 80:9c6d 80:9c71
.insn 80:9c0a 80:9c35 80:9c38 80:9c3b 80:9c3e 80:9c6d 80:9c73
9c0a  m0          lda #imm               ; wrap value
9c0d  m0          sta $1a
9c0f  m0          lda $1c83              ; wheel_step_count
9c12  m0          bne $9c21
9c14  m0          lda #imm
9c17  m0          jsl $b28012            ; snd_queue_effect
9c1b  m0          lda #imm               ; turn length
9c1e  m0          sta $1c83
9c21  m0          lda $1cb0
9c24  m0          and #imm
9c27  m0          sta $1c                ; the lit bit
9c29  m0          lda $1cb0
9c2c  m0          and #imm
9c2f  m0          sta $1cb0
9c32  m0          ldx #imm               ; first wheel entry
9c35  m0          jsr $9c8b              ; screen_step_wheel_entry_up, four entries
9c38  m0          jsr $9c8b
9c3b  m0          jsr $9c8b
9c3e  m0          jsr $9c8b
9c41  m0          asl $1c                ; choice: shifted and tested in DP $1C, put back with TSB, as its three twins
9c43  m0          lda $1c
9c45  m0          bit #$0040
9c48  m0          beq $9c4f
9c4a  m0          lda #imm               ; the group's first bit
9c4d  m0          sta $1c
9c4f  m0          lda $1c
9c51  m0          tsb $1cb0
9c54  m0          dec $1c83
9c57  m0          bne $9c76
9c59  m0          lda #imm
9c5c  m0          jsr $a3e9              ; screen_pause_menu
9c5f  m0          tyx
9c60  m0          stz $38,x              ; state := 0
9c62  m0          lda $06d6              ; option_setting
9c65  m0          eor #imm
9c68  m0          sta $06d6
9c6b  m0          sep #$20
9c6d  m1          sta $b06008            ; sram_option
9c71  m1          rep #$20
9c73  m0          jsr $9e09              ; screen_refresh_label
9c76  m0          rts

; One wheel entry one step down / up (byte +1 of the entry at X), X + 4.
.routine screen_step_wheel_entry_down 80:9c77 80:9c8a 13 m0=2 m1=11
.inmode m1 80:9c79 80:9c88
9c77  m0          sep #$20
9c79  m1          lda $01,x
9c7b  m1          dec a
9c7c  m1          cmp #imm               ; bottom of the range
9c7e  m1          bcs $9c82
9c80  m1          lda $1a                ; wrap value
9c82  m1          sta $01,x
9c84  m1          inx
9c85  m1          inx
9c86  m1          inx
9c87  m1          inx
9c88  m1          rep #$20
9c8a  m0          rts

.routine screen_step_wheel_entry_up 80:9c8b 80:9c9e 13 m0=2 m1=11
.inmode m1 80:9c8d 80:9c9c
9c8b  m0          sep #$20
9c8d  m1          lda $01,x
9c8f  m1          inc a
9c90  m1          cmp $1a
9c92  m1          bcc $9c96
9c94  m1          lda #imm               ; bottom of the range
9c96  m1          sta $01,x
9c98  m1          inx
9c99  m1          inx
9c9a  m1          inx
9c9b  m1          inx
9c9c  m1          rep #$20
9c9e  m0          rts

; The selector's list state: one pad step.
; choice: the list-row Left test and the used-file test each return through an
; RTS of their own right after the test (a branch over it), as the room to the
; pinned $9D8E and to the table at $9DA7 requires.
.routine screen_move_menu_cursor 80:9c9f 80:9da6 106 m0=106
.insn 80:9c9f 80:9cad 80:9cc8 80:9cda 80:9cfb 80:9d09 80:9d14 80:9d27 80:9d2a 80:9d33
.insn 80:9d6b 80:9d7f 80:9d8e
9c9f  m0          tyx
9ca0  m0          lda $1c3b              ; menu_list_base
9ca3  m0          bne $9cb0
9ca5  m0          lda $1c37
9ca8  m0          cmp #imm               ; B1
9cab  m0          bcs $9cb0
9cad  m0          jsr $9a43              ; screen_check_select_sequence
9cb0  m0          lda #imm
9cb3  m0          trb $1c35
9cb6  m0          lda $04da              ; active_pad_pressed
9cb9  m0          bit #$0800             ; Up
9cbc  m0          beq $9ce9
9cbe  m0          lda $1c37
9cc1  m0          beq $9ce4
9cc3  m0          cmp #imm               ; B2
9cc6  m0          bpl $9ce5
9cc8  m0          jsr $9db7              ; screen_set_row_plain
9ccb  m0          lda $1c37
9cce  m0          dec a
9ccf  m0          cmp #imm               ; B3
9cd2  m0          bcc $9cd7
9cd4  m0          lda #imm               ; B3'
9cd7  m0          sta $1c37
9cda  m0          jsr $9dd0              ; screen_set_row_cursor
9cdd  m0          lda #imm
9ce0  m0          jsl $b28012            ; snd_queue_effect
9ce4  m0          rts
9ce5  m0          sta $0038,y            ; state := the cursor
9ce8  m0          rts
9ce9  m0          bit #$0400             ; Down
9cec  m0          beq $9d37
9cee  m0          lda $1c37
9cf1  m0          cmp #imm               ; B4
9cf4  m0          bpl $9d18
9cf6  m0          cmp $1c39              ; menu_cursor_last
9cf9  m0          bcs $9d20
9cfb  m0          jsr $9db7
9cfe  m0          inc $1c37
9d01  m0          lda $1c37
9d04  m0          cmp #imm               ; B5
9d07  m0          beq $9d14
9d09  m0          jsr $9dd0
9d0c  m0          lda #imm
9d0f  m0          jsl $b28012
9d13  m0          rts
9d14  m0          jsr $9dee              ; screen_set_item_window
9d17  m0          rts
9d18  m0          clc
9d19  m0          adc #imm               ; B4'
9d1c  m0          sta $0038,y            ; choice: the Down hand-over stores through Y as Up's does (the room to $9D27 holds the absolute,Y form)
9d1f  m0          rts
9d20  m0          lda $1c3b              ; the last row
9d23  m0          beq $9d17
9d25  m0          stz $38,x              ; sub-list: state := 0
9d27  m0          lda #imm
9d2a  m0          jsr $9700              ; screen_return_to_main_list
9d2d  m0          lda #imm
9d30  m0          sta $1c37
9d33  m0          jsr $9dee
9d36  m0          rts
9d37  m0          bit #$b080             ; confirm
9d3a  m0          beq $9d53
9d3c  m0          lda $1c37
9d3f  m0          cmp #imm               ; B6
9d42  m0          bpl $9d53              ; A goes on holding the cursor
9d44  m0          clc
9d45  m0          adc $1c3b
9d48  m0          tax
9d49  m0          lda $9da7,x            ; menu_next_state_table
9d4c  m0          and #imm
9d4f  m0          sta $0038,y
9d52  m0          rts
9d53  m0          ldx $1c37              ; left and right
9d56  m0          cpx #imm               ; B7
9d59  m0          bcc $9d83
9d5b  m0          bit #$0100             ; Right
9d5e  m0          beq $9d6f
9d60  m0          cpx #imm               ; B8
9d63  m0          bcs $9d6e
9d65  m0          inc $1c37
9d68  m0          lda $1c37
9d6b  m0          jsr $9dee
9d6e  m0          rts
9d6f  m0          bit #$0200             ; Left
9d72  m0          beq $9d6e
9d74  m0          cpx #imm               ; B9
9d77  m0          bcc $9d6e
9d79  m0          dec $1c37
9d7c  m0          lda $1c37
9d7f  m0          jsr $9dee
9d82  m0          rts
9d83  m0          ldy $1c3b              ; choice: on a list row the list-base test loads Y so that A keeps the pad word
9d86  m0          bne $9d82
9d88  m0          bit #$0200
9d8b  m0          bne $9d8e
9d8d  m0          rts
9d8e  m0          jsr $9731              ; screen_point_save_file
9d91  m0          ldy #imm
9d94  m0          lda [$84],y
9d96  m0          bne $9d99
9d98  m0          rts
9d99  m0          lda #imm
9d9c  m0          tsb $1c35
9d9f  m0          lda #imm
9da2  m0          jsl $808501            ; kern_set_brightness
9da6  m0          rts

.data 80:9da7 80:9db6 menu_next_state_table

; Row looks: plain, cursor, marked, and the bottom-row item window.
.routine screen_set_row_plain 80:9db7 80:9dcf 11 m0=11
.insn 80:9db7
9db7  m0          inc a
9db8  m0          asl a
9db9  m0          tax
9dba  m0          lda #imm               ; plain value
9dbd  m0          cpx #imm               ; row limit
9dc0  m0          bcc $9dcb
9dc2  m0          stz $2126              ; WH0 and WH1
9dc5  m0          ldx #imm               ; the shared word
9dc8  m0          lda #imm               ; the bottom row's plain value
9dcb  m0          sta $7ea15a,x
9dcf  m0          rts

.routine screen_set_row_cursor 80:9dd0 80:9de2 9 m0=9
.insn 80:9dd0
9dd0  m0          inc a
9dd1  m0          asl a
9dd2  m0          tax
9dd3  m0          lda #imm               ; cursor value
9dd6  m0          cpx #imm
9dd9  m0          bcc $9dde
9ddb  m0          ldx #imm
9dde  m0          sta $7ea15a,x
9de2  m0          rts

.routine screen_set_row_marked 80:9de3 80:9ded 6 m0=6
.insn 80:9de3
9de3  m0          inc a
9de4  m0          asl a
9de5  m0          tax
9de6  m0          lda #imm               ; marked value
9de9  m0          sta $7ea15a,x
9ded  m0          rts

.routine screen_set_item_window 80:9dee 80:9e08 12 m0=8 m1=4
.inmode m1 80:9df8 80:9dff
.insn 80:9dee
9dee  m0          sec
9def  m0          sbc #imm               ; first item
9df2  m0          tax
9df3  m0          lda $c33e,x            ; item_window_edges
9df6  m0          sep #$20
9df8  m1          sta $2126              ; WH0
9dfb  m1          xba
9dfc  m1          sta $2127              ; WH1
9dff  m1          rep #$20
9e01  m0          lda #imm
9e04  m0          jsl $b28012
9e08  m0          rts

; The label object: refresh (text tables first), replace, spawn.
.routine screen_label_entries 80:9e09 80:9e3a 20 m0=20
.insn 80:9e09 80:9e0f 80:9e15 80:9e1a
9e09  m0          jsr $957a              ; screen_build_text_tables
9e0c  m0          ldy #imm               ; text index
9e0f  m0          lda #imm               ; pause frames
9e12  m0          jsr $a3e9              ; screen_pause_menu
9e15  m0          ldx $1d93              ; label_object_ptr
9e18  m0          inc $60,x              ; the old label's motion_range_x
9e1a  m0          phy
9e1b  m0          ldy #imm               ; template
9e1e  m0          jsl $bb8588            ; obj_spawn_multiblock
9e22  m0          ldx $76                ; slot_ptr
9e24  m0          lda #imm
9e27  m0          sta $5e,x              ; motion_anchor_y
9e29  m0          lda #imm
9e2c  m0          sta $16,x              ; pos_y
9e2e  m0          lda #imm
9e31  m0          sta $60,x              ; motion_range_x
9e33  m0          plx
9e34  m0          ldy #imm               ; destination
9e37  m0          jsr $9f29              ; screen_copy_label_text
9e3a  m0          rts

; HDMA channels 1 to 6 and the first table words.
.routine screen_setup_select_hdma 80:9e3b 80:9f28 81 m0=38 m1=43
.inmode m1 80:9e3d 80:9eb5
.insn 80:9e3b
9e3b  m0          sep #$20
9e3d  m1          ldx #imm
9e40  m1          stx $4310
9e43  m1          ldx #imm
9e46  m1          stx $4312
9e49  m1          lda #imm
9e4b  m1          sta $4314
9e4e  m1          sta $4317
9e51  m1          ldx #imm
9e54  m1          stx $4320
9e57  m1          ldx #imm
9e5a  m1          stx $4322
9e5d  m1          lda #imm
9e5f  m1          sta $4324
9e62  m1          sta $4327
9e65  m1          ldx #imm
9e68  m1          stx $4330
9e6b  m1          ldx #imm
9e6e  m1          stx $4332
9e71  m1          lda #imm
9e73  m1          sta $4334
9e76  m1          sta $4337
9e79  m1          ldx #imm
9e7c  m1          stx $4340
9e7f  m1          ldx #imm
9e82  m1          stx $4342
9e85  m1          lda #imm
9e87  m1          sta $4344
9e8a  m1          sta $4347
9e8d  m1          ldx #imm
9e90  m1          stx $4350
9e93  m1          ldx #imm
9e96  m1          stx $4352
9e99  m1          lda #imm
9e9b  m1          sta $4354
9e9e  m1          sta $4357
9ea1  m1          ldx #imm
9ea4  m1          stx $4360
9ea7  m1          ldx #imm
9eaa  m1          stx $4362
9ead  m1          lda #imm
9eaf  m1          sta $4364
9eb2  m1          sta $4367
9eb5  m1          rep #$20
9eb7  m0          lda #imm
9eba  m0          sta $7ea15a
9ebe  m0          lda #imm               ; rows 0 to 2
9ec1  m0          sta $7ea15c
9ec5  m0          sta $7ea15e
9ec9  m0          sta $7ea160
9ecd  m0          lda #imm
9ed0  m0          sta $7ea162
9ed4  m0          lda #imm
9ed7  m0          sta $7ea164
9edb  m0          lda #imm
9ede  m0          sta $7ea166
9ee2  m0          lda #imm
9ee5  m0          sta $7ea168
9ee9  m0          lda #imm
9eec  m0          sta $7ea17a
9ef0  m0          lda #imm
9ef3  m0          sta $7ea17c
9ef7  m0          lda #imm
9efa  m0          sta $7ea17e
9efe  m0          lda #imm
9f01  m0          sta $7ea180
9f05  m0          lda #imm
9f08  m0          sta $7ea182
9f0c  m0          ldx #imm               ; destination offset
9f0f  m0          ldy #imm               ; source offset
9f12  m0          lda $c290,y            ; select_hdma_init_table
9f15  m0          sta $7ea18a,x
9f19  m0          inx
9f1a  m0          inx
9f1b  m0          iny
9f1c  m0          iny
9f1d  m0          cpy #imm
9f20  m0          bmi $9f12
9f22  m0          lda #imm
9f25  m0          sta $04e4              ; dma_enable_mirror
9f28  m0          rts

; One zero-ended text inside bank $7E.
; choice: the destination is parked through A (TYA, STA) and the text table is
; read with a long operand; the routine's room to $9F4A asks for two bytes more
; than the shortest forms.
.routine screen_copy_label_text 80:9f29 80:9f49 17 m0=17
.insn 80:9f29
9f29  m0          tya
9f2a  m0          sta $1a
9f2c  m0          pea $807e
9f2f  m0          plb                    ; DB = $7E, the $80 stays on the stack
9f30  m0          lda $7ea7ba,x
9f34  m0          clc
9f35  m0          adc #imm
9f38  m0          tay
9f39  m0          ldx $1a
9f3b  m0          inx
9f3c  m0          iny
9f3d  m0          lda $0000,y
9f40  m0          and #imm
9f43  m0          sta $0000,x
9f46  m0          bne $9f3b
9f48  m0          plb                    ; DB = $80
9f49  m0          rts

.routine screen_build_slot_panels 80:9f4a 80:9f91 25 m0=25
.insn 80:9f4a 80:9f50 80:9f67 80:9f7e
9f4a  m0          jsr $9fed              ; screen_set_tilemap_pointer
9f4d  m0          stz $1c37
9f50  m0          jsr $9731              ; screen_point_save_file
9f53  m0          jsr $a1aa              ; screen_draw_slot_panel
9f56  m0          ldy #imm               ; template of the first panel
9f59  m0          jsl $bb85b5            ; obj_spawn_noblock_reset
9f5d  m0          ldx $76
9f5f  m0          lda $1c37
9f62  m0          sta $5c,x              ; motion_anchor_x := the file number
9f64  m0          inc $1c37
9f67  m0          jsr $9731
9f6a  m0          jsr $a1aa
9f6d  m0          ldy #imm
9f70  m0          jsl $bb85b5
9f74  m0          ldx $76
9f76  m0          lda $1c37
9f79  m0          sta $5c,x
9f7b  m0          inc $1c37
9f7e  m0          jsr $9731
9f81  m0          jsr $a1aa
9f84  m0          ldy #imm
9f87  m0          jsl $bb85b5
9f8b  m0          ldx $76
9f8d  m0          lda $1c37
9f90  m0          sta $5c,x

.routine screen_draw_option_labels 80:9f92 80:9fa2 7 m0=7
.insn 80:9f92
9f92  m0          lda #imm
9f95  m0          sta $38
9f97  m0          jsr $9fa3
9f9a  m0          lda #imm
9f9d  m0          sta $38
9f9f  m0          jsr $9fbf
9fa2  m0          rts

.routine screen_draw_label_group_a 80:9fa3 80:9fbe 10 m0=10
.insn 80:9fa3
9fa3  m0          ldx #imm               ; text address
9fa6  m0          ldy #imm               ; tilemap offset
9fa9  m0          jsr $a439              ; screen_draw_string_zero_end
9fac  m0          ldx #imm
9faf  m0          ldy #imm
9fb2  m0          jsr $a439
9fb5  m0          ldx #imm
9fb8  m0          ldy #imm
9fbb  m0          jsr $a439
9fbe  m0          rts

.routine screen_draw_label_group_b 80:9fbf 80:9fda 10 m0=10
.insn 80:9fbf
9fbf  m0          ldx #imm
9fc2  m0          ldy #imm
9fc5  m0          jsr $a439
9fc8  m0          ldx #imm
9fcb  m0          ldy #imm
9fce  m0          jsr $a439
9fd1  m0          ldx #imm
9fd4  m0          ldy #imm
9fd7  m0          jsr $a439
9fda  m0          rts

.routine screen_set_tilemap_pointer 80:9fed 80:9ff7 5 m0=5
.insn 80:9fed
9fed  m0          lda #imm
9ff0  m0          sta $44
9ff2  m0          lda #imm
9ff5  m0          sta $42
9ff7  m0          rts

; screen_draw_overlay_blocks: the head; its loop is on the next page.
.routine screen_draw_overlay_blocks_head 80:9ff8 80:9fff 3 m0=3
.insn 80:9ff8
9ff8  m0          lda $1cb0              ; menu_overlay_mask
9ffb  m0          sta $1e
9ffd  m0          lda #imm               ; N, the highest block number
