; Bank $B5, utility bodies: class bit clearing, the divider delay, sign
; extension, the object delta, the bounded random number and its generator step.
.page b5:f000
.modes m0=75 m1=2

; util_class_clear_bits: the store and return sit just before the entry.
.routine util_class_clear_bits_tail b5:f14f b5:f151 2 m0=2
.routine util_class_clear_bits b5:f152 b5:f158 3 m0=3
.insn b5:f14f b5:f151 b5:f152
f14f  m0  sta $3a,x              ; object_record.class
f151  m0  rtl
f152  m0  lda $3a,x              ; util_class_clear_bits
f154  m0  and #imm               ; bits kept
f157  m0  bra $f14f

; util_divider_wait: a call to its own return, then that return.
.routine util_divider_wait b5:f17e b5:f182 2 m0=2
.insn b5:f182
f17e  m0  jsl $b5f182
f182  m0  rtl

; util_sign_extend: only bit 7 decides.
.routine util_sign_extend b5:f1b2 b5:f1be 6 m0=6
.insn b5:f1ba b5:f1be
f1b2  m0  bit #$0080
f1b5  m0  beq $f1bb
f1b7  m0  ora #imm               ; high byte set
f1ba  m0  rtl
f1bb  m0  and #imm               ; high byte cleared
f1be  m0  rtl

; util_object_delta: X = first record, Y = second; $1a horizontal distance,
; $1c vertical distance, $1e direction bits.
.routine util_object_delta b5:f1bf b5:f1e3 19 m0=19
.insn b5:f1e3
f1bf  m0  stz $1e
f1c1  m0  lda $12,x              ; the first record's word, direct-page indexed
f1c3  m0  sec                    ; choice: the carry set after the load
f1c4  m0  sbc $0012,y
f1c7  m0  bpl $f1cf
f1c9  m0  eor #imm
f1cc  m0  inc a
f1cd  m0  inc $1e
f1cf  m0  sta $1a
f1d1  m0  lda $16,x
f1d3  m0  sec
f1d4  m0  sbc $0016,y
f1d7  m0  bpl $f1e1
f1d9  m0  eor #imm
f1dc  m0  inc a
f1dd  m0  inc $1e
f1df  m0  inc $1e
f1e1  m0  sta $1c
f1e3  m0  rtl

; util_random_below: A = bound. The bound is halved below a limit, the random
; word divided by it, and the remainder scaled back up.
.routine util_random_below b5:f2b9 b5:f2f5 31 m0=29 m1=2
.inmode m1 b5:f2db b5:f2de
.insn b5:f2c0 b5:f2c4 b5:f2e0 b5:f2e4 b5:f2f5
f2b9  m0  phx
f2ba  m0  pei ($1a)
f2bc  m0  pha
f2bd  m0  ldx #imm               ; starting count
f2c0  m0  jsl $b5f2f6            ; util_random_step
f2c4  m0  sta $001a              ; choice: the random word stored by absolute address (the byte the run needs before $f2db)
f2c7  m0  lda $01,s              ; the bound
f2c9  m0  cmp #imm               ; normalising limit
f2cc  m0  bcc $f2d2
f2ce  m0  lsr a
f2cf  m0  inx
f2d0  m0  bra $f2c9
f2d2  m0  pha
f2d3  m0  lda $1a
f2d5  m0  sta $4204              ; WRDIVL/WRDIVH
f2d8  m0  pla
f2d9  m0  sep #$20
f2db  m1  sta $4206              ; WRDIVB: starts the division
f2de  m1* rep #$20               ; the return to 16 bits: run on from the store, no entry of its own (the one mode-1 entry is $f2db)
f2e0  m0  jsl $b5f17e            ; util_divider_wait
f2e4  m0  lda $4216              ; RDMPYL/RDMPYH: the remainder
f2e7  m0  cpx #imm               ; count to scale back to
f2ea  m0  beq $f2f0
f2ec  m0  asl a
f2ed  m0  dex
f2ee  m0  bra $f2e7
f2f0  m0  plx                    ; the reduced bound dropped into X (A holds the result, Y is kept)
f2f1  m0  plx                    ; the saved $1a word, through X
f2f2  m0  stx $1a
f2f4  m0  plx
f2f5  m0  rtl

; util_random_step: carry in; A = random word, carry = bit 15 of the old s1.
.routine util_random_step b5:f2f6 b5:f30b 14 m0=14
.insn b5:f30b
f2f6  m0  lda $02                ; choice: s0 pushed through A
f2f8  m0  pha
f2f9  m0  lda $04
f2fb  m0  rol a
f2fc  m0  pha
f2fd  m0  lda $03                ; choice: m loaded, then combined with t on the stack
f2ff  m0  eor $01,s
f301  m0  sta $02
f303  m0  pla
f304  m0  pla
f305  m0  sta $04
f307  m0  lda $02
f309  m0  inc $02
f30b  m0  rtl

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b5:f182 rtl
