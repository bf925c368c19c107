; Bank $B7, camera page 2: the end of the ratio routine, the region crossing,
; the region tests, the link test and the region search, the scroll step, the
; shake step and the follow velocity of both axes (the vertical one runs on
; into the next page).
.page b7:e000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 508
.modes m0=286 m1=8 m2=214

; cam_scale_ratio, from the divisor loop on (it starts in the page before).
.routine cam_scale_ratio_tail b7:e001 b7:e031 29 m0=27 m1=2
.inmode m1 b7:e009 b7:e00d
.insn b7:e020 b7:e021 b7:e026 b7:e027 b7:e030 b7:e031
e001  m0  bcc $e007
e003  m0  lsr a
e004  m0  dey
e005  m0  bra $dffe
e007  m0  sep #$20
e009  m1  sta $004206             ; the divisor's low byte starts the division
e00d  m1  rep #$20
e00f  m0  nop
e010  m0  nop
e011  m0  nop
e012  m0  nop
e013  m0  tya
e014  m0  beq $e022               ; choice: the shifted paths first, the zero count between them
e016  m0  bmi $e028
e018  m0  lda $004214             ; positive count: shift left
e01c  m0  asl a
e01d  m0  dey
e01e  m0  bne $e01c
e020  m0  ply
e021  m0  rts
e022  m0  lda $004214             ; no shift
e026  m0  ply
e027  m0  rts
e028  m0  lda $004214             ; negative count: shift right
e02c  m0  lsr a
e02d  m0  iny
e02e  m0  bmi $e02c
e030  m0  ply                     ; also the zero exits
e031  m0  rts

; cam_region_cross: A = edge code, X = region index.
.routine cam_region_cross b7:e032 b7:e0ac 51 m0=51
.operand b7:e033 b7:e038 b7:e054 b7:e06f b7:e075 b7:e07a b7:e07f b7:e093 b7:e0aa
.insn b7:e09e b7:e0ac
e032  m0  and #imm
e035  m0  beq $e057
e037  m0  cmp #imm
e03a  m0  bne $e072
e03c  m0  lda $a05a,x             ; lower list, first number
e03f  m0  jsr $e0ad
e042  m0  bcs $e053
e044  m0  lda $a05b,x             ; second number
e047  m0  jsr $e0ad
e04a  m0  bcs $e053
e04c  m0  lda $9c5a,x             ; none: follow_y onto the bottom edge
e04f  m0  sta $7f
e051  m0  bra $e072
e053  m0  lda #imm
e056  m0  rts
e057  m0  lda $9f5a,x             ; upper list
e05a  m0  jsr $e0ad
e05d  m0  bcs $e06e
e05f  m0  lda $9f5b,x
e062  m0  jsr $e0ad
e065  m0  bcs $e06e
e067  m0  lda $9b5a,x             ; none: follow_y onto the top edge
e06a  m0  sta $7f
e06c  m0  bra $e072
e06e  m0  lda #imm
e071  m0  rts
e072  m0  lda $50                 ; the horizontal sides
e074  m0  and #imm
e077  m0  beq $e082
e079  m0  cmp #imm
e07c  m0  beq $e096
e07e  m0  lda #imm                ; nothing found
e081  m0  rts
e082  m0  lda $9e5a,x             ; left list
e085  m0  jsr $e0cc
e088  m0  bcs $e092
e08a  m0  lda $9e5b,x
e08d  m0  jsr $e0cc
e090  m0  bcc $e07e
e092  m0  lda #imm
e095  m0  rts
e096  m0  lda $9d5b,x             ; right neighbour
e099  m0  jsr $e0cc
e09c  m0  bcs $e0a9
e09e  m0  jsr $e0ed               ; the second right neighbour, when linked
e0a1  m0  clc
e0a2  m0  bne $e07e
e0a4  m0  jsr $e0d3
e0a7  m0  bcc $e07e
e0a9  m0  lda #imm
e0ac  m0  rts

; cam_region_test_x: the candidate's X range, bounds inclusive.
.routine cam_region_test_x b7:e0ad b7:e0cb 15 m0=15
.operand b7:e0ae b7:e0b8
e0ad  m0  and #imm
e0b0  m0  beq $e0eb
e0b2  m0  asl a
e0b3  m0  tay
e0b4  m0  lda $9d5a,y
e0b7  m0  and #imm
e0ba  m0  bne $e0cb               ; flagged: the carry of the doubling
e0bc  m0  lda $7b
e0be  m0  cmp $995a,y
e0c1  m0  bcc $e0cb
e0c3  m0  lda $9a5a,y
e0c6  m0  cmp $7b
e0c8  m0  bcc $e0cb
e0ca  m0  tyx
e0cb  m0  rts

; cam_region_test_y: the candidate's Y range; indexed entry at e0d3.
.routine cam_region_test_y b7:e0cc b7:e0ec 17 m0=17
.operand b7:e0cd b7:e0d7
.insn b7:e0d3
e0cc  m0  and #imm
e0cf  m0  beq $e0eb
e0d1  m0  asl a
e0d2  m0  tay
e0d3  m0  lda $9d5a,y
e0d6  m0  and #imm
e0d9  m0  bne $e0eb
e0db  m0  lda $7f
e0dd  m0  cmp $9b5a,y
e0e0  m0  bcc $e0ea
e0e2  m0  lda $9c5a,y
e0e5  m0  cmp $7f
e0e7  m0  bcc $e0ea
e0e9  m0  tyx
e0ea  m0  rts
e0eb  m0  clc                     ; not entered
e0ec  m0  rts

; cam_region_link_test: does region v + 1 name region r among its left neighbours?
.routine cam_region_link_test b7:e0ed b7:e108 16 m0=10 m1=6
.inmode m1 b7:e0fa b7:e104
.operand b7:e0f1
e0ed  m0  lda $9d5b,x
e0f0  m0  and #imm
e0f3  m0  beq $e107
e0f5  m0  inc a
e0f6  m0  asl a
e0f7  m0  tay
e0f8  m0  sep #$20
e0fa  m1  txa
e0fb  m1  lsr a
e0fc  m1  cmp $9e5a,y
e0ff  m1  beq $e104
e101  m1  cmp $9e5b,y
e104  m1  rep #$20
e106  m0  rts
e107  m0  inc a                   ; no right neighbour: Z clear
e108  m0  rts

; cam_region_find: scan down from the highest region.
.routine cam_region_find b7:e109 b7:e13e 28 m0=28
e109  m0  ldx $76
e10b  m0  inx
e10c  m0  inx
e10d  m0  lda $7b
e10f  m0  dex
e110  m0  dex
e111  m0  cmp $995a,x
e114  m0  bcc $e10f
e116  m0  cmp $9a5a,x
e119  m0  bcc $e122
e11b  m0  dex
e11c  m0  dex
e11d  m0  cmp $9a5a,x
e120  m0  bcs $e11b
e122  m0  lda $7f
e124  m0  cmp $9b5a,x
e127  m0  bcs $e130
e129  m0  dex
e12a  m0  dex
e12b  m0  cmp $9b5a,x
e12e  m0  bcc $e129
e130  m0  cmp $9c5a,x
e133  m0  bcs $e129
e135  m0  lda $7b
e137  m0  cmp $9a5a,x
e13a  m0  lda $7f
e13c  m0  bcs $e129
e13e  m0  rts

; cam_step_scroll: move the camera by velocity and shake, bound it, publish it.
.routine cam_step_scroll b7:e13f b7:e217 103 m0=103
.insn b7:e13f b7:e14a b7:e1b1 b7:e217
.operand b7:e154 b7:e163 b7:e168 b7:e16b b7:e173 b7:e178 b7:e17b b7:e189
.operand b7:e1bb b7:e1ca b7:e1cf b7:e1d2 b7:e1da b7:e1df b7:e1e2 b7:e1f6
e13f  m0  jsr $e218
e142  m0  lda $194b
e145  m0  bit #$0002              ; Y axis frozen?
e148  m0  bne $e1a9
e14a  m0  jsr $e336
e14d  m0  lda $5a                 ; step low word: shake + velocity
e14f  m0  clc
e150  m0  adc $8e
e152  m0  tay
e153  m0  lda #imm                ; high word: K, less one for a negative shake
e156  m0  bit $5a                 ; choice: the shake's sign by BIT dp, the carry kept
e158  m0  bpl $e15b
e15a  m0  dec a
e15b  m0  adc $90
e15d  m0  tax
e15e  m0  bmi $e16f
e160  m0  bne $e167
e162  m0  cpy #imm
e165  m0  bcc $e17d
e167  m0  ldx #imm                ; too far down
e16a  m0  ldy #imm
e16d  m0  bra $e17d
e16f  m0  inc a                   ; choice: high word $FFFF tested by INC A
e170  m0  bne $e177
e172  m0  cpy #imm
e175  m0  bcs $e17d
e177  m0  ldx #imm                ; too far up
e17a  m0  ldy #imm
e17d  m0  tya
e17e  m0  clc
e17f  m0  adc $96
e181  m0  sta $96
e183  m0  txa
e184  m0  adc $98
e186  m0  sta $98
e188  m0  lda #imm                ; bound the integer word
e18b  m0  cmp $97
e18d  m0  bcs $e197
e18f  m0  lda $be
e191  m0  cmp $97
e193  m0  bcc $e197
e195  m0  lda $97
e197  m0  sta $97
e199  m0  sec
e19a  m0  sbc $1973
e19d  m0  sta $1985               ; camera_dy
e1a0  m0  lda $97
e1a2  m0  sta $1973               ; camera_y
e1a5  m0  dec a
e1a6  m0  sta $1975               ; bg_scroll_y
e1a9  m0  lda $194b
e1ac  m0  bit #$0001              ; X axis frozen?
e1af  m0  bne $e217
e1b1  m0  jsr $e25e
e1b4  m0  lda $58
e1b6  m0  clc
e1b7  m0  adc $8a
e1b9  m0  tay
e1ba  m0  lda #imm
e1bd  m0  bit $58                 ; choice: the shake's sign by BIT dp, the carry kept
e1bf  m0  bpl $e1c2
e1c1  m0  dec a
e1c2  m0  adc $8c
e1c4  m0  tax
e1c5  m0  bmi $e1d6
e1c7  m0  bne $e1ce
e1c9  m0  cpy #imm
e1cc  m0  bcc $e1e4
e1ce  m0  ldx #imm
e1d1  m0  ldy #imm
e1d4  m0  bra $e1e4
e1d6  m0  inc a                   ; choice: high word $FFFF tested by INC A
e1d7  m0  bne $e1de
e1d9  m0  cpy #imm
e1dc  m0  bcs $e1e4
e1de  m0  ldx #imm
e1e1  m0  ldy #imm
e1e4  m0  tya
e1e5  m0  clc
e1e6  m0  adc $92
e1e8  m0  sta $92
e1ea  m0  txa
e1eb  m0  adc $94
e1ed  m0  sta $94
e1ef  m0  bpl $e1f5
e1f1  m0  stz $92                 ; negative X: back to 0
e1f3  m0  stz $94
e1f5  m0  lda #imm
e1f8  m0  cmp $93
e1fa  m0  bcs $e204
e1fc  m0  lda $bc
e1fe  m0  cmp $93
e200  m0  bcc $e204
e202  m0  lda $93
e204  m0  sta $93
e206  m0  sec
e207  m0  sbc $196d
e20a  m0  sta $1989               ; camera_dx
e20d  m0  lda $93
e20f  m0  sta $196d
e212  m0  lda $92
e214  m0  sta $196c               ; the fraction, and the low byte again
e217  m0  rts

; cam_shake_step: this frame's shake offsets from the halving amplitudes.
.routine cam_shake_step b7:e218 b7:e25d 32 m0=32
.insn b7:e258 b7:e25d
.operand b7:e21d b7:e226 b7:e22f b7:e235 b7:e23e b7:e247 b7:e24d b7:e254
e218  m0  lda $000000             ; frame_tick
e21c  m0  and #imm
e21f  m0  bne $e259
e221  m0  lda $b2
e223  m0  lsr $b2
e225  m0  cmp #imm
e228  m0  bcc $e234
e22a  m0  bit $b6                 ; choice: bit 14 of the signs by BIT dp (V)
e22c  m0  bvc $e237
e22e  m0  eor #imm
e231  m0  inc a
e232  m0  bra $e237
e234  m0  lda #imm
e237  m0  sta $58
e239  m0  lda $b4
e23b  m0  lsr $b4
e23d  m0  cmp #imm
e240  m0  bcc $e24c
e242  m0  bit $b6                 ; choice: bit 15 of the signs by BIT dp (N)
e244  m0  bpl $e24f
e246  m0  eor #imm
e249  m0  inc a
e24a  m0  bra $e24f
e24c  m0  lda #imm
e24f  m0  sta $5a
e251  m0  lda $b6
e253  m0  eor #imm
e256  m0  sta $b6
e258  m0  rts
e259  m0  stz $58                 ; no shake this frame
e25b  m0  stz $5a
e25d  m0  rts

; cam_follow_step_x: the horizontal velocity from the goal distance (index registers 8-bit).
.routine cam_follow_step_x b7:e25e b7:e335 113 m0=2 m2=111
.inmode m2 b7:e260 b7:e32a
.inmode m2 b7:e32d b7:e334
.insn b7:e32a b7:e32c
.operand b7:e28d b7:e29b b7:e2bc b7:e2c8 b7:e2cd b7:e2d2 b7:e2dd b7:e2e2
e25e  m0  sep #$10
e260  m2  ldx $84                   ; the profile's shift counts
e262  m2  ldy $85
e264  m2  lda $5e                   ; D := last goal - position
e266  m2  sec
e267  m2  sbc $92
e269  m2  sta $6a
e26b  m2  lda $60
e26d  m2  sbc $94
e26f  m2  sta $6c
e271  m2  lda $9a                   ; E := goal - last goal
e273  m2  sec
e274  m2  sbc $5e
e276  m2  sta $66
e278  m2  lda $9c
e27a  m2  sbc $60
e27c  m2  sta $68
e27e  m2  lda $66                   ; S := E + D
e280  m2  clc
e281  m2  adc $6a
e283  m2  sta $50
e285  m2  lda $68
e287  m2  adc $6c
e289  m2  dex                       ; acceleration: S shifted right by the count
e28a  m2  bmi $e295
e28c  m2  cmp #imm                  ; the new top bit
e28f  m2  ror a
e290  m2  ror $50
e292  m2  dex
e293  m2  bpl $e28c
e295  m2  sta $52
e297  m2  tax                       ; sign of the acceleration from bit 23
e298  m2  bpl $e2a8
e29a  m2  lda #imm                  ; negative: fixed high word
e29d  m2  sta $52
e29f  m2  eor $82
e2a1  m2  inc a
e2a2  m2  cmp $50
e2a4  m2  bcs $e2b0
e2a6  m2  bra $e2b2
e2a8  m2  stz $52                   ; positive: high word 0, low word limited
e2aa  m2  lda $82
e2ac  m2  cmp $50
e2ae  m2  bcs $e2b2
e2b0  m2  sta $50
e2b2  m2  dey                       ; shape the distance to the last goal
e2b3  m2  bmi $e2e6
e2b5  m2  lda $6a
e2b7  m2  bit $6c                   ; choice: the sign of D's high word by BIT dp
e2b9  m2  bpl $e2d1
e2bb  m2  cmp #imm                  ; negative D
e2be  m2  bcs $e2e4
e2c0  m2  sec
e2c1  m2  ror $6c
e2c3  m2  ror a
e2c4  m2  dey
e2c5  m2  bpl $e2c0
e2c7  m2  cmp #imm
e2ca  m2  bcc $e2e4
e2cc  m2  lda #imm
e2cf  m2  bra $e2e4
e2d1  m2  cmp #imm                  ; D not negative
e2d4  m2  bcc $e2e4
e2d6  m2  lsr $6c
e2d8  m2  ror a
e2d9  m2  dey
e2da  m2  bpl $e2d6
e2dc  m2  cmp #imm
e2df  m2  bcs $e2e4
e2e1  m2  lda #imm
e2e4  m2  sta $6a
e2e6  m2  lda $6a                   ; R := E + D
e2e8  m2  clc
e2e9  m2  adc $66
e2eb  m2  sta $6a
e2ed  m2  lda $6c
e2ef  m2  adc $68
e2f1  m2  sta $6c
e2f3  m2  ora $6a
e2f5  m2  bne $e2fd
e2f7  m2  sta $8a                   ; R = 0 stops the camera
e2f9  m2  sta $8c
e2fb  m2  bra $e32a
e2fd  m2  lda $8a                   ; velocity += G
e2ff  m2  clc
e300  m2  adc $50
e302  m2  sta $8a
e304  m2  lda $8c
e306  m2  adc $52
e308  m2  sta $8c
e30a  m2  eor $6c
e30c  m2  bmi $e32d                 ; signs differ: halve
e30e  m2  lda $6c
e310  m2  cmp $8c
e312  m2  bne $e318
e314  m2  lda $6a
e316  m2  cmp $8a
e318  m2  bit $6c                   ; choice: the 32-bit comparison first, into one carry; R's sign by BIT dp
e31a  m2  bmi $e320
e31c  m2  bcc $e322
e31e  m2  bra $e32a
e320  m2  bcc $e32a
e322  m2  lda $6a
e324  m2  sta $8a
e326  m2  lda $6c
e328  m2  sta $8c
e32a  m2  rep #$10
e32c  m0  rts
e32d  m2  lda $8c
e32f  m2  asl a                     ; the sign into the carry
e330  m2  ror $8c
e332  m2  ror $8a
e334  m2  bra $e32a

; cam_follow_step_y: the counts and maximum of the frame from the followed
; object's movement, then the horizontal step's scheme on the vertical cells;
; it runs on into the next page.
.routine cam_follow_step_y_head b7:e336 b7:e3ff 104 m0=1 m2=103
.inmode m2 b7:e338 b7:e3fd
.operand b7:e34c b7:e351 b7:e358 b7:e35c b7:e360 b7:e362 b7:e364 b7:e36c b7:e371 b7:e379
.operand b7:e37e b7:e382 b7:e386 b7:e38a b7:e38c b7:e38e b7:e3c3 b7:e3d1 b7:e3f2 b7:e3fe
e336  m0  sep #$10
e338  m2  lda $7f                   ; m: the followed object's vertical movement, low byte
e33a  m2  sec
e33b  m2  sbc $5c
e33d  m2  tax
e33e  m2  lda $9f                   ; goal above the last goal and the camera?
e340  m2  cmp $63
e342  m2  bcs $e368
e344  m2  cmp $97
e346  m2  bcs $e368
e348  m2  lda $7f
e34a  m2  sec
e34b  m2  sbc #imm
e34e  m2  bpl $e353
e350  m2  lda #imm
e353  m2  cmp $97
e355  m2  bcs $e392
e357  m2  cpx #imm
e359  m2  bcs $e392
e35b  m2  cpx #imm
e35d  m2  bcc $e389
e35f  m2  ldx #imm                  ; set 1
e361  m2  ldy #imm
e363  m2  lda #imm
e366  m2  bra $e398
e368  m2  lda $7f
e36a  m2  sec
e36b  m2  sbc #imm
e36e  m2  bpl $e373
e370  m2  lda #imm
e373  m2  sec
e374  m2  sbc $97
e376  m2  bcc $e392
e378  m2  cmp #imm
e37b  m2  bcs $e389
e37d  m2  cpx #imm
e37f  m2  bcc $e392
e381  m2  cpx #imm
e383  m2  bcc $e35f
e385  m2  cpx #imm
e387  m2  bcs $e392
e389  m2  ldx #imm                  ; set 2
e38b  m2  ldy #imm
e38d  m2  lda #imm
e390  m2  bra $e398
e392  m2  ldx $88                   ; the profile set
e394  m2  ldy $89
e396  m2  lda $86
e398  m2  sta $54
e39a  m2  lda $62                   ; D := last goal - position
e39c  m2  sec
e39d  m2  sbc $96
e39f  m2  sta $6a
e3a1  m2  lda $64
e3a3  m2  sbc $98
e3a5  m2  sta $6c
e3a7  m2  lda $9e                   ; E := goal - last goal
e3a9  m2  sec
e3aa  m2  sbc $62
e3ac  m2  sta $66
e3ae  m2  lda $a0
e3b0  m2  sbc $64
e3b2  m2  sta $68
e3b4  m2  lda $66                   ; S := E + D
e3b6  m2  clc
e3b7  m2  adc $6a
e3b9  m2  sta $50
e3bb  m2  lda $68
e3bd  m2  adc $6c
e3bf  m2  dex                       ; acceleration: S shifted right by the count
e3c0  m2  bmi $e3cb
e3c2  m2  cmp #imm                  ; the new top bit
e3c5  m2  ror a
e3c6  m2  ror $50
e3c8  m2  dex
e3c9  m2  bpl $e3c2
e3cb  m2  sta $52
e3cd  m2  tax                       ; sign of the acceleration from bit 23
e3ce  m2  bpl $e3de
e3d0  m2  lda #imm                  ; negative: fixed high word
e3d3  m2  sta $52
e3d5  m2  eor $54
e3d7  m2  inc a
e3d8  m2  cmp $50
e3da  m2  bcs $e3e6
e3dc  m2  bra $e3e8
e3de  m2  stz $52                   ; positive: high word 0, low word limited
e3e0  m2  lda $54
e3e2  m2  cmp $50
e3e4  m2  bcs $e3e8
e3e6  m2  sta $50
e3e8  m2  dey                       ; shape the distance to the last goal
e3e9  m2  bmi $e41c
e3eb  m2  lda $6a
e3ed  m2  bit $6c                   ; choice: the sign of D's high word by BIT dp
e3ef  m2  bpl $e407
e3f1  m2  cmp #imm                  ; negative D
e3f4  m2  bcs $e41a
e3f6  m2  sec
e3f7  m2  ror $6c
e3f9  m2  ror a
e3fa  m2  dey
e3fb  m2  bpl $e3f6
e3fd  m2  cmp #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:e14a jsr
