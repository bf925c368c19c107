; Bank $BB, sixth page: the end of the axis-range template command, its
; signed shift and the facing store; object deletion with the hand-over of
; shared sprite blocks; the sprite block allocator and the palette slots; the
; head and the final test of the area record loader. Everything here runs with
; 16-bit A, X and Y and the direct page at 0 (the template commands excepted,
; which keep D as their items leave it).
.page bb:9400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 488
.modes m0=488
.insn bb:9452 bb:9474 bb:9482 bb:948d bb:9497
.insn bb:9503 bb:9507 bb:9529 bb:9573 bb:9577 bb:9596 bb:95c4 bb:95c8 bb:9612 bb:9644
.insn bb:9726 bb:9747 bb:975f bb:9772 bb:9776 bb:9785
.insn bb:97ae bb:97d4 bb:97d9 bb:97fe
.operand bb:97af bb:97b5 bb:97bc bb:97d2 bb:97de bb:97e7 bb:97f1 bb:97f4 bb:97ff
; The axis-range command goes on here with A = the item's word at +8 (the
; velocity byte low, the drift byte high), X = slot_ptr and D = 0.
9401  m0          xba                         ; the velocity byte into the high byte
9402  m0          and      #$ff00
9405  m0          jsr      $9441              ; 16 x v, signed
9408  m0          bit      $05,x              ; choice: bit 7 of data_ptr read as the sign of the word at +5
940a  m0          bpl      $9410
940c  m0          inx                         ; the Y axis: its fields lie four bytes on
940d  m0          inx
940e  m0          inx
940f  m0          inx
9410  m0          sta      $30,x              ; target_vel_x (or target_vel_y)
9412  m0          stz      $2a,x              ; vel_x (or vel_y)
9414  m0          ldx      $76
9416  m0          lda      $0009,y            ; the drift byte
9419  m0          and      #$00ff
941c  m0          asl      a
941d  m0          asl      a
941e  m0          asl      a
941f  m0          asl      a
9420  m0          sta      $36,x              ; drift_vel_x
9422  m0          lda      $000a,y
9425  m0          and      #$00ff
9428  m0          sta      $18,x              ; field_18
942a  m0          lda      $000b,y
942d  m0          and      #$00ff
9430  m0          clc
9431  m0          adc      $18,x
9433  m0          sta      $1a,x              ; field_1a
9435  m0          iny                         ; choice: nine steps here and the three of the shared step make the twelve
9436  m0          iny
9437  m0          iny
9438  m0          iny
9439  m0          iny
943a  m0          iny
943b  m0          iny
943c  m0          iny
943d  m0          iny
943e  m0          jmp      $9002
; template_shift_signed4: A := A / 16, the sign kept.
9441  m0          cmp      #$8000
9444  m0          ror      a
9445  m0          cmp      #$8000
9448  m0          ror      a
9449  m0          cmp      #$8000
944c  m0          ror      a
944d  m0          cmp      #$8000
9450  m0          ror      a
9451  m0          rts
; template_cmd_store_facing: [code][offset][word].
9452  m0          pea      $0000              ; template_cmd_store_facing
9455  m0          pld
9456  m0          ldx      $70                ; the spawner
9458  m0          lda      $0002,y
945b  m0          bit      $1e,x              ; bit 14 of its attr
945d  m0          bvc      $9463
945f  m0          eor      #$ffff             ; choice: negated as EOR #$FFFF / INC
9462  m0          inc      a
9463  m0          ldx      $76
9465  m0          pha                         ; choice: the value waits on the stack while D is set
9466  m0          lda      $0001,y
9469  m0          and      #$00ff
946c  m0          tcd                         ; D := the offset, as a field item leaves it
946d  m0          pla
946e  m0          sta      $00,x
9470  m0          iny                         ; choice: the fourth byte here, the other three in the shared step
9471  m0          jmp      $9002
; obj_delete_x: X = the record to delete.
9474  m0          lda      $70                ; obj_delete_x
9476  m0          pha
9477  m0          stx      $70
9479  m0          jsl      $bb9482
947d  m0          pla
947e  m0          sta      $70
9480  m0          tax
9481  m0          rtl
; obj_delete: the record at current_object_ptr; what it holds is given back by
; the range of its behaviour value.
9482  m0          ldx      $70                ; obj_delete
9484  m0          lda      $00,x
9486  m0          beq      $949b              ; a free record
9488  m0          cmp      #$0210
948b  m0          bcc      $949c              ; $0210 and above run on into obj_delete_with_block (X := current_object_ptr once more)
; obj_delete_with_block: palette slots and one block, whatever the behaviour.
948d  m0          ldx      $70                ; obj_delete_with_block
948f  m0          jsr      $9726              ; obj_palette_release
9492  m0          ldx      $70
9494  m0          jsr      $9577              ; obj_block_free
9497  m0          ldx      $70                ; obj_clear
9499  m0          stz      $00,x
949b  m0          rtl
949c  m0          cmp      #$0128
949f  m0          bcs      $9497              ; $0128-$020F: nothing to give back
94a1  m0          cmp      #$00f0
94a4  m0          bcs      $94cc              ; $00F0-$0127: palette slots and a block run
94a6  m0          sta      $1a
94a8  m0          ldx      #$0878             ; choice: the heir search walks X and keeps the record in DP $70
94ab  m0          lda      $00,x
94ad  m0          cmp      $1a
94af  m0          bne      $94b5
94b1  m0          cpx      $70
94b3  m0          bne      $94d7
94b5  m0          txa
94b6  m0          clc
94b7  m0          adc      #$006e
94ba  m0          tax
94bb  m0          cpx      #$1480
94be  m0          bcc      $94ab
94c0  m0          ldx      $70                ; no heir
94c2  m0          lda      $1a
94c4  m0          cmp      #$00d0
94c7  m0          bcs      $94cc
94c9  m0          jmp      $948f              ; choice: below $00D0 one block; JMP here and at $94D4/$9500 where a BRA would reach
94cc  m0          jsr      $9726
94cf  m0          ldx      $70
94d1  m0          jsr      $9596              ; obj_block_free_run
94d4  m0          jmp      $9497
94d7  m0          txy                         ; Y = the heir
94d8  m0          lda      $1e,x
94da  m0          and      #$01e0
94dd  m0          lsr      a
94de  m0          lsr      a
94df  m0          lsr      a
94e0  m0          lsr      a
94e1  m0          tax                         ; X = 2 x its block
94e2  m0          lda      $06d8,x            ; the owner word of the shared blocks
94e5  m0          cmp      $06da,x            ; no bound on the next two entries: a block 14 or 15 compares the words after the table
94e8  m0          bne      $94f7
94ea  m0          cmp      $06dc,x
94ed  m0          bne      $94f3
94ef  m0          tya
94f0  m0          sta      $06dc,x
94f3  m0          tya
94f4  m0          sta      $06da,x
94f7  m0          tya
94f8  m0          sta      $06d8,x
94fb  m0          ldx      $70
94fd  m0          jsr      $9726
9500  m0          jmp      $9497
; obj_block_alloc: X = the owner.
9503  m0          jsr      $9507              ; long entry of obj_block_alloc
9506  m0          rtl
9507  m0          ldy      #$001a             ; obj_block_alloc: entries 13 down to 0
950a  m0          lda      $06d8,y
950d  m0          beq      $9515
950f  m0          dey
9510  m0          dey
9511  m0          bpl      $950a
9513  m0          sec
9514  m0          rts
9515  m0          txa
9516  m0          sta      $06d8,y
9519  m0          tya
951a  m0          asl      a
951b  m0          asl      a
951c  m0          asl      a
951d  m0          asl      a
951e  m0          eor      $1e,x
9520  m0          and      #$01ff
9523  m0          eor      $1e,x
9525  m0          sta      $1e,x
9527  m0          clc
9528  m0          rts
; obj_block_alloc_run: X = the owner, A = the number of blocks.
9529  m0          sta      $3a                ; obj_block_alloc_run: still needed
952b  m0          sta      $3c
952d  m0          dec      a
952e  m0          asl      a
952f  m0          sta      $3e                ; 2n - 2: the lowest entry a run may start from
9531  m0          ldy      #$0018             ; entries 12 down to 0
9534  m0          lda      $06d8,y
9537  m0          bne      $9541
9539  m0          dec      $3a
953b  m0          beq      $954f
953d  m0          dey
953e  m0          dey
953f  m0          bra      $9534
9541  m0          lda      $3c
9543  m0          sta      $3a
9545  m0          dey
9546  m0          dey
9547  m0          bmi      $954d              ; choice: below entry 0 the search gives up
9549  m0          cpy      $3e
954b  m0          bcs      $9534
954d  m0          sec
954e  m0          rts
954f  m0          lda      $001e,x            ; choice: attr merged by AND / ORA, absolute indexed
9552  m0          and      #$fe00
9555  m0          sta      $001e,x
9558  m0          tya
9559  m0          asl      a
955a  m0          asl      a
955b  m0          asl      a
955c  m0          asl      a
955d  m0          ora      $001e,x
9560  m0          sta      $001e,x
9563  m0          lda      $3c
9565  m0          sta      $3a
9567  m0          txa
9568  m0          sta      $06d8,y
956b  m0          iny
956c  m0          iny
956d  m0          dec      $3a
956f  m0          bne      $9567
9571  m0          clc
9572  m0          rts
; obj_block_free: X = the record; X is kept.
9573  m0          jsr      $9577              ; long entry of obj_block_free
9576  m0          rtl
9577  m0          lda      $1e,x              ; obj_block_free
9579  m0          and      #$01e0
957c  m0          lsr      a
957d  m0          lsr      a
957e  m0          lsr      a
957f  m0          lsr      a
9580  m0          tay
9581  m0          lda      #$0000
9584  m0          sta      $06d8,y
9587  m0          rts                         ; choice: the stated work ends here; no entry reaches $9588-$9595
9596  m0          lda      $1e,x              ; obj_block_free_run
9598  m0          and      #$01e0
959b  m0          lsr      a
959c  m0          lsr      a
959d  m0          lsr      a
959e  m0          lsr      a
959f  m0          tax
95a0  m0          lda      $06d8,x            ; the owner of the first block
95a3  m0          cpx      #$001e
95a6  m0          bcs      $95bd
95a8  m0          cmp      $06da,x
95ab  m0          bne      $95bd
95ad  m0          cpx      #$001c
95b0  m0          bcs      $95ba
95b2  m0          cmp      $06dc,x
95b5  m0          bne      $95ba
95b7  m0          stz      $06dc,x
95ba  m0          stz      $06da,x
95bd  m0          lda      #$0000             ; choice: the first entry cleared through A (A = 0 on return), the others by STZ
95c0  m0          sta      $06d8,x
95c3  m0          rts
; obj_palette_acquire: A = the palette id.
95c4  m0          jsr      $95c8              ; long entry of obj_palette_acquire
95c7  m0          rtl
95c8  m0          sta      $04ef              ; obj_palette_acquire
95cb  m0          lda      #$ffff             ; choice: DP $3E negative until a free slot is seen
95ce  m0          sta      $3e
95d0  m0          ldx      #$0000
95d3  m0          lda      $073c,x
95d6  m0          beq      $95fe
95d8  m0          cmp      $04ef
95db  m0          beq      $9606
95dd  m0          inx
95de  m0          inx
95df  m0          cpx      #$0010
95e2  m0          bcc      $95d3
95e4  m0          ldx      $3e
95e6  m0          bpl      $960d
95e8  m0          lda      #$0020             ; every slot holds another palette
95eb  m0          jsl      $808027
95ef  m0          lda      $04ef
95f2  m0          sta      $1d4b
95f5  m0          ldx      #$0000
95f8  m0          inc      $074c,x
95fb  m0          txa
95fc  m0          sec
95fd  m0          rts
95fe  m0          lda      $3e
9600  m0          bpl      $95dd
9602  m0          stx      $3e
9604  m0          bra      $95dd
9606  m0          inc      $074c,x
9609  m0          txa
960a  m0          xba
960b  m0          clc
960c  m0          rts
960d  m0          phy
960e  m0          phx                         ; choice: 2 x slot kept on the stack over the source lookup
960f  m0          jsr      $9644              ; obj_palette_source
9612  m0          lda      $e8                ; queue the upload: cgram_queue_write
9614  m0          asl      a
9615  m0          asl      a
9616  m0          tay
9617  m0          lda      $04f1
961a  m0          sta      $06fc,y
961d  m0          plx
961e  m0          lda      $3e
9620  m0          asl      a
9621  m0          asl      a
9622  m0          asl      a
9623  m0          clc
9624  m0          adc      #$0081             ; choice: the CGRAM index built in the high byte and ORed with the bank
9627  m0          xba
9628  m0          ora      $04f3
962b  m0          sta      $06fe,y
962e  m0          lda      $e8
9630  m0          inc      a
9631  m0          and      #$000f
9634  m0          sta      $e8
9636  m0          inc      $074c,x
9639  m0          lda      $04ef
963c  m0          sta      $073c,x
963f  m0          ply                         ; choice: Y restored after the queue entry, which it indexes
9640  m0          txa
9641  m0          xba
9642  m0          clc
9643  m0          rts
; obj_palette_source: palette_request_id -> palette_upload_src.
9644  m0          lda      $04ef              ; obj_palette_source
9647  m0          asl      a
9648  m0          tax
9649  m0          lda      $fd3201,x          ; choice: sprite_palette_table read by a long address (any data bank)
964d  m0          sta      $40                ; choice: the base address in DP $40, the variant step in Y
964f  m0          lda      $0775              ; area_flags bit 15: the variant copy in work RAM
9652  m0          bpl      $9669
9654  m0          lda      $40
9656  m0          sec
9657  m0          sbc      #$341b
965a  m0          clc
965b  m0          adc      #$3180
965e  m0          sta      $04f1
9661  m0          lda      #$007e
9664  m0          sta      $04f3
9667  m0          bra      $9674
9669  m0          lda      $40
966b  m0          sta      $04f1
966e  m0          lda      #$00fd
9671  m0          sta      $04f3
9674  m0          lda      $04ef
9677  m0          cmp      #$000b
967a  m0          bcc      $967d
967c  m0          rts                         ; ids 11 and above: the base palette
967d  m0          ldy      #$0000             ; Y = the variant step
9680  m0          lda      $04c4              ; pad_assign_mode
9683  m0          cmp      #$0002
9686  m0          bne      $968f
9688  m0          lda      $04c6              ; active_player
968b  m0          beq      $969a
968d  m0          bra      $9697
968f  m0          lda      $053b
9692  m0          and      #$0040
9695  m0          beq      $969a
9697  m0          ldy      #$003c
969a  m0          lda      $04ef
969d  m0          cmp      #$0003
96a0  m0          bcc      $96ba
96a2  m0          cmp      #$0005
96a5  m0          bcs      $96b0
96a7  m0          tya                         ; ids 3 and 4
96a8  m0          clc
96a9  m0          adc      $04f1
96ac  m0          sta      $04f1
96af  m0          rts
96b0  m0          tya                         ; ids 5 to 10: half the step
96b1  m0          lsr      a
96b2  m0          clc
96b3  m0          adc      $04f1
96b6  m0          sta      $04f1
96b9  m0          rts
96ba  m0          cmp      #$0001             ; ids 0 to 2: which state byte
96bd  m0          bne      $96ea
96bf  m0          lda      $05b5              ; lead_index
96c2  m0          bne      $96ef
96c4  m0          lda      $1958              ; the byte at $1959 in the high byte
96c7  m0          bmi      $96df
96c9  m0          xba
96ca  m0          and      #$0007
96cd  m0          beq      $9704
96cf  m0          cmp      #$0002
96d2  m0          beq      $9704
96d4  m0          lda      $04f1
96d7  m0          clc
96d8  m0          adc      #$0096
96db  m0          sta      $04f1
96de  m0          rts
96df  m0          lda      $04f1
96e2  m0          clc
96e3  m0          adc      #$0078
96e6  m0          sta      $04f1
96e9  m0          rts
96ea  m0          lda      $05b5
96ed  m0          bne      $96c4
96ef  m0          lda      $195a
96f2  m0          and      #$0007
96f5  m0          beq      $96fe
96f7  m0          cmp      #$0002
96fa  m0          beq      $9704
96fc  m0          bra      $96d4
96fe  m0          tya
96ff  m0          clc
9700  m0          adc      #$001e
9703  m0          tay
9704  m0          tya
9705  m0          clc
9706  m0          adc      $04f1
9709  m0          sta      $04f1
970c  m0          rts                         ; choice: the stated work ends here; no entry reaches $970D-$9725
; obj_palette_release: X = the record.
9726  m0          lda      $26,x              ; obj_palette_release: a palette pair in attr2?
9728  m0          bpl      $9747              ; choice: bit 15 tested on its own before the mask
972a  m0          and      #$800f
972d  m0          cmp      #$8002
9730  m0          bne      $9747
9732  m0          phx
9733  m0          lda      $27,x
9735  m0          and      #$000e
9738  m0          tax
9739  m0          dec      $074c,x
973c  m0          beq      $9740
973e  m0          bpl      $9746
9740  m0          stz      $074c,x
9743  m0          stz      $073c,x
9746  m0          plx
9747  m0          lda      $1e,x              ; obj_palette_release_attr
9749  m0          xba
974a  m0          and      #$000e
974d  m0          tax
974e  m0          dec      $074c,x
9751  m0          beq      $9755
9753  m0          bpl      $975d
9755  m0          stz      $073c,x
9758  m0          stz      $074c,x
975b  m0          clc
975c  m0          rts
975d  m0          sec
975e  m0          rts
975f  m0          lda      $04fd              ; obj_palette_reload_partner
9762  m0          tax
9763  m0          lda      $1e,x
9765  m0          xba
9766  m0          and      #$000e
9769  m0          tay
976a  m0          lda      $073c,y            ; the id its slot holds
976d  m0          jsl      $bb9785            ; choice: obj_palette_change called, with an RTL of its own after it
9771  m0          rtl
9772  m0          jsl      $bb975f            ; obj_palette_reload_players
9776  m0          ldy      $04f9              ; choice: obj_palette_reload_lead runs on into obj_palette_change
9779  m0          lda      $001e,y
977c  m0          xba
977d  m0          and      #$000e
9780  m0          tax
9781  m0          lda      $073c,x
9784  m0          tyx
9785  m0          txy                         ; obj_palette_change: Y = the record
9786  m0          pha
9787  m0          lda      $1e,x
9789  m0          xba
978a  m0          and      #$000e
978d  m0          tax
978e  m0          lda      $073c,x
9791  m0          cmp      #$38cb
9794  m0          bne      $979b
9796  m0          dec      $074c,x            ; that palette only loses the reference
9799  m0          bra      $979f
979b  m0          tyx
979c  m0          jsr      $9747
979f  m0          pla
97a0  m0          jsr      $95c8
97a3  m0          tyx
97a4  m0          eor      $1e,x
97a6  m0          and      #$0e00
97a9  m0          eor      $1e,x
97ab  m0          sta      $1e,x
97ad  m0          rtl
; scene_fd_list_load: A low byte = the area, high byte = the start entry.
97ae  m0          ldx      #$075c             ; scene_fd_list_load: the area record
97b1  m0          sta      $1c
97b3  m0          xba
97b4  m0          and      #$00ff
97b7  m0          sta      $1a                ; the start entry selector
97b9  m0          lda      $1c
97bb  m0          and      #$00ff
97be  m0          asl      a
97bf  m0          tay
97c0  m0          phb
97c1  m0          pea      $fd00
97c4  m0          plb
97c5  m0          plb
97c6  m0          lda      $0000,y            ; area_list_table
97c9  m0          tay
97ca  m0          lda      $0000,y            ; the list's kind
97cd  m0          iny
97ce  m0          iny
97cf  m0          sta      $00,x
97d1  m0          cmp      #$0000
97d4  m0          bne      $9810
97d6  m0          plb
97d7  m0          sec
97d8  m0          rtl
97d9  m0          lda      $0005e5            ; the final step reads its cells by long addresses (data bank $FD)
97dd  m0          cmp      #$0008
97e0  m0          bne      $980d
97e2  m0          lda      $0005fd
97e6  m0          and      #$0100
97e9  m0          beq      $980d
97eb  m0          lda      $0005e7
97ef  m0          sec                         ; choice: an explicit SEC before the subtraction
97f0  m0          sbc      #$0003
97f3  m0          cmp      #$0006
97f6  m0          bcs      $980d
97f8  m0          txy                         ; the record kept in Y
97f9  m0          tax
97fa  m0          lda      $fd54e3,x          ; $FD:54E3 + X, long indexed; the mask keeps its byte
97fe  m0          and      #$00ff

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn bb:97d4 bne
