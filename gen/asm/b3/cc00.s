; Bank $B3, page $CC00: the rest of the palette flash step, its queueing
; subroutines and colour tables, the slant window frame handler and the start of the
; slant window table builder.
.page b3:cc00
.total 362                  ; counted from the runs
.modes m0=356 m1=6
.data b3:ced4 b3:cee3 scene_flash_colour_table
.data b3:cee4 b3:cf01 scene_flash_palette_stage1
.data b3:cf02 b3:cf1f scene_flash_palette_stage5


; scene_flash_upload_step, from $CC00: the drift counter, the flash timer and
; its colours on even frames, the window rectangle of this frame's half, the
; five tilemap patch requests and the stages of the graphics exchange.
; choice: the drift counter steps by CLC / ADC #1; the parity is tested by
; AND #1 for the flash and by LSR for the half; the flash pick keeps s in X
; and the group in X for the two table colours, the table read through Y;
; each part of a request loads its own bank, count and rows; a request word is
; cleared or set by LDA # / STA; stages 1 and 5 move on by INC; the $0842
; and $0C63 words go to $7E:A1DD before the base colour is loaded.
.routine scene_flash_upload_step_tail b3:cc00 b3:ceb9 254 m0=254
.insn b3:cc00 b3:ccf5 b3:ceb9
cc00  m0     lda  $00              ; the drift counter, every eighth frame
cc02  m0     and  #$0007          
cc05  m0     bne  $cc13           
cc07  m0     lda  $7ea35a         
cc0b  m0     clc                  
cc0c  m0     adc  #$0001          
cc0f  m0     sta  $7ea35a         
cc13  m0     lda  $00              ; odd frames: no flash
cc15  m0     and  #$0001          
cc18  m0     beq  $cc1d           
cc1a  m0     jmp  $ccdc           
cc1d  m0     lda  $7ea35c          ; scene_flash_timer
cc21  m0     dec  a               
cc22  m0     bmi  $cc2a           
cc24  m0     sta  $7ea35c         
cc28  m0     bra  $cc6c           
cc2a  m0     jsl  $808018          ; kern_random: a group step of 8, 16 or 24
cc2e  m0     and  #$0018          
cc31  m0     beq  $cc2a           
cc33  m0     clc                  
cc34  m0     adc  $7ea35e         
cc38  m0     and  #$0018          
cc3b  m0     sta  $7ea35e         
cc3f  m0     lda  $08              ; no sound for sound set $20 or mode bit 0
cc41  m0     cmp  #$0020          
cc44  m0     beq  $cc5d           
cc46  m0     lda  $15e6           
cc49  m0     and  #$0001          
cc4c  m0     bne  $cc5d           
cc4e  m0     lda  $02              ; bit 0 of the last random word picks the effect
cc50  m0     lsr  a               
cc51  m0     lda  #$0772          
cc54  m0     bcc  $cc59           
cc56  m0     lda  #$0771          
cc59  m0     jsl  $b28012          ; snd_queue_effect
cc5d  m0     jsl  $808018          ; kern_random: the next countdown
cc61  m0     and  #$0078          
cc64  m0     clc                  
cc65  m0     adc  #$0008          
cc68  m0     sta  $7ea35c         
cc6c  m0     phk                   ; the flash colours, for the last three steps
cc6d  m0     plb                  
cc6e  m0     lda  $7ea35c         
cc72  m0     cmp  #$0003          
cc75  m0     bcs  $ccdc           
cc77  m0     tax                  
cc78  m0     lda  #$0842          
cc7b  m0     sta  $7ea1dd         
cc7f  m0     lda  $ced4            ; the base colour
cc82  m0     cpx  #$0002          
cc85  m0     bne  $cc95           
cc87  m0     lda  #$0c63          
cc8a  m0     sta  $7ea1dd         
cc8e  m0     lda  $ced4           
cc91  m0     clc                  
cc92  m0     adc  #$0421          
cc95  m0     sta  $7ea25a         
cc99  m0     sta  $7ea25c         
cc9d  m0     sta  $7ea25e         
cca1  m0     sta  $7ea262         
cca5  m0     sta  $7ea264         
cca9  m0     sta  $7ea266         
ccad  m0     sta  $7ea26a         
ccb1  m0     sta  $7ea26c         
ccb5  m0     sta  $7ea26e         
ccb9  m0     sta  $7ea272         
ccbd  m0     sta  $7ea274         
ccc1  m0     sta  $7ea276         
ccc5  m0     txa                   ; the group's first two colours from the step's entry
ccc6  m0     asl  a               
ccc7  m0     asl  a               
ccc8  m0     tay                  
ccc9  m0     lda  $7ea35e         
cccd  m0     tax                  
ccce  m0     lda  $ced4,y         
ccd1  m0     sta  $7ea25a,x       
ccd5  m0     lda  $ced6,y         
ccd8  m0     sta  $7ea25c,x       
ccdc  m0     lda  #$0020           ; the window rectangle, in this frame's half
ccdf  m0     sta  $26             
cce1  m0     lda  $00             
cce3  m0     lsr  a               
cce4  m0     bcc  $cceb           
cce6  m0     lda  #$0050          
cce9  m0     sta  $26             
cceb  m0     lda  $1b77           
ccee  m0     sta  $88             
ccf0  m0     lda  $1b79           
ccf3  m0     sta  $8a             
ccf5  m0     jsr  $d257            ; scene_build_window_rect_table
ccf8  m0     lda  $7ea15a          ; request 1, single
ccfc  m0     beq  $cd1d           
ccfe  m0     lda  #$b2bc          
cd01  m0     sta  $1a             
cd03  m0     lda  #$00e8          
cd06  m0     sta  $1c             
cd08  m0     lda  #$0008          
cd0b  m0     sta  $1d             
cd0d  m0     ldy  #$0006          
cd10  m0     lda  #$71a3          
cd13  m0     jsr  $ceba            ; scene_queue_tile_rows
cd16  m0     lda  #$0000          
cd19  m0     sta  $7ea15a         
cd1d  m0     lda  $7ea15c          ; request 2, two parts
cd21  m0     beq  $cd6a           
cd23  m0     cmp  #$0001          
cd26  m0     beq  $cd49           
cd28  m0     lda  #$b2ec          
cd2b  m0     sta  $1a             
cd2d  m0     lda  #$00e8          
cd30  m0     sta  $1c             
cd32  m0     lda  #$000c          
cd35  m0     sta  $1d             
cd37  m0     ldy  #$000a          
cd3a  m0     lda  #$744c          
cd3d  m0     jsr  $ceba           
cd40  m0     bcs  $cd6a           
cd42  m0     lda  #$0001          
cd45  m0     sta  $7ea15c         
cd49  m0     lda  #$b364          
cd4c  m0     sta  $1a             
cd4e  m0     lda  #$00e8          
cd51  m0     sta  $1c             
cd53  m0     lda  #$0014          
cd56  m0     sta  $1d             
cd58  m0     ldy  #$000b          
cd5b  m0     lda  #$758c          
cd5e  m0     jsr  $ceba           
cd61  m0     bcs  $cd6a           
cd63  m0     lda  #$0000          
cd66  m0     sta  $7ea15c         
cd6a  m0     lda  $7ea15e          ; request 3, two parts
cd6e  m0     beq  $cdb7           
cd70  m0     cmp  #$0001          
cd73  m0     beq  $cd96           
cd75  m0     lda  #$b440          
cd78  m0     sta  $1a             
cd7a  m0     lda  #$00e8          
cd7d  m0     sta  $1c             
cd7f  m0     lda  #$0008          
cd82  m0     sta  $1d             
cd84  m0     ldy  #$0009          
cd87  m0     lda  #$729c          
cd8a  m0     jsr  $ceba           
cd8d  m0     bcs  $cdb7           
cd8f  m0     lda  #$0001          
cd92  m0     sta  $7ea15e         
cd96  m0     lda  #$b488          
cd99  m0     sta  $1a             
cd9b  m0     lda  #$00e8          
cd9e  m0     sta  $1c             
cda0  m0     lda  #$000a          
cda3  m0     sta  $1d             
cda5  m0     ldy  #$0009          
cda8  m0     lda  #$7680          
cdab  m0     jsr  $ceba           
cdae  m0     bcs  $cdb7           
cdb0  m0     lda  #$0000          
cdb3  m0     sta  $7ea15e         
cdb7  m0     lda  $7ea168          ; request 4, single
cdbb  m0     beq  $cddc           
cdbd  m0     lda  #$b4e2          
cdc0  m0     sta  $1a             
cdc2  m0     lda  #$00e8          
cdc5  m0     sta  $1c             
cdc7  m0     lda  #$0006          
cdca  m0     sta  $1d             
cdcc  m0     ldy  #$000a          
cdcf  m0     lda  #$758c          
cdd2  m0     jsr  $ceba           
cdd5  m0     lda  #$0000          
cdd8  m0     sta  $7ea168         
cddc  m0     lda  $7ea16a          ; request 5, two parts
cde0  m0     beq  $ce29           
cde2  m0     cmp  #$0001          
cde5  m0     beq  $ce08           
cde7  m0     lda  #$b51e          
cdea  m0     sta  $1a             
cdec  m0     lda  #$00e8          
cdef  m0     sta  $1c             
cdf1  m0     lda  #$0008          
cdf4  m0     sta  $1d             
cdf6  m0     ldy  #$0008          
cdf9  m0     lda  #$72bc          
cdfc  m0     jsr  $ceba           
cdff  m0     bcs  $ce29           
ce01  m0     lda  #$0001          
ce04  m0     sta  $7ea16a         
ce08  m0     lda  #$b55e          
ce0b  m0     sta  $1a             
ce0d  m0     lda  #$00e8          
ce10  m0     sta  $1c             
ce12  m0     lda  #$000a          
ce15  m0     sta  $1d             
ce17  m0     ldy  #$0008          
ce1a  m0     lda  #$76a0          
ce1d  m0     jsr  $ceba           
ce20  m0     bcs  $ce29           
ce22  m0     lda  #$0000          
ce25  m0     sta  $7ea16a         
ce29  m0     lda  $15e4            ; stage 1: the first palette
ce2c  m0     cmp  #$0001          
ce2f  m0     bne  $ce43           
ce31  m0     lda  #$cee4          
ce34  m0     sta  $04f1           
ce37  m0     lda  #$11b3          
ce3a  m0     sta  $04f3           
ce3d  m0     jsr  $cf20            ; scene_queue_cgram_upload
ce40  m0     inc  $15e4           
ce43  m0     lda  $15e4            ; stage 5: the second palette
ce46  m0     cmp  #$0005          
ce49  m0     bne  $ce5d           
ce4b  m0     lda  #$cf02          
ce4e  m0     sta  $04f1           
ce51  m0     lda  #$11b3          
ce54  m0     sta  $04f3           
ce57  m0     jsr  $cf20           
ce5a  m0     inc  $15e4           
ce5d  m0     lda  $15e6            ; stage 0: the first graphics block, piece by piece
ce60  m0     beq  $ce7e           
ce62  m0     lda  $15e4           
ce65  m0     bne  $ce7e           
ce67  m0     lda  #$5f40          
ce6a  m0     sta  $24             
ce6c  m0     lda  #$00f4          
ce6f  m0     sta  $26             
ce71  m0     lda  #$1740          
ce74  m0     sta  $28             
ce76  m0     lda  #$6000          
ce79  m0     sta  $2a             
ce7b  m0     jsr  $cf3a            ; scene_queue_upload_piece
ce7e  m0     lda  $15e4            ; stage 6: the second graphics block
ce81  m0     cmp  #$0006          
ce84  m0     bne  $ce9d           
ce86  m0     lda  #$e146          
ce89  m0     sta  $24             
ce8b  m0     lda  #$00e9          
ce8e  m0     sta  $26             
ce90  m0     lda  #$1740          
ce93  m0     sta  $28             
ce95  m0     lda  #$6000          
ce98  m0     sta  $2a             
ce9a  m0     jsr  $cf3a           
ce9d  m0     lda  $15e6            ; stage 3: HDMA channels 1 and 2 change state
cea0  m0     bne  $ceb9           
cea2  m0     lda  $15e4           
cea5  m0     cmp  #$0003          
cea8  m0     bne  $ceb9           
ceaa  m0     lda  #$0004          
cead  m0     sta  $15e4           
ceb0  m0     lda  $04e4           
ceb3  m0     eor  #$0600          
ceb6  m0     sta  $04e4           
ceb9  m0     rts                  

; scene_queue_tile_rows: one VRAM record per tilemap row, $20 words apart;
; carry set at the first refused row.
; choice: the carry of the later rows is cleared before the row step, and
; again before the RTS that ends a full run.
.routine scene_queue_tile_rows b3:ceba b3:ced3 14 m0=14
.insn b3:ceba b3:ced3
ceba  m0     sta $22              ; the row's VRAM word address
cebc  m0     jsl $b78012          ; gfx_queue_vram_dma: the first row takes the caller's carry
cec0  m0     bcs $ced3            ; refused: return with carry set
cec2  m0     lda $1a              ; the source moves on by one row
cec4  m0     clc 
cec5  m0     adc $1d
cec7  m0     sta $1a
cec9  m0     lda $22              ; the next tilemap row
cecb  m0     clc 
cecc  m0     adc #$0020
cecf  m0     dey 
ced0  m0     bne $ceba
ced2  m0     clc 
ced3  m0     rts 

; scene_queue_cgram_upload: one cgram_dma_queue record from the two request
; words; the write index wraps at 16.
.routine scene_queue_cgram_upload b3:cf20 b3:cf39 13 m0=13
.insn b3:cf20 b3:cf39
cf20  m0     lda $e8              ; cgram_queue_write * 4
cf22  m0     asl a
cf23  m0     asl a
cf24  m0     tax 
cf25  m0     lda $04f1            ; cgram_request_addr
cf28  m0     sta $06fc,x
cf2b  m0     lda $04f3            ; cgram_request_bank_dest
cf2e  m0     sta $06fe,x
cf31  m0     lda $e8
cf33  m0     inc a
cf34  m0     and #$000f
cf37  m0     sta $e8
cf39  m0     rts 

; scene_queue_upload_piece: as much of the block as this frame's budget
; leaves, counted in $15E2; the caller's stage moves on when it is all queued.
; choice: rest is compared with the limit by CMP (its N is that of the
; difference) and the chosen size stays in A; the VRAM address is formed
; without a CLC after the LSR (the count done is even, so the shift leaves the
; carry clear).
.routine scene_queue_upload_piece b3:cf3a b3:cf8a 39 m0=39
.insn b3:cf3a b3:cf8a
cf3a  m0     lda $80              ; vram_queue_budget - vram_queue_bytes - $3C, one borrow chain
cf3c  m0     sec 
cf3d  m0     sbc $1560
cf40  m0     sbc #$003c
cf43  m0     bmi $cf8a            ; no room this frame
cf45  m0     inc a                ; limit
cf46  m0     inc a
cf47  m0     sta $1a
cf49  m0     lda $28              ; rest
cf4b  m0     sec 
cf4c  m0     sbc $15e2
cf4f  m0     cmp $1a
cf51  m0     bmi $cf58            ; the rest fits: it is the piece
cf53  m0     lda $1a              ; else the limit, made even
cf55  m0     and #$fffe
cf58  m0     sta $22              ; size
cf5a  m0     lda $15e2            ; the piece's source; the bank stays
cf5d  m0     clc 
cf5e  m0     adc $24
cf60  m0     sta $1a
cf62  m0     lda $26
cf64  m0     sta $1c
cf66  m0     lda $22
cf68  m0     sta $1d
cf6a  m0     lda $15e2            ; the piece's VRAM word address
cf6d  m0     lsr a
cf6e  m0     adc $2a
cf70  m0     clc 
cf71  m0     jsl $b78012          ; gfx_queue_vram_dma
cf75  m0     bcs $cf8a
cf77  m0     lda $15e2
cf7a  m0     clc 
cf7b  m0     adc $22
cf7d  m0     sta $15e2
cf80  m0     cmp $28
cf82  m0     bne $cf8a
cf84  m0     stz $15e2            ; the whole block is queued
cf87  m0     inc $15e4
cf8a  m0     rts 

; scene_frame_slant_windows, with its held-frame exit stub.
.routine scene_frame_slant_windows b3:cf8b b3:cfbd 14 m0=14
.insn b3:cf8b b3:cfad b3:cfb0 b3:cfbb
cf8b  m0     jsl $808015          ; kern_read_joypads: Z clear when held
cf8f  m0     bne $cfbb
cf91  m0     jsl $bb8582          ; grid_view_scan
cf95  m0     jsl $b7b009          ; cam_update
cf99  m0     jsl $bb85c1          ; obj_dispatch_all
cf9d  m0     jsl $b7c2a3          ; bg_update_strips_b
cfa1  m0     jsl $b7800c          ; spr_begin_frame
cfa5  m0     jsl $b7801e          ; spr_draw_lists
cfa9  m0     jsl $808012          ; kern_clear_unused_sprites
cfad  m0     jsr $cfbe            ; scene_build_slant_window_tables
cfb0  m0     jsr $cb76            ; scene_animate_tiles_step
cfb3  m0     jsl $808021          ; kern_fade_step
cfb7  m0     jml $808006          ; kern_end_frame
cfbb  m0     jmp $a694            ; scene_frame_exit

; scene_build_slant_window_tables, up to $CFFF: the countdown, the two screen
; columns, d and the first product. It goes on in the next page.
; choice: d is kept in DP $1C across the multiply; the halves are taken by
; CMP #$8000 / ROR.
.insn b3:cfbe b3:cfc4
.inmode m1 b3:cfec b3:cff8
cfbe  m0     lda  $15e2            ; scene_build_slant_window_tables: only while the countdown runs
cfc1  m0     bne  $cfc4           
cfc3  m0     rts                  
cfc4  m0     dec  $15e2           
cfc7  m0     lda  $1ba1            ; a: point A's screen column
cfca  m0     sec                  
cfcb  m0     sbc  $196d           
cfce  m0     and  #$00ff          
cfd1  m0     sta  $15e4           
cfd4  m0     lda  $1ba3            ; b: point B's screen column
cfd7  m0     sec                  
cfd8  m0     sbc  $196d           
cfdb  m0     and  #$00ff          
cfde  m0     sta  $15e6           
cfe1  m0     lda  $15e4            ; d := a - b
cfe4  m0     sec                  
cfe5  m0     sbc  $15e6           
cfe8  m0     sta  $1c             
cfea  m0     sep  #$20             ; d * $2F
cfec  m1     sta  $211b           
cfef  m1     xba                  
cff0  m1     sta  $211b           
cff3  m1     lda  #$2f            
cff5  m1     sta  $211c           
cff8  m1     rep  #$20            
cffa  m0     lda  $1c              ; c := d + d / 2 + the product
cffc  m0     cmp  #$8000          
cfff  m0     ror  a               

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:cfbb jmp
