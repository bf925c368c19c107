; Bank $BB, second page: the bank's service table and the byte-code unpacker
; (entries, job set-up, dispatch, end of job and the steps of codes 0 to 5).
; Nothing lies in $8400-$8563 that runs.
.page bb:8400
.total 291
.modes m0=111 m1=180

; Service table: 57 slots of three bytes; 46 translated jumps, the other eleven
; run in the interpreter if ever reached.
.routine bb_service_table bb:8564 bb:860e 46 m0=46
.data bb:8400 bb:8563 no_code
.insn bb:8564 bb:8567 bb:856a bb:856d bb:8570 bb:8573 bb:8576 bb:857c bb:857f bb:8582
.insn bb:8585 bb:8588 bb:8591 bb:8594 bb:8597 bb:859a bb:85a0 bb:85a3 bb:85a9 bb:85ac
.insn bb:85b2 bb:85b5 bb:85b8 bb:85bb bb:85be bb:85c1 bb:85c4 bb:85c7 bb:85cd bb:85d0
.insn bb:85d3 bb:85d6 bb:85df bb:85e2 bb:85e5 bb:85e8 bb:85eb bb:85ee bb:85f4 bb:85f7
.insn bb:85fa bb:85fd bb:8600 bb:8606 bb:8609 bb:860c
8564  m0          jmp $9b42                ; slot 0: gfx_reset_display
8567  m0          jmp $8cf6                ; slot 1: gfx_load_set
856a  m0          jmp $8cc4                ; slot 2: gfx_apply_ram_preset
856d  m0          jmp $8de8                ; slot 3: gfx_load_palette
8570  m0          jmp $8df4                ; slot 4: gfx_load_palette_alt
8573  m0          jmp $8dfe                ; slot 5: gfx_load_palette_from
8576  m0          jmp $9957                ; slot 6: scene_setup_run
.data bb:8579 bb:857b untranslated_slot      ; slot 7
857c  m0          jmp $8632                ; slot 8: gfx_unpack_to_7f
857f  m0          jmp $8efd                ; slot 9: spr_reset_draw_order
8582  m0          jmp $a647                ; slot 10: grid_view_scan
8585  m0          jmp $8f61                ; slot 11: obj_spawn
8588  m0          jmp $8fae                ; slot 12: obj_spawn_multiblock
.data bb:858b bb:858d untranslated_slot      ; slot 13
.data bb:858e bb:8590 untranslated_slot      ; slot 14
8591  m0          jmp $9482                ; slot 15: obj_delete
8594  m0          jmp $9497                ; slot 16: obj_clear
8597  m0          jmp $948d                ; slot 17: obj_delete_with_block
859a  m0          jmp $95c4                ; slot 18: obj_palette_acquire
.data bb:859d bb:859f untranslated_slot      ; slot 19
85a0  m0          jmp $9785                ; slot 20: obj_palette_change
85a3  m0          jmp $ab04                ; slot 21: obj_despawn_placed
.data bb:85a6 bb:85a8 untranslated_slot      ; slot 22
85a9  m0          jmp $adc1                ; slot 23: obj_placement_set_flag
85ac  m0          jmp $ad15                ; slot 24: obj_placement_transfer_flag
.data bb:85af bb:85b1 untranslated_slot      ; slot 25
85b2  m0          jmp $ac47                ; slot 26: grid_table_1780_select
85b5  m0          jmp $8f34                ; slot 27: obj_spawn_noblock_reset
85b8  m0          jmp $8f12                ; slot 28: obj_spawn_noblock
85bb  m0          jmp $b426                ; slot 29: spr_draw_particles
85be  m0          jmp $add9                ; slot 30: spr_draw_bb_overlay
85c1  m0          jmp $b8a5                ; slot 31: obj_dispatch_all
85c4  m0          jmp $b880                ; slot 32: obj_set_behaviour
85c7  m0          jmp $a211                ; slot 33: scene_area_start
.data bb:85ca bb:85cc untranslated_slot      ; slot 34
85cd  m0          jmp $8f67                ; slot 35: obj_spawn_template
85d0  m0          jmp $b9dd                ; slot 36: obj_freeze_set
85d3  m0          jmp $b9e4                ; slot 37: obj_freeze_clear
85d6  m0          jmp $ba95                ; slot 38: obj_defer_call
.data bb:85d9 bb:85db untranslated_slot      ; slot 39
.data bb:85dc bb:85de untranslated_slot      ; slot 40
85df  m0          jmp $8a6f                ; slot 41: gfx_unpack_block
85e2  m0          jmp $baae                ; slot 42: gfx_load_frame_set
85e5  m0          jmp $861e                ; slot 43: gfx_unpack_to_7e
85e8  m0          jmp $9474                ; slot 44: obj_delete_x
85eb  m0          jmp $9573                ; slot 45: obj_block_free
85ee  m0          jmp $9503                ; slot 46: obj_block_alloc
.data bb:85f1 bb:85f3 untranslated_slot      ; slot 47
85f4  m0          jmp $97ae                ; slot 48: scene_fd_list_load
85f7  m0          jmp $8fa4                ; slot 49: obj_spawn_multiblock_n
85fa  m0          jmp $9b06                ; slot 50: scene_snapshot_state
85fd  m0          jmp $9772                ; slot 51: obj_palette_reload_players
8600  m0          jmp $9776                ; slot 52: obj_palette_reload_lead
.data bb:8603 bb:8605 untranslated_slot      ; slot 53
8606  m0          jmp $add4                ; slot 54: spr_draw_bb_overlay_alt
8609  m0          jmp $9144                ; slot 55: obj_palettes_acquire_pair
860c  m0          jmp $8f59                ; slot 56: obj_spawn_alt
.data bb:860f bb:8614 no_code

; The byte-code unpacker, from $8615 to the end of the page (its last step
; runs on into the next page).
.routine unpack_code_this_page bb:8615 bb:8800 245 m0=65 m1=180

; Entries: the output bank as a word on the stack, the output address in A.
.routine gfx_unpack_to_dest bb:8615 bb:861d 4 m0=4
8615  m0          lda $0454                ; unpack_job_dest bank (and $0455)
8618  m0          pha
8619  m0          lda $0452                ; unpack_job_dest address
861c  m0          bra $8639
.routine gfx_unpack_to_7e bb:861e bb:8626 3 m0=3
861e  m0          jsl $bb8a3f              ; gfx_init_unpack_tables
8622  m0          pea $007e
8625  m0          bra $8639
.data bb:8627 bb:862e no_code
.routine gfx_unpack_to_buffer bb:862f bb:8631 1 m0=1
862f  m0          lda #$0000               ; $7F:0000, then on into gfx_unpack_to_7f
.routine gfx_unpack_to_7f bb:8632 bb:8638 2 m0=2
8632  m0          jsl $bb8a3f              ; gfx_init_unpack_tables
8636  m0          pea $007f

; gfx_unpack_start: the job set-up; leaves in m1 for the dispatch.
.routine gfx_unpack_start bb:8639 bb:8691 45 m0=29 m1=16
8639  m0          sta $20                  ; unpack_dest_ptr
863b  m0          pla
863c  m0          sta $22                  ; output bank (and DP $23)
863e  m0          stx $1c                  ; unpack_src_ptr
8640  m0          sty $1e
8642  m0          phb
8643  m0          phy
8644  m0          lda #$ffff
8647  m0          sta $1a                  ; unpack_transfer_flag
8649  m0          lda #$2100
864c  m0          sta $2e                  ; unpack_lo_nibble_ptr
864e  m0          lda #$007e
8651  m0          sta $30
8653  m0          sta $2c                  ; unpack_hi_nibble_ptr
8655  m0          lda #$2000
8658  m0          sta $2a
865a  m0          lda #$8001
865d  m0          sta $36                  ; unpack_high_return
865f  m0          lda #$8040
8662  m0          sta $32                  ; unpack_low_return
8664  m0          ldx $20
8666  m0          ldy #$0001
8669  m0          sep #$20
866b  m1          lda $22
866d  m1          pha
866e  m1          plb                      ; data bank := output bank
866f  m1          lda [$1c],y
8671  m1          sta $3a                  ; run byte A
8673  m1          iny
8674  m1          lda [$1c],y
8676  m1          sta $3b                  ; run byte B
8678  m1          iny
8679  m1          lda [$1c],y
867b  m1          sta $3e                  ; single byte A
867d  m1          iny
867e  m1          lda [$1c],y
8680  m1          sta $3f                  ; single byte B
8682  m1          iny
8683  m1          rep #$20
8685  m0          lda [$1c],y
8687  m0          sta $3c                  ; single word
8689  m0          ldy #$0027               ; the command nibbles
868c  m0          stz $24
868e  m0          stz $26
8690  m0          sep #$20

; Dispatch: return through the pushed cell address minus one.
.routine gfx_unpack_dispatch bb:8692 bb:869f 9 m1=9
8692  m1          lda [$1c],y              ; the control byte
8694  m1          iny
8695  m1          sta $2e
8697  m1          and #$f0
8699  m1          lsr a
869a  m1          lsr a
869b  m1          sta $36                  ; 4 x code
869d  m1          pei ($36)
869f  m1          rts
; choice: no CLC before the $3F: the shifts leave the carry clear.
.routine gfx_unpack_dispatch_low bb:86a0 bb:86ac 8 m1=8
86a0  m1          lda $2e
86a2  m1          and #$0f
86a4  m1          asl a
86a5  m1          asl a
86a6  m1          adc #$3f
86a8  m1          sta $32
86aa  m1          pei ($32)
86ac  m1          rts
.routine gfx_unpack_dispatch_tail bb:86ad bb:86b9 8 m1=8
86ad  m1          lda $2a
86af  m1          and #$0f
86b1  m1          asl a
86b2  m1          asl a
86b3  m1          adc #$3f
86b5  m1          sta $32
86b7  m1          pei ($32)
86b9  m1          rts

; Step routines.
; choice: every dispatch leaves the carry clear, so the steps form their counts
; without CLC.
; Code 0, high position: n literal bytes, or the end of the job for n = 0.
.routine unpack_code0_high bb:86ba bb:86cf 11 m1=11
86ba  m1          lda $2e
86bc  m1          and #$0f
86be  m1          beq $86d0
86c0  m1          sta $24
86c2  m1          lda [$1c],y
86c4  m1          iny
86c5  m1          sta $0000,x
86c8  m1          inx
86c9  m1          dec $24
86cb  m1          bne $86c2
86cd  m1          jmp $8692

; gfx_unpack_finish: X := bytes written; the VRAM transfer only for a
; non-negative transfer flag.
.routine gfx_unpack_finish bb:86d0 bb:86fe 23 m0=19 m1=4
86d0  m1          rep #$20
86d2  m0          ply
86d3  m0          plb
86d4  m0          txa
86d5  m0          sec
86d6  m0          sbc $20
86d8  m0          tax
86d9  m0          lda $1a                  ; unpack_transfer_flag
86db  m0          bmi $86fe
86dd  m0          lda $40                  ; unpack_vram_addr
86df  m0          sta $2116
86e2  m0          lda $20
86e4  m0          sta $4302
86e7  m0          lda $22                  ; also DP $23 into $4305, overwritten next
86e9  m0          sta $4304
86ec  m0          stx $4305
86ef  m0          lda #$1801
86f2  m0          sta $4300
86f5  m0          sep #$20
86f7  m1          lda #$01
86f9  m1          sta $420b
86fc  m1          rep #$20
86fe  m0          rtl

; Code 0, low position: n in the high nibble of the next byte; each literal is
; the low nibble of one byte and the high nibble of the next.
.routine unpack_code0_low bb:86ff bb:8725 20 m1=20
86ff  m1          lda [$1c],y
8701  m1          iny
8702  m1          sta $2a
8704  m1          sta $2e
8706  m1          lda [$2a]                ; n
8708  m1          beq $86d0                ; the low nibble of this byte is ignored
870a  m1          sta $24
870c  m1          lda [$2e]
870e  m1          sta $26
8710  m1          lda [$1c],y
8712  m1          iny
8713  m1          sta $2a
8715  m1          sta $2e
8717  m1          lda [$2a]
8719  m1          ora $26
871b  m1          sta $0000,x
871e  m1          inx
871f  m1          dec $24
8721  m1          bne $870c
8723  m1          jmp $86a0

; Code 1: one literal byte.
.routine unpack_code1_high bb:8726 bb:8739 10 m1=10
8726  m1          lda [$2e]
8728  m1          sta $26
872a  m1          lda [$1c],y
872c  m1          iny
872d  m1          sta $2a
872f  m1          lda [$2a]
8731  m1          ora $26
8733  m1          sta $0000,x
8736  m1          inx
8737  m1          jmp $86ad
.routine unpack_code1_low bb:873a bb:8743 5 m1=5
873a  m1          lda [$1c],y
873c  m1          iny
873d  m1          sta $0000,x
8740  m1          inx
8741  m1          jmp $8692

; Code 2: two literal bytes.
.routine unpack_code2_high bb:8744 bb:876a 20 m1=20
8744  m1          lda [$2e]
8746  m1          sta $26
8748  m1          lda [$1c],y
874a  m1          iny
874b  m1          sta $2a
874d  m1          sta $2e
874f  m1          lda [$2a]
8751  m1          ora $26
8753  m1          sta $0000,x
8756  m1          inx
8757  m1          lda [$2e]
8759  m1          sta $26
875b  m1          lda [$1c],y
875d  m1          iny
875e  m1          sta $2a
8760  m1          lda [$2a]
8762  m1          ora $26
8764  m1          sta $0000,x
8767  m1          inx
8768  m1          jmp $86ad
.routine unpack_code2_low bb:876b bb:877a 9 m0=7 m1=2
876b  m1          rep #$20                 ; both bytes as one word
876d  m0          lda [$1c],y
876f  m0          iny
8770  m0          iny
8771  m0          sta $0000,x
8774  m0          inx
8775  m0          inx
8776  m0          sep #$20
8778  m1          jmp $8692

; Code 3: v, n + 3 times.
.routine unpack_code3_high bb:877b bb:8790 11 m1=11
877b  m1          lda $2e
877d  m1          and #$0f
877f  m1          adc #$03
8781  m1          sta $24
8783  m1          lda [$1c],y              ; v
8785  m1          iny
8786  m1          sta $0000,x
8789  m1          inx
878a  m1          dec $24
878c  m1          bne $8786
878e  m1          jmp $8692
.routine unpack_code3_low bb:8791 bb:87b5 19 m1=19
8791  m1          lda [$1c],y
8793  m1          iny
8794  m1          sta $2a
8796  m1          sta $2e
8798  m1          lda [$2a]                ; n
879a  m1          adc #$03
879c  m1          sta $24
879e  m1          lda [$2e]
87a0  m1          sta $26
87a2  m1          lda [$1c],y
87a4  m1          iny
87a5  m1          sta $2a
87a7  m1          lda [$2a]
87a9  m1          ora $26                  ; v
87ab  m1          sta $0000,x
87ae  m1          inx
87af  m1          dec $24
87b1  m1          bne $87ab
87b3  m1          jmp $86ad

; Codes 4 and 5: run byte A or B, n + 3 times.
.routine unpack_code4_high bb:87b6 bb:87ca 10 m1=10
87b6  m1          lda $2e
87b8  m1          and #$0f
87ba  m1          adc #$03
87bc  m1          sta $24
87be  m1          lda $3a
87c0  m1          sta $0000,x
87c3  m1          inx
87c4  m1          dec $24
87c6  m1          bne $87c0
87c8  m1          jmp $8692
.routine unpack_code4_low bb:87cb bb:87e2 12 m1=12
87cb  m1          lda [$1c],y
87cd  m1          iny
87ce  m1          sta $2a
87d0  m1          lda [$2a]
87d2  m1          adc #$03
87d4  m1          sta $24
87d6  m1          lda $3a
87d8  m1          sta $0000,x
87db  m1          inx
87dc  m1          dec $24
87de  m1          bne $87d8
87e0  m1          jmp $86ad
.routine unpack_code5_high bb:87e3 bb:87f7 10 m1=10
87e3  m1          lda $2e
87e5  m1          and #$0f
87e7  m1          adc #$03
87e9  m1          sta $24
87eb  m1          lda $3b
87ed  m1          sta $0000,x
87f0  m1          inx
87f1  m1          dec $24
87f3  m1          bne $87ed
87f5  m1          jmp $8692
; Code 5, low position: goes on on the next page (the ADC at $87FF runs into it).
.routine unpack_code5_low_head bb:87f8 bb:8800 5 m1=5
87f8  m1          lda [$1c],y
87fa  m1          iny
87fb  m1          sta $2a
87fd  m1          lda [$2a]
87ff  m1          adc #$03


