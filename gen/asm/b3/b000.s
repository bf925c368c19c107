; Bank $B3, page $B000: the level-line table builder from its block G on,
; seven frame handlers and the animation uploads with the start of their
; source table.
.page b3:b000
.total 359
.modes m0=354 m1=5
.data b3:b3f2 b3:b3ff scene_animation_source_table

; scene_build_level_line_tables, from $B000 to its return: blocks G to J.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
.insn b3:b000 b3:b225
.inmode m0 b3:b000 b3:b075
.inmode m1 b3:b077 b3:b085
.inmode m0 b3:b087 b3:b225
.insn b3:b000 b3:b004 b3:b00e b3:b011 b3:b017 b3:b01a b3:b01f b3:b022 b3:b024 b3:b02b
.insn b3:b03a b3:b045 b3:b055 b3:b05e b3:b065 b3:b071 b3:b075 b3:b07b b3:b085 b3:b087
.insn b3:b095 b3:b164 b3:b166 b3:b16f b3:b177 b3:b178 b3:b17d b3:b182 b3:b191 b3:b19f
.insn b3:b1ad b3:b1bb b3:b1bf b3:b1c0 b3:b1c3 b3:b1cd b3:b1d1 b3:b1d4 b3:b21e b3:b225
b000  m0  sta $7ea391,x           ; the last word of block F
b004  m0  ldx $84                 ; block G
b006  m0  lda $050f
b009  m0  sec
b00a  m0  sbc $1975
b00d  m0  sec
b00e  m0  sbc #$0000
b011  m0  cmp #$0000
b014  m0  bmi $b03a
b016  m0  sec
b017  m0  sbc #$0000
b01a  m0  cmp #$0080
b01d  m0  bcc $b022
b01f  m0  lda #$007f
b022  m0  sta $1a
b024  m0  lda #$0001
b027  m0  sta $7ea28a,x
b02b  m0  lda #$0000
b02e  m0  clc
b02f  m0  adc $84
b031  m0  sta $7ea28b,x
b035  m0  lda $1a
b037  m0  inx
b038  m0  inx
b039  m0  inx
b03a  m0  cmp #$0000
b03d  m0  bmi $b055
b03f  m0  sta $1a
b041  m0  sta $7ea28a,x
b045  m0  lda #$0000
b048  m0  clc
b049  m0  adc $84
b04b  m0  sta $7ea28b,x
b04f  m0  inx
b050  m0  inx
b051  m0  inx
b052  m0  lda $1975               ; a skipped step keeps the line count instead
b055  m0  lsr a
b056  m0  sta $1a
b058  m0  lda $00
b05a  m0  lsr a
b05b  m0  sec
b05c  m0  sbc $1a
b05e  m0  and #$001f
b061  m0  sta $1a                 ; the phase
b063  m0  asl a
b064  m0  clc
b065  m0  adc #$0000
b068  m0  clc
b069  m0  adc $84
b06b  m0  sta $7ea28b,x
b06f  m0  lda $1a
b071  m0  eor #$001f
b074  m0  inc a
b075  m0  sep #$20
b077  m1  sta $7ea28a,x
b07b  m1  lda #$01
b07d  m1  sta $7ea28d,x
b081  m1  sta $7ea290,x
b085  m1  rep #$20
b087  m0  lda #$0000
b08a  m0  clc
b08b  m0  adc $84
b08d  m0  sta $7ea28e,x
b091  m0  sta $7ea291,x
b095  m0  ldx $84                 ; block H: word lists
b097  m0  lda $1975
b09a  m0  sta $7ea3fa,x
b09e  m0  sta $7ea3fc,x
b0a2  m0  sta $7ea3fe,x
b0a6  m0  sta $7ea400,x
b0aa  m0  sta $7ea402,x
b0ae  m0  sta $7ea404,x
b0b2  m0  sta $7ea406,x
b0b6  m0  sta $7ea408,x
b0ba  m0  inc a
b0bb  m0  sta $7ea40a,x
b0bf  m0  sta $7ea40c,x
b0c3  m0  sta $7ea40e,x
b0c7  m0  sta $7ea410,x
b0cb  m0  sta $7ea412,x
b0cf  m0  sta $7ea414,x
b0d3  m0  sta $7ea416,x
b0d7  m0  sta $7ea418,x
b0db  m0  lda $196d
b0de  m0  sta $7ea3ba,x
b0e2  m0  sta $7ea3bc,x
b0e6  m0  sta $7ea3be,x
b0ea  m0  sta $7ea3c0,x
b0ee  m0  sta $7ea3c2,x
b0f2  m0  sta $7ea3c4,x
b0f6  m0  sta $7ea3c6,x
b0fa  m0  sta $7ea3c8,x
b0fe  m0  inc a
b0ff  m0  sta $7ea3ca,x
b103  m0  sta $7ea3cc,x
b107  m0  sta $7ea3ce,x
b10b  m0  sta $7ea3d0,x
b10f  m0  sta $7ea3d2,x
b113  m0  sta $7ea3d4,x
b117  m0  sta $7ea3d6,x
b11b  m0  sta $7ea3d8,x
b11f  m0  lda $196d
b122  m0  lsr a
b123  m0  sta $7ea3da,x
b127  m0  sta $7ea3dc,x
b12b  m0  sta $7ea3de,x
b12f  m0  sta $7ea3e0,x
b133  m0  sta $7ea3e2,x
b137  m0  sta $7ea3e4,x
b13b  m0  sta $7ea3e6,x
b13f  m0  sta $7ea3e8,x
b143  m0  inc a
b144  m0  sta $7ea3ea,x
b148  m0  sta $7ea3ec,x
b14c  m0  sta $7ea3ee,x
b150  m0  sta $7ea3f0,x
b154  m0  sta $7ea3f2,x
b158  m0  sta $7ea3f4,x
b15c  m0  sta $7ea3f6,x
b160  m0  sta $7ea3f8,x
b164  m0  lda $c0                 ; block I: byte ramp; area_index picks the offset
b166  m0  cmp #$0000
b169  m0  bne $b174
b16b  m0  lda $196d
b16e  m0  sec
b16f  m0  sbc #$0000
b172  m0  bra $b17b
b174  m0  lda $196d
b177  m0  sec
b178  m0  sbc #$0000
b17b  m0  sta $1a
b17d  m0  eor #$0000
b180  m0  sta $1c
b182  m0  lda $00
b184  m0  bit #$0001
b187  m0  beq $b1a5
b189  m0  lda $1a
b18b  m0  lsr a
b18c  m0  lsr a
b18d  m0  clc
b18e  m0  adc $1a                 ; its carry enters the first sum of the loop
b190  m0  xba
b191  m0  ldx #$0010
b194  m0  sta $7ea4d9,x
b198  m0  adc $1c                 ; no CLC: each sum takes the carry of the last
b19a  m0  dex
b19b  m0  bpl $b194
b19d  m0  txa
b19e  m0  clc
b19f  m0  adc #$0000
b1a2  m0  tax
b1a3  m0  bra $b1bf
b1a5  m0  lda $1a
b1a7  m0  lsr a
b1a8  m0  lsr a
b1a9  m0  clc
b1aa  m0  adc $1a                 ; its carry enters the first sum of the loop
b1ac  m0  xba
b1ad  m0  ldx #$0010
b1b0  m0  sta $7ea1d9,x
b1b4  m0  adc $1c                 ; no CLC: each sum takes the carry of the last
b1b6  m0  dex
b1b7  m0  bpl $b1b0
b1b9  m0  txa
b1ba  m0  clc
b1bb  m0  adc #$0000
b1be  m0  tax
b1bf  m0  inx
b1c0  m0  lda $00                 ; block J: +1 over groups of eight words
b1c2  m0  lsr a
b1c3  m0  and #$001e
b1c6  m0  asl a
b1c7  m0  stx $1a
b1c9  m0  clc
b1ca  m0  adc $1a
b1cc  m0  sec
b1cd  m0  sbc #$0000
b1d0  m0  tax
b1d1  m0  ldy #$0001
b1d4  m0  lda $7ea15a,x
b1d8  m0  inc a
b1d9  m0  sta $7ea15a,x
b1dd  m0  lda $7ea15c,x
b1e1  m0  inc a
b1e2  m0  sta $7ea15c,x
b1e6  m0  lda $7ea15e,x
b1ea  m0  inc a
b1eb  m0  sta $7ea15e,x
b1ef  m0  lda $7ea160,x
b1f3  m0  inc a
b1f4  m0  sta $7ea160,x
b1f8  m0  lda $7ea162,x
b1fc  m0  inc a
b1fd  m0  sta $7ea162,x
b201  m0  lda $7ea164,x
b205  m0  inc a
b206  m0  sta $7ea164,x
b20a  m0  lda $7ea166,x
b20e  m0  inc a
b20f  m0  sta $7ea166,x
b213  m0  lda $7ea168,x
b217  m0  inc a
b218  m0  sta $7ea168,x
b21c  m0  txa
b21d  m0  clc
b21e  m0  adc #$0010
b221  m0  tax
b222  m0  dey
b223  m0  bne $b1d4
b225  m0  rts

; scene_frame_strips_d: strip set D with the particles; a held frame goes to the exit.
.routine scene_frame_strips_d b3:b226 b3:b252 12 m0=12
.insn b3:b22a b3:b22c b3:b230 b3:b234 b3:b238 b3:b23c b3:b240 b3:b244 b3:b248 b3:b24c b3:b250
b226  m0  jsl $808015             ; kern_read_joypads
b22a  m0  bne $b250               ; held
b22c  m0  jsl $bb8582             ; grid_view_scan
b230  m0  jsl $bb85c1             ; obj_dispatch_all
b234  m0  jsl $b7b009             ; cam_update
b238  m0  jsl $b7c726             ; bg_update_strips_d
b23c  m0  jsl $b78000             ; spr_build_frame
b240  m0  jsl $bb85bb             ; spr_draw_particles
b244  m0  jsl $808012             ; kern_clear_unused_sprites
b248  m0  jsl $808021             ; kern_fade_step
b24c  m0  jml $808006             ; kern_end_frame
b250  m0  jmp $a694               ; scene_frame_exit

; scene_frame_strips_b: strip set B with the particles; a held frame goes to the exit.
.routine scene_frame_strips_b b3:b253 b3:b27f 12 m0=12
.insn b3:b257 b3:b259 b3:b25d b3:b261 b3:b265 b3:b269 b3:b26d b3:b271 b3:b275 b3:b279 b3:b27d
b253  m0  jsl $808015             ; kern_read_joypads
b257  m0  bne $b27d               ; held
b259  m0  jsl $bb8582             ; grid_view_scan
b25d  m0  jsl $bb85c1             ; obj_dispatch_all
b261  m0  jsl $b7b009             ; cam_update
b265  m0  jsl $b7c2a3             ; bg_update_strips_b
b269  m0  jsl $b78000             ; spr_build_frame
b26d  m0  jsl $bb85bb             ; spr_draw_particles
b271  m0  jsl $808012             ; kern_clear_unused_sprites
b275  m0  jsl $808021             ; kern_fade_step
b279  m0  jml $808006             ; kern_end_frame
b27d  m0  jmp $a694               ; scene_frame_exit

; scene_frame_window_strips_b: the window table, strip set B, the particles; a held frame goes to the exit.
.routine scene_frame_window_strips_b b3:b280 b3:b2b3 14 m0=14
.insn b3:b284 b3:b286 b3:b28a b3:b28e b3:b292 b3:b295 b3:b299 b3:b29d b3:b2a1 b3:b2a5 b3:b2a9 b3:b2ad b3:b2b1
b280  m0  jsl $808015             ; kern_read_joypads
b284  m0  bne $b2b1               ; held
b286  m0  jsl $bb8582             ; grid_view_scan
b28a  m0  jsl $bb85c1             ; obj_dispatch_all
b28e  m0  jsl $b7b009             ; cam_update
b292  m0  jsr $d1d4               ; scene_window_origin_step
b295  m0  jsl $b3d257             ; scene_build_window_rect_table (returns by RTS)
b299  m0  jsl $b7c2a3             ; bg_update_strips_b
b29d  m0  jsl $b78000             ; spr_build_frame
b2a1  m0  jsl $bb85bb             ; spr_draw_particles
b2a5  m0  jsl $808012             ; kern_clear_unused_sprites
b2a9  m0  jsl $808021             ; kern_fade_step
b2ad  m0  jml $808006             ; kern_end_frame
b2b1  m0  jmp $a694               ; scene_frame_exit

; scene_frame_window_strips_d: the window table, strip set D, the particles; a held frame goes to the exit.
.routine scene_frame_window_strips_d b3:b2b4 b3:b2e7 14 m0=14
.insn b3:b2b8 b3:b2ba b3:b2be b3:b2c2 b3:b2c6 b3:b2c9 b3:b2cd b3:b2d1 b3:b2d5 b3:b2d9 b3:b2dd b3:b2e1 b3:b2e5
b2b4  m0  jsl $808015             ; kern_read_joypads
b2b8  m0  bne $b2e5               ; held
b2ba  m0  jsl $bb8582             ; grid_view_scan
b2be  m0  jsl $bb85c1             ; obj_dispatch_all
b2c2  m0  jsl $b7b009             ; cam_update
b2c6  m0  jsr $d1d4               ; scene_window_origin_step
b2c9  m0  jsl $b3d257             ; scene_build_window_rect_table (returns by RTS)
b2cd  m0  jsl $b7c726             ; bg_update_strips_d
b2d1  m0  jsl $b78000             ; spr_build_frame
b2d5  m0  jsl $bb85bb             ; spr_draw_particles
b2d9  m0  jsl $808012             ; kern_clear_unused_sprites
b2dd  m0  jsl $808021             ; kern_fade_step
b2e1  m0  jml $808006             ; kern_end_frame
b2e5  m0  jmp $a694               ; scene_frame_exit

; scene_frame_patch_strips_d: the map patch, strip set D; a held frame goes to the exit.
.routine scene_frame_patch_strips_d b3:b2e8 b3:b313 12 m0=12
.insn b3:b2ec b3:b2ee b3:b2f2 b3:b2f6 b3:b2fa b3:b2fd b3:b301 b3:b305 b3:b309 b3:b30d b3:b311
b2e8  m0  jsl $808015             ; kern_read_joypads
b2ec  m0  bne $b311               ; held
b2ee  m0  jsl $bb8582             ; grid_view_scan
b2f2  m0  jsl $bb85c1             ; obj_dispatch_all
b2f6  m0  jsl $b7b009             ; cam_update
b2fa  m0  jsr $a6f7               ; scene_apply_map_patch
b2fd  m0  jsl $b7c726             ; bg_update_strips_d
b301  m0  jsl $b78000             ; spr_build_frame
b305  m0  jsl $808012             ; kern_clear_unused_sprites
b309  m0  jsl $808021             ; kern_fade_step
b30d  m0  jml $808006             ; kern_end_frame
b311  m0  jmp $a694               ; scene_frame_exit

; scene_frame_patch_strips_b: the map patch, strip set B; a held frame goes to the exit.
.routine scene_frame_patch_strips_b b3:b314 b3:b33f 12 m0=12
.insn b3:b318 b3:b31a b3:b31e b3:b322 b3:b326 b3:b329 b3:b32d b3:b331 b3:b335 b3:b339 b3:b33d
b314  m0  jsl $808015             ; kern_read_joypads
b318  m0  bne $b33d               ; held
b31a  m0  jsl $bb8582             ; grid_view_scan
b31e  m0  jsl $bb85c1             ; obj_dispatch_all
b322  m0  jsl $b7b009             ; cam_update
b326  m0  jsr $a6f7               ; scene_apply_map_patch
b329  m0  jsl $b7c2a3             ; bg_update_strips_b
b32d  m0  jsl $b78000             ; spr_build_frame
b331  m0  jsl $808012             ; kern_clear_unused_sprites
b335  m0  jsl $808021             ; kern_fade_step
b339  m0  jml $808006             ; kern_end_frame
b33d  m0  jmp $a694               ; scene_frame_exit

; scene_frame_patch_strips_e: the map patch, strip set E, the animation uploads; a held frame goes to the exit.
.routine scene_frame_patch_strips_e b3:b340 b3:b36e 13 m0=13
.insn b3:b344 b3:b346 b3:b34a b3:b34e b3:b352 b3:b355 b3:b359 b3:b35d b3:b361 b3:b364 b3:b368 b3:b36c
b340  m0  jsl $808015             ; kern_read_joypads
b344  m0  bne $b36c               ; held
b346  m0  jsl $bb8582             ; grid_view_scan
b34a  m0  jsl $bb85c1             ; obj_dispatch_all
b34e  m0  jsl $b7b009             ; cam_update
b352  m0  jsr $a6f7               ; scene_apply_map_patch
b355  m0  jsl $b7b00c             ; bg_update_strips_e
b359  m0  jsl $b78000             ; spr_build_frame
b35d  m0  jsl $808012             ; kern_clear_unused_sprites
b361  m0  jsr $b36f               ; scene_queue_animation_uploads
b364  m0  jsl $808021             ; kern_fade_step
b368  m0  jml $808006             ; kern_end_frame
b36c  m0  jmp $a694               ; scene_frame_exit

; scene_queue_animation_uploads: three VRAM transfers stepping through the
; source table at three speeds, for one area only; the carry each index leaves
; goes into the queue call.
; choice: the values of the immediates (masks, banks, counts, VRAM addresses)
; are placeholders; the image decides.
.routine scene_queue_animation_uploads b3:b36f b3:b3f1 59 m0=59
.insn b3:b377 b3:b378 b3:b397 b3:b3bb b3:b3c1 b3:b3cc b3:b3ce b3:b3d3 b3:b3ee b3:b3f1
b36f  m0  lda $05b9               ; only for one area
b372  m0  cmp #$0000
b375  m0  beq $b378
b377  m0  rts
b378  m0  lda $00                 ; upload 1: 4 x frame_tick
b37a  m0  asl a
b37b  m0  asl a
b37c  m0  and #$000e
b37f  m0  tax
b380  m0  lda $b3b3f2,x           ; scene_animation_source_table
b384  m0  sta $1a
b386  m0  lda #$007e
b389  m0  sta $1c
b38b  m0  lda #$0080
b38e  m0  sta $1d
b390  m0  lda #$4000
b393  m0  jsl $b78012             ; gfx_queue_vram_dma
b397  m0  lda $00                 ; upload 2: 6 x frame_tick
b399  m0  asl a
b39a  m0  sta $1c
b39c  m0  asl a
b39d  m0  clc
b39e  m0  adc $1c
b3a0  m0  and #$000e
b3a3  m0  tax
b3a4  m0  lda $b3b3f2,x
b3a8  m0  sta $1a
b3aa  m0  lda #$007e
b3ad  m0  sta $1c
b3af  m0  lda #$0080
b3b2  m0  sta $1d
b3b4  m0  lda #$4040
b3b7  m0  jsl $b78012
b3bb  m0  lda $0507               ; upload 3: 6 or 8 x frame_tick by area_drift_x
b3be  m0  cmp #$0000
b3c1  m0  beq $b3ce
b3c3  m0  lda $00
b3c5  m0  asl a
b3c6  m0  sta $1a
b3c8  m0  asl a
b3c9  m0  clc
b3ca  m0  adc $1a
b3cc  m0  bra $b3d3
b3ce  m0  lda $00
b3d0  m0  asl a
b3d1  m0  asl a
b3d2  m0  asl a
b3d3  m0  and #$000e
b3d6  m0  tax
b3d7  m0  lda $b3b3f2,x
b3db  m0  sta $1a
b3dd  m0  lda #$007e
b3e0  m0  sta $1c
b3e2  m0  lda #$0080
b3e5  m0  sta $1d
b3e7  m0  lda #$4080
b3ea  m0  jsl $b78012
b3ee  m0  stz $0507               ; area_drift_x := 0
b3f1  m0  rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:b295 jsl b3:b2c9 jsl
