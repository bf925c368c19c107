; Bank $BC, box building, player box tests and the object overlap search.
.page bc:e400
.total 424
.modes m0=424
; obj_box_partner_update, from its group choice on (it starts on the page before).
.insn bc:e40b bc:e40e bc:e414 bc:e424
e400  m0     ldy #imm
e403  m0     lda $181c               ; box 3's right word, a plain load
e406  m0     beq $e40b
e408  m0     ldy #imm
e40b  m0     jsr $e535               ; obj_box_place_frame
e40e  m0     jsr $e3c0               ; obj_box_apply_offset
e411  m0     lda #imm
e414  m0     jsr $e4c7               ; box_group_combine
e417  m0     pld
e418  m0     lda #imm
e41b  m0     sta $1865               ; box_response_vector
e41e  m0     lda #imm
e421  m0     sta $1864
e424  m0     rtl
.routine obj_box_build bc:e425 bc:e43b 10   ; count as listed
.routine obj_box_build_fixed bc:e43c bc:e452 10   ; count as listed
.insn bc:e42b bc:e42e bc:e442 bc:e445
e425  m0     phd
e426  m0     ldx $70
e428  m0     ldy #imm                ; boxes 6 to 8
e42b  m0     jsr $e535
e42e  m0     jsr $e4a5               ; box_copy_to_combined
e431  m0     pld
e432  m0     stz $183c               ; box 7 empty
e435  m0     stz $1860               ; hit_effect_off
e438  m0     stz $1862               ; placement_transfer_off
e43b  m0     rtl
e43c  m0     phd
e43d  m0     ldx $70
e43f  m0     ldy #imm
e442  m0     jsr $e519               ; obj_box_place_fixed
e445  m0     jsr $e4a5
e448  m0     pld
e449  m0     stz $183c
e44c  m0     stz $1860
e44f  m0     stz $1862
e452  m0     rtl
; $BC:E453-$BC:E4A4: no instruction here is translated.
.routine box_copy_to_combined bc:e4a5 bc:e4b5 9   ; count as listed
.routine box_copy_to_second bc:e4b6 bc:e4c6 9   ; count as listed
e4a5  m0     lda $00
e4a7  m0     sta $10
e4a9  m0     lda $04
e4ab  m0     sta $14
e4ad  m0     lda $06
e4af  m0     sta $16
e4b1  m0     lda $02
e4b3  m0     sta $12
e4b5  m0     rts
e4b6  m0     lda $00
e4b8  m0     sta $08
e4ba  m0     lda $04
e4bc  m0     sta $0c
e4be  m0     lda $06
e4c0  m0     sta $0e
e4c2  m0     lda $02
e4c4  m0     sta $0a
e4c6  m0     rts
.routine box_group_combine bc:e4c7 bc:e518 43   ; count as listed
e4c7  m0     tcd
e4c8  m0     lda $0c
e4ca  m0     bne $e4dd
e4cc  m0     lda $00                 ; second box empty: the first
e4ce  m0     sta $10
e4d0  m0     lda $04
e4d2  m0     sta $14
e4d4  m0     lda $06
e4d6  m0     sta $16
e4d8  m0     lda $02
e4da  m0     sta $12
e4dc  m0     rts
e4dd  m0     lda $04
e4df  m0     bne $e4f2
e4e1  m0     lda $08                 ; first box empty: the second
e4e3  m0     sta $10
e4e5  m0     lda $0c
e4e7  m0     sta $14
e4e9  m0     lda $0e
e4eb  m0     sta $16
e4ed  m0     lda $0a
e4ef  m0     sta $12
e4f1  m0     rts
e4f2  m0     cmp $0c                 ; A = the first box's right
e4f4  m0     bcs $e4f8
e4f6  m0     lda $0c
e4f8  m0     sta $14
e4fa  m0     lda $00
e4fc  m0     cmp $08
e4fe  m0     bcc $e502
e500  m0     lda $08
e502  m0     sta $10
e504  m0     lda $02
e506  m0     cmp $0a
e508  m0     bcc $e50c
e50a  m0     lda $0a
e50c  m0     sta $12
e50e  m0     lda $06
e510  m0     cmp $0e
e512  m0     bcs $e516
e514  m0     lda $0e
e516  m0     sta $16
e518  m0     rts
.routine obj_box_place_fixed bc:e519 bc:e534 17   ; count as listed
.routine obj_box_place_frame bc:e535 bc:e541 7   ; count as listed
.routine obj_box_place bc:e542 bc:e58d 40   ; count as listed
.insn bc:e51f bc:e533
e519  m0     asl a
e51a  m0     asl a
e51b  m0     asl a
e51c  m0     adc #imm                ; box_fixed_table, with the carry of the last shift
e51f  m0     bra $e542
e521  m0     phy
e522  m0     pld
e523  m0     sta $04                 ; frame 0: an empty first box
e525  m0     rts
e526  m0     phx
e527  m0     asl a
e528  m0     lsr a
e529  m0     adc $7ffffe
e52d  m0     tax
e52e  m0     lda $7f0003,x           ; box record of a RAM frame
e532  m0     plx
e533  m0     bra $e542
e535  m0     lda $24,x               ; obj_box_place_frame: frame
e537  m0     beq $e521
e539  m0     bmi $e526
e53b  m0     phx
e53c  m0     tax
e53d  m0     lda $bc8003,x           ; box record of the frame
e541  m0     plx
e542  m0     phb
e543  m0     phk
e544  m0     plb
e545  m0     phy
e546  m0     tay
e547  m0     pld                     ; D := the group
e548  m0     lda $0012,x
e54b  m0     bit $001e,x
e54e  m0     bvs $e55e
e550  m0     clc
e551  m0     adc $0000,y             ; dx
e554  m0     sta $00
e556  m0     clc
e557  m0     adc $0004,y             ; width
e55a  m0     sta $04
e55c  m0     bra $e56a
e55e  m0     sec
e55f  m0     sbc $0000,y
e562  m0     sta $04
e564  m0     sec
e565  m0     sbc $0004,y
e568  m0     sta $00
e56a  m0     lda $0016,x
e56d  m0     bit $001e,x
e570  m0     bmi $e580
e572  m0     clc
e573  m0     adc $0002,y             ; dy
e576  m0     sta $02
e578  m0     clc
e579  m0     adc $0006,y             ; height
e57c  m0     sta $06
e57e  m0     bra $e58c
e580  m0     sec
e581  m0     sbc $0002,y
e584  m0     sta $06
e586  m0     sec
e587  m0     sbc $0006,y
e58a  m0     sta $02
e58c  m0     plb
e58d  m0     rts
.routine obj_box_hit_partner bc:e58e bc:e59d 7   ; count as listed
.routine obj_box_hit_lead bc:e59e bc:e5ad 7   ; count as listed
.insn bc:e598 bc:e5a8
e58e  m0     sta $e2                 ; box_class_mask
e590  m0     ldx $04fd
e593  m0     stx $78
e595  m0     ldy #imm                ; the partner's group offset
e598  m0     jsr $e682               ; obj_box_test_player
e59b  m0     bcc $e5bc
e59d  m0     rtl
e59e  m0     sta $e2
e5a0  m0     ldx $04f9
e5a3  m0     stx $78
e5a5  m0     ldy #imm
e5a8  m0     jsr $e682
e5ab  m0     bcc $e5bc
e5ad  m0     rtl
; $BC:E5AE-$BC:E5BB: no instruction here is translated.
.routine obj_box_hit_others bc:e5bc bc:e681 82   ; count as listed
.insn bc:e5cc bc:e5d4 bc:e5db bc:e606 bc:e628 bc:e64e bc:e654 bc:e677
e5bc  m0     lda $e2
e5be  m0     beq $e5d2
e5c0  m0     ldx $04f9
e5c3  m0     cpx $78
e5c5  m0     beq $e5d4
e5c7  m0     stx $78
e5c9  m0     ldy #imm
e5cc  m0     jsr $e682
e5cf  m0     bcc $e5d4
e5d1  m0     rtl
e5d2  m0     clc
e5d3  m0     rtl
e5d4  m0     lda $7a                 ; player_aux_ptr
e5d6  m0     beq $e5db
e5d8  m0     sta $78
e5da  m0     tax
e5db  m0     stz $1852
e5de  m0     lda $e2
e5e0  m0     and $3a,x
e5e2  m0     beq $e654
e5e4  m0     lda $184c
e5e7  m0     beq $e654
e5e9  m0     cmp $1840               ; box 9 against box 8
e5ec  m0     bcc $e654
e5ee  m0     lda $1844
e5f1  m0     cmp $1848
e5f4  m0     bcc $e654
e5f6  m0     lda $1846
e5f9  m0     cmp $184a
e5fc  m0     bcc $e654
e5fe  m0     lda $184e
e601  m0     cmp $1842
e604  m0     bcc $e654
e606  m0     lda $183c               ; box 7
e609  m0     beq $e64e
e60b  m0     cmp $1848
e60e  m0     bcc $e62e
e610  m0     lda $184c
e613  m0     cmp $1838
e616  m0     bcc $e62e
e618  m0     lda $183e
e61b  m0     cmp $184a
e61e  m0     bcc $e62e
e620  m0     lda $184e
e623  m0     cmp $183a
e626  m0     bcc $e62e
e628  m0     lda #imm
e62b  m0     tsb $1852
e62e  m0     lda $184c               ; box 9 left and right against box 6
e631  m0     cmp $1830
e634  m0     bcc $e654
e636  m0     lda $1834
e639  m0     cmp $1848
e63c  m0     bcc $e654
e63e  m0     lda $1836               ; box 6 against the top and bottom of box 0
e641  m0     cmp $1802
e644  m0     bcc $e654
e646  m0     lda $1806
e649  m0     cmp $1832
e64c  m0     bcc $e654
e64e  m0     lda #imm
e651  m0     tsb $1852
e654  m0     lda $0775
e657  m0     and #imm
e65a  m0     beq $e677
e65c  m0     ldx $70
e65e  m0     ldy $78
e660  m0     lda $1e,x
e662  m0     eor $001e,y
e665  m0     and #imm
e668  m0     beq $e677
e66a  m0     lda $3a,x
e66c  m0     ora $003a,y
e66f  m0     and #imm
e672  m0     bne $e677
e674  m0     stz $1852
e677  m0     stz $e2
e679  m0     lda $1852
e67c  m0     cmp #imm
e67f  m0     rtl
e680  m0     clc                     ; choice: obj_box_test_player's exits without contact lie before its entry (the two bytes the pins leave)
e681  m0     rts
.routine obj_box_test_player bc:e682 bc:e74a 77   ; count as listed; the box test ends with the RTS at $BC:E74A
.insn bc:e68b bc:e6ab bc:e6cd bc:e6d3 bc:e6f5 bc:e6fb bc:e71b bc:e721 bc:e744
e682  m0     stz $1852
e685  m0     lda $e2
e687  m0     and $3a,x
e689  m0     beq $e680
e68b  m0     lda $1814,y             ; combined box against box 8
e68e  m0     cmp $1840
e691  m0     bcc $e681
e693  m0     lda $1844
e696  m0     cmp $1810,y
e699  m0     bcc $e681
e69b  m0     lda $1846
e69e  m0     cmp $1812,y
e6a1  m0     bcc $e681
e6a3  m0     lda $1816,y
e6a6  m0     cmp $1842
e6a9  m0     bcc $e681
e6ab  m0     lda $180c,y             ; second box against box 6
e6ae  m0     beq $e6d3
e6b0  m0     cmp $1830
e6b3  m0     bcc $e6d3
e6b5  m0     lda $1834
e6b8  m0     cmp $1808,y
e6bb  m0     bcc $e6d3
e6bd  m0     lda $1836
e6c0  m0     cmp $180a,y
e6c3  m0     bcc $e6d3
e6c5  m0     lda $180e,y
e6c8  m0     cmp $1832
e6cb  m0     bcc $e6d3
e6cd  m0     lda #imm
e6d0  m0     tsb $1852
e6d3  m0     lda $183c               ; box 7 against the first box
e6d6  m0     beq $e6fb
e6d8  m0     cmp $1800,y
e6db  m0     bcc $e6fb
e6dd  m0     lda $1804,y
e6e0  m0     cmp $1838
e6e3  m0     bcc $e6fb
e6e5  m0     lda $1806,y
e6e8  m0     cmp $183a
e6eb  m0     bcc $e6fb
e6ed  m0     lda $183e
e6f0  m0     cmp $1802,y
e6f3  m0     bcc $e6fb
e6f5  m0     lda #imm
e6f8  m0     tsb $1852
e6fb  m0     lda $1804,y             ; the first box against box 6
e6fe  m0     cmp $1830
e701  m0     bcc $e721
e703  m0     lda $1834
e706  m0     cmp $1800,y
e709  m0     bcc $e721
e70b  m0     lda $1836
e70e  m0     cmp $1802,y
e711  m0     bcc $e721
e713  m0     lda $1806,y
e716  m0     cmp $1832
e719  m0     bcc $e721
e71b  m0     lda #imm
e71e  m0     tsb $1852
e721  m0     lda $0775
e724  m0     and #imm
e727  m0     beq $e744
e729  m0     ldx $70
e72b  m0     ldy $78
e72d  m0     lda $1e,x
e72f  m0     eor $001e,y
e732  m0     and #imm
e735  m0     beq $e744
e737  m0     lda $3a,x
e739  m0     ora $003a,y
e73c  m0     and #imm
e73f  m0     bne $e744
e741  m0     stz $1852
e744  m0     lda $1852
e747  m0     cmp #imm
e74a  m0     rts
.unknown 5 m0 e74b e75d             ; choice: the fewest entries 19 bytes hold; the page's 424 gives the rest to the run at $BC:E7B4
e74b  m0     ???                     ; not determinable: bytes before the search entry that the text gives no instruction for
.routine obj_find_box_overlap_first bc:e75e bc:e778 11   ; count as listed
e75e  m0     sta $e2
e760  m0     lda #imm                ; start of the walk
e763  m0     sta $78
e765  m0     lda $1840               ; box_work_a := box 8
e768  m0     sta $d0
e76a  m0     lda $1844
e76d  m0     sta $d4
e76f  m0     lda $1846
e772  m0     sta $d6
e774  m0     lda $1842
e777  m0     sta $d2
; obj_find_box_overlap_next: it runs on into the next page.
; conflict: the steps of the text, encoded plainly, need about 22 bytes more
; between the loop head ($BC:E77C) and the BRA at $BC:E7EE than the pinned
; addresses leave (the stated entry count implies about 79 instructions in
; $BC:E779-$BC:E7FF); the vertical edge tests are therefore left to the
; interpreter as a run of 18 entries in $BC:E7B4-$BC:E7CF, the count the
; page's figure asks for once the five entries at $BC:E74B are counted.
.unknown 18 m0 e7b4 e7cf
.insn bc:e779 bc:e77c bc:e7ee bc:e7fd
e779  m0     phb
e77a  m0     phk
e77b  m0     plb
e77c  m0     lda $78
e77e  m0     sec
e77f  m0     sbc #imm                ; stride
e782  m0     sta $78
e784  m0     cmp #imm                ; first slot
e787  m0     bcs $e78c
e789  m0     plb
e78a  m0     clc
e78b  m0     rtl
e78c  m0     cmp $70
e78e  m0     beq $e77c
e790  m0     tax
e791  m0     lda $00,x               ; behaviour
e793  m0     beq $e77c
e795  m0     lda $3a,x
e797  m0     and $e2
e799  m0     beq $e77c
e79b  m0     ldy $24,x               ; frame
e79d  m0     bmi $e7a5
e79f  m0     lda $8003,y
e7a2  m0     tay                     ; box record of the frame
e7a3  m0     bra $e7b4
e7a5  m0     phx
e7a6  m0     tya
e7a7  m0     asl a
e7a8  m0     lsr a
e7a9  m0     adc $7ffffe
e7ad  m0     tax
e7ae  m0     lda $7f0003,x
e7b2  m0     tay
e7b3  m0     plx
e7b4  m0     ???                     ; conflict: the vertical edge tests of the text go here, but they do not fit the room (see above); the run's 18 entries meet the page's figure and the interpreter runs the bytes
e7d0  m0     lda $12,x
e7d2  m0     bit $1e,x
e7d4  m0     bvc $e7f0
e7d6  m0     sec                     ; flipped
e7d7  m0     sbc $0000,y
e7da  m0     cmp $d0
e7dc  m0     bcc $e77c
e7de  m0     sta $dc
e7e0  m0     sec
e7e1  m0     sbc $0004,y
e7e4  m0     cmp $d4
e7e6  m0     bcc $e7ec                ; choice: below or equal accepts, then a BRA rejects (here); BCC/BNE in the plain path
e7e8  m0     beq $e7ec
e7ea  m0     bra $e77c
e7ec  m0     sta $d8
e7ee  m0     bra $e809               ; the mode filter on the next page
e7f0  m0     clc
e7f1  m0     adc $0000,y             ; left
e7f4  m0     cmp $d4
e7f6  m0     bcc $e7fa
e7f8  m0     bne $e77c
e7fa  m0     sta $d8
e7fc  m0     clc
e7fd  m0     adc $0004,y             ; right; compared on the next page
