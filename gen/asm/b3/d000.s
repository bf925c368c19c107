; Bank $B3, page $D000: the rest of the slant window tables, the window
; rectangle table with its two position routines, two frame handlers and the
; start of the stretch scroll tables.
.page b3:d000
.total 171                  ; counted from the runs
.modes m0=159 m1=12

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
d025  m0     sta  $7ea1d9,x       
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
d064  m0     sta  $7ea319,x       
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
d07b  m0     sta  $7ea3b9,x       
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
d098  m0     sta  $7ea279,x       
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
