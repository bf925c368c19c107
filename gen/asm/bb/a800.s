; Bank $BB, despawn tests and placement state: the rest of the cleared spawn
; routine, the block spawn routines, the margin and jump tables, the spawn
; and object view tests, and the despawn entries.
.page bb:a800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 390
.modes m0=388 m1=2
; grid_spawn_placed_cleared, from the stores of the field words on (it starts
; on the page before).
.insn bb:a82d bb:a850 bb:a851 bb:a852
.operand bb:a845
a802  m0     sta $10,x
a804  m0     sta $14,x
a806  m0     lda #imm
a809  m0     sta $26,x               ; attr2, cleared again below
a80b  m0     stz $24,x               ; frame
a80d  m0     stz $20,x               ; frame_loaded
a80f  m0     stz $36,x               ; drift_vel_x
a811  m0     stz $3c,x               ; hit_flags
a813  m0     stz $3a,x               ; class
a815  m0     stz $28,x               ; contact, contact_prev
a817  m0     stz $0c,x               ; despawn_timer
a819  m0     stz $26,x               ; attr2, set above, ends at 0
a81b  m0     stz $06,x               ; data_ptr
a81d  m0     stz $1e,x               ; attr
a81f  m0     lda ($ea),y
a821  m0     sta $0a,x               ; placement_flags
a823  m0     lda ($f0),y
a825  m0     tax
a826  m0     lda $ff0040,x           ; object_template_table_alt
a82a  m0     tay
a82b  m0     ldx $76
a82d  m0     jsl $bb8ff1             ; obj_template_run past its field clearing
a831  m0     ldx $76
a833  m0     lda $0000f2
a837  m0     sta $08,x               ; placement_index
a839  m0     dec a
a83a  m0     asl a
a83b  m0     sta $1a
a83d  m0     txa
a83e  m0     ldx $1a
a840  m0     eor $7e6180,x
a844  m0     and #imm                ; the bits that hold the record
a847  m0     eor $7e6180,x
a84b  m0     sta $7e6180,x
a84f  m0     clc
a850  m0     rts
a851  m0     sec                     ; no free slot
a852  m0     rts
; grid_spawn_placed_multiblock / grid_spawn_placed_block.
.routine grid_spawn_placed_multiblock bb:a853 bb:a85e 7   ; count as listed
.routine grid_spawn_placed_block bb:a85f bb:a8bd 47   ; count as listed
.operand bb:a854 bb:a873 bb:a878 bb:a8b0
.insn bb:a85a bb:a863 bb:a866 bb:a898 bb:a8bc
a853  m0     lda #imm                ; number of sprite blocks
a856  m0     phy
a857  m0     phb
a858  m0     phk
a859  m0     plb
a85a  m0     jsr $8fc8               ; obj_take_slot_with_blocks
a85d  m0     bra $a866
a85f  m0     phy                     ; grid_spawn_placed_block
a860  m0     phb
a861  m0     phk
a862  m0     plb
a863  m0     jsr $8f78               ; obj_take_slot_with_block
a866  m0     plb
a867  m0     ply
a868  m0     bcs $a8bc
a86a  m0     lda ($ec),y
a86c  m0     sta $12,x               ; pos_x pixel word
a86e  m0     lda ($ee),y
a870  m0     sta $16,x               ; pos_y pixel word
a872  m0     lda #imm
a875  m0     sta $0e,x               ; draw_order
a877  m0     lda #imm
a87a  m0     sta $10,x
a87c  m0     sta $14,x
a87e  m0     stz $36,x
a880  m0     stz $3c,x
a882  m0     stz $3a,x
a884  m0     stz $28,x
a886  m0     stz $0c,x
a888  m0     stz $06,x
a88a  m0     lda ($ea),y
a88c  m0     sta $0a,x               ; placement_flags
a88e  m0     lda ($f0),y
a890  m0     tax
a891  m0     lda $ff0040,x
a895  m0     tay
a896  m0     ldx $76
a898  m0     jsl $bb8ff1
a89c  m0     ldx $76
a89e  m0     lda $0000f2
a8a2  m0     sta $08,x
a8a4  m0     dec a
a8a5  m0     asl a
a8a6  m0     sta $1a
a8a8  m0     txa
a8a9  m0     ldx $1a
a8ab  m0     eor $7e6180,x
a8af  m0     and #imm
a8b2  m0     eor $7e6180,x
a8b6  m0     sta $7e6180,x
a8ba  m0     clc
a8bb  m0     rts
a8bc  m0     sec
a8bd  m0     rts
.data bb:a8be bb:a93d view_margin_table
.data bb:a93e bb:a957 spawn_test_table
.data bb:a958 bb:a977 despawn_test_table
.data bb:a978 bb:a991 despawn_expiry_table
.data bb:a992 bb:a9ab spawn_routine_table
; Placement spawn tests: Y = the entry offset, data bank $FE.
.routine view_test_false bb:a9ac bb:a9ad 2   ; count as listed
.routine spawn_test_in_view bb:a9ae bb:a9be 8   ; count as listed
.routine spawn_test_event_bits bb:a9bf bb:a9c9 5   ; count as listed
.routine spawn_test_flags_set_b15_clear bb:a9ca bb:a9d9 7   ; count as listed
.routine spawn_test_flags_clear bb:a9da bb:a9e4 5   ; count as listed
.routine spawn_test_flags_set bb:a9e5 bb:a9ef 5   ; count as listed
.routine spawn_test_flags_clear_2 bb:a9f0 bb:a9fa 5   ; count as listed
.routine spawn_test_flags_set_2 bb:a9fb bb:aa05 5   ; count as listed
.operand bb:a9b9 bb:a9c0 bb:a9d4 bb:a9df bb:a9ea bb:a9f5 bb:aa00
.insn bb:a9bc bb:a9c8
a9ac  m0     clc                     ; view_test_false
a9ad  m0     rts
a9ae  m0     lda ($ec),y             ; spawn_test_in_view
a9b0  m0     sta $88
a9b2  m0     lda ($ee),y
a9b4  m0     sta $8a
a9b6  m0     lda ($ea),y
a9b8  m0     and #imm                ; margin set offset
a9bb  m0     tax
a9bc  m0     jmp $aad4               ; view_test_point
a9bf  m0     lda #imm                ; spawn_test_event_bits
a9c2  m0     and $00194f
a9c6  m0     bne $a9ae
a9c8  m0     clc
a9c9  m0     rts
a9ca  m0     lda $00053b             ; spawn_test_flags_set_b15_clear
a9ce  m0     bit #$8000              ; choice: bit 15 tested with BIT #, which keeps A
a9d1  m0     bne $a9d8
a9d3  m0     and #imm
a9d6  m0     bne $a9ae
a9d8  m0     clc
a9d9  m0     rts
a9da  m0     lda $00053b             ; spawn_test_flags_clear
a9de  m0     and #imm
a9e1  m0     beq $a9ae
a9e3  m0     clc
a9e4  m0     rts
a9e5  m0     lda $00053b             ; spawn_test_flags_set
a9e9  m0     and #imm
a9ec  m0     bne $a9ae
a9ee  m0     clc
a9ef  m0     rts
a9f0  m0     lda $00053b             ; spawn_test_flags_clear_2
a9f4  m0     and #imm
a9f7  m0     beq $a9ae
a9f9  m0     clc
a9fa  m0     rts
a9fb  m0     lda $00053b             ; spawn_test_flags_set_2
a9ff  m0     and #imm
aa02  m0     bne $a9ae
aa04  m0     clc
aa05  m0     rts
; Object view tests: Y = the record.
.routine obj_view_test_by_flags bb:aa06 bb:aa1b 11   ; count as listed
.routine obj_view_test_fixed bb:aa1c bb:aa2b 8   ; count as listed
.routine obj_view_test_or_home bb:aa2c bb:aa52 24   ; count as listed
.routine obj_view_test_or_parent bb:aa53 bb:aad3 68   ; count as listed
.operand bb:aa12 bb:aa16 bb:aa26 bb:aa4d bb:aa5e bb:aa6a bb:aa7a bb:aa80 bb:aa8f bb:aa9e bb:aaa4 bb:aab3 bb:aac2
.insn bb:aa19 bb:aa29 bb:aa50 bb:aa60
aa06  m0     tyx                     ; obj_view_test_by_flags
aa07  m0     lda $12,x
aa09  m0     sta $88
aa0b  m0     lda $16,x
aa0d  m0     sta $8a
aa0f  m0     lda $0a,x
aa11  m0     and #imm
aa14  m0     clc
aa15  m0     adc #imm
aa18  m0     tax
aa19  m0     jmp $aad4
aa1c  m0     tyx                     ; obj_view_test_fixed
aa1d  m0     lda $12,x
aa1f  m0     sta $88
aa21  m0     lda $16,x
aa23  m0     sta $8a
aa25  m0     ldx #imm
.fill bb:aa28 bb:aa28 $98
aa28  m0     ???                     ; not determinable: a one-byte instruction the steps do not give, before the pinned JMP; the test image holds TYA here
aa29  m0     jmp $aad4
aa2c  m0     jsr $aa06               ; obj_view_test_or_home
aa2f  m0     bcc $aa32
aa31  m0     rts
aa32  m0     tyx
aa33  m0     lda $08,x               ; placement_index
aa35  m0     dec a
aa36  m0     asl a
aa37  m0     asl a
aa38  m0     asl a
aa39  m0     tay
aa3a  m0     phb
aa3b  m0     pea $fe00
aa3e  m0     plb
aa3f  m0     plb
aa40  m0     lda ($ec),y             ; the home spot
aa42  m0     sta $88
aa44  m0     lda ($ee),y
aa46  m0     sta $8a
aa48  m0     plb
aa49  m0     txy
aa4a  m0     lda $0a,x
aa4c  m0     and #imm
aa4f  m0     tax
aa50  m0     jmp $aad4
aa53  m0     lda $0012,y             ; obj_view_test_or_parent
aa56  m0     sta $88
aa58  m0     lda $0016,y
aa5b  m0     sta $8a
aa5d  m0     ldx #imm
aa60  m0     jsr $aad4
aa63  m0     bcc $aa66
aa65  m0     rts
aa66  m0     lda $000b,y             ; the parent slot in the high byte of placement_flags
aa69  m0     and #imm
aa6c  m0     asl a
aa6d  m0     tax
aa6e  m0     lda $bbad64,x           ; object_slot_address_table
aa72  m0     tax
aa73  m0     lda $0c,x
aa75  m0     beq $aac0               ; a parent without a timer: outside
aa77  m0     lda $2c,x
aa79  m0     and #imm
aa7c  m0     asl a
aa7d  m0     asl a
aa7e  m0     asl a
aa7f  m0     eor #imm
aa82  m0     sec
aa83  m0     adc $12,x               ; left bound
aa85  m0     bmi $aa8c               ; off the area: not tested
aa87  m0     cmp $0012,y
aa8a  m0     bcs $aac0
aa8c  m0     lda $2d,x
aa8e  m0     and #imm
aa91  m0     asl a
aa92  m0     asl a
aa93  m0     asl a
aa94  m0     adc $12,x               ; with the carry of the last doubling
aa96  m0     cmp $0012,y
aa99  m0     bcc $aac0
aa9b  m0     lda $32,x
aa9d  m0     and #imm
aaa0  m0     asl a
aaa1  m0     asl a
aaa2  m0     asl a
aaa3  m0     eor #imm
aaa6  m0     sec
aaa7  m0     adc $16,x               ; top bound
aaa9  m0     bmi $aab0
aaab  m0     cmp $0016,y
aaae  m0     bcs $aac0
aab0  m0     lda $33,x
aab2  m0     and #imm
aab5  m0     asl a
aab6  m0     asl a
aab7  m0     asl a
aab8  m0     adc $16,x
aaba  m0     cmp $0016,y
aabd  m0     bcc $aac0
aabf  m0     rts                     ; inside the parent: the carry of the compare is set
aac0  m0     tya
aac1  m0     ldy #imm                ; child words - 1
aac4  m0     cmp $4c,x
aac6  m0     beq $aacf
aac8  m0     inx
aac9  m0     inx
aaca  m0     dey
aacb  m0     bpl $aac4
aacd  m0     bra $aad1
aacf  m0     stz $4c,x
aad1  m0     tay
aad2  m0     clc
aad3  m0     rts
; view_test_point: DP $88/$8A against the window of the margin set at X.
.routine view_test_point bb:aad4 bb:ab03 22   ; count as listed
.insn bb:ab00 bb:ab02
aad4  m0     lda $00196d
aad8  m0     sec
aad9  m0     sbc $bba8be,x           ; left margin
aadd  m0     cmp $88
aadf  m0     bcs $ab02
aae1  m0     clc
aae2  m0     adc $bba8c0,x           ; width
aae6  m0     cmp $88
aae8  m0     bcc $ab02
aaea  m0     lda $001973
aaee  m0     sec
aaef  m0     sbc $bba8c2,x           ; top margin
aaf3  m0     cmp $8a
aaf5  m0     bcs $ab02
aaf7  m0     clc
aaf8  m0     adc $bba8c4,x           ; height
aafc  m0     cmp $8a
aafe  m0     bcc $ab02
ab00  m0     sec
ab01  m0     rts
ab02  m0     clc
ab03  m0     rts
; The despawn entries.
.routine obj_despawn_placed bb:ab04 bb:ab28 18   ; count as listed
.routine obj_despawn_test bb:ab29 bb:ab3a 10   ; count as listed
.routine obj_despawn_if_outside bb:ab46 bb:ab51 6   ; count as listed
.routine obj_despawn_check bb:ab52 bb:abfb 89 m0=87 m1=2   ; count as listed
.operand bb:ab0d bb:ab1d bb:ab30 bb:ab5c bb:ab71 bb:ab83 bb:ab8a bb:aba7 bb:abc4 bb:abd8 bb:abeb
.insn bb:ab23 bb:ab2d bb:ab4c bb:ab79 bb:ab9a bb:abde bb:abe4 bb:abed bb:abfb
.inmode m1 bb:ab9c bb:ab9e
ab04  m0     ldx $70                 ; obj_despawn_placed
ab06  m0     lda $08,x
ab08  m0     beq $ab23               ; unplaced: delete only
ab0a  m0     lda $0a,x
ab0c  m0     and #imm                ; keep bits
ab0f  m0     beq $ab13
ab11  m0     clc
ab12  m0     rtl
ab13  m0     lda $08,x
ab15  m0     dec a
ab16  m0     asl a
ab17  m0     tax
ab18  m0     lda $7e6180,x
ab1c  m0     and #imm
ab1f  m0     sta $7e6180,x
ab23  m0     jsl $bb9482             ; obj_delete
ab27  m0     sec
ab28  m0     rtl
ab29  m0     jsr $ab2d               ; obj_despawn_test, long entry
ab2c  m0     rtl
ab2d  m0     ldy $70                 ; obj_despawn_test body
ab2f  m0     ldx #imm
ab32  m0     jsr ($a958,x)           ; despawn_test_table
ab35  m0     bcs $ab39
ab37  m0     sec                     ; outside
ab38  m0     rts
ab39  m0     clc
ab3a  m0     rts
; $BB:AB3B-$BB:AB45: no instruction here is translated.
ab46  m0     jsr $ab2d               ; obj_despawn_if_outside
ab49  m0     bcs $ab4c
ab4b  m0     rtl
ab4c  m0     jsl $bb9482
ab50  m0     sec
ab51  m0     rtl
ab52  m0     ldx $70                 ; obj_despawn_check
ab54  m0     lda $08,x
ab56  m0     bne $ab7f
ab58  m0     txy
ab59  m0     lda $0a,x
ab5b  m0     and #imm                ; test selector of an unplaced object
ab5e  m0     asl a
ab5f  m0     tax
ab60  m0     jsr ($a958,x)
ab63  m0     ldx $70
ab65  m0     bcc $ab6d
ab67  m0     lda $0c,x
ab69  m0     bne $ab9a
ab6b  m0     clc
ab6c  m0     rtl
ab6d  m0     lda $0c,x
ab6f  m0     sec
ab70  m0     sbc #imm                ; timer step
ab73  m0     bcc $ab79
ab75  m0     sta $0c,x
ab77  m0     clc
ab78  m0     rtl
ab79  m0     jsl $bb9482
ab7d  m0     sec
ab7e  m0     rtl
ab7f  m0     txy
ab80  m0     lda $0a,x
ab82  m0     and #imm                ; conditional bits
ab85  m0     bne $abaf
ab87  m0     lda $0a,x
ab89  m0     and #imm                ; test selector of a placed object
ab8c  m0     asl a
ab8d  m0     tax
ab8e  m0     jsr ($a958,x)
ab91  m0     bcc $aba2
ab93  m0     tyx
ab94  m0     lda $0c,x
ab96  m0     bne $ab9a
ab98  m0     clc
ab99  m0     rtl
ab9a  m0     sep #$20
ab9c  m1     sta $0d,x               ; running count := reload count
ab9e  m1     rep #$20
aba0  m0     clc
aba1  m0     rtl
aba2  m0     tyx
aba3  m0     lda $0c,x
aba5  m0     sec
aba6  m0     sbc #imm
aba9  m0     bcc $abc1
abab  m0     sta $0c,x
abad  m0     clc
abae  m0     rtl
abaf  m0     lda $0008,y
abb2  m0     bmi $abad               ; bit 15 of placement_index: never tested
abb4  m0     dec a
abb5  m0     asl a
abb6  m0     tax
abb7  m0     lda $7e6180,x
abbb  m0     bpl $abad               ; bit 15 of the placement word clear: kept
abbd  m0     tyx
abbe  m0     brl $ab87               ; choice: BRL
abc1  m0     lda $0a,x
abc3  m0     and #imm                ; expiry selector
abc6  m0     asl a
abc7  m0     tax
abc8  m0     jsr ($a978,x)           ; despawn_expiry_table
abcb  m0     bcs $abe4
abcd  m0     lda $0008,y
abd0  m0     dec a
abd1  m0     asl a
abd2  m0     tax
abd3  m0     lda $7e6180,x
abd7  m0     and #imm                ; free the placement
abda  m0     sta $7e6180,x
abde  m0     jsl $bb9482
abe2  m0     sec
abe3  m0     rtl
abe4  m0     jsl $bb9482
abe8  m0     ldx $70
abea  m0     lda #imm                ; placeholder behaviour
abed  m0     jsr $b884               ; obj_set_behaviour
abf0  m0     stz $24,x               ; frame
abf2  m0     stz $20,x               ; frame_loaded
abf4  m0     stz $12,x
abf6  m0     stz $16,x
abf8  m0     stz $38,x               ; state, state_aux
abfa  m0     sec
abfb  m0     rtl
