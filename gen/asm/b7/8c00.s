; Bank $B7, sprite drawing page 4: the part-list and icon commands, the span,
; second two-part, pattern and bit-piece commands.
.page b7:8c00
.total 478
.modes m0=446 m1=32

; Part-list and icon commands (continued from the page before).
.routine spr_cmd_parts_and_icons b7:8c00 b7:8dfb 250 m0=226 m1=24
.inmode m1 b7:8c98 b7:8c9e
.inmode m1 b7:8cab b7:8cb6
.inmode m1 b7:8d8b b7:8d95
.inmode m1 b7:8dd1 b7:8dd8
.insn b7:8c4a b7:8c66 b7:8cdd b7:8d1e b7:8d28 b7:8d4c b7:8dbb b7:8db0 b7:8de6
8c00  m0  stx $2a                ; spr_parts_draw_third, continued
8c02  m0  stz $28
8c04  m0  bit #$0002
8c07  m0  bne $8c19
8c09  m0  and #imm               ; bit 1 clear
8c0c  m0  xba
8c0d  m0  asl a
8c0e  m0  tax
8c0f  m0  lda $0060,y            ; motion_range_x
8c12  m0  sta $2a
8c14  m0  lda $9c2b,x
8c17  m0  bra $8c46
8c19  m0  bit #$0040
8c1c  m0  beq $8c23
8c1e  m0  ldx #imm               ; tile addend
8c21  m0  stx $28
8c23  m0  bit #$0004
8c26  m0  beq $8c3d
8c28  m0  bit #$0008
8c2b  m0  beq $8c3d
8c2d  m0  bit #$0010
8c30  m0  beq $8c3d
8c32  m0  and #imm               ; bits 1 to 4 set
8c35  m0  xba
8c36  m0  asl a
8c37  m0  tax
8c38  m0  lda $9c13,x
8c3b  m0  bra $8c46
8c3d  m0  and #imm
8c40  m0  xba
8c41  m0  asl a
8c42  m0  tax
8c43  m0  lda $9c23,x
8c46  m0  jsr $8c66              ; spr_draw_part_list
8c49  m0  rts
8c4a  m0  lda $005e,y            ; spr_parts_draw_second
8c4d  m0  sta $2a
8c4f  m0  lda $0024,y
8c52  m0  stz $28
8c54  m0  bit #$0020
8c57  m0  beq $8c49              ; choice: bit 5 clear returns through the RTS before
8c59  m0  and #imm
8c5c  m0  xba
8c5d  m0  asl a
8c5e  m0  tax
8c5f  m0  lda $9c0b,x
8c62  m0  jsr $8c66
8c65  m0  rts
8c66  m0  tay                    ; spr_draw_part_list
8c67  m0  lda $0000,y
8c6a  m0  and #imm               ; count
8c6d  m0  sta $24
8c6f  m0  phy
8c70  m0  jsr $8cdd              ; spr_part_list_to_screen
8c73  m0  ply
8c74  m0  bcs $8cd7
8c76  m0  ldx $82                ; choice: oam_fill_ptr reloaded for every entry
8c78  m0  lda $0002,y            ; Y offset
8c7b  m0  and #imm
8c7e  m0  adc $8a                ; carry set after a skipped entry
8c80  m0  cmp #imm
8c83  m0  bcs $8cd0
8c85  m0  sbc #imm
8c88  m0  sta $01,x
8c8a  m0  lda $0001,y            ; X offset
8c8d  m0  and #imm
8c90  m0  clc
8c91  m0  adc $88
8c93  m0  bit #$0100
8c96  m0  sep #$20
8c98  m1  sta $00,x
8c9a  m1  beq $8cb6
8c9c  m1  stx $84
8c9e  m1  rep #$20
8ca0  m0  txa
8ca1  m0  and #imm
8ca4  m0  lsr a
8ca5  m0  lsr a
8ca6  m0  tax                    ; slot number
8ca7  m0  lsr a
8ca8  m0  lsr a
8ca9  m0  sep #$20
8cab  m1  sta $86
8cad  m1  lda $91d4,x            ; spr_hi_bit_masks
8cb0  m1  ora ($86)
8cb2  m1  sta ($86)
8cb4  m1  ldx $84
8cb6  m1  rep #$20
8cb8  m0  lda $0003,y            ; tile word
8cbb  m0  and #imm
8cbe  m0  ora $2a
8cc0  m0  clc
8cc1  m0  adc $28
8cc3  m0  sta $02,x
8cc5  m0  inx
8cc6  m0  inx
8cc7  m0  inx
8cc8  m0  inx
8cc9  m0  cpx #imm               ; end bound
8ccc  m0  bcs $8cd7
8cce  m0  stx $82
8cd0  m0  iny
8cd1  m0  iny
8cd2  m0  iny
8cd3  m0  dec $24
8cd5  m0  bne $8c76
8cd7  m0  ldx $6e
8cd9  m0  ldy $1524,x            ; the current record
8cdc  m0  rts
8cdd  m0  ldx $6e                ; spr_part_list_to_screen
8cdf  m0  ldy $1524,x
8ce2  m0  lda $0016,y
8ce5  m0  sec
8ce6  m0  sbc $005c,y            ; lifted by motion_anchor_x
8ce9  m0  sec
8cea  m0  sbc #imm
8ced  m0  sec
8cee  m0  sbc $1973
8cf1  m0  sta $8a
8cf3  m0  adc #imm
8cf6  m0  cmp #imm
8cf9  m0  bcs $8d1d              ; choice: both failing window tests return through the final RTS
8cfb  m0  lda $0012,y
8cfe  m0  sbc $196d
8d01  m0  sta $88
8d03  m0  clc
8d04  m0  adc #imm
8d07  m0  cmp #imm
8d0a  m0  bcs $8d1d
8d0c  m0  lda $8a
8d0e  m0  clc
8d0f  m0  adc #imm
8d12  m0  sta $8a
8d14  m0  lda $88
8d16  m0  sec
8d17  m0  sbc #imm
8d1a  m0  sta $88
8d1c  m0  clc
8d1d  m0  rts
8d1e  m0  plx                    ; spr_cmd_icon_list
8d1f  m0  jsr $8d28
8d22  m0  jsr $8dbb
8d25  m0  jmp $9140
8d28  m0  ldy $82                ; spr_icons_draw_queue
8d2a  m0  ldx #imm
8d2d  m0  lda #imm
8d30  m0  sta $1e
8d32  m0  stz $2e
8d34  m0  lda $0609,x            ; icon_queue
8d37  m0  beq $8d4b
8d39  m0  jsr $8d4c
8d3c  m0  lda $1e
8d3e  m0  sec
8d3f  m0  sbc #imm
8d42  m0  sta $1e
8d44  m0  inx
8d45  m0  inx
8d46  m0  cpx #imm
8d49  m0  bcc $8d34
8d4b  m0  rts
8d4c  m0  phx                    ; spr_icons_draw_entry
8d4d  m0  sta $1a
8d4f  m0  sta $20
8d51  m0  bit #$2002
8d54  m0  beq $8d73
8d56  m0  lda $2e
8d58  m0  bne $8db9              ; choice: the skip leaves through the PLX and RTS at the end
8d5a  m0  lda $0605
8d5d  m0  and #imm
8d60  m0  eor #imm
8d63  m0  bne $8d73
8d65  m0  inc $2e                ; the combined icon
8d67  m0  lda #imm
8d6a  m0  sta $1c
8d6c  m0  lda #imm
8d6f  m0  sta $3e
8d71  m0  bra $8d84
8d73  m0  lda #imm
8d76  m0  sta $1c
8d78  m0  stz $3e
8d7a  m0  inc a                  ; lowest set bit
8d7b  m0  inc a
8d7c  m0  sta $1c
8d7e  m0  inc $3e
8d80  m0  lsr $1a
8d82  m0  bcc $8d7a
8d84  m0  lda $1e
8d86  m0  ldx $18e7              ; icon_anchor_ptr
8d89  m0  sep #$20
8d8b  m1  eor #imm
8d8d  m1  inc a
8d8e  m1  clc
8d8f  m1  adc $12,x
8d91  m1  xba
8d92  m1  ora $16,x
8d94  m1  xba
8d95  m1  rep #$20
8d97  m0  sta $0000,y
8d9a  m0  lda $20
8d9c  m0  bit #$0028
8d9f  m0  beq $8da8
8da1  m0  lda $1c
8da3  m0  clc
8da4  m0  adc $4e,x
8da6  m0  bra $8dad
8da8  m0  lda $1c
8daa  m0  clc
8dab  m0  adc $4c,x
8dad  m0  sta $0002,y
8db0  m0  jsr $87e3              ; spr_set_slot_high_bits
8db3  m0  iny
8db4  m0  iny
8db5  m0  iny
8db6  m0  iny
8db7  m0  sty $82
8db9  m0  plx
8dba  m0  rts
8dbb  m0  lda #imm               ; spr_icons_draw_row
8dbe  m0  sta $1e
8dc0  m0  lda #imm
8dc3  m0  sta $1a
8dc5  m0  ldy $82
8dc7  m0  ldx $18e7
8dca  m0  lda $1e
8dcc  m0  and #imm
8dcf  m0  sep #$20
8dd1  m1  clc
8dd2  m1  adc $12,x
8dd4  m1  xba
8dd5  m1  ora $16,x
8dd7  m1  xba
8dd8  m1  rep #$20
8dda  m0  sta $0000,y
8ddd  m0  lda #imm
8de0  m0  clc
8de1  m0  adc $4e,x
8de3  m0  sta $0002,y
8de6  m0  jsr $87e3
8de9  m0  iny
8dea  m0  iny
8deb  m0  iny
8dec  m0  iny
8ded  m0  sty $82
8def  m0  lda $1e
8df1  m0  sec
8df2  m0  sbc #imm
8df5  m0  sta $1e
8df7  m0  dec $1a
8df9  m0  bpl $8dc7
8dfb  m0  rts

; Span, second two-part, pattern and bit-piece commands.
.routine spr_cmd_span_pattern_pieces b7:8dfc b7:8fff 228 m0=220 m1=8
.data b7:8fa6 b7:8fbd spr_pattern_table
.inmode m1 b7:8f69 b7:8f6e
.inmode m1 b7:8fc4 b7:8fc9

.routine spr_cmd_vertical_span b7:8dfc b7:8e59 41 m0=41
.insn b7:8e01 b7:8e14 b7:8e17 b7:8e2d b7:8e34 b7:8e3f b7:8e48 b7:8e4f
8dfc  m0  plx
8dfd  m0  lda $005e,y            ; span length
8e00  m0  clc
8e01  m0  adc #imm
8e04  m0  sec
8e05  m0  sbc $0060,y
8e08  m0  sta $3e
8e0a  m0  lda $0012,y
8e0d  m0  sec
8e0e  m0  sbc $196d
8e11  m0  sta $88
8e13  m0  clc
8e14  m0  adc #imm
8e17  m0  cmp #imm
8e1a  m0  bcs $8e3c
8e1c  m0  lda $0016,y
8e1f  m0  sec
8e20  m0  sbc $1973
8e23  m0  sta $8a
8e25  m0  bcs $8e3f
8e27  m0  sec                    ; top above the screen
8e28  m0  adc $005e,y
8e2b  m0  bcc $8e3c              ; choice: the no-draw exits use the nearer JMP
8e2d  m0  cmp #imm
8e30  m0  bcc $8e37
8e32  m0  ror $3e                ; the carry is set: bit 15 becomes 1
8e34  m0  lda #imm
8e37  m0  sta $40
8e39  m0  jsr $9b0e              ; spr_draw_vertical_span
8e3c  m0  jmp $9140
8e3f  m0  cmp #imm               ; top on or below row 0
8e42  m0  bcs $8e57
8e44  m0  sec
8e45  m0  adc $005e,y
8e48  m0  cmp #imm
8e4b  m0  bcc $8e52
8e4d  m0  ror $3e
8e4f  m0  lda #imm
8e52  m0  sta $40
8e54  m0  jsr $9b0e
8e57  m0  jmp $9140

.routine spr_cmd_two_part_alt b7:8e5a b7:8f64 118 m0=118
.insn b7:8e5f b7:8e68 b7:8e6b b7:8e7c b7:8e7f b7:8e9b b7:8ea3 b7:8ea8 b7:8eb8 b7:8ebf b7:8ec8 b7:8ed0 b7:8edb b7:8eed
.insn b7:8f02 b7:8f0f b7:8f21 b7:8f31 b7:8f3e b7:8f46 b7:8f58
8e5a  m0  plx
8e5b  m0  lda $0016,y            ; camera test
8e5e  m0  sec
8e5f  m0  sbc #imm
8e62  m0  sec
8e63  m0  sbc $1973
8e66  m0  sta $8a
8e68  m0  adc #imm
8e6b  m0  cmp #imm
8e6e  m0  bcc $8e73
8e70  m0  jmp $8882
8e73  m0  lda $0012,y
8e76  m0  sbc $196d
8e79  m0  sta $88
8e7b  m0  clc
8e7c  m0  adc #imm
8e7f  m0  cmp #imm
8e82  m0  bcc $8e87
8e84  m0  jmp $9140
8e87  m0  lda $001e,y
8e8a  m0  sta $1a
8e8c  m0  sta $1c
8e8e  m0  bit #$8000
8e91  m0  bne $8efa
8e93  m0  bit #$4000
8e96  m0  bne $8ec5
8e98  m0  lda $88                ; no mirroring
8e9a  m0  sec
8e9b  m0  sbc #imm
8e9e  m0  sta $88
8ea0  m0  lda $8a
8ea2  m0  clc
8ea3  m0  adc #imm
8ea6  m0  sta $8a
8ea8  m0  jsr $926f              ; spr_write_frame_part1
8eab  m0  sty $84                ; where part 2 begins
8ead  m0  ldy $6e
8eaf  m0  lda $1524,y
8eb2  m0  tay
8eb3  m0  lda $0026,y            ; attr2 bits into the attribute base
8eb6  m0  eor $1a
8eb8  m0  and #imm
8ebb  m0  eor $1a
8ebd  m0  sta $1a
8ebf  m0  jsr $928a              ; spr_write_frame_part2
8ec2  m0  jmp $90aa
8ec5  m0  lda $88                ; horizontal mirroring
8ec7  m0  sec
8ec8  m0  sbc #imm
8ecb  m0  sta $88
8ecd  m0  lda $8a
8ecf  m0  clc
8ed0  m0  adc #imm
8ed3  m0  sta $8a
8ed5  m0  jsr $9449              ; spr_write_frame_mirror_1_part1
8ed8  m0  lda $88
8eda  m0  sec
8edb  m0  sbc #imm
8ede  m0  sta $88
8ee0  m0  sty $84
8ee2  m0  ldy $6e
8ee4  m0  lda $1524,y
8ee7  m0  tay
8ee8  m0  lda $0026,y
8eeb  m0  eor $1a
8eed  m0  and #imm
8ef0  m0  eor $1a
8ef2  m0  sta $1a
8ef4  m0  jsr $9464              ; spr_write_frame_mirror_1_part2
8ef7  m0  jmp $90aa
8efa  m0  bit #$4000
8efd  m0  bne $8f2e
8eff  m0  lda $88                ; vertical mirroring
8f01  m0  sec
8f02  m0  sbc #imm
8f05  m0  sta $88
8f07  m0  inc $8a
8f09  m0  jsr $9634              ; spr_write_frame_mirror_2_part1
8f0c  m0  lda $8a
8f0e  m0  sec
8f0f  m0  sbc #imm
8f12  m0  sta $8a
8f14  m0  sty $84
8f16  m0  ldy $6e
8f18  m0  lda $1524,y
8f1b  m0  tay
8f1c  m0  lda $0026,y
8f1f  m0  eor $1a
8f21  m0  and #imm
8f24  m0  eor $1a
8f26  m0  sta $1a
8f28  m0  jsr $964f              ; spr_write_frame_mirror_2_part2
8f2b  m0  jmp $90aa
8f2e  m0  lda $88                ; both mirrorings
8f30  m0  sec
8f31  m0  sbc #imm
8f34  m0  sta $88
8f36  m0  inc $8a
8f38  m0  jsr $981c              ; spr_write_frame_mirror_12_part1
8f3b  m0  lda $88
8f3d  m0  sec
8f3e  m0  sbc #imm
8f41  m0  sta $88
8f43  m0  lda $8a
8f45  m0  sec
8f46  m0  sbc #imm
8f49  m0  sta $8a
8f4b  m0  sty $84
8f4d  m0  ldy $6e
8f4f  m0  lda $1524,y
8f52  m0  tay
8f53  m0  lda $0026,y
8f56  m0  eor $1a
8f58  m0  and #imm
8f5b  m0  eor $1a
8f5d  m0  sta $1a
8f5f  m0  jsr $9837              ; spr_write_frame_mirror_12_part2
8f62  m0  jmp $90aa

.routine spr_cmd_table_pattern b7:8f65 b7:8fa5 34 m0=30 m1=4
.insn b7:8f79 b7:8f90 b7:8f96
8f65  m0  plx
8f66  m0  tyx
8f67  m0  sep #$20
8f69  m1  lda $16,x              ; packed position
8f6b  m1  xba
8f6c  m1  lda $12,x
8f6e  m1  rep #$20
8f70  m0  sta $1a
8f72  m0  ldy $68,x
8f74  m0  sty $1e
8f76  m0  lda $8fa6,y
8f79  m0  and #imm               ; count
8f7c  m0  sta $1c
8f7e  m0  ldy $82
8f80  m0  lda $1c                ; one pass per sprite, last offset first
8f82  m0  asl a
8f83  m0  clc
8f84  m0  adc $1e
8f86  m0  tax
8f87  m0  lda $8fa5,x
8f8a  m0  clc
8f8b  m0  adc $1a
8f8d  m0  sta $0000,y
8f90  m0  lda #imm               ; tile and attribute word
8f93  m0  sta $0002,y
8f96  m0  jsr $87e3
8f99  m0  iny
8f9a  m0  iny
8f9b  m0  iny
8f9c  m0  iny
8f9d  m0  sty $82
8f9f  m0  dec $1c
8fa1  m0  bne $8f80
8fa3  m0  jmp $90aa              ; spr_queue_frame_tiles

.routine spr_cmd_bit_pieces_start b7:8fbe b7:8fff 35 m0=31 m1=4
.insn b7:8fd5 b7:8fd8 b7:8fe7 b7:8fed b7:8ff6 b7:8fff
8fbe  m0  plx
8fbf  m0  tyx
8fc0  m0  ldy $82
8fc2  m0  sep #$20
8fc4  m1  lda $16,x
8fc6  m1  xba
8fc7  m1  lda $12,x
8fc9  m1  rep #$20
8fcb  m0  sta $1a
8fcd  m0  lda $5c,x              ; piece mask
8fcf  m0  sta $1e
8fd1  m0  lda $1e,x              ; attr
8fd3  m0  sta $1c
8fd5  m0  ldx #imm               ; first piece
8fd8  m0  lsr $1e
8fda  m0  bcc $8fff
8fdc  m0  lda $b79006,x          ; spr_bit_piece_offsets
8fe0  m0  clc
8fe1  m0  adc $1a
8fe3  m0  sta $0000,y
8fe6  m0  txa
8fe7  m0  cmp #imm               ; tile threshold
8fea  m0  bcc $8ff0
8fec  m0  clc                    ; the compare leaves the carry set: cleared, so only the addend is added
8fed  m0  adc #imm
8ff0  m0  clc
8ff1  m0  adc $1c
8ff3  m0  sta $0002,y
8ff6  m0  jsr $87e3
8ff9  m0  iny
8ffa  m0  iny
8ffb  m0  iny
8ffc  m0  iny
8ffd  m0  sty $82
8fff  m0  dex                    ; goes on in the next page

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:8e39 jsr b7:8e54 jsr
