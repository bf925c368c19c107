; Bank $BB, $D800 page: the countdown timer's later routines (ending request,
; show and hide, countdown with area ending, delay) and its subroutines
; (area ending, tick, digits, blink, stop test).
.page bb:d800
.total 150
.modes m0=145 m1=5
.routine timer_ending_request_rest bb:d801 bb:d835 19 m0=19
.routine timer_show bb:d836 bb:d83b 2 m0=2
.routine timer_hide bb:d83c bb:d841 2 m0=2
.routine timer_countdown_area_end bb:d842 bb:d89b 31 m0=31
.routine obj_timer_end_area bb:d89c bb:d8b5 9 m0=9
.routine timer_delay_area_end bb:d8b6 bb:d8c8 8 m0=8
.routine obj_timer_tick bb:d8c9 bb:d914 31 m0=29 m1=2
.routine obj_timer_show_digits bb:d915 bb:d943 23 m0=20 m1=3
.routine obj_timer_blink bb:d944 bb:d973 21 m0=21
.routine obj_timer_test_stop bb:d974 bb:d97d 4 m0=4
.inmode m1 bb:d8d8 bb:d8da
.inmode m1 bb:d91e bb:d923
.insn bb:d801 bb:d81b bb:d833 bb:d836 bb:d839 bb:d83c bb:d83f bb:d842 bb:d873 bb:d887 bb:d899
.insn bb:d89c bb:d8b6 bb:d8c6 bb:d8c9 bb:d8d5 bb:d8f6 bb:d905 bb:d914 bb:d915 bb:d944 bb:d959 bb:d973 bb:d974 bb:d97d
.insn bb:d8d8 bb:d8da bb:d91e bb:d920 bb:d923

; Ending request, after the stop test at $D7FE.
d801  m0  bcs $d81e
d803  m0  ldx $70                ; current_object_ptr
d805  m0  lda #$0007
d808  m0  sta $38,x              ; state
d80a  m0  lda #$001f
d80d  m0  ldy #$0400
d810  m0  jsl $bb85d0            ; obj_freeze_set
d814  m0  lda #$0027
d817  m0  jsl $b88069            ; player_post_request, answer not looked at
d81b  m0  jml [$04f5]            ; object_continuation_vector
d81e  m0  lda #$0028
d821  m0  jsl $b88069            ; player_post_request
d825  m0  bcs $d833              ; refused: try again next time
d827  m0  ldx $70                ; current_object_ptr
d829  m0  lda $66,x              ; motion_speed_y
d82b  m0  sta $17ca              ; player_request_params
d82e  m0  lda #$0008
d831  m0  sta $38,x              ; state
d833  m0  jml [$04f5]            ; object_continuation_vector

; Show and hide.
d836  m0  sty $18e1              ; timer_overlay_ptr
d839  m0  jml [$04f5]
d83c  m0  stz $18e1              ; timer_overlay_ptr
d83f  m0  jml [$04f5]

; Countdown with the goal_count goal and area ending.
d842  m0  lda $051d              ; goal_count
d845  m0  bne $d864
d847  m0  lda #$0001
d84a  m0  tsb $194f              ; goal_flags
d84d  m0  bne $d864
d84f  m0  lda #$0518
d852  m0  jsl $b28018            ; snd_send_effect
d856  m0  lda #$0217
d859  m0  jsl $b28018
d85d  m0  lda #$0119
d860  m0  jsl $b28018
d864  m0  jsr $d8c9              ; obj_timer_tick
d867  m0  jsr $d944              ; obj_timer_blink
d86a  m0  lda $62,x              ; count
d86c  m0  bmi $d88a
d86e  m0  jsr $d974              ; obj_timer_test_stop
d871  m0  bcs $d876
d873  m0  jml [$04f5]
d876  m0  lda #$000a
d879  m0  sta $38,x              ; state
d87b  m0  lda #$0078
d87e  m0  sta $66,x              ; motion_speed_y: delay frames
d880  m0  lda #$0003
d883  m0  jsl $b2800f            ; snd_play
d887  m0  jml [$04f5]
d88a  m0  lda #$0007
d88d  m0  sta $38,x              ; state
d88f  m0  lda #$0002
d892  m0  jsl $b2800f            ; snd_play
d896  m0  jsr $d89c              ; obj_timer_end_area
d899  m0  jml [$04f5]

; Area ending: exit bit and fade once, freeze every time.
d89c  m0  lda #$0001
d89f  m0  tsb $05af              ; state_flags
d8a2  m0  bne $d8ab
d8a4  m0  lda #$820f
d8a7  m0  jsl $808024            ; kern_set_brightness
d8ab  m0  lda #$001f
d8ae  m0  ldy #$0004
d8b1  m0  jsl $bb85d0            ; obj_freeze_set
d8b5  m0  rts

; Delay, then area ending.
d8b6  m0  tyx
d8b7  m0  dec $66,x              ; motion_speed_y
d8b9  m0  bpl $d8c3
d8bb  m0  lda #$0008
d8be  m0  sta $38,x              ; state
d8c0  m0  jsr $d89c              ; obj_timer_end_area
d8c3  m0  stz $18e1              ; timer_overlay_ptr
d8c6  m0  jml [$04f5]

; Tick: byte +65 counts frames down, reloaded from byte +64.
d8c9  m0  ldx $70                ; current_object_ptr
d8cb  m0  lda $64,x
d8cd  m0  sec
d8ce  m0  sbc #$0100
d8d1  m0  bcc $d8d6
d8d3  m0  sta $64,x
d8d5  m0  rts
d8d6  m0  sep #$20
d8d8  m1  sta $65,x
d8da  m1  rep #$20
d8dc  m0  dec $62,x              ; count
d8de  m0  bmi $d8f6              ; choice: the negative count returns through the RTS at $D8F6
d8e0  m0  jsr $d915              ; obj_timer_show_digits
d8e3  m0  lda $62,x
d8e5  m0  cmp #$0006
d8e8  m0  bcc $d906
d8ea  m0  cmp #$000b
d8ed  m0  bcc $d8f7
d8ef  m0  lda #$0563
d8f2  m0  jsl $b28018            ; snd_send_effect
d8f6  m0  rts
d8f7  m0  lda #$0564
d8fa  m0  jsl $b28018
d8fe  m0  lda #$0062
d901  m0  jsl $b28018
d905  m0  rts
d906  m0  lda #$0565
d909  m0  jsl $b28018
d90d  m0  lda #$0062
d910  m0  jsl $b28018
d914  m0  rts

; Digits: count / 10 into the timer's frame, count mod 10 into the partner's.
d915  m0  ldx $70                ; current_object_ptr
d917  m0  lda $62,x              ; count
d919  m0  sta $4204              ; WRDIVL/WRDIVH
d91c  m0  sep #$20
d91e  m1  lda #$0a
d920  m1  sta $4206              ; WRDIVB
d923  m1  rep #$20
d925  m0  lda ($00)              ; waits for the divider, value unused
d927  m0  nop
d928  m0  ldy $5c,x              ; partner
d92a  m0  lda $4214              ; RDDIV
d92d  m0  asl a
d92e  m0  asl a
d92f  m0  adc $4214
d932  m0  adc $6c,x              ; frame of digit 0
d934  m0  sta $24,x              ; frame
d936  m0  lda $4216              ; RDMPY: remainder
d939  m0  asl a
d93a  m0  asl a
d93b  m0  adc $4216
d93e  m0  adc $6c,x
d940  m0  sta $0024,y            ; partner frame
d943  m0  rts

; Blink below 11, faster as the count falls.
d944  m0  ldx $70                ; current_object_ptr
d946  m0  ldy $5c,x              ; partner
d948  m0  lda $62,x              ; count
d94a  m0  cmp #$000b
d94d  m0  bcs $d956
d94f  m0  cmp #$0006
d952  m0  bcs $d964
d954  m0  bra $d95a              ; choice: the low counts are tested past the shown exit
d956  m0  stx $18e1              ; timer_overlay_ptr
d959  m0  rts
d95a  m0  cmp #$0001
d95d  m0  bcc $d96b              ; choice: count 0 (mask 0) skips the AND and toggles every frame
d95f  m0  lda #$0003
d962  m0  bra $d967
d964  m0  lda #$0007
d967  m0  and $00                ; frame_tick
d969  m0  bne $d973
d96b  m0  lda $18e1              ; timer_overlay_ptr
d96e  m0  eor $70
d970  m0  sta $18e1
d973  m0  rts

; Stop test: carry set and A non-zero on the stop signal.
d974  m0  lda $05b1              ; state_flags_2
d977  m0  and #$0002
d97a  m0  cmp #$0001
d97d  m0  rts
