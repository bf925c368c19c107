; Bank $80, page $8400: game-state initialisation, scene start, brightness and
; fade, the overlay start and frame, the lead-object spawn, the CGRAM queue and
; the channel-0 transfer. Callers run with D = 0 and a DB that maps low work RAM
; and the I/O registers; the routines that need DB = $80 set it themselves.
; choice: where a range is known only up to the start of its last instruction
; (kern_start_scene to $84C4, the display-step head to $87FF), LAST is that
; instruction's last byte.
.page 80:8400
.total 373
.modes m0=330 m1=39 m3=4

.routine kern_init_game_state 80:8411 80:8492 46 m0=46
.insn 80:8411
8411  m0          ldx #imm               ; first address of the cleared block
8414  m0          ldy #imm               ; count n: n + 1 bytes are cleared
8417  m0          stz $00,x              ; word store one byte further on each pass
8419  m0          inx
841a  m0          dey
841b  m0          bne $8417
841d  m0          stz $05bb
8420  m0          stz $05bd
8423  m0          stz $05b7
8426  m0          lda $053b
8429  m0          sta $06a1
842c  m0          lda #imm
842f  m0          sta $c0                ; area_index
8431  m0          sta $05b9
8434  m0          lda #imm
8437  m0          sta $05b5              ; lead_index
843a  m0          stz $05af              ; state_flags
843d  m0          stz $05b1              ; state_flags_2
8440  m0          stz $c2                ; play_frame_count, low word then high word
8442  m0          stz $c4
8444  m0          jsr $912f              ; kern_reset_05d5_count
8447  m0          lda #imm
844a  m0          sta $0630
844d  m0          lda #imm
8450  m0          tsb $0615
8453  m0          lda #imm
8456  m0          tsb $0625
8459  m0          lda #imm
845c  m0          tsb $061b
845f  m0          lda #imm
8462  m0          tsb $0621
8465  m0          lda #imm
8468  m0          sta $0611
846b  m0          lda #imm
846e  m0          sta $0613
8471  m0          jsl $b4800c            ; mode_mark_all_entries
8475  m0          stz $0523              ; input_source
8478  m0          lda #imm
847b  m0          sta $00052f
847f  m0          lda #imm
8482  m0          sta $000525            ; demo_cursor
8486  m0          stz $0527              ; demo_frame_count
8489  m0          lda #imm
848c  m0          sta $0541
848f  m0          stz $0543
8492  m0          rtl

; A frame routine: runs the scene set-up, installs the scene's frame routine
; and ends the frame.
.routine kern_start_scene 80:8493 80:84c6 22 m0=17 m1=5
8493  m0          phk
8494  m0          plb
8495  m0          lda #imm
8498  m0          sta $52                ; nmi_hook_ptr address
849a  m0          lda #imm
849d  m0          sta $54                ; nmi_hook_ptr bank (and $55)
849f  m0          jsl $bb8576            ; scene_setup_run
84a3  m0          phk
84a4  m0          plb
84a5  m0          lda #imm               ; brightness (low) and fade_step (high)
84a8  m0          jsl $808501
84ac  m0          sep #$20
84ae  m1          lda $0773              ; scene_frame_select, low byte only
84b1  m1          sta $58
84b3  m1          lda $0771              ; scene_vblank_select, low byte only
84b6  m1          sta $56
84b8  m1          rep #$20
84ba  m0          lda #imm
84bd  m0          ldx #imm
84c0  m0          sta $4e
84c2  m0          stx $50
84c4  m0          jmp $8384              ; kern_end_frame

.routine kern_return 80:84ec 80:84ec 1 m0=1
84ec  m0          rtl

.routine kern_set_brightness 80:8501 80:8507 3 m0=3
8501  m0          stz $04ed              ; fade_step and fade_timer
8504  m0          sta $04ec              ; brightness_mirror and fade_step
8507  m0          rtl

.routine kern_fade_step 80:8508 80:854f 29 m0=4 m1=25
.inmode m1 80:850a 80:8548
.insn 80:854d
8508  m0          sep #$20
850a  m1          lda $04ed              ; fade_step
850d  m1          beq $8548
850f  m1          bmi $852e
8511  m1          inc $04ee              ; fade up: fade_timer + 1
8514  m1          cmp $04ee
8517  m1          bne $8548
8519  m1          stz $04ee
851c  m1          inc $04ec
851f  m1          lda #$0f               ; maximum brightness
8521  m1          cmp $04ec
8524  m1          bcs $8548              ; still at or below the maximum
8526  m1          sta $04ec
8529  m1          stz $04ed
852c  m1          bra $8548
852e  m1          and #$7f               ; period of the fade down
8530  m1          inc $04ee
8533  m1          cmp $04ee
8536  m1          bne $8548
8538  m1          stz $04ee
853b  m1          dec $04ec
853e  m1          beq $8542              ; choice: zero takes the same two stores as bit 7 set
8540  m1          bpl $8548
8542  m1          stz $04ed
8545  m1          stz $04ec
8548  m1          rep #$20
854a  m0          lda $1d89              ; overlay_request
854d  m0          bne $8550              ; kern_overlay_start ends this call
854f  m0          rtl

.routine kern_overlay_start 80:8550 80:8659 114 m0=111 m1=3
.inmode m1 80:8560 80:8565
8550  m0          lda #imm
8553  m0          sta $00044a            ; sound_mute
8557  m0          lda #imm
855a  m0          jsl $b28018            ; snd_send_effect
855e  m0          sep #$20
8560  m1          lda #imm
8562  m1          sta $2132              ; COLDATA
8565  m1          rep #$20
8567  m0          lda $04e4
856a  m0          and #imm
856d  m0          sta $04e4              ; dma_enable_mirror
8570  m0          lda #imm
8573  m0          tsb $05af
8576  m0          stz $1d89              ; overlay_request
8579  m0          lda #imm
857c  m0          sta $1d8b              ; overlay_timer_a
857f  m0          lda #imm
8582  m0          sta $1d8f              ; overlay_timer_b
8585  m0          ldy #imm               ; object kind
8588  m0          jsl $bb8588            ; obj_spawn_multiblock; its carry is not looked at
858c  m0          ldx $76                ; slot_ptr
858e  m0          lda $1e,x              ; choice: record fields as direct page,X (D = 0)
8590  m0          and #imm
8593  m0          ora #imm
8596  m0          sta $1e,x              ; object_record.attr
8598  m0          lda $c0                ; area_index
859a  m0          cmp #imm
859d  m0          bne $85a7
859f  m0          lda $16,x
85a1  m0          clc
85a2  m0          adc #imm
85a5  m0          sta $16,x              ; object_record.pos_y
85a7  m0          lda $1e,x
85a9  m0          ora #imm
85ac  m0          sta $1e,x
85ae  m0          lda #imm
85b1  m0          sta $5e,x              ; object_record.motion_anchor_y
85b3  m0          phb
85b4  m0          phk
85b5  m0          plb
85b6  m0          lda $05e3              ; lead_record_index * 8
85b9  m0          asl a
85ba  m0          asl a
85bb  m0          asl a
85bc  m0          tax
85bd  m0          ldy $c679,x            ; lead_record_table word +0: the text
85c0  m0          ldx #imm
85c3  m0          dey
85c4  m0          inx
85c5  m0          iny
85c6  m0          lda $0000,y
85c9  m0          and #imm
85cc  m0          sta $7effe0,x          ; the zero word that ends the text is stored too
85d0  m0          bne $85c4
85d2  m0          inc $05e3
85d5  m0          plb
85d6  m0          ldx #imm
85d9  m0          lda #imm
85dc  m0          sta $1d8d              ; overlay_colour_a
85df  m0          sta $7e2f80,x
85e3  m0          dex
85e4  m0          dex
85e5  m0          bpl $85df
85e7  m0          lda #imm
85ea  m0          sta $1d91              ; overlay_colour_b
85ed  m0          ldx #imm
85f0  m0          lda #imm
85f3  m0          sta $42
85f5  m0          lda #imm
85f8  m0          sta $44
85fa  m0          sta $48
85fc  m0          lda $073c,x            ; palette_slot_ids
85ff  m0          phx                    ; choice: X saved on the stack around the table index
8600  m0          asl a
8601  m0          tax
8602  m0          lda $fd3201,x
8606  m0          plx
8607  m0          sec
8608  m0          sbc #imm
860b  m0          clc
860c  m0          adc #imm
860f  m0          sta $46
8611  m0          jsr $865a              ; kern_copy_palette
8614  m0          lda $42
8616  m0          sec
8617  m0          sbc #imm
861a  m0          sta $42
861c  m0          dex
861d  m0          dex
861e  m0          cpx #imm
8621  m0          bcs $85fc
8623  m0          ldx #imm
8626  m0          lda $fd3201,x
862a  m0          dec a                  ; choice: the minus two as two DEC A
862b  m0          dec a
862c  m0          sta $46
862e  m0          lda #imm
8631  m0          sta $48
8633  m0          lda #imm
8636  m0          sta $42
8638  m0          jsr $865a
863b  m0          ldx #imm
863e  m0          lda $fd3201,x
8642  m0          dec a
8643  m0          dec a
8644  m0          sta $46
8646  m0          lda #imm
8649  m0          sta $48
864b  m0          lda #imm
864e  m0          sta $42
8650  m0          jsr $865a
8653  m0          lda #imm
8656  m0          tsb $05b1              ; the request kern_overlay_display_step takes
8659  m0          rtl

; Copies words n down to 2 from [$46] to [$42]; word 0 of the destination is 0.
.routine kern_copy_palette 80:865a 80:8668 9 m0=9
865a  m0          ldy #imm
865d  m0          lda [$46],y
865f  m0          sta [$42],y
8661  m0          dey
8662  m0          dey
8663  m0          bne $865d
8665  m0          tya
8666  m0          sta [$42],y            ; choice: indexed form with Y = 0 (same length and cycles as [$42])
8668  m0          rts

.routine kern_spawn_lead_object 80:8669 80:86c8 42 m0=42
8669  m0          lda #imm
866c  m0          sta $80                ; vram_queue_budget
866e  m0          lda $05e3
8671  m0          asl a
8672  m0          asl a
8673  m0          asl a
8674  m0          tax
8675  m0          lda $80c67b,x          ; lead_record_table word +2
8679  m0          pha                    ; choice: the word kept on the stack while Y is made
867a  m0          and #imm
867d  m0          tay                    ; object kind
867e  m0          pla
867f  m0          bpl $86a0              ; bit 15 clear: obj_spawn
8681  m0          bit #$2000
8684  m0          bne $8697
8686  m0          bit #$4000
8689  m0          bne $8691
868b  m0          jsl $bb85b5            ; choice: allocator blocks in this order; obj_spawn_noblock_reset
868f  m0          bra $86a4
8691  m0          jsl $bb85b8            ; obj_spawn_noblock
8695  m0          bra $86a4
8697  m0          lda #imm               ; block count
869a  m0          jsl $bb85f7            ; obj_spawn_multiblock_n
869e  m0          bra $86a4
86a0  m0          jsl $bb8585            ; obj_spawn
86a4  m0          stz $05b5              ; lead_index
86a7  m0          ldx $76
86a9  m0          stx $04f9              ; player_lead_ptr
86ac  m0          lda #imm
86af  m0          cpx $0501              ; player1_object_ptr
86b2  m0          beq $86b7
86b4  m0          lda #imm
86b7  m0          sta $72                ; companion_block_ptr
86b9  m0          lda $38,x              ; object_record.state
86bb  m0          bmi $86be
86bd  m0          rtl
86be  m0          eor #imm
86c1  m0          inc a
86c2  m0          jsl $bb85e2            ; gfx_load_frame_set
86c6  m0          phk
86c7  m0          plb
86c8  m0          rtl

; Counts the overlay timers down, blends two palette areas and dispatches the
; overlay object like the object walk does; leaves by RTL into its handler.
.routine kern_overlay_frame 80:86c9 80:8768 62 m0=62
86c9  m0          lda $1d8b              ; overlay_timer_a
86cc  m0          beq $86d6
86ce  m0          dec $1d8b              ; choice: decrements on the cell itself
86d1  m0          bmi $86d6
86d3  m0          stz $1d8b
86d6  m0          lda $1d8f              ; overlay_timer_b
86d9  m0          beq $86e9
86db  m0          dec $1d8f
86de  m0          dec $1d8f
86e1  m0          dec $1d8f
86e4  m0          bmi $86e9
86e6  m0          stz $1d8f
86e9  m0          lda #imm
86ec  m0          sta $42
86ee  m0          lda #imm
86f1  m0          sta $44
86f3  m0          sta $1c
86f5  m0          lda #imm
86f8  m0          sta $1a
86fa  m0          lda $1d8b
86fd  m0          cmp #imm
8700  m0          bcc $8705
8702  m0          lda #imm
8705  m0          and #imm
8708  m0          ldx $1d8d              ; overlay_colour_a
870b  m0          ldy #imm
870e  m0          jsl $bbc80f            ; colour blend
8712  m0          lda #imm
8715  m0          sta $42
8717  m0          lda #imm
871a  m0          sta $44
871c  m0          sta $1c
871e  m0          lda #imm
8721  m0          sta $1a
8723  m0          lda $1d8f
8726  m0          cmp #imm
8729  m0          bcc $872e
872b  m0          lda #imm
872e  m0          and #imm
8731  m0          ldx $1d91              ; overlay_colour_b
8734  m0          ldy #imm
8737  m0          jsl $bbc80f
873b  m0          lda #imm
873e  m0          sta $7e2f80            ; overlay_palette_buffer, first word
8742  m0          lda #imm
8745  m0          sta $04f7              ; object_continuation_vector bank (and $04F8)
8748  m0          lda #imm
874b  m0          sta $04f5              ; object_continuation_vector address
874e  m0          ldy $76
8750  m0          sty $70                ; current_object_ptr
8752  m0          lda $0004,y            ; choice: record fields through absolute,Y
8755  m0          pha
8756  m0          plb                    ; DB := handler_db; handler_bank stays on the stack
8757  m0          lda $0002,y
875a  m0          pha
875b  m0          lda $0006,y
875e  m0          sta $6a                ; object_data_ptr
8760  m0          lda $0038,y
8763  m0          and #imm
8766  m0          asl a
8767  m0          tax
8768  m0          rtl                    ; into the handler at object_record.handler + 1

.routine kern_cgram_queue_step 80:8799 80:87d4 27 m0=21 m1=6
.inmode m1 80:87c6 80:87d2
8799  m0          lda $1d8b              ; overlay_timer_a
879c  m0          bne $87f9              ; overlay display path
879e  m0          lda $e6                ; cgram_queue_read
87a0  m0          cmp $e8                ; cgram_queue_write
87a2  m0          beq $87d4
87a4  m0          asl a
87a5  m0          asl a
87a6  m0          tax
87a7  m0          lda $e6
87a9  m0          inc a
87aa  m0          and #$000f             ; ring mask
87ad  m0          sta $e6
87af  m0          lda #$2200
87b2  m0          sta $4300              ; DMAP0 / BBAD0
87b5  m0          lda #$0020
87b8  m0          sta $4305              ; byte count, the same for every entry
87bb  m0          lda $06fc,x
87be  m0          sta $4302
87c1  m0          lda $06fe,x
87c4  m0          sep #$20
87c6  m1          sta $4304              ; source bank
87c9  m1          xba
87ca  m1          sta $2121              ; CGADD: first colour
87cd  m1          lda #$01
87cf  m1          sta $420b
87d2  m1          rep #$20
87d4  m0          rtl

.routine kern_cgram_queue_flush 80:87d5 80:87df 5 m0=5
87d5  m0          jsl $808799
87d9  m0          lda $e6
87db  m0          cmp $e8
87dd  m0          bne $87d5
87df  m0          rtl

.routine kern_dma0_transfer 80:87e0 80:87f8 10 m0=6 m3=4
.inmode m3 80:87ee 80:87f6
87e0  m0          sta $4302
87e3  m0          sty $4305
87e6  m0          lda #$1801
87e9  m0          sta $4300
87ec  m0          sep #$30               ; clears the high bytes of X and Y
87ee  m3          stx $4304
87f1  m3          lda #$01
87f3  m3          sta $420b
87f6  m3          rep #$30
87f8  m0          rtl

; Head of the overlay display path; it goes on in the next page.
.routine kern_overlay_display_step_head 80:87f9 80:8800 3 m0=3
.insn 80:87f9 80:87ff
87f9  m0          lda #imm
87fc  m0          trb $05b1              ; state_flags_2: the overlay request
87ff  m0          beq $8804              ; no request: skip the set-up call

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn 80:8431 80:8471 80:873e
