; Bank $B4: entry records and marking, link selection and tests, the path
; list and move start, the linked string object and the per-sub-list
; set-up and vertical-blank dispatchers.
.page b4:b800
.total 454
.modes m0=454

; The last two instructions of mode_entry_position (entered at $B7F6).
.routine mode_entry_position_tail b4:b800 b4:b803 2 m0=2
.insn b4:b803
b800  m0     ldx $0004,y           ; pos_y
b803  m0     rts

; mode_entry_locate: A = entry number; X = A = its record.
.routine mode_entry_locate b4:b804 b4:b81d 15 m0=15
b804  m0     sta $20
b806  m0     ldx $1c3f             ; mode_header_ptr
b809  m0     lda $0006,x           ; entry_table
b80c  m0     sta $1e
b80e  m0     lda $20
b810  m0     asl a
b811  m0     asl a
b812  m0     asl a
b813  m0     clc
b814  m0     adc $20
b816  m0     adc $20
b818  m0     adc $20
b81a  m0     adc $1e
b81c  m0     tax
b81d  m0     rts

; Service slot targets: the caller's data bank is kept around the bodies.
.routine mode_entry_select b4:b81e b4:b825 6 m0=6
b81e  m0     phb
b81f  m0     phk
b820  m0     plb
b821  m0     jsr $b82e
b824  m0     plb
b825  m0     rtl
.routine mode_entry_emit b4:b826 b4:b82d 6 m0=6
b826  m0     phb
b827  m0     phk
b828  m0     plb
b829  m0     jsr $b854
b82c  m0     plb
b82d  m0     rtl

; mode_entry_select body: A = offset of a link byte in the current entry;
; it runs on into the body of mode_entry_emit.
.routine mode_entry_select_body b4:b82e b4:b853 17 m0=17
b82e  m0     sta $1c
b830  m0     lda $05e7
b833  m0     jsr $b804
b836  m0     clc
b837  m0     adc $1c
b839  m0     tax
b83a  m0     lda $0000,x           ; the link byte and the one after it
b83d  m0     tay
b83e  m0     and #imm
b841  m0     cmp #imm              ; no link this way
b844  m0     beq $b87b
b846  m0     bit #$0080
b849  m0     beq $b854
b84b  m0     lda $1c65             ; mode_entry_flags_latch
b84e  m0     bit #$0002
b851  m0     beq $b87b             ; choice: the refusals return through the emit body's RTS
b853  m0     tya                   ; the whole word

; mode_entry_emit body: A = link code.
.routine mode_entry_emit_body b4:b854 b4:b87b 22 m0=22
.insn b4:b854 b4:b87b
b854  m0     sta $1c59             ; mode_link_code
b857  m0     and #imm              ; link number
b85a  m0     dec a
b85b  m0     asl a
b85c  m0     sta $1a
b85e  m0     asl a
b85f  m0     clc                   ; 6 x (k - 1) with no stray carry
b860  m0     adc $1a
b862  m0     clc
b863  m0     adc $1c4f             ; mode_link_table_ptr
b866  m0     sta $1a
b868  m0     lda $1c59
b86b  m0     and #imm
b86e  m0     asl a
b86f  m0     asl a
b870  m0     xba                   ; the end offset
b871  m0     sta $001c             ; choice: e stored absolute
b874  m0     clc
b875  m0     adc $1a
b877  m0     tax
b878  m0     jsr $bac8             ; mode_link_emit_path
b87b  m0     rts

; mode_release_linked_object: Y = the record holding the link.
.routine mode_release_linked_object b4:b87c b4:b888 7 m0=7
b87c  m0     ldx $18,y             ; field_18
b87e  m0     beq $b888
b880  m0     lda #imm
b883  m0     sta $6c,x             ; work_6c
b885  m0     tyx
b886  m0     stz $18,x
b888  m0     rts

; mode_entry_spawn: A = entry number.
.routine mode_entry_spawn b4:b889 b4:b89c 10 m0=10
b889  m0     phb
b88a  m0     phk
b88b  m0     plb
b88c  m0     jsr $b804
b88f  m0     jsr $b9f3             ; mode_entry_get_flags
b892  m0     sta $1c65
b895  m0     lda #imm              ; block count
b898  m0     jsr $b89d
b89b  m0     plb
b89c  m0     rtl

; mode_spawn_string_object: A = sprite block count.
.routine mode_spawn_string_object b4:b89d b4:b905 43 m0=43
b89d  m0     ldy #imm              ; object kind
b8a0  m0     jsl $bb85f7           ; obj_spawn_multiblock_n
b8a4  m0     bcc $b8a7
b8a6  m0     rts
b8a7  m0     ldx $76               ; slot_ptr
b8a9  m0     lda $04c4             ; pad_assign_mode
b8ac  m0     cmp #imm
b8af  m0     bne $b8bd
b8b1  m0     lda $04c6             ; active_player
b8b4  m0     beq $b8bd
b8b6  m0     lda #imm
b8b9  m0     jsl $bb85a0           ; obj_palette_change
b8bd  m0     lda #imm
b8c0  m0     sta $5e,x             ; motion_anchor_y
b8c2  m0     txa
b8c3  m0     ldy $04f9
b8c6  m0     sta $0018,y           ; the lead's link
b8c9  m0     lda $001a,y           ; string number
b8cc  m0     and #imm
b8cf  m0     dec a
b8d0  m0     asl a
b8d1  m0     tax
b8d2  m0     pea $b47e             ; choice: DB := $7E with $B4 left on the stack
b8d5  m0     plb
b8d6  m0     ldy $a7ba,x           ; string offset
b8d9  m0     ldx #imm              ; destination offset
b8dc  m0     lda $a9de,y
b8df  m0     sta $7effe0,x         ; choice: the buffer written long
b8e3  m0     inx
b8e4  m0     iny
b8e5  m0     lda $a9de,y
b8e8  m0     bne $b8dc
b8ea  m0     lda $1c65
b8ed  m0     and #imm
b8f0  m0     cmp #imm
b8f3  m0     bne $b8fd
b8f5  m0     lda #imm              ; the extra byte
b8f8  m0     sta $7effe0,x
b8fc  m0     inx
b8fd  m0     plb
b8fe  m0     lda #$0000
b901  m0     sta $7effe0,x
b905  m0     rts

; mode_entry_flag_reachable, re-entered at $B909 with A = an entry.
.routine mode_entry_flag_reachable b4:b906 b4:b964 44 m0=44
.insn b4:b909
b906  m0     lda $05e7
b909  m0     jsr $b804
b90c  m0     ldy #imm              ; link bytes
b90f  m0     phx
b910  m0     phy
b911  m0     stz $1c
b913  m0     lda $0006,x
b916  m0     bit #$0080
b919  m0     bne $b95e             ; special link: none for the walk
b91b  m0     bit #$0040
b91e  m0     beq $b922
b920  m0     inc $1c               ; the far end is end_b
b922  m0     and #imm
b925  m0     dec a
b926  m0     sta $1a
b928  m0     asl a
b929  m0     clc                   ; 6 x (b - 1), a plain product
b92a  m0     adc $1a
b92c  m0     asl a
b92d  m0     ora $1c               ; choice: the end offset ORed into the even record offset
b92f  m0     clc
b930  m0     adc $1c4f
b933  m0     tax
b934  m0     lda $0000,x
b937  m0     and #imm              ; the far end's entry
b93a  m0     cmp $05e7
b93d  m0     beq $b95e
b93f  m0     bmi $b95e
b941  m0     jsr $b804
b944  m0     jsr $b9f3
b947  m0     ora #imm
b94a  m0     sta $0632,y
b94d  m0     lda $0001,x
b950  m0     and #imm
b953  m0     cmp #imm              ; choice: the kind less the immediate tested by a compare (its N), A keeps the masked kind
b956  m0     bpl $b95e
b958  m0     lda $0020             ; choice: the entry number read absolute
b95b  m0     jsr $b909
b95e  m0     ply
b95f  m0     plx
b960  m0     inx
b961  m0     dey
b962  m0     bne $b90f
b964  m0     rts

; mode_entry_mark: slot target, A = entry number.
.routine mode_entry_mark b4:b965 b4:b96f 7 m0=7
b965  m0     phb
b966  m0     phk
b967  m0     plb
b968  m0     jsr $b804
b96b  m0     jsr $b970
b96e  m0     plb
b96f  m0     rtl

; mode_entry_mark_x: X = entry record.
.routine mode_entry_mark_x b4:b970 b4:b9ce 35 m0=35
b970  m0     stx $1c89             ; mode_mark_entry_ptr
b973  m0     lda $0001,x
b976  m0     and #imm              ; kind
b979  m0     cmp #imm
b97c  m0     bcc $b9cb
b97e  m0     cmp #imm
b981  m0     bcs $b9cb
b983  m0     tay
b984  m0     lda $0632,y
b987  m0     bit #$0001
b98a  m0     bne $b9cb             ; marked before
b98c  m0     ora #imm
b98f  m0     sta $0632,y
b992  m0     lda #imm
b995  m0     tsb $05fb
b998  m0     bne $b9cb
b99a  m0     lda $b9bf,y           ; block number of the kind
b99d  m0     and #imm
b9a0  m0     jsr $c9dd             ; mode_copy_map_block
b9a3  m0     lda $1973             ; camera_y
b9a6  m0     sec
b9a7  m0     sbc #imm
b9aa  m0     sta $197b             ; bg_strip_select
b9ad  m0     ldx $1c8f
b9b0  m0     beq $b9b9
b9b2  m0     jsl $bb85e8           ; obj_delete_x
b9b6  m0     stz $1c8f
b9b9  m0     jsr $b9d5             ; mode_spawn_mark_effect
b9bc  m0     ldx $1c89
b9bf  m0     lda $0002,x
b9c2  m0     sta $0012,y
b9c5  m0     lda $0004,x
b9c8  m0     sta $0016,y
b9cb  m0     ldx $1c89
b9ce  m0     rts

; mode_spawn_mark_effect
.routine mode_spawn_mark_effect b4:b9d5 b4:b9f2 10 m0=10
b9d5  m0     lda #imm
b9d8  m0     jsl $b28012           ; snd_queue_effect
b9dc  m0     lda #imm
b9df  m0     jsl $b28012
b9e3  m0     ldy #imm
b9e6  m0     jsl $bb8585           ; obj_spawn
b9ea  m0     ldy $76
b9ec  m0     lda #imm
b9ef  m0     tsb $05fb
b9f2  m0     rts

; mode_entry_get_flags: X = entry record.
.routine mode_entry_get_flags b4:b9f3 b4:ba35 29 m0=29
b9f3  m0     lda $0001,x
b9f6  m0     and #imm
b9f9  m0     cmp #imm
b9fc  m0     bne $ba02
b9fe  m0     lda #imm              ; a fixed flag word; Y as it was
ba01  m0     rts
ba02  m0     cmp #imm
ba05  m0     bne $ba10
ba07  m0     clc
ba08  m0     adc $05e5
ba0b  m0     adc #imm              ; conflict: k + $05E5 + an immediate is a plain sum, but the routine's 29 leave no room for a second CLC here
ba0e  m0     bra $ba31
ba10  m0     cmp #imm
ba13  m0     bne $ba20
ba15  m0     clc
ba16  m0     adc $05e5
ba19  m0     clc
ba1a  m0     adc #imm
ba1d  m0     jmp $ba31             ; choice: a three-byte jump
ba20  m0     ldy $05e5
ba23  m0     bne $ba31
ba25  m0     bit #$0040
ba28  m0     beq $ba31
ba2a  m0     and #imm
ba2d  m0     clc
ba2e  m0     adc #imm
ba31  m0     tay
ba32  m0     lda $0632,y           ; mode_entry_flag_table
ba35  m0     rts

; mode_entry_check: slot target, A = link code.
.routine mode_entry_check b4:ba36 b4:ba61 26 m0=26
ba36  m0     phb
ba37  m0     phk
ba38  m0     plb
ba39  m0     sta $1c59
ba3c  m0     and #imm
ba3f  m0     dec a
ba40  m0     asl a
ba41  m0     sta $1a
ba43  m0     asl a
ba44  m0     clc                   ; 6 x (k - 1) with no stray carry
ba45  m0     adc $1a
ba47  m0     clc
ba48  m0     adc $1c4f
ba4b  m0     sta $1a
ba4d  m0     lda $1c59
ba50  m0     and #imm
ba53  m0     asl a
ba54  m0     asl a
ba55  m0     xba
ba56  m0     sta $001c             ; choice: e stored absolute
ba59  m0     clc
ba5a  m0     adc $1a
ba5c  m0     tax
ba5d  m0     jsr $ba62
ba60  m0     plb
ba61  m0     rtl

; mode_link_test_end: X = end byte address, DP $1A = link record.
.routine mode_link_test_end b4:ba62 b4:baaa 34 m0=34
.insn b4:ba9c
ba62  m0     lda $0000,x
ba65  m0     and #imm
ba68  m0     sec                   ; the carry the exit end returns
ba69  m0     bit #$0080
ba6c  m0     bne $ba98
ba6e  m0     bit #$0040
ba71  m0     beq $ba76
ba73  m0     and #imm
ba76  m0     phx
ba77  m0     jsr $b804
ba7a  m0     jsr $b970             ; mode_entry_mark_x
ba7d  m0     jsr $b9f3
ba80  m0     sta $1c65
ba83  m0     plx
ba84  m0     bit #$0080
ba87  m0     beq $baa0
ba89  m0     bit #$0004
ba8c  m0     beq $baa0
ba8e  m0     ldy $1c67             ; a substitute record
ba91  m0     beq $ba96
ba93  m0     sty $1a
ba95  m0     tyx
ba96  m0     sec
ba97  m0     rts
ba98  m0     sec                   ; choice: the exit end's "carry set" at its branch target, since the pinned call leaves no room after it (every branch target is compiled)
ba99  m0     ldy #imm              ; an exit end
ba9c  m0     jsr $cc42             ; mode_arm_countdown
ba9f  m0     rts                   ; conflict: the exit end returns with carry set, but after an armed countdown the carry is what its sound queueing leaves; the pinned call and the room to $BAAA leave no SEC after it
baa0  m0     jsr $baab             ; mode_link_limit_flags
baa3  m0     bit #$0001
baa6  m0     clc
baa7  m0     beq $baaa
baa9  m0     sec
baaa  m0     rts

; mode_link_limit_flags: A = flag word, X = end byte address.
.routine mode_link_limit_flags b4:baab b4:bac7 16 m0=16
baab  m0     ldy $05e5
baae  m0     cpy #imm
bab1  m0     bne $bac7
bab3  m0     tay                   ; the flag word kept in Y
bab4  m0     lda $0000,x
bab7  m0     and #imm
baba  m0     dec a
babb  m0     dec a
babc  m0     dec a
babd  m0     bmi $bac6
babf  m0     cmp $05ff
bac2  m0     bmi $bac6
bac4  m0     tdc                   ; no flag bits: A = Y = 0
bac5  m0     tay
bac6  m0     tya
bac7  m0     rts

; mode_link_emit_path: X = end byte address, DP $1A = record, DP $1C = e.
.routine mode_link_emit_path b4:bac8 b4:bbb2 100 m0=100
.insn b4:bae6 b4:bb25 b4:bb2d b4:bb67
bac8  m0     jsr $ba62             ; mode_link_test_end
bacb  m0     bcs $bace
bacd  m0     rts                   ; the end is refused
bace  m0     lda $0000,x
bad1  m0     bit #$0040
bad4  m0     beq $bad9
bad6  m0     lda #imm              ; the substitute destination
bad9  m0     and #imm
badc  m0     ldx $1a
bade  m0     ldy $0002,x           ; path_start
bae1  m0     beq $bacd
bae3  m0     sta $05e7             ; mode_entry_current
bae6  m0     jsr $b7eb             ; mode_path_reset
bae9  m0     stz $1c53             ; mode_path_word_count
baec  m0     lda $0000,y
baef  m0     and #imm
baf2  m0     bne $bb07
baf4  m0     lda $0001,y           ; a point: its X word now, its Y word through the one-word store
baf7  m0     sta [$46]
baf9  m0     inc $46
bafb  m0     inc $46
bafd  m0     inc $1c53
bb00  m0     lda $0003,y
bb03  m0     iny
bb04  m0     iny
bb05  m0     iny
bb06  m0     iny
bb07  m0     sta [$46]
bb09  m0     inc $46
bb0b  m0     inc $46
bb0d  m0     inc $1c53
bb10  m0     iny
bb11  m0     tya
bb12  m0     cmp $0004,x           ; path_end
bb15  m0     bcc $baec
bb17  m0     lda $1c
bb19  m0     beq $bb28
bb1b  m0     lda $1c53
bb1e  m0     lsr a
bb1f  m0     lsr a                 ; pairs to swap
bb20  m0     sta $1c53
bb23  m0     beq $bb28
bb25  m0     jsr $b7a1             ; mode_path_reverse
bb28  m0     lda $05e7
bb2b  m0     beq $bb3d
bb2d  m0     jsr $b7f6             ; mode_entry_position
bb30  m0     sta [$46]             ; the destination's X
bb32  m0     inc $46
bb34  m0     inc $46
bb36  m0     txa
bb37  m0     sta [$46]             ; and Y
bb39  m0     inc $46
bb3b  m0     inc $46
bb3d  m0     jsr $bbb3             ; mode_path_save_stops
bb40  m0     lda $0000,y
bb43  m0     and #imm
bb46  m0     ldx $04f9             ; player_lead_ptr
bb49  m0     sta $001a,x           ; choice: the lead's fields absolute indexed here
bb4c  m0     lda $0046             ; choice: the list end read absolute
bb4f  m0     sta $006a,x           ; work_6a
bb52  m0     ldy $05e7
bb55  m0     beq $bb5b
bb57  m0     sec
bb58  m0     sbc #imm
bb5b  m0     ldy $04fd             ; player_partner_ptr
bb5e  m0     sta $006a,y
bb61  m0     lda #imm
bb64  m0     sta $002e             ; choice: absolute
bb67  m0     jsr $b7f0             ; mode_path_reset, second entry: A = the list start
bb6a  m0     sta $5c,x             ; motion_anchor_x
bb6c  m0     sta $68,x             ; work_68
bb6e  m0     tay                   ; p
bb6f  m0     lda $7ea8dc           ; mode_prev_stop_y
bb73  m0     beq $bb8e
bb75  m0     lda $1c59
bb78  m0     eor $1c55
bb7b  m0     and #imm
bb7e  m0     cmp #imm
bb81  m0     beq $bb8e
bb83  m0     lda #imm
bb86  m0     sta $2e
bb88  m0     tya
bb89  m0     sec
bb8a  m0     sbc #imm
bb8d  m0     tay
bb8e  m0     ldx $04fd             ; player_partner_ptr
bb91  m0     sty $5c,x
bb93  m0     sty $68,x
bb95  m0     ldy $04f9             ; the lead, kept in Y for the release
bb98  m0     lda #imm
bb9b  m0     sta $005a,y           ; motion type and phase
bb9e  m0     stz $5a,x
bba0  m0     lda #imm
bba3  m0     sta $38,x             ; state
bba5  m0     lda $2e
bba7  m0     sta $1c,x             ; field_1c
bba9  m0     jsr $b87c             ; mode_release_linked_object
bbac  m0     lda $1c59
bbaf  m0     sta $1c55             ; mode_link_code_prev
bbb2  m0     rts

; mode_path_save_stops
.routine mode_path_save_stops b4:bbb3 b4:bbdc 17 m0=17
bbb3  m0     lda $1c41             ; mode_stop_x
bbb6  m0     sta $7ea8da
bbba  m0     lda $1c57             ; mode_stop_y
bbbd  m0     sta $7ea8dc
bbc1  m0     lda $46
bbc3  m0     sec
bbc4  m0     sbc #imm
bbc7  m0     sta $1a
bbc9  m0     lda #imm
bbcc  m0     sta $1c               ; bank of the long pointer
bbce  m0     lda [$1a]
bbd0  m0     sta $1c41
bbd3  m0     inc $1a
bbd5  m0     inc $1a
bbd7  m0     lda [$1a]
bbd9  m0     sta $1c57
bbdc  m0     rts

; Per-sub-list dispatchers: the routine reached returns to our caller.
.routine mode_run_05e5_setup b4:bbdd b4:bbe4 4 m0=4
bbdd  m0     lda $05e5
bbe0  m0     asl a
bbe1  m0     tax
bbe2  m0     jmp ($bbe5,x)
.data b4:bbe5 b4:bbf6 setup_table
.routine mode_run_05e5_vblank b4:bbf7 b4:bbfe 4 m0=4
bbf7  m0     lda $05e5
bbfa  m0     asl a
bbfb  m0     tax
bbfc  m0     jmp ($bbff,x)
.data b4:bbff b4:bbff vblank_table

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:b995 tsb

; The exit end's call of mode_arm_countdown, named by kind among that
; routine's callers.
.insn b4:ba9c jsr
