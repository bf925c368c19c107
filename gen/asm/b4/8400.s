; Bank $B4, mode programs page 2: the rest of the panel-opening step, the menu
; step routines and their helpers, the tile animation and the panel builder.
.page b4:8400
.total 316
.modes m0=313 m1=3
.insn b4:841a b4:8468 b4:8470 b4:84ae b4:84bf b4:84c4 b4:84f4 b4:851a b4:851f b4:8538 b4:856c b4:8593 b4:85c2 b4:85c5 b4:85fb b4:8607 b4:862e b4:864d b4:865d b4:86a2 b4:872e b4:8731 b4:8737 b4:873a   ; call sites of shared routines

; mode_step_open_panel, after its first instruction at $B4:83FD (A = flags_0611).
.routine mode_step_open_panel_rest b4:8400 b4:8459 33 m0=33
.insn b4:841a
8400  m0   and #imm                 
8403  m0   bne $842e                
8405  m0   lda $05fb                ; event_flags
8408  m0   and #imm                 
840b  m0   beq $842e                
840d  m0   jsl $80806f              ; kern_fill_rows
8411  m0   ldx #imm                 ; message index
8414  m0   lda #imm                 ; attribute bits
8417  m0   ldy #imm                 ; script number or 0
841a  m0   jsr $a063                ; mode_show_panel
841d  m0   jsl $bcf8ac              ; mode_players_set_state_flip_vel_y
8421  m0   lda #imm                 
8424  m0   sta $1c39                ; mode_step_timer
8427  m0   stz $1c3b                ; mode_step_index
842a  m0   stz $1c49                ; mode_cursor
842d  m0   rts                      
842e  m0   bit $0611                ; choice: bit 15 read by BIT of the word, then the word loaded for the mask test
8431  m0   bpl $8456                
8433  m0   lda $0611                
8436  m0   bit #$03f8               
8439  m0   bne $8456                
843b  m0   lda $0605                ; icon_queue flag word
843e  m0   bit #$2003               
8441  m0   bne $8456                
8443  m0   bit #$0040               
8446  m0   bne $8456                
8448  m0   lda $0693                ; flags_0693
844b  m0   bit #$0002               
844e  m0   bne $8456                
8450  m0   lda #imm                 
8453  m0   trb $1c35                
8456  m0   dec $1c3b                
8459  m0   rts                      

; mode_step_list_with_partner_cue
.routine mode_step_list_with_partner_cue b4:845a b4:8496 23 m0=23
.insn b4:8468 b4:8470
845a  m0   lda $0611                
845d  m0   bit #$8000               ; choice: bit 15 tested by BIT #$8000
8460  m0   bne $8479                
8462  m0   lda #imm                 ; list entry offset
8465  m0   ldy #imm                 ; script number
8468  m0   jsr $a545                ; mode_show_next_list_entry
846b  m0   bcc $847d                
846d  m0   stz $1c39                ; the list has ended
8470  m0   jsr $a80c                ; mode_flag_set_fixed_colour
8473  m0   lda #imm                 
8476  m0   trb $1c35                
8479  m0   dec $1c3b                
847c  m0   rts                      
847d  m0   lda #imm                 
8480  m0   sta $1c39                
8483  m0   lda $15e2                ; mode_list_position
8486  m0   cmp #imm                 
8489  m0   bne $8496                
848b  m0   ldx $04fd                ; player_partner_ptr
848e  m0   lda #imm                 
8491  m0   sta $0038,x              ; choice: the state through absolute,X; object_record.state
8494  m0   stz $26,x                ; object_record.attr2
8496  m0   rts                      

; mode_step_check_progress: nothing while a slide runs; then the progress tests.
.routine mode_step_check_progress b4:8497 b4:85d4 119 m0=119
.insn b4:84ae b4:84bf b4:84c4 b4:84f4 b4:851a b4:851f b4:8538 b4:856c b4:8593 b4:85c2 b4:85c5 b4:85c8
8497  m0   lda $1c65                ; mode_slide_count
849a  m0   bpl $84d0                ; a slide runs: back at once
849c  m0   lda $0611                ; flags_0611, kept in A through the count test
849f  m0   bit #$0200               
84a2  m0   beq $84d1                
84a4  m0   lda #imm                 ; target count
84a7  m0   sec                      
84a8  m0   sbc $0005cf              ; choice: the count read by a long load
84ac  m0   beq $84b4                
84ae  m0   jsr $85d5                ; mode_show_two_digit_count
84b1  m0   jmp $85c8                
84b4  m0   ldx $1c3d                ; mode_object_ptr
84b7  m0   inc $38,x                ; choice: record fields as direct page,X; object_record.state + 1
84b9  m0   lda #imm                 
84bc  m0   ldy #imm                 
84bf  m0   jsr $a545                ; mode_show_next_list_entry
84c2  m0   bcc $84ca                
84c4  m0   jsr $860b                ; mode_add_entry_clear_count
84c7  m0   jmp $85c5                
84ca  m0   lda #imm                 ; wait
84cd  m0   sta $1c39                
84d0  m0   rts                      
84d1  m0   ldx $05cf                ; choice: the count compared through X, so A keeps flags_0611
84d4  m0   cpx #imm                 
84d7  m0   bne $84e1                
84d9  m0   lda #imm                 
84dc  m0   tsb $0611                
84df  m0   bra $84b4                
84e1  m0   bit #$0040               
84e4  m0   bne $8500                
84e6  m0   lda $0693                
84e9  m0   bit #$0002               
84ec  m0   beq $8500                
84ee  m0   lda #imm                 
84f1  m0   ldy #imm                 
84f4  m0   jsr $a545                
84f7  m0   bcs $8544                ; choice: the list's end joins the bit 1 list's flag set and fixed-colour end
84f9  m0   lda #imm                 ; wait
84fc  m0   sta $1c39                
84ff  m0   rts                      
8500  m0   lda $0605                ; icon_queue flag word
8503  m0   bit #$2000               
8506  m0   beq $8525                
8508  m0   ldx $1c3d                
850b  m0   inc $0038,x              ; choice: object_record.state + 1 through absolute,X
850e  m0   lda #imm                 
8511  m0   sta $0066,x              ; choice: object_record.motion_speed_y through absolute,X
8514  m0   lda #imm                 
8517  m0   ldy #imm                 
851a  m0   jsr $a545                
851d  m0   bcc $853d                ; conflict: the pinned call sites leave no room for this list's own delay store; it waits through the bit 1 list's
851f  m0   jsr $8632                ; mode_add_entry_clear_icon
8522  m0   jmp $85c8                
8525  m0   bit #$0002               
8528  m0   beq $854d                
852a  m0   lda $0611                
852d  m0   and #imm                 
8530  m0   bne $855a                
8532  m0   lda #imm                 
8535  m0   ldy #imm                 
8538  m0   jsr $a545                
853b  m0   bcs $8544                
853d  m0   lda #imm                 ; wait
8540  m0   sta $1c39                
8543  m0   rts                      
8544  m0   lda #imm                 
8547  m0   tsb $0611                
854a  m0   jmp $85c5                
854d  m0   bit #$0001               
8550  m0   bne $8571                
8552  m0   lda $0611                
8555  m0   and #imm                 
8558  m0   bne $8571                
855a  m0   ldy #imm                 
855d  m0   lda $0611                
8560  m0   bit #$1000               
8563  m0   bne $8568                
8565  m0   ldy #imm                 
8568  m0   tya                      
8569  m0   ldy #imm                 
856c  m0   jsr $a51d                ; mode_show_random_list_entry
856f  m0   bra $85c8                
8571  m0   lda #imm                 
8574  m0   trb $05fb                ; event_flags
8577  m0   bne $85a7                
8579  m0   lda #imm                 
857c  m0   tsb $0611                
857f  m0   ldx $1c3d                
8582  m0   lda $38,x                
8584  m0   bne $858d                
8586  m0   inc $38,x                
8588  m0   lda #imm                 
858b  m0   sta $66,x                
858d  m0   lda #imm                 
8590  m0   ldy #imm                 
8593  m0   jsr $a545                
8596  m0   bcs $859f                
8598  m0   lda #imm                 ; wait
859b  m0   sta $1c39                
859e  m0   rts                      
859f  m0   lda #imm                 
85a2  m0   tsb $05fb                ; the list has ended: event bits, then the delay
85a5  m0   bra $8598                ; conflict: the pinned call sites leave no room for this path's own timer store; it shares the wait's
85a7  m0   inc $1c49                ; mode_cursor
85aa  m0   inc $1c4b                ; mode_cursor_max
85ad  m0   lda #imm                 
85b0  m0   tsb $0611                
85b3  m0   lda #imm                 
85b6  m0   trb $0611                
85b9  m0   lda #imm                 
85bc  m0   sta $1c43                ; mode_upload_size
85bf  m0   ldx #imm                 ; panel record offset
85c2  m0   jsr $86eb                ; mode_start_panel_slide
85c5  m0   jsr $a80c                ; mode_flag_set_fixed_colour
85c8  m0   stz $1c39                
85cb  m0   dec $1c3b                
85ce  m0   lda #imm                 
85d1  m0   trb $1c35                
85d4  m0   rts                      

; mode_show_two_digit_count: A = the number; quotient and remainder as two
; characters over the message's placeholder.
.routine mode_show_two_digit_count b4:85d5 b4:860a 22 m0=22
85d5  m0   sta $4204                ; WRDIVL/WRDIVH
85d8  m0   lda #imm                 ; divisor
85db  m0   sta $4206                ; WRDIVB starts the division; HTIMEL gets the high byte
85de  m0   ldy #imm                 ; waiting for the divider
85e1  m0   ldy #imm                 
85e4  m0   lda ($00)                
85e6  m0   lda ($00)                
85e8  m0   lda $4214                ; quotient
85eb  m0   clc                      
85ec  m0   adc #imm                 ; character base
85ef  m0   xba                      
85f0  m0   ora $4216                ; remainder
85f3  m0   clc                      
85f4  m0   adc #imm                 ; character base
85f7  m0   xba                      
85f8  m0   ldx #imm                 ; message index
85fb  m0   jsr $a0ac                ; mode_message_put_word
85fe  m0   ldy #imm                 
8601  m0   ldx #imm                 
8604  m0   lda #imm                 
8607  m0   jsr $a063                ; mode_show_panel
860a  m0   rts                      

.routine mode_add_entry_clear_count b4:860b b4:8631 14 m0=14
.insn b4:862e
860b  m0   ldx $1c3d                
860e  m0   stz $38,x                ; choice: object_record.state as direct page,X
8610  m0   stz $05cf                
8613  m0   inc $1c49                
8616  m0   inc $1c4b                
8619  m0   lda #imm                 
861c  m0   trb $0611                
861f  m0   lda #imm                 
8622  m0   tsb $0611                
8625  m0   lda #imm                 
8628  m0   sta $1c43                
862b  m0   ldx #imm                 
862e  m0   jsr $86eb                ; mode_start_panel_slide
8631  m0   rts                      

.routine mode_add_entry_clear_icon b4:8632 b4:8660 16 m0=16
.insn b4:864d
8632  m0   lda #imm                 
8635  m0   trb $0605                
8638  m0   inc $1c49                
863b  m0   inc $1c4b                
863e  m0   lda #imm                 
8641  m0   tsb $0611                
8644  m0   lda #imm                 
8647  m0   sta $1c43                
864a  m0   ldx #imm                 
864d  m0   jsr $86eb                ; mode_start_panel_slide
8650  m0   jsl $80806f              ; kern_fill_rows
8654  m0   ldx #imm                 
8657  m0   lda #imm                 
865a  m0   ldy #imm                 
865d  m0   jsr $a063                ; mode_show_panel
8660  m0   rts                      

.routine mode_step_react_to_cursor b4:8661 b4:86a8 25 m0=22 m1=3
.inmode m1 b4:867c b4:8682
8661  m0   lda #imm                 
8664  m0   tsb $1c35                
8667  m0   lda #imm                 
866a  m0   trb $1c35                
866d  m0   jsl $80806f              ; kern_fill_rows
8671  m0   lda $1c49                
8674  m0   bne $8692                
8676  m0   jsl $bcf8ac              ; mode_players_set_state_flip_vel_y
867a  m0   sep #$20                 
867c  m1   lda #imm                 
867e  m1   sta $7ea18f              
8682  m1   rep #$20                 
8684  m0   lda #imm                 
8687  m0   trb $05fb                
868a  m0   lda #imm                 
868d  m0   sta $1c39                
8690  m0   bra $869c                
8692  m0   jsl $bcf8f8              ; mode_players_set_state_vel_x
8696  m0   lda #imm                 
8699  m0   sta $1c39                
869c  m0   ldy #imm                 
869f  m0   lda #imm                 
86a2  m0   jsr $a51d                ; mode_show_random_list_entry
86a5  m0   dec $1c3b                
86a8  m0   rts                      

.routine mode_step_start_fade b4:86a9 b4:86bb 7 m0=7
86a9  m0   lda #imm                 
86ac  m0   tsb $1c35                
86af  m0   stz $04ed                ; fade_step and fade_timer
86b2  m0   lda #imm                 
86b5  m0   sta $04ec                ; brightness_mirror and fade_step
86b8  m0   dec $1c3b                
86bb  m0   rts                      

; mode_animate_tiles: one frame of the animated block on every eighth frame.
.routine mode_animate_tiles b4:86bc b4:86ea 22 m0=22
86bc  m0   rep #$20                 
86be  m0   lda $00                  ; frame_tick
86c0  m0   bit #$0007               
86c3  m0   bne $86ea                
86c5  m0   lsr a                    
86c6  m0   lsr a                    
86c7  m0   lsr a                    
86c8  m0   and #imm                 ; frame mask
86cb  m0   tax                      
86cc  m0   lda #imm                 
86cf  m0   sta $2116                ; VMADDL/VMADDH
86d2  m0   lda #imm                 ; base
86d5  m0   clc                      
86d6  m0   adc #imm                 ; frame size
86d9  m0   dex                      
86da  m0   bpl $86d5                
86dc  m0   clc                      
86dd  m0   adc #imm                 
86e0  m0   ldy #imm                 ; byte count
86e3  m0   ldx #imm                 ; source bank
86e6  m0   jsl $808054              ; kern_dma0_transfer
86ea  m0   rts                      

.routine mode_start_panel_slide b4:86eb b4:8700 8 m0=8
86eb  m0   stx $1c93                ; mode_panel_offset
86ee  m0   lda #imm                 
86f1  m0   tsb $1c35                
86f4  m0   lda #imm                 
86f7  m0   sta $1c65                
86fa  m0   lda #imm                 
86fd  m0   tsb $0611                
8700  m0   rts                      

; mode_build_panel: the panel of the chosen record into the tile buffer.
.routine mode_build_panel b4:8701 b4:874a 27 m0=27
8701  m0   lda #imm                 
8704  m0   sta $1a                  
8706  m0   lda #imm                 
8709  m0   sta $1c                  
870b  m0   stz $1e                  
870d  m0   ldx $06d6                ; option_setting
8710  m0   lda $b4874b,x            ; mode_text_base_table
8714  m0   and #imm                 
8717  m0   clc                      
8718  m0   adc $1c93                
871b  m0   tax                      
871c  m0   lda $b4f469,x            ; mode_panel_records +0
8720  m0   sta $1e                  
8722  m0   lda $b4f46b,x            ; +2
8726  m0   sta $1a                  
8728  m0   ldx #imm                 ; fill word
872b  m0   ldy $1c43                
872e  m0   jsr $a6ce                ; mode_fill_tile_buffer
8731  m0   jsr $a6c0                ; mode_set_tilemap_ptr
8734  m0   ldx #imm                 ; string
8737  m0   jsr $a6dc                ; mode_draw_text
873a  m0   jsr $a4b7                ; mode_draw_strip_grid
873d  m0   lda #imm                 
8740  m0   tsb $0611                
8743  m0   lda #imm                 
8746  m0   jsl $b28012              ; snd_queue_effect
874a  m0   rts                      

.data b4:874b b4:87ff mode_text_base_table

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b4:841d jsl b4:8676 jsl b4:8692 jsl
