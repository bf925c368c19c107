; Bank $B3, page $D800: the end of the drift ramp, the signed halving, a
; frame handler, the VRAM queue flush, the two scene set-up dispatchers with
; their hook and map pointer helpers, the area grid size, the room grid
; builder with its run helpers, the block definitions behind the grid, the two
; run routines and the start of the 16 x 16 multiply.
.page b3:d800
.total 395                  ; counted from the runs
.modes m0=360 m1=16 m2=19
.data b3:db31 b3:db58 area_grid_dims_table
.data b3:db59 b3:db6c area_grid_run_table

; scene_build_drift_ramp, from $D800: the even buffer's ramp.
; conflict: the ramp's store into hdma_table_buffer is named at $D806 (and
; the odd buffer's at $D7F0); here it is at $D803 and $D806 is its bank byte.
; The loop adding before it stores (CLC, ADC $1A, STA at $D806, DEX, DEX, BPL
; $D803, RTS at $D80E) would put both stores where they are named, with the
; same instructions and bytes, but it writes B + S into the top word and
; every word one slope higher; the words are stated (the top word is B, each
; lower one S more), so the stated order stands: store, then add. The long
; store, the sum, the two DEX, the BPL and the RTS take twelve bytes ending
; with the RTS at $D80E, so in that order the store begins at $D803.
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
; graphics set, then (unless the scene has no grid) the map, the hooks, the
; room grid and its block definitions.
; choice: the hook words are cleared by STZ on their absolute addresses $0088
; and $008A (the same cells with D = 0), as the set-up callers name them and
; the one form that puts the set-up routine's return at $D888; the set number is
; chosen into A and loaded by the one call at $D8BE; the bit 0 test of the
; b = 3 path is AND #1 with BEQ, the one of the b = 4 path LSR with BCC (with
; AND #1 there the at-or-above test and both paths take one byte more than lies
; before the call); the set for b = 3 is chosen by two loads; the early return
; of a scene without a grid is a BNE to the RTL at the end; bit 7 of the map
; bank is tested by AND #$0080; the unpack's registers are loaded Y, X, then A.
; choice: the byte the graphics set choice leaves lies after its BRA, where no
; path runs it; the unpacking reads bg_map_ptr first at $D8D5 and stores its
; bank last at $D8F0, so the byte before the call lies after the loads, two
; bytes between the address and the bank store and two after the REP; each
; stretch is one entry, the fewest its bytes can hold.
.routine scene_setup_dispatch_a b3:d87a b3:d909 59 m0=56 m1=3
.inmode m1 b3:d8ee b3:d8f2
.insn b3:d87a b3:d888 b3:d8be jsl b3:d8c2 b3:d8c5 b3:d8cd b3:d8d5 b3:d8e1 jsl b3:d8f0 b3:d909 rtl
.fill b3:d8af b3:d8af $ea          ; the test image runs a NOP there
.fill b3:d8e0 b3:d8e0 $ea
.fill b3:d8ea b3:d8eb $ea
.fill b3:d8f4 b3:d8f5 $ea
d87a  m0     stz  $0088            ; scene_setup_dispatch_a: no hooks unless the set-up routine sets them
d87d  m0     stz  $008a
d880  m0     lda  $0761            ; scene_setup_select_a
d883  m0     asl  a
d884  m0     tax
d885  m0     jsr  ($8012,x)        ; scene_setup_table_a
d888  m0     lda  $075c            ; the extra graphics set
d88b  m0     cmp  #$0002
d88e  m0     bne  $d8c2
d890  m0     lda  $075e            ; b: the low byte, 3 or above
d893  m0     and  #$00ff
d896  m0     cmp  #$0003
d899  m0     bcc  $d8c2
d89b  m0     bne  $d8b0
d89d  m0     lda  $053b            ; b = 3: set $16 or $08
d8a0  m0     and  #$0001
d8a3  m0     beq  $d8aa
d8a5  m0     lda  #$0016
d8a8  m0     bra  $d8be
d8aa  m0     lda  #$0008
d8ad  m0     bra  $d8be
d8af  m0     ???                   ; not determinable: one byte the set choice leaves, after its BRA
d8b0  m0     cmp  #$0004           ; b = 4: set $15 with bit 0 of $053B, else none
d8b3  m0     bne  $d8c2
d8b5  m0     lda  $053b
d8b8  m0     lsr  a
d8b9  m0     bcc  $d8c2
d8bb  m0     lda  #$0015
d8be  m0     jsl  $bb8567          ; gfx_load_set
d8c2  m0     stz  $0470            ; area_layout_type
d8c5  m0     lda  $0775            ; no room grid: return at once
d8c8  m0     and  #$0001
d8cb  m0     bne  $d909
d8cd  m0     lda  $1b5b            ; area_map_bank: packed maps are unpacked to $7F:1000
d8d0  m0     and  #$0080
d8d3  m0     bne  $d8f6
d8d5  m0     lda  $8e
d8d7  m0     and  #$00ff
d8da  m0     tay
d8db  m0     ldx  $8c
d8dd  m0     lda  #$1000
d8e0  m0     ???                   ; not determinable: one byte after the unpack's loads that no step gives
d8e1  m0     jsl  $bb857c          ; gfx_unpack_to_7f
d8e5  m0     lda  #$1000
d8e8  m0     sta  $8c
d8ea  m0     ???                   ; not determinable: two bytes between the stores that no step gives
d8ec  m0     sep  #$20
d8ee  m1     lda  #$7f
d8f0  m1     sta  $8e
d8f2  m1     rep  #$20
d8f4  m0     ???                   ; not determinable: two bytes before the pre-grid hook that no step gives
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
; choice: the list address is read into X at $D9B4, where the read of $1B59
; is named, before the room is doubled into DP $1A, and DP $1C is formed from
; it by TXA after that store, so the two stores keep their order; the room
; entry's address is formed as rooms + 4 + (2r x 4 + 2r) in A and taken into
; X; the tables of bank $B7 and $B3 are read long, so any data bank serves.
.routine scene_load_area_grid b3:d9a9 b3:d9ea 36 m0=36
.insn b3:d9a9 b3:d9b4
d9a9  m0     lda  $8c              ; scene_load_area_grid: DP $20-$22 := bg_map_ptr
d9ab  m0     sta  $20
d9ad  m0     lda  $8e
d9af  m0     and  #$00ff
d9b2  m0     sta  $22
d9b4  m0     ldx  $1b59            ; area_rooms_ptr
d9b7  m0     lda  $076f            ; area_room_index x 2
d9ba  m0     asl  a
d9bb  m0     sta  $1a
d9bd  m0     txa                   ; area_rooms_ptr + 4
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

; scene_build_area_grid: the room's rectangle cut out of the area map into the
; grid at $7F:0000, run by run, as the run routine of the room's layout type
; lays them out; area_layout_type set from the room entry.
; choice: the room index is kept on the stack by LDA/PHA and taken back by PLA,
; as the step keeps it on the stack; DP $84 is cleared with STZ; the area
; list address is read once, at $DA07 where the read of $1B59 is named, by
; LDA and taken into X by TAX; DP $1C is formed from X by four INX after the
; store of DP $1A, which leaves 2r in A for the room entry's address, rooms + 4
; + (2r x 4 + 2r) in X; the lists of bank $B7 and the tables of bank $B3 are
; read long, so any data bank serves; the shifts to blocks are JSRs to
; scene_px_to_blocks; X = 2t for the run routine is formed again from
; area_layout_type; the data bank $7F is pulled from DP $86 by LDA/PHA/PLB/PLB;
; the run count is stepped by DEC.
; choice: the six bytes the steps before the store at $DA62 leave lie before
; the read of the area list, the fewest entries they can hold, two; the byte
; before the run copy lies after the return.
.routine scene_build_area_grid b3:d9eb b3:daa2 86 m0=86
.unknown 2 m0 da01 da06
.insn b3:d9eb b3:da07 b3:da62 sta
.fill b3:da01 b3:da06 $ea          ; the test image runs six NOPs there
d9eb  m0     lda  $076f            ; scene_build_area_grid: the room, kept aside
d9ee  m0     pha
d9ef  m0     stz  $84              ; the grid at $7F:0000
d9f1  m0     lda  #$7f00
d9f4  m0     sta  $86
d9f6  m0     lda  $8c              ; the source: bg_map_ptr
d9f8  m0     sta  $20
d9fa  m0     lda  $8e
d9fc  m0     and  #$00ff
d9ff  m0     sta  $22
da01  m0     ???                   ; not determinable: six bytes, two entries at least, before the area list is read that no step of the build gives
da07  m0     lda  $1b59            ; area_rooms_ptr: the area's size in blocks
da0a  m0     tax
da0b  m0     lda  $b70000,x
da0f  m0     jsr  $dacd            ; scene_px_to_blocks
da12  m0     sta  $2e
da14  m0     lda  $b70002,x
da18  m0     jsr  $dacd            ; scene_px_to_blocks
da1b  m0     sta  $30
da1d  m0     pla                   ; the room x 2
da1e  m0     asl  a
da1f  m0     sta  $1a
da21  m0     inx                   ; area_rooms_ptr + 4
da22  m0     inx
da23  m0     inx
da24  m0     inx
da25  m0     stx  $1c
da27  m0     asl  a                ; + 10 x the room: the room entry
da28  m0     asl  a
da29  m0     clc
da2a  m0     adc  $1a
da2c  m0     clc
da2d  m0     adc  $1c
da2f  m0     tax
da30  m0     lda  $b70000,x        ; left and top edges in blocks
da34  m0     jsr  $dacd            ; scene_px_to_blocks
da37  m0     sta  $3a
da39  m0     lda  $b70004,x
da3d  m0     jsr  $dacd            ; scene_px_to_blocks
da40  m0     sta  $3c
da42  m0     lda  $b70002,x        ; width and height: the edges' differences in pixels, then in blocks
da46  m0     sec
da47  m0     sbc  $b70000,x
da4b  m0     jsr  $dacd            ; scene_px_to_blocks
da4e  m0     sta  $36
da50  m0     lda  $b70006,x
da54  m0     sec
da55  m0     sbc  $b70004,x
da59  m0     jsr  $dacd            ; scene_px_to_blocks
da5c  m0     sta  $38
da5e  m0     lda  $b70008,x        ; the layout type t
da62  m0     sta  $0470            ; area_layout_type
da65  m0     asl  a
da66  m0     asl  a
da67  m0     tax
da68  m0     lda  $b3db31,x        ; area_grid_dims_table: the grid's width and height in blocks
da6c  m0     sta  $32
da6e  m0     lda  $b3db33,x
da72  m0     sta  $34
da74  m0     lda  $0470            ; the run routine of the type
da77  m0     asl  a
da78  m0     tax
da79  m0     jsr  ($db59,x)        ; area_grid_run_table
da7c  m0     lda  $20              ; the source at the room's first block, 32 bits
da7e  m0     clc
da7f  m0     adc  $1a
da81  m0     sta  $20
da83  m0     lda  $22
da85  m0     adc  $1c
da87  m0     sta  $22
da89  m0     phb                   ; the copy runs with data bank $7F
da8a  m0     lda  $86
da8c  m0     pha
da8d  m0     plb
da8e  m0     plb
da8f  m0     lda  $84
da91  m0     sta  $24
da93  m0     jsr  $daa3            ; scene_grid_copy_run
da96  m0     jsr  $dab6            ; scene_grid_next_source_run
da99  m0     jsr  $dac5            ; scene_grid_next_dest_run
da9c  m0     dec  $2c
da9e  m0     bne  $da93
daa0  m0     plb
daa1  m0     rts
daa2  m0     ???                   ; not determinable: one byte after the return, before the run copy, that no step gives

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

; scene_load_block_defs: the area's block definitions placed right behind the
; grid in bank $7F, copied when stored plain, unpacked when packed;
; bg_blockdef_base becomes their offset there and DP $8F $80.
; choice: the data bank $7F is pulled from PEA $7F7F; the cells of low work RAM
; are read and written long while the data bank is $7F, so they are the game's
; and not bank $7F's; DP $8F is written with 8-bit A; bg_blockdef_base is
; written from DP $24; the plain copy leaves by BRA to the common return; the
; unpack's data bank $B3 is PHK/PLB and its registers are loaded A, X, Y right
; before the call.
; choice: the bytes the plain copy leaves before $DB17 lie after its BRA, and
; the bytes the unpacking branch leaves before its loads lie at its start;
; each run holds the fewest entries its bytes can.
.routine scene_load_block_defs b3:dad3 b3:db30 41 m0=38 m1=3
.inmode m1 b3:dae8 b3:daec
.insn b3:dad3 b3:db17 b3:db2b jsl
.unknown 2 m0 db0f db16
.unknown 3 m0 db17 db21
.fill b3:db17 b3:db21 $ea          ; the test image runs NOPs there
dad3  m0     phb                   ; scene_load_block_defs: data bank $7F
dad4  m0     pea  $7f7f
dad7  m0     plb
dad8  m0     plb
dad9  m0     lda  $001967          ; the source: bg_blockdef_base in the bank of DP $8F
dadd  m0     sta  $20
dadf  m0     lda  $8f
dae1  m0     and  #$00ff
dae4  m0     sta  $22
dae6  m0     sep  #$20             ; DP $8F := $80
dae8  m1     lda  #$80
daea  m1     sta  $8f
daec  m1     rep  #$20
daee  m0     ldx  $24              ; behind the grid
daf0  m0     lda  $24
daf2  m0     sta  $001967          ; bg_blockdef_base: the grid end
daf6  m0     lda  $001b5b          ; area_blockdef_bank (bit 15 of the word): stored plain?
dafa  m0     bpl  $db17
dafc  m0     ldy  #$0000           ; the plain copy, up to $7F:9FFF
daff  m0     lda  [$20],y
db01  m0     sta  $0000,x
db04  m0     iny
db05  m0     iny
db06  m0     inx
db07  m0     inx
db08  m0     cpx  #$a000
db0b  m0     bne  $daff
db0d  m0     bra  $db2f
db0f  m0     ???                   ; not determinable: eight bytes before the unpacking branch that no step of the copy gives
db17  m0     ???                   ; not determinable: the unpacking branch's first eleven bytes, before its loads
db22  m0     phk                   ; data bank $B3
db23  m0     plb
db24  m0     lda  $1967            ; to the grid end, from DP $20-$22
db27  m0     ldx  $20
db29  m0     ldy  $22
db2b  m0     jsl  $bb857c          ; gfx_unpack_to_7f
db2f  m0     plb
db30  m0     rts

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

; scene_grid_runs_by_row: the offset of the room's first block and the run
; geometry for maps stored row by row.
; choice: the same forms as the column routine.
.routine scene_grid_runs_by_row b3:db9a b3:dbca 25 m0=25
.insn b3:db9a
db9a  m0     lda  $3c              ; scene_grid_runs_by_row: top * area width
db9c  m0     ldx  $2e
db9e  m0     jsr  $dbcb            ; scene_mul16x16
dba1  m0     lda  $1a              ; + left, then doubled
dba3  m0     clc
dba4  m0     adc  $3a
dba6  m0     sta  $1a
dba8  m0     lda  $1c
dbaa  m0     adc  #$0000           ; high word, with the carry of the low
dbad  m0     sta  $1c
dbaf  m0     asl  $1a
dbb1  m0     rol  $1c
dbb3  m0     lda  $36              ; runs of the room's width, one per row
dbb5  m0     asl  a
dbb6  m0     sta  $2a
dbb8  m0     lda  $38
dbba  m0     sta  $2c
dbbc  m0     lda  $2e
dbbe  m0     asl  a
dbbf  m0     sta  $26
dbc1  m0     lda  $32
dbc3  m0     asl  a
dbc4  m0     sta  $28
dbc6  m0     rts
dbc7  m0     ???                   ; not determinable: four bytes after the return, before the multiply, that no step gives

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
