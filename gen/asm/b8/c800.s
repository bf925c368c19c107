; Bank $B8, page $C800: the closing paths of the touch test, the map-cell
; requests, the ground probes and cell spans, the probe ahead and the start
; of a fall.
.page b8:c800
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 391
.modes m0=391
.inmode m0 b8:c800 b8:cbff
.routine run_c800 b8:c800 b8:c91d 141 m0=141
.routine run_c926 b8:c926 b8:ca0c 111 m0=111
.routine run_ca3c b8:ca3c b8:cb18 105 m0=105
.routine run_cbb2 b8:cbb2 b8:cc01 34 m0=34
; pinned immediates, call sites and entries
.insn b8:c800 b8:c815 b8:c817 b8:c81c b8:c823 b8:c835 b8:c84b b8:c858 b8:c85b b8:c872
.insn b8:c874 b8:c877 b8:c87c b8:c88c b8:c8a2 b8:c8af b8:c8b2 b8:c8ca b8:c8cd b8:c8d8 b8:c8e3 b8:c8ea b8:c8f6 b8:c8fa b8:c8fd
.insn b8:c911 b8:c926 b8:c92c b8:c932 b8:c936 b8:c93b b8:c93f b8:c944 b8:c949 b8:c94b b8:c94f b8:c950 b8:c955
.insn b8:c959 b8:c95e b8:c963 b8:c96a b8:c975 b8:c97f b8:c990 b8:c995 b8:c99a b8:c99f b8:c9ac b8:c9b5
.insn b8:c9c7 b8:c9c9 b8:c9db b8:c9de b8:c9e6 b8:c9ee b8:c9f1 b8:c9f9 b8:ca00 b8:ca04 b8:ca09
.insn b8:ca3c b8:ca3f b8:ca46 b8:ca4d b8:ca55 b8:ca5a b8:ca5f b8:ca6b b8:ca6e b8:ca73 b8:ca7c b8:ca92 b8:ca9b b8:ca9f b8:caa2 b8:caaa
.insn b8:caba b8:cabd b8:cac2 b8:caca b8:cacd b8:cad7 b8:cae0 b8:cae7 b8:caec b8:caf1 b8:caf9 b8:cb00 b8:cb0a b8:cb15
.insn b8:cbb2 b8:cbb6 b8:cbc5 b8:cbcb b8:cbcf b8:cbdd b8:cbe1 b8:cbe6 b8:cbed b8:cbf0 b8:cbf7 b8:cbfa b8:cbfd b8:cbff
.insn b8:c8f8 b8:c91d b8:ca0c b8:cb18

; The short rectangle of the touch test, its request accepted.
.routine player_touch_close_short b8:c800 b8:c816 13 m0=13
c800  m0  lda $d8                ; left
c802  m0  clc
c803  m0  adc $dc                ; right
c805  m0  lsr a
c806  m0  sta $17ca
c809  m0  lda $da                ; top
c80b  m0  sta $17cc
c80e  m0  lda $78                ; other_object_ptr
c810  m0  sta $17ce
c813  m0  sec
c814  m0  rts
c815  m0  clc                    ; no contact
c816  m0  rts

; The tall rectangle of the touch test.
.routine player_touch_tall b8:c817 b8:c873 45 m0=45
c817  m0  ldx $70
c819  m0  lda $16,x              ; pos_y
c81b  m0  sec
c81c  m0  sbc #imm
c81f  m0  cmp $da                ; top
c821  m0  bcc $c872
c823  m0  sbc #imm               ; the carry is set here
c826  m0  cmp $de                ; bottom
c828  m0  bcs $c872
c82a  m0  lda $12,x              ; pos_x
c82c  m0  sta $3e
c82e  m0  lda $d8                ; left
c830  m0  sec
c831  m0  sbc $12,x
c833  m0  bcc $c844
c835  m0  cmp #imm
c838  m0  bcc $c83e
c83a  m0  bit $1e,x              ; flip into V
c83c  m0  bvs $c872
c83e  m0  lda $d8
c840  m0  sta $3e
c842  m0  bra $c858
c844  m0  lda $dc                ; right
c846  m0  sec
c847  m0  sbc $12,x
c849  m0  bcs $c858
c84b  m0  cmp #imm
c84e  m0  bcs $c854
c850  m0  bit $1e,x
c852  m0  bvc $c872
c854  m0  lda $dc
c856  m0  sta $3e
c858  m0  lda #imm               ; request
c85b  m0  jsl $b882b6            ; player_post_request
c85f  m0  bcs $c872
c861  m0  lda $42
c863  m0  sta $17ca
c866  m0  lda $44
c868  m0  sta $17cc
c86b  m0  lda $78                ; other_object_ptr
c86d  m0  sta $17c8              ; player_request_object
c870  m0  sec
c871  m0  rts
c872  m0  clc
c873  m0  rts

; player_post_cell_request, then player_post_ahead_cell_request.
.routine player_post_cell_request b8:c874 b8:c910 75 m0=75
c874  m0  lda $0777
c877  m0  and #imm
c87a  m0  beq $c8ca
c87c  m0  jsr $c990              ; player_probe_crossed_span
c87f  m0  bcs $c8ca
c881  m0  lda $12,x              ; pos_x
c883  m0  sta $3e
c885  m0  lda $3a                ; span left
c887  m0  sec
c888  m0  sbc $12,x
c88a  m0  bcc $c89b
c88c  m0  cmp #imm
c88f  m0  bcc $c895
c891  m0  bit $1e,x              ; flip into V
c893  m0  bvs $c8ca
c895  m0  lda $3a
c897  m0  sta $3e
c899  m0  bra $c8af
c89b  m0  lda $3c                ; span right
c89d  m0  sec
c89e  m0  sbc $12,x
c8a0  m0  bcs $c8af
c8a2  m0  cmp #imm
c8a5  m0  bcs $c8ab
c8a7  m0  bit $1e,x
c8a9  m0  bvc $c8ca
c8ab  m0  lda $3c
c8ad  m0  sta $3e
c8af  m0  lda #imm               ; request
c8b2  m0  jsl $b882b6            ; player_post_request
c8b6  m0  bcs $c8c8
c8b8  m0  lda $3e
c8ba  m0  sta $17ca
c8bd  m0  lda $40
c8bf  m0  sta $17cc
c8c2  m0  lda $a2
c8c4  m0  sta $1c,x              ; field_1c
c8c6  m0  sec
c8c7  m0  rts
c8c8  m0  clc
c8c9  m0  rts
c8ca  m0  jsr $ca3c              ; player_probe_ahead
c8cd  m0  bcs $c8fa
c8cf  m0  lda $3c
c8d1  m0  beq $c90f
c8d3  m0  lda $3a
c8d5  m0  beq $c8e3
c8d7  m0  sec
c8d8  m0  sbc #imm
c8db  m0  cmp $16,x              ; pos_y
c8dd  m0  bcs $c90f
c8df  m0  lda $3a
c8e1  m0  bra $c8f8              ; choice: BRA; a BCC or BNE would be taken here as well
c8e3  m0  lda #imm               ; vel_y not negative
c8e6  m0  bit $2e,x
c8e8  m0  bpl $c8ed
c8ea  m0  lda #imm
c8ed  m0  clc
c8ee  m0  adc $3c
c8f0  m0  cmp $16,x
c8f2  m0  bcc $c90f
c8f4  m0  lda $3c
c8f6  m0  bra $c8f8              ; choice: BRA with displacement 0; a BCS or BNE would be taken as well
c8f8  m0  sta $40
c8fa  m0  lda #imm               ; request
c8fd  m0  jsl $b882b6            ; player_post_request
c901  m0  bcs $c90f
c903  m0  lda $3e
c905  m0  sta $17ca
c908  m0  lda $40
c90a  m0  sta $17cc
c90d  m0  sec
c90e  m0  rts
c90f  m0  clc
c910  m0  rts

; player_has_mount_or_carry
.routine player_has_mount_or_carry b8:c911 b8:c91d 8 m0=8
c911  m0  lda $7e                ; player_mount_kind
c913  m0  bne $c91c
c915  m0  lda $186b              ; player_carried_ptr
c918  m0  bne $c91c
c91a  m0  clc
c91b  m0  rts
c91c  m0  sec
c91d  m0  rts

; The ground probes: player_ground_height_at, _at_y, player_ground_height,
; the height tail and player_probe_ground_at with its two entries.
.routine player_ground_probes b8:c926 b8:c958 22 m0=22
c926  m0  jsl $b8c94f            ; player_probe_ground_at
c92a  m0  bra $c936
c92c  m0  jsl $b8c94b
c930  m0  bra $c936
c932  m0  jsl $b8c949
c936  m0  cmp #imm
c939  m0  bmi $c944
c93b  m0  eor #imm
c93e  m0  sec
c93f  m0  adc #imm
c942  m0  clc
c943  m0  rts
c944  m0  lda #imm               ; no ground
c947  m0  sec
c948  m0  rts
c949  m0  lda $16,x              ; pos_y
c94b  m0  sta $1c
c94d  m0  lda $12,x              ; pos_x
c94f  m0  sec
c950  m0  sbc #imm
c953  m0  sta $1a
c955  m0  jml $b7c766            ; bg_probe_map

; player_probe_cell_span
.routine player_probe_cell_span b8:c959 b8:c98f 27 m0=27
c959  m0  ldx $70
c95b  m0  lda $16,x
c95d  m0  sec
c95e  m0  sbc #imm
c961  m0  sta $3e
c963  m0  jsr $c92c              ; player_ground_height_at_y
c966  m0  sta $40
c968  m0  lda $a2
c96a  m0  bit #$0800
c96d  m0  beq $c97d
c96f  m0  and $a0
c971  m0  bne $c9c7
c973  m0  lda $3e
c975  m0  and #imm
c978  m0  inc a
c979  m0  sta $40
c97b  m0  bra $c9c7
c97d  m0  lda $54,x              ; prev_x
c97f  m0  and #imm
c982  m0  clc
c983  m0  adc $0519              ; player_span_left_offset
c986  m0  sta $3a
c988  m0  clc
c989  m0  adc $051b              ; player_span_width
c98c  m0  sta $3c
c98e  m0  clc
c98f  m0  rts

; player_probe_crossed_span and the span tail
.routine player_probe_crossed_span b8:c990 b8:c9ff 56 m0=56
c990  m0  ldx $70
c992  m0  lda $16,x
c994  m0  sec
c995  m0  sbc #imm
c998  m0  sta $3e
c99a  m0  jsr $c92c              ; player_ground_height_at_y
c99d  m0  sta $40
c99f  m0  lda #imm
c9a2  m0  and $a2
c9a4  m0  beq $c9c5
c9a6  m0  and $a0
c9a8  m0  bne $c9b2
c9aa  m0  lda $3e
c9ac  m0  and #imm
c9af  m0  inc a
c9b0  m0  sta $40
c9b2  m0  lda $40
c9b4  m0  clc
c9b5  m0  adc #imm               ; the surface line
c9b8  m0  cmp $16,x              ; pos_y
c9ba  m0  beq $c9c7
c9bc  m0  ror $1a
c9be  m0  cmp $56,x              ; prev_y
c9c0  m0  ror a
c9c1  m0  eor $1a
c9c3  m0  bmi $c9c7
c9c5  m0  sec
c9c6  m0  rts
c9c7  m0  lda $12,x              ; the span tail
c9c9  m0  and #imm
c9cc  m0  clc
c9cd  m0  adc $0519
c9d0  m0  sta $3a
c9d2  m0  clc
c9d3  m0  adc $051b
c9d6  m0  sta $3c
c9d8  m0  lda $3a
c9da  m0  sec
c9db  m0  sbc #imm
c9de  m0  jsr $ca00              ; player_probe_flags_at_x
c9e1  m0  beq $c9eb
c9e3  m0  lda $3a
c9e5  m0  sec
c9e6  m0  sbc #imm
c9e9  m0  sta $3a
c9eb  m0  lda $3c
c9ed  m0  clc
c9ee  m0  adc #imm
c9f1  m0  jsr $ca00              ; player_probe_flags_at_x
c9f4  m0  beq $c9fe
c9f6  m0  lda $3c
c9f8  m0  clc
c9f9  m0  adc #imm
c9fc  m0  sta $3c
c9fe  m0  clc
c9ff  m0  rts

; player_probe_flags_at_x
.routine player_probe_flags_at_x b8:ca00 b8:ca0c 6 m0=6
ca00  m0  ldy $40
ca02  m0  sty $1c
ca04  m0  jsr $c926              ; player_ground_height_at
ca07  m0  lda $a2
ca09  m0  and #imm
ca0c  m0  rts

; player_probe_ahead
.routine player_probe_ahead b8:ca3c b8:caff 93 m0=93
ca3c  m0  lda $0777
ca3f  m0  and #imm
ca42  m0  beq $ca81
ca44  m0  ldx $70
ca46  m0  lda #imm               ; facing left
ca49  m0  bit $1e,x
ca4b  m0  bvs $ca50
ca4d  m0  lda #imm
ca50  m0  clc
ca51  m0  adc $12,x
ca53  m0  sta $3e
ca55  m0  lda #imm
ca58  m0  ldy $72                ; companion_block_ptr
ca5a  m0  cpy #imm
ca5d  m0  beq $ca62
ca5f  m0  lda #imm
ca62  m0  clc
ca63  m0  adc $16,x
ca65  m0  sta $1c                ; the probe Y first, then DP $40
ca67  m0  sta $40
ca69  m0  lda $3e
ca6b  m0  and #imm
ca6e  m0  ora #imm
ca71  m0  sta $3e
ca73  m0  jsr $c926              ; player_ground_height_at
ca76  m0  sta $3a
ca78  m0  lda $a0
ca7a  m0  ora $a2
ca7c  m0  and #imm
ca7f  m0  bne $ca87
ca81  m0  stz $3a
ca83  m0  stz $3c
ca85  m0  clc
ca86  m0  rts
ca87  m0  and $a0
ca89  m0  beq $ca99
ca8b  m0  lda $40
ca8d  m0  sec
ca8e  m0  sbc $3a
ca90  m0  bcc $cae7
ca92  m0  cmp #imm
ca95  m0  bcc $cae7
ca97  m0  bra $cab7              ; choice: an unconditional branch, the carry is set here as well
ca99  m0  lda $40
ca9b  m0  and #imm
ca9e  m0  sec
ca9f  m0  sbc #imm
caa2  m0  jsr $cb00              ; player_probe_flags_at_y
caa5  m0  bne $cab1
caa7  m0  lda $40
caa9  m0  clc
caaa  m0  adc #imm
caad  m0  sta $3a
caaf  m0  bra $cae7
cab1  m0  lda $40
cab3  m0  sta $3a
cab5  m0  bra $cae7
cab7  m0  lda $16,x              ; pos_y
cab9  m0  clc
caba  m0  adc #imm
cabd  m0  jsr $cb00              ; player_probe_flags_at_y
cac0  m0  bne $cade
cac2  m0  lda #imm
cac5  m0  tsb $40
cac7  m0  lda $40
cac9  m0  sec
caca  m0  sbc #imm
cacd  m0  jsr $cb00              ; player_probe_flags_at_y
cad0  m0  beq $cac7
cad2  m0  stz $3a
cad4  m0  lda $40
cad6  m0  sec
cad7  m0  sbc #imm
cada  m0  sta $3c
cadc  m0  clc
cadd  m0  rts
cade  m0  stz $3a
cae0  m0  lda #imm
cae3  m0  sta $3c
cae5  m0  sec
cae6  m0  rts
cae7  m0  lda #imm
caea  m0  ldy $72
caec  m0  cpy #imm
caef  m0  beq $caf4
caf1  m0  lda #imm
caf4  m0  clc
caf5  m0  adc $3a
caf7  m0  sta $3a
caf9  m0  lda #imm
cafc  m0  sta $3c
cafe  m0  clc
caff  m0  rts

; player_probe_flags_at_y: A = probe Y, DP $3E = probe X.
.routine player_probe_flags_at_y b8:cb00 b8:cb18 12 m0=12
cb00  m0  ldy $a2
cb02  m0  sty $a8
cb04  m0  sta $40
cb06  m0  sta $1c
cb08  m0  lda $3e
cb0a  m0  jsr $c926              ; player_ground_height_at
cb0d  m0  sta $3a
cb0f  m0  lda $a2
cb11  m0  ldy $a8
cb13  m0  sty $a2
cb15  m0  and #imm
cb18  m0  rts

; player_start_fall_if_no_ground and player_start_fall, which goes on into
; the next page.
.routine player_start_fall b8:cbb2 b8:cc01 34 m0=34
cbb2  m0  ldx $70
cbb4  m0  lda $4a,x              ; script_flags
cbb6  m0  and #imm
cbb9  m0  bne $cbca
cbbb  m0  lda $18,x              ; field_18, the ground found
cbbd  m0  bmi $cbcb
cbbf  m0  sec
cbc0  m0  sbc $16,x              ; pos_y
cbc2  m0  bcs $cbc5              ; choice: the below-pos_y test as a branch over a return
cbc4  m0  rts
cbc5  m0  cmp #imm
cbc8  m0  bcs $cbcb
cbca  m0  rts
cbcb  m0  jsl $b8e198            ; player_load_vel_y_cap
cbcf  m0  jsl $b8e15a            ; player_load_accel_y
cbd3  m0  lda $7e                ; player_mount_kind
cbd5  m0  bne $cbf5
cbd7  m0  lda $186b              ; player_carried_ptr
cbda  m0  cmp $04fd              ; player_partner_ptr
cbdd  m0  beq $cc13
cbdf  m0  ldx $70
cbe1  m0  lda #imm
cbe4  m0  sta $38,x              ; state
cbe6  m0  lda #imm
cbe9  m0  sta $2e,x              ; vel_y
cbeb  m0  stz $34,x              ; target_vel_y
cbed  m0  lda #imm               ; player action
cbf0  m0  jsl $b9a009            ; script_start_player
cbf4  m0  rts
cbf5  m0  ldx $70
cbf7  m0  ldy #imm
cbfa  m0  cmp #imm
cbfd  m0  beq $cc02
cbff  m0  ldy #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:c955 jml
