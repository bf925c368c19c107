; Bank $B3, page $C800: the rest of the anchor sway tables, the lead's level
; crossing, two frame handlers, the animated tiles and the start of the
; palette flash step.
.page b3:c800
.total 367                  ; counted from the runs
.modes m0=344 m1=23
.data b3:cbe5 b3:cbf0 tile_anim_source_table

; scene_build_anchor_sway_tables, from $C802: the rest of the y = 1 case, the
; cases y <= 0 and y >= 2, the odd-frame ramp addresses, the gradient line and
; the two colour tables, X running on to their end marks.
; conflict: every count is to be stored as a word, but BG3 entry 1 of the
; y = 1 case is given as its count byte and the byte after it, and the room
; before $C845 holds them as two byte stores.
; choice: the y = 1 case ends through the y <= 0 case's branch; in the y <= 0
; case REP #$21 clears the carry for n; the colour tables' entries share their
; count stores where the two tables take the same count.
.routine scene_build_anchor_sway_tables_tail b3:c802 b3:cadb 268 m0=259 m1=9
.inmode m1 b3:c819 b3:c825
.inmode m1 b3:c862 b3:c86c
.insn b3:c802 b3:c845 b3:c89f b3:c900 b3:ca14 b3:ca84 b3:cad0 b3:cadb
c802  m0     lda #$0001           ; [1, $A1AC]
c805  m0     sta $7ea1a3,x
c809  m0     lda #$a1ac
c80c  m0     sta $7ea1a4,x
c810  m0     lda #$0000           ; the window list's end
c813  m0     sta $7ea1a6,x
c817  m0     sep #$20             ; BG3 entry 1: count 1, its address low byte 0
c819  m1     lda #$01
c81b  m1     sta $7ea1ba,x
c81f  m1     lda #$00
c821  m1     sta $7ea1bb,x
c825  m1     rep #$20
c827  m0     lda #$00ff           ; BG3 entries 2 and 3 from the ramp
c82a  m0     sta $7ea1bd,x
c82e  m0     lda #$a1ca
c831  m0     sta $7ea1be,x
c835  m0     lda #$00ff
c838  m0     sta $7ea1c0,x
c83c  m0     lda #$a284
c83f  m0     sta $7ea1c1,x
c843  m0     bra $c89d
c845  m0     cmp #$0002           ; y of 2 or more
c848  m0     bpl $c89f
c84a  m0     sta $1a              ; y of 0 or less: the BG3 entries start inside the ramp
c84c  m0     asl a
c84d  m0     eor #$ffff
c850  m0     sec 
c851  m0     adc #$a1ca
c854  m0     sta $7ea1bb,x
c858  m0     clc 
c859  m0     adc #$00ba
c85c  m0     sta $7ea1be,x
c860  m0     sep #$20
c862  m1     lda #$ff
c864  m1     sta $7ea1ba,x
c868  m1     sta $7ea1bd,x
c86c  m1     rep #$21
c86e  m0     lda $1a              ; n: the band's lines from the screen top, halved
c870  m0     adc #$00b8
c873  m0     adc $18a3
c876  m0     lsr a
c877  m0     sta $7ea19a,x
c87b  m0     sta $7ea19d,x
c87f  m0     lda #$a1aa
c882  m0     sta $7ea19b,x
c886  m0     sta $7ea19e,x
c88a  m0     lda #$0001
c88d  m0     sta $7ea1a0,x
c891  m0     lda #$a1ac
c894  m0     sta $7ea1a1,x
c898  m0     tdc                  ; choice: the window list's end word, after its last entry, from D (0)
c899  m0     sta $7ea1a3,x
c89d  m0     bra $c900
c89f  m0     lsr a                ; y of 2 or more: h empty lines, then h + c
c8a0  m0     sta $7ea19a,x
c8a4  m0     sta $7ea1ba,x
c8a8  m0     adc #$0000
c8ab  m0     sta $7ea19d,x
c8af  m0     sta $7ea1bd,x
c8b3  m0     lda #$a1ac
c8b6  m0     sta $7ea19b,x
c8ba  m0     sta $7ea19e,x
c8be  m0     lda #$00b6           ; n'
c8c1  m0     clc 
c8c2  m0     adc $18a3
c8c5  m0     lsr a
c8c6  m0     sta $7ea1a0,x
c8ca  m0     sta $7ea1a3,x
c8ce  m0     lda #$a1aa
c8d1  m0     sta $7ea1a1,x
c8d5  m0     sta $7ea1a4,x
c8d9  m0     lda #$0001
c8dc  m0     sta $7ea1a6,x
c8e0  m0     lda #$a1ac
c8e3  m0     sta $7ea1a7,x
c8e7  m0     lda #$00ff           ; BG3 entries 3 and 4 from the ramp
c8ea  m0     sta $7ea1c0,x
c8ee  m0     sta $7ea1c3,x
c8f2  m0     lda #$a1ca
c8f5  m0     sta $7ea1c1,x
c8f9  m0     lda #$a2c8
c8fc  m0     sta $7ea1c4,x
c900  m0     lda $00              ; odd frames: the BG3 addresses into the odd ramp
c902  m0     lsr a
c903  m0     bcc $c935
c905  m0     lda $7ea1bb,x
c909  m0     clc 
c90a  m0     adc #$0180
c90d  m0     sta $7ea1bb,x
c911  m0     lda $7ea1be,x
c915  m0     clc 
c916  m0     adc #$0180
c919  m0     sta $7ea1be,x
c91d  m0     lda $7ea1c1,x
c921  m0     clc 
c922  m0     adc #$0180
c925  m0     sta $7ea1c1,x
c929  m0     lda $7ea1c4,x
c92d  m0     clc 
c92e  m0     adc #$0180
c931  m0     sta $7ea1c4,x
c935  m0     lda $00              ; y2: the gradient's line
c937  m0     and #$0001
c93a  m0     sta $1a
c93c  m0     asl a
c93d  m0     adc $1a
c93f  m0     clc 
c940  m0     adc $18a1
c943  m0     clc 
c944  m0     adc $18a3
c947  m0     cmp #$00e0
c94a  m0     bmi $c94f
c94c  m0     lda #$00e0
c94f  m0     cmp #$ff4c
c952  m0     bpl $c957
c954  m0     lda #$ff4c
c957  m0     cmp #$0000           ; above, on or below the screen top
c95a  m0     bmi $c95f
c95c  m0     jmp $ca14
c95f  m0     sta $1a              ; y2 above the screen top: the gradient's first -y2 lines skipped
c961  m0     lda #$0000           ; b := $F23F + 4 * -y2
c964  m0     sec 
c965  m0     sbc $1a
c967  m0     asl a
c968  m0     asl a
c969  m0     clc 
c96a  m0     adc #$f23f
c96d  m0     sta $1c              ; choice: b kept in DP $1C, as r is below
c96f  m0     lda $1a              ; a := y2 + $BA
c971  m0     clc 
c972  m0     adc #$00ba
c975  m0     bit #$0080
c978  m0     beq $c9de
c97a  m0     inc a                ; three entries: [$FF, b], [a + 1, b + $1FC], [$86, b]
c97b  m0     sta $7ea15d,x
c97f  m0     lda #$00ff
c982  m0     sta $7ea15a,x
c986  m0     sta $7ea17a,x
c98a  m0     lda $1c
c98c  m0     sta $7ea15b,x
c990  m0     clc 
c991  m0     adc #$01fc
c994  m0     sta $7ea15e,x
c998  m0     lda #$0086
c99b  m0     sta $7ea160,x
c99f  m0     lda $1c
c9a1  m0     sta $7ea161,x
c9a5  m0     lda $1a              ; the same three for the second table, $2E8 on
c9a7  m0     clc 
c9a8  m0     adc #$00bb
c9ab  m0     sta $7ea17d,x
c9af  m0     lda $1c
c9b1  m0     clc 
c9b2  m0     adc #$02e8
c9b5  m0     sta $7ea17b,x
c9b9  m0     clc 
c9ba  m0     adc #$01fc
c9bd  m0     sta $7ea17e,x
c9c1  m0     lda #$0086
c9c4  m0     sta $7ea180,x
c9c8  m0     lda $1c
c9ca  m0     clc 
c9cb  m0     adc #$02e8
c9ce  m0     sta $7ea181,x
c9d2  m0     inx 
c9d3  m0     inx 
c9d4  m0     inx 
c9d5  m0     inx 
c9d6  m0     inx 
c9d7  m0     inx 
c9d8  m0     inx 
c9d9  m0     inx 
c9da  m0     inx 
c9db  m0     jmp $cad0
c9de  m0     clc                  ; two entries: [a + $80, b], [$86, b]
c9df  m0     adc #$0080
c9e2  m0     sta $7ea15a,x
c9e6  m0     sta $7ea17a,x
c9ea  m0     lda #$0086
c9ed  m0     sta $7ea15d,x
c9f1  m0     sta $7ea17d,x
c9f5  m0     lda $1c
c9f7  m0     sta $7ea15b,x
c9fb  m0     sta $7ea15e,x
c9ff  m0     clc 
ca00  m0     adc #$02e8
ca03  m0     sta $7ea17b,x
ca07  m0     sta $7ea17e,x
ca0b  m0     txa 
ca0c  m0     clc 
ca0d  m0     adc #$0006
ca10  m0     tax 
ca11  m0     jmp $cad0
ca14  m0     beq $ca84            ; y2 = 0: the gradient alone
ca16  m0     cmp #$0007           ; y2 below the screen top: the lines above the gradient
ca19  m0     bcc $ca68
ca1b  m0     sta $1a
ca1d  m0     lda #$0086           ; [$86] first
ca20  m0     sta $7ea15a,x
ca24  m0     sta $7ea17a,x
ca28  m0     lda #$f23f
ca2b  m0     sta $7ea15b,x
ca2f  m0     lda #$f527
ca32  m0     sta $7ea17b,x
ca36  m0     inx 
ca37  m0     inx 
ca38  m0     inx 
ca39  m0     lda $1a              ; r := y2 - 6
ca3b  m0     sec 
ca3c  m0     sbc #$0006
ca3f  m0     sta $1c
ca41  m0     bit #$0080
ca44  m0     beq $ca68
ca46  m0     lda #$007f           ; [$7F] when r needs two entries
ca49  m0     sta $7ea15a,x
ca4d  m0     sta $7ea17a,x
ca51  m0     lda #$f23f
ca54  m0     sta $7ea15b,x
ca58  m0     lda #$f527
ca5b  m0     sta $7ea17b,x
ca5f  m0     inx 
ca60  m0     inx 
ca61  m0     inx 
ca62  m0     lda $1a              ; r := y2 - $85
ca64  m0     sec 
ca65  m0     sbc #$0085
ca68  m0     sta $7ea15a,x        ; [r] or [y2]
ca6c  m0     sta $7ea17a,x
ca70  m0     lda #$f23f
ca73  m0     sta $7ea15b,x
ca77  m0     lda #$f527
ca7a  m0     sta $7ea17b,x
ca7e  m0     txa 
ca7f  m0     clc 
ca80  m0     adc #$0003
ca83  m0     tax 
ca84  m0     lda #$00dd           ; the gradient: [$DD], [$DD], [$86]
ca87  m0     sta $7ea15a,x
ca8b  m0     sta $7ea17a,x
ca8f  m0     sta $7ea15d,x
ca93  m0     sta $7ea17d,x
ca97  m0     lda #$0086
ca9a  m0     sta $7ea160,x
ca9e  m0     sta $7ea180,x
caa2  m0     lda #$f23f           ; first table: $F23F, $F3B3, $F23F
caa5  m0     sta $7ea15b,x
caa9  m0     sta $7ea161,x
caad  m0     clc 
caae  m0     adc #$0174
cab1  m0     sta $7ea15e,x
cab5  m0     lda #$f527           ; second table: $F527, $F69B, $F527
cab8  m0     sta $7ea17b,x
cabc  m0     sta $7ea181,x
cac0  m0     lda #$f69b
cac3  m0     sta $7ea17e,x
cac7  m0     inx 
cac8  m0     inx 
cac9  m0     inx 
caca  m0     inx 
cacb  m0     inx 
cacc  m0     inx 
cacd  m0     inx 
cace  m0     inx 
cacf  m0     inx 
cad0  m0     lda #$0000           ; both tables end
cad3  m0     sta $7ea15a,x
cad7  m0     sta $7ea17a,x
cadb  m0     rts 

; scene_track_lead_level_crossing: the frame count and bit $0010 of
; state_flags against area_level_y; on a change, the object and the sound.
; It returns by the RTS at $CB14, after the crossing, or by the one at $CB20,
; after the above-the-line path placed behind it.
; choice: the count is held at $FFFF by INC and a DEC after a wrap; the flag is
; changed by TSB / TRB, whose Z tells whether it was set before.
.routine scene_track_lead_level_crossing b3:cadc b3:cb20 26 m0=26
.insn b3:cadc b3:cb14 rts b3:cb20 rts
cadc  m0     ldx $04f9            ; scene_track_lead_level_crossing: the lead's pos_y
; choice: pos_y (+$16) is read absolute, the one byte more that puts the
; crossing's RTS on $CB14; a long load of $0777 or of player_lead_ptr before
; the spawn would take that byte as well, and none of the three is named.
cadf  m0     lda $0016,x          ; pos_y (+$16), read absolute
cae2  m0     bmi $cb14            ; choice: the early returns take the first RTS
cae4  m0     cmp $050f            ; area_level_y, unsigned
cae7  m0     bcc $cb15
cae9  m0     inc $0517            ; at or below: the frame count, held at $FFFF
caec  m0     bne $caf1
caee  m0     dec $0517
caf1  m0     lda #$0010
caf4  m0     tsb $05af            ; state_flags: no crossing when already set
caf7  m0     bne $cb14
caf9  m0     lda $0777            ; the crossing: the area may forbid the object
cafc  m0     and #$2000
caff  m0     bne $cb0d
cb01  m0     lda $04f9
cb04  m0     sta $70              ; current_object_ptr: the lead spawns it
cb06  m0     ldy #$0028
cb09  m0     jsl $bb8585          ; obj_spawn
cb0d  m0     lda #$0766
cb10  m0     jsl $b28018          ; snd_send_effect
cb14  m0     rts
cb15  m0     stz $0517            ; above the line
cb18  m0     lda #$0010
cb1b  m0     trb $05af            ; the crossing only when it was set
cb1e  m0     bne $caf9
cb20  m0     rts

; scene_frame_fixed_view, with its held-frame exit stub.
.routine scene_frame_fixed_view b3:cb21 b3:cb45 10 m0=10
.insn b3:cb21 b3:cb43
cb21  m0     jsl $808015          ; kern_read_joypads: Z clear when held
cb25  m0     bne $cb43
cb27  m0     jsl $bb8582          ; grid_view_scan
cb2b  m0     jsl $bb85c1          ; obj_dispatch_all
cb2f  m0     jsl $b7800c          ; spr_begin_frame
cb33  m0     jsl $b7801e          ; spr_draw_lists
cb37  m0     jsl $808012          ; kern_clear_unused_sprites
cb3b  m0     jsl $808021          ; kern_fade_step
cb3f  m0     jml $808006          ; kern_end_frame
cb43  m0     jmp $a694            ; scene_frame_exit

; scene_frame_effects, with its held-frame exit stub.
.routine scene_frame_effects b3:cb46 b3:cb75 14 m0=14
.insn b3:cb46 b3:cb60 b3:cb63 b3:cb73
cb46  m0     jsl $808015          ; kern_read_joypads
cb4a  m0     bne $cb73
cb4c  m0     jsl $b7b009          ; cam_update
cb50  m0     jsl $bb85c1          ; obj_dispatch_all
cb54  m0     jsl $b7800c          ; spr_begin_frame
cb58  m0     jsl $b7801e          ; spr_draw_lists
cb5c  m0     jsl $808012          ; kern_clear_unused_sprites
cb60  m0     jsr $cbf1            ; scene_flash_upload_step
cb63  m0     lda $15e6            ; the scene's mode word: tiles only while 0
cb66  m0     bne $cb6b
cb68  m0     jsr $cb76            ; scene_animate_tiles_step
cb6b  m0     jsl $808021          ; kern_fade_step
cb6f  m0     jml $808006          ; kern_end_frame
cb73  m0     jmp $a694            ; scene_frame_exit

; scene_animate_tiles_step: the speed toward its target, the 8-bit
; accumulator, and on an overflow or a pending upload the next phase and its
; tile block.
; choice: the pending word is cleared from TDC (D = 0).
.routine scene_animate_tiles_step b3:cb76 b3:cbe4 44 m0=30 m1=14
.inmode m1 b3:cb8c b3:cb99
.inmode m1 b3:cba5 b3:cbba
.insn b3:cb76
cb76  m0     lda $7ea162          ; tile_anim_speed one step toward the target
cb7a  m0     cmp $7ea166
cb7e  m0     beq $cb8a
cb80  m0     bcs $cb85
cb82  m0     inc a
cb83  m0     bra $cb86
cb85  m0     dec a
cb86  m0     sta $7ea162
cb8a  m0     sep #$20             ; the accumulator, 8-bit
cb8c  m1     lda $7ea160
cb90  m1     clc 
cb91  m1     adc $7ea162
cb95  m1     sta $7ea160
cb99  m1     rep #$20
cb9b  m0     bcs $cba3            ; overflow, or an upload still pending
cb9d  m0     lda $7ea164
cba1  m0     beq $cbe4
cba3  m0     sep #$20             ; the next phase of six
cba5  m1     lda $7ea161
cba9  m1     inc a
cbaa  m1     cmp #$06
cbac  m1     bne $cbb0
cbae  m1     lda #$00
cbb0  m1     sta $7ea161
cbb4  m1     lda #$01             ; pending, in the low byte only
cbb6  m1     sta $7ea164
cbba  m1     rep #$20
cbbc  m0     lda $7ea161          ; the phase's tile block
cbc0  m0     and #$00ff
cbc3  m0     asl a
cbc4  m0     tax 
cbc5  m0     lda $b3cbe5,x        ; tile_anim_source_table
cbc9  m0     sta $1a
cbcb  m0     lda #$00e9
cbce  m0     sta $1c
cbd0  m0     lda #$0100
cbd3  m0     sta $1d
cbd5  m0     lda #$6050
cbd8  m0     clc 
cbd9  m0     jsl $b78012          ; gfx_queue_vram_dma
cbdd  m0     bcs $cbe4
cbdf  m0     tdc                  ; queued: nothing pending
cbe0  m0     sta $7ea164
cbe4  m0     rts 

; scene_flash_upload_step, up to its first call: the palette block is sent
; every frame. It goes on in the next page.
.insn b3:cbf1 b3:cbfd
cbf1  m0     lda #$a25a           ; scene_flash_upload_step: scene_flash_palette to CGRAM colour 1
cbf4  m0     sta $04f1
cbf7  m0     lda #$017e
cbfa  m0     sta $04f3
cbfd  m0     jsr $cf20            ; scene_queue_cgram_upload

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:cb43 jmp b3:cb73 jmp
