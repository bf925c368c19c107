; Bank $B2, page $D800: the anchor-indexed pair lookup and a two-state
; handler whose state routine records the frame and moves on.
.page b2:d800
.total 30
.modes m0=30

; obj_table_pair_lookup: A = key, Y = record; DP $20 and A = the two values.
.routine obj_table_pair_lookup b2:d82f b2:d860 23 m0=23
d82f  m0          sta $1a                ; key
d831  m0          lda $005e,y            ; motion_anchor_y
d834  m0          sta $22
d836  m0          asl a
d837  m0          tay
d838  m0          lda $d861,y            ; first value
d83b  m0          and #imm
d83e  m0          bne $d843
d840  m0          lda #imm               ; default
d843  m0          sta $20
d845  m0          lda $22
d847  m0          bne $d858
d849  m0          lda $1a
d84b  m0          cmp #imm
d84e  m0          bne $d858
d850  m0          lda $20
d852  m0          clc
d853  m0          adc #imm
d856  m0          sta $20
d858  m0          lda $d862,y            ; second value
d85b  m0          and #imm
d85e  m0          ldy $70
d860  m0          rts
.data b2:d861 b2:d8f3 pair_table

.routine pair_state_dispatch b2:d8f4 b2:d8f6 1 m0=1
d8f4  m0          jmp ($d8f7,x)
.data b2:d8f7 b2:d8fa pair_states

.routine pair_state_record_frame b2:d8fb b2:d909 6 m0=6
.insn b2:d907
d8fb  m0          lda $0024,y            ; frame
d8fe  m0          sta $005c,y
d901  m0          tyx
d902  m0          inc $38,x
d904  m0          stx $1c5d
d907  m0          jml [$04f5]
