; Bank $B7, sprite drawing page 3: the frame start entries, the object draw
; loop with its writer choice and command dispatch, the single-frame drawing
; commands, and the start of the part-list command.
.page b7:8800
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 442
.modes m0=442

.data b7:8800 b7:880e spr_slot_high_bits_table

; Frame start entries.
.routine spr_frame_entries b7:880f b7:8856 34 m0=34
.insn b7:880f b7:883e b7:8845 b7:884b
880f  m0  phk                    ; spr_begin_frame
8810  m0  plb
8811  m0  jsl $b79bcc            ; spr_sort_draw_order
8815  m0  lda #imm
8818  m0  sta $82                ; oam_fill_ptr
881a  m0  ldx #imm
881d  m0  stz $00,x
881f  m0  stz $02,x
8821  m0  stz $04,x
8823  m0  stz $06,x
8825  m0  stz $08,x
8827  m0  stz $0a,x
8829  m0  stz $0c,x
882b  m0  stz $0e,x
882d  m0  stz $10,x
882f  m0  stz $12,x
8831  m0  stz $14,x
8833  m0  stz $16,x
8835  m0  stz $18,x
8837  m0  stz $1a,x
8839  m0  stz $1c,x
883b  m0  stz $1e,x
883d  m0  rtl
883e  m0  phk                    ; spr_draw_objects
883f  m0  plb
8840  m0  jsl $b78857
8844  m0  rtl
8845  m0  phk                    ; spr_draw_lists
8846  m0  plb
8847  m0  jsl $b6804b            ; spr_emit_object_list
884b  m0  jsr $85fc              ; spr_draw_fixed_overlay
884e  m0  jsl $bb85be            ; spr_draw_bb_overlay
8852  m0  jsl $b78857            ; object draw loop
8856  m0  rtl

; Object draw loop.
.routine spr_object_loop b7:8857 b7:89ed 172 m0=172
.data b7:89cf b7:89e4 spr_cmd_table
.insn b7:8857 b7:885d b7:8861 b7:8868 b7:886a b7:8875 b7:8882 b7:8885 b7:888d b7:88b3 b7:88b6 b7:88bc b7:88c2 b7:88c9
.insn b7:88da b7:88dc b7:8904 b7:8910 b7:8914 b7:891d b7:8920 b7:892e b7:8931 b7:8936 b7:8947 b7:894a b7:8952 b7:8957
.insn b7:895c b7:895f b7:8962 b7:8968 b7:896b b7:8973 b7:8978 b7:898e b7:8991 b7:8998 b7:89a9 b7:89ac b7:89b3 b7:89c4
.insn b7:89c7 b7:89cc b7:89e5
8857  m0  lda $82
8859  m0  lsr a
885a  m0  lsr a
885b  m0  lsr a
885c  m0  lsr a
885d  m0  and #imm
8860  m0  clc
8861  m0  adc #imm
8864  m0  sta $86                ; oam_high_ptr
8866  m0  stz $6e                ; spr_list_index
8868  m0  lda $82                ; loop head
886a  m0  cmp #imm               ; end of oam_shadow
886d  m0  bne $8875
886f  m0  pea $8080
8872  m0  plb
8873  m0  plb
8874  m0  rtl
8875  m0  phk
8876  m0  plb
8877  m0  ldx $6e                ; choice: the list read through X (the record fetch of the commands has the same shape)
8879  m0  lda $1524,x            ; draw_order_list
887c  m0  tay
887d  m0  lda $0000,y            ; behaviour
8880  m0  bne $8885
8882  m0  jmp $9140              ; spr_object_loop_next
8885  m0  ldx $24,y              ; frame
8887  m0  txa
8888  m0  cmp $0022,y            ; frame_drawn
888b  m0  beq $88da
888d  m0  cpx #imm               ; dynamic threshold
8890  m0  bcc $88da
8892  m0  asl a                  ; choice: bit 15 tested by ASL, the AND $7FFF made by the LSR after it
8893  m0  bcs $88a1
8895  m0  lda $bc8000,x          ; spr_frame_table
8899  m0  sta $28
889b  m0  lda $bc8002,x
889f  m0  bra $88b3
88a1  m0  lsr a
88a2  m0  adc $7ffffe            ; carry clear: bit 0 of the doubled frame
88a6  m0  tax
88a7  m0  lda $7f0000,x          ; RAM frame table
88ab  m0  sta $28
88ad  m0  lda $7f0002,x
88b1  m0  ldx $24,y              ; the frame value again
88b3  m0  sta $2a
88b5  m0  phy                    ; upload size
88b6  m0  ldy #imm
88b9  m0  lda [$28],y
88bb  m0  clc
88bc  m0  ldy #imm
88bf  m0  adc [$28],y
88c1  m0  ply
88c2  m0  and #imm
88c5  m0  xba
88c6  m0  lsr a
88c7  m0  lsr a
88c8  m0  lsr a
88c9  m0  adc #imm
88cc  m0  adc $1560              ; vram_queue_bytes
88cf  m0  cmp $80                ; vram_queue_budget
88d1  m0  bcs $88d8
88d3  m0  sta $1560
88d6  m0  bra $88da
88d8  m0  ldx $20,y              ; over budget: frame_loaded
88da  m0  stx $22,y              ; frame_drawn
88dc  m0  txa                    ; draw lookup
88dd  m0  asl a
88de  m0  beq $8882              ; 0 or $8000: nothing drawn
88e0  m0  bcs $88f1
88e2  m0  lda $bc8000,x
88e6  m0  sta $28
88e8  m0  inc a
88e9  m0  sta $2c
88eb  m0  lda $bc8002,x
88ef  m0  bra $8904
88f1  m0  lsr a
88f2  m0  adc $7ffffe            ; carry clear: bit 0 of the doubled frame
88f6  m0  tax                    ; X keeps the entry offset
88f7  m0  lda $7f0000,x
88fb  m0  sta $28
88fd  m0  inc a
88fe  m0  sta $2c
8900  m0  lda $7f0002,x
8904  m0  sta $2a
8906  m0  sta $2e
8908  m0  lda $0026,y            ; attr2
890b  m0  bpl $8910
890d  m0  jmp $89c4              ; command path
8910  m0  lda $0016,y            ; visibility: pos_y
8913  m0  sec
8914  m0  sbc #imm
8917  m0  sec
8918  m0  sbc $1973              ; camera_y
891b  m0  sta $8a
891d  m0  adc #imm               ; with the carry of the subtraction
8920  m0  cmp #imm
8923  m0  bcs $895f
8925  m0  lda $0012,y            ; pos_x, with the carry clear: one less
8928  m0  sbc $196d              ; camera_x
892b  m0  sta $88
892d  m0  clc
892e  m0  adc #imm
8931  m0  cmp #imm
8934  m0  bcs $895f
8936  m0  lda $001e,y            ; spr_pick_writer
8939  m0  sta $1a
893b  m0  sta $1c
893d  m0  bit #$8000
8940  m0  bne $8989
8942  m0  bit #$4000
8945  m0  bne $8968
8947  m0  lda $88                ; no mirroring
8949  m0  sec
894a  m0  sbc #imm
894d  m0  sta $88
894f  m0  lda $8a
8951  m0  clc
8952  m0  adc #imm
8955  m0  sta $8a
8957  m0  cpx #imm
895a  m0  bcs $8962
895c  m0  jsr $9254              ; spr_write_frame_static
895f  m0  jmp $9140
8962  m0  jsr $92bc              ; spr_write_frame
8965  m0  jmp $90aa              ; spr_queue_frame_tiles
8968  m0  lda $88                ; horizontal mirroring
896a  m0  sec
896b  m0  sbc #imm
896e  m0  sta $88
8970  m0  lda $8a
8972  m0  clc
8973  m0  adc #imm
8976  m0  sta $8a
8978  m0  cpx #imm
897b  m0  bcs $8983
897d  m0  jsr $942e              ; spr_write_frame_mirror_1_static
8980  m0  jmp $9140
8983  m0  jsr $9496              ; spr_write_frame_mirror_1
8986  m0  jmp $90aa
8989  m0  bit #$4000
898c  m0  bne $89a9
898e  m0  lda $88                ; vertical mirroring
8990  m0  sec
8991  m0  sbc #imm
8994  m0  sta $88
8996  m0  inc $8a
8998  m0  cpx #imm
899b  m0  bcs $89a3
899d  m0  jsr $9619              ; spr_write_frame_mirror_2_static
89a0  m0  jmp $9140
89a3  m0  jsr $9681              ; spr_write_frame_mirror_2
89a6  m0  jmp $90aa
89a9  m0  lda $88                ; both mirrorings
89ab  m0  sec
89ac  m0  sbc #imm
89af  m0  sta $88
89b1  m0  inc $8a
89b3  m0  cpx #imm
89b6  m0  bcs $89be
89b8  m0  jsr $9801              ; spr_write_frame_mirror_12_static
89bb  m0  jmp $9140
89be  m0  jsr $9869              ; spr_write_frame_mirror_12
89c1  m0  jmp $90aa
89c4  m0  asl a                  ; command path: A holds attr2
89c5  m0  bmi $89e5              ; bit 14: not drawn
89c7  m0  and #imm
89ca  m0  phx                    ; the frame value for the command
89cb  m0  tax
89cc  m0  jmp ($89cf,x)          ; spr_cmd_table
89e5  m0  lda $0020,y            ; frame_drawn := frame_loaded
89e8  m0  sta $0022,y
89eb  m0  jmp $9140

; Single-frame commands.
.routine spr_cmd_screen_pos b7:89ee b7:89ff 8 m0=8
.insn b7:89f8
89ee  m0  plx
89ef  m0  lda $0012,y
89f2  m0  sta $88
89f4  m0  lda $0016,y
89f7  m0  sec
89f8  m0  sbc #imm
89fb  m0  sta $8a
89fd  m0  jmp $8936              ; spr_pick_writer

.routine spr_cmd_offset_pos b7:8a00 b7:8a46 31 m0=31
.insn b7:8a04 b7:8a09 b7:8a12 b7:8a1b b7:8a1e b7:8a26 b7:8a2b b7:8a39 b7:8a3c b7:8a44
8a00  m0  plx
8a01  m0  lda $0058,y            ; Y offset
8a04  m0  and #imm
8a07  m0  bpl $8a0c
8a09  m0  ora #imm               ; sign fill
8a0c  m0  xba
8a0d  m0  clc
8a0e  m0  adc $0016,y
8a11  m0  sec
8a12  m0  sbc #imm
8a15  m0  sec
8a16  m0  sbc $1973
8a19  m0  sta $8a
8a1b  m0  adc #imm
8a1e  m0  cmp #imm
8a21  m0  bcs $8a44
8a23  m0  lda $0057,y            ; X offset
8a26  m0  and #imm
8a29  m0  bpl $8a2e
8a2b  m0  ora #imm
8a2e  m0  xba
8a2f  m0  clc
8a30  m0  adc $0012,y
8a33  m0  sbc $196d              ; with the carry of the addition
8a36  m0  sta $88
8a38  m0  clc
8a39  m0  adc #imm
8a3c  m0  cmp #imm
8a3f  m0  bcs $8a44
8a41  m0  jmp $8936
8a44  m0  jmp $9140

.routine spr_cmd_two_part b7:8a47 b7:8b51 118 m0=118
.insn b7:8a4c b7:8a55 b7:8a58 b7:8a69 b7:8a6c b7:8a71 b7:8a85 b7:8a88 b7:8a90 b7:8a95 b7:8aa5 b7:8aac b7:8ab2 b7:8ab5
.insn b7:8abd b7:8ac8 b7:8ada b7:8aec b7:8aef b7:8afc b7:8b0e b7:8b1b b7:8b1e b7:8b2b b7:8b33 b7:8b45
8a47  m0  plx
8a48  m0  lda $0016,y            ; camera test
8a4b  m0  sec
8a4c  m0  sbc #imm
8a4f  m0  sec
8a50  m0  sbc $1973
8a53  m0  sta $8a
8a55  m0  adc #imm
8a58  m0  cmp #imm
8a5b  m0  bcc $8a60
8a5d  m0  jmp $8882
8a60  m0  lda $0012,y
8a63  m0  sbc $196d
8a66  m0  sta $88
8a68  m0  clc
8a69  m0  adc #imm
8a6c  m0  cmp #imm
8a6f  m0  bcc $8a74
8a71  m0  jmp $9140
8a74  m0  lda $001e,y
8a77  m0  sta $1a
8a79  m0  sta $1c
8a7b  m0  bit #$8000
8a7e  m0  bne $8ae7
8a80  m0  bit #$4000
8a83  m0  bne $8ab2
8a85  m0  lda $88                ; no mirroring
8a87  m0  sec
8a88  m0  sbc #imm
8a8b  m0  sta $88
8a8d  m0  lda $8a
8a8f  m0  clc
8a90  m0  adc #imm
8a93  m0  sta $8a
8a95  m0  jsr $926f              ; spr_write_frame_part1
8a98  m0  sty $84                ; where part 2 begins
8a9a  m0  ldy $6e
8a9c  m0  lda $1524,y
8a9f  m0  tay
8aa0  m0  lda $0026,y            ; attr2 bits into the attribute base
8aa3  m0  eor $1a
8aa5  m0  and #imm
8aa8  m0  eor $1a
8aaa  m0  sta $1a
8aac  m0  jsr $928a              ; spr_write_frame_part2
8aaf  m0  jmp $90aa
8ab2  m0  lda $88                ; horizontal mirroring
8ab4  m0  sec
8ab5  m0  sbc #imm
8ab8  m0  sta $88
8aba  m0  lda $8a
8abc  m0  clc
8abd  m0  adc #imm
8ac0  m0  sta $8a
8ac2  m0  jsr $9449              ; spr_write_frame_mirror_1_part1
8ac5  m0  lda $88
8ac7  m0  sec
8ac8  m0  sbc #imm
8acb  m0  sta $88
8acd  m0  sty $84
8acf  m0  ldy $6e
8ad1  m0  lda $1524,y
8ad4  m0  tay
8ad5  m0  lda $0026,y
8ad8  m0  eor $1a
8ada  m0  and #imm
8add  m0  eor $1a
8adf  m0  sta $1a
8ae1  m0  jsr $9464              ; spr_write_frame_mirror_1_part2
8ae4  m0  jmp $90aa
8ae7  m0  bit #$4000
8aea  m0  bne $8b1b
8aec  m0  lda $88                ; vertical mirroring
8aee  m0  sec
8aef  m0  sbc #imm
8af2  m0  sta $88
8af4  m0  inc $8a
8af6  m0  jsr $9634              ; spr_write_frame_mirror_2_part1
8af9  m0  lda $8a
8afb  m0  sec
8afc  m0  sbc #imm
8aff  m0  sta $8a
8b01  m0  sty $84
8b03  m0  ldy $6e
8b05  m0  lda $1524,y
8b08  m0  tay
8b09  m0  lda $0026,y
8b0c  m0  eor $1a
8b0e  m0  and #imm
8b11  m0  eor $1a
8b13  m0  sta $1a
8b15  m0  jsr $964f              ; spr_write_frame_mirror_2_part2
8b18  m0  jmp $90aa
8b1b  m0  lda $88                ; both mirrorings
8b1d  m0  sec
8b1e  m0  sbc #imm
8b21  m0  sta $88
8b23  m0  inc $8a
8b25  m0  jsr $981c              ; spr_write_frame_mirror_12_part1
8b28  m0  lda $88
8b2a  m0  sec
8b2b  m0  sbc #imm
8b2e  m0  sta $88
8b30  m0  lda $8a
8b32  m0  sec
8b33  m0  sbc #imm
8b36  m0  sta $8a
8b38  m0  sty $84
8b3a  m0  ldy $6e
8b3c  m0  lda $1524,y
8b3f  m0  tay
8b40  m0  lda $0026,y
8b43  m0  eor $1a
8b45  m0  and #imm
8b48  m0  eor $1a
8b4a  m0  sta $1a
8b4c  m0  jsr $9837              ; spr_write_frame_mirror_12_part2
8b4f  m0  jmp $90aa

.routine spr_cmd_with_pieces b7:8b52 b7:8bcf 58 m0=58
.insn b7:8b57 b7:8b60 b7:8b63 b7:8b71 b7:8b74 b7:8b83 b7:8b8b b7:8b90 b7:8ba2 b7:8bbc b7:8bc2
8b52  m0  plx
8b53  m0  lda $0016,y            ; camera test
8b56  m0  sec
8b57  m0  sbc #imm
8b5a  m0  sec
8b5b  m0  sbc $1973
8b5e  m0  sta $8a
8b60  m0  adc #imm
8b63  m0  cmp #imm
8b66  m0  bcs $8bcd
8b68  m0  lda $0012,y
8b6b  m0  sbc $196d
8b6e  m0  sta $88
8b70  m0  clc
8b71  m0  adc #imm
8b74  m0  cmp #imm
8b77  m0  bcs $8bcd
8b79  m0  lda $001e,y
8b7c  m0  sta $1a
8b7e  m0  sta $1c
8b80  m0  lda $8a
8b82  m0  clc
8b83  m0  adc #imm
8b86  m0  sta $8a
8b88  m0  lda $88
8b8a  m0  sec
8b8b  m0  sbc #imm
8b8e  m0  sta $88
8b90  m0  jsr $92bc              ; spr_write_frame, whatever the flip bits
8b93  m0  ldx $6e                ; first piece
8b95  m0  lda $1524,x
8b98  m0  tax
8b99  m0  lda $58,x
8b9b  m0  sta $3e
8b9d  m0  lda $68,x
8b9f  m0  sta $40
8ba1  m0  xba
8ba2  m0  and #imm
8ba5  m0  clc
8ba6  m0  adc $1a
8ba8  m0  sta $1c
8baa  m0  jsr $99fa              ; spr_draw_piece_column
8bad  m0  ldx $6e                ; second piece
8baf  m0  lda $1524,x
8bb2  m0  tax
8bb3  m0  lda $6a,x
8bb5  m0  sta $3e
8bb7  m0  lda $6c,x
8bb9  m0  sta $40
8bbb  m0  xba
8bbc  m0  and #imm
8bbf  m0  clc
8bc0  m0  adc $1a
8bc2  m0  eor #imm
8bc5  m0  sta $1c
8bc7  m0  jsr $99fa
8bca  m0  jmp $90aa
8bcd  m0  jmp $895f              ; choice: off screen on either axis; both window tests branch to this one jump

; Part-list command (goes on in the next page).
.routine spr_cmd_three_parts_start b7:8bd0 b7:8bff 21 m0=21
.insn b7:8bd0 b7:8bdd b7:8bfb b7:8bfe
8bd0  m0  plx
8bd1  m0  jsr $8bdd              ; spr_parts_draw_first
8bd4  m0  jsr $8c4a              ; spr_parts_draw_second
8bd7  m0  jsr $8bfb              ; spr_parts_draw_third
8bda  m0  jmp $9140
8bdd  m0  lda $005e,y            ; spr_parts_draw_first
8be0  m0  sta $2a
8be2  m0  lda $0024,y
8be5  m0  sta $34
8be7  m0  stz $28
8be9  m0  lda #imm               ; base address
8bec  m0  ldx $5c,y              ; steps
8bee  m0  beq $8bf7
8bf0  m0  clc
8bf1  m0  adc #imm               ; stride
8bf4  m0  dex
8bf5  m0  bne $8bf0
8bf7  m0  jsr $8c66              ; spr_draw_part_list
8bfa  m0  rts
8bfb  m0  lda $0024,y            ; spr_parts_draw_third
8bfe  m0  ldx $5e,y

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:884e jsl b7:8baa jsr b7:8bc7 jsr
