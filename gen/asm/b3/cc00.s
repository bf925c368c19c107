; Bank $B3, page $CC00: the queueing subroutines of the palette flash scene,
; its colour tables, the slant window frame handler and the start of the
; slant window table builder.
.page b3:cc00
.total 108                  ; counted from the runs
.modes m0=102 m1=6
.data b3:ced4 b3:cee3 scene_flash_colour_table
.data b3:cee4 b3:cf01 scene_flash_palette_stage1
.data b3:cf02 b3:cf1f scene_flash_palette_stage5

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
