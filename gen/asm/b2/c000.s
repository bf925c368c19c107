; Bank $B2, page $C000: the ends of the stop-or-rearm state, the move and jump
; states of the player pair, and the entry-screen walk handler with its state
; table and state routines.
.page b2:c000
.total 383
.modes m0=383

; obj_state_motion_stop_or_rearm, ends: $C001 after the store that began on
; the previous page, $C002 with attr bit 14 clear, $C008 after a carry clear.
.routine obj_state_motion_stop_or_rearm_end b2:c001 b2:c001 1 m0=1
.routine obj_state_motion_stop_or_rearm_stop b2:c002 b2:c00f 6 m0=6
.insn b2:c001 b2:c002 b2:c008
c001  m0          rts
c002  m0          stz $38,x              ; state
c004  m0          stz $30,x              ; target_vel_x
c006  m0          stz $2a,x              ; vel_x
c008  m0          lda #imm               ; second motion type
c00b  m0          jsl $b9e003            ; motion_run_type (its carry stays for the caller)
c00f  m0          rts

; obj_state_motion_until_done
.routine obj_state_motion_until_done b2:c010 b2:c025 9 m0=9
.insn b2:c025
c010  m0          lda #imm               ; motion type
c013  m0          jsl $b9e003            ; motion_run_type
c017  m0          bcc $c025
c019  m0          stz $38,x
c01b  m0          stz $30,x
c01d  m0          stz $2a,x
c01f  m0          lda #imm
c022  m0          tsb $1c35              ; mode_flags: the motion has ended
c025  m0          rts

; obj_state_start_player_script
.routine obj_state_start_player_script b2:c026 b2:c036 7 m0=7
c026  m0          lda #imm               ; script
c029  m0          jsl $b9a009            ; script_start_player
c02d  m0          lda #imm               ; state
c030  m0          sta $38,x
c032  m0          stz $2e,x              ; vel_y
c034  m0          stz $34,x              ; target_vel_y
c036  m0          rts

; obj_state_walk_to_mark: the jump starts when pos_x passes the mark in
; work_6a (bit 15 set: at or left of the masked mark, whatever the direction).
; choice: the direction is tested with an absolute indexed BIT so that A keeps
; work_6a; the test
; of a marked word lies past the RTS at $C084
.routine obj_state_walk_to_mark b2:c037 b2:c08d 40 m0=40
.insn b2:c084 b2:c08c
c037  m0          lda #imm               ; motion type
c03a  m0          jsl $b9e003            ; motion_run_type
c03e  m0          bcc $c047
c040  m0          stz $30,x              ; target_vel_x
c042  m0          stz $2a,x              ; vel_x
c044  m0          stz $6a,x              ; work_6a
c046  m0          rts
c047  m0          lda $5a,x              ; motion_type
c049  m0          bne $c084
c04b  m0          lda $6a,x              ; the mark
c04d  m0          bmi $c085
c04f  m0          bit $002a,x            ; vel_x (absolute indexed)
c052  m0          bmi $c05a
c054  m0          cmp $12,x              ; moving right: past the mark?
c056  m0          bpl $c084
c058  m0          bra $c05e
c05a  m0          cmp $12,x              ; moving left
c05c  m0          bmi $c084
c05e  m0          lda #imm               ; jump script
c061  m0          jsl $b9a009            ; script_start_player
c065  m0          lda $2a,x              ; vel_x plus its rotated copy
c067  m0          cmp #imm
c06a  m0          ror a
c06b  m0          cmp #imm
c06e  m0          ror a
c06f  m0          clc
c070  m0          adc $2a,x
c072  m0          sta $2a,x
c074  m0          lda $16,x
c076  m0          sta $60,x              ; motion_range_x := pos_y
c078  m0          lda #imm
c07b  m0          sta $34,x              ; target_vel_y
c07d  m0          sta $2e,x              ; vel_y
c07f  m0          lda #imm
c082  m0          sta $5a,x              ; motion_type
c084  m0          rts
c085  m0          and #imm               ; the masked mark
c088  m0          cmp $12,x
c08a  m0          bmi $c084
c08c  m0          bra $c05e

; obj_entry_walk_handler: Y = the record, X = the state index * 2.
.routine obj_entry_walk_handler b2:c08e b2:c0ad 11 m0=11
.insn b2:c099 b2:c09e b2:c0a2 b2:c0ab
c08e  m0          lda #imm
c091  m0          sta $6c                ; path bank for the motion routines
c093  m0          lda $05fb              ; entry_walk_flags
c096  m0          and #imm               ; suspension bit
c099  m0          bne $c0a2
c09b  m0          jsr ($c0ae,x)          ; obj_entry_walk_states
c09e  m0          jsl $b9e000            ; motion_run
c0a2  m0          jsl $b9a00c            ; obj_entry_walk_exit: script_step_keep_state
c0a6  m0          lda #imm
c0a9  m0          sta $6c
c0ab  m0          jml [$04f5]            ; object_continuation_vector

.data b2:c0ae b2:c0e5 obj_entry_walk_states

; obj_entry_walk_spawn_lead_motion
.routine obj_entry_walk_spawn_lead_motion b2:c0e6 b2:c11e 20 m0=20
c0e6  m0          cpy $04f9              ; player_lead_ptr
c0e9  m0          bne $c0f4
c0eb  m0          ldy #imm               ; object kind
c0ee  m0          jsl $bb85b8            ; obj_spawn_noblock
c0f2  m0          ldy $70
c0f4  m0          lda #imm               ; state
c0f7  m0          sta $0038,y
c0fa  m0          lda $001e,y            ; attr
c0fd  m0          and #imm
c100  m0          sta $001e,y
c103  m0          lda #imm               ; script
c106  m0          jsl $b9a000            ; script_start (X = current object)
c10a  m0          stz $1c41              ; entry_taken_x
c10d  m0          stz $1c57              ; entry_taken_y
c110  m0          lda $6a,x              ; work_6a to the lead
c112  m0          ldy $04f9
c115  m0          sta $006a,y
c118  m0          lda #imm
c11b  m0          sta $005a,y            ; the lead's motion_type
c11e  m0          rts

; obj_entry_walk_spawn_script
.routine obj_entry_walk_spawn_script b2:c11f b2:c13a 10 m0=10
c11f  m0          cpy $04f9
c122  m0          bne $c12d
c124  m0          ldy #imm
c127  m0          jsl $bb85b8            ; obj_spawn_noblock
c12b  m0          ldy $70
c12d  m0          lda #imm
c130  m0          sta $0038,y
c133  m0          lda #imm
c136  m0          jsl $b9a000            ; script_start
c13a  m0          rts

; obj_entry_walk_spawn_anchor_script
.routine obj_entry_walk_spawn_anchor_script b2:c13b b2:c165 15 m0=15
c13b  m0          cpy $04f9
c13e  m0          bne $c149
c140  m0          ldy #imm
c143  m0          jsl $bb85b8            ; obj_spawn_noblock
c147  m0          ldy $70
c149  m0          lda #imm
c14c  m0          sta $0038,y
c14f  m0          lda $001e,y
c152  m0          and #imm
c155  m0          sta $001e,y
c158  m0          lda #imm
c15b  m0          sta $005e,y            ; motion_anchor_y
c15e  m0          lda #imm
c161  m0          jsl $b9a000            ; script_start
c165  m0          rts

; obj_entry_walk_spawn_linked: field_32 := slot_ptr as the spawn left it.
.routine obj_entry_walk_spawn_linked b2:c166 b2:c18e 15 m0=15
c166  m0          cpy $04f9
c169  m0          bne $c179
c16b  m0          ldy #imm
c16e  m0          jsl $bb8585            ; obj_spawn
c172  m0          ldy $70
c174  m0          lda $76                ; slot_ptr
c176  m0          sta $0032,y            ; field_32
c179  m0          lda #imm
c17c  m0          sta $0038,y
c17f  m0          lda $001e,y
c182  m0          and #imm
c185  m0          sta $001e,y
c188  m0          lda #imm
c18b  m0          sta $005e,y
c18e  m0          rts

; obj_entry_walk_delete_linked
.routine obj_entry_walk_delete_linked b2:c18f b2:c1a0 8 m0=8
c18f  m0          ldx $32,y              ; field_32: the linked object
c191  m0          beq $c1a0
c193  m0          jsl $bb85e8            ; obj_delete_x
c197  m0          ldx $70
c199  m0          lda #imm
c19c  m0          sta $38,x
c19e  m0          stz $32,x
c1a0  m0          rts

; obj_entry_walk_next_script
.routine obj_entry_walk_next_script b2:c1a1 b2:c1ab 5 m0=5
c1a1  m0          tyx
c1a2  m0          inc $38,x              ; state + 1
c1a4  m0          lda #imm
c1a7  m0          jsl $b9a000            ; script_start
c1ab  m0          rts

; obj_entry_walk_wait_press: the lead on one of two entries, a newly pressed
; Right or Left.
; choice: current_entry is loaded again for the second compare
.routine obj_entry_walk_wait_press b2:c1ac b2:c1f9 30 m0=30
.insn b2:c1d6 b2:c1f9
c1ac  m0          tyx
c1ad  m0          stz $5a,x              ; motion_type
c1af  m0          cpx $04f9
c1b2  m0          bne $c1d6
c1b4  m0          lda $05e7              ; current_entry
c1b7  m0          cmp #imm
c1ba  m0          bne $c1d7
c1bc  m0          lda $04da              ; active_pad_pressed
c1bf  m0          bit #$0100
c1c2  m0          beq $c1d6
c1c4  m0          stz $1c41
c1c7  m0          stz $1c57
c1ca  m0          lda #imm               ; state
c1cd  m0          sta $38,x
c1cf  m0          lda #imm               ; entry code
c1d2  m0          jsl $b48012            ; mode_entry_emit
c1d6  m0          rts
c1d7  m0          lda $05e7
c1da  m0          cmp #imm
c1dd  m0          bne $c1d6
c1df  m0          lda $04da
c1e2  m0          bit #$0200
c1e5  m0          beq $c1d6
c1e7  m0          stz $1c41
c1ea  m0          stz $1c57
c1ed  m0          lda #imm
c1f0  m0          sta $38,x
c1f2  m0          lda #imm
c1f5  m0          jsl $b48012            ; mode_entry_emit
c1f9  m0          rts

; obj_entry_walk_next_script_sound
.routine obj_entry_walk_next_script_sound b2:c1fa b2:c223 16 m0=16
c1fa  m0          tyx
c1fb  m0          inc $38,x
c1fd  m0          lda #imm
c200  m0          jsl $b9a000            ; script_start
c204  m0          lda #imm               ; sound effect
c207  m0          jsl $b28012            ; snd_queue_effect
c20b  m0          lda #imm
c20e  m0          sta $1c39              ; mode_frame_count
c211  m0          cpx $04fd              ; player_partner_ptr
c214  m0          bne $c223
c216  m0          lda $05af              ; state_flags
c219  m0          bit #$4000
c21c  m0          bne $c223
c21e  m0          lda #imm
c221  m0          sta $26,x              ; attr2
c223  m0          rts

; obj_entry_walk_fall_to_edge: vel_x = 0 takes the rightward test; the only
; return is the RTS at $C254, the leftward test branches back to it.
; choice: the leftward test ends with BCS to that RTS and BRA to the
; crossing (a two-byte instruction at $C25B, so $C25C is no gap)
.routine obj_entry_walk_fall_to_edge b2:c224 b2:c25c 25 m0=25
.insn b2:c254 b2:c25b
c224  m0          tyx
c225  m0          lda $2e,x              ; vel_y
c227  m0          clc
c228  m0          adc #imm
c22b  m0          sta $2e,x
c22d  m0          lda $2a,x              ; vel_x
c22f  m0          bmi $c255
c231  m0          lda $12,x              ; pos_x pixel word
c233  m0          cmp $4c,x              ; field_4c: the edge
c235  m0          bcc $c254
c237  m0          lda #imm               ; state
c23a  m0          sta $38,x
c23c  m0          lda #imm
c23f  m0          jsl $b9a000            ; script_start
c243  m0          cpx $04fd              ; player_partner_ptr
c246  m0          bne $c254
c248  m0          lda $4e,x              ; field_4e: entry code
c24a  m0          jsl $b48012            ; mode_entry_emit
c24e  m0          lda #imm
c251  m0          trb $05fb              ; entry_walk_flags
c254  m0          rts
c255  m0          lda $12,x              ; moving left
c257  m0          cmp $4c,x
c259  m0          bcs $c254              ; not yet past the edge
c25b  m0          bra $c237

; obj_entry_walk_halt
.routine obj_entry_walk_halt b2:c25d b2:c297 23 m0=23
.insn b2:c26e
c25d  m0          tyx
c25e  m0          lda #imm
c261  m0          sta $32,x              ; field_32
c263  m0          lda $05e5              ; screen_variant
c266  m0          cmp #imm
c269  m0          bcs $c271
c26b  m0          ldy #imm
c26e  m0          jsr $c555              ; attr := (attr AND mask) OR Y
c271  m0          stz $05e3
c274  m0          stz $2a,x
c276  m0          stz $2e,x
c278  m0          lda #imm
c27b  m0          jsl $b9a000            ; script_start
c27f  m0          ldy #imm               ; state
c282  m0          cpx $04f9
c285  m0          bne $c295
c287  m0          lda #imm               ; camera value
c28a  m0          sta $04a6
c28d  m0          sta $04a8
c290  m0          ldx $70
c292  m0          ldy #imm               ; the lead's state
c295  m0          sty $38,x
c297  m0          rts

; obj_entry_walk_read_pad: a held direction asks for the next entry while
; both objects stand.
.routine obj_entry_walk_read_pad b2:c298 b2:c2fe 41 m0=41
.insn b2:c2a8 b2:c2cf b2:c2dc b2:c2e9 b2:c2f6 b2:c2fe
c298  m0          lda $1c35              ; mode_flags
c29b  m0          and #imm
c29e  m0          bne $c2cf
c2a0  m0          lda $05fb              ; entry_walk_flags
c2a3  m0          and #imm
c2a6  m0          bne $c2cf
c2a8  m0          jsr $ca2b              ; obj_order_player_pair (X = lead, Y = partner)
c2ab  m0          lda $5a,x              ; the lead's motion_type
c2ad  m0          bne $c2f7
c2af  m0          lda $18,x              ; the lead's field_18
c2b1  m0          beq $c2f7
c2b3  m0          lda $05af              ; state_flags
c2b6  m0          bit #$4000
c2b9  m0          beq $c2c0
c2bb  m0          lda $005a,y            ; the partner's motion_type
c2be  m0          bne $c2f7
c2c0  m0          lda $04d6              ; active_pad_held
c2c3  m0          bit #$0800             ; Up
c2c6  m0          beq $c2d0
c2c8  m0          lda #imm
c2cb  m0          jsl $b4800f            ; mode_entry_select
c2cf  m0          rts
c2d0  m0          bit #$0400             ; Down
c2d3  m0          beq $c2dd
c2d5  m0          lda #imm
c2d8  m0          jsl $b4800f
c2dc  m0          rts
c2dd  m0          bit #$0200             ; Left
c2e0  m0          beq $c2ea
c2e2  m0          lda #imm
c2e5  m0          jsl $b4800f
c2e9  m0          rts
c2ea  m0          bit #$0100             ; Right
c2ed  m0          beq $c2f7
c2ef  m0          lda #imm
c2f2  m0          jsl $b4800f
c2f6  m0          rts
c2f7  m0          ldx $1c8f              ; entry_walk_linked_ptr
c2fa  m0          beq $c2fe
c2fc  m0          sty $5e,x              ; its motion_anchor_y := the partner
c2fe  m0          rts

; obj_entry_walk_relative_script
.routine obj_entry_walk_relative_script b2:c2ff b2:c312 8 m0=8
.insn b2:c303
c2ff  m0          tyx
c300  m0          lda #imm
c303  m0          jsr $c50e              ; script relative to the current one
c306  m0          lda #imm
c309  m0          sta $38,x
c30b  m0          lda #imm
c30e  m0          jsl $b28012            ; snd_queue_effect
c312  m0          rts

; obj_entry_walk_clear_field_1c
.routine obj_entry_walk_clear_field_1c b2:c313 b2:c31b 5 m0=5
c313  m0          tyx
c314  m0          stz $1c,x
c316  m0          lda #imm
c319  m0          sta $38,x
c31b  m0          rts

; obj_entry_walk_accelerate_y: the step grows each frame.
.routine obj_entry_walk_accelerate_y b2:c31c b2:c32d 8 m0=8
c31c  m0          lda $001c,y            ; field_1c
c31f  m0          clc
c320  m0          adc #imm
c323  m0          sta $001c,y
c326  m0          clc
c327  m0          adc $0034,y            ; target_vel_y
c32a  m0          sta $0034,y
c32d  m0          rts

; obj_entry_walk_set_dma
.routine obj_entry_walk_set_dma b2:c32e b2:c33a 5 m0=5
c32e  m0          lda #imm
c331  m0          sta $04e4              ; dma_enable_mirror
c334  m0          lda #imm
c337  m0          sta $0038,y
c33a  m0          rts

; obj_entry_walk_settle
.routine obj_entry_walk_settle b2:c33b b2:c360 16 m0=16
.insn b2:c35d
c33b  m0          tyx
c33c  m0          cpx $04f9
c33f  m0          bne $c34b
c341  m0          lda $5e,x
c343  m0          clc
c344  m0          adc #imm
c347  m0          sta $5e,x
c349  m0          bra $c352
c34b  m0          lda #imm
c34e  m0          jsl $b28012            ; snd_queue_effect
c352  m0          stz $38,x
c354  m0          lda #imm
c357  m0          sta $04e4              ; dma_enable_mirror
c35a  m0          lda #imm
c35d  m0          jsr $c50e              ; script relative to the current one
c360  m0          rts

; obj_entry_walk_idle
.routine obj_entry_walk_idle b2:c361 b2:c361 1 m0=1
c361  m0          rts

; obj_entry_walk_enter (also reached from obj_entry_walk_wait_reenter)
.routine obj_entry_walk_enter b2:c362 b2:c3cc 40 m0=40
.insn b2:c362 b2:c36b b2:c3cc
c362  m0          jsl $b7d7fb            ; cam_load_profile
c366  m0          ldx $70
c368  m0          ldy #imm
c36b  m0          jsr $c555              ; attr := (attr AND mask) OR Y
c36e  m0          lda #imm
c371  m0          sta $05e7              ; current_entry
c374  m0          stz $1c41
c377  m0          stz $1c57
c37a  m0          lda $26,x              ; attr2
c37c  m0          ora #imm
c37f  m0          sta $26,x
c381  m0          stz $5a,x              ; motion_type
c383  m0          stz $2a,x
c385  m0          stz $2e,x
c387  m0          lda #imm
c38a  m0          tsb $0611              ; game_flags_0611
c38d  m0          ldy #imm               ; state
c390  m0          cpx $04f9
c393  m0          bne $c398
c395  m0          ldy #imm               ; the lead's state
c398  m0          sty $38,x
c39a  m0          cpx $04f9
c39d  m0          beq $c3a7
c39f  m0          lda #imm
c3a2  m0          jsl $b9a000            ; script_start
c3a6  m0          rts
c3a7  m0          lda $05ed              ; the lead's place
c3aa  m0          sta $12,x
c3ac  m0          lda $05ef
c3af  m0          sta $16,x
c3b1  m0          lda $05fd
c3b4  m0          and #imm
c3b7  m0          beq $c3c5
c3b9  m0          lda #imm               ; palette
c3bc  m0          jsl $bb85a0            ; obj_palette_change
c3c0  m0          lda #imm
c3c3  m0          bra $c3c8
c3c5  m0          lda #imm
c3c8  m0          jsl $b9a000            ; script_start
c3cc  m0          rts

; obj_entry_walk_wait_reenter
.routine obj_entry_walk_wait_reenter b2:c3d1 b2:c3e0 6 m0=6
.insn b2:c3d4 b2:c3dc b2:c3de
c3d1  m0          lda $05e5
c3d4  m0          bne $c417
c3d6  m0          lda $05fb
c3d9  m0          and #imm
c3dc  m0          beq $c417
c3de  m0          jmp $c362              ; obj_entry_walk_enter

; obj_entry_walk_leave, first part: it goes on at $C402 on the next page.
.routine obj_entry_walk_leave b2:c3e1 b2:c401 12 m0=12
.insn b2:c3e4 b2:c3e7 b2:c3ea b2:c3f2 b2:c3fe
c3e1  m0          tyx
c3e2  m0          stz $38,x
c3e4  m0          jsr $c4e1              ; script start
c3e7  m0          jsr $c519              ; spawn of a linked object
c3ea  m0          jsr $c547              ; camera bounds and profile
c3ed  m0          ldx $70
c3ef  m0          cpx $04f9
c3f2  m0          bne $c402
c3f4  m0          ldy #imm               ; object kind
c3f7  m0          jsl $bb8585            ; obj_spawn
c3fb  m0          lda #imm
c3fe  m0          jsl $b28012            ; snd_queue_effect; its operand ends at $C401

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b2:c2a8 jsr
