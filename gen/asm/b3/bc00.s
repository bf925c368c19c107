; Bank $B3, page $BC00: the end of the ripple tables builder, two frame
; handlers, the display-stage step (not listed yet) and the start of the
; map-cell patch.
.page b3:bc00
.share ripple_tail bc00 bc47 26 m0=26
.share stage_track bc48 bc7b 15 m0=15
.share stage_display pending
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
