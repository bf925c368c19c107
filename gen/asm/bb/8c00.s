; Bank $BB, fourth page: the block unpacker's tile-pass run bodies, the bit
; reader with its shift chain and mask words; from $8EFD the object spawners,
; the slot search and the head of the template interpreter. The graphics-set,
; RAM-preset and palette loaders ($8CC4-$8EFC) are not listed yet; the page's
; figures (518 bodies: m0=458 m1=60) are stated once they are.
.page bb:8c00
.share unpack bb:8c01 bb:8cbb 102 m0=102
.share loaders pending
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
; choice: SEC before the spare record although the compare left the carry set.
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
8f9d  m0          sec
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
; choice: the run spawners reload the record from slot_ptr and clear the carry
; before the template run (the bytes their stated size leaves).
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
8fc1  m0          ldx $76
8fc3  m0          clc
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

