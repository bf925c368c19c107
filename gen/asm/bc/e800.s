; Bank $BC, box fetches and point search, with the last steps of the object
; overlap search.
.page bc:e800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 149
.modes m0=149
; obj_find_box_overlap_next, its last steps (it starts on the page before).
.operand bc:e80d bc:e81b bc:e825
.insn bc:e804 bc:e809 bc:e829 bc:e82c bc:e82e
e800  m0     cmp $d0                 ; the candidate's right edge against box_work_a's left
e802  m0     bcs $e807
e804  m0     brl $e77c               ; next candidate
e807  m0     sta $dc
e809  m0     lda $0775               ; the mode filter
e80c  m0     and #imm
e80f  m0     beq $e82c
e811  m0     ldx $70
e813  m0     ldy $78
e815  m0     lda $1e,x
e817  m0     eor $001e,y
e81a  m0     and #imm
e81d  m0     beq $e82c
e81f  m0     lda $3a,x
e821  m0     ora $003a,y
e824  m0     and #imm
e827  m0     bne $e82c
e829  m0     plb                     ; cancelled
e82a  m0     clc
e82b  m0     rtl
e82c  m0     plb
e82d  m0     sec
e82e  m0     rtl
; $BC:E82F-$BC:E836: no instruction here is translated.
.routine obj_box_fetch_player_a bc:e837 bc:e83e 3   ; count as listed
.routine obj_box_fetch_player_b bc:e83f bc:e846 3   ; count as listed
.operand bc:e838 bc:e83b bc:e840 bc:e843
e837  m0     ldx #imm                ; the work box
e83a  m0     ldy #imm                ; the lead's box
e83d  m0     bra $e85f
e83f  m0     ldx #imm
e842  m0     ldy #imm
e845  m0     bra $e85f
; $BC:E847-$BC:E84E: no instruction here is translated.
.routine obj_box_fetch_a bc:e84f bc:e856 3   ; count as listed
.routine obj_box_fetch_b bc:e857 bc:e85e 3   ; count as listed
.operand bc:e850 bc:e853 bc:e858 bc:e85b
e84f  m0     ldx #imm
e852  m0     ldy #imm
e855  m0     bra $e87e
e857  m0     ldx #imm
e85a  m0     ldy #imm
e85d  m0     bra $e87e
; The shared steps of the fetches.
.routine box_fetch_shared bc:e85f bc:e8a2 33   ; count as listed
.operand bc:e86e bc:e87c bc:e897
.insn bc:e87e
e85f  m0     lda $78
e861  m0     cmp $04f9
e864  m0     beq $e87e               ; the lead
e866  m0     cmp $04fd
e869  m0     bne $e873
e86b  m0     tya                     ; the partner
e86c  m0     clc
e86d  m0     adc #imm
e870  m0     tay
e871  m0     bra $e87e
e873  m0     cmp $7c                 ; player_mount_ptr
e875  m0     beq $e87b
e877  m0     cmp $7a                 ; player_aux_ptr
e879  m0     bne $e894
e87b  m0     ldy #imm
e87e  m0     lda $0004,y             ; right word of the source box
e881  m0     beq $e896
e883  m0     sta $04,x
e885  m0     lda $0000,y
e888  m0     sta $00,x
e88a  m0     lda $0006,y
e88d  m0     sta $06,x
e88f  m0     lda $0002,y
e892  m0     sta $02,x
e894  m0     clc
e895  m0     rtl
e896  m0     lda #imm                ; fill value
e899  m0     sta $04,x
e89b  m0     sta $00,x
e89d  m0     sta $06,x
e89f  m0     sta $02,x
e8a1  m0     sec
e8a2  m0     rtl
.routine obj_box_of_frame bc:e8a3 bc:e8e9 37   ; count as listed
e8a3  m0     phb
e8a4  m0     phk
e8a5  m0     plb
e8a6  m0     stx $d8                 ; the anchor
e8a8  m0     sty $da
e8aa  m0     tax
e8ab  m0     bpl $e8bb
e8ad  m0     asl a
e8ae  m0     lsr a
e8af  m0     adc $7ffffe             ; carry clear: bit 0 of the doubled frame
e8b3  m0     tax
e8b4  m0     lda $7f0003,x
e8b8  m0     tay
e8b9  m0     bra $e8be
e8bb  m0     ldy $8003,x
e8be  m0     lda $d8
e8c0  m0     bcs $e8cf
e8c2  m0     adc $0000,y             ; the carry is clear
e8c5  m0     sta $d8
e8c7  m0     clc
e8c8  m0     adc $0004,y
e8cb  m0     sta $dc
e8cd  m0     bra $e8da
e8cf  m0     sbc $0000,y             ; the carry is set
e8d2  m0     sta $dc
e8d4  m0     sec
e8d5  m0     sbc $0004,y
e8d8  m0     sta $d8
e8da  m0     lda $da
e8dc  m0     clc
e8dd  m0     adc $0002,y
e8e0  m0     sta $da
e8e2  m0     clc
e8e3  m0     adc $0006,y
e8e6  m0     sta $de
e8e8  m0     plb
e8e9  m0     rtl
.routine obj_find_point_in_box_first bc:e8ea bc:e904 11   ; count as listed
.routine obj_find_point_in_box_next bc:e905 bc:e93d 33   ; count as listed
.operand bc:e8ed bc:e90b bc:e910
.insn bc:e908
e8ea  m0     sta $e2
e8ec  m0     lda #imm                ; start of the walk
e8ef  m0     sta $78
e8f1  m0     lda $1840               ; box_work_a := box 8
e8f4  m0     sta $d0
e8f6  m0     lda $1844
e8f9  m0     sta $d4
e8fb  m0     lda $1846
e8fe  m0     sta $d6
e900  m0     lda $1842
e903  m0     sta $d2
e905  m0     phb                     ; obj_find_point_in_box_next
e906  m0     phk
e907  m0     plb
e908  m0     lda $78
e90a  m0     cmp #imm                ; bound
e90d  m0     bcc $e93b
e90f  m0     sbc #imm                ; stride (the carry is set)
e912  m0     sta $78
e914  m0     tax
e915  m0     cpx $70
e917  m0     beq $e908
e919  m0     lda $00,x
e91b  m0     beq $e908
e91d  m0     lda $3a,x
e91f  m0     and $e2
e921  m0     beq $e908
e923  m0     lda $16,x
e925  m0     cmp $d2
e927  m0     bcc $e908
e929  m0     cmp $d6
e92b  m0     bcs $e908
e92d  m0     lda $12,x
e92f  m0     cmp $d0
e931  m0     bcc $e908
e933  m0     dec a
e934  m0     cmp $d4
e936  m0     bcs $e908
e938  m0     plb
e939  m0     sec
e93a  m0     rtl
e93b  m0     plb
e93c  m0     clc
e93d  m0     rtl
