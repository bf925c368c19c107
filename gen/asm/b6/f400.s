; Bank $B6, $F400 page: the dispatcher of the bank's routine table, the table
; routines whose code lies here, and the tail of an object routine that removes
; another object and counts down the area goal.
.page b6:f400
.total 85
.modes m0=85
.routine b6_run_routine b6:f54c b6:f552 4 m0=4
; The routine's own 24 instructions (the .insn list below) plus the three
; entries decoded out of step inside them ($F60B, $F60E, $F618) start in its span.
.routine b6_lead_side_script b6:f609 b6:f63b 27 m0=27
.routine b6_turn_or_rate b6:f63c b6:f658 14 m0=14
.routine b6_delete_other_tail b6:f6bb b6:f6d1 9 m0=9
.routine b6_rate_min b6:f7b2 b6:f7c6 11 m0=11
.insn b6:f54c b6:f54e b6:f54f b6:f550
.insn b6:f609 b6:f60a b6:f60d b6:f60f b6:f610 b6:f613 b6:f616 b6:f617 b6:f619 b6:f61b b6:f61d b6:f61e
.insn b6:f620 b6:f623 b6:f625 b6:f628 b6:f62a b6:f62d b6:f631 b6:f632 b6:f634 b6:f637 b6:f638 b6:f63a
.insn b6:f63c b6:f63d b6:f63f b6:f641 b6:f642 b6:f644 b6:f647 b6:f64b b6:f64c b6:f64f b6:f651 b6:f653 b6:f656 b6:f658
.insn b6:f6bb b6:f6bc b6:f6be b6:f6c2 b6:f6c5 b6:f6c8 b6:f6cc b6:f6cf b6:f6d1
.insn b6:f7b2 b6:f7b4 b6:f7b6 b6:f7b8 b6:f7ba b6:f7bd b6:f7be b6:f7c0 b6:f7c2 b6:f7c4 b6:f7c6
.insn b6:f5dc b6:f607 b6:f60b b6:f60e b6:f618
; The routine table: words $F553-$F608. Its last words ($F5DC on) are also
; entries, decoded as instructions, so only the words before them are data here.
.data b6:f553 b6:f5db b6_routine_table

; A = routine number; jumps to the routine with Y = the current object.
f54c  m0  ldy $70                ; current_object_ptr
f54e  m0  asl a
f54f  m0  tax
f550  m0  jmp ($f553,x)          ; b6_routine_table

; Last words of the routine table, decoded as instructions: their bytes are
; table contents, read from the ROM.
; 20 entries lie in $F5DC-$F607 and only the first and the last are known:
; a run of 19 in $F5DC-$F606, then the one at $F607.
.unknown 19 m0 f5dc f606
f5dc  m0  ???                    ; not determinable: routine table word
f607  m0  ???                    ; not determinable: routine table word, runs on into $F60B

; Starts script $01B4 ($01B3 in state 2) when the lead looks toward the object
; and the object's target velocity agrees with its facing, or when the lead
; looks away and both face the same way.
f609  m0  tyx
f60a  m0  ldy $04f9              ; player_lead_ptr
f60b  m0  sbc $b504,y            ; decoded inside the LDY above
f60d  m0  lda $12,x              ; pos_x pixel
f60e  m0  ora ($38)              ; decoded inside the LDA above
f60f  m0  sec
f610  m0  sbc $0012,y            ; lead pos_x pixel
f613  m0  eor $001e,y            ; lead attr
f616  m0  asl a
f617  m0  bmi $f632              ; lead looks away
f618  m0  ora $30b5,y            ; decoded inside the branch above
f619  m0  lda $30,x              ; target_vel_x
f61b  m0  eor $1e,x              ; attr
f61d  m0  asl a
f61e  m0  bmi $f631              ; choice: set returns through the RTL at $F631
f620  m0  lda #$01b3
f623  m0  ldy $38,x              ; choice: the state word is compared in Y
f625  m0  cpy #$0002
f628  m0  beq $f62d
f62a  m0  lda #$01b4
f62d  m0  jsl $b9a000            ; script_start
f631  m0  rtl
f632  m0  lda $1e,x              ; attr
f634  m0  eor $001e,y            ; lead attr
f637  m0  asl a
f638  m0  bpl $f620              ; same facing: start the script
f63a  m0  bra $f631              ; choice: the return is a branch to the RTL above

; Starts script $01C7 when the target velocity points against the facing, else
; sets the script rate from the sign of vel_y ($0100 negative, $00FF otherwise).
f63c  m0  tyx
f63d  m0  lda $30,x              ; target_vel_x
f63f  m0  eor $1e,x              ; attr
f641  m0  asl a
f642  m0  bpl $f64c
f644  m0  lda #$01c7
f647  m0  jsl $b9a000            ; script_start
f64b  m0  rtl
f64c  m0  lda #$0100
f64f  m0  ldy $2e,x              ; choice: vel_y sign tested by a load into Y
f651  m0  bmi $f656
f653  m0  lda #$00ff
f656  m0  sta $44,x              ; script_rate
f658  m0  rtl

; Tail: record on the stack becomes current, the record in Y is deleted, the
; goal count drops, sound list $2F plays, state := 1.
f6bb  m0  plx
f6bc  m0  stx $70                ; current_object_ptr
f6be  m0  jsl $b6f3e7            ; obj_delete_y
f6c2  m0  dec $051d              ; goal_count
f6c5  m0  lda #$002f
f6c8  m0  jsl $bff006            ; bf_keyed_lookup_8012
f6cc  m0  lda #$0001
f6cf  m0  sta $38,x              ; state
f6d1  m0  rtl

; A = lower bound: script_rate := |vel_x| when not below the bound (unsigned),
; else the bound.
f7b2  m0  ldx $70                ; current_object_ptr
f7b4  m0  sta $1a
f7b6  m0  lda $2a,x              ; vel_x
f7b8  m0  bpl $f7be
f7ba  m0  eor #$ffff
f7bd  m0  inc a
f7be  m0  cmp $1a
f7c0  m0  bcs $f7c4
f7c2  m0  lda $1a
f7c4  m0  sta $44,x              ; script_rate
f7c6  m0  rtl

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b6:f6c8 jsl
