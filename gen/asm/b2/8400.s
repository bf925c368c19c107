; Bank $B2, second page, the sound share: the end of the sample upload and the
; block routines of the upload protocol.
; choice: where a value is given (ports, cells, constants of the protocol), the
; immediates carry it as a literal, so the test image holds the game's values.
.page b2:8400
.share sound b2:8402 b2:84cc 98 m0=63 m1=4 m2=31
.share mode_setup b2:84d3 b2:87ff 271 m0=191 m1=80
.total 369
; The set-up below holds 113 instructions of its stated steps; the seven bytes
; before the call pinned at $86D4 hold the seven entries no step gives.

; snd_upload_samples, second part (the first is on the previous page; the CMP
; at $83FF ends here): the rest of the map pass over the list being loaded,
; the map block and the data pass.
.routine snd_upload_samples_tail b2:8402 b2:846b 51 m0=47 m1=4
.inmode m1 b2:8407 b2:840f
8402  m0          beq $8415
8404  m0          tax
8405  m0          sep #$20
8407  m1          lda $16                  ; source number of this sample
8409  m1          sta $7e2000,x
840d  m1          inc $16
840f  m1          rep #$20
8411  m0          iny
8412  m0          iny
8413  m0          bra $83fd
8415  m0          lda #$7e20               ; map block: $0080 words from $7E:2000 to $0560
8418  m0          sta $1b                  ; choice: DP $1A still holds $00 from the directory block
841a  m0          lda #$0560
841d  m0          sta $1d
841f  m0          lda #$0080
8422  m0          sta $1f
8424  m0          jsr $8485
8427  m0          lda $2c                  ; data pass
8429  m0          sta $0e
842b  m0          stz $24
842d  m0          ldy $24
842f  m0          lda [$0a],y
8431  m0          cmp #$ffff
8434  m0          beq $846b
8436  m0          sta $1a                  ; 3 x n
8438  m0          asl a
8439  m0          clc
843a  m0          adc $1a
843c  m0          tax
843d  m0          lda $ee078a,x            ; sample_table, address part plus 2: the length word
8441  m0          clc
8442  m0          adc #$0002
8445  m0          sta $1a
8447  m0          lda $ee078c,x
844b  m0          sta $1c
844d  m0          lda $0e                  ; destination: the running data address
844f  m0          sta $1d
8451  m0          lda [$1a]                ; length
8453  m0          sta $1f
8455  m0          clc
8456  m0          adc $1d
8458  m0          sta $0e
845a  m0          inc $1f                  ; in words, an odd byte counting whole
845c  m0          lsr $1f
845e  m0          inc $1a                  ; the data
8460  m0          inc $1a
8462  m0          jsr $8485
8465  m0          inc $24
8467  m0          inc $24
8469  m0          bra $842d
846b  m0          rts

; snd_upload_block_hdr: DP $1A-$1C = a block with header.
.routine snd_upload_block_hdr b2:846c b2:847d 9 m0=9
846c  m0          lda [$1a]                ; destination
846e  m0          sta $1d
8470  m0          inc $1a
8472  m0          inc $1a
8474  m0          lda [$1a]                ; word count
8476  m0          sta $1f
8478  m0          inc $1a
847a  m0          inc $1a
847c  m0          bra $8485                ; on to the block
.routine snd_upload_end b2:847e b2:8484 3 m0=3
847e  m0          lda #$0672               ; the sound program's start
8481  m0          sta $1d
8483  m0          stz $1f                  ; count 0: the end block

; snd_upload_block: one block, two bytes per handshake.
.routine snd_upload_block b2:8485 b2:84cc 35 m0=4 m2=31
.inmode m2 b2:8487 b2:84c7
8485  m0          sep #$10
8487  m2          ldx $06                  ; sound_port_counter
8489  m2          cpx $2140
848c  m2          bne $8489
848e  m2          lda $1d                  ; destination
8490  m2          sta $2141
8493  m2          inx
8494  m2          stx $2140
8497  m2          lda $1f                  ; word count, kept in DP $21
8499  m2          sta $21
849b  m2          cpx $2140
849e  m2          bne $849b
84a0  m2          sta $2141
84a3  m2          inx
84a4  m2          stx $2140
84a7  m2          lda $1f
84a9  m2          beq $84c5
84ab  m2          ldy #$00
84ad  m2          lda [$1a],y              ; loaded before the wait for the last echo
84af  m2          iny
84b0  m2          iny
84b1  m2          bne $84b5
84b3  m2          inc $1b                  ; the next 256 bytes
84b5  m2          cpx $2140
84b8  m2          bne $84b5
84ba  m2          inx
84bb  m2          sta $2141
84be  m2          stx $2140
84c1  m2          dec $1f
84c3  m2          bne $84ad
84c5  m2          stx $06
84c7  m2          rep #$10
84c9  m0          lda $21                  ; the block's length in bytes
84cb  m0          asl a
84cc  m0          rts

; The six bytes after the block routine have no compiled instruction.
.data b2:84cd b2:84d2 uncompiled

; The mode set-up routines.
.routine mode_build_circle_window_entry b2:84d3 b2:84d5 1 m0=1
.insn b2:84d3
84d3  m0          jmp $9bca                ; mode_build_circle_window

; mode_setup_dispatch: the display reset, the once flags and the screen's
; frame count cleared, then the set-up of the stored number.
.routine mode_setup_dispatch b2:84d6 b2:8503 17 m0=17
.insn b2:84d6 b2:8501
84d6  m0          phk
84d7  m0          plb
84d8  m0          jsl $bb8564              ; gfx_reset_display
84dc  m0          jsl $808009              ; kern_reset_ppu_registers
84e0  m0          jsl $80801b              ; kern_clear_vram_regions
84e4  m0          jsl $80800c              ; kern_clear_vram
84e8  m0          ldx #imm                 ; source address
84eb  m0          ldy #imm                 ; source bank
84ee  m0          lda #imm                 ; byte count
84f1  m0          jsl $808030              ; kern_vram_dma
84f5  m0          jsl $bb857f              ; spr_reset_draw_order
84f9  m0          stz $bc                  ; mode_once_flags
84fb  m0          stz $f4                  ; aux_frame_count, low word
84fd  m0          lda $ba                  ; mode_setup_index
84ff  m0          asl a
8500  m0          tax
8501  m0          jmp ($8504,x)            ; mode_setup_table
.data b2:8504 b2:850d mode_setup_table

; mode_switch: the number, the common set-up as the next frame routine, and
; the wait for the NMI.
.routine mode_switch b2:850e b2:8520 7 m0=7
.insn b2:850e
850e  m0          sta $ba                  ; mode_setup_index
8510  m0          ldx #imm                 ; mode_setup_dispatch
8513  m0          ldy #imm                 ; its bank
8516  m0          stx $4e                  ; frame_handler_ptr
8518  m0          sty $50
851a  m0          lda #imm                 ; NMI continuation
851d  m0          jml $80803c              ; kern_start_mode

.routine mode_set_budget_and_dma_enables b2:8521 b2:852c 5 m0=5
.insn b2:8521
8521  m0          lda #imm
8524  m0          sta $80                  ; vram_queue_budget
8526  m0          lda #imm                 ; MDMAEN and HDMAEN masks
8529  m0          sta $04e4                ; dma_enable_mirror
852c  m0          rts

; mode_setup_hdma_1_to_5: the budget, then channels 1 to 5 in order (DMAP and
; BBAD as one word, A1T as one word, A1B, DASB), then the enables.
.routine mode_setup_hdma_1_to_5 b2:852d b2:85aa 47 m0=6 m1=41
.inmode m1 b2:8534 b2:85a2
.insn b2:852d
852d  m0          lda #imm
8530  m0          sta $80                  ; vram_queue_budget
8532  m0          sep #$20
8534  m1          ldx #imm                 ; DMAP1, BBAD1
8537  m1          stx $4310
853a  m1          ldx #imm                 ; A1T1L, A1T1H
853d  m1          stx $4312
8540  m1          lda #imm                 ; A1B1
8542  m1          sta $4314
8545  m1          lda #imm                 ; DASB1
8547  m1          sta $4317
854a  m1          ldx #imm                 ; DMAP2, BBAD2
854d  m1          stx $4320
8550  m1          ldx #imm                 ; A1T2L, A1T2H
8553  m1          stx $4322
8556  m1          lda #imm                 ; A1B2
8558  m1          sta $4324
855b  m1          lda #imm                 ; DASB2
855d  m1          sta $4327
8560  m1          ldx #imm                 ; DMAP3, BBAD3
8563  m1          stx $4330
8566  m1          ldx #imm                 ; A1T3L, A1T3H
8569  m1          stx $4332
856c  m1          lda #imm                 ; A1B3
856e  m1          sta $4334
8571  m1          lda #imm                 ; DASB3
8573  m1          sta $4337
8576  m1          ldx #imm                 ; DMAP4, BBAD4
8579  m1          stx $4340
857c  m1          ldx #imm                 ; A1T4L, A1T4H
857f  m1          stx $4342
8582  m1          lda #imm                 ; A1B4
8584  m1          sta $4344
8587  m1          lda #imm                 ; DASB4
8589  m1          sta $4347
858c  m1          ldx #imm                 ; DMAP5, BBAD5
858f  m1          stx $4350
8592  m1          ldx #imm                 ; A1T5L, A1T5H
8595  m1          stx $4352
8598  m1          lda #imm                 ; A1B5
859a  m1          sta $4354
859d  m1          lda #imm                 ; DASB5
859f  m1          sta $4357
85a2  m1          rep #$20
85a4  m0          lda #imm
85a7  m0          sta $04e4                ; dma_enable_mirror
85aa  m0          rts

; mode_set_brightness_once: the once mask decides; the first call starts
; the fade.
.routine mode_set_brightness_once b2:8603 b2:8611 6 m0=6
.insn b2:8603
8603  m0          lda #imm                 ; once mask
8606  m0          tsb $bc                  ; mode_once_flags
8608  m0          bne $8611
860a  m0          lda #imm                 ; brightness and fade step
860d  m0          jsl $808024              ; kern_set_brightness
8611  m0          rts

; mode_fade_step_test_black: Z set only when brightness, fade step and fade
; timer are all 0.
.routine mode_fade_step_test_black b2:8612 b2:861e 5 m0=5
.insn b2:8612
8612  m0          jsl $808021              ; kern_fade_step
8616  m0          lda $04ec                ; brightness_mirror, fade_step
8619  m0          bne $861e
861b  m0          cmp $04ed                ; fade_step, fade_timer
861e  m0          rts

; mode_setup_m7_screen: display reset, graphics, the unpacked characters to
; the high VRAM bytes, the tilemap block row by row to the low bytes, the
; palette, the mode 7 registers, the carrier and two more objects, sound,
; brightness, the frame set and the frame routine.
; The steps before the call of mode_set_budget_and_dma_enables at $86D4 take
; 67 instructions ending at $86CC; the 113 of the steps and the seven one-byte
; entries $86CD-$86D3, which no step gives, make the 120.
; choice: the seven unknown entries lie after the palette call.
.routine mode_setup_m7_screen b2:861f b2:8750 120
.insn b2:861f b2:86d4 b2:874d
861f  m0          jsl $bb8564              ; gfx_reset_display
8623  m0          jsl $808009              ; kern_reset_ppu_registers
8627  m0          jsl $80801b              ; kern_clear_vram_regions
862b  m0          jsl $80800c              ; kern_clear_vram
862f  m0          ldx #imm
8632  m0          ldy #imm
8635  m0          lda #imm
8638  m0          jsl $808030              ; kern_vram_dma
863c  m0          jsl $bb857f              ; spr_reset_draw_order
8640  m0          lda #imm                 ; graphics set
8643  m0          jsl $bb8567              ; gfx_load_set
8647  m0          lda #imm                 ; RAM preset
864a  m0          jsl $bb856a              ; gfx_apply_ram_preset
864e  m0          ldx #imm                 ; choice: source address, source bank, destination loaded in the order the arguments are listed
8651  m0          ldy #imm                 ; source bank
8654  m0          lda #imm                 ; destination in bank $7F
8657  m0          jsl $bb857c              ; gfx_unpack_to_7f
865b  m0          stz $2116                ; VMADD := 0
865e  m0          sep #$20
8660  m1          ldx #imm                 ; first byte
8663  m1          lda $7f0000,x
8667  m1          sta $2119                ; VMDATAH
866a  m1          inx
866b  m1          cpx #imm                 ; end
866e  m1          bne $8663
8670  m1          rep #$20
8672  m0          lda #imm                 ; VRAM word address of the first row
8675  m0          sta $1a
8677  m0          lda #imm                 ; tilemap block
867a  m0          sta $1c
867c  m0          lda #imm                 ; its bank
867f  m0          sta $1e
8681  m0          stz $21
8683  m0          sep #$20
8685  m1          stz $2115                ; VMAIN := 0
8688  m1          rep #$20
868a  m0          ldy #imm                 ; offset of the header
868d  m0          lda [$1c],y
868f  m0          sta $20                  ; width; rows in $21
8691  m0          iny                      ; choice: Y moved past the header by two INY
8692  m0          iny
8693  m0          lda $1a
8695  m0          sta $2116                ; VMADD
8698  m0          lda $20
869a  m0          and #imm                 ; width mask
869d  m0          tax
869e  m0          sep #$20                 ; choice: the 8-bit accumulator set once per row, around the byte loop
86a0  m1          lda [$1c],y
86a2  m1          sta $2118                ; VMDATAL
86a5  m1          iny
86a6  m1          dex
86a7  m1          bne $86a0
86a9  m1          rep #$20
86ab  m0          lda $1a
86ad  m0          clc
86ae  m0          adc #imm                 ; row stride
86b1  m0          sta $1a
86b3  m0          dec $21
86b5  m0          bne $8693
86b7  m0          sep #$20
86b9  m1          lda #imm
86bb  m1          sta $2115                ; VMAIN
86be  m1          rep #$20
86c0  m0          lda #imm                 ; choice: palette, length and first CGRAM index loaded in the order the arguments are listed
86c3  m0          ldx #imm                 ; length
86c6  m0          ldy #imm                 ; first CGRAM index
86c9  m0          jsl $bb856d              ; gfx_load_palette
86cd  m0          ???                      ; not determinable: no step gives it
86ce  m0          ???                      ; not determinable: no step gives it
86cf  m0          ???                      ; not determinable: no step gives it
86d0  m0          ???                      ; not determinable: no step gives it
86d1  m0          ???                      ; not determinable: no step gives it
86d2  m0          ???                      ; not determinable: no step gives it
86d3  m0          ???                      ; not determinable: no step gives it
86d4  m0          jsr $8521                ; mode_set_budget_and_dma_enables
86d7  m0          sep #$20
86d9  m1          lda #imm
86db  m1          sta $210d                ; M7HOFS
86de  m1          lda #imm
86e0  m1          sta $210d
86e3  m1          lda #imm
86e5  m1          sta $210e                ; M7VOFS
86e8  m1          lda #imm
86ea  m1          sta $210e
86ed  m1          lda #imm
86ef  m1          sta $211f                ; M7X
86f2  m1          lda #imm
86f4  m1          sta $211f
86f7  m1          lda #imm
86f9  m1          sta $2120                ; M7Y
86fc  m1          stz $2120
86ff  m1          lda #imm
8701  m1          sta $211a                ; M7SEL
8704  m1          rep #$20
8706  m0          ldy #imm                 ; carrier kind
8709  m0          jsl $bb8588              ; obj_spawn_multiblock
870d  m0          lda $76                  ; slot_ptr
870f  m0          sta $7ea15c              ; mode_carrier_ptr
8713  m0          ldy #imm
8716  m0          jsl $bb8585              ; obj_spawn
871a  m0          ldy #imm
871d  m0          jsl $bb8585
8721  m0          lda #imm                 ; scale
8724  m0          sta $5e                  ; m7_scale_x
8726  m0          sta $5c                  ; m7_scale_y
8728  m0          lda #imm                 ; sound set
872b  m0          jsl $b28009              ; snd_load_set
872f  m0          lda #imm
8732  m0          trb $06ab                ; mode_flags
8735  m0          phk
8736  m0          plb
8737  m0          lda #imm                 ; brightness and fade step
873a  m0          jsl $808024              ; kern_set_brightness
873e  m0          lda #imm                 ; frame set
8741  m0          jsl $bb85e2              ; gfx_load_frame_set
8745  m0          phk
8746  m0          plb
8747  m0          lda #imm                 ; frame routine
874a  m0          ldx #imm                 ; its bank
874d  m0          jml $808003              ; kern_set_frame_routine

; mode_m7_screen_frame: the queued VRAM records relocated, the vertical-blank
; work, the pads (only with mode_flags set and no fade), the scale step and
; the matrix, the objects, the time test; at black one of three set-ups.
.routine mode_m7_screen_frame b2:8751 b2:87ff 63 m0=60 m1=3
.inmode m1 b2:877a b2:8780
.insn b2:8751 b2:87a7 b2:87c8 b2:87d4 b2:87e6 b2:87f7 b2:87fd
8751  m0          lda $04e4                ; dma_enable_mirror
8754  m0          sta $420b
8757  m0          ldx #imm                 ; first queue record
875a  m0          lda $1568,x              ; bank word
875d  m0          bpl $8770
875f  m0          lda $1564,x              ; VRAM word address
8762  m0          ora #imm
8765  m0          sta $1564,x
8768  m0          txa
8769  m0          clc
876a  m0          adc #imm                 ; record stride
876d  m0          tax
876e  m0          bra $875a
8770  m0          jsl $b38006              ; vram_queue_flush
8774  m0          jsl $80801e              ; kern_cgram_queue_step
8778  m0          sep #$20
877a  m1          lda $04ec                ; brightness_mirror
877d  m1          sta $2100
8780  m1          rep #$20
8782  m0          stz $1560                ; vram_queue_bytes
8785  m0          stz $155e                ; vram_queue_tail
8788  m0          lda $06ab                ; mode_flags
878b  m0          beq $87aa
878d  m0          lda $04ec
8790  m0          and #$ff00               ; fade_step
8793  m0          bne $87aa
8795  m0          jsl $808015              ; kern_read_joypads
8799  m0          lda $04ce                ; pad_pressed, pad 1
879c  m0          and #imm
879f  m0          beq $87aa
87a1  m0          lda #imm
87a4  m0          tsb $06ab
87a7  m0          jsr $8603                ; mode_set_brightness_once
87aa  m0          lda $5e                  ; m7_scale_x
87ac  m0          clc
87ad  m0          adc $1989                ; camera_dx
87b0  m0          sta $5e
87b2  m0          sta $5c                  ; m7_scale_y
87b4  m0          jsl $b28800              ; mode_m7_set_matrix
87b8  m0          jsl $bb85c1              ; obj_dispatch_all
87bc  m0          jsl $b7800c              ; spr_begin_frame
87c0  m0          jsl $b7800f              ; spr_draw_objects
87c4  m0          jsl $808012              ; kern_clear_unused_sprites
87c8  m0          jsr $8612                ; mode_fade_step_test_black
87cb  m0          beq $87db
87cd  m0          lda $f4                  ; aux_frame_count, low word
87cf  m0          cmp #imm                 ; frame limit
87d2  m0          bcc $87d7
87d4  m0          jsr $8603
87d7  m0          jml $808006              ; kern_end_frame
87db  m0          lda #imm                 ; mask 1
87de  m0          bit $06ab                ; choice: the masks tested by BIT with the mask in A, so the TRB reuses it
87e1  m0          bne $87e9
87e3  m0          lda #imm                 ; first number
87e6  m0          jmp $850e                ; mode_switch
87e9  m0          trb $06ab
87ec  m0          lda #imm                 ; mask 2
87ef  m0          bit $06ab
87f2  m0          beq $87fa
87f4  m0          lda #imm                 ; second number
87f7  m0          jmp $850e
87fa  m0          lda #imm                 ; third number
87fd  m0          jmp $850e

