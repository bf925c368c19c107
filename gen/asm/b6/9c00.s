; Bank $B6, $9C00 page: the bounded walker.
.page b6:9c00
.total 39
.modes m0=39

; obj_bounded_walker_dispatch and its state table.
.routine obj_bounded_walker_dispatch b6:9f47 b6:9f49 1 m0=1
.data b6:9f4a b6:9f51 obj_bounded_walker_states
9f47  m0  jmp ($9f4a,x)

; Turn: the target velocity follows the facing; the state advances.
.routine bounded_walker_turn b6:9f52 b6:9f5a 4 m0=4
.insn b6:9f52
9f52  m0  tyx
9f53  m0  jsr $f262              ; obj_align_target_vel_x_to_facing
9f56  m0  inc $38,x              ; state
9f58  m0  jml [$04f5]

; Walk
.routine bounded_walker_walk b6:9f5b b6:9f64 3 m0=3
.insn b6:9f5b b6:9f5e
9f5b  m0  jsr $9f65              ; obj_bounded_walker_check_contact
9f5e  m0  jsl $b9e000            ; motion_run
9f62  m0  jmp $f231              ; obj_exit_despawn_script

; obj_bounded_walker_check_contact: a hit first, then the attack box.
.routine obj_bounded_walker_check_contact b6:9f65 b6:9f86 12 m0=12
.insn b6:9f65 b6:9f84
9f65  m0  lda #imm               ; hit bits
9f68  m0  jsl $bec006            ; obj_hit_take
9f6c  m0  bcs $9f7e
9f6e  m0  jsl $bce425            ; obj_box_build
9f72  m0  lda #imm
9f75  m0  jsl $bec009            ; obj_attack
9f79  m0  bcc $9f7d
9f7b  m0  bne $9f7e
9f7d  m0  rts
9f7e  m0  ldy #imm               ; defeated state
9f81  m0  lda #imm               ; defeat script
9f84  m0  jmp $878b              ; obj_defeat_from_subroutine

; Fall away
.routine bounded_walker_fall_away b6:9f87 b6:9f89 1 m0=1
.insn b6:9f87
9f87  m0  jmp $96a0              ; obj_exit_fall_away

; Set-up: the two bounds around pos_x and their distance, then the turn.
.routine bounded_walker_setup b6:9f8a b6:9fab 18 m0=18
.insn b6:9f8a b6:9faa
9f8a  m0  tyx
9f8b  m0  lda $61,x              ; left extent, from the byte pair at +61
9f8d  m0  and #imm
9f90  m0  sec
9f91  m0  sbc $12,x              ; pos_x
9f93  m0  eor #imm
9f96  m0  inc a                  ; the plus one
9f97  m0  sta $64,x              ; motion_range_y: the left bound
9f99  m0  lda $60,x              ; motion_range_x: right extent
9f9b  m0  and #imm
9f9e  m0  clc
9f9f  m0  adc $12,x
9fa1  m0  sta $66,x              ; motion_speed_y: the right bound
9fa3  m0  sec
9fa4  m0  sbc $64,x
9fa6  m0  sta $68,x              ; work_68
9fa8  m0  stz $38,x              ; state
9faa  m0  bra $9f52
