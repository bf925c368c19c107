; Bank $B8, page $CC00: the two closing paths of the fall start, the
; controller dispatcher with the pad-change recorder and the four group
; dispatchers, then the first tables of input actions (38 words each).
; The first two bytes are the operand of the load at $CBFF (previous page).
.page b8:cc00
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 134
.modes m0=134
.inmode m0 b8:cc02 b8:cd64

; Mounted close of the fall start: X = the current object, Y = the state.
.routine player_fall_close_mounted b8:cc02 b8:cc12 7 m0=7
.insn b8:cc02 b8:cc0e
cc02  m0  sty $38,x              ; state
cc04  m0  lda #imm               ; fall speed
cc07  m0  sta $2e,x              ; vel_y
cc09  m0  stz $34,x              ; target_vel_y
cc0b  m0  lda #imm               ; script for the mount kind
cc0e  m0  jsl $b9a015            ; script_start_player_mount
cc12  m0  rts

; Close of the fall start for a lead that carries the partner.
.routine player_fall_close_carrying b8:cc13 b8:cc28 9 m0=9
.insn b8:cc13 b8:cc24
cc13  m0  ldx $70                ; current_object_ptr
cc15  m0  lda #imm               ; state
cc18  m0  sta $38,x
cc1a  m0  lda #imm               ; fall speed
cc1d  m0  sta $2e,x              ; vel_y
cc1f  m0  stz $34,x              ; target_vel_y
cc21  m0  lda #imm               ; script
cc24  m0  jsl $b9a009            ; script_start_player
cc28  m0  rts

; player_input_dispatch: A = the input row. For the lead, while the
; brightness word allows it, copies the pad, records watched changes and runs
; one action of each group and one per held single button. The four return
; points after the button tables of X, L, R and Select start three bytes of
; code that runs in the interpreter.
.routine player_input_dispatch b8:cc29 b8:cceb 68 m0=68
.insn b8:cc29 b8:cc4d b8:cc4e b8:cc68 b8:cc6b b8:cc6e b8:cc71 b8:cc74 b8:cc77
.insn b8:cc85 b8:cc88 b8:cc96 b8:cc9c b8:cca7 b8:ccad b8:ccb8 b8:ccbe b8:ccc9
.insn b8:cccf b8:ccda b8:ccdd
; the four return points: code the page holds no entry for, up to the next
; test's entry (the interpreter runs it)
.noentry b8:cc99 b8:cc9b return_after_x
.noentry b8:ccaa b8:ccac return_after_l
.noentry b8:ccbb b8:ccbd return_after_r
.noentry b8:cccc b8:ccce return_after_select
cc29  m0  asl a
cc2a  m0  sta $04de              ; player_input_row
cc2d  m0  lda #imm               ; bits cleared on every call
cc30  m0  trb $05b1              ; state_flags_2
cc33  m0  ldx $70                ; current_object_ptr
cc35  m0  cpx $04f9              ; player_lead_ptr
cc38  m0  bne $cc4c
cc3a  m0  lda $04ec              ; brightness word
cc3d  m0  bmi $cc4c              ; fade in progress
cc3f  m0  cmp #imm               ; first limit
cc42  m0  bcc $cc4e
cc44  m0  and #imm
cc47  m0  cmp #imm               ; second limit
cc4a  m0  bcs $cc4e
cc4c  m0  clc                    ; skipped
cc4d  m0  rts
cc4e  m0  lda $04da              ; active_pad_pressed
cc51  m0  sta $04e2              ; player_pad_pressed
cc54  m0  lda $04d6              ; active_pad_held
cc57  m0  sta $04e0              ; player_pad_held
cc5a  m0  ldy $72                ; companion_block_ptr
cc5c  m0  lda $04e0              ; choice: each block word is loaded from its pad copy (only that fills $CC4E-$CC67)
cc5f  m0  sta $0004,y            ; companion_block.pad_held
cc62  m0  lda $04e2
cc65  m0  sta $0002,y            ; companion_block.pad_pressed
cc68  m0  jsr $ccec              ; player_record_pad_change
cc6b  m0  jsr $cd13              ; player_dispatch_input_group1
cc6e  m0  jsr $cd2c              ; player_dispatch_input_group2
cc71  m0  jsr $cd45              ; player_dispatch_input_group3
cc74  m0  jsr $cd56              ; player_dispatch_input_group4
cc77  m0  lda $04e0              ; player_pad_held
cc7a  m0  bit #$0080             ; A
cc7d  m0  beq $cc8b              ; a clear bit goes on to the next test with A kept, past the reload
cc7f  m0  ldx $04de              ; player_input_row
cc82  m0  pea $cc87              ; choice: the return address is pushed by PEA (a PER of the same three bytes would push the same word), then the action is entered by JMP (abs,X)
cc85  m0  jmp ($ce97,x)          ; table 5
cc88  m0  lda $04e0              ; player_pad_held
cc8b  m0  bit #$0040             ; X
cc8e  m0  beq $cc9c
cc90  m0  ldx $04de
cc93  m0  pea $cc98
cc96  m0  jmp ($cf2f,x)          ; table 7
cc9c  m0  bit #$0020             ; L
cc9f  m0  beq $ccad
cca1  m0  ldx $04de
cca4  m0  pea $cca9
cca7  m0  jmp ($cfc7,x)          ; table 9
ccad  m0  bit #$0010             ; R
ccb0  m0  beq $ccbe
ccb2  m0  ldx $04de
ccb5  m0  pea $ccba
ccb8  m0  jmp ($d013,x)          ; table 10
ccbe  m0  bit #$2000             ; Select
ccc1  m0  beq $cccf
ccc3  m0  ldx $04de
ccc6  m0  pea $cccb
ccc9  m0  jmp ($d0ab,x)          ; table 12
cccf  m0  bit #$1000             ; Start
ccd2  m0  beq $cce0
ccd4  m0  ldx $04de
ccd7  m0  pea $ccdc
ccda  m0  jmp ($d05f,x)          ; table 11
ccdd  m0  lda $04e0              ; player_pad_held
cce0  m0  ldx $70                ; current_object_ptr
cce2  m0  lda $05b1              ; state_flags_2
cce5  m0  and #imm
cce8  m0  cmp #imm
cceb  m0  rts

; player_record_pad_change: stamps the last change of a watched button,
; separately for changes to held and to released.
.routine player_record_pad_change b8:ccec b8:cd12 20 m0=20
.insn b8:ccf2 b8:ccfc
ccec  m0  ldx $72                ; companion_block_ptr
ccee  m0  lda $18,x              ; held_at_change
ccf0  m0  eor $04,x              ; pad_held
ccf2  m0  and #imm               ; watched mask
ccf5  m0  bne $ccf8
ccf7  m0  rts
ccf8  m0  lda $04,x
ccfa  m0  sta $18,x
ccfc  m0  and #imm               ; on mask
ccff  m0  beq $cd0a
cd01  m0  lda $1a,x              ; on_change_tick
cd03  m0  sta $1c,x              ; on_change_tick_prev
cd05  m0  lda $00                ; frame_tick
cd07  m0  sta $1a,x
cd09  m0  rts
cd0a  m0  lda $1e,x              ; off_change_tick
cd0c  m0  sta $20,x              ; off_change_tick_prev
cd0e  m0  lda $00
cd10  m0  sta $1e,x
cd12  m0  rts

; The group dispatchers: each enters one action through its tables.
.routine player_dispatch_input_group1 b8:cd13 b8:cd2b 9 m0=9
.insn b8:cd19 b8:cd21
cd13  m0  ldx $04de              ; player_input_row
cd16  m0  lda $04e0              ; player_pad_held
cd19  m0  and #imm               ; mask 1a
cd1c  m0  bne $cd21
cd1e  m0  jmp ($d0f7,x)          ; table 13
cd21  m0  and #imm               ; mask 1b
cd24  m0  bne $cd29
cd26  m0  jmp ($cd67,x)          ; table 1
cd29  m0  jmp ($cdb3,x)          ; table 2

.routine player_dispatch_input_group2 b8:cd2c b8:cd44 9 m0=9
.insn b8:cd32 b8:cd3a
cd2c  m0  ldx $04de
cd2f  m0  lda $04e0
cd32  m0  and #imm               ; mask 2a
cd35  m0  bne $cd3a
cd37  m0  jmp ($d143,x)          ; table 14
cd3a  m0  and #imm               ; mask 2b
cd3d  m0  bne $cd42
cd3f  m0  jmp ($cdff,x)          ; table 3
cd42  m0  jmp ($ce4b,x)          ; table 4

.routine player_dispatch_input_group3 b8:cd45 b8:cd55 6 m0=6
.insn b8:cd4b
cd45  m0  ldx $04de
cd48  m0  lda $04e0
cd4b  m0  and #imm               ; mask 3
cd4e  m0  bne $cd53
cd50  m0  jmp ($d18f,x)          ; table 15
cd53  m0  jmp ($cee3,x)          ; table 6

.routine player_dispatch_input_group4 b8:cd56 b8:cd66 6 m0=6
.insn b8:cd5c b8:cd64
cd56  m0  ldx $04de
cd59  m0  lda $04e0
cd5c  m0  and #imm               ; mask 4
cd5f  m0  bne $cd64
cd61  m0  jmp ($d1db,x)          ; table 16
cd64  m0  jmp ($cf7b,x)          ; table 8

.data b8:cd67 b8:cfff player_input_tables
