; Bank $B4, page $A400: the end of the VRAM block upload, tile fills and tile
; strips, the panel lists, the text block layout, the two-tile-high text
; writer and the HDMA channel list set-up.
.page b4:a400
.total 364
.modes m0=333 m1=31
.insn b4:a541 b4:a56f   ; call sites of shared routines

; mode_upload_vram_block, continued from $B4:A3FF (X = VRAM word address).
.routine mode_upload_vram_block_rest b4:a402 b4:a40f 5 m0=5   ; count derived from the lines
.insn b4:a402 b4:a405 b4:a408 b4:a40b b4:a40f
a402  m0   stx $2116                ; VMADDL/VMADDH
a405  m0   lda #imm                 ; source address
a408  m0   ldx #imm                 ; source bank
a40b  m0   jsl $808054              ; kern_dma0_transfer, Y = byte count
a40f  m0   rts                      

; mode_fill_tile_rect: A = tile word, X = columns, Y = rows.
.routine mode_fill_tile_rect b4:a498 b4:a4b6 20 m0=20   ; count derived from the lines
a498  m0   pha                      
a499  m0   phx                      
a49a  m0   sta [$42]                
a49c  m0   inc $42                  
a49e  m0   inc $42                  
a4a0  m0   dex                      
a4a1  m0   bne $a49a                
a4a3  m0   plx                      
a4a4  m0   stx $1a                  ; columns
a4a6  m0   lda #imm                 ; pitch in words
a4a9  m0   sec                      
a4aa  m0   sbc $1a                  
a4ac  m0   asl a                    
a4ad  m0   clc                      
a4ae  m0   adc $42                  
a4b0  m0   sta $42                  ; start of the next row
a4b2  m0   pla                      
a4b3  m0   dey                      
a4b4  m0   bne $a498                
a4b6  m0   rts                      

; mode_draw_strip_grid: three rows of three strips.
.routine mode_draw_strip_grid b4:a4b7 b4:a4cf 10 m0=10   ; count derived from the lines
a4b7  m0   lda #imm                 
a4ba  m0   sta $1c                  
a4bc  m0   jsr $a4d0                ; mode_draw_strip_row
a4bf  m0   lda #imm                 
a4c2  m0   sta $1c                  
a4c4  m0   jsr $a4d0                
a4c7  m0   lda #imm                 
a4ca  m0   sta $1c                  
a4cc  m0   jsr $a4d0                
a4cf  m0   rts                      

; mode_draw_strip_row: DP $1C = the row's position offset.
.routine mode_draw_strip_row b4:a4d0 b4:a500 22 m0=22   ; count derived from the lines
a4d0  m0   lda #imm                 ; first tile word
a4d3  m0   sta $1a                  
a4d5  m0   lda #imm                 ; strip position
a4d8  m0   clc                      
a4d9  m0   adc $1c                  
a4db  m0   sta $42                  
a4dd  m0   jsr $a501                ; mode_draw_tile_pair_strip
a4e0  m0   lda #imm                 
a4e3  m0   sta $1a                  
a4e5  m0   lda #imm                 
a4e8  m0   clc                      
a4e9  m0   adc $1c                  
a4eb  m0   sta $42                  
a4ed  m0   jsr $a501                
a4f0  m0   lda #imm                 
a4f3  m0   sta $1a                  
a4f5  m0   lda #imm                 
a4f8  m0   clc                      
a4f9  m0   adc $1c                  
a4fb  m0   sta $42                  
a4fd  m0   jsr $a501                
a500  m0   rts                      

; mode_draw_tile_pair_strip: DP $1A = first tile word.
.routine mode_draw_tile_pair_strip b4:a501 b4:a51c 15 m0=15   ; count derived from the lines
a501  m0   ldx #imm                 ; pairs minus one
a504  m0   lda $1a                  
a506  m0   sta [$42]                
a508  m0   inc a                    
a509  m0   ldy #imm                 ; distance of the pair's second tile
a50c  m0   sta [$42],y              
a50e  m0   inc a                    
a50f  m0   sta $1a                  
a511  m0   lda $42                  
a513  m0   clc                      
a514  m0   adc #imm                 ; step to the next pair
a517  m0   sta $42                  
a519  m0   dex                      
a51a  m0   bpl $a504                
a51c  m0   rts                      

; mode_show_random_list_entry: A = list offset, Y = script number.
.routine mode_show_random_list_entry b4:a51d b4:a544 17 m0=17   ; count derived from the lines
.insn b4:a541
a51d  m0   sty $1c6b                ; mode_panel_script
a520  m0   sta $1c69                
a523  m0   jsl $80806f              ; kern_fill_rows
a527  m0   lda $1c73                ; mode_list_table_base
a52a  m0   clc                      
a52b  m0   adc $1c69                
a52e  m0   tax                      
a52f  m0   lda $0000,x              
a532  m0   jsr $a7f8                ; mode_pick_random_other
a535  m0   asl a                    
a536  m0   clc                      
a537  m0   adc $0001,x              
a53a  m0   tax                      
a53b  m0   ldy $1c6b                
a53e  m0   lda #imm                 ; attribute bits
a541  m0   jsr $a063                ; mode_show_panel
a544  m0   rts                      

; mode_show_next_list_entry: carry clear when an element was shown.
.routine mode_show_next_list_entry b4:a545 b4:a582 28 m0=26 m1=2   ; count derived from the lines
.inmode m0 b4:a545 b4:a559
.inmode m1 b4:a55b b4:a55e
.inmode m0 b4:a560 b4:a582
.insn b4:a56f
a545  m0   sty $1c6b                
a548  m0   clc                      
a549  m0   adc $1c73                
a54c  m0   tay                      ; the list entry
a54d  m0   lda $15e2                ; mode_list_position
a550  m0   asl a                    
a551  m0   clc                      
a552  m0   adc $0001,y              
a555  m0   tax                      ; element of the current position
a556  m0   lda $15e2                
a559  m0   sep #$20                 
a55b  m1   cmp $0000,y              ; count byte
a55e  m1   rep #$20                 
a560  m0   beq $a577                
a562  m0   inc $15e2                
a565  m0   jsl $80806f              ; kern_fill_rows, X kept
a569  m0   ldy $1c6b                
a56c  m0   lda #imm                 
a56f  m0   jsr $a063                ; mode_show_panel
a572  m0   lda $15e2                
a575  m0   clc                      
a576  m0   rts                      
a577  m0   lda ($b8)                ; the mode's flag word
a579  m0   ora #imm                 
a57c  m0   sta ($b8)                
a57e  m0   stz $15e2                
a581  m0   sec                      
a582  m0   rts                      

; mode_layout_text_block: X = the text block in bank $7E.
.routine mode_layout_text_block b4:a5f6 b4:a628 28 m0=21 m1=7   ; count derived from the lines
.inmode m0 b4:a5f6 b4:a60a
.inmode m1 b4:a60c b4:a617
.inmode m0 b4:a619 b4:a628
a5f6  m0   stz $1c                  
a5f8  m0   stz $1e                  
a5fa  m0   lda $7e0000,x            
a5fe  m0   and #imm                 ; line count
a601  m0   sta $1d3f                
a604  m0   sta $1a                  
a606  m0   inc a                    
a607  m0   asl a                    
a608  m0   asl a                    
a609  m0   asl a                    
a60a  m0   sep #$20                 
a60c  m1   dec a                    
a60d  m1   dec a                    
a60e  m1   sta $7ea163              
a612  m1   lda #imm                 ; the high byte of A stays
a614  m1   sec                      
a615  m1   sbc $1a                  
a617  m1   rep #$20                 
a619  m0   xba                      
a61a  m0   lsr a                    
a61b  m0   lsr a                    
a61c  m0   clc                      
a61d  m0   adc $42                  
a61f  m0   sta $42                  
a621  m0   tay                      
a622  m0   jsr $a65e                ; mode_text_block_lines
a625  m0   jsr $a629                ; mode_text_block_window
a628  m0   rts                      

; mode_text_block_window: DP $1E = the longest line.
.routine mode_text_block_window b4:a629 b4:a655 23 m0=8 m1=15   ; count derived from the lines
.inmode m0 b4:a629 b4:a637
.inmode m1 b4:a639 b4:a653
a629  m0   lda #imm                 
a62c  m0   sec                      
a62d  m0   sbc $1e                  
a62f  m0   cmp #imm                 
a632  m0   bpl $a637                
a634  m0   lda #imm                 
a637  m0   sep #$20                 
a639  m1   bit #$01                 
a63b  m1   beq $a63e                
a63d  m1   inc a                    
a63e  m1   asl a                    
a63f  m1   asl a                    
a640  m1   dec a                    
a641  m1   dec a                    
a642  m1   dec a                    
a643  m1   dec a                    
a644  m1   sta $7ea19c              
a648  m1   lda #imm                 
a64a  m1   sec                      
a64b  m1   sbc $7ea19c              
a64f  m1   sta $7ea19d              
a653  m1   rep #$20                 
a655  m0   rts                      

; mode_text_block_lines
.routine mode_text_block_lines b4:a65e b4:a6ad 42 m0=42   ; count derived from the lines
a65e  m0   inx                      
a65f  m0   lda $7e0000,x            
a663  m0   and #imm                 
a666  m0   beq $a678                
a668  m0   sec                      
a669  m0   sbc #imm                 ; character base
a66c  m0   ora $20                  
a66e  m0   sta [$42]                
a670  m0   inc $42                  
a672  m0   inc $42                  
a674  m0   inc $1c                  
a676  m0   bra $a65e                
a678  m0   tya                      
a679  m0   clc                      
a67a  m0   adc #imm                 ; distance between line starts
a67d  m0   sta $42                  
a67f  m0   tay                      
a680  m0   lda $1c                  
a682  m0   cmp $1e                  
a684  m0   bcc $a688                
a686  m0   sta $1e                  ; longest line so far
a688  m0   phx                      
a689  m0   lda #imm                 
a68c  m0   sec                      
a68d  m0   sbc $1a                  
a68f  m0   asl a                    
a690  m0   tax                      
a691  m0   lda $b4a6ae,x            ; choice: mode_text_line_slots read by a long indexed load
a695  m0   tax                      
a696  m0   lda #imm                 
a699  m0   sec                      
a69a  m0   sbc $1c                  
a69c  m0   asl a                    
a69d  m0   asl a                    
a69e  m0   eor #imm                 
a6a1  m0   inc a                    
a6a2  m0   sta $7ea17e,x            
a6a6  m0   plx                      
a6a7  m0   stz $1c                  
a6a9  m0   dec $1a                  
a6ab  m0   bne $a65e                
a6ad  m0   rts                      

.data b4:a6ae b4:a6b5 mode_text_line_slots

.routine mode_init_tile_buffer b4:a6b6 b4:a6bf 4 m0=4   ; count derived from the lines
a6b6  m0   jsr $a6c0                ; mode_set_tilemap_ptr
a6b9  m0   ldy #imm                 ; word count
a6bc  m0   jsr $a6ce                ; mode_fill_tile_buffer
a6bf  m0   rts                      

.routine mode_set_tilemap_ptr b4:a6c0 b4:a6cd 7 m0=4 m1=3   ; count derived from the lines
.inmode m1 b4:a6c2 b4:a6c6
a6c0  m0   sep #$20                 
a6c2  m1   lda #imm                 
a6c4  m1   sta $44                  ; bank byte
a6c6  m1   rep #$20                 
a6c8  m0   lda #imm                 
a6cb  m0   sta $42                  
a6cd  m0   rts                      

.routine mode_fill_tile_buffer b4:a6ce b4:a6db 8 m0=8   ; count derived from the lines
a6ce  m0   txa                      
a6cf  m0   ldx #imm                 ; start offset
a6d2  m0   sta $7ef000,x            ; mode_tile_buffer
a6d6  m0   inx                      
a6d7  m0   inx                      
a6d8  m0   dey                      
a6d9  m0   bne $a6d2                
a6db  m0   rts                      

; mode_draw_text: X = the string in the data bank.
.routine mode_draw_text b4:a6dc b4:a7c8 110 m0=110   ; count derived from the lines
a6dc  m0   lda #imm                 
a6df  m0   sta $46                  ; glyph_table_ptr
a6e1  m0   lda #imm                 
a6e4  m0   sta $48                  
a6e6  m0   lda $42                  
a6e8  m0   sta $1c67                ; origin
a6eb  m0   dex                      
a6ec  m0   inx                      
a6ed  m0   lda $0000,x              
a6f0  m0   and #imm                 ; column
a6f3  m0   asl a                    
a6f4  m0   sta $1c69                
a6f7  m0   inx                      
a6f8  m0   lda $0000,x              
a6fb  m0   and #imm                 ; row
a6fe  m0   xba                      
a6ff  m0   lsr a                    
a700  m0   lsr a                    
a701  m0   clc                      
a702  m0   adc $1c69                
a705  m0   clc                      
a706  m0   adc $1c67                
a709  m0   sta $42                  
a70b  m0   inx                      
a70c  m0   lda $0000,x              
a70f  m0   and #imm                 
a712  m0   beq $a73c                
a714  m0   cmp #imm                 ; position code
a717  m0   beq $a6ec                
a719  m0   cmp #imm                 ; escape code
a71c  m0   beq $a742                
a71e  m0   sec                      
a71f  m0   sbc #imm                 ; base
a722  m0   bmi $a736                
a724  m0   tay                      
a725  m0   lda [$46],y              
a727  m0   and #imm                 
a72a  m0   asl a                    
a72b  m0   ora $1c4f                ; mode_text_attr
a72e  m0   sta [$42]                
a730  m0   inc a                    
a731  m0   ldy #imm                 ; lower-half offset
a734  m0   sta [$42],y              
a736  m0   inc $42                  
a738  m0   inc $42                  
a73a  m0   bra $a70b                
a73c  m0   lda $1c67                
a73f  m0   sta $42                  
a741  m0   rts                      
a742  m0   inx                      
a743  m0   lda $0001,x              
a746  m0   and #imm                 
a749  m0   sec                      
a74a  m0   sbc #imm                 
a74d  m0   sta $1c6b                ; mode_panel_script
a750  m0   lda $0000,x              
a753  m0   and #imm                 
a756  m0   cmp #imm                 ; raw selector
a759  m0   beq $a79d                
a75b  m0   stz $1c69                
a75e  m0   inx                      
a75f  m0   lda $0000,x              
a762  m0   dec a                    
a763  m0   tax                      ; tail string - 1
a764  m0   inx                      
a765  m0   lda $0000,x              
a768  m0   bit #$0080               
a76b  m0   beq $a773                
a76d  m0   and #imm                 
a770  m0   inc $1c69                ; last byte
a773  m0   and #imm                 
a776  m0   sec                      
a777  m0   sbc #imm                 
a77a  m0   bmi $a78e                
a77c  m0   tay                      
a77d  m0   lda [$46],y              
a77f  m0   and #imm                 
a782  m0   asl a                    
a783  m0   ora $1c4f                
a786  m0   sta [$42]                
a788  m0   inc a                    
a789  m0   ldy #imm                 
a78c  m0   sta [$42],y              
a78e  m0   inc $42                  
a790  m0   inc $42                  
a792  m0   lda $1c69                
a795  m0   beq $a764                
a797  m0   lda $1c67                
a79a  m0   sta $42                  
a79c  m0   rts                      
a79d  m0   inx                      
a79e  m0   lda $0000,x              
a7a1  m0   and #imm                 
a7a4  m0   beq $a7ae                
a7a6  m0   cmp #imm                 ; raw-mode position code
a7a9  m0   bne $a7b4                
a7ab  m0   jmp $a6ec                
a7ae  m0   lda $1c67                
a7b1  m0   sta $42                  
a7b3  m0   rts                      
a7b4  m0   and #imm                 
a7b7  m0   asl a                    
a7b8  m0   ora $1c4f                
a7bb  m0   sta [$42]                
a7bd  m0   inc a                    
a7be  m0   ldy #imm                 
a7c1  m0   sta [$42],y              
a7c3  m0   inc $42                  
a7c5  m0   inc $42                  
a7c7  m0   bra $a79d                

; mode_setup_hdma_channels: X = the channel list.
.routine mode_setup_hdma_channels b4:a7c9 b4:a7f7 22 m0=18 m1=4   ; count derived from the lines
.inmode m0 b4:a7c9 b4:a7db
.inmode m1 b4:a7dd b4:a7e4
.inmode m0 b4:a7e6 b4:a7f7
a7c9  m0   ldy #imm                 ; first channel's registers
a7cc  m0   lda $0000,x              
a7cf  m0   sta $4300,y              ; DMAPx, BBADx
a7d2  m0   lda $0002,x              
a7d5  m0   sta $4302,y              ; A1TxL/H
a7d8  m0   lda $0004,x              
a7db  m0   sep #$20                 
a7dd  m1   sta $4304,y              ; A1Bx
a7e0  m1   xba                      
a7e1  m1   sta $4307,y              ; DASBx
a7e4  m1   rep #$20                 
a7e6  m0   tya                      
a7e7  m0   clc                      
a7e8  m0   adc #imm                 ; channel step
a7eb  m0   tay                      
a7ec  m0   txa                      
a7ed  m0   clc                      
a7ee  m0   adc #imm                 ; entry stride
a7f1  m0   tax                      
a7f2  m0   lda $0000,x              
a7f5  m0   bne $a7cf                
a7f7  m0   rts                      

; mode_pick_random_other: goes on at $B4:A801.
.insn b4:a7f8 b4:a7fd
a7f8  m0   and #imm                 
a7fb  m0   sta $3e                  ; random mask
a7fd  m0   jsl $808018              ; kern_random

