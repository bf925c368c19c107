; Bank $B4, page $A000: message panels with their text substitution, the
; object list spawner, player placement, the choice list and the VRAM block
; upload; the other code of the page runs in the interpreter.
.page b4:a000
.total 215
.modes m0=215
.insn b4:a068 b4:a073 b4:a087 b4:a08a b4:a357 b4:a399 b4:a3cb b4:a3d7 b4:a3e7   ; call sites of shared routines

; mode_show_panel and mode_message_put_word: 39 entries together.
.routine mode_show_panel_and_put_word b4:a063 b4:a0c3 39 m0=39
.routine mode_show_panel b4:a063 b4:a0ab 29 m0=29   ; count derived from the lines
.insn b4:a087
a063  m0   sty $1c6b                ; mode_panel_script
a066  m0   sta $20                  ; attribute bits
a068  m0   jsr $a6c0                ; mode_set_tilemap_ptr
a06b  m0   lda #imm                 
a06e  m0   bit $1c35                
a071  m0   bne $a076                
a073  m0   jsr $a812                ; mode_set_fixed_colour
a076  m0   lda $7ea7ba,x            ; mode_text_offsets
a07a  m0   clc                      
a07b  m0   adc #imm                 
a07e  m0   tax                      ; the text block in bank $7E
a07f  m0   clc                      
a080  m0   lda #imm                 
a083  m0   adc $42                  
a085  m0   sta $42                  
a087  m0   jsr $a0e7                ; mode_message_substitute
a08a  m0   jsr $a5f6                ; mode_layout_text_block
a08d  m0   lda #imm                 
a090  m0   tsb $1c35                
a093  m0   lda $1c6b                
a096  m0   beq $a0ab                
a098  m0   lda ($b8)                ; the mode's flag word
a09a  m0   bit #$1000               
a09d  m0   bne $a0ab                
a09f  m0   ldx $1c3d                ; mode_object_ptr
a0a2  m0   stx $70                  ; current_object_ptr
a0a4  m0   lda $1c6b                
a0a7  m0   jsl $b9a000              ; script_start
a0ab  m0   rts                      

; mode_message_put_word: A = the word, X = message index.
.routine mode_message_put_word b4:a0ac b4:a0c3 10 m0=10   ; count derived from the lines
a0ac  m0   sta $1a                  
a0ae  m0   lda $7ea7ba,x            
a0b2  m0   tax                      
a0b3  m0   inx                      
a0b4  m0   lda $7ea9de,x            
a0b8  m0   cmp #imm                 ; placeholder
a0bb  m0   bne $a0b3                
a0bd  m0   lda $1a                  
a0bf  m0   sta $7ea9de,x            
a0c3  m0   rts                      

; mode_message_substitute: X = the text block in bank $7E.
.routine mode_message_substitute b4:a0e7 b4:a149 39 m0=39
a0e7  m0   phx                      
a0e8  m0   lda $7e0000,x            
a0ec  m0   and #imm                 ; count
a0ef  m0   sta $1a                  
a0f1  m0   inx                      
a0f2  m0   lda $7e0000,x            
a0f6  m0   bit #$00ff               
a0f9  m0   bne $a101                ; choice: the count step sits inside the walk, the token tests after it
a0fb  m0   dec $1a                  
a0fd  m0   bne $a0f1                
a0ff  m0   plx                      
a100  m0   rts                      
a101  m0   cmp #imm                 ; number token
a104  m0   beq $a138                
a106  m0   cmp #imm                 ; name token
a109  m0   bne $a0f1                
a10b  m0   ldy #imm                 ; first record
a10e  m0   lda $05af                
a111  m0   bit #$4000               
a114  m0   bne $a121                
a116  m0   ldy #imm                 ; second record
a119  m0   lda $05b5                ; lead_index
a11c  m0   bne $a121                
a11e  m0   ldy #imm                 ; third record
a121  m0   lda $a14a,y              ; mode_name_records
a124  m0   sta $7e0000,x            
a128  m0   lda $a14c,y              
a12b  m0   sta $7e0002,x            
a12f  m0   lda $a14d,y              
a132  m0   sta $7e0003,x            
a136  m0   bra $a0fb                
a138  m0   lda $1c49                ; mode_cursor
a13b  m0   clc                      
a13c  m0   adc #imm                 
a13f  m0   xba                      
a140  m0   ora #imm                 
a143  m0   xba                      
a144  m0   sta $7e0000,x            
a148  m0   bra $a0fb                

.data b4:a14a b4:a158 mode_name_records

; mode_spawn_object_list: X = the list; the first entry is always spawned.
.routine mode_spawn_object_list b4:a159 b4:a195 26 m0=26
a159  m0   ldy $0000,x              ; kind
a15c  m0   phx                      
a15d  m0   lda $0002,x              ; flags (low byte)
a160  m0   and #imm                 
a163  m0   bne $a16b                
a165  m0   jsl $bb8585              ; obj_spawn
a169  m0   bra $a185                
a16b  m0   bit #$0080               
a16e  m0   bne $a176                
a170  m0   jsl $bb8588              ; obj_spawn_multiblock
a174  m0   bra $a185                
a176  m0   cmp #imm                 
a179  m0   bne $a181                
a17b  m0   jsl $bb85b8              ; obj_spawn_noblock
a17f  m0   bra $a185                
a181  m0   jsl $bb85b5              ; obj_spawn_noblock_reset
a185  m0   plx                      
a186  m0   inx                      
a187  m0   inx                      
a188  m0   inx                      
a189  m0   ldy $0000,x              
a18c  m0   bne $a15c                
a18e  m0   ldx $76                  ; slot_ptr
a190  m0   stx $1c3d                ; mode_object_ptr
a193  m0   stx $70                  ; current_object_ptr
a195  m0   rts                      

; mode_place_players: X = the placement block.
.routine mode_place_players b4:a2cf b4:a345 42 m0=42   ; count derived from the lines
a2cf  m0   ldy $04f9                ; player_lead_ptr
a2d2  m0   lda $0000,x              
a2d5  m0   sta $0012,y              ; pos_x
a2d8  m0   lda $0002,x              
a2db  m0   sta $0016,y              ; pos_y
a2de  m0   lda $0008,x              
a2e1  m0   sta $005e,y              ; motion_anchor_y
a2e4  m0   lda #imm                 
a2e7  m0   sta $002a,y              ; vel_x
a2ea  m0   sta $0030,y              ; target_vel_x
a2ed  m0   lda #imm                 
a2f0  m0   sta $0038,y              ; state
a2f3  m0   lda $05e3                ; mode_index
a2f6  m0   cmp #imm                 
a2f9  m0   bne $a321                
a2fb  m0   lda #imm                 
a2fe  m0   tsb $05fb                ; event_flags
a301  m0   bne $a321                
a303  m0   ldx $04fd                ; player_partner_ptr
a306  m0   lda #imm                 
a309  m0   sta $16,x                
a30b  m0   lda #imm                 
a30e  m0   jsl $bcf982              ; mode_player_set_state_shift_x
a312  m0   stz $38,x                
a314  m0   lda #imm                 
a317  m0   tsb $05af                ; state_flags
a31a  m0   lda #imm                 
a31d  m0   sta $005e,y              
a320  m0   rts                      
a321  m0   ldy $04fd                
a324  m0   lda $0004,x              
a327  m0   sta $0012,y              
a32a  m0   lda $0006,x              
a32d  m0   sta $0016,y              
a330  m0   lda $000a,x              
a333  m0   sta $005e,y              
a336  m0   lda #imm                 
a339  m0   sta $002a,y              
a33c  m0   sta $0030,y              
a33f  m0   lda #imm                 
a342  m0   sta $0038,y              
a345  m0   rts                      

; mode_build_choice_list
.routine mode_build_choice_list b4:a347 b4:a3da 56 m0=56   ; count derived from the lines
.insn b4:a3d7
a347  m0   lda #imm                 
a34a  m0   sta $7ea1a0              
a34e  m0   lda #imm                 
a351  m0   tsb $1c35                
a354  m0   ldx #imm                 ; fill tile word
a357  m0   jsr $a6b6                ; mode_init_tile_buffer
a35a  m0   stz $1c4b                ; mode_cursor_max
a35d  m0   stz $1c49                ; mode_cursor
a360  m0   stz $1c65                
a363  m0   dec $1c65                ; no slide
a366  m0   lda #imm                 
a369  m0   sta $1a                  
a36b  m0   lda #imm                 
a36e  m0   sta $1c                  
a370  m0   stz $1e                  
a372  m0   lda #imm                 
a375  m0   sta $1c6d                ; first entry's bit mask
a378  m0   ldx $06d6                ; option_setting
a37b  m0   lda $b4874b,x            ; mode_text_base_table
a37f  m0   and #imm                 
a382  m0   tax                      
a383  m0   lda #imm                 
a386  m0   sta $1c4f                ; mode_text_attr
a389  m0   lda $b4f46b,x            ; mode_panel_records +2
a38d  m0   sta $1a                  
a38f  m0   lda $b4f469,x            ; +0
a393  m0   sta $1e                  
a395  m0   phx                      
a396  m0   ldx #imm                 ; string
a399  m0   jsr $a6dc                ; mode_draw_text
a39c  m0   plx                      
a39d  m0   lda $1c6d                
a3a0  m0   bit #$4000               
a3a3  m0   bne $a3c5                
a3a5  m0   bit $0611                
a3a8  m0   beq $a3c5                
a3aa  m0   asl $1c6d                
a3ad  m0   inc $1c49                
a3b0  m0   inc $1c4b                
a3b3  m0   sec                      
a3b4  m0   lda $7ea1a0              
a3b8  m0   sbc #imm                 
a3bb  m0   sta $7ea1a0              
a3bf  m0   inx                      
a3c0  m0   inx                      
a3c1  m0   inx                      
a3c2  m0   inx                      
a3c3  m0   bra $a389                
a3c5  m0   lda #imm                 
a3c8  m0   sta $1c4f                
a3cb  m0   jsr $a4b7                ; mode_draw_strip_grid
a3ce  m0   lda #imm                 
a3d1  m0   sta $1c6d                
a3d4  m0   ldx #imm                 
a3d7  m0   jsr $a3db                ; mode_fill_rect_and_upload
a3da  m0   rts                      

; mode_fill_rect_and_upload: X = tile word; runs on into the upload.
.routine mode_fill_rect_and_upload b4:a3db b4:a3fe 12 m0=12   ; count derived from the lines
a3db  m0   lda #imm                 
a3de  m0   ldy #imm                 ; rows
a3e1  m0   sta $42                  
a3e3  m0   txa                      
a3e4  m0   ldx #imm                 ; columns
a3e7  m0   jsr $a498                ; mode_fill_tile_rect
a3ea  m0   lda #imm                 
a3ed  m0   sta $7ea19c              
a3f1  m0   lda #imm                 
a3f4  m0   sta $7ea196              
a3f8  m0   sta $7ea199              
a3fc  m0   ldy #imm                 ; byte count

; mode_upload_vram_block: Y = byte count; goes on at $B4:A402.
.insn b4:a3ff
a3ff  m0   ldx #imm                 ; VRAM word address

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:a30e jsl
