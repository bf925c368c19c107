; Bank $B4: the end of the block animation, the vertical-blank uploads and
; tick-driven table bytes, the map blocks with the block map set-up, the
; unpack presets and the timed block events step.
.page b4:c800
.total 376
.modes m0=294 m1=82

; mode_vblank_tile_block_anim, its last four instructions (entered at $C7D2).
.routine mode_vblank_tile_block_anim_tail b4:c800 b4:c807 4 m0=1 m1=3
.inmode m1 b4:c800 b4:c805
.insn b4:c807
c800  m1     lda #imm
c802  m1     sta $420b             ; MDMAEN
c805  m1     rep #$20
c807  m0     rts

; mode_vblank_tick_bg2vofs
.routine mode_vblank_tick_bg2vofs b4:c808 b4:c819 8 m0=4 m1=4
.inmode m1 b4:c810 b4:c817
c808  m0     jsr $c8e5             ; mode_set_a15a_tick4
c80b  m0     lda #imm
c80e  m0     sep #$20
c810  m1     sta $2110             ; BG2VOFS, low byte then high byte
c813  m1     xba
c814  m1     sta $2110
c817  m1     rep #$20
c819  m0     rts

; mode_vblank_palette_tile_anim
.routine mode_vblank_palette_tile_anim b4:c81a b4:c86a 31 m0=26 m1=5
c81a  m0     jsr $c90d             ; mode_set_band_bytes_tick4
c81d  m0     lda $7ea75c           ; palette level
c821  m0     and #imm
c824  m0     asl a
c825  m0     tax
c826  m0     lda $b4c86b,x         ; choice: the level palette table read long
c82a  m0     ldy #imm
c82d  m0     ldx #imm
c830  m0     jsl $bb856d           ; gfx_load_palette
c834  m0     lda $00
c836  m0     bit #$0003
c839  m0     bne $c86a
c83b  m0     lsr a
c83c  m0     and #imm
c83f  m0     tax
c840  m0     lda $b4c873,x         ; choice: the animation sources read long
c844  m0     sta $4302
c847  m0     sta $4308
c84a  m0     lda #imm
c84d  m0     sta $4305
c850  m0     lda #imm
c853  m0     sta $2116
c856  m0     lda #imm
c859  m0     sta $4300
c85c  m0     sep #$20
c85e  m1     lda #imm
c860  m1     sta $4304
c863  m1     lda #imm
c865  m1     sta $420b
c868  m1     rep #$20
c86a  m0     rts
.data b4:c86b b4:c872 mode_level_palette_table
.data b4:c873 b4:c882 mode_tile_anim_sources

; mode_vblank_cgram_request
.routine mode_vblank_cgram_request b4:c883 b4:c8dc 36 m0=17 m1=19
.insn b4:c88b b4:c890
c883  m0     lda $05fd
c886  m0     and #imm
c889  m0     bne $c890
c88b  m0     jsr $c8e5             ; mode_set_a15a_tick4
c88e  m0     bra $c893
c890  m0     jsr $c8dd             ; mode_set_a15a_tick8
c893  m0     lda #imm
c896  m0     trb $05fd             ; the upload request
c899  m0     beq $c8dc
c89b  m0     lda #imm
c89e  m0     sta $4300
c8a1  m0     lda $15e8
c8a4  m0     sta $4305
c8a7  m0     lda #imm
c8aa  m0     sta $4302
c8ad  m0     sep #$20
c8af  m1     lda #imm
c8b1  m1     sta $4304
c8b4  m1     lda #imm
c8b6  m1     sta $2121             ; CGADD
c8b9  m1     lda #imm
c8bb  m1     sta $420b
c8be  m1     lda $15e4
c8c1  m1     ora #imm
c8c3  m1     sta $2132             ; COLDATA: the level
c8c6  m1     lda $15e4
c8c9  m1     lsr a
c8ca  m1     ora #imm
c8cc  m1     sta $2132             ; halved
c8cf  m1     lda #imm
c8d1  m1     sec
c8d2  m1     sbc $15e4
c8d5  m1     ora #imm
c8d7  m1     sta $2132             ; inverted
c8da  m1     rep #$20
c8dc  m0     rts

; mode_set_a15a_tick8: two shifts here, the third in the shared body.
.routine mode_set_a15a_tick8 b4:c8dd b4:c8e4 5 m0=1 m1=4
.inmode m1 b4:c8df b4:c8e3
c8dd  m0     sep #$20
c8df  m1     lda $00
c8e1  m1     lsr a
c8e2  m1     lsr a
c8e3  m1     bra $c8ea

; mode_set_a15a_tick4
.routine mode_set_a15a_tick4 b4:c8e5 b4:c8f8 11 m0=2 m1=9
.inmode m1 b4:c8e7 b4:c8f6
.insn b4:c8ea
c8e5  m0     sep #$20
c8e7  m1     lda $00
c8e9  m1     lsr a
c8ea  m1     lsr a
c8eb  m1     and #imm
c8ed  m1     sta $1a               ; the phase
c8ef  m1     clc
c8f0  m1     adc #imm
c8f2  m1     sta $7ea15a
c8f6  m1     rep #$20
c8f8  m0     rts

; mode_set_a15d_tick4
.routine mode_set_a15d_tick4 b4:c8f9 b4:c90c 11 m0=2 m1=9
.inmode m1 b4:c8fb b4:c90a
c8f9  m0     sep #$20
c8fb  m1     lda $00
c8fd  m1     lsr a
c8fe  m1     lsr a
c8ff  m1     and #imm
c901  m1     sta $1a
c903  m1     clc
c904  m1     adc #imm
c906  m1     sta $7ea15d
c90a  m1     rep #$20
c90c  m0     rts

; mode_set_band_bytes_tick4
.routine mode_set_band_bytes_tick4 b4:c90d b4:c93a 22 m0=2 m1=20
.inmode m1 b4:c90f b4:c938
c90d  m0     sep #$20
c90f  m1     lda $00
c911  m1     lsr a
c912  m1     lsr a
c913  m1     and #imm
c915  m1     sta $1a
c917  m1     clc
c918  m1     adc #imm
c91a  m1     sta $7ea15a
c91e  m1     lda #imm
c920  m1     sta $7ea15d
c924  m1     lda $1a
c926  m1     eor #imm
c928  m1     clc
c929  m1     adc #imm
c92b  m1     sta $7ea19c
c92f  m1     lda $1a
c931  m1     clc
c932  m1     adc #imm
c934  m1     sta $7ea1a2
c938  m1     rep #$20
c93a  m0     rts

; mode_setup_block_map
.routine mode_setup_block_map b4:c93b b4:c9dc 58 m0=58
.insn b4:c989 b4:c99a b4:c9bb
c93b  m0     ldx #imm
c93e  m0     ldy #imm
c941  m0     lda #imm
c944  m0     jsl $bb857c           ; gfx_unpack_to_7f
c948  m0     lda #imm
c94b  m0     sta $2116
c94e  m0     ldx #imm
c951  m0     lda $7f0000,x
c955  m0     clc
c956  m0     adc #imm
c959  m0     sta $2118
c95c  m0     inx
c95d  m0     inx
c95e  m0     cpx #imm
c961  m0     bne $c951
c963  m0     ldx #imm
c966  m0     ldy #imm
c969  m0     lda #imm
c96c  m0     jsl $bb85e5           ; gfx_unpack_to_7e
c970  m0     ldx #imm
c973  m0     ldy #imm
c976  m0     lda #imm
c979  m0     jsl $bb85e5
c97d  m0     ldx #imm              ; top block number
c980  m0     lda $0642,x
c983  m0     bit #$0001
c986  m0     beq $c98c
c988  m0     txa
c989  m0     jsr $c9dd             ; mode_copy_map_block
c98c  m0     dex
c98d  m0     bpl $c980
c98f  m0     lda $0696
c992  m0     bit #$0001
c995  m0     beq $c9a0
c997  m0     lda #imm
c99a  m0     jsr $c9dd
c99d  m0     jsr $cc34             ; mode_unpack_gfx_to_7e
c9a0  m0     lda $0694
c9a3  m0     bit #$0002
c9a6  m0     beq $c9cf
c9a8  m0     lda #imm
c9ab  m0     tsb $05fd
c9ae  m0     bne $c9b8
c9b0  m0     lda #imm
c9b3  m0     sta $1d39             ; block_event_countdown
c9b6  m0     bra $c9be
c9b8  m0     lda #imm
c9bb  m0     jsr $c9dd
c9be  m0     lda #imm
c9c1  m0     sta $7e86d7
c9c5  m0     sta $7e86d9
c9c9  m0     sta $7e86da
c9cd  m0     inc $c0               ; area_index
c9cf  m0     ldx #imm
c9d2  m0     ldy #imm
c9d5  m0     lda #imm
c9d8  m0     jsl $bb85e5
c9dc  m0     rts

; mode_copy_map_block: A = block number; X kept.
.routine mode_copy_map_block b4:c9dd b4:ca2e 43 m0=43
c9dd  m0     phx
c9de  m0     sta $1a
c9e0  m0     asl a
c9e1  m0     asl a
c9e2  m0     clc
c9e3  m0     adc $1a
c9e5  m0     adc $1a
c9e7  m0     tax
c9e8  m0     lda $ca2f,x           ; map_block_table: source offset
c9eb  m0     sta $1a
c9ed  m0     lda $ca31,x           ; destination offset
c9f0  m0     sta $1c
c9f2  m0     lda $ca33,x
c9f5  m0     and #imm              ; width
c9f8  m0     sta $1e
c9fa  m0     sta $20
c9fc  m0     lda $ca34,x
c9ff  m0     and #imm              ; height
ca02  m0     sta $22
ca04  m0     pea $b47e             ; $B4, then $7E
ca07  m0     plb
ca08  m0     ldx $1c
ca0a  m0     ldy $1a
ca0c  m0     lda $8180,y
ca0f  m0     sta $6180,x
ca12  m0     iny
ca13  m0     iny
ca14  m0     inx
ca15  m0     inx
ca16  m0     dec $1e
ca18  m0     bne $ca0c
ca1a  m0     lda $1c
ca1c  m0     clc
ca1d  m0     adc #imm              ; map row stride
ca20  m0     sta $1c
ca22  m0     ldx $1c
ca24  m0     lda $20
ca26  m0     sta $1e
ca28  m0     dec $22
ca2a  m0     bne $ca0c
ca2c  m0     plb
ca2d  m0     plx
ca2e  m0     rts
.data b4:ca2f b4:ca7c map_block_table

; mode_upload_map_rows: two layers; the second call runs on into the row upload.
.routine mode_upload_map_rows b4:ca7d b4:ca8b 5 m0=5
.insn b4:ca83 b4:ca89
ca7d  m0     ldx #imm
ca80  m0     lda #imm
ca83  m0     jsr $ca8c
ca86  m0     ldx #imm
ca89  m0     lda #imm

; mode_upload_map_row: A = VRAM base, X = source base.
.routine mode_upload_map_row b4:ca8c b4:caf5 46 m0=37 m1=9
ca8c  m0     stx $22
ca8e  m0     sta $20
ca90  m0     ldy #imm              ; choice: the row offset chosen in Y
ca93  m0     bit $048e
ca96  m0     bpl $ca9b
ca98  m0     ldy #imm
ca9b  m0     tya
ca9c  m0     clc
ca9d  m0     adc $1973
caa0  m0     asl a
caa1  m0     asl a
caa2  m0     sta $1a
caa4  m0     and #imm
caa7  m0     clc
caa8  m0     adc $20
caaa  m0     sta $2116             ; VMADD
caad  m0     clc
caae  m0     adc #imm
cab1  m0     tax                   ; the second VRAM address
cab2  m0     lda $1a
cab4  m0     asl a
cab5  m0     and #imm
cab8  m0     clc
cab9  m0     adc $22
cabb  m0     sta $4302
cabe  m0     sta $4308
cac1  m0     adc #imm              ; with the carry of the add before
cac4  m0     sta $4372
cac7  m0     sta $4378
caca  m0     lda #imm
cacd  m0     sta $4305
cad0  m0     sta $4375
cad3  m0     lda #imm
cad6  m0     sta $4300
cad9  m0     sta $4370
cadc  m0     sep #$20
cade  m1     lda #imm
cae0  m1     sta $4304
cae3  m1     sta $4374
cae6  m1     lda #imm
cae8  m1     sta $420b             ; channel 0
caeb  m1     stx $2116
caee  m1     lda #imm
caf0  m1     sta $420b             ; channel 7
caf3  m1     rep #$20
caf5  m0     rts

; Unpack presets: one job each with fixed arguments.
.routine mode_unpack_preset_a b4:caf6 b4:cb03 5 m0=5
caf6  m0     ldx #imm
caf9  m0     ldy #imm
cafc  m0     lda #imm
caff  m0     jsl $bb85e5
cb03  m0     rts
.routine mode_unpack_preset_b b4:cb04 b4:cb11 5 m0=5
cb04  m0     ldx #imm
cb07  m0     ldy #imm
cb0a  m0     lda #imm
cb0d  m0     jsl $bb85e5
cb11  m0     rts
.routine mode_unpack_preset_c b4:cb12 b4:cb1f 5 m0=5
cb12  m0     ldx #imm
cb15  m0     ldy #imm
cb18  m0     lda #imm
cb1b  m0     jsl $bb85e5
cb1f  m0     rts
.routine mode_unpack_preset_d b4:cb20 b4:cb2d 5 m0=5
cb20  m0     ldx #imm
cb23  m0     ldy #imm
cb26  m0     lda #imm
cb29  m0     jsl $bb85e5
cb2d  m0     rts

; mode_step_block_events: the frame step; it runs on into the next page.
.routine mode_step_block_events b4:cb2e b4:cc00 76 m0=76
.insn b4:cbba b4:cbc1 b4:cbc6 b4:cbce b4:cbf4 b4:cbde b4:cbfd
cb2e  m0     lda $05fb
cb31  m0     and #imm
cb34  m0     bne $cb49
cb36  m0     ldx $04f9
cb39  m0     lda $5a,x             ; motion type and phase as one word
cb3b  m0     bne $cb49
cb3d  m0     lda #imm              ; choice: the trigger bits and the second mask as one immediate
cb40  m0     tsb $05fb
cb43  m0     ldy #imm
cb46  m0     jsr $cc42             ; mode_arm_countdown
cb49  m0     jsl $b7b009           ; cam_update
cb4d  m0     lda #imm
cb50  m0     trb $05fd
cb53  m0     beq $cb5e
cb55  m0     lda #imm
cb58  m0     sta $1c95             ; block_sequence_step
cb5b  m0     jsr $cc34
cb5e  m0     lda $1c95
cb61  m0     beq $cbb7
cb63  m0     lda $00
cb65  m0     and #$000f
cb68  m0     bne $cbb7
cb6a  m0     ldy #imm
cb6d  m0     jsl $bb85b8           ; obj_spawn_noblock
cb71  m0     lda #imm
cb74  m0     jsl $b28012           ; snd_queue_effect
cb78  m0     lda #imm
cb7b  m0     jsl $b7e46c           ; cam_start_shake_x
cb7f  m0     lda $00
cb81  m0     and #$001f
cb84  m0     bne $cbb7
cb86  m0     lda $1c95
cb89  m0     clc
cb8a  m0     adc #imm
cb8d  m0     jsr $c9dd
cb90  m0     lda $1973
cb93  m0     sec
cb94  m0     sbc #imm
cb97  m0     sta $197b             ; bg_strip_select
cb9a  m0     lda #imm
cb9d  m0     tsb $05fb
cba0  m0     inc $1c95
cba3  m0     lda $1c95
cba6  m0     cmp #imm              ; end of the sequence
cba9  m0     bne $cbb7
cbab  m0     stz $1c95
cbae  m0     lda #imm
cbb1  m0     trb $05fb
cbb4  m0     jsr $ceba             ; mode_spawn_object_with_sound
cbb7  m0     lda $1d39
cbba  m0     beq $cc33
cbbc  m0     lda $00
cbbe  m0     and #$000f
cbc1  m0     bne $cc33
cbc3  m0     dec $1d39
cbc6  m0     bmi $cc33
cbc8  m0     lda $1d39
cbcb  m0     cmp #imm              ; c1
cbce  m0     beq $cc33
cbd0  m0     cmp #imm              ; c2
cbd3  m0     bne $cbdf
cbd5  m0     lda #imm
cbd8  m0     jsr $b89d             ; mode_spawn_string_object
cbdb  m0     jsr $be97             ; mode_spawn_fixed_object
cbde  m0     rts
cbdf  m0     lda #imm
cbe2  m0     jsl $b28012
cbe6  m0     lda #imm
cbe9  m0     jsl $b7e48c           ; cam_start_shake_y
cbed  m0     ldy #imm
cbf0  m0     jsl $bb8585           ; obj_spawn
cbf4  m0     bcs $cc33
cbf6  m0     ldx $76
cbf8  m0     lda #imm
cbfb  m0     sta $44,x             ; script_rate
cbfd  m0     jsl $808018           ; kern_random
