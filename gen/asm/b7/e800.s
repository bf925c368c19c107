; Bank $B7, sprite batches page 2: the rest of the pool cull, the WRAM-port
; batch writer and its pool walk, the cell sprite writer, the hit boxes and
; the first half of the bitmap cell test.
.page b7:e800
.total 489
.modes m0=357 m1=7 m2=38 m3=87

; spr_batch_cull, the rest: a cursor at or right of L.
.routine spr_batch_cull_tail b7:e802 b7:e863 41 m0=41
.insn b7:e802 b7:e803 b7:e835 b7:e860 b7:e863
e802  m0       rtl
e803  m0       inc a                  ; x = $FFFF: the sentinel
e804  m0       beq $e802
e806  m0       lda $7e6782,x
e80a  m0       cmp $2e
e80c  m0       bcs $e836
e80e  m0       lda $7e678c,x          ; previous column's linked entry
e812  m0       bmi $e820              ; none
e814  m0       tax
e815  m0       lda $7e6780,x
e819  m0       cmp $2c
e81b  m0       stx $18f3              ; cursor := P in both cases
e81e  m0       bcs $e835
e820  m0       lda $18f3
e823  m0       adc #imm               ; carry clear: the entry after the cursor
e826  m0       tax
e827  m0       lda $7e6782,x
e82b  m0       cmp $7e6772,x
e82f  m0       bcc $e835
e831  m0       cmp $2e
e833  m0       bcc $e860
e835  m0       rtl
e836  m0       lda $7e678c,x
e83a  m0       bmi $e848
e83c  m0       tax
e83d  m0       lda $7e6780,x
e841  m0       cmp $2c
e843  m0       stx $18f3
e846  m0       bcs $e835
e848  m0       lda $18f3
e84b  m0       sec
e84c  m0       sbc #imm               ; the entry before the cursor
e84f  m0       bmi $e835
e851  m0       tax
e852  m0       lda $7e6782,x
e856  m0       cmp $7e6792,x          ; y of the entry after it
e85a  m0       bcs $e835
e85c  m0       cmp $2e
e85e  m0       bcc $e835
e860  m0       stx $18f3
e863  m0       rtl

; spr_batch_write: aims the WRAM port at oam_fill_ptr, walks the pool, draws
; the points and closes the last group of high-table bits.
.routine spr_batch_write b7:e864 b7:e8d7 64 m0=37 m1=7 m3=20
.insn b7:e864 b7:e87a b7:e87c b7:e89e b7:e8a0 b7:e8a3 b7:e8c1 b7:e8c3 b7:e8cd b7:e8cf b7:e8d7
.inmode m3 b7:e87c b7:e89e
.inmode m1 b7:e8c3 b7:e8cd
.data b7:e8d8 b7:e8df batch_group_tables
e864  m0       phb
e865  m0       phk
e866  m0       plb
e867  m0       lda $82                ; oam_fill_ptr
e869  m0       cmp #imm
e86c  m0       bcs $e8d6              ; no batch starts from here
e86e  m0       sta $2181              ; WMADDL, WMADDM
e871  m0       stz $2183              ; WMADDH and $2184
e874  m0       sec
e875  m0       sbc #imm               ; slot 0
e878  m0       lsr a
e879  m0       lsr a                  ; slot number
e87a  m0       sep #$30
e87c  m3       sta $1a
e87e  m3       and #imm               ; position in the group
e880  m3       tay
e881  m3       eor $1a
e883  m3       lsr a
e884  m3       lsr a
e885  m3       adc #imm               ; group byte as an index from $03A0
e887  m3       sta $20                ; batch_high_index
e889  m3       tax
e88a  m3       lda $03a0,x
e88d  m3       and $e8d8,y            ; batch_group_mask_table
e890  m3       ora $e8dc,y            ; batch_group_marker_table
e893  m3       sec
e894  m3       rol a
e895  m3       rol a
e896  m3       bcc $e894
e898  m3       sta $32                ; batch_high_bits
e89a  m3       lda #imm
e89c  m3       sta $23                ; bank of the column words
e89e  m3       rep #$30
e8a0  m0       jsr $e8e0              ; spr_batch_walk
e8a3  m0       jsr $edda              ; spr_points_draw
e8a6  m0       lda $20
e8a8  m0       bit #$0080
e8ab  m0       bne $e8d6              ; the high table ran out
e8ad  m0       sec
e8ae  m0       sbc #imm
e8b1  m0       and #imm
e8b4  m0       tay                    ; group number
e8b5  m0       asl a
e8b6  m0       asl a
e8b7  m0       asl a
e8b8  m0       asl a
e8b9  m0       adc #imm
e8bc  m0       sta $82                ; the group's first slot
e8be  m0       ldx #imm               ; group size
e8c1  m0       sep #$20
e8c3  m1       lda $32
e8c5  m1       dex
e8c6  m1       lsr a
e8c7  m1       lsr a
e8c8  m1       bcc $e8c5              ; until the marker comes out
e8ca  m1       sta $0400,y
e8cd  m1       rep #$20
e8cf  m0       txa
e8d0  m0       asl a
e8d1  m0       asl a
e8d2  m0       adc $82                ; carry clear: the shifts of a slot count
e8d4  m0       sta $82
e8d6  m0       plb
e8d7  m0       rtl

; spr_batch_walk: the pool from the cursor, column by column, within the view.
.routine spr_batch_walk b7:e8e0 b7:e980 69 m0=69
.insn b7:e8e0 b7:e900 b7:e901 b7:e960 b7:e965 b7:e980
e8e0  m0       lda $196d
e8e3  m0       clc
e8e4  m0       adc #imm
e8e7  m0       sta $2c                ; right limit
e8e9  m0       lda $1973
e8ec  m0       clc
e8ed  m0       adc #imm
e8f0  m0       sta $2e                ; bottom limit
e8f2  m0       sec
e8f3  m0       sbc #imm
e8f6  m0       bpl $e8fb
e8f8  m0       lda #imm
e8fb  m0       sta $30                ; top limit
e8fd  m0       ldx $18f3
e900  m0       sec
e901  m0       lda $7e6780,x
e905  m0       sbc $2c
e907  m0       bcs $e980              ; at or right of the right limit (the sentinel too)
e909  m0       adc $7e6786,x          ; + width_px
e90d  m0       adc #imm
e910  m0       bpl $e92e
e912  m0       lda $7e6782,x          ; wholly left of the view
e916  m0       cmp $7e6792,x
e91a  m0       bcs $e927              ; last of its column
e91c  m0       cmp $2e
e91e  m0       bcs $e927
e920  m0       txa
e921  m0       adc #imm               ; next entry, carry clear
e924  m0       tax
e925  m0       bra $e900
e927  m0       lda $7e678e,x          ; link_next
e92b  m0       tax
e92c  m0       bra $e901
e92e  m0       lda $7e6782,x
e932  m0       cmp $2e
e934  m0       bcs $e927
e936  m0       cmp $30
e938  m0       bcs $e956
e93a  m0       txa
e93b  m0       adc #imm
e93e  m0       tax
e93f  m0       lda $7e6782,x
e943  m0       cmp $7e6772,x
e947  m0       bcs $e950
e949  m0       lda $7e677e,x          ; link_next of the entry before
e94d  m0       tax
e94e  m0       bra $e900
e950  m0       cmp $30
e952  m0       bcc $e93a
e954  m0       bra $e901
e956  m0       phx
e957  m0       lda $7e6788,x          ; attr
e95b  m0       bit $18f5              ; map_sprite_enable_mask
e95e  m0       beq $e968
e960  m0       jsr $e981              ; spr_batch_draw_entry
e963  m0       plx
e964  m0       phx
e965  m0       jsr $eb69              ; spr_batch_hit_entry
e968  m0       pla
e969  m0       clc
e96a  m0       adc #imm
e96d  m0       tax
e96e  m0       lda $7e6782,x
e972  m0       cmp $7e6772,x
e976  m0       bcs $e901
e978  m0       lda $7e677e,x
e97c  m0       tax
e97d  m0       brl $e900
e980  m0       rts

; spr_batch_draw_entry: the cells of one entry through WMDATA.
.routine spr_batch_draw_entry b7:e981 b7:eb07 197 m0=92 m2=38 m3=67
.insn b7:e981 b7:ea26 b7:ea28 b7:ea2a b7:ea2b b7:ea2c b7:ea2e b7:ea47 b7:ea49 b7:ea75 b7:ea77 b7:ea7e
.insn b7:ea80 b7:ea82 b7:ea88 b7:ea89 b7:ea98 b7:ea9a b7:eaaa b7:eaac b7:ead8 b7:eada b7:eae1 b7:eae4 b7:eae5 b7:eae7 b7:eaec b7:eaed b7:eafc b7:eafe b7:eb05
.inmode m2 b7:ea2e b7:ea47
.inmode m3 b7:ea49 b7:ea75
.inmode m2 b7:ea77 b7:ea7e
.inmode m0 b7:ea82 b7:ea88
.inmode m3 b7:ea89 b7:ea98
.inmode m2 b7:ea9a b7:eaaa
.inmode m3 b7:eaac b7:ead8
.inmode m2 b7:eada b7:eae1
.inmode m3 b7:eae4 b7:eae5
.inmode m0 b7:eae7 b7:eaec
.inmode m3 b7:eaed b7:eafc
.inmode m2 b7:eafe b7:eb05
e981  m0       and #imm
e984  m0       tay
e985  m0       lda $7e6788,x          ; attr again
e989  m0       and #imm
e98c  m0       ora $18f7,y            ; collect_sprite_base
e98f  m0       sta $2a
e991  m0       lda $7e6782,x
e995  m0       sec
e996  m0       sbc $1973              ; camera_y
e999  m0       sta $26
e99b  m0       bcs $e9aa
e99d  m0       adc #imm               ; top above the screen
e9a0  m0       lsr a
e9a1  m0       lsr a
e9a2  m0       lsr a
e9a3  m0       asl a
e9a4  m0       tay
e9a5  m0       lda $ee87,y            ; cell_clip_top_table
e9a8  m0       bra $e9ba
e9aa  m0       ldy #imm
e9ad  m0       sbc #imm
e9b0  m0       bcc $e9b7
e9b2  m0       lsr a
e9b3  m0       lsr a
e9b4  m0       lsr a
e9b5  m0       asl a
e9b6  m0       tay
e9b7  m0       lda $eea9,y            ; cell_clip_bottom_table
e9ba  m0       sta $28                ; row mask
e9bc  m0       lda $7e6780,x
e9c0  m0       sec
e9c1  m0       sbc $196d              ; camera_x
e9c4  m0       sta $24
e9c6  m0       bcs $e9cd
e9c8  m0       adc #imm
e9cb  m0       bcc $e9eb              ; starts further left
e9cd  m0       lda #imm               ; screen width
e9d0  m0       sec
e9d1  m0       sbc $24
e9d3  m0       lsr a
e9d4  m0       lsr a
e9d5  m0       lsr a
e9d6  m0       asl a
e9d7  m0       cmp $7e6784,x          ; width_bytes
e9db  m0       bcc $e9e1
e9dd  m0       lda $7e6784,x
e9e1  m0       sta $1a
e9e3  m0       lda $7e678a,x          ; data_ptr
e9e7  m0       sta $21
e9e9  m0       bra $ea0b
e9eb  m0       adc $7e6786,x          ; carry clear: + width_px
e9ef  m0       lsr a
e9f0  m0       lsr a
e9f1  m0       lsr a
e9f2  m0       asl a
e9f3  m0       sta $1a                ; columns reaching into the screen
e9f5  m0       lda $7e6784,x
e9f9  m0       sec
e9fa  m0       sbc $1a
e9fc  m0       tay                    ; columns cut off on the left
e9fd  m0       clc
e9fe  m0       adc $7e678a,x
ea02  m0       sta $21
ea04  m0       tya
ea05  m0       asl a
ea06  m0       asl a                  ; choice: the carry clears of these two additions are left out where the carry is known clear (the length of the entry part)
ea07  m0       adc $24
ea09  m0       sta $24
ea0b  m0       lda $00                ; frame_tick
ea0d  m0       asl a
ea0e  m0       adc $7e6780,x
ea12  m0       clc
ea13  m0       adc $7e6782,x
ea17  m0       lsr a
ea18  m0       lsr a
ea19  m0       clc
ea1a  m0       adc $21
ea1c  m0       sec
ea1d  m0       sbc $7e678a,x
ea21  m0       and #imm
ea24  m0       tsb $2a
ea26  m0       bra $ea2c
ea28  m2       rep #$10
ea2a  m0       sec
ea2b  m0       rts
ea2c  m0       sep #$10
ea2e  m2       ldy $1a
ea30  m2       dec $26
ea32  m2       dey
ea33  m2       dey
ea34  m2       bmi $ea28
ea36  m2       lda [$21],y
ea38  m2       and $28
ea3a  m2       beq $ea32
ea3c  m2       xba
ea3d  m2       pha
ea3e  m2       plx                    ; high byte of the hit rows; the low byte stays on the stack
ea3f  m2       beq $eaa1
ea41  m2       lda $24
ea43  m2       clc
ea44  m2       adc $ef4b,y            ; cell_column_x_table
ea47  m2       sep #$21
ea49  m3       sta $2180              ; X low
ea4c  m3       lda $26
ea4e  m3       adc $f08d,x            ; cell_row_y_high_table, plus one
ea51  m3       sta $2180
ea54  m3       lda $f08d,x
ea57  m3       lsr a
ea58  m3       lsr a
ea59  m3       adc $ef0b,y            ; cell_column_tile_table
ea5c  m3       and #imm
ea5e  m3       adc $2a
ea60  m3       and #imm
ea62  m3       sta $2180              ; tile
ea65  m3       lda $2b
ea67  m3       sta $2180              ; attributes
ea6a  m3       xba
ea6b  m3       asl a                  ; X bit 8 into the carry
ea6c  m3       lda $32
ea6e  m3       ror a
ea6f  m3       sec
ea70  m3       ror a                  ; size bit
ea71  m3       bcs $ea89
ea73  m3       sta $32
ea75  m3       rep #$20
ea77  m2       lda $b7ef8d,x          ; cell_next_bit_table
ea7b  m2       tax
ea7c  m2       bne $ea41
ea7e  m2       bra $eaa1
ea80  m3       rep #$30
ea82  m0       pla                    ; the pushed X and the low byte of the rows
ea83  m0       lda #imm
ea86  m0       sta $82
ea88  m0       rts
ea89  m3       phx
ea8a  m3       ldx $20
ea8c  m3       sta $03a0,x            ; the group's byte of oam_high_table
ea8f  m3       inc $20
ea91  m3       bmi $ea80
ea93  m3       lda #imm               ; empty group
ea95  m3       sta $32
ea97  m3       plx
ea98  m3       rep #$20
ea9a  m2       lda $b7ef8d,x
ea9e  m2       tax
ea9f  m2       bne $ea41
eaa1  m2       plx                    ; low byte of the hit rows
eaa2  m2       beq $ea32
eaa4  m2       lda $24
eaa6  m2       clc
eaa7  m2       adc $ef4b,y
eaaa  m2       sep #$21
eaac  m3       sta $2180
eaaf  m3       lda $26
eab1  m3       adc $f18d,x            ; cell_row_y_low_table, plus one
eab4  m3       sta $2180
eab7  m3       lda $f18d,x
eaba  m3       lsr a
eabb  m3       lsr a
eabc  m3       adc $ef0b,y
eabf  m3       and #imm
eac1  m3       adc $2a
eac3  m3       and #imm
eac5  m3       sta $2180
eac8  m3       lda $2b
eaca  m3       sta $2180
eacd  m3       xba
eace  m3       asl a
eacf  m3       lda $32
ead1  m3       ror a
ead2  m3       sec
ead3  m3       ror a
ead4  m3       bcs $eaed
ead6  m3       sta $32
ead8  m3       rep #$20
eada  m2       lda $b7ef8d,x
eade  m2       tax
eadf  m2       bne $eaa4
eae1  m2       brl $ea32
eae4  m3       plx
eae5  m3       rep #$30
eae7  m0       lda #imm
eaea  m0       sta $82
eaec  m0       rts
eaed  m3       phx
eaee  m3       ldx $20
eaf0  m3       sta $03a0,x
eaf3  m3       inc $20
eaf5  m3       bmi $eae4
eaf7  m3       lda #imm
eaf9  m3       sta $32
eafb  m3       plx
eafc  m3       rep #$20
eafe  m2       lda $b7ef8d,x
eb02  m2       tax
eb03  m2       bne $eaa4
eb05  m2       brl $ea32

; spr_batch_collect_boxes: up to three boxes, chosen by a flag of the lead player.
.routine spr_batch_collect_boxes b7:eb08 b7:eb48 23 m0=23
.insn b7:eb08 b7:eb21 b7:eb27 b7:eb32 b7:eb38 b7:eb3e b7:eb46
eb08  m0       stz $190b              ; batch_box_width, all three empty
eb0b  m0       stz $190d
eb0e  m0       stz $190f
eb11  m0       ldy #imm               ; first slot
eb14  m0       ldx $04f9              ; player_lead_ptr
eb17  m0       lda $4a,x              ; object_record.script_flags
eb19  m0       and #imm
eb1c  m0       beq $eb35
eb1e  m0       ldx #imm
eb21  m0       jsr $eb49
eb24  m0       ldx #imm
eb27  m0       jsr $eb49
eb2a  m0       cpy #imm
eb2d  m0       bcs $eb68
eb2f  m0       ldx #imm
eb32  m0       jmp $eb49
eb35  m0       ldx #imm
eb38  m0       jsr $eb49
eb3b  m0       ldx #imm
eb3e  m0       jsr $eb49
eb41  m0       cpy #imm
eb44  m0       bcs $eb68
eb46  m0       ldx #imm               ; falls into spr_batch_add_box

; spr_batch_add_box: one box record into the slot at Y, unless it is empty.
.routine spr_batch_add_box b7:eb49 b7:eb68 16 m0=16
.insn b7:eb49 b7:eb68
eb49  m0       lda $04,x              ; right
eb4b  m0       beq $eb68
eb4d  m0       sec
eb4e  m0       sbc $00,x
eb50  m0       sta $190b,y            ; width
eb53  m0       lda $00,x
eb55  m0       sta $18ff,y            ; left
eb58  m0       lda $02,x
eb5a  m0       sta $1905,y            ; top
eb5d  m0       eor #imm
eb60  m0       sec
eb61  m0       adc $06,x
eb63  m0       sta $1911,y            ; height
eb66  m0       iny
eb67  m0       iny
eb68  m0       rts

; spr_batch_hit_entry: the third, second and first box against one entry.
.routine spr_batch_hit_entry b7:eb69 b7:eb99 22 m0=22
.insn b7:eb69 b7:eb80 b7:eb8d b7:eb97 b7:eb99
eb69  m0       lda $7e6782,x
eb6d  m0       sta $26
eb6f  m0       lda $7e6784,x
eb73  m0       dec a
eb74  m0       dec a
eb75  m0       sta $1a                ; offset of the last column word
eb77  m0       ldy $190f
eb7a  m0       beq $eb84
eb7c  m0       ldy #imm
eb7f  m0       phx
eb80  m0       jsr $eb9a
eb83  m0       plx
eb84  m0       ldy $190d
eb87  m0       beq $eb94
eb89  m0       ldy #imm
eb8c  m0       phx
eb8d  m0       jsr $eb9a
eb90  m0       plx
eb91  m0       ldy #imm
eb94  m0       lda $190b
eb97  m0       bne $eb9a
eb99  m0       rts

; spr_batch_hit_cells, first half: the columns the box overlaps.
.routine spr_batch_hit_cells_head b7:eb9a b7:ebff 57 m0=57
.insn b7:eb9a b7:ebca b7:ebcc b7:ebfe
eb9a  m0       lda $7e6780,x
eb9e  m0       sta $24
eba0  m0       lda $18ff,y            ; batch_box_left
eba3  m0       sec
eba4  m0       sbc $24
eba6  m0       sta $1c
eba8  m0       bcc $ebaf              ; starts left of the entry
ebaa  m0       sbc #imm
ebad  m0       bcs $ebcd
ebaf  m0       lda $1c
ebb1  m0       dec a
ebb2  m0       adc $190b,y            ; carry clear: right edge - 1
ebb5  m0       bmi $ebcc
ebb7  m0       lsr a
ebb8  m0       lsr a
ebb9  m0       lsr a
ebba  m0       asl a
ebbb  m0       cmp $1a
ebbd  m0       bcc $ebc3
ebbf  m0       beq $ebc3
ebc1  m0       lda $1a
ebc3  m0       pha
ebc4  m0       lda $7e678a,x
ebc8  m0       sta $21
ebca  m0       bra $ec00
ebcc  m0       rts
ebcd  m0       lsr a
ebce  m0       lsr a
ebcf  m0       lsr a
ebd0  m0       asl a
ebd1  m0       cmp $1a
ebd3  m0       beq $ebd7
ebd5  m0       bcs $ebcc              ; starts right of the last column
ebd7  m0       sta $21
ebd9  m0       asl a
ebda  m0       asl a                  ; choice: no carry clear before this addition; the shifts of a column offset leave the carry clear
ebdb  m0       adc $24
ebdd  m0       sta $24
ebdf  m0       dec $1c
ebe1  m0       lda $1c
ebe3  m0       clc
ebe4  m0       adc $190b,y
ebe7  m0       lsr a
ebe8  m0       lsr a
ebe9  m0       lsr a
ebea  m0       asl a
ebeb  m0       cmp $1a
ebed  m0       bcc $ebf3
ebef  m0       beq $ebf3
ebf1  m0       lda $1a
ebf3  m0       sec
ebf4  m0       sbc $21
ebf6  m0       pha
ebf7  m0       lda $21
ebf9  m0       clc
ebfa  m0       adc $7e678a,x
ebfe  m0       sta $21                ; runs on into the next page

; spr_batch_cull's returns on this page, named by kind.
.insn b7:e802 rtl b7:e835 rtl b7:e863 rtl
