; Bank $BE, page $D400: state handlers of carriable objects (follow the
; lead, fly, strike, bounce, break) and obj_break_exit, the common end of a
; breaking object.
.page be:d400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 241
.modes m0=241
.inmode m0 be:d400 be:d4b6
.inmode m0 be:d4c6 be:d555
.inmode m0 be:d68b be:d690
.inmode m0 be:d6a9 be:d7c0
.inmode m0 be:d7d0 be:d7fe
.data be:d693 be:d6a8 state_table
.routine run_d400 be:d400 be:d4b8 66 m0=66
.routine run_d4c6 be:d4c6 be:d557 53 m0=53
.routine run_d68b be:d68b be:d692 3 m0=3
.routine run_d6a9 be:d6a9 be:d7c2 102 m0=102
.routine run_d7d0 be:d7d0 be:d7ff 17 m0=17
.insn be:d412 be:d43a be:d43d be:d444 be:d448 be:d463 be:d46a be:d46e be:d48a be:d48c be:d495 be:d49d be:d4b3 be:d4b6
.insn be:d4d8 be:d4db be:d4de be:d4e9 be:d4ed be:d50f be:d516 be:d52a be:d52d
.insn be:d690 be:d6a9 be:d6ab be:d6ae be:d6bb be:d6c2 be:d6ce be:d6d5 be:d6d8 be:d6ea be:d6fc be:d70e be:d711 be:d715 be:d717 be:d719
.insn be:d6e4 be:d6f6 be:d708 be:d73c
.insn be:d72f be:d735 be:d74a be:d75c be:d76b be:d76f be:d781 be:d78a be:d792 be:d79d be:d7a4 be:d7bc be:d7c0 be:d7d0 be:d7da be:d7f7 be:d7fb be:d7fe


; The end of the carried state on the page before.
d400  m0  jmp $d516              ; obj_break_exit

; A carried object that breaks when it strikes.
d403  m0  jsr $dbbc              ; obj_carried_follow_lead
d406  m0  jsl $b9a006            ; script_step
d40a  m0  jsr $db1f              ; obj_strike_overlapping
d40d  m0  bcs $d412             
d40f  m0  jml [$04f5]           
d412  m0  jmp $d516              ; obj_break_exit

; A flying object that breaks on striking or touching; below the level line it takes the vertical program.
d415  m0  jsr $d99e              ; obj_note_ground_y
d418  m0  jsr $db3b              ; obj_strike_overlapping_b
d41b  m0  bcs $d43a             
d41d  m0  ldx $70               
d41f  m0  lda $28,x              ; contact word
d421  m0  and #imm              
d424  m0  bne $d43a             
d426  m0  jsl $b9a006            ; script_step
d42a  m0  jsl $b9e000            ; motion_run
d42e  m0  jsr $d8e7              ; obj_damp_below_level
d431  m0  bcc $d43d             
d433  m0  jsl $bbab52            ; obj_despawn_check
d437  m0  jml [$04f5]           
d43a  m0  jmp $d516              ; obj_break_exit
d43d  m0  lda $1e,x              ; attr
d43f  m0  and #imm              
d442  m0  sta $1e,x             
d444  m0  jsl $bed279            ; obj_guide_init
d448  m0  lda #imm               ; state
d44b  m0  sta $38,x             
d44d  m0  lda #imm               ; motion word
d450  m0  sta $5a,x             
d452  m0  ldy #imm               ; parameter offset
d455  m0  lda [$6a],y           
d457  m0  tax                   
d458  m0  ldy $1881              ; ground level
d45b  m0  jsl $b88096            ; obj_sub62_start
d45f  m0  jsl $b9a000            ; script_start
d463  m0  jsl $bee83d            ; be_send_fixed_effect
d467  m0  jml [$04f5]           

; Start of the vertical program at a given step; the entry carry goes on to obj_sub62_run.
d46a  m0  jsl $bed279            ; obj_guide_init
d46e  m0  lda #imm               ; state
d471  m0  sta $38,x             
d473  m0  ldy #imm               ; parameter offset
d476  m0  lda [$6a],y           
d478  m0  ldy $16,x              ; pos_y
d47a  m0  tax                   
d47b  m0  jsl $b88096            ; obj_sub62_start
d47f  m0  jsl $b88099            ; obj_sub62_run
d483  m0  ldx $70               
d485  m0  stz $2e,x              ; vel_y
d487  m0  lda #imm              
d48a  m0  sta $62,x              ; program step
d48c  m0  stz $66,x             
d48e  m0  jml [$04f5]           

; The vertical program running.
d491  m0  jsl $b9a006            ; script_step
d495  m0  lda $6a,x             
d497  m0  and #imm              
d49a  m0  cmp #imm              
d49d  m0  bcc $d4a5             
d49f  m0  pha                   
d4a0  m0  jsl $b880ae            ; obj_sub62_clamp
d4a4  m0  pla                   
d4a5  m0  cmp #imm               ; its carry goes to obj_sub62_run
d4a8  m0  jsl $b88099            ; obj_sub62_run
d4ac  m0  lda #imm               ; deferred routine
d4af  m0  jsl $bb85d6            ; obj_defer_call
d4b3  m0  jsr $d28a              ; obj_guide_move
d4b6  m0  jmp $e182              ; be_handler_exit_despawn

; An object that takes hits and takes the vertical program below the level line.
d4c6  m0  jsr $db77              ; obj_take_hit
d4c9  m0  bcs $d4db             
d4cb  m0  jsl $b9a006            ; script_step
d4cf  m0  jsl $b9e000            ; motion_run
d4d3  m0  jsr $d8e7              ; obj_damp_below_level
d4d6  m0  bcc $d4de             
d4d8  m0  jmp $e182              ; be_handler_exit_despawn
d4db  m0  jml [$04f5]           
d4de  m0  jsl $bed279            ; obj_guide_init
d4e2  m0  lda $1e,x             
d4e4  m0  and #imm              
d4e7  m0  sta $1e,x             
d4e9  m0  jsl $bed279            ; obj_guide_init, again
d4ed  m0  lda #imm               ; state
d4f0  m0  sta $38,x             
d4f2  m0  lda #imm               ; motion word
d4f5  m0  sta $5a,x             
d4f7  m0  ldy #imm               ; parameter offset
d4fa  m0  lda [$6a],y           
d4fc  m0  tax                   
d4fd  m0  ldy $70               
d4ff  m0  lda $0016,y            ; pos_y
d502  m0  sec                   
d503  m0  sbc #imm              
d506  m0  tay                   
d507  m0  jsl $b88096            ; obj_sub62_start
d50b  m0  jsl $b9a000            ; script_start
d50f  m0  jsl $bee83d            ; be_send_fixed_effect
d513  m0  jml [$04f5]           

; obj_break_exit: deletes the object with its break effect; for one behaviour the partner takes its attr and draw_order bits and joins first.
d516  m0  ldx $70               
d518  m0  cpx $186b              ; player_carried_ptr
d51b  m0  bne $d520             
d51d  m0  stz $186b             
d520  m0  lda $00,x              ; behaviour
d522  m0  cmp #imm              
d525  m0  beq $d52d             
d527  m0  jsr $dadb              ; obj_delete_burst
d52a  m0  jml [$04f5]           
d52d  m0  ldx $70               
d52f  m0  ldy $04fd              ; player_partner_ptr
d532  m0  lda $1e,x             
d534  m0  eor $001e,y           
d537  m0  and #imm              
d53a  m0  eor $001e,y           
d53d  m0  sta $001e,y           
d540  m0  lda $0e,x             
d542  m0  eor $000e,y           
d545  m0  and #imm              
d548  m0  eor $000e,y           
d54b  m0  sta $000e,y           
d54e  m0  jsl $b8809c            ; player_partner_join
d552  m0  jsr $dadb              ; obj_delete_burst
d555  m0  jml [$04f5]           

; State dispatch after the release or hit check.
d68b  m0  jsr $d907              ; obj_check_release_or_hit
d68e  m0  bcs $d6a9             
d690  m0  jmp ($d693,x)         
d6a9  m0  ldx $70               
d6ab  m0  jmp $d8a1              ; obj_knockback_exit

; An object that launches itself once field_1a reaches a value.
d6ae  m0  jsr $db77              ; obj_take_hit
d6b1  m0  bcs $d6d5             
d6b3  m0  jsl $b9a006            ; script_step
d6b7  m0  jsl $b9e000            ; motion_run
d6bb  m0  lda $1a,x             
d6bd  m0  cmp #imm              
d6c0  m0  bcs $d6c5             
d6c2  m0  jmp $e182              ; be_handler_exit_despawn
d6c5  m0  jsr $d920              ; obj_carried_launch
d6c8  m0  lda $002a,y            ; vel_x
d6cb  m0  cmp #imm              
d6ce  m0  ror a                  ; the compare's carry into bit 15
d6cf  m0  sta $002a,y           
d6d2  m0  sta $0030,y            ; target_vel_x
d6d5  m0  jml [$04f5]           

; A carried object that bounces off what it strikes.
d6d8  m0  jsr $dbbc              ; obj_carried_follow_lead
d6db  m0  jsl $b9a006            ; script_step
d6df  m0  jsr $db1f              ; obj_strike_overlapping
d6e2  m0  bcc $d6e7              ; nothing struck: on to the JML
d6e4  m0  brl $d8a1              ; obj_knockback_exit
d6e7  m0  jml [$04f5]

; A carried object that bounces off what it strikes (copy).
d6ea  m0  jsr $dbbc              ; obj_carried_follow_lead
d6ed  m0  jsl $b9a006            ; script_step
d6f1  m0  jsr $db1f              ; obj_strike_overlapping
d6f4  m0  bcc $d6f9              ; nothing struck: on to the JML
d6f6  m0  brl $d8a1              ; obj_knockback_exit
d6f9  m0  jml [$04f5]

; A carried object that bounces off what it strikes (copy).
d6fc  m0  jsr $dbbc              ; obj_carried_follow_lead
d6ff  m0  jsl $b9a006            ; script_step
d703  m0  jsr $db1f              ; obj_strike_overlapping
d706  m0  bcc $d70b              ; nothing struck: on to the JML
d708  m0  brl $d8a1              ; obj_knockback_exit
d70b  m0  jml [$04f5]

; Set-up of the bouncing flight; falls into it.
d70e  m0  jsr $d99e              ; obj_note_ground_y
d711  m0  jsl $bed279            ; obj_guide_init
d715  m0  inc $38,x              ; state
d717  m0  stz $6a,x             
d719  m0  lda $006a,y           
d71c  m0  beq $d726              ; choice: the AND arm first, the two arms share the store
d71e  m0  lda $003a,y            ; class
d721  m0  and #imm              
d724  m0  bra $d72c             
d726  m0  lda $003a,y           
d729  m0  ora #imm              
d72c  m0  sta $003a,y           

; The bouncing flight.
d72f  m0  jsr $d99e              ; obj_note_ground_y
d732  m0  jsr $db77              ; obj_take_hit
d735  m0  bcs $d6d5             
d737  m0  jsr $db3b              ; obj_strike_overlapping_b
d73a  m0  bcc $d73f              ; nothing struck: over the BRL
d73c  m0  brl $d899             
d73f  m0  jsl $b9a006            ; script_step
d743  m0  lda #imm               ; deferred routine
d746  m0  jsl $bb85d6            ; obj_defer_call
d74a  m0  jsr $d28a              ; obj_guide_move
d74d  m0  lda $28,x              ; contact word
d74f  m0  bit #$0002            
d752  m0  bne $d781             
d754  m0  and #imm              
d757  m0  cmp #imm              
d75a  m0  bne $d775             
d75c  m0  lda $08                ; sound_set_index
d75e  m0  cmp #imm              
d761  m0  beq $d775             
d763  m0  cmp #imm              
d766  m0  beq $d775             
d768  m0  lda #imm               ; list selector
d76b  m0  jsl $bff000            ; bf_keyed_lookup
d76f  m0  beq $d775              ; Z comes from the restored data bank
d771  m0  jsl $b28012            ; snd_queue_effect
d775  m0  jsr $d8e7              ; obj_damp_below_level
d778  m0  bcc $d79d             
d77a  m0  jsl $bbab52            ; obj_despawn_check
d77e  m0  jml [$04f5]           
d781  m0  ldx $70                ; reversal
d783  m0  lda $1e,x             
d785  m0  eor #imm              
d788  m0  sta $1e,x             
d78a  m0  lda $ae                ; saved target_vel_x
d78c  m0  eor #imm              
d78f  m0  inc a                 
d790  m0  sta $30,x             
d792  m0  lda $b0                ; saved vel_x
d794  m0  eor #imm              
d797  m0  inc a                 
d798  m0  sta $2a,x             
d79a  m0  jml [$04f5]           
d79d  m0  lda $1e,x              ; below the line
d79f  m0  and #imm              
d7a2  m0  sta $1e,x             
d7a4  m0  lda #imm               ; state
d7a7  m0  sta $38,x             
d7a9  m0  lda #imm               ; motion word
d7ac  m0  sta $5a,x             
d7ae  m0  ldx #imm              
d7b1  m0  ldy $1881              ; ground level
d7b4  m0  jsl $b88096            ; obj_sub62_start
d7b8  m0  jsl $b9a000            ; script_start
d7bc  m0  jsl $bee83d            ; be_send_fixed_effect
d7c0  m0  jml [$04f5]           

; An object moved by a fixed motion type until it leaves the view.
d7d0  m0  tyx                   
d7d1  m0  stz $3a,x              ; class
d7d3  m0  lda $1e,x             
d7d5  m0  ora #imm              
d7d8  m0  sta $1e,x             
d7da  m0  lda #imm               ; state
d7dd  m0  sta $38,x             
d7df  m0  jsl $b9a006            ; script_step
d7e3  m0  lda #imm               ; motion type
d7e6  m0  jsl $b9e003            ; motion_run_type
d7ea  m0  jsl $bbab46            ; obj_despawn_if_outside
d7ee  m0  bcc $d7f4             
d7f0  m0  jsl $bb85ac            ; obj_placement_transfer_flag
d7f4  m0  jml [$04f5]           

; Start of a program step; goes on in the next page with the entry carry.
d7f7  m0  jsl $bed279            ; obj_guide_init
d7fb  m0  lda #imm               ; state
d7fe  m0  sta $38,x             
