; Bank $B3, page $C400: the end of scene_frame_line_table_b, four frame
; handlers, the offset line table, the layer shear tables, the anchor point
; tracking and the start of the anchor sway tables.
.page b3:c400
.total 393                  ; counted from the runs
.modes m0=393
.data b3:c631 b3:c638 layer_patch_sources
.data b3:c6ea b3:c6ff anchor_x_table
.data b3:c700 b3:c715 anchor_y_table

; scene_frame_line_table_b, from $C401: the sprites, the offset line table,
; the frame's end and the held-frame exit stub.
.insn b3:c401 b3:c409 b3:c414
c401  m0     jsl $b78000          ; spr_build_frame
c405  m0     jsl $808012          ; kern_clear_unused_sprites
c409  m0     jsr $c44b            ; scene_build_offset_line_table
c40c  m0     jsl $808021          ; kern_fade_step
c410  m0     jml $808006          ; kern_end_frame
c414  m0     jmp $a694            ; scene_frame_exit

; scene_frame_near_camera_scan, with its held-frame exit stub.
.routine scene_frame_near_camera_scan b3:c417 b3:c44a 14 m0=14
.insn b3:c417 b3:c448
c417  m0     jsl $808015          ; kern_read_joypads: Z clear when held
c41b  m0     bne $c448
c41d  m0     jsl $bb8582          ; grid_view_scan
c421  m0     jsl $bb85c1          ; obj_dispatch_all
c425  m0     jsl $b7b009          ; cam_update
c429  m0     jsl $b7c2a3          ; bg_update_strips_b
c42d  m0     jsl $b7800c          ; spr_begin_frame
c431  m0     jsl $b6804e          ; obj_scan_near_camera
c435  m0     jsl $b7801e          ; spr_draw_lists
c439  m0     jsl $808012          ; kern_clear_unused_sprites
c43d  m0     jsr $c44b            ; scene_build_offset_line_table
c440  m0     jsl $808021          ; kern_fade_step
c444  m0     jml $808006          ; kern_end_frame
c448  m0     jmp $a694            ; scene_frame_exit

; scene_build_offset_line_table: the source curve plus one offset into the
; half of the frame's parity.
; choice: the two halves have a loop each, chosen by bit 0 of frame_tick.
.routine scene_build_offset_line_table b3:c44b b3:c48a 33 m0=33
.insn b3:c44b
c44b  m0     lda $00              ; 3 * frame_tick
c44d  m0     asl a
c44e  m0     clc 
c44f  m0     adc $00
c451  m0     sta $1a
c453  m0     lda $1973            ; camera_y / 4 - 3 * frame_tick
c456  m0     lsr a
c457  m0     lsr a
c458  m0     sec 
c459  m0     sbc $1a
c45b  m0     sta $1a
c45d  m0     ldx #$0000
c460  m0     lda $00
c462  m0     lsr a
c463  m0     bcs $c478
c465  m0     lda $7ea56a,x        ; even frame: into the half at $A36A
c469  m0     clc 
c46a  m0     adc $1a
c46c  m0     sta $7ea36a,x
c470  m0     inx 
c471  m0     inx 
c472  m0     cpx #$01c0
c475  m0     bne $c465
c477  m0     rts 
c478  m0     lda $7ea56a,x        ; odd frame: into the half at $A16A
c47c  m0     clc 
c47d  m0     adc $1a
c47f  m0     sta $7ea16a,x
c483  m0     inx 
c484  m0     inx 
c485  m0     cpx #$01c0
c488  m0     bne $c478
c48a  m0     rts 

; scene_frame_fixed_view_objects, with its held-frame exit stub.
.routine scene_frame_fixed_view_objects b3:c48b b3:c4b3 11 m0=11
.insn b3:c48b b3:c4b1
c48b  m0     jsl $808015          ; kern_read_joypads
c48f  m0     bne $c4b1
c491  m0     jsl $bb8582          ; grid_view_scan
c495  m0     jsl $bb85c1          ; obj_dispatch_all
c499  m0     jsl $b7800c          ; spr_begin_frame
c49d  m0     jsl $b6804b          ; spr_emit_object_list
c4a1  m0     jsl $b7800f          ; spr_draw_objects
c4a5  m0     jsl $808012          ; kern_clear_unused_sprites
c4a9  m0     jsl $808021          ; kern_fade_step
c4ad  m0     jml $808006          ; kern_end_frame
c4b1  m0     jmp $a694            ; scene_frame_exit

; scene_frame_layer_shear, with its held-frame exit stub.
.routine scene_frame_layer_shear b3:c4b4 b3:c4df 12 m0=12
.insn b3:c4b4 b3:c4d2 b3:c4d5 b3:c4dd
c4b4  m0     jsl $808015          ; kern_read_joypads
c4b8  m0     bne $c4dd
c4ba  m0     jsl $bb8582          ; grid_view_scan
c4be  m0     jsl $b7b009          ; cam_update
c4c2  m0     jsl $bb85c1          ; obj_dispatch_all
c4c6  m0     jsl $b7c726          ; bg_update_strips_d
c4ca  m0     jsl $b78000          ; spr_build_frame
c4ce  m0     jsl $808012          ; kern_clear_unused_sprites
c4d2  m0     jsr $c4e0            ; scene_build_layer_shear_tables
c4d5  m0     jsl $808021          ; kern_fade_step
c4d9  m0     jml $808006          ; kern_end_frame
c4dd  m0     jmp $a694            ; scene_frame_exit

; scene_build_layer_shear_tables: the line counts of the BG1HOFS, CGADSUB and
; colour tables, the colour phase, the main-screen byte, the lagging copy,
; the ramp and the patch upload.
; choice: counts and addresses go in as words, a count first so that its high
; byte is replaced by the address after it; the last entry [1, $A378] and its
; end byte are two words ($7801, $00A3).
; choice: the main-screen byte starts as $17 and is decremented from line
; reference $0100 on; the lag moves by DEC DEC INC / INC.
.routine scene_build_layer_shear_tables b3:c4e0 b3:c630 132 m0=132
.insn b3:c4e0 b3:c630
c4e0  m0     lda #$013f           ; v: the sheared lines
c4e3  m0     sec 
c4e4  m0     sbc $1b79
c4e7  m0     sta $1a
c4e9  m0     cmp #$0002
c4ec  m0     bpl $c528
c4ee  m0     lda #$0001           ; one-line tables: BG1HOFS [1, $A378]
c4f1  m0     sta $7ea16a
c4f5  m0     lda #$a378
c4f8  m0     sta $7ea16b
c4fc  m0     lda #$00a3           ; the end byte alone: $A16C keeps $A3, $A16E is not written
c4ff  m0     sta $7ea16c
c503  m0     lda #$0001           ; one colour line
c506  m0     sta $7ea38a
c50a  m0     lda #$a49e
c50d  m0     sta $7ea38b
c511  m0     lda #$0000
c514  m0     sta $7ea38d
c518  m0     lda #$2001           ; CGADSUB [1: $20]
c51b  m0     sta $7ea37a
c51f  m0     lda #$0000
c522  m0     sta $7ea37c
c526  m0     bra $c594
c528  m0     cmp #$00e0           ; at most $E0 lines
c52b  m0     bcc $c530
c52d  m0     lda #$00e0
c530  m0     lsr a                ; X := h, Y := h + c
c531  m0     tax 
c532  m0     adc #$0000
c535  m0     tay 
c536  m0     txa                  ; CGADSUB: [h: $21], [h + c: $21], [1: $20], end
c537  m0     ora #$2100
c53a  m0     sta $7ea37a
c53e  m0     tya 
c53f  m0     ora #$2100
c542  m0     sta $7ea37c
c546  m0     lda #$2001
c549  m0     sta $7ea37e
c54d  m0     lda #$0000
c550  m0     sta $7ea380
c554  m0     txa                  ; repeat counts of BG1HOFS and of the colour band
c555  m0     ora #$0080
c558  m0     sta $7ea16a
c55c  m0     sta $7ea38a
c560  m0     tya 
c561  m0     ora #$0080
c564  m0     sta $7ea16d
c568  m0     sta $7ea38d
c56c  m0     lda #$a378           ; the first address from the whole v
c56f  m0     sec 
c570  m0     sbc $1a
c572  m0     sec 
c573  m0     sbc $1a
c575  m0     sta $7ea16b
c579  m0     tya                  ; the second from the clamped halves
c57a  m0     asl a
c57b  m0     eor #$ffff
c57e  m0     sec 
c57f  m0     adc #$a378
c582  m0     sta $7ea16e
c586  m0     lda #$7801           ; [1, $A378], end
c589  m0     sta $7ea170
c58d  m0     lda #$00a3
c590  m0     sta $7ea172
c594  m0     lda $7ea388          ; colour phase
c598  m0     asl a
c599  m0     sta $1c
c59b  m0     lda $00
c59d  m0     lsr a
c59e  m0     clc 
c59f  m0     adc $1c
c5a1  m0     and #$001f
c5a4  m0     eor #$001f
c5a7  m0     asl a
c5a8  m0     asl a
c5a9  m0     clc 
c5aa  m0     adc #$a39a
c5ad  m0     sta $7ea38b
c5b1  m0     clc 
c5b2  m0     adc #$00fc
c5b5  m0     sta $7ea38e
c5b9  m0     lda #$0017           ; main-screen layers: BG1 off from line reference $0100 on
c5bc  m0     ldx $1b79
c5bf  m0     cpx #$0100
c5c2  m0     bmi $c5c5
c5c4  m0     dec a
c5c5  m0     sta $7ea15b
c5c9  m0     lda $00              ; even frames: the lagging copy one pixel on
c5cb  m0     lsr a
c5cc  m0     bcs $c5e0
c5ce  m0     lda $7ea388
c5d2  m0     cmp $1b77
c5d5  m0     beq $c5e0
c5d7  m0     bmi $c5db
c5d9  m0     dec a
c5da  m0     dec a
c5db  m0     inc a
c5dc  m0     sta $7ea388
c5e0  m0     lda $7ea388          ; the lag, one signed byte
c5e4  m0     sec 
c5e5  m0     sbc $1b77
c5e8  m0     and #$00ff
c5eb  m0     cmp #$0080
c5ee  m0     bcc $c5f3
c5f0  m0     ora #$ff00
c5f3  m0     sta $1a
c5f5  m0     lda $1b77            ; the ramp, upwards from $A377, the carry running on
c5f8  m0     xba 
c5f9  m0     ldx #$01fe
c5fc  m0     clc 
c5fd  m0     sta $7ea179,x
c601  m0     adc $1a
c603  m0     dex 
c604  m0     dex 
c605  m0     bpl $c5fd
c607  m0     lda $1b67            ; a patch asked for that is not yet queued
c60a  m0     cmp $1b69
c60d  m0     beq $c630
c60f  m0     asl a
c610  m0     tax 
c611  m0     lda $b3c631,x        ; layer_patch_sources
c615  m0     sta $1a
c617  m0     lda #$00e9
c61a  m0     sta $1c
c61c  m0     lda #$01ce
c61f  m0     sta $1d
c621  m0     lda #$656c
c624  m0     jsl $b78012          ; gfx_queue_vram_dma
c628  m0     bcs $c630
c62a  m0     lda $1b67
c62d  m0     sta $1b69
c630  m0     rts 

; scene_frame_anchor_sway, with its held-frame exit stub.
.routine scene_frame_anchor_sway b3:c639 b3:c66a 14 m0=14
.insn b3:c639 b3:c64b b3:c64e b3:c651 b3:c668
c639  m0     jsl $808015          ; kern_read_joypads: Z clear when held
c63d  m0     bne $c668
c63f  m0     jsl $bb8582          ; grid_view_scan
c643  m0     jsl $bb85c1          ; obj_dispatch_all
c647  m0     jsl $b7b009          ; cam_update
c64b  m0     jsr $c66b            ; scene_track_anchor_point: data bank $B3
c64e  m0     jsr $c716            ; scene_build_anchor_sway_tables
c651  m0     jsl $b7c2a3          ; bg_update_strips_b
c655  m0     jsr $b58a            ; scene_animate_map_cell_step
c658  m0     jsl $b78000          ; spr_build_frame
c65c  m0     jsl $808012          ; kern_clear_unused_sprites
c660  m0     jsl $808021          ; kern_fade_step
c664  m0     jml $808006          ; kern_end_frame
c668  m0     jmp $a694            ; scene_frame_exit

; scene_track_anchor_point: keep the current anchor while it lies in the
; rectangle about the camera (with the cue every 128 frames), else search the
; list; then the anchor relative to the camera.
.routine scene_track_anchor_point b3:c66b b3:c6e9 57 m0=57
.insn b3:c66b
c66b  m0     phk                  ; data bank $B3, kept on return
c66c  m0     plb 
c66d  m0     lda $196d            ; the rectangle about the camera
c670  m0     sec 
c671  m0     sbc #$0078
c674  m0     sta $1a
c676  m0     clc 
c677  m0     adc #$01f0
c67a  m0     sta $1c
c67c  m0     lda $1973
c67f  m0     sec 
c680  m0     sbc #$00b4
c683  m0     sta $1e
c685  m0     clc 
c686  m0     adc #$0194
c689  m0     sta $20
c68b  m0     ldx $18a5            ; is the current anchor inside?
c68e  m0     lda $c6ea,x
c691  m0     cmp $1a
c693  m0     bcc $c6ca
c695  m0     cmp $1c
c697  m0     bcs $c6ca
c699  m0     lda $c700,x
c69c  m0     cmp $1e
c69e  m0     bcc $c6ca
c6a0  m0     cmp $20
c6a2  m0     bcs $c6ca
c6a4  m0     lda $00              ; inside: the cue every 128 frames
c6a6  m0     and #$007f
c6a9  m0     bne $c6b2
c6ab  m0     lda #$0566
c6ae  m0     jsl $b28012          ; snd_queue_effect
c6b2  m0     stx $18a5
c6b5  m0     lda $c6ea,x          ; the anchor relative to the camera
c6b8  m0     sec 
c6b9  m0     sbc $196d
c6bc  m0     sta $189f
c6bf  m0     lda $c700,x
c6c2  m0     sec 
c6c3  m0     sbc $1973
c6c6  m0     sta $18a1
c6c9  m0     rts 
c6ca  m0     ldx #$0000           ; from the first entry
c6cd  m0     lda $1a              ; pass over the entries at or left of left
c6cf  m0     cmp $c6ea,x
c6d2  m0     bcs $c6e6
c6d4  m0     lda $1c              ; beyond right: stop on it
c6d6  m0     cmp $c6ea,x
c6d9  m0     bcc $c6b2
c6db  m0     lda $c700,x
c6de  m0     cmp $1e
c6e0  m0     bcc $c6e6
c6e2  m0     cmp $20
c6e4  m0     bcc $c6b2
c6e6  m0     inx 
c6e7  m0     inx 
c6e8  m0     bra $c6cd

; scene_build_anchor_sway_tables, up to $C801 (it goes on in the next page):
; the sway, its interval, the ramp, the bob, the table half, the anchor line
; and the first window entries of the y = 1 case.
; choice: the ramp has a loop per half, the parity tested with A saved on the
; stack; the table half is loaded into A and transferred to X.
.insn b3:c716 b3:c7fe
c716  m0     lda $00              ; s1: the sine entry of 4 * frame_tick
c718  m0     asl a
c719  m0     asl a
c71a  m0     and #$01fe
c71d  m0     tax 
c71e  m0     lda $b9f278,x        ; motion_sine_table
c722  m0     bpl $c731
c724  m0     eor #$ffff           ; choice: t := s1 / 8 towards zero, negated by EOR / INC
c727  m0     inc a
c728  m0     lsr a
c729  m0     lsr a
c72a  m0     lsr a
c72b  m0     eor #$ffff
c72e  m0     inc a
c72f  m0     bra $c734
c731  m0     lsr a
c732  m0     lsr a
c733  m0     lsr a
c734  m0     sta $1a
c736  m0     cmp #$8000           ; choice: the interval's t / 2 kept in DP $1C
c739  m0     ror a
c73a  m0     sta $1c
c73c  m0     ldy $18a5
c73f  m0     lda $c6ea,y          ; anchor_x_table
c742  m0     sec 
c743  m0     sbc $1c
c745  m0     sec 
c746  m0     sbc #$0058
c749  m0     sta $18a7
c74c  m0     clc 
c74d  m0     adc #$00b0
c750  m0     sta $18a9
c753  m0     lda #$0080           ; the ramp base: ($80 - anchor column), bytes exchanged
c756  m0     sec 
c757  m0     sbc $189f
c75a  m0     xba 
c75b  m0     sta $1c
c75d  m0     lda $b9f278,x        ; + 4 * s1
c761  m0     asl a
c762  m0     asl a
c763  m0     clc 
c764  m0     adc $1c
c766  m0     ldx #$0000           ; the ramp of the frame's half: 186 words, each t more
c769  m0     pha 
c76a  m0     lda $00
c76c  m0     lsr a
c76d  m0     pla 
c76e  m0     bcs $c780
c770  m0     sta $7ea1c9,x
c774  m0     clc 
c775  m0     adc $1a
c777  m0     inx 
c778  m0     inx 
c779  m0     cpx #$0174
c77c  m0     bne $c770
c77e  m0     bra $c78e
c780  m0     sta $7ea349,x
c784  m0     clc 
c785  m0     adc $1a
c787  m0     inx 
c788  m0     inx 
c789  m0     cpx #$0174
c78c  m0     bne $c780
c78e  m0     lda $00              ; s2: the entry of 4 * frame_tick + frame_tick / 4
c790  m0     lsr a
c791  m0     lsr a
c792  m0     sta $1a
c794  m0     lda $00
c796  m0     asl a
c797  m0     asl a
c798  m0     clc 
c799  m0     adc $1a
c79b  m0     and #$01fe
c79e  m0     tax 
c79f  m0     lda $b9f278,x
c7a3  m0     clc 
c7a4  m0     adc #$0100
c7a7  m0     lsr a
c7a8  m0     lsr a
c7a9  m0     lsr a
c7aa  m0     lsr a
c7ab  m0     lsr a
c7ac  m0     sta $1a
c7ae  m0     eor #$ffff           ; the band's bob
c7b1  m0     inc a
c7b2  m0     sta $18a3
c7b5  m0     lda $00              ; X: the frame's table set
c7b7  m0     lsr a
c7b8  m0     lda #$0000
c7bb  m0     bcc $c7c0
c7bd  m0     lda #$0400
c7c0  m0     tax 
c7c1  m0     lda $18a1            ; y: the anchor's line, limited
c7c4  m0     cmp #$00e0
c7c7  m0     bmi $c7cc
c7c9  m0     lda #$00e0
c7cc  m0     cmp #$ff4c
c7cf  m0     bpl $c7d4
c7d1  m0     lda #$ff4c
c7d4  m0     cmp #$0001
c7d7  m0     bne $c845
c7d9  m0     lda #$0001           ; y = 1: one empty line first
c7dc  m0     sta $7ea19a,x
c7e0  m0     lda #$a1ac
c7e3  m0     sta $7ea19b,x
c7e7  m0     lda #$00b6           ; n': half the lines of the band
c7ea  m0     clc 
c7eb  m0     adc $18a3
c7ee  m0     lsr a
c7ef  m0     sta $7ea19d,x
c7f3  m0     sta $7ea1a0,x
c7f7  m0     lda #$a1aa
c7fa  m0     sta $7ea19e,x
c7fe  m0     sta $7ea1a1,x

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:c414 jmp b3:c431 b3:c448 jmp b3:c4b1 jmp b3:c4dd jmp b3:c655 jsr b3:c668 jmp
