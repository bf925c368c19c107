; Bank $BE, page $DC00: the end of obj_carried_follow_lead, the handler of an
; object that holds the players at its position while it shakes and then
; releases them (or turns into four objects on a contact), its subroutines,
; and obj_jitter_pos_x.
.page be:dc00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 135
.modes m0=135
.inmode m0 be:dc00 be:dc07
.inmode m0 be:dc12 be:dd60
.data be:dc0a be:dc11 state_table
.routine run_dc00 be:dc00 be:dc09 4 m0=4
.routine run_dc12 be:dc12 be:dd60 131 m0=131

; obj_carried_follow_lead, its last instructions: the lead's attr bits under
; the caller's mask go into the carried object. The early exits of the page
; before branch to the RTS.
.insn be:dc00 be:dc03 be:dc06
dc00  m0  eor $001e,y            ; attr
dc03  m0  sta $001e,y
dc06  m0  rts

; State dispatch.
.routine be_hold_dispatch be:dc07 be:dc09 1 m0=1
dc07  m0  jmp ($dc0a,x)

; State A: when $05B7 matches, hold the players without the join flag;
; otherwise go on to the next state.
.operand be:dc19 be:dc24 be:dc2b be:dc30 be:dc35
.insn be:dc1b be:dc1f be:dc22 be:dc28 be:dc2a be:dc39 be:dc3c
dc12  m0  tyx
dc13  m0  stz $62,x              ; join flag
dc15  m0  lda $05b7
dc18  m0  cmp #imm
dc1b  m0  beq $dc2a
dc1d  m0  inc $38,x              ; state
dc1f  m0  jmp $e182              ; be_handler_exit_despawn
; State B: hold the players with the join flag.
dc22  m0  tyx
dc23  m0  lda #imm
dc26  m0  sta $62,x
dc28  m0  bra $dc2a
; Set-up shared by A and B.
dc2a  m0  lda #imm
dc2d  m0  sta $0e,x              ; draw_order
dc2f  m0  lda #imm
dc32  m0  sta $38,x              ; state
dc34  m0  lda #imm
dc37  m0  sta $5c,x              ; countdown of state D
dc39  m0  jsr $dcbf              ; hold the players
dc3c  m0  jml [$04f5]

; State C: wait for a contact, then snapshot the scene, play a sound and
; replace the object by four new ones. The freed slot reads as taken during
; the spawns.
.operand be:dc44 be:dc59 be:dc68 be:dc6f be:dc76 be:dc7d
.insn be:dc3f be:dc4a be:dc50 be:dc54 be:dc87
dc3f  m0  jsl $bce425            ; obj_box_build
dc43  m0  lda #imm               ; contact mask
dc46  m0  jsl $bec176            ; obj_contact_check
dc4a  m0  bcs $dc54
dc4c  m0  jsl $b9a006            ; script_step
dc50  m0  jml $bee182            ; be_handler_exit_despawn
dc54  m0  jsl $bb85fa            ; scene_snapshot_state
dc58  m0  lda #imm               ; sound command
dc5b  m0  jsl $b28012            ; snd_queue_effect
dc5f  m0  jsl $bb8597            ; obj_delete_with_block
dc63  m0  ldx $70
dc65  m0  inc $00,x              ; behaviour: hold the slot
dc67  m0  ldy #imm
dc6a  m0  jsl $bb8585            ; obj_spawn
dc6e  m0  ldy #imm
dc71  m0  jsl $bb8585            ; obj_spawn
dc75  m0  ldy #imm
dc78  m0  jsl $bb85b8            ; obj_spawn_noblock
dc7c  m0  ldy #imm
dc7f  m0  jsl $bb85b8            ; obj_spawn_noblock
dc83  m0  ldx $70
dc85  m0  stz $00,x              ; the slot is free again
dc87  m0  jml [$04f5]

; State D: count down while shaking, then release the players, play a sound,
; spawn the burst and delete the object.
.operand be:dca5 be:dcae
.insn be:dc8a be:dc8d be:dc91 be:dc94 be:dc97 be:dc9f be:dca7 be:dcad be:dcbc
dc8a  m0  tyx
dc8b  m0  dec $5c,x
dc8d  m0  bmi $dc97
dc8f  m0  lda $5c,x
dc91  m0  jsr $dd39              ; obj_jitter_pos_x
dc94  m0  jml [$04f5]
dc97  m0  jsr $dd06              ; release the players
dc9a  m0  ldy $70
dc9c  m0  lda $0062,y            ; join flag
dc9f  m0  beq $dcad
dca1  m0  lda $05af              ; state_flags
dca4  m0  and #imm
dca7  m0  bne $dcad
dca9  m0  jsl $b8809c            ; player_partner_join
dcad  m0  lda #imm               ; sound command
dcb0  m0  jsl $b28012            ; snd_queue_effect
dcb4  m0  jsl $bedaf7            ; obj_spawn_burst
dcb8  m0  jsl $bb8597            ; obj_delete_with_block
dcbc  m0  jml [$04f5]

; Hold the players: the lead, and the partner when state_flags allows;
; their previous states are kept in the record.
.routine be_hold_players be:dcbf be:dcd9 11 m0=11
.operand be:dccd
.insn be:dcc4 be:dccf be:dcd4 be:dcd9
dcbf  m0  ldy $04f9              ; player_lead_ptr
dcc2  m0  ldx $70
dcc4  m0  jsr $dcda
dcc7  m0  sta $5e,x              ; the lead's previous state
dcc9  m0  lda $05af
dccc  m0  and #imm
dccf  m0  beq $dcd9
dcd1  m0  ldy $04fd              ; player_partner_ptr
dcd4  m0  jsr $dcda
dcd7  m0  sta $60,x              ; the partner's previous state
dcd9  m0  rts

; Place one player (Y) at the object (X); returns its previous state.
.routine be_place_player be:dcda be:dd05 18 m0=18
.operand be:dce3 be:dce9 be:dcff
dcda  m0  lda $12,x
dcdc  m0  sta $0012,y            ; pos_x
dcdf  m0  lda $16,x
dce1  m0  clc
dce2  m0  adc #imm
dce5  m0  sta $0016,y            ; pos_y
dce8  m0  lda #imm
dceb  m0  sta $002a,y            ; vel_x
dcee  m0  sta $002e,y            ; vel_y
dcf1  m0  sta $0024,y            ; frame
dcf4  m0  sta $0020,y            ; frame_loaded
dcf7  m0  sta $0042,y            ; script_timer
dcfa  m0  lda $0038,y            ; state
dcfd  m0  pha
dcfe  m0  lda #imm
dd01  m0  sta $0038,y
dd04  m0  pla
dd05  m0  rts

; Release the players.
.routine be_release_players be:dd06 be:dd38 22 m0=22
.operand be:dd0b be:dd2b
.insn be:dd0d be:dd1d be:dd1f be:dd27 be:dd2d be:dd2f be:dd30 be:dd38
dd06  m0  ldx $70
dd08  m0  lda $7e                ; player_mount_kind
dd0a  m0  cmp #imm
dd0d  m0  beq $dd1f
dd0f  m0  phx
dd10  m0  jsl $b8809f            ; player_select_lead
dd14  m0  stz $28,x              ; contact and contact_prev
dd16  m0  jsl $b9a595            ; script_player_pick_by_contact
dd1a  m0  plx
dd1b  m0  stx $70
dd1d  m0  bra $dd27
dd1f  m0  ldy $04f9
dd22  m0  lda $5e,x
dd24  m0  sta $0038,y
dd27  m0  lda $05af
dd2a  m0  and #imm
dd2d  m0  bne $dd30
dd2f  m0  rts
dd30  m0  ldy $04fd
dd33  m0  lda $60,x
dd35  m0  sta $0038,y
dd38  m0  rts

; obj_jitter_pos_x: A = count, X = record; on even frames XORs the mask the
; count selects into pos_x. The tests take bit 15 of the difference.
.routine obj_jitter_pos_x be:dd39 be:dd60 19 m0=19
.operand be:dd40 be:dd45 be:dd4a be:dd50 be:dd55 be:dd5a
.insn be:dd3d be:dd42 be:dd47 be:dd4c be:dd4e be:dd52 be:dd57 be:dd59 be:dd5c be:dd60
dd39  m0  tay
dd3a  m0  lda $00                ; frame_tick
dd3c  m0  lsr a
dd3d  m0  bcs $dd4e
dd3f  m0  cpy #imm
dd42  m0  bmi $dd59
dd44  m0  cpy #imm
dd47  m0  bmi $dd54
dd49  m0  cpy #imm
dd4c  m0  bmi $dd4f
dd4e  m0  rts
dd4f  m0  lda #imm
dd52  m0  bra $dd5c
dd54  m0  lda #imm
dd57  m0  bra $dd5c
dd59  m0  lda #imm
dd5c  m0  eor $12,x              ; pos_x
dd5e  m0  sta $12,x
dd60  m0  rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn be:dd10
