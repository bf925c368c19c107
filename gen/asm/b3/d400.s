; Bank $B3, page $D400: the rest of the stretch scroll tables, three frame
; handlers, the band offset and tile animation step and the start of the
; drift ramp.
.page b3:d400
.total 374                  ; counted from the runs
.modes m0=348 m1=26
.data b3:d502 b3:d551 scene_stretch_ripple_weights

; scene_build_stretch_scroll_tables, from $D400: the rest of the Y ramp, the
; final row, the window rectangle, the X step and ramp, and the ripple.
; choice: the two signs of the X step are two runs of code; the sine's
; negation is tested through Y; the ripple loop runs once for each half, with
; the half's rows in its stores, and the even one ends through a BRA to the
; common RTS.
.routine scene_build_stretch_scroll_tables_tail b3:d400 b3:d501 127 m0=104 m1=23
.insn b3:d400 b3:d41e b3:d501
d400  m0     sta  $7ea1db,x       
d404  m0     clc                  
d405  m0     adc  $1c             
d407  m0     inx                  
d408  m0     inx                  
d409  m0     inx                  
d40a  m0     inx                  
d40b  m0     cpx  $28             
d40d  m0     bne  $d400           
d40f  m0     lda  #$0036           ; the final row's Y word
d412  m0     sec                  
d413  m0     sbc  $5c             
d415  m0     clc                  
d416  m0     adc  $8a             
d418  m0     ldx  $26             
d41a  m0     sta  $7ea2dc,x       
d41e  m0     jsr  $d257            ; scene_build_window_rect_table
d421  m0     lda  $22              ; the X step: the shear over the height, by its magnitude
d423  m0     bpl  $d444           
d425  m0     eor  #$ffff          
d428  m0     inc  a               
d429  m0     sta  $4204           
d42c  m0     sep  #$20            
d42e  m1     lda  $5c             
d430  m1     sta  $4206           
d433  m1     rep  #$20            
d435  m0     nop                  
d436  m0     nop                  
d437  m0     nop                  
d438  m0     nop                  
d439  m0     nop                  
d43a  m0     nop                  
d43b  m0     lda  $4214           
d43e  m0     eor  #$ffff          
d441  m0     inc  a               
d442  m0     bra  $d459           
d444  m0     sta  $4204           
d447  m0     sep  #$20            
d449  m1     lda  $5c             
d44b  m1     sta  $4206           
d44e  m1     rep  #$20            
d450  m0     nop                  
d451  m0     nop                  
d452  m0     nop                  
d453  m0     nop                  
d454  m0     nop                  
d455  m0     nop                  
d456  m0     lda  $4214           
d459  m0     sta  $1a             
d45b  m0     lda  $87              ; x0: the X origin's low byte as the integer part
d45d  m0     and  #$ff00          
d460  m0     ldx  $26             
d462  m0     sta  $7ea1d9,x       
d466  m0     clc                  
d467  m0     adc  $1a             
d469  m0     inx                  
d46a  m0     inx                  
d46b  m0     inx                  
d46c  m0     inx                  
d46d  m0     cpx  $28             
d46f  m0     bne  $d462           
d471  m0     lda  $24              ; the final row's X word
d473  m0     clc                  
d474  m0     adc  $88             
d476  m0     ldx  $26             
d478  m0     sta  $7ea2da,x       
d47c  m0     sep  #$20             ; the ripple's amplitude
d47e  m1     lda  $15e6           
d481  m1     sta  $211c           
d484  m1     rep  #$20            
d486  m0     lda  $15e6            ; its sine, negated while $15E2 is set
d489  m0     asl  a               
d48a  m0     asl  a               
d48b  m0     asl  a               
d48c  m0     asl  a               
d48d  m0     and  #$01ff          
d490  m0     tax                  
d491  m0     lda  $b9f278,x        ; motion_sine_table
d495  m0     ldy  $15e2           
d498  m0     beq  $d49e           
d49a  m0     eor  #$ffff          
d49d  m0     inc  a               
d49e  m0     sep  #$20            
d4a0  m1     sta  $211b           
d4a3  m1     xba                  
d4a4  m1     sta  $211b           
d4a7  m1     rep  #$20            
d4a9  m0     lda  $2135            ; a := the product * 2
d4ac  m0     asl  a               
d4ad  m0     sep  #$20            
d4af  m1     sta  $211b           
d4b2  m1     xba                  
d4b3  m1     sta  $211b           
d4b6  m1     rep  #$20            
d4b8  m0     ldx  #$0000           ; rows 1 to 20, each by its weight, in this frame's half
d4bb  m0     lda  $26             
d4bd  m0     bne  $d4e1           
d4bf  m0     sep  #$20            
d4c1  m1     lda  $b3d502,x        ; scene_stretch_ripple_weights
d4c5  m1     sta  $211c           
d4c8  m1     rep  #$20            
d4ca  m0     lda  $7ea1de,x       
d4ce  m0     clc                  
d4cf  m0     adc  $2135           
d4d2  m0     sta  $7ea1de,x       
d4d6  m0     inx                  
d4d7  m0     inx                  
d4d8  m0     inx                  
d4d9  m0     inx                  
d4da  m0     cpx  #$0050          
d4dd  m0     bne  $d4bf           
d4df  m0     bra  $d501           
d4e1  m0     sep  #$20            
d4e3  m1     lda  $b3d502,x        ; scene_stretch_ripple_weights
d4e7  m1     sta  $211c           
d4ea  m1     rep  #$20            
d4ec  m0     lda  $7ea3de,x       
d4f0  m0     clc                  
d4f1  m0     adc  $2135           
d4f4  m0     sta  $7ea3de,x       
d4f8  m0     inx                  
d4f9  m0     inx                  
d4fa  m0     inx                  
d4fb  m0     inx                  
d4fc  m0     cpx  #$0050          
d4ff  m0     bne  $d4e1           
d501  m0     rts                  

; scene_frame_fixed_view_no_input, with its held-frame exit stub.
.routine scene_frame_fixed_view_no_input b3:d552 b3:d570 9 m0=9
.insn b3:d552 b3:d56e
d552  m0     lda  $05af            ; scene_frame_fixed_view_no_input: the hold bit, without reading the pads
d555  m0     and  #$0040          
d558  m0     bne  $d56e           
d55a  m0     jsl  $bb85c1          ; obj_dispatch_all
d55e  m0     jsl  $b78000          ; spr_build_frame
d562  m0     jsl  $808012          ; kern_clear_unused_sprites
d566  m0     jsl  $808021          ; kern_fade_step
d56a  m0     jml  $808006          ; kern_end_frame
d56e  m0     jmp  $a694            ; scene_frame_exit

; scene_frame_save_on_fade_out: never held; after the fade step, the save and
; the next frame routine once the fade to black has ended.
.routine scene_frame_save_on_fade_out b3:d571 b3:d5b0 19 m0=19
.insn b3:d571 b3:d5ad
d571  m0     jsl  $808015          ; scene_frame_save_on_fade_out: kern_read_joypads, not tested
d575  m0     jsr  $a8e4            ; scene_build_scroll_raster_tables
d578  m0     jsl  $b7b009          ; cam_update
d57c  m0     jsl  $bb85c1          ; obj_dispatch_all
d580  m0     jsl  $b7800c          ; spr_begin_frame
d584  m0     jsl  $b7800f          ; spr_draw_objects
d588  m0     jsl  $808012          ; kern_clear_unused_sprites
d58c  m0     jsl  $808021          ; kern_fade_step
d590  m0     lda  $04ec            ; brightness and fade step
d593  m0     bne  $d5ad           
d595  m0     lda  #$0000           ; fade step and fade timer
d598  m0     cmp  $04ed           
d59b  m0     bne  $d5ad           
d59d  m0     jsl  $80805d          ; kern_save_ranked_record
d5a1  m0     stz  $ba             
d5a3  m0     lda  #$805a          
d5a6  m0     ldx  #$0080          
d5a9  m0     jml  $808003          ; kern_set_frame_routine
d5ad  m0     jml  $808006          ; kern_end_frame
d5b1  m0     jsl  $808015          ; scene_frame_drift_ramp: kern_read_joypads, Z clear when held

; scene_frame_drift_ramp, with its held-frame exit stub.
.routine scene_frame_drift_ramp b3:d5b1 b3:d5db 12 m0=12
.insn b3:d5b1 b3:d5cb b3:d5ce b3:d5d9
d5b5  m0     bne  $d5d9           
d5b7  m0     jsl  $b7b009          ; cam_update
d5bb  m0     jsl  $bb85c1          ; obj_dispatch_all
d5bf  m0     jsl  $b7800c          ; spr_begin_frame
d5c3  m0     jsl  $b7801e          ; spr_draw_lists
d5c7  m0     jsl  $808012          ; kern_clear_unused_sprites
d5cb  m0     jsr  $d5dc            ; scene_animate_band_and_tiles
d5ce  m0     jsr  $d75b            ; scene_build_drift_ramp
d5d1  m0     jsl  $808021          ; kern_fade_step
d5d5  m0     jml  $808006          ; kern_end_frame
d5d9  m0     jmp  $a694            ; scene_frame_exit

; scene_animate_band_and_tiles: the band offset toward its target (a new
; target when it is there), the tile patch request, and the swing animation
; with its frame upload.
; choice: the random word is kept in Y while the mode is tested, and the
; second range is added as $8C; the step up takes the clear carry that BCS
; leaves; the speed is compared by CMP (its N is that of the difference) and
; stepped in A; the frame's word offset is formed in X, whose Z tells frame 0.
.routine scene_animate_band_and_tiles b3:d5dc b3:d724 127 m0=127
.insn b3:d5dc b3:d724
.data b3:d725 b3:d72a gfx_swing_sources
.data b3:d72b b3:d75a tile_patch_blocks
d5dc  m0     lda  $7ea254          ; scene_animate_band_and_tiles: band_offset by 4 toward its target
d5e0  m0     cmp  $7ea252         
d5e4  m0     beq  $d5f7           
d5e6  m0     bcs  $d5ed           
d5e8  m0     adc  #$0004           ; no stray carry: clear, the BCS was not taken
d5eb  m0     bra  $d5f1           
d5ed  m0     sec                  
d5ee  m0     sbc  #$0004          
d5f1  m0     sta  $7ea254         
d5f5  m0     bra  $d62a           
d5f7  m0     jsl  $808018          ; kern_random: a new target by band_offset_mode
d5fb  m0     tay                  
d5fc  m0     lda  $7ea256         
d600  m0     cmp  #$0001          
d603  m0     bne  $d60f           
d605  m0     tya                  
d606  m0     and  #$0004          
d609  m0     clc                  
d60a  m0     adc  #$0070          
d60d  m0     bra  $d626           
d60f  m0     cmp  #$0002          
d612  m0     bne  $d61e           
d614  m0     tya                  
d615  m0     and  #$0004          
d618  m0     clc                  
d619  m0     adc  #$008c          
d61c  m0     bra  $d626           
d61e  m0     tya                  
d61f  m0     and  #$001c          
d622  m0     clc                  
d623  m0     adc  #$0070          
d626  m0     sta  $7ea252         
d62a  m0     lda  $7ea214          ; tile_patch_request
d62e  m0     beq  $d686           
d630  m0     and  #$0002          
d633  m0     beq  $d63a           
d635  m0     lda  #$d743           ; tile_patch_blocks, second block
d638  m0     bra  $d63d           
d63a  m0     lda  #$d72b           ; tile_patch_blocks, first block
d63d  m0     sta  $1a             
d63f  m0     lda  #$00b3          
d642  m0     sta  $1c             
d644  m0     lda  #$0006          
d647  m0     sta  $1d             
d649  m0     lda  #$749d          
d64c  m0     jsl  $b78012          ; gfx_queue_vram_dma
d650  m0     lda  $1a             
d652  m0     clc                  
d653  m0     adc  #$0006          
d656  m0     sta  $1a             
d658  m0     lda  #$74bd          
d65b  m0     jsl  $b78012         
d65f  m0     lda  $1a             
d661  m0     clc                  
d662  m0     adc  #$0006          
d665  m0     sta  $1a             
d667  m0     lda  #$7080          
d66a  m0     jsl  $b78012         
d66e  m0     lda  $1a             
d670  m0     clc                  
d671  m0     adc  #$0006          
d674  m0     sta  $1a             
d676  m0     lda  #$70a0          
d679  m0     jsl  $b78012         
d67d  m0     bcs  $d686            ; only the last record's carry counts
d67f  m0     lda  #$0000          
d682  m0     sta  $7ea214         
d686  m0     lda  $7ea210          ; gfx_swing_timer
d68a  m0     dec  a               
d68b  m0     bmi  $d693           
d68d  m0     sta  $7ea210         
d691  m0     bra  $d6c2           
d693  m0     jsl  $808018          ; kern_random: a target of the other sign
d697  m0     and  #$003f          
d69a  m0     clc                  
d69b  m0     adc  #$0020          
d69e  m0     sta  $7ea20e         
d6a2  m0     lda  $7ea20c         
d6a6  m0     bmi  $d6b3           
d6a8  m0     lda  $7ea20e         
d6ac  m0     eor  #$ffff          
d6af  m0     sta  $7ea20e         
d6b3  m0     jsl  $808018          ; kern_random: the next timer
d6b7  m0     and  #$007f          
d6ba  m0     clc                  
d6bb  m0     adc  #$0030          
d6be  m0     sta  $7ea210         
d6c2  m0     lda  $7ea20c          ; the speed by 1 toward its target
d6c6  m0     cmp  $7ea20e         
d6ca  m0     beq  $d6d6           
d6cc  m0     bmi  $d6d1           
d6ce  m0     dec  a               
d6cf  m0     bra  $d6d2           
d6d1  m0     inc  a               
d6d2  m0     sta  $7ea20c         
d6d6  m0     lda  $7ea20a          ; the phase, held in 0..$2FF
d6da  m0     clc                  
d6db  m0     adc  $7ea20c         
d6df  m0     bpl  $d6e5           
d6e1  m0     clc                  
d6e2  m0     adc  #$0300          
d6e5  m0     cmp  #$0300          
d6e8  m0     bcc  $d6ee           
d6ea  m0     sec                  
d6eb  m0     sbc  #$0300          
d6ee  m0     sta  $7ea20a         
d6f2  m0     and  #$0300           ; a new frame: its block to VRAM
d6f5  m0     cmp  $7ea212         
d6f9  m0     beq  $d724           
d6fb  m0     sta  $7ea212         
d6ff  m0     tax                  
d700  m0     bne  $d709           
d702  m0     lda  #$0468          
d705  m0     jsl  $b28012          ; snd_queue_effect
d709  m0     txa                  
d70a  m0     xba                  
d70b  m0     asl  a               
d70c  m0     tax                  
d70d  m0     lda  $b3d725,x        ; gfx_swing_sources
d711  m0     sta  $1a             
d713  m0     lda  #$00ec          
d716  m0     sta  $1c             
d718  m0     lda  #$0200          
d71b  m0     sta  $1d             
d71d  m0     lda  #$2000          
d720  m0     jsl  $b78012          ; gfx_queue_vram_dma
d724  m0     rts                  

; scene_build_drift_ramp, up to $D7FF: the phase and speed, area_drift_x, the
; pattern offset by the divider, the slope, and the odd buffer's ramp. The
; even buffer's ramp goes on in the next page.
; choice: the phase's corrections take the carry their tests leave (clear
; after a negative sum of an in-range phase, set after BCC not taken); the
; speed is compared by CMP and stays in A for area_drift_x; the whole pixels
; are read as the byte $15E5; 7d is formed from 2d in DP $1C; each buffer has
; its own run of code, the even one reached by a JMP.
.routine scene_build_drift_ramp b3:d75b b3:d7ff 80 m0=77 m1=3
.inmode m1 b3:d79f b3:d7a4
.insn b3:d75b b3:d7cb b3:d7ce b3:d7ff
d75b  m0     lda  $15e4            ; scene_build_drift_ramp: the phase by last frame's speed, held in 0..$2AFF
d75e  m0     clc                  
d75f  m0     adc  $15e2           
d762  m0     bpl  $d767           
d764  m0     adc  #$2b00           ; no stray carry: a sum with bit 15 set never carried out (the phase is below $2B00)
d767  m0     cmp  #$2b00          
d76a  m0     bcc  $d76f           
d76c  m0     sbc  #$2b00           ; no stray carry: set, the BCC was not taken
d76f  m0     sta  $15e4           
d772  m0     lda  $15e2            ; the speed by $10 toward its target
d775  m0     cmp  $15e8           
d778  m0     beq  $d789           
d77a  m0     bmi  $d782           
d77c  m0     sec                  
d77d  m0     sbc  #$0010          
d780  m0     bra  $d786           
d782  m0     clc                  
d783  m0     adc  #$0010          
d786  m0     sta  $15e2           
d789  m0     eor  #$ffff           ; area_drift_x := -speed
d78c  m0     inc  a               
d78d  m0     sta  $0507            ; conflict: this store of area_drift_x is named at $D78C; the steps before it (the phase and its two corrections, the speed step by $10, the negation by EOR and INC) take one byte more, and none has a shorter form
d790  m0     lda  $15e5            ; the phase's whole pixels plus camera_x, modulo 43
d793  m0     and  #$00ff          
d796  m0     clc                  
d797  m0     adc  $196d           
d79a  m0     sta  $4204           
d79d  m0     sep  #$20            
d79f  m1     lda  #$2b            
d7a1  m1     sta  $4206           
d7a4  m1     rep  #$20            
d7a6  m0     nop                  
d7a7  m0     nop                  
d7a8  m0     nop                  
d7a9  m0     nop                  
d7aa  m0     nop                  
d7ab  m0     nop                  
d7ac  m0     nop                  
d7ad  m0     nop                  
d7ae  m0     lda  $4216            ; the remainder
d7b1  m0     sec                  
d7b2  m0     sbc  #$0016          
d7b5  m0     sta  $1e              ; the pattern offset
d7b7  m0     clc                   ; d := offset + $180 - camera_x
d7b8  m0     adc  #$0180          
d7bb  m0     sec                  
d7bc  m0     sbc  $196d           
d7bf  m0     sta  $1a             
d7c1  m0     asl  a                ; 7d by 4d + 2d + d
d7c2  m0     sta  $1c             
d7c4  m0     asl  a               
d7c5  m0     clc                  
d7c6  m0     adc  $1c             
d7c8  m0     clc                  
d7c9  m0     adc  $1a             
d7cb  m0     jsr  $d80f            ; scene_halve_signed
d7ce  m0     jsr  $d80f           
d7d1  m0     eor  #$ffff           ; the slope S
d7d4  m0     and  #$fffe          
d7d7  m0     sta  $1a             
d7d9  m0     lda  $00              ; the buffer of this frame's parity
d7db  m0     and  #$0001          
d7de  m0     bne  $d7e3           
d7e0  m0     jmp  $d7f9           
d7e3  m0     lda  $1e              ; odd buffer: from B at the top down
d7e5  m0     clc                  
d7e6  m0     adc  #$0080          
d7e9  m0     xba                  
d7ea  m0     ldx  #$0030          
d7ed  m0     sta  $7ea16c,x        ; conflict: this store is named at $D7F0; adding before storing would put it there, but the stated words keep the order store, then add (see the even buffer's store at $B3:D803)
d7f1  m0     clc                  
d7f2  m0     adc  $1a             
d7f4  m0     dex                  
d7f5  m0     dex                  
d7f6  m0     bpl  $d7ed           
d7f8  m0     rts                  
d7f9  m0     lda  $1e              ; even buffer
d7fb  m0     clc                  
d7fc  m0     adc  #$0080          
d7ff  m0     xba                  

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:d56e jmp b3:d575 jsr b3:d5d9 jmp
