; Bank $B6, $B400 page: the walker's hold, resume and turn states, its
; dispatcher, and the head of the attack defeat check.
.page b6:b400
.total 53
.modes m0=53

; obj_walker_hold: the state bytes exchanged, speed and motion type saved.
.routine obj_walker_hold b6:b4d5 b6:b4e9 10 m0=10
.insn b6:b4d5 b6:b4e7
b4d5  m0  ldx $70
b4d7  m0  lda $38,x              ; state and state_aux
b4d9  m0  xba
b4da  m0  sta $38,x
b4dc  m0  jsr $f262              ; obj_align_target_vel_x_to_facing
b4df  m0  lda $30,x              ; target_vel_x
b4e1  m0  sta $62,x              ; motion_speed_x
b4e3  m0  lda $5a,x              ; motion type word
b4e5  m0  sta $6a,x              ; work_6a
b4e7  m0  jmp $f231              ; obj_exit_despawn_script

; obj_walker_resume_fast: X = the record; the saved speed turned to the
; facing and raised by half.
.routine obj_walker_resume_fast b6:b524 b6:b556 23 m0=23
.insn b6:b524 b6:b554
b524  m0  jsl $b5802d            ; util_class_clear_bits
b528  m0  stz $38,x              ; state word
b52a  m0  lda $6a,x
b52c  m0  and #imm
b52f  m0  sta $5a,x              ; motion type word restored
b531  m0  lda $62,x              ; motion_speed_x
b533  m0  eor $1e,x              ; attr
b535  m0  asl a                  ; choice: bit 14 tested through the sign after a shift
b536  m0  bpl $b540
b538  m0  lda $62,x
b53a  m0  eor #imm
b53d  m0  inc a
b53e  m0  sta $62,x
b540  m0  lda $62,x
b542  m0  cmp #imm               ; the sign for the halving
b545  m0  ror a
b546  m0  clc
b547  m0  adc $62,x
b549  m0  sta $62,x
b54b  m0  sta $30,x              ; target_vel_x
b54d  m0  lda #imm               ; script number
b550  m0  jsl $b9a000            ; script_start
b554  m0  jmp $f231

; Entry $b56a: two discarded results, then the resume.
.routine walker_resume_entry b6:b56a b6:b571 3 m0=3
.insn b6:b56a
b56a  m0  sbc ($a9)
b56c  m0  and $242205,x
b570  m0  bra $b524

; obj_walker_hold_script: the pushed word stays on the stack.
.routine obj_walker_hold_script b6:b5bb b6:b5c5 4 m0=4
.insn b6:b5bb b6:b5c3
b5bb  m0  phy
b5bc  m0  lda #imm
b5bf  m0  jsl $b9a000            ; script_start
b5c3  m0  jmp $b4d5              ; obj_walker_hold

; obj_walker_dispatch and its state table.
.routine obj_walker_dispatch b6:b7d0 b6:b7d2 1 m0=1
.data b6:b7d3 b6:b7e2 obj_walker_states
b7d0  m0  jmp ($b7d3,x)

; obj_walker_turn_to_lead: speed aligned to the old facing, then the turn.
.routine obj_walker_turn_to_lead b6:b7e3 b6:b7f5 9 m0=9
.insn b6:b7e3 b6:b7f3
b7e3  m0  tyx
b7e4  m0  lda $38,x
b7e6  m0  xba
b7e7  m0  sta $38,x
b7e9  m0  jsr $f262              ; obj_align_target_vel_x_to_facing
b7ec  m0  jsr $f284              ; obj_face_lead
b7ef  m0  lda $30,x
b7f1  m0  sta $62,x
b7f3  m0  jml [$04f5]

; The attack check's no-defeat tail, then its head (continued on the next page).
.routine defeat_check_attack_tail b6:b7f6 b6:b7fc 2 m0=2
.insn b6:b7f6 b6:b7fa b6:b7fd
b7f6  m0  jsl $b9e000            ; motion_run
b7fa  m0  jmp $f231
b7fd  m0  jsl $bce425            ; obj_defeat_check_attack: obj_box_build
