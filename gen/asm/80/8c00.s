; Bank $80, page $8C00: the end of the button-sequence routine, the channel-0
; preload, the random generator, the VRAM and DMA services, the angle scaling,
; demo recording and playback, and the draw-without-repetition table.
.page 80:8c00
.total 328
.modes m0=277 m1=25 m3=26

; Second part of kern_button_sequence_step (from $80:8B93); A = P AND E or the
; held-masked value, X = 2 * position.
.routine kern_button_sequence_step_tail 80:8c01 80:8c34 21 m0=21
.insn 80:8c01 80:8c34
.data 80:8c35 80:8c42 button_sequence_table
8c01  m0          beq $8c17              ; all of the entry's buttons pressed on this frame
8c03  m0          ora $1949
8c06  m0          and $04d6              ; earlier presses count only while still held
8c09  m0          cmp $808c33,x
8c0d  m0          beq $8c17
8c0f  m0          and $04da
8c12  m0          sta $1949              ; this frame's buttons of the entry only
8c15  m0          bra $8c31
8c17  m0          and $04da              ; choice: A already equals the entry on both paths here
8c1a  m0          sta $1949
8c1d  m0          inx
8c1e  m0          inx
8c1f  m0          inc $1947
8c22  m0          lda $808c33,x
8c26  m0          inc a                  ; choice: the $FFFF end test as INC A / BEQ, as at $8BDF
8c27  m0          beq $8bc5              ; sequence complete: the action
8c29  m0          bra $8c31
8c2b  m0          lda #imm               ; wrong press
8c2e  m0          sta $1949
8c31  m0          lda #imm
8c34  m0          rts

; Presets channel 0 for the next sprite-table upload without starting it.
.routine kern_preload_dma0 80:8c43 80:8c5f 11 m0=9 m1=2
8c43  m0          lda #imm
8c46  m0          sta $4302
8c49  m0          sta $4308
8c4c  m0          lda #imm
8c4f  m0          sta $4305
8c52  m0          lda #imm
8c55  m0          sta $4300
8c58  m0          sep #$20
8c5a  m1          stz $4304
8c5d  m1          rep #$20
8c5f  m0          rts

; s0' = (word at $03) XOR rol(s1, bit 15 of s0), s1' = s0; returns s0'.
.routine kern_random 80:8c60 80:8c76 13 m0=13
8c60  m0          lda $02
8c62  m0          sta $1c
8c64  m0          asl a                  ; only the carry is used
8c65  m0          lda $04
8c67  m0          rol a
8c68  m0          sta $1a
8c6a  m0          lda $03                ; straddles the two words
8c6c  m0          eor $1a
8c6e  m0          sta $02
8c70  m0          lda $1c
8c72  m0          sta $04
8c74  m0          lda $02
8c76  m0          rtl

; Three VRAM transfers on a fresh stack; returns by a long jump to the
; caller's next instruction.
.routine kern_boot_vram_init 80:8c77 80:8caf 22 m0=22
8c77  m0          lda $01,s
8c79  m0          inc a                  ; only the low word: $FFFF resumes at $0000 of the bank
8c7a  m0          sta $1a
8c7c  m0          lda $03,s
8c7e  m0          sta $1c
8c80  m0          ldx #$1eff
8c83  m0          txs
8c84  m0          inx                    ; first source: the new stack pointer + 1
8c85  m0          ldy #imm
8c88  m0          lda #imm
8c8b  m0          jsl $808cec
8c8f  m0          ldx #imm
8c92  m0          ldy #imm
8c95  m0          lda #imm
8c98  m0          jsl $808cec
8c9c  m0          ldx #imm
8c9f  m0          ldy #imm
8ca2  m0          lda #imm
8ca5  m0          jsl $808cec
8ca9  m0          ldx #$1fff
8cac  m0          txs
8cad  m0          jml [$001a]

.routine kern_clear_vram_regions 80:8cb0 80:8ceb 22 m0=22
8cb0  m0          phb
8cb1  m0          phk
8cb2  m0          plb
8cb3  m0          stz $044a              ; sound_mute
8cb6  m0          ldx #imm               ; source address, bank, byte count
8cb9  m0          ldy #imm
8cbc  m0          lda #imm
8cbf  m0          jsl $808cec            ; kern_vram_dma
8cc3  m0          ldx #imm
8cc6  m0          ldy #imm
8cc9  m0          lda #imm
8ccc  m0          jsl $808cec            ; kern_vram_dma
8cd0  m0          ldx #imm
8cd3  m0          ldy #imm
8cd6  m0          lda #imm
8cd9  m0          jsl $808cec            ; kern_vram_dma
8cdd  m0          ldx #imm
8ce0  m0          ldy #imm
8ce3  m0          lda #imm
8ce6  m0          jsl $808cec            ; kern_vram_dma
8cea  m0          plb
8ceb  m0          rtl

; One channel-0 transfer; the VRAM word at the address immediate is read before
; and written back after it.
.routine kern_vram_dma 80:8cec 80:8d2a 25 m0=16 m1=9
8cec  m0          sta $4305              ; byte count
8cef  m0          txa
8cf0  m0          sta $4302
8cf3  m0          tya
8cf4  m0          sep #$20
8cf6  m1          sta $4304
8cf9  m1          lda #imm
8cfb  m1          sta $4301              ; B-bus register
8cfe  m1          lda #imm
8d00  m1          sta $4300              ; DMA mode and VRAM port mode alike
8d03  m1          sta $2115
8d06  m1          rep #$20
8d08  m0          lda #imm               ; enable value
8d0b  m0          ldy #imm               ; VRAM word address
8d0e  m0          sty $2116
8d11  m0          ldx $2139
8d14  m0          sty $2116
8d17  m0          sty $2118              ; the address itself written as data
8d1a  m0          sty $2116
8d1d  m0          sep #$20
8d1f  m1          sta $420b
8d22  m1          rep #$20
8d24  m0          sty $2116
8d27  m0          stx $2118              ; the word read before is written back
8d2a  m0          rtl

.routine kern_vram_merge_bytes 80:8d2b 80:8d59 25 m0=16 m1=9
8d2b  m0          stx $1a                ; row count
8d2d  m0          asl a
8d2e  m0          asl a
8d2f  m0          asl a
8d30  m0          asl a
8d31  m0          ora #imm
8d34  m0          tay
8d35  m0          ldx #imm               ; words per row
8d38  m0          sep #$20
8d3a  m1          sty $2116
8d3d  m1          lda $2139
8d40  m1          ora $213a
8d43  m1          sty $2116
8d46  m1          sta $2118
8d49  m1          iny
8d4a  m1          dex
8d4b  m1          bne $8d3a
8d4d  m1          rep #$20
8d4f  m0          tya
8d50  m0          clc
8d51  m0          adc #imm               ; gap to the next row
8d54  m0          tay
8d55  m0          dec $1a
8d57  m0          bne $8d35
8d59  m0          rtl

; kern_angle_scale: reconstructed from its algorithm and this page's mode
; totals; every register-level step below is a reconstruction.
.routine kern_angle_scale 80:8d5a 80:8df9 84 m0=58 m3=26
8d5a  m0          phb
8d5b  m0          pea $b400
8d5e  m0          plb
8d5f  m0          plb                    ; DB := $B4 for the table at $FCD2
8d60  m0          phx
8d61  m0          phy
8d62  m0          pha
8d63  m0          cmp #imm               ; choice: reconstructed; the length bound
8d66  m0          bpl $8d6b
8d68  m0          lda #imm
8d6b  m0          sep #$30               ; A = lo(L'), B = hi(L')
8d6d  m3          tay                    ; choice: reconstructed; lo(L') kept in Y
8d6e  m3          txa
8d6f  m3          cmp #imm               ; the special index
8d71  m3          beq $8db6
8d73  m3          lda $fcd2,x            ; T[i]
8d76  m3          sta $4202
8d79  m3          sty $4203
8d7c  m3          xba
8d7d  m3          ldy $4217
8d80  m3          sta $4203
8d83  m3          rep #$30
8d85  m0          tya
8d86  m0          and #imm
8d89  m0          clc
8d8a  m0          adc $4216
8d8d  m0          sta $1a                ; p1
8d8f  m0          pla                    ; L as passed
8d90  m0          sep #$30
8d92  m3          tay
8d93  m3          txa
8d94  m3          eor #imm               ; mirrored index
8d96  m3          inc a
8d97  m3          tax
8d98  m3          lda $fcd2,x            ; T[i']
8d9b  m3          sta $4202
8d9e  m3          sty $4203
8da1  m3          xba
8da2  m3          ldy $4217
8da5  m3          sta $4203
8da8  m3          tya                    ; 8-bit transfer: the high byte keeps T[i']
8da9  m3          rep #$30
8dab  m0          and #imm
8dae  m0          clc
8daf  m0          adc $4216
8db2  m0          sta $1c                ; p2
8db4  m0          bra $8dbe
8db6  m3          tya                    ; choice: reconstructed; L' rebuilt from Y and B
8db7  m3          rep #$30
8db9  m0          sta $1c
8dbb  m0          stz $1a
8dbd  m0          pla
8dbe  m0          ply
8dbf  m0          pla
8dc0  m0          xba                    ; q in the low byte
8dc1  m0          and #imm
8dc4  m0          beq $8dda
8dc6  m0          cmp #imm
8dc9  m0          beq $8de0
8dcb  m0          cmp #imm
8dce  m0          beq $8def
8dd0  m0          ldx $1c                ; choice: reconstructed; case order and shared exit
8dd2  m0          lda $1a
8dd4  m0          eor #imm
8dd7  m0          inc a
8dd8  m0          bra $8df8
8dda  m0          ldx $1a
8ddc  m0          lda $1c
8dde  m0          bra $8df8
8de0  m0          lda $1a
8de2  m0          eor #imm
8de5  m0          inc a
8de6  m0          tax
8de7  m0          lda $1c
8de9  m0          eor #imm
8dec  m0          inc a
8ded  m0          bra $8df8
8def  m0          lda $1c
8df1  m0          eor #imm
8df4  m0          inc a
8df5  m0          tax
8df6  m0          lda $1a
8df8  m0          plb
8df9  m0          rtl

; The recorder's stores go to bank $FE, which is ROM: only demo_cursor moves.
.routine kern_demo_record 80:8dfa 80:8e28 20 m0=20
8dfa  m0          ldx $0525              ; demo_cursor
8dfd  m0          cpx #imm
8e00  m0          bcc $8e03
8e02  m0          rts
8e03  m0          lda $4218
8e06  m0          cmp $fe8406,x
8e0a  m0          bne $8e16
8e0c  m0          lda $fe8408,x
8e10  m0          inc a
8e11  m0          sta $fe8408,x
8e15  m0          rts
8e16  m0          inx
8e17  m0          inx
8e18  m0          inx
8e19  m0          inx
8e1a  m0          sta $fe8406,x
8e1e  m0          lda #imm
8e21  m0          sta $fe8408,x
8e25  m0          stx $0525
8e28  m0          rts

.routine kern_demo_play 80:8e29 80:8ea3 53 m0=53
.insn 80:8e88 80:8e94
8e29  m0          phk
8e2a  m0          plb
8e2b  m0          lda $05fd
8e2e  m0          and #imm
8e31  m0          bne $8e3c
8e33  m0          lda $004218            ; choice: long JOY1 read; the exits pinned at $8E88 and $8E94 need one more byte
8e37  m0          and #imm               ; abort buttons
8e3a  m0          bne $8e88
8e3c  m0          lda $0525
8e3f  m0          cmp $052b              ; demo_end_cursor
8e42  m0          bpl $8e94
8e44  m0          ldx $052d              ; demo_index
8e47  m0          lda $fe8406,x
8e4b  m0          sta $1e
8e4d  m0          lda #imm               ; stream bank
8e50  m0          sta $20
8e52  m0          ldy $0525
8e55  m0          lda $0527              ; demo_frame_count
8e58  m0          bne $8e67
8e5a  m0          iny
8e5b  m0          iny
8e5c  m0          iny
8e5d  m0          iny
8e5e  m0          sty $0525
8e61  m0          iny
8e62  m0          iny
8e63  m0          lda [$1e],y            ; the new pair's frame count
8e65  m0          dey
8e66  m0          dey
8e67  m0          dec a                  ; choice: count kept in A and stored once, then cleared when negative
8e68  m0          sta $0527
8e6b  m0          bpl $8e70
8e6d  m0          stz $0527
8e70  m0          lda [$1e],y
8e72  m0          sta $1a
8e74  m0          eor $04ca
8e77  m0          and $1a
8e79  m0          sta $04ce              ; pad 2's pressed word is computed against pad 1's held word
8e7c  m0          ldx $1a                ; choice: b kept in X so the stores run pad 1 then pad 2
8e7e  m0          stx $04ca
8e81  m0          sta $04d0
8e84  m0          stx $04cc
8e87  m0          rts
8e88  m0          lda #imm
8e8b  m0          sta $052f
8e8e  m0          lda #imm
8e91  m0          tsb $06a3
8e94  m0          lda #imm
8e97  m0          tsb $05af
8e9a  m0          bne $8ea3
8e9c  m0          lda #imm
8e9f  m0          jsl $808501            ; kern_set_brightness
8ea3  m0          rts

.routine kern_reset_random_pick 80:8ea4 80:8ea7 2 m0=2
8ea4  m0          jsr $8ea8
8ea7  m0          rtl

.routine kern_reset_random_pick_body 80:8ea8 80:8eb9 9 m0=4 m1=5
8ea8  m0          ldx $06cf              ; random_pick_mask
8eab  m0          stx $06ad              ; random_pick_left
8eae  m0          sep #$20
8eb0  m1          txa
8eb1  m1          sta $06af,x
8eb4  m1          dex
8eb5  m1          bpl $8eb0
8eb7  m1          rep #$20
8eb9  m0          rts

.routine kern_random_pick 80:8eba 80:8ee5 21 m0=21
.insn 80:8ebe
8eba  m0          jsr $8ebe
8ebd  m0          rtl
8ebe  m0          jsl $808c60            ; kern_random, one step per attempt
8ec2  m0          and $06cf
8ec5  m0          tax
8ec6  m0          lda $06af,x
8ec9  m0          bit #$0080             ; the drawn marker
8ecc  m0          bne $8ebe
8ece  m0          ora #$0080
8ed1  m0          sta $06af,x            ; word store: the byte after the entry too
8ed4  m0          and #$007f
8ed7  m0          tay
8ed8  m0          dec $06ad
8edb  m0          bmi $8ee0
8edd  m0          clc
8ede  m0          tya
8edf  m0          rts
8ee0  m0          jsr $8ea8
8ee3  m0          tya
8ee4  m0          sec
8ee5  m0          rts
