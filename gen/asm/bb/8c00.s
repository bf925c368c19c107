; Bank $BB, fourth page: the block unpacker's tile-pass run bodies, the bit
; reader with its shift chain and mask words; from $8EFD the object spawners,
; the slot search and the head of the template interpreter. The graphics-set,
; RAM-preset and palette loaders ($8CC4-$8EFC) between them.
.page bb:8c00
.total 518
.modes m0=458 m1=60
.share unpack bb:8c01 bb:8cbb 102 m0=102
.share loaders bb:8cc4 bb:8efc 286 m0=226 m1=60
.share spawners bb:8efd bb:8fff 130 m0=130

; Tile-pass run bodies; each goes back to the loop head at $8BE1.
.routine gfx_unpack_tiles_dec_run bb:8c01 bb:8c21 16 m0=16
8c01  m0          and #$03ff               ; kind 11: t, t - 1, ...
8c04  m0          sta $22
8c06  m0          lda #$0004
8c09  m0          jsr $8c76
8c0c  m0          tay                      ; no test for 0
8c0d  m0          plx
8c0e  m0          lda $7f0000,x
8c12  m0          ora $22
8c14  m0          sta $7f0000,x
8c18  m0          dec $22
8c1a  m0          inx
8c1b  m0          inx
8c1c  m0          dey
8c1d  m0          bne $8c0e
8c1f  m0          phx
8c20  m0          bra $8be1
.routine gfx_unpack_tiles_inc_run bb:8c22 bb:8c42 16 m0=16
8c22  m0          and #$03ff               ; kind 10: t, t + 1, ...
8c25  m0          sta $22
8c27  m0          lda #$0004
8c2a  m0          jsr $8c76
8c2d  m0          tay
8c2e  m0          plx
8c2f  m0          lda $7f0000,x
8c33  m0          ora $22
8c35  m0          sta $7f0000,x
8c39  m0          inc $22
8c3b  m0          inx
8c3c  m0          inx
8c3d  m0          dey
8c3e  m0          bne $8c2f
8c40  m0          phx
8c41  m0          bra $8be1
.routine gfx_unpack_tiles_const_run bb:8c43 bb:8c64 16 m0=16
8c43  m0          and #$03ff               ; kind 01: t in L words; L = 0 ends the block
8c46  m0          sta $22
8c48  m0          lda #$0006
8c4b  m0          jsr $8c76
8c4e  m0          beq $8c74
8c50  m0          tay
8c51  m0          plx
8c52  m0          lda $7f0000,x
8c56  m0          ora $22
8c58  m0          sta $7f0000,x
8c5c  m0          inx
8c5d  m0          inx
8c5e  m0          dey
8c5f  m0          bne $8c52
8c61  m0          phx
8c62  m0          jmp $8be1
.routine gfx_unpack_tiles_single bb:8c65 bb:8c73 7 m0=7
8c65  m0          plx                      ; kind 00: the code itself
8c66  m0          ora $7f0000,x
8c6a  m0          sta $7f0000,x
8c6e  m0          inx
8c6f  m0          inx
8c70  m0          phx
8c71  m0          jmp $8be1
.routine gfx_unpack_tiles_end bb:8c74 bb:8c75 2 m0=2
8c74  m0          plx
8c75  m0          rts

; gfx_unpack_read_bits: A = n (2, 4, 6 or 8); returns the next n bits.
.routine gfx_unpack_read_bits bb:8c76 bb:8ca6 28 m0=28
8c76  m0          sta $1c                  ; n
8c78  m0          clc
8c79  m0          adc #$8ca5               ; entry into the shift chain
8c7c  m0          sta $1e
8c7e  m0          lda $3e
8c80  m0          and #$0006               ; offset of the field in its byte
8c83  m0          clc
8c84  m0          adc $1e
8c86  m0          sta $1e
8c88  m0          lda $40                  ; index: ((high word >> 2) + p) >> 3
8c8a  m0          lsr a
8c8b  m0          lsr a
8c8c  m0          clc
8c8d  m0          adc $3e
8c8f  m0          lsr a
8c90  m0          lsr a
8c91  m0          lsr a
8c92  m0          tay
8c93  m0          lda $3e                  ; p + n, the carry into the high word
8c95  m0          clc
8c96  m0          adc $1c
8c98  m0          sta $3e
8c9a  m0          lda $40
8c9c  m0          adc #$0000               ; choice: the carry of p + n added by ADC #0
8c9f  m0          sta $40
8ca1  m0          lda [$24],y              ; the window, first byte in the high half
8ca3  m0          xba
8ca4  m0          jmp ($001e)
; gfx_unpack_shift_chain: entered at $8CA5 + k for 16 - k shifts.
.routine gfx_unpack_shift_chain bb:8ca7 bb:8cbb 17 m0=17
.insn bb:8ca7 bb:8ca9 bb:8cab bb:8cad bb:8caf bb:8cb1 bb:8cb3 bb:8cb5
8ca7  m0          lsr a
8ca8  m0          lsr a
8ca9  m0          lsr a
8caa  m0          lsr a
8cab  m0          lsr a
8cac  m0          lsr a
8cad  m0          lsr a
8cae  m0          lsr a
8caf  m0          lsr a
8cb0  m0          lsr a
8cb1  m0          lsr a
8cb2  m0          lsr a
8cb3  m0          lsr a
8cb4  m0          lsr a
8cb5  m0          ldx $1c
8cb7  m0          and $bb8cba,x            ; unpack_bit_masks
8cbb  m0          rts
.data bb:8cbc bb:8cc3 unpack_bit_masks

; gfx_apply_ram_preset: the preset's list of (destination, byte[, byte]) in
; bank $FD stored into bank $00 through the direct page.
.insn bb:8cc4 bb:8cd2
8cc4  m0          phb
8cc5  m0          pea $fdfd                ; choice: the data bank from a pushed word, both bytes $FD
8cc8  m0          plb
8cc9  m0          plb
8cca  m0          sep #$20
8ccc  m1          asl a                    ; low byte doubled, high byte kept
8ccd  m1          tay
8cce  m1          ldx $294e,y              ; ram_preset_table
8cd1  m1          txy
8cd2  m1          ldx $294e,y              ; destination word; 0 ends the list
8cd5  m1          beq $8cf2
8cd7  m1          iny
8cd8  m1          iny
8cd9  m1          stx $3a
8cdb  m1          asl $3b                  ; bit 15 into the carry
8cdd  m1          bcc $8cea
8cdf  m1          lsr $3b                  ; two bytes: bit 15 cleared
8ce1  m1          ldx $3a
8ce3  m1          lda $294e,y
8ce6  m1          sta $00,x
8ce8  m1          inx
8ce9  m1          iny
8cea  m1          lda $294e,y
8ced  m1          sta $00,x
8cef  m1          iny
8cf0  m1          bra $8cd2
8cf2  m1          rep #$20
8cf4  m0          plb
8cf5  m0          rtl

; gfx_load_set: the set's 7-byte entries from $FD:1B03 + X, each block sent to
; VRAM on channel 0 from $7F:0000.
.insn bb:8cf6 bb:8d03 bb:8d47 bb:8d55 bb:8d5a
.operand bb:8d56
8cf6  m0          phb
8cf7  m0          pea $fdfd                ; choice: as in the preset loader
8cfa  m0          plb
8cfb  m0          plb
8cfc  m0          asl a
8cfd  m0          tay
8cfe  m0          ldx $1b03,y              ; gfx_set_table: offset of the first entry
8d01  m0          sep #$20
8d03  m1          lda $1b03,x              ; byte +0: 0 ends the list
8d06  m1          bne $8d0c
8d08  m1          rep #$20
8d0a  m0          plb
8d0b  m0          rtl
8d0c  m1          bit $1b07,x              ; choice: bit 15 of the VRAM word tested by BIT, byte +0 kept in A
8d0f  m1          bmi $8d72
8d11  m1          ora #$c0                 ; plain entry: source bank
8d13  m1          sta $44
8d15  m1          lda #$7f
8d17  m1          sta $004304
8d1b  m1          rep #$20
8d1d  m0          lda #$0000
8d20  m0          sta $004302
8d24  m0          lda $1b04,x              ; source address
8d27  m0          sta $42
8d29  m0          lda $1b06,x              ; VRAM word address
8d2c  m0          sta $002116
8d30  m0          phx
8d31  m0          lda $1b08,x              ; count, rounded up to even
8d34  m0          inc a
8d35  m0          and #$fffe
8d38  m0          tay
8d39  m0          lda [$42],y              ; highest word first, down to offset 0
8d3b  m0          tyx
8d3c  m0          sta $7f0000,x
8d40  m0          dey
8d41  m0          dey
8d42  m0          bpl $8d39
8d44  m0          plx
8d45  m0          sep #$20
; The count step. Entered with the 8-bit accumulator it sets up channel 0 and
; starts it; the third unpack handler enters it with the 16-bit accumulator,
; where the bytes from $8D55 read as LDA #$8F18, ORA ($43,X) and BRK.
8d47  m0,m1       lda $1b08,x              ; byte +5 (m0: word +5)
8d4a  m0,m1       sta $004305
8d4e  m0,m1       lda $1b09,x              ; byte +6 (m0: word +6)
8d51  m0,m1       sta $004306
8d55  m0,m1       lda #$18                 ; VMDATAL (m0: $8F18)
8d57  m1          sta $004301
8d58  m0          ora ($43,x)
8d5a  m0          brk #$a9
8d5b  m1          lda #$01
8d5d  m1          sta $004300
8d61  m1          sta $00420b
8d65  m1          rep #$20
8d67  m0          txa
8d68  m0          clc
8d69  m0          adc #$0007               ; next entry
8d6c  m0          tax
8d6d  m0          sep #$20
8d6f  m1          jmp $8d03                ; choice: a jump back to the entry test
; Packed entry: the handler of its unpack type.
8d72  m1          rep #$20
8d74  m0          lda $1b04,x              ; choice: source address to Y through A
8d77  m0          tay
8d78  m0          lda $1b03,x
8d7b  m0          and #$00c0
8d7e  m0          lsr a
8d7f  m0          lsr a
8d80  m0          lsr a
8d81  m0          lsr a
8d82  m0          lsr a
8d83  m0          phx
8d84  m0          tax
8d85  m0          jmp ($8d88,x)
.data bb:8d88 bb:8d8f gfx_set_unpack_table
; First handler: the byte-code unpacker into the buffer.
.insn bb:8d90 bb:8da0 bb:8da6
8d90  m0          plx
8d91  m0          lda $1b03,x
8d94  m0          ora #$00c0
8d97  m0          and #$00ff               ; choice: the source bank as a word with a zero high byte
8d9a  m0          phx
8d9b  m0          tyx
8d9c  m0          tay
8d9d  m0          phb
8d9e  m0          phk
8d9f  m0          plb
8da0  m0          jsl $bb862f              ; gfx_unpack_to_buffer
8da4  m0          plb
8da5  m0          plx
; After an unpack: VRAM address and source, then the count step.
8da6  m0          sep #$20
8da8  m1          lda $1b06,x
8dab  m1          sta $002116
8daf  m1          lda $1b07,x
8db2  m1          and #$7f
8db4  m1          sta $002117
8db8  m1          lda #$7f
8dba  m1          sta $004304
8dbe  m1          rep #$20
8dc0  m0          lda #$0000
8dc3  m0          sta $004302
8dc7  m0          sep #$20
8dc9  m1          jmp $8d47                ; choice: a jump back to the count step
; Second handler: the block unpacker's inner entry.
.insn bb:8dcc bb:8dde
8dcc  m0          plx
8dcd  m0          phx
8dce  m0          lda $1b03,x
8dd1  m0          ora #$00c0
8dd4  m0          and #$00ff               ; choice: as in the first handler
8dd7  m0          tay
8dd8  m0          lda $1b04,x
8ddb  m0          ldx #$0000
8dde  m0          jsr $8a73
8de1  m0          plx
8de2  m0          bra $8da6
; Third handler: straight to the count step, 16-bit accumulator.
.insn bb:8de4
8de4  m0          plx
8de5  m0          jmp $8d47                ; choice: a jump (the handler's four bytes)

; gfx_load_palette / gfx_load_palette_alt: the address from a table, X parked in DP $1A.
.insn bb:8de8 bb:8df4 bb:8dfe
8de8  m0          stx $1a
8dea  m0          asl a
8deb  m0          tax
8dec  m0          lda $fd54e9,x            ; palette_table
8df0  m0          ldx $1a
8df2  m0          bra $8dfe
8df4  m0          stx $1a
8df6  m0          asl a
8df7  m0          tax
8df8  m0          lda $fd3201,x            ; sprite_palette_table
8dfc  m0          ldx $1a
; gfx_load_palette_from: A = colours in bank $FD, X = 8-byte units, Y = first colour.
8dfe  m0          pha
8dff  m0          lda $0775
8e02  m0          and #$4008
8e05  m0          beq $8e14
8e07  m0          and #$4000
8e0a  m0          beq $8e11
8e0c  m0          jsr $8e38                ; gfx_palette_remap
8e0f  m0          bra $8e14
8e11  m0          jsr $8e53                ; gfx_palette_tint
8e14  m0          pla
8e15  m0          sta $4302
8e18  m0          txa
8e19  m0          asl a
8e1a  m0          asl a
8e1b  m0          asl a
8e1c  m0          sta $4305
8e1f  m0          lda #$2200               ; pattern 0 to CGDATA
8e22  m0          sta $4300
8e25  m0          sep #$20
8e27  m1          lda #$fd
8e29  m1          sta $4304
8e2c  m1          tya
8e2d  m1          sta $2121
8e30  m1          lda #$01
8e32  m1          sta $420b
8e35  m1          rep #$20
8e37  m0          rtl

; gfx_palette_remap: each colour replaced by the tone word of its component sum less 8.
.insn bb:8e38 bb:8e4f bb:8e6e
8e38  m0          lda $03,s                ; the pushed colour address
8e3a  m0          sta $1c
8e3c  m0          lda #$2d80
8e3f  m0          sta $40
8e41  m0          txa
8e42  m0          asl a
8e43  m0          asl a
8e44  m0          sta $1a
8e46  m0          pea $8e7e                ; data bank $7E; the $8E stays pushed
8e49  m0          plb
8e4a  m0          phx
8e4b  m0          phy
8e4c  m0          jmp $8e6e                ; choice: a jump to the loop
8e4f  m0          ply
8e50  m0          plx
8e51  m0          plb
8e52  m0          rts
; gfx_palette_tint: each colour blended 24:8 with the tone word of its component sum.
.insn bb:8e53 bb:8e6a bb:8e6b bb:8eab bb:8ee8
8e53  m0          lda $03,s
8e55  m0          sta $20
8e57  m0          lda #$2d80
8e5a  m0          sta $2e
8e5c  m0          txa
8e5d  m0          asl a
8e5e  m0          asl a
8e5f  m0          sta $30
8e61  m0          pea $8e7e
8e64  m0          plb
8e65  m0          phx
8e66  m0          phy
8e67  m0          jmp $8eab                ; choice: as in the remap
8e6a  m0          ply
8e6b  m0          plx
8e6c  m0          plb
8e6d  m0          rts
; The remap loop.
8e6e  m0          ldx $1c
8e70  m0          lda $fd0000,x
8e74  m0          sta $3a
8e76  m0          and #$001f               ; red
8e79  m0          sta $3c
8e7b  m0          lda $3a
8e7d  m0          lsr a
8e7e  m0          lsr a
8e7f  m0          lsr a
8e80  m0          lsr a
8e81  m0          lsr a
8e82  m0          and #$001f               ; green
8e85  m0          clc
8e86  m0          adc $3c
8e88  m0          sta $3c
8e8a  m0          lda $3a
8e8c  m0          xba
8e8d  m0          lsr a
8e8e  m0          and #$001f               ; bits 13-9
8e91  m0          clc
8e92  m0          adc $3c
8e94  m0          asl a
8e95  m0          tax
8e96  m0          lda $fd41c7,x            ; eight words before palette_tone_table
8e9a  m0          sta ($40)
8e9c  m0          inc $40
8e9e  m0          inc $40
8ea0  m0          inc $1c
8ea2  m0          inc $1c
8ea4  m0          dec $1a
8ea6  m0          bne $8e6e
8ea8  m0          jmp $8e4f                ; choice: the exit by a jump to the shared tail
; The tint loop.
; choice: the third term read as the word at DP $3B (the colour's high byte under
; the partial sum's low byte), so no XBA; the exit pulls Y before jumping into the
; rest of the shared tail.
8eab  m0          ldx $20
8ead  m0          lda $fd0000,x
8eb1  m0          sta $000022
8eb5  m0          sta $3a
8eb7  m0          and #$001f
8eba  m0          sta $3c
8ebc  m0          lda $3a
8ebe  m0          lsr a
8ebf  m0          lsr a
8ec0  m0          lsr a
8ec1  m0          lsr a
8ec2  m0          lsr a
8ec3  m0          and #$001f
8ec6  m0          clc
8ec7  m0          adc $3c
8ec9  m0          sta $3c
8ecb  m0          lda $3b                  ; high byte of the colour in the low half
8ecd  m0          lsr a
8ece  m0          and #$001f
8ed1  m0          clc
8ed2  m0          adc $3c
8ed4  m0          asl a
8ed5  m0          tax
8ed6  m0          lda $fd41d7,x            ; palette_tone_table
8eda  m0          sta $000024
8ede  m0          lda #$0018
8ee1  m0          sta $3e
8ee3  m0          lda #$0008
8ee6  m0          sta $40
8ee8  m0          jsr $bd04                ; blend
8eeb  m0          sta ($2e)
8eed  m0          inc $2e
8eef  m0          inc $2e
8ef1  m0          inc $20
8ef3  m0          inc $20
8ef5  m0          dec $30
8ef7  m0          bne $8eab
8ef9  m0          ply
8efa  m0          jmp $8e6b

; spr_reset_draw_order: the 29 records in table order.
.routine spr_reset_draw_order bb:8efd bb:8f11 11 m0=11
8efd  m0          tdc                      ; choice: X := 0 from the direct page (0), the list stored by long addressing
8efe  m0          tax
8eff  m0          lda #$080a               ; spare_record first
8f02  m0          sta $7e1524,x            ; draw_order_list
8f06  m0          clc
8f07  m0          adc #$006e
8f0a  m0          inx
8f0b  m0          inx
8f0c  m0          cpx #$003a
8f0f  m0          bne $8f02
8f11  m0          rtl

; Spawners: Y = kind (a byte offset into object_template_table).
.routine obj_spawn_noblock bb:8f12 bb:8f2b 13 m0=13
8f12  m0          tyx
8f13  m0          lda $ff218c,x            ; object_template_table
8f17  m0          tay
8f18  m0          phy
8f19  m0          jsr $8f8b
8f1c  m0          ply
8f1d  m0          bcs $8f2b
8f1f  m0          stz $08,x                ; placement_index
8f21  m0          lda #$0005
8f24  m0          sta $0a,x                ; placement_flags
8f26  m0          stz $26,x                ; attr2
8f28  m0          jmp $8fe3
8f2b  m0          rtl
.data bb:8f2c bb:8f33 no_code
.routine obj_spawn_noblock_reset bb:8f34 bb:8f58 18 m0=18
8f34  m0          tyx
8f35  m0          lda $ff218c,x
8f39  m0          tay
8f3a  m0          phy
8f3b  m0          jsr $8f8b
8f3e  m0          ply
8f3f  m0          bcs $8f58
8f41  m0          stz $08,x
8f43  m0          lda #$0005
8f46  m0          sta $0a,x
8f48  m0          stz $20,x                ; frame_loaded
8f4a  m0          stz $24,x                ; frame
8f4c  m0          lda #$c000
8f4f  m0          sta $26,x                ; attr2
8f51  m0          stz $1c,x
8f53  m0          stz $1e,x                ; attr
8f55  m0          jmp $8fe3
8f58  m0          rtl
.routine obj_spawn_alt bb:8f59 bb:8f60 4 m0=4
8f59  m0          tyx
8f5a  m0          lda $ff0040,x            ; object_template_table_alt
8f5e  m0          tay
8f5f  m0          bra $8f67
.routine obj_spawn bb:8f61 bb:8f66 3 m0=3
8f61  m0          tyx
8f62  m0          lda $ff218c,x
8f66  m0          tay
; choice: a slot or block found missing returns through the RTL of the spawner before.
.routine obj_spawn_template bb:8f67 bb:8f77 8 m0=8
8f67  m0          phy
8f68  m0          jsr $8f78
8f6b  m0          ply
8f6c  m0          bcs $8f58
8f6e  m0          stz $08,x
8f70  m0          lda #$0005
8f73  m0          sta $0a,x
8f75  m0          jmp $8fe3

.routine obj_take_slot_with_block bb:8f78 bb:8f8a 10 m0=10
8f78  m0          jsr $8f8b
8f7b  m0          bcs $8f8a
8f7d  m0          phy
8f7e  m0          jsr $9507                ; obj_block_alloc
8f81  m0          ply
8f82  m0          bcs $8f8a
8f84  m0          stz $20,x                ; frame_loaded
8f86  m0          stz $26,x                ; attr2
8f88  m0          stz $1c,x
8f8a  m0          rts

; obj_find_free_slot: the lowest free slot, or spare_record with carry set.
.routine obj_find_free_slot bb:8f8b bb:8fa3 13 m0=13
8f8b  m0          ldx #$0878
8f8e  m0          clc
8f8f  m0          lda $00,x                ; behaviour
8f91  m0          beq $8fa1
8f93  m0          txa
8f94  m0          adc #$006e
8f97  m0          tax
8f98  m0          cpx #$1480
8f9b  m0          bcc $8f8f
8f9d  m0          sec                      ; the step sets the carry (the compare has already set it)
8f9e  m0          ldx #$080a               ; spare_record
8fa1  m0          stx $76                  ; slot_ptr
8fa3  m0          rts

; obj_spawn_multiblock_n: A = blocks, Y = kind; obj_spawn_multiblock: two.
.routine obj_spawn_multiblock_n bb:8fa4 bb:8fad 6 m0=6
8fa4  m0          pha
8fa5  m0          tyx
8fa6  m0          lda $ff218c,x
8faa  m0          tay
8fab  m0          pla
8fac  m0          bra $8fb3
.routine obj_spawn_multiblock bb:8fae bb:8fc7 13 m0=13
8fae  m0          lda #$0002
8fb1  m0          bra $8fa4
8fb3  m0          phy
8fb4  m0          jsr $8fc8
8fb7  m0          ply
8fb8  m0          bcs $8fc7
8fba  m0          stz $08,x
8fbc  m0          lda #$0005
8fbf  m0          sta $0a,x
.fill bb:8fc1 bb:8fc1 $a6
.fill bb:8fc2 bb:8fc2 $76
8fc1  m0          ???                      ; not determinable: an instruction the steps do not give (X already holds the new record); the test image holds LDX $76 here
.fill bb:8fc3 bb:8fc3 $18
8fc3  m0          ???                      ; not determinable: an instruction the steps do not give (the carry is already clear here); the test image holds CLC here
8fc4  m0          jmp $8fe3
8fc7  m0          rtl

.routine obj_take_slot_with_blocks bb:8fc8 bb:8fdc 12 m0=12
8fc8  m0          pha                      ; the block count, kept across the search
8fc9  m0          jsr $8f8b
8fcc  m0          pla
8fcd  m0          bcs $8fdc
8fcf  m0          phy
8fd0  m0          jsr $9529                ; obj_block_alloc_run
8fd3  m0          ply
8fd4  m0          bcs $8fdc
8fd6  m0          stz $20,x
8fd8  m0          stz $26,x
8fda  m0          stz $1c,x
8fdc  m0          rts

; The template interpreter's entries and the field item, on into $9002.
.routine obj_template_run_kind bb:8fdd bb:8fe2 3 m0=3
8fdd  m0          tyx
8fde  m0          lda $ff218c,x
8fe2  m0          tay
.routine obj_template_run bb:8fe3 bb:8ff0 7 m0=7
8fe3  m0          ldx $76
8fe5  m0          stz $28,x                ; contact and contact_prev
8fe7  m0          stz $3a,x                ; class
8fe9  m0          stz $36,x                ; drift_vel_x
8feb  m0          stz $06,x                ; data_ptr
8fed  m0          stz $08,x                ; placement_index
8fef  m0          stz $3c,x                ; hit_flags
.routine obj_template_run_noclear bb:8ff1 bb:8ff8 5 m0=5
8ff1  m0          phb
8ff2  m0          pea $ffff
8ff5  m0          plb
8ff6  m0          plb                      ; data bank $FF: the templates
8ff7  m0          bra $9005
.routine obj_template_run_nested bb:8ff9 bb:8ffb 2 m0=2
8ff9  m0          phb
8ffa  m0          bra $9005
; A field item: D := its offset, the word into the record there (the store is
; the first instruction of the next page); on at $9002.
.routine template_field_item bb:8ffc bb:8fff 2 m0=2
8ffc  m0          tcd
8ffd  m0          lda $0001,y

