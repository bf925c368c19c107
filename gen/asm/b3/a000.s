; Bank $B3, page $A000: the end of the raster writer (the rest of the page is
; listed with the code that follows it).
.page b3:a000
.share raster_tail a000 a0ac 52 m0=47 m1=5
.share stage_and_bands pending
.share short_writers a3a4 a3ff 32 m0=20 m1=12

; scene_vblank_raster, from $A000 to its return.
.routine scene_vblank_raster_tail b3:a000 b3:a0ac 52 m0=47 m1=5
.inmode m0 b3:a000 b3:a09c
.inmode m1 b3:a09e b3:a0aa
.insn b3:a0ac
a000  m0  sta $7ea604
a004  m0  sta $7ea606
a008  m0  sta $7ea608
a00c  m0  lda $196d                 ; the horizontal block
a00f  m0  sta $7ea51a
a013  m0  sta $7ea51c
a017  m0  sta $7ea51e
a01b  m0  sta $7ea520
a01f  m0  inc a
a020  m0  sta $7ea522
a024  m0  sta $7ea524
a028  m0  sta $7ea526
a02c  m0  sta $7ea528
a030  m0  sta $7ea532
a034  m0  sta $7ea534
a038  m0  sta $7ea536
a03c  m0  sta $7ea538
a040  m0  inc a
a041  m0  sta $7ea52a
a045  m0  sta $7ea52c
a049  m0  sta $7ea52e
a04d  m0  sta $7ea530
a051  m0  lda $196d                 ; the half-speed block
a054  m0  lsr a
a055  m0  sta $7ea58a
a059  m0  sta $7ea58c
a05d  m0  sta $7ea58e
a061  m0  inc a
a062  m0  sta $7ea590
a066  m0  sta $7ea592
a06a  m0  sta $7ea594
a06e  m0  sta $7ea5a4
a072  m0  sta $7ea5a6
a076  m0  sta $7ea5a8
a07a  m0  inc a
a07b  m0  sta $7ea596
a07f  m0  sta $7ea598
a083  m0  sta $7ea5a0
a087  m0  sta $7ea5a2
a08b  m0  inc a
a08c  m0  sta $7ea59a
a090  m0  sta $7ea59c
a094  m0  sta $7ea59e
a098  m0  lda $1975
a09b  m0  lsr a
a09c  m0  sep #$20
a09e  m1  sta $2112
a0a1  m1  stz $2112
a0a4  m1  lda $04ec
a0a7  m1  sta $2100
a0aa  m1  rep #$20
a0ac  m0  rts


; scene_vblank_set_brightness: start the frame's DMA and HDMA, flush the
; queues, set the brightness; no scroll register is touched.
.routine scene_vblank_set_brightness b3:a3a4 b3:a3bc 9 m0=6 m1=3
.insn b3:a3ae b3:a3b2
.inmode m0 b3:a3a4 b3:a3b2
.inmode m1 b3:a3b4 b3:a3ba
a3a4  m0  lda $04e4                 ; MDMAEN from the low byte, HDMAEN from the high
a3a7  m0  sta $420b
a3aa  m0  jsl $b3d843               ; vram_queue_flush
a3ae  m0  jsl $80801e               ; one queued CGRAM transfer
a3b2  m0  sep #$20
a3b4  m1  lda $04ec
a3b7  m1  sta $2100
a3ba  m1  rep #$20
a3bc  m0  rts

; scene_vblank_split_scroll: as above, then the BG3 split, BG2 from $1C49/$1C4B.
.routine scene_vblank_split_scroll b3:a3bd b3:a3eb 17 m0=8 m1=9
.insn b3:a3c7 b3:a3cb b3:a3ce
.inmode m0 b3:a3bd b3:a3d1
.inmode m1 b3:a3d3 b3:a3e9
a3bd  m0  lda $04e4
a3c0  m0  sta $420b
a3c3  m0  jsl $b3d843
a3c7  m0  jsl $80801e
a3cb  m0  jsr $8158                 ; BG3VOFS and its table words
a3ce  m0  lda $1c49
a3d1  m0  sep #$20
a3d3  m1  sta $210f                 ; both bytes of $1C49
a3d6  m1  xba
a3d7  m1  sta $210f
a3da  m1  lda $1c4b                 ; only the low byte; the high bits are cleared
a3dd  m1  sta $2110
a3e0  m1  stz $2110
a3e3  m1  lda $04ec
a3e6  m1  sta $2100
a3e9  m1  rep #$20
a3eb  m0  rts

; scene_vblank_wipe_window, its start: the rest runs on in the next page and
; returns from the last of these calls to $B3:A402.
.insn b3:a3ec b3:a3fe
.inmode m0 b3:a3ec b3:a3fe
a3ec  m0  lda $04e4
a3ef  m0  sta $420b
a3f2  m0  jsl $b3d843
a3f6  m0  jsl $80801e               ; up to three queued CGRAM transfers
a3fa  m0  jsl $80801e
a3fe  m0  jsl $80801e
