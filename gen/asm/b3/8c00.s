; Bank $B3, scene display page 4: ROM data with five decoded entries, and the
; palette and raster writers that end in the raster writer's body.
.page b3:8c00
.total 46
.modes m0=21 m1=25

; Bytes decoded as code; nothing jumps or calls here.
.routine decoded_entries b3:8d04 b3:8d0c 5 m0=5
8d04  m0  bit $3d,x
8d06  m0  and $3d
8d08  m0  rol $3d
8d0a  m0  and [$3d]
8d0c  m0  plp -> m0                 ; the run always ends here

; scene_vblank_raster_entries: the prologue, then the raster writer's entry refresh.
.routine scene_vblank_raster_entries b3:8ef6 b3:8efb 2 m0=2
.insn b3:8ef9
8ef6  m0  jsr $80f4
8ef9  m0  jmp $9f34

; scene_vblank_palette_raster: an optional palette block, BG1 from the scroll
; origin, then the raster writer's whole refresh.
.routine scene_vblank_palette_raster b3:8efc b3:8f58 39 m0=14 m1=25
.insn b3:8f2b b3:8f36 b3:8f56
.inmode m0 b3:8efc b3:8f10
.inmode m1 b3:8f12 b3:8f34
.inmode m1 b3:8f38 b3:8f54
8efc  m0  jsr $80f4
8eff  m0  lda $15e2
8f02  m0  beq $8f36
8f04  m0  stz $15e2
8f07  m0  lda $15e4
8f0a  m0  asl a
8f0b  m0  asl a
8f0c  m0  asl a
8f0d  m0  asl a
8f0e  m0  asl a
8f0f  m0  tax
8f10  m0  sep #$20
8f12  m1  stz $2121
8f15  m1  lda $b38f59,x             ; colour 0
8f19  m1  sta $2122
8f1c  m1  lda $b38f5a,x
8f20  m1  sta $2122
8f23  m1  lda #imm
8f25  m1  sta $2121
8f28  m1  ldy #imm
8f2b  m1  lda $b38f5b,x
8f2f  m1  sta $2122
8f32  m1  inx
8f33  m1  dey
8f34  m1  bne $8f2b
8f36  m0,m1  sep #$20
8f38  m1  lda $196d
8f3b  m1  sec
8f3c  m1  sbc $001b77
8f40  m1  sta $210d
8f43  m1  stz $210d
8f46  m1  lda $1975
8f49  m1  sec
8f4a  m1  sbc $001b79
8f4e  m1  sta $210e
8f51  m1  sta $210e                 ; the same byte again
8f54  m1  rep #$20
8f56  m0  jmp $9f1c
.data b3:8f59 b3:8fff scene_palette_blocks

