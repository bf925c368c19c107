; Bank $BB, placement groups and placement flags (the first half of the
; page) and the status overlay entry, meter and clock (from $BB:ADD4).
.page bb:ac00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 399
.modes m0=399
; $BB:AC00-$BB:AC46: no instruction here is translated.
; obj_group_despawn: the despawn step of a group controller.
.routine obj_group_despawn bb:ac47 bb:ad14 106   ; count as listed
.operand bb:ac5f bb:ac6b bb:ac7f bb:ac86 bb:acae bb:acb5 bb:acdb bb:aceb bb:ad09
.insn bb:ac71 bb:ac8a bb:ac9a bb:acb9 bb:acc5 bb:acc7 bb:acf1 bb:ad0f bb:ad13
ac47  m0     ldx $70
ac49  m0     lda $5c,x               ; group number
ac4b  m0     dec a
ac4c  m0     asl a
ac4d  m0     clc
ac4e  m0     adc $001780             ; spawn_group_index_ptr
ac52  m0     tax
ac53  m0     lda $7e0000,x           ; the group's member list
ac57  m0     sta $1782               ; grid_scratch
ac5a  m0     tax
ac5b  m0     lda $059b
ac5e  m0     and #imm
ac61  m0     beq $ac71
ac63  m0     lda $70
ac65  m0     tay
ac66  m0     lda $0000,y             ; the controller's behaviour
.fill bb:ac69 bb:ac69 $18                 ; the test image keeps the former bytes
ac69  m0     ???                     ; not determinable: a byte no step gives, before the pinned compare (the run's count holds it)
ac6a  m0     cmp #imm
ac6d  m0     bne $acc7               ; delete without tests
.fill bb:ac6f bb:ac6f $18                 ; the test image keeps the former bytes
ac6f  m0     ???                     ; not determinable: two entries no step gives, before the first walk at $ac71
.fill bb:ac70 bb:ac70 $18                 ; the test image keeps the former bytes
ac70  m0     ???
; The first walk runs from the BRA at $BB:AC71 to the BNE at $BB:AC98.
ac71  m0     bra $ac94               ; choice: the list test at the bottom of the first walk
ac73  m0     phx
ac74  m0     asl a
ac75  m0     tax
ac76  m0     dex                     ; choice: 2 * (v - 1) as 2 * v - 2
ac77  m0     dex
ac78  m0     lda $7e6180,x           ; placement word
ac7c  m0     bmi $ac91               ; bit 15: not a group member
ac7e  m0     and #imm                ; record bits
ac81  m0     tay
ac82  m0     lda $000a,y             ; placement_flags
ac85  m0     and #imm                ; test selector
ac88  m0     asl a
ac89  m0     tax
ac8a  m0     jsr ($a958,x)           ; despawn_test_table
ac8d  m0     plx
ac8e  m0     bcc $ac92
ac90  m0     rtl                     ; a member is in view: carry set
ac91  m0     plx
ac92  m0     inx
ac93  m0     inx
ac94  m0     lda $7e0000,x
ac98  m0     bne $ac73
ac9a  m0     ldx $1782               ; second walk
ac9d  m0     lda $7e0000,x           ; the list test before the push
aca1  m0     beq $acc7
aca3  m0     phx
aca4  m0     dec a
aca5  m0     asl a
aca6  m0     tax
aca7  m0     lda $7e6180,x
acab  m0     bmi $acc3
acad  m0     and #imm
acb0  m0     tay
acb1  m0     lda $000a,y
acb4  m0     and #imm                ; expiry selector
acb7  m0     asl a
acb8  m0     tax
acb9  m0     jsr ($a978,x)           ; despawn_expiry_table
acbc  m0     bcs $ad13
acbe  m0     plx
acbf  m0     inx
acc0  m0     inx
acc1  m0     bra $ac9d
acc3  m0     plx                     ; bit 15: the next word
acc4  m0     inx
acc5  m0     bra $acc0               ; the walk's last instruction
; The delete walk runs from $BB:ACC7 to the BNE at $BB:ACFC.
acc7  m0     ldx $1782
acca  m0     lda $70
accc  m0     pha                     ; choice: the controller pushed by LDA/PHA
accd  m0     bra $acf8
accf  m0     phx
acd0  m0     asl a
acd1  m0     tax
acd2  m0     dex
acd3  m0     dex
acd4  m0     lda $7e6180,x
acd8  m0     bmi $acf5
acda  m0     and #imm
acdd  m0     sta $70                 ; the member becomes the current object
acdf  m0     beq $acf5
ace1  m0     tay
ace2  m0     tdc                     ; D (0)
ace3  m0     sta $000a,y             ; the member's placement_flags
ace6  m0     lda $7e6180,x
acea  m0     and #imm
aced  m0     sta $7e6180,x
acf1  m0     jsl $bb9482             ; obj_delete
acf5  m0     plx
acf6  m0     inx
acf7  m0     inx
acf8  m0     lda $7e0000,x
acfc  m0     bne $accf
acfe  m0     plx                     ; the controller again
acff  m0     stx $70
ad01  m0     stz $0a,x
ad03  m0     lda $5c,x
ad05  m0     dec a
ad06  m0     asl a                   ; its carry is the carry of the return
ad07  m0     tax
ad08  m0     lda #imm
ad0b  m0     sta $001786,x           ; spawn_group_controller
ad0f  m0     jml $bb9497             ; obj_clear returns to our caller
ad13  m0     plx
ad14  m0     rtl                     ; carry set
; obj_placement_transfer_flag.
.routine obj_placement_transfer_flag bb:ad15 bb:ad63 41   ; count as listed
.operand bb:ad1e bb:ad30 bb:ad3a bb:ad3d bb:ad55
.insn bb:ad4d
ad15  m0     ldx $70
ad17  m0     lda $08,x
ad19  m0     beq $ad37
ad1b  m0     lda $0a,x
ad1d  m0     and #imm
ad20  m0     beq $ad36
ad22  m0     eor $0a,x               ; clear exactly those bits
ad24  m0     sta $0a,x
ad26  m0     lda $08,x
ad28  m0     dec a
ad29  m0     asl a
ad2a  m0     tax
ad2b  m0     lda $7e6180,x
ad2f  m0     ora #imm
ad32  m0     sta $7e6180,x
ad36  m0     rtl
ad37  m0     lda $0a,x
ad39  m0     and #imm                ; m1
ad3c  m0     cmp #imm                ; m2
ad3f  m0     beq $ad46
ad41  m0     eor $0a,x
ad43  m0     sta $0a,x
ad45  m0     rtl
ad46  m0     eor $0a,x               ; the flags without the m1 bits
ad48  m0     stz $0a,x
ad4a  m0     xba
ad4b  m0     asl a
ad4c  m0     tax
ad4d  m0     lda $bbad64,x           ; object_slot_address_table: the parent
ad51  m0     tax
ad52  m0     lda $70
ad54  m0     ldy #imm                ; child words - 1
ad57  m0     cmp $4c,x
ad59  m0     beq $ad61
ad5b  m0     inx
ad5c  m0     inx
ad5d  m0     dey
ad5e  m0     bpl $ad57
ad60  m0     rtl
ad61  m0     stz $4c,x
ad63  m0     rtl
.data bb:ad64 bb:ad9d object_slot_address_table
.routine grid_copy_placement_states bb:ad9e bb:adb0 8
.operand bb:ad9f bb:ada6
ad9e  m0     ldx #imm
ada1  m0     lda $7e6180,x
ada5  m0     and #imm
ada8  m0     sta $7e2500,x           ; placement_state_copy
adac  m0     dex
adad  m0     dex
adae  m0     bpl $ada1
adb0  m0     rts
; $BB:ADB1-$BB:ADC0: no instruction here is translated.
.routine obj_placement_set_flag bb:adc1 bb:add3 9
.operand bb:adcd
adc1  m0     ldx $70
adc3  m0     lda $08,x
adc5  m0     dec a
adc6  m0     asl a
adc7  m0     tax
adc8  m0     lda $7e6180,x
adcc  m0     ora #imm
adcf  m0     sta $7e6180,x
add3  m0     rtl
; The status overlay: entry, meter and clock.
.routine spr_draw_bb_overlay_alt bb:add4 bb:add8 2   ; count as listed
.routine spr_draw_bb_overlay bb:add9 bb:ae1e 26   ; count as listed
.operand bb:add5 bb:adda bb:ade4 bb:ade7 bb:adee bb:adf1 bb:ae07
.insn bb:addc bb:adfe bb:ae01
add4  m0     lda #imm                ; palette id of the alternative entry
add7  m0     bra $addc
add9  m0     lda #imm                ; spr_draw_bb_overlay: palette id
addc  m0     jsl $bb95c4             ; obj_palette_acquire
ade0  m0     dec $074c,x             ; give the reference back
ade3  m0     and #imm
ade6  m0     ora #imm
ade9  m0     sta $40                 ; attribute word of the tally
adeb  m0     lda $b6                 ; scene_attr_word
aded  m0     and #imm
adf0  m0     ora #imm
adf3  m0     sta $3e                 ; attribute word of the meter and digits
adf5  m0     jsr $b16c               ; spr_draw_tally
adf8  m0     jsr $b2b1               ; spr_draw_bcd_tally
adfb  m0     jsr $b069               ; spr_draw_mount_panel
adfe  m0     jsr $ae1f               ; spr_draw_meter
ae01  m0     jsr $af26               ; spr_draw_clock
ae04  m0     lda $00                 ; frame_tick
ae06  m0     and #imm
ae09  m0     bne $ae15
ae0b  m0     jsr $b155               ; spr_draw_linked_pair
ae0e  m0     jsr $b3a0               ; spr_draw_record_number
ae11  m0     jsr $b35e               ; spr_draw_marks
ae14  m0     rtl
ae15  m0     jsr $b3a0
ae18  m0     jsr $b155
ae1b  m0     jsr $b35e
ae1e  m0     rtl
.routine spr_draw_meter bb:ae1f bb:af05 98   ; count as listed
.operand bb:ae2b bb:ae3d bb:ae52 bb:ae57 bb:ae5a bb:ae5f bb:ae6a bb:ae6d bb:ae71 bb:ae78 bb:ae7e bb:ae86 bb:ae8e
.operand bb:ae92 bb:ae98 bb:ae9e bb:aeaa bb:aeb0 bb:aeb6 bb:aec4 bb:aeca bb:aed3 bb:aedb bb:aeea bb:aef4 bb:aefe
.insn bb:aee2 bb:aeec bb:aef6 bb:af00
ae1f  m0     lda $18e9               ; meter_level
ae22  m0     bne $ae25
ae24  m0     rts
ae25  m0     lda $18eb               ; meter_pending
ae28  m0     beq $ae42
ae2a  m0     lda #imm                ; refill step
ae2d  m0     dec $18eb
ae30  m0     beq $ae36
ae32  m0     asl a
ae33  m0     dec $18eb
ae36  m0     clc
ae37  m0     adc $18e9
ae3a  m0     bcc $ae3f
ae3c  m0     lda #imm                ; full
ae3f  m0     sta $18e9
ae42  m0     ldy $82                 ; oam_fill_ptr
ae44  m0     lda $18eb
ae47  m0     xba
ae48  m0     clc
ae49  m0     adc $18e9
ae4c  m0     bcs $ae65
ae4e  m0     dec a
ae4f  m0     beq $ae65
ae51  m0     cmp #imm
ae54  m0     bcs $ae65
ae56  m0     cmp #imm
ae59  m0     lda #imm                ; blink mask near the top
ae5c  m0     bcs $ae61
ae5e  m0     lda #imm                ; blink mask below it
ae61  m0     and $00
ae63  m0     bne $ae91
ae65  m0     lda $18e9
ae68  m0     lsr a
ae69  m0     and #imm
ae6c  m0     eor #imm
ae6f  m0     sec
ae70  m0     adc #imm
ae73  m0     sta $0000,y
ae76  m0     clc
ae77  m0     adc #imm
ae7a  m0     sta $0004,y
ae7d  m0     lda #imm
ae80  m0     ora $3e
ae82  m0     sta $0002,y
ae85  m0     eor #imm
ae88  m0     sta $0006,y
ae8b  m0     tya
ae8c  m0     clc
ae8d  m0     adc #imm
ae90  m0     tay
ae91  m0     lda #imm
ae94  m0     sta $0000,y
ae97  m0     lda #imm
ae9a  m0     sta $0004,y
ae9d  m0     lda #imm
aea0  m0     ora $3e
aea2  m0     sta $0002,y
aea5  m0     inc a
aea6  m0     sta $0006,y
aea9  m0     lda #imm
aeac  m0     sta $0008,y
aeaf  m0     lda #imm
aeb2  m0     sta $000c,y
aeb5  m0     lda #imm
aeb8  m0     ora $3e
aeba  m0     sta $000a,y
aebd  m0     inc a
aebe  m0     sta $000e,y
aec1  m0     tya
aec2  m0     clc
aec3  m0     adc #imm
aec6  m0     tay
aec7  m0     lda $00
aec9  m0     and #imm
aecc  m0     bne $aed8
aece  m0     lda $18ed               ; meter_marker_phase
aed1  m0     clc
aed2  m0     adc #imm
aed5  m0     sta $18ed
aed8  m0     lda $00
aeda  m0     and #imm
aedd  m0     beq $af03
aedf  m0     lda $18ed
aee2  m0     jsr $af06               ; spr_draw_meter_marker
aee5  m0     lda $18ed
aee8  m0     sec
aee9  m0     sbc #imm
aeec  m0     jsr $af06
aeef  m0     lda $18ed
aef2  m0     sec
aef3  m0     sbc #imm
aef6  m0     jsr $af06
aef9  m0     lda $18ed
aefc  m0     sec
aefd  m0     sbc #imm
af00  m0     jsr $af06
af03  m0     sty $82
af05  m0     rts
.routine spr_draw_meter_marker bb:af06 bb:af25 16   ; count as listed
.operand bb:af0d bb:af10 bb:af14 bb:af1a
af06  m0     cmp $18e9
af09  m0     bcs $af03               ; beyond the level: no slot
af0b  m0     lsr a
af0c  m0     and #imm
af0f  m0     eor #imm
af12  m0     sec
af13  m0     adc #imm
af16  m0     sta $0000,y
af19  m0     lda #imm
af1c  m0     ora $3e
af1e  m0     sta $0002,y
af21  m0     iny
af22  m0     iny
af23  m0     iny
af24  m0     iny
af25  m0     rts
.routine spr_draw_clock bb:af26 bb:af97 48   ; count as listed
.operand bb:af3a bb:af68 bb:af84
.insn bb:af3e bb:af41 bb:af46 bb:af49 bb:af4c bb:af50 bb:af53 bb:af56
af26  m0     ldx $18e3               ; clock_object_ptr
af29  m0     bne $af2c
af2b  m0     rts
af2c  m0     lda $18e5               ; clock_label_timer
af2f  m0     bmi $af50
af31  m0     beq $af56
af33  m0     dec $18e5
af36  m0     lda $0533
af39  m0     cmp #imm
af3c  m0     beq $af46
af3e  m0     jsr $af98               ; spr_load_clock_label_a
af41  m0     jsr $afb8               ; spr_draw_clock_label_blink
af44  m0     bra $af56
af46  m0     jsr $afa8               ; spr_load_clock_label_b
af49  m0     jsr $afb8
af4c  m0     jsr $afff               ; spr_draw_clock_saved
af4f  m0     rts
af50  m0     jsr $af98
af53  m0     jsr $afc0               ; spr_draw_clock_label
af56  m0     ldy $82
af58  m0     stz $1a
af5a  m0     stz $1c
af5c  m0     lda $64,x               ; the clock record's first glyph
af5e  m0     jsr $b042               ; spr_put_glyph_slot
af61  m0     lda $0535
af64  m0     jsr $b042
af67  m0     lda #imm                ; separator
af6a  m0     jsr $b045               ; spr_put_glyph_slot_unmasked
af6d  m0     inc $1a
af6f  m0     inc $1a
af71  m0     inc $1a
af73  m0     lda $0536
af76  m0     jsr $b042
af79  m0     lda $0536
af7c  m0     lsr a
af7d  m0     lsr a
af7e  m0     lsr a
af7f  m0     lsr a
af80  m0     jsr $b042
af83  m0     lda #imm
af86  m0     jsr $b045
af89  m0     inc $1a
af8b  m0     inc $1a
af8d  m0     inc $1a
af8f  m0     lda $0537
af92  m0     jsr $b042
af95  m0     sty $82
af97  m0     rts
.routine spr_load_clock_label_a bb:af98 bb:afa7 7   ; count as listed
.routine spr_load_clock_label_b bb:afa8 bb:afb7 7   ; count as listed
.operand bb:af99 bb:af9e bb:afa3 bb:afa9 bb:afae bb:afb3
af98  m0     lda #imm
af9b  m0     sta $24
af9d  m0     lda #imm
afa0  m0     sta $26
afa2  m0     lda #imm
afa5  m0     sta $28
afa7  m0     rts
afa8  m0     lda #imm
afab  m0     sta $24
afad  m0     lda #imm
afb0  m0     sta $26
afb2  m0     lda #imm
afb5  m0     sta $28
afb7  m0     rts
.routine spr_draw_clock_label_blink bb:afb8 bb:afbf 4   ; count as listed
.routine spr_draw_clock_label bb:afc0 bb:affe 26   ; count as listed
.operand bb:afc5 bb:afca bb:afd0 bb:afd6 bb:afec
.insn bb:afbd
afb8  m0     lda $00
afba  m0     bit #$0008
afbd  m0     beq $afc0
afbf  m0     rts                     ; hidden for 8 frames
afc0  m0     ldy $82
afc2  m0     stz $1a
afc4  m0     lda #imm
afc7  m0     sta $1c
afc9  m0     lda #imm
afcc  m0     jsr $b042
afcf  m0     lda #imm
afd2  m0     jsr $b042
afd5  m0     lda #imm
afd8  m0     jsr $b045
afdb  m0     inc $1a
afdd  m0     inc $1a
afdf  m0     inc $1a
afe1  m0     lda $24
afe3  m0     jsr $b042
afe6  m0     lda $26
afe8  m0     jsr $b042
afeb  m0     lda #imm
afee  m0     jsr $b045
aff1  m0     inc $1a
aff3  m0     inc $1a
aff5  m0     inc $1a
aff7  m0     lda $28
aff9  m0     jsr $b042
affc  m0     sty $82
affe  m0     rts
; spr_draw_clock_saved: its first instruction; the rest is on the next page.
.insn bb:afff
afff  m0     ldy $82
