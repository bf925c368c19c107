; Bank $B4: the end of the timed block events step, the leave countdown, the
; wave table builders, the per-sub-list frame steps and the entry objects.
.page b4:cc00
.total 343
.modes m0=343

; mode_step_block_events from the return of its first random call (entered at
; $CB2E on the page before).
.routine mode_step_block_events_tail b4:cc01 b4:cc33 19 m0=19
.insn b4:cc01 b4:cc26 b4:cc33
cc01  m0     and #imm
cc04  m0     adc #imm              ; the random carry is added in
cc07  m0     sta $12,x             ; pos_x
cc09  m0     jsl $808018           ; kern_random
cc0d  m0     and #imm
cc10  m0     adc #imm
cc13  m0     sta $16,x             ; pos_y
cc15  m0     lda $1d39
cc18  m0     cmp #imm              ; c3
cc1b  m0     bne $cc33
cc1d  m0     lda #imm
cc20  m0     tsb $05fb             ; row refresh request
cc23  m0     lda #imm
cc26  m0     jsr $c9dd             ; mode_copy_map_block
cc29  m0     lda $1973
cc2c  m0     sec
cc2d  m0     sbc #imm
cc30  m0     sta $197b
cc33  m0     rts

; mode_unpack_gfx_to_7e
.routine mode_unpack_gfx_to_7e b4:cc34 b4:cc41 5 m0=5
cc34  m0     ldx #imm
cc37  m0     ldy #imm
cc3a  m0     lda #imm
cc3d  m0     jsl $bb85e5           ; gfx_unpack_to_7e
cc41  m0     rts

; mode_arm_countdown: Y = countdown length minus 1.
.routine mode_arm_countdown b4:cc42 b4:cc55 8 m0=8
cc42  m0     lda #imm
cc45  m0     tsb $1c35
cc48  m0     bne $cc55             ; armed before
cc4a  m0     iny
cc4b  m0     sty $1c39
cc4e  m0     lda #imm
cc51  m0     jsl $b28012           ; snd_queue_effect
cc55  m0     rts

.routine mode_hook_return_a b4:cc56 b4:cc56 1 m0=1
cc56  m0     rts

; mode_wave_table_step
.routine mode_wave_table_step b4:cc57 b4:ccb2 52 m0=52
cc57  m0     lda $00
cc59  m0     and #$0003
cc5c  m0     bne $cc71
cc5e  m0     ldx #imm
cc61  m0     lda $7ea35a,x
cc65  m0     dec a
cc66  m0     sta $7ea35a,x
cc6a  m0     inx
cc6b  m0     inx
cc6c  m0     cpx #imm
cc6f  m0     bne $cc61
cc71  m0     pea $b4b9
cc74  m0     plb                   ; DB := $B9, $B4 left on the stack
; The phase term is shifted as in mode_wave_table_pair_step, then cleared
; instead of stored; all 52 instructions are compiled.
cc75  m0     lda $00               ; choice: frame_tick << 4, as the pair step's own load at $CD0F
cc77  m0     asl a
cc78  m0     asl a
cc79  m0     asl a
cc7a  m0     asl a
cc7b  m0     stz $1a
cc7d  m0     lda $00
cc7f  m0     eor #imm
cc82  m0     asl a
cc83  m0     asl a
cc84  m0     asl a
cc85  m0     asl a
cc86  m0     asl a
cc87  m0     sec
cc88  m0     sbc $1a
cc8a  m0     ldx #imm
cc8d  m0     and #imm
cc90  m0     tay
cc91  m0     lda $f278,y           ; motion_sine_table
cc94  m0     lsr a
cc95  m0     lsr a
cc96  m0     lsr a
cc97  m0     lsr a
cc98  m0     lsr a
cc99  m0     lsr a
cc9a  m0     lsr a
cc9b  m0     lsr a
cc9c  m0     clc
cc9d  m0     adc $b4eb3c,x
cca1  m0     sta $7ea15a,x
cca5  m0     tya
cca6  m0     clc
cca7  m0     adc #imm              ; phase step
ccaa  m0     inx
ccab  m0     inx
ccac  m0     cpx #imm
ccaf  m0     bne $cc8d
ccb1  m0     plb
ccb2  m0     rts

; mode_step_slot_counter
.routine mode_step_slot_counter b4:ccb3 b4:cd09 37 m0=37
ccb3  m0     lda $05fb
ccb6  m0     and #imm
ccb9  m0     beq $cd09
ccbb  m0     lda $05fd
ccbe  m0     and #imm
ccc1  m0     bne $cd09
ccc3  m0     lda $04ec
ccc6  m0     and #$ff00            ; a fade runs
ccc9  m0     bne $cd09
cccb  m0     lda $00
cccd  m0     bit #$0007
ccd0  m0     bne $cd09
ccd2  m0     and #imm
ccd5  m0     lsr a
ccd6  m0     lsr a
ccd7  m0     lsr a
ccd8  m0     lsr a
ccd9  m0     lsr a
ccda  m0     tax
ccdb  m0     lda $7e995a,x
ccdf  m0     bne $cce9
cce1  m0     lda #imm
cce4  m0     jsl $b28012
cce8  m0     tdc                   ; 0 again
cce9  m0     inc a
ccea  m0     cmp #imm              ; limit
cced  m0     bcs $cd09
ccef  m0     sta $7e995a,x
ccf3  m0     cpx #imm              ; the deciding slot
ccf6  m0     bne $cd09
ccf8  m0     cmp #imm              ; threshold
ccfb  m0     bcc $cd09
ccfd  m0     lda #imm
cd00  m0     tsb $05fd
cd03  m0     lda #imm
cd06  m0     trb $05fb
cd09  m0     rts

.routine mode_hook_return_b b4:cd0a b4:cd0a 1 m0=1
cd0a  m0     rts

; mode_wave_table_pair_step
.routine mode_wave_table_pair_step b4:cd0b b4:cd9c 86 m0=86
cd0b  m0     pea $b4b9
cd0e  m0     plb
cd0f  m0     lda $00
cd11  m0     asl a
cd12  m0     asl a
cd13  m0     asl a
cd14  m0     asl a
cd15  m0     sta $1a
cd17  m0     lda $00
cd19  m0     eor #imm
cd1c  m0     asl a
cd1d  m0     asl a
cd1e  m0     asl a
cd1f  m0     asl a
cd20  m0     sec
cd21  m0     sbc $1a
cd23  m0     ldx #imm
cd26  m0     and #imm
cd29  m0     tay
cd2a  m0     lda $f278,y
cd2d  m0     lsr a
cd2e  m0     lsr a
cd2f  m0     lsr a
cd30  m0     lsr a
cd31  m0     lsr a
cd32  m0     lsr a
cd33  m0     lsr a
cd34  m0     lsr a
cd35  m0     clc
cd36  m0     adc $b4e65d,x
cd3a  m0     sta $7ea15a,x
cd3e  m0     tya
cd3f  m0     clc
cd40  m0     adc #imm
cd43  m0     inx
cd44  m0     inx
cd45  m0     cpx #imm
cd48  m0     bne $cd26
cd4a  m0     lda $00
cd4c  m0     asl a
cd4d  m0     asl a
cd4e  m0     asl a
cd4f  m0     sta $1a
cd51  m0     lda $00
cd53  m0     eor #imm
cd56  m0     asl a
cd57  m0     asl a
cd58  m0     asl a
cd59  m0     asl a
cd5a  m0     sec
cd5b  m0     sbc $1a
cd5d  m0     ldx #imm
cd60  m0     and #imm
cd63  m0     tay
cd64  m0     lda $f278,y
cd67  m0     lsr a
cd68  m0     lsr a
cd69  m0     lsr a
cd6a  m0     lsr a
cd6b  m0     lsr a
cd6c  m0     lsr a
cd6d  m0     lsr a
cd6e  m0     lsr a
cd6f  m0     clc
cd70  m0     adc $b4e6bd,x
cd74  m0     sta $7ea1ba,x
cd78  m0     tya
cd79  m0     clc
cd7a  m0     adc #imm
cd7d  m0     inx
cd7e  m0     inx
cd7f  m0     cpx #imm
cd82  m0     bne $cd60
cd84  m0     plb
cd85  m0     lda $00
cd87  m0     eor #imm
cd8a  m0     lsr a
cd8b  m0     lsr a
cd8c  m0     sta $7ea26c
cd90  m0     lda $00
cd92  m0     eor #imm
cd95  m0     lsr a
cd96  m0     lsr a
cd97  m0     lsr a
cd98  m0     sta $7ea270
cd9c  m0     rts

; mode_step_current_entry
.routine mode_step_current_entry b4:cd9d b4:cdbf 14 m0=14
cd9d  m0     lda #imm
cda0  m0     trb $05fb
cda3  m0     beq $cdbf
cda5  m0     lda $05e7
cda8  m0     cmp #imm
cdab  m0     beq $cdb7
cdad  m0     cmp #imm
cdb0  m0     beq $cdb7
cdb2  m0     dec $05e7
cdb5  m0     bra $cdba
cdb7  m0     inc $05e7
cdba  m0     ldx $04f9
cdbd  m0     stz $38,x             ; state word := 0
cdbf  m0     rts

; mode_drift_or_arm_by_lead_y
.routine mode_drift_or_arm_by_lead_y b4:cdc0 b4:cddc 12 m0=12
.insn b4:cdd9
cdc0  m0     lda $04ec
cdc3  m0     and #$ff00
cdc6  m0     bne $cdd2
cdc8  m0     ldx $04f9
cdcb  m0     lda $16,x             ; pos_y
cdcd  m0     cmp #imm
cdd0  m0     bcs $cdd6
cdd2  m0     jsr $9f63             ; mode_drift_palette_level
cdd5  m0     rts
cdd6  m0     ldy #imm
cdd9  m0     jsr $cc42
cddc  m0     rts

.routine mode_hook_return_c b4:cddd b4:cddd 1 m0=1
cddd  m0     rts

; mode_spawn_entry_objects
.routine mode_spawn_entry_objects b4:cdde b4:ce01 12 m0=12
.insn b4:cdfe
cdde  m0     lda #imm
cde1  m0     sta $06d8             ; sprite_block_owner
cde4  m0     sta $06da
cde7  m0     sta $06dc
cdea  m0     sta $06de
cded  m0     lda #imm
cdf0  m0     jsl $bb8567           ; gfx_load_set
cdf4  m0     lda #imm
cdf7  m0     ldx #imm
cdfa  m0     jsl $808033           ; kern_vram_merge_bytes
cdfe  m0     jsr $ce02
ce01  m0     rts

; mode_spawn_flagged_entries
.routine mode_spawn_flagged_entries b4:ce02 b4:ce38 24 m0=24
.insn b4:ce28
ce02  m0     ldy #imm              ; first entry
ce05  m0     sty $86
ce07  m0     tya
ce08  m0     jsr $b804
ce0b  m0     lda $0000,x
ce0e  m0     bit #$0080
ce11  m0     bne $ce2b
ce13  m0     and #imm
ce16  m0     sta $84
ce18  m0     sty $3e
ce1a  m0     jsr $b9f3             ; mode_entry_get_flags
ce1d  m0     sta $3a
ce1f  m0     ldy $3e
; the test image holds LDA $3A here
.fill b4:ce21 b4:ce21 $a5
.fill b4:ce22 b4:ce22 $3a
ce21  m0     ???                   ; not determinable: two bytes before the test that no step gives (A still holds the flag word)
ce23  m0     bit #$0001
ce26  m0     beq $ce2b
ce28  m0     jsr $ce39
ce2b  m0     iny
ce2c  m0     tya
ce2d  m0     jsr $b804
ce30  m0     lda $0000,x
ce33  m0     cmp #imm              ; end marker
ce36  m0     bne $ce0e
ce38  m0     rts

; mode_spawn_one_entry_object: X = entry, Y = entry number.
.routine mode_spawn_one_entry_object b4:ce39 b4:ceb9 59 m0=59
ce39  m0     stz $1a
ce3b  m0     lda $000a,x           ; object_flags and the next byte
ce3e  m0     sta $3c
ce40  m0     and #imm
ce43  m0     beq $ceb7             ; no object
ce45  m0     phx
ce46  m0     sty $3e
ce48  m0     sta $26
ce4a  m0     ldy #imm
ce4d  m0     jsl $bb85b5           ; obj_spawn_noblock_reset
ce51  m0     ldx $76
ce53  m0     lda $1c4d
ce56  m0     sta $5e,x
ce58  m0     lda $1c5b
ce5b  m0     sta $60,x
ce5d  m0     lda $3e
ce5f  m0     sta $62,x
ce61  m0     lda $84
ce63  m0     sta $64,x
ce65  m0     lda $05e5
ce68  m0     asl a
ce69  m0     tay
ce6a  m0     lda $cedb,y           ; mode_entry_position_table
ce6d  m0     clc
ce6e  m0     adc $26
ce70  m0     tay
ce71  m0     lda $0000,y
ce74  m0     sta $12,x
ce76  m0     lda $0002,y
ce79  m0     bpl $ce86
ce7b  m0     inc $38,x             ; a numbered object
ce7d  m0     ldy $86
ce7f  m0     sty $5c,x
ce81  m0     inc $86
ce83  m0     and #imm
ce86  m0     sta $16,x
ce88  m0     lda $3e
ce8a  m0     xba
ce8b  m0     sta $24
ce8d  m0     lda $3a
ce8f  m0     bit #$0080
ce92  m0     beq $ce99
ce94  m0     ldy #imm
ce97  m0     sty $26,x             ; attr2
ce99  m0     bit #$0002
ce9c  m0     bne $cea1
ce9e  m0     and #imm
cea1  m0     and #imm
cea4  m0     ora $24
cea6  m0     sta $24,x             ; frame
cea8  m0     sta $22,x             ; frame_drawn
ceaa  m0     lda $3c
ceac  m0     bit #$0080
ceaf  m0     beq $ceb6
ceb1  m0     lda #imm
ceb4  m0     sta $0e,x             ; draw_order
ceb6  m0     plx
ceb7  m0     ldy $3e
ceb9  m0     rts

; mode_spawn_object_with_sound
.routine mode_spawn_object_with_sound b4:ceba b4:ceda 12 m0=12
ceba  m0     ldy #imm
cebd  m0     jsl $bb85b5
cec1  m0     ldx $76
cec3  m0     lda $1c4d
cec6  m0     and #imm
cec9  m0     sta $5e,x
cecb  m0     lda $1c5b
cece  m0     and #imm
ced1  m0     sta $60,x
ced3  m0     lda #imm
ced6  m0     jsl $b28012
ceda  m0     rts
.data b4:cedb b4:ceec mode_entry_position_table
.data b4:cfb1 b4:cfb8 area_object_kinds
.data b4:cfb9 b4:cfca mode_header_table
