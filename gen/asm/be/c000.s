; Bank $BE, contact, hit and attack services and the carry, touch and
; box-pair services, behind the bank $BE service table.
.page be:c000
.total 384
.modes m0=384
; be_service_table: twelve translated JMP slots; the others run in the interpreter.
.routine be_service_table be:c000 be:c04a 12
.data be:c00c be:c00e untranslated_slot
.data be:c015 be:c01a untranslated_slot
.data be:c01e be:c020 untranslated_slot
.data be:c027 be:c029 untranslated_slot
.data be:c02d be:c041 untranslated_slot
.data be:c045 be:c047 untranslated_slot
c000  m0     jmp $c1b1               ; obj_hit_overlapping
c003  m0     jmp $c25e               ; obj_box_overlap_pair
c006  m0     jmp $c2a3               ; obj_hit_take
c009  m0     jmp $c2f9               ; obj_attack, second entry
c00f  m0     jmp $c122               ; obj_touch_player
c012  m0     jmp $c176               ; obj_contact_check
c01b  m0     jmp $c05c               ; obj_carry_riders
c021  m0     jmp $c1e0               ; obj_hit_effect, long entry
c024  m0     jmp $c2fb               ; obj_attack
c02a  m0     jmp $c161               ; obj_box_at_anchor
c042  m0     jmp $c0cb               ; obj_carry_attach, long entry
c048  m0     jmp $e919               ; obj_solid_register
; $BE:C04B-$BE:C05B: no instruction here is translated.
; obj_carry_riders.
.routine obj_carry_riders be:c05c be:c0ca 45   ; count as listed
.insn be:c060 be:c066 be:c094 be:c09c be:c0a9 be:c0b8
c05c  m0     jsl $bce43c             ; obj_box_build_fixed
c060  m0     bra $c066               ; over four bytes that never run
.data be:c062 be:c065 never_run
c066  m0     lda $58,x               ; field_58
c068  m0     and #imm
c06b  m0     bpl $c070
c06d  m0     ora #imm
c070  m0     xba
c071  m0     sec
c072  m0     sbc #imm
c075  m0     pha                     ; the shift d
c076  m0     clc
c077  m0     adc $001832
c07b  m0     sta $001832             ; box 6 top
c07f  m0     sta $001842             ; and box 8 top
c083  m0     pla
c084  m0     clc
c085  m0     adc $001836
c089  m0     sta $001836
c08d  m0     sta $001846
c091  m0     lda #imm                ; class mask
c094  m0     jsl $bce8ea             ; obj_find_point_in_box_first
c098  m0     bcs $c0a2
c09a  m0     tdc                     ; phase 1 ran out: A = 0, carry clear
c09b  m0     rtl
c09c  m0     jsl $bce905             ; obj_find_point_in_box_next
c0a0  m0     bcc $c09a
c0a2  m0     jsr $c0cf               ; obj_carry_attach
c0a5  m0     bmi $c09c
c0a7  m0     beq $c0b4
c0a9  m0     jsl $bce905
c0ad  m0     bcc $c0c3
c0af  m0     jsr $c0cf
c0b2  m0     bne $c0a9
c0b4  m0     lda $78
c0b6  m0     sta $76                 ; slot_ptr := the object that gave 0
c0b8  m0     jsl $bce905
c0bc  m0     bcc $c0c6
c0be  m0     jsr $c0cf
c0c1  m0     bra $c0b8
c0c3  m0     tdc
c0c4  m0     sec
c0c5  m0     rtl
c0c6  m0     lda #imm
c0c9  m0     sec
c0ca  m0     rtl
.routine obj_carry_attach be:c0cb be:c121 43   ; count as listed
.insn be:c0cf
c0cb  m0     jsr $c0cf               ; the long entry
c0ce  m0     rtl
c0cf  m0     ldx $70                 ; the carrier
c0d1  m0     ldy $78                 ; the candidate
c0d3  m0     lda $d2
c0d5  m0     clc
c0d6  m0     adc $56,x               ; prev_y
c0d8  m0     sec
c0d9  m0     sbc $16,x
c0db  m0     sec
c0dc  m0     sbc $0056,y
c0df  m0     clc
c0e0  m0     adc #imm                ; margin
c0e3  m0     bpl $c0f1
c0e5  m0     lda $0028,y
c0e8  m0     and #imm
c0eb  m0     bne $c0f1
c0ed  m0     lda #imm                ; not attached
c0f0  m0     rts
c0f1  m0     lda $d2
c0f3  m0     clc
c0f4  m0     adc $32,x
c0f6  m0     sec
c0f7  m0     sbc $16,x
c0f9  m0     sta $0018,y
c0fc  m0     lda $002c,x             ; choice: the carrier's anchor X read absolute
c0ff  m0     sec
c100  m0     sbc $12,x               ; the shift to the anchor
c102  m0     sta $0052,y
c105  m0     pha
c106  m0     clc
c107  m0     adc $d4
c109  m0     sta $0050,y
c10c  m0     pla
c10d  m0     clc
c10e  m0     adc $d0
c110  m0     sta $004e,y
c113  m0     stx $4c,y               ; field_4c := the carrier
c115  m0     lda $0028,y
c118  m0     ora #imm
c11b  m0     sta $0028,y
c11e  m0     and #imm
c121  m0     rts
.routine obj_touch_player be:c122 be:c160 23   ; count as listed
.insn be:c129
c122  m0     jsl $bce43c
c126  m0     lda #imm
c129  m0     jsl $bce58e             ; obj_box_hit_partner
c12d  m0     bcc $c0ce               ; no touch: the RTL of the long attach entry
c12f  m0     ldy $04ff               ; player_partner_block_ptr
c132  m0     lda $78
c134  m0     cmp $0004f9             ; choice: the lead compared through a long address
c138  m0     bne $c13d
c13a  m0     ldy $04fb               ; player_lead_block_ptr
c13d  m0     lda $0028,y             ; the older record
c140  m0     sta $002e,y
c143  m0     lda $002a,y
c146  m0     sta $0030,y
c149  m0     lda $002c,y
c14c  m0     sta $0032,y
c14f  m0     ldx $70                 ; X = current on return
c151  m0     stx $28,y               ; touch_object
c153  m0     lda #imm
c156  m0     sta $002a,y
c159  m0     lda #imm
c15c  m0     sta $002c,y
c15f  m0     sec
c160  m0     rtl
.routine obj_box_at_anchor be:c161 be:c175 10   ; count as listed
.insn be:c172
c161  m0     lda $1e,x
c163  m0     and #imm
c166  m0     cmp #imm                ; the mirror flag in the carry
c169  m0     ldy $32,x
c16b  m0     lda $24,x               ; frame
c16d  m0     pha
c16e  m0     lda $2c,x
c170  m0     tax
c171  m0     pla
c172  m0     jml $bce2ec             ; obj_box_of_frame
.routine obj_contact_check be:c176 be:c1b0 27   ; count as listed
.insn be:c17f be:c182
c176  m0     sta $3e
c178  m0     lda #imm
c17b  m0     phk
c17c  m0     pea $c181
c17f  m0     jml [$1864]             ; box_response_vector
c182  m0     bcs $c189
c184  m0     ldx $70
c186  m0     txy
c187  m0     clc
c188  m0     rtl
c189  m0     lda $1852               ; box_contact_bits
c18c  m0     bit #$0404
c18f  m0     bne $c19f
c191  m0     bit #$0001
c194  m0     beq $c184
c196  m0     ldx $78
c198  m0     lda $4a,x               ; script_flags of the other object
c19a  m0     and #imm
c19d  m0     bne $c184
c19f  m0     lda $1862               ; placement_transfer_off
c1a2  m0     bne $c1a8
c1a4  m0     jsl $bb85ac             ; obj_placement_transfer_flag
c1a8  m0     ldx $70
c1aa  m0     ldy $78
c1ac  m0     lda #imm
c1af  m0     sec
c1b0  m0     rtl
.routine obj_hit_overlapping be:c1b1 be:c1df 21   ; count as listed
.insn be:c1b3 be:c1bb
c1b1  m0     sty $3e
c1b3  m0     jsl $bce75e             ; obj_find_box_overlap_first
c1b7  m0     ldx $70
c1b9  m0     bcc $c1b0
c1bb  m0     jsr $c1e4               ; obj_hit_effect
c1be  m0     ldy $78
c1c0  m0     lda $003c,y
c1c3  m0     ora $3e
c1c5  m0     sta $003c,y             ; hit_flags
c1c8  m0     lda $1e,x
c1ca  m0     eor $2a,x
c1cc  m0     and #imm
c1cf  m0     eor $2a,x
c1d1  m0     and #imm
c1d4  m0     clc
c1d5  m0     adc $70
c1d7  m0     sec
c1d8  m0     sbc #imm
c1db  m0     sta $003e,y             ; hit_source
c1de  m0     sec
c1df  m0     rtl
.routine obj_hit_effect be:c1e0 be:c236 33   ; count as listed
.insn be:c1e4 be:c1f8 be:c1fe be:c202
c1e0  m0     jsr $c1e4               ; the long entry
c1e3  m0     rtl
c1e4  m0     jsl $bce2e6             ; obj_box_fetch_a
c1e8  m0     bcs $c234
c1ea  m0     ldx $78
c1ec  m0     cpx $04f9
c1ef  m0     bne $c1fe
c1f1  m0     lda $4a,x
c1f3  m0     and #imm
c1f6  m0     beq $c1fe
c1f8  m0     jsl $bce2e0             ; obj_box_fetch_player_b
c1fc  m0     bra $c202
c1fe  m0     jsl $bce2dd             ; obj_box_fetch_player_a
c202  m0     jsl $bec237             ; obj_set_contact_point
c206  m0     lda $1860               ; hit_effect_off
c209  m0     bne $c234
c20b  m0     ldy #imm                ; the effect's object kind
c20e  m0     jsl $bb8585             ; obj_spawn
c212  m0     bcs $c234
c214  m0     ldx $70
c216  m0     ldy $76
c218  m0     lda $1e,x
c21a  m0     eor $001e,y
c21d  m0     and #imm
c220  m0     eor $001e,y
c223  m0     sta $001e,y             ; attr
c226  m0     lda $0e,x
c228  m0     eor $000e,y
c22b  m0     and #imm
c22e  m0     eor $000e,y
c231  m0     sta $000e,y             ; draw_order
c234  m0     ldx $70
c236  m0     rts
.routine obj_set_contact_point be:c237 be:c25d 21   ; count as listed
c237  m0     lda $d0
c239  m0     cmp $d8
c23b  m0     bcc $c242
c23d  m0     clc
c23e  m0     adc $dc
c240  m0     bra $c246
c242  m0     lda $d4
c244  m0     adc $d8                 ; the carry is clear
c246  m0     lsr a
c247  m0     sta $1867               ; contact_point_x
c24a  m0     lda $d2
c24c  m0     cmp $da
c24e  m0     bcc $c255
c250  m0     clc
c251  m0     adc $de
c253  m0     bra $c259
c255  m0     lda $d6
c257  m0     adc $da
c259  m0     lsr a
c25a  m0     sta $1869
c25d  m0     rtl
.routine obj_box_overlap_pair be:c25e be:c2a2 30   ; count as listed
.insn be:c265 be:c269 be:c270
c25e  m0     ldx $70
c260  m0     sty $70
c262  m0     sty $78
c264  m0     phx
c265  m0     jsl $bce425             ; obj_box_build for the other object
c269  m0     jsl $bce2e9             ; obj_box_fetch_b
c26d  m0     plx
c26e  m0     stx $70
c270  m0     jsl $bce425
c274  m0     lda $d4
c276  m0     cmp $1830
c279  m0     bcc $c29e
c27b  m0     lda $1834
c27e  m0     cmp $d0
c280  m0     bcc $c29e
c282  m0     sta $dc
c284  m0     lda $1836
c287  m0     cmp $d2
c289  m0     bcc $c29e
c28b  m0     sta $de
c28d  m0     lda $d6
c28f  m0     cmp $1832
c292  m0     bcc $c29e
c294  m0     lda $1830
c297  m0     sta $d8
c299  m0     lda $1832
c29c  m0     sta $da
c29e  m0     ldx $70
c2a0  m0     ldy $78
c2a2  m0     rtl
.routine obj_hit_take be:c2a3 be:c2dc 28   ; count as listed
c2a3  m0     sta $40
c2a5  m0     ldx $70
c2a7  m0     lda $3c,x               ; hit_flags
c2a9  m0     sta $3e
c2ab  m0     bne $c2af
c2ad  m0     clc
c2ae  m0     rtl
c2af  m0     stz $3c,x
c2b1  m0     lda $3e,x               ; hit_source
c2b3  m0     and #imm
c2b6  m0     clc
c2b7  m0     adc #imm
c2ba  m0     sta $78
c2bc  m0     lda $3e
c2be  m0     and $40
c2c0  m0     bne $c2ca
c2c2  m0     ldy #imm
c2c5  m0     lda #imm
c2c8  m0     sec
c2c9  m0     rtl
c2ca  m0     lda $1862
c2cd  m0     bne $c2d3
c2cf  m0     jsl $bb85ac
c2d3  m0     ldx $70
c2d5  m0     ldy #imm
c2d8  m0     lda #imm
c2db  m0     sec
c2dc  m0     rtl
; $BE:C2DD-$BE:C2F8: no instruction here is translated.
.routine obj_attack be:c2f9 be:c316 14   ; count as listed
.insn be:c2fb be:c30e be:c311
c2f9  m0     tax                     ; second entry: A as all three parameters
c2fa  m0     txy
c2fb  m0     sta $1854
c2fe  m0     stx $1856
c301  m0     sty $1858
c304  m0     stz $185a
c307  m0     lda #imm
c30a  m0     phk
c30b  m0     pea $c310
c30e  m0     jml [$1864]
c311  m0     bcs $c338
c313  m0     ldx $70                 ; no contact: carry clear
c315  m0     txy
c316  m0     rtl
.routine obj_attack_mark_target be:c317 be:c32d 10   ; count as listed
c317  m0     lda $40
c319  m0     and #imm
c31c  m0     cmp #imm
c31f  m0     beq $c32e
c321  m0     ldx $78
c323  m0     lda $3c,x
c325  m0     ora #imm
c328  m0     sta $3c,x
c32a  m0     lda $70
c32c  m0     sta $3e,x
.routine obj_attack_next be:c32e be:c368 25   ; count as listed
.insn be:c32e be:c338 be:c341 be:c345 be:c356 be:c359
c32e  m0     jsl $bce5bc             ; obj_box_hit_others
c332  m0     bcs $c338
c334  m0     ldx $70                 ; no further candidate: carry clear
c336  m0     txy
c337  m0     rtl
c338  m0     lda #imm
c33b  m0     jsl $b8807b             ; player_test_state_attr
c33f  m0     bcs $c32e
c341  m0     jsl $bce2dd             ; obj_box_fetch_player_a
c345  m0     jsl $bce2e6             ; obj_box_fetch_a
c349  m0     ldy $78
c34b  m0     lda $004b,y
c34e  m0     and #imm
c351  m0     asl a
c352  m0     sta $185c               ; attack_class_index
c355  m0     tax
c356  m0     jsr ($c369,x)           ; attack_class_table
c359  m0     sta $185a               ; attack_response_index
c35c  m0     lda $40
c35e  m0     and #imm
c361  m0     beq $c379
c363  m0     ldx $70
c365  m0     ldy $78
c367  m0     sec
c368  m0     rtl
.data be:c369 be:c378 attack_class_table
c379  m0     ldx $185a
c37c  m0     jmp ($c37f,x)           ; attack_response_table
.data be:c37f be:c38e attack_response_table
.routine obj_contact_exit_none be:c38f be:c393 4   ; count as listed
c38f  m0     ldx $70
c391  m0     txy
c392  m0     clc
c393  m0     rtl
.routine obj_attack_respond_a_or_x be:c394 be:c3b3 14   ; count as listed
c394  m0     ldx $00,y               ; the target's behaviour
c396  m0     lda $1854
c399  m0     cpx #imm
c39c  m0     bne $c3a1
c39e  m0     lda $1856
c3a1  m0     sta $3e
c3a3  m0     sta $40
c3a5  m0     lda $004b,y
c3a8  m0     and #imm
c3ab  m0     lsr a
c3ac  m0     lsr a
c3ad  m0     sta $185e               ; attack_final_index
c3b0  m0     tax
c3b1  m0     jmp ($c3b4,x)           ; attack_final_table_a
.data be:c3b4 be:c3bd attack_final_table_a
.routine obj_attack_respond_y be:c3be be:c3d3 10   ; count as listed
c3be  m0     lda $1858
c3c1  m0     sta $3e
c3c3  m0     sta $40
c3c5  m0     lda $004b,y
c3c8  m0     and #imm
c3cb  m0     lsr a
c3cc  m0     lsr a
c3cd  m0     sta $185e
c3d0  m0     tax
c3d1  m0     jmp ($c3d4,x)           ; attack_final_table_b
.data be:c3d4 be:c3dd attack_final_table_b
.routine obj_attack_respond_y_box_b be:c3de be:c3f9 12   ; count as listed
c3de  m0     jsl $bce2e0             ; obj_box_fetch_player_b
c3e2  m0     ldy $78
c3e4  m0     lda $1858
c3e7  m0     sta $3e
c3e9  m0     sta $40
c3eb  m0     lda $004b,y
c3ee  m0     and #imm
c3f1  m0     lsr a
c3f2  m0     lsr a
c3f3  m0     sta $185e
c3f6  m0     tax
c3f7  m0     jmp ($c3fa,x)           ; attack_final_table_c
.data be:c3fa be:c3ff attack_final_table_c

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn be:c003 be:c006 be:c009 be:c00f be:c012 be:c01b be:c021 be:c024
.insn be:c02a be:c048
