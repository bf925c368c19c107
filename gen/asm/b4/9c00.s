; Bank $B4, page $9C00: the end of the shared step advance, the two-way choice
; input and confirm test, the scroll sequence mode program and the palette
; drift; the code between $9CD3 and $9ECF runs in the interpreter.
.page b4:9c00
.total 157                       ; the sum of the runs below
.modes m0=151 m1=6
.insn b4:9c79 b4:9c9b   ; call sites of shared routines

; mode_step_advance, continued: A holds the timer value loaded at $B4:9BFF.
.insn b4:9c02 b4:9c05
9c02  m0   sta $1c39                ; mode_step_timer
9c05  m0   rts                      

; mode_choice_input
.routine mode_choice_input b4:9c06 b4:9ca8 59 m0=59   ; count derived from the lines
.insn b4:9c79
9c06  m0   lda #imm                 
9c09  m0   bit $1c35                
9c0c  m0   bne $9c49                
9c0e  m0   lda $1c3b                ; mode_step_index
9c11  m0   cmp #imm                 
9c14  m0   bpl $9c6c                
9c16  m0   ldx $1c4f                ; mode_choice_obj_a
9c19  m0   ldy $1c45                ; mode_choice_obj_b
9c1c  m0   lda $04da                ; active_pad_pressed
9c1f  m0   bit #$0200               
9c22  m0   beq $9c4a                
9c24  m0   stz $1c49                ; first choice
9c27  m0   lda #imm                 
9c2a  m0   sta $60,x                ; object_record.motion_range_x
9c2c  m0   lda #imm                 
9c2f  m0   sta $0060,y              
9c32  m0   lda #imm                 
9c35  m0   tsb $1c35                ; side bit
9c38  m0   bne $9c6c                ; already shown
9c3a  m0   lda #imm                 
9c3d  m0   bit $05b1                ; state_flags_2: silent first choice
9c40  m0   bne $9c49                
9c42  m0   lda #imm                 
9c45  m0   jsl $b28012              ; snd_queue_effect
9c49  m0   rts                      
9c4a  m0   bit #$0100               
9c4d  m0   beq $9c6c                
9c4f  m0   lda #imm                 
9c52  m0   sta $0060,y              
9c55  m0   lda #imm                 
9c58  m0   sta $1c49                ; mode_cursor
9c5b  m0   sta $60,x                
9c5d  m0   lda #imm                 
9c60  m0   trb $1c35                
9c63  m0   beq $9c6c                
9c65  m0   lda #imm                 
9c68  m0   jsl $b28012              
9c6c  m0   lda $04da                
9c6f  m0   bit #$0200               
9c72  m0   beq $9c49                
9c74  m0   lda $1c4f                
9c77  m0   bne $9c49                
9c79  m0   jsr $9bf3                ; mode_step_advance
9c7c  m0   lda #imm                 
9c7f  m0   trb $05b1                
9c82  m0   stz $1c3b                
9c85  m0   lda #imm                 ; list offset
9c88  m0   ldx $0547                ; mode_actor_script
9c8b  m0   cpx #imm                 
9c8e  m0   beq $9c9e                
9c90  m0   cpx #imm                 
9c93  m0   bcc $9c98                
9c95  m0   lda #imm                 
9c98  m0   ldy #imm                 
9c9b  m0   jsr $a51d                ; mode_show_random_list_entry
9c9e  m0   lda #imm                 
9ca1  m0   sta $1c39                
9ca4  m0   jsl $bcf8ac              ; mode_players_set_state_flip_vel_y
9ca8  m0   rts                      

; mode_test_choice_confirm: carry set when confirmed.
.routine mode_test_choice_confirm b4:9ca9 b4:9cd2 19 m0=19   ; count derived from the lines
9ca9  m0   lda $04da                
9cac  m0   bit #$9000               
9caf  m0   beq $9cd1                
9cb1  m0   lda $1c3b                
9cb4  m0   cmp #imm                 
9cb7  m0   bne $9cc1                
9cb9  m0   lda $0547                
9cbc  m0   cmp #imm                 
9cbf  m0   beq $9cc9                
9cc1  m0   lda $7ea171              
9cc5  m0   inc a                    
9cc6  m0   inc a                    
9cc7  m0   bmi $9cd1                ; the ramp has not ended
9cc9  m0   lda #imm                 
9ccc  m0   sta $1c39                
9ccf  m0   sec                      
9cd0  m0   rts                      
9cd1  m0   clc                      
9cd2  m0   rts                      

; mode_scroll_sequence_frame
.routine mode_scroll_sequence_frame b4:9ed0 b4:9f4a 42 m0=36 m1=6   ; count derived from the lines
.inmode m0 b4:9ed0 b4:9ee3
.inmode m1 b4:9ee5 b4:9ef2
.inmode m0 b4:9ef4 b4:9f47
9ed0  m0   phk                      
9ed1  m0   plb                      
9ed2  m0   lda $04e4                ; dma_enable_mirror
9ed5  m0   sta $420b                ; MDMAEN, then HDMAEN
9ed8  m0   jsl $b38006              ; vram_queue_flush
9edc  m0   jsl $80801e              ; kern_cgram_queue_step
9ee0  m0   jsr $c6f7                ; mode_scroll_y_table_step
9ee3  m0   sep #$20                 
9ee5  m1   sta $2110                ; BG2VOFS low byte
9ee8  m1   xba                      
9ee9  m1   sta $2110                ; BG2VOFS high byte
9eec  m1   lda $04ec                ; brightness_mirror
9eef  m1   sta $2100                ; INIDISP
9ef2  m1   rep #$20                 
9ef4  m0   stz $1560                
9ef7  m0   stz $155e                
9efa  m0   jsl $808015              ; kern_read_joypads; its result is not tested
9efe  m0   lda $04da                
9f01  m0   bit #$0600               
9f04  m0   beq $9f0c                
9f06  m0   lda #imm                 
9f09  m0   tsb $1c35                
9f0c  m0   jsl $bb85c1              ; obj_dispatch_all
9f10  m0   jsl $b7800c              ; spr_begin_frame
9f14  m0   ldx $18df                ; overlay_object_ptr
9f17  m0   beq $9f1d                
9f19  m0   jsl $bb8606              ; spr_draw_bb_overlay_alt
9f1d  m0   jsl $b7800f              ; spr_draw_objects
9f21  m0   jsl $808012              ; kern_clear_unused_sprites
9f25  m0   jsl $808021              ; kern_fade_step
9f29  m0   lda $04ec                
9f2c  m0   bne $9f47                
9f2e  m0   cmp $04ed                ; A = 0 against fade_step and fade_timer
9f31  m0   bne $9f47                
9f33  m0   stz $1c35                
9f36  m0   lda #imm                 ; next NMI continuation
9f39  m0   sta $4a                  ; nmi_continuation
9f3b  m0   sta $4c                  ; nmi_continuation_idle
9f3d  m0   lda #imm                 
9f40  m0   ldx #imm                 
9f43  m0   jml $808003              ; kern_set_frame_routine
9f47  m0   jml $808006              ; kern_end_frame

; mode_load_drift_palette
.routine mode_load_drift_palette b4:9f4b b4:9f62 9 m0=9   ; count derived from the lines
9f4b  m0   lda $7ea75c              ; palette_drift_level
9f4f  m0   and #imm                 
9f52  m0   asl a                    
9f53  m0   tax                      
9f54  m0   lda $b4fcc4,x            ; palette_drift_table
9f58  m0   ldy #imm                 ; first CGRAM colour
9f5b  m0   ldx #imm                 ; groups of four colours
9f5e  m0   jsl $bb856d              ; gfx_load_palette
9f62  m0   rts                      

; mode_drift_palette_level
.routine mode_drift_palette_level b4:9f63 b4:9fa9 26 m0=26   ; count derived from the lines
9f63  m0   lda $7ea75a              ; palette_drift_countdown
9f67  m0   dec a                    
9f68  m0   sta $7ea75a              
9f6c  m0   bne $9f8f                
9f6e  m0   jsl $808018              ; kern_random, its result dropped
9f72  m0   lda $7ea75e              ; palette_drift_target
9f76  m0   eor #imm                 
9f79  m0   and #imm                 
9f7c  m0   sta $7ea75e              
9f80  m0   jsl $808018              ; kern_random
9f84  m0   and #imm                 
9f87  m0   clc                      
9f88  m0   adc #imm                 
9f8b  m0   sta $7ea75a              
9f8f  m0   lda $00                  ; frame_tick
9f91  m0   bit #$0001               
9f94  m0   bne $9fa9                
9f96  m0   lda $7ea75c              ; palette_drift_level
9f9a  m0   cmp $7ea75e              
9f9e  m0   beq $9fa9                
9fa0  m0   bcc $9fa4                
9fa2  m0   dec a                    
9fa3  m0   dec a                    
9fa4  m0   inc a                    
9fa5  m0   sta $7ea75c              
9fa9  m0   rts                      

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:9ca4 jsl b4:9ee0 jsr
