; Bank $BC, box table services: the bank $BC service table, the per-frame
; reset of the box table and the player box services.
.page bc:e000
.total 107
.modes m0=107
; $BC:E000-$BC:E2CA: no instruction here is translated.
; bc_service_table: ten translated JMP slots; the others run in the interpreter.
.routine bc_service_table bc:e2cb bc:e2f4 10
.data bc:e2d1 bc:e2d3 untranslated_slot
.data bc:e2da bc:e2dc untranslated_slot
.data bc:e2e3 bc:e2e5 untranslated_slot
.data bc:e2ef bc:e2f1 untranslated_slot
.insn bc:e2cb bc:e2ce bc:e2d4 bc:e2d7 bc:e2dd bc:e2e0 bc:e2e6 bc:e2e9 bc:e2ec bc:e2f2
e2cb  m0     jmp $e2f5               ; obj_box_frame_reset
e2ce  m0     jmp $e321               ; obj_box_player_set
e2d4  m0     jmp $e376               ; obj_box_lead_update
e2d7  m0     jmp $e3fc               ; obj_box_partner_update
e2dd  m0     jmp $e837               ; obj_box_fetch_player_a
e2e0  m0     jmp $e83f               ; obj_box_fetch_player_b
e2e6  m0     jmp $e84f               ; obj_box_fetch_a
e2e9  m0     jmp $e857               ; obj_box_fetch_b
e2ec  m0     jmp $e8a3               ; obj_box_of_frame
e2f2  m0     jmp $e3b7               ; obj_box_build_x
.routine obj_box_frame_reset bc:e2f5 bc:e320 16   ; count as listed
e2f5  m0     stz $1804               ; the right words of boxes 0-5 and 9
e2f8  m0     stz $180c
e2fb  m0     stz $1814
e2fe  m0     stz $181c
e301  m0     stz $1824
e304  m0     stz $182c
e307  m0     stz $184c
e30a  m0     lda #imm
e30d  m0     sta $1865               ; box_response_vector: middle and bank first
e310  m0     lda #imm
e313  m0     sta $1864
e316  m0     ldx $04f9               ; player_lead_ptr
e319  m0     lda $4a,x               ; script_flags
e31b  m0     and #imm
e31e  m0     sta $4a,x
e320  m0     rtl
.routine obj_box_player_set bc:e321 bc:e342 14   ; count as listed
e321  m0     phd
e322  m0     ldy #imm                ; the lead's group
e325  m0     ldx $70
e327  m0     cpx $04f9
e32a  m0     beq $e33b
e32c  m0     ldy #imm
e32f  m0     sty $1865
e332  m0     ldy #imm
e335  m0     sty $1864
e338  m0     ldy #imm                ; the other player's group
e33b  m0     jsr $e519               ; obj_box_place_fixed
e33e  m0     jsr $e4b6               ; box_copy_to_second
e341  m0     pld
e342  m0     rtl
; $BC:E343-$BC:E375: no instruction here is translated.
.routine obj_box_lead_update bc:e376 bc:e3b6 29   ; count as listed
.insn bc:e38c bc:e39d bc:e3a5
e376  m0     ldx $70
e378  m0     cpx $04f9
e37b  m0     bne $e342               ; not the lead: nothing (choice: the RTL of obj_box_player_set)
e37d  m0     phd
e37e  m0     ldy #imm
e381  m0     bit $1804               ; the caller's A against box 0's right word
e384  m0     beq $e389
e386  m0     ldy #imm
e389  m0     jsr $e535               ; obj_box_place_frame
e38c  m0     jsr $e3c0               ; obj_box_apply_offset
e38f  m0     lda #imm
e392  m0     jsr $e4c7               ; box_group_combine
e395  m0     pld
e396  m0     ldx $1b63               ; choice: player_linked_ptr loaded straight into X
e399  m0     bne $e3a8
e39b  m0     ldx $7a                 ; player_aux_ptr
e39d  m0     bne $e3b7
e39f  m0     lda $7e                 ; player_mount_kind
e3a1  m0     beq $e3a7
e3a3  m0     ldx $7c                 ; player_mount_ptr
e3a5  m0     bne $e3b7
e3a7  m0     rtl
e3a8  m0     phd
e3a9  m0     ldy #imm
e3ac  m0     jsr $e535
e3af  m0     lda #imm
e3b2  m0     jsr $e4c7
e3b5  m0     pld
e3b6  m0     rtl
.routine obj_box_build_x bc:e3b7 bc:e3bf 5   ; count as listed
e3b7  m0     phd
e3b8  m0     ldy #imm
e3bb  m0     jsr $e535
e3be  m0     pld
e3bf  m0     rtl
.routine obj_box_apply_offset bc:e3c0 bc:e3fb 31   ; count as listed
e3c0  m0     lda $0026,x             ; attr2
e3c3  m0     and #imm
e3c6  m0     cmp #imm
e3c9  m0     bne $e3fb
e3cb  m0     lda $0058,x             ; the vertical offset byte in the high byte
e3ce  m0     and #imm
e3d1  m0     bpl $e3d6
e3d3  m0     ora #imm
e3d6  m0     xba
e3d7  m0     pha
e3d8  m0     clc
e3d9  m0     adc $02
e3db  m0     sta $02                 ; top
e3dd  m0     pla
e3de  m0     clc
e3df  m0     adc $06
e3e1  m0     sta $06                 ; bottom
e3e3  m0     lda $0057,x             ; the horizontal offset byte in the high byte
e3e6  m0     and #imm
e3e9  m0     bpl $e3ee
e3eb  m0     ora #imm
e3ee  m0     xba
e3ef  m0     pha
e3f0  m0     clc
e3f1  m0     adc $00
e3f3  m0     sta $00                 ; left
e3f5  m0     pla
e3f6  m0     clc
e3f7  m0     adc $04
e3f9  m0     sta $04                 ; right
e3fb  m0     rts
; obj_box_partner_update: its first two instructions; the rest is on the next page.
.insn bc:e3fc bc:e3fd
e3fc  m0     phd
e3fd  m0     ldx $04fd               ; player_partner_ptr
