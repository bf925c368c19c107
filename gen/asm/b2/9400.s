; Bank $B2, page $9400: the caption screen set-up, with the caption pointer
; table right after it and the graphics-set words at the end of the page.
.page b2:9400
.total 145
.modes m0=141 m1=4

; mode_setup_caption_screen: display reset, palettes, graphics, the object,
; the caption text with its number, sound, brightness and the hand-over.
.routine mode_setup_caption_screen b2:9578 b2:96eb 145 m0=141 m1=4
.inmode m1 b2:96a6 b2:96aa
.insn b2:9578 b2:966a b2:96a4 b2:96ad b2:96af b2:96e8
9578  m0          phk
9579  m0          plb
957a  m0          lda #imm                 ; nmi hook, low word
957d  m0          sta $52                  ; nmi_hook_ptr
957f  m0          lda #imm
9582  m0          sta $54
9584  m0          jsl $bb8564              ; gfx_reset_display
9588  m0          jsl $808009              ; kern_reset_ppu_registers
958c  m0          jsl $80801b              ; kern_clear_vram_regions
9590  m0          jsl $80800c              ; kern_clear_vram
9594  m0          jsl $bb857f              ; spr_reset_draw_order
9598  m0          jsr $8521                ; mode_set_budget_and_dma_enables
959b  m0          lda #imm
959e  m0          sta $0541                ; spr_emit_list_ptr
95a1  m0          lda #imm                 ; palette id
95a4  m0          jsl $bb859a              ; obj_palette_acquire
95a8  m0          ora #imm
95ab  m0          clc                      ; choice: the CLC after the ORA (either order fits)
95ac  m0          adc #imm
95af  m0          sta $b4
95b1  m0          lda $c0                  ; area_index
95b3  m0          jsl $bb85f4              ; scene_fd_list_load
95b7  m0          lda #imm
95ba  m0          trb $0775                ; colour transform flags
95bd  m0          stz $f4                  ; aux_frame_count, low word
95bf  m0          stz $bc                  ; mode_once_flags
95c1  m0          lda #imm
95c4  m0          trb $05af                ; state_flags
95c7  m0          lda #imm                 ; choice: A, Y, X loaded in the order the arguments are listed
95ca  m0          ldy #imm
95cd  m0          ldx #imm
95d0  m0          jsl $bb856d              ; gfx_load_palette
95d4  m0          ldx #imm                 ; default palette base
95d7  m0          lda $04c4                ; pad_assign_mode
95da  m0          cmp #imm
95dd  m0          bne $95e9
95df  m0          lda $04c6                ; active_player
95e2  m0          beq $95f4
95e4  m0          ldx #imm                 ; second-player base
95e7  m0          bra $95f4
95e9  m0          lda #imm                 ; choice: the BIT test of $053B with the mask in A
95ec  m0          bit $053b
95ef  m0          beq $95f4
95f1  m0          ldx #imm                 ; third base
95f4  m0          stx $1a
95f6  m0          lda $075e
95f9  m0          and #imm
95fc  m0          cmp #imm
95ff  m0          bne $9604
9601  m0          lda #imm                 ; replacement index
9604  m0          sta $15e2                ; caption index
9607  m0          clc                      ; choice: A still holds the caption index here (no reload: the count and the SEP at $96A4 leave no room for one)
9608  m0          adc $1a
960a  m0          ldy #imm                 ; choice: Y before X, as in the first palette load
960d  m0          ldx #imm
9610  m0          jsl $bb856d              ; gfx_load_palette
9614  m0          lda $15e2
9617  m0          asl a
9618  m0          tax
9619  m0          lda $97f6,x              ; graphics set of the caption
961c  m0          jsl $bb8567              ; gfx_load_set
9620  m0          lda #imm
9623  m0          jsl $bb8567
9627  m0          lda #imm
962a  m0          jsl $bb856a              ; gfx_apply_ram_preset
962e  m0          ldy #imm                 ; object kind
9631  m0          jsl $bb8588              ; obj_spawn_multiblock
9635  m0          ldx $76                  ; slot_ptr
9637  m0          stz $1d93
963a  m0          stz $60,x
963c  m0          lda #imm
963f  m0          sta $5e,x
9641  m0          lda #imm
9644  m0          sta $16,x
9646  m0          lda #imm
9649  m0          sta $12,x
964b  m0          lda $15e2
964e  m0          asl a
964f  m0          sta $1a
9651  m0          lda $06d6                ; option_setting
9654  m0          asl a
9655  m0          asl a
9656  m0          asl a
9657  m0          clc
9658  m0          adc $1a
965a  m0          tax
965b  m0          ldy $96ea,x              ; caption block
965e  m0          lda $0000,y
9661  m0          and #imm
9664  m0          sta $3e                  ; number position
9666  m0          iny
9667  m0          ldx #imm                 ; destination in bank $7E
966a  m0          jsr $9800                ; mode_copy_masked_string
966d  m0          lda $15e2
9670  m0          cmp #imm
9673  m0          bcc $969b
9675  m0          lda $075f
9678  m0          and #imm
967b  m0          clc                      ; choice: the CLC after the AND (it may stand before the load)
967c  m0          adc #imm
967f  m0          sta $22
9681  m0          lda $075f
9684  m0          and #imm
9687  m0          lsr a
9688  m0          lsr a
9689  m0          lsr a
968a  m0          lsr a
968b  m0          clc
968c  m0          adc #imm
968f  m0          xba
9690  m0          ora $22
9692  m0          xba
9693  m0          ldx $3e
9695  m0          beq $969b
9697  m0          sta $7effe0,x
969b  m0          lda #imm
969e  m0          sta $04e4                ; dma_enable_mirror
96a1  m0          lda #imm                 ; BG1VOFS
96a4  m0          sep #$20
96a6  m1          sta $210e
96a9  m1          xba
96aa  m1          sta $210e
96ad  m0,m1       rep #$20
96af  m0          lda $0765                ; sound set
96b2  m0          and #imm
96b5  m0          jsl $b28009              ; snd_load_set
96b9  m0          lda $00053b
96bd  m0          and #imm
96c0  m0          beq $96ce
96c2  m0          lda $0765
96c5  m0          sec                      ; choice: the SEC after the load (either order fits)
96c6  m0          sbc #imm
96c9  m0          sta $0765
96cc  m0          sta $08                  ; sound_set_index
96ce  m0          lda #imm                 ; brightness and fade step
96d1  m0          jsl $808024              ; kern_set_brightness
96d5  m0          lda #imm
96d8  m0          sta $0541
96db  m0          lda #imm
96de  m0          sta $4a                  ; nmi_continuation
96e0  m0          sta $4c                  ; nmi_continuation_idle
96e2  m0          lda #imm                 ; frame routine
96e5  m0          ldx #imm                 ; its bank
96e8  m0          jml $808003              ; kern_set_frame_routine

.data b2:96ec b2:96f3 caption_pointers
.data b2:97f8 b2:97ff caption_graphics_sets

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b2:95ba trb
