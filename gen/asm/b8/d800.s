; Bank $B8, page $D800: the end of the second two-button gate, the action
; start by horizontal speed, launches, the press counter, the mount button,
; the fall acceleration by a held button, the dispatch by mount kind, taking
; an object to carry, the target search and the action on the target, which
; runs on into the next page.
.page b8:d800
.total 424
.modes m0=424
.inmode m0 b8:d802 b8:d984
.inmode m0 b8:d98f b8:dbfd
.data b8:d987 b8:d98e player_mount_act_table

; The end of the two-button gate: A = the held buttons under its last mask.
.routine player_action_two_button_b_tail b8:d802 b8:d82e 19 m0=19
.insn b8:d802 b8:d82e
d802  m0  beq $d82e
d804  m0  ldx $70                ; current_object_ptr
d806  m0  cmp #imm
d809  m0  beq $d814
d80b  m0  bit $5c,x              ; choice: the sign of motion_anchor_x tested by BIT (an LDA fills the same two bytes; A is replaced on both paths)
d80d  m0  bpl $d82e
d80f  m0  lda #imm               ; speed
d812  m0  bra $d83e
d814  m0  bit $5c,x              ; choice: BIT, as at $D80B
d816  m0  bmi $d82e
d818  m0  stz $2a,x              ; vel_x
d81a  m0  stz $30,x              ; target_vel_x
d81c  m0  lda #imm
d81f  m0  sta $1955              ; player_touch_skip_timer
d822  m0  jsr $e2dd              ; player_camera_profile_reset
d825  m0  lda #imm
d828  m0  trb $05af              ; state_flags
d82b  m0  jsr $cbcb              ; player_start_fall
d82e  m0  rts

; player_begin_action_vel_x: A = the held buttons under a mask.
.routine player_begin_action_vel_x b8:d82f b8:d86d 23 m0=23
.insn b8:d83c b8:d83e
d82f  m0  cmp #imm
d832  m0  beq $d839
d834  m0  lda #imm
d837  m0  bra $d83e
d839  m0  lda #imm
d83c  m0  bra $d83e
d83e  m0  ldx $70
d840  m0  sta $2a,x              ; vel_x
d842  m0  sta $30,x              ; target_vel_x
d844  m0  lda #imm
d847  m0  sta $1955
d84a  m0  lda #imm               ; state
d84d  m0  sta $38,x
d84f  m0  lda #imm               ; action
d852  m0  jsl $b9a009            ; script_start_player
d856  m0  jsr $e2dd
d859  m0  lda #imm
d85c  m0  trb $05af
d85f  m0  jsl $b8e198            ; player_load_vel_y_cap
d863  m0  jsl $b8e15a            ; player_load_accel_y
d867  m0  lda #imm
d86a  m0  tsb $05b1              ; state_flags_2
d86d  m0  rts

.routine player_act_launch b8:d86e b8:d8d6 41 m0=41
.insn b8:d877 b8:d886
d86e  m0  lda $04e2              ; player_pad_pressed
d871  m0  and #imm
d874  m0  bne $d877
d876  m0  rts
d877  m0  jsr $c73a              ; player_classify_level_zone
d87a  m0  cmp #imm
d87d  m0  bcc $d8af
d87f  m0  lda #imm               ; sound
d882  m0  jsl $b28012            ; snd_queue_effect
d886  m0  ldy #imm               ; replaced on every path
d889  m0  lda $04e0              ; player_pad_held
d88c  m0  and #imm
d88f  m0  beq $d8a0
d891  m0  and #imm
d894  m0  bne $d89b
d896  m0  ldy #imm               ; first
d899  m0  bra $d8a3
d89b  m0  ldy #imm               ; second
d89e  m0  bra $d8a3
d8a0  m0  ldy #imm               ; third
d8a3  m0  ldx $70
d8a5  m0  lda [$6a],y            ; parameter word
d8a7  m0  sta $2e,x              ; vel_y
d8a9  m0  lda #imm
d8ac  m0  sta $44,x              ; script_rate
d8ae  m0  rts
d8af  m0  ldx $70
d8b1  m0  lda #imm               ; state
d8b4  m0  sta $38,x
d8b6  m0  lda #imm
d8b9  m0  jsl $b9a009
d8bd  m0  jsr $9071              ; player_load_launch_vel_y
d8c0  m0  lda $2e,x
d8c2  m0  clc
d8c3  m0  adc #imm
d8c6  m0  sta $2e,x
d8c8  m0  jsl $b8e198
d8cc  m0  jsl $b8e15a
d8d0  m0  lda #imm
d8d3  m0  tsb $05b1
d8d6  m0  rts

.routine player_act_count_presses b8:d8d7 b8:d90f 26 m0=26
d8d7  m0  ldx $70
d8d9  m0  lda $04e2
d8dc  m0  and #imm
d8df  m0  beq $d8ea
d8e1  m0  ldy $72                ; choice: each path loads Y itself (only that fills $D8D7-$D90F with the count)
d8e3  m0  lda $00                ; frame_tick
d8e5  m0  sta $0022,y            ; tap_tick
d8e8  m0  bra $d8f7
d8ea  m0  ldy $72
d8ec  m0  lda $00
d8ee  m0  sec
d8ef  m0  sbc $0022,y
d8f2  m0  cmp #imm               ; choice: the window is taken off by a compare, whose sign is that of the difference
d8f5  m0  bpl $d90f
d8f7  m0  lda $5c,x              ; motion_anchor_x
d8f9  m0  cmp #imm
d8fc  m0  bcs $d90f
d8fe  m0  lda $2e,x              ; vel_y
d900  m0  bmi $d90f
d902  m0  lda $050f              ; area_level_y
d905  m0  sec
d906  m0  sbc #imm
d909  m0  cmp $16,x              ; pos_y
d90b  m0  bcs $d90f
d90d  m0  inc $5c,x
d90f  m0  rts

.routine player_act_level_launch b8:d910 b8:d959 30 m0=30
d910  m0  lda $04e2
d913  m0  and #imm
d916  m0  bne $d919
d918  m0  rts
d919  m0  ldx $70
d91b  m0  lda $4a,x              ; script_flags
d91d  m0  and #imm
d920  m0  bne $d918
d922  m0  lda $62,x              ; motion_speed_x
d924  m0  beq $d918
d926  m0  lda $050f
d929  m0  clc
d92a  m0  adc #imm
d92d  m0  cmp $16,x
d92f  m0  bcc $d918
d931  m0  lda $3a,x              ; class
d933  m0  ora #imm
d936  m0  sta $3a,x
d938  m0  lda #imm               ; state
d93b  m0  sta $38,x
d93d  m0  lda #imm
d940  m0  jsl $b9a015            ; script_start_player_mount
d944  m0  ldy #imm
d947  m0  lda [$6a],y
d949  m0  sta $2e,x              ; vel_y
d94b  m0  jsl $b8e198
d94f  m0  jsl $b8e15a
d953  m0  lda #imm
d956  m0  tsb $05b1
d959  m0  rts

.routine player_act_mount_button b8:d95a b8:d96b 7 m0=7
d95a  m0  lda $04e2
d95d  m0  and #imm
d960  m0  beq $d96b
d962  m0  eor $04e2
d965  m0  sta $04e2
d968  m0  jsr $adf5              ; player_start_mount_action
d96b  m0  rts

; player_act_hold_accel_y, with its second entry first.
.routine player_act_hold_accel_y_b b8:d96c b8:d970 2 m0=2
.routine player_act_hold_accel_y b8:d971 b8:d97b 4 m0=4
.insn b8:d96c b8:d977 b8:d979
d96c  m0  jsl $b8e179            ; player_load_accel_y_b
d970  m0  rts
d971  m0  lda $04d6              ; active_pad_held
d974  m0  and #imm
d977  m0  beq $d96c
d979  m0  jmp $d3af              ; player_action_load_accel_y

.routine player_act_by_mount_kind b8:d97c b8:d986 6 m0=6
.insn b8:d984
d97c  m0  lda $7e                ; player_mount_kind
d97e  m0  sec
d97f  m0  sbc #imm
d982  m0  lsr a
d983  m0  tax
d984  m0  jmp ($d987,x)          ; player_mount_act_table

.routine player_act_take_or_target b8:d98f b8:d99f 7 m0=7
.insn b8:d992 b8:d997 b8:d99c
d98f  m0  jsr $da4f              ; player_update_hold_bits
d992  m0  jsr $da83              ; player_try_take_b
d995  m0  bcs $d99f
d997  m0  jsr $db56              ; player_find_facing_target
d99a  m0  bcc $d99f
d99c  m0  jsr $dbbc              ; player_act_on_facing_target
d99f  m0  rts

.routine player_act_take_or_timed b8:d9a0 b8:d9e8 31 m0=31
.insn b8:d9a3
d9a0  m0  jsr $da4f
d9a3  m0  jsr $da6d              ; player_try_take_a
d9a6  m0  bcs $d9e8
d9a8  m0  ldx $70
d9aa  m0  lda $4a,x
d9ac  m0  and #imm
d9af  m0  bne $d9e8
d9b1  m0  lda $16,x              ; pos_y
d9b3  m0  sec
d9b4  m0  sbc $18,x              ; field_18
d9b6  m0  bmi $d9e8
d9b8  m0  lda $04e2
d9bb  m0  and #imm
d9be  m0  bne $d9ce
d9c0  m0  ldy $72
d9c2  m0  lda $00
d9c4  m0  sec
d9c5  m0  sbc $001a,y            ; on_change_tick
d9c8  m0  sec
d9c9  m0  sbc #imm
d9cc  m0  bpl $d9e8
d9ce  m0  jsl $b8e271            ; player_pick_state_by_hold_time
d9d2  m0  ldy $72                ; choice: the copy goes through Y = the block (only that fills $D9CE-$D9E8 with the count)
d9d4  m0  lda $001a,y
d9d7  m0  sta $0010,y            ; timed_tick
d9da  m0  ldx $70
d9dc  m0  lda #imm
d9df  m0  sta $2e,x              ; vel_y
d9e1  m0  lda #imm
d9e4  m0  jsl $b9a009
d9e8  m0  rts

.routine player_act_fall_params b8:d9e9 b8:da32 33 m0=33
d9e9  m0  jsr $da4f
d9ec  m0  lda $72                ; companion_block_ptr
d9ee  m0  cmp #imm
d9f1  m0  bne $da32
d9f3  m0  ldx $70
d9f5  m0  lda $38,x              ; state
d9f7  m0  cmp #imm
d9fa  m0  bne $da32
d9fc  m0  lda $2e,x
d9fe  m0  bmi $da32
da00  m0  lda $18,x
da02  m0  sec
da03  m0  sbc $16,x
da05  m0  bmi $da0c
da07  m0  cmp #imm
da0a  m0  bcc $da32
da0c  m0  lda $00
da0e  m0  sec
da0f  m0  sbc $001a,y
da12  m0  cmp #imm
da15  m0  bcs $da32
da17  m0  lda #imm               ; script
da1a  m0  cmp $40,x
da1c  m0  beq $da32
da1e  m0  jsl $b9a000            ; script_start
da22  m0  ldy #imm
da25  m0  lda [$6a],y
da27  m0  sta $2e,x
da29  m0  ldy #imm
da2c  m0  lda [$6a],y
da2e  m0  ldx $72
da30  m0  sta $0a,x              ; vel_y_cap
da32  m0  rts

.routine player_act_hold_bits b8:da33 b8:da36 2 m0=2
da33  m0  jsr $da4f
da36  m0  rts

.routine player_act_press_state b8:da37 b8:da4e 10 m0=10
da37  m0  lda $04e2
da3a  m0  and #imm
da3d  m0  bne $da40
da3f  m0  rts
da40  m0  ldx $70
da42  m0  lda #imm
da45  m0  sta $38,x
da47  m0  lda #imm
da4a  m0  jsl $b9a009
da4e  m0  rts

.routine player_update_hold_bits b8:da4f b8:da6c 12 m0=12
da4f  m0  ldy $72
da51  m0  lda $0004,y            ; pad_held
da54  m0  and #imm
da57  m0  beq $da63
da59  m0  lda $0006,y            ; flags
da5c  m0  ora #imm
da5f  m0  sta $0006,y
da62  m0  rts
da63  m0  lda $0006,y
da66  m0  and #imm
da69  m0  sta $0006,y
da6c  m0  rts

.routine player_try_take_a b8:da6d b8:da82 9 m0=9
.insn b8:da70
da6d  m0  ldy #imm               ; fixed box
da70  m0  jsr $da99              ; player_find_takeable
da73  m0  bcc $da82
da75  m0  lda #imm
da78  m0  sta $38,x
da7a  m0  lda #imm
da7d  m0  jsl $b9a009
da81  m0  sec
da82  m0  rts

.routine player_try_take_b b8:da83 b8:da98 9 m0=9
.insn b8:da86
da83  m0  ldy #imm
da86  m0  jsr $da99
da89  m0  bcc $da98
da8b  m0  lda #imm
da8e  m0  sta $38,x
da90  m0  lda #imm
da93  m0  jsl $b9a015
da97  m0  sec
da98  m0  rts

.routine player_find_takeable b8:da99 b8:dabe 16 m0=16
.insn b8:dab6
da99  m0  ldx $70
da9b  m0  lda $28,x              ; contact
da9d  m0  lsr a
da9e  m0  bcc $dabe
daa0  m0  tya
daa1  m0  jsl $bce43c            ; obj_box_build_fixed
daa5  m0  lda #imm               ; class mask
daa8  m0  jsl $bce75e            ; obj_find_box_overlap_first
daac  m0  bcc $dabe
daae  m0  ldy $78                ; other_object_ptr
dab0  m0  lda $0028,y
dab3  m0  and #imm
dab6  m0  bne $dabf
dab8  m0  jsl $bce779            ; obj_find_box_overlap_next
dabc  m0  bcs $daae
dabe  m0  rts

.routine player_take_object b8:dabf b8:db0e 32 m0=32
dabf  m0  sty $186b              ; player_carried_ptr
dac2  m0  stz $1877              ; player_carry_state
dac5  m0  ldx $70
dac7  m0  lda #imm
daca  m0  sta $003c,y            ; hit_flags
dacd  m0  stx $3e,y              ; hit_source
dacf  m0  lda $003a,y            ; class
dad2  m0  sta $1875              ; player_carried_class
dad5  m0  and #imm
dad8  m0  ora #imm
dadb  m0  sta $003a,y
dade  m0  lda $000e,y            ; draw_order
dae1  m0  sta $1873              ; player_carried_draw_order
dae4  m0  lda $0012,y
dae7  m0  sec
dae8  m0  sbc $12,x
daea  m0  bit $1e,x
daec  m0  bvc $daf2
daee  m0  eor #imm
daf1  m0  inc a
daf2  m0  sta $186d              ; player_carry_offset_x
daf5  m0  lda $0016,y
daf8  m0  sec
daf9  m0  sbc $16,x
dafb  m0  sta $186f              ; player_carry_offset_y
dafe  m0  lda #imm
db01  m0  sta $1871              ; player_carry_draw_offset
db04  m0  lda $04e0
db07  m0  and #imm
db0a  m0  sta $04e0
db0d  m0  sec
db0e  m0  rts

.routine player_try_take_low b8:db0f b8:db55 28 m0=28
.insn b8:db3a
db0f  m0  lda #imm               ; fixed box
db12  m0  jsl $bce43c
db16  m0  lda #imm
db19  m0  jsl $bce75e
db1d  m0  bcc $db39
db1f  m0  ldy $78
db21  m0  lda $0028,y
db24  m0  and #imm
db27  m0  beq $db33
db29  m0  lda $d6
db2b  m0  sec
db2c  m0  sbc $da
db2e  m0  cmp #imm
db31  m0  bcc $db3a
db33  m0  jsl $bce779
db37  m0  bcs $db1f
db39  m0  rts
db3a  m0  jsr $dabf              ; player_take_object
db3d  m0  lda #imm
db40  m0  sta $38,x
db42  m0  stz $5a,x              ; motion_type, motion_phase
db44  m0  lda #imm
db47  m0  jsl $b9a015
db4b  m0  stz $1929              ; player_glide_step
db4e  m0  lda #imm
db51  m0  sta $192b              ; player_glide_steps
db54  m0  sec
db55  m0  rts

; player_find_facing_target: after enough still searches, the nearest object
; in the facing box (first found of equal ones when facing right, last when
; facing left).
.routine player_find_facing_target b8:db56 b8:dbbb 45 m0=45
.insn b8:db82 jsl b8:dba5 jsl   ; the box search's first and next calls
db56  m0  ldx $70
db58  m0  lda $30,x              ; target_vel_x
db5a  m0  bne $db69
db5c  m0  lda $187b              ; player_still_count
db5f  m0  cmp #imm
db62  m0  bcc $db6c
db64  m0  lda $28,x
db66  m0  lsr a
db67  m0  bcs $db76
db69  m0  stz $187b
db6c  m0  inc $187b
db6f  m0  stz $1879              ; no target: the return stands before the search, so that the calls fall at $DB82 and $DBA5
db72  m0  ldx $70
db74  m0  clc
db75  m0  rts
db76  m0  stz $1a
db78  m0  lda #imm
db7b  m0  jsl $bce43c
db7f  m0  lda #imm
db82  m0  jsl $bce75e
db86  m0  bcc $db6f
db88  m0  ldy $78
db8a  m0  lda $0012,y            ; candidate pos_x
db8d  m0  ldx $1a                ; choice: the empty-best test loads DP $1A into X, which the loop then reloads (the byte count leaves no room for a second load of pos_x)
db8f  m0  beq $dba1
db91  m0  ldx $70
db93  m0  cmp $1c
db95  m0  bit $1e,x              ; attr bit 14
db97  m0  bvs $db9d
db99  m0  bcc $dba1
db9b  m0  bra $dba5
db9d  m0  bcs $dba1              ; choice: each attr case ends with its own branch on to the next search
db9f  m0  bra $dba5
dba1  m0  sty $1a
dba3  m0  sta $1c
dba5  m0  jsl $bce779
dba9  m0  bcs $db88
dbab  m0  ldy $1a
dbad  m0  lda $003a,y            ; class
dbb0  m0  and #imm
dbb3  m0  beq $db6f
dbb5  m0  ldx $70
dbb7  m0  sty $1879              ; player_target_object
dbba  m0  sec
dbbb  m0  rts

; player_act_on_facing_target: X = the current object.
.routine player_act_on_facing_target b8:dbbc b8:dbff 32 m0=32
.insn b8:dbcb b8:dbfd
dbbc  m0  lda $4a,x
dbbe  m0  and #imm
dbc1  m0  bne $dbd7
dbc3  m0  lda $0775
dbc6  m0  and #imm
dbc9  m0  bne $dbd8
dbcb  m0  lda #imm               ; player_target_action_start: state
dbce  m0  sta $38,x
dbd0  m0  lda #imm
dbd3  m0  jsl $b9a015
dbd7  m0  rts
dbd8  m0  ldy $1879              ; player_target_object
dbdb  m0  lda $0012,y
dbde  m0  sec
dbdf  m0  sbc $12,x
dbe1  m0  ldy #imm               ; step
dbe4  m0  bcs $dbed
dbe6  m0  ldy #imm
dbe9  m0  eor #imm
dbec  m0  inc a
dbed  m0  clc
dbee  m0  adc #imm
dbf1  m0  lsr a
dbf2  m0  lsr a
dbf3  m0  lsr a
dbf4  m0  lsr a
dbf5  m0  lsr a
dbf6  m0  sta $3e                ; steps
dbf8  m0  sty $40                ; step
dbfa  m0  lda $12,x
dbfc  m0  sec
dbfd  m0  sbc #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:d968 jsr b8:d9ce jsl b8:daa8 jsl b8:dab8 jsl b8:db19 jsl b8:db33 jsl
