; Bank $B4, page $A800: the end of the random pick, the fixed colour, the
; fixed VRAM transfer, the HDMA table builder, the tile buffer channel set-up,
; the menu set-up and the first part of the choice set-up.
.page b4:a800
.total 231
.modes m0=193 m1=38
.insn b4:a8c9 b4:a91b b4:a921 b4:a947 b4:a94a b4:a991 b4:a994 b4:a9a5 b4:a9d1 b4:ab64   ; call sites of shared routines

; mode_pick_random_other, continued from $B4:A7FD (A = the random word).
.routine mode_pick_random_other_rest b4:a801 b4:a80b 5 m0=5
a801  m0   and $3e                  
a803  m0   cmp $0521                ; mode_last_random_pick
a806  m0   beq $a7fd                ; the same as last time: draw again
a808  m0   sta $0521                
a80b  m0   rts                      

; mode_flag_set_fixed_colour runs on into mode_set_fixed_colour.
.routine mode_flag_set_fixed_colour b4:a80c b4:a811 2 m0=2   ; count derived from the lines
a80c  m0   lda #imm                 
a80f  m0   tsb $1c35                
.routine mode_set_fixed_colour b4:a812 b4:a829 9 m0=6 m1=3   ; count derived from the lines
.inmode m1 b4:a814 b4:a819
a812  m0   sep #$20                 
a814  m1   lda #imm                 
a816  m1   sta $2132                ; COLDATA
a819  m1   rep #$20                 
a81b  m0   lda $7ea160              
a81f  m0   and #imm                 
a822  m0   ora #imm                 
a825  m0   sta $7ea160              
a829  m0   rts                      

; mode_vram_dma_at_x: X = VRAM word address.
.routine mode_vram_dma_at_x b4:a82a b4:a858 19 m0=11 m1=8   ; count derived from the lines
.inmode m0 b4:a82a b4:a842
.inmode m1 b4:a844 b4:a849
.inmode m1 b4:a84d b4:a856
a82a  m0   stx $2116                ; VMADDL/VMADDH
a82d  m0   lda #imm                 
a830  m0   sta $4302                ; A1T0L/H
a833  m0   sta $4308                ; A2A0L/H
a836  m0   lda #imm                 
a839  m0   sta $4305                ; DAS0L/H
a83c  m0   lda #imm                 
a83f  m0   sta $4300                ; DMAP0, BBAD0
a842  m0   sep #$20                 
a844  m1   lda #imm                 
a846  m1   sta $4304                ; A1B0
a849  m1   rep #$20                 
a84b  m0   sep #$20                 
a84d  m1   lda $04e4                ; dma_enable_mirror, low byte
a850  m1   and #imm                 
a852  m1   lsr a                    
a853  m1   sta $420b                ; MDMAEN
a856  m1   rep #$20                 
a858  m0   rts                      

.routine mode_build_hdma_table b4:a883 b4:a88b 4 m0=4   ; count derived from the lines
a883  m0   stz $1a                  
a885  m0   ldx #imm                 ; the piece list
a888  m0   jsr $a89e                ; mode_copy_hdma_pieces
a88b  m0   rts                      

; mode_copy_hdma_pieces: X = piece list, DP $1A = write offset.
.routine mode_copy_hdma_pieces b4:a89e b4:a8c5 21 m0=2 m1=19   ; count derived from the lines
.inmode m1 b4:a8a0 b4:a8c3
a89e  m0   sep #$20                 
a8a0  m1   ldy $0000,x              ; piece address
a8a3  m1   lda $0002,x              ; byte count
a8a6  m1   sta $1c                  
a8a8  m1   phx                      
a8a9  m1   ldx $1a                  
a8ab  m1   lda $0000,y              
a8ae  m1   sta $7ea15a,x            ; hdma_table_buffer
a8b2  m1   inx                      
a8b3  m1   iny                      
a8b4  m1   dec $1c                  
a8b6  m1   bne $a8ab                
a8b8  m1   stx $1a                  
a8ba  m1   plx                      
a8bb  m1   inx                      
a8bc  m1   inx                      
a8bd  m1   inx                      
a8be  m1   ldy $0000,x              
a8c1  m1   bne $a8a3                
a8c3  m1   rep #$20                 
a8c5  m0   rts                      

; mode_setup_tile_buffer_dma0
.routine mode_setup_tile_buffer_dma0 b4:a8c6 b4:a8f0 16 m0=13 m1=3   ; count derived from the lines
.inmode m1 b4:a8e3 b4:a8e8
.insn b4:a8c9
a8c6  m0   ldx #imm                 ; fill word
a8c9  m0   jsr $a6b6                ; mode_init_tile_buffer
a8cc  m0   lda #imm                 
a8cf  m0   sta $4302                
a8d2  m0   sta $4308                
a8d5  m0   lda #imm                 
a8d8  m0   sta $4305                
a8db  m0   lda #imm                 
a8de  m0   sta $4300                
a8e1  m0   sep #$20                 
a8e3  m1   lda #imm                 
a8e5  m1   sta $4304                
a8e8  m1   rep #$20                 
a8ea  m0   lda #imm                 
a8ed  m0   sta $04e4                ; dma_enable_mirror
a8f0  m0   rts                      

; mode_setup_menu
.routine mode_setup_menu b4:a8f1 b4:a9f0 89 m0=84 m1=5   ; count derived from the lines
.inmode m0 b4:a8f1 b4:a9c3
.inmode m1 b4:a9c5 b4:a9cf
.inmode m0 b4:a9d1 b4:a9f0
.insn b4:a91b b4:a921 b4:a947 b4:a94a b4:a991 b4:a994 b4:a9a5 b4:a9d1
a8f1  m0   lda #imm                 
a8f4  m0   trb $05fb                ; event_flags
a8f7  m0   lda $05af                ; state_flags
a8fa  m0   and #imm                 
a8fd  m0   sta $044a                ; sound_mute
a900  m0   bmi $a909                
a902  m0   lda #imm                 
a905  m0   jsl $b28009              ; snd_load_set
a909  m0   lda #imm                 
a90c  m0   sta $b8                  ; mode_flags_ptr
a90e  m0   lda #imm                 
a911  m0   sta $1c73                ; mode_list_table_base
a914  m0   jsl $bcf888              ; mode_spawn_players
a918  m0   ldx #imm                 
a91b  m0   jsr $a159                ; mode_spawn_object_list
a91e  m0   ldx #imm                 
a921  m0   jsr $a2cf                ; mode_place_players
a924  m0   lda #imm                 
a927  m0   sta $06e8                ; sprite_block_owner, blocks 8 and 7
a92a  m0   sta $06e6                
a92d  m0   ldy #imm                 
a930  m0   jsl $bb85b8              ; obj_spawn_noblock
a934  m0   ldx $76                  ; slot_ptr, without a carry test
a936  m0   stx $18e7                ; icon_anchor_ptr
a939  m0   lda #imm                 
a93c  m0   sta $5e,x                ; object_record.motion_anchor_y
a93e  m0   stz $06e8                
a941  m0   stz $06e6                
a944  m0   ldx #imm                 
a947  m0   jsr $a7c9                ; mode_setup_hdma_channels
a94a  m0   jsr $a883                ; mode_build_hdma_table
a94d  m0   lda #imm                 
a950  m0   ldy #imm                 
a953  m0   ldx #imm                 
a956  m0   jsl $bb8570              ; gfx_load_palette_alt
a95a  m0   lda #imm                 
a95d  m0   sta $1c3b                ; mode_step_index
a960  m0   lda #imm                 
a963  m0   sta $7ea18c              
a967  m0   lda #imm                 
a96a  m0   sta $7ea18f              
a96e  m0   lda $05fb                
a971  m0   bit #$0004               
a974  m0   bne $a98b                
a976  m0   lda $0605                ; icon_queue flag word
a979  m0   bit #$2003               
a97c  m0   bne $a98b                
a97e  m0   lda $0611                
a981  m0   bit #$8000               
a984  m0   beq $a98b                
a986  m0   bit #$0438               
a989  m0   beq $a991                
a98b  m0   lda #imm                 
a98e  m0   tsb $1c35                
a991  m0   jsr $a347                ; mode_build_choice_list
a994  m0   jsr $a8c6                ; mode_setup_tile_buffer_dma0
a997  m0   lda #imm                 
a99a  m0   ldx #imm                 ; columns
a99d  m0   sta $42                  
a99f  m0   lda #imm                 ; tile word
a9a2  m0   ldy #imm                 ; rows
a9a5  m0   jsr $a498                ; mode_fill_tile_rect
a9a8  m0   ldx #imm                 
a9ab  m0   stx $2116                
a9ae  m0   lda #imm                 
a9b1  m0   sta $4302                
a9b4  m0   sta $4308                
a9b7  m0   lda #imm                 
a9ba  m0   sta $4305                
a9bd  m0   lda #imm                 
a9c0  m0   sta $4300                
a9c3  m0   sep #$20                 
a9c5  m1   lda #imm                 
a9c7  m1   sta $4304                
a9ca  m1   lda #imm                 
a9cc  m1   sta $420b                ; MDMAEN
a9cf  m1   rep #$20                 
a9d1  m0   jsr $a812                ; mode_set_fixed_colour
a9d4  m0   lda #imm                 
a9d7  m0   sta $7ea171              
a9db  m0   lda #imm                 
a9de  m0   jsl $bb85e2              ; gfx_load_frame_set
a9e2  m0   phk                      
a9e3  m0   plb                      
a9e4  m0   lda #imm                 
a9e7  m0   bit $0611                
a9ea  m0   beq $a9f0                
a9ec  m0   jsl $bcf972              ; mode_players_set_state_shift_x
a9f0  m0   rts                      

; mode_setup_choice, first part; it goes on at $B4:AC03.
.insn b4:ab46 b4:ab64 b4:abff
ab46  m0   lda $c2                  ; play_frame_count, low word
ab48  m0   sta $7ea8da              
ab4c  m0   lda $c4                  ; high word
ab4e  m0   sta $7ea8dc              
ab52  m0   lda #imm                 
ab55  m0   sta $b8                  
ab57  m0   lda #imm                 
ab5a  m0   sta $1c73                
ab5d  m0   jsl $bcf888              ; mode_spawn_players
ab61  m0   ldx #imm                 
ab64  m0   jsr $a159                ; mode_spawn_object_list
ab67  m0   ldx #imm                 ; default choice value
ab6a  m0   lda $05fd                
ab6d  m0   bit #$8000               
ab70  m0   beq $abd2                
ab72  m0   jsl $80807e              ; kern_palette_ids_fill
ab76  m0   lda #imm                 
ab79  m0   jsl $bb859a              ; obj_palette_acquire
ab7d  m0   jsl $808081              ; kern_palette_ids_clear
ab81  m0   lda $05cd                
ab84  m0   cmp #imm                 
ab87  m0   bcc $abb8                
ab89  m0   lda #imm                 
ab8c  m0   trb $05b1                ; state_flags_2
ab8f  m0   ldx #imm                 
ab92  m0   lda #imm                 
ab95  m0   tsb $05b1                
ab98  m0   bne $aba0                
ab9a  m0   lda #imm                 
ab9d  m0   tsb $05b1                
aba0  m0   lda #imm                 
aba3  m0   tsb $1c35                
aba6  m0   lda #imm                 
aba9  m0   tsb $05fd                
abac  m0   ldy #imm                 
abaf  m0   jsl $bb85b8              ; obj_spawn_noblock
abb3  m0   ldx #imm                 ; this path's choice value
abb6  m0   bra $abd2                
abb8  m0   ldy #imm                 
abbb  m0   jsl $bb85b8              
abbf  m0   ldx #imm                 
abc2  m0   lda $0656                
abc5  m0   bit #$0002               
abc8  m0   bne $abd2                
abca  m0   lda #imm                 ; limit
abcd  m0   jsl $b58006              ; util_random_below
abd1  m0   tax                      
abd2  m0   stx $3e                  ; the choice value
abd4  m0   lda $05af                
abd7  m0   and #imm                 
abda  m0   sta $044a                ; sound_mute
abdd  m0   bmi $abf1                
abdf  m0   lda #imm                 
abe2  m0   bit $05b1                
abe5  m0   bne $abf1                
abe7  m0   lda $3e                  
abe9  m0   xba                      
abea  m0   ora #imm                 
abed  m0   jsl $b2800c              ; snd_load_set_and_play
abf1  m0   lda $05fd                
abf4  m0   bit #$8000               
abf7  m0   beq $ac11                ; on to the placement in the next page
abf9  m0   lda $3e                  
abfb  m0   clc                      
abfc  m0   adc #imm                 
abff  m0   jsl $b9a000              ; script_start

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:a914 jsl b4:a9ec jsl b4:ab5d jsl
