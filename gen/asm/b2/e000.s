; Bank $B2, page $E000: the end of the sequence playback, the signal input
; state, the shared script-step exit, the icon set-up, hand-off, row drawing
; and moving icon states, and the first part of the near test.
.page b2:e000
.total 430
.modes m0=414 m1=16

; The sequence playback, the rest (it starts at $DFE4).
.routine sequence_playback_end b2:e001 b2:e00b 5 m0=5
e001  m0          bpl $e009
e003  m0          inc $38,x
e005  m0          lda $62,x              ; restart index
e007  m0          sta $5c,x
e009  m0          jml [$04f5]

; Signal input state: Y = record.
.routine signal_input_state b2:e00c b2:e03d 20 m0=20
.insn b2:e011 b2:e014 b2:e02a b2:e038 b2:e03c
e00c  m0          bit $1c71              ; accepting input
e00f  m0          bpl $e02a
e011  m0          jsr $e03e              ; pressed-button poster
e014  m0          cmp #imm
e017  m0          beq $e02a
e019  m0          sta $1a
e01b  m0          ldx $5c,y              ; choice: the index is loaded by LDX direct page,Y
e01d  m0          lda $7ea8de,x          ; save_records_image
e021  m0          and $1a
e023  m0          beq $e032
e025  m0          tyx
e026  m0          dec $5c,x
e028  m0          bmi $e02d
e02a  m0          jml [$04f5]
e02d  m0          lda #imm               ; success bit
e030  m0          bra $e035              ; choice: the success and failure loads share the TSB
e032  m0          lda #imm               ; failure bit
e035  m0          tsb $1c71
e038  m0          jsl $bb8591            ; obj_delete
e03c  m0          bra $e02a

; Pressed-button poster: X, A, B, Y in that order.
.routine pressed_button_poster b2:e03e b2:e073 22 m0=22
e03e  m0          lda $04da              ; active_pad_pressed
e041  m0          and #imm
e044  m0          bit #$0040
e047  m0          bne $e05f
e049  m0          bit #$0080
e04c  m0          bne $e066
e04e  m0          bit #$8000
e051  m0          bne $e06d
e053  m0          bit #$4000
e056  m0          beq $e05e              ; choice: no button returns through the RTS of the Y block
e058  m0          lda #imm               ; Y
e05b  m0          tsb $1c71
e05e  m0          rts
e05f  m0          lda #imm               ; X
e062  m0          tsb $1c71
e065  m0          rts
e066  m0          lda #imm               ; A
e069  m0          tsb $1c71
e06c  m0          rts
e06d  m0          lda #imm               ; B
e070  m0          tsb $1c71
e073  m0          rts

; obj_script_step_exit
.routine obj_script_step_exit b2:e074 b2:e07a 2 m0=2
e074  m0          jsl $b9a006            ; script_step
e078  m0          jml [$04f5]

; Handler of the icon objects.
.routine icon_dispatch b2:e07b b2:e07d 1 m0=1
e07b  m0          jmp ($e07e,x)
.data b2:e07e b2:e08b icon_states

; Set-up state: Y = record.
.routine icon_setup_state b2:e08c b2:e0ff 45 m0=45
.insn b2:e0a5 b2:e0a9 b2:e0cb b2:e0cf b2:e0dc b2:e0e0 b2:e0ed b2:e0fd
e08c  m0          lda $005e,y
e08f  m0          xba
e090  m0          and #imm
e093  m0          sta $005e,y
e096  m0          lda $001e,y            ; attr
e099  m0          sta $004c,y
e09c  m0          and #imm
e09f  m0          sta $001e,y
e0a2  m0          lda #imm               ; palette id
e0a5  m0          jsl $bb859a            ; obj_palette_acquire
e0a9  m0          clc
e0aa  m0          adc $001e,y
e0ad  m0          ora #imm
e0b0  m0          sta $004e,y
e0b3  m0          lda #imm               ; frame
e0b6  m0          sta $0024,y
e0b9  m0          sta $0022,y            ; frame_drawn
e0bc  m0          lda $0038,y            ; state word, bytes swapped
e0bf  m0          xba
e0c0  m0          sta $0038,y
e0c3  m0          cmp #imm
e0c6  m0          bne $e0f0
e0c8  m0          lda #imm
e0cb  m0          jsl $bb859a
e0cf  m0          clc
e0d0  m0          adc $001e,y
e0d3  m0          ora #imm
e0d6  m0          sta $0050,y
e0d9  m0          lda #imm
e0dc  m0          jsl $bb859a
e0e0  m0          clc
e0e1  m0          adc $001e,y
e0e4  m0          ora #imm
e0e7  m0          sta $0052,y
e0ea  m0          tyx
e0eb  m0          inc $38,x
e0ed  m0          jml [$04f5]
e0f0  m0          tyx
e0f1  m0          lda $16,x              ; pos_y one pixel down
e0f3  m0          inc a
e0f4  m0          cmp #imm
e0f7  m0          bmi $e0fb
e0f9  m0          inc $38,x
e0fb  m0          sta $16,x
e0fd  m0          jml [$04f5]

; Icon hand-off state: Y = record.
.routine icon_handoff_state b2:e100 b2:e126 16 m0=16
.insn b2:e119 b2:e11c b2:e121 b2:e124
e100  m0          tyx
e101  m0          lda $60,x              ; signal bits to post
e103  m0          beq $e10a
e105  m0          stz $60,x
e107  m0          tsb $1d35              ; icon_signal_bits
e10a  m0          lda $5c,x              ; icon bits
e10c  m0          beq $e124
e10e  m0          trb $0605
e111  m0          and #imm
e114  m0          beq $e124
e116  m0          tsb $0607
e119  m0          jsr $e127              ; spawn of the moving icon
e11c  m0          lda $005c,y
e11f  m0          sta $5c,x
e121  m0          jsr $e1b9              ; remove from the list
e124  m0          jml [$04f5]

; Spawn of the moving icon.
.routine icon_spawn_mover b2:e127 b2:e19d 49 m0=49
.insn b2:e12a b2:e12e b2:e133 b2:e137 b2:e14c b2:e14f b2:e18a b2:e18d b2:e193
e127  m0          lda #imm               ; palette id
e12a  m0          jsl $bb859a            ; obj_palette_acquire
e12e  m0          sta $2e
e130  m0          ldy #imm               ; object kind
e133  m0          jsl $bb85b8            ; obj_spawn_noblock
e137  m0          ldy $76                ; slot_ptr
e139  m0          ldx $70
e13b  m0          lda $12,x
e13d  m0          sta $0012,y
e140  m0          lda #imm               ; state word
e143  m0          sta $0038,y
e146  m0          lda #imm               ; motion type word
e149  m0          sta $005a,y
e14c  m0          jsr $e19e              ; place at the row position
e14f  m0          ldx $70
e151  m0          lda $5c,x
e153  m0          sta $1a
e155  m0          bit #$0002
e158  m0          bne $e194              ; choice: the bit-1 case sits out of line behind the RTS
e15a  m0          lda #imm
e15d  m0          sta $1c
e15f  m0          lda #imm
e162  m0          clc
e163  m0          adc #imm               ; frame step
e166  m0          inc $1c
e168  m0          lsr $1a
e16a  m0          bcc $e162
e16c  m0          clc
e16d  m0          adc $0024,y
e170  m0          sta $0024,y
e173  m0          lda $5c,x
e175  m0          bit #$0028
e178  m0          beq $e185
e17a  m0          lda $001e,y
e17d  m0          and #imm
e180  m0          ora $2e
e182  m0          sta $001e,y
e185  m0          lda $1c                ; key
e187  m0          tyx                    ; choice: the new record goes to X by TYX
e188  m0          ldy $70
e18a  m0          jsr $d82f              ; obj_table_pair_lookup
e18d  m0          sta $64,x
e18f  m0          lda $20
e191  m0          sta $62,x
e193  m0          rts
e194  m0          lda #imm
e197  m0          sta $1c
e199  m0          lda #imm
e19c  m0          bra $e16c

; Place the new object at the icon's row position.
.routine icon_place_in_row b2:e19e b2:e1b8 12 m0=12
.insn b2:e1aa b2:e1ad
e19e  m0          lda $5c,x
e1a0  m0          ldx #imm
e1a3  m0          inx
e1a4  m0          inx
e1a5  m0          bit $0609,x            ; icon_queue list
e1a8  m0          beq $e1a3
e1aa  m0          jsr $e3d0              ; icon_slot_x
e1ad  m0          ldy $76
e1af  m0          sta $0012,y
e1b2  m0          lda #imm
e1b5  m0          sta $0016,y
e1b8  m0          rts

; Remove the icon's entry from the list: A = icon bits, Y = record.
.routine icon_remove_from_list b2:e1b9 b2:e1e1 20 m0=20
e1b9  m0          stz $1a
e1bb  m0          ldx #imm
e1be  m0          dex
e1bf  m0          dex
e1c0  m0          bmi $e1b8              ; choice: the not-found exit uses the RTS just before the routine
e1c2  m0          bit $0609,x
e1c5  m0          beq $e1be
e1c7  m0          eor $0609,x
e1ca  m0          sta $1a
e1cc  m0          cpx #imm               ; last index
e1cf  m0          beq $e1db
e1d1  m0          lda $060b,x
e1d4  m0          sta $0609,x
e1d7  m0          inx
e1d8  m0          inx
e1d9  m0          bra $e1cc
e1db  m0          stz $0609,x
e1de  m0          tyx
e1df  m0          stz $5c,x
e1e1  m0          rts

; Icon row state: draws the row straight into the sprite buffer.
.routine icon_row_state b2:e1e2 b2:e26d 65 m0=65
.insn b2:e211 b2:e22a b2:e23b b2:e23e b2:e23f b2:e240 b2:e243
e1e2  m0          tyx
e1e3  m0          stz $24,x              ; frame
e1e5  m0          ldx $82                ; oam_fill_ptr
e1e7  m0          lda #imm               ; tile base
e1ea  m0          sta $1a
e1ec  m0          stz $20
e1ee  m0          stz $26
e1f0  m0          lda $006a,y
e1f3  m0          sta $24
e1f5  m0          sta $15ec
e1f8  m0          lda #imm
e1fb  m0          sta $2a                ; patch offset
e1fd  m0          lda #imm
e200  m0          sta $1e                ; horizontal offset
e202  m0          lda $0068,y
e205  m0          bit #$2002
e208  m0          beq $e20d
e20a  m0          ora #imm
e20d  m0          sta $1c
e20f  m0          stz $3e
e211  m0          lda $3e                ; loop head
e213  m0          sta $32
e215  m0          lda $1a
e217  m0          sta $30
e219  m0          stz $28
e21b  m0          ldy $70
e21d  m0          lsr $1c
e21f  m0          php
e220  m0          lsr $24
e222  m0          tdc
e223  m0          adc #imm
e226  m0          sta $28
e228  m0          bne $e23f              ; choice: a non-zero row pulls the flags at the PLP of the patch path
e22a  m0          plp -> m0
e22b  m0          bcs $e239
e22d  m0          lda #imm
e230  m0          sta $1a
e232  m0          lda #imm
e235  m0          sta $3e
e237  m0          bra $e240
e239  m0          lda $2a
e23b  m0          jsr $e26e              ; unpack_buffer patch
e23e  m0          php
e23f  m0          plp -> m0
e240  m0          jsr $e2aa              ; one sprite slot
e243  m0          lda $1e
e245  m0          sec
e246  m0          sbc #imm
e249  m0          and #imm
e24c  m0          sta $1e
e24e  m0          lda $32
e250  m0          sta $3e
e252  m0          lda $30
e254  m0          inc a
e255  m0          inc a
e256  m0          sta $1a
e258  m0          lda $2a
e25a  m0          clc
e25b  m0          adc #imm
e25e  m0          sta $2a
e260  m0          inc $003e              ; choice: the item count is stepped and read by absolute address
e263  m0          lda $003e
e266  m0          cmp #imm               ; item count
e269  m0          bcc $e211
e26b  m0          jml [$04f5]

; unpack_buffer 3 x 3 patch: A = offset.
.routine icon_patch b2:e26e b2:e2a9 21 m0=21
e26e  m0          phx
e26f  m0          pha
e270  m0          tax
e271  m0          lda #imm
e274  m0          sta $7f0000,x
e278  m0          lda #imm
e27b  m0          sta $7f0002,x
e27f  m0          sta $7f0004,x
e283  m0          lda #imm
e286  m0          sta $7f0040,x
e28a  m0          lda #imm
e28d  m0          sta $7f0042,x
e291  m0          sta $7f0044,x
e295  m0          lda #imm
e298  m0          sta $7f0080,x
e29c  m0          lda #imm
e29f  m0          sta $7f0082,x
e2a3  m0          sta $7f0084,x
e2a7  m0          pla
e2a8  m0          plx
e2a9  m0          rts

; One sprite slot: X = oam_fill_ptr, Y = record.
.routine icon_sprite_slot b2:e2aa b2:e2d4 24 m0=12 m1=12
.inmode m1 b2:e2ae b2:e2c2
.insn b2:e2c6 b2:e2c9 b2:e2cb b2:e2ce
e2aa  m0          lda $1e
e2ac  m0          sep #$20
e2ae  m1          eor #imm
e2b0  m1          inc a
e2b1  m1          clc
e2b2  m1          adc $0012,y
e2b5  m1          sec
e2b6  m1          sbc $196d              ; camera_x
e2b9  m1          xba
e2ba  m1          ora $0016,y
e2bd  m1          sec
e2be  m1          sbc $1973              ; camera_y
e2c1  m1          xba
e2c2  m1          rep #$20
e2c4  m0          sta $00,x
e2c6  m0          jsr $e2d5              ; tile and attribute word
e2c9  m0          sta $02,x
e2cb  m0          jsr $e329              ; high-table bits
e2ce  m0          inx
e2cf  m0          inx
e2d0  m0          inx
e2d1  m0          inx
e2d2  m0          stx $82
e2d4  m0          rts

; Tile and attribute word: X = slot, Y = record.
.routine icon_tile_word b2:e2d5 b2:e318 39 m0=35 m1=4
.inmode m1 b2:e2f5 b2:e2f7
.inmode m1 b2:e311 b2:e313
e2d5  m0          phx
e2d6  m0          lda $28
e2d8  m0          asl a
e2d9  m0          asl a
e2da  m0          asl a
e2db  m0          clc
e2dc  m0          adc $3e
e2de  m0          tax
e2df  m0          lda $e319,x            ; tile table
e2e2  m0          and #imm
e2e5  m0          sta $28
e2e7  m0          tya
e2e8  m0          clc
e2e9  m0          adc $28
e2eb  m0          tay
e2ec  m0          lda $1a
e2ee  m0          clc
e2ef  m0          adc $004c,y
e2f2  m0          tay
e2f3  m0          sep #$20
e2f5  m1          cmp #imm
e2f7  m1          rep #$20
e2f9  m0          bne $e316
e2fb  m0          ldx $70
e2fd  m0          lda $68,x
e2ff  m0          eor #imm
e302  m0          and #imm
e305  m0          beq $e30e
e307  m0          lda $6a,x
e309  m0          and #imm
e30c  m0          beq $e316
e30e  m0          tya
e30f  m0          sep #$20
e311  m1          lda #imm
e313  m1          rep #$20
e315  m0          tay
e316  m0          tya
e317  m0          plx
e318  m0          rts
.data b2:e319 b2:e328 icon_tile_table

; High-table bits of the slot: X = slot.
.routine icon_high_bits b2:e329 b2:e342 16 m0=16
e329  m0          phx
e32a  m0          txa
e32b  m0          and #imm
e32e  m0          tay
e32f  m0          txa
e330  m0          lsr a
e331  m0          lsr a
e332  m0          lsr a
e333  m0          lsr a
e334  m0          and #imm
e337  m0          tax
e338  m0          lda $0400,x            ; oam_high_table
e33b  m0          ora $e343,y
e33e  m0          sta $0400,x
e341  m0          plx
e342  m0          rts
.data b2:e343 b2:e352 icon_high_patterns

; Icon wait state.
.routine icon_wait_state b2:e353 b2:e36b 11 m0=11
.insn b2:e362 b2:e365 b2:e369
e353  m0          tyx
e354  m0          lda $5c,x
e356  m0          trb $1d35              ; icon_signal_bits
e359  m0          beq $e37f              ; choice: the no-signal exit uses the shared JML of the move states
e35b  m0          inc $38,x
e35d  m0          lda #imm               ; motion type word
e360  m0          sta $5a,x
e362  m0          jsr $e3c6              ; icon_free_slot_x
e365  m0          ldx $70
e367  m0          sta $62,x
e369  m0          jml [$04f5]

; Move state, give back.
.routine icon_move_give_back b2:e36c b2:e381 7 m0=7
.insn b2:e36f b2:e373 b2:e377 b2:e37b b2:e37f
e36c  m0          jsr $e3b3              ; draw order
e36f  m0          jsl $b9e000            ; motion_run
e373  m0          bcc $e37f
e375  m0          lda $5c,x
e377  m0          jsl $b4801e            ; mode_push_icon
e37b  m0          jsl $bb8591            ; obj_delete
e37f  m0          jml [$04f5]

; Move state, record and delete.
.routine icon_move_record b2:e382 b2:e3b2 20 m0=20
.insn b2:e385 b2:e389 b2:e3b0
e382  m0          jsr $e3b3
e385  m0          jsl $b9e000
e389  m0          bcc $e37f
e38b  m0          lda #imm
e38e  m0          cmp $b8
e390  m0          beq $e398
e392  m0          lda ($b8)
e394  m0          ora $5c,x
e396  m0          sta ($b8)
e398  m0          stz $5a,x
e39a  m0          lda $5c,x
e39c  m0          bit #$0001
e39f  m0          bne $e37b
e3a1  m0          bit #$0010
e3a4  m0          bne $e37b
e3a6  m0          bit #$0080
e3a9  m0          bne $e37b
e3ab  m0          bit #$0020
e3ae  m0          bne $e37b
e3b0  m0          jml [$04f5]

; Draw order by the sign of vel_y: Y = record.
.routine icon_draw_order b2:e3b3 b2:e3c5 8 m0=8
e3b3  m0          lda $002e,y
e3b6  m0          bmi $e3bf
e3b8  m0          lda #imm
e3bb  m0          sta $000e,y
e3be  m0          rts
e3bf  m0          lda #imm
e3c2  m0          sta $000e,y
e3c5  m0          rts

; icon_free_slot_x, falling into icon_slot_x.
.routine icon_free_slot_x b2:e3c6 b2:e3cf 5 m0=5
e3c6  m0          ldx #imm
e3c9  m0          inx
e3ca  m0          inx
e3cb  m0          lda $0609,x
e3ce  m0          bne $e3c9

; icon_slot_x: X = 2n.
.routine icon_slot_x b2:e3d0 b2:e3e0 9 m0=9
.insn b2:e3d6 b2:e3d9
e3d0  m0          txa
e3d1  m0          lsr a
e3d2  m0          tay
e3d3  m0          lda $e3e1,y            ; row offsets
e3d6  m0          jsr $e3e5              ; byte extension
e3d9  m0          ldy $18e7              ; icon_anchor_ptr
e3dc  m0          clc
e3dd  m0          adc $0012,y
e3e0  m0          rts
.data b2:e3e1 b2:e3e4 icon_row_offsets

; Byte extension.
.routine byte_extension b2:e3e5 b2:e3f1 6 m0=6
e3e5  m0          bit #$0080
e3e8  m0          beq $e3ee
e3ea  m0          ora #imm
e3ed  m0          rts
e3ee  m0          and #imm
e3f1  m0          rts

; obj_test_near, the first seven instructions (it goes on at $E400).
.routine obj_test_near b2:e3f2 b2:e3ff 7 m0=7
.insn b2:e3fc
e3f2  m0          sta $3e                ; half size
e3f4  m0          lda $0012,y
e3f7  m0          sec
e3f8  m0          sbc $3e
e3fa  m0          cmp $12,x
e3fc  m0          bcs $e418
e3fe  m0          adc $3e                ; no stray carry: clear, the BCS was not taken
