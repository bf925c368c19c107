; Bank $B6, $F800 page: two routines of the bank's routine table, run on the
; current object by the animation-script callback.
.page b6:f800
.total 13
.modes m0=13
.routine b6_rate_turn_script b6:f8af b6:f8c4 11 m0=11
.routine b6_rate_min_c0 b6:f8c5 b6:f8ca 2 m0=2
.insn b6:f8af b6:f8b2 b6:f8b4 b6:f8b5 b6:f8b7 b6:f8b9 b6:f8bb b6:f8bc b6:f8be b6:f8c0 b6:f8c4
.insn b6:f8c5 b6:f8c8

; Starts script $0204 when the target velocity is non-zero and points against
; the facing (bit 14 of velocity xor attr).
f8af  m0  lda #$0204
f8b2  m0  sta $1a
f8b4  m0  tyx
f8b5  m0  lda $30,x              ; target_vel_x
f8b7  m0  beq $f8c4
f8b9  m0  eor $1e,x              ; attr
f8bb  m0  asl a
f8bc  m0  bpl $f8c4
f8be  m0  lda $1a
f8c0  m0  jsl $b9a000            ; script_start
f8c4  m0  rtl

; Script rate from the horizontal speed, at least $00C0.
f8c5  m0  lda #$00c0
f8c8  m0  jmp $f7b2
