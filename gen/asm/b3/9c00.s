; Bank $B3, scene display page 8: the colour transition step, the band split,
; the grey colour writer, the fixed-view and layer-origin writers and the
; raster writer (which runs on into the next page).
.page b3:9c00
; An immediate named by an address is named by its operand byte (an .operand pin).
.share scene_display 9c00 9fff 426 m0=315 m1=111

; scene_step_colour_transition, from $9C00 (its head is in the page before).
.routine scene_step_colour_transition_body b3:9c00 b3:9da4 182
.inmode m0 b3:9c00 b3:9c4c
.inmode m1 b3:9c4e b3:9c5e
.inmode m0 b3:9c60 b3:9c9b
.inmode m1 b3:9c9d b3:9ca2
.inmode m0 b3:9ca4 b3:9d04
.inmode m1 b3:9d06 b3:9d22
.inmode m0 b3:9d24 b3:9d2b
.inmode m1 b3:9d2d b3:9d32
.inmode m0 b3:9d34 b3:9d4d
.inmode m1 b3:9d4f b3:9d54
.inmode m0 b3:9d56 b3:9d77
.inmode m1 b3:9d79 b3:9d9c
.inmode m0 b3:9d9e b3:9da4
.insn b3:9c15 b3:9c20 b3:9c53 b3:9c60 b3:9c61 b3:9c64 b3:9c7e b3:9cb6 b3:9cb7 b3:9cba b3:9cdf
.insn b3:9cf8 b3:9d2a b3:9d2b b3:9d34 b3:9d35 b3:9d40 b3:9d4b b3:9d68 b3:9d69 b3:9d6b b3:9da4
.insn b3:9d7e b3:9d83 b3:9d88 b3:9d8d b3:9d92 b3:9d97
.operand b3:9c0c b3:9c11 b3:9c1c b3:9c31 b3:9c38 b3:9c3f b3:9c46 b3:9c4a b3:9c4f
.operand b3:9c6b b3:9c70 b3:9c75 b3:9c7a b3:9c85 b3:9c8a b3:9c90 b3:9c93 b3:9c9e b3:9ca5 b3:9cab b3:9cb1
.operand b3:9cc2 b3:9ccd b3:9cdb b3:9ce4 b3:9cf0 b3:9cf9 b3:9cff b3:9d07 b3:9d0c b3:9d25 b3:9d2e
.operand b3:9d3c b3:9d44 b3:9d50 b3:9d57 b3:9d5d b3:9d63 b3:9d6c b3:9d72 b3:9d7a b3:9d9f
9c00  m0  lda $15e6                 ; path A
9c03  m0  bne $9c64
9c05  m0  inc $15e2
9c08  m0  lda $15e2
9c0b  m0  cmp #imm
9c0e  m0  beq $9c61
9c10  m0  eor #imm
9c13  m0  bra $9c20
9c15  m0  inc $15e2                 ; path B
9c18  m0  lda $15e2
9c1b  m0  cmp #imm
9c1e  m0  beq $9c61
9c20  m0  lsr a                     ; path C: one row of the colour table
9c21  m0  lsr a
9c22  m0  lsr a
9c23  m0  lsr a
9c24  m0  asl a
9c25  m0  sta $1a
9c27  m0  asl a
9c28  m0  asl a
9c29  m0  clc
9c2a  m0  adc $1a
9c2c  m0  tax
9c2d  m0  lda $05b9
9c30  m0  cmp #imm
9c33  m0  bne $9c3b
9c35  m0  txa
9c36  m0  clc
9c37  m0  adc #imm
9c3a  m0  tax
9c3b  m0  lda $05b9
9c3e  m0  cmp #imm
9c41  m0  bne $9c49
9c43  m0  txa
9c44  m0  clc
9c45  m0  adc #imm
9c48  m0  tax
9c49  m0  ldy #imm
9c4c  m0  sep #$20
9c4e  m1  lda #imm
9c50  m1  sta $2121
9c53  m1  lda $b399c5,x
9c57  m1  sta $2122
9c5a  m1  inx
9c5b  m1  dey
9c5c  m1  bpl $9c53
9c5e  m1  rep #$20
9c60  m0  rts
9c61  m0  jmp $9e3f
9c64  m0  lda $15e4                 ; path D
9c67  m0  ldx $15e6
9c6a  m0  cmp #imm
9c6d  m0  bne $9c74
9c6f  m0  cpx #imm
9c72  m0  beq $9c7e
9c74  m0  cmp #imm
9c77  m0  bne $9cba
9c79  m0  cpx #imm
9c7c  m0  bne $9cba
9c7e  m0  inc $15e2
9c81  m0  lda $15e2
9c84  m0  cmp #imm
9c87  m0  beq $9cb7
9c89  m0  cpx #imm
9c8c  m0  beq $9c96
9c8e  m0  sec
9c8f  m0  sbc #imm
9c92  m0  eor #imm
9c95  m0  inc a
9c96  m0  lsr a
9c97  m0  lsr a
9c98  m0  lsr a
9c99  m0  sta $1a
9c9b  m0  sep #$20
9c9d  m1  lda #imm
9c9f  m1  sta $2121
9ca2  m1  rep #$20
9ca4  m0  lda #imm
9ca7  m0  jsr $9e49
9caa  m0  lda #imm
9cad  m0  jsr $9e49
9cb0  m0  lda #imm
9cb3  m0  jsr $9e49
9cb6  m0  rts
9cb7  m0  jmp $9e3f
9cba  m0  lda $15e4                 ; path E
9cbd  m0  clc
9cbe  m0  adc $15e6
9cc1  m0  cmp #imm
9cc4  m0  beq $9cc9
9cc6  m0  jmp $9da4
9cc9  m0  lda $15e4
9ccc  m0  cmp #imm
9ccf  m0  beq $9cd4
9cd1  m0  jmp $9d35
9cd4  m0  inc $15e2
9cd7  m0  lda $15e2
9cda  m0  cmp #imm
9cdd  m0  bne $9ce2
9cdf  m0  jmp $9e3f
9ce2  m0  sec
9ce3  m0  sbc #imm
9ce6  m0  bcc $9d2b                 ; choice: the borrow tested before the switching step's zero
9ce8  m0  beq $9cf8
9cea  m0  lsr a
9ceb  m0  lsr a
9cec  m0  lsr a
9ced  m0  sta $1a
9cef  m0  lda #imm
9cf2  m0  sec
9cf3  m0  sbc $1a
9cf5  m0  jmp $9d4b
9cf8  m0  lda #imm                  ; the switching step
9cfb  m0  sta $212c
9cfe  m0  lda #imm
9d01  m0  sta $212e
9d04  m0  sep #$20
9d06  m1  lda #imm
9d08  m1  sta $212a
9d0b  m1  lda #imm
9d0d  m1  sta $2121
9d10  m1  stz $2122
9d13  m1  stz $2122
9d16  m1  stz $2122
9d19  m1  stz $2122
9d1c  m1  stz $2122
9d1f  m1  stz $2122
9d22  m1  rep #$20
9d24  m0  lda #imm
9d27  m0  sta $15ea
9d2a  m0  rts
9d2b  m0  sep #$20
9d2d  m1  lda #imm
9d2f  m1  sta $212a
9d32  m1  rep #$20
9d34  m0  rts
9d35  m0  inc $15e2                 ; path F
9d38  m0  lda $15e2
9d3b  m0  cmp #imm
9d3e  m0  bne $9d43
9d40  m0  jmp $9e3f
9d43  m0  cmp #imm
9d46  m0  bcs $9d69
9d48  m0  lsr a
9d49  m0  lsr a
9d4a  m0  lsr a
9d4b  m0  sta $1a                   ; path G: three greys
9d4d  m0  sep #$20
9d4f  m1  lda #imm
9d51  m1  sta $2121
9d54  m1  rep #$20
9d56  m0  lda #imm
9d59  m0  jsr $9e49
9d5c  m0  lda #imm
9d5f  m0  jsr $9e49
9d62  m0  lda #imm
9d65  m0  jsr $9e49
9d68  m0  rts
9d69  m0  bne $9da4
9d6b  m0  lda #imm                  ; the switching step
9d6e  m0  sta $212c
9d71  m0  lda #imm
9d74  m0  sta $212e
9d77  m0  sep #$20
9d79  m1  lda #imm
9d7b  m1  sta $2121
9d7e  m1  lda #imm
9d80  m1  sta $2122
9d83  m1  lda #imm
9d85  m1  sta $2122
9d88  m1  lda #imm
9d8a  m1  sta $2122
9d8d  m1  lda #imm
9d8f  m1  sta $2122
9d92  m1  lda #imm
9d94  m1  sta $2122
9d97  m1  lda #imm
9d99  m1  sta $2122
9d9c  m1  rep #$20
9d9e  m0  lda #imm
9da1  m0  sta $15ea
9da4  m0  rts

; scene_update_band_split: two three-band tables from the level word $15EC.
.routine scene_update_band_split b3:9da5 b3:9e3e 55 m0=36 m1=19
.inmode m0 b3:9da5 b3:9db9
.inmode m1 b3:9dbb b3:9dd7
.inmode m0 b3:9dd9 b3:9df6
.inmode m1 b3:9df8 b3:9e15
.inmode m0 b3:9e17 b3:9e3e
.insn b3:9e3e
9da5  m0  lda $15ec
9da8  m0  cmp #imm
9dab  m0  bcc $9db0
9dad  m0  jmp $9e3e
9db0  m0  cmp #imm
9db3  m0  bcc $9df4
9db5  m0  sbc #imm                  ; the carry is set by the compare
9db8  m0  lsr a
9db9  m0  sep #$20
9dbb  m1  sta $7ea15a
9dbf  m1  sta $7ea1ea
9dc3  m1  adc #imm                  ; with the halving's carry
9dc5  m1  sta $7ea15d
9dc9  m1  sta $7ea1ed
9dcd  m1  lda #imm
9dcf  m1  sta $7ea1f0
9dd3  m1  sta $7ea160
9dd7  m1  rep #$20
9dd9  m0  lda #imm
9ddc  m0  sta $7ea15b
9de0  m0  sta $7ea15e
9de4  m0  lda #imm
9de7  m0  sta $7ea161
9deb  m0  lda #imm
9dee  m0  sta $7ea1f1
9df2  m0  bra $9e3e
9df4  m0  sta $1a
9df6  m0  sep #$20
9df8  m1  clc
9df9  m1  adc #imm
9dfb  m1  sta $7ea160
9dff  m1  sta $7ea1f0
9e03  m1  lda #imm
9e05  m1  sta $7ea15a
9e09  m1  sta $7ea15d
9e0d  m1  sta $7ea1ea
9e11  m1  sta $7ea1ed
9e15  m1  rep #$20
9e17  m0  lda #imm
9e1a  m0  sta $7ea15b
9e1e  m0  sta $7ea15e
9e22  m0  lda #imm
9e25  m0  sec
9e26  m0  sbc $1a
9e28  m0  sta $1a
9e2a  m0  asl a
9e2b  m0  asl a
9e2c  m0  clc
9e2d  m0  adc #imm
9e30  m0  sta $7ea161
9e34  m0  lda $1a
9e36  m0  clc
9e37  m0  adc #imm
9e3a  m0  sta $7ea1f1
9e3e  m0  rts

; scene_transition_finish: the requested state becomes current.
.routine scene_transition_finish b3:9e3f b3:9e48 4 m0=4
9e3f  m0  lda $15e6
9e42  m0  sta $15e4
9e45  m0  stz $15e2
9e48  m0  rts

; scene_cgram_put_grey: A = base level, DP $1A = fade amount.
.routine scene_cgram_put_grey b3:9e49 b3:9e69 20 m0=16 m1=4
.inmode m1 b3:9e60 b3:9e67
9e49  m0  sec
9e4a  m0  sbc $1a
9e4c  m0  bpl $9e51
9e4e  m0  lda #imm
9e51  m0  sta $1c
9e53  m0  asl a
9e54  m0  asl a
9e55  m0  xba
9e56  m0  tsb $1c                   ; choice: the OR into DP $1C by TSB
9e58  m0  xba
9e59  m0  asl a
9e5a  m0  asl a
9e5b  m0  asl a
9e5c  m0  ora $1c
9e5e  m0  sep #$20
9e60  m1  sta $2122
9e63  m1  xba
9e64  m1  sta $2122
9e67  m1  rep #$20
9e69  m0  rts

; scene_vblank_fixed_view
.routine scene_vblank_fixed_view b3:9e6a b3:9eb0 24
.inmode m0 b3:9e6a b3:9e78
.inmode m1 b3:9e7a b3:9ea5
.inmode m0 b3:9ea7 b3:9eb0
9e6a  m0  lda $04e4
9e6d  m0  sta $420b
9e70  m0  jsl $b3d843
9e74  m0  jsl $80801e
9e78  m0  sep #$20
9e7a  m1  lda $7ea69a
9e7e  m1  sta $2121
9e81  m1  lda $7ea69c
9e85  m1  sta $2122
9e88  m1  lda $7ea69d
9e8c  m1  sta $2122
9e8f  m1  sep #$20                  ; changes nothing
9e91  m1  lda #imm
9e93  m1  sta $210e
9e96  m1  stz $210e
9e99  m1  sta $2110
9e9c  m1  stz $2110
9e9f  m1  lda $04ec
9ea2  m1  sta $2100
9ea5  m1  rep #$20
9ea7  m0  lda #imm
9eaa  m0  sta $196d
9ead  m0  sta $1973
9eb0  m0  rts

; scene_vblank_bg2_origin
.routine scene_vblank_bg2_origin b3:9eb1 b3:9f18 43
.inmode m0 b3:9eb1 b3:9ebd
.inmode m1 b3:9ebf b3:9ec5
.inmode m0 b3:9ec7 b3:9ee1
.inmode m1 b3:9ee3 b3:9f16
.insn b3:9f18
9eb1  m0  jsr $80f4
9eb4  m0  lda $196d
9eb7  m0  asl a
9eb8  m0  adc $196d
9ebb  m0  lsr a
9ebc  m0  lsr a
9ebd  m0  sep #$20
9ebf  m1  sta $2111
9ec2  m1  stz $2111
9ec5  m1  rep #$20
9ec7  m0  lda $00
9ec9  m0  asl a
9eca  m0  xba
9ecb  m0  and #imm
9ece  m0  eor #imm
9ed1  m0  clc
9ed2  m0  adc #imm
9ed5  m0  sta $4322
9ed8  m0  lda $1973
9edb  m0  asl a
9edc  m0  adc $1973
9edf  m0  lsr a
9ee0  m0  lsr a
9ee1  m0  sep #$20
9ee3  m1  sta $2112
9ee6  m1  stz $2112
9ee9  m1  lda $1b77
9eec  m1  sta $210f
9eef  m1  stz $210f
9ef2  m1  lda $1b79
9ef5  m1  sta $2110
9ef8  m1  stz $2110
9efb  m1  lda $196d
9efe  m1  sta $210d
9f01  m1  lda $196e
9f04  m1  sta $210d
9f07  m1  lda $1975
9f0a  m1  sta $210e
9f0d  m1  stz $210e
9f10  m1  lda $04ec
9f13  m1  sta $2100
9f16  m1  rep #$20
9f18  m0  rts

; scene_vblank_raster and its two later entries (it runs on into the next page).
.routine scene_vblank_raster b3:9f19 b3:9fff 98 m0=89 m1=9
.insn b3:9f1c b3:9f34 b3:9ffc
.inmode m0 b3:9f19 b3:9f34
.inmode m1 b3:9f36 b3:9f44
.inmode m0 b3:9f46 b3:9ffc
9f19  m0  jsr $80f4
9f1c  m0  lda $00                   ; the channel 1 and 2 table addresses
9f1e  m0  asl a
9f1f  m0  xba
9f20  m0  and #imm
9f23  m0  eor #imm
9f26  m0  clc
9f27  m0  adc #imm
9f2a  m0  sta $4312
9f2d  m0  clc
9f2e  m0  adc #imm
9f31  m0  sta $4322
9f34  m0  sep #$20
9f36  m1  lda $5a
9f38  m1  and #imm
9f3a  m1  asl a
9f3b  m1  asl a
9f3c  m1  inc a
9f3d  m1  clc
9f3e  m1  adc #imm
9f40  m1  sta $7ea19a
9f44  m1  rep #$20
9f46  m0  lda $00                   ; first entry
9f48  m0  lsr a
9f49  m0  lsr a
9f4a  m0  clc
9f4b  m0  adc $1975
9f4e  m0  eor #imm
9f51  m0  and #imm
9f54  m0  clc
9f55  m0  adc #imm
9f58  m0  sta $7ea4ea
9f5c  m0  lda $00
9f5e  m0  lsr a
9f5f  m0  lsr a
9f60  m0  clc
9f61  m0  adc $1975
9f64  m0  and #imm
9f67  m0  asl a
9f68  m0  clc
9f69  m0  adc #imm
9f6c  m0  sta $7ea4eb
9f70  m0  lda $00                   ; second entry
9f72  m0  eor #imm
9f75  m0  lsr a
9f76  m0  lsr a
9f77  m0  lsr a
9f78  m0  clc
9f79  m0  adc $1975
9f7c  m0  eor #imm
9f7f  m0  and #imm
9f82  m0  clc
9f83  m0  adc #imm
9f86  m0  sta $7ea5ba
9f8a  m0  lda $00
9f8c  m0  eor #imm
9f8f  m0  lsr a
9f90  m0  lsr a
9f91  m0  lsr a
9f92  m0  clc
9f93  m0  adc $1975
9f96  m0  and #imm
9f99  m0  asl a
9f9a  m0  clc
9f9b  m0  adc #imm
9f9e  m0  sta $7ea5bb
9fa2  m0  lda $00                   ; third entry
9fa4  m0  lsr a
9fa5  m0  clc
9fa6  m0  adc $1975
9fa9  m0  lsr a
9faa  m0  sta $1a
9fac  m0  eor #imm
9faf  m0  and #imm
9fb2  m0  clc
9fb3  m0  adc #imm
9fb6  m0  sta $7ea55a
9fba  m0  lda $1a
9fbc  m0  and #imm
9fbf  m0  asl a
9fc0  m0  clc
9fc1  m0  adc #imm
9fc4  m0  sta $7ea55b
9fc8  m0  lda $1975                 ; the vertical block
9fcb  m0  sta $7ea5ea
9fcf  m0  sta $7ea5ec
9fd3  m0  sta $7ea5ee
9fd7  m0  sta $7ea5f0
9fdb  m0  sta $7ea5f2
9fdf  m0  sta $7ea5f4
9fe3  m0  sta $7ea5f6
9fe7  m0  sta $7ea5f8
9feb  m0  inc a
9fec  m0  sta $7ea5fa
9ff0  m0  sta $7ea5fc
9ff4  m0  sta $7ea5fe
9ff8  m0  sta $7ea600
9ffc  m0  sta $7ea602

