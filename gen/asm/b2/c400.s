; Bank $B2, page $C400: the entry-screen walk states and helpers (trigger,
; ramp, heading, child spawn, camera, partner follow and lead step) and the
; entry regions with their table after the last instruction.
.page b2:c400
.total 334
.modes m0=334

; obj_entry_walk_leave, end: after the JSL that began on the previous page,
; or from its BNE when the record is not the lead.
.routine obj_entry_walk_leave_end b2:c402 b2:c402 1 m0=1
.insn b2:c402
c402  m0          rts

; obj_entry_walk_trigger_entry: takes a fixed region.
.routine obj_entry_walk_trigger_entry b2:c403 b2:c416 7 m0=7
.insn b2:c403 b2:c414
c403  m0          lda #imm
c406  m0          sta $005e,y            ; motion_anchor_y
c409  m0          ldx $04fd              ; player_partner_ptr
c40c  m0          lda #imm
c40f  m0          sta $5e,x
c411  m0          ldx #imm               ; offset of a region record
c414  m0          jmp $c753              ; obj_entry_region_take

; obj_entry_walk_start_ramp
.routine obj_entry_walk_start_ramp b2:c417 b2:c432 12 m0=12
.insn b2:c417 b2:c42f b2:c432
c417  m0          tyx
c418  m0          lda #imm
c41b  m0          sta $5a,x              ; motion type word
c41d  m0          lda #imm
c420  m0          sta $38,x              ; state
c422  m0          lda #imm
c425  m0          sta $5c,x              ; motion_anchor_x: the first increment
c427  m0          lda #imm
c42a  m0          sta $1c,x              ; field_1c: frame count
c42c  m0          lda #imm
c42f  m0          jsr $c50e              ; obj_entry_walk_script_relative
c432  m0          rts

; obj_entry_walk_ramp_step
; choice: motion_speed_x takes field_32 through A (TYA)
.routine obj_entry_walk_ramp_step b2:c433 b2:c4e0 71 m0=71
.insn b2:c447 b2:c45b b2:c46c b2:c4c9 b2:c4d6 b2:c4e0
c433  m0          tyx
c434  m0          lda $2e,x              ; vel_y += motion_anchor_x
c436  m0          clc
c437  m0          adc $5c,x
c439  m0          sta $2e,x
c43b  m0          lda $5c,x              ; the increment grows
c43d  m0          clc
c43e  m0          adc #imm
c441  m0          sta $5c,x
c443  m0          dec $1c,x              ; field_1c
c445  m0          beq $c448
c447  m0          rts
c448  m0          lda #imm
c44b  m0          sta $38,x
c44d  m0          lda $26,x              ; attr2: bit 14 set = no sound
c44f  m0          bit #$4000
c452  m0          bne $c45b
c454  m0          lda #imm
c457  m0          jsl $b28012            ; snd_queue_effect
c45b  m0          jsr $c4e1              ; obj_entry_walk_heading_from_script (X = current object)
c45e  m0          cpx $04f9              ; player_lead_ptr
c461  m0          bne $c469
c463  m0          lda #imm
c466  m0          sta $1c9d              ; entry_walk_trail_len
c469  m0          ldy #imm               ; attr bits
c46c  m0          jsr $c555              ; obj_entry_walk_set_attr_bits
c46f  m0          ldy $32,x              ; field_32: the speed word
c471  m0          lda #imm               ; state for the lead
c474  m0          cpx $04f9
c477  m0          beq $c4ae
c479  m0          jsl $b9e000            ; motion_run
c47d  m0          ldy $04f9              ; the oldest trail record
c480  m0          lda $0060,y            ; the lead's heading
c483  m0          sta $7ea258
c487  m0          lda $12,x
c489  m0          sta $7ea25a
c48d  m0          lda $16,x
c48f  m0          sta $7ea25c
c493  m0          phb
c494  m0          lda $1c9d
c497  m0          bne $c49c
c499  m0          lda #imm               ; length when none is set
c49c  m0          inc a
c49d  m0          ldx #imm               ; source
c4a0  m0          ldy #imm               ; destination
c4a3  m0          mvn $7e,$7e
c4a6  m0          plb
c4a7  m0          ldx $70
c4a9  m0          ldy $32,x
c4ab  m0          lda #imm               ; state for the others
c4ae  m0          sta $38,x
c4b0  m0          lda #imm
c4b3  m0          sta $5a,x              ; motion type word
c4b5  m0          tya
c4b6  m0          sta $62,x              ; motion_speed_x
c4b8  m0          stz $68,x              ; work_68
c4ba  m0          lda #imm
c4bd  m0          sta $6a,x              ; work_6a
c4bf  m0          lda #imm
c4c2  m0          sta $64,x              ; motion_range_y
c4c4  m0          lda #imm
c4c7  m0          sta $66,x              ; motion_speed_y
c4c9  m0          jsr $c519              ; obj_entry_walk_spawn_child
c4cc  m0          cpy $04f9
c4cf  m0          bne $c4e0
c4d1  m0          lda $05e5              ; screen_variant
c4d4  m0          bne $c4d9
c4d6  m0          jsr $c547              ; obj_entry_walk_load_camera
c4d9  m0          lda #imm
c4dc  m0          jsl $b28012            ; snd_queue_effect
c4e0  m0          rts

; obj_entry_walk_heading_from_script: Y = the record.
.routine obj_entry_walk_heading_from_script b2:c4e1 b2:c50d 22 m0=22
c4e1  m0          lda $0040,y            ; script
c4e4  m0          sec
c4e5  m0          sbc $003c,y            ; the offset from the word at +$3C
c4e8  m0          sta $1a
c4ea  m0          tax
c4eb  m0          lda $001e,y            ; attr: flipped heading
c4ee  m0          bit #$4000
c4f1  m0          beq $c4fa
c4f3  m0          lda #imm
c4f6  m0          sec
c4f7  m0          sbc $1a
c4f9  m0          tax
c4fa  m0          txa
c4fb  m0          xba
c4fc  m0          lsr a
c4fd  m0          and #imm
c500  m0          sta $0060,y            ; motion_range_x: the heading
c503  m0          lda $1a
c505  m0          clc
c506  m0          adc #imm
c509  m0          jsl $b9a000            ; script_start
c50d  m0          rts

; obj_entry_walk_script_relative: X = the record, A = a script number.
.routine obj_entry_walk_script_relative b2:c50e b2:c518 6 m0=6
c50e  m0          clc
c50f  m0          adc $40,x              ; script
c511  m0          sec
c512  m0          sbc $3c,x
c514  m0          jsl $b9a000            ; script_start
c518  m0          rts

; obj_entry_walk_spawn_child
.routine obj_entry_walk_spawn_child b2:c519 b2:c546 18 m0=18
.insn b2:c546
c519  m0          ldy #imm               ; object kind
c51c  m0          jsl $bb85b8            ; obj_spawn_noblock
c520  m0          bcs $c546
c522  m0          ldx $76                ; slot_ptr: the child
c524  m0          ldy $70
c526  m0          sty $5c,x              ; its motion_anchor_x := the spawner
c528  m0          lda $0028,y            ; contact word
c52b  m0          sta $06,x              ; its data_ptr
c52d  m0          lda $0026,y
c530  m0          sta $26,x              ; attr2
c532  m0          cmp #imm
c535  m0          beq $c546
c537  m0          lda $04ec              ; brightness_mirror as a word
c53a  m0          and #imm
c53d  m0          bne $c546
c53f  m0          lda #imm
c542  m0          jsl $b28012            ; snd_queue_effect
c546  m0          rts

; obj_entry_walk_load_camera
.routine obj_entry_walk_load_camera b2:c547 b2:c554 5 m0=5
c547  m0          lda #imm
c54a  m0          sta $c0                ; area_index
c54c  m0          jsl $b7b006            ; cam_load_bounds
c550  m0          jsl $b7d7fb            ; cam_load_profile
c554  m0          rts

; obj_entry_walk_set_attr_bits: X = the record, Y = the bits.
.routine obj_entry_walk_set_attr_bits b2:c555 b2:c560 6 m0=6
c555  m0          sty $1a
c557  m0          lda $1e,x
c559  m0          and #imm
c55c  m0          ora $1a
c55e  m0          sta $1e,x
c560  m0          rts

; obj_entry_walk_partner_follow: every path drops the handler's return
; address and leaves through its exit (the JMP at $C5A9) without the motion
; step; the end of the following branches back to that PLA.
.routine obj_entry_walk_partner_follow b2:c561 b2:c5c3 37 m0=37
.insn b2:c5a8 b2:c5a9 b2:c5c2
c561  m0          ldx $04f9              ; player_lead_ptr
c564  m0          lda $38,x
c566  m0          cmp #imm
c569  m0          bne $c56f
c56b  m0          lda $62,x              ; motion_speed_x
c56d  m0          beq $c5a8
c56f  m0          phb
c570  m0          ldx #imm               ; source
c573  m0          ldy #imm               ; destination
c576  m0          lda #imm               ; count
c579  m0          mvn $7e,$7e            ; shift the trail
c57c  m0          plb
c57d  m0          ldx $04f9
c580  m0          ldy $04fd              ; player_partner_ptr
c583  m0          lda $38,x
c585  m0          cmp #imm
c588  m0          beq $c591
c58a  m0          lda #imm
c58d  m0          sta $7ea34a            ; newest record's x word
c591  m0          lda $7ea25a            ; oldest record's x word
c595  m0          beq $c5ac
c597  m0          sta $0012,y            ; the partner takes the oldest record
c59a  m0          lda $7ea258
c59e  m0          sta $0060,y
c5a1  m0          lda $7ea25c
c5a5  m0          sta $0016,y
c5a8  m0          pla                    ; the handler's return address
c5a9  m0          jmp $c0a2              ; obj_entry_walk_exit
c5ac  m0          lda #imm
c5af  m0          sta $005a,y            ; motion type word
c5b2  m0          lda #imm
c5b5  m0          sta $0038,y            ; state
c5b8  m0          lda $005c,y
c5bb  m0          clc
c5bc  m0          adc #imm
c5bf  m0          sta $005c,y            ; motion_anchor_x
c5c2  m0          bra $c5a8

; obj_entry_walk_lead_step: ends in the routine chosen by $05E5, with the
; return address $C64C pushed.
.routine obj_entry_walk_lead_step b2:c5c4 b2:c64b 49 m0=49
.insn b2:c649
c5c4  m0          tyx
c5c5  m0          jsr $c934              ; obj_entry_walk_turn_heading
c5c8  m0          jsr $ca2b              ; obj_order_player_pair
c5cb  m0          jsr $d1ff              ; obj_entry_walk_heading_velocity (Y = current object)
c5ce  m0          ldx $04fd              ; player_partner_ptr
c5d1  m0          lda $38,x
c5d3  m0          cmp #imm
c5d6  m0          beq $c60d
c5d8  m0          phb
c5d9  m0          ldx #imm               ; source
c5dc  m0          ldy #imm               ; destination
c5df  m0          lda #imm               ; count
c5e2  m0          mvn $7e,$7e            ; shift the trail
c5e5  m0          plb
c5e6  m0          ldx $04f9              ; the lead into the newest record
c5e9  m0          lda $60,x
c5eb  m0          sta $7ea348
c5ef  m0          lda $12,x
c5f1  m0          sta $7ea34a
c5f5  m0          lda $16,x
c5f7  m0          sta $7ea34c
c5fb  m0          lda $1c9d              ; entry_walk_trail_len
c5fe  m0          beq $c60c
c600  m0          sec
c601  m0          sbc #imm               ; step
c604  m0          cmp #imm               ; floor
c607  m0          bcc $c60c
c609  m0          sta $1c9d
c60c  m0          txy
c60d  m0          lda $0060,y
c610  m0          sta $7ea348
c614  m0          lda $0012,y
c617  m0          sta $7ea34a
c61b  m0          lda $0016,y
c61e  m0          sta $7ea34c
c622  m0          lda $0012,y            ; entry_walk_prev_pos
c625  m0          sta $7ea222
c629  m0          lda $0016,y
c62c  m0          sta $7ea224
c630  m0          jsl $b9e000            ; motion_run (Y = the record)
c634  m0          ldx #imm               ; routine for $05E5 = 0
c637  m0          lda $05e5
c63a  m0          beq $c63f
c63c  m0          ldx #imm               ; the other routine
c63f  m0          stx $1a
c641  m0          lda $0012,y
c644  m0          ldx $16,y
c646  m0          pea $c64b
c649  m0          jmp ($001a)

; obj_entry_region_list: X := the offset of the list of the screen variant.
.routine obj_entry_region_list b2:c6ac b2:c6b6 6 m0=6
c6ac  m0          lda $05e5
c6af  m0          asl a
c6b0  m0          tax
c6b1  m0          lda $b2c7bc,x          ; entry_region_table
c6b5  m0          tax
c6b6  m0          rts

; obj_entry_region_select: the first region of the list that holds the lead.
.routine obj_entry_region_select b2:c6b7 b2:c6d7 15 m0=15
.insn b2:c6ba b2:c6bd b2:c6c2 b2:c6c7 b2:c6ca b2:c6d7
c6b7  m0          ldy $04f9              ; player_lead_ptr
c6ba  m0          jsr $c6ac              ; obj_entry_region_list
c6bd  m0          jsr $c70e              ; obj_entry_region_contains
c6c0  m0          bcs $c6cb
c6c2  m0          jsr $c753              ; obj_entry_region_take
c6c5  m0          bcc $c6ca
c6c7  m0          jsr $c6d8              ; obj_entry_region_save_pos
c6ca  m0          rts
c6cb  m0          txa
c6cc  m0          clc
c6cd  m0          adc #imm               ; stride
c6d0  m0          tax
c6d1  m0          lda $b2c7bc,x          ; X min; 0 ends the list
c6d5  m0          bne $c6bd
c6d7  m0          rts

; obj_entry_region_save_pos
; choice: the $1C8F object is reached through Y
.routine obj_entry_region_save_pos b2:c6d8 b2:c6ed 9 m0=9
c6d8  m0          jsr $cde5              ; obj_entry_walk_stop (X = current object)
c6db  m0          lda $12,x
c6dd  m0          sta $05ed
c6e0  m0          lda $16,x
c6e2  m0          sta $05ef
c6e5  m0          ldy $1c8f              ; entry_walk_linked_ptr
c6e8  m0          beq $c6ed
c6ea  m0          sta $005e,y            ; its motion_anchor_y := the pos_y
c6ed  m0          rts

; obj_entry_region_exit_check: Y = the record; the first region of list 0.
.routine obj_entry_region_exit_check b2:c6ee b2:c70d 13 m0=13
.insn b2:c6fb b2:c700 b2:c703
c6ee  m0          lda $1c35              ; mode_flags
c6f1  m0          bit #$0100
c6f4  m0          bne $c70d
c6f6  m0          lda $b2c7bc            ; offset of list 0
c6fa  m0          tax
c6fb  m0          jsr $c70e              ; obj_entry_region_contains
c6fe  m0          bcs $c70d
c700  m0          jsr $c7ae              ; obj_entry_region_set_brightness
c703  m0          jsr $c6d8              ; obj_entry_region_save_pos
c706  m0          stz $05ed
c709  m0          ldx $70
c70b  m0          stz $62,x              ; motion_speed_x
c70d  m0          rts

; obj_entry_region_contains: carry clear = inside (max bounds exclusive).
.routine obj_entry_region_contains b2:c70e b2:c732 15 m0=15
.insn b2:c730 b2:c732
c70e  m0          lda $0012,y            ; pos_x - field_52
c711  m0          sec
c712  m0          sbc $0052,y
c715  m0          cmp $b2c7bc,x          ; X min
c719  m0          bcc $c731
c71b  m0          cmp $b2c7c0,x          ; X max
c71f  m0          bcs $c731
c721  m0          lda $0016,y            ; pos_y
c724  m0          cmp $b2c7be,x          ; Y min
c728  m0          bcc $c731
c72a  m0          cmp $b2c7c2,x          ; Y max
c72e  m0          bcs $c731
c730  m0          rts
c731  m0          sec
c732  m0          rts

; obj_entry_region_take: X = the offset of a region record.
.routine obj_entry_region_take b2:c753 b2:c7ad 36 m0=36
.insn b2:c753 b2:c757 b2:c7aa b2:c7ad
c753  m0          lda $b2c7c6,x          ; entry code (+$0A)
c757  m0          bmi $c7ae              ; obj_entry_region_set_brightness
c759  m0          pha
c75a  m0          jsl $b48015            ; mode_entry_check
c75e  m0          bcc $c7ab
c760  m0          ldy $04f9              ; player_lead_ptr
c763  m0          ldx $38,y              ; the old state
c765  m0          stx $1c71
c768  m0          lda #imm
c76b  m0          sta $0038,y
c76e  m0          cpx #imm
c771  m0          beq $c786
c773  m0          lda $0012,y
c776  m0          sta $1c41              ; entry_taken_x
c779  m0          lda $0016,y
c77c  m0          sta $1c57              ; entry_taken_y
c77f  m0          lda #imm
c782  m0          jsl $b28012            ; snd_queue_effect
c786  m0          stz $05e7              ; current_entry
c789  m0          lda #imm
c78c  m0          trb $0611
c78f  m0          pla
c790  m0          jsl $b48012            ; mode_entry_emit
c794  m0          lda $1c71
c797  m0          cmp #imm
c79a  m0          beq $c7a9
c79c  m0          ldx $04fd              ; player_partner_ptr
c79f  m0          lda #imm
c7a2  m0          sta $5a,x              ; motion type word
c7a4  m0          lda #imm
c7a7  m0          sta $38,x
c7a9  m0          sec
c7aa  m0          rts
c7ab  m0          clc
c7ac  m0          pla
c7ad  m0          rts

; obj_entry_region_set_brightness
.routine obj_entry_region_set_brightness b2:c7ae b2:c7bb 6 m0=6
c7ae  m0          lda #imm
c7b1  m0          tsb $1c35              ; mode_flags
c7b4  m0          lda #imm
c7b7  m0          sta $04ec              ; brightness_mirror
c7ba  m0          sec
c7bb  m0          rts

.data b2:c7bc b2:c7ff entry_region_table

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b2:c5c5 jsr b2:c5c8 jsr b2:c5cb jsr b2:c6d8 jsr
