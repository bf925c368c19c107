; Bank $BE, page $E400: a spawner that keeps up to four linked children,
; makes a new one when its countdown runs out, highlights the newest while it
; stays close and hands children over to another handler.
.page be:e400
.total 194
.modes m0=191 m1=3
.inmode m0 be:e64f be:e64f
.inmode m0 be:e656 be:e78b
.inmode m1 be:e78d be:e793
.inmode m0 be:e795 be:e7fe
.data be:e652 be:e655 state_table
.routine run_e656 be:e656 be:e78c 144 m0=144

; State dispatch.
.routine be_spawner_dispatch be:e64f be:e651 1 m0=1
e64f  m0  jmp ($e652,x)

; Set-up: empty links, swap the countdown bytes, next state.
.routine be_spawner_setup be:e656 be:e66f 13 m0=13
.insn be:e666 be:e66d
e656  m0  tyx
e657  m0  stz $5c,x              ; link count
e659  m0  stz $4c,x              ; link slots
e65b  m0  stz $4e,x
e65d  m0  stz $50,x
e65f  m0  stz $52,x
e661  m0  lda $60,x              ; countdown
e663  m0  xba
e664  m0  sta $60,x
e666  m0  lda #imm
e669  m0  sta $0c,x              ; despawn_timer
e66b  m0  inc $38,x              ; state
e66d  m0  jml [$04f5]

; Run: removes the spawner when it is out of view with no child linked.
.routine be_spawner_run be:e670 be:e681 6 m0=6
.insn be:e675 be:e678 be:e67f
e670  m0  jsr $e682
e673  m0  beq $e67b
e675  m0  jsr $e6f0
e678  m0  jml [$04f5]
e67b  m0  jsl $bb85a3            ; obj_despawn_placed
e67f  m0  jml [$04f5]

; View test and link count: A = link count OR in-view flag.
.routine be_spawner_view be:e682 be:e6ef 57 m0=57
.insn be:e688 be:e68e be:e691 be:e6a0 be:e6af be:e6b5 be:e6b8 be:e6c7 be:e6d9 be:e6ef
e682  m0  ldx $70
e684  m0  stz $0c,x              ; in-view flag
e686  m0  lda $2c,x
e688  m0  and #imm
e68b  m0  asl a
e68c  m0  asl a
e68d  m0  asl a
e68e  m0  adc #imm               ; carry in from the third shift
e691  m0  eor #imm
e694  m0  sec
e695  m0  adc $12,x              ; pos_x
e697  m0  bmi $e69e
e699  m0  cmp $196d              ; camera_x
e69c  m0  bcs $e6d6
e69e  m0  lda $2d,x
e6a0  m0  and #imm
e6a3  m0  asl a
e6a4  m0  asl a
e6a5  m0  asl a
e6a6  m0  adc $12,x
e6a8  m0  cmp $196d
e6ab  m0  bcc $e6d6
e6ad  m0  lda $32,x
e6af  m0  and #imm
e6b2  m0  asl a
e6b3  m0  asl a
e6b4  m0  asl a
e6b5  m0  adc #imm
e6b8  m0  eor #imm
e6bb  m0  sec
e6bc  m0  adc $16,x              ; pos_y
e6be  m0  bmi $e6c5
e6c0  m0  cmp $1973              ; camera_y
e6c3  m0  bcs $e6d6
e6c5  m0  lda $33,x
e6c7  m0  and #imm
e6ca  m0  asl a
e6cb  m0  asl a
e6cc  m0  asl a
e6cd  m0  adc $16,x
e6cf  m0  cmp $1973
e6d2  m0  bcc $e6d6
e6d4  m0  inc $0c,x              ; in view
e6d6  m0  stz $5c,x              ; recount the links
e6d8  m0  txy
e6d9  m0  lda #imm
e6dc  m0  sta $3e
e6de  m0  lda $004c,y
e6e1  m0  beq $e6e5
e6e3  m0  inc $5c,x
e6e5  m0  iny
e6e6  m0  iny
e6e7  m0  dec $3e
e6e9  m0  bpl $e6de
e6eb  m0  lda $5c,x
e6ed  m0  ora $0c,x
e6ef  m0  rts

; Update: close the link gaps, highlight or reset the newest child, hand one
; child over, shift the links, run the spawn countdown.
.routine be_spawner_update be:e6f0 be:e7a0 77 m0=74 m1=3
.insn be:e717 be:e720 be:e723 be:e731 be:e73c be:e741 be:e74f be:e759 be:e770 be:e77a be:e782 be:e784
.insn be:e78b be:e78d be:e790 be:e793 be:e795 be:e798 be:e79f be:e7a0
e6f0  m0  ldy $70
e6f2  m0  ldx $50,y
e6f4  m0  bne $e6fa
e6f6  m0  ldx $52,y
e6f8  m0  stx $50,y
e6fa  m0  ldx $4e,y
e6fc  m0  bne $e706
e6fe  m0  ldx $50,y
e700  m0  stx $4e,y
e702  m0  ldx $52,y
e704  m0  stx $50,y
e706  m0  ldx $4c,y              ; newest child
e708  m0  beq $e776
e70a  m0  cpx $186b              ; player_carried_ptr
e70d  m0  beq $e725
e70f  m0  lda $12,x
e711  m0  sec
e712  m0  sbc $0012,y
e715  m0  bpl $e71b
e717  m0  eor #imm
e71a  m0  inc a
e71b  m0  cmp $0062,y            ; proximity threshold
e71e  m0  bcs $e725
e720  m0  jsr $e7a1              ; highlight
e723  m0  bra $e79f
e725  m0  lda $006a,y
e728  m0  sta $26,x              ; attr2 of the newest child
e72a  m0  lda $005e,y            ; release counters
e72d  m0  clc
e72e  m0  adc $005f,y
e731  m0  and #imm
e734  m0  cmp $005c,y
e737  m0  bne $e75e
e739  m0  lda $005e,y
e73c  m0  cmp #imm
e73f  m0  bcc $e79f
e741  m0  and #imm
e744  m0  asl a
e745  m0  adc $70                ; carry in from the shift
e747  m0  tax
e748  m0  lda $4c,x
e74a  m0  stz $4c,x
e74c  m0  tax                    ; the released child, not tested
e74d  m0  stz $0a,x              ; placement_flags
e74f  m0  lda #imm
e752  m0  sta $02,x              ; handler
e754  m0  lda $0004,y
e757  m0  sta $04,x              ; handler_db and handler_bank
e759  m0  lda #imm
e75c  m0  sta $42,x              ; script_timer
e75e  m0  lda $0050,y
e761  m0  sta $0052,y
e764  m0  lda $004e,y
e767  m0  sta $0050,y
e76a  m0  lda $004c,y
e76d  m0  sta $004e,y
e770  m0  lda #imm
e773  m0  sta $004c,y
e776  m0  lda $0060,y            ; countdown
e779  m0  sec
e77a  m0  sbc #imm
e77d  m0  bcc $e784
e77f  m0  sta $0060,y
e782  m0  bra $e79f
e784  m0  jsr $e7d4              ; obj_spawn_linked
e787  m0  ldy $70
e789  m0  bcs $e79f
e78b  m0  sep #$20
e78d  m1  lda $0060,y
e790  m1  sta $0061,y
e793  m1  rep #$20
e795  m0  tyx
e796  m0  inc $5c,x
e798  m0  lda #imm               ; effect command
e79b  m0  jsl $b28012            ; snd_queue_effect
e79f  m0  sec
e7a0  m0  rts

; Highlight the newest child (X) of the spawner (Y).
.routine be_spawner_highlight be:e7a1 be:e7d3 21 m0=21
.insn be:e7a8 be:e7b3 be:e7ba be:e7bd be:e7c5 be:e7ca be:e7ce be:e7d3
e7a1  m0  lda $005e,y
e7a4  m0  clc
e7a5  m0  adc $005f,y
e7a8  m0  and #imm
e7ab  m0  cmp $005c,y
e7ae  m0  bne $e7c2
e7b0  m0  lda $005e,y
e7b3  m0  cmp #imm
e7b6  m0  bcc $e7c2
e7b8  m0  lda $00                ; frame_tick
e7ba  m0  and #imm
e7bd  m0  cmp #imm
e7c0  m0  bcc $e7cb
e7c2  m0  lda $006a,y
e7c5  m0  and #imm
e7c8  m0  sta $26,x
e7ca  m0  rts
e7cb  m0  lda $006a,y
e7ce  m0  ora #imm
e7d1  m0  sta $26,x
e7d3  m0  rts

; obj_spawn_linked: makes a child at the spawner's position and tags it with
; the spawner's place in the object table; the division goes on in the next
; page, which also holds obj_spawn_linked_exit at $E820.
.insn be:e7d4 be:e7d8 be:e7e2 be:e7fb be:e7fe
e7d4  m0  jsl $bbab29            ; obj_despawn_test
e7d8  m0  bcs $e820              ; obj_spawn_linked_exit
e7da  m0  ldx $70
e7dc  m0  ldy $6c,x              ; template index
e7de  m0  jsl $bb860c            ; obj_spawn_alt
e7e2  m0  bcs $e820
e7e4  m0  ldx $70
e7e6  m0  ldy $76                ; slot_ptr
e7e8  m0  sty $4c,x
e7ea  m0  lda $0026,y
e7ed  m0  sta $6a,x
e7ef  m0  lda $12,x
e7f1  m0  sta $0012,y
e7f4  m0  lda $16,x
e7f6  m0  sta $0016,y
e7f9  m0  txa
e7fa  m0  sec
e7fb  m0  sbc #imm
e7fe  m0  sta $4204              ; dividend
