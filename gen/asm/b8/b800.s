; Bank $B8, page $B800: the partner's detached, trail-to-end and slide
; states, the restart on the lead's trail, the two window tests, the slide
; step and the multiply-and-divide on the hardware multiplier and divider.
; The code outside $B89C-$BAB1 has no entries.
.page b8:b800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 221
.modes m0=195 m2=21 m3=5

; call, store and test sites that the code of other pages relies on
.insn b8:b8ca b8:b8d6 b8:b8db b8:b8df b8:b909 b8:b91d b8:b964 b8:b970
.insn b8:b97f b8:b982

; Stray entry one byte before player_partner_near_lead_b (reached only from a
; stray decode): these four run over the bytes of the routine's own LDX, LDY
; and LDA (which have no entries); both streams meet at $B8A6.
.routine stray_b89c b8:b89c b8:b8a5 4 m0=4
.insn b8:b89c b8:b8a6
b89c  m0          tsb $ae                ; its operand byte is the LDX abs opcode at $B89D
b89e  m0          sbc $ac04,x            ; the LDX operand $04FD and the LDY opcode
b8a1  m0          sbc $b904,y            ; the LDY operand $04F9 and the LDA abs,Y opcode
b8a4  m0          ora ($00)              ; the LDA operand $0012

; player_partner_near_lead_b from the subtraction on (its head, X := partner,
; Y := lead, A := lead pos_x, runs in the interpreter). Carry set = outside.
.routine player_partner_near_lead_b b8:b8a6 b8:b8bf 13 m0=13
.operand b8:b8ab b8:b8ae b8:b8ba b8:b8bd
.insn b8:b8bf
b8a6  m0          sec
b8a7  m0          sbc $12,x              ; partner pos_x
b8a9  m0          clc
b8aa  m0          adc #imm               ; X offset
b8ad  m0          cmp #imm               ; X width
b8b0  m0          bcs $b8bf
b8b2  m0          lda $0016,y            ; lead pos_y
b8b5  m0          sec
b8b6  m0          sbc $16,x
b8b8  m0          clc
b8b9  m0          adc #imm               ; Y offset
b8bc  m0          cmp #imm               ; Y height
b8bf  m0          rts

; player_state_partner_detached
.routine player_state_partner_detached b8:b8c0 b8:b901 23 m0=23
.routine player_state_partner_detached_drop b8:b902 b8:b922 13 m0=13
.operand b8:b8c4 b8:b8e3 b8:b8f5 b8:b905 b8:b90e b8:b918
.insn b8:b8e7 b8:b8f9 b8:b8fc b8:b8ff b8:b914 b8:b920
b8c0  m0          jsr $a035              ; player_apply_gravity
b8c3  m0          lda #imm               ; rate index
b8c6  m0          jsl $b9e00f            ; motion_approach_vel_x
b8ca  m0          jsl $b9e018            ; motion_surface_drift
b8ce  m0          jsl $b9e006            ; motion_terrain_step
b8d2  m0          jsl $b9a006            ; script_step
b8d6  m0          jsr $c56b              ; player_post_ground_flag_request
b8d9  m0          bcc $b8f9
b8db  m0          jsl $bce2d7            ; obj_box_partner_update
b8df  m0          jsr $c73a              ; player_classify_level_zone
b8e2  m0          cmp #imm               ; zone that rejoins the trail
b8e5  m0          beq $b8fc
b8e7  m0          jsr $b923              ; player_partner_near_lead
b8ea  m0          bcc $b8fc
b8ec  m0          ldx $70
b8ee  m0          lda $16,x              ; pos_y pixel word
b8f0  m0          sec
b8f1  m0          sbc $1973              ; camera_y
b8f4  m0          cmp #imm               ; screen line
b8f7  m0          bcs $b902
b8f9  m0          jmp $a09b              ; player_state_exit_short
b8fc  m0          jsr $b946              ; player_restart_on_trail
b8ff  m0          jmp $a09b              ; player_state_exit_short
b902  m0          lda $28,x              ; contact word
b904  m0          and #imm
b907  m0          beq $b917
b909  m0          lda $04be              ; camera Y limit
b90c  m0          clc
b90d  m0          adc #imm               ; margin
b910  m0          cmp $16,x
b912  m0          bcc $b917
b914  m0          jmp $a09b              ; player_state_exit_short
b917  m0          lda #imm
b91a  m0          trb $05af              ; state_flags
b91d  m0          jsr $9f1e              ; player_set_state, the entry that loads X itself
b920  m0          jml [$04f5]            ; object_continuation_vector

; player_partner_near_lead: carry set = outside; X = partner, Y = lead.
.routine player_partner_near_lead b8:b923 b8:b945 16 m0=16
.operand b8:b931 b8:b934 b8:b940 b8:b943
.insn b8:b945
b923  m0          ldx $04fd              ; player_partner_ptr
b926  m0          ldy $04f9              ; player_lead_ptr
b929  m0          lda $0012,y
b92c  m0          sec
b92d  m0          sbc $12,x
b92f  m0          clc
b930  m0          adc #imm               ; X offset
b933  m0          cmp #imm               ; X width
b936  m0          bcs $b945
b938  m0          lda $0016,y
b93b  m0          sec
b93c  m0          sbc $16,x
b93e  m0          clc
b93f  m0          adc #imm               ; Y offset
b942  m0          cmp #imm               ; Y height
b945  m0          rts

; player_restart_on_trail: the current object back on the lead's trail.
.routine player_restart_on_trail b8:b946 b8:b97b 21 m0=21
.operand b8:b949 b8:b952 b8:b959 b8:b962 b8:b968 b8:b96b b8:b96e b8:b975
.insn b8:b97b
b946  m0          ldx $70
b948  m0          lda #imm               ; new state
b94b  m0          sta $38,x
b94d  m0          lda $196d              ; camera_x pixel word
b950  m0          sec
b951  m0          sbc #imm               ; lower bound distance
b954  m0          cmp $12,x              ; pos_x pixel word
b956  m0          bcs $b95f
b958  m0          adc #imm               ; window width (carry clear)
b95b  m0          cmp $12,x
b95d  m0          bcs $b961
b95f  m0          sta $12,x
b961  m0          lda #imm               ; draw-order bits
b964  m0          jsr $829f              ; obj_merge_draw_order_bits
b967  m0          lda #imm               ; trail steps
b96a  m0          ldx #imm               ; trail_script word
b96d  m0          ldy #imm               ; trail_attr word
b970  m0          jsl $b8f028            ; player_trail_reset
b974  m0          lda #imm               ; player action
b977  m0          jsl $b9a009            ; script_start_player
b97b  m0          rts

; player_state_follow_trail_to_end: the hook returns by RTL to $B9C3, which
; has no entry.
.routine player_state_follow_trail_to_end b8:b97c b8:b9c2 27 m0=27
.operand b8:b97d b8:b98f b8:b997 b8:b99f b8:b9af b8:b9b2 b8:b9b7
.insn b8:b9a3 b8:b9c0
b97c  m0          lda #imm
b97f  m0          tsb $1927              ; trail_follow_flags
b982  m0          jsr $f0e0              ; player_trail_follow
b985  m0          jsl $b9a00c            ; script_step_keep_state (X = current object)
b989  m0          lda $1925              ; trail_read_index
b98c  m0          inc a
b98d  m0          inc a
b98e  m0          and #imm
b991  m0          cmp $1923              ; trail_head
b994  m0          bne $b99b
b996  m0          lda #imm               ; successor state
b999  m0          sta $38,x
b99b  m0          lda $0775
b99e  m0          and #imm
b9a1  m0          bne $b9a6
b9a3  m0          jmp $a09b              ; player_state_exit_short
b9a6  m0          ldy $04f9              ; player_lead_ptr
b9a9  m0          lda $000e,y            ; the lead's draw_order
b9ac  m0          eor $0e,x              ; XOR its own (X = current object)
b9ae  m0          ldy #imm               ; hook argument when the bits agree
b9b1  m0          and #imm               ; draw-order mask
b9b4  m0          beq $b9b9
b9b6  m0          ldy #imm               ; hook argument when they differ
b9b9  m0          sty $18b5              ; player_frame_hook_arg
b9bc  m0          phk
b9bd  m0          pea $b9c2
b9c0  m0          jml [$18b1]            ; player_frame_hook

; player_state_partner_slide
.routine player_state_partner_slide b8:b9c6 b8:b9de 8 m0=8
.operand b8:b9d6
.insn b8:b9c6 b8:b9c9 b8:b9d2 b8:b9dc
b9c6  m0          jsr $b9df              ; player_set_partner_offset
b9c9  m0          jsr $b9fb              ; player_partner_slide_move
b9cc  m0          bcs $b9d5
b9ce  m0          jsl $b9a006            ; script_step
b9d2  m0          jmp $a09b              ; player_state_exit_short
b9d5  m0          lda #imm               ; request number
b9d8  m0          jsl $b882b6            ; player_post_request
b9dc  m0          jmp $a09b              ; player_state_exit_short

; player_set_partner_offset
.routine player_set_partner_offset b8:b9df b8:b9f2 8 m0=8
.operand b8:b9e2 b8:b9ea
.insn b8:b9f2
b9df  m0          ldx $70
b9e1  m0          lda #imm               ; offset for the second character
b9e4  m0          cpx $0503              ; player2_object_ptr
b9e7  m0          beq $b9ec
b9e9  m0          lda #imm               ; offset for the other one
b9ec  m0          sta $1921              ; partner_offset_y
b9ef  m0          stz $191f              ; partner_offset_x
b9f2  m0          rts

; player_partner_slide_move: carry set = arrived; X = partner, Y = lead.
.routine player_partner_slide_move b8:b9fb b8:ba5a 44 m0=44
.insn b8:ba14 b8:ba25 b8:ba39 b8:ba46 b8:ba5a
b9fb  m0          ldx $04fd              ; player_partner_ptr
b9fe  m0          ldy $04f9              ; player_lead_ptr
ba01  m0          lda $1929              ; partner_slide_step
ba04  m0          bne $ba15
ba06  m0          lda $12,x
ba08  m0          sta $192d              ; partner_slide_start_x
ba0b  m0          lda $16,x
ba0d  m0          sta $192f              ; partner_slide_start_y
ba10  m0          inc $1929
ba13  m0          clc
ba14  m0          rts
ba15  m0          cmp $192b              ; partner_slide_steps
ba18  m0          bcs $ba47
ba1a  m0          lda $0012,y            ; lead pos_x + offset - start
ba1d  m0          clc
ba1e  m0          adc $191f
ba21  m0          sec
ba22  m0          sbc $192d
ba25  m0          jsr $ba5b              ; player_slide_fraction
ba28  m0          clc
ba29  m0          adc $192d
ba2c  m0          sta $12,x
ba2e  m0          lda $0016,y
ba31  m0          clc
ba32  m0          adc $1921
ba35  m0          sec
ba36  m0          sbc $192f
ba39  m0          jsr $ba5b              ; player_slide_fraction
ba3c  m0          clc
ba3d  m0          adc $192f
ba40  m0          sta $16,x
ba42  m0          inc $1929
ba45  m0          clc
ba46  m0          rts
ba47  m0          lda $0012,y            ; arrived: snap to the lead plus the offsets
ba4a  m0          clc
ba4b  m0          adc $191f
ba4e  m0          sta $12,x
ba50  m0          lda $0016,y
ba53  m0          clc
ba54  m0          adc $1921
ba57  m0          sta $16,x
ba59  m0          sec
ba5a  m0          rts

; player_slide_fraction: A * step / steps with the sign of A.
.routine player_slide_fraction b8:ba5b b8:ba69 8 m0=8
.insn b8:ba63
ba5b  m0          phx
ba5c  m0          phy
ba5d  m0          ldx $1929              ; partner_slide_step
ba60  m0          ldy $192b              ; partner_slide_steps
ba63  m0          jsl $b8ba6a            ; player_mul_div_signed
ba67  m0          ply
ba68  m0          plx
ba69  m0          rts

; player_mul_div_signed
.routine player_mul_div_signed b8:ba6a b8:ba7b 8 m0=8
.operand b8:ba6b b8:ba70 b8:ba78
.insn b8:ba6d b8:ba73 b8:ba7b
ba6a  m0          and #imm
ba6d  m0          bpl $ba7c              ; player_mul_div returns for it
ba6f  m0          eor #imm
ba72  m0          inc a
ba73  m0          jsl $b8ba7c            ; player_mul_div
ba77  m0          eor #imm
ba7a  m0          inc a
ba7b  m0          rtl

; player_mul_div: A * X / Y on the multiplier and divider, normalised by a
; shift count; 8-bit index registers throughout, 8-bit A around WRMPYA.
.routine player_mul_div b8:ba7c b8:bab1 28 m0=2 m2=21 m3=5
.inmode m2 b8:ba7e b8:ba8a
.inmode m3 b8:ba8c b8:ba94
.inmode m2 b8:ba96 b8:baaf
.operand b8:ba80 b8:ba82
.insn b8:ba81 b8:bab1
ba7c  m0          sep #$10
ba7e  m2          phy                    ; the divisor (one byte)
ba7f  m2          ldy #imm               ; start of the shift count
ba81  m2          cmp #imm               ; normalising bound
ba84  m2          bcc $ba8a
ba86  m2          lsr a
ba87  m2          iny
ba88  m2          bra $ba81
ba8a  m2          sep #$20
ba8c  m3          sta $4202              ; WRMPYA
ba8f  m3          stx $4203              ; WRMPYB: starts the multiplication
ba92  m3          plx                    ; the divisor
ba93  m3          nop
ba94  m3          rep #$20
ba96  m2          lda $4216              ; RDMPYL/H
ba99  m2          sta $4204              ; WRDIVL/H
ba9c  m2          stx $4206              ; WRDIVB: starts the division
ba9f  m2          lda ($00)              ; discarded: they only pass time
baa1  m2          lda ($00)
baa3  m2          lda $00
baa5  m2          lda $4214              ; RDDIVL/H
baa8  m2          dey
baa9  m2          bmi $baaf
baab  m2          asl a
baac  m2          dey
baad  m2          bpl $baab
baaf  m2          rep #$10
bab1  m0          rtl

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:b91d jsr b8:b964 jsr b8:b970 jsl b8:b982 jsr
