; Bank $B6, $DC00 page: the mote launch with its signed multiply, the frame
; stepper, and the head of the mote walk.
.page b6:dc00
.total 143
.modes m0=110 m1=33

; mote_launch: A = target X, Y = the start record; the stack holds the entry's
; data bank, the entry address and the data bank to restore.
.routine mote_launch b6:dc20 b6:dcc2 82 m0=52 m1=30
.inmode m1 b6:dc47 b6:dc72
.inmode m1 b6:dc96 b6:dc9a
.insn b6:dc28 b6:dc74 b6:dc9c b6:dcc0
dc20  m0  sta $1a                ; target X
dc22  m0  lda $40                ; angle
dc24  m0  jsl $b9e00c            ; motion_cosine
dc28  m0  jsr $dcc3              ; mote_mul_negated
dc2b  m0  eor #imm
dc2e  m0  sec                    ; the + 1 of the negation
dc2f  m0  adc $0016,y            ; pos_y of the start record
dc32  m0  sta $1c                ; target Y
dc34  m0  tyx
dc35  m0  lda $1a
dc37  m0  sec
dc38  m0  sbc $12,x              ; dx
dc3a  m0  php                    ; its sign, for the quotient
dc3b  m0  bpl $dc41
dc3d  m0  eor #imm
dc40  m0  inc a
dc41  m0  xba                    ; dividend: the bytes exchanged
dc42  m0  sta $4204              ; WRDIVL/WRDIVH
dc45  m0  sep #$20
dc47  m1  lda $61,x              ; h: high byte of motion_range_x
dc49  m1  clc
dc4a  m1  adc #imm
dc4c  m1  bpl $dc52
dc4e  m1  lda $6a,x              ; d: low byte of work_6a
dc50  m1  bra $dc6e
dc52  m1  lda $61,x              ; choice: h reloaded for its sign
dc54  m1  bpl $dc5d
dc56  m1  lda #imm
dc58  m1  sec
dc59  m1  sbc $61,x
dc5b  m1  bra $dc62
dc5d  m1  and #imm
dc5f  m1  sec
dc60  m1  sbc #imm
dc62  m1  eor #imm
dc64  m1  inc a
dc65  m1  lsr a
dc66  m1  lsr a
dc67  m1  lsr a
dc68  m1  lsr a
dc69  m1  clc
dc6a  m1  sbc $6a,x
dc6c  m1  eor #imm
dc6e  m1  tay                    ; d kept for the second division
dc6f  m1  sta $4206              ; WRDIVB
dc72  m1  rep #$20
dc74  m0  jsl $b58003            ; util_divider_wait
dc78  m0  lda $4214              ; RDDIVL/RDDIVH
dc7b  m0  plp -> m0
dc7c  m0  bpl $dc82
dc7e  m0  eor #imm
dc81  m0  inc a
dc82  m0  sta $1a                ; X velocity
dc84  m0  lda $1c
dc86  m0  sec
dc87  m0  sbc $16,x              ; dy
dc89  m0  php
dc8a  m0  bpl $dc90
dc8c  m0  eor #imm
dc8f  m0  inc a
dc90  m0  xba
dc91  m0  sta $4204
dc94  m0  sep #$20
dc96  m1  tya                    ; the same d
dc97  m1  sta $4206
dc9a  m1  rep #$20
dc9c  m0  jsl $b58003
dca0  m0  lda $4214
dca3  m0  plp -> m0
dca4  m0  bpl $dcaa
dca6  m0  eor #imm
dca9  m0  inc a
dcaa  m0  plb                    ; the entry's data bank
dcab  m0  plx                    ; the entry address
dcac  m0  sta $0010,x            ; mote_entry.vel_y
dcaf  m0  lda $1a
dcb1  m0  sta $000e,x            ; mote_entry.vel_x
dcb4  m0  lda #imm
dcb7  m0  sta $0000,x            ; mote_entry.stream
dcba  m0  lda #imm
dcbd  m0  sta $000a,x            ; anim_rate and anim_phase
dcc0  m0  jmp $dbdd              ; mote_launch_exit

; mote_mul_negated: the sign in N on entry; DP $3e holds the speed word.
.routine mote_mul_negated b6:dcc3 b6:dcea 17 m0=17
.insn b6:dcd7 b6:dcea
dcc3  m0  bmi $dcd8
dcc5  m0  ora $3e
dcc7  m0  sta $4202              ; WRMPYA/WRMPYB: starts the product
dcca  m0  lda $4216              ; read for its time only
dccd  m0  lda $4217              ; RDMPYH, with $4218 in the high byte
dcd0  m0  and #imm
dcd3  m0  eor #imm
dcd6  m0  inc a
dcd7  m0  rts
dcd8  m0  eor #imm
dcdb  m0  inc a
dcdc  m0  ora $3e
dcde  m0  sta $4202
dce1  m0  lda $4216
dce4  m0  lda $4217
dce7  m0  and #imm
dcea  m0  rts

; obj_frame_stepper_next, falling into obj_frame_stepper_step at $dd35.
.routine obj_frame_stepper b6:dd20 b6:dd6c 35 m0=32 m1=3
.inmode m1 b6:dd64 b6:dd68
.insn b6:dd2d b6:dd35 b6:dd5b b6:dd5f b6:dd6a
dd20  m0  trb $20
dd22  m0  adc $a9dd
dd25  m0  bvs $dd2d
dd27  m0  jsl $b28012            ; snd_queue_effect
dd2b  m0  inc $5c,x              ; motion_anchor_x: next target
dd2d  m0  jsr $ddfe              ; obj_frame_stepper_load_target
dd30  m0  lda #imm               ; delay reload
dd33  m0  sta $5e,x              ; motion_anchor_y
dd35  m0  lda $24,x              ; obj_frame_stepper_step: frame
dd37  m0  cmp $60,x              ; motion_range_x: the target
dd39  m0  beq $dd62
dd3b  m0  php
dd3c  m0  dec $5e,x
dd3e  m0  lda $5e,x
dd40  m0  and #imm               ; delay mask
dd43  m0  bne $dd5e
dd45  m0  lda $5e,x
dd47  m0  xba
dd48  m0  ora $5e,x
dd4a  m0  sta $5e,x
dd4c  m0  plp -> m0
dd4d  m0  lda $24,x
dd4f  m0  bcc $dd56
dd51  m0  sbc #imm               ; frame step down
dd54  m0  bra $dd59
dd56  m0  adc #imm               ; frame step up
dd59  m0  sta $24,x
dd5b  m0  jml [$04f5]
dd5e  m0  plp -> m0
dd5f  m0  jml [$04f5]
dd62  m0  sep #$20
dd64  m1  lda $5f,x              ; the delay's reload byte
dd66  m1  sta $5e,x
dd68  m1  rep #$20
dd6a  m0  jml [$04f5]

; obj_frame_stepper_load_target
.routine obj_frame_stepper_load_target b6:ddfe b6:de07 6 m0=6
.data b6:df39 b6:dff8 obj_frame_stepper_targets
ddfe  m0  lda $5c,x
de00  m0  asl a
de01  m0  tay
de02  m0  lda $df39,y            ; obj_frame_stepper_targets
de05  m0  sta $60,x
de07  m0  rts

; obj_scan_near_camera: its first three instructions; it goes on at $e000.
.insn b6:dff9 b6:dffa b6:dffd
dff9  m0  phb
dffa  m0  stz $1b6d              ; mote_sprite_count
dffd  m0  pea $7e00              ; pulled byte by byte on the next page
