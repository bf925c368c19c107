; Bank $BB, placement groups and placement flags (the first half of the
; page) and the status overlay entry, meter and clock (from $BB:ADD4).
.page bb:ac00
; $BB:AC00-$BB:AC46: no instruction here is translated.
; obj_group_despawn: the despawn step of a group controller.
.routine obj_group_despawn bb:ac47 bb:ad14 106   ; count as listed
.operand bb:ac5f bb:ac6b bb:ac7f bb:ac86 bb:acae bb:acb5 bb:acdb bb:aceb bb:ad09
.insn bb:ac71 bb:ac8a bb:ac9a bb:acb9 bb:acc7 bb:acf1 bb:ad0f bb:ad13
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
ac69  m0     clc                     ; choice: three one-byte instructions without effect (here and below) meet the pinned compare and the stated entry count
ac6a  m0     cmp #imm
ac6d  m0     bne $acc7               ; delete without tests
ac6f  m0     clc
ac70  m0     clc
; conflict: the first walk is stated to end at $BB:AC98; with the pinned
; operands at $BB:AC7F/$BB:AC86, the call at $BB:AC8A and long reads of the
; list it ends at $BB:AC99 (the second walk still starts at $BB:AC9A).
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
ac9d  m0     phx
ac9e  m0     lda $7e0000,x
aca2  m0     beq $acc6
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
acc3  m0     plx
acc4  m0     bra $acbf
acc6  m0     plx
; conflict: the delete walk is stated to end at $BB:ACFC; with the pins at
; $BB:ACDB/$BB:ACEB/$BB:ACF1 and long reads of the list it ends at $BB:ACFD.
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
