; Bank $B9, motion library page 5: the rest of the terrain step (falling
; branch, blocked vertical phase, terrain flags), the ground probe and its
; entries, the wall stop, the X and Y terrain moves, sine and cosine, and the
; start of the sine table.
.page b9:f000
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 255
.modes m0=249 m1=6

.routine motion_terrain_vertical_tail b9:f000 b9:f0a1 73 m0=73
.operand b9:f01c b9:f02a b9:f03f b9:f04b b9:f052 b9:f05c b9:f065 b9:f06c b9:f073 b9:f078
.operand b9:f086 b9:f089 b9:f092 b9:f095
.insn b9:f00c b9:f00f b9:f019 b9:f02d b9:f032 b9:f034 b9:f03e b9:f048 b9:f05b b9:f060 b9:f083 b9:f0a0
f000  m0          bne $f007
f002  m0          stz $1a,x
f004  m0          brl $f119
f007  m0          sty $18,x              ; field_18 := the probe result
f009  m0          brl $f119
f00c  m0          jsr $f13a              ; falling branch
f00f  m0          tay
f010  m0          bcs $f05b
f012  m0          sec
f013  m0          sbc $16,x
f015  m0          beq $f019
f017  m0          bpl $f060              ; ground below the feet
f019  m0          lda $a2                ; landing test
f01b  m0          and #imm
f01e  m0          bne $f05b
f020  m0          lda $16,x
f022  m0          cmp $050f              ; area_level_y
f025  m0          bcs $f048
f027  m0          lda $a0
f029  m0          and #imm
f02c  m0          asl a
f02d  m0          tax
f02e  m0          lda $b9f126,x          ; motion_landing_vel_table
f032  m0          ldx $70
f034  m0          sta $2e,x              ; landing store
f036  m0          sty $16,x
f038  m0          stz $14,x
f03a  m0          sty $18,x
f03c  m0          stz $1a,x
f03e  m0          lda #imm
f041  m0          ora $28,x
f043  m0          sta $28,x
f045  m0          brl $f119
f048  m0          sty $18,x              ; at or below the level line
f04a  m0          eor #imm               ; carry set by the compare above
f04d  m0          adc $18,x
f04f  m0          bpl $f056
f051  m0          lda #imm
f054  m0          bra $f034
f056  m0          sta $1a,x
f058  m0          brl $f119
f05b  m0          lda #imm               ; no ground
f05e  m0          bra $f081
f060  m0          sta $1a,x              ; ground below
f062  m0          lda $a0
f064  m0          and #imm
f067  m0          bne $f05b
f069  m0          lda $28,x
f06b  m0          and #imm
f06e  m0          beq $f083
f070  m0          lda $a0
f072  m0          and #imm
f075  m0          beq $f07a              ; A = 0: snap distance 1
f077  m0          lda #imm
f07a  m0          inc a
f07b  m0          cmp $1a,x
f07d  m0          bcs $f019              ; choice: pulled down through BCS, the miss by BRA
f07f  m0          bra $f083
f081  m0          sta $1a,x
f083  m0          lda $28,x
f085  m0          and #imm
f088  m0          cmp #imm
f08b  m0          beq $f09e
f08d  m0          sty $18,x
f08f  m0          lda $28,x
f091  m0          and #imm
f094  m0          cmp #imm
f097  m0          bne $f0a0
f099  m0          xba
f09a  m0          sta $2e,x
f09c  m0          bra $f0a0              ; choice: the vel_y store leaves through the BRA below
f09e  m0          stz $1a,x
f0a0  m0          bra $f119

; Blocked vertical phase and the common end.
.routine motion_terrain_blocked b9:f0a2 b9:f118 53 m0=53
.routine motion_terrain_step_end b9:f119 b9:f125 7 m0=7
.data b9:f126 b9:f139 motion_landing_vel_table
.operand b9:f0b6 b9:f0c2 b9:f0c9 b9:f0ce b9:f0d3 b9:f0e4 b9:f0f1 b9:f0fa b9:f103 b9:f107 b9:f10c b9:f111 b9:f11e
.insn b9:f0a5 b9:f0b3 b9:f0bc b9:f0c6 b9:f0e1 b9:f100
f0a2  m0          jsr $f226              ; motion_terrain_move_y
f0a5  m0          jsr $f13a
f0a8  m0          sta $18,x
f0aa  m0          bcs $f0c6
f0ac  m0          sec
f0ad  m0          sbc $16,x
f0af  m0          sta $1a,x
f0b1  m0          bpl $f0c6
f0b3  m0          lda $28,x              ; inside the ground
f0b5  m0          ora #imm
f0b8  m0          sta $28,x
f0ba  m0          lda $a2
f0bc  m0          bit #$4000
f0bf  m0          beq $f0e1
f0c1  m0          and #imm
f0c4  m0          beq $f119
f0c6  m0          lda $29,x
f0c8  m0          and #imm
f0cb  m0          bne $f0d9
f0cd  m0          lda #imm
f0d0  m0          sta $18,x
f0d2  m0          lda #imm
f0d5  m0          sta $1a,x
f0d7  m0          bra $f119
f0d9  m0          lda $16,x
f0db  m0          sta $18,x
f0dd  m0          stz $1a,x
f0df  m0          bra $f119
f0e1  m0          lda $28,x
f0e3  m0          ora #imm
f0e6  m0          sta $28,x
f0e8  m0          lda $2e,x
f0ea  m0          bmi $f100
f0ec  m0          stz $14,x
f0ee  m0          lda $16,x
f0f0  m0          and #imm
f0f3  m0          sta $16,x
f0f5  m0          sta $18,x
f0f7  m0          stz $1a,x
f0f9  m0          lda #imm
f0fc  m0          sta $2e,x
f0fe  m0          bra $f119
f100  m0          lda $16,x
f102  m0          and #imm
f105  m0          clc
f106  m0          adc #imm
f109  m0          sta $16,x
f10b  m0          lda #imm
f10e  m0          sta $18,x
f110  m0          lda #imm
f113  m0          sta $1a,x
f115  m0          stz $2e,x
f117  m0          stz $34,x
f119  m0          lda $a2                ; field_1c := point flags under the mask, cell flags elsewhere
f11b  m0          eor $a0
f11d  m0          and #imm
f120  m0          eor $a0
f122  m0          sta $1c,x
f124  m0          plb
f125  m0          rtl

; Ground probe.
.routine motion_probe_ground b9:f13a b9:f162 11 m0=11
.data b9:f14c b9:f15d unreached
.routine motion_probe_map b9:f163 b9:f172 7 m0=7
.data b9:f173 b9:f180 unreached
.operand b9:f13f b9:f144 b9:f148 b9:f15f b9:f16b
.insn b9:f13e b9:f15e b9:f165 b9:f167 b9:f169 b9:f16a b9:f16d b9:f16f
f13a  m0          jsl $b9f163            ; motion_probe_map_at_pos
f13e  m0          cmp #imm
f141  m0          bmi $f15e
f143  m0          eor #imm
f146  m0          sec
f147  m0          adc #imm               ; the surface Y
f14a  m0          clc
f14b  m0          rts
f15e  m0          lda #imm               ; no ground
f161  m0          sec
f162  m0          rts
f163  m0          lda $16,x              ; motion_probe_map_at_pos
f165  m0          sta $1c                ; motion_probe_map_at_y
f167  m0          lda $12,x
f169  m0          sec                    ; motion_probe_map_at_x
f16a  m0          sbc #imm
f16d  m0          sta $1a
f16f  m0          jml $b7c766            ; bg_probe_map

; Wall stop and the terrain moves.
.routine motion_terrain_wall_stop b9:f181 b9:f1ad 22 m0=22
.data b9:f1ae b9:f1df unreached
.routine motion_terrain_move_x b9:f1e0 b9:f225 38 m0=34 m1=4
.inmode m1 b9:f1fb b9:f1fd
.inmode m1 b9:f221 b9:f223
.routine motion_terrain_move_y b9:f226 b9:f25f 32 m0=30 m1=2
.inmode m1 b9:f241 b9:f243
.operand b9:f194 b9:f19b b9:f1e5 b9:f1ea b9:f210 b9:f22b b9:f230 b9:f254 b9:f25b
.insn b9:f193 b9:f19f b9:f1a2 b9:f1e9 b9:f200 b9:f20f b9:f212 b9:f22f b9:f246 b9:f24b b9:f24c b9:f24f b9:f250 b9:f253
f181  m0          lda $54,x              ; back to prev_x with fraction 0
f183  m0          sta $12,x
f185  m0          stz $10,x
f187  m0          lda $30,x
f189  m0          sta $ae                ; wall_saved_target_vel_x
f18b  m0          stz $30,x
f18d  m0          lda $2a,x
f18f  m0          sta $b0                ; wall_saved_vel_x
f191  m0          stz $2a,x
f193  m0          lda #imm
f196  m0          ora $28,x
f198  m0          sta $28,x
f19a  m0          and #imm
f19d  m0          beq $f1ad
f19f  m0          jsr $f13a
f1a2  m0          sta $8a
f1a4  m0          sec
f1a5  m0          sbc $16,x
f1a7  m0          bpl $f1ad
f1a9  m0          lda $56,x              ; ground above the feet at prev_x: back to prev_y
f1ab  m0          sta $16,x
f1ad  m0          rts
f1e0  m0          ldx $70                ; motion_terrain_move_x
f1e2  m0          lda $29,x
f1e4  m0          and #imm
f1e7  m0          bne $f200              ; carried
f1e9  m0          ldy #imm               ; extension value
f1ec  m0          lda $2a,x
f1ee  m0          bpl $f1f1
f1f0  m0          dey
f1f1  m0          clc
f1f2  m0          adc $11,x
f1f4  m0          sta $11,x
f1f6  m0          tya
f1f7  m0          adc $13,x              ; 16 bits wide, only the low byte is stored
f1f9  m0          sep #$20
f1fb  m1          sta $13,x
f1fd  m1          rep #$20
f1ff  m0          rts
f200  m0          lda $2e,x              ; carried
f202  m0          bmi $f1e9
f204  m0          lda $18,x
f206  m0          sta $16,x
f208  m0          lda $12,x
f20a  m0          clc
f20b  m0          adc $52,x
f20d  m0          sta $12,x
f20f  m0          ldy #imm
f212  m0          lda $2a,x
f214  m0          bpl $f217
f216  m0          dey
f217  m0          clc
f218  m0          adc $11,x
f21a  m0          sta $11,x
f21c  m0          tya
f21d  m0          adc $13,x
f21f  m0          sep #$20
f221  m1          sta $13,x
f223  m1          rep #$20
f225  m0          rts
f226  m0          ldx $70                ; motion_terrain_move_y
f228  m0          lda $29,x
f22a  m0          and #imm
f22d  m0          bne $f246
f22f  m0          ldy #imm
f232  m0          lda $2e,x
f234  m0          bpl $f237
f236  m0          dey
f237  m0          clc
f238  m0          adc $15,x
f23a  m0          sta $15,x
f23c  m0          tya
f23d  m0          adc $17,x
f23f  m0          sep #$20
f241  m1          sta $17,x
f243  m1          rep #$20
f245  m0          rts
f246  m0          ldy $4c,x              ; carried: the carrier
f248  m0          lda $2e,x
f24a  m0          sec
f24b  m0          sbc $002e,y
f24c  m0          rol $3000              ; decoded from the operand bytes above; reached by nothing
f24e  m0          bmi $f22f
f24f  m0          cmp $1818b5,x          ; decoded from the bytes of the branch offset and the next two instructions
f250  m0          lda $18,x
f252  m0          clc
f253  m0          adc #imm
f256  m0          sta $16,x
f258  m0          stz $1a,x
f25a  m0          lda #imm
f25d  m0          sta $14,x
f25f  m0          rts

; Sine and cosine.
.routine motion_sine b9:f260 b9:f269 5 m0=5
.routine motion_cosine b9:f26a b9:f277 7 m0=7
.operand b9:f261 b9:f26c b9:f26f
f260  m0          and #imm
f263  m0          asl a
f264  m0          tax
f265  m0          lda $b9f278,x          ; motion_sine_table
f269  m0          rtl
f26a  m0          clc
f26b  m0          adc #imm
f26e  m0          and #imm
f271  m0          asl a
f272  m0          tax
f273  m0          lda $b9f278,x
f277  m0          rtl
.data b9:f278 b9:f3ff motion_sine_table
