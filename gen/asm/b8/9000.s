; Bank $B8, page $9000: the lead launch with its launch-speed loader, the
; boost, the push and the partner restarts, the pair restart and the release
; of the lead up to the regroup's vertical window.
.page b8:9000
.total 395
.modes m0=395
.inmode m0 b8:9000 b8:93fe

; The RTL of player_launch_lead_param.
.routine player_launch_lead_param_end b8:9000 b8:9000 1 m0=1
9000  m0  rtl

; player_launch_lead: a request handler.
.routine player_launch_lead b8:9001 b8:906c 38 m0=38
.insn b8:9015
9001  m0  stz $04aa
9004  m0  stz $04ae
9007  m0  lda #imm               ; freeze mask
900a  m0  ldy #imm               ; freeze time
900d  m0  jsl $bb85d0            ; obj_freeze_set
9011  m0  jsl $b89c4c            ; player_select_lead
9015  m0  jsr $9071              ; body of player_load_launch_vel_y
9018  m0  jsl $b8e179            ; player_load_accel_y_alt
901c  m0  jsl $b8e198            ; player_load_vel_y_cap
9020  m0  lda $186b              ; player_carried_ptr
9023  m0  cmp $04fd
9026  m0  bne $9035
9028  m0  lda #imm
902b  m0  jsl $b9a009            ; script_start_player
902f  m0  lda #imm
9032  m0  sta $38,x
9034  m0  rtl
9035  m0  lda $7e                ; player_mount_kind
9037  m0  bne $904a
9039  m0  jsl $b89c01            ; player_release_carried
903d  m0  lda #imm
9040  m0  jsl $b9a009
9044  m0  lda #imm
9047  m0  sta $38,x
9049  m0  rtl
904a  m0  jsl $b89c01
904e  m0  lda $1957              ; player_event_flags
9051  m0  and #imm
9054  m0  bne $9049              ; choice: the early return shares the RTL above (only that closes on $906C)
9056  m0  lda #imm
9059  m0  jsl $b9a015            ; script_start_player_mount
905d  m0  ldy #imm
9060  m0  lda $7e
9062  m0  cmp #imm
9065  m0  beq $906a
9067  m0  ldy #imm
906a  m0  sty $38,x
906c  m0  rtl

; player_load_launch_vel_y: the slot entry and its body.
.routine player_load_launch_vel_y b8:906d b8:9070 2 m0=2
906d  m0  jsr $9071
9070  m0  rtl
.routine player_load_launch_vel_y_body b8:9071 b8:9099 21 m0=21
9071  m0  ldx $70
9073  m0  lda $7e
9075  m0  beq $9082
9077  m0  sec
9078  m0  sbc #imm               ; mount-kind base
907b  m0  asl a
907c  m0  tay
907d  m0  lda [$6a],y
907f  m0  sta $2e,x
9081  m0  rts
9082  m0  lda $186b
9085  m0  cmp $04fd
9088  m0  bne $9092
908a  m0  ldy #imm               ; launch word while carrying the partner
908d  m0  lda [$6a],y
908f  m0  sta $2e,x
9091  m0  rts
9092  m0  ldy #imm               ; plain launch word
9095  m0  lda [$6a],y
9097  m0  sta $2e,x
9099  m0  rts

; player_boost_lead: a request handler.
.routine player_boost_lead b8:909a b8:90f1 34 m0=34
.insn b8:90d2
909a  m0  lda #imm
909d  m0  ldy #imm
90a0  m0  jsl $bb85d0
90a4  m0  lda $7e
90a6  m0  bne $90f1
90a8  m0  jsl $b89c4c
90ac  m0  ldy $72
90ae  m0  lda $0004,y            ; pad_held
90b1  m0  and #imm
90b4  m0  beq $90f1
90b6  m0  lda $4a,x              ; script_flags
90b8  m0  and #imm
90bb  m0  cmp #imm
90be  m0  bne $90f1
90c0  m0  lda $000e,y            ; speed_x
90c3  m0  clc
90c4  m0  adc #imm
90c7  m0  cmp #imm
90ca  m0  bmi $90cf
90cc  m0  lda #imm               ; cap
90cf  m0  sta $000e,y
90d2  m0  jsr $e2b4              ; player_set_target_vel_x_facing
90d5  m0  ldy #imm
90d8  m0  lda [$6a],y
90da  m0  ldy $72
90dc  m0  sta $0026,y
90df  m0  ldx $70
90e1  m0  lda #imm
90e4  m0  sta $2e,x
90e6  m0  lda #imm
90e9  m0  sta $38,x
90eb  m0  lda #imm
90ee  m0  tsb $1957
90f1  m0  rtl

; player_recall_partner and player_restart_partner: request handlers.
.routine player_recall_partner b8:90f2 b8:9106 8 m0=8
.routine player_restart_partner b8:9107 b8:910e 3 m0=3
.insn b8:9100
90f2  m0  jsl $b89c3c            ; player_select_partner
90f6  m0  lda $38,x
90f8  m0  cmp #imm
90fb  m0  bne $9103
90fd  m0  stx $17c8              ; player_request_object := the partner
9100  m0  jmp $9302              ; player_free_lead
9103  m0  jsr $b946              ; player_restart_on_trail
9106  m0  rtl
9107  m0  jsl $b89c3c
910b  m0  jsr $b946
910e  m0  rtl

; player_push_lead: a request handler.
.routine player_push_lead b8:910f b8:9242 121 m0=121
.insn b8:9117 b8:9144 b8:9167 b8:9182 b8:9235
.insn b8:913e jsr b8:915b jsr     ; the calls of player_extend_class_timer its callers' table names
910f  m0  lda $1957
9112  m0  and #imm
9115  m0  beq $911a
9117  m0  jmp $9001              ; player_launch_lead
911a  m0  lda #imm
911d  m0  tsb $1957
9120  m0  beq $9144
9122  m0  lda $0777
9125  m0  and #imm
9128  m0  bne $9144
912a  m0  ldx $04f9
912d  m0  lda $16,x
912f  m0  cmp $050f              ; area_level_y
9132  m0  bcs $9144
9134  m0  lda $7e
9136  m0  cmp #imm
9139  m0  beq $9143              ; choice: the mount test branches over the timer call to the RTL after it (so the call falls at $913E and the push proper at $9144)
913b  m0  lda #imm               ; class timer
913e  m0  jsr $c5c7              ; player_extend_class_timer
9141  m0  bra $9117              ; choice: back to the launch jump at $9117 (only a branch leaves the byte for the RTL)
9143  m0  rtl                    ; the mount kind of the test: nothing more changes
9144  m0  stz $04aa
9147  m0  stz $04ae
914a  m0  jsl $b89c4c
914e  m0  lda #imm
9151  m0  ldy #imm
9154  m0  jsl $bb85d0
9158  m0  lda #imm
915b  m0  jsr $c5c7
915e  m0  ldx $70
9160  m0  lda $38,x
9162  m0  cmp #imm
9165  m0  bne $916a
9167  m0  brl $9235
916a  m0  lda $186b
916d  m0  cmp $04fd
9170  m0  beq $91b0
9172  m0  lda $7e
9174  m0  bne $91e3
9176  m0  jsl $b89c01
917a  m0  jsl $b8e179
917e  m0  jsl $b8e198
9182  m0  jsr $9243              ; player_restart_partner_if_state
9185  m0  lda $17ca
9188  m0  sta $2a,x
918a  m0  stz $30,x
918c  m0  lda $17cc
918f  m0  sta $2e,x
9191  m0  lda $17ce              ; facing word
9194  m0  beq $91a3
9196  m0  lsr a
9197  m0  eor #imm
919a  m0  eor $1e,x
919c  m0  and #imm
919f  m0  eor $1e,x
91a1  m0  sta $1e,x
91a3  m0  lda #imm
91a6  m0  jsl $b9a009
91aa  m0  lda #imm
91ad  m0  sta $38,x
91af  m0  rtl
91b0  m0  jsl $b8e179
91b4  m0  jsl $b8e198
91b8  m0  lda $17ca
91bb  m0  sta $2a,x
91bd  m0  stz $30,x
91bf  m0  lda $17cc
91c2  m0  sta $2e,x
91c4  m0  lda $17ce
91c7  m0  beq $91d6
91c9  m0  lsr a
91ca  m0  eor #imm
91cd  m0  eor $1e,x
91cf  m0  and #imm
91d2  m0  eor $1e,x
91d4  m0  sta $1e,x
91d6  m0  lda #imm
91d9  m0  jsl $b9a009
91dd  m0  lda #imm
91e0  m0  sta $38,x
91e2  m0  rtl
91e3  m0  cmp #imm
91e6  m0  beq $9213
91e8  m0  jsl $b89c01
91ec  m0  jsl $b8e179
91f0  m0  jsl $b8e198
91f4  m0  lda $17ca
91f7  m0  sta $2a,x
91f9  m0  stz $30,x
91fb  m0  lda $17cc
91fe  m0  sta $2e,x
9200  m0  lda $17ce
9203  m0  beq $9212
9205  m0  lsr a
9206  m0  eor #imm
9209  m0  eor $1e,x
920b  m0  and #imm
920e  m0  eor $1e,x
9210  m0  sta $1e,x
9212  m0  rtl
9213  m0  lda $17ca
9216  m0  sta $2a,x
9218  m0  sta $30,x
921a  m0  lda $2e,x
921c  m0  eor #imm
921f  m0  inc a
9220  m0  cmp #imm
9223  m0  ror a
9224  m0  sta $2e,x
9226  m0  stz $34,x
9228  m0  lda #imm
922b  m0  sta $38,x
922d  m0  lda #imm
9230  m0  jsl $b9a015
9234  m0  rtl
9235  m0  lda #imm               ; push speed for bit 15 clear
9238  m0  ldy $17ca
923b  m0  bpl $9240
923d  m0  lda #imm
9240  m0  sta $2a,x
9242  m0  rtl

; player_restart_partner_if_state: ends with the lead selected.
.routine player_restart_partner_if_state b8:9243 b8:9255 7 m0=7
9243  m0  jsl $b89c3c
9247  m0  lda $38,x
9249  m0  cmp #imm
924c  m0  bne $9251
924e  m0  jsr $b946
9251  m0  jsl $b89c4c
9255  m0  rts

; player_start_partner_approach: a request handler.
.routine player_start_partner_approach b8:9256 b8:926a 8 m0=8
9256  m0  jsl $b89c3c
925a  m0  ldx $70
925c  m0  lda #imm
925f  m0  sta $38,x
9261  m0  stz $1929
9264  m0  lda #imm
9267  m0  sta $192b
926a  m0  rtl

; player_restart_pair: a request handler.
.routine player_restart_pair b8:926b b8:92dc 42 m0=42
.insn b8:9276 b8:927d
926b  m0  lda $075c
926e  m0  and #imm
9271  m0  cmp #imm
9274  m0  bne $9279
9276  m0  jmp $833c              ; player_freeze_pair
9279  m0  jsl $b89c4c
927d  m0  jsr $f285              ; obj_reset_field_58
9280  m0  stz $26,x
9282  m0  stz $24,x
9284  m0  stz $20,x
9286  m0  lda #imm
9289  m0  sta $38,x
928b  m0  jsr $9422              ; player_set_hop_motion
928e  m0  lda #imm
9291  m0  jsl $b9a009
9295  m0  lda $05af
9298  m0  and #imm
929b  m0  beq $92d2
929d  m0  jsl $b89c3c
92a1  m0  ldy $04f9
92a4  m0  lda $0012,y
92a7  m0  sta $12,x
92a9  m0  lda $0016,y
92ac  m0  sta $16,x
92ae  m0  stz $26,x
92b0  m0  stz $24,x
92b2  m0  stz $20,x
92b4  m0  lda $001e,y
92b7  m0  eor $1e,x
92b9  m0  and #imm
92bc  m0  eor $1e,x
92be  m0  eor #imm
92c1  m0  sta $1e,x
92c3  m0  lda #imm
92c6  m0  sta $38,x
92c8  m0  jsr $9422
92cb  m0  lda #imm
92ce  m0  jsl $b9a009
92d2  m0  lda #imm
92d5  m0  ldy #imm
92d8  m0  jsl $bb85d0
92dc  m0  rtl

; player_free_lead_marked: a request handler.
.routine player_free_lead_marked b8:92dd b8:9301 13 m0=13
.insn b8:92e5 b8:92ff
92dd  m0  lda $075c
92e0  m0  cmp #imm
92e3  m0  bne $92e8
92e5  m0  jmp $833c
92e8  m0  lda $17c8
92eb  m0  cmp $04f9
92ee  m0  beq $92f9
92f0  m0  lda #imm
92f3  m0  tsb $1927              ; trail_follow_flags
92f6  m0  jmp $9461              ; player_free_partner
92f9  m0  lda #imm
92fc  m0  tsb $1957
92ff  m0  jmp $9318

; player_free_lead, up to the sign branch of the regroup's vertical window.
.insn b8:9302 b8:930a b8:9318 b8:9324 b8:9331 b8:93ae b8:93fe
9302  m0  lda $075c
9305  m0  cmp #imm
9308  m0  bne $930d
930a  m0  jmp $833c
930d  m0  lda $17c8
9310  m0  cmp $04f9
9313  m0  beq $9318
9315  m0  jmp $9461
9318  m0  lda $1b63              ; player_tied_object_ptr
931b  m0  beq $9320
931d  m0  jmp $9687              ; player_free_lead_tied, second entry
9320  m0  jsl $b89c01
9324  m0  jsr $e2dd              ; player_reset_camera_profile
9327  m0  lda #imm
932a  m0  trb $05af
932d  m0  jsl $b89c4c
9331  m0  jsr $f285
9334  m0  lda $7e
9336  m0  beq $9342
9338  m0  lda $7c
933a  m0  beq $933f
933c  m0  jmp $94a1              ; player_free_lead_riding
933f  m0  jmp $95fa              ; player_free_lead_mount_form
9342  m0  lda #imm
9345  m0  trb $05af
9348  m0  bne $9364
934a  m0  lda #imm
934d  m0  sta $38,x
934f  m0  jsr $9422
9352  m0  lda #imm
9355  m0  jsl $b9a009
9359  m0  lda #imm
935c  m0  ldy #imm
935f  m0  jsl $bb85d0
9363  m0  rtl
9364  m0  lda #imm
9367  m0  ldy #imm
936a  m0  jsl $bb85d0
936e  m0  ldx $04f9
9371  m0  lda $12,x
9373  m0  sta $1931              ; lead_saved_pos_x
9376  m0  lda $16,x
9378  m0  sta $1935              ; lead_saved_pos_y
937b  m0  lda $2a,x
937d  m0  sta $1939              ; lead_saved_vel_x
9380  m0  stz $2a,x
9382  m0  stz $30,x
9384  m0  stz $3a,x
9386  m0  jsl $b8e179
938a  m0  jsl $b8e198
938e  m0  ldx $70
9390  m0  lda $1e,x
9392  m0  and #imm
9395  m0  sta $1e,x
9397  m0  ldy #imm
939a  m0  lda [$6a],y
939c  m0  sta $2e,x
939e  m0  lda #imm
93a1  m0  sta $38,x
93a3  m0  lda #imm
93a6  m0  jsl $b9a009
93aa  m0  jsl $b89c3c
93ae  m0  jsr $f285
93b1  m0  lda #imm
93b4  m0  sta $38,x
93b6  m0  lda #imm
93b9  m0  sta $5c,x
93bb  m0  lda #imm
93be  m0  sta $3a,x
93c0  m0  ldx $04f9
93c3  m0  ldy $04fd
93c6  m0  lda $12,x
93c8  m0  sec
93c9  m0  sbc $0012,y            ; d
93cc  m0  pha
93cd  m0  lsr a
93ce  m0  eor $001e,y
93d1  m0  and #imm
93d4  m0  eor $001e,y
93d7  m0  sta $001e,y
93da  m0  pla
93db  m0  bpl $93e7
93dd  m0  cmp #imm
93e0  m0  bcs $93f8
93e2  m0  lda #imm
93e5  m0  bcc $93ef              ; the carry is clear here: always taken
93e7  m0  cmp #imm
93ea  m0  bcc $93f8
93ec  m0  lda #imm
93ef  m0  eor #imm
93f2  m0  sec
93f3  m0  adc $12,x
93f5  m0  sta $0012,y            ; partner pos_x
93f8  m0  lda $0016,y
93fb  m0  sec
93fc  m0  sbc $16,x              ; e
93fe  m0  bmi $940a
