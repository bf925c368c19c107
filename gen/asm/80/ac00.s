; Bank $80, page $AC00: the rest of the second-name state, the name entry's last
; state, its storing and editing routines, and the pointer object.
; All routines run with 16-bit A, X and Y, except the stretches named below.
.page 80:ac00
.total 237
.modes m0=181 m1=31 m2=3 m3=22

; The second-name state from its second instruction ($ABFE is on the page before).
.routine screen_name_entry_second_state_rest 80:ac01 80:ac13 7 m0=7
.insn 80:ac01 80:ac04 80:ac07 80:ac0a 80:ac10
ac01  m0          sta $1d83              ; pad_repeat_buttons
ac04  m0          jsr $b28e              ; kern_pad_auto_repeat
ac07  m0          jsr $ac76              ; screen_build_name_codes
ac0a  m0          jsr $ac9c              ; screen_blink_name_cursor
ac0d  m0          jsr $a2af              ; screen_draw_panel_label
ac10  m0          jsr $acbe              ; screen_edit_name
ac13  m0          rts

.routine screen_end_name_entry 80:ac14 80:ac47 18 m0=18
.insn 80:ac14 80:ac28 80:ac2d 80:ac37 80:ac3a
ac14  m0          stz $04c6              ; active_player
ac17  m0          lda #imm
ac1a  m0          sta $05b3              ; lead_pad_number
ac1d  m0          lda $04c4              ; pad_assign_mode
ac20  m0          cmp #imm
ac23  m0          beq $ac2d
ac25  m0          ldx #imm               ; second name's offset
ac28  m0          jsr $ac48              ; screen_store_name_or_default
ac2b  m0          bra $ac3d
ac2d  m0          jsr $939d              ; screen_swap_active_player
ac30  m0          jsl $808411            ; kern_init_game_state
ac34  m0          ldx #imm
ac37  m0          jsr $ac48
ac3a  m0          jsr $939d
ac3d  m0          lda #imm
ac40  m0          tsb $1c35
ac43  m0          jsl $bb8591            ; obj_delete
ac47  m0          rts

.routine screen_store_name_or_default 80:ac48 80:ac65 11 m0=11
.insn 80:ac48 80:ac62
ac48  m0          lda $1ca0              ; cells 0 and 1
ac4b  m0          cmp #imm
ac4e  m0          bne $ac62
ac50  m0          lda #imm               ; the default name
ac53  m0          sta $1c97
ac56  m0          lda #imm
ac59  m0          sta $1c99
ac5c  m0          lda #imm
ac5f  m0          sta $1c9b
ac62  m0          jsr $adb2              ; screen_store_name
ac65  m0          rts

.routine screen_reset_name_values 80:ac66 80:ac75 6 m0=6
.insn 80:ac66
ac66  m0          stz $1ca2
ac69  m0          lda #imm
ac6c  m0          sta $1ca4
ac6f  m0          lda #imm
ac72  m0          sta $1ca0
ac75  m0          rts

.routine screen_build_name_codes 80:ac76 80:ac9b 17 m0=2 m3=15
.inmode m3 80:ac78 80:ac99
.insn 80:ac76
ac76  m0          sep #$30
ac78  m3          ldx #imm               ; the last cell
ac7a  m3          ldy $1ca0,x            ; the cell's value
ac7d  m3          lda $c650,y            ; name_code_table
ac80  m3          bne $ac84
ac82  m3          lda #imm               ; default code
ac84  m3          sta $1c97,x
ac87  m3          dex
ac88  m3          bpl $ac7a
ac8a  m3          ldx $1c91              ; name_entry_cursor, low byte
ac8d  m3          cpx #imm
ac8f  m3          beq $ac96
ac91  m3          lda #imm
ac93  m3          sta $1c9c
ac96  m3          stz $1c9d
ac99  m3          rep #$30
ac9b  m0          rts

.routine screen_blink_name_cursor 80:ac9c 80:acbd 15 m0=8 m3=7
.inmode m3 80:acad 80:acbb
.insn 80:ac9c
ac9c  m0          lda $04d6              ; active_pad_held
ac9f  m0          bne $acbd
aca1  m0          lda $00                ; frame_tick
aca3  m0          bit #$0008
aca6  m0          bne $acbd
aca8  m0          ldx $1c91
acab  m0          sep #$30
acad  m3          ldy $1c97,x
acb0  m3          lda #imm               ; blink code
acb2  m3          cpy #imm
acb4  m3          bne $acb8
acb6  m3          lda #imm
acb8  m3          sta $1c97,x
acbb  m3          rep #$30
acbd  m0          rts

; One frame of name input.
.routine screen_edit_name 80:acbe 80:ad66 70 m0=47 m1=20 m2=3
.inmode m1 80:ace2 80:acf0
.inmode m1 80:ad01 80:ad10
.inmode m1 80:ad44 80:ad4f
.inmode m2 80:ad37 80:ad3c
.insn 80:acbe 80:ad22
acbe  m0          ldx $1c91              ; name_entry_cursor
acc1  m0          cpx #imm               ; the toggle cell
acc4  m0          bne $acd8
acc6  m0          lda $1d83              ; pad_repeat_buttons
acc9  m0          bit #$0f00
accc  m0          beq $acd8
acce  m0          lda $1ca0,x
acd1  m0          eor #imm
acd4  m0          sta $1ca0,x
acd7  m0          rts
acd8  m0          lda $1d83
acdb  m0          bit #$0900             ; Up or Right
acde  m0          beq $acfa
ace0  m0          sep #$20
ace2  m1          lda $1ca0,x
ace5  m1          inc a
ace6  m1          cmp $1c9e              ; name_entry_value_count
ace9  m1          bcc $aced
aceb  m1          lda #imm               ; wrap value
aced  m1          sta $1ca0,x
acf0  m1          rep #$20
acf2  m0          lda #imm
acf5  m0          jsl $b28012            ; snd_queue_effect
acf9  m0          rts
acfa  m0          bit #$0600             ; Down or Left
acfd  m0          beq $ad1a
acff  m0          sep #$20
ad01  m1          lda $1ca0,x
ad04  m1          beq $ad10
ad06  m1          dec a
ad07  m1          bne $ad0d
ad09  m1          lda $1c9e
ad0c  m1          dec a
ad0d  m1          sta $1ca0,x
ad10  m1          rep #$20
ad12  m0          lda #imm
ad15  m0          jsl $b28012
ad19  m0          rts
ad1a  m0          lda $04da              ; active_pad_pressed
ad1d  m0          bit #$8080             ; B or A
ad20  m0          beq $ad59
ad22  m0          jsr $ad67              ; screen_check_name_command
ad25  m0          bcs $ad51
ad27  m0          lda $1c91
ad2a  m0          inc a
ad2b  m0          cmp #imm               ; first bound
ad2e  m0          bcs $ad92
ad30  m0          cmp #imm               ; second bound
ad33  m0          bcc $ad3e
ad35  m0          sep #$10
ad37  m2          ldx #imm
ad39  m2          stx $1ca5              ; the last cell
ad3c  m2          rep #$10
ad3e  m0          sta $1c91
ad41  m0          tax
ad42  m0          sep #$20
ad44  m1          lda $1ca0,x
ad47  m1          bne $ad4f
ad49  m1          lda $1c9f,x            ; the value of the cell before
ad4c  m1          sta $1ca0,x
ad4f  m1          rep #$20
ad51  m0          lda #imm
ad54  m0          jsl $b28012
ad58  m0          rts
ad59  m0          bit #$1000             ; Start
ad5c  m0          bne $ad92
ad5e  m0          bit #$0200             ; Left
ad61  m0          beq $ad66
ad63  m0          dec $1c91
ad66  m0          rts

; B or A on a special value: back or end.
.routine screen_check_name_command 80:ad67 80:ad91 20 m0=12 m1=8
.inmode m1 80:ad77 80:ad87
.insn 80:ad67
ad67  m0          ldx $1c91
ad6a  m0          lda $1ca0,x
ad6d  m0          and #imm
ad70  m0          cmp #imm               ; the back value
ad73  m0          bne $ad8b
ad75  m0          sep #$20
ad77  m1          lda $1c91
ad7a  m1          dec a
ad7b  m1          bmi $ad87
ad7d  m1          sta $1c91
ad80  m1          cmp #imm
ad82  m1          beq $ad87
ad84  m1          stz $1ca0,x            ; the cell that held the back value
ad87  m1          rep #$20
ad89  m0          sec
ad8a  m0          rts
ad8b  m0          cmp #imm               ; the end value
ad8e  m0          beq $ad92              ; choice: the end value goes on into the finish by a BEQ over the CLC and RTS
ad90  m0          clc
ad91  m0          rts

.routine screen_finish_name_entry 80:ad92 80:adb1 12 m0=12
.insn 80:ad92
ad92  m0          ldx $1c91
ad95  m0          lda #imm
ad98  m0          sta $1ca0,x
ad9b  m0          lda #imm
ad9e  m0          sta $1c97,x
ada1  m0          lda #imm
ada4  m0          sta $1c93              ; marker_pos_offset
ada7  m0          lda #imm
adaa  m0          trb $1c35
adad  m0          ldx $70                ; current_object_ptr
adaf  m0          inc $38,x
adb1  m0          rts

.routine screen_store_name 80:adb2 80:ade6 22 m0=19 m1=3
.inmode m1 80:add7 80:addc
.insn 80:adb2 80:adde
adb2  m0          lda $1c97
adb5  m0          sta $05d9,x            ; stored_names
adb8  m0          lda $1c98
adbb  m0          sta $05da,x
adbe  m0          lda $1c9a
adc1  m0          sta $05dc,x
adc4  m0          txa
adc5  m0          clc
adc6  m0          adc $1c91
adc9  m0          tax
adca  m0          beq $add5
adcc  m0          lda $05d8,x            ; mark the last entered code
adcf  m0          ora #imm
add2  m0          sta $05d8,x
add5  m0          sep #$20
add7  m1          lda #imm
add9  m1          sta $1c9c
addc  m1          rep #$20
adde  m0          jsr $9fed              ; screen_set_tilemap_pointer
ade1  m0          jsr $a2a5              ; screen_draw_name_buffer
ade4  m0          ldy $70
ade6  m0          rts

; The pointer object.
.routine screen_run_pointer_object 80:ade7 80:ade9 1 m0=1
.insn 80:ade7
ade7  m0          jmp ($adea,x)          ; pointer_state_table

.data 80:adea 80:aded pointer_state_table

.routine screen_pointer_states 80:adee 80:ae3c 38 m0=38
.insn 80:adee 80:adf5
adee  m0          tyx                    ; state 0
adef  m0          inc $38,x
adf1  m0          lda $24,x              ; the base frame
adf3  m0          sta $5c,x
adf5  m0          tyx                    ; state 1
adf6  m0          lda $1c3b              ; menu_list_base
adf9  m0          asl a
adfa  m0          asl a
adfb  m0          tay
adfc  m0          clc                    ; 5 x menu_list_base: no stray carry from the shifts
adfd  m0          adc $1c3b
ae00  m0          clc
ae01  m0          adc $5c,x
ae03  m0          sta $24,x              ; frame
ae05  m0          lda $c32e,y            ; pointer_place_table
ae08  m0          sta $12,x              ; pos_x
ae0a  m0          lda $c330,y
ae0d  m0          sta $001a              ; choice: DP $1A stored absolute
ae10  m0          lda $1c37
ae13  m0          asl a
ae14  m0          tay
ae15  m0          lda $c322,y            ; menu_row_y_table
ae18  m0          clc
ae19  m0          adc $1a
ae1b  m0          sta $16,x              ; pos_y
ae1d  m0          lda $1c35
ae20  m0          and #imm
ae23  m0          beq $ae2c
ae25  m0          lda $12,x
ae27  m0          ora #imm
ae2a  m0          bra $ae38              ; choice: the OR and XOR paths share one store
ae2c  m0          lda $00                ; frame_tick
ae2e  m0          bit #$0010             ; choice: the fixed frame_tick bit is tested by BIT #
ae31  m0          bne $ae3a
ae33  m0          lda $12,x
ae35  m0          eor #imm
ae38  m0          sta $12,x
ae3a  m0          jml [$04f5]
