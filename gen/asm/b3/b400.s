; Bank $B3, page $B400: two frame handlers, the tile animation channels, the
; map cell animation, the level tiles step and its index, with their tables.
.page b3:b400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 276
.modes m0=276
.data b3:b400 b3:b401 page_head
.data b3:b519 b3:b554 tile_animation_sources
.data b3:b61e b3:b6d5 map_cell_tables
.data b3:b7b4 b3:b7ff level_tile_tables
; The counts of the routines below are taken from their lines: the page's
; total is stated, the routines' own counts are not.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.

; scene_frame_tile_animations: the frame of a scene with four tile animation channels; a held frame goes to the exit.
.routine scene_frame_tile_animations b3:b402 b3:b42d 12 m0=12
b402  m0  jsl $808015             ; kern_read_joypads: Z clear when held
b406  m0  bne $b42b
b408  m0  jsl $bb8582             ; grid_view_scan
b40c  m0  jsl $bb85c1             ; obj_dispatch_all
b410  m0  jsl $b7b009             ; cam_update
b414  m0  jsl $b7c2a3             ; bg_update_strips_b
b418  m0  jsl $b78000             ; spr_build_frame
b41c  m0  jsl $808012             ; kern_clear_unused_sprites
b420  m0  jsr $b42e               ; scene_step_tile_animations
b423  m0  jsl $808021             ; kern_fade_step
b427  m0  jml $808006             ; kern_end_frame
b42b  m0  jmp $a694               ; scene_frame_exit

; scene_step_tile_animations: four animation channels, at most one served per call by the phase $15E6; three play at random intervals (timers at $7E:A15A-$A15F), one loops ($15E4).
.routine scene_step_tile_animations b3:b42e b3:b518 96 m0=96
.insn b3:b437 b3:b44d b3:b451 b3:b458 b3:b465 b3:b46a b3:b46f b3:b472 b3:b476 b3:b487 b3:b48b b3:b492 b3:b49f b3:b4a4 b3:b4a9 b3:b4ac b3:b4b0 b3:b4c2 b3:b4c6 b3:b4cd b3:b4da b3:b4df b3:b4e4 b3:b4e7 b3:b4eb b3:b4f9 b3:b4fc b3:b507 b3:b50c b3:b511 b3:b514 b3:b518
b42e  m0  lda $15e6               ; the phase picks at most one channel
b431  m0  dec a
b432  m0  bpl $b43a
b434  m0  inc $15e2
b437  m0  lda #$0003
b43a  m0  sta $15e6
b43d  m0  lda $15e6               ; channel 0
b440  m0  bne $b476
b442  m0  lda $7ea15a
b446  m0  dec a
b447  m0  bpl $b454               ; still running: stored as it is
b449  m0  jsl $808018             ; kern_random
b44d  m0  and #$003f
b450  m0  clc
b451  m0  adc #$0010
b454  m0  sta $7ea15a
b458  m0  cmp #$0008
b45b  m0  bcs $b476
b45d  m0  asl a                   ; the carry out enters the queue call
b45e  m0  tax
b45f  m0  lda $b3b519,x
b463  m0  sta $1a
b465  m0  lda #$007e
b468  m0  sta $1c
b46a  m0  lda #$0080
b46d  m0  sta $1d
b46f  m0  lda #$4000
b472  m0  jsl $b78012             ; gfx_queue_vram_dma
b476  m0  lda $15e6               ; channel 1
b479  m0  dec a
b47a  m0  bne $b4b0
b47c  m0  lda $7ea15c
b480  m0  dec a
b481  m0  bpl $b48e
b483  m0  jsl $808018
b487  m0  and #$003f
b48a  m0  clc
b48b  m0  adc #$0010
b48e  m0  sta $7ea15c
b492  m0  cmp #$0008
b495  m0  bcs $b4b0
b497  m0  asl a
b498  m0  tax
b499  m0  lda $b3b529,x
b49d  m0  sta $1a
b49f  m0  lda #$007e
b4a2  m0  sta $1c
b4a4  m0  lda #$0080
b4a7  m0  sta $1d
b4a9  m0  lda #$4040
b4ac  m0  jsl $b78012
b4b0  m0  lda $15e6               ; channel 2
b4b3  m0  dec a
b4b4  m0  dec a
b4b5  m0  bne $b4eb
b4b7  m0  lda $7ea15e
b4bb  m0  dec a
b4bc  m0  bpl $b4c9
b4be  m0  jsl $808018
b4c2  m0  and #$003f
b4c5  m0  clc
b4c6  m0  adc #$0010
b4c9  m0  sta $7ea15e
b4cd  m0  cmp #$0008
b4d0  m0  bcs $b4eb
b4d2  m0  asl a
b4d3  m0  tax
b4d4  m0  lda $b3b539,x
b4d8  m0  sta $1a
b4da  m0  lda #$007e
b4dd  m0  sta $1c
b4df  m0  lda #$0080
b4e2  m0  sta $1d
b4e4  m0  lda #$4080
b4e7  m0  jsl $b78012
b4eb  m0  lda $15e6               ; channel 3 loops
b4ee  m0  dec a
b4ef  m0  dec a
b4f0  m0  dec a
b4f1  m0  bne $b518
b4f3  m0  lda $15e4
b4f6  m0  dec a
b4f7  m0  bpl $b4fc
b4f9  m0  lda #$0005
b4fc  m0  sta $15e4
b4ff  m0  asl a
b500  m0  tax
b501  m0  lda $b3b549,x
b505  m0  sta $1a
b507  m0  lda #$007e
b50a  m0  sta $1c
b50c  m0  lda #$0080
b50f  m0  sta $1d
b511  m0  lda #$40c0
b514  m0  jsl $b78012
b518  m0  rts

; scene_frame_level_tiles: as above with the solid-object slots, the map cell animation and the level tiles.
.routine scene_frame_level_tiles b3:b555 b3:b589 16 m0=16
b555  m0  jsl $808015             ; kern_read_joypads: Z clear when held
b559  m0  bne $b587
b55b  m0  lda $cc                 ; solid_object_ptr into its second slot
b55d  m0  sta $ce
b55f  m0  stz $cc
b561  m0  jsl $bb8582             ; grid_view_scan
b565  m0  jsl $bb85c1             ; obj_dispatch_all
b569  m0  jsl $b7b009             ; cam_update
b56d  m0  jsl $b7c2a3             ; bg_update_strips_b
b571  m0  jsr $b58a               ; scene_animate_map_cell_step
b574  m0  jsl $b78000             ; spr_build_frame
b578  m0  jsl $808012             ; kern_clear_unused_sprites
b57c  m0  jsr $b6d6               ; scene_step_level_tiles
b57f  m0  jsl $808021             ; kern_fade_step
b583  m0  jml $808006             ; kern_end_frame
b587  m0  jmp $a694               ; scene_frame_exit

; scene_animate_map_cell_step: counts $15E2 down; on multiples of 4 two VRAM transfers and two map words by the count.
.routine scene_animate_map_cell_step b3:b58a b3:b61d 62 m0=62
.insn b3:b58f b3:b59a b3:b59b b3:b5a3 b3:b5ab b3:b5b8 b3:b5c2 b3:b5c7 b3:b5cf b3:b5d9 b3:b5e0 b3:b5f0 b3:b5f3 b3:b5f8 b3:b5fd b3:b602 b3:b605 b3:b60e b3:b60f b3:b618 b3:b61d
b58a  m0  lda $15e2               ; step count
b58d  m0  beq $b59a
b58f  m0  dec $15e2
b592  m0  lda $15e2
b595  m0  bit #$0003              ; only multiples of 4 go on
b598  m0  beq $b59b
b59a  m0  rts
b59b  m0  lsr a                   ; first transfer; the carry is clear
b59c  m0  tax
b59d  m0  lda $b3b646,x
b5a1  m0  sta $1a
b5a3  m0  lda #$007e
b5a6  m0  sta $1c
b5a8  m0  ldx $15e8
b5ab  m0  lda #$0040
b5ae  m0  sta $1d
b5b0  m0  lda $b3b620,x
b5b4  m0  jsl $b78012             ; gfx_queue_vram_dma
b5b8  m0  lda $15e2               ; second transfer
b5bb  m0  lsr a
b5bc  m0  tax
b5bd  m0  lda $b3b646,x
b5c1  m0  clc
b5c2  m0  adc #$0040
b5c5  m0  sta $1a
b5c7  m0  lda #$007e
b5ca  m0  sta $1c
b5cc  m0  ldx $15e8
b5cf  m0  lda #$0040
b5d2  m0  sta $1d
b5d4  m0  lda $b3b620,x
b5d8  m0  clc
b5d9  m0  adc #$0100
b5dc  m0  jsl $b78012
b5e0  m0  ldx $15e8               ; the map cell
b5e3  m0  lda $b3b61e,x
b5e7  m0  clc
b5e8  m0  adc $8c
b5ea  m0  sta $1a
b5ec  m0  lda $8e
b5ee  m0  sta $1c
b5f0  m0  lda $15e2
b5f3  m0  cmp #$0010
b5f6  m0  bcs $b60f
b5f8  m0  cmp #$0008
b5fb  m0  bcs $b602
b5fd  m0  lda #$0000
b600  m0  bra $b605
b602  m0  lda #$0002
b605  m0  sta [$1a]
b607  m0  inc $1a
b609  m0  inc $1a
b60b  m0  inc a
b60c  m0  sta [$1a]
b60e  m0  rts
b60f  m0  lda #$0004
b612  m0  sta [$1a]
b614  m0  inc $1a
b616  m0  inc $1a
b618  m0  lda #$0005
b61b  m0  sta [$1a]
b61d  m0  rts

; scene_step_level_tiles: moves $15E4 toward four times $15E6, rewriting four buffer words per step; $15EA counts the pending uploads.
.routine scene_step_level_tiles b3:b6d6 b3:b799 76 m0=76
.insn b3:b6e0 b3:b6e5 b3:b6ea b3:b6ef b3:b6f2 b3:b6f6 b3:b6fd b3:b702 b3:b707 b3:b70c b3:b70f b3:b713 b3:b71a b3:b724 b3:b725 b3:b72a b3:b730 b3:b738 b3:b73c b3:b73f b3:b760 b3:b763 b3:b766 b3:b782 b3:b78d b3:b791 b3:b799
b6d6  m0  lda $15ea               ; pending uploads
b6d9  m0  beq $b71a
b6db  m0  bit #$0002
b6de  m0  beq $b6fd
b6e0  m0  lda #$8000              ; transfer A
b6e3  m0  sta $1a
b6e5  m0  lda #$007e
b6e8  m0  sta $1c
b6ea  m0  lda #$0200
b6ed  m0  sta $1d
b6ef  m0  lda #$5000
b6f2  m0  jsl $b78012             ; gfx_queue_vram_dma
b6f6  m0  bcs $b71a               ; refused: again next frame
b6f8  m0  dec $15ea
b6fb  m0  bra $b71a
b6fd  m0  lda #$8200              ; transfer B
b700  m0  sta $1a
b702  m0  lda #$007e
b705  m0  sta $1c
b707  m0  lda #$0200
b70a  m0  sta $1d
b70c  m0  lda #$5100
b70f  m0  jsl $b78012
b713  m0  bcs $b71a
b715  m0  dec $15ea
b718  m0  bra $b71a               ; choice: a BRA to the next instruction, as on the other path; the addresses and the count need its two bytes
b71a  m0  lda $15e6               ; at the target: four times $15E6
b71d  m0  asl a
b71e  m0  asl a
b71f  m0  cmp $15e4
b722  m0  bne $b725
b724  m0  rts
b725  m0  lda $15ea               ; a change begins
b728  m0  bne $b730
b72a  m0  lda #$0010
b72d  m0  sta $15ea
b730  m0  lda $15e6               ; one step
b733  m0  asl a
b734  m0  asl a
b735  m0  cmp $15e4
b738  m0  phk                     ; PLB keeps the carry of the compare
b739  m0  plb
b73a  m0  bcc $b760
b73c  m0  jsr $b79a               ; scene_level_tile_index
b73f  m0  lda $b7f4,y             ; up tables
b742  m0  sta $7ea15a,x
b746  m0  lda $b804,y
b749  m0  sta $7ea16a,x
b74d  m0  lda $b894,y
b750  m0  sta $7ea1fa,x
b754  m0  lda $b8a4,y
b757  m0  sta $7ea20a,x
b75b  m0  inc $15e4
b75e  m0  bra $b782
b760  m0  dec $15e4               ; down: the new level's words
b763  m0  jsr $b79a
b766  m0  lda $b7b4,y
b769  m0  sta $7ea15a,x
b76d  m0  lda $b7c4,y
b770  m0  sta $7ea16a,x
b774  m0  lda $b7d4,y
b777  m0  sta $7ea1fa,x
b77b  m0  lda $b7e4,y
b77e  m0  sta $7ea20a,x
b782  m0  lda $15e6               ; distance to the target
b785  m0  asl a
b786  m0  asl a
b787  m0  sec
b788  m0  sbc $15e4
b78b  m0  bpl $b791
b78d  m0  eor #$ffff
b790  m0  inc a
b791  m0  cmp #$0004
b794  m0  bcc $b799
b796  m0  jmp $b730
b799  m0  rts

; scene_level_tile_index: X and Y of the level $15E4.
.routine scene_level_tile_index b3:b79a b3:b7b3 14 m0=14
.insn b3:b7a4 b3:b7ac b3:b7b3
b79a  m0  lda #$0010              ; X and Y of level $15E4
b79d  m0  sec
b79e  m0  sbc $15e4
b7a1  m0  asl a
b7a2  m0  sta $1a
b7a4  m0  and #$000e
b7a7  m0  sta $1c
b7a9  m0  tay
b7aa  m0  lda $1a
b7ac  m0  and #$0070
b7af  m0  asl a
b7b0  m0  ora $1c
b7b2  m0  tax
b7b3  m0  rts
