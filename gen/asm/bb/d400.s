; Bank $BB, $D400 page: the routine-record dispatcher, the screen-relative
; conversion and glide services, and the countdown timer's entry, creation,
; set-ups and countdown routines.
.page bb:d400
.total 178
.modes m0=174 m1=4
.routine obj_run_record_routine bb:d42a bb:d43c 12 m0=12
.routine obj_make_screen_relative bb:d64e bb:d64f 1 m0=1
.routine obj_make_screen_relative_x bb:d650 bb:d68b 27 m0=23 m1=4
.inmode m1 bb:d654 bb:d65a
.routine obj_glide_to_target bb:d68c bb:d6ac 18 m0=18
.routine obj_glide_step bb:d6ad bb:d6be 10 m0=10
.routine obj_glide_step_size bb:d6bf bb:d6cf 9 m0=9
.routine countdown_timer_handler bb:d6d0 bb:d6d2 1 m0=1
.routine timer_create bb:d6e9 bb:d715 19 m0=19
.routine timer_setup_no_goal bb:d722 bb:d728 3 m0=3
.routine timer_setup_goal_count bb:d729 bb:d738 6 m0=6
.routine timer_setup_pickup_goal bb:d739 bb:d75d 13 m0=13
.routine timer_setup_pickup_goal_twin bb:d75e bb:d782 13 m0=13
.routine timer_setup_goal_count_9 bb:d783 bb:d792 6 m0=6
.routine timer_idle bb:d793 bb:d795 1 m0=1
.routine timer_countdown bb:d796 bb:d797 1 m0=1
.routine timer_countdown_goal_count bb:d798 bb:d79e 3 m0=3
.routine timer_countdown_pickup_goal bb:d79f bb:d7ab 5 m0=5
.routine timer_countdown_pickup_goal_twin bb:d7ac bb:d7b8 5 m0=5
.routine timer_goal_fanfare bb:d7b9 bb:d7d7 10 m0=10
.routine timer_countdown_step bb:d7d8 bb:d7fd 14 m0=14
.insn bb:d42a bb:d43a bb:d64e bb:d650 bb:d68b bb:d68c bb:d696 bb:d6a3 bb:d6ac bb:d6ad bb:d6af bb:d6b5 bb:d6bc bb:d6be
.insn bb:d6bf bb:d6cf bb:d6d0 bb:d6e9 bb:d6f2 bb:d704 bb:d713 bb:d722 bb:d729 bb:d739 bb:d75e bb:d783 bb:d793 bb:d796
.insn bb:d798 bb:d79f bb:d7ac bb:d7b9 bb:d7d8 bb:d7db bb:d7e2 bb:d7e7 bb:d7fb bb:d7fe
.data bb:d4b7 bb:d64d routine_record_table
.data bb:d6d3 bb:d6e8 countdown_timer_state_table
.data bb:d716 bb:d721 countdown_timer_setup_table

; A = record number: runs the routine named by word 0 of that record, with a
; return into $D43D and the record offset on the stack.
d42a  m0  phk
d42b  m0  plb
d42c  m0  asl a
d42d  m0  asl a
d42e  m0  asl a
d42f  m0  asl a
d430  m0  tay
d431  m0  lda $d4b7,y            ; routine_record_table word 0
d434  m0  sta $1a
d436  m0  phy
d437  m0  pea $d43c
d43a  m0  jmp ($001a)

; Screen-relative conversion: A = packed target (y high, x low).
d64e  m0  ldx $70                ; current_object_ptr
d650  m0  sta $2e,x              ; vel_y
d652  m0  sep #$20
d654  m1  stz $2e,x
d656  m1  stz $2a,x
d658  m1  sta $2b,x              ; vel_x high byte
d65a  m1  rep #$20
d65c  m0  lda #$8000
d65f  m0  sta $26,x              ; attr2
d661  m0  lda $12,x              ; pos_x pixel
d663  m0  sec
d664  m0  sbc $196d              ; camera_x pixel
d667  m0  bcs $d66c
d669  m0  lda #$0000
d66c  m0  cmp #$0100
d66f  m0  bcc $d674
d671  m0  lda #$00ff
d674  m0  sta $12,x
d676  m0  lda $16,x              ; pos_y pixel
d678  m0  sec
d679  m0  sbc $1973              ; camera_y pixel
d67c  m0  bcs $d681
d67e  m0  lda #$0000
d681  m0  cmp #$0100
d684  m0  bcc $d689
d686  m0  lda #$00ff
d689  m0  sta $16,x
d68b  m0  rtl

; Glide toward the target; Y = 1 - coordinates already on target.
d68c  m0  ldy #$0002
d68f  m0  ldx $70                ; current_object_ptr
d691  m0  lda $2a,x
d693  m0  sec
d694  m0  sbc $11,x
d696  m0  jsr $d6ad
d699  m0  clc
d69a  m0  adc $11,x
d69c  m0  sta $11,x
d69e  m0  lda $2e,x
d6a0  m0  sec
d6a1  m0  sbc $15,x
d6a3  m0  jsr $d6ad
d6a6  m0  clc
d6a7  m0  adc $15,x
d6a9  m0  sta $15,x
d6ab  m0  dey
d6ac  m0  rtl

; Step from the difference and the flags of its subtraction.
d6ad  m0  beq $d6bd
d6af  m0  bcs $d6bf
d6b1  m0  eor #$ffff
d6b4  m0  inc a
d6b5  m0  jsr $d6bf
d6b8  m0  eor #$ffff
d6bb  m0  inc a
d6bc  m0  rts
d6bd  m0  dey
d6be  m0  rts

; Step size: the whole distance below $0100, else distance / 8, at least $0080.
d6bf  m0  cmp #$0100
d6c2  m0  bcc $d6cf
d6c4  m0  lsr a
d6c5  m0  lsr a
d6c6  m0  lsr a
d6c7  m0  cmp #$0080
d6ca  m0  bcs $d6cf
d6cc  m0  lda #$0080
d6cf  m0  rts

; Countdown timer.
d6d0  m0  jmp ($d6d3,x)          ; countdown_timer_state_table

; Creation: partner, links, digits, overlay, set-up.
d6e9  m0  ldy #$0010
d6ec  m0  jsl $bb8585            ; obj_spawn
d6f0  m0  bcc $d6f5
d6f2  m0  jml [$04f5]            ; object_continuation_vector
d6f5  m0  ldx $70                ; current_object_ptr
d6f7  m0  ldy $76                ; slot_ptr
d6f9  m0  sty $5c,x              ; motion_anchor_x: partner
d6fb  m0  stx $5c,y              ; partner's motion_anchor_x: timer
d6fd  m0  lda $24,x              ; frame
d6ff  m0  sta $6c,x              ; work_6c: frame of digit 0
d701  m0  stx $18e1              ; timer_overlay_ptr
d704  m0  jsr $d915              ; obj_timer_show_digits
d707  m0  txy                    ; choice: the timer comes from the X the digits routine returns
d708  m0  lda $075e              ; area_goal_kind
d70b  m0  and #$00ff
d70e  m0  asl a
d70f  m0  tax
d710  m0  jsr ($d716,x)          ; countdown_timer_setup_table
d713  m0  jml [$04f5]

d722  m0  lda #$0002
d725  m0  sta $0038,y            ; state
d728  m0  rts

d729  m0  lda #$0003
d72c  m0  sta $0038,y
d72f  m0  lda $075f              ; area_goal_count
d732  m0  and #$00ff
d735  m0  sta $051d              ; goal_count
d738  m0  rts

d739  m0  lda #$0004
d73c  m0  sta $0038,y
d73f  m0  lda $05d3              ; pickup_count
d742  m0  ora #$8000
d745  m0  sta $18f1              ; pickup_count_saved
d748  m0  lda $075f              ; area_goal_count
d74b  m0  and #$00ff
d74e  m0  sta $05d3              ; pickup_count
d751  m0  sta $18cb              ; count_display_value
d754  m0  sta $18cd              ; count_display_target
d757  m0  lda #$9998
d75a  m0  sta $18ef              ; pickup_count_step
d75d  m0  rts

d75e  m0  lda #$0005
d761  m0  sta $0038,y
d764  m0  lda $05d3
d767  m0  ora #$8000
d76a  m0  sta $18f1
d76d  m0  lda $075f
d770  m0  and #$00ff
d773  m0  sta $05d3
d776  m0  sta $18cb
d779  m0  sta $18cd
d77c  m0  lda #$9998
d77f  m0  sta $18ef
d782  m0  rts

d783  m0  lda #$0009
d786  m0  sta $0038,y
d789  m0  lda $075f
d78c  m0  and #$00ff
d78f  m0  sta $051d
d792  m0  rts

d793  m0  jml [$04f5]            ; idle
d796  m0  bra $d7d8

d798  m0  lda $051d              ; goal_count
d79b  m0  beq $d7b9
d79d  m0  bra $d7d8

d79f  m0  lda #$0064
d7a2  m0  sta $18cf              ; count_display_timer
d7a5  m0  lda $05d3              ; pickup_count
d7a8  m0  beq $d7b9
d7aa  m0  bra $d7d8

d7ac  m0  lda #$0064
d7af  m0  sta $18cf
d7b2  m0  lda $05d3
d7b5  m0  beq $d7b9
d7b7  m0  bra $d7d8

; Goal fanfare, once while bit 0 of goal_flags stays set.
d7b9  m0  lda #$0001
d7bc  m0  tsb $194f              ; goal_flags
d7bf  m0  bne $d7d8
d7c1  m0  lda #$0518
d7c4  m0  jsl $b28018            ; snd_send_effect
d7c8  m0  lda #$0217
d7cb  m0  jsl $b28018
d7cf  m0  lda #$0119
d7d2  m0  jsl $b28018
d7d6  m0  bra $d7d8              ; on into the countdown step

; Countdown step: tick, blink, then time-out or stop.
d7d8  m0  jsr $d8c9              ; obj_timer_tick
d7db  m0  jsr $d944              ; obj_timer_blink
d7de  m0  lda $62,x              ; count
d7e0  m0  bmi $d7ea
d7e2  m0  jsr $d974              ; obj_timer_test_stop
d7e5  m0  bcs $d7ea
d7e7  m0  jml [$04f5]
d7ea  m0  lda #$001f
d7ed  m0  ldy #$0004
d7f0  m0  jsl $bb85d0            ; obj_freeze_set
d7f4  m0  ldx $70                ; current_object_ptr
d7f6  m0  lda #$0006
d7f9  m0  sta $38,x              ; state
d7fb  m0  jml [$04f5]

; Ending request: the stop test, continued on the next page.
d7fe  m0  jsr $d974              ; obj_timer_test_stop
