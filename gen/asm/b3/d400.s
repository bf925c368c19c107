; Bank $B3, page $D400: the rest of the stretch scroll tables, three frame
; handlers, the band offset and tile animation step and the start of the
; drift ramp.
.page b3:d400
.total 167                  ; counted from the runs
.modes m0=144 m1=23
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
; choice: the second word is compared with 0 by LDA #0 / CMP.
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
