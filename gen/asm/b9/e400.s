; Bank $B9, motion library page 2: the end of the path waypoint set-up, the
; minor-axis speed, orbit and swing, the circle placement and signed scaling,
; the area clamp, the exchanged-field patrols, the composite steps, the sway,
; the timed arc flights and the two-level set-up.
.page b9:e400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 507
.modes m0=472 m1=35

.routine motion_path_next_tail b9:e400 b9:e405 3 m0=3
.insn b9:e400 b9:e401 b9:e403
e400  m0          inc a                  ; X major: the minor target takes the sign of dy
e401  m0          sta $34,x
e403  m0          brl $e29b              ; motion_path_sway_reset

; speed * minor / major with the 8x8 multiplier and the 16/8 divider; each
; operand is halved below its limit and the halvings are paid back at the end.
.routine motion_path_minor_speed b9:e406 b9:e467 54 m0=48 m1=6
.inmode m1 b9:e415 b9:e418
.inmode m1 b9:e42a b9:e42d
.inmode m1 b9:e446 b9:e449
.operand b9:e408 b9:e40b b9:e41d b9:e420 b9:e43c
e406  m0          phy                    ; the major distance waits on the stack
e407  m0          ldy #imm               ; shift balance
e40a  m0          cmp #imm               ; minor distance below its limit?
e40d  m0          bcc $e413
e40f  m0          lsr a
e410  m0          iny
e411  m0          bra $e40a
e413  m0          sep #$20
e415  m1          sta $4202              ; WRMPYA
e418  m1          rep #$20
e41a  m0          lda $5e,x
e41c  m0          and #imm               ; the path speed
e41f  m0          cmp #imm
e422  m0          bcc $e428
e424  m0          lsr a
e425  m0          iny
e426  m0          bra $e41f
e428  m0          sep #$20
e42a  m1          sta $4203              ; WRMPYB: the multiplication starts
e42d  m1          rep #$20
e42f  m0          nop
e430  m0          nop
e431  m0          nop
e432  m0          lda $4216
e435  m0          sta $4204              ; product becomes the dividend
e438  m0          pla
e439  m0          beq $e45b              ; major distance 0: no division
e43b  m0          cmp #imm
e43e  m0          bcc $e444
e440  m0          lsr a
e441  m0          dey
e442  m0          bra $e43b
e444  m0          sep #$20
e446  m1          sta $4206              ; WRDIVB: the division starts
e449  m1          rep #$20
e44b  m0          nop
e44c  m0          nop
e44d  m0          nop
e44e  m0          nop
e44f  m0          tya
e450  m0          beq $e45c              ; choice: zero, positive and negative cases in this order
e452  m0          bpl $e460
e454  m0          lda $4214              ; negative balance: shift right
e457  m0          lsr a
e458  m0          iny
e459  m0          bne $e457
e45b  m0          rts
e45c  m0          lda $4214              ; balance 0
e45f  m0          rts
e460  m0          lda $4214              ; positive balance: shift left, the top bits are lost
e463  m0          asl a
e464  m0          dey
e465  m0          bne $e463
e467  m0          rts

; Orbit and swing.
.routine motion_orbit b9:e468 b9:e46b 2 m0=2
.data b9:e46c b9:e46f motion_orbit_phases
.routine motion_orbit_start b9:e470 b9:e47e 8 m0=8
.routine motion_orbit_step b9:e47f b9:e48a 6 m0=6
.routine motion_swing b9:e48b b9:e48e 2 m0=2
.data b9:e48f b9:e492 motion_swing_phases
.routine motion_swing_start b9:e493 b9:e4a8 12 m0=12
.routine motion_swing_step b9:e4a9 b9:e4ed 35 m0=35
.operand b9:e4b3 b9:e4dc b9:e4e2
.insn b9:e488 b9:e4cf b9:e4e4 b9:e4e8 b9:e4ea b9:e4ed
e468  m0          tax                    ; motion_orbit
e469  m0          jmp ($e46c,x)
e470  m0          tyx                    ; motion_orbit_start
e471  m0          lda $12,x
e473  m0          sta $5c,x              ; centre := position
e475  m0          lda $16,x
e477  m0          sta $5e,x
e479  m0          lda $30,x
e47b  m0          sta $2a,x              ; angle step := target velocity, once
e47d  m0          inc $5b,x
e47f  m0          ldx $70                ; motion_orbit_step
e481  m0          lda $60,x
e483  m0          clc                    ; choice: CLC between the load and the add
e484  m0          adc $2a,x
e486  m0          sta $60,x
e488  m0          jmp $e4ee              ; motion_circle_position
e48b  m0          tax                    ; motion_swing
e48c  m0          jmp ($e48f,x)
e493  m0          tyx                    ; motion_swing_start
e494  m0          lda $12,x
e496  m0          sta $5c,x
e498  m0          lda $16,x
e49a  m0          sta $5e,x
e49c  m0          lda $30,x
e49e  m0          sta $2a,x
e4a0  m0          bpl $e4a7
e4a2  m0          lda $64,x              ; starting negative: exchange the two bounds
e4a4  m0          xba
e4a5  m0          sta $64,x
e4a7  m0          inc $5b,x
e4a9  m0          ldx $70                ; motion_swing_step
e4ab  m0          lda $64,x
e4ad  m0          bit $30,x
e4af  m0          bmi $e4b2
e4b1  m0          xba                    ; bound of a zero or positive target from the high byte
e4b2  m0          and #imm
e4b5  m0          sta $3e                ; B
e4b7  m0          lda $60,x
e4b9  m0          sta $40                ; the angle before the step
e4bb  m0          clc
e4bc  m0          adc $2a,x
e4be  m0          sta $60,x
e4c0  m0          lda $2a,x
e4c2  m0          bpl $e4cf
e4c4  m0          lda $3e                ; negative step: B - a against the step
e4c6  m0          sec
e4c7  m0          sbc $40
e4c9  m0          cmp $2a,x
e4cb  m0          bcc $e4e1
e4cd  m0          bra $e4d9              ; choice: the reversal reached by BRA
e4cf  m0          lda $3e                ; zero or positive step: (B - a - 1) + step
e4d1  m0          clc
e4d2  m0          sbc $40
e4d4  m0          clc
e4d5  m0          adc $2a,x
e4d7  m0          bcc $e4e1
e4d9  m0          lda $30,x              ; reverse the target step
e4db  m0          eor #imm
e4de  m0          inc a
e4df  m0          sta $30,x
e4e1  m0          lda #imm               ; approach rate
e4e4  m0          jsl $b9f4b0            ; motion_approach_vel_x
e4e8  m0          ldx $70
e4ea  m0          jsr $e4ee
e4ed  m0          rts

; Circle position and signed scaling.
.routine motion_circle_position b9:e4ee b9:e51f 23 m0=23
.routine motion_scale_signed b9:e520 b9:e547 17 m0=17
.insn b9:e4fe b9:e502 b9:e50e b9:e512
e4ee  m0          phk
e4ef  m0          plb                    ; DB := $B9, not restored
e4f0  m0          lda $62,x
e4f2  m0          and #imm
e4f5  m0          sta $3e                ; radius
e4f7  m0          lda $61,x
e4f9  m0          and #imm
e4fc  m0          sta $40                ; angle
e4fe  m0          jsl $b9f260            ; motion_sine
e502  m0          jsr $e520
e505  m0          ldx $70
e507  m0          clc
e508  m0          adc $5c,x
e50a  m0          sta $12,x
e50c  m0          lda $40
e50e  m0          jsl $b9f26a            ; motion_cosine
e512  m0          jsr $e520
e515  m0          ldx $70
e517  m0          eor #imm               ; anchor Y plus the complemented value
e51a  m0          sec
e51b  m0          adc $5e,x
e51d  m0          sta $16,x
e51f  m0          rts
e520  m0          bpl $e535              ; motion_scale_signed: tests N as the caller left it
e522  m0          eor #imm
e525  m0          inc a
e526  m0          ora $3e
e528  m0          sta $4202              ; low byte to WRMPYA, high byte to WRMPYB
e52b  m0          lda $4216              ; spacing read, discarded
e52e  m0          lda $4217              ; RDMPYH with $4218 above it
e531  m0          and #imm
e534  m0          rts
e535  m0          ora $3e
e537  m0          sta $4202
e53a  m0          lda $4216
e53d  m0          lda $4217
e540  m0          and #imm
e543  m0          eor #imm
e546  m0          inc a
e547  m0          rts

; Area clamp of the X position.
.routine motion_clamp_x_to_area b9:e548 b9:e572 21 m0=21
e548  m0          ldx $70
e54a  m0          lda #imm               ; left bound
e54d  m0          cmp $12,x
e54f  m0          bcs $e55c
e551  m0          lda $04bc              ; camera_limit_x
e554  m0          adc #imm               ; carry clear from the failed test
e557  m0          cmp $12,x
e559  m0          bcc $e55c              ; choice: the inside exit as BCC over an RTS of its own
e55b  m0          rts
e55c  m0          beq $e55b              ; exactly on the bound: unchanged
e55e  m0          sta $12,x
e560  m0          lda $30,x
e562  m0          eor $2a,x
e564  m0          asl a                  ; do the two velocities point different ways?
e565  m0          stz $2a,x
e567  m0          bcs $e572
e569  m0          stz $30,x
e56b  m0          lda $28,x
e56d  m0          ora #imm
e570  m0          sta $28,x
e572  m0          rts

; Patrols on exchanged fields.
.routine motion_patrol_x_alt b9:e573 b9:e57b 3 m0=3
.routine motion_patrol_x_alt_phase b9:e57c b9:e587 6 m0=6
.data b9:e588 b9:e58b motion_patrol_x_alt_phases
.routine motion_patrol_x_alt_setup b9:e58c b9:e597 7 m0=7
.routine motion_patrol_x_alt_turn b9:e598 b9:e5ce 23 m0=23
.insn b9:e576
e573  m0          jsr $e57c              ; motion_patrol_x_alt
e576  m0          jsr $e0e9
e579  m0          jmp $ee6e
e57c  m0          lda $005b,y            ; motion_patrol_x_alt_phase
e57f  m0          and #imm
e582  m0          asl a
e583  m0          tax
e584  m0          jsr ($e588,x)
e587  m0          rts
e58c  m0          tyx                    ; motion_patrol_x_alt_setup
e58d  m0          lda $12,x
e58f  m0          sta $62,x              ; anchor in +62
e591  m0          lda $30,x
e593  m0          sta $66,x              ; speed in +66
e595  m0          inc $5b,x
e597  m0          rts
e598  m0          lda $0030,y            ; motion_patrol_x_alt_turn
e59b  m0          bpl $e5bf
e59d  m0          lda $0065,y
e5a0  m0          and #imm
e5a3  m0          eor #imm
e5a6  m0          sec
e5a7  m0          adc $0062,y
e5aa  m0          cmp $0012,y
e5ad  m0          bcc $e5be              ; choice: below, then equal, both to the RTS behind the turn
e5af  m0          beq $e5be
e5b1  m0          lda $0066,y
e5b4  m0          eor #imm
e5b7  m0          inc a
e5b8  m0          sta $0066,y
e5bb  m0          sta $0030,y
e5be  m0          rts
e5bf  m0          lda $0064,y
e5c2  m0          and #imm
e5c5  m0          clc
e5c6  m0          adc $0062,y
e5c9  m0          cmp $0012,y
e5cc  m0          bcc $e5b1
e5ce  m0          rts

; Composite step and target-velocity sway.
.routine motion_approach_xy_move b9:e5cf b9:e5d7 3 m0=3
.insn b9:e5d5
e5cf  m0          jsr $ee6e
e5d2  m0          jsr $ee64
e5d5  m0          jmp $e0e9
.routine motion_sway_target_vel b9:e5d8 b9:e625 40 m0=30 m1=10
.inmode m1 b9:e5e2 b9:e5e4
.inmode m1 b9:e5ea b9:e5ee
.inmode m1 b9:e608 b9:e60a
.inmode m1 b9:e610 b9:e614
e5d8  m0          tyx
e5d9  m0          lda $2c,x
e5db  m0          and #imm               ; X part enabled?
e5de  m0          beq $e5ff
e5e0  m0          sep #$20
e5e2  m1          dec $2d,x
e5e4  m1          rep #$20               ; Z of the 8-bit decrement survives
e5e6  m0          bne $e5f8
e5e8  m0          sep #$20
e5ea  m1          lda $19,x
e5ec  m1          sta $2d,x              ; reload the X countdown
e5ee  m1          rep #$20
e5f0  m0          lda $1a,x
e5f2  m0          eor #imm
e5f5  m0          inc a
e5f6  m0          sta $1a,x              ; reverse the X step
e5f8  m0          lda $30,x
e5fa  m0          clc
e5fb  m0          adc $1a,x
e5fd  m0          sta $30,x
e5ff  m0          lda $2c,x
e601  m0          and #imm               ; Y part enabled?
e604  m0          beq $e625
e606  m0          sep #$20
e608  m1          dec $2c,x
e60a  m1          rep #$20
e60c  m0          bne $e61e
e60e  m0          sep #$20
e610  m1          lda $18,x
e612  m1          sta $2c,x
e614  m1          rep #$20
e616  m0          lda $1c,x
e618  m0          eor #imm
e61b  m0          inc a
e61c  m0          sta $1c,x
e61e  m0          lda $34,x
e620  m0          clc
e621  m0          adc $1c,x
e623  m0          sta $34,x
e625  m0          rts

.routine motion_patrol_x_alt_steer b9:e626 b9:e628 1 m0=1
.routine motion_patrol_y_alt b9:e629 b9:e633 5 m0=5
.data b9:e634 b9:e637 motion_patrol_y_alt_phases
.routine motion_patrol_y_alt_setup b9:e638 b9:e648 8 m0=8
.routine motion_patrol_y_alt_run b9:e649 b9:e654 7 m0=7
.routine motion_patrol_y_alt_turn b9:e655 b9:e68c 25 m0=25
.insn b9:e64a b9:e64d
e626  m0          jmp $e57c              ; motion_patrol_x_alt_steer
e629  m0          lda $005b,y            ; motion_patrol_y_alt
e62c  m0          and #imm
e62f  m0          asl a
e630  m0          tax
e631  m0          jmp ($e634,x)
e638  m0          lda $0016,y            ; motion_patrol_y_alt_setup
e63b  m0          sta $005c,y
e63e  m0          lda $0034,y
e641  m0          sta $0060,y
e644  m0          tyx
e645  m0          inc $5b,x
e647  m0          pla                    ; drop the return into motion_run_type
e648  m0          rtl                    ; carry as the dispatch shift left it
e649  m0          pla                    ; motion_patrol_y_alt_run
e64a  m0          jsr $e655
e64d  m0          php                    ; keep the turn's carry
e64e  m0          jsr $ee64
e651  m0          ldx $70
e653  m0          plp -> m0
e654  m0          rtl
e655  m0          lda $0034,y            ; motion_patrol_y_alt_turn
e658  m0          bpl $e67c
e65a  m0          lda $005e,y
e65d  m0          xba                    ; the negative extent is the high byte
e65e  m0          and #imm
e661  m0          eor #imm
e664  m0          sec
e665  m0          adc $005c,y
e668  m0          cmp $0016,y
e66b  m0          bcc $e68b
e66d  m0          lda $0060,y            ; turn (equality included)
e670  m0          eor #imm
e673  m0          inc a
e674  m0          sta $0060,y
e677  m0          sta $0034,y
e67a  m0          sec
e67b  m0          rts
e67c  m0          lda $005e,y
e67f  m0          and #imm
e682  m0          clc
e683  m0          adc $005c,y
e686  m0          cmp $0016,y
e689  m0          bcc $e66d
e68b  m0          clc                    ; no turn
e68c  m0          rts

; Rebound on a Y line and stop on an X line.
.routine motion_move_rebound_y b9:e68d b9:e6a4 14 m0=14
.routine motion_move_x_to_stop b9:e6a5 b9:e6c1 17 m0=17
.insn b9:e68e b9:e6a6
e68d  m0          pla                    ; motion_move_rebound_y
e68e  m0          jsr $e5cf
e691  m0          ldx $70
e693  m0          lda $16,x
e695  m0          cmp $5c,x
e697  m0          bcs $e69b
e699  m0          clc
e69a  m0          rtl
e69b  m0          lda $2e,x              ; at or below the line: reverse vel_y
e69d  m0          eor #imm
e6a0  m0          inc a
e6a1  m0          sta $2e,x
e6a3  m0          sec
e6a4  m0          rtl
e6a5  m0          pla                    ; motion_move_x_to_stop
e6a6  m0          jsr $e0ec
e6a9  m0          tyx
e6aa  m0          lda $30,x
e6ac  m0          bmi $e6b6
e6ae  m0          lda $5e,x              ; positive: arrived once stop - pos_x has bit 15 set
e6b0  m0          cmp $12,x
e6b2  m0          bmi $e6bc              ; choice: both arrival tests reach one reload of the stop
e6b4  m0          clc
e6b5  m0          rtl
e6b6  m0          lda $5e,x
e6b8  m0          cmp $12,x
e6ba  m0          bmi $e6b4
e6bc  m0          lda $5e,x
e6be  m0          sta $12,x
e6c0  m0          sec
e6c1  m0          rtl

; Timed arc flights.
.routine motion_arc_to_record b9:e6c2 b9:e710 43 m0=43
.routine motion_arc_setup b9:e711 b9:e772 49 m0=37 m1=12
.inmode m1 b9:e717 b9:e720
.inmode m1 b9:e73e b9:e744
.inmode m1 b9:e758 b9:e75c
.routine motion_arc_vel_x b9:e773 b9:e7b5 33 m0=26 m1=7
.inmode m1 b9:e784 b9:e78a
.inmode m1 b9:e79e b9:e7a2
.routine motion_arc_to_point b9:e7b6 b9:e7bf 6 m0=6
.routine motion_arc_step b9:e7c0 b9:e7dd 18 m0=18
.insn b9:e6d3 b9:e70b b9:e711 b9:e7bb b9:e7d8
e6c2  m0          plx                    ; motion_arc_to_record: drop the return into motion_run_type
e6c3  m0          tax
e6c4  m0          bne $e6da
e6c6  m0          tyx                    ; set-up frame
e6c7  m0          ldy $6c,x              ; the linked record
e6c9  m0          lda $0012,y
e6cc  m0          sta $62,x
e6ce  m0          lda $0016,y
e6d1  m0          sta $64,x
e6d3  m0          jsr $e711              ; motion_arc_setup
e6d6  m0          inc $5b,x
e6d8  m0          bra $e703              ; no count in the set-up frame
e6da  m0          tyx
e6db  m0          dec $6a,x
e6dd  m0          bne $e6e1
e6df  m0          sec                    ; ended: no move
e6e0  m0          rtl
e6e1  m0          ldy $6c,x              ; carry along with the linked record
e6e3  m0          lda $0012,y
e6e6  m0          sec
e6e7  m0          sbc $62,x
e6e9  m0          clc
e6ea  m0          adc $12,x
e6ec  m0          sta $12,x
e6ee  m0          lda $0012,y
e6f1  m0          sta $62,x
e6f3  m0          lda $0016,y
e6f6  m0          sec
e6f7  m0          sbc $64,x
e6f9  m0          clc
e6fa  m0          adc $16,x
e6fc  m0          sta $16,x
e6fe  m0          lda $0016,y
e701  m0          sta $64,x
e703  m0          lda $66,x              ; gravity
e705  m0          clc
e706  m0          adc $2e,x
e708  m0          sta $2e,x
e70a  m0          txy
e70b  m0          jsr $e0e9
e70e  m0          tyx
e70f  m0          clc
e710  m0          rtl
e711  m0          jsr $e773              ; motion_arc_setup
e714  m0          tya
e715  m0          sep #$20
e717  m1          lda $66,x              ; low byte of the gravity
e719  m1          sta $4202
e71c  m1          tya                    ; T
e71d  m1          sta $4203
e720  m1          rep #$20
e722  m0          nop
e723  m0          lda $4216
e726  m0          lsr a
e727  m0          eor #imm
e72a  m0          inc a
e72b  m0          sta $2e,x              ; -(g * T / 2)
e72d  m0          lda $64,x              ; signed Y distance over T
e72f  m0          sec
e730  m0          sbc $16,x
e732  m0          php
e733  m0          bpl $e739
e735  m0          eor #imm
e738  m0          inc a
e739  m0          sta $4204
e73c  m0          sep #$20
e73e  m1          lda $6a,x
e740  m1          tay                    ; Y := high byte of |d| and T
e741  m1          sta $4206
e744  m1          rep #$20
e746  m0          jsl $b58003            ; util_divider_wait
e74a  m0          lda $4214
e74d  m0          xba
e74e  m0          pha
e74f  m0          lda $4216              ; remainder * 256
e752  m0          xba
e753  m0          sta $4204
e756  m0          sep #$20
e758  m1          tya
e759  m1          sta $4206
e75c  m1          rep #$20
e75e  m0          jsl $b58003
e762  m0          pla
e763  m0          ora $4214
e766  m0          plp -> m0
e767  m0          bpl $e76d
e769  m0          eor #imm
e76c  m0          inc a
e76d  m0          clc
e76e  m0          adc $2e,x
e770  m0          sta $2e,x
e772  m0          rts
e773  m0          lda $62,x              ; motion_arc_vel_x
e775  m0          sec
e776  m0          sbc $12,x
e778  m0          php
e779  m0          bpl $e77f
e77b  m0          eor #imm
e77e  m0          inc a
e77f  m0          sta $4204
e782  m0          sep #$20
e784  m1          lda $6a,x
e786  m1          tay
e787  m1          sta $4206
e78a  m1          rep #$20
e78c  m0          jsl $b58003
e790  m0          lda $4214
e793  m0          xba
e794  m0          pha
e795  m0          lda $4216
e798  m0          xba
e799  m0          sta $4204
e79c  m0          sep #$20
e79e  m1          tya
e79f  m1          sta $4206
e7a2  m1          rep #$20
e7a4  m0          jsl $b58003
e7a8  m0          pla
e7a9  m0          ora $4214
e7ac  m0          plp -> m0
e7ad  m0          bpl $e7b3
e7af  m0          eor #imm
e7b2  m0          inc a
e7b3  m0          sta $2a,x
e7b5  m0          rts
e7b6  m0          plx                    ; motion_arc_to_point
e7b7  m0          tax
e7b8  m0          bne $e7c0
e7ba  m0          tyx
e7bb  m0          jsr $e711
e7be  m0          inc $5b,x
e7c0  m0          ldx $70                ; motion_arc_step
e7c2  m0          dec $6a,x
e7c4  m0          bne $e7d0
e7c6  m0          lda $62,x              ; count out: onto the target
e7c8  m0          sta $12,x
e7ca  m0          lda $64,x
e7cc  m0          sta $16,x
e7ce  m0          sec
e7cf  m0          rtl
e7d0  m0          lda $66,x
e7d2  m0          clc
e7d3  m0          adc $2e,x
e7d5  m0          sta $2e,x
e7d7  m0          txy
e7d8  m0          jsr $e0e9
e7db  m0          tyx
e7dc  m0          clc
e7dd  m0          rtl

.routine motion_approach_x_gravity_move b9:e7de b9:e7e7 4 m0=4
.insn b9:e7e5
e7de  m0          jsr $ee6e
e7e1  m0          jsr $ee78
e7e4  m0          txy
e7e5  m0          jmp $e0e9
.routine motion_two_level_y b9:e7e8 b9:e7eb 2 m0=2
.data b9:e7ec b9:e7ef motion_two_level_y_phases
.routine motion_two_level_y_setup_head b9:e7f0 b9:e800 10 m0=10
.operand b9:e800
e7e8  m0          tax
e7e9  m0          jmp ($e7ec,x)
e7f0  m0          tyx                    ; motion_two_level_y_setup
e7f1  m0          lda $5d,x              ; second offset first: +5D is read before +5E is written
e7f3  m0          and #imm
e7f6  m0          jsl $b58021            ; util_sign_extend
e7fa  m0          asl a
e7fb  m0          asl a
e7fc  m0          asl a
e7fd  m0          asl a
e7fe  m0          clc
e7ff  m0          adc $16,x              ; its store is on the next page
