; Bank $B7, sprite drawing page 1: the sprite service table, the VRAM transfer
; queue entries, the screen positioning entries and the record frame drawing
; with its writer entries and the first part of its slot loop.
.page b7:8000
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 510
.modes m0=407 m1=103

; Service table: 18 three-byte JMP slots, thirteen of them translated.
.routine spr_service_table_and_queue b7:8000 b7:808c 55 m0=55
.routine spr_service_table b7:8000 b7:8035 13 m0=13
.data b7:8003 b7:8008 untranslated_slots
.data b7:8024 b7:8026 untranslated_slot
.data b7:802d b7:8032 untranslated_slots
.insn b7:8000 b7:8009 b7:800c b7:800f b7:8012 b7:8015 b7:8018 b7:801b b7:801e b7:8021 b7:8027 b7:802a b7:8033
8000  m0  jmp $85ba              ; spr_build_frame
8009  m0  jmp $8041              ; gfx_queue_vram_dma_tiles (same page: runs on)
800c  m0  jmp $880f              ; spr_begin_frame
800f  m0  jmp $883e              ; spr_draw_objects
8012  m0  jmp $8036              ; gfx_queue_vram_dma (same page: runs on)
8015  m0  jmp $808d              ; spr_draw_at_fixed_pos
8018  m0  jmp $80aa              ; spr_draw_object_world
801b  m0  jmp $80b8              ; spr_world_to_screen
801e  m0  jmp $8845              ; spr_draw_lists
8021  m0  jmp $80eb              ; spr_place_sprite
8027  m0  jmp $9d35              ; gfx_fill_span_tables
802a  m0  jmp $9d2b              ; gfx_fill_span_tables_next
8033  m0  jmp $a8f0              ; bg_test_area_flags

; VRAM transfer queue: records of 8 bytes from $1562, tail at $155E, bytes
; charged this frame at $1560, the budget in DP $80.
.routine gfx_queue_vram_dma b7:8036 b7:8040 5 m0=5
.routine gfx_queue_vram_dma_tiles b7:8041 b7:8053 12 m0=12
.routine vram_queue_append b7:8054 b7:808c 25 m0=25
.insn b7:8036 b7:8041 b7:8054
8036  m0  phx
8037  m0  ldx $155e
803a  m0  sta $1564,x            ; VRAM word address
803d  m0  lda $1d                ; byte count
803f  m0  bra $8054
8041  m0  phx
8042  m0  ldx $155e
8045  m0  asl a
8046  m0  asl a
8047  m0  asl a
8048  m0  asl a
8049  m0  sta $1564,x
804c  m0  lda $1c
804e  m0  and #imm
8051  m0  lsr a
8052  m0  lsr a
8053  m0  lsr a                  ; the bit shifted out is charged
8054  m0  sta $1562,x            ; common append
8057  m0  adc #imm               ; overhead plus the carry
805a  m0  adc $1560
805d  m0  cmp $80                ; budget
805f  m0  bcs $808b              ; over budget: carry set, nothing queued
8061  m0  sta $1560
8064  m0  lda $1a
8066  m0  sta $1566,x            ; source address
8069  m0  lda $1c
806b  m0  and #imm
806e  m0  ora #imm               ; bank byte and the valid bit
8071  m0  sta $1568,x
8074  m0  txa
8075  m0  clc
8076  m0  adc #imm               ; record stride
8079  m0  tax
807a  m0  stx $155e
807d  m0  stz $1568,x            ; terminator
8080  m0  cpx #imm               ; capacity offset
8083  m0  bcc $808b
8085  m0  lda $80                ; full: every later charge fails
8087  m0  sta $1560
808a  m0  clc
808b  m0  plx                    ; choice: both exits share the PLX and RTL
808c  m0  rtl

; Screen positioning entries.
.routine spr_positioning b7:808d b7:8132 92 m0=78 m1=14
.inmode m1 b7:80e3 b7:80e7
.inmode m1 b7:810e b7:8114
.inmode m1 b7:8121 b7:812d
.insn b7:80a5 b7:80ad b7:80b3
.routine spr_draw_at_fixed_pos b7:808d b7:80a9 21 m0=21
808d  m0  phb
808e  m0  phk
808f  m0  plb
8090  m0  lsr a
8091  m0  lsr a
8092  m0  lsr a
8093  m0  lsr a
8094  m0  sec
8095  m0  sbc #imm
8098  m0  sta $8a                ; spr_screen_y
809a  m0  txa
809b  m0  lsr a
809c  m0  lsr a
809d  m0  lsr a
809e  m0  lsr a
809f  m0  sec
80a0  m0  sbc #imm
80a3  m0  sta $88                ; spr_screen_x
80a5  m0  jsr $8133              ; spr_draw_record
80a8  m0  plb
80a9  m0  rtl
.routine spr_draw_object_world b7:80aa b7:80b7 8 m0=8
80aa  m0  phb
80ab  m0  phk
80ac  m0  plb
80ad  m0  jsl $b780b8            ; spr_world_to_screen
80b1  m0  bcs $80b6              ; off screen
80b3  m0  jsr $8133
80b6  m0  plb
80b7  m0  rtl
.routine spr_world_to_screen b7:80b8 b7:80ea 26 m0=22 m1=4
80b8  m0  sec
80b9  m0  sbc #imm
80bc  m0  sec
80bd  m0  sbc $1973              ; camera_y
80c0  m0  clc
80c1  m0  adc #imm
80c4  m0  cmp #imm               ; vertical window
80c7  m0  bcs $80ea              ; choice: the failing tests return through the final RTL
80c9  m0  sbc #imm               ; carry clear: one more than the immediate
80cc  m0  sta $8a
80ce  m0  txa
80cf  m0  sec
80d0  m0  sbc $196d              ; camera_x pixel word
80d3  m0  clc
80d4  m0  adc #imm
80d7  m0  cmp #imm               ; horizontal window
80da  m0  bcs $80ea
80dc  m0  sbc #imm
80df  m0  sta $88
80e1  m0  sep #$20
80e3  m1  xba
80e4  m1  lda $8a
80e6  m1  xba
80e7  m1  rep #$20
80e9  m0  clc
80ea  m0  rtl
.routine spr_place_sprite b7:80eb b7:8132 37 m0=27 m1=10
80eb  m0  sta $1a                ; packed offsets
80ed  m0  ldx $82                ; oam_fill_ptr
80ef  m0  lda $1b
80f1  m0  and #imm
80f4  m0  clc
80f5  m0  adc $8a
80f7  m0  cmp #imm               ; vertical window
80fa  m0  bcs $8132              ; off screen: carry set
80fc  m0  sbc #imm
80ff  m0  sta $1d
8101  m0  lda $1a
8103  m0  and #imm
8106  m0  clc
8107  m0  adc $88
8109  m0  bit #$0100             ; X bit 8
810c  m0  sep #$20
810e  m1  sta $1c
8110  m1  beq $812d
8112  m1  stx $84
8114  m1  rep #$20
8116  m0  txa                    ; choice: oam_fill_ptr taken from X, which holds it
8117  m0  and #imm
811a  m0  lsr a
811b  m0  lsr a
811c  m0  tax                    ; slot number
811d  m0  lsr a
811e  m0  lsr a                  ; its byte in the high table
811f  m0  sep #$20
8121  m1  sta $86
8123  m1  lda $b791d4,x          ; spr_hi_bit_masks
8127  m1  ora ($86)
8129  m1  sta ($86)
812b  m1  ldx $84
812d  m1  rep #$20
812f  m0  lda $1c                ; packed slot word
8131  m0  clc
8132  m0  rtl

; Record frame drawing.
.routine spr_draw_record b7:8133 b7:8289 163 m0=156 m1=7
.inmode m1 b7:8141 b7:8149
.operand b7:813d b7:8148 b7:8152 b7:8178 b7:81ab b7:81b1 b7:81b7 b7:81be b7:8216 b7:8227 b7:8233 b7:823b
.operand b7:8241 b7:825e b7:824a b7:8280 b7:8269
.insn b7:813c b7:8147 b7:814d b7:8151 b7:816c b7:8171 b7:817c b7:817f b7:8180 b7:81a9 b7:81ce b7:81fc b7:81ff b7:8253 b7:8289
8133  m0  sty $6e
8135  m0  lda $001e,y            ; attr
8138  m0  sta $1a
813a  m0  sta $1c
813c  m0  lda #imm               ; its high byte selects the high table
813f  m0  sep #$20
8141  m1  lda $82
8143  m1  lsr a
8144  m1  lsr a
8145  m1  lsr a
8146  m1  lsr a
8147  m1  and #imm
8149  m1  rep #$20
814b  m0  sta $86                ; oam_high_ptr
814d  m0  ldx $24,y              ; frame
814f  m0  beq $817f
8151  m0  cpx #imm               ; dynamic threshold
8154  m0  bcs $8180
8156  m0  stx $22,y              ; static: frame_drawn
8158  m0  lda $bc8000,x          ; spr_frame_table
815c  m0  sta $28
815e  m0  inc a
815f  m0  sta $2c
8161  m0  lda $bc8002,x
8165  m0  sta $2a
8167  m0  sta $2e
8169  m0  lda $001e,y            ; choice: attr read again from the record
816c  m0  bit #$8000             ; vertical flip
816f  m0  bne $8174
8171  m0  jmp $828a              ; spr_write_record_static
8174  m0  lda $8a
8176  m0  sec
8177  m0  sbc #imm
817a  m0  sta $8a                ; not restored afterwards
817c  m0  jmp $841f              ; spr_write_record_mirror_2
817f  m0  rts
8180  m0  txa                    ; dynamic frame
8181  m0  cmp $0022,y            ; frame_drawn
8184  m0  beq $81ce
8186  m0  asl a                  ; choice: bit 15 tested by ASL, the AND $7FFF made by the LSR after it
8187  m0  bcs $8195
8189  m0  lda $bc8000,x
818d  m0  sta $28
818f  m0  lda $bc8002,x
8193  m0  bra $81a7
8195  m0  lsr a                  ; carry clear
8196  m0  adc $7ffffe
819a  m0  tax
819b  m0  lda $7f0000,x          ; RAM frame table
819f  m0  sta $28
81a1  m0  lda $7f0002,x
81a5  m0  ldx $24,y              ; frame again
81a7  m0  sta $2a
81a9  m0  phy                    ; reservation
81aa  m0  ldy #imm
81ad  m0  lda [$28],y
81af  m0  clc
81b0  m0  ldy #imm
81b3  m0  adc [$28],y
81b5  m0  ply
81b6  m0  and #imm
81b9  m0  xba
81ba  m0  lsr a
81bb  m0  lsr a
81bc  m0  lsr a
81bd  m0  adc #imm               ; takes the bit shifted out last
81c0  m0  adc $1560
81c3  m0  cmp $80
81c5  m0  bcs $81cc
81c7  m0  sta $1560
81ca  m0  bra $81ce
81cc  m0  ldx $20,y              ; over budget: frame_loaded instead
81ce  m0  stx $22,y              ; frame_drawn
81d0  m0  txa
81d1  m0  asl a
81d2  m0  beq $817f              ; 0 or $8000: nothing drawn
81d4  m0  bcs $81e5
81d6  m0  lda $bc8000,x
81da  m0  sta $28
81dc  m0  inc a
81dd  m0  sta $2c
81df  m0  lda $bc8002,x
81e3  m0  bra $81f8
81e5  m0  lsr a
81e6  m0  adc $7ffffe            ; carry clear: bit 0 of the doubled frame
81ea  m0  tax
81eb  m0  lda $7f0000,x
81ef  m0  sta $28
81f1  m0  inc a
81f2  m0  sta $2c
81f4  m0  lda $7f0002,x
81f8  m0  sta $2a
81fa  m0  sta $2e
81fc  m0  jsr $82a4              ; spr_write_record
81ff  m0  ldx $6e                ; upload
8201  m0  lda $24,x              ; frame, not frame_drawn
8203  m0  cmp $20,x              ; frame_loaded
8205  m0  beq $8253
8207  m0  sta $20,x
8209  m0  ldx $155e
820c  m0  tya
820d  m0  clc
820e  m0  adc $28
8210  m0  sta $1566,x            ; tiles follow the part records
8213  m0  lda $23
8215  m0  and #imm
8218  m0  asl a
8219  m0  asl a
821a  m0  asl a
821b  m0  asl a
821c  m0  asl a
821d  m0  sta $1562,x
8220  m0  adc $1566,x
8223  m0  tay                    ; source of the second block
8224  m0  lda $1a
8226  m0  and #imm
8229  m0  asl a
822a  m0  asl a
822b  m0  asl a
822c  m0  asl a
822d  m0  sta $1564,x
8230  m0  lda $2a
8232  m0  ora #imm               ; valid flag
8235  m0  sta $1568,x
8238  m0  lda $25
823a  m0  and #imm
823d  m0  bne $8254
823f  m0  txa                    ; one block
8240  m0  adc #imm
8243  m0  sta $155e
8246  m0  stz $1570,x
8249  m0  cpx #imm
824c  m0  bcc $8253
824e  m0  lda $80
8250  m0  sta $1560
8253  m0  rts
8254  m0  asl a                  ; two blocks
8255  m0  asl a
8256  m0  asl a
8257  m0  asl a
8258  m0  asl a
8259  m0  sta $156a,x
825c  m0  txa
825d  m0  adc #imm
8260  m0  sta $155e
8263  m0  stz $1578,x
8266  m0  lda $24
8268  m0  and #imm
826b  m0  asl a
826c  m0  asl a
826d  m0  asl a
826e  m0  asl a
826f  m0  adc $1564,x
8272  m0  sta $156c,x
8275  m0  tya
8276  m0  sta $156e,x
8279  m0  lda $1568,x
827c  m0  sta $1570,x
827f  m0  cpx #imm
8282  m0  bcc $8289
8284  m0  lda $80
8286  m0  sta $1560
8289  m0  rts

; Writer entries.
.routine spr_write_record_static b7:828a b7:82a3 11 m0=11
.operand b7:828b b7:8292 b7:8299 b7:82a0
828a  m0  ldy #imm               ; header word 1
828d  m0  lda [$28],y
828f  m0  sta $1e
8291  m0  ldy #imm
8294  m0  lda [$28],y
8296  m0  sta $20
8298  m0  ldy #imm
829b  m0  lda [$28],y
829d  m0  sta $22
829f  m0  ldy #imm               ; first part
82a2  m0  bra $82c3
.routine spr_write_record_entry b7:82a4 b7:82c2 13 m0=13
.operand b7:82a5 b7:82ac b7:82b3 b7:82ba b7:82c1
82a4  m0  ldy #imm
82a7  m0  lda [$28],y
82a9  m0  sta $1e
82ab  m0  ldy #imm
82ae  m0  lda [$28],y
82b0  m0  sta $20
82b2  m0  ldy #imm
82b5  m0  lda [$28],y
82b7  m0  sta $22
82b9  m0  ldy #imm
82bc  m0  lda [$28],y
82be  m0  sta $24
82c0  m0  ldy #imm

; Slot loop (continues in the next page).
.routine spr_record_slot_loop b7:82c3 b7:8401 176 m0=94 m1=82
.inmode m1 b7:82c9 b7:82ce
.inmode m1 b7:82d1 b7:82ea
.inmode m1 b7:8308 b7:8323
.inmode m1 b7:833e b7:8342
.inmode m1 b7:8349 b7:834d
.inmode m1 b7:8352 b7:835f
.inmode m1 b7:837e b7:8384
.inmode m1 b7:8391 b7:839c
.inmode m1 b7:83aa b7:83ae
.inmode m1 b7:83b5 b7:83b9
.inmode m1 b7:83be b7:83cb
.inmode m1 b7:83ea b7:83f0
.inmode m1 b7:83fd b7:83ff
.operand b7:82d5 b7:82da b7:82ed b7:8362 b7:83ce b7:82f2 b7:8368 b7:83d4 b7:82f7 b7:836d b7:83d9
.operand b7:82fe b7:8374 b7:83e0 b7:8304 b7:830f b7:831b b7:8338 b7:8388 b7:83f4
.insn b7:82d0 b7:8351 b7:83bd b7:83c5 b7:83c7 b7:83d6 b7:83ec b7:83ff
82c3  m0  lda $82                ; room for group 1
82c5  m0  lsr a
82c6  m0  lsr a
82c7  m0  sep #$20
82c9  m1  tax
82ca  m1  adc $1e                ; carry: bit 1 of oam_fill_ptr
82cc  m1  bmi $82d1
82ce  m1  rep #$20
82d0  m0  rts
82d1  m1  txa                    ; high-table byte and size mask
82d2  m1  lsr a
82d3  m1  lsr a
82d4  m1  and #imm
82d6  m1  sta $86
82d8  m1  txa
82d9  m1  and #imm
82db  m1  tax
82dc  m1  lda $9154,x            ; spr_size_masks
82df  m1  sta $26
82e1  m1  ldx $82
82e3  m1  clc
82e4  m1  dec $1e                ; group 1: large parts
82e6  m1  bmi $8342
82e8  m1  lda [$2c],y            ; Y offset
82ea  m1  rep #$20
82ec  m0  and #imm
82ef  m0  adc $8a                ; carry from the previous tile step
82f1  m0  cmp #imm
82f4  m0  bcs $832d              ; off screen: only the tile step
82f6  m0  sbc #imm
82f9  m0  sta $01,x
82fb  m0  lda [$28],y            ; X offset
82fd  m0  and #imm
8300  m0  clc
8301  m0  adc $88
8303  m0  cmp #imm               ; X bit 8 bound
8306  m0  sep #$20
8308  m1  sta $00,x
830a  m1  lda $26
830c  m1  bcs $8310
830e  m1  and #imm
8310  m1  ora ($86)
8312  m1  sta ($86)
8314  m1  lda $26
8316  m1  bpl $831f
8318  m1  inc $86                ; next high-table byte
831a  m1  lda #imm
831c  m1  clc
831d  m1  bra $8321
831f  m1  asl a
8320  m1  asl a
8321  m1  sta $26                ; choice: one store for both mask paths
8323  m1  rep #$20
8325  m0  lda $1c
8327  m0  sta $02,x
8329  m0  inx
832a  m0  inx
832b  m0  inx
832c  m0  inx
832d  m0  clc                    ; tile step
832e  m0  lda $1c
8330  m0  inc a
8331  m0  inc a
8332  m0  bit #$0010
8335  m0  beq $833a
8337  m0  adc #imm               ; next tile row; a carry out reaches the next Y sum
833a  m0  sta $1c
833c  m0  sep #$20
833e  m1  iny
833f  m1  iny
8340  m1  bra $82e4
8342  m1  rep #$20               ; room for group 2
8344  m0  txa
8345  m0  lsr a
8346  m0  lsr a
8347  m0  sep #$20
8349  m1  adc $1f
834b  m1  bmi $8352
834d  m1  rep #$20
834f  m0  stx $82
8351  m0  rts
8352  m1  lda $20                ; first tile of group 2
8354  m1  clc
8355  m1  adc $1a
8357  m1  sta $1c
8359  m1  dec $1f                ; group 2: small parts
835b  m1  bmi $83ae
835d  m1  lda [$2c],y
835f  m1  rep #$20
8361  m0  and #imm
8364  m0  clc
8365  m0  adc $8a
8367  m0  cmp #imm
836a  m0  bcs $83a6
836c  m0  sbc #imm
836f  m0  sta $01,x
8371  m0  lda [$28],y
8373  m0  and #imm
8376  m0  clc
8377  m0  adc $88
8379  m0  bit #$0100
837c  m0  sep #$20
837e  m1  sta $00,x
8380  m1  beq $839c
8382  m1  stx $84
8384  m1  rep #$20
8386  m0  txa
8387  m0  and #imm
838a  m0  lsr a
838b  m0  lsr a
838c  m0  tax                    ; slot number
838d  m0  lsr a
838e  m0  lsr a
838f  m0  sep #$20
8391  m1  sta $86
8393  m1  lda $91d4,x            ; spr_hi_bit_masks
8396  m1  ora ($86)
8398  m1  sta ($86)
839a  m1  ldx $84
839c  m1  rep #$20
839e  m0  lda $1c
83a0  m0  sta $02,x
83a2  m0  inx
83a3  m0  inx
83a4  m0  inx
83a5  m0  inx
83a6  m0  inc $1c                ; tile step
83a8  m0  sep #$20
83aa  m1  iny
83ab  m1  iny
83ac  m1  bra $8359
83ae  m1  rep #$20               ; room for group 3
83b0  m0  txa
83b1  m0  lsr a
83b2  m0  lsr a
83b3  m0  sep #$20
83b5  m1  adc $21
83b7  m1  bmi $83be
83b9  m1  rep #$20
83bb  m0  stx $82
83bd  m0  rts
83be  m1  lda $22                ; first tile of group 3
83c0  m1  clc
83c1  m1  adc $1a
83c3  m1  sta $1c
83c5  m1  dec $21                ; group 3: small parts
83c7  m1  bmi $841a
83c9  m1  lda [$2c],y
83cb  m1  rep #$20
83cd  m0  and #imm
83d0  m0  clc
83d1  m0  adc $8a
83d3  m0  cmp #imm
83d6  m0  bcs $8412
83d8  m0  sbc #imm
83db  m0  sta $01,x
83dd  m0  lda [$28],y
83df  m0  and #imm
83e2  m0  clc
83e3  m0  adc $88
83e5  m0  bit #$0100
83e8  m0  sep #$20
83ea  m1  sta $00,x
83ec  m1  beq $8408
83ee  m1  stx $84
83f0  m1  rep #$20
83f2  m0  txa
83f3  m0  and #imm
83f6  m0  lsr a
83f7  m0  lsr a
83f8  m0  tax
83f9  m0  lsr a
83fa  m0  lsr a
83fb  m0  sep #$20
83fd  m1  sta $86
83ff  m1  lda $91d4,x            ; the slot loop goes on in the next page
