; Bank $B2, page $8C00: the second half of the lane scene frame routine, the
; lead-in screen (set-up, demo draw, frame routine), the still screen and the
; object handlers of the lead-in screen.
.page b2:8c00
.total 379
.modes m0=355 m1=24

; mode_lane_scene_frame, from the page boundary on: the rest of the event
; (the routine's previous page ends with the delay mask), the free slot
; search, one exchange pass over the slot arrays, the objects, the slot
; steps and the exits. DB is $80 until the first slot step, $B2 after it.
.routine mode_lane_scene_frame_tail b2:8c00 b2:8cfe 92 m0=92
.insn b2:8c00 b2:8cc3 b2:8cd3 b2:8cdf b2:8ce2 b2:8cf6 b2:8cfc
8c00  m0          sta $7ea25a              ; lane_event_timer
8c04  m0          lda $b28af7,x            ; lane byte of the event record
8c08  m0          and #imm
8c0b  m0          cmp #imm                 ; end code
8c0e  m0          beq $8c4a                ; the cursor stays on the end record
8c10  m0          sta $84                  ; event lane
8c12  m0          inx                      ; choice: the cursor advanced by two INX
8c13  m0          inx
8c14  m0          txa
8c15  m0          sta $7ea25c              ; lane_event_cursor
8c19  m0          ldx #imm                 ; first slot
8c1c  m0          lda $7ea25e,x            ; lane_slot_state
8c20  m0          beq $8c2b
8c22  m0          inx
8c23  m0          inx
8c24  m0          cpx #imm                 ; slot bound
8c27  m0          bne $8c1c
8c29  m0          bra $8c4a                ; no free slot: the event is dropped
8c2b  m0          lda $84
8c2d  m0          sta $7ea2a2,x            ; lane_slot_lane
8c31  m0          txy                      ; choice: the slot offset kept in Y while X indexes the lane
8c32  m0          tax
8c33  m0          lda $b28b20,x            ; lane_x_table
8c37  m0          clc
8c38  m0          adc #imm
8c3b  m0          and #imm
8c3e  m0          tyx
8c3f  m0          sta $7ea280,x            ; lane_slot_x
8c43  m0          lda #imm                 ; starting angle
8c46  m0          sta $7ea25e,x            ; lane_slot_state
; one exchange pass: a larger depth moves towards the lower offset
8c4a  m0          ldx #imm
8c4d  m0          lda $7ea2c4,x            ; lane_slot_depth
8c51  m0          cmp $7ea2c6,x
8c55  m0          beq $8ca5                ; equal depths stay
8c57  m0          bpl $8ca5
8c59  m0          sta $1a                  ; choice: the depth still in A from the compare is saved as it is
8c5b  m0          lda $7ea280,x            ; lane_slot_x
8c5f  m0          sta $1c
8c61  m0          lda $7ea2a2,x            ; lane_slot_lane
8c65  m0          sta $1e
8c67  m0          lda $7ea25e,x            ; lane_slot_state
8c6b  m0          sta $20
8c6d  m0          lda $7ea2c6,x
8c71  m0          sta $7ea2c4,x
8c75  m0          lda $7ea282,x
8c79  m0          sta $7ea280,x
8c7d  m0          lda $7ea2a4,x
8c81  m0          sta $7ea2a2,x
8c85  m0          lda $7ea260,x
8c89  m0          sta $7ea25e,x
8c8d  m0          lda $1a
8c8f  m0          sta $7ea2c6,x
8c93  m0          lda $1c
8c95  m0          sta $7ea282,x
8c99  m0          lda $1e
8c9b  m0          sta $7ea2a4,x
8c9f  m0          lda $20
8ca1  m0          sta $7ea260,x
8ca5  m0          inx
8ca6  m0          inx
8ca7  m0          cpx #imm                 ; pass bound
8caa  m0          bne $8c4d
8cac  m0          jsl $bb85c1              ; obj_dispatch_all
8cb0  m0          jsl $b7800c              ; spr_begin_frame
8cb4  m0          jsl $b7800f              ; spr_draw_objects
; the live slots, stepped and drawn in offset order
8cb8  m0          ldx #imm
8cbb  m0          lda $7ea25e,x            ; lane_slot_state
8cbf  m0          beq $8cc8
8cc1  m0          stx $34
8cc3  m0          jsr $91d6                ; mode_lane_slot_step
8cc6  m0          ldx $34
8cc8  m0          inx
8cc9  m0          inx
8cca  m0          cpx #imm
8ccd  m0          bne $8cbb
8ccf  m0          jsl $808012              ; kern_clear_unused_sprites
8cd3  m0          jsr $8612                ; mode_fade_step_test_black
8cd6  m0          beq $8ce6
8cd8  m0          lda $f4                  ; aux_frame_count, low word
8cda  m0          cmp #imm                 ; frame limit
8cdd  m0          bcc $8ce2
8cdf  m0          jsr $8603                ; mode_set_brightness_once
8ce2  m0          jml $808006              ; kern_end_frame
8ce6  m0          lda $06ab                ; mode_flags
8ce9  m0          bit #$0004               ; choice: bit 2 tested before bit 0
8cec  m0          beq $8cf9
8cee  m0          bit #$0001
8cf1  m0          beq $8cf9
8cf3  m0          lda #imm                 ; next set-up, both bits set
8cf6  m0          jmp $850e                ; mode_switch
8cf9  m0          lda #imm                 ; next set-up otherwise
8cfc  m0          jmp $850e

; mode_setup_lead_in: display reset, a fresh game state, graphics, the three
; objects, the demo draw, sound, brightness and the frame routine.
.routine mode_setup_lead_in b2:8cff b2:8d81 40 m0=40
.insn b2:8cff b2:8d62 b2:8d65 b2:8d7e
8cff  m0          jsl $bb8564              ; gfx_reset_display
8d03  m0          jsl $808009              ; kern_reset_ppu_registers
8d07  m0          jsl $80801b              ; kern_clear_vram_regions
8d0b  m0          jsl $80800c              ; kern_clear_vram
8d0f  m0          ldx #imm
8d12  m0          ldy #imm
8d15  m0          lda #imm
8d18  m0          jsl $808030              ; kern_vram_dma
8d1c  m0          jsl $808042              ; kern_init_game_state
8d20  m0          jsl $bb857f              ; spr_reset_draw_order
8d24  m0          lda #imm                 ; graphics set
8d27  m0          jsl $bb8567              ; gfx_load_set
8d2b  m0          lda #imm                 ; RAM preset
8d2e  m0          jsl $bb856a              ; gfx_apply_ram_preset
8d32  m0          lda #imm                 ; palette, then length and first CGRAM index
8d35  m0          ldx #imm
8d38  m0          ldy #imm
8d3b  m0          jsl $bb856d              ; gfx_load_palette
8d3f  m0          lda #imm                 ; block count
8d42  m0          ldy #imm                 ; object kind
8d45  m0          jsl $bb85f7              ; obj_spawn_multiblock_n
8d49  m0          ldy #imm
8d4c  m0          jsl $bb8588              ; obj_spawn_multiblock
8d50  m0          ldy #imm
8d53  m0          jsl $bb85b5              ; obj_spawn_noblock_reset
8d57  m0          lda $76                  ; slot_ptr: the record of the last spawn
8d59  m0          sta $04f9                ; player_lead_ptr
8d5c  m0          lda #imm
8d5f  m0          trb $06ab                ; mode_flags
8d62  m0          jsr $8d82                ; mode_lead_in_pick
8d65  m0          jsr $8521                ; mode_set_budget_and_dma_enables
8d68  m0          lda #imm                 ; sound set
8d6b  m0          jsl $b28009              ; snd_load_set
8d6f  m0          phk
8d70  m0          plb
8d71  m0          lda #imm                 ; brightness and fade step
8d74  m0          jsl $808024              ; kern_set_brightness
8d78  m0          lda #imm                 ; frame routine
8d7b  m0          ldx #imm                 ; its bank
8d7e  m0          jml $808003              ; kern_set_frame_routine

; mode_lead_in_pick: entries 0-3 marked when the table is in the given
; state, this run's excluded entry marked, three draws (each store
; overwriting the high byte of the one before), then the frame limit from
; the three demo records.
.routine mode_lead_in_pick b2:8d82 b2:8e04 53 m0=43 m1=10
.inmode m1 b2:8da5 b2:8db3
.inmode m1 b2:8dc9 b2:8dcf
.insn b2:8d82 b2:8e04
8d82  m0          lda $06ad                ; random_pick_left
8d85  m0          and #imm
8d88  m0          cmp #imm
8d8b  m0          bne $8da2
8d8d  m0          lda #imm
8d90  m0          tsb $06af                ; random_pick_table, entries 0 and 1
8d93  m0          tsb $06b1                ; entries 2 and 3
8d96  m0          dec $06ad
8d99  m0          dec $06ad
8d9c  m0          dec $06ad
8d9f  m0          dec $06ad
8da2  m0          tdc                      ; high byte of A := 0
8da3  m0          sep #$20
8da5  m1          lda $06d5                ; lead_in_rotation
8da8  m1          and #imm
8daa  m1          sta $06d4                ; lead_in_excluded
8dad  m1          tax
8dae  m1          ora #imm                 ; drawn mark
8db0  m1          sta $06af,x
8db3  m1          rep #$20
8db5  m0          jsl $808063              ; kern_random_pick
8db9  m0          sta $06d1                ; lead_in_picks
8dbc  m0          jsl $808063
8dc0  m0          sta $06d2
8dc3  m0          jsl $808063
8dc7  m0          sep #$20
8dc9  m1          sta $06d3
8dcc  m1          inc $06d5                ; lead_in_rotation
8dcf  m1          rep #$20
8dd1  m0          stz $22                  ; sum
8dd3  m0          ldx #imm                 ; choice: the first index loaded into X and kept in $24
8dd6  m0          stx $24
8dd8  m0          lda $06d1,x
8ddb  m0          and #imm
8dde  m0          asl a
8ddf  m0          tax
8de0  m0          lda $fe8406,x            ; demo_table
8de4  m0          sta $1e
8de6  m0          lda #imm                 ; bank of the demo records
8de9  m0          sta $20
8deb  m0          ldy #imm                 ; offset of the demo word
8dee  m0          lda [$1e],y
8df0  m0          clc
8df1  m0          adc $22
8df3  m0          sta $22
8df5  m0          dec $24
8df7  m0          ldx $24
8df9  m0          bpl $8dd8
8dfb  m0          lda #imm
8dfe  m0          sec
8dff  m0          sbc $22
8e01  m0          sta $1d37                ; lead_in_time_limit
8e04  m0          rts

; mode_lead_in_frame: vertical-blank work with BG1 scrolled after the lead
; object, the pads (not while a fade runs), objects and sprites, the time
; test; at black the next screen goes to the kernel by one of two exits.
.routine mode_lead_in_frame b2:8e05 b2:8eb3 63 m0=52 m1=11
.inmode m1 b2:8e1e b2:8e25
.inmode m1 b2:8e2b b2:8e32
.inmode m1 b2:8e36 b2:8e3c
.insn b2:8e05 b2:8e5e b2:8e71 b2:8e7d b2:8eb0
8e05  m0          lda $04e4                ; dma_enable_mirror
8e08  m0          sta $420b
8e0b  m0          jsl $b38006              ; vram_queue_flush
8e0f  m0          jsl $80801e              ; kern_cgram_queue_step
8e13  m0          ldx $04f9                ; player_lead_ptr
8e16  m0          lda $16,x                ; pos_y
8e18  m0          eor #imm
8e1b  m0          inc a
8e1c  m0          sep #$20
8e1e  m1          sta $210e                ; BG1VOFS, low byte
8e21  m1          xba
8e22  m1          sta $210e                ; high byte
8e25  m1          rep #$20
8e27  m0          lda $12,x                ; pos_x
8e29  m0          sep #$20
8e2b  m1          sta $210d                ; BG1HOFS, low byte
8e2e  m1          xba
8e2f  m1          sta $210d                ; high byte
8e32  m1          rep #$20
8e34  m0          sep #$20
8e36  m1          lda $04ec                ; brightness_mirror
8e39  m1          sta $2100
8e3c  m1          rep #$20
8e3e  m0          stz $1560                ; vram_queue_bytes
8e41  m0          stz $155e                ; vram_queue_tail
8e44  m0          lda $04ec
8e47  m0          and #$ff00               ; fade_step
8e4a  m0          bne $8e61
8e4c  m0          jsl $808015              ; kern_read_joypads
8e50  m0          lda $04ce                ; pad_pressed, pad 1
8e53  m0          and #$9080               ; B, Start, A
8e56  m0          beq $8e61
8e58  m0          lda #imm
8e5b  m0          tsb $06ab                ; mode_flags
8e5e  m0          jsr $8603                ; mode_set_brightness_once
8e61  m0          jsl $bb85c1              ; obj_dispatch_all
8e65  m0          jsl $b7800c              ; spr_begin_frame
8e69  m0          jsl $b7800f              ; spr_draw_objects
8e6d  m0          jsl $808012              ; kern_clear_unused_sprites
8e71  m0          jsr $8612                ; mode_fade_step_test_black
8e74  m0          beq $8e84
8e76  m0          lda $f4                  ; aux_frame_count, low word
8e78  m0          cmp $1d37                ; lead_in_time_limit
8e7b  m0          bcc $8e80
8e7d  m0          jsr $8603
8e80  m0          jml $808006              ; kern_end_frame
8e84  m0          lda $06ab                ; choice: the exit bit tested by LDA and AND
8e87  m0          and #imm
8e8a  m0          beq $8e9d
8e8c  m0          lda #imm
8e8f  m0          sta $4e                  ; frame_handler_ptr
8e91  m0          lda #imm
8e94  m0          sta $50
8e96  m0          lda #imm                 ; NMI continuation
8e99  m0          jml $80803c              ; kern_start_mode
8e9d  m0          lda #imm
8ea0  m0          sta $0523                ; input_source
8ea3  m0          ldx #imm
8ea6  m0          ldy #imm
8ea9  m0          stx $4e
8eab  m0          sty $50
8ead  m0          lda #imm
8eb0  m0          jml $80803c

; mode_setup_still_screen: graphics, preset, palette, brightness and the
; frame routine; no display reset and no objects.
.routine mode_setup_still_screen b2:8eb4 b2:8ee4 16 m0=16
.insn b2:8eb4 b2:8ecf b2:8ee1
8eb4  m0          lda #imm
8eb7  m0          jsl $bb8567              ; gfx_load_set
8ebb  m0          lda #imm
8ebe  m0          jsl $bb856a              ; gfx_apply_ram_preset
8ec2  m0          lda #imm                 ; palette, then length and first CGRAM index
8ec5  m0          ldx #imm
8ec8  m0          ldy #imm
8ecb  m0          jsl $bb856d              ; gfx_load_palette
8ecf  m0          jsr $8521                ; mode_set_budget_and_dma_enables
8ed2  m0          phk
8ed3  m0          plb
8ed4  m0          lda #imm
8ed7  m0          jsl $808024              ; kern_set_brightness
8edb  m0          lda #imm
8ede  m0          ldx #imm
8ee1  m0          jml $808003              ; kern_set_frame_routine

; mode_still_screen_frame: the pads every frame (a press only marks
; mode_flags), the time test; at black a chain of TSB tests on mode_flags
; picks the exit.
.routine mode_still_screen_frame b2:8ee5 b2:8f5b 41 m0=38 m1=3
.inmode m1 b2:8ef5 b2:8efb
.insn b2:8ee5 b2:8f15 b2:8f21 b2:8f43 b2:8f4f b2:8f58
8ee5  m0          lda $04e4                ; dma_enable_mirror
8ee8  m0          sta $420b
8eeb  m0          jsl $b38006              ; vram_queue_flush
8eef  m0          jsl $80801e              ; kern_cgram_queue_step
8ef3  m0          sep #$20
8ef5  m1          lda $04ec                ; brightness_mirror
8ef8  m1          sta $2100
8efb  m1          rep #$20
8efd  m0          stz $1560                ; vram_queue_bytes
8f00  m0          stz $155e                ; vram_queue_tail
8f03  m0          jsl $808015              ; kern_read_joypads
8f07  m0          lda $04ce                ; pad_pressed, pad 1
8f0a  m0          and #$9080               ; B, Start, A
8f0d  m0          beq $8f15
8f0f  m0          lda #imm
8f12  m0          tsb $06ab                ; mode_flags
8f15  m0          jsr $8612                ; mode_fade_step_test_black
8f18  m0          beq $8f28
8f1a  m0          lda $f4                  ; aux_frame_count, low word
8f1c  m0          cmp #imm                 ; frame limit
8f1f  m0          bcc $8f24
8f21  m0          jsr $8603                ; mode_set_brightness_once
8f24  m0          jml $808006              ; kern_end_frame
8f28  m0          lda #imm                 ; K1
8f2b  m0          tsb $06ab
8f2e  m0          beq $8f46
8f30  m0          lda #imm                 ; K2
8f33  m0          tsb $06ab
8f36  m0          beq $8f46
8f38  m0          lda #imm                 ; K3
8f3b  m0          bit $06ab
8f3e  m0          bne $8f52
8f40  m0          lda #imm                 ; W3
8f43  m0          jmp $850e                ; mode_switch
8f46  m0          lda #imm                 ; K4
8f49  m0          tsb $06ab
8f4c  m0          lda #imm                 ; W4
8f4f  m0          jmp $850e
8f52  m0          lda #imm                 ; W1, frame routine
8f55  m0          ldx #imm                 ; W2, its bank
8f58  m0          jml $808003              ; kern_set_frame_routine

; mode_obj_orbit_by_scroll: two sine lookups driven by the vertical scroll
; give the two pixel words; bit 14 of attr mirrors the placement. The plain
; placement runs on into mode_obj_idle.
.routine mode_obj_orbit_by_scroll b2:8f5c b2:8fc5 53 m0=53
.insn b2:8f5c b2:8fc3
8f5c  m0          ldy $70                  ; current_object_ptr
8f5e  m0          lda $1975                ; bg_scroll_y
8f61  m0          clc
8f62  m0          adc #imm
8f65  m0          and #imm
8f68  m0          asl a
8f69  m0          tax
8f6a  m0          lda $b9f278,x            ; motion_sine_table
8f6e  m0          clc
8f6f  m0          adc #imm
8f72  m0          lsr a
8f73  m0          lsr a
8f74  m0          lsr a
8f75  m0          lsr a
8f76  m0          clc
8f77  m0          adc #imm
8f7a  m0          sta $1a
8f7c  m0          lda $1975
8f7f  m0          clc
8f80  m0          adc #imm
8f83  m0          and #imm
8f86  m0          asl a
8f87  m0          tax
8f88  m0          lda $b9f278,x
8f8c  m0          clc
8f8d  m0          adc #imm
8f90  m0          lsr a
8f91  m0          lsr a
8f92  m0          lsr a
8f93  m0          lsr a
8f94  m0          lsr a
8f95  m0          lsr a
8f96  m0          lsr a
8f97  m0          clc
8f98  m0          adc #imm
8f9b  m0          sta $1c
8f9d  m0          lda $001e,y              ; attr
8fa0  m0          bit #$4000               ; choice: bit 14 tested by BIT #
8fa3  m0          beq $8fbc
8fa5  m0          lda $1c
8fa7  m0          clc
8fa8  m0          adc #imm
8fab  m0          sta $0012,y              ; pos_x
8fae  m0          lda $1a
8fb0  m0          eor #imm
8fb3  m0          clc
8fb4  m0          adc #imm
8fb7  m0          sta $0016,y              ; pos_y
8fba  m0          bra $8fc6
8fbc  m0          lda $1c
8fbe  m0          sta $0012,y
8fc1  m0          lda $1a
8fc3  m0          sta $0016,y

.routine mode_obj_idle b2:8fc6 b2:8fc8 1 m0=1
8fc6  m0          jml [$04f5]              ; object_continuation_vector

.routine mode_obj_animate b2:8fc9 b2:8fcf 2 m0=2
8fc9  m0          jsl $b9a006              ; script_step
8fcd  m0          jml [$04f5]

; mode_obj_bounce, first part (it runs on into the next page): the move,
; the floor test, the speed test and the landing count's three choices.
.routine mode_obj_bounce_head b2:8fd0 b2:9000 18 m0=18
.insn b2:8fd0 b2:8ffe
8fd0  m0          ldx $70                  ; current_object_ptr
8fd2  m0          jsr $903b                ; mode_obj_move_x
8fd5  m0          jsr $9057                ; mode_obj_move_y
8fd8  m0          lda $16,x                ; pos_y
8fda  m0          cmp #imm                 ; floor line
8fdd  m0          bcc $902c                ; above the floor: gravity only
8fdf  m0          lda $2e,x                ; vel_y
8fe1  m0          cmp #imm                 ; speed limit
8fe4  m0          bcc $901e                ; a slow landing makes no sound
8fe6  m0          lda $7ea15a              ; landing count
8fea  m0          beq $9003                ; count 0: the first counted sound
8fec  m0          cmp #imm
8fef  m0          beq $9008
8ff1  m0          lda #imm                 ; third sound
8ff4  m0          jsl $b28018              ; snd_send_effect
8ff8  m0          lda #imm
8ffb  m0          sta $15fe                ; mode_signal_words, word 0
8ffe  m0          sta $1600                ; word 1
