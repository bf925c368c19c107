; Bank $B6, $C800 page: the parameter hand-over to another record, with two
; hardware divisions by the giver's divisor byte.
.page b6:c800
.total 32
.modes m0=26 m1=6
; obj_copy_params_to_other: X = the giving record, Y = the receiving record.
.routine obj_copy_params_to_other b6:c96a b6:c9bd 32 m0=26 m1=6
.inmode m1 b6:c98e b6:c992
.inmode m1 b6:c9a6 b6:c9aa
.insn b6:c994 b6:c9ac
c96a  m0  lda $5c,x              ; motion_anchor_x of the giver
c96c  m0  sta $0062,y            ; motion_speed_x of the receiver
c96f  m0  lda $68,x              ; work_68
c971  m0  sta $0064,y            ; motion_range_y
c974  m0  lda $2c,x
c976  m0  sta $002c,y            ; field_2c
c979  m0  lda $32,x
c97b  m0  sta $0032,y            ; field_32
c97e  m0  lda #imm               ; the receiver's anchor, also the first dividend
c981  m0  sta $005c,y
c984  m0  sta $4204              ; WRDIVL/WRDIVH
c987  m0  lda $1a,x              ; field_1a: the divisor in the low byte
c989  m0  sta $006a,y            ; work_6a
c98c  m0  sep #$20
c98e  m1  pha                    ; choice: the divisor byte kept from the field_1a load
c98f  m1  sta $4206              ; WRDIVB
c992  m1  rep #$20
c994  m0  jsl $b58003            ; util_divider_wait
c998  m0  lda $4214              ; RDDIVL/RDDIVH: the quotient
c99b  m0  sta $005e,y            ; motion_anchor_y
c99e  m0  lda #imm               ; second dividend
c9a1  m0  sta $4204
c9a4  m0  sep #$20
c9a6  m1  pla                    ; the divisor byte back
c9a7  m1  sta $4206
c9aa  m1  rep #$20
c9ac  m0  jsl $b58003            ; util_divider_wait
c9b0  m0  lda $4214
c9b3  m0  sta $0044,y            ; script_rate
c9b6  m0  lda #imm               ; script number
c9b9  m0  jsl $b9a000            ; script_start
c9bd  m0  rts
