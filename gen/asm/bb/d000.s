; Bank $BB, $D000 page: the pickup cluster, the pickup spawner with its timed
; pickups, and the flying pickups.
.page bb:d000
.total 213
.modes m0=213
.routine pickup_cluster_handler bb:d015 bb:d017 1 m0=1
.routine cluster_waiting bb:d01c bb:d045 16 m0=16
.routine cluster_payout bb:d046 bb:d079 20 m0=20
.routine pickup_spawner_handler bb:d07a bb:d07c 1 m0=1
.routine spawner_start bb:d085 bb:d09c 9 m0=9
.routine spawner_spawn bb:d09d bb:d102 42 m0=42
.routine spawner_delay bb:d103 bb:d10f 6 m0=6
.routine timed_pickup_handler bb:d110 bb:d112 1 m0=1
.routine timed_pickup_start bb:d117 bb:d131 11 m0=11
.routine timed_pickup_live bb:d132 bb:d1aa 43 m0=43
.routine spawner_notify bb:d1ab bb:d1b8 7 m0=7
.routine flying_pickup_handler bb:d1b9 bb:d1bb 1 m0=1
.routine flying_waiting bb:d1c2 bb:d212 27 m0=27
.routine flying_waiting_once bb:d213 bb:d233 11 m0=11
.routine flying_flight bb:d234 bb:d24d 8 m0=8
.routine flying_waiting_record bb:d24e bb:d269 9 m0=9
.insn bb:d015 bb:d01c bb:d02a bb:d043 bb:d046 bb:d050 bb:d070 bb:d077
.insn bb:d07a bb:d085 bb:d09a bb:d09d bb:d0f9 bb:d100 bb:d103 bb:d10d
.insn bb:d110 bb:d117 bb:d12f bb:d132 bb:d13a bb:d14f bb:d17e bb:d18c bb:d190 bb:d1a8 bb:d1ab bb:d1b8
.insn bb:d1b9 bb:d1c2 bb:d1d4 bb:d1df bb:d1ee bb:d1f1 bb:d205 bb:d208 bb:d210
.insn bb:d213 bb:d231 bb:d234 bb:d23e bb:d24b bb:d24e bb:d25c bb:d263 bb:d267
.insn bb:d020 bb:d03f bb:d090 bb:d0a9 bb:d13f bb:d148 bb:d171 bb:d1ca bb:d21b bb:d228 bb:d252
.data bb:d018 bb:d01b pickup_cluster_state_table
.data bb:d07d bb:d084 pickup_spawner_state_table
.data bb:d113 bb:d116 timed_pickup_state_table
.data bb:d181 bb:d188 timed_pickup_blink_masks
.data bb:d1bc bb:d1c1 flying_pickup_state_table

; Pickup cluster: dispatch on the state number (A = X = state * 2).
d015  m0    jmp ($d018,x)          ; pickup_cluster_state_table

; Waiting: animate, test for a touch.
d01c  m0    jsl $b9a006            ; script_step
d020  m0    jsl $bce425            ; obj_box_build
d024  m0    jsl $bec012            ; obj_contact_check, carry set = touched
d028  m0    bcs $d02d
d02a  m0    jmp $c827              ; not touched: common despawn exit
; Touched: the whole worth goes to the pickup count at once.
d02d  m0    lda #$0001
d030  m0    sta $38,x              ; state
d032  m0    stz $26,x              ; attr2: drawn
d034  m0    lda $68,x              ; the worth (BCD)
d036  m0    sed                    ; choice: decimal mode set after the load, before the carry is cleared
d037  m0    clc
d038  m0    adc $05d3              ; pickup_count
d03b  m0    cld
d03c  m0    sta $05d3              ; choice: the store made after decimal mode is off again
d03f  m0    jsl $b7e4a8            ; spr_batch_raise_level
d043  m0    jml [$04f5]            ; object_continuation_vector

; Payout: one point sprite every fourth frame, blinking, until the worth is out.
d046  m0    lda $00                ; frame_tick
d048  m0    and #$0003
d04b  m0    bne $d06c
d04d  m0    ldx #$f8f8             ; 8 pixels left of and above the object
d050  m0    jsl $b7e4a2            ; spr_points_add
d054  m0    ldx $70                ; choice: the record reloaded from current_object_ptr
d056  m0    lda $26,x              ; attr2
d058  m0    and #$c000
d05b  m0    eor #$c000
d05e  m0    sta $26,x
d060  m0    sep #$09               ; choice: decimal mode and the carry set by one SEP
d062  m0    lda $68,x
d064  m0    sbc #$0001
d067  m0    sta $68,x
d069  m0    cld                    ; choice: decimal mode off after the store
d06a  m0    beq $d073
d06c  m0    jsl $b9a006            ; script_step
d070  m0    jml [$04f5]
d073  m0    jsl $bb8597            ; obj_delete_with_block
d077  m0    jml [$04f5]

; Pickup spawner: dispatch on the state number.
d07a  m0    jmp ($d07d,x)          ; pickup_spawner_state_table

; Start: state 3, the list length, a fresh pool of 32 positions.
d085  m0    tyx                    ; the record, from Y
d086  m0    lda #$0003
d089  m0    sta $38,x              ; state
d08b  m0    lda $5e,x              ; motion_anchor_y: the count
d08d  m0    sta $1c3f
d090  m0    lda #$001f
d093  m0    sta $06cf              ; random_pick_mask
d096  m0    jsl $808060            ; kern_reset_random_pick
d09a  m0    jml [$04f5]

; Spawn: draw a position, place one pickup there.
d09d  m0    lda $005e,y            ; motion_anchor_y: pickups still to collect
d0a0  m0    beq $d0fc
d0a2  m0    jsl $808063            ; kern_random_pick
d0a6  m0    cmp $1c3f
d0a9  m0    bcs $d0a2              ; not below the list length: draw again
d0ab  m0    sta $1c41
d0ae  m0    ldy #$0280             ; the timed pickup
d0b1  m0    jsl $bb85b5            ; obj_spawn_noblock_reset, carry set = no free slot
d0b5  m0    bcs $d0f9
d0b7  m0    lda #$071a
d0ba  m0    jsl $b28012            ; snd_queue_effect
d0be  m0    ldx $76                ; choice: the new record in X, the spawner in Y
d0c0  m0    ldy $70
d0c2  m0    sty $5c,x              ; new.motion_anchor_x := the spawner
d0c4  m0    lda $0064,y            ; motion_range_y: the life
d0c7  m0    sta $005e,x            ; choice: absolute store (the data bank is still $BB)
d0ca  m0    lda $0062,y            ; motion_speed_x
d0cd  m0    sta $0060,x            ; choice: absolute store
d0d0  m0    lda $1c41
d0d3  m0    asl a
d0d4  m0    asl a
d0d5  m0    clc
d0d6  m0    adc $005c,y            ; the position list in bank $FF
d0d9  m0    tay
d0da  m0    phb
d0db  m0    pea $ffff              ; choice: the data bank $FF pulled from a pushed word
d0de  m0    plb
d0df  m0    plb
d0e0  m0    lda $0000,y            ; X pixel word
d0e3  m0    sta $12,x              ; pos_x pixel word (direct page, bank 0)
d0e5  m0    lda $0002,y            ; Y pixel word
d0e8  m0    ldy $60,x              ; relative to the camera?
d0ea  m0    beq $d0f1
d0ec  m0    clc
d0ed  m0    adc $7e1973            ; choice: camera_y read long while the data bank is $FF
d0f1  m0    sta $16,x              ; pos_y pixel word
d0f3  m0    plb
d0f4  m0    ldx $70
d0f6  m0    inc $0038,x            ; choice: absolute, once the data bank is back; state + 1
d0f9  m0    jml [$04f5]
d0fc  m0    jsl $bb8591            ; obj_delete: the count is out
d100  m0    jml [$04f5]

; Delay: count motion_range_x below 0, then spawn.
d103  m0    tyx                    ; the record, from Y
d104  m0    dec $60,x
d106  m0    bpl $d0f9
d108  m0    lda #$0001
d10b  m0    sta $38,x
d10d  m0    jml [$04f5]

; Timed pickup: dispatch on the state number.
d110  m0    jmp ($d113,x)          ; timed_pickup_state_table

; Start: the pickup sprite's attribute, drawn, next state, script started again.
d117  m0    tyx
d118  m0    lda $18f7              ; pickup_sprite_attr
d11b  m0    eor $1e,x              ; choice: the bits merged by EOR / AND / EOR
d11d  m0    and #$0fff
d120  m0    eor $1e,x
d122  m0    sta $1e,x              ; attr
d124  m0    stz $26,x              ; attr2
d126  m0    inc $38,x              ; state
d128  m0    lda $0040,y            ; choice: the script read through Y
d12b  m0    jsl $b9a000            ; script_start
d12f  m0    jml [$04f5]

; Live: count the life down, blink near the end, test for a touch.
d132  m0    jsl $b9a006            ; script_step
d136  m0    dec $5e,x              ; motion_anchor_y: life left
d138  m0    bpl $d152
; Expired: the position goes back to the pool, the count stays.
d13a  m0    jsr $d1ab              ; spawner notification
d13d  m0    inc $5e,x              ; undo its decrement of the count
d13f  m0    ldx $1c41
d142  m0    lda $06af,x            ; random_pick_table
d145  m0    and #$ff7f             ; the drawn bit cleared, the byte after it kept
d148  m0    sta $06af,x
d14b  m0    jsl $bb8591            ; obj_delete
d14f  m0    jml [$04f5]
d152  m0    lda $5e,x
d154  m0    cmp #$0030
d157  m0    bcs $d171
d159  m0    and #$0030
d15c  m0    lsr a
d15d  m0    lsr a
d15e  m0    lsr a
d15f  m0    tay
d160  m0    lda $d181,y            ; timed_pickup_blink_masks
d163  m0    and $00                ; frame_tick
d165  m0    bne $d171
d167  m0    lda $26,x
d169  m0    and #$c000
d16c  m0    eor #$c000
d16f  m0    sta $26,x
d171  m0    jsl $bce425            ; obj_box_build
d175  m0    lda #$08aa
d178  m0    jsl $bec012            ; obj_contact_check
d17c  m0    bcs $d189
d17e  m0    jml [$04f5]
d189  m0    ldx #$f8f8
d18c  m0    jsl $b7e4a2            ; spr_points_add
d190  m0    jsr $d1ab              ; spawner notification
d193  m0    sep #$09               ; choice: decimal mode and the carry set by one SEP
d195  m0    lda $18ef              ; pickup_count_step
d198  m0    adc $05d3              ; pickup_count
d19b  m0    cld
d19c  m0    bpl $d1a1
d19e  m0    lda #$0000             ; bit 15 set: stored as 0
d1a1  m0    sta $05d3
d1a4  m0    jsl $bb8591            ; obj_delete
d1a8  m0    jml [$04f5]

; Spawner notification: X := the spawner, Y := the pickup.
d1ab  m0    ldy $70
d1ad  m0    ldx $5c,y              ; motion_anchor_x: the spawner
d1af  m0    inc $38,x              ; state
d1b1  m0    dec $5e,x              ; pickups still to collect
d1b3  m0    lda #$0020
d1b6  m0    sta $60,x              ; the next delay
d1b8  m0    rts

; Flying pickup: dispatch on the state number.
d1b9  m0    jmp ($d1bc,x)          ; flying_pickup_state_table

; Waiting: stand or move, test for a touch.
d1c2  m0    lda $194b              ; object_freeze_mask
d1c5  m0    and #$0004
d1c8  m0    bne $d1ee
d1ca  m0    jsl $bce425            ; obj_box_build
d1ce  m0    jsl $bec012            ; obj_contact_check
d1d2  m0    bcs $d1f1
d1d4  m0    jsl $b9a006            ; script_step
d1d8  m0    lda $6c,x              ; work_6c
d1da  m0    cmp #$8000
d1dd  m0    bne $d1e2
d1df  m0    jmp $c827              ; standing for good: common despawn exit
d1e2  m0    dec $6c,x
d1e4  m0    bpl $d1ee
d1e6  m0    jsl $b9e000            ; motion_run
d1ea  m0    jsl $bbab46            ; obj_despawn_if_outside
d1ee  m0    jml [$04f5]
; Collection step.
d1f1  m0    lda #$0714
d1f4  m0    jsl $b28012            ; snd_queue_effect
.fill bb:d1f8 bb:d1f8 $a6
.fill bb:d1f9 bb:d1f9 $70
d1f8  m0    ???                    ; not determinable: an instruction the steps do not give (the contact check and the sound call leave X = the record); the count leaves two bytes here; the test image holds LDX $70 here
d1fa  m0    lda $5c,x              ; motion_anchor_x: the amount
d1fc  m0    jsl $b88084            ; player_count_18d3_add
d200  m0    lda #$0002
d203  m0    sta $38,x              ; state
d205  m0    lda #$28d4             ; target x $D4, y $28
d208  m0    jsl $bbd64e            ; obj_make_screen_relative with the current object
d20c  m0    jsl $b9a006            ; script_step
d210  m0    jml [$04f5]

; One-time waiting: gone for good once bit 4 of collected_item_bits is set.
d213  m0    lda $05d7              ; collected_item_bits
d216  m0    and #$0010
d219  m0    bne $d22d
d21b  m0    jsl $bce425            ; obj_box_build
d21f  m0    jsl $bec012            ; obj_contact_check
d223  m0    bcc $d1d4
d225  m0    lda #$0010
d228  m0    tsb $05d7              ; collected_item_bits: bit 4 set
d22b  m0    bra $d1f1
d22d  m0    jsl $bb8597            ; obj_delete_with_block
d231  m0    jml [$04f5]

; Flight: glide to the counter display, then hand the amount over.
d234  m0    jsl $bbd68c            ; obj_glide_to_target, N set = arrived
d238  m0    bmi $d241
d23a  m0    jsl $b9a006            ; script_step
d23e  m0    jml [$04f5]
d241  m0    lda $5c,x              ; motion_anchor_x
d243  m0    jsl $b88087            ; player_count_18d3_sub
d247  m0    jsl $bb8597            ; obj_delete_with_block
d24b  m0    jml [$04f5]

; Waiting with a record routine, run at each contact.
d24e  m0    jsl $b9a006            ; script_step
d252  m0    jsl $bce425            ; obj_box_build
d256  m0    jsl $bec012            ; obj_contact_check
d25a  m0    bcs $d25f
d25c  m0    jmp $c827
.fill bb:d25f bb:d25f $a6
.fill bb:d260 bb:d260 $70
d25f  m0    ???                    ; not determinable: an instruction the steps do not give (the contact check returns X = current_object_ptr); the count leaves two bytes here; the test image holds LDX $70 here
d261  m0    lda $6c,x              ; work_6c: the record number
d263  m0    jsl $bbc800            ; obj_run_record_routine
d267  m0    jml [$04f5]

