; Bank $B2, page $9000: the 16.8 position steps of the screen objects and
; the carrier offset table after them.
.page b2:9000

; mode_obj_move_x / _move_y: fraction first, its carry into the pixel word;
; the high velocity byte is sign-filled by a BIT test that keeps the carry.
.routine mode_obj_move_x b2:903b b2:9056 13 m0=13
.insn b2:903b
903b  m0          lda $29,x
903d  m0          and #imm
9040  m0          clc
9041  m0          adc $10,x
9043  m0          sta $10,x
9045  m0          lda $2b,x
9047  m0          and #imm
904a  m0          bit #$0080               ; bit 7 of the high velocity byte
904d  m0          beq $9052
904f  m0          ora #imm                 ; sign fill
9052  m0          adc $12,x
9054  m0          sta $12,x
9056  m0          rts

.routine mode_obj_move_y b2:9057 b2:9072 13 m0=13
.insn b2:9057
9057  m0          lda $2d,x
9059  m0          and #imm
905c  m0          clc
905d  m0          adc $14,x
905f  m0          sta $14,x
9061  m0          lda $2f,x
9063  m0          and #imm
9066  m0          bit #$0080               ; bit 7 of the high velocity byte
9069  m0          beq $906e
906b  m0          ora #imm                 ; sign fill
906e  m0          adc $16,x
9070  m0          sta $16,x
9072  m0          rts

.data b2:9073 b2:90ab mode_passenger_offsets
