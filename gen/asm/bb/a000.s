; Bank $BB, area parameters, music start, the area start at a scene's end
; and the head of the map grid build (it runs on into the next page).
.page bb:a000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 306
.modes m0=285 m1=21
.routine scene_area_params_setup bb:a0d1 bb:a116 29 m0=20 m1=9
.routine scene_area_params_none bb:a121 bb:a12d 5 m0=5
.routine scene_area_params_level bb:a12e bb:a13d 6 m0=6
.routine scene_area_params_level_drift bb:a13e bb:a153 8 m0=8
.routine scene_area_gfx_upload bb:a154 bb:a19e 27 m0=19 m1=8
.routine scene_music_start bb:a19f bb:a210 49 m0=45 m1=4
.routine scene_area_start bb:a211 bb:a3d5 165 m0=165
.routine scene_area_start_head bb:a211 bb:a23f 21 m0=21
.routine scene_area_start_fffe bb:a250 bb:a26c 11 m0=11
.routine scene_area_start_ffff bb:a26d bb:a298 17 m0=17
.routine scene_area_start_ffff_kept bb:a299 bb:a2c7 18 m0=18
.routine scene_area_start_exit bb:a2c8 bb:a329 36 m0=36
.routine scene_area_start_reset bb:a32a bb:a36b 24 m0=24
.routine scene_area_start_restore bb:a36c bb:a3a2 19 m0=19
.routine scene_area_start_mode bb:a3a3 bb:a3d5 19 m0=19
.routine scene_grid_build_head bb:a3d6 bb:a402 17 m0=17   ; this page's part; it goes on at $BB:A403
.inmode m0 bb:a0d1 bb:a0d8
.inmode m1 bb:a0da bb:a0ea
.inmode m0 bb:a0ec bb:a114
.inmode m0 bb:a121 bb:a183
.inmode m1 bb:a185 bb:a19c
.inmode m0 bb:a19e bb:a1fa
.inmode m1 bb:a1fc bb:a202
.inmode m0 bb:a204 bb:a3ff
.data bb:a117 bb:a120 area_params_handler_table
.data bb:a240 bb:a24f scene_area_start_table
.insn a137 a147 a1aa a1f1 a1f2 a20a a210 a21e a269 a295 a2c4 a326 a31c a368 a39f a3d2 a3ba a228 a134 a144
.insn a12d a12e a13e a19f a250 a26d a299 a2b1 a2c8 a32a
.insn a36c a3a3 a3d6 a3ff
.operand a0d2 a0e5 a0f3 a0fd a122 a148 a14e a155 a158 a15b
.operand a165 a16b a18e a193 a1a3 a1af a1b4 a1b9 a1c1 a1cc
.operand a1da a1dd a1e2 a1f6 a1ff a219 a21c a239 a25d a264
.operand a267 a279 a283 a289 a290 a293 a29f a2ac a2b8 a2bf
.operand a2c2 a2e9 a2f7 a302 a307 a30c a317 a31a a321 a324
.operand a34e a356 a35c a363 a366 a370 a375 a380 a39a a39d
.operand a3a4 a3aa a3b5 a3b8 a3c1 a3c6 a3c9 a3d0 a3db a3de
.operand a3ed a3f0 a3fa a3fd
; scene_area_params_setup: the area's entry in the parameter list, then its handler
a0d1  m0     ldx #imm
a0d4  m0     lda $c0                ; area_index
a0d6  m0     beq $a121
a0d8  m0     sep #$20
a0da  m1     dec a
a0db  m1     inx
a0dc  m1     inx
a0dd  m1     inx
a0de  m1     cmp $bbb7bc,x
a0e2  m1     bcs $a0db
a0e4  m1     eor #imm
a0e6  m1     adc $bbb7bc,x          ; carry clear from the last compare
a0ea  m1     rep #$20
a0ec  m0     bne $a121
a0ee  m0     lda $bbb7be,x
a0f2  m0     and #imm
a0f5  m0     sta $0505              ; area_params_kind
a0f8  m0     lda $bbb7bd,x
a0fc  m0     and #imm
a0ff  m0     asl a
a100  m0     tax
a101  m0     lda $bbb831,x
a105  m0     sta $0513
a108  m0     lda $0505
a10b  m0     asl a
a10c  m0     tax
a10d  m0     lda $bbb7b2,x
a111  m0     sta $0515
a114  m0     jmp ($a117,x)
; scene_area_params_none
a121  m0     lda #imm
a124  m0     sta $050f              ; area_level_y
a127  m0     stz $050b
a12a  m0     stz $050d
a12d  m0     rts
; scene_area_params_level
a12e  m0     lda $0513
a131  m0     sta $050f
a134  m0     jsr $a154
a137  m0     stz $0507
a13a  m0     stz $050d
a13d  m0     rts
; scene_area_params_level_drift
a13e  m0     lda $0513
a141  m0     sta $050f
a144  m0     jsr $a154
a147  m0     lda #imm
a14a  m0     sta $0507
a14d  m0     lda #imm
a150  m0     sta $0509
a153  m0     rts
; scene_area_gfx_upload: one transfer through the kernel, a sprite block claimed,
; then a second channel 0 transfer to that block's tiles
a154  m0     ldx #imm
a157  m0     ldy #imm
a15a  m0     lda #imm
a15d  m0     jsl $808030            ; kern_vram_dma
a161  m0     stz $18ab
a164  m0     ldx #imm
a167  m0     jsr $9507              ; obj_block_alloc
a16a  m0     lda #imm
a16d  m0     sta $4305
a170  m0     lda $18ab
a173  m0     asl a
a174  m0     asl a
a175  m0     asl a
a176  m0     asl a
a177  m0     sta $002116
a17b  m0     lda $c00004
a17f  m0     sta $004302
a183  m0     sep #$20
a185  m1     lda $c00006
a189  m1     sta $004304
a18d  m1     lda #imm
a18f  m1     sta $4301
a192  m1     lda #imm
a194  m1     sta $004300
a198  m1     sta $00420b
a19c  m1     rep #$20
a19e  m0     rts
; scene_music_start: the mute bits, then the scene's music command
a19f  m0     lda $05af
a1a2  m0     and #imm
a1a5  m0     sta $044a              ; sound_mute
a1a8  m0     bpl $a1ab
a1aa  m0     rtl
a1ab  m0     lda $075c
a1ae  m0     cmp #imm
a1b1  m0     beq $a1f1
a1b3  m0     cmp #imm
a1b6  m0     beq $a1f2
a1b8  m0     cmp #imm
a1bb  m0     bne $a1ec
a1bd  m0     lda $0765
a1c0  m0     and #imm
a1c3  m0     cmp $044c              ; music_select_last
a1c6  m0     sta $044c
a1c9  m0     beq $a1d0
a1cb  m0     lda #imm
a1ce  m0     bra $a1e4
a1d0  m0     lda $05b7
a1d3  m0     beq $a1e4
a1d5  m0     lda $044e              ; music_variant
a1d8  m0     clc
a1d9  m0     adc #imm
a1dc  m0     cmp #imm
a1df  m0     bcc $a1e4
a1e1  m0     lda #imm
a1e4  m0     sta $044e
a1e7  m0     ora $044c
a1ea  m0     bra $a1f3
a1ec  m0     lda $0765
a1ef  m0     bra $a1f3
a1f1  m0     rtl                    ; choice: the first equal scene kind returns here
a1f2  m0     rtl
a1f3  m0     sta $3e
a1f5  m0     and #imm
a1f8  m0     asl a
a1f9  m0     asl a
a1fa  m0     sep #$20
a1fc  m1     lda $3e
a1fe  m1*    and #imm
a200  m1     cmp $08                ; sound_set_index
a202  m1*    rep #$20
a204  m0     beq $a20b
a206  m0     jsl $b2800c            ; snd_load_set_and_play
a20a  m0     rtl
a20b  m0     xba
a20c  m0     jsl $b2800f            ; snd_play
a210  m0     rtl
; scene_area_start: the next area and frame routine at a scene's end
a211  m0     phk
a212  m0     plb
a213  m0     bit $05af              ; state_flags
a216  m0     bpl $a222
a218  m0     lda #imm
a21b  m0     ldx #imm
a21e  m0     jml $808003            ; kern_set_frame_routine
a222  m0     lda $05b7
a225  m0     xba
a226  m0     ora $c0
a228  m0     jsl $bb97ae            ; scene_fd_list_load
a22c  m0     lda $195b
a22f  m0     inc a
a230  m0     beq $a26d
a232  m0     inc a
a233  m0     beq $a250
a235  m0     lda $075c
a238  m0     and #imm
a23b  m0     asl a
a23c  m0     tax
a23d  m0     jmp ($a240,x)
a250  m0     stz $05b7
a253  m0     stz $05d7
a256  m0     stz $7e
a258  m0     stz $7c
a25a  m0     stz $7a
a25c  m0     lda #imm
a25f  m0     sta $4a                ; nmi_continuation
a261  m0     sta $4c
a263  m0     lda #imm
a266  m0     ldx #imm
a269  m0     jml $808003            ; kern_set_frame_routine
a26d  m0     stz $05b7
a270  m0     stz $05d7
a273  m0     lda $05d5
a276  m0     bpl $a299
a278  m0     ldx #imm
a27b  m0     stz $05bb,x
a27e  m0     dex
a27f  m0     dex
a280  m0     bpl $a27b
a282  m0     lda #imm
a285  m0     sta $05e3
a288  m0     lda #imm
a28b  m0     sta $4a
a28d  m0     sta $4c
a28f  m0     lda #imm
a292  m0     ldx #imm
a295  m0     jml $808003            ; kern_set_frame_routine
a299  m0     lda $04c4              ; pad_assign_mode
a29c  m0     beq $a2b1
a29e  m0     cmp #imm
a2a1  m0     bne $a2ab
a2a3  m0     eor $05b5
a2a6  m0     sta $05b5              ; lead_index
a2a9  m0     bra $a2b1
a2ab  m0     lda #imm
a2ae  m0     tsb $05fb
a2b1  m0     stz $7e
a2b3  m0     stz $7c
a2b5  m0     stz $7a
a2b7  m0     lda #imm
a2ba  m0     sta $4a
a2bc  m0     sta $4c
a2be  m0     lda #imm
a2c1  m0     ldx #imm
a2c4  m0     jml $808003            ; kern_set_frame_routine
; scene_area_start_exit
a2c8  m0     lda $195b
a2cb  m0     beq $a32a
a2cd  m0     lda $0536
a2d0  m0     sta $0539
a2d3  m0     lda $0535
a2d6  m0     sta $0538
a2d9  m0     jsr $ad9e              ; grid_copy_placement_states
a2dc  m0     lda $195b
a2df  m0     sta $04ea              ; area_saved_exit
a2e2  m0     dec a
a2e3  m0     asl a
a2e4  m0     tax
a2e5  m0     lda $0786,x
a2e8  m0     and #imm
a2eb  m0     sta $04e8              ; area_saved_sub
a2ee  m0     lda $c0
a2f0  m0     sta $04e6              ; area_saved_index
a2f3  m0     lda $0785,x
a2f6  m0     and #imm
a2f9  m0     sta $c0
a2fb  m0     stz $05b7
a2fe  m0     lda $195b
a301  m0     cmp #imm
a304  m0     bcc $a320
a306  m0     cmp #imm
a309  m0     bcc $a316
a30b  m0     and #imm
a30e  m0     sta $05b7
a311  m0     lda $04e6
a314  m0     sta $c0
a316  m0     lda #imm
a319  m0     ldx #imm
a31c  m0     jml $808003            ; kern_set_frame_routine
a320  m0     lda #imm
a323  m0     ldx #imm
a326  m0     jml $808003            ; kern_set_frame_routine
; the area reset
a32a  m0     stz $05d7
a32d  m0     stz $05b7
a330  m0     stz $05bb
a333  m0     stz $05bd
a336  m0     stz $05bf
a339  m0     stz $05c1
a33c  m0     stz $05c3
a33f  m0     stz $05c5
a342  m0     stz $05c7
a345  m0     stz $7e
a347  m0     stz $80                ; vram_queue_budget
a349  m0     stz $7a
a34b  m0     lda $c0
a34d  m0     cmp #imm
a350  m0     bne $a355
a352  m0     jmp $a3a3              ; choice: BNE over a JMP where a BEQ would reach $a3a3: the count and the span ask for the two
a355  m0     lda #imm
a358  m0     tsb $05e7
a35b  m0     lda #imm
a35e  m0     sta $4a
a360  m0     sta $4c
a362  m0     lda #imm
a365  m0     ldx #imm
a368  m0     jml $808003            ; kern_set_frame_routine
; scene_area_start_restore
a36c  m0     lda $04ea
a36f  m0     cmp #imm
a372  m0     beq $a32a
a374  m0     lda #imm
a377  m0     tsb $05af
a37a  m0     lda $18f1
a37d  m0     bpl $a38b
a37f  m0     and #imm
a382  m0     sta $05d3
a385  m0     sta $18cb
a388  m0     sta $18cd
a38b  m0     lda $04e6
a38e  m0     sta $c0
a390  m0     lda $04e8
a393  m0     sta $05b7
a396  m0     stz $04ea
a399  m0     lda #imm
a39c  m0     ldx #imm
a39f  m0     jml $808003            ; kern_set_frame_routine
; the mode start
a3a3  m0     lda #imm
a3a6  m0     tsb $0655
a3a9  m0     lda #imm
a3ac  m0     tsb $061d
a3af  m0     php
a3b0  m0     jsl $80802a            ; kern_store_progress
a3b4  m0     ldy #imm
a3b7  m0     ldx #imm
a3ba  m0     plp -> m0
a3bb  m0     bne $a3cb
a3bd  m0     lda $04c4
a3c0  m0     cmp #imm
a3c3  m0     bne $a3cb
a3c5  m0     ldy #imm
a3c8  m0     ldx #imm
a3cb  m0     sty $4e                ; frame_handler_ptr
a3cd  m0     stx $50
a3cf  m0     lda #imm
a3d2  m0     jml $80803c            ; kern_start_mode
; scene_grid_build: node pool, cell heads and group rows cleared, then every
; entry of the area's list registered in the grid (on the next page)
a3d6  m0     jsl $b38009            ; scene_load_area_grid
a3da  m0     ldx #imm
a3dd  m0     lda #imm
a3e0  m0     sta $7f0000,x
a3e4  m0     dex
a3e5  m0     dex
a3e6  m0     bne $a3e0
a3e8  m0     sta $7f0000
a3ec  m0     ldx #imm
a3ef  m0     lda #imm
a3f2  m0     sta $15fe,x
a3f5  m0     dex
a3f6  m0     dex
a3f7  m0     bpl $a3f2
a3f9  m0     ldx #imm
a3fc  m0     lda #imm
a3ff  m0     sta $7e6580,x

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn bb:a2d9 jsr bb:a3b0 jsl
