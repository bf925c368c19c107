; Bank $B8, page $8800: the end of a ride (the mount-form continuation, the
; lead's hop, the partner's return, the common finish), the request effect
; object, the seize requests with their continuation, the forced lead state
; and the launch requests up to the start of the launch finish.
.page b8:8800
.total 401
.modes m0=401
.inmode m0 b8:8800 b8:896f
.inmode m0 b8:8978 b8:8bff

; player_end_ride, mount-form path, after X := player_lead_ptr.
.routine player_end_ride_tail b8:8800 b8:885f 36 m0=36
.insn b8:8857 b8:885a b8:885d
8800  m0  lda #imm               ; palette id
8803  m0  jsl $bb85a0            ; obj_palette_change
8807  m0  lda $05b5              ; lead_index
880a  m0  bne $8823
880c  m0  ldy $04fd              ; player_partner_ptr
880f  m0  lda $1e,x              ; attr bits exchanged under the mask
8811  m0  eor $001e,y
8814  m0  and #imm
8817  m0  pha
8818  m0  eor $001e,y
881b  m0  sta $001e,y
881e  m0  pla
881f  m0  eor $1e,x
8821  m0  sta $1e,x
8823  m0  jsl $bb85fd            ; obj_palette_reload_players
8827  m0  ldx #imm               ; the work record
882a  m0  ldy $04f9
882d  m0  lda $0016,y
8830  m0  sec
8831  m0  sbc #imm
8834  m0  sta $16,x
8836  m0  lda $0012,y
8839  m0  sta $12,x
883b  m0  jsl $b9e021            ; motion_place_near_lead
883f  m0  ldy $04f9
8842  m0  lda $12,x
8844  m0  sta $0012,y
8847  m0  lda $16,x
8849  m0  sta $0016,y
884c  m0  ldy $04fd
884f  m0  sta $0016,y
8852  m0  lda $12,x
8854  m0  sta $0012,y
8857  m0  jsr $8860              ; player_ride_end_lead
885a  m0  jsr $8888              ; player_ride_end_partner
885d  m0  jmp $88b0              ; player_ride_end_finish

; player_ride_end_lead
.routine player_ride_end_lead b8:8860 b8:8887 14 m0=14
.insn b8:8864
8860  m0  jsl $b89c4c            ; player_select_lead
8864  m0  jsr $8643              ; obj_damp_velocity
8867  m0  lda #imm               ; hop speed
886a  m0  sta $2e,x
886c  m0  jsl $b8e15a            ; player_load_accel_y
8870  m0  jsl $b8e198            ; player_load_vel_y_cap
8874  m0  ldy $72
8876  m0  lda $00                ; frame_tick
8878  m0  sta $0012,y            ; event_tick
887b  m0  lda #imm
887e  m0  jsl $b9a009            ; script_start_player
8882  m0  lda #imm
8885  m0  sta $38,x
8887  m0  rts

; player_ride_end_partner
.routine player_ride_end_partner b8:8888 b8:88af 14 m0=14
.insn b8:88a2
8888  m0  lda $05af              ; state_flags
888b  m0  and #imm
888e  m0  beq $88af
8890  m0  jsl $b89c3c            ; player_select_partner
8894  m0  lda #imm
8897  m0  sta $38,x
8899  m0  lda #imm               ; trail step count
889c  m0  ldx #imm
889f  m0  ldy #imm
88a2  m0  jsl $b8f028            ; player_trail_reset
88a6  m0  ldx $70
88a8  m0  lda #imm
88ab  m0  jsl $b9a009
88af  m0  rts

; player_ride_end_finish
.routine player_ride_end_finish b8:88b0 b8:88d8 14 m0=14
.insn b8:88c6
88b0  m0  stz $7e                ; player_mount_kind
88b2  m0  stz $7c                ; player_mount_ptr
88b4  m0  lda #imm               ; freeze mask
88b7  m0  ldy #imm               ; freeze time
88ba  m0  jsl $bb85d0            ; obj_freeze_set
88be  m0  lda $04f9
88c1  m0  sta $70
88c3  m0  jsr $c607              ; player_end_blink
88c6  m0  jsl $b888d9            ; player_spawn_request_effect
88ca  m0  ldy #imm
88cd  m0  jsl $bb8585            ; obj_spawn
88d1  m0  ldy #imm
88d4  m0  jsl $bb8585
88d8  m0  rtl

; player_spawn_request_effect: the current object is the spawner.
.routine player_spawn_request_effect b8:88d9 b8:896f 61 m0=61
.insn b8:893b
88d9  m0  lda $17ca              ; effect kind
88dc  m0  bpl $88e0
88de  m0  clc
88df  m0  rtl
88e0  m0  cmp #imm               ; limit
88e3  m0  bcs $88f4
88e5  m0  tax
88e6  m0  lda $8970,x            ; request_effect_taken_masks
88e9  m0  and $05d7              ; area_collected_bits
88ec  m0  beq $88f4
88ee  m0  lda #imm               ; the kind once taken
88f1  m0  sta $17ca              ; choice: the kind is written back only when it is replaced (the same word otherwise)
88f4  m0  ldy #imm               ; template
88f7  m0  jsl $bb8585            ; obj_spawn
88fb  m0  lda $17ca
88fe  m0  cmp #imm               ; the special kind
8901  m0  bne $8918
8903  m0  ldx $76                ; slot_ptr
8905  m0  jsl $bb85eb            ; obj_block_free
8909  m0  ldx $76
890b  m0  lda $18f7
890e  m0  and #imm
8911  m0  ora $1e,x
8913  m0  sta $1e,x
8915  m0  lda #imm               ; record selector of the special kind
8918  m0  ldy $76
891a  m0  asl a
891b  m0  adc $17ca
891e  m0  asl a
891f  m0  tax
8920  m0  lda $ff2580,x          ; request_effect_table +4
8924  m0  sta $005c,y            ; motion_anchor_x
8927  m0  lda $ff257e,x          ; +2
892b  m0  sta $0040,y            ; script
892e  m0  lda $ff257c,x          ; +0 palette word
8932  m0  cmp #imm
8935  m0  bcc $893d
8937  m0  jsl $bb8609            ; obj_palettes_acquire_pair
893b  m0  bra $8950
893d  m0  tay
893e  m0  jsl $bb859a            ; obj_palette_acquire
8942  m0  ldx $76
8944  m0  eor $1e,x
8946  m0  and #imm
8949  m0  eor $1e,x
894b  m0  and #imm
894e  m0  sta $1e,x
8950  m0  ldx $76
8952  m0  lda $40,x
8954  m0  jsl $b9a003            ; script_start_new_object
8958  m0  ldx $76
895a  m0  lda $17cc
895d  m0  sta $62,x              ; motion_speed_x
895f  m0  lda $17ce
8962  m0  sta $64,x              ; motion_range_y
8964  m0  lda $17d0
8967  m0  sta $66,x              ; motion_speed_y
8969  m0  lda $17d2
896c  m0  sta $6a,x              ; work_6a
896e  m0  clc
896f  m0  rtl
.data b8:8970 b8:8977 request_effect_taken_masks

; player_seize_lead: a request handler.
.routine player_seize_lead b8:8978 b8:89fc 51 m0=51
.insn b8:89af b8:89ce b8:89f0 b8:89f3 b8:89fa
8978  m0  jsl $b89c01            ; player_release_carried
897c  m0  lda $17c8              ; player_request_object
897f  m0  sta $70
8981  m0  lda $17ca
8984  m0  sta $1867              ; contact_point_x
8987  m0  lda $17cc
898a  m0  sta $1869              ; contact_point_y
898d  m0  ldy #imm               ; effect kind
8990  m0  jsl $bb8585
8994  m0  ldx $04f9
8997  m0  lda #imm
899a  m0  sta $38,x
899c  m0  lda $3a,x              ; class
899e  m0  sta $1b55              ; lead_saved_class
89a1  m0  stz $3a,x
89a3  m0  stz $3c,x              ; hit_flags
89a5  m0  stz $2a,x
89a7  m0  stz $30,x
89a9  m0  stz $2e,x
89ab  m0  stz $28,x              ; contact word
89ad  m0  stz $4a,x              ; script_flags
89af  m0  jsr $8a0a              ; player_blank_lead_frame
89b2  m0  ldx $1b63              ; player_tied_object_ptr
89b5  m0  beq $89d2
89b7  m0  lda $46,x              ; script_pos
89b9  m0  ora #imm
89bc  m0  sta $46,x
89be  m0  stz $5e,x
89c0  m0  stz $60,x
89c2  m0  stz $1b63
89c5  m0  lda #imm
89c8  m0  ldx #imm
89cb  m0  ldy #imm
89ce  m0  jsl $b8f028            ; player_trail_reset
89d2  m0  lda $05af
89d5  m0  and #imm
89d8  m0  beq $89f5
89da  m0  lda $7e
89dc  m0  beq $89e2
89de  m0  lda $7c
89e0  m0  beq $89f5
89e2  m0  ldx $04fd              ; choice: the partner's state is written through X, then Y and X are loaded for the copy
89e5  m0  lda #imm
89e8  m0  sta $38,x
89ea  m0  ldy $04fd
89ed  m0  ldx $04f9
89f0  m0  jsr $ec88              ; obj_copy_attr_order_bits
89f3  m0  bra $89f5              ; a branch to the next instruction, as the game has it
89f5  m0  ldx $17c8
89f8  m0  stx $70
89fa  m0  jmp $89fd              ; player_request_continue

; player_request_continue
.routine player_request_continue b8:89fd b8:8a09 5 m0=5
.insn b8:8a07
89fd  m0  lda $17d2
8a00  m0  sta $1a
8a02  m0  lda $17d4
8a05  m0  sta $1c
8a07  m0  jml [$001a]

; player_blank_lead_frame
.routine player_blank_lead_frame b8:8a0a b8:8a22 12 m0=12
8a0a  m0  ldx $04f9
8a0d  m0  stz $24,x              ; frame
8a0f  m0  stz $20,x              ; frame_loaded
8a11  m0  lda #imm
8a14  m0  ora $26,x              ; attr2
8a16  m0  sta $26,x
8a18  m0  ldx $7c                ; player_mount_ptr
8a1a  m0  beq $8a22
8a1c  m0  stz $24,x
8a1e  m0  stz $20,x
8a20  m0  stz $44,x              ; script_rate
8a22  m0  rts

; player_seize_partner: a request handler.
.routine player_seize_partner b8:8a23 b8:8a96 43 m0=43
.insn b8:8a8c b8:8a94
8a23  m0  jsl $b89c01
8a27  m0  lda $17c8
8a2a  m0  sta $70
8a2c  m0  lda $17ca
8a2f  m0  sta $1867
8a32  m0  lda $17cc
8a35  m0  sta $1869
8a38  m0  ldy #imm
8a3b  m0  jsl $bb8585
8a3f  m0  ldx $04fd
8a42  m0  lda #imm
8a45  m0  sta $38,x
8a47  m0  stz $3a,x
8a49  m0  lda $17c8
8a4c  m0  sta $5c,x              ; motion_anchor_x: the holder
8a4e  m0  stz $3c,x
8a50  m0  stz $2a,x
8a52  m0  stz $30,x
8a54  m0  stz $2e,x
8a56  m0  stz $28,x
8a58  m0  stz $4a,x
8a5a  m0  lda #imm
8a5d  m0  sta $26,x
8a5f  m0  stz $24,x
8a61  m0  stz $20,x
8a63  m0  jsl $b89c4c            ; player_select_lead
8a67  m0  lda #imm
8a6a  m0  sta $38,x
8a6c  m0  lda $3a,x
8a6e  m0  sta $1b55
8a71  m0  lda #imm
8a74  m0  sta $3a,x
8a76  m0  lda #imm
8a79  m0  jsl $b9a009            ; script_start_player
8a7d  m0  stz $1929              ; partner_approach_step
8a80  m0  lda #imm
8a83  m0  sta $192b              ; partner_approach_steps
8a86  m0  ldx $04fd
8a89  m0  ldy $04f9
8a8c  m0  jsr $ec88
8a8f  m0  ldx $17c8
8a92  m0  stx $70
8a94  m0  jmp $89fd

; player_force_lead_state: through the service table.
.routine player_force_lead_state b8:8a97 b8:8ad3 27 m0=27
.insn b8:8ab2
8a97  m0  ldx $04f9
8a9a  m0  lda #imm
8a9d  m0  sta $38,x
8a9f  m0  lda $3a,x
8aa1  m0  sta $1b55
8aa4  m0  stz $3a,x
8aa6  m0  stz $3c,x
8aa8  m0  stz $2a,x
8aaa  m0  stz $30,x
8aac  m0  stz $2e,x
8aae  m0  stz $28,x
8ab0  m0  stz $4a,x
8ab2  m0  jsr $8a0a
8ab5  m0  lda $05af
8ab8  m0  and #imm
8abb  m0  beq $8ad3
8abd  m0  lda $7e
8abf  m0  beq $8ac5
8ac1  m0  lda $7c
8ac3  m0  beq $8ad3
8ac5  m0  ldx $04fd
8ac8  m0  stz $5c,x
8aca  m0  lda #imm
8acd  m0  sta $38,x
8acf  m0  stz $24,x
8ad1  m0  stz $20,x
8ad3  m0  rtl

; player_launch_by_angle: a request handler.
.routine player_launch_by_angle b8:8ad4 b8:8b5e 57 m0=57
.insn b8:8b2e b8:8b4a b8:8b5b
8ad4  m0  jsr $8d13              ; player_aim_lead_velocity
8ad7  m0  ldx $17c8              ; the launcher
8ada  m0  ldy $04f9
8add  m0  lda $0030,y            ; target_vel_x
8ae0  m0  sta $0060,y            ; motion_range_x
8ae3  m0  lda $18,x
8ae5  m0  sta $005c,y
8ae8  m0  lda $1a,x
8aea  m0  sta $005e,y
8aed  m0  lda $06,x              ; data_ptr
8aef  m0  sta $0064,y
8af2  m0  lda $4c,x              ; launch flags
8af4  m0  sta $0062,y
8af7  m0  and #imm
8afa  m0  beq $8b06
8afc  m0  lda #imm
8aff  m0  ldy #imm
8b02  m0  jsl $bb85d0            ; obj_freeze_set
8b06  m0  lda $17c8
8b09  m0  sta $70
8b0b  m0  ldy #imm
8b0e  m0  jsl $bb8585            ; obj_spawn
8b12  m0  ldx $70
8b14  m0  ldy $76
8b16  m0  lda $49,x              ; angle
8b18  m0  pha
8b19  m0  jsl $b9e009            ; motion_sine
8b1d  m0  sta $1a
8b1f  m0  asl a
8b20  m0  clc
8b21  m0  adc $1a
8b23  m0  cmp #imm
8b26  m0  ror a
8b27  m0  eor #imm
8b2a  m0  inc a
8b2b  m0  sta $002a,y            ; effect vel_x
8b2e  m0  jsr $8b5f              ; player_launch_effect_offset
8b31  m0  clc
8b32  m0  adc $0012,y
8b35  m0  sta $0012,y
8b38  m0  pla
8b39  m0  jsl $b9e00c            ; motion_cosine
8b3d  m0  sta $1a
8b3f  m0  asl a
8b40  m0  clc
8b41  m0  adc $1a
8b43  m0  cmp #imm
8b46  m0  ror a
8b47  m0  sta $002e,y            ; effect vel_y
8b4a  m0  jsr $8b5f
8b4d  m0  clc
8b4e  m0  adc $0016,y
8b51  m0  sta $0016,y
8b54  m0  lda #imm
8b57  m0  jsl $b28012            ; snd_queue_effect
8b5b  m0  jsr $8bd8              ; player_launch_finish
8b5e  m0  rtl

; player_launch_effect_offset
.routine player_launch_effect_offset b8:8b5f b8:8b6e 10 m0=10
8b5f  m0  clc
8b60  m0  adc #imm
8b63  m0  lsr a
8b64  m0  lsr a
8b65  m0  lsr a
8b66  m0  lsr a
8b67  m0  and #imm
8b6a  m0  sec
8b6b  m0  sbc #imm
8b6e  m0  rts

; player_launch_by_params: a request handler.
.routine player_launch_by_params b8:8b6f b8:8bd7 42 m0=42
.insn b8:8bd4
8b6f  m0  ldx $17c8
8b72  m0  lda $06,x
8b74  m0  sta $6a                ; object_data_ptr, low word
8b76  m0  ldx $04f9
8b79  m0  ldy #imm
8b7c  m0  lda [$6a],y
8b7e  m0  sta $60,x
8b80  m0  sta $30,x
8b82  m0  stz $2a,x
8b84  m0  ldy #imm
8b87  m0  lda [$6a],y
8b89  m0  sta $2e,x
8b8b  m0  ldy #imm
8b8e  m0  lda [$6a],y
8b90  m0  sta $5c,x
8b92  m0  ldy #imm
8b95  m0  lda [$6a],y
8b97  m0  sta $5e,x
8b99  m0  lda #imm
8b9c  m0  sta $0062,y            ; work RAM at $62 + the offset, as the game has it
8b9f  m0  lda #imm
8ba2  m0  sta $0064,y
8ba5  m0  lda $17c8
8ba8  m0  sta $70
8baa  m0  ldy #imm
8bad  m0  jsl $bb8585
8bb1  m0  ldy $76
8bb3  m0  lda $0016,y
8bb6  m0  sec
8bb7  m0  sbc #imm
8bba  m0  sta $0016,y
8bbd  m0  ldx $04f9
8bc0  m0  lda $16,x
8bc2  m0  sec
8bc3  m0  sbc #imm
8bc6  m0  sta $16,x
8bc8  m0  ldx $04fd
8bcb  m0  sta $16,x
8bcd  m0  lda #imm
8bd0  m0  jsl $b28012
8bd4  m0  jsr $8bd8
8bd7  m0  rtl

; player_launch_finish, up to the load of the saved class.
.insn b8:8bd8 b8:8bfd b8:8bff
8bd8  m0  jsl $b89c4c
8bdc  m0  lda $16,x
8bde  m0  sta $187d
8be1  m0  jsl $b8e198            ; player_load_vel_y_cap
8be5  m0  jsl $b8e179            ; player_load_accel_y_alt
8be9  m0  ldy $72
8beb  m0  lda $0016,y            ; class timer
8bee  m0  bne $8bf6
8bf0  m0  lda #imm
8bf3  m0  trb $1b55
8bf6  m0  ldx $70
8bf8  m0  lda $62,x              ; launch flags
8bfa  m0  and #imm
8bfd  m0  bne $8c04
8bff  m0  lda $1b55

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b8:89c2 stz
