; Bank $B7, sprite batches page 3: the second half of the bitmap cell test,
; the sprite points (add, add at a cell, raise the display timer, draw) and
; the first cell tables.
.page b7:ec00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 308
.modes m0=198 m2=83 m3=27

; spr_batch_hit_cells, second half: the row mask of the box, then the columns.
.routine spr_batch_hit_cells_tail b7:ec00 b7:ec7f 74 m0=59 m2=15
.insn b7:ec00 b7:ec26 b7:ec27 b7:ec53 b7:ec59 b7:ec5b b7:ec61 b7:ec64 b7:ec70 b7:ec73 b7:ec79 b7:ec7b b7:ec7f
.operand b7:ec0c b7:ec28
.inmode m2 b7:ec5b b7:ec79
ec00  m0       lda $1905,y            ; batch_box_top
ec03  m0       sec
ec04  m0       sbc $26
ec06  m0       sta $1e                ; relative top
ec08  m0       bmi $ec12              ; starts above row 0
ec0a  m0       sec
ec0b  m0       sbc #imm               ; K1
ec0e  m0       bcs $ec27
ec10  m0       lda $1e
ec12  m0       dec a
ec13  m0       clc
ec14  m0       adc $1911,y            ; batch_box_height: the relative bottom
ec17  m0       bmi $ec25
ec19  m0       lsr a
ec1a  m0       lsr a
ec1b  m0       lsr a
ec1c  m0       asl a
ec1d  m0       tax
ec1e  m0       lda $eec9,x            ; cell_mask_bottom_table
ec21  m0       sta $28
ec23  m0       bra $ec48
ec25  m0       ply                    ; the pushed word
ec26  m0       rts
ec27  m0       cmp #imm               ; K2
ec2a  m0       bcs $ec25              ; wholly below the entry
ec2c  m0       lsr a
ec2d  m0       lsr a
ec2e  m0       lsr a
ec2f  m0       asl a
ec30  m0       tax
ec31  m0       lda $eee9,x            ; cell_mask_top_table
ec34  m0       sta $28
ec36  m0       lda $1e
ec38  m0       dec a
ec39  m0       adc $1911,y            ; carry clear after the shifts
ec3c  m0       lsr a
ec3d  m0       lsr a
ec3e  m0       lsr a
ec3f  m0       asl a
ec40  m0       tax
ec41  m0       lda $eec9,x
ec44  m0       and $28
ec46  m0       sta $28
ec48  m0       ply                    ; offset of the last column word
ec49  m0       lda [$21],y
ec4b  m0       and $28
ec4d  m0       bne $ec54
ec4f  m0       dey
ec50  m0       dey
ec51  m0       bpl $ec49
ec53  m0       rts
ec54  m0       pha
ec55  m0       eor [$21],y
ec57  m0       sta [$21],y            ; the hit cells cleared
ec59  m0       sep #$10
ec5b  m2       plx                    ; low byte of the hit word
ec5c  m2       beq $ec6a
ec5e  m2       lda $f18d,x            ; cell_row_y_low_table
ec61  m2       jsr $ec80              ; spr_points_add_cell
ec64  m2       lda $ef8d,x            ; cell_next_bit_table
ec67  m2       tax
ec68  m2       bne $ec5e
ec6a  m2       plx                    ; high byte
ec6b  m2       beq $ec79
ec6d  m2       lda $f08d,x            ; cell_row_y_high_table
ec70  m2       jsr $ec80
ec73  m2       lda $ef8d,x
ec76  m2       tax
ec77  m2       bne $ec6d
ec79  m2       rep #$10
ec7b  m0       dey
ec7c  m0       dey
ec7d  m0       bpl $ec49
ec7f  m0       rts

; spr_points_add_cell: a point at a cleared cell (index registers 8-bit).
.routine spr_points_add_cell b7:ec80 b7:ed25 78 m0=10 m2=68
.insn b7:ec80 b7:ec82 b7:ec84 b7:ec9c b7:ec9e b7:ed25
.inmode m2 b7:ec80 b7:ec82
.inmode m0 b7:ec84 b7:ec9c
.inmode m2 b7:ec9e b7:ed25
ec80  m2       phx
ec81  m2       pha
ec82  m2       rep #$10
ec84  m0       lda #imm
ec87  m0       jsl $b28012            ; snd_queue_effect
ec8b  m0       lda $18ef              ; collect_increment
ec8e  m0       sep #$09               ; decimal, carry set: + 1
ec90  m0       adc $05d3              ; collect_count
ec93  m0       bpl $ec98
ec95  m0       lda #imm               ; upper limit
ec98  m0       sta $05d3
ec9b  m0       cld
ec9c  m0       sep #$10
ec9e  m2       lda #imm
eca1  m2       sta $18cf              ; collect_display_timer
eca4  m2       lda $7e9780            ; spr_point_fill
eca8  m2       inc a
eca9  m2       inc a
ecaa  m2       cmp #imm
ecad  m2       bcc $ecc3
ecaf  m2       lda $18ef              ; full: credit at once
ecb2  m2       sep #$09
ecb4  m2       adc $18cd              ; collect_count_arrived
ecb7  m2       bpl $ecbc
ecb9  m2       lda #imm
ecbc  m2       sta $18cd
ecbf  m2       cld
ecc0  m2       pla
ecc1  m2       plx
ecc2  m2       rts
ecc3  m2       sta $7e9780
ecc7  m2       tax
ecc8  m2       pla                    ; the row word
ecc9  m2       and #imm
eccc  m2       adc $26                ; carry clear after the capacity test
ecce  m2       sec
eccf  m2       sbc $1973              ; camera_y
ecd2  m2       bcs $ecd9
ecd4  m2       lda #imm               ; K1
ecd7  m2       bra $ece1
ecd9  m2       cmp #imm               ; K2
ecdc  m2       bcc $ece1
ecde  m2       lda #imm               ; K3
ece1  m2       xba
ece2  m2       sta $7e9802,x          ; Y position
ece6  m2       lsr a
ece7  m2       lsr a
ece8  m2       lsr a
ece9  m2       lsr a
ecea  m2       lsr a
eceb  m2       eor #imm               ; K4
ecee  m2       sec
ecef  m2       adc #imm               ; K5
ecf2  m2       sta $7e9842,x          ; Y step
ecf6  m2       lda $ef4b,y            ; cell_column_x_table
ecf9  m2       clc
ecfa  m2       adc $24
ecfc  m2       sec
ecfd  m2       sbc $196d              ; camera_x, whole pixels
ed00  m2       bcs $ed07
ed02  m2       lda #imm
ed05  m2       bra $ed0f
ed07  m2       cmp #imm
ed0a  m2       bcc $ed0f
ed0c  m2       lda #imm
ed0f  m2       xba
ed10  m2       sta $7e9782,x          ; X position
ed14  m2       lsr a
ed15  m2       lsr a
ed16  m2       lsr a
ed17  m2       lsr a
ed18  m2       lsr a
ed19  m2       eor #imm
ed1c  m2       sec
ed1d  m2       adc #imm
ed20  m2       sta $7e97c2,x          ; X step
ed24  m2       plx
ed25  m2       rts

; spr_points_add: a point at the object being handled, offsets in X.
.routine spr_points_add b7:ed26 b7:edcd 77 m0=77
.insn b7:ed26 b7:ed51 b7:edcd
ed26  m0       stx $1a
ed28  m0       lda #imm
ed2b  m0       jsl $b28012            ; the sound goes out first
ed2f  m0       lda #imm
ed32  m0       sta $18cf
ed35  m0       lda $7e9780
ed39  m0       inc a
ed3a  m0       inc a
ed3b  m0       cmp #imm
ed3e  m0       bcc $ed52
ed40  m0       lda $18ef
ed43  m0       sep #$09
ed45  m0       adc $18cd
ed48  m0       bpl $ed4d
ed4a  m0       lda #imm
ed4d  m0       sta $18cd
ed50  m0       cld
ed51  m0       rtl
ed52  m0       sta $7e9780
ed56  m0       tax
ed57  m0       ldy $70                ; current_object_ptr
ed59  m0       lda $1a
ed5b  m0       bmi $ed62
ed5d  m0       and #imm
ed60  m0       bra $ed65
ed62  m0       ora #imm
ed65  m0       xba                    ; the Y offset as a 16-bit value
ed66  m0       clc
ed67  m0       adc $0016,y            ; object_record.pos_y
ed6a  m0       sec
ed6b  m0       sbc $1973
ed6e  m0       bcs $ed75
ed70  m0       lda #imm
ed73  m0       bra $ed7d
ed75  m0       cmp #imm
ed78  m0       bcc $ed7d
ed7a  m0       lda #imm
ed7d  m0       xba
ed7e  m0       sta $7e9802,x
ed82  m0       lsr a
ed83  m0       lsr a
ed84  m0       lsr a
ed85  m0       lsr a
ed86  m0       lsr a
ed87  m0       eor #imm
ed8a  m0       sec
ed8b  m0       adc #imm
ed8e  m0       sta $7e9842,x
ed92  m0       ldy $70
ed94  m0       lda $19                ; the X offset in the high byte
ed96  m0       bmi $ed9d
ed98  m0       and #imm
ed9b  m0       bra $eda0
ed9d  m0       ora #imm
eda0  m0       xba
eda1  m0       clc
eda2  m0       adc $0012,y            ; object_record.pos_x
eda5  m0       sec
eda6  m0       sbc $196d
eda9  m0       bcs $edb0
edab  m0       lda #imm
edae  m0       bra $edb8
edb0  m0       cmp #imm
edb3  m0       bcc $edb8
edb5  m0       lda #imm
edb8  m0       xba
edb9  m0       sta $7e9782,x
edbd  m0       lsr a
edbe  m0       lsr a
edbf  m0       lsr a
edc0  m0       lsr a
edc1  m0       lsr a
edc2  m0       eor #imm
edc5  m0       sec
edc6  m0       adc #imm
edc9  m0       sta $7e97c2,x
edcd  m0       rtl

; spr_batch_raise_level: collect_display_timer at least an immediate.
.routine spr_batch_raise_level b7:edce b7:edd9 5 m0=5
.insn b7:edce b7:edd9
edce  m0       lda #imm
edd1  m0       cmp $18cf
edd4  m0       bcc $edd9
edd6  m0       sta $18cf
edd9  m0       rtl

; spr_points_draw: moves, tests, removes and draws every point.
.routine spr_points_draw b7:edda b7:ee86 74 m0=47 m3=27
.insn b7:edda b7:ee02 b7:ee04 b7:ee32 b7:ee34 b7:ee38 b7:ee3a b7:ee48 b7:ee4a b7:ee85
.inmode m3 b7:ee04 b7:ee32
.inmode m0 b7:ee34 b7:ee38
.inmode m3 b7:ee3a b7:ee48
.inmode m0 b7:ee4a b7:ee85
edda  m0       phb
eddb  m0       pea $7e97
edde  m0       plb                    ; DB is $97 for one instruction
eddf  m0       plb
ede0  m0       ldx $9780              ; spr_point_fill
ede3  m0       bmi $ee4f
ede5  m0       lda $9782,x
ede8  m0       clc
ede9  m0       adc $97c2,x
edec  m0       sta $9782,x            ; X position
edef  m0       lda $9802,x
edf2  m0       clc
edf3  m0       adc $9842,x
edf6  m0       sta $9802,x            ; Y position
edf9  m0       cmp #imm               ; the removal line
edfc  m0       ror a
edfd  m0       eor $9842,x            ; against the direction of the Y step
ee00  m0       bmi $ee51
ee02  m0       sep #$30
ee04  m3       lda $7e9783,x
ee08  m3       sta $002180            ; X
ee0c  m3       lda $7e9803,x
ee10  m3       sta $002180            ; Y
ee14  m3       lda $00                ; frame_tick, low byte
ee16  m3       and #imm
ee18  m3       clc
ee19  m3       adc $18f7              ; collect_sprite_base, tile
ee1c  m3       sta $002180
ee20  m3       lda $18f8
ee23  m3       ora #imm
ee25  m3       sta $002180            ; attributes
ee29  m3       lda $32                ; batch_high_bits
ee2b  m3       lsr a                  ; X bit 8 clear
ee2c  m3       sec
ee2d  m3       ror a                  ; size bit set
ee2e  m3       bcs $ee3a
ee30  m3       sta $32
ee32  m3       rep #$30
ee34  m0       dex
ee35  m0       dex
ee36  m0       bpl $ede5
ee38  m0       bra $ee4f
ee3a  m3       phx
ee3b  m3       ldx $20
ee3d  m3       sta $0003a0,x
ee41  m3       plx
ee42  m3       lda #imm               ; empty group with its marker
ee44  m3       inc $20
ee46  m3       bpl $ee30
ee48  m3       rep #$30
ee4a  m0       lda #imm
ee4d  m0       sta $82                ; the high table ran out
ee4f  m0       plb
ee50  m0       rts
ee51  m0       lda $0018ef
ee55  m0       sep #$09
ee57  m0       adc $0018cd
ee5b  m0       bpl $ee60
ee5d  m0       lda #imm
ee60  m0       sta $0018cd
ee64  m0       cld
ee65  m0       ldy $9780              ; the last entry fills the hole
ee68  m0       lda $9782,y
ee6b  m0       sta $9782,x
ee6e  m0       lda $97c2,y
ee71  m0       sta $97c2,x
ee74  m0       lda $9802,y
ee77  m0       sta $9802,x
ee7a  m0       lda $9842,y
ee7d  m0       sta $9842,x
ee80  m0       dey
ee81  m0       dey
ee82  m0       sty $9780
ee85  m0       bra $ee34
.data b7:ee87 b7:efff cell_tables
