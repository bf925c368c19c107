; Bank $80, page $A800: the rest of the menu marker's state routine, the
; play-mode panel object (handler, set-up and turn states, motion step,
; confirmation and Left/Right, rotations, looks, the chosen panel's states and
; its HDMA table steps), and the name-entry object's handler and four states.
; All routines run with 16-bit A, X and Y, except the stretches named below.
.page 80:a800
.total 403
.modes m0=387 m1=16

; screen_draw_marker_object from its pos_y store.
.routine screen_draw_marker_object_tail 80:a801 80:a84b 36 m0=27 m1=9
.inmode m1 80:a82e 80:a83b
.insn 80:a801 80:a82e 80:a83b
a801  m0          sta $0016,y            ; pos_y (X ran out in the loop)
a804  m0          ldx $1cb2              ; chosen_panel_ptr
a807  m0          beq $a81a
a809  m0          lda $6a,x              ; the row the panel stands for
a80b  m0          cmp $005c,y
a80e  m0          bne $a81a
a810  m0          lda $12,x              ; snap onto the panel
a812  m0          sta $0012,y
a815  m0          lda $16,x
a817  m0          sta $0016,y
a81a  m0          lda $005c,y            ; tile word
a81d  m0          clc
a81e  m0          adc #imm
a821  m0          ora $1c81              ; sprite_text_attr
a824  m0          ora #imm
a827  m0          sta $1a
a829  m0          lda $0012,y            ; choice: the pos_x word read whole before the 8-bit stretch (its high byte waits in B)
a82c  m0          sep #$20
a82e  m1          ldx $82                ; oam_fill_ptr
a830  m1          sec
a831  m1          sbc #imm               ; X byte
a833  m1          xba
a834  m1          ora $0016,y            ; pos_x high byte OR pos_y low byte
a837  m1          sec
a838  m1          sbc #imm               ; Y byte
a83a  m1          xba
a83b  m1          rep #$20
a83d  m0          sta $00,x              ; word +0: X byte, Y byte
a83f  m0          lda $1a
a841  m0          sta $02,x              ; word +2: the tile word
a843  m0          inx                    ; choice: X += 4 by four INX (the room to the JML holds no add)
a844  m0          inx
a845  m0          inx
a846  m0          inx
a847  m0          stx $82                ; oam_fill_ptr
a849  m0          jml [$04f5]

; The play-mode panel object.
.routine screen_run_panel_object 80:a84c 80:a84e 1 m0=1
.insn 80:a84c
a84c  m0          jmp ($a84f,x)          ; panel_state_table

.data 80:a84f 80:a85e panel_state_table

; The chosen panel's signal state: cancel and go.
.routine screen_panel_signal_state 80:a85f 80:a8a4 24 m0=24
.insn 80:a85f 80:a881
a85f  m0          jsr $ab28              ; screen_panel_next_state_frame
a862  m0          lda $006a,y            ; choice: work_6a read through Y (the room to the pinned $A881 asks for the absolute form)
a865  m0          cmp $1c37
a868  m0          bne $a8a2
a86a  m0          lda #imm               ; cancel mask
a86d  m0          trb $1c35
a870  m0          beq $a876
a872  m0          jsl $bb8591            ; obj_delete
a876  m0          lda #imm               ; go mask
a879  m0          trb $1c35
a87c  m0          beq $a8a2
a87e  m0          lda $1c37
a881  m0          jsr $9db7              ; screen_set_row_plain
a884  m0          lda #imm
a887  m0          sta $0062,y            ; motion_speed_x: the countdown
a88a  m0          sty $1cb2              ; chosen_panel_ptr
a88d  m0          lda #imm
a890  m0          sta $0038,y            ; state
a893  m0          stz $00                ; frame_tick
a895  m0          lda #imm
a898  m0          tsb $1c35
a89b  m0          lda #imm
a89e  m0          jsl $b28012            ; snd_queue_effect
a8a2  m0          jml [$04f5]

; Set-up state.
.routine screen_panel_setup_state 80:a8a5 80:a8d9 23 m0=23
.insn 80:a8a5 80:a8c1
a8a5  m0          tyx
a8a6  m0          lda #imm
a8a9  m0          sta $2a,x              ; vel_x
a8ab  m0          sta $30,x              ; target_vel_x
a8ad  m0          lda #imm
a8b0  m0          sta $5e,x              ; the three station words
a8b2  m0          lda #imm
a8b5  m0          sta $4c,x
a8b7  m0          lda #imm
a8ba  m0          sta $4e,x
a8bc  m0          sta $0e,x              ; draw_order
a8be  m0          lda #imm
a8c1  m0          jsr $a3e9              ; screen_pause_menu
a8c4  m0          jsr $ab28
a8c7  m0          inc $38,x              ; the state advances by two
a8c9  m0          ldy $6a,x              ; n rotations
a8cb  m0          beq $a914
a8cd  m0          jsr $a9a9              ; screen_rotate_stations_left
a8d0  m0          dey
a8d1  m0          sty $0e,x
a8d3  m0          bne $a8cd
a8d5  m0          jsr $a9cb              ; screen_panel_look_plain
a8d8  m0          bra $a914

; Turn state.
.routine screen_panel_turn_state 80:a8da 80:a913 25 m0=25
.insn 80:a8da 80:a8ed
a8da  m0          tyx
a8db  m0          lda $6a,x
a8dd  m0          cmp $1c8f              ; play_mode_cursor
a8e0  m0          bne $a8e7
a8e2  m0          jsr $a9ec              ; screen_panel_look_lit
a8e5  m0          bra $a8ea
a8e7  m0          jsr $a9cb
a8ea  m0          lda #imm
a8ed  m0          jsr $a3e9
a8f0  m0          lda $12,x              ; pos_x
a8f2  m0          sta $0e,x
a8f4  m0          cmp $1c91              ; the turn position
a8f7  m0          bne $a90b
a8f9  m0          lda $2a,x
a8fb  m0          bpl $a8ff
a8fd  m0          stz $0e,x
a8ff  m0          eor #imm
a902  m0          inc a
a903  m0          cmp #imm
a906  m0          rol a
a907  m0          sta $2a,x
a909  m0          sta $30,x
a90b  m0          inc $38,x
a90d  m0          lda #imm
a910  m0          jsl $b28012

; Motion step, confirmation, Left and Right.
; choice: where the range is known only up to the start of its last
; instruction ($A9A6), LAST is that instruction's last byte.
.routine screen_panel_motion_step 80:a914 80:a9a8 56 m0=56
.insn 80:a914 80:a958 80:a95b 80:a95c 80:a95e 80:a9a6
a914  m0          lda #imm               ; motion type
a917  m0          jsl $b9e003            ; motion_run_type
a91b  m0          bcc $a962
a91d  m0          inc $38,x
a91f  m0          tyx
a920  m0          lda #imm               ; confirmation bit
a923  m0          bit $1c35
a926  m0          beq $a965
a928  m0          lda $1c8f
a92b  m0          cmp $006a,x            ; choice: the absolute form (the room to the pinned $A958 asks for it)
a92e  m0          bne $a9a2
a930  m0          sta $04c4              ; pad_assign_mode
a933  m0          lda #imm
a936  m0          sta $38,x
a938  m0          lda $1c37
a93b  m0          sta $6a,x              ; work_6a := menu_cursor_index
a93d  m0          lda $1c8f
a940  m0          cmp #imm
a943  m0          bne $a94a
a945  m0          jsr $a257              ; screen_set_slot_hdma_same
a948  m0          bra $a94d
a94a  m0          jsr $a26d              ; screen_set_slot_hdma_pair
a94d  m0          ldy #imm               ; label for mode 0
a950  m0          lda $1c8f
a953  m0          beq $a958
a955  m0          ldy #imm               ; label for the other modes
a958  m0          jsr $9e0f              ; screen_replace_label
a95b  m0          lda #$0666             ; sound effect; its operand bytes are the entry $A95C
a95c  m0          ror $06                ; entry inside the LDA's operand bytes
a95e  m0          jsl $b28012
a962  m0          jml [$04f5]
a965  m0          lda $04ce              ; pad_pressed (pad 1)
a968  m0          bit #$0200             ; Left
a96b  m0          beq $a985
a96d  m0          jsr $a9a9
a970  m0          lda #imm
a973  m0          sta $38,x
a975  m0          lda #imm
a978  m0          sta $2a,x
a97a  m0          sta $30,x
a97c  m0          lda #imm
a97f  m0          sta $1c91              ; the turn position
a982  m0          jml [$04f5]
a985  m0          bit #$0100             ; Right
a988  m0          beq $a99f
a98a  m0          jsr $a9ba              ; screen_rotate_stations_right
a98d  m0          lda #imm
a990  m0          sta $38,x
a992  m0          lda #imm
a995  m0          sta $2a,x
a997  m0          sta $30,x
a999  m0          lda #imm
a99c  m0          sta $1c91
a99f  m0          jml [$04f5]
a9a2  m0          jsl $bb8591            ; not the chosen mode: obj_delete
a9a6  m0          jml [$04f5]

.routine screen_rotate_stations_left 80:a9a9 80:a9b9 9 m0=9
.insn 80:a9a9
a9a9  m0          lda $5e,x
a9ab  m0          sta $1a
a9ad  m0          lda $4c,x
a9af  m0          sta $5e,x
a9b1  m0          lda $4e,x
a9b3  m0          sta $4c,x
a9b5  m0          lda $1a
a9b7  m0          sta $4e,x
a9b9  m0          rts

.routine screen_rotate_stations_right 80:a9ba 80:a9ca 9 m0=9
.insn 80:a9ba
a9ba  m0          lda $4e,x
a9bc  m0          sta $1a
a9be  m0          lda $4c,x
a9c0  m0          sta $4e,x
a9c2  m0          lda $5e,x
a9c4  m0          sta $4c,x
a9c6  m0          lda $1a
a9c8  m0          sta $5e,x
a9ca  m0          rts

.routine screen_panel_look_plain 80:a9cb 80:a9eb 14 m0=14
.insn 80:a9cb
a9cb  m0          lda $1cac              ; panel_plain_attr_bits
a9ce  m0          eor $1e,x
a9d0  m0          and #imm
a9d3  m0          eor $1e,x
a9d5  m0          sta $1e,x              ; attr
a9d7  m0          lda $1ca8              ; panel_plain_attr2_bits
a9da  m0          and #imm
a9dd  m0          ora #imm
a9e0  m0          sta $1a
a9e2  m0          eor $26,x
a9e4  m0          and #imm
a9e7  m0          eor $1a
a9e9  m0          sta $26,x              ; attr2
a9eb  m0          rts

.routine screen_panel_look_lit 80:a9ec 80:aa0c 14 m0=14
.insn 80:a9ec
a9ec  m0          lda $1caa              ; panel_lit_attr_bits
a9ef  m0          eor $1e,x
a9f1  m0          and #imm
a9f4  m0          eor $1e,x
a9f6  m0          sta $1e,x
a9f8  m0          lda $1ca6              ; panel_lit_attr2_bits
a9fb  m0          and #imm
a9fe  m0          ora #imm
aa01  m0          sta $1a
aa03  m0          eor $26,x
aa05  m0          and #imm
aa08  m0          eor $1a
aa0a  m0          sta $26,x
aa0c  m0          rts

; Rise state.
.routine screen_panel_rise_state 80:aa0d 80:aa65 38 m0=31 m1=7
.inmode m1 80:aa42 80:aa54
.insn 80:aa0d
aa0d  m0          tyx
aa0e  m0          dec $62,x              ; countdown
aa10  m0          beq $aa3a
aa12  m0          dec $16,x              ; one pixel up
aa14  m0          lda #imm               ; step-skip mask
aa17  m0          trb $1c35
aa1a  m0          bne $aa1f
aa1c  m0          jsr $aa89              ; screen_panel_hdma_step_up
aa1f  m0          lda $00                ; frame_tick
aa21  m0          bit #$0003             ; choice: the fixed frame_tick mask is tested by BIT #
aa24  m0          bne $aa29
aa26  m0          jsr $ab05              ; screen_panel_hdma_step_side
aa29  m0          lda $00
aa2b  m0          and #imm
aa2e  m0          cmp #imm
aa31  m0          bne $aa37
aa33  m0          ldx $70                ; current_object_ptr
aa35  m0          inc $12,x              ; one pixel right
aa37  m0          jml [$04f5]
aa3a  m0          lda $1c37              ; the countdown ran out
aa3d  m0          asl a
aa3e  m0          asl a
aa3f  m0          tax
aa40  m0          sep #$20
aa42  m1          lda $7ea1f4,x          ; swap two table bytes
aa46  m1          xba
aa47  m1          lda $7ea1f6,x
aa4b  m1          sta $7ea1f4,x
aa4f  m1          xba
aa50  m1          sta $7ea1f6,x
aa54  m1          rep #$20
aa56  m0          tyx
aa57  m0          lda #imm
aa5a  m0          sta $62,x
aa5c  m0          inc $38,x
aa5e  m0          lda #imm
aa61  m0          tsb $1c35
aa64  m0          bra $aa1c              ; choice: the end of the countdown joins the up step by a branch (the room to $AA66 allows no call of its own)

; Fall state.
.routine screen_panel_fall_state 80:aa66 80:aa88 14 m0=14
.insn 80:aa66
aa66  m0          tyx
aa67  m0          dec $62,x
aa69  m0          beq $aa7b
aa6b  m0          inc $16,x              ; one pixel down
aa6d  m0          lda #imm
aa70  m0          trb $1c35
aa73  m0          bne $aa78
aa75  m0          jsr $aac7              ; screen_panel_hdma_step_down
aa78  m0          jml [$04f5]
aa7b  m0          lda #imm
aa7e  m0          sta $38,x
aa80  m0          lda #imm
aa83  m0          jsl $808501            ; kern_set_brightness
aa87  m0          bra $aa75              ; choice: the end of the countdown joins the down step by a branch, as the rise's does

; The slot's HDMA table words, one step up, down and to the side.
.routine screen_panel_hdma_step_up 80:aa89 80:aac6 23 m0=23
.insn 80:aa89
aa89  m0          ldy $6a,x              ; slot index
aa8b  m0          lda $c343,y            ; slot_hdma_offsets_a
aa8e  m0          and #imm
aa91  m0          tax
aa92  m0          lda $7ea18c,x
aa96  m0          inc a
aa97  m0          sta $7ea18c,x
aa9b  m0          lda $c346,y            ; slot_hdma_offsets_b
aa9e  m0          and #imm
aaa1  m0          tax
aaa2  m0          lda $7ea1b0,x
aaa6  m0          inc a
aaa7  m0          sta $7ea1b0,x
aaab  m0          lda $7ea1b5,x
aaaf  m0          inc a
aab0  m0          sta $7ea1b5,x
aab4  m0          lda $7ea1ad,x
aab8  m0          dec a
aab9  m0          sta $7ea1ad,x
aabd  m0          lda $7ea1b2,x
aac1  m0          inc a
aac2  m0          sta $7ea1b2,x
aac6  m0          rts

.routine screen_panel_hdma_step_down 80:aac7 80:ab04 23 m0=23
.insn 80:aac7
aac7  m0          ldy $6a,x
aac9  m0          lda $c343,y
aacc  m0          and #imm
aacf  m0          tax
aad0  m0          lda $7ea18c,x
aad4  m0          dec a
aad5  m0          sta $7ea18c,x
aad9  m0          lda $c346,y
aadc  m0          and #imm
aadf  m0          tax
aae0  m0          lda $7ea1b0,x
aae4  m0          dec a
aae5  m0          sta $7ea1b0,x
aae9  m0          lda $7ea1b5,x
aaed  m0          dec a
aaee  m0          sta $7ea1b5,x
aaf2  m0          lda $7ea1ad,x
aaf6  m0          inc a
aaf7  m0          sta $7ea1ad,x
aafb  m0          lda $7ea1b2,x
aaff  m0          dec a
ab00  m0          sta $7ea1b2,x
ab04  m0          rts

.routine screen_panel_hdma_step_side 80:ab05 80:ab27 13 m0=13
.insn 80:ab05
ab05  m0          lda $7ea1ae,x
ab09  m0          dec a
ab0a  m0          sta $7ea1ae,x
ab0e  m0          lda $7ea1b3,x
ab12  m0          dec a
ab13  m0          sta $7ea1b3,x
ab17  m0          lda $c343,y
ab1a  m0          and #imm
ab1d  m0          tax
ab1e  m0          lda $7ea18a,x
ab22  m0          dec a
ab23  m0          sta $7ea18a,x
ab27  m0          rts

.routine screen_panel_next_state_frame 80:ab28 80:ab37 11 m0=11
.insn 80:ab28
ab28  m0          tyx
ab29  m0          inc $38,x
ab2b  m0          lda $5c,x              ; 5 x motion_anchor_x
ab2d  m0          asl a
ab2e  m0          asl a
ab2f  m0          clc
ab30  m0          adc $5c,x
ab32  m0          clc
ab33  m0          adc $24,x
ab35  m0          sta $24,x              ; frame
ab37  m0          rts

; The name-entry object.
.routine screen_run_name_entry_object 80:ab38 80:ab45 5 m0=5
.insn 80:ab38
ab38  m0          lda #imm               ; pause mask
ab3b  m0          bit $1c35
ab3e  m0          bne $ab43
ab40  m0          jsr ($ab46,x)          ; name_entry_state_table
ab43  m0          jml [$04f5]

.data 80:ab46 80:ab4f name_entry_state_table

.routine screen_name_entry_setup_state 80:ab50 80:ab81 19 m0=19
.insn 80:ab50 80:ab72
ab50  m0          tyx
ab51  m0          inc $38,x
ab53  m0          stz $04da              ; active_pad_pressed
ab56  m0          jsr $a35a              ; screen_set_panel_base
ab59  m0          lda $04c4
ab5c  m0          bne $ab61
ab5e  m0          jsr $a369              ; screen_panel_next_row
ab61  m0          lda #imm               ; value count
ab64  m0          ldx $06d6              ; choice: option_setting compared through X so that A keeps the count
ab67  m0          cpx #imm
ab6a  m0          bne $ab6f
ab6c  m0          lda #imm
ab6f  m0          sta $1c9e              ; name_entry_value_count
ab72  m0          jsr $ac66              ; screen_reset_name_values
ab75  m0          stz $1c91
ab78  m0          stz $1c93
ab7b  m0          lda #imm
ab7e  m0          sta $1c3b
ab81  m0          rts

.routine screen_name_entry_first_state 80:ab82 80:ab97 8 m0=8
.insn 80:ab82 80:ab85 80:ab88 80:ab8b 80:ab8e 80:ab94
ab82  m0          lda #imm               ; buttons that repeat
ab85  m0          sta $1d83              ; pad_repeat_buttons
ab88  m0          jsr $b28e              ; kern_pad_auto_repeat
ab8b  m0          jsr $ac76              ; screen_build_name_codes
ab8e  m0          jsr $ac9c              ; screen_blink_name_cursor
ab91  m0          jsr $a2af              ; screen_draw_panel_label
ab94  m0          jsr $acbe              ; screen_edit_name
ab97  m0          rts

.routine screen_name_entry_store_state 80:ab98 80:abfd 37 m0=37
.insn 80:ab98 80:abde 80:abfa
ab98  m0          jsl $808411            ; kern_init_game_state
ab9c  m0          lda #imm
ab9f  m0          bit $1c35
aba2  m0          bne $abc9
aba4  m0          lda $1ca0              ; cells 0 and 1
aba7  m0          cmp #imm
abaa  m0          bne $abbe
abac  m0          lda #imm               ; the default name
abaf  m0          sta $1c97
abb2  m0          lda #imm
abb5  m0          sta $1c99
abb8  m0          lda #imm
abbb  m0          sta $1c9b
abbe  m0          ldx #imm               ; store offset of the first name
abc1  m0          jsr $adb2              ; screen_store_name
abc4  m0          lda $04c4
abc7  m0          bne $abd4
abc9  m0          lda #imm               ; leave
abcc  m0          tsb $1c35
abcf  m0          jsl $bb8591            ; obj_delete
abd3  m0          rts
abd4  m0          lda #imm               ; the second name
abd7  m0          jsl $b28012
abdb  m0          tyx
abdc  m0          inc $38,x
abde  m0          jsr $ac66
abe1  m0          stz $1c91
abe4  m0          lda #imm
abe7  m0          tsb $1c35
abea  m0          jsr $a366              ; screen_panel_skip_two_rows
abed  m0          lda #imm
abf0  m0          sta $04c6              ; active_player
abf3  m0          inc a
abf4  m0          sta $05b3              ; lead_pad_number
abf7  m0          ldy #imm
abfa  m0          jsr $9e0f              ; screen_replace_label
abfd  m0          rts

; The second-name state: its first instruction; it goes on at $AC01.
.insn 80:abfe
abfe  m0          lda #imm
