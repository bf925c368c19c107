; Bank $B3, page $BC00: the end of the ripple tables builder, two frame
; handlers, the display-stage step and the start of the
; map-cell patch.
.page b3:bc00
.total 396
.modes m0=337 m1=59
.share ripple_tail bc00 bc47 26 m0=26
.share stage_track bc48 bc7b 15 m0=15
.share stage_display bc7c bf51 306 m0=247 m1=59
.share cell_patch bf82 bfff 49 m0=49
.data b3:bf52 b3:bf81 stage_tile_sources

; scene_build_ripple_tables, from $BC00: block A's last Y words, then back to
; data bank $B3.
.insn b3:bc00 b3:bc15 b3:bc46 b3:bc47
.inmode m0 b3:bc00 b3:bc47
bc00  m0  sta $a240
bc03  m0  sta $a244
bc06  m0  sta $a248
bc09  m0  sta $a24c
bc0c  m0  sta $a250
bc0f  m0  sta $a254
bc12  m0  sta $a258
bc15  m0  dec a
bc16  m0  sta $a1dc
bc19  m0  sta $a1e0
bc1c  m0  sta $a1e4
bc1f  m0  sta $a1e8
bc22  m0  sta $a1ec
bc25  m0  sta $a1f0
bc28  m0  sta $a1f4
bc2b  m0  sta $a1f8
bc2e  m0  sta $a21c
bc31  m0  sta $a220
bc34  m0  sta $a224
bc37  m0  sta $a228
bc3a  m0  sta $a22c
bc3d  m0  sta $a230
bc40  m0  sta $a234
bc43  m0  sta $a238
bc46  m0  plb                     ; data bank $B3
bc47  m0  rts

; scene_frame_stage_track: the lead's X picks the target stage, then the
; display-stage step.
.routine scene_frame_stage_track b3:bc48 b3:bc7b 15 m0=15
.insn b3:bc4c b3:bc4e b3:bc52 b3:bc56 b3:bc5a b3:bc5d b3:bc5f b3:bc62 b3:bc65 b3:bc69 b3:bc6d b3:bc71 b3:bc75 b3:bc79
bc48  m0  jsl $808015             ; kern_read_joypads: Z clear when held
bc4c  m0  bne $bc79
bc4e  m0  jsl $bb8582             ; grid_view_scan
bc52  m0  jsl $bb85c1             ; obj_dispatch_all
bc56  m0  jsl $b7b009             ; cam_update
bc5a  m0  ldx $04f9               ; player_lead_ptr
bc5d  m0  lda $12,x               ; the lead's pos_x pixel word
bc5f  m0  jsr $de89               ; scene_find_x_segment
bc62  m0  jsr $bc7c               ; scene_step_stage_display
bc65  m0  jsl $b7b00c             ; bg_update_strips_e
bc69  m0  jsl $b78000             ; spr_build_frame
bc6d  m0  jsl $808012             ; kern_clear_unused_sprites
bc71  m0  jsl $808021             ; kern_fade_step
bc75  m0  jml $808006             ; kern_end_frame
bc79  m0  jmp $a694               ; scene_frame_exit

; scene_step_stage_display: the upload countdown, the stage step toward the
; target, the scroll form and the edge and line-scroll tables, the animated
; tiles on odd frames and the transition cases.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
.routine scene_step_stage_display b3:bc7c b3:bf51 306 m0=247 m1=59
.insn b3:bc83 b3:bc9a b3:bcb0 b3:bcc7 b3:bcd0 b3:bd0d b3:bd58 b3:bd5e b3:bd60 b3:bdd9
.insn b3:bddc b3:bdde b3:bde0 b3:bde3 b3:bde9 b3:be1e b3:be1f b3:be49 b3:be85 b3:bec3
.insn b3:bec7 b3:becf b3:bedc b3:beec b3:beed b3:bef3 b3:befc b3:bf00 b3:bf12 b3:bf19
.insn b3:bf29 b3:bf30 b3:bf3e b3:bf4d b3:bf51
.insn b3:bc9a jsl b3:bcc7 jsl b3:be49 jsl b3:be85 jsl b3:bec3 jsl   ; the calls of gfx_queue_vram_dma
.insn b3:becf rts b3:bedc rts b3:beec rts b3:befc rts b3:bf4d rts b3:bf51 rts
.inmode m0 b3:bc7c b3:bd5e
.inmode m1 b3:bd60 b3:bdde
.inmode m0 b3:bde0 b3:bf12
.inmode m1 b3:bf14 b3:bf19
.inmode m0 b3:bf1b b3:bf29
.inmode m1 b3:bf2b b3:bf30
.inmode m0 b3:bf32 b3:bf51
bc7c  m0  lda $15ea               ; upload countdown
bc7f  m0  beq $bcd0
bc81  m0  bpl $bcb0
bc83  m0  lda #$8000
bc86  m0  sta $1a
bc88  m0  lda #$007e
bc8b  m0  sta $1c
bc8d  m0  lda #$0100
bc90  m0  sta $1d
bc92  m0  lda $15ea
bc95  m0  dec a
bc96  m0  eor #$0000
bc99  m0  xba                     ; the VRAM word address
bc9a  m0  jsl $b78012             ; gfx_queue_vram_dma
bc9e  m0  bcs $bcd0               ; refused: offered again next frame
bca0  m0  dec $15ea
bca3  m0  lda $15ea
bca6  m0  bit #$0003
bca9  m0  bne $bcd0
bcab  m0  stz $15ea               ; a negative count stops at a multiple of 4
bcae  m0  bra $bcd0
bcb0  m0  lda #$8000
bcb3  m0  sta $1a
bcb5  m0  lda #$007e
bcb8  m0  sta $1c
bcba  m0  lda #$0100
bcbd  m0  sta $1d
bcbf  m0  lda $15ea
bcc2  m0  dec a
bcc3  m0  eor #$0000
bcc6  m0  xba                     ; the VRAM word address
bcc7  m0  jsl $b78012
bccb  m0  bcs $bcd0
bccd  m0  dec $15ea
bcd0  m0  lda $15e6               ; stage step: only while no transition runs
bcd3  m0  cmp $15e4
bcd6  m0  bne $bd0d
bcd8  m0  cmp $15e8
bcdb  m0  beq $bd0d
bcdd  m0  bcs $bce4
bcdf  m0  inc $15e6
bce2  m0  bra $bd0d
bce4  m0  lda $15e8
bce7  m0  cmp #$0000
bcea  m0  bne $bcfc
bcec  m0  lda $15e4
bcef  m0  cmp #$0000
bcf2  m0  bne $bcfc
bcf4  m0  lda #$0000
bcf7  m0  sta $15e6
bcfa  m0  bra $bd0d
bcfc  m0  dec $15e6
bcff  m0  lda $15e6
bd02  m0  cmp #$0000
bd05  m0  bne $bd0d
bd07  m0  lda #$0000
bd0a  m0  sta $15e6
bd0d  m0  pea $b37e               ; data bank $7E; the byte $B3 stays for the PLB
bd10  m0  plb
bd11  m0  lda $0015e4
bd15  m0  clc
bd16  m0  adc $0015e6
bd1a  m0  cmp #$0000
bd1d  m0  beq $bd2f
bd1f  m0  bcs $bd4c
bd21  m0  lda #$0000              ; quarter-scroll form
bd24  m0  sta $7ea358             ; choice: long stores of $7E:A358 and long reads of the stage cells, as the addresses need
bd28  m0  lda $196d
bd2b  m0  lsr a
bd2c  m0  lsr a
bd2d  m0  bra $bd56
bd2f  m0  lda $0015e4             ; at the sum: the step counter decides
bd33  m0  cmp #$0000
bd36  m0  bne $bd43
bd38  m0  lda $0015e2
bd3c  m0  cmp #$0000
bd3f  m0  bcc $bd4c
bd41  m0  bra $bd21
bd43  m0  lda $0015e2
bd47  m0  cmp #$0000
bd4a  m0  bcc $bd21
bd4c  m0  lda $1973               ; full-scroll form
bd4f  m0  sta $7ea358
bd53  m0  lda $196d
bd56  m0  sta $1e                 ; the horizontal base
bd58  m0  ldy #$0000              ; edge table
bd5b  m0  ldx #$0000
bd5e  m0  sep #$20
bd60  m1  lda $a1fa,y
bd63  m1  and #$fc
bd65  m1  sta $a1fa,y
bd68  m1  lda $f6664b,x
bd6c  m1  sec
bd6d  m1  sbc $1e
bd6f  m1  sta $a16a,x
bd72  m1  lda $f6664c,x
bd76  m1  sec
bd77  m1  sbc $1e
bd79  m1  sta $a16b,x
bd7c  m1  cmp $a16a,x
bd7f  m1  bcs $bd96
bd81  m1  sta $1a                 ; swap the first pair
bd83  m1  lda $a16a,x
bd86  m1  sta $a16b,x
bd89  m1  lda $1a
bd8b  m1  sta $a16a,x
bd8e  m1  lda $a1fa,y
bd91  m1  eor #$01
bd93  m1  sta $a1fa,y
bd96  m1  lda $f6664d,x
bd9a  m1  bne $bdaa
bd9c  m1  lda #$ff                ; no second pair
bd9e  m1  sta $7ea16c,x           ; choice: long stores here, the two bytes the loop bounds need
bda2  m1  lda #$00
bda4  m1  sta $7ea16d,x
bda8  m1  bra $bdd4
bdaa  m1  sec
bdab  m1  sbc $1e
bdad  m1  sta $a16c,x
bdb0  m1  lda $f6664e,x
bdb4  m1  sec
bdb5  m1  sbc $1e
bdb7  m1  sta $a16d,x
bdba  m1  cmp $a16c,x
bdbd  m1  bcs $bdd4
bdbf  m1  sta $1a                 ; swap the second pair
bdc1  m1  lda $a16c,x
bdc4  m1  sta $a16d,x
bdc7  m1  lda $1a
bdc9  m1  sta $a16c,x
bdcc  m1  lda $a1fa,y
bdcf  m1  eor #$02
bdd1  m1  sta $a1fa,y
bdd4  m1  iny
bdd5  m1  inx
bdd6  m1  inx
bdd7  m1  inx
bdd8  m1  inx
bdd9  m1  cpx #$0040
bddc  m1  bne $bd60
bdde  m1  rep #$20
bde0  m0  ldy #$0000              ; line-scroll table
bde3  m0  lda $00
bde5  m0  asl a
bde6  m0  and #$00fe
bde9  m0  tax
bdea  m0  lda $1e
bdec  m0  asl a
bded  m0  asl a
bdee  m0  clc
bdef  m0  adc #$0000
bdf2  m0  clc
bdf3  m0  adc $00
bdf5  m0  sta $1a
bdf7  m0  lda $00
bdf9  m0  and #$00fe
bdfc  m0  tax
bdfd  m0  lda $b9f278,x           ; motion_sine_table
be01  m0  lsr a
be02  m0  lsr a
be03  m0  lsr a
be04  m0  lsr a
be05  m0  lsr a
be06  m0  clc
be07  m0  adc $1a
be09  m0  lsr a
be0a  m0  lsr a
be0b  m0  sta $a22a,y
be0e  m0  txa
be0f  m0  clc
be10  m0  adc #$0004
be13  m0  and #$00fe
be16  m0  tax
be17  m0  iny
be18  m0  iny
be19  m0  cpy #$0040
be1c  m0  bne $bdfd
be1e  m0  plb                     ; data bank $B3
be1f  m0  lda $15e6               ; animated tiles, on odd frames only
be22  m0  clc
be23  m0  adc $15e4
be26  m0  cmp #$0000
be29  m0  bcc $be4d
be2b  m0  lda $00
be2d  m0  bit #$0001
be30  m0  beq $be4d
be32  m0  and #$000e
be35  m0  tax
be36  m0  lda $b3bf72,x
be3a  m0  sta $1a
be3c  m0  lda #$007e
be3f  m0  sta $1c
be41  m0  lda #$0080
be44  m0  sta $1d
be46  m0  lda #$6000
be49  m0  jsl $b78012
be4d  m0  lda $15e6
be50  m0  clc
be51  m0  adc $15e4
be54  m0  cmp #$0000
be57  m0  bcc $bec7
be59  m0  lda $15e4
be5c  m0  clc
be5d  m0  adc $15e6
be60  m0  cmp #$0000
be63  m0  beq $be8b
be65  m0  bcs $bea5
be67  m0  lda $00                 ; lower side
be69  m0  bit #$0001
be6c  m0  beq $bec7
be6e  m0  and #$000e
be71  m0  tax
be72  m0  lda $b3bf62,x
be76  m0  sta $1a
be78  m0  lda #$007e
be7b  m0  sta $1c
be7d  m0  lda #$0080
be80  m0  sta $1d
be82  m0  lda #$6000
be85  m0  jsl $b78012
be89  m0  bra $bec7
be8b  m0  lda $15e4
be8e  m0  cmp #$0000
be91  m0  bne $be9d
be93  m0  lda $15e2
be96  m0  cmp #$0000
be99  m0  bcc $be67
be9b  m0  bra $bea5
be9d  m0  lda $15e2
bea0  m0  cmp #$0000
bea3  m0  bcs $be67
bea5  m0  lda $00                 ; upper side
bea7  m0  bit #$0001
beaa  m0  beq $bec7
beac  m0  and #$000e
beaf  m0  tax
beb0  m0  lda $b3bf52,x
beb4  m0  sta $1a
beb6  m0  lda #$007e
beb9  m0  sta $1c
bebb  m0  lda #$0080
bebe  m0  sta $1d
bec0  m0  lda #$6000
bec3  m0  jsl $b78012
bec7  m0  lda $15e6               ; transition
beca  m0  cmp $15e4
becd  m0  bne $bed0
becf  m0  rts
bed0  m0  bcs $bedd
bed2  m0  cmp #$0000
bed5  m0  beq $bf12
bed7  m0  cmp #$0001
beda  m0  beq $beed
bedc  m0  rts
bedd  m0  cmp #$0002
bee0  m0  beq $bf29
bee2  m0  cmp #$0003
bee5  m0  beq $bf00
bee7  m0  cmp #$0004
beea  m0  beq $bef3
beec  m0  rts
beed  m0  lda $15e2
bef0  m0  asl a
bef1  m0  bra $bf4e
bef3  m0  lda $15e2
bef6  m0  sec
bef7  m0  sbc #$0000
befa  m0  bpl $befd
befc  m0  rts
befd  m0  asl a
befe  m0  bra $bf4e
bf00  m0  inc $15e2
bf03  m0  lda $15e2
bf06  m0  lsr a
bf07  m0  clc
bf08  m0  adc #$0000
bf0b  m0  cmp #$0000
bf0e  m0  beq $bf3e
bf10  m0  bra $bf4e
bf12  m0  sep #$20
bf14  m1  lda #$00
bf16  m1  sta $212a               ; WBGLOG
bf19  m1  rep #$20
bf1b  m0  inc $15e2
bf1e  m0  lda $15e2
bf21  m0  lsr a
bf22  m0  cmp #$0000
bf25  m0  beq $bf3e
bf27  m0  bra $bf4e
bf29  m0  sep #$20
bf2b  m1  lda #$00
bf2d  m1  sta $212a
bf30  m1  rep #$20
bf32  m0  inc $15e2
bf35  m0  lda $15e2
bf38  m0  lsr a
bf39  m0  cmp #$0000
bf3c  m0  bne $bf4e
bf3e  m0  lda $15e6               ; the transition ends
bf41  m0  sta $15e4
bf44  m0  stz $15e2
bf47  m0  lda #$0000
bf4a  m0  sta $15ec
bf4d  m0  rts
bf4e  m0  sta $15ec
bf51  m0  rts

; scene_frame_cell_patch: window edges first, then the frame with the cell patch.
.routine scene_frame_cell_patch b3:bf82 b3:bfb0 13 m0=13
.insn b3:bf86 b3:bf88 b3:bf8b b3:bf8f b3:bf93 b3:bf97 b3:bf9a b3:bf9e b3:bfa2 b3:bfa6 b3:bfaa b3:bfae
bf82  m0  jsl $808015             ; kern_read_joypads: Z clear when held
bf86  m0  bne $bfae
bf88  m0  jsr $c0f4               ; scene_set_window_edges
bf8b  m0  jsl $bb8582             ; grid_view_scan
bf8f  m0  jsl $bb85c1             ; obj_dispatch_all
bf93  m0  jsl $b7b009             ; cam_update
bf97  m0  jsr $bfb1               ; scene_apply_cell_patch
bf9a  m0  jsl $b7c726             ; bg_update_strips_d
bf9e  m0  jsl $b78000             ; spr_build_frame
bfa2  m0  jsl $808012             ; kern_clear_unused_sprites
bfa6  m0  jsl $808021             ; kern_fade_step
bfaa  m0  jml $808006             ; kern_end_frame
bfae  m0  jmp $a694               ; scene_frame_exit

; scene_apply_cell_patch, to $C000: a pending request in $15E4 queues its run
; of blocks; once all are queued, the request is cleared and four map words
; are written. It runs on into the next page.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
.insn b3:bfb1 b3:bfb4 b3:bfbe b3:bfc0 b3:bfd8 b3:bfde b3:bfff
.inmode m0 b3:bfb1 b3:bfff
bfb1  m0  lda $15e4               ; patch request, 1-based
bfb4  m0  beq $c027
bfb6  m0  dec a
bfb7  m0  asl a
bfb8  m0  asl a
bfb9  m0  sta $22
bfbb  m0  cmp #$0000              ; the request that takes the second set
bfbe  m0  beq $c028
bfc0  m0  lda #$8000              ; first set
bfc3  m0  sta $1a
bfc5  m0  lda #$007e
bfc8  m0  sta $1c
bfca  m0  lda #$0040
bfcd  m0  sta $1d
bfcf  m0  ldx $22
bfd1  m0  lda $b3c090,x           ; VRAM word address of the first block
bfd5  m0  ldx #$0002
bfd8  m0  sta $20
bfda  m0  jsl $b78012             ; gfx_queue_vram_dma; carry set: refused
bfde  m0  bcs $c027
bfe0  m0  lda $1a
bfe2  m0  clc
bfe3  m0  adc #$0040
bfe6  m0  sta $1a
bfe8  m0  lda $20
bfea  m0  clc
bfeb  m0  adc #$0100
bfee  m0  dex
bfef  m0  bne $bfd8
bff1  m0  stz $15e4
bff4  m0  ldx $22
bff6  m0  lda $b3c092,x           ; the cells' offset in the map
bffa  m0  clc
bffb  m0  adc $8c
bffd  m0  sta $1a
bfff  m0  lda $8e
