; Bank $B3, scene display page 7: the end of the fixed-screen writer, the BG3
; parallax, sine-table and transition writers, the transition colour table and
; the head of the colour transition step.
.page b3:9800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 216
.modes m0=151 m1=65

; scene_vblank_fixed_screen, its last instructions.
.routine scene_vblank_fixed_screen_tail b3:9801 b3:9815 8 m0=4 m1=4
.inmode m1 b3:9801 b3:980a
.inmode m0 b3:980c b3:9815
.operand b3:980d
9801  m1  stz $210e
9804  m1  lda $04ec
9807  m1  sta $2100
980a  m1  rep #$20
980c  m0  lda #imm
980f  m0  sta $196d                 ; the camera pinned every frame
9812  m0  sta $1973
9815  m0  rts

; scene_vblank_bg3_parallax
.routine scene_vblank_bg3_parallax b3:9816 b3:9862 31 m0=12 m1=19
.inmode m0 b3:9816 b3:9822
.inmode m1 b3:9824 b3:983f
.inmode m0 b3:9841 b3:9846
.inmode m1 b3:9848 b3:9860
.insn b3:9862
.operand b3:981f
9816  m0  jsr $80f4
9819  m0  lda $196d
981c  m0  lsr a
981d  m0  clc
981e  m0  adc #imm
9821  m0  lsr a
9822  m0  sep #$20
9824  m1  sta $2111
9827  m1  stz $2111
982a  m1  lda $196d
982d  m1  sta $210f
9830  m1  lda $196e
9833  m1  sta $210f
9836  m1  lda $1975
9839  m1  sta $2110
983c  m1  sta $2110                 ; the low byte twice
983f  m1  rep #$20
9841  m0  lda $1973
9844  m0  lsr a
9845  m0  lsr a
9846  m0  sep #$20
9848  m1  sta $2112
984b  m1  stz $2112
984e  m1  lda $1b79
9851  m1  sta $210e
9854  m1  lda $1b7a
9857  m1  sta $210e
985a  m1  lda $04ec
985d  m1  sta $2100
9860  m1  rep #$20
9862  m0  rts

; scene_vblank_sine_tables
.routine scene_vblank_sine_tables b3:9863 b3:99c4 141
.inmode m0 b3:9863 b3:991f
.inmode m1 b3:9921 b3:9925
.inmode m0 b3:9927 b3:9946
.inmode m1 b3:9948 b3:994c
.inmode m0 b3:994e b3:9962
.inmode m1 b3:9964 b3:997a
.inmode m0 b3:997c b3:998c
.inmode m1 b3:998e b3:9994
.inmode m0 b3:9996 b3:999f
.inmode m1 b3:99a1 b3:99c2
.insn b3:9887 b3:99c4
.operand b3:986e b3:9874 b3:987a b3:9880 b3:9888 b3:988e b3:9894 b3:989a b3:98ad b3:98b6 b3:98c3
.operand b3:9914 b3:9919 b3:991d b3:992c b3:9937 b3:993c b3:993f b3:9944 b3:9953 b3:9958 b3:995b
.operand b3:9960 b3:996f b3:9975 b3:997d
9863  m0  jsr $80f4
9866  m0  lda $00
9868  m0  bit #$0001
986b  m0  bne $9887
986d  m0  ldx #imm                  ; even frame
9870  m0  stx $4312
9873  m0  ldx #imm
9876  m0  stx $4322
9879  m0  ldx #imm
987c  m0  stx $4332
987f  m0  ldx #imm
9882  m0  stx $4342
9885  m0  bra $989f
9887  m0  ldx #imm
988a  m0  stx $4312
988d  m0  ldx #imm
9890  m0  stx $4322
9893  m0  ldx #imm
9896  m0  stx $4332
9899  m0  ldx #imm
989c  m0  stx $4342
989f  m0  lda $00
98a1  m0  lsr a
98a2  m0  lsr a
98a3  m0  sta $1a
98a5  m0  lda $00
98a7  m0  asl a
98a8  m0  asl a
98a9  m0  clc
98aa  m0  adc $1a
98ac  m0  and #imm
98af  m0  tax
98b0  m0  lda $b9f278,x
98b4  m0  clc
98b5  m0  adc #imm
98b8  m0  lsr a
98b9  m0  lsr a
98ba  m0  lsr a
98bb  m0  lsr a
98bc  m0  lsr a
98bd  m0  sta $1a
98bf  m0  lsr a
98c0  m0  lsr a
98c1  m0  clc
98c2  m0  adc #imm
98c5  m0  sec
98c6  m0  sbc $18a1
98c9  m0  sta $7ea52a
98cd  m0  sta $7ea52c
98d1  m0  sta $7ea52e
98d5  m0  sta $7ea530
98d9  m0  inc a
98da  m0  sta $7ea532
98de  m0  sta $7ea534
98e2  m0  sta $7ea536
98e6  m0  sta $7ea538
98ea  m0  sta $7ea542
98ee  m0  sta $7ea544
98f2  m0  sta $7ea546
98f6  m0  sta $7ea548
98fa  m0  inc a
98fb  m0  sta $7ea53a
98ff  m0  sta $7ea53c
9903  m0  sta $7ea53e
9907  m0  sta $7ea540
990b  m0  lda $00
990d  m0  lsr a
990e  m0  lsr a
990f  m0  sec
9910  m0  sbc $18a1
9913  m0  and #imm
9916  m0  sta $1a
9918  m0  eor #imm
991b  m0  clc
991c  m0  adc #imm
991f  m0  sep #$20
9921  m1  sta $7ea4ca
9925  m1  rep #$20
9927  m0  lda $1a
9929  m0  asl a
992a  m0  clc
992b  m0  adc #imm
992e  m0  sta $7ea4cb
9932  m0  lda $189f
9935  m0  clc
9936  m0  adc #imm
9939  m0  bpl $993e
993b  m0  lda #imm
993e  m0  cmp #imm
9941  m0  bcc $9946
9943  m0  lda #imm
9946  m0  sep #$20
9948  m1  sta $7ea1ab
994c  m1  rep #$20
994e  m0  lda $189f
9951  m0  sec
9952  m0  sbc #imm
9955  m0  bpl $995a
9957  m0  lda #imm
995a  m0  cmp #imm
995d  m0  bcc $9962
995f  m0  lda #imm
9962  m0  sep #$20
9964  m1  sta $7ea1aa
9968  m1  cmp $7ea1ab
996c  m1  bne $997a
996e  m1  lda #imm
9970  m1  sta $7ea1aa
9974  m1  lda #imm
9976  m1  sta $7ea1ab
997a  m1  rep #$20
997c  m0  lda #imm
997f  m0  sta $7ea1ac
9983  m0  lda $196d
9986  m0  asl a
9987  m0  adc $196d                 ; with the carry of the shift
998a  m0  lsr a
998b  m0  lsr a
998c  m0  sep #$20
998e  m1  sta $210f
9991  m1  stz $210f
9994  m1  rep #$20
9996  m0  lda $1973
9999  m0  asl a
999a  m0  adc $1973
999d  m0  lsr a
999e  m0  lsr a
999f  m0  sep #$20
99a1  m1  sta $2110
99a4  m1  stz $2110
99a7  m1  lda $196d
99aa  m1  sta $210d
99ad  m1  lda $196e
99b0  m1  sta $210d
99b3  m1  lda $1975
99b6  m1  sta $210e
99b9  m1  stz $210e
99bc  m1  lda $04ec
99bf  m1  sta $2100
99c2  m1  rep #$20
99c4  m0  rts
.data b3:99c5 b3:9ba4 scene_transition_colour_table

; scene_vblank_transition: DB := $B3 for the rest of the frame.
.routine scene_vblank_transition b3:9ba5 b3:9be9 27 m0=12 m1=15
.inmode m0 b3:9ba5 b3:9bba
.inmode m1 b3:9bbc b3:9be7
.insn b3:9bb2 b3:9be9
.operand b3:9bae
9ba5  m0  jsr $80f4
9ba8  m0  phk
9ba9  m0  plb
9baa  m0  lda $05af
9bad  m0  and #imm
9bb0  m0  bne $9bb5
9bb2  m0  jsr $9bea
9bb5  m0  lda $196d
9bb8  m0  lsr a
9bb9  m0  lsr a
9bba  m0  sep #$20
9bbc  m1  sta $210d
9bbf  m1  stz $210d
9bc2  m1  lda $196d
9bc5  m1  sta $210f
9bc8  m1  lda $196e
9bcb  m1  sta $210f
9bce  m1  lda $1975
9bd1  m1  sta $2110
9bd4  m1  stz $2110
9bd7  m1  lda $7ea358
9bdb  m1  sta $2112
9bde  m1  stz $2112
9be1  m1  lda $04ec
9be4  m1  sta $2100
9be7  m1  rep #$20
9be9  m0  rts

; scene_step_colour_transition, its head (it goes on in the next page).
.insn b3:9bea b3:9bed b3:9bf5 b3:9bf6 b3:9bf9 b3:9bfe
.operand b3:9bfc
.inmode m0 b3:9bea b3:9bfe
9bea  m0  jsr $9da5
9bed  m0  lda $15e6                 ; choice: $15E6 loaded, $15E4 the CMP operand
9bf0  m0  cmp $15e4
9bf3  m0  bne $9bf6
9bf5  m0  rts
9bf6  m0  lda $15e4
9bf9  m0  beq $9c15
9bfb  m0  cmp #imm
9bfe  m0  bne $9c64

