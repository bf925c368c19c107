; Bank $BE, page $E800: the end of obj_spawn_linked (which starts on the page
; before), the fixed sound effect sender and obj_solid_register, the service
; behind slot $C048 of the bank $BE service table.
.page be:e800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 99
.modes m0=96 m1=3
.inmode m0 be:e801 be:e801
.inmode m1 be:e803 be:e808
.inmode m0 be:e80a be:e820
.inmode m0 be:e83d be:e840
.inmode m0 be:e919 be:e9d8
.data be:e821 be:e83c untranslated
.data be:e844 be:e918 untranslated

; obj_spawn_linked_tail: the division was started with the dividend written on
; the page before; the two loads between divisor and quotient are discarded
; but make their reads. The RTS is obj_spawn_linked_exit.
.routine obj_spawn_linked_tail be:e801 be:e820 14 m0=11 m1=3
.operand be:e804 be:e813 be:e819
.insn be:e820
e801  m0  sep #$20
e803  m1  lda #imm               ; divisor
e805  m1  sta $4206              ; starts the division
e808  m1  rep #$20
e80a  m0  lda [$00]              ; discarded
e80c  m0  lda ($00)              ; discarded
e80e  m0  lda $4214              ; quotient
e811  m0  xba
e812  m0  ora #imm
e815  m0  sta $000a,y            ; placement_flags of the spawned object
e818  m0  ldy #imm               ; object kind
e81b  m0  jsl $bb8585            ; obj_spawn; its result is not examined
e81f  m0  clc
e820  m0  rts                    ; obj_spawn_linked_exit

; be_send_fixed_effect: snd_send_effect returns straight to the caller.
.routine be_send_fixed_effect be:e83d be:e843 2 m0=2
.operand be:e83e
e83d  m0  lda #imm               ; sound effect
e840  m0  jml $b28018            ; snd_send_effect

; obj_solid_register: registers the current object as the solid object with
; its box unless a player stands within its X range, and handles a contact.
.routine obj_solid_register be:e919 be:e9d8 83 m0=83
.operand be:e930 be:e938 be:e957 be:e961 be:e98c be:e99d be:e9a9 be:e9ae be:e9c6 be:e9ce be:e9d4
.insn be:e936 be:e953 be:e96b be:e973 be:e9d8
e919  m0  ldx $70                ; current_object_ptr
e91b  m0  lda $68,x              ; countdown
e91d  m0  beq $e921
e91f  m0  dec $68,x
e921  m0  lda $5c,x              ; rest position
e923  m0  sec
e924  m0  sbc $16,x              ; pos_y
e926  m0  beq $e937
e928  m0  cpx $cc                ; solid_object_ptr
e92a  m0  bne $e92e
e92c  m0  stz $cc
e92e  m0  clc
e92f  m0  adc #imm
e932  m0  cmp $5e,x              ; bound of the range test
e934  m0  bcc $e937
e936  m0  rtl
e937  m0  lda #imm               ; box index
e93a  m0  jsl $bce43c            ; obj_box_build_fixed
e93e  m0  cpx $cc
e940  m0  beq $e973
e942  m0  ldy $04f9              ; player_lead_ptr
e945  m0  lda $0012,y            ; pos_x
e948  m0  cmp $1840              ; left edge
e94b  m0  bcc $e953
e94d  m0  inc a
e94e  m0  cmp $1844              ; right edge
e951  m0  bcc $e992              ; the lead stands in the range
e953  m0  lda $05af              ; state_flags
e956  m0  and #imm
e959  m0  bne $e973
e95b  m0  ldy $04fd              ; player_partner_ptr
e95e  m0  lda $3a,x              ; class
e960  m0  and #imm
e963  m0  beq $e973
e965  m0  lda $0012,y            ; pos_x
e968  m0  cmp $1840
e96b  m0  bcc $e953              ; back to the state_flags test
e96d  m0  inc a
e96e  m0  cmp $1844
e971  m0  bcc $e992              ; the partner stands in the range
e973  m0  ldx $70                ; register
e975  m0  stx $cc
e977  m0  lda $1840
e97a  m0  sta $4c,x
e97c  m0  lda $1844
e97f  m0  sta $4e,x
e981  m0  lda $1842
e984  m0  sta $50,x
e986  m0  lda $1846
e989  m0  sta $52,x
e98b  m0  lda #imm               ; class bits
e98e  m0  ora $3a,x
e990  m0  sta $3a,x
e992  m0  ldx $70
e994  m0  lda $68,x
e996  m0  bne $e9d8              ; counting down: no contact handling
e998  m0  jsl $bce425            ; obj_box_build
e99c  m0  lda #imm               ; contact parameter
e99f  m0  jsl $bec2f9            ; obj_attack, second entry
e9a3  m0  bcc $e9d8              ; choice: no contact returns by the last RTL, not the one at $E936
e9a5  m0  lda $17c6              ; player_request
e9a8  m0  cmp #imm
e9ab  m0  bne $e9b6
e9ad  m0  lda #imm               ; request posted
e9b0  m0  jsl $b88069            ; player_post_request
e9b4  m0  bcs $e9d8              ; choice: refused returns by the last RTL, not the one at $E936
e9b6  m0  ldy $78                ; other_object_ptr
e9b8  m0  lda $50,x              ; top edge kept in the record
e9ba  m0  sec
e9bb  m0  sbc $0016,y            ; pos_y of the touched object
e9be  m0  asl a
e9bf  m0  asl a
e9c0  m0  asl a
e9c1  m0  asl a
e9c2  m0  sta $17cc
e9c5  m0  lda #imm
e9c8  m0  bit $17ca
e9cb  m0  bpl $e9d0
e9cd  m0  lda #imm
e9d0  m0  sta $17ca
e9d3  m0  lda #imm               ; countdown reload
e9d6  m0  sta $68,x
e9d8  m0  rtl

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn be:e99f
