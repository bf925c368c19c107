; Bank $BB, scene set-up steps: the end of the probe offsets, the step table,
; the shared finish and the steps (frame sets, first objects, ROM words
; written straight to VRAM, camera placement, scene words).
.page bb:9c00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 289
.modes m0=289
.routine scene_set_probe_offsets_tail bb:9c02 bb:9c05 2 m0=2   ; the end of the probe offsets of the page before
.routine scene_setup_step_finish bb:9c32 bb:9c39 3 m0=3
.routine scene_setup_step_frames_sound bb:9c3a bb:9c57 12 m0=12
.routine scene_setup_step_frames bb:9c58 bb:9c60 3 m0=3
.routine scene_setup_step_set_054f bb:9c61 bb:9c74 8 m0=8
.routine scene_setup_step_list_pairs bb:9c75 bb:9cd6 43 m0=43
.routine scene_setup_step_hook_spawn bb:9cd7 bb:9cec 7 m0=7
.routine scene_setup_step_upload_spawn_restore bb:9ced bb:9d43 32 m0=32
.routine scene_setup_step_spawn_by_area bb:9d44 bb:9d69 13 m0=13
.routine scene_setup_step_clear_054f_a bb:9d6a bb:9d77 5 m0=5
.routine scene_setup_step_upload bb:9d78 bb:9d91 10 m0=10
.routine scene_setup_step_camera_object bb:9d92 bb:9e2b 60 m0=60
.routine scene_write_object_tiles bb:9e2c bb:9e67 24 m0=24
.routine scene_vram_zero_words bb:9e68 bb:9e6e 4 m0=4
.routine scene_vram_copy_words bb:9e6f bb:9e7b 7 m0=7
.routine scene_setup_step_set_ac bb:9e7c bb:9e83 3 m0=3
.routine scene_setup_step_set_051f bb:9e84 bb:9e8c 3 m0=3
.routine scene_setup_step_spawn_beside_lead_a bb:9e8d bb:9ea4 9 m0=9
.routine scene_setup_step_spawn_beside_lead_b bb:9ea5 bb:9ebc 9 m0=9
.routine scene_setup_step_clear_054f_0551 bb:9ebd bb:9ecd 6 m0=6
.routine scene_setup_step_clear_054f_b bb:9ece bb:9edb 5 m0=5
.routine scene_setup_step_set_ac_hook bb:9edc bb:9eef 7 m0=7
.routine scene_setup_step_frames_spawn bb:9ef0 bb:9f00 5 m0=5
.routine scene_setup_step_frames_multiblock bb:9f01 bb:9f14 6 m0=6
.routine scene_setup_step_spawn bb:9f15 bb:9f1e 3 m0=3
.inmode m0 bb:9c02 bb:9f1c
.data bb:9c06 bb:9c31 scene_setup_step_table
.insn 9c02 9c05 9c32 9c57 9db9 9e68 9e6f
.operand 9c3b 9c51 9c59 9c68 9c6e 9c76 9c7c 9c8e 9c96 9cba
.operand 9cc8 9cd8 9cde 9ce4 9cee 9cf7 9d03 9d08 9d2e 9d37
.operand 9d3c 9d47 9d4a 9d4f 9d52 9d57 9d6e 9d79 9d7f 9d8b
.operand 9d96 9d9a 9da8 9db3 9dc3 9dcf 9ddc 9df8 9e03 9e09
.operand 9e0f 9e15 9e24 9e2d 9e39 9e3c 9e42 9e48 9e51 9e57
.operand 9e5d 9e60 9e66 9e7d 9e85 9e8e 9e9e 9ea6 9eb6 9ec1
.operand 9ed2 9edd 9ee2 9ee8 9ef1 9ef8 9f02 9f09 9f0c 9f16
9c02  m0     sty $051b
9c05  m0     rts
; scene_setup_step_finish
9c32  m0     jsr $a0d1              ; scene_area_params_setup
9c35  m0     jsl $bba19f            ; scene_music_start
9c39  m0     rts
; scene_setup_step_frames_sound: the frame set one or two lower without the second player or the lead
9c3a  m0     lda #imm
9c3d  m0     ldx $054b              ; choice: the tests through X, A holding the set
9c40  m0     bne $9c49
9c42  m0     dec a
9c43  m0     ldx $05b5              ; lead_index
9c46  m0     bne $9c49
9c48  m0     dec a
9c49  m0     jsl $bbbaae            ; gfx_load_frame_set
9c4d  m0     jsr $a0d1
9c50  m0     lda #imm
9c53  m0     jsl $b28018            ; snd_send_effect
9c57  m0     rts
; scene_setup_step_frames
9c58  m0     lda #imm
9c5b  m0     jsl $bbbaae
9c5f  m0     bra $9c32
; scene_setup_step_set_054f
9c61  m0     lda $05b7
9c64  m0     lsr a
9c65  m0     bne $9c70
9c67  m0     lda #imm
9c6a  m0     sta $04c2
9c6d  m0     lda #imm
9c70  m0     sta $054f
9c73  m0     bra $9c32
; scene_setup_step_list_pairs: the pair list of the area copied to the two arrays
9c75  m0     lda #imm
9c78  m0     sta $18b1              ; player_frame_hook
9c7b  m0     lda #imm
9c7e  m0     sta $18b3
9c81  m0     ldx $0793
9c84  m0     lda $fd16c1,x
9c88  m0     sta $18ad              ; scene_pair_list_ptr
9c8b  m0     sta $42
9c8d  m0     lda #imm
9c90  m0     sta $18af
9c93  m0     sta $44
9c95  m0     ldy #imm
9c98  m0     tyx
9c99  m0     lda [$42],y
9c9b  m0     bmi $9cb1
9c9d  m0     sta $18b7,x            ; scene_pair_first
9ca0  m0     iny
9ca1  m0     iny
9ca2  m0     iny
9ca3  m0     iny
9ca4  m0     lda [$42],y
9ca6  m0     sta $18c1,x            ; scene_pair_second
9ca9  m0     iny
9caa  m0     iny
9cab  m0     iny
9cac  m0     iny
9cad  m0     inx
9cae  m0     inx
9caf  m0     bra $9c99
9cb1  m0     sta $18b7,x            ; the end word fills the rest
9cb4  m0     sta $18c1,x
9cb7  m0     inx
9cb8  m0     inx
9cb9  m0     cpx #imm
9cbc  m0     bcc $9cb1
9cbe  m0     ldx $0793
9cc1  m0     lda $ff5f52,x
9cc5  m0     beq $9cd4
9cc7  m0     ldy #imm
9cca  m0     jsl $bb8f34            ; obj_spawn_noblock_reset
9cce  m0     ldy $76
9cd0  m0     jsl $bbb9b0            ; obj_dispatch_one
9cd4  m0     brl $9c32
; scene_setup_step_hook_spawn
9cd7  m0     lda #imm
9cda  m0     sta $18b1
9cdd  m0     lda #imm
9ce0  m0     sta $18b3
9ce3  m0     ldy #imm
9ce6  m0     jsl $bb8f34
9cea  m0     brl $9c32
; scene_setup_step_upload_spawn_restore
9ced  m0     lda #imm
9cf0  m0     sta $06d8              ; sprite_block_owner
9cf3  m0     stz $2116
9cf6  m0     ldx #imm
9cf9  m0     lda $fc3720,x
9cfd  m0     sta $2118
9d00  m0     inx
9d01  m0     inx
9d02  m0     cpx #imm
9d05  m0     bcc $9cf9
9d07  m0     ldy #imm
9d0a  m0     jsl $bb8f34
9d0e  m0     stz $0533
9d11  m0     lda $05b7
9d14  m0     beq $9d27
9d16  m0     dec a                  ; choice: the test for 1 by a decrement
9d17  m0     beq $9d2d
9d19  m0     lda $0539
9d1c  m0     sta $0536
9d1f  m0     lda $0538
9d22  m0     sta $0535
9d25  m0     bra $9d33
9d27  m0     stz $0535
9d2a  m0     stz $0536
9d2d  m0     lda #imm
9d30  m0     sta $18e5
9d33  m0     lda $05b7
9d36  m0     cmp #imm
9d39  m0     bne $9d41
9d3b  m0     lda #imm
9d3e  m0     sta $0536
9d41  m0     brl $9c32
; scene_setup_step_spawn_by_area
9d44  m0     lda $c0                ; area_index
9d46  m0     ldy #imm
9d49  m0     cmp #imm
9d4c  m0     beq $9d59
9d4e  m0     ldy #imm
9d51  m0     cmp #imm
9d54  m0     beq $9d59
9d56  m0     ldy #imm
9d59  m0     jsl $bb8f34
9d5d  m0     ldy $76
9d5f  m0     jsl $bbb9b0
9d63  m0     jsl $b3800c            ; scene_step_jitter
9d67  m0     brl $9edc
; scene_setup_step_clear_054f_a
9d6a  m0     lda $05b7
9d6d  m0     cmp #imm
9d70  m0     bcs $9d75
9d72  m0     stz $054f
9d75  m0     jmp $9c32
; scene_setup_step_upload
9d78  m0     lda #imm
9d7b  m0     sta $2116
9d7e  m0     ldx #imm
9d81  m0     lda $fc3020,x
9d85  m0     sta $2118
9d88  m0     inx
9d89  m0     inx
9d8a  m0     cpx #imm
9d8d  m0     bcc $9d81
9d8f  m0     brl $9c32
; scene_setup_step_camera_object: an object with its own block and palette, its tiles
; written to VRAM, the camera placed from the lead and the object's list
9d92  m0     lda $0793
9d95  m0     and #imm
9d98  m0     asl a
9d99  m0     adc #imm
9d9c  m0     tay
9d9d  m0     jsl $bb8f34
9da1  m0     ldx $76
9da3  m0     jsl $bb9503            ; obj_block_alloc
9da7  m0     lda #imm
9daa  m0     jsl $bb95c4            ; obj_palette_acquire
9dae  m0     ldx $76
9db0  m0     eor $1e,x              ; attr
9db2  m0     and #imm
9db5  m0     eor $1e,x
9db7  m0     sta $1e,x
9db9  m0     jsr $9e2c              ; scene_write_object_tiles
9dbc  m0     ldx $04f9              ; player_lead_ptr
9dbf  m0     lda $12,x              ; pos_x
9dc1  m0     sec
9dc2  m0     sbc #imm
9dc5  m0     sta $196d              ; camera_x
9dc8  m0     ldx $76
9dca  m0     lda $4e,x              ; field_4e
9dcc  m0     sta $1a
9dce  m0     lda #imm
9dd1  m0     sta $1c
9dd3  m0     lda $05b7
9dd6  m0     asl a
9dd7  m0     tay
9dd8  m0     lda [$1a],y
9dda  m0     sec
9ddb  m0     sbc #imm
9dde  m0     sta $189f
9de1  m0     stz $18a1
9de4  m0     sta $1973              ; camera_y
9de7  m0     ldy $76
9de9  m0     jsl $bbb9b0
9ded  m0     ldy $76
9def  m0     lda $189f
9df2  m0     sec
9df3  m0     sbc $0016,y            ; pos_y
9df6  m0     clc
9df7  m0     adc #imm
9dfa  m0     cmp $005e,y            ; motion_anchor_y
9dfd  m0     bcs $9e02
9dff  m0     sta $005e,y
9e02  m0     lda #imm
9e05  m0     sta $0064,y            ; motion_range_y
9e08  m0     lda #imm
9e0b  m0     tsb $05af
9e0e  m0     lda #imm
9e11  m0     tsb $0474
9e14  m0     lda #imm
9e17  m0     sta $04a6
9e1a  m0     sta $04a8
9e1d  m0     stz $04aa
9e20  m0     stz $04ae
9e23  m0     lda #imm
9e26  m0     sta $04ac
9e29  m0     brl $9c32
; scene_write_object_tiles: A = attr; two tile rows from ROM with zero words between
9e2c  m0     and #imm
9e2f  m0     asl a
9e30  m0     asl a
9e31  m0     asl a
9e32  m0     asl a
9e33  m0     sta $42
9e35  m0     sta $2116
9e38  m0     ldx #imm
9e3b  m0     ldy #imm
9e3e  m0     jsr $9e6f
9e41  m0     ldy #imm
9e44  m0     jsr $9e68
9e47  m0     ldy #imm
9e4a  m0     jsr $9e6f
9e4d  m0     lda $42
9e4f  m0     clc
9e50  m0     adc #imm
9e53  m0     sta $2116
9e56  m0     ldy #imm
9e59  m0     jsr $9e6f
9e5c  m0     ldx #imm
9e5f  m0     ldy #imm
9e62  m0     jsr $9e6f
9e65  m0     ldy #imm
; scene_vram_zero_words: Y words of zero
9e68  m0     stz $2118
9e6b  m0     dey
9e6c  m0     bne $9e68
9e6e  m0     rts
; scene_vram_copy_words: Y words from $C0:79A6 + X
9e6f  m0     lda $c079a6,x
9e73  m0     sta $2118
9e76  m0     inx
9e77  m0     inx
9e78  m0     dey
9e79  m0     bne $9e6f
9e7b  m0     rts
; scene_setup_step_set_ac
9e7c  m0     lda #imm
9e7f  m0     sta $ac
9e81  m0     jmp $9c32
; scene_setup_step_set_051f
9e84  m0     lda #imm
9e87  m0     sta $051f
9e8a  m0     jmp $9c32
; scene_setup_step_spawn_beside_lead_a
9e8d  m0     ldy #imm
9e90  m0     jsl $bb8f34
9e94  m0     ldx $76
9e96  m0     ldy $04f9
9e99  m0     lda $0012,y
9e9c  m0     clc
9e9d  m0     adc #imm
9ea0  m0     sta $12,x
9ea2  m0     jmp $9c32
; scene_setup_step_spawn_beside_lead_b
9ea5  m0     ldy #imm
9ea8  m0     jsl $bb8f34
9eac  m0     ldx $76
9eae  m0     ldy $04f9
9eb1  m0     lda $0012,y
9eb4  m0     clc
9eb5  m0     adc #imm
9eb8  m0     sta $12,x
9eba  m0     jmp $9c32
; scene_setup_step_clear_054f_0551
9ebd  m0     lda $05b7
9ec0  m0     cmp #imm
9ec3  m0     bcs $9ecb
9ec5  m0     stz $054f
9ec8  m0     stz $0551
9ecb  m0     jmp $9c32
; scene_setup_step_clear_054f_b
9ece  m0     lda $05b7
9ed1  m0     cmp #imm
9ed4  m0     bcs $9ed9
9ed6  m0     stz $054f
9ed9  m0     jmp $9c32
; scene_setup_step_set_ac_hook
9edc  m0     lda #imm
9edf  m0     sta $ac
9ee1  m0     lda #imm
9ee4  m0     sta $18b1
9ee7  m0     lda #imm
9eea  m0     sta $18b3
9eed  m0     jmp $9c32
; scene_setup_step_frames_spawn
9ef0  m0     lda #imm
9ef3  m0     jsl $bbbaae
9ef7  m0     ldy #imm
9efa  m0     jsl $bb8f12            ; obj_spawn_noblock
9efe  m0     jmp $9c32
; scene_setup_step_frames_multiblock
9f01  m0     lda #imm
9f04  m0     jsl $bbbaae
9f08  m0     lda #imm
9f0b  m0     ldy #imm
9f0e  m0     jsl $bb8fa4            ; obj_spawn_multiblock_n
9f12  m0     jmp $9c32
; scene_setup_step_spawn
9f15  m0     ldy #imm
9f18  m0     jsl $bb8f12
9f1c  m0     jmp $9c32

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn bb:9d63 jsl
