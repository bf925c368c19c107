; Bank $B8, page $C400: a state handler, the below-view check, the ground-flag
; request, the blink, class and lead-flash timers, the level-line crossing and
; zones, and the touch checks of the two player objects.
.page b8:c400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 324
.modes m0=324
.inmode m0 b8:c433 b8:c7fe
.routine run_c433 b8:c433 b8:c441 5 m0=5
.routine run_c4f8 b8:c4f8 b8:c662 151 m0=151
.routine run_c681 b8:c681 b8:c7ff 168 m0=168
; pinned immediates, call sites and entries
.insn b8:c500 b8:c507 b8:c50e b8:c511 b8:c518 b8:c51d b8:c526 b8:c52d
.insn b8:c53c b8:c543 b8:c54c b8:c551 b8:c558 b8:c55f b8:c567
.insn b8:c56f b8:c576 b8:c579 b8:c580 b8:c585 b8:c58e b8:c595
.insn b8:c5a4 b8:c5ad b8:c5b3 b8:c5ba b8:c5c0 b8:c5d3 b8:c5dc b8:c5ec b8:c5f3 b8:c5fc b8:c601
.insn b8:c60b b8:c610 b8:c621 b8:c62c b8:c631 b8:c63c b8:c656 b8:c65d
.insn b8:c684 b8:c687 b8:c68c b8:c68f b8:c69a b8:c6a1 b8:c6a6 b8:c6ae b8:c6b3 b8:c6ba b8:c6c9
.insn b8:c6ce b8:c6d3 b8:c6db b8:c6de b8:c6e8 b8:c6f7 b8:c6fc b8:c701 b8:c716 b8:c722 b8:c725 b8:c72f
.insn b8:c744 b8:c749 b8:c74e b8:c752 b8:c756 b8:c76c b8:c77d b8:c789
.insn b8:c7a7 b8:c7ac b8:c7b9 b8:c7be b8:c7c0 b8:c7c5 b8:c7d2 b8:c7d9 b8:c7e8 b8:c7ef b8:c7f5 b8:c7fc b8:c7fe
.insn b8:c436 b8:c43c b8:c43f b8:c662 b8:c764 b8:c771 b8:c7b1

; The state handler at $C433.
c433  m0  lda #imm               ; input row
c436  m0  jsr $cc29              ; player_input_dispatch
c439  m0  jsr $9fae              ; player_frame_physics
c43c  m0  jsr $c681              ; player_check_level_crossing
c43f  m0  jmp $a075              ; player_state_exit

; player_check_below_view
.routine player_check_below_view b8:c4f8 b8:c56a 46 m0=46
c4f8  m0  ldx $70
c4fa  m0  lda $16,x              ; pos_y
c4fc  m0  sec
c4fd  m0  sbc $1973              ; camera_y
c500  m0  cmp #imm               ; how far below camera_y: only bit 15 of the difference is used
c503  m0  bpl $c535
c505  m0  lda $1c,x              ; the ground-flag request
c507  m0  and #imm
c50a  m0  beq $c534
c50c  m0  lda $28,x              ; contact and contact_prev
c50e  m0  and #imm
c511  m0  cmp #imm
c514  m0  bne $c534
c516  m0  lda $3a,x              ; class
c518  m0  and #imm
c51b  m0  bne $c534
c51d  m0  lda #imm               ; request
c520  m0  jsl $b882b6            ; player_post_request
c524  m0  bcs $c534
c526  m0  lda #imm               ; sound effect
c529  m0  jsl $b28012            ; snd_queue_effect
c52d  m0  ldy #imm               ; object kind
c530  m0  jsl $bb8585            ; obj_spawn
c534  m0  rts
c535  m0  cpx $04fd              ; player_partner_ptr
c538  m0  beq $c567
c53a  m0  lda $38,x              ; state
c53c  m0  cmp #imm
c53f  m0  bne $c549
c541  m0  lda $62,x              ; motion_speed_x flags
c543  m0  and #imm
c546  m0  beq $c549
c548  m0  rts
c549  m0  lda $075c
c54c  m0  cmp #imm
c54f  m0  bne $c55f
c551  m0  lda #imm               ; request
c554  m0  jsl $b882b6            ; player_post_request
c558  m0  lda #imm
c55b  m0  sta $194b              ; object_freeze_mask
c55e  m0  rts
c55f  m0  lda #imm               ; request
c562  m0  jsl $b882b6            ; player_post_request
c566  m0  rts
c567  m0  jsr $9f20              ; player_set_state
c56a  m0  rts

; player_post_ground_flag_request: carry clear when the request is posted.
.routine player_post_ground_flag_request b8:c56b b8:c59f 22 m0=22
c56b  m0  ldx $70
c56d  m0  lda $1c,x              ; field_1c
c56f  m0  and #imm
c572  m0  beq $c59e
c574  m0  lda $28,x              ; contact and contact_prev
c576  m0  and #imm
c579  m0  cmp #imm
c57c  m0  bne $c59e
c57e  m0  lda $3a,x              ; class
c580  m0  and #imm
c583  m0  bne $c59e
c585  m0  lda #imm               ; request
c588  m0  jsl $b882b6            ; player_post_request
c58c  m0  bcs $c59e
c58e  m0  lda #imm               ; sound effect
c591  m0  jsl $b28012            ; snd_queue_effect
c595  m0  ldy #imm               ; object kind
c598  m0  jsl $bb8585            ; obj_spawn
c59c  m0  clc
c59d  m0  rts
c59e  m0  sec
c59f  m0  rts

; player_start_blink
.routine player_start_blink b8:c5a0 b8:c5c6 16 m0=16
c5a0  m0  ldx $70
c5a2  m0  ldy $72
c5a4  m0  lda #imm
c5a7  m0  sta $3a,x              ; class
c5a9  m0  lda $f8
c5ab  m0  bne $c5ba
c5ad  m0  lda #imm
c5b0  m0  sta $0014,y            ; blink_timer
c5b3  m0  lda #imm
c5b6  m0  sta $0016,y            ; class_timer
c5b9  m0  rts
c5ba  m0  lda #imm
c5bd  m0  sta $0014,y
c5c0  m0  lda #imm
c5c3  m0  sta $0016,y
c5c6  m0  rts

; player_extend_class_timer: A = frames.
.routine player_extend_class_timer b8:c5c7 b8:c5d8 8 m0=8
c5c7  m0  ldy $72
c5c9  m0  cmp $0016,y            ; class_timer
c5cc  m0  bmi $c5d8
c5ce  m0  sta $0016,y
c5d1  m0  ldx $70
c5d3  m0  lda #imm
c5d6  m0  sta $3a,x              ; class
c5d8  m0  rts

; player_step_timers
.routine player_step_timers b8:c5d9 b8:c606 20 m0=20
c5d9  m0  jsr $c616              ; player_step_lead_flash
c5dc  m0  jsr $c647              ; player_step_class_timer
c5df  m0  lda $0014,y            ; blink_timer
c5e2  m0  beq $c606
c5e4  m0  dec a
c5e5  m0  sta $0014,y
c5e8  m0  beq $c5fa
c5ea  m0  lda $00                ; frame_tick
c5ec  m0  and #imm
c5ef  m0  bne $c5fa
c5f1  m0  lda $26,x              ; attr2
c5f3  m0  ora #imm
c5f6  m0  sta $26,x
c5f8  m0  bra $c606
c5fa  m0  lda $26,x
c5fc  m0  and #imm
c5ff  m0  beq $c604
c601  m0  ora #imm
c604  m0  sta $26,x
c606  m0  rts

; player_end_blink
.routine player_end_blink b8:c607 b8:c615 7 m0=7
c607  m0  ldx $70
c609  m0  lda $26,x              ; attr2
c60b  m0  and #imm
c60e  m0  beq $c613
c610  m0  ora #imm
c613  m0  sta $26,x
c615  m0  rts

; player_step_lead_flash
.routine player_step_lead_flash b8:c616 b8:c646 19 m0=19
c616  m0  lda $70                ; choice: the current object compared through A
c618  m0  cmp $04f9              ; player_lead_ptr
c61b  m0  bne $c63b
c61d  m0  lda $ca                ; lead_flash_timer
c61f  m0  beq $c63b
c621  m0  lda #imm               ; channel state
c624  m0  jsl $b28024            ; snd_request_channel_state
c628  m0  dec $ca
c62a  m0  lda $ca
c62c  m0  and #imm
c62f  m0  bne $c63c
c631  m0  lda #imm
c634  m0  trb $1959              ; palette_variant_flags
c637  m0  jsl $bb8600            ; obj_palette_reload_lead
c63b  m0  rts
c63c  m0  lda #imm
c63f  m0  tsb $1959
c642  m0  jsl $bb8600            ; obj_palette_reload_lead
c646  m0  rts

; player_step_class_timer
.routine player_step_class_timer b8:c647 b8:c662 13 m0=13
c647  m0  ldx $70
c649  m0  ldy $72
c64b  m0  lda $0016,y            ; class_timer
c64e  m0  beq $c662
c650  m0  dec a
c651  m0  sta $0016,y
c654  m0  beq $c65d
c656  m0  lda #imm
c659  m0  sta $3a,x              ; class
c65b  m0  bra $c662
c65d  m0  lda #imm
c660  m0  sta $3a,x
c662  m0  rts

; player_check_level_crossing: carry set when a crossing was handled.
.routine player_check_level_crossing b8:c681 b8:c6be 28 m0=28
c681  m0  jsr $c687
c684  m0  bcs $c686              ; to the next instruction either way
c686  m0  rts
c687  m0  lda $050f              ; area_level_y
c68a  m0  bmi $c696
c68c  m0  jsr $c73a              ; player_classify_level_zone
c68f  m0  cmp #imm
c692  m0  beq $c698
c694  m0  bcs $c69f
c696  m0  clc
c697  m0  rts
c698  m0  lda $7e                ; player_mount_kind
c69a  m0  cmp #imm
c69d  m0  bne $c696
c69f  m0  lda $38,x              ; state
c6a1  m0  cmp #imm
c6a4  m0  beq $c6ab
c6a6  m0  cmp #imm
c6a9  m0  bne $c6b3
c6ab  m0  lda $2e,x              ; vel_y
c6ad  m0  clc
c6ae  m0  adc #imm
c6b1  m0  bmi $c696
c6b3  m0  jsr $98ab              ; player_partner_cancel_carry
c6b6  m0  jsl $b89c01            ; player_release_carried
c6ba  m0  jsr $c6bf              ; player_start_level_crossing
c6bd  m0  sec
c6be  m0  rts

; player_start_level_crossing
.routine player_start_level_crossing b8:c6bf b8:c6dd 12 m0=12
c6bf  m0  stz $04aa
c6c2  m0  stz $04ae
c6c5  m0  lda $7e                ; player_mount_kind
c6c7  m0  bne $c6db
c6c9  m0  jsr $c6de              ; player_load_crossing_gravity
c6cc  m0  ldx $70
c6ce  m0  lda #imm
c6d1  m0  sta $38,x              ; state
c6d3  m0  lda #imm               ; player action
c6d6  m0  jsl $b9a009            ; script_start_player
c6da  m0  rts
c6db  m0  jmp $c6f3              ; player_start_level_crossing_mounted

; player_load_crossing_gravity
.routine player_load_crossing_gravity b8:c6de b8:c6f2 9 m0=9
c6de  m0  ldy #imm
c6e1  m0  lda [$6a],y
c6e3  m0  ldy $72
c6e5  m0  sta $0008,y            ; accel_y
c6e8  m0  ldy #imm
c6eb  m0  lda [$6a],y
c6ed  m0  ldy $72
c6ef  m0  sta $000a,y            ; vel_y_cap
c6f2  m0  rts

; player_start_level_crossing_mounted
.routine player_start_level_crossing_mounted b8:c6f3 b8:c739 29 m0=29
c6f3  m0  ldx $70
c6f5  m0  lda $3a,x              ; class
c6f7  m0  and #imm
c6fa  m0  sta $3a,x
c6fc  m0  lda #imm
c6ff  m0  sta $38,x              ; state
c701  m0  lda #imm               ; player action
c704  m0  jsl $b9a015            ; script_start_player_mount
c708  m0  ldx $72                ; choice: the companion word cleared through X
c70a  m0  stz $08,x              ; accel_y
c70c  m0  ldx $70
c70e  m0  stz $30,x              ; target_vel_x
c710  m0  stz $2e,x              ; vel_y
c712  m0  lda $050f              ; area_level_y
c715  m0  clc
c716  m0  adc #imm
c719  m0  cmp $16,x              ; pos_y
c71b  m0  bcc $c72f
c71d  m0  sta $16,x
c71f  m0  lda $04ad
c722  m0  and #imm
c725  m0  eor #imm
c728  m0  sec
c729  m0  adc $050f
c72c  m0  sta $04a2
c72f  m0  ldx #imm
c732  m0  ldy $187d
c735  m0  jsl $b8e587            ; obj_sub62_start
c739  m0  rts

; player_classify_level_zone: A = zone.
.routine player_classify_level_zone b8:c73a b8:c759 15 m0=15
c73a  m0  ldx $70
c73c  m0  lda $050f              ; area_level_y
c73f  m0  bmi $c752
c741  m0  sec
c742  m0  sbc $16,x              ; pos_y
c744  m0  cmp #imm
c747  m0  bmi $c756
c749  m0  cmp #imm
c74c  m0  bpl $c752
c74e  m0  lda #imm
c751  m0  rts
c752  m0  lda #imm
c755  m0  rts
c756  m0  lda #imm
c759  m0  rts

; player_check_frame_contacts: X = companion block.
.routine player_check_frame_contacts b8:c75a b8:c792 24 m0=24
c75a  m0  lda $1955              ; player_touch_skip_timer
c75d  m0  beq $c764
c75f  m0  dec $1955
c762  m0  bra $c78c
c764  m0  jsr $c911              ; player_has_mount_or_carry
c767  m0  bcs $c78c
c769  m0  lda $0777
c76c  m0  and #imm
c76f  m0  beq $c776
c771  m0  jsr $c874              ; player_post_cell_request
c774  m0  bcs $c78c
c776  m0  ldy $72
c778  m0  lda $0028,y            ; touch_object
c77b  m0  beq $c782
c77d  m0  jsr $c793              ; player_run_touch_record
c780  m0  bcs $c78c
c782  m0  ldy $72
c784  m0  lda $002e,y            ; touch_object_prev
c787  m0  beq $c78c
c789  m0  jsr $c793              ; player_run_touch_record
c78c  m0  ldx $72
c78e  m0  stz $28,x
c790  m0  stz $2e,x
c792  m0  rts

; player_run_touch_record: A = touching object, Y = companion block; goes on
; into the next page.
.routine player_run_touch_record b8:c793 b8:c7ff 51 m0=51
c793  m0  sta $78                ; other_object_ptr
c795  m0  tax
c796  m0  lda $002a,y            ; touch_routine
c799  m0  sta $42
c79b  m0  lda $002c,y
c79e  m0  sta $44
c7a0  m0  phk
c7a1  m0  pea $c7a6
c7a4  m0  jml [$0042]
c7a7  m0  lda $de                ; bottom
c7a9  m0  sec
c7aa  m0  sbc $da                ; top
c7ac  m0  cmp #imm
c7af  m0  bcc $c7b4
c7b1  m0  jmp $c817
c7b4  m0  ldx $70
c7b6  m0  lda $16,x              ; pos_y
c7b8  m0  sec
c7b9  m0  sbc #imm
c7bc  m0  cmp $da
c7be  m0  bcc $c815
c7c0  m0  sbc #imm               ; the carry is set here
c7c3  m0  cmp $de
c7c5  m0  bcs $c815
c7c7  m0  lda $12,x              ; pos_x
c7c9  m0  sta $3e
c7cb  m0  lda $d8                ; left
c7cd  m0  sec
c7ce  m0  sbc $12,x
c7d0  m0  bcc $c7e1
c7d2  m0  cmp #imm
c7d5  m0  bcc $c7db
c7d7  m0  bit $1e,x              ; flip into V
c7d9  m0  bvs $c815
c7db  m0  lda $d8
c7dd  m0  sta $3e
c7df  m0  bra $c7f5
c7e1  m0  lda $dc                ; right
c7e3  m0  sec
c7e4  m0  sbc $12,x
c7e6  m0  bcs $c7f5
c7e8  m0  cmp #imm
c7eb  m0  bcs $c7f1
c7ed  m0  bit $1e,x
c7ef  m0  bvc $c815
c7f1  m0  lda $dc
c7f3  m0  sta $3e
c7f5  m0  lda #imm               ; request
c7f8  m0  jsl $b882b6            ; player_post_request
c7fc  m0  bcs $c815
c7fe  m0  lda $3e

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:c735
