; Bank $B3, scene display page 1: the service table, the frame entry, the
; channel-0 upload, the vblank prologue and the first vblank writers with the
; scroll raster patch.
.page b3:8000
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 350
.modes m0=198 m1=148 m3=4

; scene_service_table: long calls from other banks.
.routine scene_service_table b3:8000 b3:800e 5 m0=5
8000  m0  jmp $d87a
8003  m0  jmp $d999
8006  m0  jmp $d843
8009  m0  jmp $d9a9
800c  m0  jmp $c1ed
.data b3:800f b3:8011 unused_slot
.data b3:8012 b3:8043 scene_setup_table_a
.data b3:8044 b3:8075 scene_setup_table_b

; scene_frame_entry: the scene's vblank writer, then its frame handler.
.routine scene_frame_entry b3:8076 b3:8092 14 m0=12 m1=2
.inmode m1 b3:807f b3:8082
.insn b3:807a b3:807d b3:8084 b3:8086 b3:8090
8076  m0  lda $56
8078  m0  asl a
8079  m0  tax
807a  m0  jsr ($80ac,x)
807d  m0  sep #$20
807f  m1  lda $4212
8082  m1  rep #$20
8084  m0  bmi $8086                 ; no wait: both ways go on here
8086  m0  stz $1560
8089  m0  stz $155e
808c  m0  lda $58
808e  m0  asl a
808f  m0  tax
8090  m0  jmp ($a62e,x)

; scene_dma0_upload: A = source, X = bank, Y = byte count.
.routine scene_dma0_upload b3:8093 b3:80ab 10 m0=6 m3=4
.inmode m3 b3:80a1 b3:80a9
8093  m0  sta $4302
8096  m0  sty $4305
8099  m0  lda #imm
809c  m0  sta $4300
809f  m0  sep #$30
80a1  m3  stx $4304
80a4  m3  lda #imm
80a6  m3  sta $420b
80a9  m3  rep #$30
80ab  m0  rts
.data b3:80ac b3:80f3 scene_vblank_table

; vblank_prologue: the frame's DMA and HDMA, the VRAM queue, strips, one CGRAM entry.
.routine vblank_prologue b3:80f4 b3:810a 7 m0=7
.insn b3:80f4 b3:80f7 b3:80fa b3:80fe b3:8102 b3:8106 b3:810a
80f4  m0  lda $04e4
80f7  m0  sta $420b                 ; MDMAEN, then HDMAEN
80fa  m0  jsl $b3d843
80fe  m0  jsl $b7b00f
8102  m0  jsl $b7b012
8106  m0  jsl $80801e
810a  m0  rts

; scene_vblank_bg3_half
.routine scene_vblank_bg3_half b3:810b b3:813d 19 m0=5 m1=14
.inmode m1 b3:8114 b3:813b
810b  m0  jsr $80f4
810e  m0  lda $196d
8111  m0  lsr a
8112  m0  sep #$20
8114  m1  sta $2111
8117  m1  stz $2111
811a  m1  lda $196d
811d  m1  sta $210f
8120  m1  lda $196e
8123  m1  sta $210f
8126  m1  lda $1975
8129  m1  sta $2110
812c  m1  stz $2110
812f  m1  stz $2112
8132  m1  stz $2112
8135  m1  lda $04ec
8138  m1  sta $2100
813b  m1  rep #$20
813d  m0  rts

; scene_vblank_scroll_raster
.routine scene_vblank_scroll_raster b3:813e b3:8157 10 m0=4 m1=6
.inmode m1 b3:8146 b3:8155
.insn b3:8141 b3:8157
813e  m0  jsr $80f4
8141  m0  jsr $8158
8144  m0  sep #$20
8146  m1  lda $1975
8149  m1  sta $2110
814c  m1  stz $2110
814f  m1  lda $04ec
8152  m1  sta $2100
8155  m1  rep #$20
8157  m0  rts

; scene_patch_scroll_raster: bg_half_scroll_y, the raster entries, BG3VOFS.
.routine scene_patch_scroll_raster b3:8158 b3:8258 109 m0=68 m1=41
.inmode m0 b3:8158 b3:8171
.inmode m1 b3:8173 b3:817e
.inmode m0 b3:8180 b3:819b
.inmode m1 b3:819d b3:81af
.inmode m0 b3:81b1 b3:81c3
.inmode m1 b3:81c5 b3:8207
.inmode m0 b3:8209 b3:824d
.inmode m1 b3:824f b3:8256
.insn b3:8258
8158  m0  lda $1975
815b  m0  lsr a
815c  m0  sec
815d  m0  sbc #imm
8160  m0  sta $1b65
8163  m0  lda $1975
8166  m0  lsr a
8167  m0  lsr a
8168  m0  lsr a
8169  m0  lsr a
816a  m0  eor #imm
816d  m0  sec
816e  m0  adc #imm
8171  m0  sep #$20
8173  m1  sta $7ea492
8177  m1  sec
8178  m1  sbc #imm
817a  m1  sta $7ea47e
817e  m1  rep #$20
8180  m0  lda $1975
8183  m0  lsr a
8184  m0  lsr a
8185  m0  lsr a
8186  m0  lsr a
8187  m0  sec
8188  m0  sbc #imm
818b  m0  adc #imm                  ; with the carry of the subtraction
818e  m0  sec
818f  m0  sbc $1975
8192  m0  cmp #imm
8195  m0  bcc $819a
8197  m0  lda #imm
819a  m0  lsr a
819b  m0  sep #$20
819d  m1  sta $7ea478
81a1  m1  sta $7ea48c
81a5  m1  adc #imm
81a7  m1  sta $7ea47b
81ab  m1  sta $7ea48f
81af  m1  rep #$20
81b1  m0  lda $1975
81b4  m0  eor #imm
81b7  m0  sec
81b8  m0  adc #imm
81bb  m0  cmp #imm
81be  m0  bcc $81c3
81c0  m0  lda #imm
81c3  m0  sep #$20
81c5  m1  lsr a
81c6  m1  sta $7ea15a
81ca  m1  adc #imm
81cc  m1  sta $7ea15d
81d0  m1  lda $1b65
81d3  m1  eor #imm
81d5  m1  sec
81d6  m1  sbc #imm
81d8  m1  beq $81dc
81da  m1  bpl $81f1
81dc  m1  clc
81dd  m1  adc #imm
81df  m1  sta $7ea20d
81e3  m1  lda #imm
81e5  m1  sta $7ea20a
81e9  m1  lda #imm
81eb  m1  sta $7ea20b
81ef  m1  bra $8201
81f1  m1  sta $7ea20a
81f5  m1  lda #imm
81f7  m1  sta $7ea20d
81fb  m1  lda #imm
81fd  m1  sta $7ea20b
8201  m1  lda #imm
8203  m1  sta $7ea210
8207  m1  rep #$20
8209  m0  lda $196d
820c  m0  sta $7ea44a
8210  m0  lda $196d                 ; choice: camera_x loaded again for the quarter
8213  m0  lsr a
8214  m0  lsr a
8215  m0  sta $7ea52a
8219  m0  lda $1975
821c  m0  lsr a
821d  m0  clc
821e  m0  adc #imm
8221  m0  sta $7ea52c
8225  m0  sta $7ea4bc
8229  m0  sta $7ea4c0
822d  m0  lda $00
822f  m0  clc
8230  m0  adc $196d
8233  m0  lsr a
8234  m0  lsr a
8235  m0  sta $7ea4ba
8239  m0  lda $00
823b  m0  lsr a
823c  m0  clc
823d  m0  adc $196d
8240  m0  lsr a
8241  m0  lsr a
8242  m0  sta $7ea4be
8246  m0  lda $1b65
8249  m0  sec
824a  m0  sbc #imm
824d  m0  sep #$20
824f  m1  sta $2112
8252  m1  xba
8253  m1  sta $2112
8256  m1  rep #$20
8258  m0  rts

; scene_vblank_jitter_layers
.routine scene_vblank_jitter_layers b3:8259 b3:82eb 56
.inmode m0 b3:8259 b3:8264
.inmode m1 b3:8266 b3:826c
.inmode m0 b3:826e b3:8277
.inmode m1 b3:8279 b3:8294
.inmode m0 b3:8296 b3:82b4
.inmode m1 b3:82b6 b3:82c2
.inmode m0 b3:82c4 b3:82d0
.inmode m1 b3:82d2 b3:82d8
.inmode m0 b3:82da b3:82db
.inmode m1 b3:82dd b3:82e9
8259  m0  jsr $80f4
825c  m0  lda $196d
825f  m0  lsr a
8260  m0  clc
8261  m0  adc #imm
8264  m0  sep #$20
8266  m1  sta $210f
8269  m1  stz $210f
826c  m1  rep #$20
826e  m0  sta $7ea15b
8272  m0  sta $7ea160
8276  m0  lsr a
8277  m0  sep #$20
8279  m1  sta $2111
827c  m1  stz $2111
827f  m1  lda $196d
8282  m1  sta $210d
8285  m1  lda $196e
8288  m1  sta $210d
828b  m1  lda $1975
828e  m1  sta $210e
8291  m1  sta $210e                 ; the same low byte again
8294  m1  rep #$20
8296  m0  lda $18a1
8299  m0  clc
829a  m0  adc $196d
829d  m0  sta $7ea165
82a1  m0  lda $18a3
82a4  m0  sta $7ea167
82a8  m0  sec
82a9  m0  sbc #imm
82ac  m0  eor #imm
82af  m0  inc a
82b0  m0  clc
82b1  m0  adc #imm
82b4  m0  sep #$20
82b6  m1  sta $7ea15a
82ba  m1  sta $7ea16a
82be  m1  sta $7ea170
82c2  m1  rep #$20
82c4  m0  lda $1975
82c7  m0  lsr a
82c8  m0  sta $7ea15d
82cc  m0  sta $7ea162
82d0  m0  sep #$20
82d2  m1  sta $2110
82d5  m1  stz $2110
82d8  m1  rep #$20
82da  m0  lsr a
82db  m0  sep #$20
82dd  m1  sta $2112
82e0  m1  stz $2112
82e3  m1  lda $04ec
82e6  m1  sta $2100
82e9  m1  rep #$20
82eb  m0  rts

; scene_vblank_camera_y_layers
.routine scene_vblank_camera_y_layers b3:82ec b3:8350 44
.inmode m0 b3:82ec b3:82fb
.inmode m1 b3:82fd b3:8303
.inmode m0 b3:8305 b3:830a
.inmode m1 b3:830c b3:8312
.inmode m0 b3:8314 b3:8318
.inmode m1 b3:831a b3:8320
.inmode m0 b3:8322 b3:832b
.inmode m1 b3:832d b3:834e
.insn b3:8350
82ec  m0  jsr $80f4
82ef  m0  rep #$20
82f1  m0  lda $1973
82f4  m0  sec
82f5  m0  sbc #imm
82f8  m0  lsr a
82f9  m0  lsr a
82fa  m0  lsr a
82fb  m0  sep #$20
82fd  m1  sta $2112
8300  m1  stz $2112
8303  m1  rep #$20
8305  m0  lda $196d
8308  m0  lsr a
8309  m0  lsr a
830a  m0  sep #$20
830c  m1  sta $2111
830f  m1  stz $2111
8312  m1  rep #$20
8314  m0  lda $196d
8317  m0  lsr a
8318  m0  sep #$20
831a  m1  sta $210f
831d  m1  stz $210f
8320  m1  rep #$20
8322  m0  lda $1973
8325  m0  sec
8326  m0  sbc #imm
8329  m0  lsr a
832a  m0  lsr a
832b  m0  sep #$20
832d  m1  sta $2110
8330  m1  stz $2110
8333  m1  lda $196d
8336  m1  sta $210d
8339  m1  lda $196e
833c  m1  sta $210d
833f  m1  lda $1975
8342  m1  sta $210e
8345  m1  stz $210e
8348  m1  lda $04ec
834b  m1  sta $2100
834e  m1  rep #$20
8350  m0  rts

; scene_vblank_palette_band
.routine scene_vblank_palette_band b3:8351 b3:83f7 73
.inmode m0 b3:8351 b3:836d
.inmode m1 b3:836f b3:8384
.inmode m0 b3:8386 b3:8388
.inmode m1 b3:838a b3:838f
.inmode m0 b3:8391 b3:8395
.inmode m1 b3:8397 b3:83a6
.inmode m0 b3:83a8 b3:83b1
.inmode m1 b3:83b3 b3:83b9
.inmode m0 b3:83bb b3:83c4
.inmode m1 b3:83c6 b3:83cc
.inmode m0 b3:83ce b3:83d2
.inmode m1 b3:83d4 b3:83f5
.insn b3:83f7
8351  m0  jsr $80f4
8354  m0  ldx $15ec
8357  m0  beq $83a8
8359  m0  lda $60,x
835b  m0  bmi $836d
835d  m0  ldy #imm
8360  m0  cmp #imm
8363  m0  bcs $8388
8365  m0  ldy #imm
8368  m0  cmp #imm
836b  m0  bcc $8388
836d  m0  sep #$20
836f  m1  lda $5c,x
8371  m1  sta $2121
8374  m1  ldx #imm
8377  m1  lda $7e2f80,x
837b  m1  sta $2122
837e  m1  inx
837f  m1  cpx #imm
8382  m1  bcc $8377
8384  m1  rep #$20
8386  m0  bra $83a8
8388  m0  sep #$20
838a  m1  lda $5c,x
838c  m1  sta $2121
838f  m1  rep #$20
8391  m0  ldx #imm
8394  m0  tya
8395  m0  sep #$20
8397  m1  sta $2122
839a  m1  xba
839b  m1  sta $2122
839e  m1  xba
839f  m1  inx
83a0  m1  inx
83a1  m1  cpx #imm
83a4  m1  bcc $8397
83a6  m1  rep #$20
83a8  m0  lda $196d
83ab  m0  asl a
83ac  m0  adc $196d
83af  m0  lsr a
83b0  m0  lsr a
83b1  m0  sep #$20
83b3  m1  sta $2111
83b6  m1  stz $2111
83b9  m1  rep #$20
83bb  m0  lda $1975
83be  m0  asl a
83bf  m0  adc $1975
83c2  m0  lsr a
83c3  m0  lsr a
83c4  m0  sep #$20
83c6  m1  sta $2112
83c9  m1  stz $2112
83cc  m1  rep #$20
83ce  m0  lda $00
83d0  m0  lsr a
83d1  m0  lsr a
83d2  m0  sep #$20
83d4  m1  sta $210f
83d7  m1  sta $210f                 ; the same byte again
83da  m1  lda $196d
83dd  m1  sta $210d
83e0  m1  lda $196e
83e3  m1  sta $210d
83e6  m1  lda $1975
83e9  m1  sta $210e
83ec  m1  stz $210e
83ef  m1  lda $04ec
83f2  m1  sta $2100
83f5  m1  rep #$20
83f7  m0  rts

; scene_vblank_level_flip, its head (the rest is in the next page).
.insn b3:83f8 b3:83fe
.operand b3:83ff
83f8  m0  jsr $80f4
83fb  m0  lda $050f
83fe  m0  cmp #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:8006 b3:800c b3:8141 jsr
