; Bank $BB, placement spawn grid: the grid services that the area build
; calls, the per-frame view scan and its entry check, and the first two spawn
; routines.
.page bb:a400
; An immediate named by an address is named by its operand byte (an .operand pin).
.share scene_grid_build bb:a403 bb:a478 57 m0=57
.share grid_services bb:a479 bb:a7ff 430 m0=430
.routine scene_grid_build_tail bb:a403 bb:a478 57 m0=57
.inmode m0 bb:a403 bb:a478
.insn bb:a403 bb:a467 bb:a476 bb:a478
.operand bb:a408 bb:a40f bb:a428 bb:a431 bb:a43c bb:a44d bb:a464 bb:a46b
; scene_grid_build, continued: the group-row loop, the start values, and
; the entry loop over the area's list in bank $FE
a403  m0     dex
a404  m0     dex
a405  m0     bpl $a3ff
a407  m0     lda #imm
a40a  m0     sta $7f0000
a40e  m0     lda #imm
a411  m0     sta $00177e
a415  m0     phb
a416  m0     pea $fe00
a419  m0     plb
a41a  m0     plb
a41b  m0     lda $c0
a41d  m0     asl a
a41e  m0     tay
a41f  m0     lda $0000,y
a422  m0     beq $a477
a424  m0     tay
a425  m0     bra $a467
a427  m0     and #imm
a42a  m0     sta $1a
a42c  m0     lda $0002,y
a42f  m0     sec
a430  m0     sbc #imm
a433  m0     sta $0015ee
a437  m0     lda $0004,y
a43a  m0     sec
a43b  m0     sbc #imm
a43e  m0     sta $0015f4
a442  m0     phb
a443  m0     phy
a444  m0     jsr $a47a              ; grid_add_entry_rect
a447  m0     ply
a448  m0     plb
a449  m0     lda $0000,y
a44c  m0     and #imm
a44f  m0     beq $a458
a451  m0     phb
a452  m0     phy
a453  m0     jsr $a581              ; grid_add_entry_group
a456  m0     ply
a457  m0     plb
a458  m0     lda $00177e
a45c  m0     inc a
a45d  m0     sta $00177e
a461  m0     tya
a462  m0     clc
a463  m0     adc #imm
a466  m0     tay
a467  m0     lda $0000,y
a46a  m0     and #imm
a46d  m0     bne $a427
a46f  m0     jsr $a604              ; grid_flatten_cells
a472  m0     jsr $a59b              ; grid_build_group_lists
a475  m0     plb
a476  m0     rts
a477  m0     plb
a478  m0     rts
; The early return of grid_insert_rect stands before its entry: both clip
; tests leave through it when the rectangle lies in no cell.
.insn bb:a479 rts
a479  m0     rts                     ; first row or column beyond the grid
; grid_insert_rect: clip an entry's widened rectangle to the grid and append
; the entry to the chain of every cell it covers (rows outer, columns inner).
.routine grid_insert_rect bb:a47a bb:a522 70   ; count as listed
.insn bb:a523
a47a  m0     pea $bba8               ; the second pull leaves $BB
a47d  m0     plb
a47e  m0     plb                     ; data bank $BB
a47f  m0     ldx $1a                 ; margin set offset
a481  m0     stz $15f0
a484  m0     lda $15ee
a487  m0     sec
a488  m0     sbc #imm
a48b  m0     sec
a48c  m0     sbc $a8be,x             ; left margin
a48f  m0     bpl $a494
a491  m0     lda #imm                ; substitute for a negative left edge
a494  m0     sta $1e
a496  m0     and #imm
a499  m0     xba
a49a  m0     cmp $15fa
a49d  m0     bcs $a479               ; first column beyond the grid: in no cell
a49f  m0     sta $15f0
a4a2  m0     lda $1e
a4a4  m0     clc
a4a5  m0     adc $a8c0,x             ; width
a4a8  m0     and #imm
a4ab  m0     xba
a4ac  m0     cmp $15fa
a4af  m0     bcc $a4b5
a4b1  m0     lda $15fa
a4b4  m0     dec a                   ; clamp to the last column
a4b5  m0     sta $15f2
a4b8  m0     stz $15f6
a4bb  m0     lda $15f4
a4be  m0     sec
a4bf  m0     sbc #imm
a4c2  m0     sec
a4c3  m0     sbc $a8c2,x             ; top margin
a4c6  m0     bpl $a4cb
a4c8  m0     lda #imm
a4cb  m0     sta $1e
a4cd  m0     and #imm
a4d0  m0     xba
a4d1  m0     cmp $15fc
a4d4  m0     bcs $a479               ; first row beyond the grid
a4d6  m0     sta $0015f6             ; choice: long, the byte the return before the entry left (the rest keeps its addresses)
a4da  m0     lda $1e
a4dc  m0     clc
a4dd  m0     adc $bba8c4             ; the height of margin set 0, whatever the set (choice: long)
a4e1  m0     and #imm
a4e4  m0     xba
a4e5  m0     cmp $15fc
a4e8  m0     bcc $a4ee
a4ea  m0     lda $15fc
a4ed  m0     dec a
a4ee  m0     sta $15f8
a4f1  m0     lda $15f0
a4f4  m0     sta $15ee
a4f7  m0     lda $15f6
a4fa  m0     sta $15f4
a4fd  m0     jsr $a523               ; grid_cell_append
a500  m0     lda $15ee
a503  m0     cmp $15f2
a506  m0     beq $a50e
a508  m0     inc $15ee
a50b  m0     jmp $a4fd               ; choice: JMP for the loops back
a50e  m0     lda $15f4
a511  m0     cmp $15f8
a514  m0     beq $a522
a516  m0     inc $15f4
a519  m0     lda $15f0
a51c  m0     sta $15ee
a51f  m0     jmp $a4fd
a522  m0     rts
; grid_cell_append: grow the chain of the cell at the cursors by one node.
.routine grid_cell_append bb:a523 bb:a580 37   ; count as listed
a523  m0     lda $15f4
a526  m0     xba
a527  m0     ora $15fa
a52a  m0     sta $4202               ; WRMPYA := width, WRMPYB := row
a52d  m0     lda $4216
a530  m0     lda $4216
a533  m0     lda $4216               ; the third read is kept
a536  m0     clc
a537  m0     adc $15ee
a53a  m0     asl a
a53b  m0     tax
a53c  m0     lda $15fe,x
a53f  m0     bne $a562
a541  m0     lda $7f0000             ; empty cell: the next free node starts it
a545  m0     sta $15fe,x
a548  m0     tax
a549  m0     lda $177e
a54c  m0     sta $7f0002,x
a550  m0     txa
a551  m0     clc
a552  m0     adc #imm                ; node size
a555  m0     sta $7f0000,x           ; link to the sentinel after it
a559  m0     clc
a55a  m0     adc #imm
a55d  m0     sta $7f0000
a561  m0     rts
a562  m0     tax
a563  m0     lda $7f0000,x
a567  m0     bne $a562               ; on to the sentinel
a569  m0     lda $7f0000
a56d  m0     sta $7f0000,x           ; the next free node becomes the new sentinel
a571  m0     clc
a572  m0     adc #imm
a575  m0     sta $7f0000
a579  m0     lda $177e
a57c  m0     sta $7f0002,x           ; the old sentinel takes the entry
a580  m0     rts
; grid_group_add: note the entry in the first free word of its group's row.
.routine grid_group_add bb:a581 bb:a59a 15   ; count as listed
a581  m0     xba
a582  m0     dec a
a583  m0     asl a
a584  m0     asl a
a585  m0     asl a
a586  m0     asl a
a587  m0     tax
a588  m0     lda $7e6580,x
a58c  m0     beq $a592
a58e  m0     inx
a58f  m0     inx
a590  m0     bra $a588               ; no bound
a592  m0     lda $7e177e             ; spawn_entry_count (the data bank is $FE here)
a596  m0     sta $7e6580,x
a59a  m0     rts
; grid_pack_groups: the group index and the groups' lists after the cells.
.routine grid_pack_groups bb:a59b bb:a603 53   ; count as listed
a59b  m0     phb
a59c  m0     pea $7e41
a59f  m0     plb
a5a0  m0     plb                     ; data bank $7E
a5a1  m0     lda $7e4180
a5a5  m0     clc
a5a6  m0     adc #imm
a5a9  m0     sta $1780               ; spawn_group_index_ptr
a5ac  m0     sta $1a                 ; index writer
a5ae  m0     clc
a5af  m0     adc #imm
a5b2  m0     sta $1c                 ; list writer
a5b4  m0     ldx #imm                ; first group
a5b7  m0     txa
a5b8  m0     asl a
a5b9  m0     asl a
a5ba  m0     asl a
a5bb  m0     asl a
a5bc  m0     tay                     ; the group's row
a5bd  m0     lda $6580,y
a5c0  m0     bne $a5ca
a5c2  m0     lda #imm                ; empty group
a5c5  m0     sta ($1a)
a5c7  m0     brl $a5ee               ; choice: BRL
a5ca  m0     lda $1c
a5cc  m0     sta ($1a)
a5ce  m0     stx $1e                 ; choice: the group counter kept in DP $1E
a5d0  m0     ldx #imm                ; most words per row
a5d3  m0     lda $6580,y
a5d6  m0     beq $a5e3
a5d8  m0     sta ($1c)
a5da  m0     inc $1c
a5dc  m0     inc $1c
a5de  m0     iny
a5df  m0     iny
a5e0  m0     dex
a5e1  m0     bne $a5d3
a5e3  m0     lda #imm                ; terminator
a5e6  m0     sta ($1c)
a5e8  m0     inc $1c
a5ea  m0     inc $1c
a5ec  m0     ldx $1e
a5ee  m0     inc $1a
a5f0  m0     inc $1a
a5f2  m0     inx
a5f3  m0     cpx #imm
a5f6  m0     bne $a5b7
a5f8  m0     lda $1c
a5fa  m0     sec
a5fb  m0     sbc #imm                ; back to an offset from $7E:4180
a5fe  m0     sta $7e4180
a602  m0     plb
a603  m0     rts
; grid_pack_cells: copy every cell chain into a flat list, highest cell first.
.routine grid_pack_cells bb:a604 bb:a646 34   ; count as listed
a604  m0     phb
a605  m0     pea $7e41
a608  m0     plb
a609  m0     plb                     ; data bank $7E
a60a  m0     ldx #imm
a60d  m0     lda #imm
a610  m0     sta $7e4180,x
a614  m0     dex
a615  m0     dex
a616  m0     bpl $a610
a618  m0     ldy #imm                ; offset of the first list
a61b  m0     ldx #imm                ; index word of the highest cell
a61e  m0     lda $7e15fe,x           ; choice: long, though the data bank is $7E
a622  m0     beq $a63c
a624  m0     phx
a625  m0     pha
a626  m0     tya
a627  m0     sta $15fe,x             ; the cell now names its packed list
a62a  m0     plx
a62b  m0     lda $7f0002,x
a62f  m0     sta $4180,y
a632  m0     iny
a633  m0     iny
a634  m0     lda $7f0000,x
a638  m0     tax
a639  m0     bne $a62b               ; the sentinel's word ends the list
a63b  m0     plx
a63c  m0     dex
a63d  m0     dex
a63e  m0     bpl $a61e
a640  m0     tya
a641  m0     sta $7e4180             ; end offset
a645  m0     plb
a646  m0     rts
; grid_view_scan: examine the entries of the one cell the camera selects.
.routine grid_view_scan bb:a647 bb:a6b1 56   ; count as listed
.insn bb:a6b2
a647  m0     phb
a648  m0     lda $c0
a64a  m0     asl a
a64b  m0     tax
a64c  m0     lda $fe0000,x           ; area_placement_table
a650  m0     bne $a654
a652  m0     plb
a653  m0     rtl
a654  m0     sta $ea
a656  m0     clc
a657  m0     adc #imm                ; 2
a65a  m0     sta $ec
a65c  m0     clc
a65d  m0     adc #imm                ; 2 more: A + 4
a660  m0     sta $ee
a662  m0     inc a
a663  m0     inc a
a664  m0     sta $f0
a666  m0     lda $00196d             ; camera_x pixel word (choice: both camera reads long)
a66a  m0     xba
a66b  m0     and #imm
a66e  m0     dec a
a66f  m0     bpl $a672
a671  m0     inc a                   ; column 0 stays 0
a672  m0     sta $1a
a674  m0     lda $001973             ; camera_y
a678  m0     and #imm
a67b  m0     sec
a67c  m0     sbc #imm
a67f  m0     bpl $a685
a681  m0     clc
a682  m0     adc #imm
a685  m0     ora $15fa
a688  m0     sta $4202
a68b  m0     lda $4216
a68e  m0     lda $4216
a691  m0     clc
a692  m0     adc $1a
a694  m0     asl a
a695  m0     tax
a696  m0     lda $15fe,x
a699  m0     pea $fe00
a69c  m0     plb
a69d  m0     plb                     ; data bank $FE
a69e  m0     tax
a69f  m0     beq $a6b0
a6a1  m0     lda $7e4180,x
a6a5  m0     beq $a6b0
a6a7  m0     phx
a6a8  m0     jsr $a6b2               ; grid_check_entry
a6ab  m0     plx
a6ac  m0     inx
a6ad  m0     inx
a6ae  m0     bra $a6a1
a6b0  m0     plb
a6b1  m0     rtl
; grid_check_entry: spawn a single entry, or a group's controller and members.
.routine grid_check_entry bb:a6b2 bb:a785 101   ; count as listed
.insn bb:a6e1 bb:a6e8 bb:a707 bb:a778
a6b2  m0     sta $0000f2             ; placement_number
a6b6  m0     dec a
a6b7  m0     asl a
a6b8  m0     tax
a6b9  m0     asl a
a6ba  m0     asl a
a6bb  m0     tay
a6bc  m0     lda ($ea),y
a6be  m0     and #imm                ; group bits
a6c1  m0     beq $a6cb
a6c3  m0     sta $1a
a6c5  m0     lda $7e6180,x
a6c9  m0     bpl $a6eb               ; bit 15 clear: the group path (A = the state word)
a6cb  m0     lda $7e6180,x
a6cf  m0     sta $7e1782             ; grid_scratch (the data bank is $FE)
a6d3  m0     and #imm
a6d6  m0     beq $a6d9
a6d8  m0     rts
a6d9  m0     lda ($ea),y
a6db  m0     and #imm                ; kind
a6de  m0     asl a
a6df  m0     tax
a6e0  m0     phx
a6e1  m0     jsr ($a93e,x)           ; spawn_test_table
a6e4  m0     plx
a6e5  m0     bcs $a6e8
a6e7  m0     rts
a6e8  m0     jmp ($a992,x)           ; spawn_routine_table: its RTS returns to the scan
a6eb  m0     lda $7e6180,x
a6ef  m0     sta $7e1782
a6f3  m0     lda $1a
a6f5  m0     xba
a6f6  m0     dec a
a6f7  m0     asl a
a6f8  m0     tax
a6f9  m0     lda $7e1786,x           ; spawn_group_controller
a6fd  m0     beq $a700
a6ff  m0     rts
a700  m0     lda ($ea),y
a702  m0     and #imm
a705  m0     asl a
a706  m0     tax
a707  m0     jsr ($a93e,x)
a70a  m0     bcs $a70d
a70c  m0     rts
a70d  m0     tya
a70e  m0     sta $7e1784             ; spawn_entry_offset
a712  m0     jsr $8f8b               ; obj_find_free_slot
a715  m0     bcs $a785
a717  m0     ldy #imm                ; controller kind
a71a  m0     jsl $bb8fdd             ; obj_template_run_kind
a71e  m0     ldx $76
a720  m0     lda $7e059b
a724  m0     and #imm
a727  m0     beq $a72f
a729  m0     lda #imm                ; controller behaviour
a72c  m0     jsr $b884               ; obj_set_behaviour
a72f  m0     lda $7e1784
a733  m0     tay
a734  m0     lda ($ea),y
a736  m0     sta $0a,x               ; placement_flags
a738  m0     and #imm
a73b  m0     xba
a73c  m0     sta $7e005c,x           ; motion_anchor_x := group number (choice: long, indexed)
a740  m0     dec a
a741  m0     asl a
a742  m0     tax
a743  m0     lda $76
a745  m0     sta $7e1786,x           ; spawn_group_controller
a749  m0     txa
a74a  m0     clc
a74b  m0     adc $7e1780
a74f  m0     tax
a750  m0     lda $7e0000,x           ; the group's list
a754  m0     tax
a755  m0     brl $a77f               ; choice: BRL
a758  m0     phx
a759  m0     phb
a75a  m0     sta $0000f2
a75e  m0     dec a
a75f  m0     asl a
a760  m0     tax
a761  m0     asl a
a762  m0     asl a
a763  m0     tay
a764  m0     lda $7e6180,x
a768  m0     sta $7e1782
a76c  m0     and #imm
a76f  m0     bne $a77b
a771  m0     lda ($ea),y
a773  m0     and #imm
a776  m0     asl a
a777  m0     tax
a778  m0     jsr ($a992,x)           ; no spawn test for members; carry ignored
a77b  m0     plb
a77c  m0     plx
a77d  m0     inx
a77e  m0     inx
a77f  m0     lda $7e0000,x
a783  m0     bne $a758
a785  m0     rts
; grid_spawn_placed: build an object from the entry and record it.
.routine grid_spawn_placed bb:a786 bb:a7e6 48   ; count as listed
.insn bb:a7e5
a786  m0     phy
a787  m0     phb
a788  m0     phk
a789  m0     plb
a78a  m0     jsr $8f8b               ; obj_find_free_slot
a78d  m0     plb
a78e  m0     ply
a78f  m0     bcs $a7e5
a791  m0     ldx $76
a793  m0     lda ($ec),y
a795  m0     sta $12,x               ; pos_x pixel word
a797  m0     lda ($ee),y
a799  m0     sta $16,x               ; pos_y pixel word
a79b  m0     lda #imm
a79e  m0     sta $0e,x               ; draw_order
a7a0  m0     lda #imm
a7a3  m0     sta $10,x
a7a5  m0     sta $14,x
a7a7  m0     stz $36,x               ; drift_vel_x
a7a9  m0     stz $3c,x               ; hit_flags
a7ab  m0     stz $3a,x               ; class
a7ad  m0     stz $28,x               ; contact, contact_prev
a7af  m0     stz $0c,x               ; despawn_timer
a7b1  m0     stz $06,x               ; data_ptr
a7b3  m0     lda ($ea),y
a7b5  m0     sta $0a,x               ; placement_flags
a7b7  m0     lda ($f0),y
a7b9  m0     tax
a7ba  m0     lda $ff0040,x           ; object_template_table_alt
a7be  m0     tay
a7bf  m0     ldx $76
a7c1  m0     jsl $bb8ff1             ; obj_template_run past its field clearing
a7c5  m0     ldx $76
a7c7  m0     lda $0000f2
a7cb  m0     sta $08,x               ; placement_index
a7cd  m0     dec a
a7ce  m0     asl a
a7cf  m0     sta $1a
a7d1  m0     txa
a7d2  m0     ldx $1a
a7d4  m0     eor $7e6180,x
a7d8  m0     and #imm
a7db  m0     eor $7e6180,x
a7df  m0     sta $7e6180,x
a7e3  m0     clc
a7e4  m0     rts
a7e5  m0     sec
a7e6  m0     rts
; grid_spawn_placed_cleared: as above with more fields cleared; it runs on
; into the next page.
.insn bb:a7ff
a7e7  m0     phy
a7e8  m0     phb
a7e9  m0     phk
a7ea  m0     plb
a7eb  m0     jsr $8f8b
a7ee  m0     plb
a7ef  m0     ply
a7f0  m0     bcs $a851               ; no slot: SEC, RTS on the next page
a7f2  m0     lda ($ec),y             ; X = the record from the slot search
a7f4  m0     sta $12,x               ; pos_x pixel word
a7f6  m0     lda ($ee),y
a7f8  m0     sta $16,x               ; pos_y pixel word
a7fa  m0     lda #imm
a7fd  m0     sta $0e,x               ; draw_order
a7ff  m0     lda #imm                ; the word for +10 and +14 (operand on the next page)
