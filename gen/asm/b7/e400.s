; Bank $B7, sprite batches page 1: the tail of the vertical camera follow
; step, the camera shake starters, the batch service table, the per-frame
; batch step, the map sprite pool build and the first part of the pool cull.
.page b7:e400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 418
.modes m0=364 m2=54
.share follow_tail e400 e46b 55 m0=1 m2=54     ; the vertical follow step's tail, also described with the camera code
.share sprite_batches e46c e7ff 363 m0=363

; cam_follow_step_y, the part in this page (index registers 8-bit).
.routine cam_follow_step_y_tail b7:e400 b7:e46b 55 m0=1 m2=54
.insn b7:e400 b7:e407 b7:e41a b7:e41c b7:e460 b7:e462 b7:e463 b7:e46a
.inmode m2 b7:e400 b7:e460
.inmode m2 b7:e463 b7:e46a
.operand b7:e403 b7:e408 b7:e413 b7:e418   ; the negative replacement and the positive thresholds and replacement
e400  m2       bcc $e41a              ; from the shifted negative offset
e402  m2       lda #imm
e405  m2       bra $e41a
e407  m2       cmp #imm               ; small positive offset: unscaled
e40a  m2       bcc $e41a
e40c  m2       lsr $6c
e40e  m2       ror a
e40f  m2       dey
e410  m2       bpl $e40c
e412  m2       cmp #imm
e415  m2       bcs $e41a
e417  m2       lda #imm
e41a  m2       sta $6a
e41c  m2       lda $6a                ; target := offset + second velocity term
e41e  m2       clc
e41f  m2       adc $66
e421  m2       sta $6a
e423  m2       lda $6c
e425  m2       adc $68
e427  m2       sta $6c
e429  m2       ora $6a
e42b  m2       bne $e433
e42d  m2       sta $8e                ; a zero target stops the camera
e42f  m2       sta $90
e431  m2       bra $e460
e433  m2       lda $8e
e435  m2       clc
e436  m2       adc $50
e438  m2       sta $8e
e43a  m2       lda $90
e43c  m2       adc $52
e43e  m2       sta $90
e440  m2       eor $6c
e442  m2       bmi $e463              ; signs differ
e444  m2       lda $6c
e446  m2       cmp $90
e448  m2       bne $e44e
e44a  m2       lda $6a
e44c  m2       cmp $8e
e44e  m2       bit $6c                ; choice: the 32-bit comparison first, into one carry; the target's sign by BIT dp
e450  m2       bmi $e456
e452  m2       bcc $e458
e454  m2       bra $e460
e456  m2       bcc $e460
e458  m2       lda $6a
e45a  m2       sta $8e
e45c  m2       lda $6c
e45e  m2       sta $90                ; the velocity never exceeds the target
e460  m2       rep #$10
e462  m0       rts
e463  m2       lda $90
e465  m2       asl a                  ; the sign into the carry
e466  m2       ror $90
e468  m2       ror $8e
e46a  m2       bra $e460

; cam_shake_start_x / cam_shake_start_y: amplitude from A, phase bits from an immediate.
.routine cam_shake_start_x b7:e46c b7:e47b 7 m0=7
.routine cam_shake_start_y b7:e48c b7:e49b 7 m0=7
.insn b7:e46c b7:e47b b7:e48c b7:e49b
e46c  m0       bpl $e472
e46e  m0       eor #imm
e471  m0       inc a
e472  m0       sta $04b2              ; camera_shake_x
e475  m0       lda #imm
e478  m0       trb $04b6              ; camera_shake_phase
e47b  m0       rtl
e48c  m0       bpl $e492
e48e  m0       eor #imm
e491  m0       inc a
e492  m0       sta $04b4              ; camera_shake_y
e495  m0       lda #imm
e498  m0       tsb $04b6
e49b  m0       rtl

; spr_batch_service_table: slot $B7:E4A5 has no entry.
.routine spr_batch_service_table b7:e49c b7:e4aa 4 m0=4
.data b7:e4a5 b7:e4a7 untranslated_slot
.insn b7:e49c b7:e49f b7:e4a2 b7:e4a8
e49c  m0       jmp $e4b7              ; spr_batch_init
e49f  m0       jmp $e4ab              ; spr_batch_draw
e4a2  m0       jmp $ed26              ; spr_points_add
e4a8  m0       jmp $edce              ; spr_batch_raise_level

; spr_batch_draw: cull, hit boxes, batch write.
.routine spr_batch_draw b7:e4ab b7:e4b6 4 m0=4
.insn b7:e4ab b7:e4af b7:e4b2 b7:e4b6
e4ab  m0       jsl $b7e789            ; spr_batch_cull
e4af  m0       jsr $eb08              ; spr_batch_collect_boxes
e4b2  m0       jsl $b7e864            ; spr_batch_write
e4b6  m0       rtl

; spr_batch_init: builds map_sprite_pool for the area, with its column words
; and links, and resets the counters and the sprite points.
.routine spr_batch_init b7:e4b7 b7:e726 288 m0=288
.insn b7:e4b7 b7:e56c b7:e56f
.data b7:e727 b7:e783 map_sprite_tables
e4b7  m0       phb
e4b8  m0       phk
e4b9  m0       plb
e4ba  m0       lda #imm
e4bd  m0       sta $18ef              ; collect_increment
e4c0  m0       lda $05d3              ; collect_count
e4c3  m0       cmp #imm
e4c6  m0       bcc $e4cb
e4c8  m0       lda #imm
e4cb  m0       sta $18cd              ; collect_count_arrived
e4ce  m0       cmp #imm
e4d1  m0       bcc $e4d6
e4d3  m0       lda #imm
e4d6  m0       sta $18cb              ; collect_count_shown
e4d9  m0       lda #imm
e4dc  m0       sta $18f5              ; map_sprite_enable_mask
e4df  m0       stz $18f3              ; map_sprite_cursor
e4e2  m0       stz $36
e4e4  m0       stz $38
e4e6  m0       lda #imm
e4e9  m0       sta $2c                ; shape bank in the low byte
e4eb  m0       lda $0470              ; area kind, times 6
e4ee  m0       asl a
e4ef  m0       adc $0470
e4f2  m0       asl a
e4f3  m0       tax
e4f4  m0       lda $e747,x            ; map_sprite_decode_params
e4f7  m0       sta $24
e4f9  m0       lda $e749,x
e4fc  m0       sta $26
e4fe  m0       lda $e74b,x
e501  m0       sta $1e                ; the y routine
e503  m0       lda $c0                ; area_index
e505  m0       asl a
e506  m0       tax
e507  m0       lda $ecd004,x
e50b  m0       sec
e50c  m0       sbc $ecd002,x
e510  m0       lsr a
e511  m0       lsr a
e512  m0       sta $1c                ; record count
e514  m0       lda $ecd002,x
e518  m0       tax
e519  m0       pea $7e67
e51c  m0       plb
e51d  m0       plb                    ; DB := $7E
e51e  m0       ldy #imm               ; first entry
e521  m0       lda #imm
e524  m0       sta $21                ; first column word
e526  m0       dec $1c
e528  m0       bpl $e52d
e52a  m0       jmp $e606
e52d  m0       phy
e52e  m0       phx
e52f  m0       lda $ecd004,x
e533  m0       sta $3c
e535  m0       lda $ecd002,x
e539  m0       sta $3a                ; w0
e53b  m0       and #imm
e53e  m0       asl a
e53f  m0       sta $3e
e541  m0       lda $3a
e543  m0       and #imm
e546  m0       lsr a
e547  m0       tax
e548  m0       lda $b7e72f,x          ; map_sprite_attr_bits
e54c  m0       tsb $3e
e54e  m0       lda $3b
e550  m0       and #imm
.fill b7:e553 b7:e553 $18
e553  m0       ???                    ; not determinable: a one-byte instruction the steps do not give; the bytes up to $E56C leave room for it; the test image holds CLC here
e554  m0       lsr a
e555  m0       lsr a
e556  m0       ora $3e
e558  m0       sta $6788,y            ; map_sprite_pool.attr
e55b  m0       lda $3a
e55d  m0       lsr a
e55e  m0       and $24
e560  m0       clc
e561  m0       adc #imm
e564  m0       sta $6780,y            ; map_sprite_pool.x
e567  m0       lda $3b
e569  m0       pea $e56e
e56c  m0       jmp ($001e)            ; the pushed word is this instruction's last byte: the y routine returns to $B7:E56F
e56f  m0       and $26
e571  m0       clc
e572  m0       adc #imm
e575  m0       sta $6782,y            ; map_sprite_pool.y
e578  m0       lda $21
e57a  m0       sta $678a,y            ; map_sprite_pool.data_ptr
e57d  m0       lda $3d
e57f  m0       and #imm
e582  m0       asl a
e583  m0       adc $ecd000            ; map_sprite_shape_base, with the carry of the shift
e587  m0       sta $2a
e589  m0       lda [$2a]
e58b  m0       clc
e58c  m0       adc $ecd000
e590  m0       sta $2a                ; the shape block
e592  m0       lda [$2a]
e594  m0       and #imm
e597  m0       sta $28                ; column count
e599  m0       asl a
e59a  m0       sta $6784,y            ; map_sprite_pool.width_bytes
e59d  m0       asl a
e59e  m0       asl a
e59f  m0       sta $6786,y            ; map_sprite_pool.width_px
e5a2  m0       lda $6782,y
e5a5  m0       clc
e5a6  m0       sbc $38
e5a8  m0       bpl $e5b7
e5aa  m0       lda $36                ; a new column: link it to the last head
e5ac  m0       sta $678c,y
e5af  m0       tax
e5b0  m0       tya
e5b1  m0       sta $7e678e,x
e5b5  m0       sty $36
e5b7  m0       lda $6782,y
e5ba  m0       sta $38
e5bc  m0       ldy #imm
e5bf  m0       lda [$2a],y
e5c1  m0       asl a
e5c2  m0       and #imm
e5c5  m0       tax
e5c6  m0       lda $b7e725,x          ; map_sprite_column_seeds
e5ca  m0       sta $34
e5cc  m0       sta $32
e5ce  m0       ldx $21
e5d0  m0       iny
e5d1  m0       lda [$2a],y            ; next stream word
e5d3  m0       iny
e5d4  m0       iny
e5d5  m0       sec
e5d6  m0       ror a                  ; marker into bit 15, bit 0 out
e5d7  m0       ror $32
e5d9  m0       bcs $e5e1
e5db  m0       lsr a
e5dc  m0       bne $e5d7
e5de  m0       jmp $e5d1              ; the marker came out
e5e1  m0       sta $1a
e5e3  m0       lda $32
e5e5  m0       sta $7e0000,x          ; the column word
e5e9  m0       inx
e5ea  m0       inx
e5eb  m0       lda $34
e5ed  m0       sta $32
e5ef  m0       lda $1a
e5f1  m0       dec $28
e5f3  m0       bne $e5db
e5f5  m0       stx $21
e5f7  m0       pla
e5f8  m0       clc
e5f9  m0       adc #imm               ; next record
e5fc  m0       tax
e5fd  m0       pla
e5fe  m0       clc
e5ff  m0       adc #imm               ; entry stride
e602  m0       tay
e603  m0       jmp $e526
e606  m0       sty $2c                ; choice: from here on the pool is reached with long indexed addressing and the loops close with JMP, which the routine's length asks for
e608  m0       ldx $2c
e60a  m0       lda #imm               ; the sentinel value
e60d  m0       sta $7e6782,x
e611  m0       sta $7e678a,x
e615  m0       sta $7e678e,x
e619  m0       dec a
e61a  m0       sta $7e6780,x
e61e  m0       lda $36
e620  m0       sta $7e678c,x
e624  m0       ldx $36
e626  m0       lda $2c
e628  m0       sta $7e678e,x
e62c  m0       beq $e69a
e62e  m0       ldx $2c
e630  m0       txa
e631  m0       sec
e632  m0       sbc #imm
e635  m0       sta $2a
e637  m0       lda $7e678c,x
e63b  m0       beq $e69d
e63d  m0       cmp $2a
e63f  m0       bne $e646
e641  m0       ldx $2a                ; H0 := H1, a column of one entry
e643  m0       jmp $e630
e646  m0       sta $2e
e648  m0       sec
e649  m0       sbc #imm
e64c  m0       tay
e64d  m0       ldx $2e
e64f  m0       lda $7e678c,x
e653  m0       sta $30
e655  m0       lda $6782,y
e658  m0       sta $1e
e65a  m0       ldx $2a
e65c  m0       lda $7e6782,x
e660  m0       cmp $1e
e662  m0       bcc $e676
e664  m0       tya
e665  m0       sta $7e678c,x
e669  m0       txa
e66a  m0       sec
e66b  m0       sbc #imm
e66e  m0       tax
e66f  m0       cpx $2e
e671  m0       bne $e65c
e673  m0       jmp $e630
e676  m0       cpy $30
e678  m0       beq $e688
e67a  m0       tya
e67b  m0       sec
e67c  m0       sbc #imm
e67f  m0       tay
e680  m0       lda $6782,y
e683  m0       sta $1e
e685  m0       jmp $e65c
e688  m0       tya
e689  m0       sta $7e678c,x
e68d  m0       cpx $2e
e68f  m0       beq $e630
e691  m0       txa
e692  m0       sec
e693  m0       sbc #imm
e696  m0       tax
e697  m0       jmp $e688
e69a  m0       jmp $e71e
e69d  m0       ldx $2a
e69f  m0       lda #imm               ; fill value of the first column
e6a2  m0       sta $7e678c,x
e6a6  m0       txa
e6a7  m0       sec
e6a8  m0       sbc #imm
e6ab  m0       tax
e6ac  m0       bcs $e69f
e6ae  m0       ldx #$0000             ; choice: the head walk of the second pass starts at entry 0 (a zero operand)
e6b1  m0       txa
e6b2  m0       clc
e6b3  m0       adc #imm
e6b6  m0       sta $2a
e6b8  m0       lda $7e678e,x
e6bc  m0       beq $e71e
e6be  m0       cmp $2a
e6c0  m0       bne $e6c7
e6c2  m0       ldx $2a
e6c4  m0       jmp $e6b1
e6c7  m0       sta $2e
e6c9  m0       tay
e6ca  m0       ldx $2e
e6cc  m0       lda $7e678e,x
e6d0  m0       sta $30
e6d2  m0       lda $6782,y
e6d5  m0       clc
e6d6  m0       adc #imm               ; margin
e6d9  m0       sta $1e
e6db  m0       ldx $2a
e6dd  m0       lda $7e6772,x          ; y of the entry before C
e6e1  m0       cmp $1e
e6e3  m0       bcs $e6f6
e6e5  m0       tya
e6e6  m0       sta $7e678e,x
e6ea  m0       txa
e6eb  m0       adc #imm               ; the carry is clear here
e6ee  m0       tax
e6ef  m0       cpx $2e
e6f1  m0       bcc $e6dd
e6f3  m0       jmp $e6b1
e6f6  m0       tya
e6f7  m0       sec
e6f8  m0       adc #imm               ; Q + step + 1
e6fb  m0       cmp $30
e6fd  m0       bcs $e70c
e6ff  m0       tay
e700  m0       lda $6782,y
e703  m0       clc
e704  m0       adc #imm
e707  m0       sta $1e
e709  m0       jmp $e6dd
e70c  m0       tya
e70d  m0       sta $7e678e,x
e711  m0       txa
e712  m0       clc
e713  m0       adc #imm
e716  m0       tax
e717  m0       cpx $2e
e719  m0       bcc $e70c
e71b  m0       jmp $e6b1
e71e  m0       lda #imm
e721  m0       sta $7e9780            ; spr_point_fill: no points
e725  m0       plb
e726  m0       rtl

; spr_pool_shift_y: the y routine of this page.
.routine spr_pool_shift_y b7:e784 b7:e788 5 m0=5
.insn b7:e784 b7:e788
e784  m0       lsr a
e785  m0       lsr a
e786  m0       lsr a
e787  m0       lsr a
e788  m0       rts

; spr_batch_cull, first part: the view limits and the moves of a cursor left of L.
.routine spr_batch_cull_head b7:e789 b7:e801 48 m0=48
; conflict: the stride operand added with the carry set is stated at $E7C8,
; but T := bg_scroll_y - immediate is a plain difference and has its SEC; with
; it the 48 instructions close on the RTL at $E7DA and that operand is at
; $E7C9. (Without the SEC the subtraction would take the borrow of the left
; limit's: clear when camera_x is below its margin as unsigned numbers, which
; the floor, taken on the signed result, does not follow; and the byte before
; the RTL would be no step's.)
.insn b7:e789 b7:e7da b7:e7db b7:e7ff
e789  m0       lda $196d              ; camera_x, whole pixels
e78c  m0       sec
e78d  m0       sbc #imm
e790  m0       bpl $e795
e792  m0       lda #imm               ; floor of the left limit
e795  m0       sta $2c                ; L
e797  m0       lda $1975              ; bg_scroll_y
e79a  m0       sec
e79b  m0       sbc #imm
e79e  m0       bpl $e7a3
e7a0  m0       lda #imm
e7a3  m0       sta $2e                ; T
e7a5  m0       ldx $18f3              ; map_sprite_cursor
e7a8  m0       lda $7e6780,x
e7ac  m0       cmp $2c
e7ae  m0       bcs $e803              ; at or right of L: the second page
e7b0  m0       lda $7e6782,x
e7b4  m0       cmp $2e
e7b6  m0       bcs $e7db
e7b8  m0       lda $7e678e,x          ; next column's linked entry
e7bc  m0       tax
e7bd  m0       lda $7e6780,x
e7c1  m0       cmp $2c
e7c3  m0       bcc $e7ff              ; still left of L: move sideways only
e7c5  m0       lda $18f3
e7c8  m0       adc #imm               ; carry set: the entry after the cursor
e7cb  m0       tax
e7cc  m0       lda $7e6782,x
e7d0  m0       cmp $7e6772,x          ; y of the entry before it
e7d4  m0       bcc $e7da              ; a column boundary
e7d6  m0       cmp $2e
e7d8  m0       bcc $e7ff
e7da  m0       rtl
e7db  m0       lda $7e678e,x
e7df  m0       tax
e7e0  m0       lda $7e6780,x
e7e4  m0       cmp $2c
e7e6  m0       bcc $e7ff
e7e8  m0       lda $18f3
e7eb  m0       sbc #imm               ; carry set: the entry before the cursor
e7ee  m0       bmi $e802
e7f0  m0       tax
e7f1  m0       lda $7e6782,x
e7f5  m0       cmp $7e6792,x          ; y of the entry after it
e7f9  m0       bcs $e802
e7fb  m0       cmp $2e
e7fd  m0       bcc $e802
e7ff  m0       stx $18f3              ; runs on to the RTL at $B7:E802

; spr_batch_cull's return on this page, named by kind.
.insn b7:e7da rtl
