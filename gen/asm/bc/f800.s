; Bank $BC, mode player set-up: the routines with which the mode programs
; spawn the two player objects and set their state, speeds and motion values.
.page bc:f800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 90
.modes m0=90
; $BC:F800-$BC:F84C: no instruction here is translated.
.routine mode_players_set_pace bc:f84d bc:f887 25   ; count as listed
.operand bc:f84e bc:f85a bc:f861 bc:f868 bc:f86f bc:f882
.insn bc:f855
f84d  m0     lda #imm
f850  m0     tsb $1c35               ; mode_program_flags
f853  m0     beq $f856
f855  m0     rtl                     ; already done for this mask
f856  m0     ldx $04f9               ; the lead
f859  m0     ldy #imm                ; script rate while moving
f85c  m0     lda $2a,x               ; vel_x
f85e  m0     bne $f863
f860  m0     ldy #imm                ; script rate at rest
f863  m0     sty $1a
f865  m0     sty $44,x               ; script_rate
f867  m0     ldy #imm                ; speed
f86a  m0     lda $2a,x
f86c  m0     bpl $f871
f86e  m0     ldy #imm                ; speed for a negative velocity
f871  m0     sty $2a,x
f873  m0     ldx $04fd               ; the partner
f876  m0     sty $2a,x
f878  m0     lda $1a
f87a  m0     sta $44,x
f87c  m0     lda $1c39
f87f  m0     beq $f887
f881  m0     lda #imm
f884  m0     sta $1c39
f887  m0     rtl
.routine mode_spawn_players bc:f888 bc:f8ab 12   ; count as listed
.operand bc:f8a3
f888  m0     jsl $80807e             ; kern_palette_ids_fill
f88c  m0     jsl $b8806f             ; player_spawn_pair_plain
f890  m0     lda $05b5               ; lead_index
f893  m0     jsl $b8805a             ; player_set_lead
f897  m0     lda $05af               ; state_flags
f89a  m0     bit #$4000
f89d  m0     bne $f8a7
f89f  m0     ldx $04fd
f8a2  m0     lda #imm
f8a5  m0     sta $26,x               ; the partner's attr2
f8a7  m0     jsl $808081             ; kern_palette_ids_clear
f8ab  m0     rtl
.routine mode_players_set_state_flip_vel_y bc:f8ac bc:f8c3 9   ; count as listed
.routine mode_player_set_state bc:f8c4 bc:f8d5 8   ; count as listed
.operand bc:f8ad bc:f8b8 bc:f8c5 bc:f8ca bc:f8cf
.insn bc:f8bd
f8ac  m0     lda #imm
f8af  m0     trb $1c35
f8b2  m0     ldx $04fd
f8b5  m0     lda $2e,x               ; vel_y
f8b7  m0     eor #imm
f8ba  m0     inc a
f8bb  m0     sta $2e,x
f8bd  m0     jsl $bcf8c4             ; mode_player_set_state for the partner
f8c1  m0     ldx $04f9               ; then the lead, straight on
f8c4  m0     lda #imm                ; mode_player_set_state
f8c7  m0     sta $38,x               ; state
f8c9  m0     lda #imm
f8cc  m0     sta $5e,x               ; motion_anchor_y
f8ce  m0     lda #imm
f8d1  m0     sta $30,x               ; target_vel_x
f8d3  m0     sta $2a,x               ; vel_x
f8d5  m0     rtl
; $BC:F8D6-$BC:F8F7: no instruction here is translated.
.routine mode_players_set_state_vel_x bc:f8f8 bc:f907 5   ; count as listed
.routine mode_player_set_state_vel_x bc:f908 bc:f91b 9   ; count as listed
.operand bc:f8fc bc:f906 bc:f90d bc:f912 bc:f917
.insn bc:f8fe
f8f8  m0     ldx $04f9
f8fb  m0     lda #imm
f8fe  m0     jsl $bcf908
f902  m0     ldx $04fd
f905  m0     lda #imm
f908  m0     sta $30,x               ; mode_player_set_state_vel_x
f90a  m0     sta $2a,x
f90c  m0     lda #imm
f90f  m0     sta $38,x
f911  m0     lda #imm
f914  m0     sta $5e,x
f916  m0     lda #imm
f919  m0     sta $6a,x               ; work_6a
f91b  m0     rtl
; $BC:F91C-$BC:F971: no instruction here is translated.
.routine mode_players_set_state_shift_x bc:f972 bc:f981 5   ; count as listed
.routine mode_player_set_state_shift_x bc:f982 bc:f99d 13   ; count as listed
.routine mode_partner_set_vel_y bc:f99e bc:f9a6 4   ; count as listed
.operand bc:f973 bc:f97d bc:f985 bc:f98a bc:f991 bc:f999 bc:f9a2
.insn bc:f978
f972  m0     lda #imm
f975  m0     ldx $04f9
f978  m0     jsl $bcf982
f97c  m0     lda #imm
f97f  m0     ldx $04fd
f982  m0     sta $5e,x               ; mode_player_set_state_shift_x
f984  m0     lda #imm
f987  m0     sta $38,x
f989  m0     lda #imm
f98c  m0     sta $30,x
f98e  m0     sta $2a,x
f990  m0     lda #imm
f993  m0     sta $6a,x
f995  m0     lda $12,x               ; pos_x pixel word
f997  m0     clc
f998  m0     adc #imm
f99b  m0     sta $12,x
f99d  m0     rtl
f99e  m0     ldx $04fd               ; mode_partner_set_vel_y
f9a1  m0     lda #imm
f9a4  m0     sta $2e,x
f9a6  m0     rtl

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn bc:f88c
