; Bank $BB, page $BB:BC00: the end of the frame record measurement, the
; palette variant builder with its five variants, and the colour blend.
.page bb:bc00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 277
.modes m0=226 m1=51

; gfx_frame_record_size from $BC03 on (its head and the load whose operand
; fills $BC00-$BC02 lie in the page before): A's low byte is the record's
; bank; the caller's data bank and Y are on the stack.
.routine frame_record_size_a_8bit bb:bc03 bb:bc28 19 m1=19
.routine frame_record_size_a_16bit bb:bc29 bb:bc37 10 m0=10
.routine frame_record_size_b_8bit bb:bc38 bb:bc66 20 m1=20
.routine frame_record_size_b_16bit bb:bc67 bb:bc72 9 m0=9
.inmode m1 bb:bc03 bb:bc27
.inmode m1 bb:bc38 bb:bc65
.operand bb:bc31 bb:bc6f
.insn bb:bc37 bb:bc72
bc03  m1  ldy $0452              ; the record's address in its bank
bc06  m1  pha
bc07  m1  plb                    ; the record's bank
bc08  m1  lda $3b                ; bit 7: the run's format
bc0a  m1  bmi $bc38
bc0c  m1  lda $0000,y            ; format A: b0 + b1 + b3
bc0f  m1  clc
bc10  m1  adc $0001,y
bc13  m1  adc $0003,y
bc16  m1  sta $3e
bc18  m1  stz $3f
bc1a  m1  tdc                    ; the direct page (0) into the high byte
bc1b  m1  lda $0000,y
bc1e  m1  asl a
bc1f  m1  asl a
bc20  m1  adc $0001,y
bc23  m1  adc $0003,y
bc26  m1  plb                    ; the caller's data bank
bc27  m1  rep #$20
bc29  m0  asl a
bc2a  m0  asl a
bc2b  m0  asl a
bc2c  m0  asl a
bc2d  m0  adc $3e
bc2f  m0  asl a
bc30  m0  adc #imm
bc33  m0  sta $045e
bc36  m0  ply
bc37  m0  rts
bc38  m1  lda $0000,y            ; format B: b0 + b1 + b3 + b8 + b10 + b12
bc3b  m1  clc
bc3c  m1  adc $0001,y
bc3f  m1  adc $0003,y
bc42  m1  adc $0008,y
bc45  m1  adc $000a,y
bc48  m1  adc $000c,y
bc4b  m1  sta $3e
bc4d  m1  stz $3f
bc4f  m1  tdc
bc50  m1  lda $0000,y
bc53  m1  adc $0008,y            ; with the carry of the plain sum
bc56  m1  asl a
bc57  m1  asl a
bc58  m1  adc $0001,y
bc5b  m1  adc $0003,y
bc5e  m1  adc $000a,y
bc61  m1  adc $000c,y
bc64  m1  plb
bc65  m1  rep #$20
bc67  m0  asl a
bc68  m0  asl a
bc69  m0  asl a
bc6a  m0  asl a
bc6b  m0  adc $3e
bc6d  m0  asl a
bc6e  m0  adc #imm
bc71  m0  ply                    ; nothing stored at $045E
bc72  m0  rts

; gfx_apply_palette_variant and pal_variant_tone_blend.
.routine palette_variant_dispatch_and_tone bb:bc73 bb:bd03 70 m0=70
.routine gfx_apply_palette_variant bb:bc73 bb:bcb9 34 m0=34
.routine pal_variant_tone_blend bb:bcba bb:bd03 36 m0=36
.operand bb:bc8e bb:bcbb bb:bcc9 bb:bcd5 bb:bce0 bb:bcf0 bb:bcf5
.insn bb:bcf9
bc73  m0  lda $0775              ; area_flags
bc76  m0  bit #$4000
bc79  m0  bne $bc9b
bc7b  m0  bit #$2000
bc7e  m0  bne $bca4
bc80  m0  bit #$1000
bc83  m0  bne $bcb0
bc85  m0  bit #$8000
bc88  m0  beq $bcb9              ; choice: on the zero flag of the test (BPL on the load's sign reads the same bit)
bc8a  m0  lda $05e5              ; mode_selector
bc8d  m0  cmp #imm
bc90  m0  bne $bcb9
bc92  m0  pea $bc7e              ; data bank $7E, then $BC
bc95  m0  plb
bc96  m0  jsr $be00              ; pal_variant_offset_component
bc99  m0  plb
bc9a  m0  rtl
bc9b  m0  pea $bc7e
bc9e  m0  plb
bc9f  m0  jsr $bcba              ; pal_variant_tone_blend
bca2  m0  plb
bca3  m0  rtl
bca4  m0  pea $bc7e
bca7  m0  plb
bca8  m0  jsr $bd77              ; pal_variant_halve
bcab  m0  jsr $bd8a              ; pal_variant_replace_colour
bcae  m0  plb
bcaf  m0  rtl
bcb0  m0  pea $bc7e
bcb3  m0  plb
bcb4  m0  jsr $bda3              ; pal_variant_invert_scale
bcb7  m0  plb
bcb8  m0  rtl
bcb9  m0  rtl                    ; no variant
bcba  m0  ldy #imm               ; pal_variant_tone_blend
bcbd  m0  tyx
bcbe  m0  lda $fd341b,x          ; variant_source_colours
bcc2  m0  sta $000022            ; S
bcc6  m0  sta $3a
bcc8  m0  and #imm
bccb  m0  sta $3c
bccd  m0  lda $3a
bccf  m0  lsr a
bcd0  m0  lsr a
bcd1  m0  lsr a
bcd2  m0  lsr a
bcd3  m0  lsr a
bcd4  m0  and #imm
bcd7  m0  clc
bcd8  m0  adc $3c
bcda  m0  sta $3c
bcdc  m0  lda $3b                ; S's high byte under k's low byte
bcde  m0  lsr a
bcdf  m0  and #imm
bce2  m0  clc
bce3  m0  adc $3c
bce5  m0  asl a
bce6  m0  tax
bce7  m0  lda $fd41d7,x          ; palette_tone_table
bceb  m0  sta $000024            ; T
bcef  m0  lda #imm
bcf2  m0  sta $3e                ; weight of S
bcf4  m0  lda #imm
bcf7  m0  sta $40                ; weight of T
bcf9  m0  jsr $bd04              ; pal_blend_colour
bcfc  m0  sta $3180,y            ; palette_buffer
bcff  m0  dey
bd00  m0  dey
bd01  m0  bpl $bcbd
bd03  m0  rts

; pal_blend_colour and pal_blend_component.
.routine pal_blend_m0_head bb:bd04 bb:bd3a 38 m0=38
.routine pal_blend_colour bb:bd04 bb:bd38 37 m0=37
.routine pal_blend_component bb:bd39 bb:bd76 28 m0=16 m1=12
.inmode m1 bb:bd3b bb:bd49
.inmode m0 bb:bd4b bb:bd51
.inmode m1 bb:bd53 bb:bd60
.inmode m0 bb:bd62 bb:bd76
.routine pal_blend_component_m1_a bb:bd3b bb:bd4a 6 m1=6
.routine pal_blend_component_m0_a bb:bd4b bb:bd52 3 m0=3
.routine pal_blend_component_m1_b bb:bd53 bb:bd61 6 m1=6
.routine pal_blend_component_m0_b bb:bd62 bb:bd76 12 m0=12
.operand bb:bd3c bb:bd5b bb:bd6f bb:bd74
.insn bb:bd39
bd04  m0  ldx $24                ; red
bd06  m0  lda $22
bd08  m0  jsr $bd39
bd0b  m0  sta $26
bd0d  m0  lda $24                ; green
bd0f  m0  lsr a
bd10  m0  lsr a
bd11  m0  lsr a
bd12  m0  lsr a
bd13  m0  lsr a
bd14  m0  tax
bd15  m0  lda $22
bd17  m0  lsr a
bd18  m0  lsr a
bd19  m0  lsr a
bd1a  m0  lsr a
bd1b  m0  lsr a
bd1c  m0  jsr $bd39
bd1f  m0  asl a
bd20  m0  asl a
bd21  m0  asl a
bd22  m0  asl a
bd23  m0  asl a
bd24  m0  tsb $26                ; the field ORed into the word in memory
bd26  m0  lda $25                ; blue
bd28  m0  lsr a
bd29  m0  lsr a
bd2a  m0  tax
bd2b  m0  lda $23
bd2d  m0  lsr a
bd2e  m0  lsr a
bd2f  m0  jsr $bd39
bd32  m0  asl a
bd33  m0  asl a
bd34  m0  tsb $27
bd36  m0  lda $26
bd38  m0  rts
bd39  m0  sep #$20               ; pal_blend_component
bd3b  m1  and #imm               ; the field mask for S
bd3d  m1  sta $004202            ; WRMPYA
bd41  m1  lda $3e                ; weight of S
bd43  m1  sta $004203            ; WRMPYB: the product starts
bd47  m1  lda ($00)              ; a delay read
bd49  m1  rep #$20
bd4b  m0  lda $004216            ; the first product
bd4f  m0  sta $3a
bd51  m0  sep #$20
bd53  m1  lda $40                ; weight of T
bd55  m1  sta $004202
bd59  m1  txa
bd5a  m1  and #imm               ; the field mask for T
bd5c  m1  sta $004203
bd60  m1  rep #$20
bd62  m0  lda $3a
bd64  m0  clc
bd65  m0  adc $004216
bd69  m0  lsr a
bd6a  m0  lsr a
bd6b  m0  lsr a
bd6c  m0  lsr a
bd6d  m0  lsr a
bd6e  m0  cmp #imm               ; the limit
bd71  m0  bcc $bd76
bd73  m0  lda #imm
bd76  m0  rts

; The other four variants: 83 instructions and the decode at $BDFA.
.routine palette_variants_other bb:bd77 bb:be26 83 m0=83 except bb:bdfa
.routine pal_variant_halve bb:bd77 bb:bd89 9 m0=9
.routine pal_variant_replace_colour bb:bd8a bb:bda2 11 m0=11
; 46 instructions of its own; the decode at $BDFA inside its last store is not one of them.
.routine pal_variant_invert_scale bb:bda3 bb:bdff 46 m0=46 except bb:bdfa
.routine pal_variant_offset_component bb:be00 bb:be26 17 m0=17
.operand bb:bd78 bb:bd80 bb:bd8b bb:bd92 bb:bd9c bb:bda4 bb:bdab
.operand bb:bdb0 bb:bdbb bb:bdc0 bb:bdc7 bb:bdd2 bb:bdd7 bb:bdda bb:bde1 bb:bdec bb:bdf1 bb:bdf4
.operand bb:be01 bb:be0a bb:be0e bb:be11 bb:be16 bb:be1b
.insn bb:bdfa
bd77  m0  ldx #imm               ; pal_variant_halve
bd7a  m0  lda $fd341b,x
bd7e  m0  lsr a
bd7f  m0  and #imm
bd82  m0  sta $3180,x
bd85  m0  dex
bd86  m0  dex
bd87  m0  bpl $bd7a
bd89  m0  rts
bd8a  m0  ldx #imm               ; pal_variant_replace_colour
bd8d  m0  lda $fd341b,x
bd91  m0  cmp #imm               ; the colour sought
bd94  m0  beq $bd9b
bd96  m0  dex
bd97  m0  dex
bd98  m0  bpl $bd8d
bd9a  m0  rts
bd9b  m0  lda #imm               ; the colour written
bd9e  m0  sta $3180,x
bda1  m0  bra $bd96
bda3  m0  ldx #imm               ; pal_variant_invert_scale
bda6  m0  lda $fd341b,x
bdaa  m0  eor #imm
bdad  m0  sta $1a
bdaf  m0  and #imm               ; field 1
bdb2  m0  sta $1e
bdb4  m0  lsr a
bdb5  m0  lsr a
bdb6  m0  clc
bdb7  m0  adc $1e                ; five quarters
bdb9  m0  sec
bdba  m0  sbc #imm
bdbd  m0  bpl $bdc2
bdbf  m0  lda #imm               ; the floor
bdc2  m0  sta $1c
bdc4  m0  lda $1a                ; field 2
bdc6  m0  and #imm
bdc9  m0  sta $1e
bdcb  m0  lsr a
bdcc  m0  lsr a
bdcd  m0  clc
bdce  m0  adc $1e
bdd0  m0  sec
bdd1  m0  sbc #imm
bdd4  m0  bpl $bdd9
bdd6  m0  lda #imm
bdd9  m0  and #imm               ; keep
bddc  m0  tsb $1c
bdde  m0  lda $1a                ; field 3
bde0  m0  and #imm
bde3  m0  sta $1e
bde5  m0  lsr a
bde6  m0  lsr a
bde7  m0  clc
bde8  m0  adc $1e
bdea  m0  sec
bdeb  m0  sbc #imm
bdee  m0  bpl $bdf3
bdf0  m0  lda #imm
bdf3  m0  and #imm
bdf6  m0  ora $1c
bdf8  m0  sta $3180,x
bdfa  m0  and ($ca),y            ; decoded from the store's address byte on
bdfb  m0  dex
bdfc  m0  dex
bdfd  m0  bpl $bda6
bdff  m0  rts
be00  m0  ldx #imm               ; pal_variant_offset_component
be03  m0  lda $fd341b,x
be07  m0  sta $1a
be09  m0  and #imm
be0c  m0  clc
be0d  m0  adc #imm               ; the offset
be10  m0  cmp #imm               ; the limit
be13  m0  bcc $be18
be15  m0  lda #imm
be18  m0  eor $1a
be1a  m0  and #imm               ; the merge mask
be1d  m0  eor $1a
be1f  m0  sta $3180,x
be22  m0  dex
be23  m0  dex
be24  m0  bpl $be03
be26  m0  rts
