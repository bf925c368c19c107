; Bank $B8, page $BC00: the fall-then-glide and glide states, the deferred
; carry of the lead on the gliding object, the glide's movement step and the
; turn at walls. The code outside the two runs has no entries.
.page b8:bc00
.total 181
.modes m0=181

; call, store and test sites that the code of other pages relies on
.insn b8:bd46 b8:bd4a b8:bd50 b8:bd5a b8:bd6d b8:bdbe b8:bdc8 b8:bde1
.insn b8:bde6 b8:bdf9 b8:be04 b8:be08 b8:be8e b8:beea

; player_state_fall_then_glide
.routine player_state_fall_then_glide b8:bd29 b8:bdd6 66 m0=66
.insn b8:bd57 b8:bd62 b8:bd67 b8:bd6a b8:bdd1 b8:bdd4
bd29  m0          jsl $b8e179            ; accel_y from the parameter block
bd2d  m0          jsl $b8e198            ; player_load_vel_y_cap
bd31  m0          jsr $a035              ; player_apply_gravity
bd34  m0          lda #imm               ; rate index
bd37  m0          jsl $b9e00f            ; motion_approach_vel_x
bd3b  m0          jsl $b9e006            ; motion_terrain_step
bd3f  m0          jsl $b9a006            ; script_step
bd43  m0          lda #imm               ; box index
bd46  m0          jsl $bce2ce            ; obj_box_player_set
bd4a  m0          jsl $bce2d7            ; obj_box_partner_update
bd4e  m0          ldx $70
bd50  m0          lda $28,x              ; contact word
bd52  m0          and #imm
bd55  m0          bne $bd6d
bd57  m0          jsr $b729              ; player_clamp_to_view_x
bd5a  m0          jsr $c73a              ; player_classify_level_zone
bd5d  m0          cmp #imm
bd60  m0          beq $bd67
bd62  m0          jsr $b74f              ; player_test_below_view
bd65  m0          bcc $bd6a
bd67  m0          jsr $b946              ; player_restart_on_trail
bd6a  m0          jmp $a09b              ; player_state_exit_short
bd6d  m0          jsr $c56b              ; player_post_ground_flag_request
bd70  m0          bcc $bd6a
bd72  m0          ldx $70
bd74  m0          lda $28,x
bd76  m0          and #imm
bd79  m0          beq $bd82
bd7b  m0          lda $1e,x              ; attr: the facing reverses
bd7d  m0          eor #imm
bd80  m0          sta $1e,x
bd82  m0          ldy #imm               ; glide speed offset
bd85  m0          lda [$6a],y
bd87  m0          bit $1e,x              ; V = flip bit 14
bd89  m0          bvc $bd8f
bd8b  m0          eor #imm
bd8e  m0          inc a
bd8f  m0          sta $2a,x              ; vel_x
bd91  m0          sta $30,x              ; target_vel_x
bd93  m0          ldy #imm               ; glide frame count offset
bd96  m0          lda [$6a],y
bd98  m0          sta $5c,x              ; motion_anchor_x
bd9a  m0          lda #imm               ; glide state
bd9d  m0          sta $38,x
bd9f  m0          lda #imm               ; script
bda2  m0          jsl $b9a009            ; script_start_player
bda6  m0          ldx $70
bda8  m0          lda $12,x
bdaa  m0          sta $2c,x              ; glide X
bdac  m0          sta $54,x              ; prev_x
bdae  m0          lda $16,x
bdb0  m0          clc
bdb1  m0          adc #imm
bdb4  m0          sta $32,x              ; glide Y
bdb6  m0          sec
bdb7  m0          sbc #imm
bdba  m0          sta $56,x              ; prev_y
bdbc  m0          stz $58,x              ; field_58
bdbe  m0          jsl $b8e179
bdc2  m0          jsl $b8e198            ; player_load_vel_y_cap (Y = companion_block_ptr)
bdc6  m0          lda $00                ; frame_tick: the hover window starts
bdc8  m0          sta $0010,y
bdcb  m0          lda #imm               ; window length
bdce  m0          sta $0026,y
bdd1  m0          jsr $b729              ; player_clamp_to_view_x
bdd4  m0          jmp $a09b              ; player_state_exit_short

; player_state_glide: Y = the current object.
.routine player_state_glide b8:bdd7 b8:be23 28 m0=28
.insn b8:bdde b8:bdf1 b8:bdf4 b8:be0c b8:be13 b8:be1b b8:be1e b8:be21
bdd7  m0          tyx
bdd8  m0          dec $5c,x              ; glide frame counter
bdda  m0          bne $bdde
bddc  m0          stz $30,x              ; target_vel_x: slow to a stop
bdde  m0          jsr $be76              ; player_glide_physics
bde1  m0          jsr $c56b              ; player_post_ground_flag_request
bde4  m0          bcc $be13
bde6  m0          jsr $e0fe              ; player_view_clamp
bde9  m0          jsl $b9a006            ; script_step
bded  m0          lda $2a,x              ; vel_x
bdef  m0          beq $be16
bdf1  m0          jsr $b729              ; player_clamp_to_view_x
bdf4  m0          jsr $b74f              ; player_test_below_view
bdf7  m0          bcs $be1e
bdf9  m0          jsr $c73a              ; player_classify_level_zone
bdfc  m0          cmp #imm
bdff  m0          beq $be1e
be01  m0          lda #imm               ; box index
be04  m0          jsl $bce2ce            ; obj_box_player_set
be08  m0          jsl $bce2d7            ; obj_box_partner_update
be0c  m0          lda #imm               ; the deferred routine
be0f  m0          jsl $bb85d6            ; obj_defer_call
be13  m0          jmp $a09b              ; player_state_exit_short
be16  m0          lda #imm               ; state after the glide
be19  m0          sta $38,x
be1b  m0          jmp $a09b              ; player_state_exit_short
be1e  m0          jsr $b946              ; player_restart_on_trail
be21  m0          jmp $a09b              ; player_state_exit_short

; player_glide_carry_lead: run after the object walk with the gliding object
; current; the lead rides when it is in the box on top.
.routine player_glide_carry_lead b8:be24 b8:be75 37 m0=37
.insn b8:be75
be24  m0          ldy $04f9              ; player_lead_ptr
be27  m0          lda $003a,y            ; lead class
be2a  m0          and #imm
be2d  m0          beq $be75
be2f  m0          ldx $70
be31  m0          lda $16,x              ; dy
be33  m0          sec
be34  m0          sbc $0016,y
be37  m0          cmp #imm
be3a  m0          bcs $be75
be3c  m0          cmp #imm
be3f  m0          bcc $be75
be41  m0          lda $12,x              ; dx
be43  m0          sec
be44  m0          sbc $0012,y
be47  m0          clc
be48  m0          adc #imm
be4b  m0          cmp #imm
be4e  m0          bcs $be75
be50  m0          lda $12,x
be52  m0          sec
be53  m0          sbc #imm
be56  m0          sta $d0                ; box left
be58  m0          clc
be59  m0          adc #imm
be5c  m0          sta $d4                ; box right
be5e  m0          lda $16,x
be60  m0          sta $d6                ; box bottom
be62  m0          sec
be63  m0          sbc #imm
be66  m0          sta $d2                ; box top
be68  m0          sty $78                ; other_object_ptr: the lead
be6a  m0          jsl $bec042            ; obj_carry_attach
be6e  m0          bmi $be75
be70  m0          lda #imm
be73  m0          sta $5c,x              ; the glide count is held up while the lead rides
be75  m0          rtl

; player_glide_physics: the move runs on the glide position; the drawn
; position follows one frame later.
.routine player_glide_physics b8:be76 b8:beab 24 m0=24
.insn b8:be88 b8:be96 b8:beab
be76  m0          ldx $70
be78  m0          lda $12,x
be7a  m0          sta $54,x              ; prev_x
be7c  m0          lda $16,x
be7e  m0          sta $56,x              ; prev_y
be80  m0          lda $2c,x              ; to the glide position
be82  m0          sta $12,x
be84  m0          lda $32,x
be86  m0          sta $16,x
be88  m0          jsr $a3f2              ; player_hover_gravity
be8b  m0          jsr $a04c              ; player_approach_vel_x
be8e  m0          jsl $b9e018            ; motion_surface_drift
be92  m0          jsl $b9e006            ; motion_terrain_step
be96  m0          jsr $bee8              ; player_turn_at_wall
be99  m0          ldx $70
be9b  m0          ldy $2c,x              ; exchange: drawn position := the glide one of before
be9d  m0          lda $12,x
be9f  m0          sta $2c,x
bea1  m0          sty $12,x
bea3  m0          ldy $32,x
bea5  m0          lda $16,x
bea7  m0          sta $32,x
bea9  m0          sty $16,x
beab  m0          rts

; player_turn_at_wall: the speeds the wall stopped come back, negated where
; their sign and the facing differ.
; choice: both halves load attr for the sign test
.routine player_turn_at_wall b8:bee8 b8:bf18 26 m0=26
.insn b8:bf18
bee8  m0          ldx $70
beea  m0          lda $28,x              ; contact word
beec  m0          and #imm
beef  m0          beq $bf18
bef1  m0          lda $1e,x              ; attr: the facing reverses
bef3  m0          eor #imm
bef6  m0          sta $1e,x
bef8  m0          lda $1e,x
befa  m0          asl a
befb  m0          eor $b0                ; vel_x at the wall stop
befd  m0          asl a
befe  m0          lda $b0
bf00  m0          bcc $bf06
bf02  m0          eor #imm
bf05  m0          inc a
bf06  m0          sta $2a,x
bf08  m0          lda $1e,x
bf0a  m0          asl a
bf0b  m0          eor $ae                ; target_vel_x at the wall stop
bf0d  m0          asl a
bf0e  m0          lda $ae
bf10  m0          bcc $bf16
bf12  m0          eor #imm
bf15  m0          inc a
bf16  m0          sta $30,x
bf18  m0          rts
