; Bank $B3, page $D000: the rest of the slant window tables, the window
; rectangle table with its two position routines, two frame handlers and the
; start of the stretch scroll tables.
.page b3:d000
.total 439                  ; counted from the runs
.modes m0=394 m1=45

; scene_build_slant_window_tables, from $D000: c and the first window's left
; edge, the second multiply and the second window's edges, the first window's
; right edge, then the two edge blocks. The four fills run once for each copy,
; with the copy's addresses in the stores.
; choice: the copies are two runs of code, the odd one reached by a JMP past
; the even one; e is kept in DP $1E across the multiply; in the edge blocks
; b - 7 and b - 5 step up from b - 8 by INC, every other value is formed from b.
.routine scene_build_slant_window_tables_tail b3:d000 b3:d173 171 m0=159 m1=12
.insn b3:d000 b3:d173
.inmode m1 b3:d03f b3:d04b
.inmode m1 b3:d0ca b3:d0d6
d000  m0     clc                  
d001  m0     adc  $1c             
d003  m0     clc                  
d004  m0     adc  $2135           
d007  m0     sta  $1c             
d009  m0     clc                  
d00a  m0     adc  #$0004          
d00d  m0     sta  $1a             
d00f  m0     lda  $00              ; the copy of this frame's parity
d011  m0     lsr  a               
d012  m0     bcc  $d017           
d014  m0     jmp  $d0a2           
d017  m0     lda  $15e6            ; WH0: from b - 8, bytes exchanged, step c + 4
d01a  m0     sec                  
d01b  m0     sbc  #$0008          
d01e  m0     xba                  
d01f  m0     ldx  #$0098          
d022  m0     clc                  
d023  m0     adc  $1a             
d025  m0     sta  $7ea459,x       
d029  m0     dex                  
d02a  m0     bpl  $d022           
d02c  m0     lda  $1c              ; WH2: step c - $0E
d02e  m0     sec                  
d02f  m0     sbc  #$000e          
d032  m0     sta  $1a             
d034  m0     lda  $15e6            ; e := b - a
d037  m0     sec                  
d038  m0     sbc  $15e4           
d03b  m0     sta  $1e             
d03d  m0     sep  #$20             ; e * $0D
d03f  m1     sta  $211b           
d042  m1     xba                  
d043  m1     sta  $211b           
d046  m1     lda  #$0d            
d048  m1     sta  $211c           
d04b  m1     rep  #$20            
d04d  m0     lda  $1e              ; m := a + e / 2 + the product
d04f  m0     cmp  #$8000          
d052  m0     ror  a               
d053  m0     clc                  
d054  m0     adc  $15e4           
d057  m0     clc                  
d058  m0     adc  $2135           
d05b  m0     xba                  
d05c  m0     sta  $1e             
d05e  m0     ldx  #$0054          
d061  m0     clc                  
d062  m0     adc  $1a             
d064  m0     sta  $7ea599,x       
d068  m0     dex                  
d069  m0     bpl  $d061           
d06b  m0     lda  $1c              ; WH3: step c + $0E
d06d  m0     clc                  
d06e  m0     adc  #$000e          
d071  m0     sta  $1a             
d073  m0     lda  $1e             
d075  m0     ldx  #$0054          
d078  m0     clc                  
d079  m0     adc  $1a             
d07b  m0     sta  $7ea639,x       
d07f  m0     dex                  
d080  m0     bpl  $d078           
d082  m0     lda  $1c              ; WH1: from b + 7, step c - 5
d084  m0     sec                  
d085  m0     sbc  #$0005          
d088  m0     sta  $1a             
d08a  m0     lda  $15e6           
d08d  m0     clc                  
d08e  m0     adc  #$0007          
d091  m0     xba                  
d092  m0     ldx  #$0098          
d095  m0     clc                  
d096  m0     adc  $1a             
d098  m0     sta  $7ea4f9,x       
d09c  m0     dex                  
d09d  m0     bpl  $d095           
d09f  m0     jmp  $d12a           
d0a2  m0     lda  $15e6            ; WH0: from b - 8, bytes exchanged, step c + 4
d0a5  m0     sec                  
d0a6  m0     sbc  #$0008          
d0a9  m0     xba                  
d0aa  m0     ldx  #$0098          
d0ad  m0     clc                  
d0ae  m0     adc  $1a             
d0b0  m0     sta  $7ea1d9,x       
d0b4  m0     dex                  
d0b5  m0     bpl  $d0ad           
d0b7  m0     lda  $1c              ; WH2: step c - $0E
d0b9  m0     sec                  
d0ba  m0     sbc  #$000e          
d0bd  m0     sta  $1a             
d0bf  m0     lda  $15e6            ; e := b - a
d0c2  m0     sec                  
d0c3  m0     sbc  $15e4           
d0c6  m0     sta  $1e             
d0c8  m0     sep  #$20             ; e * $0D
d0ca  m1     sta  $211b           
d0cd  m1     xba                  
d0ce  m1     sta  $211b           
d0d1  m1     lda  #$0d            
d0d3  m1     sta  $211c           
d0d6  m1     rep  #$20            
d0d8  m0     lda  $1e              ; m := a + e / 2 + the product
d0da  m0     cmp  #$8000          
d0dd  m0     ror  a               
d0de  m0     clc                  
d0df  m0     adc  $15e4           
d0e2  m0     clc                  
d0e3  m0     adc  $2135           
d0e6  m0     xba                  
d0e7  m0     sta  $1e             
d0e9  m0     ldx  #$0054          
d0ec  m0     clc                  
d0ed  m0     adc  $1a             
d0ef  m0     sta  $7ea319,x       
d0f3  m0     dex                  
d0f4  m0     bpl  $d0ec           
d0f6  m0     lda  $1c              ; WH3: step c + $0E
d0f8  m0     clc                  
d0f9  m0     adc  #$000e          
d0fc  m0     sta  $1a             
d0fe  m0     lda  $1e             
d100  m0     ldx  #$0054          
d103  m0     clc                  
d104  m0     adc  $1a             
d106  m0     sta  $7ea3b9,x       
d10a  m0     dex                  
d10b  m0     bpl  $d103           
d10d  m0     lda  $1c              ; WH1: from b + 7, step c - 5
d10f  m0     sec                  
d110  m0     sbc  #$0005          
d113  m0     sta  $1a             
d115  m0     lda  $15e6           
d118  m0     clc                  
d119  m0     adc  #$0007          
d11c  m0     xba                  
d11d  m0     ldx  #$0098          
d120  m0     clc                  
d121  m0     adc  $1a             
d123  m0     sta  $7ea279,x       
d127  m0     dex                  
d128  m0     bpl  $d120           
d12a  m0     lda  $15e6            ; the edge blocks: b - 8, b - 7, b - 5, b - 2
d12d  m0     sec                  
d12e  m0     sbc  #$0008          
d131  m0     sta  $7ea1cc         
d135  m0     inc  a               
d136  m0     sta  $7ea1cd         
d13a  m0     inc  a               
d13b  m0     inc  a               
d13c  m0     sta  $7ea1ce         
d140  m0     lda  $15e6           
d143  m0     sec                  
d144  m0     sbc  #$0002          
d147  m0     sta  $7ea1cf         
d14b  m0     lda  $15e6            ; b + 6, b + 5, b + 3, b
d14e  m0     clc                  
d14f  m0     adc  #$0006          
d152  m0     sta  $7ea1d2         
d156  m0     lda  $15e6           
d159  m0     clc                  
d15a  m0     adc  #$0005          
d15d  m0     sta  $7ea1d3         
d161  m0     lda  $15e6           
d164  m0     clc                  
d165  m0     adc  #$0003          
d168  m0     sta  $7ea1d4         
d16c  m0     lda  $15e6           
d16f  m0     sta  $7ea1d5         
d173  m0     rts                  

; scene_frame_fixed_window, with its held-frame exit stub.
.routine scene_frame_fixed_window b3:d174 b3:d1a3 13 m0=13
.insn b3:d174 b3:d186 b3:d18e b3:d1a1
d174  m0     jsl  $808015          ; scene_frame_fixed_window: kern_read_joypads, Z clear when held
d178  m0     bne  $d1a1           
d17a  m0     jsl  $bb8582          ; grid_view_scan
d17e  m0     jsl  $b7b009          ; cam_update
d182  m0     jsl  $bb85c1          ; obj_dispatch_all
d186  m0     jsl  $b3d23c          ; scene_build_window_rect_fixed: its RTS leaves the bank byte on the stack
d18a  m0     jsl  $b7c2a3          ; bg_update_strips_b
d18e  m0     jsr  $b58a            ; scene_animate_map_cell_step
d191  m0     jsl  $b78000          ; spr_build_frame
d195  m0     jsl  $808012          ; kern_clear_unused_sprites
d199  m0     jsl  $808021          ; kern_fade_step
d19d  m0     jml  $808006          ; kern_end_frame
d1a1  m0     jmp  $a694            ; scene_frame_exit

; scene_frame_stretch_scroll, with its held-frame exit stub.
.routine scene_frame_stretch_scroll b3:d1a4 b3:d1d3 13 m0=13
.insn b3:d1a4 b3:d1b6 b3:d1d1
d1a4  m0     jsl  $808015          ; scene_frame_stretch_scroll: kern_read_joypads
d1a8  m0     bne  $d1d1           
d1aa  m0     jsl  $bb8582          ; grid_view_scan
d1ae  m0     jsl  $b7b009          ; cam_update
d1b2  m0     jsl  $bb85c1          ; obj_dispatch_all
d1b6  m0     jsr  $d305            ; scene_build_stretch_scroll_tables
d1b9  m0     jsl  $b7c726          ; bg_update_strips_d
d1bd  m0     jsl  $b78000          ; spr_build_frame
d1c1  m0     jsl  $bb85bb          ; spr_draw_particles
d1c5  m0     jsl  $808012          ; kern_clear_unused_sprites
d1c9  m0     jsl  $808021          ; kern_fade_step
d1cd  m0     jml  $808006          ; kern_end_frame
d1d1  m0     jmp  $a694            ; scene_frame_exit

; scene_window_origin_step: the level machine of $15E4, then the world
; position on the screen and the table half.
; choice: the rising countdown is tested by the Z of its DEC; the half is
; formed by AND / BEQ / LDA #$0200.
.routine scene_window_origin_step b3:d1d4 b3:d23b 41 m0=41
.insn b3:d1d4 b3:d23b
d1d4  m0     lda  $1b6f            ; scene_window_origin_step: the countdown; at its end the direction falls
d1d7  m0     beq  $d1e1           
d1d9  m0     dec  $1b6f           
d1dc  m0     bne  $d1e1           
d1de  m0     stz  $15e6           
d1e1  m0     lda  $15e6           
d1e4  m0     beq  $d201           
d1e6  m0     lda  $15e4            ; rising: up to $1F, a step when the countdown passes zero
d1e9  m0     cmp  #$001f          
d1ec  m0     beq  $d21d           
d1ee  m0     dec  $15e8           
d1f1  m0     beq  $d21d           
d1f3  m0     lda  #$0001          
d1f6  m0     sta  $15e8           
d1f9  m0     inc  $15e4           
d1fc  m0     inc  $15e2           
d1ff  m0     bra  $d21d           
d201  m0     dec  $15e8            ; falling: a step when the countdown is still 8 or more
d204  m0     lda  $15e8           
d207  m0     cmp  #$0008          
d20a  m0     bcc  $d21d           
d20c  m0     lda  #$0008          
d20f  m0     sta  $15e8           
d212  m0     lda  $15e4           
d215  m0     beq  $d21d           
d217  m0     dec  $15e4           
d21a  m0     inc  $15e2           
d21d  m0     lda  $196d            ; the world position on the screen
d220  m0     sec                  
d221  m0     sbc  $1b77           
d224  m0     sta  $88             
d226  m0     lda  $1975           
d229  m0     sec                  
d22a  m0     sbc  $1b79           
d22d  m0     sta  $8a             
d22f  m0     lda  $00              ; the table half: $0200 on odd frames
d231  m0     and  #$0001          
d234  m0     beq  $d239           
d236  m0     lda  #$0200          
d239  m0     sta  $26             
d23b  m0     rts                  

; scene_build_window_rect_fixed: a fixed position, then on into the table.
; choice: the half is formed by AND / XBA / ASL.
.routine scene_build_window_rect_fixed b3:d23c b3:d256 13 m0=13
.insn b3:d23c
d23c  m0     lda  $1b77            ; scene_build_window_rect_fixed
d23f  m0     sec                  
d240  m0     sbc  #$0100          
d243  m0     sta  $88             
d245  m0     lda  $1b79           
d248  m0     sec                  
d249  m0     sbc  #$0100          
d24c  m0     sta  $8a             
d24e  m0     lda  $00              ; the table half
d250  m0     and  #$0001          
d253  m0     xba                  
d254  m0     asl  a               
d255  m0     sta  $26             

; scene_build_window_rect_table: the edge word, then the two bands by the
; rectangle's top and bottom lines. Entered by JSR and by JSL; it always
; leaves by RTS.
; choice: X is loaded through A; l is masked and added under the right edge;
; the count and end bytes are byte stores, the edge words word stores, one
; tail per case.
.routine scene_build_window_rect_table b3:d257 b3:d304 71 m0=57 m1=14
.insn b3:d257 b3:d2d0 b3:d304
.inmode m1 b3:d2a9 b3:d2bd
.inmode m1 b3:d2dd b3:d2f1
d257  m0     lda  $26              ; scene_build_window_rect_table: X := the table offset
d259  m0     tax                  
d25a  m0     lda  #$0000           ; l := -x, at least 0
d25d  m0     sec                  
d25e  m0     sbc  $88             
d260  m0     bpl  $d265           
d262  m0     lda  #$0000          
d265  m0     cmp  #$00ff          
d268  m0     bcs  $d285           
d26a  m0     and  #$00ff          
d26d  m0     sta  $1a             
d26f  m0     lda  #$0100           ; r := $100 - x, at most $FF
d272  m0     sec                  
d273  m0     sbc  $88             
d275  m0     bmi  $d285           
d277  m0     cmp  #$00ff          
d27a  m0     bcc  $d27f           
d27c  m0     lda  #$00ff          
d27f  m0     xba                  
d280  m0     clc                  
d281  m0     adc  $1a             
d283  m0     bra  $d288           
d285  m0     lda  #$00ff           ; the empty pair
d288  m0     sta  $1a             
d28a  m0     lda  #$ffe0           ; t: the top line
d28d  m0     sec                  
d28e  m0     sbc  $8a             
d290  m0     bpl  $d29d           
d292  m0     clc                   ; u: the bottom line
d293  m0     adc  #$00e0          
d296  m0     bpl  $d2d1           
d298  m0     lda  #$00e0           ; above the screen: empty throughout
d29b  m0     bra  $d2a5           
d29d  m0     cmp  #$00e0          
d2a0  m0     bcc  $d2a5           
d2a2  m0     lda  #$00e0          
d2a5  m0     lsr  a                ; n
d2a6  m0     inc  a               
d2a7  m0     sep  #$20             ; top visible: n empty lines twice, then the edges
d2a9  m1     sta  $7ea17a,x       
d2ad  m1     sta  $7ea17d,x       
d2b1  m1     lda  #$01            
d2b3  m1     sta  $7ea180,x       
d2b7  m1     lda  #$00            
d2b9  m1     sta  $7ea183,x       
d2bd  m1     rep  #$20            
d2bf  m0     lda  #$00ff          
d2c2  m0     sta  $7ea17b,x       
d2c6  m0     sta  $7ea17e,x       
d2ca  m0     lda  $1a             
d2cc  m0     sta  $7ea181,x       
d2d0  m0     rts                  
d2d1  m0     cmp  #$00e0           ; top above: the edges on 2n lines, then empty
d2d4  m0     bcc  $d2d9           
d2d6  m0     lda  #$00e0          
d2d9  m0     lsr  a               
d2da  m0     inc  a               
d2db  m0     sep  #$20            
d2dd  m1     sta  $7ea17a,x       
d2e1  m1     sta  $7ea17d,x       
d2e5  m1     lda  #$01            
d2e7  m1     sta  $7ea180,x       
d2eb  m1     lda  #$00            
d2ed  m1     sta  $7ea183,x       
d2f1  m1     rep  #$20            
d2f3  m0     lda  $1a             
d2f5  m0     sta  $7ea17b,x       
d2f9  m0     sta  $7ea17e,x       
d2fd  m0     lda  #$00ff          
d300  m0     sta  $7ea181,x       
d304  m0     rts                  

; scene_build_stretch_scroll_tables, up to $D3FF: the origin, the indirect
; table's entries, the Y step and the start of the Y ramp. It goes on in the
; next page.
; choice: the write index is X; the count bytes (and the end byte) are byte
; stores, the row addresses word stores; the h = 1 and two-entry cases end with
; A = 0 for c; the second top count takes the carry of the LSR.
.insn b3:d305 b3:d400
d305  m0     lda  $1b79            ; scene_build_stretch_scroll_tables: the origin and the band's words
d308  m0     sta  $8a             
d30a  m0     lda  $1b77           
d30d  m0     sta  $88             
d30f  m0     lda  $1b87           
d312  m0     sta  $5c             
d314  m0     lda  $1ba1           
d317  m0     sta  $22             
d319  m0     lda  $1ba5           
d31c  m0     sta  $24             
d31e  m0     lda  $15e4            ; the band moved up by its height
d321  m0     beq  $d331           
d323  m0     lda  $8a             
d325  m0     clc                  
d326  m0     adc  $5c             
d328  m0     sta  $8a             
d32a  m0     lda  $88             
d32c  m0     sec                  
d32d  m0     sbc  $24             
d32f  m0     sta  $88             
d331  m0     lda  $00              ; the table half
d333  m0     and  #$0001          
d336  m0     beq  $d33b           
d338  m0     lda  #$0200          
d33b  m0     sta  $26             
d33d  m0     tax                  
d33e  m0     lda  #$0047           ; h: the band's first screen line
d341  m0     sec                  
d342  m0     sbc  $8a             
d344  m0     cmp  #$0001          
d347  m0     beq  $d37b           
d349  m0     bmi  $d395           
d34b  m0     cmp  #$00e0           ; two top entries of h' / 2 lines
d34e  m0     bcc  $d353           
d350  m0     lda  #$00e0          
d353  m0     sep  #$20            
d355  m1     lsr  a               
d356  m1     sta  $7ea15a,x       
d35a  m1     adc  #$00            
d35c  m1     sta  $7ea15d,x       
d360  m1     rep  #$20            
d362  m0     lda  $26             
d364  m0     clc                  
d365  m0     adc  #$a1da          
d368  m0     sta  $7ea15b,x       
d36c  m0     sta  $7ea15e,x       
d370  m0     txa                  
d371  m0     clc                  
d372  m0     adc  #$0006          
d375  m0     tax                  
d376  m0     lda  #$0000          
d379  m0     bra  $d395           
d37b  m0     sep  #$20             ; h = 1: one line on row 0
d37d  m1     lda  #$01            
d37f  m1     sta  $7ea15a,x       
d383  m1     rep  #$20            
d385  m0     lda  $26             
d387  m0     clc                  
d388  m0     adc  #$a1da          
d38b  m0     sta  $7ea15b,x       
d38f  m0     inx                  
d390  m0     inx                  
d391  m0     inx                  
d392  m0     lda  #$0000          
d395  m0     sta  $1c              ; c
d397  m0     clc                  
d398  m0     adc  $5c             
d39a  m0     beq  $d3be           
d39c  m0     bmi  $d3be           
d39e  m0     sep  #$20             ; the band: one row per line, from row -c
d3a0  m1     ora  #$80            
d3a2  m1     sta  $7ea15a,x       
d3a6  m1     rep  #$20            
d3a8  m0     lda  #$0000          
d3ab  m0     sec                  
d3ac  m0     sbc  $1c             
d3ae  m0     asl  a               
d3af  m0     asl  a               
d3b0  m0     clc                  
d3b1  m0     adc  $26             
d3b3  m0     clc                  
d3b4  m0     adc  #$a1da          
d3b7  m0     sta  $7ea15b,x       
d3bb  m0     inx                  
d3bc  m0     inx                  
d3bd  m0     inx                  
d3be  m0     sep  #$20             ; the final entry and the end byte
d3c0  m1     lda  #$01            
d3c2  m1     sta  $7ea15a,x       
d3c6  m1     lda  #$00            
d3c8  m1     sta  $7ea15d,x       
d3cc  m1     rep  #$20            
d3ce  m0     lda  $26             
d3d0  m0     clc                  
d3d1  m0     adc  #$a2da          
d3d4  m0     sta  $7ea15b,x       
d3d8  m0     lda  #$0036           ; the Y step: ($36 - height) * 256 / height
d3db  m0     sec                  
d3dc  m0     sbc  $5c             
d3de  m0     xba                  
d3df  m0     sta  $4204           
d3e2  m0     sep  #$20            
d3e4  m1     lda  $5c             
d3e6  m1     sta  $4206           
d3e9  m1     rep  #$20            
d3eb  m0     lda  $5c              ; R rows, at least one
d3ed  m0     bne  $d3f0           
d3ef  m0     inc  a               
d3f0  m0     asl  a               
d3f1  m0     asl  a               
d3f2  m0     clc                  
d3f3  m0     adc  $26             
d3f5  m0     sta  $28             
d3f7  m0     lda  $4214           
d3fa  m0     sta  $1c             
d3fc  m0     lda  $89              ; y0
d3fe  m0     ldx  $26             

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:d18e jsr b3:d1a1 jmp b3:d1d1 jmp b3:d304 rts
