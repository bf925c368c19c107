; Bank $BE, contact services: the contact class routines and kind handlers that
; turn a contact between the current object and a touched player object into a
; response code, and the response routines that act on that code.
.page be:c400
.total 440
.modes m0=440

; The first four bytes close the kind table of the class routine in the page before.
.data be:c400 be:c403 kind_table_tail

; Class routines, kind handlers and the side test.
.routine contact_class_and_kind be:c404 be:c715 343 m0=343

.routine obj_contact_class_second_box be:c404 be:c41f 12 m0=12
.data be:c420 be:c429 second_box_kind_table
.insn be:c404 be:c408
c404  m0  jsl $bce2e0            ; obj_box_fetch_player_b: the touched object's second box group
c408  m0  ldy $78
c40a  m0  lda $1858              ; contact parameter
c40d  m0  sta $3e
c40f  m0  sta $40
c411  m0  lda $004b,y            ; class and kind bits
c414  m0  and #imm
c417  m0  lsr a
c418  m0  lsr a
c419  m0  tax
c41a  m0  stx $185e              ; kind index
c41d  m0  jmp ($c420,x)

.routine obj_contact_class_masked be:c42a be:c442 11 m0=11
.data be:c443 be:c44c masked_kind_table
c42a  m0  lda $1858
c42d  m0  and #imm
c430  m0  sta $3e
c432  m0  sta $40
c434  m0  lda $004b,y
c437  m0  and #imm
c43a  m0  lsr a
c43b  m0  lsr a
c43c  m0  tax
c43d  m0  stx $185e
c440  m0  jmp ($c443,x)

.routine obj_contact_class_param_a be:c44d be:c45f 8 m0=8
.insn be:c458 be:c45c
c44d  m0  lda $1854              ; A of the attack call
c450  m0  and #imm
c453  m0  cmp #imm
c456  m0  bne $c45c
c458  m0  lda #imm               ; first code
c45b  m0  rts
c45c  m0  lda #imm               ; second code
c45f  m0  rts

.routine obj_contact_class_depth be:c460 be:c4ba 40 m0=40
.insn be:c4b0 be:c4b4 be:c4b7
c460  m0  lda $1852
c463  m0  and #imm
c466  m0  beq $c46e
c468  m0  lda #imm
c46b  m0  tsb $1852              ; before the script_flags test: the tree sees the new bit
c46e  m0  lda $1858
c471  m0  and #imm
c474  m0  sta $3e
c476  m0  sta $40
c478  m0  lda $004a,y            ; touched object's script_flags
c47b  m0  and #imm
c47e  m0  cmp #imm
c481  m0  beq $c486
c483  m0  jmp $c4bb
c486  m0  ldx $1b63              ; the linked record
c489  m0  lda $de
c48b  m0  sec
c48c  m0  sbc $d2                ; depth
c48e  m0  cmp #imm
c491  m0  bcs $c4b4
c493  m0  sta $3a
c495  m0  lda $2e,x              ; its vertical velocity
c497  m0  clc
c498  m0  adc #imm
c49b  m0  bpl $c4b7
c49d  m0  lda $d6
c49f  m0  sec
c4a0  m0  sbc $d2                ; height of the first work box
c4a2  m0  asl $3a
c4a4  m0  asl $3a                ; four times the depth
c4a6  m0  cmp $3a
c4a8  m0  bcc $c4b4
c4aa  m0  asl $3a                ; eight times the depth
c4ac  m0  cmp $3a
c4ae  m0  bcc $c4b7
c4b0  m0  lda #imm               ; code A
c4b3  m0  rts
c4b4  m0  jmp $c4bb
c4b7  m0  lda #imm               ; code B
c4ba  m0  rts

; The decision tree of every kind handler: T1 at the first line, then T2 to T5
; and the five return points R1 to R5.
.routine obj_contact_kind_plain be:c4bb be:c51c 43 m0=43
.insn be:c4bb be:c4c2 be:c4da be:c4e4 be:c4f9 be:c509 be:c50d be:c511 be:c515 be:c519
c4bb  m0  ldx $78                ; T1
c4bd  m0  lda #imm
c4c0  m0  trb $3e
c4c2  m0  lda $1852              ; T2
c4c5  m0  and #imm
c4c8  m0  cmp #imm
c4cb  m0  bne $c4da
c4cd  m0  lda $4a,x
c4cf  m0  and #imm
c4d2  m0  bne $c519
c4d4  m0  lda $3e
c4d6  m0  beq $c509
c4d8  m0  bra $c4e4
c4da  m0  lda $1852              ; T3
c4dd  m0  bit #$0004
c4e0  m0  beq $c4f9
c4e2  m0  lda $3e
c4e4  m0  cmp #imm               ; T4
c4e7  m0  beq $c509
c4e9  m0  ldy $ca
c4eb  m0  bne $c511
c4ed  m0  cmp #imm
c4f0  m0  beq $c511
c4f2  m0  cmp #imm
c4f5  m0  beq $c515
c4f7  m0  bra $c50d
c4f9  m0  lda $1852              ; T5
c4fc  m0  bit #$0002
c4ff  m0  beq $c509
c501  m0  ldy $ca
c503  m0  bne $c509
c505  m0  lda $3e
c507  m0  beq $c50d
c509  m0  lda #imm               ; R1
c50c  m0  rts
c50d  m0  lda #imm               ; R2
c510  m0  rts
c511  m0  lda #imm               ; R3
c514  m0  rts
c515  m0  lda #imm               ; R4
c518  m0  rts
c519  m0  lda #imm               ; R5
c51c  m0  rts

.routine obj_contact_kind_side be:c51d be:c59b 56 m0=56
.insn be:c51f be:c522 be:c53c be:c541 be:c559 be:c563 be:c578 be:c588 be:c58c be:c590 be:c594 be:c598
c51d  m0  ldx $78
c51f  m0  jsr $c59c              ; obj_contact_side_test
c522  m0  bcs $c52a
c524  m0  asl $3e
c526  m0  asl $3e
c528  m0  bra $c53c
c52a  m0  ldx $78
c52c  m0  ldy $70
c52e  m0  lda $001e,y            ; current attr
c531  m0  eor $1e,x              ; touched attr
c533  m0  and #imm
c536  m0  bne $c53c
c538  m0  lsr $3e
c53a  m0  lsr $3e
c53c  m0  lda #imm               ; T1 (X already holds the touched object)
c53f  m0  trb $3e
c541  m0  lda $1852              ; T2
c544  m0  and #imm
c547  m0  cmp #imm
c54a  m0  bne $c559
c54c  m0  lda $4a,x
c54e  m0  and #imm
c551  m0  bne $c598
c553  m0  lda $3e
c555  m0  beq $c588
c557  m0  bra $c563
c559  m0  lda $1852              ; T3
c55c  m0  bit #$0004
c55f  m0  beq $c578
c561  m0  lda $3e
c563  m0  cmp #imm               ; T4
c566  m0  beq $c588
c568  m0  ldy $ca
c56a  m0  bne $c590
c56c  m0  cmp #imm
c56f  m0  beq $c590
c571  m0  cmp #imm
c574  m0  beq $c594
c576  m0  bra $c58c
c578  m0  lda $1852              ; T5
c57b  m0  bit #$0002
c57e  m0  beq $c588
c580  m0  ldy $ca
c582  m0  bne $c588
c584  m0  lda $3e
c586  m0  beq $c58c
c588  m0  lda #imm               ; R1
c58b  m0  rts
c58c  m0  lda #imm               ; R2
c58f  m0  rts
c590  m0  lda #imm               ; R3
c593  m0  rts
c594  m0  lda #imm               ; R4
c597  m0  rts
c598  m0  lda #imm               ; R5
c59b  m0  rts

.routine obj_contact_side_test be:c59c be:c5c3 23 m0=23
.insn be:c5c0 be:c5c2
c59c  m0  lda $28,x              ; contact word
c59e  m0  and #imm
c5a1  m0  bne $c5c0
c5a3  m0  lda $2e,x
c5a5  m0  bmi $c5c0
c5a7  m0  lda $d6
c5a9  m0  clc
c5aa  m0  adc $d2
c5ac  m0  lsr a                  ; vertical centre; the carry of the sum is dropped
c5ad  m0  cmp $de
c5af  m0  bcs $c5c2
c5b1  m0  lda $d0
c5b3  m0  sec
c5b4  m0  sbc $dc
c5b6  m0  bcc $c5bc              ; a borrow keeps the difference
c5b8  m0  lda $d8
c5ba  m0  sbc $d4                ; choice: no SEC, the carry is still set from the SBC before
c5bc  m0  cmp #imm
c5bf  m0  rts
c5c0  m0  sec
c5c1  m0  rts
c5c2  m0  clc
c5c3  m0  rts

.routine obj_contact_kind_facing be:c5c4 be:c63b 53 m0=53
.insn be:c5da be:c5e1 be:c5f9 be:c603 be:c618 be:c628 be:c62c be:c630 be:c634 be:c638
c5c4  m0  ldx $78
c5c6  m0  ldy $70
c5c8  m0  lda $001e,y            ; current attr
c5cb  m0  eor $1e,x              ; touched attr
c5cd  m0  and #imm
c5d0  m0  beq $c5d6
c5d2  m0  asl $3e
c5d4  m0  asl $3e
c5d6  m0  asl $3e
c5d8  m0  asl $3e
c5da  m0  ldx $78                ; T1
c5dc  m0  lda #imm
c5df  m0  trb $3e
c5e1  m0  lda $1852              ; T2
c5e4  m0  and #imm
c5e7  m0  cmp #imm
c5ea  m0  bne $c5f9
c5ec  m0  lda $4a,x
c5ee  m0  and #imm
c5f1  m0  bne $c638
c5f3  m0  lda $3e
c5f5  m0  beq $c628
c5f7  m0  bra $c603
c5f9  m0  lda $1852              ; T3
c5fc  m0  bit #$0004
c5ff  m0  beq $c618
c601  m0  lda $3e
c603  m0  cmp #imm               ; T4
c606  m0  beq $c628
c608  m0  ldy $ca
c60a  m0  bne $c630
c60c  m0  cmp #imm
c60f  m0  beq $c630
c611  m0  cmp #imm
c614  m0  beq $c634
c616  m0  bra $c62c
c618  m0  lda $1852              ; T5
c61b  m0  bit #$0002
c61e  m0  beq $c628
c620  m0  ldy $ca
c622  m0  bne $c628
c624  m0  lda $3e
c626  m0  beq $c62c
c628  m0  lda #imm               ; R1
c62b  m0  rts
c62c  m0  lda #imm               ; R2
c62f  m0  rts
c630  m0  lda #imm               ; R3
c633  m0  rts
c634  m0  lda #imm               ; R4
c637  m0  rts
c638  m0  lda #imm               ; R5
c63b  m0  rts

.routine obj_contact_kind_plain_alt be:c63c be:c69d 43 m0=43
.insn be:c63c be:c643 be:c65b be:c665 be:c67a be:c68a be:c68e be:c692 be:c696 be:c69a
c63c  m0  ldx $78                ; T1
c63e  m0  lda #imm
c641  m0  trb $3e
c643  m0  lda $1852              ; T2
c646  m0  and #imm
c649  m0  cmp #imm
c64c  m0  bne $c65b
c64e  m0  lda $4a,x
c650  m0  and #imm
c653  m0  bne $c69a
c655  m0  lda $3e
c657  m0  beq $c68a
c659  m0  bra $c665
c65b  m0  lda $1852              ; T3
c65e  m0  bit #$0004
c661  m0  beq $c67a
c663  m0  lda $3e
c665  m0  cmp #imm               ; T4
c668  m0  beq $c68a
c66a  m0  ldy $ca
c66c  m0  bne $c692
c66e  m0  cmp #imm
c671  m0  beq $c692
c673  m0  cmp #imm
c676  m0  beq $c696
c678  m0  bra $c68e
c67a  m0  lda $1852              ; T5
c67d  m0  bit #$0002
c680  m0  beq $c68a
c682  m0  ldy $ca
c684  m0  bne $c68a
c686  m0  lda $3e
c688  m0  beq $c68e
c68a  m0  lda #imm               ; R1
c68d  m0  rts
c68e  m0  lda #imm               ; R2
c691  m0  rts
c692  m0  lda #imm               ; R3
c695  m0  rts
c696  m0  lda #imm               ; R4
c699  m0  rts
c69a  m0  lda #imm               ; R5
c69d  m0  rts

.routine obj_contact_kind_depth be:c69e be:c715 54 m0=54
.insn be:c6b3 be:c6b6 be:c6bb be:c6d3 be:c6dd be:c6f2 be:c702 be:c706 be:c70a be:c70e be:c712
c69e  m0  ldx $78
c6a0  m0  lda $de
c6a2  m0  sec
c6a3  m0  sbc $d2
c6a5  m0  sec
c6a6  m0  sbc #imm
c6a9  m0  bpl $c6b3
c6ab  m0  lda $2e,x              ; touched object's vertical velocity
c6ad  m0  clc
c6ae  m0  adc #imm
c6b1  m0  bpl $c6b6
c6b3  m0  jmp $c4bb              ; the plain handler's tree
c6b6  m0  lda #imm               ; T1 (X already holds the touched object)
c6b9  m0  trb $3e
c6bb  m0  lda $1852              ; T2
c6be  m0  and #imm
c6c1  m0  cmp #imm
c6c4  m0  bne $c6d3
c6c6  m0  lda $4a,x
c6c8  m0  and #imm
c6cb  m0  bne $c712
c6cd  m0  lda $3e
c6cf  m0  beq $c702
c6d1  m0  bra $c6dd
c6d3  m0  lda $1852              ; T3
c6d6  m0  bit #$0004
c6d9  m0  beq $c6f2
c6db  m0  lda $3e
c6dd  m0  cmp #imm               ; T4
c6e0  m0  beq $c702
c6e2  m0  ldy $ca
c6e4  m0  bne $c70a
c6e6  m0  cmp #imm
c6e9  m0  beq $c70a
c6eb  m0  cmp #imm
c6ee  m0  beq $c70e
c6f0  m0  bra $c706
c6f2  m0  lda $1852              ; T5
c6f5  m0  bit #$0002
c6f8  m0  beq $c702
c6fa  m0  ldy $ca
c6fc  m0  bne $c702
c6fe  m0  lda $3e
c700  m0  beq $c706
c702  m0  lda #imm               ; R1
c705  m0  rts
c706  m0  lda #imm               ; R2
c709  m0  rts
c70a  m0  lda #imm               ; R3
c70d  m0  rts
c70e  m0  lda #imm               ; R4
c711  m0  rts
c712  m0  lda #imm               ; R5
c715  m0  rts

; Response routines: entered through the response table with the return address
; of the attack call on the stack; they end that call by RTL.
.routine contact_responses be:c716 be:c800 97 m0=97

.routine obj_contact_resp_request be:c716 be:c739 15 m0=15
.insn be:c737
c716  m0  ldx $78
c718  m0  lda $3a,x              ; touched object's class word
c71a  m0  bit #$0100
c71d  m0  bne $c737
c71f  m0  jsr $c1e4              ; obj_hit_effect
c722  m0  lda #imm               ; request number
c725  m0  jsl $b88069            ; player_post_request
c729  m0  bcs $c737              ; refused
c72b  m0  ldy $78
c72d  m0  sty $17c8              ; the request names the touched object
c730  m0  ldx $70
c732  m0  sec
c733  m0  lda #imm
c736  m0  rtl
c737  m0  jmp $c38f              ; obj_contact_exit_none

.routine obj_contact_resp_request_lead be:c73a be:c75e 15 m0=15
c73a  m0  jsr $c1e4
c73d  m0  lda $075c
c740  m0  cmp #imm
c743  m0  bne $c756
c745  m0  lda #imm
c748  m0  jsl $b88069
c74c  m0  bcs $c756
c74e  m0  ldy $04f9              ; player_lead_ptr
c751  m0  sty $17c8
c754  m0  bra $c758
c756  m0  stz $7a
c758  m0  ldx $70
c75a  m0  sec
c75b  m0  lda #imm
c75e  m0  rtl

.routine obj_contact_resp_effect be:c75f be:c773 9 m0=9
c75f  m0  jsr $c1e4
c762  m0  lda $1862
c765  m0  beq $c76b
c767  m0  jsl $bb85ac            ; obj_placement_transfer_flag
c76b  m0  ldx $70
c76d  m0  ldy $78
c76f  m0  sec
c770  m0  lda #imm
c773  m0  rtl

.routine obj_contact_resp_by_player be:c774 be:c7fc 56 m0=56
.insn be:c79e be:c7a7 be:c7ba be:c7c3 be:c7f4
c774  m0  ldy $78
c776  m0  cpy $04fd              ; player_partner_ptr
c779  m0  beq $c7a7
c77b  m0  lda $1b63
c77e  m0  bne $c7c3
c780  m0  ldy $185e              ; general path: the kind index picks the request
c783  m0  lda #imm
c786  m0  cpy #imm
c789  m0  beq $c78e
c78b  m0  lda #imm
c78e  m0  jsl $b88069            ; the carry is not tested
c792  m0  jsr $c1e4
c795  m0  lda $1862
c798  m0  beq $c79e
c79a  m0  jsl $bb85ac
c79e  m0  ldx $70
c7a0  m0  ldy $78
c7a2  m0  sec
c7a3  m0  lda #imm
c7a6  m0  rtl
c7a7  m0  jsr $c1e4              ; partner path: the hit effect first
c7aa  m0  lda $1862
c7ad  m0  beq $c7b3
c7af  m0  jsl $bb85ac
c7b3  m0  lda #imm
c7b6  m0  jsl $b88069            ; the carry is not tested
c7ba  m0  ldx $70
c7bc  m0  ldy $78
c7be  m0  sec
c7bf  m0  lda #imm
c7c2  m0  rtl
c7c3  m0  jsr $c1e4              ; record path
c7c6  m0  lda $1862
c7c9  m0  beq $c7cf
c7cb  m0  jsl $bb85ac
c7cf  m0  ldx $1b63
c7d2  m0  lda $6c                ; bank of the data blocks (16-bit copy)
c7d4  m0  sta $44
c7d6  m0  lda $06,x              ; data_ptr
c7d8  m0  sta $42
c7da  m0  ldy #imm
c7dd  m0  lda [$42],y
c7df  m0  sta $2e,x              ; vel_y
c7e1  m0  lda $4a,x              ; script_flags, raised to a floor
c7e3  m0  cmp #imm
c7e6  m0  bcs $c7eb
c7e8  m0  lda #imm
c7eb  m0  sta $4a,x              ; written back in both cases
c7ed  m0  lda $46,x
c7ef  m0  ora #imm
c7f2  m0  sta $46,x              ; script_pos
c7f4  m0  ldx $70
c7f6  m0  ldy $78
c7f8  m0  sec
c7f9  m0  lda #imm
c7fc  m0  rtl

.routine obj_contact_resp_push be:c7fd be:c800 2 m0=2
c7fd  m0  ldx $78
c7ff  m0  lda $3a,x              ; continues in the next page

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn be:c7ff
