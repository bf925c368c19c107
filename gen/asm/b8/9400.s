; Bank $B8, page $9400: the end of the lead's release (the vertical window and
; the attribute copy), the hop motion, the release branches (partner, riding,
; mount form, tied object) and the partner carry requests.
.page b8:9400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 379
.modes m0=379
.inmode m0 b8:9400 b8:97fe

; player_free_lead, the regroup's vertical window and the copy to the partner.
.routine player_free_lead_tail b8:9400 b8:9421 14 m0=14
.insn b8:940a b8:9421
9400  m0  cmp #imm               ; e not negative: keep below this
9403  m0  bcc $9418
9405  m0  lda #imm
9408  m0  bcs $9412              ; the carry is set here: always taken
940a  m0  cmp #imm               ; e negative: keep from this on
940d  m0  bcs $9418
940f  m0  lda #imm
9412  m0  clc
9413  m0  adc $16,x
9415  m0  sta $0016,y            ; partner pos_y
9418  m0  ldx $04f9
941b  m0  ldy $04fd
941e  m0  jsr $ec88              ; obj_copy_attr_order_bits
9421  m0  rtl

; player_set_hop_motion: the current object.
.routine player_set_hop_motion b8:9422 b8:9460 27 m0=27
9422  m0  jsl $b8e198            ; player_load_vel_y_cap
9426  m0  ldy #imm
9429  m0  lda [$6a],y
942b  m0  ldy $72
942d  m0  sta $0008,y            ; accel_y
9430  m0  ldx $70
9432  m0  ldy #imm
9435  m0  lda [$6a],y
9437  m0  sta $2e,x              ; vel_y
9439  m0  lda #imm               ; hop speed
943c  m0  bit $1e,x              ; facing into V
943e  m0  bvs $9444
9440  m0  eor #imm
9443  m0  inc a
9444  m0  sta $2a,x
9446  m0  sta $30,x
9448  m0  lda #imm
944b  m0  sta $3a,x              ; class
944d  m0  lda $0775
9450  m0  and #imm
9453  m0  bne $9460
9455  m0  lda $7e
9457  m0  beq $9460
9459  m0  lda $1e,x
945b  m0  ora #imm
945e  m0  sta $1e,x
9460  m0  rts

; player_free_partner
.routine player_free_partner b8:9461 b8:94a0 24 m0=24
.insn b8:9469
9461  m0  lda $075c
9464  m0  cmp #imm
9467  m0  bne $946c
9469  m0  jmp $833c              ; player_freeze_pair
946c  m0  lda #imm
946f  m0  trb $05af
9472  m0  jsl $b89c3c            ; player_select_partner
9476  m0  stz $2a,x
9478  m0  stz $30,x
947a  m0  stz $3a,x
947c  m0  jsl $b8e179            ; player_load_accel_y_alt
9480  m0  jsl $b8e198
9484  m0  ldx $70
9486  m0  lda $1e,x
9488  m0  and #imm
948b  m0  sta $1e,x
948d  m0  ldy #imm
9490  m0  lda [$6a],y
9492  m0  sta $2e,x
9494  m0  lda #imm
9497  m0  sta $38,x
9499  m0  lda #imm
949c  m0  jsl $b9a009            ; script_start_player
94a0  m0  rtl

; player_free_lead_riding: the lead selected.
.routine player_free_lead_riding b8:94a1 b8:95df 115 m0=115
.insn b8:94a8 b8:94ab b8:94d0 b8:94da b8:952e b8:9547 b8:9551 b8:9576 b8:9585 b8:9596 b8:95ae b8:95c3
94a1  m0  lda $7e
94a3  m0  cmp #imm               ; the special mount kind
94a6  m0  bne $94ab
94a8  m0  jmp $952e
94ab  m0  lda #imm
94ae  m0  ldy #imm
94b1  m0  jsl $bb85d0            ; obj_freeze_set
94b5  m0  lda #imm
94b8  m0  sta $1899              ; player_dismount_code
94bb  m0  jsr $c5a0              ; player_start_blink
94be  m0  ldx $7c
94c0  m0  ldy $04f9
94c3  m0  lda $0016,y
94c6  m0  sec
94c7  m0  sbc #imm
94ca  m0  sta $16,x
94cc  m0  jsl $b9e021            ; motion_place_near_lead
94d0  m0  jsr $8721              ; player_swap_with_mount
94d3  m0  ldx $7c
94d5  m0  stx $70
94d7  m0  lda #imm
94da  m0  jsr $829f              ; obj_merge_draw_order_bits
94dd  m0  lda #imm
94e0  m0  sta $38,x
94e2  m0  ldy #imm
94e5  m0  jsr $9c2c              ; obj_read_param_word
94e8  m0  inc a
94e9  m0  jsl $b9a000            ; script_start
94ed  m0  stz $34,x
94ef  m0  stz $2e,x
94f1  m0  lda #imm
94f4  m0  sta $5a,x              ; motion word
94f6  m0  jsl $b89c4c
94fa  m0  ldx $7c
94fc  m0  ldy #imm
94ff  m0  jsr $9c2c
9502  m0  ldx $70
9504  m0  sta $2e,x
9506  m0  stz $2a,x
9508  m0  stz $30,x
950a  m0  jsl $b8e15a            ; player_load_accel_y
950e  m0  jsl $b8e198
9512  m0  ldy $72
9514  m0  lda $00                ; frame_tick
9516  m0  sta $0012,y            ; event_tick
9519  m0  lda #imm
951c  m0  jsl $b9a009
9520  m0  lda #imm
9523  m0  sta $38,x
9525  m0  stz $7e
9527  m0  stz $7c
9529  m0  jsl $b7d7fb            ; cam_load_profile
952d  m0  rtl
952e  m0  lda #imm
9531  m0  trb $05af
9534  m0  bne $9585
9536  m0  lda #imm
9539  m0  ldy #imm
953c  m0  jsl $bb85d0
9540  m0  lda #imm               ; sound list
9543  m0  jsl $bff006            ; bf_keyed_lookup_8012
9547  m0  jsr $8721
954a  m0  ldx $7c
954c  m0  stx $70
954e  m0  lda #imm
9551  m0  jsr $829f
9554  m0  lda #imm
9557  m0  sta $38,x
9559  m0  ldy #imm
955c  m0  jsr $9c2c
955f  m0  jsl $b9a000
9563  m0  stz $30,x
9565  m0  stz $2a,x
9567  m0  stz $5a,x
9569  m0  jsl $b89c4c
956d  m0  lda #imm
9570  m0  sta $38,x
9572  m0  stz $2a,x
9574  m0  stz $30,x
9576  m0  jsr $95e0              ; player_load_gravity_and_vel_y
9579  m0  lda #imm
957c  m0  jsl $b9a009
9580  m0  stz $7e
9582  m0  stz $7c
9584  m0  rtl
9585  m0  lda #imm
9588  m0  ldy #imm
958b  m0  jsl $bb85d0
958f  m0  lda #imm
9592  m0  jsl $bff006
9596  m0  jsr $8721
9599  m0  jsl $b89c5c            ; player_swap_lead
959d  m0  jsl $bb85fd            ; obj_palette_reload_players
95a1  m0  jsl $b89c3c
95a5  m0  lda #imm
95a8  m0  sta $38,x
95aa  m0  stz $2a,x
95ac  m0  stz $30,x
95ae  m0  jsr $95e0
95b1  m0  lda #imm
95b4  m0  jsl $b9a009
95b8  m0  lda #imm
95bb  m0  jsl $b9a012            ; script_start_mount
95bf  m0  jsl $b89c4c
95c3  m0  jsl $b88557            ; player_mount_setup
95c7  m0  jsr $c5a0
95ca  m0  lda $04c4              ; pad_assign_mode
95cd  m0  cmp #imm
95d0  m0  bne $95df
95d2  m0  ldx $04f9
95d5  m0  lda $38,x
95d7  m0  sta $189d              ; lead_saved_state
95da  m0  lda #imm
95dd  m0  sta $38,x
95df  m0  rtl

; player_load_gravity_and_vel_y
.routine player_load_gravity_and_vel_y b8:95e0 b8:95f9 12 m0=12
95e0  m0  ldx $72
95e2  m0  ldy #imm
95e5  m0  lda [$6a],y
95e7  m0  sta $08,x              ; accel_y
95e9  m0  ldy #imm
95ec  m0  lda [$6a],y
95ee  m0  sta $0a,x              ; vel_y_cap
95f0  m0  ldx $70
95f2  m0  ldy #imm
95f5  m0  lda [$6a],y
95f7  m0  sta $2e,x
95f9  m0  rts

; player_free_lead_mount_form: the lead selected.
.routine player_free_lead_mount_form b8:95fa b8:967b 51 m0=51
.insn b8:965e b8:9678
95fa  m0  lda #imm
95fd  m0  trb $05af
9600  m0  beq $965e
9602  m0  lda #imm
9605  m0  ldy #imm
9608  m0  jsl $bb85d0
960c  m0  ldx $04f9
960f  m0  ldy $04fd
9612  m0  lda #imm               ; exchange count
9615  m0  sta $1a
9617  m0  lda $0e,x
9619  m0  pha
961a  m0  lda $000e,y
961d  m0  sta $0e,x
961f  m0  pla
9620  m0  sta $000e,y
9623  m0  inx
9624  m0  inx
9625  m0  iny
9626  m0  iny
9627  m0  dec $1a
9629  m0  bpl $9617
962b  m0  jsl $b89c5c            ; player_swap_lead
962f  m0  jsl $b89c4c
9633  m0  lda #imm
9636  m0  jsl $b9a015            ; script_start_player_mount
963a  m0  jsr $c5a0
963d  m0  lda #imm
9640  m0  sta $3a,x
9642  m0  lda $04c4
9645  m0  cmp #imm
9648  m0  bne $965d
964a  m0  ldx $04f9
964d  m0  lda $38,x
964f  m0  sta $189d
9652  m0  lda #imm
9655  m0  sta $38,x
9657  m0  lda #imm
965a  m0  trb $194b              ; object_freeze_mask
965d  m0  rtl
965e  m0  ldx $70
9660  m0  stz $28,x              ; contact word
9662  m0  lda #imm
9665  m0  sta $38,x
9667  m0  lda #imm
966a  m0  jsl $b9a015
966e  m0  lda #imm
9671  m0  ldy #imm
9674  m0  jsl $bb85d0
9678  m0  jsr $9422              ; player_set_hop_motion
967b  m0  rtl

; player_free_lead_tied: request entry and second entry.
.routine player_free_lead_tied b8:967c b8:972c 64 m0=64
.insn b8:9684 b8:9687 b8:96a6 b8:96b4
967c  m0  lda $075c
967f  m0  cmp #imm
9682  m0  bne $9687
9684  m0  jmp $833c
9687  m0  ldy $1b63              ; player_tied_object_ptr
968a  m0  beq $9695
968c  m0  lda $0046,y
968f  m0  ora #imm
9692  m0  sta $0046,y
9695  m0  lda #imm
9698  m0  trb $05af
969b  m0  bne $96b4
969d  m0  jsl $b89c4c
96a1  m0  lda #imm
96a4  m0  sta $38,x
96a6  m0  jsr $9422
96a9  m0  lda #imm
96ac  m0  jsl $b9a009
96b0  m0  stz $1b63
96b3  m0  rtl
96b4  m0  jsl $b89c5c
96b8  m0  jsl $b89c3c
96bc  m0  stz $2a,x
96be  m0  stz $30,x
96c0  m0  stz $3a,x
96c2  m0  jsl $b8e179
96c6  m0  jsl $b8e198
96ca  m0  ldx $70
96cc  m0  lda $1e,x
96ce  m0  and #imm
96d1  m0  sta $1e,x
96d3  m0  ldy #imm
96d6  m0  lda [$6a],y
96d8  m0  sta $2e,x
96da  m0  lda #imm
96dd  m0  sta $38,x
96df  m0  lda #imm
96e2  m0  jsl $b9a009
96e6  m0  jsl $b89c4c
96ea  m0  lda #imm
96ed  m0  jsl $b9a009
96f1  m0  lda #imm               ; state
96f4  m0  ldy $04c4
96f7  m0  cpy #imm
96fa  m0  bne $9702
96fc  m0  sta $189d
96ff  m0  lda #imm
9702  m0  sta $38,x
9704  m0  stz $2a,x
9706  m0  lda #imm
9709  m0  sta $2e,x
970b  m0  ldy $1b63
970e  m0  lda $0016,y
9711  m0  dec a
9712  m0  sta $16,x
9714  m0  jsr $c5a0
9717  m0  lda $26,x              ; attr2
9719  m0  ora #imm
971c  m0  sta $26,x
971e  m0  jsl $bb85fd
9722  m0  lda #imm
9725  m0  ldy #imm
9728  m0  jsl $bb85d0
972c  m0  rtl

; player_carry_partner_by_trail: a request handler.
.routine player_carry_partner_by_trail b8:972d b8:979b 38 m0=38
.insn b8:978c b8:979b
972d  m0  jsr $dd20              ; player_can_carry_partner
9730  m0  bcs $979b              ; choice: the refusal branches to the routine's RTL (only that meets the pin $978C)
9732  m0  lda #imm
9735  m0  ldy #imm
9738  m0  jsl $bb85d0
973c  m0  lda $04fd
973f  m0  sta $186b              ; player_carried_ptr
9742  m0  stz $186d
9745  m0  stz $186f
9748  m0  lda #imm
974b  m0  sta $1871              ; player_carry_draw_offset
974e  m0  jsl $b89c4c
9752  m0  lda #imm
9755  m0  sta $38,x
9757  m0  stz $2a,x
9759  m0  stz $30,x
975b  m0  lda $0006,y            ; companion word +06
975e  m0  and #imm
9761  m0  sta $0006,y
9764  m0  lda #imm
9767  m0  jsl $b9a009
976b  m0  jsl $b89c3c
976f  m0  lda #imm
9772  m0  sta $38,x
9774  m0  lda #imm               ; end offset for the second character
9777  m0  cpx $0503              ; player2_object_ptr
977a  m0  beq $977f
977c  m0  lda #imm
977f  m0  sta $000032            ; DP $32, by a long store
9783  m0  lda #imm
9786  m0  ldx #imm
9789  m0  ldy #imm
978c  m0  jsl $b8f02a            ; player_trail_reset_offset_y
9790  m0  ldx $70
9792  m0  stz $3a,x
9794  m0  lda #imm
9797  m0  jsl $b9a009
979b  m0  rtl

; player_carry_partner_at_once: a request handler; its trail path runs on
; into the next page.
.insn b8:979c b8:979f b8:97eb b8:97ef b8:97f0 b8:97f3 b8:97f5 b8:97fe
979c  m0  lda #imm
979f  m0  jsr $e24e              ; player_test_lead_state_attr
97a2  m0  bne $97f0
97a4  m0  lda $186b
97a7  m0  bne $97f5
97a9  m0  lda $04fd
97ac  m0  sta $186b
97af  m0  stz $186d
97b2  m0  stz $186f
97b5  m0  lda #imm
97b8  m0  sta $1871
97bb  m0  jsl $b89c4c
97bf  m0  lda #imm
97c2  m0  sta $38,x
97c4  m0  lda $0006,y
97c7  m0  and #imm
97ca  m0  sta $0006,y
97cd  m0  lda #imm
97d0  m0  jsl $b9a009
97d4  m0  jsl $b8e198
97d8  m0  jsl $b8e15a
97dc  m0  jsl $b89c3c
97e0  m0  lda #imm
97e3  m0  sta $38,x
97e5  m0  stz $3a,x
97e7  m0  jsl $bb85d3            ; obj_freeze_clear
97eb  m0  jsl $b8efe7            ; player_partner_carry_update
97ef  m0  rtl
97f0  m0  and #imm
97f3  m0  bne $9811
97f5  m0  jsl $b89c3c
97f9  m0  lda #imm
97fc  m0  sta $38,x
97fe  m0  lda #imm               ; trail step count

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:94e5 jsr b8:94ff jsr b8:9529 b8:9543 jsl b8:955c jsr b8:9592 jsl b8:9599 jsl b8:962b jsl
.insn b8:96b0 stz b8:96b4 jsl
