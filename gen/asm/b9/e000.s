; Bank $B9, motion library page 1: the motion service table, the type
; dispatcher with its type table, the position primitives, the patrol types,
; and the path follower with its command routines.
.page b9:e000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 387
.modes m0=373 m1=14

; Service slots: nine translated JMP slots; the others run in the interpreter.
.routine motion_service_table b9:e000 b9:e023 9 m0=9
.data b9:e015 b9:e017 untranslated_slot
.data b9:e01b b9:e020 untranslated_slot
.data b9:e024 b9:e029 untranslated_slot
.insn b9:e000 b9:e003 b9:e006 b9:e009 b9:e00c b9:e00f b9:e012 b9:e018 b9:e021
e000  m0          jmp $e02a              ; motion_run (same page: runs on)
e003  m0          jmp $e02e              ; motion_run_type (same page: runs on)
e006  m0          jmp $eea0              ; motion_terrain_step
e009  m0          jmp $f260              ; motion_sine
e00c  m0          jmp $f26a              ; motion_cosine
e00f  m0          jmp $f4b0              ; motion_approach_vel_x
e012  m0          jmp $f478              ; motion_approach_vel_y
e018  m0          jmp $f62e              ; motion_surface_drift
e021  m0          jmp $f7ca              ; motion_place_near_lead

; motion_run / motion_run_type: the type routine is entered through the type
; table with Y = the record, X = the table index and A = the phase argument.
.routine motion_run b9:e02a b9:e02d 2 m0=2
.routine motion_run_type b9:e02e b9:e041 12 m0=12
.insn b9:e03c b9:e03f
e02a  m0          ldx $70
e02c  m0          lda $5a,x              ; type in the low byte, phase in the high byte
e02e  m0          tay                    ; motion_run_type
e02f  m0          and #imm               ; type mask
e032  m0          asl a
e033  m0          tax
e034  m0          tya
e035  m0          xba                    ; phase argument to the low byte
e036  m0          and #imm               ; phase mask
e039  m0          asl a
e03a  m0          ldy $70
e03c  m0          jsr ($e042,x)          ; motion_type_table
e03f  m0          ldx $70                ; back from a type that returned by RTS
e041  m0          rtl

.data b9:e042 b9:e0e7 motion_type_table

; Position primitives.
.routine motion_none b9:e0e8 b9:e0e8 1 m0=1
.routine motion_move b9:e0e9 b9:e0eb 1 m0=1
.routine motion_move_x b9:e0ec b9:e107 13 m0=9 m1=4
.inmode m1 b9:e0fe b9:e105
.routine motion_move_y b9:e108 b9:e123 13 m0=9 m1=4
.inmode m1 b9:e11a b9:e121
.routine motion_fall b9:e124 b9:e12c 3 m0=3
.operand b9:e0ed b9:e109
.insn b9:e0e9 b9:e0ec b9:e108 b9:e124 b9:e127 b9:e12a
e0e8  m0          rts                    ; motion_none
e0e9  m0          jsr $e108              ; motion_move: Y first; its RTS returns into motion_move_x
e0ec  m0          ldx #imm               ; motion_move_x: extension value of a positive velocity
e0ef  m0          lda $002a,y
e0f2  m0          bpl $e0f5
e0f4  m0          dex                    ; one less for a negative velocity
e0f5  m0          clc
e0f6  m0          adc $0011,y            ; fraction byte and low pixel byte
e0f9  m0          sta $0011,y
e0fc  m0          sep #$20
e0fe  m1          txa                    ; extension value into the low byte
e0ff  m1          adc $0013,y            ; top byte with the carry; a carry out of it is lost
e102  m1          sta $0013,y
e105  m1          rep #$20
e107  m0          rts
e108  m0          ldx #imm               ; motion_move_y
e10b  m0          lda $002e,y
e10e  m0          bpl $e111
e110  m0          dex
e111  m0          clc
e112  m0          adc $0015,y
e115  m0          sta $0015,y
e118  m0          sep #$20
e11a  m1          txa
e11b  m1          adc $0017,y
e11e  m1          sta $0017,y
e121  m1          rep #$20
e123  m0          rts
e124  m0          jsr $e0e9              ; motion_fall: move, then steer X, then gravity
e127  m0          jsr $ee6e
e12a  m0          jmp $ee78

; Patrol types.
.routine motion_patrol_x b9:e12d b9:e13d 7 m0=7
.data b9:e13e b9:e141 motion_patrol_x_phases
.routine motion_patrol_x_start b9:e142 b9:e14d 7 m0=7
.routine motion_patrol_x_turn b9:e14e b9:e182 22 m0=22
.routine motion_patrol_y b9:e183 b9:e193 7 m0=7
.data b9:e194 b9:e197 motion_patrol_y_phases
.routine motion_patrol_y_start b9:e198 b9:e1a3 7 m0=7
.routine motion_patrol_y_turn b9:e1a4 b9:e1da 23 m0=23
.routine motion_patrol_xy b9:e1db b9:e1ee 8 m0=8
.data b9:e1ef b9:e1f2 motion_patrol_xy_phases
.routine motion_patrol_xy_start b9:e1f3 b9:e206 11 m0=11
.routine motion_patrol_xy_turn b9:e207 b9:e20c 2 m0=2
.routine motion_patrol_y_free_x b9:e20d b9:e215 3 m0=3
.operand b9:e131 b9:e157 b9:e15a b9:e169 b9:e177
.operand b9:e187 b9:e1ad b9:e1b0 b9:e1c1 b9:e1cf b9:e1df
.insn b9:e138 b9:e165 b9:e173 b9:e18e b9:e191 b9:e1e6 b9:e207 b9:e20a b9:e210 b9:e213
e12d  m0          lda $005b,y            ; motion_patrol_x: phase word from the record
e130  m0          and #imm
e133  m0          asl a
e134  m0          tax
e135  m0          jsr ($e13e,x)
e138  m0          jsr $e0ec
e13b  m0          jmp $ee6e
e142  m0          tyx                    ; motion_patrol_x_start
e143  m0          lda $12,x
e145  m0          sta $5c,x              ; anchor := pixel X
e147  m0          lda $30,x
e149  m0          sta $62,x              ; speed := target velocity
e14b  m0          inc $5b,x              ; 16-bit: phase 1 (carries into the anchor at $FF)
e14d  m0          rts
e14e  m0          lda $0030,y            ; motion_patrol_x_turn
e151  m0          bpl $e173
e153  m0          lda $0061,y            ; negative-side extent (+61) under a mask
e156  m0          and #imm
e159  m0          eor #imm
e15c  m0          sec
e15d  m0          adc $005c,y
e160  m0          cmp $0012,y
e163  m0          bcc $e172              ; choice: the no-turn exit uses the RTS behind the turn
e165  m0          lda $0062,y            ; turn: complement the patrol speed
e168  m0          eor #imm
e16b  m0          inc a
e16c  m0          sta $0062,y
e16f  m0          sta $0030,y
e172  m0          rts
e173  m0          lda $0060,y            ; positive side
e176  m0          and #imm
e179  m0          clc
e17a  m0          adc $005c,y
e17d  m0          cmp $0012,y
e180  m0          bcc $e165
e182  m0          rts
e183  m0          lda $005b,y            ; motion_patrol_y
e186  m0          and #imm
e189  m0          asl a
e18a  m0          tax
e18b  m0          jsr ($e194,x)
e18e  m0          jsr $e108
e191  m0          jmp $ee64
e198  m0          tyx                    ; motion_patrol_y_start
e199  m0          lda $16,x
e19b  m0          sta $5e,x
e19d  m0          lda $34,x
e19f  m0          sta $66,x
e1a1  m0          inc $5b,x
e1a3  m0          rts
e1a4  m0          lda $0034,y            ; motion_patrol_y_turn
e1a7  m0          bpl $e1cb
e1a9  m0          lda $0065,y
e1ac  m0          and #imm
e1af  m0          eor #imm
e1b2  m0          sec
e1b3  m0          adc $005e,y
e1b6  m0          cmp $0016,y
e1b9  m0          beq $e1ca              ; a turning point equal to the position does not turn on Y
e1bb  m0          bcc $e1ca
e1bd  m0          lda $0066,y
e1c0  m0          eor #imm
e1c3  m0          inc a
e1c4  m0          sta $0066,y
e1c7  m0          sta $0034,y
e1ca  m0          rts
e1cb  m0          lda $0064,y
e1ce  m0          and #imm
e1d1  m0          clc
e1d2  m0          adc $005e,y
e1d5  m0          cmp $0016,y
e1d8  m0          bcc $e1bd
e1da  m0          rts
e1db  m0          lda $005b,y            ; motion_patrol_xy
e1de  m0          and #imm
e1e1  m0          asl a
e1e2  m0          tax
e1e3  m0          jsr ($e1ef,x)
e1e6  m0          jsr $e0e9
e1e9  m0          jsr $ee6e
e1ec  m0          jmp $ee64
e1f3  m0          tyx                    ; motion_patrol_xy_start: both anchors, then both speeds
e1f4  m0          lda $12,x
e1f6  m0          sta $5c,x
e1f8  m0          lda $16,x
e1fa  m0          sta $5e,x
e1fc  m0          lda $30,x
e1fe  m0          sta $62,x
e200  m0          lda $34,x
e202  m0          sta $66,x
e204  m0          inc $5b,x
e206  m0          rts
e207  m0          jsr $e14e              ; motion_patrol_xy_turn
e20a  m0          jmp $e1a4
e20d  m0          jsr $ee6e              ; motion_patrol_y_free_x: steer X before moving X
e210  m0          jsr $e0ec
e213  m0          jmp $e183

; Path follower.
.routine motion_path b9:e216 b9:e21c 3 m0=3
.data b9:e21d b9:e220 motion_path_phases
.routine motion_path_start b9:e221 b9:e22f 7 m0=7
.routine motion_path_follow b9:e230 b9:e250 18 m0=18
.routine motion_path_steer b9:e251 b9:e29a 38 m0=36 m1=2
.inmode m1 b9:e27b b9:e27d
.routine motion_path_sway_reset b9:e29b b9:e2a7 7 m0=3 m1=4
.inmode m1 b9:e29f b9:e2a4
.routine motion_path_next_read b9:e2a8 b9:e2c3 15 m0=15
.data b9:e2c4 b9:e2c6 unreached
.routine motion_path_next_waypoint b9:e2c7 b9:e342 62 m0=62
.routine motion_path_next_x_major b9:e3e1 b9:e3ff 14 m0=14
.operand b9:e225 b9:e25c b9:e265 b9:e273 b9:e282 b9:e2b9 b9:e2ca b9:e2d3 b9:e2de
.operand b9:e308 b9:e312 b9:e323 b9:e32a b9:e33b b9:e3e6 b9:e3ed b9:e3fe
.insn b9:e21a b9:e251 b9:e25e b9:e262 b9:e267 b9:e26b b9:e29b b9:e2a8 b9:e2b0 b9:e2c9 b9:e2d2
.insn b9:e2dd b9:e2f3 b9:e303 b9:e31e b9:e333 b9:e336 b9:e3e1 b9:e3f6 b9:e3f9 b9:e3fb
e216  m0          tax                    ; motion_path
e217  m0          jsr ($e21d,x)
e21a  m0          jmp $e0e9              ; every call ends with the move
e221  m0          tyx                    ; motion_path_start
e222  m0          inc $5b,x
e224  m0          lda #imm               ; default steering rates
e227  m0          sta $64,x
e229  m0          stz $66,x              ; no sway
e22b  m0          stz $58,x
e22d  m0          brl $e2a8              ; read the first entries in this call
e230  m0          tyx                    ; motion_path_follow
e231  m0          lda $5c,x
e233  m0          beq $e251              ; no path: only steer
e235  m0          lda $60,x
e237  m0          beq $e244              ; Y is the major axis
e239  m0          cmp $12,x
e23b  m0          beq $e2a8              ; reached
e23d  m0          ror a                  ; carry of the compare into bit 15
e23e  m0          eor $30,x
e240  m0          bpl $e2a8              ; passed
e242  m0          bra $e251              ; choice: the X-major miss reaches the steering by BRA
e244  m0          lda $62,x
e246  m0          beq $e251
e248  m0          cmp $16,x
e24a  m0          beq $e2a8
e24c  m0          ror a
e24d  m0          eor $34,x
e24f  m0          bpl $e2a8
e251  m0          ldx $70                ; motion_path_steer
e253  m0          lda $64,x              ; the two rates
e255  m0          ldy $60,x              ; only for the zero flag: X major?
e257  m0          beq $e25a
e259  m0          xba                    ; the major axis takes the high byte
e25a  m0          pha
e25b  m0          and #imm
e25e  m0          jsl $b9f4b0            ; motion_approach_vel_x
e262  m0          pla
e263  m0          xba
e264  m0          and #imm
e267  m0          jsl $b9f478            ; motion_approach_vel_y
e26b  m0          ldx $70                ; sway step
e26d  m0          lda $66,x
e26f  m0          beq $e292              ; choice: the sway-off exit uses the RTS of the X-major add
e271  m0          sec
e272  m0          sbc #imm
e275  m0          sta $66,x
e277  m0          bcs $e287
e279  m0          sep #$20
e27b  m1          sta $67,x              ; on a borrow: high byte := low byte
e27d  m1          rep #$20
e27f  m0          lda $58,x
e281  m0          eor #imm
e284  m0          inc a
e285  m0          sta $58,x              ; reverse the sway step
e287  m0          lda $60,x
e289  m0          beq $e293
e28b  m0          lda $34,x              ; X major: sway the Y target
e28d  m0          clc                    ; choice: CLC between the load and the add
e28e  m0          adc $58,x
e290  m0          sta $34,x
e292  m0          rts
e293  m0          lda $30,x              ; Y major: sway the X target
e295  m0          clc
e296  m0          adc $58,x
e298  m0          sta $30,x
e29a  m0          rts
e29b  m0          ldx $70                ; motion_path_sway_reset
e29d  m0          sep #$20
e29f  m1          lda $66,x
e2a1  m1          lsr a
e2a2  m1          sta $67,x              ; high byte := low byte / 2
e2a4  m1          rep #$20
e2a6  m0          bra $e251
e2a8  m0          phk                    ; motion_path_next: the stream lies in the bank of $6C
e2a9  m0          plb
e2aa  m0          stz $3e
e2ac  m0          lda $6c
e2ae  m0          sta $40
e2b0  m0          lda $5c,x              ; motion_path_read
e2b2  m0          cmp $6a,x
e2b4  m0          bne $e2c7
e2b6  m0          lda $38,x              ; end of the path
e2b8  m0          ora #imm
e2bb  m0          sta $38,x
e2bd  m0          stz $5a,x
e2bf  m0          stz $5c,x
e2c1  m0          ldy $70
e2c3  m0          rts
e2c7  m0          tay                    ; o := cursor
e2c8  m0          clc
e2c9  m0          adc #imm               ; cursor := o + S
e2cc  m0          sta $5c,x
e2ce  m0          lda [$3e],y            ; W0
e2d0  m0          iny
e2d1  m0          iny
e2d2  m0          cmp #imm               ; T
e2d5  m0          bcs $e343              ; a command
e2d7  m0          bit $5e,x              ; relative waypoints?
e2d9  m0          bmi $e2f3
e2db  m0          sta $60,x              ; absolute: X target := W0
e2dd  m0          cmp #imm
e2e0  m0          beq $e2e4              ; that X word is its own delta
e2e2  m0          sbc $12,x              ; with the carry of the compare
e2e4  m0          sta $1a                ; dx
e2e6  m0          lda [$3e],y            ; W1
e2e8  m0          sta $62,x              ; Y target := W1
e2ea  m0          beq $e2ef              ; a Y word of 0 gives dy = 0
e2ec  m0          sec
e2ed  m0          sbc $16,x
e2ef  m0          sta $1c                ; dy
e2f1  m0          bra $e303
e2f3  m0          sta $1a                ; relative: dx := W0
e2f5  m0          clc
e2f6  m0          adc $12,x
e2f8  m0          sta $60,x
e2fa  m0          lda [$3e],y
e2fc  m0          sta $1c                ; dy := W1
e2fe  m0          clc
e2ff  m0          adc $16,x
e301  m0          sta $62,x
e303  m0          lda $1c                ; |dy| into DP $20
e305  m0          bpl $e30b
e307  m0          eor #imm
e30a  m0          inc a
e30b  m0          sta $20
e30d  m0          lda $1a                ; |dx| into DP $1E
e30f  m0          bpl $e315
e311  m0          eor #imm
e314  m0          inc a
e315  m0          sta $1e
e317  m0          cmp $20
e319  m0          bcc $e31e
e31b  m0          brl $e3e1              ; X major (equal magnitudes included)
e31e  m0          stz $60,x              ; Y major: X target := 0
e320  m0          lda $5e,x
e322  m0          and #imm               ; speed
e325  m0          bit $1c
e327  m0          bpl $e32d
e329  m0          eor #imm
e32c  m0          inc a
e32d  m0          sta $34,x
e32f  m0          ldy $20
e331  m0          lda $1e
e333  m0          jsr $e406              ; motion_path_minor_speed
e336  m0          bit $1a
e338  m0          bpl $e33e
e33a  m0          eor #imm
e33d  m0          inc a
e33e  m0          sta $30,x
e340  m0          brl $e29b

; Path commands: entered by the table jump with the record on the stack.
.routine motion_path_command_dispatch b9:e343 b9:e34b 5 m0=5
.data b9:e34c b9:e361 motion_path_command_table
.routine motion_path_commands b9:e362 b9:e3e0 67 m0=67
.operand b9:e345 b9:e381
.insn b9:e362 b9:e370 b9:e375 b9:e37d b9:e38a b9:e395 b9:e39d b9:e3b1 b9:e3c3 b9:e3cb b9:e3d3 b9:e3db
e343  m0          asl a                  ; motion_path_command_dispatch
e344  m0          adc #imm               ; the bit shifted out comes in as the carry
e347  m0          phx
e348  m0          tax
e349  m0          jmp ($e34c,x)
e362  m0          plx                    ; motion_path_cmd_sound
e363  m0          lda [$3e],y
e365  m0          cpx $04fd              ; not for the partner object
e368  m0          beq $e372
e36a  m0          phx
e36b  m0          phy
e36c  m0          jsl $b28012            ; snd_queue_effect
e370  m0          ply
e371  m0          plx
e372  m0          brl $e2b0
e375  m0          plx                    ; motion_path_cmd_field_1c
e376  m0          lda [$3e],y
e378  m0          sta $1c,x
e37a  m0          brl $e2b0
e37d  m0          plx                    ; motion_path_cmd_attr
e37e  m0          lda $1e,x
e380  m0          and #imm
e383  m0          ora [$3e],y
e385  m0          sta $1e,x
e387  m0          brl $e2b0
e38a  m0          plx                    ; motion_path_cmd_add_anchor_y
e38b  m0          clc
e38c  m0          lda [$3e],y
e38e  m0          adc $5e,x
e390  m0          sta $5e,x
e392  m0          brl $e2b0
e395  m0          plx                    ; motion_path_cmd_state
e396  m0          lda [$3e],y
e398  m0          sta $38,x
e39a  m0          brl $e2b0
e39d  m0          pla                    ; motion_path_cmd_record_word
e39e  m0          clc
e39f  m0          adc [$3e],y            ; record + W1
e3a1  m0          tax
e3a2  m0          iny
e3a3  m0          iny
e3a4  m0          lda [$3e],y            ; W2
e3a6  m0          sta $00,x
e3a8  m0          ldx $70
e3aa  m0          inc $5c,x              ; cursor past W2
e3ac  m0          inc $5c,x
e3ae  m0          brl $e2b0
e3b1  m0          plx                    ; motion_path_cmd_sway
e3b2  m0          lda [$3e],y
e3b4  m0          sta $66,x
e3b6  m0          iny
e3b7  m0          iny
e3b8  m0          lda [$3e],y
e3ba  m0          sta $58,x
e3bc  m0          inc $5c,x
e3be  m0          inc $5c,x
e3c0  m0          brl $e2b0
e3c3  m0          plx                    ; motion_path_cmd_rates
e3c4  m0          lda [$3e],y
e3c6  m0          sta $64,x
e3c8  m0          brl $e2b0
e3cb  m0          plx                    ; motion_path_cmd_jump
e3cc  m0          lda [$3e],y
e3ce  m0          sta $5c,x
e3d0  m0          brl $e2b0
e3d3  m0          plx                    ; motion_path_cmd_anchor_y
e3d4  m0          lda [$3e],y
e3d6  m0          sta $5e,x
e3d8  m0          brl $e2b0
e3db  m0          plx                    ; motion_path_cmd_stop
e3dc  m0          stz $5a,x
e3de  m0          brl $e251
e3e1  m0          stz $62,x              ; X major: Y target := 0
e3e3  m0          lda $5e,x
e3e5  m0          and #imm
e3e8  m0          bit $1a
e3ea  m0          bpl $e3f0
e3ec  m0          eor #imm
e3ef  m0          inc a
e3f0  m0          sta $30,x
e3f2  m0          ldy $1e
e3f4  m0          lda $20
e3f6  m0          jsr $e406              ; motion_path_minor_speed
e3f9  m0          bit $1c
e3fb  m0          bpl $e401
e3fd  m0          eor #imm               ; its INC and store are on the next page
