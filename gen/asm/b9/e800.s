; Bank $B9, motion library page 3: the two-level movers, the reversed-gravity
; and unsnapped arcs, the sine sweep, the coarse patrol, the steering movers
; and lead chase, the switched shuttles, the motion chains, the falls and the
; bounce, the paused vertical patrol and the start of the terrain frame.
.page b9:e800
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 484
.modes m0=472 m1=12

.routine motion_two_level_y_setup_tail b9:e801 b9:e81b 15 m0=15
.insn b9:e808 b9:e80c
e801  m0          sta $5e,x              ; level B
e803  m0          lda $5c,x
e805  m0          and #imm
e808  m0          jsl $b58021            ; util_sign_extend
e80c  m0          asl a
e80d  m0          asl a
e80e  m0          asl a
e80f  m0          asl a
e810  m0          clc
e811  m0          adc $16,x
e813  m0          sta $5c,x              ; level A
e815  m0          lda $16,x
e817  m0          sta $60,x              ; the starting height
e819  m0          inc $5b,x
e81b  m0          rts

; Two-level vertical movers.
.routine motion_two_level_y_by_flag b9:e81c b9:e852 27 m0=27
.routine motion_two_level_y_alt b9:e853 b9:e856 2 m0=2
.data b9:e857 b9:e85a motion_two_level_y_alt_phases
.routine motion_two_level_y_by_lead b9:e85b b9:e86d 9 m0=9
.insn b9:e82a b9:e843
e81c  m0          tyx                    ; motion_two_level_y_by_flag
e81d  m0          lda $68,x
e81f  m0          and #imm
e822  m0          beq $e828              ; choice: the flag-clear level loaded last, falling into the step
e824  m0          lda $5e,x
e826  m0          bra $e82a
e828  m0          lda $5c,x
e82a  m0          sta $1a                ; motion_two_level_y_step: L
e82c  m0          cmp $16,x
e82e  m0          beq $e846
e830  m0          bcc $e846
e832  m0          cmp $60,x              ; L below the object
e834  m0          bcc $e850
e836  m0          lda $34,x
e838  m0          bpl $e840
e83a  m0          eor #imm               ; turn the target toward the level
e83d  m0          inc a
e83e  m0          sta $34,x
e840  m0          jsr $ee64
e843  m0          jmp $e108
e846  m0          cmp $60,x              ; L at or above the object
e848  m0          bcs $e850
e84a  m0          lda $34,x
e84c  m0          bpl $e83a
e84e  m0          bra $e840
e850  m0          stz $2e,x              ; hold
e852  m0          rts
e853  m0          tax                    ; motion_two_level_y_alt
e854  m0          jmp ($e857,x)
e85b  m0          tyx                    ; motion_two_level_y_by_lead
e85c  m0          ldy $04f9              ; player_lead_ptr
e85f  m0          lda $0016,y
e862  m0          cmp $16,x
e864  m0          bcc $e86a
e866  m0          lda $5c,x              ; lead at or below: first level
e868  m0          bra $e82a
e86a  m0          lda $5e,x
e86c  m0          bra $e82a

; Reversed-gravity arc.
.routine motion_arc_flip b9:e86e b9:e882 10 m0=10
.routine motion_arc_flip_setup b9:e883 b9:e8e0 47 m0=35 m1=12
.inmode m1 b9:e889 b9:e892
.inmode m1 b9:e8ac b9:e8b2
.inmode m1 b9:e8c6 b9:e8ca
.insn b9:e870 b9:e880 b9:e883
e86e  m0          plx                    ; motion_arc_flip
e86f  m0          tyx
e870  m0          jsr $e883
e873  m0          lda $66,x              ; complement the gravity
e875  m0          eor #imm
e878  m0          inc a
e879  m0          sta $66,x
e87b  m0          lda #imm               ; next type word
e87e  m0          sta $5a,x
e880  m0          jmp $e7c0              ; motion_arc_step
e883  m0          jsr $e773              ; motion_arc_flip_setup
e886  m0          tya
e887  m0          sep #$20
e889  m1          lda $66,x
e88b  m1          sta $4202
e88e  m1          tya
e88f  m1          sta $4203
e892  m1          rep #$20
e894  m0          nop
e895  m0          lda $4216
e898  m0          lsr a
e899  m0          sta $2e,x              ; +(g * T / 2)
e89b  m0          lda $64,x
e89d  m0          sec
e89e  m0          sbc $16,x
e8a0  m0          php
e8a1  m0          bpl $e8a7
e8a3  m0          eor #imm
e8a6  m0          inc a
e8a7  m0          sta $4204
e8aa  m0          sep #$20
e8ac  m1          lda $6a,x
e8ae  m1          tay
e8af  m1          sta $4206
e8b2  m1          rep #$20
e8b4  m0          jsl $b58003
e8b8  m0          lda $4214
e8bb  m0          xba
e8bc  m0          pha
e8bd  m0          lda $4216
e8c0  m0          xba
e8c1  m0          sta $4204
e8c4  m0          sep #$20
e8c6  m1          tya
e8c7  m1          sta $4206
e8ca  m1          rep #$20
e8cc  m0          jsl $b58003
e8d0  m0          pla
e8d1  m0          ora $4214
e8d4  m0          plp -> m0
e8d5  m0          bpl $e8db
e8d7  m0          eor #imm
e8da  m0          inc a
e8db  m0          clc
e8dc  m0          adc $2e,x
e8de  m0          sta $2e,x
e8e0  m0          rts

; Sine sweep along X.
.routine motion_sine_sweep_x b9:e8e1 b9:e919 30 m0=30
.insn b9:e906 b9:e90a
e8e1  m0          plx
e8e2  m0          tyx
e8e3  m0          lda $64,x
e8e5  m0          bit $2a,x
e8e7  m0          bmi $e8ef
e8e9  m0          cmp $60,x              ; positive step: ended once the end value is below
e8eb  m0          bcs $e8f3
e8ed  m0          sec
e8ee  m0          rtl
e8ef  m0          cmp $60,x              ; choice: the negative test shares the ended exit
e8f1  m0          bcs $e8ed
e8f3  m0          lda $60,x
e8f5  m0          clc
e8f6  m0          adc $2a,x
e8f8  m0          sta $60,x
e8fa  m0          lda $62,x
e8fc  m0          and #imm
e8ff  m0          sta $3e                ; radius
e901  m0          lda $61,x
e903  m0          and #imm
e906  m0          jsl $b9f260            ; motion_sine
e90a  m0          jsr $e520              ; motion_scale_signed
e90d  m0          ldx $70
e90f  m0          clc
e910  m0          adc $5c,x
e912  m0          sta $12,x
e914  m0          lda $5e,x
e916  m0          sta $16,x
e918  m0          clc
e919  m0          rtl

; Unsnapped arc.
.routine motion_arc_to_point_no_snap b9:e91a b9:e939 20 m0=20
.insn b9:e91f b9:e934
e91a  m0          plx
e91b  m0          tax
e91c  m0          bne $e924
e91e  m0          tyx
e91f  m0          jsr $e711              ; motion_arc_setup
e922  m0          inc $5b,x
e924  m0          ldx $70
e926  m0          dec $6a,x
e928  m0          bne $e92c
e92a  m0          sec
e92b  m0          rtl
e92c  m0          lda $66,x
e92e  m0          clc
e92f  m0          adc $2e,x
e931  m0          sta $2e,x
e933  m0          txy
e934  m0          jsr $e0e9
e937  m0          tyx
e938  m0          clc
e939  m0          rtl

; Patrol with coarse vertical extents.
.routine motion_patrol_xy_coarse b9:e93a b9:e94d 8 m0=8
.data b9:e94e b9:e951 motion_patrol_xy_coarse_phases
.routine motion_patrol_xy_coarse_start b9:e952 b9:e965 11 m0=11
.routine motion_patrol_xy_coarse_turn b9:e966 b9:e9a1 27 m0=27
.insn b9:e945 b9:e966
e93a  m0          lda $005b,y
e93d  m0          and #imm
e940  m0          asl a
e941  m0          tax
e942  m0          jsr ($e94e,x)
e945  m0          jsr $e0e9
e948  m0          jsr $ee6e
e94b  m0          jmp $ee64
e952  m0          tyx
e953  m0          lda $12,x
e955  m0          sta $5c,x
e957  m0          lda $16,x
e959  m0          sta $5e,x
e95b  m0          lda $30,x
e95d  m0          sta $62,x
e95f  m0          lda $34,x
e961  m0          sta $66,x
e963  m0          inc $5b,x
e965  m0          rts
e966  m0          jsr $e14e              ; motion_patrol_x_turn
e969  m0          lda $0034,y
e96c  m0          bpl $e991
e96e  m0          lda $0064,y            ; moving up: the upper extent from the high byte, times 4
e971  m0          xba
e972  m0          and #imm
e975  m0          asl a
e976  m0          asl a
e977  m0          eor #imm
e97a  m0          sec
e97b  m0          adc $005e,y
e97e  m0          cmp $0016,y
e981  m0          bcc $e990
e983  m0          lda $0066,y            ; turn
e986  m0          eor #imm
e989  m0          inc a
e98a  m0          sta $0066,y
e98d  m0          sta $0034,y
e990  m0          rts
e991  m0          lda $0064,y            ; moving down
e994  m0          and #imm
e997  m0          asl a
e998  m0          asl a
e999  m0          adc $005e,y            ; no CLC: the carry out of the second shift comes in
e99c  m0          cmp $0016,y
e99f  m0          bcc $e983
e9a1  m0          rts

; Steering movers and lead chase.
.routine motion_approach_xy_move_alt b9:e9a2 b9:e9aa 3 m0=3
.routine motion_chase_lead b9:e9ab b9:e9fc 42 m0=42
.routine motion_shuttle_x b9:e9fd b9:ea12 10 m0=10
.data b9:ea13 b9:ea16 motion_shuttle_x_phases
.insn b9:e9a8 b9:e9fa b9:ea0c
e9a2  m0          jsr $ee6e
e9a5  m0          jsr $ee64
e9a8  m0          jmp $e0e9
e9ab  m0          lda [$6a]              ; motion_chase_lead: the limit L
e9ad  m0          sta $1a
e9af  m0          ldx $04f9              ; player_lead_ptr
e9b2  m0          lda $12,x
e9b4  m0          sec
e9b5  m0          sbc $0012,y
e9b8  m0          bpl $e9ca
e9ba  m0          eor #imm
e9bd  m0          inc a
e9be  m0          cmp $1a
e9c0  m0          bcc $e9c4
e9c2  m0          lda $1a
e9c4  m0          eor #imm
e9c7  m0          inc a
e9c8  m0          bra $e9d0
e9ca  m0          cmp $1a
e9cc  m0          bcc $e9d0
e9ce  m0          lda $1a
e9d0  m0          asl a
e9d1  m0          asl a
e9d2  m0          asl a
e9d3  m0          sta $0030,y
e9d6  m0          lda $16,x
e9d8  m0          sec
e9d9  m0          sbc $0016,y
e9dc  m0          bpl $e9ee
e9de  m0          eor #imm
e9e1  m0          inc a
e9e2  m0          cmp $1a
e9e4  m0          bcc $e9e8
e9e6  m0          lda $1a
e9e8  m0          eor #imm
e9eb  m0          inc a
e9ec  m0          bra $e9f4
e9ee  m0          cmp $1a
e9f0  m0          bcc $e9f4
e9f2  m0          lda $1a
e9f4  m0          asl a
e9f5  m0          asl a
e9f6  m0          asl a
e9f7  m0          sta $0034,y
e9fa  m0          jmp $e5cf              ; motion_approach_xy_move
e9fd  m0          lda $005b,y            ; motion_shuttle_x
ea00  m0          and #imm
ea03  m0          asl a
ea04  m0          tax
ea05  m0          jsr ($ea13,x)
ea08  m0          bcs $ea12              ; held
ea0a  m0          ldy $70
ea0c  m0          jsr $e0ec
ea0f  m0          jmp $ee6e
ea12  m0          rts

; Switched shuttles.
.routine motion_shuttle_x_setup b9:ea17 b9:ea2f 14 m0=14
.routine motion_shuttle_x_run b9:ea30 b9:ea89 43 m0=43
.routine motion_shuttle_y b9:ea8a b9:ea9f 10 m0=10
.data b9:eaa0 b9:eaa3 motion_shuttle_y_phases
.routine motion_shuttle_y_setup b9:eaa4 b9:eabc 14 m0=14
.routine motion_shuttle_y_run b9:eabd b9:eb14 42 m0=42
.insn b9:ea3f b9:ea41 b9:ea48 b9:ea59 b9:ea72 b9:ea99 b9:eacc b9:ead3 b9:eae4 b9:eafd
ea17  m0          tyx                    ; motion_shuttle_x_setup
ea18  m0          lda $12,x
ea1a  m0          sta $5c,x
ea1c  m0          lda $60,x
ea1e  m0          sta $5e,x
ea20  m0          stz $68,x
ea22  m0          stz $62,x
ea24  m0          lda $30,x
ea26  m0          eor #imm
ea29  m0          inc a
ea2a  m0          sta $30,x
ea2c  m0          inc $5b,x
ea2e  m0          clc
ea2f  m0          rts
ea30  m0          tyx                    ; motion_shuttle_x_run
ea31  m0          lda $68,x
ea33  m0          cmp $62,x
ea35  m0          beq $ea51
ea37  m0          lda $30,x              ; the switch changed: turn
ea39  m0          eor #imm
ea3c  m0          inc a
ea3d  m0          sta $30,x
ea3f  m0          inc $42,x
ea41  m0          lda #imm
ea44  m0          jsl $b28012            ; snd_queue_effect
ea48  m0          lda #imm
ea4b  m0          jsl $b28012
ea4f  m0          lda $68,x
ea51  m0          sta $62,x
ea53  m0          ldy $60,x
ea55  m0          lda $68,x
ea57  m0          bne $ea5c
ea59  m0          ldy #imm               ; distance while the switch is 0
ea5c  m0          sty $5e,x
ea5e  m0          lda $30,x
ea60  m0          bpl $ea7d
ea62  m0          lda $5e,x              ; negative direction
ea64  m0          eor #imm
ea67  m0          sec
ea68  m0          adc $5c,x
ea6a  m0          cmp $12,x
ea6c  m0          bcc $ea86
ea6e  m0          lda $42,x              ; arrived
ea70  m0          bne $ea7b
ea72  m0          lda #imm
ea75  m0          sta $42,x
ea77  m0          jsl $b28012
ea7b  m0          sec
ea7c  m0          rts
ea7d  m0          lda $5e,x              ; positive direction
ea7f  m0          clc
ea80  m0          adc $5c,x
ea82  m0          cmp $12,x
ea84  m0          bcc $ea6e
ea86  m0          stz $42,x              ; travelling
ea88  m0          clc
ea89  m0          rts
ea8a  m0          lda $005b,y            ; motion_shuttle_y
ea8d  m0          and #imm
ea90  m0          asl a
ea91  m0          tax
ea92  m0          jsr ($eaa0,x)
ea95  m0          bcs $ea9f
ea97  m0          ldy $70
ea99  m0          jsr $e108
ea9c  m0          jmp $ee64
ea9f  m0          rts
eaa4  m0          tyx                    ; motion_shuttle_y_setup
eaa5  m0          lda $16,x
eaa7  m0          sta $5c,x
eaa9  m0          lda $60,x
eaab  m0          sta $5e,x
eaad  m0          stz $68,x
eaaf  m0          stz $62,x
eab1  m0          lda $34,x
eab3  m0          eor #imm
eab6  m0          inc a
eab7  m0          sta $34,x
eab9  m0          inc $5b,x
eabb  m0          clc
eabc  m0          rts
eabd  m0          tyx                    ; motion_shuttle_y_run
eabe  m0          lda $68,x
eac0  m0          cmp $62,x
eac2  m0          beq $eadc
eac4  m0          lda $34,x
eac6  m0          eor #imm
eac9  m0          inc a
eaca  m0          sta $34,x
eacc  m0          lda #imm
eacf  m0          jsl $b28012
ead3  m0          lda #imm
ead6  m0          jsl $b28012
eada  m0          lda $68,x
eadc  m0          sta $62,x
eade  m0          ldy $60,x
eae0  m0          lda $68,x
eae2  m0          bne $eae7
eae4  m0          ldy #imm
eae7  m0          sty $5e,x
eae9  m0          lda $34,x
eaeb  m0          bpl $eb08
eaed  m0          lda $5e,x
eaef  m0          eor #imm
eaf2  m0          sec
eaf3  m0          adc $5c,x
eaf5  m0          cmp $16,x
eaf7  m0          bcc $eb11
eaf9  m0          lda $42,x
eafb  m0          bne $eb06
eafd  m0          lda #imm
eb00  m0          sta $42,x
eb02  m0          jsl $b28012
eb06  m0          sec
eb07  m0          rts
eb08  m0          lda $5e,x
eb0a  m0          clc
eb0b  m0          adc $5c,x
eb0d  m0          cmp $16,x
eb0f  m0          bcc $eaf9
eb11  m0          stz $42,x
eb13  m0          clc
eb14  m0          rts

; Motion chains, falls and bounce.
.routine motion_gravity_x_patrol_y b9:eb15 b9:eb20 4 m0=4
.routine motion_fall_to_anchor_y b9:eb21 b9:eb36 10 m0=10
.routine motion_approach_move_y b9:eb37 b9:eb3c 2 m0=2
.routine motion_fall_to_floor_next_state b9:eb3d b9:eb4f 9 m0=9
.routine motion_companion_gravity b9:eb50 b9:eb65 11 m0=11
.routine motion_bounce_y b9:eb66 b9:eb97 22 m0=22
.insn b9:eb1b b9:eb1e b9:eb25 b9:eb3a b9:eb3d b9:eb40 b9:eb6a b9:eb70
eb15  m0          jsr $ee6e              ; motion_gravity_x_patrol_y: Y is not reloaded after the gravity
eb18  m0          jsr $ee78
eb1b  m0          jsr $e0ec
eb1e  m0          jmp $e183
eb21  m0          jsr $ee78              ; motion_fall_to_anchor_y
eb24  m0          txy
eb25  m0          jsr $e108
eb28  m0          lda $005e,y
eb2b  m0          cmp $0016,y
eb2e  m0          bcs $eb36
eb30  m0          sta $0016,y            ; landed
eb33  m0          tyx
eb34  m0          stz $5a,x
eb36  m0          rts
eb37  m0          jsr $ee64              ; motion_approach_move_y
eb3a  m0          jmp $e108
eb3d  m0          jsr $e108              ; motion_fall_to_floor_next_state
eb40  m0          jsr $eb50
eb43  m0          lda $60,x
eb45  m0          cmp $16,x
eb47  m0          bpl $eb4f
eb49  m0          sta $16,x
eb4b  m0          stz $5a,x
eb4d  m0          inc $38,x
eb4f  m0          rts
eb50  m0          tyx                    ; motion_companion_gravity
eb51  m0          ldy $72                ; companion_block_ptr
eb53  m0          lda $0008,y            ; choice: the acceleration loaded before the CLC
eb56  m0          clc
eb57  m0          adc $2e,x
eb59  m0          bmi $eb63
eb5b  m0          cmp $000a,y
eb5e  m0          bcc $eb63
eb60  m0          lda $000a,y
eb63  m0          sta $2e,x
eb65  m0          rts
eb66  m0          lda $002e,y            ; motion_bounce_y
eb69  m0          clc
eb6a  m0          adc #imm
eb6d  m0          sta $002e,y
eb70  m0          jsr $e108
eb73  m0          lda $0016,y
eb76  m0          cmp $006a,y
eb79  m0          bmi $eb94
eb7b  m0          lda $002e,y
eb7e  m0          bmi $eb91
eb80  m0          lsr a                  ; falling: bounce with three quarters of the speed
eb81  m0          lsr a
eb82  m0          sta $1a
eb84  m0          lda $002e,y
eb87  m0          sec
eb88  m0          sbc $1a
eb8a  m0          eor #imm
eb8d  m0          inc a
eb8e  m0          sta $002e,y
eb91  m0          lda $006a,y
eb94  m0          sta $0016,y
eb97  m0          rts

; Vertical patrol with pauses.
.routine motion_patrol_y_pause b9:eb98 b9:ebb0 12 m0=12
.data b9:ebb1 b9:ebb4 motion_patrol_y_pause_phases
.routine motion_patrol_y_pause_turn b9:ebb5 b9:ebf1 25 m0=25
.insn b9:ebab b9:ebae b9:ebdb
eb98  m0          tyx
eb99  m0          lda $68,x
eb9b  m0          beq $eba0
eb9d  m0          dec $68,x              ; paused
eb9f  m0          rts
eba0  m0          lda $005b,y
eba3  m0          and #imm
eba6  m0          asl a
eba7  m0          tax
eba8  m0          jsr ($ebb1,x)
ebab  m0          jsr $e108
ebae  m0          jmp $ee64
ebb5  m0          lda $0034,y
ebb8  m0          bpl $ebe2
ebba  m0          lda $0065,y
ebbd  m0          and #imm
ebc0  m0          eor #imm
ebc3  m0          sec
ebc4  m0          adc $005e,y
ebc7  m0          cmp $0016,y
ebca  m0          beq $ebe1
ebcc  m0          bcc $ebe1
ebce  m0          lda $0066,y
ebd1  m0          eor #imm
ebd4  m0          inc a
ebd5  m0          sta $0066,y
ebd8  m0          sta $0034,y
ebdb  m0          lda #imm               ; pause length
ebde  m0          sta $0068,y
ebe1  m0          rts
ebe2  m0          lda $0064,y
ebe5  m0          and #imm
ebe8  m0          clc
ebe9  m0          adc $005e,y
ebec  m0          cmp $0016,y
ebef  m0          bcc $ebce
ebf1  m0          rts

.routine motion_move_approach_x b9:ebf2 b9:ebf7 2 m0=2
.routine motion_terrain_frame_head b9:ebf8 b9:ec00 3 m0=3
.insn b9:ebf2 b9:ebfb b9:ebfe
ebf2  m0          jsr $e0e9
ebf5  m0          jmp $ee6e
ebf8  m0          jsr $ee78              ; motion_terrain_frame
ebfb  m0          jsr $ee6e              ; motion_terrain_frame_no_gravity
ebfe  m0          jsr $ec09              ; motion_terrain_step_level
