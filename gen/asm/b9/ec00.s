; Bank $B9, motion library page 4: the end of the terrain frame, the level
; step, the terrain-walking types, the parameter-block primitives and the
; first part of the terrain step (contact generations, the horizontal phase
; and the start of the vertical phase).
.page b9:ec00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 458
.modes m0=450 m1=8

.routine motion_terrain_frame_tail b9:ec01 b9:ec08 3 m0=3
.insn b9:ec01 b9:ec04 b9:ec08
ec01  m0          jsr $e548              ; motion_clamp_x_to_area
ec04  m0          jsl $b9f65e            ; motion_surface_drift_default
ec08  m0          rts

; The terrain step, slowed to a quarter below the area's level line.
.routine motion_terrain_step_level b9:ec09 b9:ec3b 28 m0=28
.insn b9:ec0e b9:ec12 b9:ec33
ec09  m0          lda $050f              ; area_level_y
ec0c  m0          bpl $ec13
ec0e  m0          jsl $b9eea0            ; plain step
ec12  m0          rts
ec13  m0          ldx $70
ec15  m0          clc
ec16  m0          adc #imm               ; margin
ec19  m0          cmp $16,x
ec1b  m0          bcs $ec0e
ec1d  m0          lda $2a,x
ec1f  m0          pha
ec20  m0          asl a
ec21  m0          ror $2a,x
ec23  m0          asl a                  ; A not reloaded: the second ROR takes bit 14 of v
ec24  m0          ror $2a,x
ec26  m0          lda $2e,x
ec28  m0          pha
ec29  m0          asl a
ec2a  m0          ror $2e,x
ec2c  m0          asl a
ec2d  m0          ror $2e,x
ec2f  m0          jsl $b9eea0
ec33  m0          ldx $70
ec35  m0          pla
ec36  m0          sta $2e,x              ; both velocities as they were before the step
ec38  m0          pla
ec39  m0          sta $2a,x
ec3b  m0          rts

; Turning walkers, terrain patrol and walk sequences.
; 13 instructions of the routine and the BRK decoded inside the first one's operand.
.routine motion_terrain_walk_turn b9:ec3c b9:ec54 14 m0=14
.insn b9:ec3e
.insn b9:ec40 b9:ec43
ec3c  m0          lda $0030,y            ; the target velocity before the frame
ec3e  m0          brk                    ; decoded from the operand above; reached by nothing
ec3f  m0          pha
ec40  m0          jsr $ebf8              ; motion_terrain_frame
ec43  m0          ply
ec44  m0          ldx $70
ec46  m0          lda #imm
ec49  m0          and $28,x
ec4b  m0          beq $ec54
ec4d  m0          tya
ec4e  m0          eor #imm
ec51  m0          inc a
ec52  m0          sta $30,x
ec54  m0          rts

.routine motion_terrain_patrol b9:ec55 b9:ec5b 3 m0=3
.data b9:ec5c b9:ec61 motion_terrain_patrol_phases
.routine motion_terrain_patrol_setup b9:ec62 b9:ec71 9 m0=9
.routine motion_terrain_patrol_run b9:ec72 b9:ecfb 59 m0=59
.routine motion_terrain_patrol_on_surface b9:ecfc b9:ed19 14 m0=14
.insn b9:ec59 b9:ec9c b9:ecba b9:ecbe b9:ecdf b9:ecf1 b9:ecf5
ec55  m0          tax
ec56  m0          jsr ($ec5c,x)
ec59  m0          jmp $ebf8
ec62  m0          tyx                    ; motion_terrain_patrol_setup
ec63  m0          lda $12,x
ec65  m0          sta $5c,x
ec67  m0          lda $16,x
ec69  m0          sta $5e,x
ec6b  m0          lda $30,x
ec6d  m0          sta $62,x
ec6f  m0          inc $5b,x
ec71  m0          rts
ec72  m0          lda $001c,y            ; motion_terrain_patrol_run: surface test
ec75  m0          and #imm
ec78  m0          cmp #imm
ec7b  m0          beq $ecba
ec7d  m0          lda $0028,y            ; wall test on the contact word
ec80  m0          and #imm
ec83  m0          bne $ecbe
ec85  m0          lda $0030,y
ec88  m0          bpl $ecaa
ec8a  m0          lda $0061,y            ; negative side
ec8d  m0          and #imm
ec90  m0          eor #imm
ec93  m0          sec
ec94  m0          adc $005c,y
ec97  m0          cmp $0012,y
ec9a  m0          bcc $eca9
ec9c  m0          lda $0030,y            ; turn at a bound
ec9f  m0          eor #imm
eca2  m0          inc a
eca3  m0          sta $0030,y
eca6  m0          sta $0062,y
eca9  m0          rts
ecaa  m0          lda $0060,y            ; positive side
ecad  m0          and #imm
ecb0  m0          clc
ecb1  m0          adc $005c,y
ecb4  m0          cmp $0012,y
ecb7  m0          bcc $ec9c
ecb9  m0          rts
ecba  m0          tyx                    ; on the surface: phase 2
ecbb  m0          inc $5b,x
ecbd  m0          rts
ecbe  m0          tyx                    ; wall: move the window so the wall is its bound
ecbf  m0          lda $60,x
ecc1  m0          bit $62,x              ; side from the saved speed, A kept
ecc3  m0          bpl $ecdf
ecc5  m0          and #imm
ecc8  m0          xba
ecc9  m0          clc
ecca  m0          adc $12,x
eccc  m0          cmp #imm
eccf  m0          bcs $ecd4
ecd1  m0          lda #imm               ; lower limit of the anchor
ecd4  m0          sta $5c,x
ecd6  m0          lda $62,x
ecd8  m0          eor #imm
ecdb  m0          inc a
ecdc  m0          jmp $ecf5              ; choice: the negative side joins the stores by JMP
ecdf  m0          and #imm               ; saved speed zero or positive
ece2  m0          eor #imm
ece5  m0          sec
ece6  m0          adc $000012,x          ; choice: the forms of the next three accesses are inferred from the pinned $ECF1 and $ECF5 only
ecea  m0          sta $00005c,x
ecee  m0          lda $0062,y
ecf1  m0          eor #imm
ecf4  m0          inc a
ecf5  m0          sta $0030,y
ecf8  m0          sta $0062,y
ecfb  m0          rts
ecfc  m0          lda $001c,y            ; motion_terrain_patrol_on_surface
ecff  m0          and #imm
ed02  m0          cmp #imm
ed05  m0          beq $ecfb              ; still on it: the RTS just before
ed07  m0          tyx
ed08  m0          lda $62,x
ed0a  m0          eor #imm
ed0d  m0          inc a
ed0e  m0          sta $62,x
ed10  m0          lda $28,x
ed12  m0          ora #imm
ed15  m0          sta $28,x
ed17  m0          dec $5b,x              ; back to phase 1
ed19  m0          rts

.routine motion_terrain_walk b9:ed1a b9:ed24 4 m0=4
.routine motion_arc_to_point_terrain b9:ed25 b9:ed3f 15 m0=15
.routine motion_terrain_walk_to_x b9:ed40 b9:ed59 14 m0=14
.insn b9:ed2a b9:ed2f b9:ed52 b9:ed54 b9:ed56 b9:ed58
ed1a  m0          jsr $ee6e
ed1d  m0          jsr $ee78
ed20  m0          jsl $b9eea0
ed24  m0          rts
ed25  m0          plx                    ; motion_arc_to_point_terrain
ed26  m0          tax
ed27  m0          bne $ed2f
ed29  m0          tyx
ed2a  m0          jsr $e711              ; motion_arc_setup
ed2d  m0          inc $5b,x
ed2f  m0          ldx $70
ed31  m0          lda $66,x
ed33  m0          clc
ed34  m0          adc $2e,x
ed36  m0          sta $2e,x
ed38  m0          txy
ed39  m0          jsl $b9eea0
ed3d  m0          ldx $70
ed3f  m0          rtl
ed40  m0          pla                    ; motion_terrain_walk_to_x
ed41  m0          jsr $ee6e
ed44  m0          jsl $b9eea0
ed48  m0          ldx $70
ed4a  m0          lda $12,x
ed4c  m0          cmp $62,x
ed4e  m0          ldy $30,x
ed50  m0          bpl $ed56
ed52  m0          bcc $ed58
ed54  m0          clc
ed55  m0          rtl
ed56  m0          bcc $ed54
ed58  m0          sec
ed59  m0          rtl

.routine motion_terrain_face_lead b9:ed5a b9:ed89 23 m0=23
.routine motion_terrain_face_lead_alt b9:ed8a b9:edb9 23 m0=23
.insn b9:ed78 b9:ed7e b9:eda8 b9:edae
ed5a  m0          tyx
ed5b  m0          ldy $04f9              ; player_lead_ptr
ed5e  m0          lda $0012,y
ed61  m0          sec
ed62  m0          sbc $12,x
ed64  m0          eor $1e,x
ed66  m0          asl a                  ; bit 14 of (d EOR attr)
ed67  m0          bpl $ed78
ed69  m0          lda $1e,x
ed6b  m0          eor $5e,x
ed6d  m0          asl a
ed6e  m0          bmi $ed78
ed70  m0          lda $5e,x
ed72  m0          eor #imm
ed75  m0          inc a
ed76  m0          sta $5e,x
ed78  m0          lda $5e,x
ed7a  m0          sta $30,x
ed7c  m0          lda $5c,x              ; rate index
ed7e  m0          jsl $b9f4b0            ; motion_approach_vel_x
ed82  m0          jsr $ee78
ed85  m0          jsl $b9eea0
ed89  m0          rts
ed8a  m0          tyx                    ; motion_terrain_face_lead_alt
ed8b  m0          ldy $04f9
ed8e  m0          lda $0012,y
ed91  m0          sec
ed92  m0          sbc $12,x
ed94  m0          eor $1e,x
ed96  m0          asl a
ed97  m0          bpl $eda8
ed99  m0          lda $1e,x
ed9b  m0          eor $66,x
ed9d  m0          asl a
ed9e  m0          bmi $eda8
eda0  m0          lda $66,x
eda2  m0          eor #imm
eda5  m0          inc a
eda6  m0          sta $66,x
eda8  m0          lda $66,x
edaa  m0          sta $30,x
edac  m0          lda $64,x
edae  m0          jsl $b9f4b0
edb2  m0          jsr $ee78
edb5  m0          jsl $b9eea0
edb9  m0          rts

.routine motion_terrain_walk_rate b9:edba b9:edc8 5 m0=5
.routine motion_terrain_step_then_steer b9:edc9 b9:edd7 5 m0=5
.routine motion_terrain_step_then_steer_no_gravity b9:edd8 b9:ede3 4 m0=4
.routine motion_terrain_walk_wall_turn b9:ede4 b9:ee05 13 m0=13
.insn b9:edbd b9:edd3 b9:eddf
edba  m0          lda #imm               ; rate index
edbd  m0          jsl $b9f4b0
edc1  m0          jsr $ee78
edc4  m0          jsl $b9eea0
edc8  m0          rts
edc9  m0          jsl $b9eea0            ; move first, steer afterwards
edcd  m0          jsr $ee6e
edd0  m0          jsr $ee78
edd3  m0          jsl $b9f65e
edd7  m0          rts
edd8  m0          jsl $b9eea0
eddc  m0          jsr $ee6e
eddf  m0          jsl $b9f65e
ede3  m0          rts
ede4  m0          jsr $ee78              ; motion_terrain_walk_wall_turn
ede7  m0          jsr $ee6e
edea  m0          jsl $b9eea0
edee  m0          ldy $70
edf0  m0          lda $0028,y
edf3  m0          bit #$0002             ; wall contact bit
edf6  m0          beq $ee05
edf8  m0          lda $0062,y
edfb  m0          eor #imm
edfe  m0          inc a
edff  m0          sta $0062,y
ee02  m0          sta $0030,y
ee05  m0          rts

.routine motion_terrain_patrol_no_gravity b9:ee06 b9:ee0c 3 m0=3
.routine motion_terrain_frame_hooked b9:ee0d b9:ee20 9 m0=9
.routine motion_terrain_fly b9:ee21 b9:ee2d 5 m0=5
.routine motion_terrain_frame_unclamped_hooked b9:ee2e b9:ee4b 12 m0=12
.routine motion_terrain_patrol_hooked b9:ee4c b9:ee63 11 m0=11
.insn b9:ee0a b9:ee10 b9:ee20 b9:ee27 b9:ee2a b9:ee34 b9:ee37 b9:ee3b b9:ee4b b9:ee50 b9:ee53 b9:ee63
ee06  m0          tax
ee07  m0          jsr ($ec5c,x)
ee0a  m0          jmp $ebfb
ee0d  m0          jsr $ebf8              ; motion_terrain_frame_hooked
ee10  m0          lda $0775              ; area_flags
ee13  m0          and #imm
ee16  m0          beq $ee20
ee18  m0          clc
ee19  m0          phk
ee1a  m0          pea $ee1f
ee1d  m0          jml [$18b1]            ; player_frame_hook; its RTL lands on the RTS
ee20  m0          rts
ee21  m0          jsr $ee64              ; motion_terrain_fly
ee24  m0          jsr $ee6e
ee27  m0          jsr $ec09
ee2a  m0          jsr $e548
ee2d  m0          rts
ee2e  m0          jsr $ee78              ; motion_terrain_frame_unclamped_hooked
ee31  m0          jsr $ee6e
ee34  m0          jsr $ec09
ee37  m0          jsl $b9f65e
ee3b  m0          lda $0775
ee3e  m0          and #imm
ee41  m0          beq $ee4b
ee43  m0          clc
ee44  m0          phk
ee45  m0          pea $ee4a
ee48  m0          jml [$18b1]
ee4b  m0          rts
ee4c  m0          tax                    ; motion_terrain_patrol_hooked
ee4d  m0          jsr ($ec5c,x)
ee50  m0          jsr $ebf8
ee53  m0          lda $0775
ee56  m0          and #imm
ee59  m0          beq $ee63
ee5b  m0          clc
ee5c  m0          phk
ee5d  m0          pea $ee62              ; conflict: the hook is said to return to an RTS at $EE62, but the tail's RTS is at $EE63 (11 instructions to $EE63) and $EE62 is the pushed RTS minus one
ee60  m0          jml [$18b1]
ee63  m0          rts

; Parameter-block primitives.
.routine motion_param_approach_y b9:ee64 b9:ee6d 4 m0=4
.routine motion_param_approach_x b9:ee6e b9:ee77 4 m0=4
.routine motion_param_gravity b9:ee78 b9:ee8f 12 m0=12
.operand b9:ee65 b9:ee6f b9:ee7b b9:ee80
ee64  m0          ldy #imm
ee67  m0          lda [$6a],y
ee69  m0          jsl $b9f478            ; motion_approach_vel_y
ee6d  m0          rts
ee6e  m0          ldy #imm
ee71  m0          lda [$6a],y
ee73  m0          jsl $b9f4b0            ; motion_approach_vel_x
ee77  m0          rts
ee78  m0          ldx $70                ; motion_param_gravity
ee7a  m0          ldy #imm
ee7d  m0          lda [$6a],y            ; step
ee7f  m0          ldy #imm               ; Y := the cap's offset
ee82  m0          clc
ee83  m0          adc $2e,x
ee85  m0          bmi $ee8d              ; bit 15 set: stored without looking at the cap
ee87  m0          cmp [$6a],y
ee89  m0          bcc $ee8d
ee8b  m0          lda [$6a],y            ; at or above the cap: the cap
ee8d  m0          sta $2e,x
ee8f  m0          rts
.data b9:ee90 b9:ee9f unreached

; Terrain step: contact generations, previous position, horizontal phase.
.routine motion_terrain_step_head b9:eea0 b9:eebf 18 m0=10 m1=8
.inmode m1 b9:eea5 b9:eeaf
.routine motion_terrain_horizontal b9:eec0 b9:ef86 88 m0=88
.operand b9:eebc b9:eece b9:eed5 b9:eef9 b9:ef02 b9:ef11 b9:ef14 b9:ef19 b9:ef24
.operand b9:ef3a b9:ef41 b9:ef48 b9:ef56 b9:ef5d b9:ef67 b9:ef6a b9:ef6f b9:ef7a b9:ef83
.insn b9:eeb9 b9:eec0 b9:eec3 b9:eed9 b9:eedf b9:eee4 b9:eefd b9:ef0b b9:ef18 b9:ef2a
.insn b9:ef33 b9:ef37 b9:ef3e b9:ef4c b9:ef4f b9:ef53 b9:ef61 b9:ef6e b9:ef77
eea0  m0          phb
eea1  m0          ldx $70
eea3  m0          sep #$20
eea5  m1          lda $28,x
eea7  m1          sta $29,x              ; contact_prev := contact
eea9  m1          lsr a
eeaa  m1          lsr a
eeab  m1          lsr a
eeac  m1          lsr a
eead  m1          sta $28,x              ; contact := contact >> 4
eeaf  m1          rep #$20
eeb1  m0          lda $12,x
eeb3  m0          sta $54,x              ; prev_x
eeb5  m0          lda $16,x
eeb7  m0          sta $56,x              ; prev_y
eeb9  m0          lda $29,x
eebb  m0          and #imm
eebe  m0          beq $eedf
eec0  m0          jsr $f1e0              ; branch A: motion_terrain_move_x
eec3  m0          jsr $f13a              ; motion_probe_ground, carry not tested
eec6  m0          sta $8a
eec8  m0          sec
eec9  m0          sbc $16,x              ; rise
eecb  m0          bpl $ef1f              ; at or below the feet
eecd  m0          cmp #imm
eed0  m0          bpl $ef2a              ; a small rise: snap
eed2  m0          lda $a2
eed4  m0          and #imm
eed7  m0          bne $eedc
eed9  m0          jsr $f181              ; motion_terrain_wall_stop
eedc  m0          brl $f0a2              ; blocked vertical phase
eedf  m0          jsr $f1e0              ; branch B
eee2  m0          stz $a4
eee4  m0          jsr $f13a
eee7  m0          sta $8a
eee9  m0          sec
eeea  m0          sbc $16,x
eeec  m0          bpl $ef1f
eeee  m0          tay                    ; keep the rise
eeef  m0          lda $a4
eef1  m0          beq $ef33
eef3  m0          sec
eef4  m0          sbc $56,x              ; probe_alt_y - prev_y
eef6  m0          bcc $eefd
eef8  m0          cmp #imm
eefb  m0          bcs $ef33              ; alternative surface ignored
eefd  m0          lda $a4
eeff  m0          sta $8a
ef01  m0          eor #imm
ef04  m0          sec
ef05  m0          adc $16,x
ef07  m0          cmp $aa                ; terrain_rise_limit
ef09  m0          bpl $ef21
ef0b  m0          jsr $f181              ; wall at the alternative surface
ef0e  m0          lda $a2
ef10  m0          and #imm
ef13  m0          cmp #imm
ef16  m0          bne $ef1f
ef18  m0          lda #imm
ef1b  m0          ora $28,x
ef1d  m0          sta $28,x
ef1f  m0          bra $ef87              ; ordinary vertical phase
ef21  m0          lda $a6
ef23  m0          and #imm
ef26  m0          cmp $ac                ; terrain_cell_limit
ef28  m0          bpl $ef0b
ef2a  m0          lda $8a                ; snap onto the surface
ef2c  m0          sta $16,x
ef2e  m0          bra $ef87
ef30  m0          brl $f0a2
ef33  m0          cpy $aa                ; rise against terrain_rise_limit
ef35  m0          bpl $ef77
ef37  m0          lda $a2
ef39  m0          and #imm
ef3c  m0          bne $ef30
ef3e  m0          lda $2a,x              ; first direction test
ef40  m0          and #imm
ef43  m0          eor $a2
ef45  m0          bmi $ef4c
ef47  m0          and #imm
ef4a  m0          bne $ef30
ef4c  m0          lda $16,x              ; probe again one pixel higher
ef4e  m0          dec a
ef4f  m0          jsl $b9f165            ; motion_probe_map_at_y
ef53  m0          lda $2a,x              ; second direction test
ef55  m0          and #imm
ef58  m0          eor $a2
ef5a  m0          bmi $ef61
ef5c  m0          and #imm
ef5f  m0          bne $ef30
ef61  m0          jsr $f181              ; wall
ef64  m0          lda $a2
ef66  m0          and #imm
ef69  m0          cmp #imm
ef6c  m0          bne $ef75
ef6e  m0          lda #imm
ef71  m0          ora $28,x
ef73  m0          sta $28,x
ef75  m0          bra $ef87
ef77  m0          lda $a0
ef79  m0          and #imm
ef7c  m0          cmp $ac
ef7e  m0          bpl $ef3e
ef80  m0          lda $a2
ef82  m0          and #imm
ef85  m0          beq $ef2a

; Vertical phase, first part.
.routine motion_terrain_vertical_head b9:ef87 b9:efff 56 m0=56
.operand b9:efa7 b9:efb0 b9:efc3 b9:efc6 b9:efd9 b9:efde b9:efe5 b9:efec b9:eff4 b9:effb b9:effe
.insn b9:ef8a b9:ef97 b9:ef99 b9:efaf b9:efbd b9:efcb b9:efd4 b9:efe2 b9:efee b9:eff3 b9:effd
ef87  m0          lda $16,x
ef89  m0          pha
ef8a  m0          jsr $f226              ; motion_terrain_move_y
ef8d  m0          pla
ef8e  m0          cmp $16,x
ef90  m0          bne $ef95
ef92  m0          lda $2e,x              ; unchanged pixel word: the sign of vel_y decides
ef94  m0          asl a
ef95  m0          bcc $f00c              ; falling branch
ef97  m0          stz $a4                ; rising branch
ef99  m0          jsr $f13a
ef9c  m0          tay
ef9d  m0          bcs $eff3
ef9f  m0          sec
efa0  m0          sbc $16,x
efa2  m0          bpl $eff6
efa4  m0          lda $a2
efa6  m0          and #imm
efa9  m0          beq $efb9
efab  m0          sta $1a,x
efad  m0          sty $18,x
efaf  m0          lda #imm
efb2  m0          ora $28,x
efb4  m0          sta $28,x
efb6  m0          brl $f119
efb9  m0          lda $a4
efbb  m0          bne $efd2
efbd  m0          stz $a6
efbf  m0          lda $16,x
efc1  m0          clc
efc2  m0          adc #imm
efc5  m0          and #imm
efc8  m0          inc a
efc9  m0          sta $16,x
efcb  m0          jsr $f13a              ; result and carry not used
efce  m0          lda $a4
efd0  m0          beq $efd4
efd2  m0          sta $16,x
efd4  m0          stz $2e,x              ; ceiling
efd6  m0          stz $34,x
efd8  m0          lda #imm
efdb  m0          sta $18,x
efdd  m0          lda #imm
efe0  m0          sta $1a,x
efe2  m0          lda $28,x
efe4  m0          ora #imm
efe7  m0          sta $28,x
efe9  m0          lda $a6
efeb  m0          ora #imm
efee  m0          sta $a0                ; merged into field_1c at the end
eff0  m0          brl $f119
eff3  m0          lda #imm               ; no ground
eff6  m0          sta $1a,x
eff8  m0          lda $28,x
effa  m0          and #imm
effd  m0          cmp #imm
