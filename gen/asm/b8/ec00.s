; Bank $B8, page $EC00: the pair helpers of the player code (attribute copy,
; the screen object of the mount kind, the spawn by mount kind, the partner
; join and the carry update) and the handlers of two kinds of ordinary objects
; (the kind trigger and the release on hit).
.page b8:ec00
.total 287
.modes m0=287
.inmode m0 b8:ec88 b8:eca4
.inmode m0 b8:ed11 b8:ee57
.inmode m0 b8:ee88 b8:ee88
.inmode m0 b8:ee91 b8:effe

; obj_copy_attr_order_bits: X = source, Y = destination.
.routine obj_copy_attr_order_bits b8:ec88 b8:eca4 11 m0=11
ec88  m0  lda $1e,x              ; attr
ec8a  m0  eor $001e,y
ec8d  m0  and #imm
ec90  m0  eor $001e,y
ec93  m0  sta $001e,y
ec96  m0  lda $0e,x              ; draw_order
ec98  m0  eor $000e,y
ec9b  m0  and #imm
ec9e  m0  eor $000e,y
eca1  m0  sta $000e,y
eca4  m0  rts

; player_spawn_mount_screen_object
.routine player_spawn_mount_screen_object b8:ed11 b8:ed4a 24 m0=24
ed11  m0  lda $05af              ; state_flags
ed14  m0  and #imm
ed17  m0  beq $ed4a
ed19  m0  lda $7e                ; player_mount_kind
ed1b  m0  beq $ed4a
ed1d  m0  ldx $189b              ; player_mount_screen_ptr
ed20  m0  beq $ed26
ed22  m0  jsl $bb85e8            ; obj_delete_x
ed26  m0  lda $7e
ed28  m0  sec
ed29  m0  sbc #imm               ; kind base
ed2c  m0  lsr a
ed2d  m0  adc #imm               ; template base, plus the bit shifted out
ed30  m0  tay
ed31  m0  jsl $bb8585            ; obj_spawn (its carry is not tested)
ed35  m0  ldy $76                ; slot_ptr
ed37  m0  sty $189b
ed3a  m0  ldx $0024,y            ; frame
ed3d  m0  lda $b9b658,x          ; frame_translate_table
ed41  m0  tyx                    ; choice: X takes the record before the frame store, which goes through X
ed42  m0  sta $24,x
ed44  m0  lda $5c,x              ; packed velocity from the template
ed46  m0  jsl $bbc806            ; obj_make_screen_relative
ed4a  m0  rtl

; obj_kind_trigger_handler: Y = its record.
.routine obj_kind_trigger_handler b8:ed4b b8:edc7 53 m0=53
.insn b8:ed5c b8:ed6a b8:ed8c b8:edb6 b8:edb9 b8:edbf b8:edc1 b8:edc8 b8:edeb b8:edee
ed4b  m0  lda $0006,y            ; one-shot word
ed4e  m0  beq $ed5f
ed50  m0  tyx
ed51  m0  stz $06,x
ed53  m0  cmp $05b7
ed56  m0  bne $ed5f
ed58  m0  jsl $bb8591            ; obj_delete
ed5c  m0  jml [$04f5]
ed5f  m0  lda $005c,y            ; awaited kind
ed62  m0  ldx $7a                ; player_linked_object_ptr
ed64  m0  beq $ed6d
ed66  m0  cmp $00,x              ; behaviour
ed68  m0  bne $ed6d
ed6a  m0  jmp $edc8
ed6d  m0  sta $1a
ed6f  m0  ldx $04f9              ; player_lead_ptr
ed72  m0  lda $7e
ed74  m0  cmp $1a
ed76  m0  beq $ed8f
ed78  m0  ldx #imm               ; first record
ed7b  m0  lda $00,x
ed7d  m0  cmp $1a
ed7f  m0  beq $ed8f
ed81  m0  txa
ed82  m0  clc
ed83  m0  adc #imm               ; record stride
ed86  m0  tax
ed87  m0  cpx #imm               ; end of the table
ed8a  m0  bne $ed7b
ed8c  m0  jmp $edc1
ed8f  m0  lda $0016,y            ; window around the handler
ed92  m0  clc
ed93  m0  adc #imm
ed96  m0  cmp $16,x
ed98  m0  bmi $edc1
ed9a  m0  lda $0012,y
ed9d  m0  sec
ed9e  m0  sbc $12,x
eda0  m0  clc
eda1  m0  adc #imm
eda4  m0  cmp #imm               ; window width
eda7  m0  bcs $edc1
eda9  m0  lda $7e
edab  m0  beq $edbc
edad  m0  lda #imm               ; request number
edb0  m0  jsl $b882b6            ; player_post_request
edb4  m0  bcs $edc1
edb6  m0  jsr $edf1              ; obj_fill_request_params
edb9  m0  jmp $edc1
edbc  m0  lda #imm
edbf  m0  sta $3c,x              ; hit_flags of the found object
edc1  m0  jsl $bbab52            ; obj_exit_despawn_check: obj_despawn_check
edc5  m0  jml [$04f5]
; The linked object's path: X = that object, Y = the handler.
.routine obj_kind_trigger_linked b8:edc8 b8:edf0 17 m0=17
edc8  m0  lda $0016,y
edcb  m0  clc
edcc  m0  adc #imm
edcf  m0  cmp $16,x
edd1  m0  bmi $edc1
edd3  m0  lda $0012,y
edd6  m0  sec
edd7  m0  sbc $12,x
edd9  m0  clc
edda  m0  adc #imm
eddd  m0  cmp #imm
ede0  m0  bcs $edc1
ede2  m0  lda #imm               ; request number
ede5  m0  jsl $b882b6            ; player_post_request
ede9  m0  bcs $edc1
edeb  m0  jsr $edf1
edee  m0  jmp $edc1

; obj_fill_request_params: the poster is current_object_ptr.
.routine obj_fill_request_params b8:edf1 b8:ee57 38 m0=38
edf1  m0  lda #imm               ; effect word 1
edf4  m0  jsl $b28018            ; snd_send_effect
edf8  m0  lda #imm
edfb  m0  jsl $b28018
edff  m0  lda #imm
ee02  m0  jsl $b28018
ee06  m0  lda #imm
ee09  m0  jsl $b28018
ee0d  m0  ldx $04f9              ; player_lead_ptr
ee10  m0  ldy $70                ; the poster
ee12  m0  lda $005e,y            ; motion_anchor_y
ee15  m0  sta $17ca
ee18  m0  lda $0064,y            ; X offset field of motion_range_y
ee1b  m0  and #imm
ee1e  m0  cmp #imm
ee21  m0  bcc $ee26
ee23  m0  ora #imm               ; sign extension
ee26  m0  bit $1e,x              ; the lead's facing into V
ee28  m0  bvc $ee2e
ee2a  m0  eor #imm
ee2d  m0  inc a
ee2e  m0  clc
ee2f  m0  adc $0012,y
ee32  m0  sta $17cc
ee35  m0  lda $0064,y            ; Y offset field
ee38  m0  xba
ee39  m0  and #imm
ee3c  m0  cmp #imm
ee3f  m0  bcc $ee44
ee41  m0  ora #imm
ee44  m0  clc
ee45  m0  adc $0016,y
ee48  m0  sta $17ce
ee4b  m0  lda $0060,y            ; motion_range_x
ee4e  m0  sta $17d0
ee51  m0  lda $0062,y            ; motion_speed_x
ee54  m0  sta $17d2
ee57  m0  rts

; obj_release_on_hit_handler: X = 2 x state.
.routine obj_release_on_hit_handler b8:ee88 b8:ee8a 1 m0=1
.insn b8:ee88
ee88  m0  jmp ($ee8b,x)          ; obj_release_state_table
.data b8:ee8b b8:ee90 obj_release_state_table

; Look-up state.
.routine obj_release_lookup b8:ee91 b8:eec0 21 m0=21
.insn b8:eeab
ee91  m0  tyx
ee92  m0  inc $38,x              ; state
ee94  m0  ldy #imm               ; table start
ee97  m0  lda $0000,y
ee9a  m0  cmp $5c,x              ; the kind it releases
ee9c  m0  beq $eead
ee9e  m0  tya
ee9f  m0  clc
eea0  m0  adc #imm               ; stride
eea3  m0  cmp #imm               ; limit
eea6  m0  tay                    ; conflict: Y := A only while below the limit, but the branch-always at $EEAB (the not-found exit) and the found path after it leave three bytes for the test, so the TAY comes before the branch (Y is not used after the loop)
eea7  m0  bcc $ee97
eea9  m0  stz $60,x              ; not found
eeab  m0  bra $eec1
eead  m0  lda #imm               ; found
eeb0  m0  sta $60,x
eeb2  m0  lda $0777
eeb5  m0  and #imm
eeb8  m0  beq $eec1
eeba  m0  jsl $bb8597            ; obj_delete_with_block
eebe  m0  jml [$04f5]

; Wait state.
.routine obj_release_wait b8:eec1 b8:ef1d 31 m0=31
.insn b8:eed8 b8:eee3 b8:eee6
eec1  m0  lda #imm               ; bits of interest
eec4  m0  jsl $bec006            ; obj_hit_take
eec8  m0  bcs $eee6
eeca  m0  jsl $bce425            ; obj_box_build
eece  m0  ldx $70                ; choice: the record is reloaded into X after the box build
eed0  m0  lda $5e,x              ; contact mask
eed2  m0  beq $eeda
eed4  m0  jsl $bec012            ; obj_contact_check
eed8  m0  bra $eee1
eeda  m0  lda #imm               ; attack parameter
eedd  m0  jsl $bec009            ; obj_attack
eee1  m0  bcs $eee6
eee3  m0  jmp $edc1
eee6  m0  ldx #imm
eee9  m0  lda $b9b6e7,x          ; frame_base_table
eeed  m0  ldx $70
eeef  m0  sta $24,x              ; frame
eef1  m0  inc $38,x              ; state
eef3  m0  lda #imm               ; countdown
eef6  m0  sta $5e,x
eef8  m0  ldy #imm               ; kind spawned at the hit
eefb  m0  jsl $bb8585            ; obj_spawn
eeff  m0  lda #imm
ef02  m0  jsl $b28018            ; snd_send_effect
ef06  m0  lda #imm
ef09  m0  jsl $b28018
ef0d  m0  lda #imm
ef10  m0  jsl $b28018
ef14  m0  lda #imm
ef17  m0  jsl $b28018
ef1b  m0  jml [$04f5]

; Countdown state.
.routine obj_release_countdown b8:ef1e b8:ef44 17 m0=17
.insn b8:ef2f b8:ef42
ef1e  m0  tyx
ef1f  m0  dec $5e,x
ef21  m0  bpl $ef42
ef23  m0  jsl $bb8597            ; obj_delete_with_block (X = current_object_ptr after)
ef27  m0  lda $60,x
ef29  m0  bne $ef42
ef2b  m0  inc $00,x              ; behaviour 0 -> 1 holds the slot
ef2d  m0  lda $5c,x
ef2f  m0  jsr $ef45              ; player_spawn_by_mount_kind
ef32  m0  ldx $70
ef34  m0  stz $00,x              ; the slot is free again
ef36  m0  ldy $76                ; slot_ptr
ef38  m0  lda $12,x
ef3a  m0  sta $0012,y
ef3d  m0  lda $16,x
ef3f  m0  sta $0016,y
ef42  m0  jml [$04f5]

; player_spawn_by_mount_kind: A = a behaviour value.
.routine player_spawn_by_mount_kind b8:ef45 b8:ef53 8 m0=8
ef45  m0  sec
ef46  m0  sbc #imm               ; kind base
ef49  m0  lsr a
ef4a  m0  clc
ef4b  m0  adc #imm               ; template base
ef4e  m0  tay
ef4f  m0  jsl $bb8585            ; obj_spawn
ef53  m0  rts

; player_partner_join: the calling object is current_object_ptr.
.routine player_partner_join b8:ef54 b8:efe6 55 m0=55
.insn b8:ef73
ef54  m0  lda #imm
ef57  m0  bit $05af              ; state_flags
ef5a  m0  bne $ef64
ef5c  m0  jsr $a371              ; player_get_lead_state_attr
ef5f  m0  and #imm
ef62  m0  beq $ef65
ef64  m0  rtl
ef65  m0  lda #imm
ef68  m0  tsb $05af
ef6b  m0  lda $7e                ; player_mount_kind
ef6d  m0  beq $ef76
ef6f  m0  lda $7c                ; player_mount_ptr
ef71  m0  bne $ef76
ef73  m0  jmp $ed11              ; player_spawn_mount_screen_object
ef76  m0  ldx $70
ef78  m0  ldy $04fd              ; player_partner_ptr
ef7b  m0  lda $12,x
ef7d  m0  sta $0012,y
ef80  m0  lda $16,x
ef82  m0  sta $0016,y
ef85  m0  lda $0e,x              ; draw_order
ef87  m0  and #imm
ef8a  m0  ora #imm
ef8d  m0  sta $000e,y
ef90  m0  lda $1e,x              ; attr
ef92  m0  eor $001e,y
ef95  m0  and #imm
ef98  m0  eor $001e,y
ef9b  m0  sta $001e,y
ef9e  m0  phx
ef9f  m0  jsl $b89c3c            ; player_select_partner
efa3  m0  lda #imm               ; partner state
efa6  m0  sta $38,x
efa8  m0  lda #imm               ; step count
efab  m0  ldx #imm               ; trail script word
efae  m0  ldy #imm               ; trail attribute word
efb1  m0  jsl $b8f028            ; player_trail_reset
efb5  m0  ldx $70
efb7  m0  lda #imm               ; script number
efba  m0  jsl $b9a009            ; script_start_player
efbe  m0  plx
efbf  m0  stx $70                ; the caller again
efc1  m0  ldy $04fd
efc4  m0  lda #imm
efc7  m0  sta $005c,y            ; motion_anchor_x
efca  m0  lda #imm
efcd  m0  sta $005e,y            ; motion_anchor_y
efd0  m0  lda #imm
efd3  m0  sta $0060,y            ; motion_range_x
efd6  m0  lda #imm
efd9  m0  sta $0062,y            ; motion_speed_x
efdc  m0  lda #imm               ; freeze mask
efdf  m0  ldy #imm               ; freeze time
efe2  m0  jsl $bb85d0            ; obj_freeze_set
efe6  m0  rtl

; player_partner_carry_update, up to the addition whose store opens the next page.
.insn b8:efe7 b8:efed b8:effe
efe7  m0  ldy $04fd              ; player_partner_ptr
efea  m0  cpy $186b              ; player_carried_ptr
efed  m0  bne $f01f
efef  m0  ldx $04f9              ; player_lead_ptr
eff2  m0  lda $0e,x
eff4  m0  clc
eff5  m0  adc $1871              ; player_carry_draw_offset
eff8  m0  sta $000e,y
effb  m0  lda $16,x
effd  m0  clc
effe  m0  adc $186f              ; player_carry_offset_y

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:ef5c jsr

; The transfers the page function's description names by kind: the jumps,
; the indirect jump of the state table and the two branch-always
; instructions that continue inside the page.
.insn b8:ed6a jmp b8:ed8c jmp b8:edb9 jmp b8:edee jmp b8:ee88 jmp
.insn b8:eeab bra b8:eed8 bra b8:eee3 jmp b8:ef73 jmp
