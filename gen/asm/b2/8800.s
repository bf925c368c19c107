; Bank $B2, page $8800: the mode 7 matrix from the two scale factors and the
; angle, formed on the PPU multiplier, and its sine table.
.page b2:8800

; mode_m7_set_matrix: the body runs with both registers 8-bit; the matrix is
; written low byte first once all four terms are formed.
.routine mode_m7_set_matrix b2:8800 b2:882f 20 m0=2 m3=18
.inmode m3 b2:8802 b2:882d
.insn b2:8800 b2:8802 b2:882f
8800  m0          sep #$30
8802  m3          jsr $8830                ; mode_m7_build_matrix
8805  m3          lda $68
8807  m3          sta $211b                ; M7A
880a  m3          lda $69
880c  m3          sta $211b
880f  m3          lda $64
8811  m3          sta $211c                ; M7B
8814  m3          lda $65
8816  m3          sta $211c
8819  m3          lda $62
881b  m3          sta $211d                ; M7C
881e  m3          lda $63
8820  m3          sta $211d
8823  m3          lda $60
8825  m3          sta $211e                ; M7D
8828  m3          lda $61
882a  m3          sta $211e
882d  m3          rep #$30
882f  m0          rtl

; mode_m7_build_matrix: A, B, C (XORed and incremented) and D.
.routine mode_m7_build_matrix b2:8830 b2:8870 32 m3=32
.insn b2:8836 b2:8843 b2:8850 b2:8869
8830  m3          ldy $5e                  ; m7_scale_x
8832  m3          ldx $5f
8834  m3          lda $66                  ; m7_angle
8836  m3          jsr $888e                ; mode_m7_mul_cos
8839  m3          sty $68
883b  m3          stx $69
883d  m3          ldy $5e
883f  m3          ldx $5f
8841  m3          lda $66
8843  m3          jsr $8871                ; mode_m7_mul_sin
8846  m3          sty $64
8848  m3          stx $65
884a  m3          ldy $5c                  ; m7_scale_y
884c  m3          ldx $5d
884e  m3          lda $66
8850  m3          jsr $8871
8853  m3          tya
8854  m3          eor #imm
8856  m3          sta $62
8858  m3          txa
8859  m3          eor #imm
885b  m3          sta $63
885d  m3          inc $62
885f  m3          bne $8863
8861  m3          inc $63
8863  m3          ldy $5c
8865  m3          ldx $5d
8867  m3          lda $66
8869  m3          jsr $888e
886c  m3          sty $60
886e  m3          stx $61
8870  m3          rts

; mode_m7_mul_sin / _mul_cos: factor (Y low, X high) times the table byte,
; bits 7-22 of the signed product; the factor itself when the lookup
; reports carry set.
.routine mode_m7_mul_sin b2:8871 b2:888d 14 m3=14
.insn b2:8877
8871  m3          sty $211b
8874  m3          stx $211b
8877  m3          jsr $88ae                ; mode_sin_lookup
887a  m3          bcs $888d
887c  m3          sta $211c
887f  m3          lda $2134                ; MPYL
8882  m3          asl a
8883  m3          lda $2135                ; MPYM
8886  m3          rol a
8887  m3          tay
8888  m3          lda $2136                ; MPYH
888b  m3          rol a
888c  m3          tax
888d  m3          rts

.routine mode_m7_mul_cos b2:888e b2:88aa 14 m3=14
.insn b2:8894
888e  m3          sty $211b
8891  m3          stx $211b
8894  m3          jsr $88ab                ; mode_cos_lookup
8897  m3          bcs $88aa
8899  m3          sta $211c
889c  m3          lda $2134
889f  m3          asl a
88a0  m3          lda $2135
88a3  m3          rol a
88a4  m3          tay
88a5  m3          lda $2136
88a8  m3          rol a
88a9  m3          tax
88aa  m3          rts

; mode_cos_lookup runs on into mode_sin_lookup after adding the phase.
.routine mode_cos_lookup b2:88ab b2:88ad 2 m3=2
.routine mode_sin_lookup b2:88ae b2:88b8 6 m3=6
.insn b2:88ab b2:88ae
88ab  m3          clc
88ac  m3          adc #imm                 ; phase
88ae  m3          cmp #imm                 ; the angle that takes the factor unchanged
88b0  m3          beq $88b8
88b2  m3          tax
88b3  m3          lda $b288b9,x            ; mode_sine_table
88b7  m3          clc
88b8  m3          rts

; mode_sine_table, with the entries the page holds where its bytes are taken
; as instructions: a run from $8901 that ends in a long jump into the stray
; page $55:5800, and a branch at $897E back to the run's start. No routine
; reaches either by a fixed address.
.data b2:88b9 b2:8900 mode_sine_table
.unknown 12 m0 8901 891b
.insn b2:8918 jml
8901  m0          ???                    ; not determinable: table bytes decoded as code
8918  m0          jml $55585a            ; into the stray page $55:5800
.data b2:891c b2:897d mode_sine_table
; choice: the branch at $897E is a short one, two bytes: its displacement
; $81 reaches $8901 exactly (a BRL would take three).
.unknown 1 m0 897e 897f
897e  m0          ???                    ; not determinable: a branch back to $8901, its condition a table byte
.data b2:8980 b2:89b8 mode_sine_table



; mode_setup_lane_scene: the common set-up, the scene's tilemap unpacked,
; the hand-over.
.routine mode_setup_lane_scene b2:89b9 b2:89d2 8 m0=8
.insn b2:89b9 b2:89cf
89b9  m0          jsr $89d3                ; mode_setup_lane_common
89bc  m0          lda #imm                 ; packed block address
89bf  m0          ldy #imm                 ; its bank
89c2  m0          ldx #imm
89c5  m0          jsl $bb85df              ; gfx_unpack_block
89c9  m0          lda #imm                 ; frame routine
89cc  m0          ldx #imm                 ; its bank
89cf  m0          jml $808003              ; kern_set_frame_routine

; mode_setup_lane_common: the display reset, graphics, HDMA channels, the
; object row at the lanes (counted down in $0400), the sprite source, two
; linked pairs, the lane slots, the scroll start and brightness.
.routine mode_setup_lane_common b2:89d3 b2:8af5 105 m0=101 m1=4
.inmode m1 b2:8ad9 b2:8ae1
.insn b2:89d3 b2:8a0f b2:8ad7 b2:8ae1 b2:8af5
89d3  m0          jsl $bb8564              ; gfx_reset_display
89d7  m0          jsl $808009              ; kern_reset_ppu_registers
89db  m0          jsl $80801b              ; kern_clear_vram_regions
89df  m0          jsl $80800c              ; kern_clear_vram
89e3  m0          ldx #imm
89e6  m0          ldy #imm
89e9  m0          lda #imm
89ec  m0          jsl $808030              ; kern_vram_dma
89f0  m0          jsl $bb857f              ; spr_reset_draw_order
89f4  m0          lda #imm                 ; graphics set
89f7  m0          jsl $bb8567              ; gfx_load_set
89fb  m0          lda #imm                 ; RAM preset
89fe  m0          jsl $bb856a              ; gfx_apply_ram_preset
8a02  m0          lda #imm                 ; palette, then length and first CGRAM index
8a05  m0          ldx #imm
8a08  m0          ldy #imm
8a0b  m0          jsl $bb856d              ; gfx_load_palette
8a0f  m0          jsr $852d                ; mode_setup_hdma_1_to_5
8a12  m0          lda #imm                 ; object count
8a15  m0          sta $0400
8a18  m0          lda $0400
8a1b  m0          and #imm
8a1e  m0          asl a
8a1f  m0          clc
8a20  m0          adc #imm                 ; object kind
8a23  m0          tay
8a24  m0          jsl $bb85b8              ; obj_spawn_noblock
8a28  m0          ldy $76                  ; slot_ptr
8a2a  m0          lda #imm
8a2d  m0          sta $0016,y              ; pos_y
8a30  m0          ldx $0400
8a33  m0          lda $b28b1f,x            ; lane_x_table, lane count - 1
8a37  m0          and #imm
8a3a  m0          sec
8a3b  m0          sbc #imm
8a3e  m0          sta $0012,y              ; pos_x
8a41  m0          lda $0400
8a44  m0          asl a
8a45  m0          adc #imm                 ; the count's top bit comes in as the carry
8a48  m0          sta $005c,y              ; motion_anchor_x
8a4b  m0          dec $0400
8a4e  m0          bne $8a18
8a50  m0          ldy #imm
8a53  m0          jsl $bb85b8
8a57  m0          ldy $76
8a59  m0          tya
8a5a  m0          sta $7ea258              ; lane_sprite_source
8a5e  m0          lda #imm
8a61  m0          sta $0012,y
8a64  m0          lda #imm
8a67  m0          sta $0016,y
8a6a  m0          lda #imm
8a6d  m0          sta $0024,y              ; frame
8a70  m0          ldy #imm
8a73  m0          jsl $bb8585              ; obj_spawn
8a77  m0          lda $76
8a79  m0          sta $84                  ; record P
8a7b  m0          ldy #imm
8a7e  m0          jsl $bb8585
8a82  m0          ldy $76                  ; choice: Q's address kept in Y and stored from it
8a84  m0          sty $86                  ; record Q
8a86  m0          lda #imm
8a89  m0          sta $0012,y
8a8c  m0          lda $001e,y              ; attr
8a8f  m0          eor #imm
8a92  m0          sta $001e,y
8a95  m0          ldy #imm
8a98  m0          jsl $bb8585
8a9c  m0          ldy $76
8a9e  m0          lda $84
8aa0  m0          sta $0010,y              ; linked to P
8aa3  m0          ldy #imm
8aa6  m0          jsl $bb8585
8aaa  m0          ldy $76
8aac  m0          lda $86
8aae  m0          sta $0010,y              ; linked to Q
8ab1  m0          ldx #imm
8ab4  m0          lda #imm
8ab7  m0          sta $7ea25e,x            ; lane_slot_state
8abb  m0          inx
8abc  m0          inx
8abd  m0          cpx #imm
8ac0  m0          bne $8ab7
8ac2  m0          lda #imm
8ac5  m0          sta $00                  ; frame_tick
8ac7  m0          lda #imm
8aca  m0          sec
8acb  m0          sbc $00
8acd  m0          sta $7ea25a              ; lane_event_timer
8ad1  m0          lda #imm
8ad4  m0          sta $1973                ; camera_y
8ad7  m0          sep #$20
8ad9  m1          lda #imm
8adb  m1          sta $210e                ; BG1VOFS, low byte
8ade  m1          stz $210e                ; high byte
8ae1  m1          rep #$20
8ae3  m0          phk
8ae4  m0          plb
8ae5  m0          lda #imm                 ; brightness and fade step
8ae8  m0          jsl $808024              ; kern_set_brightness
8aec  m0          lda #imm                 ; frame set
8aef  m0          jsl $bb85e2              ; gfx_load_frame_set
8af3  m0          phk
8af4  m0          plb
8af5  m0          rts

.data b2:8af6 b2:8b1f lane_event_table
.data b2:8b20 b2:8b2b lane_x_table

; mode_lane_scene_frame, first part (it runs on into the next page): the
; vertical-blank work with one tilemap row streamed from the unpack buffer,
; the skip by button, the accelerating scroll, the HDMA table from its
; template, and the start of the event step.
; With the SEP pinned at $8B66, the call at $8B8F and the delay mask at $8BFD
; (the next page starts at $8C00), the steps hold 86 instructions; the six
; bytes $8B92-$8B97 after the call hold the two entries no step gives.
.routine mode_lane_scene_frame_head b2:8b2c b2:8bff 88 m0=85 m1=3
.unknown 2 m0 8b92 8b97
.insn b2:8b2c b2:8b66 b2:8b8f b2:8bfd
.inmode m1 b2:8b68 b2:8b6e
8b2c  m0          lda $04e4                ; dma_enable_mirror
8b2f  m0          sta $420b
8b32  m0          lda $1975                ; bg_scroll_y
8b35  m0          clc
8b36  m0          adc #imm
8b39  m0          and #imm
8b3c  m0          asl a
8b3d  m0          asl a
8b3e  m0          clc
8b3f  m0          adc #imm
8b42  m0          sta $2116                ; VMADD
8b45  m0          lda $1975
8b48  m0          and #imm
8b4b  m0          asl a
8b4c  m0          asl a
8b4d  m0          asl a
8b4e  m0          tax
8b4f  m0          ldy #imm                 ; words in the row
8b52  m0          lda $7f0000,x            ; unpack_buffer
8b56  m0          sta $2118                ; VMDATA
8b59  m0          inx
8b5a  m0          inx
8b5b  m0          dey
8b5c  m0          bne $8b52
8b5e  m0          jsl $b38006              ; vram_queue_flush
8b62  m0          jsl $80801e              ; kern_cgram_queue_step
8b66  m0          sep #$20
8b68  m1          lda $04ec                ; brightness_mirror
8b6b  m1          sta $2100
8b6e  m1          rep #$20
8b70  m0          stz $1560                ; vram_queue_bytes
8b73  m0          stz $155e                ; vram_queue_tail
8b76  m0          lda $06ab                ; mode_flags
8b79  m0          beq $8b98
8b7b  m0          lda $04ec
8b7e  m0          and #$ff00               ; fade_step
8b81  m0          bne $8b98
8b83  m0          jsl $808015              ; kern_read_joypads
8b87  m0          lda $04ce                ; pad_pressed, pad 1
8b8a  m0          and #imm
8b8d  m0          beq $8b98
8b8f  m0          jsr $8603                ; mode_set_brightness_once
8b92  m0          ???                      ; not determinable: no step gives it
8b98  m0          lda $00                  ; frame_tick
8b9a  m0          cmp #imm                 ; A
8b9d  m0          bcc $8bc8
8b9f  m0          sec
8ba0  m0          sbc #imm                 ; B
8ba3  m0          cmp #imm                 ; C
8ba6  m0          bcc $8bc8
8ba8  m0          lda $00
8baa  m0          sec
8bab  m0          sbc #imm                 ; D
8bae  m0          bmi $8bbe
8bb0  m0          lsr a
8bb1  m0          lsr a
8bb2  m0          beq $8bbe
8bb4  m0          cmp #imm                 ; F
8bb7  m0          bcc $8bc1
8bb9  m0          lda #imm                 ; G
8bbc  m0          bra $8bc1
8bbe  m0          lda #imm                 ; E
8bc1  m0          clc
8bc2  m0          adc $1975
8bc5  m0          sta $1975
8bc8  m0          lda $1975
8bcb  m0          sec
8bcc  m0          sbc #imm
8bcf  m0          sta $1a
8bd1  m0          ldy #imm
8bd4  m0          ldx #imm
8bd7  m0          lda $b2afde,x            ; lane_hdma_template
8bdb  m0          clc
8bdc  m0          adc $1a
8bde  m0          sta $7ea15a,x            ; hdma_table_buffer
8be2  m0          inx
8be3  m0          inx
8be4  m0          cpx #imm
8be7  m0          bne $8bd7
8be9  m0          lda $7ea25a              ; lane_event_timer
8bed  m0          dec a
8bee  m0          sta $7ea25a
8bf2  m0          bne $8c4a                ; no event this frame
8bf4  m0          lda $7ea25c              ; lane_event_cursor
8bf8  m0          tax
8bf9  m0          lda $b28af6,x            ; lane_event_table, delay
8bfd  m0          and #imm
