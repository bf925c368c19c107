; Bank $B4, page $AC00: the rest of the choice set-up, the player reset from
; the anchors and the player-pair set-up.
.page b4:ac00
.total 157
.modes m0=145 m1=12
.insn b4:ac14 b4:ac17 b4:ac2f b4:ac32 b4:acd6 b4:acdc b4:acdf b4:ad01 b4:ad30 b4:aff1 b4:affe   ; call sites of shared routines

; mode_setup_choice, continued after its script_start call at $B4:ABFF.
.routine mode_setup_choice_rest b4:ac03 b4:ad33 107 m0=95 m1=12   ; count derived from the lines
.inmode m0 b4:ac03 b4:ac9d
.inmode m1 b4:ac9f b4:acb5
.inmode m0 b4:acb7 b4:ad33
.insn b4:ac03 b4:ac05 b4:ac07 b4:ac0a b4:ac0d b4:ac11 b4:ac14 b4:ac17 b4:ac1a b4:ac1d b4:ac21 b4:ac24 b4:ac28 b4:ac2c b4:ac2f b4:ac32
.insn b4:ac35 b4:ac38 b4:ac3c b4:ac3f b4:ac43 b4:ac46 b4:ac4a b4:ac4d b4:ac51 b4:ac54 b4:ac58 b4:ac5b b4:ac5f b4:ac62 b4:ac66 b4:ac6a
.insn b4:ac6d b4:ac71 b4:ac74 b4:ac78 b4:ac7b b4:ac7f b4:ac82 b4:ac85 b4:ac89 b4:ac8c b4:ac8e b4:ac8f b4:ac92 b4:ac93 b4:ac96 b4:ac97
.insn b4:ac98 b4:ac9b b4:ac9d
.insn b4:ac9f b4:aca2 b4:aca4 b4:aca8 b4:aca9 b4:acaa b4:acac b4:acae b4:acaf b4:acb0 b4:acb3 b4:acb5
.insn b4:acb7 b4:acba b4:acbd b4:acc0 b4:acc4 b4:acc7 b4:acca b4:accd b4:acd0 b4:acd2 b4:acd3 b4:acd6 b4:acd9 b4:acdc b4:acdf b4:ace2
.insn b4:ace5 b4:ace9 b4:acec b4:acef b4:acf2 b4:acf4 b4:acf8 b4:acfb b4:acfd b4:ad00 b4:ad01 b4:ad04 b4:ad07 b4:ad0a b4:ad0e b4:ad11
.insn b4:ad14 b4:ad17 b4:ad1a b4:ad1d b4:ad20 b4:ad23 b4:ad25 b4:ad28 b4:ad2a b4:ad2d b4:ad30 b4:ad33
ac03  m0   lda $3e                  ; the choice value
ac05  m0   beq $ac11                
ac07  m0   ldx $1c3d                ; mode_object_ptr, the actor
ac0a  m0   lda #imm                 ; palette id
ac0d  m0   jsl $bb85a0              ; obj_palette_change
ac11  m0   ldx #imm                 ; placement block
ac14  m0   jsr $a2cf                ; mode_place_players
ac17  m0   jsr $810b                ; mode_cgram_queue_step_x4
ac1a  m0   lda #imm                 
ac1d  m0   sta $7ea75a              ; palette_drift_countdown
ac21  m0   lda #imm                 
ac24  m0   sta $7ea75c              ; palette_drift_level
ac28  m0   sta $7ea75e              ; palette_drift_target
ac2c  m0   ldx #imm                 ; HDMA channel list
ac2f  m0   jsr $a7c9                ; mode_setup_hdma_channels
ac32  m0   jsr $a883                ; mode_build_hdma_table
ac35  m0   lda #imm                 
ac38  m0   sta $7ea18a              
ac3c  m0   lda #imm                 
ac3f  m0   sta $7ea18c              
ac43  m0   lda #imm                 
ac46  m0   sta $7ea18e              
ac4a  m0   lda #imm                 
ac4d  m0   sta $7ea190              
ac51  m0   lda #imm                 ; w1
ac54  m0   sta $7ea55a              
ac58  m0   lda #imm                 ; w2
ac5b  m0   sta $7ea55b              
ac5f  m0   lda #imm                 ; w3
ac62  m0   sta $7ea55d              
ac66  m0   sta $7ea560              
ac6a  m0   lda #imm                 ; w4
ac6d  m0   sta $7ea55e              
ac71  m0   lda #imm                 ; w5
ac74  m0   sta $7ea561              
ac78  m0   lda #imm                 ; w6
ac7b  m0   sta $7ea57a              
ac7f  m0   ldx #imm                 ; first offset
ac82  m0   lda #imm                 ; first value
ac85  m0   sta $7ea57c,x            
ac89  m0   cpx #imm                 ; limit
ac8c  m0   bcc $ac92                
ac8e  m0   sec                      
ac8f  m0   sbc #imm                 
ac92  m0   clc                      
ac93  m0   adc #imm                 
ac96  m0   inx                      
ac97  m0   inx                      
ac98  m0   cpx #imm                 ; end offset
ac9b  m0   bne $ac85                
ac9d  m0   sep #$20                 
ac9f  m1   ldx #imm                 
aca2  m1   lda #imm                 
aca4  m1   sta $7ea57c,x            
aca8  m1   dec a                    
aca9  m1   dec a                    
acaa  m1   bpl $acae                
acac  m1   lda #imm                 
acae  m1   inx                      
acaf  m1   inx                      
acb0  m1   cpx #imm                 
acb3  m1   bne $aca4                
acb5  m1   rep #$20                 
acb7  m0   lda #imm                 ; palette number
acba  m0   ldy #imm                 
acbd  m0   ldx #imm                 
acc0  m0   jsl $bb8570              ; gfx_load_palette_alt
acc4  m0   stz $1c41                
acc7  m0   ldx #imm                 
acca  m0   lda $05fd                
accd  m0   bit #$8000               
acd0  m0   beq $acd3                
acd2  m0   dex                      
acd3  m0   stx $1c3b                ; mode_step_index
acd6  m0   jsr $a8c6                ; mode_setup_tile_buffer_dma0
acd9  m0   ldx #imm                 ; tile word
acdc  m0   jsr $a3db                ; mode_fill_rect_and_upload
acdf  m0   jsr $a812                ; mode_set_fixed_colour
ace2  m0   lda #imm                 
ace5  m0   sta $7ea171              
ace9  m0   sta $1c49                ; mode_cursor
acec  m0   lda #imm                 
acef  m0   bit $05b1                ; state_flags_2
acf2  m0   bne $ad01                
acf4  m0   jsl $bcf99e              ; mode_partner_set_vel_y
acf8  m0   ldx $1c3d                
acfb  m0   lda $40,x                ; object_record.script
acfd  m0   sta $0547                ; mode_actor_script
ad00  m0   rts                      
ad01  m0   jsr $ad34                ; mode_players_reset_from_anchor
ad04  m0   stz $1c49                
ad07  m0   lda $0547                
ad0a  m0   jsl $b9a000              ; script_start
ad0e  m0   lda #imm                 
ad11  m0   sta $1c3b                
ad14  m0   lda #imm                 
ad17  m0   sta $1c39                
ad1a  m0   lda #imm                 ; list offset
ad1d  m0   ldx $0547                
ad20  m0   cpx #imm                 
ad23  m0   beq $ad33                
ad25  m0   cpx #imm                 
ad28  m0   bcc $ad2d                
ad2a  m0   lda #imm                 ; the other list
ad2d  m0   ldy #imm                 
ad30  m0   jsr $a51d                ; mode_show_random_list_entry
ad33  m0   rts                      

; mode_players_reset_from_anchor runs on into mode_player_reset_from_anchor.
.routine mode_players_reset_from_anchor b4:ad34 b4:ad44 7 m0=7
.routine mode_player_reset_from_anchor b4:ad45 b4:ad4f 6 m0=6
.insn b4:ad34 b4:ad37 b4:ad3a b4:ad3d b4:ad3f b4:ad40 b4:ad43 b4:ad45 b4:ad47 b4:ad49 b4:ad4b b4:ad4d b4:ad4f
ad34  m0   ldx $04f9                ; player_lead_ptr
ad37  m0   jsr $ad45                
ad3a  m0   ldx $04fd                ; player_partner_ptr
ad3d  m0   lda $16,x                ; pos_y pixel word
ad3f  m0   sec                      
ad40  m0   sbc #imm                 
ad43  m0   sta $16,x                
ad45  m0   lda $5e,x                ; motion_anchor_y
ad47  m0   sta $12,x                ; pos_x pixel word
ad49  m0   stz $38,x                ; state
ad4b  m0   stz $5a,x                ; motion type and phase
ad4d  m0   stz $30,x                ; target_vel_x
ad4f  m0   rts                      

; mode_setup_player_pair: goes on at $B4:B001.
.insn b4:af94 b4:af97 b4:af9a b4:af9d b4:af9f b4:afa2 b4:afa6 b4:afa9 b4:afab b4:afae b4:afb2 b4:afb5 b4:afb9 b4:afbc b4:afc0 b4:afc3
.insn b4:afc6 b4:afc8 b4:afcb b4:afce b4:afd0 b4:afd3 b4:afd6 b4:afd9 b4:afda b4:afdd b4:afe0 b4:afe2 b4:afe5 b4:afe7 b4:afea b4:afee
.insn b4:aff1 b4:aff4 b4:aff8 b4:affb b4:affe
af94  m0   lda $05af                ; state_flags
af97  m0   and #imm                 
af9a  m0   sta $044a                ; sound_mute
af9d  m0   bmi $afa6                
af9f  m0   lda #imm                 
afa2  m0   jsl $b28009              ; snd_load_set
afa6  m0   lda #imm                 
afa9  m0   sta $80                  ; vram_queue_budget
afab  m0   ldy #imm                 
afae  m0   jsl $bb8585              ; obj_spawn
afb2  m0   ldy #imm                 
afb5  m0   jsl $bb8585              
afb9  m0   lda $05b5                ; lead_index
afbc  m0   jsl $b8805a              ; player_set_lead
afc0  m0   lda $05af                
afc3  m0   bit #$4000               
afc6  m0   bne $afd0                
afc8  m0   ldx $04fd                
afcb  m0   lda #imm                 
afce  m0   sta $26,x                ; object_record.attr2
afd0  m0   lda $1c60                
afd3  m0   and #imm                 
afd6  m0   sta $1c5f                ; mode_sub_index
afd9  m0   tax                      
afda  m0   lda $0632,x              ; entry_flags
afdd  m0   bit #$0002               
afe0  m0   beq $afe7                
afe2  m0   dec $0742                ; palette_slot_ids, slot 3
afe5  m0   bra $afee                
afe7  m0   ldy #imm                 
afea  m0   jsl $bb8585              
afee  m0   ldx #imm                 
aff1  m0   jsr $a159                ; mode_spawn_object_list
aff4  m0   jsl $80807b              ; kern_cgram_colour_adjust
aff8  m0   lda #imm                 
affb  m0   sta $04e4                ; dma_enable_mirror
affe  m0   jsr $810b                ; mode_cgram_queue_step_x4

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:acf4 jsl
