; Bank $B3, page $D800: the end of the drift ramp, the signed halving, a
; frame handler, the VRAM queue flush, the two scene set-up dispatchers with
; their hook and map pointer helpers, the area grid size, the room grid's run
; helpers and the start of the 16 x 16 multiply.
.page b3:d800
.total 240                  ; counted from the runs
.modes m0=208 m1=13 m2=19
.data b3:db31 b3:db58 area_grid_dims_table
.data b3:db59 b3:db6c area_grid_run_table

; scene_build_drift_ramp, from $D800: the even buffer's ramp.
.routine scene_build_drift_ramp_tail b3:d800 b3:d80e 8 m0=8
.insn b3:d800 b3:d80e
d800  m0     ldx  #$0030          
d803  m0     sta  $7ea1ac,x       
d807  m0     clc                  
d808  m0     adc  $1a             
d80a  m0     dex                  
d80b  m0     dex                  
d80c  m0     bpl  $d803           
d80e  m0     rts                  

; scene_halve_signed: A / 2, toward zero.
.routine scene_halve_signed b3:d80f b3:d81f 10 m0=10
.insn b3:d80f
d80f  m0     cmp  #$0000           ; scene_halve_signed: toward zero
d812  m0     bmi  $d816           
d814  m0     lsr  a               
d815  m0     rts                  
d816  m0     eor  #$ffff          
d819  m0     inc  a               
d81a  m0     lsr  a               
d81b  m0     eor  #$ffff          
d81e  m0     inc  a               
d81f  m0     rts                  

; scene_frame_camera_no_input, with its held-frame exit stub.
.routine scene_frame_camera_no_input b3:d820 b3:d842 10 m0=10
.insn b3:d820 b3:d840
d820  m0     lda  $05af            ; scene_frame_camera_no_input: the hold bit, without reading the pads
d823  m0     and  #$0040          
d826  m0     bne  $d840           
d828  m0     jsl  $bb85c1          ; obj_dispatch_all
d82c  m0     jsl  $b7b009          ; cam_update
d830  m0     jsl  $b78000          ; spr_build_frame
d834  m0     jsl  $808012          ; kern_clear_unused_sprites
d838  m0     jsl  $808021          ; kern_fade_step
d83c  m0     jml  $808006          ; kern_end_frame
d840  m0     jmp  $a694            ; scene_frame_exit

; vram_queue_flush: every valid record of vram_dma_queue over DMA channel 0,
; oldest first, with 8-bit index registers.
; choice: the record step is TXA / CLC / ADC #8 / TAX.
.routine vram_queue_flush b3:d843 b3:d879 23 m0=4 m2=19
.inmode m2 b3:d84b b3:d877
.insn b3:d843 b3:d879
d843  m0     lda  #$1801           ; vram_queue_flush: DMAP0 $01, BBAD0 $18 (VMDATAL)
d846  m0     sta  $4300           
d849  m0     sep  #$10            
d84b  m2     ldy  #$01            
d84d  m2     ldx  #$00            
d84f  m2     lda  $1568,x          ; a valid record?
d852  m2     bpl  $d877           
d854  m2     sta  $4304            ; A1B0 (its high byte into DAS0L, overwritten next)
d857  m2     lda  $1562,x         
d85a  m2     sta  $4305            ; DAS0L/H: the byte count
d85d  m2     lda  $1564,x         
d860  m2     sta  $2116            ; VMADDL/H
d863  m2     lda  $1566,x         
d866  m2     sta  $4302            ; A1T0L/H
d869  m2     stz  $1568,x          ; the record is free
d86c  m2     sty  $420b            ; MDMAEN: channel 0
d86f  m2     txa                  
d870  m2     clc                  
d871  m2     adc  #$0008          
d874  m2     tax                  
d875  m2     bra  $d84f           
d877  m2     rep  #$10            
d879  m0     rtl                  

; scene_setup_dispatch_a: the scene's first set-up routine, the extra
; graphics sets, then (unless the scene has no grid) the map, the hooks, the
; room grid and its block definitions.
; choice: the hook words are cleared from LDA #0; the bit 0 tests are AND #1
; with BEQ; the set for b = 3 is chosen by two loads; bit 7 of the map bank is
; tested by AND #$0080; the unpack's registers are loaded Y, X, then A.
.routine scene_setup_dispatch_a b3:d87a b3:d909 57 m0=54 m1=3
.inmode m1 b3:d8f0 b3:d8f4
.insn b3:d87a b3:d909
d87a  m0     lda  #$0000           ; scene_setup_dispatch_a: no hooks unless the set-up routine sets them
d87d  m0     sta  $88             
d87f  m0     sta  $8a             
d881  m0     lda  $0761            ; scene_setup_select_a
d884  m0     asl  a               
d885  m0     tax                  
d886  m0     jsr  ($8012,x)        ; scene_setup_table_a
d889  m0     lda  $075c            ; the extra graphics sets
d88c  m0     cmp  #$0002          
d88f  m0     bne  $d8c6           
d891  m0     lda  $075e           
d894  m0     and  #$00ff          
d897  m0     cmp  #$0003          
d89a  m0     bne  $d8b2           
d89c  m0     lda  $053b           
d89f  m0     and  #$0001          
d8a2  m0     beq  $d8a9           
d8a4  m0     lda  #$0016          
d8a7  m0     bra  $d8ac           
d8a9  m0     lda  #$0008          
d8ac  m0     jsl  $bb8567          ; gfx_load_set
d8b0  m0     bra  $d8c6           
d8b2  m0     cmp  #$0004          
d8b5  m0     bne  $d8c6           
d8b7  m0     lda  $053b           
d8ba  m0     and  #$0001          
d8bd  m0     beq  $d8c6           
d8bf  m0     lda  #$0015          
d8c2  m0     jsl  $bb8567          ; gfx_load_set
d8c6  m0     stz  $0470            ; area_layout_type
d8c9  m0     lda  $0775            ; no room grid
d8cc  m0     and  #$0001          
d8cf  m0     beq  $d8d2           
d8d1  m0     rtl                  
d8d2  m0     lda  $1b5b            ; area_map_bank: packed maps are unpacked to $7F:1000
d8d5  m0     and  #$0080          
d8d8  m0     bne  $d8f6           
d8da  m0     lda  $8e             
d8dc  m0     and  #$00ff          
d8df  m0     tay                  
d8e0  m0     ldx  $8c             
d8e2  m0     lda  #$1000          
d8e5  m0     jsl  $bb857c          ; gfx_unpack_to_7f
d8e9  m0     lda  #$1000          
d8ec  m0     sta  $8c             
d8ee  m0     sep  #$20            
d8f0  m1     lda  #$7f            
d8f2  m1     sta  $8e             
d8f4  m1     rep  #$20            
d8f6  m0     lda  $88              ; the pre-grid hook
d8f8  m0     jsr  $d90a            ; scene_call_setup_hook
d8fb  m0     jsr  $d9eb            ; scene_build_area_grid
d8fe  m0     jsr  $dad3            ; scene_load_block_defs
d901  m0     jsr  $d917            ; scene_point_map_at_grid
d904  m0     lda  $8a              ; the post-grid hook
d906  m0     jsr  $d90a            ; scene_call_setup_hook
d909  m0     rtl                  

; scene_call_setup_hook: A = the hook's address, Z from its load.
.routine scene_call_setup_hook b3:d90a b3:d916 7 m0=7
.insn b3:d90a b3:d916
d90a  m0     beq  $d916            ; scene_call_setup_hook
d90c  m0     phk                  
d90d  m0     plb                  
d90e  m0     sta  $42             
d910  m0     ldx  #$0000          
d913  m0     jsr  ($0042,x)       
d916  m0     rts                  

; scene_point_map_at_grid: bg_map_ptr := $7F:0000, DP $8F kept.
.routine scene_point_map_at_grid b3:d917 b3:d923 6 m0=6
.insn b3:d917 b3:d923
d917  m0     stz  $8c              ; scene_point_map_at_grid: bg_map_ptr := $7F:0000, DP $8F kept
d919  m0     lda  $8e             
d91b  m0     and  #$ff00          
d91e  m0     ora  #$007f          
d921  m0     sta  $8e             
d923  m0     rts                  

; scene_setup_dispatch_b: the first full screen and the scene's second
; set-up routine.
.routine scene_setup_dispatch_b b3:d999 b3:d9a8 7 m0=7
.insn b3:d999 b3:d9a8
d999  m0     jsl  $b7b003          ; scene_setup_dispatch_b: bg_fill_screen, the first full screen
d99d  m0     lda  $0763            ; scene_setup_select_b
d9a0  m0     asl  a               
d9a1  m0     tax                  
d9a2  m0     jsr  ($8044,x)        ; scene_setup_table_b
d9a5  m0     stz  $155e            ; vram_queue_tail
d9a8  m0     rtl                  

; scene_load_area_grid: the room's grid size in screens from its layout type;
; a copy of bg_map_ptr in DP $20-$22. Entered by JSL through its slot.
; choice: the room entry's address is formed as rooms + 4 + (2r x 4 + 2r) in A
; and taken into X; the tables of bank $B7 and $B3 are read long, so any data
; bank serves; the list address is read long too, the byte the room before
; $D9EB leaves.
.routine scene_load_area_grid b3:d9a9 b3:d9ea 35 m0=35
.insn b3:d9a9 b3:d9ea rtl
d9a9  m0     lda  $8c              ; scene_load_area_grid: DP $20-$22 := bg_map_ptr
d9ab  m0     sta  $20
d9ad  m0     lda  $8e
d9af  m0     and  #$00ff
d9b2  m0     sta  $22
d9b4  m0     lda  $076f            ; area_room_index x 2
d9b7  m0     asl  a
d9b8  m0     sta  $1a
d9ba  m0     lda  $001b59          ; area_rooms_ptr + 4
d9be  m0     clc
d9bf  m0     adc  #$0004
d9c2  m0     sta  $1c
d9c4  m0     lda  $1a              ; + 10 x the room: the room entry
d9c6  m0     asl  a
d9c7  m0     asl  a
d9c8  m0     clc
d9c9  m0     adc  $1a
d9cb  m0     clc
d9cc  m0     adc  $1c
d9ce  m0     tax
d9cf  m0     lda  $b70008,x        ; the layout type t
d9d3  m0     asl  a
d9d4  m0     asl  a
d9d5  m0     tax
d9d6  m0     lda  $b3db31,x        ; area_grid_dims_table: width in blocks
d9da  m0     lsr  a
d9db  m0     lsr  a
d9dc  m0     lsr  a
d9dd  m0     sta  $15fa            ; area_width_screens
d9e0  m0     lda  $b3db33,x        ; height in blocks
d9e4  m0     lsr  a
d9e5  m0     lsr  a
d9e6  m0     lsr  a
d9e7  m0     sta  $15fc            ; area_height_screens
d9ea  m0     rtl

; scene_grid_copy_run, scene_grid_next_source_run, scene_grid_next_dest_run
; and scene_px_to_blocks: the helpers of the room grid builder.
.routine scene_grid_copy_run b3:daa3 b3:dab5 11 m0=11
.routine scene_grid_next_source_run b3:dab6 b3:dac4 8 m0=8
.routine scene_grid_next_dest_run b3:dac5 b3:dacc 5 m0=5
.routine scene_px_to_blocks b3:dacd b3:dad2 6 m0=6
.insn b3:daa3 b3:dab6 b3:dac5 b3:dacd
daa3  m0     ldx  $24              ; scene_grid_copy_run: one run into the grid (data bank $7F)
daa5  m0     ldy  #$0000          
daa8  m0     lda  [$20],y         
daaa  m0     sta  $0000,x         
daad  m0     inx                  
daae  m0     inx                  
daaf  m0     iny                  
dab0  m0     iny                  
dab1  m0     cpy  $2a             
dab3  m0     bne  $daa8           
dab5  m0     rts                  
dab6  m0     lda  $20              ; scene_grid_next_source_run
dab8  m0     clc                  
dab9  m0     adc  $26             
dabb  m0     sta  $20             
dabd  m0     lda  $22             
dabf  m0     adc  #$0000           ; high word, with the carry of the low
dac2  m0     sta  $22             
dac4  m0     rts                  
dac5  m0     lda  $24              ; scene_grid_next_dest_run
dac7  m0     clc                  
dac8  m0     adc  $28             
daca  m0     sta  $24             
dacc  m0     rts                  
dacd  m0     lsr  a                ; scene_px_to_blocks
dace  m0     lsr  a               
dacf  m0     lsr  a               
dad0  m0     lsr  a               
dad1  m0     lsr  a               
dad2  m0     rts                  

; scene_grid_runs_by_column: the offset of the room's first block and the
; run geometry for maps stored column by column.
.routine scene_grid_runs_by_column b3:db6d b3:db99 24 m0=24
.insn b3:db6d b3:db99
db6d  m0     lda  $3a              ; scene_grid_runs_by_column: left * area height
db6f  m0     ldx  $30             
db71  m0     jsr  $dbcb            ; scene_mul16x16
db74  m0     lda  $1a              ; + top, then doubled
db76  m0     clc                  
db77  m0     adc  $3c             
db79  m0     sta  $1a             
db7b  m0     lda  $1c             
db7d  m0     adc  #$0000           ; high word, with the carry of the low
db80  m0     sta  $1c             
db82  m0     asl  $1a             
db84  m0     rol  $1c             
db86  m0     lda  $38              ; runs of the room's height, one per column
db88  m0     asl  a               
db89  m0     sta  $2a             
db8b  m0     lda  $36             
db8d  m0     sta  $2c             
db8f  m0     lda  $30             
db91  m0     asl  a               
db92  m0     sta  $26             
db94  m0     lda  $34             
db96  m0     asl  a               
db97  m0     sta  $28             
db99  m0     rts                  

; scene_mul16x16, up to $DBFF: the factors, the first product and the second
; one added in. It goes on in the next page.
; choice: DP $1C is cleared with STZ.
.insn b3:dbcb
.inmode m1 b3:dbd1 b3:dbdb
.inmode m1 b3:dbe9 b3:dbf3
dbcb  m0     stx  $3e              ; scene_mul16x16: x low * a low
dbcd  m0     sta  $40             
dbcf  m0     sep  #$20            
dbd1  m1     lda  $3e             
dbd3  m1     sta  $4202           
dbd6  m1     lda  $40             
dbd8  m1     sta  $4203           
dbdb  m1     rep  #$20            
dbdd  m0     lda  $4216            ; the first read waits out the multiplier
dbe0  m0     lda  $4216           
dbe3  m0     sta  $1a             
dbe5  m0     stz  $1c             
dbe7  m0     sep  #$20             ; x high * a low
dbe9  m1     lda  $3f             
dbeb  m1     sta  $4202           
dbee  m1     lda  $40             
dbf0  m1     sta  $4203           
dbf3  m1     rep  #$20            
dbf5  m0     lda  $4216           
dbf8  m0     lda  $4216           
dbfb  m0     clc                  
dbfc  m0     adc  $1b             
dbfe  m0     sta  $1b             
