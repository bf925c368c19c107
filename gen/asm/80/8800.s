; Bank $80, page $8800: the overlay display path, the free sprite slot fill,
; joypad reading with its demo branch, the hold logic and the button sequence.
; Its first byte is the operand of the branch at $80:87FF; its last instruction
; runs into the next page.
.page 80:8800
.total 377
.modes m0=344 m1=33

; End of kern_overlay_display_step: the fixed CGRAM upload of every overlay frame.
.routine kern_overlay_display_step_tail 80:8801 80:8829 16 m0=9 m1=7
.insn 80:8801 80:8804
8801  m0          jsr $882a              ; kern_overlay_display_setup, once per request
8804  m0          lda #imm
8807  m0          sta $4300              ; DMAP0 / BBAD0
880a  m0          lda #imm
880d  m0          sta $4305              ; DAS0
8810  m0          lda #imm
8813  m0          sta $4302              ; A1T0
8816  m0          sep #$20
8818  m1          lda #imm
881a  m1          sta $4304              ; A1B0
881d  m1          lda #imm
881f  m1          sta $2121              ; CGADD
8822  m1          lda #imm
8824  m1          sta $420b              ; MDMAEN: runs at once
8827  m1          rep #$20
8829  m0          rtl

.routine kern_overlay_display_setup 80:882a 80:8982 112 m0=104 m1=8
.insn 80:889e 80:88b1 80:88c4 80:88d7 80:88ea 80:88fd 80:8910 80:8923 80:8936 80:8949 80:895c 80:896f
882a  m0          lda #imm
882d  m0          tsb $05b1              ; state_flags_2
8830  m0          lda $c0                ; area_index
8832  m0          cmp #imm
8835  m0          beq $8898
8837  m0          cmp #imm
883a  m0          beq $8898
883c  m0          lda #imm               ; w1
883f  m0          sta $2123              ; W12SEL / W34SEL
8842  m0          sta $2124              ; W34SEL / WOBJSEL: the same word one register up
8845  m0          lda #imm               ; w2
8848  m0          sta $2125              ; WOBJSEL / WH0
884b  m0          lda #imm               ; w3
884e  m0          sta $212e              ; TMW / TSW
8851  m0          lda #imm
8854  m0          sta $7ea15a            ; hdma_table_buffer; each odd store overwrites the byte before
8858  m0          lda #imm
885b  m0          sta $7ea15b
885f  m0          lda #imm
8862  m0          sta $7ea15d
8866  m0          lda #imm
8869  m0          sta $7ea15e
886d  m0          lda #imm
8870  m0          sta $7ea160
8874  m0          sta $7ea161
8878  m0          sep #$20
887a  m1          ldx #imm
887d  m1          stx $4370              ; DMAP7 / BBAD7
8880  m1          ldx #imm
8883  m1          stx $4372              ; A1T7
8886  m1          lda #imm
8888  m1          sta $4374              ; A1B7
888b  m1          sta $4377              ; DASB7
888e  m1          rep #$20
8890  m0          lda #imm
8893  m0          tsb $04e4              ; dma_enable_mirror: HDMA from the next vertical blank
8896  m0          bra $889e
8898  m0          lda #imm
889b  m0          sta $212c              ; TM / TS
889e  m0          lda #imm               ; twelve VRAM transfers, each with its own four values
88a1  m0          sta $2116              ; VMADD
88a4  m0          ldx #imm               ; source bank
88a7  m0          lda #imm               ; source address
88aa  m0          ldy #imm               ; byte count
88ad  m0          jsl $8087e0            ; kern_dma0_transfer
88b1  m0          lda #imm
88b4  m0          sta $2116              ; VMADD
88b7  m0          ldx #imm               ; source bank
88ba  m0          lda #imm               ; source address
88bd  m0          ldy #imm               ; byte count
88c0  m0          jsl $8087e0            ; kern_dma0_transfer
88c4  m0          lda #imm
88c7  m0          sta $2116              ; VMADD
88ca  m0          ldx #imm               ; source bank
88cd  m0          lda #imm               ; source address
88d0  m0          ldy #imm               ; byte count
88d3  m0          jsl $8087e0            ; kern_dma0_transfer
88d7  m0          lda #imm
88da  m0          sta $2116              ; VMADD
88dd  m0          ldx #imm               ; source bank
88e0  m0          lda #imm               ; source address
88e3  m0          ldy #imm               ; byte count
88e6  m0          jsl $8087e0            ; kern_dma0_transfer
88ea  m0          lda #imm
88ed  m0          sta $2116              ; VMADD
88f0  m0          ldx #imm               ; source bank
88f3  m0          lda #imm               ; source address
88f6  m0          ldy #imm               ; byte count
88f9  m0          jsl $8087e0            ; kern_dma0_transfer
88fd  m0          lda #imm
8900  m0          sta $2116              ; VMADD
8903  m0          ldx #imm               ; source bank
8906  m0          lda #imm               ; source address
8909  m0          ldy #imm               ; byte count
890c  m0          jsl $8087e0            ; kern_dma0_transfer
8910  m0          lda #imm
8913  m0          sta $2116              ; VMADD
8916  m0          ldx #imm               ; source bank
8919  m0          lda #imm               ; source address
891c  m0          ldy #imm               ; byte count
891f  m0          jsl $8087e0            ; kern_dma0_transfer
8923  m0          lda #imm
8926  m0          sta $2116              ; VMADD
8929  m0          ldx #imm               ; source bank
892c  m0          lda #imm               ; source address
892f  m0          ldy #imm               ; byte count
8932  m0          jsl $8087e0            ; kern_dma0_transfer
8936  m0          lda #imm
8939  m0          sta $2116              ; VMADD
893c  m0          ldx #imm               ; source bank
893f  m0          lda #imm               ; source address
8942  m0          ldy #imm               ; byte count
8945  m0          jsl $8087e0            ; kern_dma0_transfer
8949  m0          lda #imm
894c  m0          sta $2116              ; VMADD
894f  m0          ldx #imm               ; source bank
8952  m0          lda #imm               ; source address
8955  m0          ldy #imm               ; byte count
8958  m0          jsl $8087e0            ; kern_dma0_transfer
895c  m0          lda #imm
895f  m0          sta $2116              ; VMADD
8962  m0          ldx #imm               ; source bank
8965  m0          lda #imm               ; source address
8968  m0          ldy #imm               ; byte count
896b  m0          jsl $8087e0            ; kern_dma0_transfer
896f  m0          lda #imm
8972  m0          sta $2116              ; VMADD
8975  m0          ldx #imm               ; source bank
8978  m0          lda #imm               ; source address
897b  m0          ldy #imm               ; byte count
897e  m0          jsl $8087e0            ; kern_dma0_transfer
8982  m0          rts

; Fills word +0 of every slot from oam_fill_ptr up to the end with one word.
.routine kern_clear_unused_sprites 80:898c 80:89a9 18 m0=18
.insn 80:898d 80:8992
.insn 80:8996 80:899b 80:89a4
898c  m0          phb
898d  m0          jsr $8992
8990  m0          plb
8991  m0          rtl
8992  m0          phk
8993  m0          plb
8994  m0          ldx $82                ; oam_fill_ptr
8996  m0          cpx #imm               ; end of oam_shadow, tested before the loop
8999  m0          beq $89a9
899b  m0          lda #imm               ; fill word
899e  m0          sta $00,x
89a0  m0          inx
89a1  m0          inx
89a2  m0          inx
89a3  m0          inx
89a4  m0          cpx #imm               ; end that stops the loop
89a7  m0          bne $899e
89a9  m0          rts

; kern_read_joypads: entry $89CA; its demo branch sits ahead of the entry.
.routine kern_read_joypads 80:89aa 80:8abb 107 m0=103 m1=4
.insn 80:89aa 80:89c0 80:89c5 80:89ca 80:8a10 80:8a13 80:8a6d 80:8a73 80:8a7b 80:8a85 80:8ab5
.inmode m1 80:89ce 80:89d5
89aa  m0          cmp #imm               ; input_source value for playback
89ad  m0          beq $89c5
89af  m0          lda $4218              ; JOY1
89b2  m0          tax
89b3  m0          eor $04ca
89b6  m0          and $4218              ; JOY1 read a second time
89b9  m0          sta $04ce              ; pad_pressed, pad 1
89bc  m0          txa                    ; choice: held word stored from A (TXA / STA); the pinned JSRs at $89C0 and $89C5 leave 17 bytes
89bd  m0          sta $04ca              ; pad_held, pad 1; released and pad 2 stay
89c0  m0          jsr $8dfa              ; kern_demo_record
89c3  m0          bra $8a13
89c5  m0          jsr $8e29              ; kern_demo_play
89c8  m0          bra $8a13
89ca  m0          phk
89cb  m0          plb                    ; DB stays $80 on return
89cc  m0          sep #$20
89ce  m1          lda #imm
89d0  m1          bit $4212              ; HVBJOY: automatic read still running
89d3  m1          bne $89d0
89d5  m1          rep #$20
89d7  m0          lda $0523              ; input_source
89da  m0          bne $89aa
89dc  m0          lda $4218              ; JOY1
89df  m0          tax
89e0  m0          eor $04ca
89e3  m0          and $4218
89e6  m0          sta $04ce
89e9  m0          txa
89ea  m0          eor $04ca
89ed  m0          and $04ca
89f0  m0          sta $04d2              ; pad_released, pad 1
89f3  m0          stx $04ca
89f6  m0          lda $421a              ; JOY2
89f9  m0          tax
89fa  m0          eor $04cc
89fd  m0          and $421a
8a00  m0          sta $04d0
8a03  m0          txa
8a04  m0          eor $04cc
8a07  m0          and $04cc
8a0a  m0          sta $04d4
8a0d  m0          stx $04cc
8a10  m0          jsr $8b28              ; kern_check_controllers
8a13  m0          lda $04c4              ; pad_assign_mode
8a16  m0          bne $8a2c
8a18  m0          lda $04ca
8a1b  m0          sta $04d6              ; active_pad_held
8a1e  m0          stz $04d8
8a21  m0          lda $04ce
8a24  m0          sta $04da              ; active_pad_pressed
8a27  m0          stz $04dc
8a2a  m0          bra $8a6d
8a2c  m0          dec a                  ; choice: mode 1 tested by DEC A (each case has its own copy of the four moves)
8a2d  m0          bne $8a50
8a2f  m0          lda $05b3              ; lead_index + 1
8a32  m0          and #imm
8a35  m0          tax
8a36  m0          lda $04ca,x
8a39  m0          sta $04d6
8a3c  m0          lda $04cc,x
8a3f  m0          sta $04d8
8a42  m0          lda $04ce,x
8a45  m0          sta $04da
8a48  m0          lda $04d0,x
8a4b  m0          sta $04dc
8a4e  m0          bra $8a6d
8a50  m0          lda $04c6              ; active_player
8a53  m0          asl a
8a54  m0          tax
8a55  m0          lda $04ca,x
8a58  m0          sta $04d6
8a5b  m0          lda $04cc,x
8a5e  m0          sta $04d8
8a61  m0          lda $04ce,x
8a64  m0          sta $04da
8a67  m0          lda $04d0,x
8a6a  m0          sta $04dc
8a6d  m0          lda $05af              ; state_flags: the hold bit
8a70  m0          and #imm
8a73  m0          bne $8ae8              ; hold step
8a75  m0          lda #imm
8a78  m0          trb $05b1              ; hold request
8a7b  m0          bne $8adc              ; hold start
8a7d  m0          lda #imm
8a80  m0          trb $05af              ; remap request
8a83  m0          beq $8ab5
8a85  m0          lda $04d7              ; high byte of active_pad_held and the byte above it
8a88  m0          and #imm
8a8b  m0          asl a
8a8c  m0          tax
8a8d  m0          lda $808b8b,x          ; pad_remap_table
8a91  m0          eor $04d6
8a94  m0          and #imm
8a97  m0          eor $04d6
8a9a  m0          sta $04d6
8a9d  m0          lda $04db
8aa0  m0          and #imm
8aa3  m0          asl a
8aa4  m0          tax
8aa5  m0          lda $808b8b,x
8aa9  m0          eor $04da
8aac  m0          and #imm
8aaf  m0          eor $04da
8ab2  m0          sta $04da
8ab5  m0          lda $05af
8ab8  m0          and #imm
8abb  m0          rtl

; Hold release, hold start, hold step and kern_hold_sound.
.routine kern_hold_logic 80:8abc 80:8b27 40 m0=40
.insn 80:8abc 80:8ac6 80:8adb 80:8adc 80:8ae5 80:8ae8 80:8b06 80:8b0b
8abc  m0          lda $04ec              ; brightness_mirror and fade_step as one word
8abf  m0          beq $8ab5
8ac1  m0          cmp #imm
8ac4  m0          bcs $8ab5
8ac6  m0          jsr $8b0b
8ac9  m0          lda #imm
8acc  m0          trb $0430              ; sound_channel_busy
8acf  m0          stz $0424              ; sound_channel_state, channels 4 to 7
8ad2  m0          stz $0426
8ad5  m0          lda #imm
8ad8  m0          trb $05af              ; clears the hold bit; Z from the test
8adb  m0          rtl
8adc  m0          lda #imm
8adf  m0          tsb $05af              ; sets the hold bit
8ae2  m0          stz $1947              ; button_sequence_pos
8ae5  m0          jsr $8b0b
8ae8  m0          lda $4c                ; nmi_continuation_idle
8aea  m0          cmp #imm
8aed  m0          beq $8af7
8aef  m0          lda $04da              ; active_pad_pressed
8af2  m0          and #imm               ; release mask
8af5  m0          bne $8abc
8af7  m0          sec
8af8  m0          lda $c2                ; play_frame_count - a 32-bit value
8afa  m0          sbc #imm
8afd  m0          sta $c2
8aff  m0          lda $c4
8b01  m0          sbc #imm               ; high word, with the borrow of the low
8b04  m0          sta $c4
8b06  m0          jsr $8b93              ; kern_button_sequence_step
8b09  m0          bra $8ab5
8b0b  m0          lda #imm               ; channel (high byte) and state (low byte)
8b0e  m0          jsl $b2801b            ; snd_set_channel_state
8b12  m0          lda #imm
8b15  m0          jsl $b2801b            ; snd_set_channel_state
8b19  m0          lda #imm
8b1c  m0          jsl $b2801b            ; snd_set_channel_state
8b20  m0          lda #imm
8b23  m0          jsl $b2801b            ; snd_set_channel_state
8b27  m0          rts

; Controller check: a port whose held word has any of the masked bits set, or
; whose next serial read has bit 0 clear, gets its held and pressed words cleared.
.routine kern_check_controllers 80:8b28 80:8b8a 41 m0=27 m1=14
.data 80:8b8b 80:8b92 pad_remap_table
8b28  m0          stz $1a
8b2a  m0          lda $04ca
8b2d  m0          and #imm
8b30  m0          beq $8b47
8b32  m0          sep #$20
8b34  m1          ldy #imm
8b37  m1          lda $4016
8b3a  m1          dey
8b3b  m1          bne $8b37
8b3d  m1          rep #$20
8b3f  m0          stz $04ca
8b42  m0          stz $04ce
8b45  m0          bra $8b59
8b47  m0          sep #$20
8b49  m1          lda $4016
8b4c  m1          rep #$20
8b4e  m0          bit #$0001             ; choice: bit 0 tested by BIT #$0001 after the REP
8b51  m0          bne $8b59
8b53  m0          stz $04ca
8b56  m0          stz $04ce
8b59  m0          lda $04cc
8b5c  m0          and #imm
8b5f  m0          beq $8b76
8b61  m0          sep #$20
8b63  m1          ldy #imm
8b66  m1          lda $4017
8b69  m1          dey
8b6a  m1          bne $8b66
8b6c  m1          rep #$20
8b6e  m0          stz $04cc
8b71  m0          stz $04d0
8b74  m0          bra $8b88
8b76  m0          sep #$20
8b78  m1          lda $4017
8b7b  m1          rep #$20
8b7d  m0          bit #$0001
8b80  m0          bne $8b8a              ; port 2 passed: DP $1A stays
8b82  m0          stz $04cc
8b85  m0          stz $04d0
8b88  m0          inc $1a
8b8a  m0          rts

; Button sequence during a hold; it goes on in the next page.
.routine kern_button_sequence_step_head 80:8b93 80:8c00 43 m0=43
.insn 80:8b93 80:8ba3 80:8bc4 80:8bc5 80:8bd2 80:8bfd 80:8c01 80:8c2b 80:8c31
8b93  m0          lda $1947              ; button_sequence_pos
8b96  m0          bne $8bdc
8b98  m0          lda $04da              ; active_pad_pressed
8b9b  m0          and #imm
8b9e  m0          bne $8ba4
8ba0  m0          lda #imm
8ba3  m0          rts
8ba4  m0          ldx $05b9
8ba7  m0          lda $0632,x
8baa  m0          and #imm
8bad  m0          beq $8bd3
8baf  m0          lda $075c
8bb2  m0          cmp #imm
8bb5  m0          beq $8bc5
8bb7  m0          cmp #imm
8bba  m0          beq $8bc5
8bbc  m0          cmp #imm
8bbf  m0          beq $8bc5
8bc1  m0          lda #imm
8bc4  m0          rts
8bc5  m0          jsl $b8807e            ; player_flag_event
8bc9  m0          lda #imm
8bcc  m0          sta $195b
8bcf  m0          lda #imm
8bd2  m0          rts
8bd3  m0          lda #imm
8bd6  m0          sta $1947
8bd9  m0          stz $1949              ; button_sequence_acc
8bdc  m0          lda $1949
8bdf  m0          inc a                  ; choice: the $FFFF test as INC A / BEQ
8be0  m0          beq $8c31
8be2  m0          lda $1947
8be5  m0          asl a
8be6  m0          tax
8be7  m0          lda $04d6              ; active_pad_held
8bea  m0          and #imm
8bed  m0          cmp #imm
8bf0  m0          bne $8c2b              ; held combination broken: wrong press
8bf2  m0          lda $04da
8bf5  m0          beq $8c31
8bf7  m0          and $808c33,x          ; button_sequence_table entry
8bfb  m0          beq $8c2b
8bfd  m0          cmp $808c33,x
