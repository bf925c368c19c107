; Bank $B6, first page: the service table, the common handler exits, the
; defeat set-up and launch, and the pulse attacker with its lone states.
.page b6:8000

; Service slots: two translated JMP slots.
.routine b6_service_table b6:804b b6:8050 2 m0=2
.insn b6:804b b6:804e
804b  m0  jmp $f108              ; spr_emit_object_list
804e  m0  jmp $dff9              ; obj_scan_near_camera

; obj_exit_despawn_check: the despawn test (its carry ignored), then the next object.
.routine obj_exit_despawn_check b6:805a b6:8060 2 m0=2
805a  m0  jsl $bbab52            ; obj_despawn_check
805e  m0  jml [$04f5]            ; object_continuation_vector

; obj_exit_move_animate
.routine obj_exit_move_animate b6:8061 b6:806b 3 m0=3
.insn b6:8069
8061  m0  jsl $b9e000            ; motion_run
8065  m0  jsl $b9a006            ; script_step
8069  m0  jmp $805a

; obj_defeat_setup: long entry, then the near one. A = the defeat script.
.routine obj_defeat_setup_long b6:8081 b6:8084 2 m0=2
.routine obj_defeat_setup b6:8085 b6:80a4 13 m0=13
.insn b6:8084 b6:8085 b6:80a4
8081  m0  jsr $8085
8084  m0  rtl
8085  m0  jsl $b9a000            ; script_start
8089  m0  jsl $bb85ac            ; obj_placement_transfer_flag, before the index is cleared
808d  m0  ldx $70
808f  m0  stz $08,x              ; placement_index
8091  m0  lda #imm
8094  m0  sta $0a,x              ; placement_flags
8096  m0  lda $1e,x
8098  m0  ora #imm
809b  m0  sta $1e,x              ; attr
809d  m0  lda #imm
80a0  m0  sta $0e,x              ; draw_order
80a2  m0  stz $3a,x              ; class: no interactions any more
80a4  m0  rts

; obj_defeat_launch: long entry, then the near one.
.routine obj_defeat_launch_long b6:80a5 b6:80a8 2 m0=2
.routine obj_defeat_launch b6:80a9 b6:80c8 14 m0=14
.insn b6:80a8 b6:80a9 b6:80c8
80a5  m0  jsr $80a9
80a8  m0  rtl
80a9  m0  dec $051d              ; defeat_remaining_count
80ac  m0  lda #imm               ; horizontal speed
80af  m0  ldx $78                ; other_object_ptr
80b1  m0  bit $1e,x              ; choice: the facing bit (14) tested through V
80b3  m0  bvc $80b8
80b5  m0  lda #imm               ; speed for the other facing
80b8  m0  ldx $70
80ba  m0  sta $30,x              ; target_vel_x
80bc  m0  sta $2a,x              ; vel_x
80be  m0  lda #imm
80c1  m0  sta $2e,x              ; vel_y
80c3  m0  lda #imm
80c6  m0  sta $5a,x              ; motion_type and motion_phase
80c8  m0  rts

; obj_exit_defeated: new parameter block, removed once outside the view.
.routine obj_exit_defeated b6:80c9 b6:80dd 7 m0=7
80c9  m0  ldx $70
80cb  m0  lda $ff1bc2
80cf  m0  sta $06,x              ; data_ptr
80d1  m0  jsl $bbab29            ; obj_despawn_test
80d5  m0  bcc $80db
80d7  m0  jsl $bb8597            ; obj_delete_with_block
80db  m0  jml [$04f5]

; obj_pulse_attacker_dispatch and its state table.
.routine obj_pulse_attacker_dispatch b6:80de b6:80e0 1 m0=1
.data b6:80e1 b6:80e8 obj_pulse_attacker_states
80de  m0  jmp ($80e1,x)

; obj_pulse_attacker_active
.routine obj_pulse_attacker_active b6:80e9 b6:813b 29 m0=29
.insn b6:811f b6:8131 b6:8134 b6:8139
80e9  m0  tyx
80ea  m0  inc $6a,x              ; work_6a: the sound interval
80ec  m0  lda $6a,x
80ee  m0  cmp #imm
80f1  m0  bne $80fc
80f3  m0  stz $6a,x
80f5  m0  lda #imm
80f8  m0  jsl $b28012            ; snd_queue_effect
80fc  m0  lda #imm               ; hit bits
80ff  m0  jsl $bec006            ; obj_hit_take
8103  m0  bcs $8122
8105  m0  jsl $bce425            ; obj_box_build
8109  m0  lda #imm
810c  m0  jsl $bec009            ; obj_attack
8110  m0  bcc $8117
8112  m0  cmp #imm               ; the defeating result
8115  m0  beq $8127
8117  m0  jsl $b9a006            ; script_step
811b  m0  jsl $b9e000            ; motion_run
811f  m0  jmp $805a
8122  m0  lda #imm               ; defeat sound after a hit
8125  m0  bra $812a
8127  m0  lda #imm               ; defeat sound after the attack
812a  m0  jsl $b28012
812e  m0  lda #imm               ; defeat script
8131  m0  jsr $8085              ; obj_defeat_setup
8134  m0  jsr $80a9              ; obj_defeat_launch
8137  m0  inc $38,x              ; state
8139  m0  jmp $805a

; obj_state_fall_away
.routine obj_state_fall_away b6:813c b6:8146 3 m0=3
.insn b6:8144
813c  m0  jsl $b9e000
8140  m0  jsl $b9a006
8144  m0  jmp $80c9

; obj_state_wait_lead_state: the lead's whole state word compared.
.routine obj_state_wait_lead_state b6:8147 b6:8168 12 m0=12
.insn b6:8159 b6:8166
8147  m0  ldx $04f9              ; player_lead_ptr
814a  m0  lda $38,x
814c  m0  cmp #imm
814f  m0  beq $815c
8151  m0  jsl $b9e000
8155  m0  jsl $b9a006
8159  m0  jmp $805a
815c  m0  tyx
815d  m0  inc $38,x
815f  m0  lda #imm
8162  m0  jsl $b9a000            ; script_start
8166  m0  jmp $805a

; obj_state_animate
.routine obj_state_animate b6:8169 b6:816f 2 m0=2
.insn b6:816d
8169  m0  jsl $b9a006
816d  m0  jmp $805a
