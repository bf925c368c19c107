; Bank $BE, page $D800: the routines the carriable-object handlers share (hit
; handling, the carry protocol with the lead, the level line, destruction into
; pieces), two handler bodies and obj_spawn_burst.
.page be:d800
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 278
.modes m0=278
.routine run_d800 be:d800 be:d842 24 m0=24
.routine run_d850 be:d850 be:d902 72 m0=72
.routine run_d907 be:d907 be:d9b5 84 m0=84
.routine run_dadb be:dadb be:db1a 21 m0=21
.routine run_db1f be:db1f be:db36 8 m0=8
.routine run_db3b be:db3b be:db52 8 m0=8
.routine run_db77 be:db77 be:dbb7 32 m0=32
.inmode m0 be:dbbc be:dbfd
.insn be:d802 be:d805 be:d809 be:d80d be:d811 be:d818 be:d81f be:d821 be:d824 be:d827 be:d829 be:d82f be:d832 be:d836 be:d83d be:d840
.insn be:d853 be:d85d be:d860 be:d862 be:d865 be:d868 be:d86e be:d873 be:d878 be:d87d be:d880 be:d88a be:d88e be:d892 be:d896
.insn be:d899 be:d89f be:d8a1 be:d8a6 be:d8ac be:d8b1 be:d8b4 be:d8ba be:d8c1 be:d8c6 be:d8c7 be:d8cf be:d8d7 be:d8de be:d8e4
.insn be:d8e7 be:d8f1 be:d8f4 be:d8f6 be:d8fa be:d8fc be:d8ff be:d902
.insn be:d907 be:d90a be:d90f be:d912 be:d915 be:d917 be:d91d be:d91e be:d91f
.insn be:d920 be:d922 be:d925 be:d928 be:d92a be:d92c be:d92f be:d934 be:d937 be:d93d be:d943 be:d945 be:d948 be:d953
.insn be:d960 be:d965 be:d968 be:d96c be:d974 be:d976 be:d979 be:d97e be:d983 be:d98b be:d992 be:d993 be:d99d
.insn be:d99e be:d9a5 be:d9a7 be:d9ac be:d9b0 be:d9b5
.insn be:dae3 be:dae7 be:daee be:daf2 be:daf6 be:daf7 be:dafe be:db05 be:db0c be:db13 be:db1a
.insn be:db23 be:db2c be:db2f be:db36 be:db3f be:db48 be:db4b be:db52
.insn be:db7d be:db7e be:db7f be:db81 be:db86 be:db8b be:db8c be:db8d be:db96 be:db9d be:dba0 be:dba2 be:dba7 be:dbaa be:dbb7
.insn be:dbbe be:dbc1 be:dbc3 be:dbcb be:dbd4 be:dbdd be:dbe4 be:dbea be:dbed be:dbf0 be:dbf3 be:dbf6 be:dbf8 be:dbfd


; The tail of the program-step start on the page before (X = the record, carry as the handler was entered).
d800  m0  ldy $16,x              ; pos_y
d802  m0  ldx #imm               ; offset into the table at $FF:1C18
d805  m0  jsl $b88096            ; obj_sub62_start
d809  m0  jsl $b88099            ; obj_sub62_run
d80d  m0  ldx $70               
d80f  m0  stz $2e,x              ; vel_y
d811  m0  lda #imm              
d814  m0  sta $62,x              ; program step
d816  m0  stz $66,x             
d818  m0  jml [$04f5]           

; Handler: the vertical program running.
d81b  m0  jsl $b9a006            ; script_step
d81f  m0  lda $6a,x             
d821  m0  and #imm              
d824  m0  cmp #imm              
d827  m0  bcc $d82f             
d829  m0  pha                   
d82a  m0  jsl $b880ae            ; obj_sub62_clamp
d82e  m0  pla                   
d82f  m0  cmp #imm               ; its carry goes to obj_sub62_run
d832  m0  jsl $b88099            ; obj_sub62_run
d836  m0  lda #imm               ; deferred routine
d839  m0  jsl $bb85d6            ; obj_defer_call
d83d  m0  jsr $d28a              ; obj_guide_move
d840  m0  jmp $e182              ; be_handler_exit_despawn

; Handler: takes hits, takes the vertical program below the level line.
d850  m0  jsr $db77              ; obj_take_hit
d853  m0  bcs $d865             
d855  m0  jsl $b9a006            ; script_step
d859  m0  jsl $b9e000            ; motion_run
d85d  m0  jsr $d8e7              ; obj_damp_below_level
d860  m0  bcc $d868             
d862  m0  jmp $e182              ; be_handler_exit_despawn
d865  m0  jml [$04f5]           
d868  m0  jsl $bed279            ; obj_guide_init
d86c  m0  lda $1e,x              ; attr
d86e  m0  and #imm              
d871  m0  sta $1e,x             
d873  m0  lda #imm               ; state
d876  m0  sta $38,x             
d878  m0  lda #imm               ; motion word
d87b  m0  sta $5a,x             
d87d  m0  ldx #imm               ; offset into the table at $FF:1C18
d880  m0  ldy $70               
d882  m0  lda $0016,y            ; pos_y
d885  m0  sec                   
d886  m0  sbc #imm              
d889  m0  tay                   
d88a  m0  jsl $b88096            ; obj_sub62_start
d88e  m0  jsl $b9a000            ; script_start
d892  m0  jsl $bee83d            ; be_send_fixed_effect
d896  m0  jml [$04f5]           

; Strike follow-up: only a struck object of the masked class knocks this one back.
d899  m0  lda $003a,y            ; class of the struck object
d89c  m0  and #imm              
d89f  m0  beq $d8d7             

; obj_knockback_exit: X = this object, Y = the struck one (or X itself).
d8a1  m0  lda #imm              
d8a4  m0  sta $2e,x              ; vel_y
d8a6  m0  lda $0012,y           
d8a9  m0  sec                   
d8aa  m0  sbc $12,x             
d8ac  m0  lda #imm              
d8af  m0  bcc $d8b4             
d8b1  m0  lda #imm              
d8b4  m0  sta $2a,x              ; vel_x
d8b6  m0  stz $30,x              ; target_vel_x
d8b8  m0  lda $1e,x             
d8ba  m0  ora #imm              
d8bd  m0  sta $1e,x             
d8bf  m0  stz $3a,x              ; class
d8c1  m0  lda #imm              
d8c4  m0  sta $38,x              ; state
d8c6  m0  phy                   
d8c7  m0  lda #imm               ; script
d8ca  m0  jsl $b9a000            ; script_start
d8ce  m0  ply                   
d8cf  m0  cpx $186b              ; player_carried_ptr
d8d2  m0  bne $d8d7             
d8d4  m0  stz $186b             
d8d7  m0  cpy $70               
d8d9  m0  beq $d8e4             
d8db  m0  lda $003c,y            ; hit_flags of the struck object
d8de  m0  ora #imm              
d8e1  m0  sta $003c,y           
d8e4  m0  jml [$04f5]           

; obj_damp_below_level: carry set at or above the level line; below it the speed is damped.
d8e7  m0  ldx $70               
d8e9  m0  lda $050f              ; level line
d8ec  m0  clc                   
d8ed  m0  adc $0515             
d8f0  m0  clc                   
d8f1  m0  adc #imm              
d8f4  m0  cmp $16,x              ; pos_y
d8f6  m0  bcs $d902             
d8f8  m0  stz $30,x             
d8fa  m0  lda $2a,x             
d8fc  m0  cmp #imm              
d8ff  m0  ror $2a,x              ; the compare's carry into bit 15 of vel_x
d901  m0  clc                   
d902  m0  rts                   

; obj_check_release_or_hit.
d907  m0  lda $003c,y            ; hit_flags
d90a  m0  and #imm              
d90d  m0  beq $d91e             
d90f  m0  tyx                   
d910  m0  stz $3c,x             
d912  m0  and #imm              
d915  m0  beq $d920              ; released: obj_carried_launch
d917  m0  lda $0038,y           
d91a  m0  asl a                 
d91b  m0  tax                   
d91c  m0  sec                   
d91d  m0  rts                   
d91e  m0  clc                   
d91f  m0  rts                   

; obj_carried_launch: state, script and speeds from the parameter block; ends the carry.
d920  m0  ldx $70               
d922  m0  ldy #imm              
d925  m0  jsr $d993             
d928  m0  sta $5a,x              ; motion word
d92a  m0  lda $38,x             
d92c  m0  cmp #imm              
d92f  m0  ldy #imm              
d932  m0  bcs $d937             
d934  m0  ldy #imm              
d937  m0  lda [$42],y           
d939  m0  sta $38,x              ; state
d93b  m0  iny                   
d93c  m0  iny                   
d93d  m0  lda [$42],y            ; script
d93f  m0  jsl $b9a000            ; script_start
d943  m0  lda $26,x              ; attr2
d945  m0  and #imm              
d948  m0  cmp #imm              
d94b  m0  bne $d960             
d94d  m0  eor $26,x             
d94f  m0  sta $26,x             
d951  m0  eor $1e,x             
d953  m0  and #imm              
d956  m0  tay                    ; choice: the exchanged bits are kept in Y
d957  m0  eor $26,x             
d959  m0  sta $26,x             
d95b  m0  tya                   
d95c  m0  eor $1e,x             
d95e  m0  sta $1e,x             
d960  m0  lda #imm              
d963  m0  sta $2e,x              ; vel_y
d965  m0  lda #imm              
d968  m0  bit $58,x              ; bit 14: the lead's flip while carried
d96a  m0  bvc $d970             
d96c  m0  eor #imm              
d96f  m0  inc a                 
d970  m0  sta $2a,x              ; vel_x
d972  m0  sta $30,x              ; target_vel_x
d974  m0  stz $28,x              ; contact and contact_prev
d976  m0  lda $1875              ; saved class
d979  m0  and #imm              
d97c  m0  sta $3a,x             
d97e  m0  lda $1873              ; saved draw_order
d981  m0  sta $0e,x             
d983  m0  cpx $186b              ; player_carried_ptr
d986  m0  bne $d98b             
d988  m0  stz $186b             
d98b  m0  txy                   
d98c  m0  lda $0038,y            ; choice: the state read through Y (X holds the same record)
d98f  m0  asl a                 
d990  m0  tax                   
d991  m0  clc                   
d992  m0  rts                   

; Parameter word: DP $42-$45 := the record's parameter block pointer.
d993  m0  lda $06,x              ; data_ptr
d995  m0  sta $42               
d997  m0  lda $6c               
d999  m0  sta $44               
d99b  m0  lda [$42],y           
d99d  m0  rts                   

; obj_note_ground_y: while nothing is carried.
d99e  m0  lda $186b              ; player_carried_ptr
d9a1  m0  bne $d9b5             
d9a3  m0  ldx $70               
d9a5  m0  lda $28,x              ; contact word
d9a7  m0  and #imm              
d9aa  m0  bne $d9b0             
d9ac  m0  lda $2e,x              ; vel_y
d9ae  m0  bpl $d9b5             
d9b0  m0  lda $16,x             
d9b2  m0  sta $1881             
d9b5  m0  rts                   

; obj_delete_burst: the slot stays taken while the pieces are made.
dadb  m0  jsl $bb85ac            ; obj_placement_transfer_flag
dadf  m0  jsl $bb8597            ; obj_delete_with_block
dae3  m0  ldx $70               
dae5  m0  inc $00,x              ; behaviour
dae7  m0  lda #imm               ; sound command
daea  m0  jsl $b28012            ; snd_queue_effect
daee  m0  jsl $bedaf7            ; obj_spawn_burst
daf2  m0  ldx $70               
daf4  m0  stz $00,x             
daf6  m0  rts                   

; obj_spawn_burst: five objects; no spawn result is looked at.
daf7  m0  ldy #imm              
dafa  m0  jsl $bb8585            ; obj_spawn
dafe  m0  ldy #imm              
db01  m0  jsl $bb85b8            ; obj_spawn_noblock
db05  m0  ldy #imm              
db08  m0  jsl $bb85b8           
db0c  m0  ldy #imm              
db0f  m0  jsl $bb85b8           
db13  m0  ldy #imm              
db16  m0  jsl $bb85b8           
db1a  m0  rtl                   

; obj_strike_overlapping.
db1f  m0  jsl $bce425            ; obj_box_build
db23  m0  lda $0777             
db26  m0  and #imm              
db29  m0  sta $1860             
db2c  m0  lda #imm               ; class mask
db2f  m0  ldy #imm               ; hit bits
db32  m0  jsl $bec1b1            ; obj_hit_overlapping
db36  m0  rts                   

; obj_strike_overlapping_b.
db3b  m0  jsl $bce425            ; obj_box_build
db3f  m0  lda $0777             
db42  m0  and #imm              
db45  m0  sta $1860             
db48  m0  lda #imm               ; class mask
db4b  m0  ldy #imm               ; hit bits
db4e  m0  jsl $bec1b1            ; obj_hit_overlapping
db52  m0  rts                   

; obj_take_hit.
db77  m0  ldx $70               
db79  m0  lda $3c,x              ; hit_flags
db7b  m0  bne $db7f             
db7d  m0  clc                   
db7e  m0  rts                   
db7f  m0  stz $3c,x             
db81  m0  cmp #imm              
db84  m0  beq $db8d             
db86  m0  bit #$0038            
db89  m0  beq $db7d             
db8b  m0  sec                   
db8c  m0  rts                   
db8d  m0  lda $3a,x              ; class
db8f  m0  and #imm              
db92  m0  sta $3a,x             
db94  m0  stz $2a,x              ; vel_x
db96  m0  lda $28,x             
db98  m0  and #imm              
db9b  m0  sta $28,x             
db9d  m0  ldy #imm              
dba0  m0  lda $7e                ; player_mount_kind
dba2  m0  cmp #imm              
dba5  m0  bne $dbaa             
dba7  m0  ldy #imm              
dbaa  m0  lda [$6a],y           
dbac  m0  sta $38,x              ; state
dbae  m0  iny                   
dbaf  m0  iny                   
dbb0  m0  lda [$6a],y            ; script
dbb2  m0  jsl $b9a000            ; script_start
dbb6  m0  sec                   
dbb7  m0  rts                   

; obj_carried_follow_lead: the carried object sits at the lead; ends in the next page.
dbbc  m0  ldy $70               
dbbe  m0  cpy $186b              ; player_carried_ptr
dbc1  m0  bne $dc06             
dbc3  m0  ldx $04f9              ; player_lead_ptr
dbc6  m0  lda $1e,x             
dbc8  m0  sta $0058,y           
dbcb  m0  lda $0e,x             
dbcd  m0  clc                   
dbce  m0  adc $1871             
dbd1  m0  sta $000e,y            ; draw_order
dbd4  m0  lda $16,x             
dbd6  m0  clc                   
dbd7  m0  adc $186f              ; player_carry_offset_y
dbda  m0  sta $0016,y           
dbdd  m0  lda $12,x             
dbdf  m0  bit $1e,x              ; bit 14: the lead's flip
dbe1  m0  bvs $dbe9             
dbe3  m0  clc                   
dbe4  m0  adc $186d              ; player_carry_offset_x
dbe7  m0  bra $dbed             
dbe9  m0  sec                   
dbea  m0  sbc $186d             
dbed  m0  sta $0012,y           
dbf0  m0  lda $0775             
dbf3  m0  bit #$0004            
dbf6  m0  beq $dc06             
dbf8  m0  lda $1e,x             
dbfa  m0  eor $001e,y           
dbfd  m0  and #imm              

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn be:db32
