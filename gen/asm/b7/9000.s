; Bank $B7, sprite drawing page 5: the end of the bit-piece command, the
; second command with pieces, the tile upload step of the draw loop, the loop's
; next-record step and exit, the slot mask tables and the unmirrored frame
; writers.
.page b7:9000
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 368
.modes m0=292 m1=76

.routine spr_cmd_tail_and_pieces_alt b7:9000 b7:90a9 64 m0=64
.routine spr_cmd_bit_pieces_end b7:9000 b7:9005 3 m0=3
.data b7:9006 b7:9025 spr_bit_piece_offsets
.insn b7:9000 b7:9001 b7:9003
9000  m0  dex
9001  m0  bpl $8fd8              ; the next piece, in the page before
9003  m0  jmp $90aa              ; spr_queue_frame_tiles

.routine spr_cmd_with_pieces_alt b7:9026 b7:90a9 61 m0=61
.insn b7:902b b7:9034 b7:9037 b7:9045 b7:9048 b7:9057 b7:905f b7:9064 b7:9076 b7:9092 b7:9098 b7:90a4
9026  m0  plx
9027  m0  lda $0016,y            ; camera test
902a  m0  sec
902b  m0  sbc #imm
902e  m0  sec
902f  m0  sbc $1973
9032  m0  sta $8a
9034  m0  adc #imm
9037  m0  cmp #imm
903a  m0  bcs $90a7
903c  m0  lda $0012,y
903f  m0  sbc $196d
9042  m0  sta $88
9044  m0  clc
9045  m0  adc #imm
9048  m0  cmp #imm
904b  m0  bcs $90a7
904d  m0  lda $001e,y
9050  m0  sta $1a
9052  m0  sta $1c
9054  m0  lda $8a
9056  m0  clc
9057  m0  adc #imm
905a  m0  sta $8a
905c  m0  lda $88
905e  m0  sec
905f  m0  sbc #imm
9062  m0  sta $88
9064  m0  jsr $92bc              ; spr_write_frame, whatever the flip bits
9067  m0  ldx $6e                ; first piece
9069  m0  lda $1524,x
906c  m0  tax
906d  m0  lda $58,x
906f  m0  sta $3e
9071  m0  lda $68,x
9073  m0  sta $40
9075  m0  xba
9076  m0  and #imm
9079  m0  clc
907a  m0  adc $1a
907c  m0  sta $1c
907e  m0  stz $38                ; no extra Y offset
9080  m0  jsr $9a6f              ; spr_draw_piece_column_alt
9083  m0  ldx $6e                ; second piece
9085  m0  lda $1524,x
9088  m0  tax
9089  m0  lda $6a,x
908b  m0  sta $3e
908d  m0  lda $6c,x
908f  m0  sta $40
9091  m0  xba
9092  m0  and #imm
9095  m0  clc
9096  m0  adc $1a
9098  m0  eor #imm
909b  m0  sta $1c
909d  m0  lda $62,x              ; motion_speed_x: extra Y offset
909f  m0  sta $38
90a1  m0  jsr $9a6f
90a4  m0  jmp $90aa
90a7  m0  jmp $895f              ; choice: off screen on either axis; both window tests branch to this one jump

; Tile upload of a changed dynamic frame.
.routine spr_queue_frame_tiles b7:90aa b7:913f 80 m0=80
.insn b7:90aa
90aa  m0  ldx $6e                ; the record being drawn
90ac  m0  lda $1524,x
90af  m0  tax
90b0  m0  lda $22,x              ; frame_drawn
90b2  m0  cmp $20,x              ; frame_loaded
90b4  m0  bne $90b9
90b6  m0  jmp $9140              ; no upload
90b9  m0  sta $20,x
90bb  m0  ldx $155e              ; vram_queue_tail
90be  m0  tya
90bf  m0  clc
90c0  m0  adc $28
90c2  m0  tay                    ; the tiles follow the part records
90c3  m0  sta $1566,x
90c6  m0  lda $23
90c8  m0  and #imm
90cb  m0  xba
90cc  m0  lsr a
90cd  m0  lsr a
90ce  m0  lsr a
90cf  m0  sta $1562,x
90d2  m0  sta $84
90d4  m0  tya
90d5  m0  clc
90d6  m0  adc $84
90d8  m0  tay                    ; source of the second block
90d9  m0  lda $1a
90db  m0  and #imm
90de  m0  asl a
90df  m0  asl a
90e0  m0  asl a
90e1  m0  asl a
90e2  m0  sta $1564,x
90e5  m0  lda $2a
90e7  m0  ora #imm
90ea  m0  sta $1568,x
90ed  m0  txa
90ee  m0  clc
90ef  m0  adc #imm               ; record stride
90f2  m0  tax
90f3  m0  stz $1568,x
90f6  m0  lda $25
90f8  m0  and #imm
90fb  m0  beq $9130
90fd  m0  xba                    ; second block
90fe  m0  lsr a
90ff  m0  lsr a
9100  m0  lsr a
9101  m0  sta $1562,x
9104  m0  lda $24
9106  m0  and #imm
9109  m0  asl a
910a  m0  asl a
910b  m0  asl a
910c  m0  asl a
910d  m0  sta $84
910f  m0  lda $1a
9111  m0  and #imm
9114  m0  asl a
9115  m0  asl a
9116  m0  asl a
9117  m0  asl a
9118  m0  clc
9119  m0  adc $84
911b  m0  sta $1564,x
911e  m0  tya
911f  m0  sta $1566,x
9122  m0  lda $2a
9124  m0  ora #imm
9127  m0  sta $1568,x
912a  m0  txa
912b  m0  clc
912c  m0  adc #imm
912f  m0  tax
9130  m0  stx $155e
9133  m0  stz $1568,x            ; terminator
9136  m0  cpx #imm               ; capacity offset
9139  m0  bcc $9140
913b  m0  lda $80
913d  m0  sta $1560

; Next record and exit of the object draw loop.
.routine spr_object_loop_next b7:9140 b7:9153 10 m0=10
.insn b7:9140 b7:9146 b7:914e
9140  m0  inc $6e                ; spr_list_index
9142  m0  inc $6e
9144  m0  lda $6e
9146  m0  cmp #imm               ; list end
9149  m0  beq $914e
914b  m0  jmp $8868              ; loop head
914e  m0  pea $8080              ; spr_object_loop_exit
9151  m0  plb
9152  m0  plb
9153  m0  rtl

.data b7:9154 b7:91d3 spr_size_masks
.data b7:91d4 b7:9253 spr_hi_bit_masks

; Unmirrored frame writers: entries and the slot loop (ends in the next page).
.routine spr_write_frame_family b7:9254 b7:9400 214 m0=138 m1=76
.insn b7:9254 b7:926f b7:928a b7:92bc b7:92db b7:92ec b7:92ef b7:92f2 b7:9305 b7:934e b7:9363 b7:9371 b7:93be b7:93c6 b7:93d4
.insn b7:93d6 b7:93e5 b7:93fb b7:93ff
9254  m0  ldy #imm               ; spr_write_frame_static
9257  m0  lda [$28],y
9259  m0  sta $1e
925b  m0  ldy #imm
925e  m0  lda [$28],y
9260  m0  sta $20
9262  m0  ldy #imm
9265  m0  lda [$28],y
9267  m0  sta $22
9269  m0  ldy #imm               ; first part
926c  m0  jmp $92db
926f  m0  ldy #imm               ; spr_write_frame_part1
9272  m0  lda [$28],y
9274  m0  sta $1e
9276  m0  ldy #imm
9279  m0  lda [$28],y
927b  m0  sta $20
927d  m0  ldy #imm
9280  m0  lda [$28],y
9282  m0  sta $22
9284  m0  ldy #imm
9287  m0  jmp $92db
928a  m0  ldy #imm               ; spr_write_frame_part2
928d  m0  lda [$28],y
928f  m0  and #imm
9292  m0  clc
9293  m0  adc $1a
9295  m0  sta $1c                ; group-1 tile word
9297  m0  ldy #imm
929a  m0  lda [$28],y
929c  m0  sta $1f
929e  m0  ldy #imm
92a1  m0  lda [$28],y
92a3  m0  sta $21
92a5  m0  ldy #imm
92a8  m0  lda [$28],y
92aa  m0  sta $24
92ac  m0  sep #$20
92ae  m1  ldy #imm
92b1  m1  lda [$28],y
92b3  m1  sta $1e                ; group-1 count
92b5  m1  rep #$20
92b7  m0  ldy $84                ; where part 1 stopped
92b9  m0  jmp $92db
92bc  m0  ldy #imm               ; spr_write_frame
92bf  m0  lda [$28],y
92c1  m0  sta $1e
92c3  m0  ldy #imm
92c6  m0  lda [$28],y
92c8  m0  sta $20
92ca  m0  ldy #imm
92cd  m0  lda [$28],y
92cf  m0  sta $22
92d1  m0  ldy #imm
92d4  m0  lda [$28],y
92d6  m0  sta $24
92d8  m0  ldy #imm
92db  m0  lda $82                ; room for all three groups
92dd  m0  lsr a
92de  m0  lsr a
92df  m0  sep #$20
92e1  m1  tax
92e2  m1  adc $1e
92e4  m1  clc
92e5  m1  adc $1f
92e7  m1  clc
92e8  m1  adc $21
92ea  m1  bmi $92f2
92ec  m1  rep #$20               ; no room
92ee  m0  pla                    ; the writer's own return address
92ef  m0  jmp $914e              ; spr_object_loop_exit
92f2  m1  txa                    ; mask set-up
92f3  m1  lsr a
92f4  m1  lsr a
92f5  m1  and #imm
92f7  m1  sta $86
92f9  m1  txa
92fa  m1  and #imm
92fc  m1  tax
92fd  m1  lda $9154,x            ; spr_size_masks
9300  m1  sta $26
9302  m1  ldx $82
9304  m1  clc
9305  m1  dec $1e                ; group 1
9307  m1  bmi $9363
9309  m1  lda [$2c],y
930b  m1  rep #$20
930d  m0  and #imm
9310  m0  adc $8a
9312  m0  cmp #imm
9315  m0  bcs $934e
9317  m0  sbc #imm
931a  m0  sta $01,x
931c  m0  lda [$28],y
931e  m0  and #imm
9321  m0  clc
9322  m0  adc $88
9324  m0  cmp #imm
9327  m0  sep #$20
9329  m1  sta $00,x
932b  m1  lda $26
932d  m1  bcs $9331
932f  m1  and #imm
9331  m1  ora ($86)
9333  m1  sta ($86)
9335  m1  lda $26
9337  m1  bpl $9340
9339  m1  inc $86
933b  m1  lda #imm
933d  m1  clc
933e  m1  bra $9342
9340  m1  asl a
9341  m1  asl a
9342  m1  sta $26                ; choice: one store for both mask paths
9344  m1  rep #$20
9346  m0  lda $1c
9348  m0  sta $02,x
934a  m0  inx
934b  m0  inx
934c  m0  inx
934d  m0  inx
934e  m0  clc                    ; tile step
934f  m0  lda $1c
9351  m0  inc a
9352  m0  inc a
9353  m0  bit #$0010
9356  m0  beq $935b
9358  m0  adc #imm
935b  m0  sta $1c
935d  m0  sep #$20
935f  m1  iny
9360  m1  iny
9361  m1  bra $9305
9363  m1  lda $20                ; group 2 tile word
9365  m1  rep #$20
9367  m0  and #imm
936a  m0  clc
936b  m0  adc $1a
936d  m0  sta $1c
936f  m0  sep #$20
9371  m1  dec $1f                ; group 2
9373  m1  bmi $93c6
9375  m1  lda [$2c],y
9377  m1  rep #$20
9379  m0  and #imm
937c  m0  clc
937d  m0  adc $8a
937f  m0  cmp #imm
9382  m0  bcs $93be
9384  m0  sbc #imm
9387  m0  sta $01,x
9389  m0  lda [$28],y
938b  m0  and #imm
938e  m0  clc
938f  m0  adc $88
9391  m0  bit #$0100
9394  m0  sep #$20
9396  m1  sta $00,x
9398  m1  beq $93b4
939a  m1  stx $84
939c  m1  rep #$20
939e  m0  txa
939f  m0  and #imm
93a2  m0  lsr a
93a3  m0  lsr a
93a4  m0  tax
93a5  m0  lsr a
93a6  m0  lsr a
93a7  m0  sep #$20
93a9  m1  sta $86
93ab  m1  lda $91d4,x            ; spr_hi_bit_masks
93ae  m1  ora ($86)
93b0  m1  sta ($86)
93b2  m1  ldx $84
93b4  m1  rep #$20
93b6  m0  lda $1c
93b8  m0  sta $02,x
93ba  m0  inx
93bb  m0  inx
93bc  m0  inx
93bd  m0  inx
93be  m0  inc $1c                ; tile step
93c0  m0  sep #$20
93c2  m1  iny
93c3  m1  iny
93c4  m1  bra $9371
93c6  m1  lda $22                ; group 3 tile word
93c8  m1  rep #$20
93ca  m0  and #imm
93cd  m0  clc
93ce  m0  adc $1a
93d0  m0  sta $1c
93d2  m0  sep #$20
93d4  m1  dec $21                ; group 3
93d6  m1  bmi $9429
93d8  m1  lda [$2c],y
93da  m1  rep #$20
93dc  m0  and #imm
93df  m0  clc
93e0  m0  adc $8a
93e2  m0  cmp #imm
93e5  m0  bcs $9421
93e7  m0  sbc #imm
93ea  m0  sta $01,x
93ec  m0  lda [$28],y
93ee  m0  and #imm
93f1  m0  clc
93f2  m0  adc $88
93f4  m0  bit #$0100
93f7  m0  sep #$20
93f9  m1  sta $00,x
93fb  m1  beq $9417
93fd  m1  stx $84
93ff  m1  rep #$20               ; goes on in the next page

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:9080 jsr b7:90a1 jsr
