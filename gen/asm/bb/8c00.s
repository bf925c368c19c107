; Bank $BB, fourth page, first part: the block unpacker's tile-pass run bodies,
; the bit reader with its shift chain and mask words.
; The rest of the page (the graphics-set, RAM-preset and palette loaders from
; $8CC4 and the object spawners from $8EFD) is not listed yet; the page's
; figures (518 bodies: m0=458 m1=60) are stated once it is.
.page bb:8c00
.share unpack bb:8c01 bb:8cbb 102 m0=102
.share objects pending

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
8c9c  m0          adc #$0000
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

