; Bank $BB, particle arrays: the rest of the high-table X bit setter, the
; particle step, spawn and spawn rules, and the particle draw loop.
.page bb:b400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 323
.modes m0=302 m1=3 m3=18
; spr_set_slot_x_high, from its TAX on (it starts on the page before).
.insn bb:b415
b400  m0     tax
b401  m0     tya
b402  m0     lsr a
b403  m0     lsr a
b404  m0     lsr a
b405  m0     lsr a
b406  m0     and #imm
b409  m0     tay
b40a  m0     lda $0400,y
b40d  m0     ora $bbb416,x           ; x_high_masks
b411  m0     sta $0400,y
b414  m0     ply
b415  m0     rts
.data bb:b416 bb:b425 x_high_masks
.routine spr_draw_particles bb:b426 bb:b42c 3   ; count as listed
.routine spr_particles_update bb:b42d bb:b43f 10   ; count as listed
.operand bb:b433 bb:b43b
.insn bb:b429 bb:b42f
b426  m0     jsr $b42d               ; spr_particles_update
b429  m0     jsr $b75a               ; spr_particles_draw
b42c  m0     rtl                     ; the data bank stays $BB
b42d  m0     phk
b42e  m0     plb
b42f  m0     jsr $b51e               ; spr_particle_spawn
b432  m0     ldx #imm
b435  m0     jsr $b440               ; spr_particle_step
b438  m0     inx
b439  m0     inx
b43a  m0     cpx #imm
b43d  m0     bcc $b435
b43f  m0     rts
; spr_particle_step, X = the entry.
.routine spr_particle_step bb:b440 bb:b505 87 m0=69 m3=18   ; count as listed
.operand bb:b466 bb:b469 bb:b46e bb:b48b bb:b490 bb:b4cc bb:b4d1
.insn bb:b49a bb:b4d8 bb:b4f7 bb:b4f9
.inmode m3 bb:b4da bb:b4f7
b440  m0     lda $7e9882,x           ; particle_tile
b444  m0     beq $b43f               ; free
b446  m0     lda $7e98a2,x           ; particle_y
b44a  m0     sec
b44b  m0     sbc $7e98c2,x           ; particle_rise
b44f  m0     sta $7e98a2,x
b453  m0     lsr a
b454  m0     lsr a
b455  m0     tay                     ; pixel Y
b456  m0     sec
b457  m0     sbc $7e98d2,x           ; particle_line_offset
b45b  m0     cmp $050f               ; area_level_y
b45e  m0     bcc $b46d
b460  m0     tya
b461  m0     sbc $1973               ; the carry is set by the compare
b464  m0     clc
b465  m0     adc #imm
b468  m0     cmp #imm
b46b  m0     bcc $b475
b46d  m0     lda #imm                ; free
b470  m0     sta $7e9882,x
b474  m0     rts
b475  m0     tay                     ; R for the idle test
b476  m0     lda $7e9892,x           ; particle_x
b47a  m0     clc
b47b  m0     adc $0509               ; particle_drift_x
b47e  m0     sta $7e9892,x
b482  m0     lsr a
b483  m0     lsr a
b484  m0     sec
b485  m0     sbc $196d               ; camera_x
b488  m0     bcs $b48f
b48a  m0     adc #imm                ; L
b48d  m0     bcc $b46d
b48f  m0     cmp #imm                ; W
b492  m0     bcs $b46d
b494  m0     lda $7e98b2,x           ; particle_sway
b498  m0     bpl $b4c8
b49a  m0     jsr $b511               ; spr_particle_widen_byte
b49d  m0     beq $b4c4
b49f  m0     sta $1a                 ; choice: the step kept in DP $1A for the sign test
b4a1  m0     lda $7e9892,x
b4a5  m0     clc
b4a6  m0     adc $1a
b4a8  m0     sta $7e9892,x
b4ac  m0     lda $1a
b4ae  m0     bmi $b4ba
b4b0  m0     lda $7e98b2,x
b4b4  m0     dec a
b4b5  m0     sta $7e98b2,x
b4b9  m0     rts
b4ba  m0     lda $7e98b2,x
b4be  m0     inc a
b4bf  m0     sta $7e98b2,x
b4c3  m0     rts
b4c4  m0     sta $7e98b2,x           ; 0; Z stays set, so the idle test follows
b4c8  m0     bne $b4d8
b4ca  m0     tya                     ; idle
b4cb  m0     and #imm
b4ce  m0     bne $b4c3
b4d0  m0     lda #imm                ; start a sequence
b4d3  m0     sta $7e98b2,x
b4d7  m0     rts
b4d8  m0     sep #$30
b4da  m3     dec a                   ; frames left - 1 (B = p)
b4db  m3     bpl $b4ea
b4dd  m3     xba
b4de  m3     inc a
b4df  m3     inc a
b4e0  m3     tay
b4e1  m3     lda $b507,y             ; duration of the next pair
b4e4  m3     bne $b4e7
b4e6  m3     tay                     ; 0 ends the sequence: p := 0
b4e7  m3     xba
b4e8  m3     tya
b4e9  m3     xba                     ; A = duration, B = p
b4ea  m3     sta $7e98b2,x           ; low byte
b4ee  m3     xba
b4ef  m3     sta $7e98b3,x           ; high byte: p
b4f3  m3     tay
b4f4  m3     lda $b506,y             ; X step of the pair; B = the stored low byte
b4f7  m3     rep #$30
b4f9  m0     jsr $b511
b4fc  m0     clc
b4fd  m0     adc $7e9892,x
b501  m0     sta $7e9892,x
b505  m0     rts
.data bb:b506 bb:b510 spr_particle_sway_table
.routine spr_particle_widen_byte bb:b511 bb:b51d 6   ; count as listed
.operand bb:b517 bb:b51b
b511  m0     bit #$0080
b514  m0     beq $b51a
b516  m0     ora #imm
b519  m0     rts
b51a  m0     and #imm
b51d  m0     rts
; spr_particle_spawn.
.routine spr_particle_spawn bb:b51e bb:b591 52   ; count as listed
.operand bb:b533 bb:b53e bb:b54d bb:b558 bb:b58b
.insn bb:b528 bb:b52d
b51e  m0     lda $0505               ; area_level_mode
b521  m0     asl a
b522  m0     tax
b523  m0     jsr ($b592,x)           ; spr_particle_spawn_rules
b526  m0     bcs $b591
b528  m0     jsr $b749               ; spr_particle_find_free
b52b  m0     bne $b591
b52d  m0     jsl $808018             ; kern_random
b531  m0     tay
b532  m0     and #imm
b535  m0     sta $1a
b537  m0     asl a
b538  m0     adc $1a
b53a  m0     lsr a
b53b  m0     lsr a
b53c  m0     sec
b53d  m0     sbc #imm
b540  m0     clc
b541  m0     adc $196d
b544  m0     asl a
b545  m0     asl a
b546  m0     sta $7e9892,x           ; particle_x
b54a  m0     tya
b54b  m0     xba
b54c  m0     and #imm
b54f  m0     clc
b550  m0     adc $42
b552  m0     tay                     ; the spawn record
b553  m0     lda $1973
b556  m0     clc
b557  m0     adc #imm                ; B
b55a  m0     cmp $b649,y             ; T
b55d  m0     bcc $b56b
b55f  m0     sta $1a
b561  m0     lda $b649,y
b564  m0     cmp $1973
b567  m0     bcs $b56b
b569  m0     lda $1a
b56b  m0     asl a
b56c  m0     asl a
b56d  m0     sta $7e98a2,x           ; particle_y
b571  m0     lda $b64b,y
b574  m0     sta $7e98d2,x           ; particle_line_offset
b578  m0     lda $18ab               ; particle_tile_base
b57b  m0     clc
b57c  m0     adc $b64d,y
b57f  m0     sta $7e9882,x           ; particle_tile
b583  m0     lda $b64f,y
b586  m0     sta $7e98c2,x           ; particle_rise
b58a  m0     lda #imm
b58d  m0     sta $7e98b2,x           ; particle_sway
b591  m0     rts
.data bb:b592 bb:b59b spr_particle_spawn_rules
; The spawn rules.
.routine spr_particle_rule_a bb:b59c bb:b5c5 24   ; count as listed
.routine spr_particle_rule_b bb:b5c6 bb:b5f2 25   ; count as listed
.routine spr_particle_rule_c bb:b5f3 bb:b61d 24   ; count as listed
.routine spr_particle_rule_d bb:b61e bb:b648 24   ; count as listed
.operand bb:b59f bb:b5a4 bb:b5b0 bb:b5b5 bb:b5c9 bb:b5ce bb:b5da bb:b5df bb:b5eb
.operand bb:b5f6 bb:b5fb bb:b607 bb:b610 bb:b616 bb:b621 bb:b626 bb:b632 bb:b63b bb:b641
b59c  m0     lda $00                 ; rule a
b59e  m0     and #imm
b5a1  m0     bne $b5c4
b5a3  m0     ldx #imm
b5a6  m0     lda $050f
b5a9  m0     sec
b5aa  m0     sbc $1973
b5ad  m0     bcc $b5c0
b5af  m0     cmp #imm
b5b2  m0     bcs $b5c4
b5b4  m0     sbc #imm
b5b7  m0     bcc $b5c0
b5b9  m0     lsr a
b5ba  m0     lsr a
b5bb  m0     lsr a
b5bc  m0     lsr a
b5bd  m0     inc a
b5be  m0     asl a
b5bf  m0     tax
b5c0  m0     stz $42
b5c2  m0     clc
b5c3  m0     rts
b5c4  m0     sec
b5c5  m0     rts
b5c6  m0     lda $00                 ; rule b
b5c8  m0     and #imm
b5cb  m0     bne $b5f1
b5cd  m0     ldx #imm
b5d0  m0     lda $050f
b5d3  m0     sec
b5d4  m0     sbc $1973
b5d7  m0     bcc $b5ea
b5d9  m0     cmp #imm
b5dc  m0     bcs $b5f1
b5de  m0     sbc #imm
b5e1  m0     bcc $b5ea
b5e3  m0     lsr a
b5e4  m0     lsr a
b5e5  m0     lsr a
b5e6  m0     lsr a
b5e7  m0     inc a
b5e8  m0     asl a
b5e9  m0     tax
b5ea  m0     lda #imm
b5ed  m0     sta $42
b5ef  m0     clc
b5f0  m0     rts
b5f1  m0     sec
b5f2  m0     rts
b5f3  m0     lda $00                 ; rule c
b5f5  m0     and #imm
b5f8  m0     bne $b61c
b5fa  m0     ldx #imm
b5fd  m0     lda $050f
b600  m0     sec
b601  m0     sbc $1973
b604  m0     bcc $b615
b606  m0     cmp #imm
b609  m0     bcs $b61c
b60b  m0     asl a
b60c  m0     asl a
b60d  m0     asl a
b60e  m0     xba
b60f  m0     and #imm
b612  m0     inc a
b613  m0     asl a
b614  m0     tax
b615  m0     lda #imm
b618  m0     sta $42
b61a  m0     clc
b61b  m0     rts
b61c  m0     sec
b61d  m0     rts
b61e  m0     lda $00                 ; rule d
b620  m0     and #imm
b623  m0     bne $b647
b625  m0     ldx #imm
b628  m0     lda $050f
b62b  m0     sec
b62c  m0     sbc $1973
b62f  m0     bcc $b640
b631  m0     cmp #imm
b634  m0     bcs $b647
b636  m0     asl a
b637  m0     asl a
b638  m0     asl a
b639  m0     xba
b63a  m0     and #imm
b63d  m0     inc a
b63e  m0     asl a
b63f  m0     tax
b640  m0     lda #imm
b643  m0     sta $42
b645  m0     clc
b646  m0     rts
b647  m0     sec
b648  m0     rts
.data bb:b649 bb:b748 spr_particle_spawn_records
.routine spr_particle_find_free bb:b749 bb:b759 8   ; count as listed
.operand bb:b752 bb:b757
b749  m0     lda $7e9882,x
b74d  m0     beq $b759
b74f  m0     inx
b750  m0     inx
b751  m0     cpx #imm
b754  m0     bcc $b749
b756  m0     lda #imm                ; none free
b759  m0     rts
; spr_particles_draw.
.routine spr_particles_draw bb:b75a bb:b7b1 47 m0=44 m1=3   ; count as listed
.operand bb:b75d bb:b762 bb:b799 bb:b7a0
.insn bb:b78a bb:b79b bb:b79e bb:b7a8 bb:b7b0
.inmode m1 bb:b78c bb:b790
b75a  m0     phk
b75b  m0     plb
b75c  m0     ldx #imm
b75f  m0     ldy $82                 ; oam_fill_ptr
b761  m0     cpy #imm
b764  m0     bcs $b7a4
b766  m0     lda $7e9882,x
b76a  m0     beq $b798
b76c  m0     lda $7e98a2,x
b770  m0     lsr a
b771  m0     lsr a
b772  m0     sec
b773  m0     sbc $1973
b776  m0     sta $0001,y             ; screen Y
b779  m0     lda $7e9882,x
b77d  m0     sta $0002,y             ; tile and attributes
b780  m0     lda $7e9892,x
b784  m0     lsr a
b785  m0     lsr a
b786  m0     sec
b787  m0     sbc $196d
b78a  m0     sep #$20
b78c  m1     sta $0000,y             ; screen X
b78f  m1     xba
b790  m1     rep #$20
b792  m0     bne $b7a7
b794  m0     iny
b795  m0     iny
b796  m0     iny
b797  m0     iny
b798  m0     cpy #imm                ; sprite list full
b79b  m0     bcs $b7a4               ; its offset byte is also the entry at $BB:B79C
b79c  m0     ora [$e8]               ; entered only at this address: the branch offset byte and the INX after it
b79d  m0     inx
b79e  m0     inx
b79f  m0     cpx #imm
b7a2  m0     bcc $b766
b7a4  m0     sty $82
b7a6  m0     rts
b7a7  m0     phx
b7a8  m0     jsr $b3fb               ; spr_set_slot_x_high
b7ab  m0     plx
b7ac  m0     iny
b7ad  m0     iny
b7ae  m0     iny
b7af  m0     iny
b7b0  m0     bra $b798
