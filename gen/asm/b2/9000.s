; Bank $B2, page $9000: the 16.8 position steps of the screen objects and
; the carrier offset table after them.
.page b2:9000

; mode_obj_bounce, from the page boundary on: the two counted sounds with
; the landing count, the landing on the floor line, gravity, the script.
.routine mode_obj_bounce_tail b2:9001 b2:903a 22 m0=22
.insn b2:9001 b2:9003 b2:9008 b2:901e b2:902c b2:9038
9001  m0          bra $901e                ; uncounted sound: the count stays
9003  m0          lda #imm                 ; first counted sound
9006  m0          bra $900b
9008  m0          lda #imm                 ; second counted sound
900b  m0          jsl $b28018              ; snd_send_effect
900f  m0          lda $7ea15a              ; landing count
9013  m0          inc a
9014  m0          sta $7ea15a
9018  m0          lda #imm
901b  m0          sta $15fe                ; mode_signal_words, word 0
; the test image holds LDX $70 here
.fill b2:901e b2:901e $a6
.fill b2:901f b2:901f $70
901e  m0          ???                      ; not determinable: two bytes at the landing that no step gives (X is still the record on every path)
9020  m0          lda #imm                 ; floor line
9023  m0          sta $16,x                ; pos_y
9025  m0          lda #imm
9028  m0          sta $2e,x                ; vel_y
902a  m0          sta $2a,x                ; vel_x
902c  m0          lda $2e,x
902e  m0          clc
902f  m0          adc #imm                 ; gravity
9032  m0          sta $2e,x
9034  m0          jsl $b9a006              ; script_step
9038  m0          jml [$04f5]              ; object_continuation_vector

; mode_obj_move_x / _move_y: fraction first, its carry into the pixel word;
; the high velocity byte is sign-filled by a BIT test that keeps the carry.
.routine mode_obj_move_x b2:903b b2:9056 13 m0=13
.insn b2:903b
903b  m0          lda $29,x
903d  m0          and #imm
9040  m0          clc
9041  m0          adc $10,x
9043  m0          sta $10,x
9045  m0          lda $2b,x
9047  m0          and #imm
904a  m0          bit #$0080               ; bit 7 of the high velocity byte
904d  m0          beq $9052
904f  m0          ora #imm                 ; sign fill
9052  m0          adc $12,x                ; high word, with the carry of the low
9054  m0          sta $12,x
9056  m0          rts

.routine mode_obj_move_y b2:9057 b2:9072 13 m0=13
.insn b2:9057
9057  m0          lda $2d,x
9059  m0          and #imm
905c  m0          clc
905d  m0          adc $14,x
905f  m0          sta $14,x
9061  m0          lda $2f,x
9063  m0          and #imm
9066  m0          bit #$0080               ; bit 7 of the high velocity byte
9069  m0          beq $906e
906b  m0          ora #imm                 ; sign fill
906e  m0          adc $16,x                ; high word, with the carry of the low
9070  m0          sta $16,x
9072  m0          rts

.data b2:9073 b2:90ab mode_passenger_offsets

; mode_obj_track_leader: the own vertical step, then the leader's pos_y plus
; an offset as a limit by the sign of the difference, and the leader's pos_x.
.routine mode_obj_track_leader b2:90ac b2:90f7 32 m0=32
.insn b2:90ac b2:90b0
90ac  m0          jsl $b9a006              ; script_step
90b0  m0          jsr $9057                ; mode_obj_move_y
90b3  m0          ldx $70                  ; current_object_ptr
90b5  m0          ldy $10,x                ; the leader
90b7  m0          lda $1e,x                ; attr
90b9  m0          bit #$4000               ; choice: bit 14 tested by BIT #
90bc  m0          beq $90d7
90be  m0          lda $0016,y              ; leader pos_y
90c1  m0          clc
90c2  m0          adc #imm                 ; A
90c5  m0          sta $1a
90c7  m0          cmp $16,x                ; choice: this arm compares, the other subtracts (no filler-free pairing fits the span)
90c9  m0          bpl $90cf
; the test image holds LDA $1A here
.fill b2:90cb b2:90cb $a5
.fill b2:90cc b2:90cc $1a
90cb  m0          ???                      ; not determinable: two bytes that no step gives (A still holds the limit after the compare)
90cd  m0          sta $16,x                ; pos_y
90cf  m0          lda $0012,y              ; leader pos_x
90d2  m0          sta $12,x                ; pos_x
90d4  m0          jml [$04f5]              ; object_continuation_vector
90d7  m0          lda $0016,y
90da  m0          clc
90db  m0          adc #imm                 ; B
90de  m0          sta $1a
90e0  m0          sec
90e1  m0          sbc $16,x
90e3  m0          bpl $90f0
90e5  m0          lda $1a
90e7  m0          sta $16,x
90e9  m0          lda #imm                 ; C
90ec  m0          sta $7ea35a              ; mode_landing_mark
90f0  m0          lda $0012,y
90f3  m0          sta $12,x
90f5  m0          jml [$04f5]

; mode_obj_passenger_a / _b: gravity every frame; word 2 of the signal words
; chooses riding on the carrier (offsets by its frame), the launch, or flight.
.routine mode_obj_passenger_a b2:90f8 b2:9166 46 m0=46
.insn b2:90f8 b2:9120 b2:9123
90f8  m0          jsl $b9a006              ; script_step
90fc  m0          ldx $70                  ; current_object_ptr
90fe  m0          lda $2e,x                ; vel_y
9100  m0          clc
9101  m0          adc #imm                 ; acceleration
9104  m0          sta $2e,x
9106  m0          lda $1602                ; mode_signal_words, word 2
9109  m0          beq $9129
910b  m0          cmp #imm                 ; launch value
910e  m0          bne $9120
9110  m0          lda #imm
9113  m0          sta $2a,x                ; vel_x
9115  m0          lda #imm
9118  m0          sta $2e,x                ; vel_y
911a  m0          lda #imm
911d  m0          sta $1602
9120  m0          jsr $903b                ; mode_obj_move_x
9123  m0          jsr $9057                ; mode_obj_move_y
9126  m0          jml [$04f5]              ; object_continuation_vector
9129  m0          lda $7ea15c              ; mode_carrier_ptr
912d  m0          tay
912e  m0          lda $0024,y              ; carrier frame
9131  m0          sec
9132  m0          sbc #imm                 ; P
9135  m0          tax
9136  m0          lda $b29074,x            ; mode_passenger_offsets, horizontal
913a  m0          and #imm
913d  m0          clc
913e  m0          adc $0012,y              ; carrier pos_x
9141  m0          clc
9142  m0          adc #imm                 ; Q
9145  m0          ldx $70
9147  m0          sta $12,x                ; pos_x
9149  m0          lda $0024,y
914c  m0          sec
914d  m0          sbc #imm                 ; R
9150  m0          tax
9151  m0          lda $b29073,x            ; vertical
9155  m0          and #imm
9158  m0          clc
9159  m0          adc $0016,y              ; carrier pos_y
915c  m0          sec
915d  m0          sbc #imm                 ; S
9160  m0          ldx $70
9162  m0          sta $16,x                ; pos_y
9164  m0          jml [$04f5]

.routine mode_obj_passenger_b b2:9167 b2:91d5 46 m0=46
.insn b2:9167 b2:918f b2:9192
9167  m0          jsl $b9a006              ; script_step
916b  m0          ldx $70                  ; current_object_ptr
916d  m0          lda $2e,x                ; vel_y
916f  m0          clc
9170  m0          adc #imm                 ; acceleration
9173  m0          sta $2e,x
9175  m0          lda $1602                ; mode_signal_words, word 2
9178  m0          beq $9198
917a  m0          cmp #imm                 ; launch value
917d  m0          bne $918f
917f  m0          lda #imm
9182  m0          sta $2a,x                ; vel_x
9184  m0          lda #imm
9187  m0          sta $2e,x                ; vel_y
9189  m0          lda #imm
918c  m0          sta $1602
918f  m0          jsr $903b                ; mode_obj_move_x
9192  m0          jsr $9057                ; mode_obj_move_y
9195  m0          jml [$04f5]              ; object_continuation_vector
9198  m0          lda $7ea15c              ; mode_carrier_ptr
919c  m0          tay
919d  m0          lda $0024,y              ; carrier frame
91a0  m0          sec
91a1  m0          sbc #imm                 ; P
91a4  m0          tax
91a5  m0          lda $b29074,x            ; mode_passenger_offsets, horizontal
91a9  m0          and #imm
91ac  m0          clc
91ad  m0          adc $0012,y              ; carrier pos_x
91b0  m0          sec
91b1  m0          sbc #imm                 ; Q
91b4  m0          ldx $70
91b6  m0          sta $12,x                ; pos_x
91b8  m0          lda $0024,y
91bb  m0          sec
91bc  m0          sbc #imm                 ; R
91bf  m0          tax
91c0  m0          lda $b29073,x            ; vertical
91c4  m0          and #imm
91c7  m0          clc
91c8  m0          adc $0016,y              ; carrier pos_y
91cb  m0          sec
91cc  m0          sbc #imm                 ; S
91cf  m0          ldx $70
91d1  m0          sta $16,x                ; pos_y
91d3  m0          jml [$04f5]

; mode_lane_slot_step: with DB = $B9 (the sine table), the angle stepped by
; frame_tick, the reset below the bound, the lane's signal word, height, depth
; and frame from the sine, the attribute bits merged into the shared record,
; and the drawing with DB = $B2 again.
; The steps hold 109 instructions and close one byte early; the one entry no
; step gives makes the 110.
; choice: that entry is the byte $920E after the early return (nothing runs on
; to it: it follows the RTS, so no path depends on where it is put), and the
; lines after it are laid one byte on, so the routine still ends at $92BD.
.routine mode_lane_slot_step b2:91d6 b2:92bd 110 m0=110
.insn b2:91d6
91d6  m0          pea $b2b9
91d9  m0          plb                      ; DB := $B9 while the sine table is read
91da  m0          lda $00                  ; frame_tick
91dc  m0          sec
91dd  m0          sbc #imm                 ; T0
91e0  m0          bmi $91f0
91e2  m0          lsr a
91e3  m0          lsr a
91e4  m0          beq $91f0
91e6  m0          cmp #imm                 ; DMAX
91e9  m0          bcc $91f3
91eb  m0          lda #imm                 ; SMAX
91ee  m0          bra $91f3
91f0  m0          lda #imm                 ; S0
91f3  m0          eor #imm                 ; N
91f6  m0          inc a
91f7  m0          clc
91f8  m0          adc $7ea25e,x            ; lane_slot_state
91fc  m0          sta $7ea25e,x
9200  m0          cmp #imm                 ; LOW
9203  m0          bcs $920f
9205  m0          plb                      ; DB := $B2
9206  m0          lda #imm                 ; RESET
9209  m0          sta $7ea25e,x
920d  m0          rts
920e  m0          ???                      ; not determinable: no step gives it
920f  m0          sta $1e                  ; the new angle
9211  m0          cmp #imm                 ; SIG
9214  m0          bne $9222
9216  m0          lda $7ea2a2,x            ; lane_slot_lane
921a  m0          asl a
921b  m0          tay
921c  m0          lda #imm                 ; V
921f  m0          sta $15fe,y              ; mode_signal_words
9222  m0          lda $1e
9224  m0          and #imm                 ; M1
9227  m0          asl a
9228  m0          tay
9229  m0          lda $f278,y              ; motion_sine_table
922c  m0          clc
922d  m0          adc #imm                 ; H1
9230  m0          lsr a
9231  m0          lsr a
9232  m0          sta $1a
9234  m0          lsr a
9235  m0          lsr a
9236  m0          clc
9237  m0          adc $1a
9239  m0          lsr a
923a  m0          clc
923b  m0          adc #imm                 ; H2
923e  m0          sta $20                  ; height
9240  m0          lda $1e
9242  m0          clc
9243  m0          adc #imm                 ; P1
9246  m0          and #imm                 ; M2
9249  m0          asl a
924a  m0          tay
924b  m0          lda $f278,y
924e  m0          clc
924f  m0          adc #imm                 ; P2
9252  m0          sta $22                  ; depth
9254  m0          lda $1e
9256  m0          and #imm                 ; M3
9259  m0          bit #$0080
925c  m0          beq $9261
925e  m0          eor #imm                 ; F1
9261  m0          sec
9262  m0          sbc #imm                 ; F2
9265  m0          bpl $926c
9267  m0          lda #imm                 ; F3
926a  m0          bra $9277
926c  m0          sta $1a
926e  m0          lsr a
926f  m0          lsr a
9270  m0          clc
9271  m0          adc $1a
9273  m0          clc
9274  m0          adc #imm                 ; F4
9277  m0          sta $24                  ; frame
9279  m0          lda $7ea258              ; lane_sprite_source
927d  m0          tay
927e  m0          lda $1e
9280  m0          clc
9281  m0          adc #imm                 ; A1
9284  m0          lsr a
9285  m0          lsr a
9286  m0          lsr a
9287  m0          xba
9288  m0          eor $001e,y              ; attr
928b  m0          and #imm                 ; A2
928e  m0          eor $001e,y
9291  m0          sta $001e,y
9294  m0          lda $1e
9296  m0          xba
9297  m0          eor $001e,y
929a  m0          and #imm                 ; A3
929d  m0          eor $001e,y
92a0  m0          sta $001e,y
92a3  m0          lda $24
92a5  m0          sta $0024,y              ; frame
92a8  m0          lda $22
92aa  m0          sta $000e,y              ; draw_order
92ad  m0          sta $7ea2c4,x            ; lane_slot_depth
92b1  m0          lda $7ea280,x            ; lane_slot_x
92b5  m0          tax
92b6  m0          lda $20
92b8  m0          plb                      ; DB := $B2
92b9  m0          jsl $b78018              ; spr_draw_object_world
92bd  m0          rts

; mode_obj_slider_x / _slider_y: bit 1 of mode_flags sends the object home
; and picks the state from an immediate; then the state table.
.routine mode_obj_slider_x b2:92be b2:92dd 11 m0=11
.insn b2:92be b2:92db
92be  m0          lda $06ab                ; mode_flags
92c1  m0          and #$0002               ; choice: the home bit tested by AND
92c4  m0          beq $92db
92c6  m0          lda $005c,y              ; motion_anchor_x
92c9  m0          sta $0012,y              ; pos_x
92cc  m0          lda #imm
92cf  m0          sta $0038,y              ; state
92d2  m0          lda #imm
92d5  m0          sta $005a,y              ; motion type and phase
92d8  m0          ldx #imm
92db  m0          jmp ($92de,x)            ; mode_slider_x_states
.data b2:92de b2:92e3 mode_slider_x_states

.routine mode_obj_wait_countdown b2:92e4 b2:92ed 5 m0=5
92e4  m0          tyx
92e5  m0          dec $5e,x                ; motion_anchor_y, a frame countdown
92e7  m0          bne $92eb
92e9  m0          inc $38,x                ; next state
92eb  m0          jml [$04f5]

.routine mode_obj_slide_to_anchor b2:92ee b2:9301 9 m0=9
92ee  m0          tyx
92ef  m0          lda $5c,x
92f1  m0          cmp $12,x
92f3  m0          bcc $92fb
92f5  m0          sta $12,x
92f7  m0          stz $5a,x                ; stopped
92f9  m0          inc $38,x
92fb  m0          jsl $b9e000              ; motion_run
92ff  m0          jml [$04f5]

.routine mode_obj_halt b2:9302 b2:9304 1 m0=1
9302  m0          jml [$04f5]

.routine mode_obj_slider_y b2:9305 b2:9324 11 m0=11
.insn b2:9305 b2:9322
9305  m0          lda $06ab
9308  m0          and #$0002               ; choice: the home bit tested by AND
930b  m0          beq $9322
930d  m0          lda $006a,y              ; work_6a, the vertical home
9310  m0          sta $0016,y              ; pos_y
9313  m0          lda #imm
9316  m0          sta $0038,y
9319  m0          lda #imm
931c  m0          sta $005a,y
931f  m0          ldx #imm
9322  m0          jmp ($9325,x)            ; mode_slider_y_states
.data b2:9325 b2:932a mode_slider_y_states

; mode_obj_rise_with_sounds: while the object rises and its counter has bit
; 15 clear, the counter counts up and asks for a sound (one at the mark, the
; other below it); while it does not rise the counter is masked; then the
; motion type runs.
.routine mode_obj_rise_with_sounds b2:932b b2:935b 21 m0=21
.insn b2:932b b2:9355
932b  m0          tyx
932c  m0          lda $4c,x                ; field_4c, the counter
932e  m0          bit $2e,x                ; choice: the sign of vel_y tested by BIT, so A keeps the counter for both arms
9330  m0          bpl $9350                ; not rising
9332  m0          tay                      ; choice: the counter's sign taken again by a transfer
9333  m0          bmi $9355                ; bit 15 set: no counting
9335  m0          clc
9336  m0          adc #imm
9339  m0          sta $4c,x
933b  m0          cmp #imm                 ; K
933e  m0          bne $9345                ; choice: the mark tested first, the two sounds share one call
9340  m0          lda #imm                 ; E1
9343  m0          bra $934a
9345  m0          bcs $9355                ; above the mark: no sound
9347  m0          lda #imm                 ; E2
934a  m0          jsl $b28012              ; snd_queue_effect
934e  m0          bra $9355
9350  m0          and #imm
9353  m0          sta $4c,x
9355  m0          jsl $b9e000              ; motion_run
9359  m0          jml [$04f5]              ; object_continuation_vector

; mode_setup_lane_scene_converted: the sound set, the lane scene's common
; set-up, 4-bit tiles from bank $FC reduced to 2-bit words in VRAM, a VRAM
; fill, the palette, the parameter pair by option_setting, the hand-over.
; choice: $935C-$93EE are the routine's bytes, the JML ending on $93EE, as
; most ranges stated on this page end on a last byte ($92BE-$92DD, which the
; state table follows); the steps in their stated form (absolute PPU and RAM
; operands) fill them exactly with 53 instructions, with the JSR at $9363 and
; the call of gfx_load_palette at $93BF, where that service's callers put it.
; conflict: the SEP is stated at $9370, the REP at $938B and the 8-bit stretch
; as $9372-$938A, one byte later than those steps place them ($936F, $938A,
; $9371-$9389): a byte more before the SEP would need one less between the REP
; and the call at $93BF, and no step there has a shorter form. The stretch is
; laid where the steps put it.
; conflict: the routine is said to be compiled for mode 0 but for the 8-bit
; stretch, which ends before its REP, so the REP would be a mode-0 body; but
; the SEP leaves the accumulator 8-bit, so the REP runs in mode 1 and has its
; body there, as the loop staying in the page (also stated) requires.
.routine mode_setup_lane_scene_converted b2:935c b2:93ee 53 m0=45 m1=8
.insn b2:935c
.inmode m1 b2:9371 b2:938a
935c  m0          lda #imm                 ; sound set
935f  m0          jsl $b2800c              ; snd_load_set_and_play
9363  m0          jsr $89d3                ; mode_setup_lane_common
9366  m0          lda #imm
9369  m0          sta $2116                ; VMADD
936c  m0          ldx #imm                 ; first source offset
936f  m0          sep #$20
9371  m1          lda $fc0001,x            ; plane 1
9375  m1          ora $fc0010,x            ; plane 2
9379  m1          xba
937a  m1          lda $fc0000,x            ; plane 0
937e  m1          eor $fc0001,x
9382  m1          eor $fc0011,x            ; plane 3
9386  m1          and $fc0000,x
938a  m1          rep #$20                 ; mode 1: see the conflict above
938c  m0          sta $2118                ; VMDATA
938f  m0          txa
9390  m0          clc
9391  m0          adc #imm                 ; row step
9394  m0          tax                      ; choice: X takes the stepped offset before the test; the tile step sets it again
9395  m0          bit #$000e
9398  m0          bne $936f
939a  m0          clc
939b  m0          adc #imm                 ; tile step
939e  m0          tax
939f  m0          cmp #imm                 ; end offset
93a2  m0          bne $936f
93a4  m0          lda #imm
93a7  m0          sta $2116
93aa  m0          lda #imm                 ; fill word
93ad  m0          ldx #imm                 ; count
93b0  m0          sta $2118
93b3  m0          dex
93b4  m0          bne $93b0
93b6  m0          lda #imm                 ; choice: palette, length and first CGRAM index loaded in the order the arguments are listed
93b9  m0          ldx #imm                 ; length
93bc  m0          ldy #imm                 ; first CGRAM index
93bf  m0          jsl $bb856d              ; gfx_load_palette
93c3  m0          lda #imm                 ; first pair
93c6  m0          ldx #imm
93c9  m0          ldy $06d6                ; option_setting
93cc  m0          beq $93df
93ce  m0          lda #imm                 ; second pair
93d1  m0          ldx #imm
93d4  m0          cpy #imm
93d7  m0          beq $93df
93d9  m0          lda #imm                 ; third pair
93dc  m0          ldx #imm
93df  m0          sta $15e4
93e2  m0          stx $15ec
93e5  m0          lda #imm                 ; frame routine
93e8  m0          ldx #imm                 ; its bank
93eb  m0          jml $808003              ; kern_set_frame_routine

; The lane scene's converted set-up: the instructions its description names
; by kind.
.insn b2:9363 jsr b2:93bf jsl
