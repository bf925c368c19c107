; Bank $B3, page $A000: the end of the raster writer, the staged-layer,
; scroll-band, brightness and split-scroll writers, two stray decodes and the
; start of the wipe window writer.
.page b3:a000
.total 367
.modes m0=233 m1=134
.share raster_tail a000 a0ac 52 m0=47 m1=5
.share stage_layers a0ad a236 156 m0=77 m1=79   ; the writer's 154 and the two strays
.share scroll_bands a237 a3a3 127 m0=89 m1=38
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


; scene_vblank_stage_layers: the usual start, the channel 2 table by the
; frame, the camera-word offsets, two one-time layer stages counted by $15E4,
; the window edges, a third stage with the colour and ripple, then BG3 and the
; brightness.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
; The two stray entries at $A15A and $A15C start inside its instructions: the
; routine's figure leaves them out, the share above counts them (156: 77 and 79).
.routine scene_vblank_stage_layers b3:a0ad b3:a236 154 m0=75 m1=79 except b3:a15a b3:a15c
.insn b3:a0ad b3:a15a b3:a15c
.insn b3:a0c3 b3:a0d7 b3:a109 b3:a135 b3:a16a b3:a1ac b3:a1b4 b3:a1d8 b3:a21e b3:a236
.insn b3:a158 b3:a15b
.inmode m0 b3:a0ad b3:a0df
.inmode m1 b3:a0e1 b3:a107
.inmode m0 b3:a109 b3:a111
.inmode m1 b3:a113 b3:a118
.inmode m0 b3:a11a b3:a13d
.inmode m1 b3:a13f b3:a144
.inmode m0 b3:a146 b3:a176
.inmode m1 b3:a178 b3:a17e
.inmode m0 b3:a180 b3:a18f
.inmode m1 b3:a191 b3:a194
.inmode m0 b3:a196 b3:a1a5
.inmode m1 b3:a1a7 b3:a1aa
.inmode m0 b3:a1ac b3:a1b4
.inmode m1 b3:a1b6 b3:a1c9
.inmode m0 b3:a1cb b3:a1cf
.inmode m1 b3:a1d1 b3:a21c
.inmode m0 b3:a21e b3:a21e
.inmode m1 b3:a220 b3:a234
a0ad  m0  lda $04e4
a0b0  m0  sta $420b
a0b3  m0  jsl $b3d843               ; vram_queue_flush
a0b7  m0  jsl $80801e               ; up to three queued CGRAM transfers
a0bb  m0  jsl $80801e
a0bf  m0  jsl $80801e
a0c3  m0  lda $00                   ; channel 2 table: one of two addresses
a0c5  m0  eor #$0000
a0c8  m0  and #$0001
a0cb  m0  beq $a0d0
a0cd  m0  lda #$0010
a0d0  m0  clc
a0d1  m0  adc #$a100
a0d4  m0  sta $4322
a0d7  m0  lda $15e6
a0da  m0  bne $a109
a0dc  m0  lda $1b77
a0df  m0  sep #$20
a0e1  m1  sta $210d
a0e4  m1  xba
a0e5  m1  sta $210d
a0e8  m1  lda $1b79
a0eb  m1  sta $210e
a0ee  m1  stz $210e
a0f1  m1  lda $196d
a0f4  m1  sta $210f
a0f7  m1  lda $196e                 ; the high byte less one, in 8 bits
a0fa  m1  dec a
a0fb  m1  sta $210f
a0fe  m1  lda $1975
a101  m1  sta $2110
a104  m1  stz $2110
a107  m1  rep #$20
a109  m0  lda $15e4                 ; stage 1
a10c  m0  cmp #$0000
a10f  m0  bne $a135
a111  m0  sep #$20
a113  m1  lda #$13
a115  m1  sta $212c
a118  m1  rep #$20
a11a  m0  lda #$0000
a11d  m0  sta $210b
a120  m0  lda #$0000
a123  m0  sta $2107
a126  m0  lda #$0000
a129  m0  sta $2130
a12c  m0  lda #$0000
a12f  m0  sta $2123
a132  m0  inc $15e4
a135  m0  lda $15e4                 ; stage 2, may follow stage 1 in one frame
a138  m0  cmp #$0001
a13b  m0  bne $a16a
a13d  m0  sep #$20
a13f  m1  lda #$13
a141  m1  sta $212c
a144  m1  rep #$20
a146  m0  lda $04e4
a149  m0  eor #$0000
a14c  m0  sta $04e4
a14f  m0  lda #$0000
a152  m0  sta $210b
a155  m0  lda #$0000
a158  m0  sta $2107
a15a  m0  and ($a9,x)               ; stray decode from $A15A, inside the store above
a15b  m0  lda #$2102                ; low byte $02 is the COP of the stray at $A15C
a15c  m0  cop #$21                  ; stray decode from $A15C
a15e  m0  sta $2130
a161  m0  lda #$0000
a164  m0  sta $2123
a167  m0  inc $15e4
a16a  m0  lda #$0000                ; window edges from fixed world positions
a16d  m0  sec
a16e  m0  sbc $196d
a171  m0  bpl $a176
a173  m0  lda #$0000
a176  m0  sep #$20
a178  m1  sta $2128
a17b  m1  sta $2126
a17e  m1  rep #$20
a180  m0  lda #$0100
a183  m0  sec
a184  m0  sbc $196d
a187  m0  cmp #$0100
a18a  m0  bcc $a18f
a18c  m0  lda #$00ff
a18f  m0  sep #$20
a191  m1  sta $2127
a194  m1  rep #$20
a196  m0  lda #$0100
a199  m0  sec
a19a  m0  sbc $196d
a19d  m0  cmp #$0100
a1a0  m0  bcc $a1a5
a1a2  m0  lda #$00ff
a1a5  m0  sep #$20
a1a7  m1  sta $2129
a1aa  m1  rep #$20
a1ac  m0  lda $15e4                 ; stage 3
a1af  m0  cmp #$0002
a1b2  m0  bne $a21e
a1b4  m0  sep #$20
a1b6  m1  lda $05af
a1b9  m1  bit #$40
a1bb  m1  bne $a1d8
a1bd  m1  lda #$e0
a1bf  m1  sta $2132
a1c2  m1  lda $15e6
a1c5  m1  bit #$02
a1c7  m1  beq $a1d8
a1c9  m1  rep #$20
a1cb  m0  jsl $808018               ; kern_random
a1cf  m0  sep #$20
a1d1  m1  and #$1f
a1d3  m1  ora #$e0
a1d5  m1  sta $2132
a1d8  m1  lda $00                   ; ripple: ten times the frame, in 8 bits
a1da  m1  asl a
a1db  m1  sta $1a
a1dd  m1  asl a
a1de  m1  asl a
a1df  m1  clc
a1e0  m1  adc $1a
a1e2  m1  and #$0f
a1e4  m1  sec
a1e5  m1  sbc $00
a1e7  m1  clc
a1e8  m1  adc $196d
a1eb  m1  sta $210f
a1ee  m1  stz $210f
a1f1  m1  lda $15e6
a1f4  m1  and #$03
a1f6  m1  sta $7ea17f
a1fa  m1  lda $1975
a1fd  m1  sec
a1fe  m1  sbc #$10
a200  m1  sta $2110
a203  m1  stz $2110
a206  m1  lda $196d
a209  m1  sta $210d
a20c  m1  lda $196e
a20f  m1  dec a
a210  m1  sta $210d
a213  m1  lda $1975
a216  m1  sta $210e
a219  m1  stz $210e
a21c  m1  rep #$20
a21e  m0  sep #$20                  ; BG3 and the brightness
a220  m1  lda $196d
a223  m1  clc
a224  m1  adc $7ea35a
a228  m1  sta $2111
a22b  m1  stz $2111
a22e  m1  lda $04ec
a231  m1  sta $2100
a234  m1  rep #$20
a236  m0  rts

; scene_vblank_scroll_bands: prologue, pending palette patch, the band table
; from $1B79, the parity words, the counter words, then the scroll registers.
; choice: the values of the immediates the text leaves open are placeholders
; here; the bytes of the user's image decide (pages whose bytes differ stay
; with the interpreter).
.routine scene_vblank_scroll_bands b3:a237 b3:a3a3 127 m0=89 m1=38
.insn b3:a277 b3:a2a6 b3:a2b6 b3:a2cc b3:a2e1 b3:a310 b3:a336 b3:a33a b3:a357 b3:a3a3
.inmode m0 b3:a237 b3:a240
.inmode m1 b3:a242 b3:a275
.inmode m0 b3:a277 b3:a35b
.inmode m1 b3:a35d b3:a363
.inmode m0 b3:a365 b3:a369
.inmode m1 b3:a36b b3:a3a1
a237  m0  jsr $80f4                 ; vblank_prologue
a23a  m0  lda $7ea69a               ; cgram_patch_request
a23e  m0  beq $a277
a240  m0  sep #$20
a242  m1  sta $2121                 ; CGADD from the low byte
a245  m1  lda $7ea69c
a249  m1  sta $2122
a24c  m1  lda $7ea69d
a250  m1  sta $2122
a253  m1  lda $7ea69e
a257  m1  sta $2122
a25a  m1  lda $7ea69f
a25e  m1  sta $2122
a261  m1  lda $7ea6a0
a265  m1  sta $2122
a268  m1  lda $7ea6a1
a26c  m1  sta $2122
a26f  m1  lda #$00                  ; choice: the value left in the low byte
a271  m1  sta $7ea69a
a275  m1  rep #$20
a277  m0  ldx #$0000                ; choice: the first table offset
a27a  m0  lda $1b79
a27d  m0  eor #$ffff                ; choice: the EOR value
a280  m0  cmp #$8000                ; choice: the compare values of the band table
a283  m0  bmi $a2b6
a285  m0  cmp #$0070
a288  m0  bcc $a2a6
a28a  m0  sbc #$0070
a28d  m0  cmp #$0070
a290  m0  bcc $a295
a292  m0  lda #$0070
a295  m0  sta $7ea15a,x
a299  m0  lda #$0000
a29c  m0  sta $7ea15b,x
a2a0  m0  ldx #$0002
a2a3  m0  lda #$0070
a2a6  m0  sta $7ea15a,x
a2aa  m0  lda #$0000
a2ad  m0  sta $7ea15b,x
a2b1  m0  inx
a2b2  m0  inx
a2b3  m0  lda #$0000
a2b6  m0  clc
a2b7  m0  adc #$0070
a2ba  m0  cmp #$0000
a2bd  m0  bmi $a2cc
a2bf  m0  sta $7ea15a,x
a2c3  m0  lda #$0000
a2c6  m0  sta $7ea15b,x
a2ca  m0  inx
a2cb  m0  inx
a2cc  m0  lda #$0001                ; the closing entry, always written
a2cf  m0  sta $7ea15a,x
a2d3  m0  lda #$0000
a2d6  m0  sta $7ea15b,x
a2da  m0  lda #$0000
a2dd  m0  sta $7ea15c,x
a2e1  m0  lda $00                   ; frame_tick
a2e3  m0  bit #$0001
a2e6  m0  bne $a310
a2e8  m0  lda #$0000                ; even frame (choice: the values of both sets)
a2eb  m0  sta $7ea17e
a2ef  m0  lda #$0000
a2f2  m0  sta $7ea181
a2f6  m0  lda #$0000
a2f9  m0  sta $7ea18e
a2fd  m0  lda #$0000
a300  m0  sta $7ea191
a304  m0  lda #$0000
a307  m0  sta $7ea19e
a30b  m0  lda #$0000
a30e  m0  bra $a336
a310  m0  lda #$0001                ; odd frame
a313  m0  sta $7ea17e
a317  m0  lda #$0001
a31a  m0  sta $7ea181
a31e  m0  lda #$0001
a321  m0  sta $7ea18e
a325  m0  lda #$0001
a328  m0  sta $7ea191
a32c  m0  lda #$0001
a32f  m0  sta $7ea19e
a333  m0  lda #$0001
a336  m0  sta $7ea1ae
a33a  m0  lda $15e2
a33d  m0  beq $a357
a33f  m0  dec a
a340  m0  asl a
a341  m0  asl a
a342  m0  asl a
a343  m0  asl a
a344  m0  and #$00f0                ; choice: the mask and the two addends
a347  m0  clc
a348  m0  adc #$0000
a34b  m0  sta $7ea16e
a34f  m0  clc
a350  m0  adc #$0010
a353  m0  sta $7ea171
a357  m0  lda $196d                 ; BG3 at half the camera speed
a35a  m0  lsr a
a35b  m0  sep #$20
a35d  m1  sta $2111
a360  m1  stz $2111
a363  m1  rep #$20
a365  m0  lda $1975
a368  m0  lsr a
a369  m0  sep #$20
a36b  m1  sta $2112
a36e  m1  stz $2112
a371  m1  lda $1b77                 ; BG1: both bytes across, the low byte down
a374  m1  sta $210d
a377  m1  lda $1b78
a37a  m1  sta $210d
a37d  m1  lda $1b79
a380  m1  sta $210e
a383  m1  stz $210e
a386  m1  lda $196d                 ; BG2 from the camera
a389  m1  sta $210f
a38c  m1  lda $196e
a38f  m1  sta $210f
a392  m1  lda $1975
a395  m1  sta $2110
a398  m1  stz $2110
a39b  m1  lda $04ec
a39e  m1  sta $2100
a3a1  m1  rep #$20
a3a3  m0  rts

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

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:a146 b3:a158 sta b3:a15c cop
