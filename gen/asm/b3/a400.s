; Bank $B3, page $A400: the wipe window writer from its first return on; the
; frame exit, the map patch and two frame handlers follow (not listed yet).
.page b3:a400
.share wipe_window a402 a62d 205 m0=150 m1=55
.share exit_and_handlers pending

; scene_vblank_wipe_window, from the return of its last CGRAM call. The band
; lives in $7E:A21C (left), $7E:A21E (right), $7E:A21A (limit) and $15E6 with
; its copy from the previous frame at $7E:A220; $1BF5 is the step.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
.routine scene_vblank_wipe_window_rest b3:a402 b3:a62d 205 m0=150 m1=55
.insn b3:a402 b3:a40d b3:a434 b3:a441 b3:a471 b3:a487 b3:a4ad b3:a4c4 b3:a4d7
.insn b3:a4f1 b3:a4f5 b3:a500 b3:a524 b3:a546 b3:a5a7 b3:a5b6 b3:a5c8 b3:a62d
.inmode m0 b3:a402 b3:a4c4
.inmode m1 b3:a4c6 b3:a4d5
.inmode m0 b3:a4d7 b3:a4f5
.inmode m1 b3:a4f7 b3:a4fe
.inmode m0 b3:a500 b3:a500
.inmode m1 b3:a502 b3:a522
.inmode m0 b3:a524 b3:a5de
.inmode m1 b3:a5e0 b3:a62b
a402  m0  lda $194b                 ; object_freeze_mask: frozen runs only the scroll part
a405  m0  bit #$0004
a408  m0  beq $a40d
a40a  m0  jmp $a5c8
a40d  m0  lda $7ea220               ; start the band when bit 1 goes from clear to set
a411  m0  bit #$0002
a414  m0  bne $a434
a416  m0  lda $15e6
a419  m0  bit #$0002
a41c  m0  beq $a434
a41e  m0  bit #$0004
a421  m0  beq $a428
a423  m0  lda #$0100
a426  m0  bra $a42b
a428  m0  lda #$0000
a42b  m0  sta $7ea21c
a42f  m0  inc a
a430  m0  sta $7ea21e
a434  m0  lda $15e6
a437  m0  sta $7ea220
a43b  m0  lda #$0008
a43e  m0  trb $15e6
a441  m0  lda $7ea21e               ; closed band: nothing moves
a445  m0  cmp $7ea21c
a449  m0  bcc $a4c4
a44b  m0  lda #$0008
a44e  m0  tsb $15e6
a451  m0  lda $15e6
a454  m0  bit #$0004
a457  m0  bne $a471
a459  m0  lda $7ea21e               ; leading edge toward higher X
a45d  m0  clc
a45e  m0  adc $1bf5
a461  m0  cmp $7ea21a
a465  m0  bcc $a46b
a467  m0  lda $7ea21a
a46b  m0  sta $7ea21e
a46f  m0  bra $a487
a471  m0  lda $7ea21c               ; leading edge toward lower X
a475  m0  sec
a476  m0  sbc $1bf5
a479  m0  cmp $7ea21a
a47d  m0  bcs $a483
a47f  m0  lda $7ea21a
a483  m0  sta $7ea21c
a487  m0  lda $15e6                 ; trailing edge, only while bit 1 is clear
a48a  m0  bit #$0002
a48d  m0  bne $a4c4
a48f  m0  bit #$0004
a492  m0  bne $a4ad
a494  m0  lda $7ea21c
a498  m0  clc
a499  m0  adc $1bf5
a49c  m0  cmp $7ea21a
a4a0  m0  bcc $a4a7
a4a2  m0  lda $7ea21a               ; one past the limit
a4a6  m0  inc a
a4a7  m0  sta $7ea21c
a4ab  m0  bra $a4c4
a4ad  m0  lda $7ea21e
a4b1  m0  sec
a4b2  m0  sbc $1bf5
a4b5  m0  cmp $7ea21a
a4b9  m0  bcs $a4c0
a4bb  m0  lda $7ea21a               ; one short of the limit
a4bf  m0  dec a
a4c0  m0  sta $7ea21e
a4c4  m0  sep #$20
a4c6  m1  lda #$60
a4c8  m1  sec
a4c9  m1  sbc $1973
a4cc  m1  sta $7ea23a
a4d0  m1  lda #$e0
a4d2  m1  sta $2132
a4d5  m1  rep #$20
a4d7  m0  lda $05af                 ; random fixed colour
a4da  m0  bit #$0040
a4dd  m0  bne $a500
a4df  m0  lda $15e6
a4e2  m0  and #$0010
a4e5  m0  bne $a4f1
a4e7  m0  lda $7ea21e
a4eb  m0  cmp $7ea21c
a4ef  m0  bcc $a500
a4f1  m0  jsl $808018               ; kern_random
a4f5  m0  sep #$20
a4f7  m1  and #$1f
a4f9  m1  ora #$e0
a4fb  m1  sta $2132
a4fe  m1  rep #$20
a500  m0  sep #$20
a502  m1  lda $15e6                 ; sub-screen layers
a505  m1  and #$03
a507  m1  ora #$10
a509  m1  sta $212d
a50c  m1  lda #$60                  ; one line count into four tables
a50e  m1  sec
a50f  m1  sbc $1973
a512  m1  sta $7ea15d
a516  m1  sta $7ea25d
a51a  m1  sta $7ea1ed
a51e  m1  sta $7ea26d
a522  m1  rep #$20
a524  m0  lda $7e9b5c               ; the carry out of LSR enters the ADC
a528  m0  and #$fffe
a52b  m0  lsr a
a52c  m0  adc $1975
a52f  m0  clc
a530  m0  adc #$0000
a533  m0  sta $7ea26b
a537  m0  sta $7ea26e
a53b  m0  lda $1975
a53e  m0  clc
a53f  m0  adc #$0000
a542  m0  sta $7ea271
a546  m0  lda #$0000                ; window bytes, overlapping word stores
a549  m0  sec
a54a  m0  sbc $196d
a54d  m0  bpl $a552
a54f  m0  lda #$0000
a552  m0  sta $7ea1fa
a556  m0  lda #$0100
a559  m0  sec
a55a  m0  sbc $196d
a55d  m0  cmp #$0100
a560  m0  bcc $a565
a562  m0  lda #$00ff
a565  m0  sta $7ea1fb
a569  m0  lda $7ea21c
a56d  m0  sec
a56e  m0  sbc $196d
a571  m0  bpl $a576
a573  m0  lda #$0000
a576  m0  cmp #$0100
a579  m0  bcc $a584
a57b  m0  lda #$00ff
a57e  m0  sta $7ea1fc
a582  m0  bra $a5a7
a584  m0  sta $7ea1fc
a588  m0  lda $7ea21e
a58c  m0  sec
a58d  m0  sbc $196d
a590  m0  bpl $a59b
a592  m0  lda #$0000
a595  m0  sta $7ea1fc
a599  m0  bra $a5a7
a59b  m0  cmp #$0100
a59e  m0  bcc $a5a3
a5a0  m0  lda #$00ff
a5a3  m0  sta $7ea1fd
a5a7  m0  lda $15e6
a5aa  m0  bit #$0001
a5ad  m0  bne $a5b6
a5af  m0  lda #$00ff
a5b2  m0  sta $7ea1fa
a5b6  m0  ldx #$0000                ; parity word
a5b9  m0  lda $00
a5bb  m0  bit #$0001
a5be  m0  bne $a5c3
a5c0  m0  ldx #$0001
a5c3  m0  txa
a5c4  m0  sta $7ea161
a5c8  m0  lda $7e995c               ; scroll part; the carry out of LSR enters the ADC
a5cc  m0  and #$fffe
a5cf  m0  lsr a
a5d0  m0  adc $196d
a5d3  m0  sta $7ea16a
a5d7  m0  lda $00
a5d9  m0  lsr a
a5da  m0  clc
a5db  m0  adc $196d
a5de  m0  sep #$20
a5e0  m1  sta $2111                 ; BG3HOFS, both bytes
a5e3  m1  xba
a5e4  m1  sta $2111
a5e7  m1  lda $00                   ; ripple: ten times the frame, in 8 bits
a5e9  m1  asl a
a5ea  m1  sta $1a
a5ec  m1  asl a
a5ed  m1  asl a
a5ee  m1  clc
a5ef  m1  adc $1a
a5f1  m1  and #$0f
a5f3  m1  sec
a5f4  m1  sbc $00
a5f6  m1  clc
a5f7  m1  adc $196d
a5fa  m1  sta $7ea24e
a5fe  m1  lda $196d
a601  m1  clc
a602  m1  adc $7ea254
a606  m1  sta $7ea24b
a60a  m1  lda $196d
a60d  m1  sta $210d
a610  m1  lda $196e
a613  m1  sta $210d
a616  m1  lda $1975                 ; one byte for both vertical offsets
a619  m1  sta $2110
a61c  m1  stz $2110
a61f  m1  sta $210e
a622  m1  stz $210e
a625  m1  lda $04ec
a628  m1  sta $2100
a62b  m1  rep #$20
a62d  m0  rts
