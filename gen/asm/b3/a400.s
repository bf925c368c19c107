; Bank $B3, page $A400: the wipe window writer from its first return on, the
; scene frame table, two frame handlers, the held-frame exit, the map patch
; and the start of its table.
.page b3:a400
.share wipe_window a402 a62d 205 m0=150 m1=55
.share exit_and_handlers a62e a7ff 130 m0=130   ; the handlers' 22 and the exit and map patch, counted from the lines
.data b3:a62e b3:a677 scene_frame_table
.data b3:a7c0 b3:a7ff scene_map_patch_table

; scene_vblank_wipe_window, from the return of its last CGRAM call. The band
; lives in $7E:A21C (left), $7E:A21E (right), $7E:A21A (limit) and $15E6 with
; its copy from the previous frame at $7E:A220; $1BF5 is the step.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
.routine scene_vblank_wipe_window_rest b3:a402 b3:a62d 205 m0=150 m1=55
.insn b3:a402 b3:a40d b3:a434 b3:a441 b3:a471 b3:a487 b3:a4ad b3:a4c4 b3:a4d7
.insn b3:a4f1 b3:a4f5 b3:a500 b3:a524 b3:a546 b3:a5a7 b3:a5b6 b3:a5c8 b3:a62d
.inmode m0 b3:a402 b3:a4c4
.inmode m1 b3:a4c6 b3:a4d5
.inmode m0 b3:a4d7 b3:a4f5
.inmode m1 b3:a4f7 b3:a4fe
.inmode m0 b3:a500 b3:a500
.inmode m1 b3:a502 b3:a522
.inmode m0 b3:a524 b3:a5de
.inmode m1 b3:a5e0 b3:a62b
a402  m0  lda $194b                 ; object_freeze_mask: frozen runs only the scroll part
a405  m0  bit #$0004
a408  m0  beq $a40d
a40a  m0  jmp $a5c8
a40d  m0  lda $7ea220               ; start the band when bit 1 goes from clear to set
a411  m0  bit #$0002
a414  m0  bne $a434
a416  m0  lda $15e6
a419  m0  bit #$0002
a41c  m0  beq $a434
a41e  m0  bit #$0004
a421  m0  beq $a428                 ; choice: the value for bit 2 set first, as the text names it
a423  m0  lda #$0100
a426  m0  bra $a42b
a428  m0  lda #$0000
a42b  m0  sta $7ea21c
a42f  m0  inc a
a430  m0  sta $7ea21e
a434  m0  lda $15e6
a437  m0  sta $7ea220
a43b  m0  lda #$0008
a43e  m0  trb $15e6
a441  m0  lda $7ea21e               ; closed band: nothing moves
a445  m0  cmp $7ea21c
a449  m0  bcc $a4c4
a44b  m0  lda #$0008
a44e  m0  tsb $15e6
a451  m0  lda $15e6
a454  m0  bit #$0004
a457  m0  bne $a471
a459  m0  lda $7ea21e               ; leading edge toward higher X
a45d  m0  clc
a45e  m0  adc $1bf5
a461  m0  cmp $7ea21a
a465  m0  bcc $a46b
a467  m0  lda $7ea21a
a46b  m0  sta $7ea21e
a46f  m0  bra $a487
a471  m0  lda $7ea21c               ; leading edge toward lower X
a475  m0  sec
a476  m0  sbc $1bf5
a479  m0  cmp $7ea21a
a47d  m0  bcs $a483
a47f  m0  lda $7ea21a
a483  m0  sta $7ea21c
a487  m0  lda $15e6                 ; trailing edge, only while bit 1 is clear
a48a  m0  bit #$0002
a48d  m0  bne $a4c4
a48f  m0  bit #$0004
a492  m0  bne $a4ad
a494  m0  lda $7ea21c
a498  m0  clc
a499  m0  adc $1bf5
a49c  m0  cmp $7ea21a
a4a0  m0  bcc $a4a7
a4a2  m0  lda $7ea21a               ; one past the limit
a4a6  m0  inc a
a4a7  m0  sta $7ea21c
a4ab  m0  bra $a4c4
a4ad  m0  lda $7ea21e
a4b1  m0  sec
a4b2  m0  sbc $1bf5
a4b5  m0  cmp $7ea21a
a4b9  m0  bcs $a4c0
a4bb  m0  lda $7ea21a               ; one short of the limit
a4bf  m0  dec a
a4c0  m0  sta $7ea21e
a4c4  m0  sep #$20
a4c6  m1  lda #$60
a4c8  m1  sec
a4c9  m1  sbc $1973
a4cc  m1  sta $7ea23a
a4d0  m1  lda #$e0
a4d2  m1  sta $2132
a4d5  m1  rep #$20
a4d7  m0  lda $05af                 ; random fixed colour
a4da  m0  bit #$0040
a4dd  m0  bne $a500
a4df  m0  lda $15e6
a4e2  m0  and #$0010
a4e5  m0  bne $a4f1
a4e7  m0  lda $7ea21e
a4eb  m0  cmp $7ea21c
a4ef  m0  bcc $a500
a4f1  m0  jsl $808018               ; kern_random
a4f5  m0  sep #$20
a4f7  m1  and #$1f
a4f9  m1  ora #$e0
a4fb  m1  sta $2132
a4fe  m1  rep #$20
a500  m0  sep #$20
a502  m1  lda $15e6                 ; sub-screen layers
a505  m1  and #$03
a507  m1  ora #$10
a509  m1  sta $212d
a50c  m1  lda #$60                  ; one line count into four tables
a50e  m1  sec
a50f  m1  sbc $1973
a512  m1  sta $7ea15d
a516  m1  sta $7ea25d
a51a  m1  sta $7ea1ed
a51e  m1  sta $7ea26d
a522  m1  rep #$20
a524  m0  lda $7e9b5c               ; the carry out of LSR enters the ADC
a528  m0  and #$fffe
a52b  m0  lsr a
a52c  m0  adc $1975
a52f  m0  clc
a530  m0  adc #$0000
a533  m0  sta $7ea26b
a537  m0  sta $7ea26e
a53b  m0  lda $1975
a53e  m0  clc
a53f  m0  adc #$0000
a542  m0  sta $7ea271
a546  m0  lda #$0000                ; window bytes, overlapping word stores
a549  m0  sec
a54a  m0  sbc $196d
a54d  m0  bpl $a552
a54f  m0  lda #$0000
a552  m0  sta $7ea1fa
a556  m0  lda #$0100
a559  m0  sec
a55a  m0  sbc $196d
a55d  m0  cmp #$0100
a560  m0  bcc $a565
a562  m0  lda #$00ff
a565  m0  sta $7ea1fb
a569  m0  lda $7ea21c
a56d  m0  sec
a56e  m0  sbc $196d
a571  m0  bpl $a576
a573  m0  lda #$0000
a576  m0  cmp #$0100
a579  m0  bcc $a584
a57b  m0  lda #$00ff
a57e  m0  sta $7ea1fc
a582  m0  bra $a5a7
a584  m0  sta $7ea1fc
a588  m0  lda $7ea21e
a58c  m0  sec
a58d  m0  sbc $196d
a590  m0  bpl $a59b
a592  m0  lda #$0000
a595  m0  sta $7ea1fc
a599  m0  bra $a5a7
a59b  m0  cmp #$0100
a59e  m0  bcc $a5a3
a5a0  m0  lda #$00ff
a5a3  m0  sta $7ea1fd
a5a7  m0  lda $15e6
a5aa  m0  bit #$0001
a5ad  m0  bne $a5b6
a5af  m0  lda #$00ff
a5b2  m0  sta $7ea1fa
a5b6  m0  ldx #$0000                ; parity word
a5b9  m0  lda $00
a5bb  m0  bit #$0001
a5be  m0  bne $a5c3
a5c0  m0  ldx #$0001
a5c3  m0  txa
a5c4  m0  sta $7ea161
a5c8  m0  lda $7e995c               ; scroll part; the carry out of LSR enters the ADC
a5cc  m0  and #$fffe
a5cf  m0  lsr a
a5d0  m0  adc $196d
a5d3  m0  sta $7ea16a
a5d7  m0  lda $00
a5d9  m0  lsr a
a5da  m0  clc
a5db  m0  adc $196d
a5de  m0  sep #$20
a5e0  m1  sta $2111                 ; BG3HOFS, both bytes
a5e3  m1  xba
a5e4  m1  sta $2111
a5e7  m1  lda $00                   ; ripple: ten times the frame, in 8 bits
a5e9  m1  asl a
a5ea  m1  sta $1a
a5ec  m1  asl a
a5ed  m1  asl a
a5ee  m1  clc
a5ef  m1  adc $1a
a5f1  m1  and #$0f
a5f3  m1  sec
a5f4  m1  sbc $00
a5f6  m1  clc
a5f7  m1  adc $196d
a5fa  m1  sta $7ea24e
a5fe  m1  lda $196d
a601  m1  clc
a602  m1  adc $7ea254
a606  m1  sta $7ea24b
a60a  m1  lda $196d
a60d  m1  sta $210d
a610  m1  lda $196e
a613  m1  sta $210d
a616  m1  lda $1975                 ; one byte for both vertical offsets
a619  m1  sta $2110
a61c  m1  stz $2110
a61f  m1  sta $210e
a622  m1  stz $210e
a625  m1  lda $04ec
a628  m1  sta $2100
a62b  m1  rep #$20
a62d  m0  rts

; scene_frame_fixed_view: objects and the sprite list only; the joypad result
; is not looked at.
.routine scene_frame_fixed_view b3:a678 b3:a693 7 m0=7
.insn b3:a67c b3:a680 b3:a684 b3:a688 b3:a68c b3:a690
a678  m0  jsl $808015               ; kern_read_joypads
a67c  m0  jsl $bb85c1               ; obj_dispatch_all
a680  m0  jsl $b7800c               ; spr_begin_frame
a684  m0  jsl $b7800f               ; spr_draw_objects
a688  m0  jsl $808012               ; kern_clear_unused_sprites
a68c  m0  jsl $808021               ; kern_fade_step
a690  m0  jml $808006               ; kern_end_frame

; scene_frame_exit: a held frame gives back its tick, then runs the overlay
; frame or steps the fade (and starts the area once it is black).
.routine scene_frame_exit b3:a694 b3:a6c0 14 m0=14
.insn b3:a696 b3:a69c b3:a69e b3:a6a2 b3:a6a5 b3:a6a7 b3:a6ab b3:a6b1 b3:a6b5 b3:a6b9 b3:a6bd
a694  m0  dec $00                   ; frame_tick
a696  m0  lda $05b1                 ; state_flags_2
a699  m0  and #$0001                ; choice: the value of this mask and of the TRB mask
a69c  m0  beq $a6b9
a69e  m0  jsl $808021               ; kern_fade_step
a6a2  m0  lda $04ec                 ; brightness and fade step together
a6a5  m0  beq $a6ab
a6a7  m0  jml $808006
a6ab  m0  lda #$0040
a6ae  m0  trb $05af
a6b1  m0  jsl $bb85c7               ; scene_area_start
a6b5  m0  jml $808006
a6b9  m0  jsl $80804e               ; kern_overlay_frame
a6bd  m0  jml $808006

; scene_frame_raster_patch: the full frame of a scrolling scene with per-line
; scroll tables; a held frame goes to the exit at once.
.routine scene_frame_raster_patch b3:a6c1 b3:a6f6 15 m0=15
.insn b3:a6c5 b3:a6c7 b3:a6ca b3:a6cd b3:a6d1 b3:a6d5 b3:a6d9 b3:a6dc b3:a6e0 b3:a6e4
.insn b3:a6e8 b3:a6ec b3:a6f0 b3:a6f4
a6c1  m0  jsl $808015               ; kern_read_joypads: Z clear when held
a6c5  m0  bne $a6f4
a6c7  m0  jsr $a8e4                 ; scene_build_scroll_raster_tables
a6ca  m0  jsr $cadc                 ; scene_track_lead_level_crossing
a6cd  m0  jsl $bb8582               ; grid_view_scan
a6d1  m0  jsl $bb85c1               ; obj_dispatch_all
a6d5  m0  jsl $b7b009               ; cam_update
a6d9  m0  jsr $a6f7                 ; scene_apply_map_patch
a6dc  m0  jsl $b7b00c               ; bg_update_strips_e
a6e0  m0  jsl $b78000               ; spr_build_frame
a6e4  m0  jsl $bb85bb               ; spr_draw_particles
a6e8  m0  jsl $808012               ; kern_clear_unused_sprites
a6ec  m0  jsl $808021               ; kern_fade_step
a6f0  m0  jml $808006               ; kern_end_frame
a6f4  m0  jmp $a694                 ; scene_frame_exit

; scene_apply_map_patch: entry n of the table at $A7C0 (6 bytes each) when
; $15E6 = n; it queues the entry's VRAM transfers and then writes the map.
; A refused transfer returns at once with the patch still pending.
; choice: the values of the immediates (masks, counts, steps, the fixed
; source, bank and map values) are placeholders; the image decides.
; The count below is taken from the lines: the text gives every step and its
; addresses but no count for the exit and this routine.
.routine scene_apply_map_patch b3:a6f7 b3:a7bf 94 m0=94
.insn b3:a6fa b3:a6fc b3:a705 b3:a70c b3:a70e b3:a720 b3:a72c b3:a732 b3:a743 b3:a745
.insn b3:a748 b3:a755 b3:a75e b3:a75f b3:a776 b3:a77c b3:a78d b3:a78f b3:a792 b3:a79f b3:a7bf
a6f7  m0  lda $15e6
a6fa  m0  beq $a75e
a6fc  m0  dec a                     ; X := (n - 1) * 6
a6fd  m0  asl a
a6fe  m0  sta $1a
a700  m0  asl a
a701  m0  clc
a702  m0  adc $1a
a704  m0  tax
a705  m0  lda $b3a7c4,x             ; selector word
a709  m0  and #$fff8
a70c  m0  beq $a75f
a70e  m0  lsr a                     ; entry form: the source from the selector
a70f  m0  lsr a
a710  m0  lsr a
a711  m0  clc
a712  m0  adc $1967                 ; bg_map_stride
a715  m0  sta $1a
a717  m0  lda $8e
a719  m0  sta $1c
a71b  m0  lda #$0040
a71e  m0  sta $1d
a720  m0  lda $b3a7c4,x
a724  m0  and #$0007
a727  m0  tay
a728  m0  lda $b3a7c0,x             ; first VRAM word address
a72c  m0  sta $20
a72e  m0  jsl $b78012               ; gfx_queue_vram_dma; carry set: refused
a732  m0  bcs $a75e
a734  m0  lda $1a
a736  m0  clc
a737  m0  adc #$0040
a73a  m0  sta $1a
a73c  m0  lda $20
a73e  m0  clc
a73f  m0  adc #$0020
a742  m0  dey
a743  m0  bne $a72c
a745  m0  stz $15e6
a748  m0  lda $b3a7c2,x             ; the map word to patch
a74c  m0  clc
a74d  m0  adc $8c
a74f  m0  sta $1a
a751  m0  lda $8e
a753  m0  sta $1c
a755  m0  lda $b3a7c5,x
a759  m0  and #$03ff
a75c  m0  sta [$1a]
a75e  m0  rts
a75f  m0  lda #$8000                ; fixed form
a762  m0  sta $1a
a764  m0  lda #$007f
a767  m0  sta $1c
a769  m0  lda #$0040
a76c  m0  sta $1d
a76e  m0  ldy #$0002
a771  m0  lda $b3a7c0,x
a775  m0  inc a
a776  m0  sta $20
a778  m0  jsl $b78012
a77c  m0  bcs $a75e
a77e  m0  lda $1a
a780  m0  clc
a781  m0  adc #$0040
a784  m0  sta $1a
a786  m0  lda $20
a788  m0  clc
a789  m0  adc #$0020
a78c  m0  dey
a78d  m0  bne $a776
a78f  m0  stz $15e6
a792  m0  lda $b3a7c2,x
a796  m0  clc
a797  m0  adc $8c
a799  m0  sta $1a
a79b  m0  lda $8e
a79d  m0  sta $1c
a79f  m0  lda #$0000                ; two pairs of adjacent map words
a7a2  m0  sta [$1a]
a7a4  m0  inc $1a
a7a6  m0  inc $1a
a7a8  m0  inc a
a7a9  m0  sta [$1a]
a7ab  m0  lda $1a
a7ad  m0  clc
a7ae  m0  adc #$003c
a7b1  m0  sta $1a
a7b3  m0  lda #$0000
a7b6  m0  sta [$1a]
a7b8  m0  inc $1a
a7ba  m0  inc $1a
a7bc  m0  inc a
a7bd  m0  sta [$1a]
a7bf  m0  rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:a6b1 jsl
