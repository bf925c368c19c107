; Bank $B2, page $E400: the end of the near test, the waypoint trail, the
; record wipe, the icon pickup, the decimal play clock, the entry marker and
; the sprite-block handover.
.page b2:e400
.total 335
.modes m0=316 m1=19

; obj_test_near, the rest (it starts at $E3F2).
.routine obj_test_near_end b2:e400 b2:e419 14 m0=14
.insn b2:e417 b2:e418 b2:e419
e400  m0          adc $3e                ; upper bound: + r + r
e402  m0          cmp $12,x
e404  m0          bcc $e418
e406  m0          lda $0016,y
e409  m0          sbc $3e                ; carry set by the compare
e40b  m0          cmp $16,x
e40d  m0          bcs $e418
e40f  m0          adc $3e                ; no stray carry: clear, the BCS was not taken
e411  m0          adc $3e                ; with the carry of the first, as above
e413  m0          cmp $16,x
e415  m0          bcc $e418
e417  m0          rts                    ; inside: carry set
e418  m0          clc
e419  m0          rts

.routine obj_waypoint_trail_dispatch b2:e41a b2:e41c 1 m0=1
e41a  m0          jmp ($e41d,x)
.data b2:e41d b2:e420 waypoint_states

; Waypoint trail state: Y = record.
.routine waypoint_trail_state b2:e421 b2:e492 49 m0=49
.insn b2:e42b b2:e42e b2:e434 b2:e449 b2:e44c b2:e45a b2:e467 b2:e489 b2:e48d b2:e491
e421  m0          ldx $5e,y              ; flag index
e423  m0          lda $0632,x
e426  m0          bit #$0001
e429  m0          beq $e431
e42b  m0          jsr $e53b              ; obj_delete_and_wipe
e42e  m0          jml [$04f5]
e431  m0          tyx
e432  m0          inc $38,x
e434  m0          tyx
e435  m0          ldy $5c,x              ; trail offset
e437  m0          lda [$6a],y
e439  m0          bmi $e46a
e43b  m0          sta $12,x
e43d  m0          iny
e43e  m0          iny
e43f  m0          lda [$6a],y
e441  m0          sta $16,x
e443  m0          ldy $04f9              ; player_lead_ptr
e446  m0          lda #imm               ; half size
e449  m0          jsr $e3f2              ; obj_test_near
e44c  m0          bcc $e45d
e44e  m0          lda $5c,x
e450  m0          clc
e451  m0          adc #imm               ; trail step
e454  m0          sta $5c,x
e456  m0          lda $62,x
e458  m0          sta $60,x
e45a  m0          jml [$04f5]
e45d  m0          lda $5c,x
e45f  m0          beq $e467
e461  m0          dec $60,x
e463  m0          bpl $e467
e465  m0          stz $5c,x
e467  m0          jml [$04f5]
e46a  m0          txy                    ; trail complete
e46b  m0          ldx $5e,y
e46d  m0          lda $0632,x
e470  m0          bit #$0001
e473  m0          bne $e48d
e475  m0          ora #imm
e478  m0          sta $0632,x
e47b  m0          cpx #imm
e47e  m0          bne $e486
e480  m0          lda #imm
e483  m0          tsb $05fb              ; mode_status_bits
e486  m0          lda #imm
e489  m0          jsl $b28012            ; snd_queue_effect
e48d  m0          jsl $bb8591            ; obj_delete
e491  m0          bra $e467

.routine obj_icon_pickup_dispatch b2:e493 b2:e495 1 m0=1
e493  m0          jmp ($e496,x)
.data b2:e496 b2:e499 icon_pickup_states

; Icon set-up: Y = record.
.routine icon_pickup_setup b2:e49a b2:e4db 25 m0=25
.insn b2:e4ca b2:e4ce b2:e4d9
e49a  m0          lda #imm               ; m1
e49d  m0          bit $0605
e4a0  m0          bne $e4fa
e4a2  m0          bit $0619
e4a5  m0          bne $e4fa
e4a7  m0          lda #imm               ; m2
e4aa  m0          bit $0694
e4ad  m0          beq $e4fa
e4af  m0          lda #imm               ; m3
e4b2  m0          bit $061d
e4b5  m0          beq $e4fa
e4b7  m0          lda #imm               ; palette p1
e4ba  m0          ldy $04c4              ; pad_assign_mode
e4bd  m0          cpy #imm
e4c0  m0          bne $e4ca
e4c2  m0          ldy $04c6              ; active_player
e4c5  m0          beq $e4ca
e4c7  m0          lda #imm               ; palette p2
e4ca  m0          jsl $bb859a            ; obj_palette_acquire
e4ce  m0          ldx $70
e4d0  m0          inc $38,x
e4d2  m0          and #imm
e4d5  m0          eor $1e,x
e4d7  m0          sta $1e,x
e4d9  m0          jml [$04f5]

; Icon pickup.
.routine icon_pickup b2:e4dc b2:e4ff 12 m0=12
.insn b2:e4df b2:e4e5 b2:e4e8 b2:e4ed b2:e4f1 b2:e4f7 b2:e4fa b2:e4fd
e4dc  m0          jsr $e50e              ; draw one sprite
e4df  m0          ldx $04f9
e4e2  m0          lda #imm
e4e5  m0          jsr $e3f2              ; obj_test_near
e4e8  m0          bcc $e4fd
e4ea  m0          lda #imm
e4ed  m0          jsl $b28012
e4f1  m0          lda #imm               ; icon value
e4f4  m0          tsb $0605
e4f7  m0          jsr $e500              ; icon_queue append
e4fa  m0          jsr $e53b              ; obj_delete_and_wipe
e4fd  m0          jml [$04f5]

; icon_queue append: A = the word.
.routine icon_queue_append b2:e500 b2:e50d 7 m0=7
e500  m0          ldx #imm
e503  m0          inx
e504  m0          inx
e505  m0          ldy $0607,x
e508  m0          bne $e503
e50a  m0          sta $0607,x
e50d  m0          rts

; Draw one sprite: Y = record.
.routine icon_draw_sprite b2:e50e b2:e53a 21 m0=21
.insn b2:e51b b2:e51f b2:e524 b2:e528
e50e  m0          lda $001e,y
e511  m0          and #imm
e514  m0          sta $24
e516  m0          ldx $12,y              ; choice: pos_x is loaded by LDX direct page,Y
e518  m0          lda $0016,y
e51b  m0          jsl $b7801b            ; spr_world_to_screen
e51f  m0          bcs $e53a
e521  m0          lda #imm               ; packed offsets
e524  m0          jsl $b78021            ; spr_place_sprite
e528  m0          bcs $e53a
e52a  m0          sta $00,x
e52c  m0          lda $24
e52e  m0          clc
e52f  m0          adc #imm
e532  m0          sta $02,x
e534  m0          inx
e535  m0          inx
e536  m0          inx
e537  m0          inx
e538  m0          stx $82                ; oam_fill_ptr
e53a  m0          rts

; obj_delete_and_wipe
.routine obj_delete_and_wipe b2:e53b b2:e555 14 m0=14
.insn b2:e53f
e53b  m0          jsl $bb8591            ; obj_delete
e53f  m0          lda $70
e541  m0          clc
e542  m0          adc #imm               ; offset of the last word
e545  m0          tax
e546  m0          lda #imm               ; fill word
e549  m0          sta $00,x
e54b  m0          dex
e54c  m0          dex
e54d  m0          cpx $70
e54f  m0          bcs $e549
e551  m0          ldx $70
e553  m0          stz $00,x
e555  m0          rts
.data b2:e556 b2:e5ac

; Play clock step.
.routine play_clock_step b2:e5ad b2:e5ef 25 m0=25
.insn b2:e5bf b2:e5c3 b2:e5da b2:e5dd b2:e5ed
e5ad  m0          cmp #imm
e5b0  m0          sbc $bb
e5b2  m0          stx $18e3
e5b5  m0          inc $38,x
e5b7  m0          lda #imm
e5ba  m0          sta $62,x
e5bc  m0          lda #imm               ; palette id
e5bf  m0          jsl $bb859a            ; obj_palette_acquire
e5c3  m0          ora #imm
e5c6  m0          sta $001e,y
e5c9  m0          tyx
e5ca  m0          lda $0533
e5cd  m0          cmp #imm
e5d0  m0          bcs $e5ed
e5d2  m0          lda #imm
e5d5  m0          bit $05af              ; state_flags
e5d8  m0          bne $e5ed
e5da  m0          jsr $e5f0              ; clock increment
e5dd  m0          ldx $04f9
e5e0  m0          lda $12,x
e5e2  m0          cmp #imm
e5e5  m0          bcc $e5ed
e5e7  m0          lda #imm
e5ea  m0          sta $18e5
e5ed  m0          jml [$04f5]

; Clock increment: X = record; packed decimal in 8 bits.
.routine clock_increment b2:e5f0 b2:e637 32 m0=13 m1=19
.inmode m1 b2:e60d b2:e635
.insn b2:e60b b2:e637
e5f0  m0          lda $0536
e5f3  m0          cmp #imm               ; clock limit
e5f6  m0          bcs $e637
e5f8  m0          lda $00
e5fa  m0          and #imm
e5fd  m0          sta $64,x
e5ff  m0          dec $62,x
e601  m0          bne $e637
e603  m0          lda #imm               ; frames per step
e606  m0          sta $62,x
e608  m0          lda $0535
e60b  m0          sep #$28
e60d  m1          adc #imm               ; no stray carry: the compare at $E5F3 left it clear
e60f  m1          sta $0535
e612  m1          cmp #imm
e614  m1          bmi $e634
e616  m1          stz $0535
e619  m1          lda $0536
e61c  m1          clc
e61d  m1          adc #imm
e61f  m1          sta $0536
e622  m1          cmp #imm
e624  m1          bmi $e634
e626  m1          stz $0536
e629  m1          lda $0537
e62c  m1          clc
e62d  m1          adc #imm
e62f  m1          sta $0537
e632  m1          cmp #imm
e634  m1          cld
e635  m1          rep #$20
e637  m0          rts

.routine obj_entry_marker_dispatch b2:e638 b2:e63a 1 m0=1
e638  m0          jmp ($e63b,x)
.data b2:e63b b2:e640 entry_marker_states

; Marker idle routine.
.routine marker_idle b2:e641 b2:e659 9 m0=9
.insn b2:e654 b2:e657
e641  m0          lda $05e5
e644  m0          bne $e654
e646  m0          lda $05eb              ; steer_variant
e649  m0          cmp #imm
e64c  m0          bne $e654
e64e  m0          lda #imm
e651  m0          sta $000e,y            ; draw_order
e654  m0          jsr $e695              ; frame cycle
e657  m0          jml [$04f5]

; Marker service routine.
.routine marker_service b2:e65a b2:e665 4 m0=4
.insn b2:e65d b2:e660 b2:e663
e65a  m0          jsr $e6bd              ; players at the marker
e65d  m0          jsr $e695
e660  m0          jsr $e6ac              ; blink toggle
e663  m0          jml [$04f5]

; Marker rise routine.
.routine marker_rise b2:e666 b2:e694 21 m0=21
.insn b2:e68f b2:e692
e666  m0          tyx
e667  m0          lda $66,x              ; steps left
e669  m0          beq $e68f
e66b  m0          dec $68,x              ; delay
e66d  m0          bpl $e68f
e66f  m0          lda $00
e671  m0          bit #$0007
e674  m0          bne $e68f
e676  m0          lda #imm
e679  m0          sta $26,x              ; attr2
e67b  m0          dec $16,x
e67d  m0          dec $66,x
e67f  m0          bne $e68f
e681  m0          lda $5e,x
e683  m0          ora #imm
e686  m0          sta $5e,x
e688  m0          lda $60,x
e68a  m0          ora #imm
e68d  m0          sta $60,x
e68f  m0          jsr $e695
e692  m0          jml [$04f5]

; Frame cycle: Y = record.
.routine marker_frame_cycle b2:e695 b2:e6ab 11 m0=11
e695  m0          lda $00
e697  m0          bit #$0007
e69a  m0          bne $e6ab
e69c  m0          lda $0024,y
e69f  m0          xba
e6a0  m0          inc a
e6a1  m0          and #imm
e6a4  m0          xba
e6a5  m0          sta $0024,y
e6a8  m0          sta $0022,y            ; frame_drawn
e6ab  m0          rts

; Blink toggle.
.routine marker_blink b2:e6ac b2:e6bc 7 m0=7
e6ac  m0          lda $00
e6ae  m0          bit #$000f
e6b1  m0          bne $e6bc
e6b3  m0          lda $005c,y
e6b6  m0          eor #imm
e6b9  m0          sta $005c,y
e6bc  m0          rts

; Players at the marker.
.routine marker_players b2:e6bd b2:e6ce 7 m0=7
.insn b2:e6c0 b2:e6c2 b2:e6c5 b2:e6c8 b2:e6cb b2:e6ce
e6bd  m0          jsr $e6ef              ; lead distance
e6c0  m0          bcs $e6ce
e6c2  m0          jsr $e6cf              ; stand test, lead
e6c5  m0          ldx $04fd
e6c8  m0          jsr $e6cf              ; stand test, partner
e6cb  m0          jsr $e702              ; press and link
e6ce  m0          rts

; Stand test: X = player, Y = marker.
.routine marker_stand_test b2:e6cf b2:e6ee 15 m0=15
.insn b2:e6dd b2:e6e0
e6cf  m0          lda $0016,y
e6d2  m0          pha
e6d3  m0          clc
e6d4  m0          adc #imm
e6d7  m0          sta $0016,y
e6da  m0          lda #imm               ; half size
e6dd  m0          jsr $e3f2              ; obj_test_near
e6e0  m0          pla
e6e1  m0          sta $0016,y
e6e4  m0          bcc $e6ec
e6e6  m0          lda #imm
e6e9  m0          sta $4c,x
e6eb  m0          rts
e6ec  m0          stz $4c,x
e6ee  m0          rts

; Lead distance: carry set when far.
.routine marker_lead_distance b2:e6ef b2:e701 9 m0=9
e6ef  m0          ldx $04f9
e6f2  m0          lda $12,x
e6f4  m0          sec
e6f5  m0          sbc $0012,y
e6f8  m0          bpl $e6fe
e6fa  m0          eor #imm
e6fd  m0          inc a
e6fe  m0          cmp #imm
e701  m0          rts

; Press and link: Y = marker.
.routine marker_press_and_link b2:e702 b2:e74f 31 m0=31
.insn b2:e70d b2:e710 b2:e72e b2:e73b b2:e73f b2:e741
e702  m0          lda $05e7              ; mode_entry_index
e705  m0          bne $e73f
e707  m0          ldx $04f9
e70a  m0          lda #imm
e70d  m0          jsr $e3f2              ; obj_test_near
e710  m0          bcc $e742
e712  m0          lda $04da              ; active_pad_pressed
e715  m0          bit #$9000
e718  m0          beq $e72f
e71a  m0          lda $0062,y
e71d  m0          sta $05e7
e720  m0          lda #imm
e723  m0          tsb $1c35              ; mode_event_flags
e726  m0          bne $e73f
e728  m0          ldy #imm
e72b  m0          sty $1c39
e72e  m0          rts
e72f  m0          lda $18,x              ; the lead's entry object
e731  m0          bne $e73f
e733  m0          lda $0064,y
e736  m0          sta $1a,x
e738  m0          lda $0062,y
e73b  m0          jsl $b4801b            ; mode_entry_spawn
e73f  m0          ldy $70
e741  m0          rts
e742  m0          ldy $18,x
e744  m0          beq $e73f
e746  m0          lda #imm
e749  m0          sta $006c,y
e74c  m0          stz $18,x
e74e  m0          bra $e73f

.routine obj_block_handover_dispatch b2:e753 b2:e755 1 m0=1
e753  m0          jmp ($e756,x)
.data b2:e756 b2:e759 handover_states

; Sprite-block handover state.
.routine block_handover_state b2:e75a b2:e783 18 m0=18
.insn b2:e77d b2:e781
e75a  m0          lda $001e,y
e75d  m0          and #imm
e760  m0          lsr a
e761  m0          lsr a
e762  m0          lsr a
e763  m0          lsr a
e764  m0          tax
e765  m0          lda #imm
e768  m0          sta $06d8,x            ; sprite_block_owner
e76b  m0          sty $06f4
e76e  m0          lda $001e,y
e771  m0          and #imm
e774  m0          ora #imm
e777  m0          sta $001e,y
e77a  m0          tyx
e77b  m0          inc $38,x
e77d  m0          jsl $b9a00c            ; script_step_keep_state
e781  m0          jml [$04f5]
.data b2:e784 b2:e7ff

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b2:e5ca
