; Bank $B2, page $9800: the masked string copy, the wave-row screen with its
; sprite row position step, and the start of the circle window builder.
.page b2:9800
; An immediate named by an address is named by its operand byte (an .operand pin).

; mode_copy_masked_string: byte steps with overlapping word stores; the
; first word is stored unmasked and never tested.
.routine mode_copy_masked_string b2:9800 b2:9815 9 m0=9
.operand b2:980d
9800  m0          lda $0000,y
9803  m0          sta $7e0000,x
9807  m0          inx
9808  m0          iny
9809  m0          lda $0000,y
980c  m0          and #imm                 ; mask
980f  m0          bne $9803
9811  m0          sta $7e0000,x            ; the end word, 0
9815  m0          rts

; mode_draw_sprite_row: the object named by the emit list, a row of sprites
; from its position with the wave offsets, the tile stepping by two with the
; row skip, and the high-table bits of each slot.
.routine mode_draw_sprite_row b2:9816 b2:9888 70 m0=70
.insn b2:9816 b2:983f b2:9879 b2:9888
9816  m0          ldy $0541                ; spr_emit_list_ptr
9819  m0          ldx $00,y                ; the object, bank 0
981b  m0          beq $9888                ; choice: no object leaves through the routine's final RTL
981d  m0          phk
981e  m0          plb
981f  m0          ldy $1e,x                ; attr
9821  m0          lda $5c,x                ; motion_anchor_x
9823  m0          lsr a
9824  m0          sta $3a                  ; count
9826  m0          rol a                    ; choice: A restored by ROL, which takes back bit 0 from the LSR carry (a reload does not fit before the call at $983F)
9827  m0          asl a
9828  m0          asl a
9829  m0          sta $3e
982b  m0          lda $00                  ; frame_tick
982d  m0          sta $1a
982f  m0          lda $12,x                ; pos_x
9831  m0          sec                      ; choice: the SEC after the load (either order fits)
9832  m0          sbc $3e
9834  m0          and #imm
9837  m0          xba
9838  m0          ora $16,x                ; pos_y
983a  m0          xba
983b  m0          sta $1e
983d  m0          ldx $82                  ; oam_fill_ptr
983f  m0          jsr $9889                ; mode_sprite_row_next_pos
9842  m0          sta $00,x                ; slot: X and Y
9844  m0          sty $02,x                ; tile and attributes
9846  m0          iny
9847  m0          iny
9848  m0          lda $1e
984a  m0          clc                      ; choice: the CLC after the load (either order fits)
984b  m0          adc #imm                 ; step
984e  m0          sta $1e
9850  m0          tya
9851  m0          and #imm
9854  m0          bne $985c
9856  m0          tya
9857  m0          clc                      ; choice: the CLC after the TYA (either order fits)
9858  m0          adc #imm                 ; row skip
985b  m0          tay
985c  m0          phx
985d  m0          phy
985e  m0          txa
985f  m0          and #imm                 ; m
9862  m0          tay
9863  m0          lsr a
9864  m0          lsr a
9865  m0          lsr a
9866  m0          lsr a
9867  m0          clc
9868  m0          adc #imm
986b  m0          tax
986c  m0          tya
986d  m0          and #imm
9870  m0          lsr a
9871  m0          tay
9872  m0          lda $98a2,y              ; choice: the table word loaded and the slot's high-table word ORed in, not the other way round (sprite_row_high_bits)
9875  m0          ora $00,x                ; oam_high_table
9877  m0          sta $00,x
9879  m0          jsr $9889
987c  m0          ply
987d  m0          plx
987e  m0          inx
987f  m0          inx
9880  m0          inx
9881  m0          inx
9882  m0          dec $3a
9884  m0          bne $9842
9886  m0          stx $82
9888  m0          rtl

; mode_sprite_row_next_pos: the next position word, the wave entry swapped
; into the Y byte; X kept through DP $20.
.routine mode_sprite_row_next_pos b2:9889 b2:98a1 13 m0=13
.insn b2:9889
9889  m0          stx $20
988b  m0          lda $1a
988d  m0          and #imm
9890  m0          tax
9891  m0          inc $1a                  ; choice: the +2 of the wave index as two increments
9893  m0          inc $1a
9895  m0          lda $98aa,x              ; sprite_row_wave_table
9898  m0          and #imm
989b  m0          xba
989c  m0          clc                      ; choice: the CLC just before the add (it may stand anywhere after the TAX)
989d  m0          adc $1e
989f  m0          ldx $20
98a1  m0          rts

.data b2:98a2 b2:98a9 sprite_row_high_bits
.data b2:98aa b2:98b9 sprite_row_wave_table

; mode_wave_row_screen_frame: vertical-blank work, the pads (not while a fade
; runs), the objects, the time-out, the sprites; at black the next frame
; routine is handed to the kernel.
.routine mode_wave_row_screen_frame b2:98ba b2:9951 51 m0=48 m1=3
.inmode m1 b2:98ca b2:98d0
.insn b2:98ba b2:9930
98ba  m0          lda $04e4                ; dma_enable_mirror
98bd  m0          sta $420b
98c0  m0          jsl $b38006              ; vram_queue_flush
98c4  m0          jsl $80801e              ; kern_cgram_queue_step
98c8  m0          sep #$20
98ca  m1          lda $04ec                ; brightness_mirror
98cd  m1          sta $2100
98d0  m1          rep #$20
98d2  m0          stz $1560                ; vram_queue_bytes
98d5  m0          stz $155e                ; vram_queue_tail
98d8  m0          lda $04ec
98db  m0          and #$ff00               ; fade_step
98de  m0          bne $98f6
98e0  m0          jsl $808015              ; kern_read_joypads
98e4  m0          lda $04da                ; active_pad_pressed
98e7  m0          and #$9080               ; B, Start, A
98ea  m0          beq $98f6
98ec  m0          jsr $8603                ; mode_set_brightness_once
98ef  m0          lda #imm                 ; sound
98f2  m0          jsl $b2800f              ; snd_play
98f6  m0          jsl $bb85c1              ; obj_dispatch_all
98fa  m0          lda #imm
98fd  m0          sta $0541                ; spr_emit_list_ptr
9900  m0          ldy #imm                 ; frame limit
9903  m0          lda $053b
9906  m0          and #imm
9909  m0          bne $990e
990b  m0          ldy #imm                 ; the other frame limit
990e  m0          cpy $f4                  ; aux_frame_count, low word
9910  m0          bcs $992c
9912  m0          jsr $8603                ; mode_set_brightness_once
9915  m0          lda #imm
9918  m0          tsb $05af                ; state_flags: the time-out sound once
991b  m0          bne $992c
991d  m0          lda $053b
9920  m0          and #imm
9923  m0          bne $992c
9925  m0          lda #imm                 ; time-out sound
9928  m0          jsl $b2800f              ; snd_play
992c  m0          jsl $b7800c              ; spr_begin_frame
9930  m0          jsl $b29816              ; mode_draw_sprite_row
9934  m0          jsl $808012              ; kern_clear_unused_sprites
9938  m0          jsr $8612                ; mode_fade_step_test_black
993b  m0          beq $9941
993d  m0          jml $808006              ; kern_end_frame
9941  m0          ldx #imm                 ; next frame routine
9944  m0          ldy #imm                 ; its bank
9947  m0          stx $4e                  ; frame_handler_ptr
9949  m0          sty $50
994b  m0          lda #imm                 ; NMI continuation
994e  m0          jml $80803c              ; kern_start_mode

; mode_build_circle_window, first part (it runs on into the next page): a
; Z flag set by the caller means nothing is drawn; then the octant walk
; with the midpoint decision.
.routine mode_build_circle_window b2:9bca b2:9bff 29 m0=29
.operand b2:9bd5 b2:9beb
.insn b2:9bca b2:9bce b2:9be2
9bca  m0          jsr $9bce
9bcd  m0          rtl
9bce  m0          beq $9c14                ; Z from the caller's compare: return
9bd0  m0          sta $1c                  ; circle_y := radius
9bd2  m0          stz $1a                  ; circle_x
9bd4  m0          lda #imm                 ; K0
9bd7  m0          sec
9bd8  m0          sbc $1c
9bda  m0          sta $1e                  ; circle_decision
9bdc  m0          jsr $9c15                ; mode_circle_mark_ends
9bdf  m0          jsr $9c56                ; mode_circle_plot_step
9be2  m0          lda $1e
9be4  m0          bpl $9bf6
9be6  m0          lda $1a
9be8  m0          asl a
9be9  m0          clc
9bea  m0          adc #imm                 ; K1
9bed  m0          clc
9bee  m0          adc $1e
9bf0  m0          sta $1e
9bf2  m0          inc $1a
9bf4  m0          bra $9c09
9bf6  m0          lda $1a
9bf8  m0          sec                      ; choice: the SEC after the load (either order fits)
9bf9  m0          sbc $1c
9bfb  m0          asl a
9bfc  m0          clc
9bfd  m0          adc $1e
9bff  m0          clc                      ; K2 is added on the next page
