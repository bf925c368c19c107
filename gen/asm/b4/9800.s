; Bank $B4, page $9800: the two-way choice mode program, its step handlers and
; the first part of the shared step advance; $9800-$992F runs in the interpreter.
.page b4:9800
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 255
.modes m0=252 m1=3
.insn b4:9949 b4:994c b4:9962 b4:99b9 b4:99bc b4:9a2d b4:9a4c b4:9a6c b4:9a82 b4:9ab5 b4:9ae8 b4:9b79 b4:9b8d b4:9ba9 b4:9bd1 b4:9be6 b4:9bef   ; call sites of shared routines

; mode_choice_frame: vertical-blank part, then the frame logic.
.routine mode_choice_frame b4:9930 b4:9a14 80 m0=77 m1=3   ; count derived from the lines
.inmode m0 b4:9930 b4:9952
.inmode m1 b4:9954 b4:995a
.inmode m0 b4:995c b4:9a11
.insn b4:994c b4:9962 b4:99b9 b4:99bc
9930  m0   phk                      
9931  m0   plb                      
9932  m0   lda $04e4                ; dma_enable_mirror
9935  m0   and #imm                 
9938  m0   ora #imm                 
993b  m0   sta $420b                ; MDMAEN, then HDMAEN
993e  m0   jsl $b38006              ; vram_queue_flush
9942  m0   jsl $80801e              ; kern_cgram_queue_step
9946  m0   ldx #imm                 ; VRAM word address
9949  m0   jsr $a82a                ; mode_vram_dma_at_x
994c  m0   jsr $9f4b                ; mode_load_drift_palette
994f  m0   jsr $b00b                ; mode_hdma_table_ramp_step
9952  m0   sep #$20                 
9954  m1   lda $04ec                ; brightness_mirror
9957  m1   sta $2100                ; INIDISP
995a  m1   rep #$20                 
995c  m0   stz $1560                ; vram_queue_bytes
995f  m0   stz $155e                ; vram_queue_tail
9962  m0   jsr $9f63                ; mode_drift_palette_level
9965  m0   jsl $808015              ; kern_read_joypads
9969  m0   phk                      
996a  m0   plb                      
996b  m0   ldx #imm                 ; normal DMA enable word
996e  m0   lda #imm                 
9971  m0   trb $1c35                ; ramp request
9974  m0   beq $9980                
9976  m0   lda #imm                 ; ramp start value
9979  m0   sta $7ea171              
997d  m0   ldx #imm                 ; DMA enable word of the ramp's first frame
9980  m0   stx $04e4                
9983  m0   lda $1c39                ; mode_step_timer
9986  m0   beq $999a                
9988  m0   dec $1c39                
998b  m0   bne $999a                
998d  m0   inc $1c39                ; back to 1
9990  m0   lda $1c3b                ; mode_step_index
9993  m0   bmi $999a                
9995  m0   asl a                    
9996  m0   tax                      
9997  m0   jsr ($9a15,x)            ; mode_choice_step_table
999a  m0   lda #imm                 ; pace input phase
999d  m0   bit $1c35                
99a0  m0   beq $99b1                
99a2  m0   lda $04da                ; active_pad_pressed
99a5  m0   bit #$8200               
99a8  m0   beq $99c1                
99aa  m0   jsl $bcf84d              ; mode_players_set_pace
99ae  m0   jmp $99c1                ; choice: the join with the end test by JMP
99b1  m0   lda $05b1                ; state_flags_2
99b4  m0   bit #$0020               
99b7  m0   bne $99bc                
99b9  m0   jsr $9c06                ; mode_choice_input
99bc  m0   jsr $9ca9                ; mode_test_choice_confirm
99bf  m0   bcs $99f9                
99c1  m0   lda #imm                 ; end request
99c4  m0   bit $1c35                
99c7  m0   beq $99f9                
99c9  m0   lda $04ec                ; brightness_mirror and fade_step
99cc  m0   bne $99f9                
99ce  m0   bit $05af                ; A = 0: bit 15 of state_flags alone decides
99d1  m0   bpl $99dd                
99d3  m0   lda #imm                 
99d6  m0   ldx #imm                 
99d9  m0   jml $808003              ; kern_set_frame_routine
99dd  m0   lda #imm                 
99e0  m0   bit $05b1                
99e3  m0   bne $99ef                
99e5  m0   lda #imm                 
99e8  m0   ldx #imm                 
99eb  m0   jml $808003              
99ef  m0   lda #imm                 
99f2  m0   ldx #imm                 
99f5  m0   jml $808003              
99f9  m0   jsl $bb85c1              ; obj_dispatch_all
99fd  m0   jsl $b7800c              ; spr_begin_frame
9a01  m0   jsl $b6804b              ; spr_emit_object_list
9a05  m0   jsl $b7800f              ; spr_draw_objects
9a09  m0   jsl $808012              ; kern_clear_unused_sprites
9a0d  m0   jsl $808021              ; kern_fade_step
9a11  m0   jml $808006              ; kern_end_frame

.data b4:9a15 b4:9a1e mode_choice_step_table

; mode_step_run_list
.routine mode_step_run_list b4:9a1f b4:9a40 13 m0=13   ; count derived from the lines
9a1f  m0   lda $05fd                
9a22  m0   bit #$8000               ; choice: bit 15 tested by BIT #$8000
9a25  m0   bne $9a3a                
9a27  m0   lda #imm                 
9a2a  m0   ldy #imm                 
9a2d  m0   jsr $a545                ; mode_show_next_list_entry
9a30  m0   bcs $9a3a                
9a32  m0   lda #imm                 
9a35  m0   sta $1c39                ; wait
9a38  m0   bra $9a40                ; choice: the wait returns through the shared RTS
9a3a  m0   dec $1c3b                ; the step after the next one
9a3d  m0   dec $1c3b                
9a40  m0   rts                      

; mode_step_pick_message; Y is handed on as the handler received it.
.routine mode_step_pick_message b4:9a41 b4:9af1 66 m0=66   ; count derived from the lines
9a41  m0   lda #imm                 ; list phase
9a44  m0   bit $05fd                
9a47  m0   beq $9a54                
9a49  m0   lda #imm                 
9a4c  m0   jsr $a545                
9a4f  m0   bcc $9a8e                
9a51  m0   jmp $9af2                ; mode_step_store_progress
9a54  m0   lda $0656                
9a57  m0   bit #$0002               
9a5a  m0   beq $9a95                
9a5c  m0   lda #imm                 
9a5f  m0   bit $0621                
9a62  m0   bne $9a95                
9a64  m0   lda $05cd                
9a67  m0   beq $9a79                
9a69  m0   lda #imm                 
9a6c  m0   jsr $a545                
9a6f  m0   bcc $9a8e                
9a71  m0   lda #imm                 
9a74  m0   tsb $0621                
9a77  m0   bra $9a8b                
9a79  m0   ldx #imm                 
9a7c  m0   lda #imm                 
9a7f  m0   ldy #imm                 
9a82  m0   jsr $a063                ; mode_show_panel
9a85  m0   lda #imm                 
9a88  m0   tsb $0621                
9a8b  m0   dec $1c3b                
9a8e  m0   lda #imm                 ; one delay for every waiting path
9a91  m0   sta $1c39                
9a94  m0   rts                      
9a95  m0   lda $0547                ; mode_actor_script
9a98  m0   cmp #imm                 
9a9b  m0   beq $9ac8                
9a9d  m0   lda $05cd                
9aa0  m0   bne $9aba                
9aa2  m0   lda $0547                
9aa5  m0   cmp #imm                 
9aa8  m0   bne $9aaf                
9aaa  m0   lda #imm                 
9aad  m0   bra $9ab2                
9aaf  m0   lda #imm                 
9ab2  m0   ldy #imm                 
9ab5  m0   jsr $a51d                ; mode_show_random_list_entry
9ab8  m0   bra $9a8b                
9aba  m0   lda #imm                 
9abd  m0   tsb $05fd                
9ac0  m0   bne $9aa2                
9ac2  m0   ldx #imm                 
9ac5  m0   jmp $9ae2                ; choice: the join with the actor message by JMP
9ac8  m0   lda #imm                 
9acb  m0   bit $05b1                
9ace  m0   beq $9ada                
9ad0  m0   lda #imm                 
9ad3  m0   sta $1c39                
9ad6  m0   dec $1c3b                
9ad9  m0   rts                      
9ada  m0   ldx #imm                 
9add  m0   bit $05af                ; bit 14 of state_flags into V
9ae0  m0   bvs $9aed                
9ae2  m0   lda #imm                 
9ae5  m0   ldy #imm                 
9ae8  m0   jsr $a063                ; mode_show_panel
9aeb  m0   bra $9a8b                
9aed  m0   ldx #imm                 
9af0  m0   bra $9ae2                



; mode_step_store_progress: the end of the list phase.
.routine mode_step_store_progress b4:9af2 b4:9b2c 20 m0=20   ; count derived from the lines
9af2  m0   stz $05e5                ; mode_handler_select
9af5  m0   lda #imm                 
9af8  m0   sta $05e7                
9afb  m0   stz $05ed                
9afe  m0   lda #imm                 
9b01  m0   trb $05fb                ; event_flags
9b04  m0   lda #imm                 
9b07  m0   trb $0611                ; flags_0611
9b0a  m0   lda #imm                 
9b0d  m0   trb $05fd                
9b10  m0   jsl $80802a              ; kern_store_progress
9b14  m0   lda #imm                 
9b17  m0   tsb $05fd                
9b1a  m0   lda #imm                 
9b1d  m0   tsb $05b1                ; state_flags_2
9b20  m0   lda #imm                 
9b23  m0   sta $1c39                ; timer and index from one value
9b26  m0   sta $1c3b                
9b29  m0   stz $1c49                ; mode_cursor
9b2c  m0   rts                      

; mode_step_spawn_choice: entered at $B4:9B3A; its early exit comes first.
.routine mode_step_spawn_choice b4:9b2d b4:9b96 38 m0=38   ; count derived from the lines
.insn b4:9b3a
9b2d  m0   lda #imm                 
9b30  m0   sta $1c49                
9b33  m0   sta $1c39                
9b36  m0   dec $1c3b                
9b39  m0   rts                      
9b3a  m0   lda #imm                 ; entry
9b3d  m0   trb $05fb                
9b40  m0   bne $9b2d                
9b42  m0   jsl $80806f              ; kern_fill_rows
9b46  m0   ldy #imm                 ; object kind
9b49  m0   jsl $bb8585              ; obj_spawn
9b4d  m0   ldx $76                  ; slot_ptr, taken without a carry test
9b4f  m0   stx $1c4f                ; mode_choice_obj_a
9b52  m0   ldy #imm                 
9b55  m0   jsl $bb8585              
9b59  m0   ldx $76                  
9b5b  m0   stx $1c45                ; mode_choice_obj_b
9b5e  m0   lda $1c49                
9b61  m0   bne $9b71                
9b63  m0   ldy $1c4f                
9b66  m0   lda #imm                 
9b69  m0   sta $0060,y              ; object_record.motion_range_x
9b6c  m0   lda #imm                 
9b6f  m0   sta $60,x                
9b71  m0   lda $0547                
9b74  m0   cmp #imm                 
9b77  m0   bne $9b84                
9b79  m0   jsr $a80c                ; mode_flag_set_fixed_colour
9b7c  m0   lda #imm                 
9b7f  m0   trb $1c35                
9b82  m0   bra $9b90                
9b84  m0   ldx #imm                 
9b87  m0   lda #imm                 
9b8a  m0   ldy #imm                 
9b8d  m0   jsr $a063                ; mode_show_panel
9b90  m0   stz $1c39                ; halted until the choice is confirmed
9b93  m0   dec $1c3b                
9b96  m0   rts                      

; mode_step_take_choice
.routine mode_step_take_choice b4:9b97 b4:9bf2 33 m0=33   ; count derived from the lines
.insn b4:9ba9 b4:9be6
9b97  m0   lda #imm                 
9b9a  m0   ldx $1c4f                
9b9d  m0   sta $6c,x                ; object_record.work_6c
9b9f  m0   ldx $1c45                
9ba2  m0   sta $6c,x                
9ba4  m0   lda $1c49                
9ba7  m0   bne $9bdf                
9ba9  m0   jsr $9bf3                ; mode_step_advance
9bac  m0   lda #imm                 
9baf  m0   trb $05b1                
9bb2  m0   bne $9bd4                
9bb4  m0   lda #imm                 
9bb7  m0   jsl $b28012              ; snd_queue_effect
9bbb  m0   lda #imm                 ; first list offset
9bbe  m0   ldx $0547                
9bc1  m0   cpx #imm                 
9bc4  m0   beq $9bd4                
9bc6  m0   cpx #imm                 
9bc9  m0   bcc $9bce                
9bcb  m0   lda #imm                 ; second list offset
9bce  m0   ldy #imm                 
9bd1  m0   jsr $a51d                ; mode_show_random_list_entry
9bd4  m0   lda #imm                 
9bd7  m0   sta $1c39                
9bda  m0   jsl $bcf8ac              ; mode_players_set_state_flip_vel_y
9bde  m0   rts                      
9bdf  m0   lda #imm                 
9be2  m0   jsl $b28012              
9be6  m0   jsr $9bf3                ; mode_step_advance
9be9  m0   lda #imm                 
9bec  m0   tsb $05b1                
9bef  m0   jsr $a80c                ; mode_flag_set_fixed_colour
9bf2  m0   rts                      

; mode_step_advance: its store and return are at $B4:9C02 in the next page.
.insn b4:9bf3 b4:9bff
.operand b4:9c00
9bf3  m0   lda #imm                 
9bf6  m0   tsb $1c35                
9bf9  m0   dec $1c3b                
9bfc  m0   stz $1c49                
9bff  m0   lda #imm                 ; operand bytes in the next page

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
; $9A1F: the run-list step's LDA $05FD, named by kind where the dispatch at
; $9997, run one entry past its table, reads that instruction's first two
; bytes as its target ($FDAD)
.insn b4:994f jsr b4:9997 jsr b4:99aa jsl b4:9a1f lda b4:9b10 jsl b4:9bda jsl
