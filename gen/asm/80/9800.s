; Bank $80, page $9800: the end of the copy state, the selector states for save
; slots and new files (sub-list B, mark, take, play-mode choice, the two waiting
; states, the active player), the special names and the hidden button sequence,
; and three of the option wheel states.
; All routines run with 16-bit A, X and Y; the battery-RAM stores use 8-bit A.
; Object record fields are reached as direct page + X (state +38, pos_x +12,
; pos_y +16, attr +1E, attr2 +26, motion_anchor_x +5C, work_6a +6A).
.page 80:9800
.total 364
.modes m0=360 m1=4

; screen_copy_to_slot: its return and the refusal.
.routine screen_copy_to_slot_tail 80:9800 80:9803 2 m0=2
.insn 80:9800 80:9801
9800  m0          rts
9801  m0          jmp $a3d8              ; screen_refuse_and_pause

.routine screen_open_sub_list_b 80:9804 80:983a 20 m0=20
.insn 80:9804
9804  m0          lda #imm
9807  m0          sta $1c3b              ; menu_list_base
980a  m0          stz $1c37              ; menu_cursor_index
980d  m0          lda #imm
9810  m0          sta $1c39              ; menu_cursor_last
9813  m0          lda #imm
9816  m0          sta $1c3d              ; menu_blink_timer
9819  m0          tyx
981a  m0          stz $38,x              ; state := 0
981c  m0          lda $1cb0
981f  m0          eor #imm
9822  m0          sta $1cb0              ; menu_overlay_mask
9825  m0          lda #imm
9828  m0          sta $38                ; text attribute
982a  m0          jsr $9fbf              ; screen_draw_label_group_b
982d  m0          lda #imm
9830  m0          jsl $b28012            ; snd_queue_effect
9834  m0          ldy #imm
9837  m0          jsr $9e0f              ; screen_replace_label
983a  m0          rts

.routine screen_mark_chosen_slot 80:983b 80:9856 11 m0=11
.insn 80:983b 80:9843 80:9849
983b  m0          tyx
983c  m0          stz $38,x
983e  m0          jsr $a3c3              ; screen_mark_slot_record
9841  m0          bcc $9856              ; refused
9843  m0          jsr $96fd              ; screen_return_to_main_list
9846  m0          jsr $9dd0              ; screen_set_row_cursor
9849  m0          jsr $9731              ; screen_point_save_file
984c  m0          jsr $a1aa              ; screen_draw_slot_panel
984f  m0          lda #imm
9852  m0          jsl $b28018            ; snd_send_effect
9856  m0          rts

; Take the slot under the cursor; an empty one starts a new file and its
; play-mode choice (the body from $98F2).
.routine screen_take_chosen_slot 80:9857 80:9946 91 m0=91
.insn 80:9857 80:985a 80:985e 80:98f2
9857  m0          lda $1c37
985a  m0          sta $04c8              ; save_file_index
985d  m0          tyx
985e  m0          jsr $9731
9861  m0          ldy #imm               ; record word
9864  m0          lda [$84],y
9866  m0          beq $9875
9868  m0          lda #imm               ; used slot
986b  m0          tsb $1c35
986e  m0          lda $1c37
9871  m0          jsr $9db7              ; screen_set_row_plain
9874  m0          rts
9875  m0          lda #imm               ; empty slot: a new file
9878  m0          jsl $b28012
987c  m0          inc $38,x              ; state + 1
987e  m0          ldy #imm
9881  m0          jsr $9e0f
9884  m0          lda #imm
9887  m0          tsb $1c35
988a  m0          bne $98f2              ; set up before: only the choice
988c  m0          ldy #imm
988f  m0          jsl $bb85b8            ; obj_spawn_noblock
9893  m0          stz $1c3b
9896  m0          lda #imm
9899  m0          jsl $bb859a            ; obj_palette_acquire
989d  m0          sta $1ca8              ; panel_plain_attr2_bits
98a0  m0          lda #imm
98a3  m0          jsl $bb859a
98a7  m0          sta $1cac              ; panel_plain_attr_bits
98aa  m0          lda #imm
98ad  m0          sta $1c3d
98b0  m0          lda #imm               ; n: n + 1 panels
98b3  m0          sta $1c83              ; wheel_step_count
98b6  m0          ldy #imm               ; panel kind
98b9  m0          jsl $bb8585            ; obj_spawn
98bd  m0          ldx $76                ; slot_ptr
98bf  m0          lda $1e,x              ; attr
98c1  m0          and #imm
98c4  m0          sta $1caa              ; panel_lit_attr_bits
98c7  m0          lda $26,x              ; attr2
98c9  m0          and #imm
98cc  m0          sta $1ca6              ; panel_lit_attr2_bits
98cf  m0          lda $1c37
98d2  m0          asl a
98d3  m0          tay
98d4  m0          lda $c322,y            ; menu_row_y_table
98d7  m0          sta $16,x              ; pos_y
98d9  m0          lda $1c83
98dc  m0          sta $5c,x              ; motion_anchor_x
98de  m0          sta $6a,x              ; work_6a: the panel's index
98e0  m0          lda #imm
98e3  m0          sta $12,x              ; pos_x
98e5  m0          lda #imm
98e8  m0          sta $38,x              ; state
98ea  m0          dec $1c83
98ed  m0          bpl $98b6
98ef  m0          jsr $a2de              ; screen_draw_option_rows
98f2  m0          lda $1c35              ; the play-mode choice
98f5  m0          and #imm
98f8  m0          bne $9911
98fa  m0          lda $04ce              ; pad_pressed (pad 1)
98fd  m0          bit #$0200             ; Left
9900  m0          beq $9912
9902  m0          lda $1c8f              ; play_mode_cursor
9905  m0          dec a
9906  m0          bpl $990b
9908  m0          lda #imm               ; the last mode
990b  m0          sta $1c8f
990e  m0          sta $1c3b
9911  m0          rts
9912  m0          bit #$0100             ; Right
9915  m0          beq $992a
9917  m0          lda $1c8f
991a  m0          inc a
991b  m0          cmp #imm               ; number of modes
991e  m0          bcc $9923
9920  m0          lda #imm               ; the first mode
9923  m0          sta $1c8f
9926  m0          sta $1c3b
9929  m0          rts
992a  m0          bit #$9080             ; B, Start or A
992d  m0          beq $9946
992f  m0          ldx $70                ; current_object_ptr
9931  m0          inc $38,x
9933  m0          lda #imm               ; confirmation bit
9936  m0          tsb $1c35
9939  m0          ldy #imm
993c  m0          jsl $bb85b5            ; obj_spawn_noblock_reset
9940  m0          lda $1c8f
9943  m0          sta $04c4              ; pad_assign_mode
9946  m0          rts

.routine screen_wait_flag_next_state 80:9947 80:9952 6 m0=6
9947  m0          lda #imm
994a  m0          trb $1c35
994d  m0          beq $9952
994f  m0          tyx
9950  m0          inc $38,x
9952  m0          rts

.routine screen_wait_flag_show_name 80:9953 80:996d 11 m0=11
9953  m0          lda #imm
9956  m0          trb $1c35
9959  m0          beq $996d
995b  m0          tyx
995c  m0          inc $38,x
995e  m0          lda $1c9b              ; the end of name_buffer
9961  m0          and #imm
9964  m0          ora #imm
9967  m0          sta $1c9b
996a  m0          jsr $a2a5              ; screen_draw_name_buffer
996d  m0          rts

; A special name: act on the matching entry's result, then back to the main list.
.routine screen_apply_name_code 80:996e 80:99b2 27 m0=27
.insn 80:9971 80:9982 80:9985 80:998b 80:99a3
996e  m0          tyx
996f  m0          stz $38,x
9971  m0          jsr $99c5              ; screen_match_name_code
9974  m0          bcc $9985
9976  m0          beq $99a8              ; result 0
9978  m0          cmp #imm               ; R1
997b  m0          beq $99a3
997d  m0          cmp #imm               ; R2
9980  m0          beq $999b
9982  m0          jsr $99b3              ; screen_set_game_flags
9985  m0          jsr $96fd              ; screen_return_to_main_list
9988  m0          jsr $9dd0              ; screen_set_row_cursor
998b  m0          jsr $9731              ; screen_point_save_file
998e  m0          jsr $a188              ; screen_draw_empty_panel
9991  m0          jsr $a1aa              ; screen_draw_slot_panel
9994  m0          lda #imm
9997  m0          trb $1c35
999a  m0          rts
999b  m0          lda #imm               ; R2: clear game_flags bits
999e  m0          trb $053b
99a1  m0          bra $9985
99a3  m0          jsr $bbf5              ; R1: sram_format
99a6  m0          bra $9985
99a8  m0          jsl $b8807e            ; result 0: player_flag_event
99ac  m0          lda #imm
99af  m0          tsb $1c35
99b2  m0          rts

; Set flag bits in game_flags, their group cleared first when A holds one of it.
.routine screen_set_game_flags 80:99b3 80:99c4 8 m0=8
.insn 80:99b3
99b3  m0          sta $1a
99b5  m0          lda #imm               ; group mask
99b8  m0          bit $1a                ; choice: the group test is a BIT of the mask against the saved bits (the room to $99C5 allows no more)
99ba  m0          beq $99bf
99bc  m0          trb $053b
99bf  m0          lda $1a
99c1  m0          tsb $053b
99c4  m0          rts

; Search special_name_table for the entered name.
.routine screen_match_name_code 80:99c5 80:9a01 28 m0=28
99c5  m0          ldx #imm               ; X0
99c8  m0          ldy #imm               ; Y0
99cb  m0          stz $1a
99cd  m0          stz $1c
99cf  m0          lda $1c97,x            ; name_buffer
99d2  m0          cmp $9a02,y            ; special_name_table
99d5  m0          bne $99ea
99d7  m0          iny
99d8  m0          inx
99d9  m0          cpx #imm               ; XE
99dc  m0          bcc $99cf
99de  m0          lda #imm
99e1  m0          jsl $b28012            ; snd_queue_effect
99e5  m0          lda $9a03,y            ; result word
99e8  m0          sec
99e9  m0          rts
99ea  m0          lda $1a                ; next entry
99ec  m0          clc
99ed  m0          adc #imm               ; stride
99f0  m0          sta $1a
99f2  m0          tay
99f3  m0          inc $1c
99f5  m0          ldx #imm
99f8  m0          lda $9a02,y
99fb  m0          bne $99cf
99fd  m0          jsr $a3d8              ; screen_refuse_and_pause
9a00  m0          clc
9a01  m0          rts

.data 80:9a02 80:9a42 special_name_table

; The hidden button sequence on pad 1.
.routine screen_check_select_sequence 80:9a43 80:9aa6 38 m0=38
.insn 80:9a43 80:9a8a
9a43  m0          ldx $1cce              ; select_sequence_index
9a46  m0          lda $04ce              ; pad_pressed
9a49  m0          bne $9a4c              ; choice: the no-press return is an RTS of its own after a BNE (the room to $9A8A asks for one more byte than a BEQ to a later RTS)
9a4b  m0          rts
9a4c  m0          cmp $809aa7,x          ; select_sequence_table
9a50  m0          beq $9a56
9a52  m0          stz $1cce
9a55  m0          rts
9a56  m0          inc $1cce
9a59  m0          inc $1cce
9a5c  m0          lda $809aa9,x          ; the following word
9a60  m0          bne $9a4b
9a62  m0          stz $1cce              ; complete
9a65  m0          ldx $70                ; current_object_ptr
9a67  m0          lda #imm
9a6a  m0          sta $38,x              ; new state
9a6c  m0          lda #imm
9a6f  m0          tsb $1c35
9a72  m0          ldy #imm
9a75  m0          jsl $bb85b5            ; obj_spawn_noblock_reset
9a79  m0          lda #imm
9a7c  m0          sta $38
9a7e  m0          ldy #imm
9a81  m0          jsr $9e0f              ; screen_replace_label
9a84  m0          lda #imm
9a87  m0          tsb $1c35
9a8a  m0          jsr $9731              ; screen_point_save_file
9a8d  m0          ldy #imm
9a90  m0          lda [$84],y
9a92  m0          beq $9aa0
9a94  m0          ldy #imm
9a97  m0          lda [$84],y
9a99  m0          and #imm
9a9c  m0          sta $04c4              ; pad_assign_mode
9a9f  m0          rts
9aa0  m0          stz $04c4
9aa3  m0          jsr $a257              ; screen_set_slot_hdma_same
9aa6  m0          rts

.data 80:9aa7 80:9abc select_sequence_table

.routine screen_set_active_player 80:9abd 80:9acd 7 m0=7
.insn 80:9abd
9abd  m0          lda #imm
9ac0  m0          tsb $1c35
9ac3  m0          lda #imm
9ac6  m0          sta $04c6              ; active_player
9ac9  m0          inc a
9aca  m0          sta $05b3              ; lead_pad_number
9acd  m0          rts

; Option wheel states: sound down, sound up, option down (ends on the next page).
; choice: the lit bit is shifted in DP $1C, tested there (BIT # for the sound
; wheels), and put back with TSB; the room to the battery-RAM stores allows no
; other arrangement of these steps.
.routine screen_turn_sound_wheel_down 80:9ace 80:9b37 40 m0=38 m1=2
.inmode m1 80:9b31 80:9b35
.insn 80:9ace 80:9b2c 80:9b31
9ace  m0          lda #imm               ; wrap value
9ad1  m0          sta $1a
9ad3  m0          lda $1c83              ; wheel_step_count
9ad6  m0          bne $9ae5
9ad8  m0          lda #imm
9adb  m0          jsl $b28012            ; snd_queue_effect
9adf  m0          lda #imm               ; turn length
9ae2  m0          sta $1c83
9ae5  m0          lda $1cb0
9ae8  m0          and #imm
9aeb  m0          sta $1c                ; the option's lit bits
9aed  m0          lda $1cb0
9af0  m0          and #imm
9af3  m0          sta $1cb0
9af6  m0          ldx #imm               ; first wheel entry
9af9  m0          jsr $9c77              ; screen_step_wheel_entry_down, four entries
9afc  m0          jsr $9c77
9aff  m0          jsr $9c77
9b02  m0          jsr $9c77
9b05  m0          lsr $1c
9b07  m0          lda $1c
9b09  m0          bit #$0020
9b0c  m0          beq $9b13
9b0e  m0          lda #imm               ; lit bit after the wrap
9b11  m0          sta $1c
9b13  m0          lda $1c
9b15  m0          tsb $1cb0
9b18  m0          dec $1c83
9b1b  m0          bne $9b37
9b1d  m0          lda #imm               ; pause length
9b20  m0          jsr $a3e9              ; screen_pause_menu
9b23  m0          tyx
9b24  m0          stz $38,x
9b26  m0          lda $0432              ; sound_option
9b29  m0          eor #imm
9b2c  m0          sta $0432
9b2f  m0          sep #$20
9b31  m1          sta $b06009            ; sram_sound_option
9b35  m1          rep #$20
9b37  m0          rts

.routine screen_turn_sound_wheel_up 80:9b38 80:9ba1 40 m0=38 m1=2
.inmode m1 80:9b9b 80:9b9f
.insn 80:9b38 80:9b96 80:9b9b
9b38  m0          lda #imm
9b3b  m0          sta $1a
9b3d  m0          lda $1c83
9b40  m0          bne $9b4f
9b42  m0          lda #imm
9b45  m0          jsl $b28012
9b49  m0          lda #imm
9b4c  m0          sta $1c83
9b4f  m0          lda $1cb0
9b52  m0          and #imm
9b55  m0          sta $1c
9b57  m0          lda $1cb0
9b5a  m0          and #imm
9b5d  m0          sta $1cb0
9b60  m0          ldx #imm
9b63  m0          jsr $9c8b              ; screen_step_wheel_entry_up, four entries
9b66  m0          jsr $9c8b
9b69  m0          jsr $9c8b
9b6c  m0          jsr $9c8b
9b6f  m0          asl $1c
9b71  m0          lda $1c
9b73  m0          bit #$1000
9b76  m0          beq $9b7d
9b78  m0          lda #imm
9b7b  m0          sta $1c
9b7d  m0          lda $1c
9b7f  m0          tsb $1cb0
9b82  m0          dec $1c83
9b85  m0          bne $9ba1
9b87  m0          lda #imm
9b8a  m0          jsr $a3e9
9b8d  m0          tyx
9b8e  m0          stz $38,x
9b90  m0          lda $0432
9b93  m0          eor #imm
9b96  m0          sta $0432
9b99  m0          sep #$20
9b9b  m1          sta $b06009
9b9f  m1          rep #$20
9ba1  m0          rts

; screen_turn_option_wheel_down: its battery-RAM store, REP, label refresh and
; RTS are on the next page ($9C00-$9C09).
.routine screen_turn_option_wheel_down_head 80:9ba2 80:9bff 35 m0=35
.insn 80:9ba2
9ba2  m0          lda #imm
9ba5  m0          sta $1a
9ba7  m0          lda $1c83
9baa  m0          bne $9bb9
9bac  m0          lda #imm
9baf  m0          jsl $b28012
9bb3  m0          lda #imm
9bb6  m0          sta $1c83
9bb9  m0          lda $1cb0
9bbc  m0          and #imm
9bbf  m0          sta $1c
9bc1  m0          lda $1cb0
9bc4  m0          and #imm
9bc7  m0          sta $1cb0
9bca  m0          ldx #imm
9bcd  m0          jsr $9c77
9bd0  m0          jsr $9c77
9bd3  m0          jsr $9c77
9bd6  m0          jsr $9c77
9bd9  m0          lsr $1c
9bdb  m0          bcc $9be2              ; the bit out of bit 0 wraps
9bdd  m0          lda #imm
9be0  m0          sta $1c
9be2  m0          lda $1c
9be4  m0          tsb $1cb0
9be7  m0          dec $1c83
9bea  m0          bne $9c09
9bec  m0          lda #imm
9bef  m0          jsr $a3e9
9bf2  m0          tyx
9bf3  m0          stz $38,x
9bf5  m0          lda $06d6              ; option_setting
9bf8  m0          eor #imm
9bfb  m0          sta $06d6
9bfe  m0          sep #$20
