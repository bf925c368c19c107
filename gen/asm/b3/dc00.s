; Bank $B3, page $DC00: the end of the 16 x 16 multiply, the set-up tilemap
; writers, the segment screen set-up and its segment lookup, the picture
; screen set-up and the start of the picture pair copy.
.page b3:dc00
.total 404                  ; counted from the runs
.modes m0=349 m1=55

; scene_mul16x16, from $DC00: the carry word of the second product, the third
; and fourth products.
; choice: the carry words are formed by LDA #0 / ADC #0; with these the
; routine ends on $DC42.
.insn b3:dc00 b3:dc42
.inmode m1 b3:dc0a b3:dc14
.inmode m1 b3:dc2b b3:dc35
dc00  m0     lda #$0000
dc03  m0     adc #$0000
dc06  m0     sta $1d
dc08  m0     sep #$20             ; x low * a high
dc0a  m1     lda $3e
dc0c  m1     sta $4202
dc0f  m1     lda $41
dc11  m1     sta $4203
dc14  m1     rep #$20
dc16  m0     lda $4216            ; the first read waits out the multiplier
dc19  m0     lda $4216
dc1c  m0     clc 
dc1d  m0     adc $1b
dc1f  m0     sta $1b
dc21  m0     lda #$0000
dc24  m0     adc #$0000
dc27  m0     sta $1d
dc29  m0     sep #$20             ; x high * a high
dc2b  m1     lda $3f
dc2d  m1     sta $4202
dc30  m1     lda $41
dc32  m1     sta $4203
dc35  m1     rep #$20
dc37  m0     lda $4216
dc3a  m0     lda $4216
dc3d  m0     clc 
dc3e  m0     adc $1c
dc40  m0     sta $1c
dc42  m0     rts 

; scene_write_swapped_rows.
.routine scene_write_swapped_rows b3:dc43 b3:dc66 16 m0=16
.insn b3:dc43
dc43  m0     jsr $e0c6            ; scene_write_swapped_rows: scene_load_graphics first
dc46  m0     lda #$7400
dc49  m0     sta $2116
dc4c  m0     ldy #$0000
dc4f  m0     tya                  ; word i XOR 16, + $0200
dc50  m0     eor #$0020
dc53  m0     tax 
dc54  m0     lda $f625cb,x
dc58  m0     clc 
dc59  m0     adc #$0200
dc5c  m0     sta $2118
dc5f  m0     iny 
dc60  m0     iny 
dc61  m0     cpy #$0200
dc64  m0     bne $dc4f
dc66  m0     rts 

; scene_fill_map_6c00.
.routine scene_fill_map_6c00 b3:dc67 b3:dc81 11 m0=11
.insn b3:dc67
dc67  m0     lda #$6c00           ; scene_fill_map_6c00
dc6a  m0     sta $2116
dc6d  m0     ldx #$0400
dc70  m0     lda #$0122
dc73  m0     sta $2118
dc76  m0     dex 
dc77  m0     bne $dc73
dc79  m0     jsr $e0c6            ; scene_load_graphics
dc7c  m0     lda #$02e0           ; the player objects' pos_y limit
dc7f  m0     sta $c8
dc81  m0     rts 

; scene_set_first_slots_behaviour.
.routine scene_set_first_slots_behaviour b3:dc82 b3:dc98 7 m0=7
.insn b3:dc82
dc82  m0     ldx #$0878           ; scene_set_first_slots_behaviour
dc85  m0     lda #$0128
dc88  m0     jsl $bb85c4          ; obj_set_behaviour
dc8c  m0     ldx #$08e6
dc8f  m0     lda #$0128
dc92  m0     jsl $bb85c4          ; obj_set_behaviour
dc96  m0     jmp $e0c6            ; scene_load_graphics

; scene_build_rotated_picture: the fills, the column and the picture turned
; over.
.routine scene_build_rotated_picture b3:dc99 b3:dd1f 53 m0=47 m1=6
.insn b3:dc99
.inmode m1 b3:dcbf b3:dcc4
.inmode m1 b3:dcda b3:dcdf
dc99  m0     lda #$6000           ; scene_build_rotated_picture: $005F x 2,049 from $6000
dc9c  m0     sta $2116
dc9f  m0     ldx #$0800
dca2  m0     lda #$005f
dca5  m0     sta $2118
dca8  m0     dex 
dca9  m0     bpl $dca5
dcab  m0     lda #$7800           ; $005F x 1,025 from $7800
dcae  m0     sta $2116
dcb1  m0     ldx #$0400
dcb4  m0     lda #$005f
dcb7  m0     sta $2118
dcba  m0     dex 
dcbb  m0     bpl $dcb7
dcbd  m0     sep #$20             ; a column: VMAIN $81
dcbf  m1     lda #$81
dcc1  m1     sta $2115
dcc4  m1     rep #$20
dcc6  m0     lda #$614f           ; $3C60 x 31 down from $614F
dcc9  m0     sta $2116
dccc  m0     ldx #$001e
dccf  m0     lda #$3c60
dcd2  m0     sta $2118
dcd5  m0     dex 
dcd6  m0     bpl $dcd2
dcd8  m0     sep #$20
dcda  m1     lda #$80
dcdc  m1     sta $2115
dcdf  m1     rep #$20
dce1  m0     lda #$790d           ; the picture, last word first, turned over
dce4  m0     sta $2116
dce7  m0     ldx #$01cc
dcea  m0     lda $e985da,x
dcee  m0     eor #$c000
dcf1  m0     sta $2118
dcf4  m0     dex 
dcf5  m0     dex 
dcf6  m0     bpl $dcea
dcf8  m0     lda #$7a0d
dcfb  m0     sta $2116
dcfe  m0     ldx #$0088
dd01  m0     lda $e98550,x
dd05  m0     eor #$c000
dd08  m0     sta $2118
dd0b  m0     dex 
dd0c  m0     dex 
dd0d  m0     bpl $dd01
dd0f  m0     jsr $e0c6            ; scene_load_graphics
dd12  m0     lda #$0010           ; 16 colours from colour 112
dd15  m0     ldx #$0004
dd18  m0     ldy #$0070
dd1b  m0     jsl $bb856d          ; gfx_load_palette
dd1f  m0     rts 

; scene_write_offset_map_7000.
.routine scene_write_offset_map_7000 b3:dd20 b3:dd50 20 m0=20
.insn b3:dd20
dd20  m0     lda #$7000           ; scene_write_offset_map_7000: $0172 x 1,025
dd23  m0     sta $2116
dd26  m0     ldx #$0400
dd29  m0     lda #$0172
dd2c  m0     sta $2118
dd2f  m0     dex 
dd30  m0     bpl $dd2c
dd32  m0     lda #$7000           ; then 736 words + $0172
dd35  m0     sta $2116
dd38  m0     ldx #$0000
dd3b  m0     lda $deff14,x
dd3f  m0     clc 
dd40  m0     adc #$0172
dd43  m0     sta $2118
dd46  m0     inx 
dd47  m0     inx 
dd48  m0     cpx #$05c0
dd4b  m0     bne $dd3b
dd4d  m0     jsr $e0c6            ; scene_load_graphics
dd50  m0     rts 

; scene_init_segment_screen: the start segment, the pattern map, the graphics,
; then the colours, layers and block of the segment value.
; choice: the zero words come from TDC (D = 0); the test for segment 4 skips
; to the test for segment 5; the four uploads are written out.
.routine scene_init_segment_screen b3:dd51 b3:de88 122 m0=83 m1=39
.insn b3:dd51 b3:dd5c b3:dd5f
.inmode m1 b3:ddd3 b3:dde6
.inmode m1 b3:ddf2 b3:de15
.inmode m1 b3:de2d b3:de50
dd51  m0     lda $0775            ; scene_init_segment_screen: the start position's segment
dd54  m0     and #$0400
dd57  m0     beq $dd5f
dd59  m0     lda $077b
dd5c  m0     jsr $de89            ; scene_find_x_segment
dd5f  m0     lda $15e8
dd62  m0     sta $15e6
dd65  m0     sta $15e4
dd68  m0     lda #$7000           ; the 4 x 4 tile pattern over the map
dd6b  m0     sta $2116
dd6e  m0     ldx #$0000
dd71  m0     txa 
dd72  m0     and #$0060
dd75  m0     lsr a
dd76  m0     lsr a
dd77  m0     lsr a
dd78  m0     sta $1a
dd7a  m0     txa 
dd7b  m0     and #$0003
dd7e  m0     ora $1a
dd80  m0     ora #$2000
dd83  m0     sta $2118
dd86  m0     inx 
dd87  m0     cpx #$0400
dd8a  m0     bne $dd71
dd8c  m0     jsr $e0c6            ; scene_load_graphics
dd8f  m0     lda #$2000           ; 512 zero words from $2000
dd92  m0     sta $2116
dd95  m0     ldx #$0200
dd98  m0     tdc 
dd99  m0     sta $2118
dd9c  m0     dex 
dd9d  m0     bne $dd99
dd9f  m0     lda $15e8            ; segment 2
dda2  m0     cmp #$0002
dda5  m0     bne $ddb6
dda7  m0     lda #$0001
ddaa  m0     sta $15e6
ddad  m0     sta $15e4
ddb0  m0     lda #$0066
ddb3  m0     sta $15e2
ddb6  m0     lda $15e8            ; colours 27 to 31, eleven bytes
ddb9  m0     beq $dde8
ddbb  m0     ldx #$0096
ddbe  m0     lda $05b9
ddc1  m0     cmp #$002c
ddc4  m0     bne $ddc9
ddc6  m0     ldx #$0136
ddc9  m0     cmp #$002d
ddcc  m0     bne $ddd1
ddce  m0     ldx #$01d6
ddd1  m0     sep #$20
ddd3  m1     lda #$1b
ddd5  m1     sta $2121
ddd8  m1     ldy #$000b
dddb  m1     lda $b399c5,x
dddf  m1     sta $2122
dde2  m1     inx 
dde3  m1     dey 
dde4  m1     bne $dddb
dde6  m1     rep #$20
dde8  m0     lda $15e8            ; from segment 4: colours 4 to 6
ddeb  m0     cmp #$0004
ddee  m0     bcc $de17
ddf0  m0     sep #$20
ddf2  m1     lda #$04
ddf4  m1     sta $2121
ddf7  m1     lda #$08
ddf9  m1     sta $2122
ddfc  m1     lda #$21
ddfe  m1     sta $2122
de01  m1     lda #$10
de03  m1     sta $2122
de06  m1     lda #$42
de08  m1     sta $2122
de0b  m1     lda #$18
de0d  m1     sta $2122
de10  m1     lda #$63
de12  m1     sta $2122
de15  m1     rep #$20
de17  m0     lda $15e8            ; from segment 5: layers, windows, colours 1 to 3, the block
de1a  m0     cmp #$0005
de1d  m0     bcc $de88
de1f  m0     lda #$0217
de22  m0     sta $212c
de25  m0     lda #$0007
de28  m0     sta $212e
de2b  m0     sep #$20
de2d  m1     lda #$01
de2f  m1     sta $2121
de32  m1     lda #$18
de34  m1     sta $2122
de37  m1     lda #$63
de39  m1     sta $2122
de3c  m1     lda #$9c
de3e  m1     sta $2122
de41  m1     lda #$73
de43  m1     sta $2122
de46  m1     lda #$ff
de48  m1     sta $2122
de4b  m1     lda #$7f
de4d  m1     sta $2122
de50  m1     rep #$20
de52  m0     lda #$7000
de55  m0     sta $2116
de58  m0     lda #$644b           ; four times the 512 bytes at $F6:644B
de5b  m0     ldx #$00f6
de5e  m0     ldy #$0200
de61  m0     jsr $8093            ; scene_dma0_upload
de64  m0     lda #$644b
de67  m0     ldx #$00f6
de6a  m0     ldy #$0200
de6d  m0     jsr $8093            ; scene_dma0_upload
de70  m0     lda #$644b
de73  m0     ldx #$00f6
de76  m0     ldy #$0200
de79  m0     jsr $8093            ; scene_dma0_upload
de7c  m0     lda #$644b
de7f  m0     ldx #$00f6
de82  m0     ldy #$0200
de85  m0     jsr $8093            ; scene_dma0_upload
de88  m0     rts 

; scene_find_x_segment: the first entry whose end word is not below the
; position.
; choice: Y starts at $FFFE and steps by 3 before each test, which reads the
; words at 1, 4, 7, ... as Y := 1 and a loop would.
.routine scene_find_x_segment b3:de89 b3:deb5 19 m0=19
.insn b3:de89
de89  m0     sta $000450          ; scene_find_x_segment
de8d  m0     ldx $0793
de90  m0     lda $ff9e08,x
de94  m0     sta $42
de96  m0     sta $15ec
de99  m0     lda #$00ff
de9c  m0     sta $44
de9e  m0     ldy #$fffe           ; from the end word of entry 0 on
dea1  m0     iny 
dea2  m0     iny 
dea3  m0     iny 
dea4  m0     lda [$42],y
dea6  m0     cmp $000450
deaa  m0     bcc $dea1
deac  m0     dey 
dead  m0     lda [$42],y
deaf  m0     and #$00ff
deb2  m0     sta $15e8
deb5  m0     rts 

; scene_fill_map_6800.
.routine scene_fill_map_6800 b3:deb6 b3:deca 8 m0=8
.insn b3:deb6
deb6  m0     lda #$6800           ; scene_fill_map_6800
deb9  m0     sta $2116
debc  m0     ldx #$0800
debf  m0     lda #$01ea
dec2  m0     sta $2118
dec5  m0     dex 
dec6  m0     bne $dec2
dec8  m0     jmp $e0c6            ; scene_load_graphics

; scene_write_offset_map_6800.
.routine scene_write_offset_map_6800 b3:decb b3:defa 19 m0=19
.insn b3:decb
decb  m0     lda #$6800           ; scene_write_offset_map_6800: $00EA x 2,048
dece  m0     sta $2116
ded1  m0     ldx #$0800
ded4  m0     lda #$00ea
ded7  m0     sta $2118
deda  m0     dex 
dedb  m0     bne $ded7
dedd  m0     lda #$6800           ; then 288 words - $0100
dee0  m0     sta $2116
dee3  m0     ldx #$0000
dee6  m0     lda $e8a634,x
deea  m0     sec 
deeb  m0     sbc #$0100
deee  m0     sta $2118
def1  m0     inx 
def2  m0     inx 
def3  m0     cpx #$0240
def6  m0     bne $dee6
def8  m0     jmp $e0c6            ; scene_load_graphics

; scene_fill_map_7000_palettes.
.routine scene_fill_map_7000_palettes b3:defb b3:df2a 17 m0=17
.insn b3:defb
defb  m0     lda #$7000           ; scene_fill_map_7000_palettes
defe  m0     sta $2116
df01  m0     ldx #$0400
df04  m0     lda #$00f2
df07  m0     sta $2118
df0a  m0     dex 
df0b  m0     bne $df07
df0d  m0     jsr $e0c6            ; scene_load_graphics
df10  m0     lda #$0027           ; 32 colours from colour 96
df13  m0     ldx #$0008
df16  m0     ldy #$0060
df19  m0     jsl $bb856d          ; gfx_load_palette
df1d  m0     lda #$0029           ; 16 colours from colour 0
df20  m0     ldx #$0004
df23  m0     ldy #$0000
df26  m0     jsl $bb856d          ; gfx_load_palette
df2a  m0     rts 

; scene_fill_map_7000.
.routine scene_fill_map_7000 b3:df2b b3:df40 9 m0=9
.insn b3:df2b
df2b  m0     lda #$7000           ; scene_fill_map_7000
df2e  m0     sta $2116
df31  m0     ldx #$0400
df34  m0     lda #$00f2
df37  m0     sta $2118
df3a  m0     dex 
df3b  m0     bne $df37
df3d  m0     jsr $e0c6            ; scene_load_graphics
df40  m0     rts 

; scene_write_priority_map_7400: the fill, then the copy on from $7400.
.routine scene_write_priority_map_7400 b3:df41 b3:df6a 17 m0=17
.insn b3:df41
df41  m0     lda #$7000           ; scene_write_priority_map_7400: $01D8 x 1,024
df44  m0     sta $2116
df47  m0     ldx #$0400
df4a  m0     lda #$01d8
df4d  m0     sta $2118
df50  m0     dex 
df51  m0     bne $df4d
df53  m0     ldx #$0000           ; on at $7400: 1,024 words with the priority bit
df56  m0     lda $ea7d8a,x
df5a  m0     ora #$2000
df5d  m0     sta $2118
df60  m0     inx 
df61  m0     inx 
df62  m0     cpx #$0800
df65  m0     bne $df56
df67  m0     jsr $e0c6            ; scene_load_graphics
df6a  m0     rts 

; scene_load_graphics_palette_44.
.routine scene_load_graphics_palette_44 b3:df6b b3:df7b 6 m0=6
.insn b3:df6b
df6b  m0     jsr $e0c6            ; scene_load_graphics_palette_44
df6e  m0     lda #$0044           ; 32 colours from colour 16
df71  m0     ldx #$0008
df74  m0     ldy #$0010
df77  m0     jsl $bb856d          ; gfx_load_palette
df7b  m0     rts 

; scene_fill_map_7800.
.routine scene_fill_map_7800 b3:df7c b3:df91 9 m0=9
.insn b3:df7c
df7c  m0     lda #$7800           ; scene_fill_map_7800
df7f  m0     sta $2116
df82  m0     ldx #$0800
df85  m0     lda #$0150
df88  m0     sta $2118
df8b  m0     dex 
df8c  m0     bne $df88
df8e  m0     jsr $e0c6            ; scene_load_graphics
df91  m0     rts 

; scene_init_picture_screen: the small or the large form by DP $BE.
; choice: the large form lies after the palette step's RTS and goes back to
; that step by BRA; so the small form runs on into it, and the calls fall at
; $DF9B, $DFAC, $DFB9, $DFD0, $DFDE and $DFEB, where the callers' tables of
; the graphics services put them.
.routine scene_init_picture_screen b3:df92 b3:dff7 38 m0=38
.insn b3:df92
.insn b3:df9b jsl b3:dfac jsl b3:dfb9 jsl b3:dfd0 jsl b3:dfde jsl b3:dfeb jsl
df92  m0     stz $196d            ; scene_init_picture_screen: the camera at 0
df95  m0     stz $1973
df98  m0     lda #$0031
df9b  m0     jsl $bb856a          ; gfx_apply_ram_preset
df9f  m0     stz $212c            ; TM/TS: no layer
dfa2  m0     lda $be              ; the picture number, after the preset
dfa4  m0     cmp #$0006
dfa7  m0     bcs $dfdb
dfa9  m0     lda #$003a
dfac  m0     jsl $bb8567          ; gfx_load_set
dfb0  m0     lda #$12e2
dfb3  m0     ldy #$00eb
dfb6  m0     ldx #$0000
dfb9  m0     jsl $bb85df          ; gfx_unpack_block
dfbd  m0     phk                  ; data bank $B3
dfbe  m0     plb 
dfbf  m0     lda $be
dfc1  m0     jsr $dff8            ; scene_copy_picture_pair
dfc4  m0     lda $be              ; palette $53 + the picture number
dfc6  m0     clc 
dfc7  m0     adc #$0053
dfca  m0     ldx #$0020
dfcd  m0     ldy #$0000
dfd0  m0     jsl $bb856d          ; gfx_load_palette
dfd4  m0     lda #$0080
dfd7  m0     sta $053d
dfda  m0     rts 
dfdb  m0     lda #$003c           ; the large form
dfde  m0     jsl $bb8567          ; gfx_load_set
dfe2  m0     lda #$19bb
dfe5  m0     ldy #$00eb
dfe8  m0     ldx #$0000
dfeb  m0     jsl $bb85df          ; gfx_unpack_block
dfef  m0     phk 
dff0  m0     plb 
dff1  m0     lda $be
dff3  m0     jsr $e049            ; scene_copy_picture_large
dff6  m0     bra $dfc4            ; on to the palette

; scene_copy_picture_pair, up to $DFFF (it goes on in the next page).
; choice: the offset is read with LDX abs,Y after ASL / TAY.
.insn b3:dff8 b3:dffd
dff8  m0     asl a                ; scene_copy_picture_pair: the picture's first word
dff9  m0     tay 
dffa  m0     ldx $e03d,y
dffd  m0     lda #$0007

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:de61 jsr b3:de6d jsr b3:de79 jsr b3:de85 jsr
