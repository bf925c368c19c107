; Bank $B3, HDMA set-ups: a stretch of table bytes that decodes as code, the
; set-up that writes fixed table entries and programs channels 1 to 6, and the
; head of the row-table set-up (its channel 5 to 7 part runs on in the next page).
.page b3:e400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 246
.modes m0=168 m1=78
.routine scene_setup_hdma_fixed_entries b3:e5ae b3:e6d1 93 m0=49 m1=44
.routine scene_setup_hdma_row_tables b3:e74a b3:e7ff 61 m0=27 m1=34   ; this page's part; it runs on to the RTS at $B3:E833
.inmode m0 b3:e4ad b3:e5ac
.inmode m0 b3:e5ae b3:e64d
.inmode m1 b3:e64f b3:e6c9
.inmode m0 b3:e6cb b3:e6d1
.inmode m0 b3:e74a b3:e79d
.inmode m1 b3:e79f b3:e7fd
.insn e58a e59a e5a4 e5ae e6d1 e74a e74d e750 e7fd
.operand e5af e5b4 e5c3 e5ca e5d5 e5dc e5e3 e5ea e5f1 e5f8
.operand e603 e60e e619 e620 e627 e62e e635 e63c e643 e650
.operand e656 e65c e661 e666 e66c e672 e67a e680 e686 e68e
.operand e694 e69a e6a2 e6a8 e6ae e6b6 e6bc e6c2 e6cc e74e
.operand e751 e76c e773 e77a e781 e788 e78f e799 e7a0 e7a6
.operand e7ac e7b4 e7ba e7c0 e7c8 e7ce e7d4 e7dc e7e2 e7e8
.operand e7f0 e7f6 e7fc
; Table bytes: nothing jumps here, but a run that lands in them goes on as the
; bytes decode. The last 52 bytes are the four row tables the $B3:E233 set-up copies.
e4ad  m0     lsr $3f,x
e4af  m0     cli
e4b0  m0     and $5b3f59,x
e4b4  m0     and $5e3f5c,x
e4b8  m0     and $5f3f5f,x
e4bc  m0     and $5e3f5f,x
e4c0  m0     and $5d3f5d,x
e4c4  m0     and $5c3f5c,x
e4c8  m0     and $5b3f5b,x
e4cc  m0     and $593f59,x
e4d0  m0     and $573f58,x
e4d4  m0     and $553f56,x
e4d8  m0     and $e0e054,x
e4dc  m0     cpx #imm
e4df  m0     cpx #imm
e4e2  m0     cpx #imm
e4e5  m0     cpx #imm
e4e8  m0     cpx #imm
e4eb  m0     cpx #imm
e4ee  m0     cpx #imm
e4f1  m0     cpx #imm
e4f4  m0     cpx #imm
e4f7  m0     cpx #imm
e4fa  m0     cpx #imm
e4fd  m0     cpx #imm
e500  m0     cpx #imm
e503  m0     cpx #imm
e506  m0     cpx #imm
e509  m0     cpx #imm
e50c  m0     cpx #imm
e50f  m0     cpx #imm
e512  m0     cpx #imm
e515  m0     cpx #imm
e518  m0     cpx #imm
e51b  m0     cpx #imm
e51e  m0     cpx #imm
e521  m0     cpx #imm
e524  m0     cpx #imm
e527  m0     cpx #imm
e52a  m0     cpx #imm
e52d  m0     cpx #imm
e530  m0     cpx #imm
e533  m0     cpx #imm
e536  m0     cpx #imm
e539  m0     cpx #imm
e53c  m0     cpx #imm
e53f  m0     cpx #imm
e542  m0     cpx #imm
e545  m0     cpx #imm
e548  m0     cpx #imm
e54b  m0     cpx #imm
e54e  m0     cpx #imm
e551  m0     cpx #imm
e554  m0     cpx #imm
e557  m0     cpx #imm
e55a  m0     cpx #imm
e55d  m0     cpx #imm
e560  m0     cpx #imm
e563  m0     cpx #imm
e566  m0     cpx #imm
e569  m0     cpx #imm
e56c  m0     cpx #imm
e56f  m0     cpx #imm
e572  m0     cpx #imm
e575  m0     cpx #imm
e578  m0     cpx #imm
e57b  m0     phy
e57c  m0     lda ($cc,x)
e57e  m0     phx
e57f  m0     lda ($cc,x)
e581  m0     rol $a2
e583  m0     sty $cc
e585  m0     lda ($01,x)
e587  m0     phy
e588  m0     lda ($00,x)
e58a  m0     jsr $a15a              ; conflict: the stray-entry notes of the called page read this as JMP $A15A; this page gives JSR
e58d  m0     cpy $a2da
e590  m0     cpy $a326
e593  m0     sty $d2
e595  m0     lda ($01,x)
e597  m0     phy
e598  m0     lda ($00,x)
e59a  m0     jsr $a15a              ; conflict: read as JMP $A15A in the called page's notes; JSR here
e59d  m0     pei ($da)
e59f  m0     lda $01,s
e5a1  m0     phy
e5a2  m0     lda ($00,x)
e5a4  m0     jsr $a15a              ; conflict: read as JMP $A15A in the called page's notes; JSR here
e5a7  m0     pei ($da)
e5a9  m0     ldy $01
e5ab  m0     tcd
e5ac  m0     lda ($00,x)            ; falls through into the fixed-entry set-up
; scene_setup_hdma_fixed_entries: budget, 18 words to 25 fixed table places
; (later word stores overlap earlier ones by a byte), channels 1 to 6, enables.
e5ae  m0     lda #imm
e5b1  m0     sta $80                ; vram_queue_budget
e5b3  m0     lda #imm
e5b6  m0     sta $7ea15a
e5ba  m0     sta $7ea26a
e5be  m0     sta $7ea270
e5c2  m0     lda #imm
e5c5  m0     sta $7ea160
e5c9  m0     lda #imm
e5cc  m0     sta $7ea15b
e5d0  m0     sta $7ea15e
e5d4  m0     lda #imm
e5d7  m0     sta $7ea25a
e5db  m0     lda #imm
e5de  m0     sta $7ea260
e5e2  m0     lda #imm
e5e5  m0     sta $7ea25b
e5e9  m0     lda #imm
e5ec  m0     sta $7ea25e
e5f0  m0     lda #imm
e5f3  m0     sta $7ea261
e5f7  m0     lda #imm
e5fa  m0     sta $7ea1ea
e5fe  m0     sta $7ea1f0
e602  m0     lda #imm
e605  m0     sta $7ea1eb
e609  m0     sta $7ea1ee
e60d  m0     lda #imm
e610  m0     sta $7ea1f1
e614  m0     sta $7ea21c
e618  m0     lda #imm
e61b  m0     sta $7ea23a
e61f  m0     lda #imm
e622  m0     sta $7ea23b
e626  m0     lda #imm
e629  m0     sta $7ea23d
e62d  m0     lda #imm
e630  m0     sta $7ea23e
e634  m0     lda #imm
e637  m0     sta $7ea24a
e63b  m0     lda #imm
e63e  m0     sta $7ea24d
e642  m0     lda #imm
e645  m0     sta $7ea254
e649  m0     sta $7ea252
e64d  m0     sep #$20
e64f  m1     ldx #imm
e652  m1     stx $4310
e655  m1     ldx #imm
e658  m1     stx $4312
e65b  m1     lda #imm
e65d  m1     sta $4314
e660  m1     lda #imm
e662  m1     sta $4317
e665  m1     ldx #imm
e668  m1     stx $4320
e66b  m1     ldx #imm
e66e  m1     stx $4322
e671  m1     lda #imm
e673  m1     sta $4324
e676  m1     sta $4327
e679  m1     ldx #imm
e67c  m1     stx $4330
e67f  m1     ldx #imm
e682  m1     stx $4332
e685  m1     lda #imm
e687  m1     sta $4334
e68a  m1     sta $4337
e68d  m1     ldx #imm
e690  m1     stx $4340
e693  m1     ldx #imm
e696  m1     stx $4342
e699  m1     lda #imm
e69b  m1     sta $4344
e69e  m1     sta $4347
e6a1  m1     ldx #imm
e6a4  m1     stx $4350
e6a7  m1     ldx #imm
e6aa  m1     stx $4352
e6ad  m1     lda #imm
e6af  m1     sta $4354
e6b2  m1     sta $4357
e6b5  m1     ldx #imm
e6b8  m1     stx $4360
e6bb  m1     ldx #imm
e6be  m1     stx $4362
e6c1  m1     lda #imm
e6c3  m1     sta $4364
e6c6  m1     sta $4367
e6c9  m1     rep #$20
e6cb  m0     lda #imm
e6ce  m0     sta $04e4              ; dma_enable_mirror
e6d1  m0     rts
; scene_setup_hdma_row_tables: budget through the shared tail, equal rows in
; six tables, channels 1 to 7 (5 to 7 on the next page), enables.
e74a  m0     jsr $ecb9              ; scene_setup_set_budget
e74d  m0     ldx #imm               ; first row offset
e750  m0     lda #imm
e753  m0     sta $7ea19a,x
e757  m0     sta $7ea49a,x
e75b  m0     sta $7ea28a,x
e75f  m0     sta $7ea58a,x
e763  m0     sta $7ea38a,x
e767  m0     sta $7ea68a,x
e76b  m0     lda #imm
e76e  m0     sta $7ea19b,x
e772  m0     lda #imm
e775  m0     sta $7ea49b,x
e779  m0     lda #imm
e77c  m0     sta $7ea28b,x
e780  m0     lda #imm
e783  m0     sta $7ea58b,x
e787  m0     lda #imm
e78a  m0     sta $7ea38b,x
e78e  m0     lda #imm
e791  m0     sta $7ea68b,x
e795  m0     inx
e796  m0     inx
e797  m0     inx
e798  m0     cpx #imm               ; end offset
e79b  m0     bne $e750
e79d  m0     sep #$20
e79f  m1     ldx #imm
e7a2  m1     stx $4310
e7a5  m1     ldx #imm
e7a8  m1     stx $4312
e7ab  m1     lda #imm
e7ad  m1     sta $4314
e7b0  m1     sta $4317
e7b3  m1     ldx #imm
e7b6  m1     stx $4320
e7b9  m1     ldx #imm
e7bc  m1     stx $4322
e7bf  m1     lda #imm
e7c1  m1     sta $4324
e7c4  m1     sta $4327
e7c7  m1     ldx #imm
e7ca  m1     stx $4330
e7cd  m1     ldx #imm
e7d0  m1     stx $4332
e7d3  m1     lda #imm
e7d5  m1     sta $4334
e7d8  m1     sta $4337
e7db  m1     ldx #imm
e7de  m1     stx $4340
e7e1  m1     ldx #imm
e7e4  m1     stx $4342
e7e7  m1     lda #imm
e7e9  m1     sta $4344
e7ec  m1     sta $4347
e7ef  m1     ldx #imm
e7f2  m1     stx $4350
e7f5  m1     ldx #imm
e7f8  m1     stx $4352
e7fb  m1     lda #imm
e7fd  m1     sta $4354
