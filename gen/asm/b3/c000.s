; Bank $B3, page $C000: the end of the map-cell patch (its second parameter
; set included) and its table; the window edges and wave offsets, the frame
; handlers of the level-line and wave scenes, the wave scroll table with its
; two entry writers, and three more frame handlers (the last runs on into the
; next page).
.page b3:c000
.total 359                  ; counted from the runs of both shares
.modes m0=348 m1=11
.share cell_patch_tail c000 c08f 64 m0=64
.share frame_handlers c0f4 c3ff 295 m0=284 m1=11
.data b3:c090 b3:c0f3 cell_patch_table

; scene_apply_cell_patch, from $C001: the map words of the first set, then the
; second set whole.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
.insn b3:c001 b3:c027 b3:c028 b3:c040 b3:c042 b3:c08f
.inmode m0 b3:c001 b3:c08f
c001  m0  sta $1c
c003  m0  lda #$0000              ; two by two map words
c006  m0  sta [$1a]
c008  m0  inc $1a
c00a  m0  inc $1a
c00c  m0  lda #$0001
c00f  m0  sta [$1a]
c011  m0  lda $1a
c013  m0  clc
c014  m0  adc #$003c
c017  m0  sta $1a
c019  m0  lda #$0002
c01c  m0  sta [$1a]
c01e  m0  inc $1a
c020  m0  inc $1a
c022  m0  lda #$0003
c025  m0  sta [$1a]
c027  m0  rts
c028  m0  lda #$8100              ; second set
c02b  m0  sta $1a
c02d  m0  lda #$007e
c030  m0  sta $1c
c032  m0  lda #$0040
c035  m0  sta $1d
c037  m0  ldx $22
c039  m0  lda $b3c090,x
c03d  m0  ldx #$0002
c040  m0  sta $20
c042  m0  jsl $b78012
c046  m0  bcs $c027
c048  m0  lda $1a
c04a  m0  clc
c04b  m0  adc #$0040
c04e  m0  sta $1a
c050  m0  lda $20
c052  m0  clc
c053  m0  adc #$0100
c056  m0  dex
c057  m0  bne $c040
c059  m0  stz $15e4
c05c  m0  ldx $22
c05e  m0  lda $b3c092,x
c062  m0  clc
c063  m0  adc $8c
c065  m0  sta $1a
c067  m0  lda $8e
c069  m0  sta $1c
c06b  m0  lda #$0004
c06e  m0  sta [$1a]
c070  m0  inc $1a
c072  m0  inc $1a
c074  m0  lda #$0005
c077  m0  sta [$1a]
c079  m0  lda $1a
c07b  m0  clc
c07c  m0  adc #$003c
c07f  m0  sta $1a
c081  m0  lda #$0006
c084  m0  sta [$1a]
c086  m0  inc $1a
c088  m0  inc $1a
c08a  m0  lda #$0007
c08d  m0  sta [$1a]
c08f  m0  rts

; scene_set_window_edges: the four world X edges of the area, turned into
; screen columns for WH0-WH3; in the wave scenes (selector 7) the wave step
; and its sound cue.
; choice: the zero of WH1 and WH2 falls through the upper-limit test, and the
; selector is tested in 8-bit mode right after the WH3 write; with these the
; routine closes on $C1EC.
.routine scene_set_window_edges b3:c0f4 b3:c1ec 104 m0=93 m1=11
.inmode m1 b3:c16b b3:c16e
.inmode m1 b3:c185 b3:c188
.inmode m1 b3:c19f b3:c1a2
.inmode m1 b3:c1b6 b3:c1c0
.insn b3:c0f4 b3:c1ec

c0f4  m0     lda #$0158           ; the default set
c0f7  m0     sta $1a
c0f9  m0     lda #$0227
c0fc  m0     sta $1c
c0fe  m0     lda #$02d8
c101  m0     sta $1e
c103  m0     lda #$03a7
c106  m0     sta $20
c108  m0     lda $c0              ; area_index
c10a  m0     cmp #$0031
c10d  m0     bne $c125
c10f  m0     lda #$0178
c112  m0     sta $1a
c114  m0     lda #$0247
c117  m0     sta $1c
c119  m0     lda #$0318
c11c  m0     sta $1e
c11e  m0     lda #$03e7
c121  m0     sta $20
c123  m0     bra $c15e
c125  m0     cmp #$0098
c128  m0     bne $c140
c12a  m0     lda #$0058
c12d  m0     sta $1a
c12f  m0     lda #$0127
c132  m0     sta $1c
c134  m0     lda #$01f8
c137  m0     sta $1e
c139  m0     lda #$02c7
c13c  m0     sta $20
c13e  m0     bra $c15e
c140  m0     cmp #$0096           ; choice: the range as not below $96, then below $99
c143  m0     bcc $c15e
c145  m0     cmp #$0099
c148  m0     bcs $c15e
c14a  m0     lda #$0078
c14d  m0     sta $1a
c14f  m0     lda #$0147
c152  m0     sta $1c
c154  m0     lda #$01f8
c157  m0     sta $1e
c159  m0     lda #$02c7
c15c  m0     sta $20
c15e  m0     lda $1a              ; WH0: 0 when left of the screen
c160  m0     sec 
c161  m0     sbc $196d
c164  m0     bpl $c169
c166  m0     lda #$0000
c169  m0     sep #$20
c16b  m1     sta $2126
c16e  m1     rep #$20
c170  m0     lda $1c              ; WH1: limited to 0..$FF
c172  m0     sec 
c173  m0     sbc $196d
c176  m0     bpl $c17b
c178  m0     lda #$0000
c17b  m0     cmp #$0100
c17e  m0     bcc $c183
c180  m0     lda #$00ff
c183  m0     sep #$20
c185  m1     sta $2127
c188  m1     rep #$20
c18a  m0     lda $1e              ; WH2: limited to 0..$FF
c18c  m0     sec 
c18d  m0     sbc $196d
c190  m0     bpl $c195
c192  m0     lda #$0000
c195  m0     cmp #$0100
c198  m0     bcc $c19d
c19a  m0     lda #$00ff
c19d  m0     sep #$20
c19f  m1     sta $2128
c1a2  m1     rep #$20
c1a4  m0     lda $20              ; WH3: $FF when right of the screen
c1a6  m0     sec 
c1a7  m0     sbc $196d
c1aa  m0     bmi $c1b4
c1ac  m0     cmp #$00ff
c1af  m0     bcc $c1b4
c1b1  m0     lda #$00ff
c1b4  m0     sep #$20
c1b6  m1     sta $2129
c1b9  m1     lda $0760            ; extra set-up selector, low byte
c1bc  m1     and #$7f
c1be  m1     cmp #$07
c1c0  m1     rep #$20
c1c2  m0     bne $c1ec
c1c4  m0     jsr $c1f4            ; scene_wave_step
c1c7  m0     stx $1a
c1c9  m0     txa 
c1ca  m0     sec 
c1cb  m0     sbc #$00c8
c1ce  m0     cmp #$000c
c1d1  m0     bcs $c1da
c1d3  m0     lda #$001c
c1d6  m0     jsl $bff006          ; bf_keyed_lookup_8012
c1da  m0     lda $1a
c1dc  m0     sec 
c1dd  m0     sbc #$01c4
c1e0  m0     cmp #$000c
c1e3  m0     bcs $c1ec
c1e5  m0     lda #$001d
c1e8  m0     jsl $bff006          ; bf_keyed_lookup_8012
c1ec  m0     rts 

; scene_step_jitter (slot $B3:800C): two wave steps, so that both pairs agree.
.routine scene_step_jitter b3:c1ed b3:c1f3 3 m0=3
.insn b3:c1ed
c1ed  m0     jsr $c1f4            ; scene_wave_step, twice
c1f0  m0     jsr $c1f4
c1f3  m0     rtl 

; scene_wave_step: the previous pair from the current one, then a new
; horizontal offset (sine / 8, sign kept) and level value (sine / 64 rounded,
; + $1B, one byte).
.routine scene_wave_step b3:c1f4 b3:c23d 38 m0=38
.insn b3:c1f4 b3:c23d
c1f4  m0     lda $18a5            ; the current pair becomes the previous pair
c1f7  m0     sta $18a1
c1fa  m0     lda $18a7
c1fd  m0     sta $18a3
c200  m0     lda $00              ; frame_tick * 8
c202  m0     asl a
c203  m0     asl a
c204  m0     asl a
c205  m0     and #$01fe
c208  m0     tax 
c209  m0     lda $b9f278,x        ; motion_sine_table
c20d  m0     cmp #$8000           ; choice: three arithmetic shifts right by CMP #$8000 / ROR
c210  m0     ror a
c211  m0     cmp #$8000
c214  m0     ror a
c215  m0     cmp #$8000
c218  m0     ror a
c219  m0     sta $18a5
c21c  m0     lda $00              ; frame_tick * $10 + $1A0
c21e  m0     asl a
c21f  m0     asl a
c220  m0     asl a
c221  m0     asl a
c222  m0     clc 
c223  m0     adc #$01a0
c226  m0     and #$01fe
c229  m0     tax 
c22a  m0     lda $b9f278,x
c22e  m0     lsr a                ; / 64, the last bit out rounds
c22f  m0     lsr a
c230  m0     lsr a
c231  m0     lsr a
c232  m0     lsr a
c233  m0     lsr a
c234  m0     adc #$001b
c237  m0     and #$00ff
c23a  m0     sta $18a7
c23d  m0     rts 

; scene_frame_wave_level_b, second entry: the wave table, then on as
; scene_frame_level_b.
.routine scene_frame_wave_level_b_alt b3:c23e b3:c242 2 m0=2
.insn b3:c23e
c23e  m0     jsr $c2c4            ; scene_build_wave_scroll_table
c241  m0     bra $c281            ; on as scene_frame_level_b

; scene_frame_wave_level_c.
.routine scene_frame_wave_level_c b3:c243 b3:c261 9 m0=9
.insn b3:c243
c243  m0     jsr $c2c4            ; scene_build_wave_scroll_table
c246  m0     jsl $808015          ; kern_read_joypads: Z clear when held
c24a  m0     bne $c2c1
c24c  m0     jsl $bb8582          ; grid_view_scan
c250  m0     jsl $bb85c1          ; obj_dispatch_all
c254  m0     jsl $b7b009          ; cam_update
c258  m0     jsl $b7c4ea          ; bg_update_strips_c
c25c  m0     jsl $b78000          ; spr_build_frame
c260  m0     bra $c29b            ; scene_frame_level_tail

; scene_frame_wave_level_b.
.routine scene_frame_wave_level_b b3:c262 b3:c280 9 m0=9
.insn b3:c262
c262  m0     jsr $c2c4            ; scene_build_wave_scroll_table
c265  m0     jsl $808015          ; kern_read_joypads
c269  m0     bne $c2c1
c26b  m0     jsl $bb8582          ; grid_view_scan
c26f  m0     jsl $bb85c1          ; obj_dispatch_all
c273  m0     jsl $b7b009          ; cam_update
c277  m0     jsl $b7c2a3          ; bg_update_strips_b
c27b  m0     jsl $b78000          ; spr_build_frame
c27f  m0     bra $c29b            ; scene_frame_level_tail

; scene_frame_level_b, falling into the common tail.
.routine scene_frame_level_b b3:c281 b3:c29a 7 m0=7
.insn b3:c281
c281  m0     jsl $808015          ; kern_read_joypads
c285  m0     bne $c2c1
c287  m0     jsl $bb8582          ; grid_view_scan
c28b  m0     jsl $bb85c1          ; obj_dispatch_all
c28f  m0     jsl $b7b009          ; cam_update
c293  m0     jsl $b7c2a3          ; bg_update_strips_b
c297  m0     jsl $b78000          ; spr_build_frame

; scene_frame_level_tail: the level-line crossing and the particles in areas
; with a level line, then the frame's end; the held-frame exit stub.
; choice: bit $0010 is tested with BIT # on the loaded flags, which are then
; ORed and stored; with this the stub lands on $C2C1.
.routine scene_frame_level_tail b3:c29b b3:c2c3 13 m0=13
.insn b3:c29b b3:c2c1
c29b  m0     lda $050f            ; area_level_y: none when negative
c29e  m0     bmi $c2b5
c2a0  m0     jsr $cadc            ; scene_track_lead_level_crossing
c2a3  m0     jsl $bb85bb          ; spr_draw_particles
c2a7  m0     lda $05af            ; state_flags: the lead at or below the line
c2aa  m0     bit #$0010
c2ad  m0     beq $c2b5
c2af  m0     ora #$0200           ; takes the pad's right/left override
c2b2  m0     sta $05af
c2b5  m0     jsl $808012          ; kern_clear_unused_sprites
c2b9  m0     jsl $808021          ; kern_fade_step
c2bd  m0     jml $808006          ; kern_end_frame
c2c1  m0     jmp $a694            ; scene_frame_exit

; scene_build_wave_scroll_table: sixteen V words, eight of them raised, and
; sixteen H words along the wave pattern.
.routine scene_build_wave_scroll_table b3:c2c4 b3:c370 61 m0=61
.insn b3:c2c4
c2c4  m0     lda $1973            ; camera_y + $0C into every V word
c2c7  m0     clc 
c2c8  m0     adc #$000c
c2cb  m0     sta $7ea51c
c2cf  m0     sta $7ea520
c2d3  m0     sta $7ea524
c2d7  m0     sta $7ea528
c2db  m0     sta $7ea52c
c2df  m0     sta $7ea530
c2e3  m0     sta $7ea534
c2e7  m0     sta $7ea538
c2eb  m0     sta $7ea53c
c2ef  m0     sta $7ea540
c2f3  m0     sta $7ea544
c2f7  m0     sta $7ea548
c2fb  m0     sta $7ea54c
c2ff  m0     sta $7ea550
c303  m0     sta $7ea554
c307  m0     sta $7ea558
c30b  m0     lda $00              ; the raised block starts at entry (frame_tick >> 3) & 15
c30d  m0     lsr a
c30e  m0     and #$003c
c311  m0     inc a
c312  m0     inc a
c313  m0     tax 
c314  m0     jsr $c381            ; scene_wave_entry_bump, eight entries
c317  m0     jsr $c381
c31a  m0     jsr $c381
c31d  m0     jsr $c381
c320  m0     jsr $c381
c323  m0     jsr $c381
c326  m0     jsr $c381
c329  m0     jsr $c381
c32c  m0     lda $00              ; the wave starts at entry 15 - ((frame_tick >> 2) & 15)
c32e  m0     eor #$ffff
c331  m0     and #$003c
c334  m0     tax 
c335  m0     lda $196d            ; camera_x - $11: the carry is clear after the bumps
c338  m0     sbc #$0010
c33b  m0     jsr $c371            ; scene_wave_entry_put: 0, 0, 0
c33e  m0     jsr $c371
c341  m0     jsr $c371
c344  m0     inc a
c345  m0     jsr $c371            ; 1, 1
c348  m0     jsr $c371
c34b  m0     inc a
c34c  m0     jsr $c371            ; 2, 2, 2
c34f  m0     jsr $c371
c352  m0     jsr $c371
c355  m0     inc a
c356  m0     jsr $c371            ; 3, 3, 3
c359  m0     jsr $c371
c35c  m0     jsr $c371
c35f  m0     dec a
c360  m0     jsr $c371            ; 2, 2
c363  m0     jsr $c371
c366  m0     dec a
c367  m0     jsr $c371            ; 1, 1, 1
c36a  m0     jsr $c371
c36d  m0     jsr $c371
c370  m0     rts 

; scene_wave_entry_put: one word of an entry, X on to the next entry.
.routine scene_wave_entry_put b3:c371 b3:c380 9 m0=9
.insn b3:c371
c371  m0     sta $7ea51a,x        ; scene_wave_entry_put
c375  m0     tay 
c376  m0     txa 
c377  m0     clc 
c378  m0     adc #$0004
c37b  m0     and #$003e
c37e  m0     tax 
c37f  m0     tya 
c380  m0     rts 

; scene_wave_entry_bump: one word of an entry raised by one, X on to the next.
.routine scene_wave_entry_bump b3:c381 b3:c395 11 m0=11
.insn b3:c381
c381  m0     lda $7ea51a,x        ; scene_wave_entry_bump
c385  m0     inc a
c386  m0     sta $7ea51a,x
c38a  m0     tay 
c38b  m0     txa 
c38c  m0     clc 
c38d  m0     adc #$0004
c390  m0     and #$003e
c393  m0     tax 
c394  m0     tya 
c395  m0     rts 

; scene_frame_basic_e, with its held-frame exit stub.
.routine scene_frame_basic_e b3:c396 b3:c3be 11 m0=11
.insn b3:c396 b3:c3bc
c396  m0     jsl $808015          ; kern_read_joypads
c39a  m0     bne $c3bc
c39c  m0     jsl $bb8582          ; grid_view_scan
c3a0  m0     jsl $bb85c1          ; obj_dispatch_all
c3a4  m0     jsl $b7b009          ; cam_update
c3a8  m0     jsl $b7b00c          ; bg_update_strips_e, through its slot
c3ac  m0     jsl $b78000          ; spr_build_frame
c3b0  m0     jsl $808012          ; kern_clear_unused_sprites
c3b4  m0     jsl $808021          ; kern_fade_step
c3b8  m0     jml $808006          ; kern_end_frame
c3bc  m0     jmp $a694            ; scene_frame_exit

; scene_frame_line_table_d, with its held-frame exit stub.
.routine scene_frame_line_table_d b3:c3bf b3:c3ea 12 m0=12
.insn b3:c3bf b3:c3e8
c3bf  m0     jsl $808015          ; kern_read_joypads
c3c3  m0     bne $c3e8
c3c5  m0     jsl $bb8582          ; grid_view_scan
c3c9  m0     jsl $bb85c1          ; obj_dispatch_all
c3cd  m0     jsl $b7b009          ; cam_update
c3d1  m0     jsl $b7c726          ; bg_update_strips_d
c3d5  m0     jsl $b78000          ; spr_build_frame
c3d9  m0     jsl $808012          ; kern_clear_unused_sprites
c3dd  m0     jsr $c44b            ; scene_build_offset_line_table
c3e0  m0     jsl $808021          ; kern_fade_step
c3e4  m0     jml $808006          ; kern_end_frame
c3e8  m0     jmp $a694            ; scene_frame_exit

; scene_frame_line_table_b, up to its strip updater; it goes on in the next page.
.insn b3:c3eb b3:c3fd
c3eb  m0     jsl $808015          ; kern_read_joypads
c3ef  m0     bne $c414
c3f1  m0     jsl $bb8582          ; grid_view_scan
c3f5  m0     jsl $bb85c1          ; obj_dispatch_all
c3f9  m0     jsl $b7b009          ; cam_update
c3fd  m0     jsl $b7c2a3          ; bg_update_strips_b

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:c1d6 jsl b3:c1e8 jsl b3:c246 b3:c265 b3:c2a3
