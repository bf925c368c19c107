; Bank $BB, scene set-up: the list record fill's middle and end, its word
; copy, the scene set-up sequence, the point attributes, the snapshot pair,
; the display reset, the player-creation routines and the probe offsets.
.page bb:9800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 408
.modes m0=390 m1=18
.routine scene_fd_list_load_end bb:9801 bb:980f 8 m0=8   ; the stores of the end part, on from $BB:97FE
.routine scene_fd_list_load_middle bb:9810 bb:9933 137 m0=126 m1=11
.routine scene_fd_list_copy_words bb:9934 bb:9956 21 m0=21
.routine scene_setup_run bb:9957 bb:9a86 107 m0=107
.routine scene_set_point_attrs bb:9a87 bb:9ad2 29 m0=29
.routine scene_restore_snapshot bb:9ad3 bb:9b05 20 m0=20
.routine scene_snapshot_state bb:9b06 bb:9b41 22 m0=22
.routine gfx_reset_display bb:9b42 bb:9b5f 11 m0=4 m1=7
.routine scene_spawn_routines bb:9b72 bb:9be5 43 m0=43
.routine scene_set_probe_offsets_head bb:9be6 bb:9c01 10 m0=10   ; this page's part; it ends with the RTS at $BB:9C05
.inmode m0 bb:9801 bb:980f
.inmode m0 bb:9810 bb:985c
.inmode m1 bb:985e bb:9864
.inmode m0 bb:9866 bb:986d
.inmode m1 bb:986f bb:9875
.inmode m0 bb:9877 bb:9905
.inmode m1 bb:9907 bb:990c
.inmode m0 bb:990e bb:9931
.inmode m0 bb:9934 bb:9956
.inmode m0 bb:9957 bb:9b42
.inmode m1 bb:9b44 bb:9b56
.inmode m0 bb:9b58 bb:9b5f
.inmode m0 bb:9b72 bb:9bff
.data bb:9b60 bb:9b71 scene_spawn_table
.insn 9801 9810 985c 9864 986d 9875 9905 990c 992e 9931
.insn 9957 99b6 99ca 99cd 9a4b 9a5f 9a86 9ad2 9b05 9b41
.insn 9b42 9b5f 9b72 9b73 9b78 9b7d 9b8a 9ba6 9bb2 9bbc
.insn 9bcd 9bce 9bda 9bff
.operand 9809 9811 9821 982a 982f 983d 984d 9856 9890 9897
.operand 989a 98a6 98b1 98ba 98c3 98cc 98d5 98de 98e7 98f0
.operand 98f9 991f 9926 9929 9941 996a 996d 9970 997e 9984
.operand 998a 9993 9998 999d 99a3 99b1 99d9 99de 99f0 99f5
.operand 99ff 9a06 9a0a 9a0f 9a12 9a26 9a2b 9a30 9a58 9a73
.operand 9a7e 9a8b 9a93 9a96 9aa0 9aa5 9aaa 9ab0 9ab5 9abd
.operand 9ac0 9b07 9b0d 9b45 9b4b 9b51 9b59 9b7e 9b8b 9b8e
.operand 9b9a 9ba7 9bba 9bc4 9bd6 9be2 9bef 9bf2 9bfa 9bfd
9801  m0     sta $001b57            ; the masked word of the $FD:54E3 table
9805  m0     tyx                    ; the record address back from Y
9806  m0     lda $19,x
9808  m0     ora #imm
980b  m0     sta $19,x
980d  m0     plb                    ; the caller's data bank
980e  m0     clc
980f  m0     rtl
; The header, the entry selection and the entry count (A = the list's first
; word, Y past it, DB = $FD; the record is reached through the direct page).
9810  m0     cmp #imm
9813  m0     bne $9838
9815  m0     lda $0000,y
9818  m0     sta $02,x
981a  m0     iny
981b  m0     iny
981c  m0     lda $0000,y
981f  m0     iny
9820  m0     and #imm
9823  m0     sta $09,x
9825  m0     lda $00053b            ; long, the data bank being $FD
9829  m0     and #imm
982c  m0     beq $9841              ; choice: straight to the common part
982e  m0     lda #imm               ; the addend loaded, the field added
9831  m0     clc
9832  m0     adc $09,x
9834  m0     sta $09,x
9836  m0     bra $9841
9838  m0     lda $0000,y
983b  m0     iny
983c  m0     and #imm
983f  m0     sta $09,x
9841  m0     lda $0000,y
9844  m0     sta $1e                ; parameter block address
9846  m0     iny
9847  m0     iny
9848  m0     lda $0000,y
984b  m0     iny
984c  m0     and #imm
984f  m0     sta $20
9851  m0     lda $0000,y
9854  m0     iny
9855  m0     and #imm
9858  m0     sta $001b57
985c  m0     sep #$20
985e  m1     lda $0000,y
9861  m1     sta $33,x
9863  m1     iny
9864  m1     rep #$20
9866  m0     lda $0000,y
9869  m0     sta $34,x
986b  m0     iny
986c  m0     iny
986d  m0     sep #$20
986f  m1     lda $0000,y
9872  m1     sta $04,x
9874  m1     iny
9875  m1     rep #$20
9877  m0     lda $0000,y
987a  m0     sta $37,x
987c  m0     iny
987d  m0     iny
987e  m0     lda $0000,y
9881  m0     sta $1b,x
9883  m0     iny
9884  m0     iny
9885  m0     sty $1d,x              ; first entry
9887  m0     stz $27,x              ; entry number
9889  m0     bra $9893
988b  m0     inc $27,x
988d  m0     tya
988e  m0     clc
988f  m0     adc #imm               ; entry stride
9892  m0     tay
9893  m0     lda $0005,y
9896  m0     and #imm
9899  m0     cmp #imm
989c  m0     beq $98a2
989e  m0     dec $1a
98a0  m0     bpl $988b
98a2  m0     phy
98a3  m0     lda $20
98a5  m0     and #imm
98a8  m0     sta $13,x
98aa  m0     ldy $1e
98ac  m0     lda $0000,y
98af  m0     iny
98b0  m0     and #imm
98b3  m0     sta $05,x
98b5  m0     lda $0000,y
98b8  m0     iny
98b9  m0     and #imm
98bc  m0     sta $07,x
98be  m0     lda $0000,y
98c1  m0     iny
98c2  m0     and #imm
98c5  m0     sta $0d,x
98c7  m0     lda $0000,y
98ca  m0     iny
98cb  m0     and #imm
98ce  m0     sta $0b,x
98d0  m0     lda $0000,y
98d3  m0     iny
98d4  m0     and #imm
98d7  m0     sta $25,x
98d9  m0     lda $0000,y
98dc  m0     iny
98dd  m0     and #imm
98e0  m0     sta $23,x
98e2  m0     lda $0000,y
98e5  m0     iny
98e6  m0     and #imm
98e9  m0     sta $15,x
98eb  m0     lda $0000,y
98ee  m0     iny
98ef  m0     and #imm
98f2  m0     sta $17,x
98f4  m0     lda $0000,y
98f7  m0     iny
98f8  m0     and #imm
98fb  m0     sta $11,x
98fd  m0     lda $0000,y
9900  m0     sta $19,x
9902  m0     ply
.fill bb:9903 bb:9903 $ea
9903  m0     ???                    ; not determinable: two one-byte instructions the steps do not give fill $9903-$9904; the test image holds NOP here
.fill bb:9904 bb:9904 $ea
9904  m0     ???                    ; not determinable: see above; the test image holds NOP here
9905  m0     sep #$20
9907  m1*    lda $0000,y
990a  m1     sta $36,x
990c  m1     rep #$20
990e  m0     lda $0001,y
9911  m0     sta $1f,x
9913  m0     lda $0003,y
9916  m0     sta $21,x
9918  m0     bra $991c
991a  m0     inc $27,x
991c  m0     tya
991d  m0     clc
991e  m0     adc #imm
9921  m0     tay
9922  m0     lda $0000,y
9925  m0     and #imm
9928  m0     cmp #imm
992b  m0     bne $991a
992d  m0     iny
992e  m0     jsr $9934
9931  m0     brl $97d9
; scene_fd_list_copy_words: the word slots cleared, then filled up to a negative word when the list kind asks for them
9934  m0     stz $29,x
9936  m0     stz $2b,x
9938  m0     stz $2d,x
993a  m0     stz $2f,x
993c  m0     stz $31,x
993e  m0     lda $00,x
9940  m0     cmp #imm
9943  m0     bne $9956
9945  m0     phx
9946  m0     lda $0000,y
9949  m0     bmi $9953
994b  m0     iny
994c  m0     iny
994d  m0     sta $29,x
994f  m0     inx
9950  m0     inx
9951  m0     bra $9946
9953  m0     iny
9954  m0     iny
9955  m0     plx
9956  m0     rts
; scene_setup_run: the scene set-up sequence
9957  m0     jsl $bb9b42            ; gfx_reset_display
995b  m0     jsl $808009            ; kern_reset_ppu_registers
995f  m0     jsl $80801b            ; kern_clear_vram_regions
9963  m0     jsl $80800c            ; kern_clear_vram
9967  m0     stz $00                ; frame_tick
9969  m0     ldx #imm
996c  m0     ldy #imm
996f  m0     lda #imm
9972  m0     jsl $808030            ; kern_vram_dma
9976  m0     jsl $b2802a            ; snd_clear_queue
997a  m0     lda $05af
997d  m0     and #imm
9980  m0     sta $05af
9983  m0     lda #imm
9986  m0     trb $05b1
9989  m0     lda #imm
998c  m0     sta $06f4
998f  m0     sta $06f6
9992  m0     lda #imm
9995  m0     sta $aa
9997  m0     lda #imm
999a  m0     sta $ac
999c  m0     lda #imm
999f  m0     sta $18b1              ; player_frame_hook
99a2  m0     lda #imm
99a5  m0     sta $18b3
99a8  m0     bit $05af
99ab  m0     bpl $99b6
99ad  m0     stz $18cb
99b0  m0     lda #imm
99b3  m0     sta $05d5
99b6  m0     jsr $9ad3              ; scene_restore_snapshot
99b9  m0     lda $05b7
99bc  m0     xba
99bd  m0     ora $c0                ; area_index
99bf  m0     jsl $bb97ae            ; scene_fd_list_load
99c3  m0     lda $076d
99c6  m0     jsl $b7b000            ; bg_setup_area
99ca  m0     jsr $a3d6              ; scene_grid_build
99cd  m0     jsl $b38000            ; scene_setup_dispatch_a
99d1  m0     jsl $b7e49c            ; spr_batch_init
99d5  m0     lda $075c
99d8  m0     cmp #imm
99db  m0     beq $99e2
99dd  m0     cmp #imm
99e0  m0     bne $99fa
99e2  m0     lda $c0
99e4  m0     sta $05b9
99e7  m0     lda $05b7
99ea  m0     bne $99fa
99ec  m0     lda $053b
99ef  m0     and #imm
99f2  m0     beq $99fa
99f4  m0     lda #imm
99f7  m0     tsb $05af
99fa  m0     jsl $bbbc73            ; gfx_apply_palette_variant
99fe  m0     lda #imm
9a01  m0     jsl $bb95c4            ; obj_palette_acquire
9a05  m0     ora #imm
9a08  m0     clc
9a09  m0     adc #imm
9a0c  m0     sta $b4
9a0e  m0     and #imm
9a11  m0     ora #imm
9a14  m0     sta $b6
9a16  m0     jsr $9a87              ; scene_set_point_attrs
9a19  m0     lda $05d5
9a1c  m0     sta $18d1
9a1f  m0     stz $18d3
9a22  m0     lda $075c
9a25  m0     cmp #imm
9a28  m0     beq $9a2f
9a2a  m0     cmp #imm
9a2d  m0     bne $9a38
9a2f  m0     lda #imm
9a32  m0     sta $18d5
9a35  m0     sta $18cf
9a38  m0     jsl $bb8efd            ; spr_reset_draw_order
9a3c  m0     lda $05b5              ; lead_index
9a3f  m0     jsl $b8805a            ; player_set_lead
9a43  m0     lda $0767              ; scene_spawn_select
9a46  m0     asl a
9a47  m0     tax
9a48  m0     jsr ($9b60,x)
9a4b  m0     jsl $b7b006            ; cam_load_bounds
9a4f  m0     lda $0760              ; scene_setup_step_select
9a52  m0     bit #$0080
9a55  m0     beq $9a5f
9a57  m0     and #imm
9a5a  m0     asl a
9a5b  m0     tax
9a5c  m0     jsr ($9c06,x)
9a5f  m0     jsl $b38003            ; scene_setup_dispatch_b
9a63  m0     jsl $b38006            ; vram_queue_flush
9a67  m0     jsr $9be6              ; scene_set_probe_offsets
9a6a  m0     lda $0760
9a6d  m0     bit #$0080
9a70  m0     bne $9a7a
9a72  m0     and #imm
9a75  m0     asl a
9a76  m0     tax
9a77  m0     jsr ($9c06,x)
9a7a  m0     lda $0775
9a7d  m0     and #imm
9a80  m0     sta $f8
9a82  m0     jsl $80808a            ; kern_cgram_queue_flush
9a86  m0     rtl
; scene_set_point_attrs: the four point attribute words, from DP $B6 or a palette of their own
9a87  m0     lda $075c
9a8a  m0     cmp #imm
9a8d  m0     bne $9ac4
9a8f  m0     lda $075e
9a92  m0     and #imm
9a95  m0     cmp #imm
9a98  m0     bcc $9ac4
9a9a  m0     bne $9aa9
9a9c  m0     lda $053b
9a9f  m0     and #imm
9aa2  m0     beq $9ac4
9aa4  m0     lda #imm
9aa7  m0     bra $9ab8              ; choice: the id in A, straight to the call
9aa9  m0     ldy #imm               ; choice: the two ids of the upper case in Y
9aac  m0     lda $053b
9aaf  m0     and #imm
9ab2  m0     beq $9ab7
9ab4  m0     ldy #imm
9ab7  m0     tya
9ab8  m0     jsl $bb95c4
9abc  m0     and #imm
9abf  m0     ora #imm
9ac2  m0     bra $9ac6
9ac4  m0     lda $b6
9ac6  m0     sta $18f7
9ac9  m0     sta $18f9
9acc  m0     sta $18fb
9acf  m0     sta $18fd
9ad2  m0     rts
; scene_restore_snapshot
9ad3  m0     lda $c0
9ad5  m0     cmp $05bd
9ad8  m0     bne $9b05
9ada  m0     lda $05b7
9add  m0     bne $9b05
9adf  m0     lda $05bb
9ae2  m0     sta $05b7
9ae5  m0     lda $05bd
9ae8  m0     sta $c0
9aea  m0     lda $05c1
9aed  m0     sta $7e                ; player_mount_kind
9aef  m0     stz $7c                ; player_mount_ptr
9af1  m0     stz $7a
9af3  m0     lda $05c3
9af6  m0     sta $05d7
9af9  m0     lda $05c6
9afc  m0     sta $0536
9aff  m0     lda $05c5
9b02  m0     sta $0535
9b05  m0     rts
; scene_snapshot_state
9b06  m0     lda #imm
9b09  m0     sta $18e5
9b0c  m0     lda #imm
9b0f  m0     sta $05b7
9b12  m0     sta $0533
9b15  m0     sta $05bb
9b18  m0     lda $c0
9b1a  m0     sta $05bd
9b1d  m0     lda $05b9
9b20  m0     sta $05bf
9b23  m0     stz $05c1
9b26  m0     lda $7c
9b28  m0     bne $9b2f
9b2a  m0     lda $7e
9b2c  m0     sta $05c1
9b2f  m0     lda $05d7
9b32  m0     sta $05c3
9b35  m0     lda $0536
9b38  m0     sta $05c6
9b3b  m0     lda $0535
9b3e  m0     sta $05c5
9b41  m0     rtl
; gfx_reset_display: HDMA, NMI and display off, the enable mirror reset
9b42  m0     sep #$20
9b44  m1*    lda #imm
9b46  m1*    sta $00420c
9b4a  m1*    lda #imm
9b4c  m1*    sta $004200
9b50  m1*    lda #imm
9b52  m1*    sta $002100
9b56  m1*    rep #$20
9b58  m0     lda #imm
9b5b  m0     sta $0004e4            ; dma_enable_mirror
9b5f  m0     rtl
; the player-creation routines of scene_spawn_table
9b72  m0     rts                    ; scene_spawn_nothing
9b73  m0     jsl $b8805d            ; scene_spawn_pair: player_spawn_pair
9b77  m0     rts
9b78  m0     jsl $808057            ; scene_spawn_lead_via_kernel
9b7c  m0     rts
9b7d  m0     ldy #imm               ; scene_spawn_lead_noblock
9b80  m0     jsl $bb8f34
9b84  m0     lda $76                ; slot_ptr
9b86  m0     sta $04f9              ; player_lead_ptr
9b89  m0     rts
9b8a  m0     ldy #imm               ; scene_spawn_multiblock_and_lead
9b8d  m0     lda #imm
9b90  m0     jsl $bb8fa4
9b94  m0     lda $76
9b96  m0     sta $1c4d
9b99  m0     ldy #imm
9b9c  m0     jsl $bb8f61
9ba0  m0     lda $76
9ba2  m0     sta $04f9
9ba5  m0     rts
9ba6  m0     lda #imm               ; scene_spawn_pair_with_mount
9ba9  m0     sta $7e
9bab  m0     stz $7c
9bad  m0     jsl $b8805d
9bb1  m0     rts
9bb2  m0     jsl $b8805d            ; scene_spawn_pair_run_lead_a
9bb6  m0     ldy $04f9
9bb9  m0     lda #imm
9bbc  m0     clc                    ; the shared tail
9bbd  m0     adc $05b7
9bc0  m0     sta $005c,y            ; motion_anchor_x
9bc3  m0     lda #imm
9bc6  m0     sta $0038,y            ; state
9bc9  m0     jsl $bbb9b0            ; obj_dispatch_one
9bcd  m0     rts
9bce  m0     jsl $b8805d            ; scene_spawn_pair_run_lead_b
9bd2  m0     ldy $04f9
9bd5  m0     lda #imm
9bd8  m0     bra $9bbc
9bda  m0     jsl $b8805d            ; scene_spawn_pair_run_lead_c
9bde  m0     ldy $04f9
9be1  m0     lda #imm
9be4  m0     bra $9bbc
; scene_set_probe_offsets: the probe offset pair chosen by bits 1 and 3 of $0777
9be6  m0     lda $0777
9be9  m0     bit #$0002
9bec  m0     beq $9c05
9bee  m0     ldx #imm
9bf1  m0     ldy #imm
9bf4  m0     bit #$0008
9bf7  m0     bne $9bff
9bf9  m0     ldx #imm
9bfc  m0     ldy #imm
9bff  m0     stx $0519

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn bb:9858 bb:99bf bb:99ca jsr bb:99fa
