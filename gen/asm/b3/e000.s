; Bank $B3, page $E000: the end of the picture pair copy, the tile rectangle
; copy, the large picture copy, two set-up writers, the scene graphics load
; and four HDMA channel set-ups.
.page b3:e000
.total 280                  ; counted from the runs
.modes m0=161 m1=119
.data b3:e03d b3:e048 picture_small_offsets
.data b3:e064 b3:e071 picture_large_offsets
.data b3:e322 b3:e3ff coldata_rows

; scene_copy_picture_pair, from $E000: the rest of the first rectangle and the
; second one, which runs on into scene_copy_tile_rect.
.insn b3:e000 b3:e012
.inmode m0 b3:e000 b3:e01d
e000  m0     sta $1c              ; seven rows of five words at $6D46
e002  m0     lda #$0005
e005  m0     sta $1e
e007  m0     lda #$6d46
e00a  m0     sta $2116
e00d  m0     sta $1a
e00f  m0     jsr $e01f            ; scene_copy_tile_rect
e012  m0     lda #$0007           ; seven more at $6D55, through the copy's own return
e015  m0     sta $1c
e017  m0     lda #$6d55
e01a  m0     sta $2116
e01d  m0     sta $1a

; scene_copy_tile_rect: rows of words from unpack_buffer to VRAM, $20 words
; apart.
.routine scene_copy_tile_rect b3:e01f b3:e03c 15 m0=15
.insn b3:e01f b3:e03c
e01f  m0     ldy $1e              ; scene_copy_tile_rect: one row
e021  m0     lda $7f0000,x
e025  m0     sta $2118
e028  m0     inx 
e029  m0     inx 
e02a  m0     dey 
e02b  m0     bne $e021
e02d  m0     lda $1a              ; the next row
e02f  m0     clc 
e030  m0     adc #$0020
e033  m0     sta $1a
e035  m0     sta $2116
e038  m0     dec $1c
e03a  m0     bne $e01f
e03c  m0     rts 

; scene_copy_picture_large: one rectangle of 12 x 14 words at $6D0A.
; choice: the offset is read with LDX abs,Y after ASL / TAY.
.routine scene_copy_picture_large b3:e049 b3:e063 12 m0=12
.insn b3:e049
e049  m0     asl a                ; scene_copy_picture_large: 14 rows of 12 words at $6D0A
e04a  m0     tay 
e04b  m0     ldx $e058,y
e04e  m0     lda #$000e
e051  m0     sta $1c
e053  m0     lda #$000c
e056  m0     sta $1e
e058  m0     lda #$6d0a
e05b  m0     sta $2116
e05e  m0     sta $1a
e060  m0     jsr $e01f            ; scene_copy_tile_rect
e063  m0     rts 

; scene_set_fixed_scroll: BG1/BG2 scroll through 8-bit stores, then on to
; scene_load_graphics.
; choice: the accumulator is loaded as $FBE0 before the switch to 8 bits, so
; that XBA brings $FB and $FF in turn for the horizontal registers; with this
; the routine ends on $E09D.
.routine scene_set_fixed_scroll b3:e072 b3:e09d 19 m0=3 m1=16
.inmode m1 b3:e077 b3:e099
.insn b3:e072 b3:e09b
e072  m0     lda #$fbe0           ; scene_set_fixed_scroll: vertical $FFE0, horizontal $FFFB
e075  m0     sep #$20
e077  m1     sta $210e
e07a  m1     lda #$ff
e07c  m1     sta $210e
e07f  m1     lda #$e0
e081  m1     sta $2110
e084  m1     lda #$ff
e086  m1     sta $2110
e089  m1     xba 
e08a  m1     sta $210d
e08d  m1     xba 
e08e  m1     sta $210d
e091  m1     xba 
e092  m1     sta $210f
e095  m1     xba 
e096  m1     sta $210f
e099  m1     rep #$20
e09b  m0     jmp $e0c6            ; scene_load_graphics

; scene_fill_map_6c00_palette.
.routine scene_fill_map_6c00_palette b3:e09e b3:e0c5 15 m0=15
.insn b3:e09e
e09e  m0     lda #$6c00           ; scene_fill_map_6c00_palette
e0a1  m0     sta $2116
e0a4  m0     ldx #$0400
e0a7  m0     lda #$0122
e0aa  m0     sta $2118
e0ad  m0     dex 
e0ae  m0     bne $e0aa
e0b0  m0     jsr $e0c6            ; scene_load_graphics
e0b3  m0     lda #$004c           ; 48 colours from colour 80
e0b6  m0     ldx #$000c
e0b9  m0     ldy #$0050
e0bc  m0     jsl $bb856d          ; gfx_load_palette
e0c0  m0     lda #$02e0           ; the player objects' pos_y limit
e0c3  m0     sta $c8
e0c5  m0     rts 

; scene_load_graphics: graphics sets 0 and the scene's, its RAM preset and
; palette.
.routine scene_load_graphics b3:e0c6 b3:e0e8 11 m0=11
.insn b3:e0c6
e0c6  m0     lda #$0000           ; scene_load_graphics
e0c9  m0     jsl $bb8567          ; gfx_load_set
e0cd  m0     lda $0781
e0d0  m0     jsl $bb8567          ; gfx_load_set
e0d4  m0     lda $077f
e0d7  m0     jsl $bb856a          ; gfx_apply_ram_preset
e0db  m0     lda $1b57
e0de  m0     ldx #$0020
e0e1  m0     ldy #$0000
e0e4  m0     jsl $bb856d          ; gfx_load_palette: 128 colours from colour 0
e0e8  m0     rts 

; scene_hdma_setup_bg2_scroll: the 15 pointer entries, TM/TS and
; CGWSEL/CGADSUB, channel 3.
.routine scene_hdma_setup_bg2_scroll b3:e0e9 b3:e12f 27 m0=19 m1=8
.inmode m1 b3:e113 b3:e127
.insn b3:e0e9
e0e9  m0     jsr $ecb9            ; scene_hdma_setup_bg2_scroll: scene_set_vram_budget
e0ec  m0     ldx #$0000           ; 15 entries: $90 lines from $A51A
e0ef  m0     lda #$0090
e0f2  m0     sta $7ea4ea,x
e0f6  m0     lda #$a51a
e0f9  m0     sta $7ea4eb,x
e0fd  m0     inx 
e0fe  m0     inx 
e0ff  m0     inx 
e100  m0     cpx #$002d
e103  m0     bne $e0ef
e105  m0     lda #$1113           ; TM/TS
e108  m0     sta $212c
e10b  m0     lda #$0202           ; CGWSEL/CGADSUB
e10e  m0     sta $2130
e111  m0     sep #$20
e113  m1     ldx #$0f43           ; channel 3
e116  m1     stx $4330
e119  m1     ldx #$a4ea
e11c  m1     stx $4332
e11f  m1     lda #$7e
e121  m1     sta $4334
e124  m1     sta $4337
e127  m1     rep #$20
e129  m0     lda #$0801
e12c  m0     sta $04e4            ; dma_enable_mirror
e12f  m0     rts 

; scene_hdma_setup_layer_scroll: the same pointer entries, channels 1 to 4.
.routine scene_hdma_setup_layer_scroll b3:e130 b3:e1a6 44 m0=15 m1=29
.inmode m1 b3:e14e b3:e19e
.insn b3:e130
e130  m0     jsr $ecb9            ; scene_hdma_setup_layer_scroll: scene_set_vram_budget
e133  m0     ldx #$0000           ; 15 entries: $90 lines from $A51A
e136  m0     lda #$0090
e139  m0     sta $7ea4ea,x
e13d  m0     lda #$a51a
e140  m0     sta $7ea4eb,x
e144  m0     inx 
e145  m0     inx 
e146  m0     inx 
e147  m0     cpx #$002d
e14a  m0     bne $e136
e14c  m0     sep #$20
e14e  m1     ldx #$2c01           ; channel 1
e151  m1     stx $4310
e154  m1     ldx #$a15a
e157  m1     stx $4312
e15a  m1     lda #$7e
e15c  m1     sta $4314
e15f  m1     sta $4317
e162  m1     ldx #$3001           ; channel 2
e165  m1     stx $4320
e168  m1     ldx #$a1da
e16b  m1     stx $4322
e16e  m1     lda #$7e
e170  m1     sta $4324
e173  m1     sta $4327
e176  m1     ldx #$0f43           ; channel 3
e179  m1     stx $4330
e17c  m1     ldx #$a4ea
e17f  m1     stx $4332
e182  m1     lda #$7e
e184  m1     sta $4334
e187  m1     sta $4337
e18a  m1     ldx #$1143           ; channel 4
e18d  m1     stx $4340
e190  m1     ldx #$a4ea
e193  m1     stx $4342
e196  m1     lda #$7e
e198  m1     sta $4344
e19b  m1     sta $4347
e19e  m1     rep #$20
e1a0  m0     lda #$1e01
e1a3  m0     sta $04e4            ; dma_enable_mirror
e1a6  m0     rts 

; scene_hdma_setup_window_colour: ten table words, channels 1 to 3.
.routine scene_hdma_setup_window_colour b3:e1a7 b3:e232 46 m0=24 m1=22
.inmode m1 b3:e1ee b3:e22a
.insn b3:e1a7
e1a7  m0     lda #$11c0           ; scene_hdma_setup_window_colour: vram_queue_budget
e1aa  m0     sta $80
e1ac  m0     lda #$004c
e1af  m0     sta $7ea17a
e1b3  m0     sta $7ea17c
e1b7  m0     lda #$1201
e1ba  m0     sta $7ea17e
e1be  m0     lda #$00c0
e1c1  m0     sta $7ea1aa
e1c5  m0     lda #$0080
e1c8  m0     sta $7ea1ac
e1cc  m0     lda #$0040
e1cf  m0     sta $7ea1c6
e1d3  m0     lda #$0058
e1d6  m0     sta $7ea1da
e1da  m0     lda #$0001
e1dd  m0     sta $7ea1df
e1e1  m0     sta $7ea35c          ; scene_flash_timer
e1e5  m0     lda #$0842
e1e8  m0     sta $7ea1dd
e1ec  m0     sep #$20
e1ee  m1     ldx #$2d00           ; channel 1
e1f1  m1     stx $4310
e1f4  m1     ldx #$a17a
e1f7  m1     stx $4312
e1fa  m1     lda #$7e
e1fc  m1     sta $4314
e1ff  m1     sta $4317
e202  m1     ldx #$2601           ; channel 2
e205  m1     stx $4320
e208  m1     ldx #$a19a
e20b  m1     stx $4322
e20e  m1     lda #$7e
e210  m1     sta $4324
e213  m1     sta $4327
e216  m1     ldx #$2103           ; channel 3
e219  m1     stx $4330
e21c  m1     ldx #$a1da
e21f  m1     stx $4332
e222  m1     lda #$7e
e224  m1     sta $4334
e227  m1     sta $4337
e22a  m1     rep #$20
e22c  m0     lda #$0c01
e22f  m0     sta $04e4            ; dma_enable_mirror
e232  m0     rts 

; scene_hdma_setup_windows_coldata: the COLDATA table, the four window
; templates, channels 1 to 6.
; choice: the second count $00CE is loaded again; with this the routine ends
; on $E321.
.routine scene_hdma_setup_windows_coldata b3:e233 b3:e321 79 m0=35 m1=44
.inmode m1 b3:e29f b3:e319
.insn b3:e233 b3:e321
e233  m0     jsr $ecb3            ; scene_hdma_setup_windows_coldata: scene_hdma_off_set_budget
e236  m0     lda #$00ff
e239  m0     sta $7ea15a
e23d  m0     sta $7ea15c
e241  m0     lda #$0020           ; the COLDATA table's line counts
e244  m0     sta $7ea16a
e248  m0     lda #$00ce
e24b  m0     sta $7ea16d
e24f  m0     lda #$00ce
e252  m0     sta $7ea170
e256  m0     lda #$0001
e259  m0     sta $7ea173
e25d  m0     lda #$e322           ; and its data addresses
e260  m0     sta $7ea16b
e264  m0     sta $7ea16e
e268  m0     lda #$e370
e26b  m0     sta $7ea171
e26f  m0     lda #$e322
e272  m0     sta $7ea174
e276  m0     ldx #$000e           ; the four window templates, last word first
e279  m0     lda $b3e57a,x
e27d  m0     sta $7ea17a,x
e281  m0     lda $b3e58a,x
e285  m0     sta $7ea18a,x
e289  m0     lda $b3e59a,x
e28d  m0     sta $7ea19a,x
e291  m0     lda $b3e5a4,x
e295  m0     sta $7ea1aa,x
e299  m0     dex 
e29a  m0     dex 
e29b  m0     bpl $e279
e29d  m0     sep #$20
e29f  m1     ldx #$2640           ; channel 1
e2a2  m1     stx $4310
e2a5  m1     ldx #$a17a
e2a8  m1     stx $4312
e2ab  m1     lda #$7e
e2ad  m1     sta $4314
e2b0  m1     sta $4317
e2b3  m1     ldx #$2740           ; channel 2
e2b6  m1     stx $4320
e2b9  m1     ldx #$a18a
e2bc  m1     stx $4322
e2bf  m1     lda #$7e
e2c1  m1     sta $4324
e2c4  m1     sta $4327
e2c7  m1     ldx #$2840           ; channel 3
e2ca  m1     stx $4330
e2cd  m1     ldx #$a19a
e2d0  m1     stx $4332
e2d3  m1     lda #$7e
e2d5  m1     sta $4334
e2d8  m1     sta $4337
e2db  m1     ldx #$2940           ; channel 4
e2de  m1     stx $4340
e2e1  m1     ldx #$a1aa
e2e4  m1     stx $4342
e2e7  m1     lda #$7e
e2e9  m1     sta $4344
e2ec  m1     sta $4347
e2ef  m1     ldx #$3240           ; channel 5
e2f2  m1     stx $4350
e2f5  m1     ldx #$a16a
e2f8  m1     stx $4352
e2fb  m1     lda #$7e
e2fd  m1     sta $4354
e300  m1     lda #$b3
e302  m1     sta $4357
e305  m1     ldx #$2c00           ; channel 6
e308  m1     stx $4360
e30b  m1     ldx #$a1ba
e30e  m1     stx $4362
e311  m1     lda #$7e
e313  m1     sta $4364
e316  m1     sta $4367
e319  m1     rep #$20
e31b  m0     lda #$7e01
e31e  m0     sta $04e4            ; dma_enable_mirror
e321  m0     rts 
