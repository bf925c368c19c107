; Bank $B6, $E000 page: the mote walk (from its data bank set-up on), the
; mote command that jumps the stream, and the command that frees a mote.
.page b6:e000
.total 230                      ; conflict: stated 228; the walk holds 2 bodies more than its 220 (see there)
.modes m0=212 m1=18

; The walk, continued from $dff9-$dfff (PHB, STZ mote_sprite_count, PEA $7e00).
.routine obj_scan_near_camera_walk b6:e000 b6:e1e7 222 m0=204 m1=18   ; conflict: stated 220 entries; no reading found closes every pinned start and span with fewer than these 222
.inmode m1 b6:e07f b6:e086
.inmode m1 b6:e0aa b6:e0b1
.inmode m1 b6:e0c1 b6:e0cb
.inmode m1 b6:e1a6 b6:e1ad
.insn b6:e000 b6:e02f b6:e031 b6:e03b b6:e0ea b6:e0f1 b6:e1e5
e000  m0  plb                    ; $00 for one instruction
e001  m0  plb                    ; data bank $7e
e002  m0  ldx $1b6b              ; mote_attr_record
e005  m0  lda $1e,x              ; its attr
e007  m0  sta $1a
e009  m0  lda $1973              ; camera_y
e00c  m0  sec
e00d  m0  sbc #imm
e010  m0  sta $1c                ; window top
e012  m0  clc
e013  m0  adc #imm
e016  m0  sta $1e                ; window bottom
e018  m0  lda $196d              ; camera_x
e01b  m0  sec
e01c  m0  sbc #imm
e01f  m0  sta $20                ; window left
e021  m0  clc
e022  m0  adc #imm
e025  m0  sta $22                ; window right
e027  m0  ldy #imm               ; the first entry
e02a  m0  lda $0000,y            ; stream
e02d  m0  bne $e041
e02f  m0  tya                    ; next entry
e030  m0  clc
e031  m0  adc #imm               ; stride
e034  m0  tay
e035  m0  cmp #imm               ; the end
e038  m0  bne $e02a
e03a  m0  plb
e03b  m0  rtl
; Free: the stream word only, then the next entry.
e03c  m0  tyx                    ; choice: the free code right after the return, in reach of all bounds tests
e03d  m0  stz $00,x              ; choice: the entry's fields as direct page,X (the table in $7e:0000-$1fff)
e03f  m0  bra $e02f
; One live mote: the timer, then the X velocity and position.
e041  m0  sty $6e
e043  m0  tyx
e044  m0  dec $0c,x              ; life_timer
e046  m0  bne $e059
e048  m0  lda #imm               ; the stream after the timer
e04b  m0  sta $00,x
e04d  m0  lda #imm               ; rate and phase
e050  m0  sta $0a,x
e052  m0  lda $12,x              ; flags
e054  m0  ora #imm
e057  m0  sta $12,x
e059  m0  lda $0e,x              ; vel_x
e05b  m0  clc                    ; choice: one CLC for both velocity steps
e05c  m0  bpl $e06a
e05e  m0  ldx #imm               ; sign byte
e061  m0  adc #imm
e064  m0  bmi $e073
e066  m0  inx
e067  m0  txa
e068  m0  bra $e073
e06a  m0  ldx #imm               ; sign byte
e06d  m0  adc #imm
e070  m0  bpl $e073
e072  m0  txa
e073  m0  sta $000e,y
e076  m0  clc
e077  m0  adc $0003,y            ; pos_x fraction and low byte
e07a  m0  sta $0003,y
e07d  m0  sep #$20
e07f  m1  txa                    ; the sign byte plus the carry
e080  m1  adc $0005,y
e083  m1  sta $0005,y
e086  m1  rep #$20
e088  m0  lda $0004,y            ; x
e08b  m0  cmp $20
e08d  m0  bcc $e03c
e08f  m0  cmp $22
e091  m0  bcs $e03c
e093  m0  ldx #imm               ; sign byte
e096  m0  lda $0010,y            ; vel_y
e099  m0  adc #imm               ; the carry is clear after the bounds test
e09c  m0  sta $0010,y
e09f  m0  bpl $e0a2
e0a1  m0  dex
e0a2  m0  adc $0007,y            ; conflict: pos_y += vel_y is a plain sum, but the velocity step's carry goes in: the room from $e088 to the 8-bit stretch at $e0aa holds no CLC
e0a5  m0  sta $0007,y
e0a8  m0  sep #$20
e0aa  m1  txa
e0ab  m1  adc $0009,y
e0ae  m1  sta $0009,y
e0b1  m1  rep #$20
e0b3  m0  lda $0008,y            ; y
e0b6  m0  cmp $001c              ; choice: the window top compared absolute
e0b9  m0  bcc $e03c
e0bb  m0  cmp $1e
e0bd  m0  bcs $e091              ; to the free code through the X test's BCS
e0bf  m0  sep #$20
e0c1  m1  lda $000b,y            ; anim_phase
e0c4  m1  clc
e0c5  m1  adc $000a,y            ; + anim_rate
e0c8  m1  sta $000b,y
e0cb  m1  rep #$20
e0cd  m0  bcc $e0f1
e0cf  m0  lda $0000,y            ; stream + step + the carry
e0d2  m0  adc #imm
e0d5  m0  sta $0000,y
e0d8  m0  tax
e0d9  m0  lda $b60000,x
e0dd  m0  and #imm
e0e0  m0  cmp #imm               ; command threshold
e0e3  m0  bcc $e0f1
e0e5  m0  eor #imm
e0e8  m0  asl a
e0e9  m0  tax
e0ea  m0  jmp ($e0ed,x)          ; mote_command_table
.data b6:e0ed b6:e0f0 mote_command_table
; Screen position.
e0f1  m0  lda $0004,y
e0f4  m0  clc
e0f5  m0  adc #imm
e0f8  m0  sec
e0f9  m0  sbc $196d
e0fc  m0  sta $88                ; spr_screen_x
e0fe  m0  lda $0008,y
e101  m0  clc
e102  m0  adc #imm
e105  m0  sec
e106  m0  sbc $1973
e109  m0  sta $8a                ; spr_screen_y
e10b  m0  lda $0000,y
e10e  m0  sta $3e                ; the stream used for drawing
; Touch test against box 0.
e110  m0  lda $0012,y
e113  m0  bmi $e161
e115  m0  lda $0008,y
e118  m0  cmp $1806              ; bottom
e11b  m0  bcs $e161
e11d  m0  cmp $1802              ; top
e120  m0  bcc $e161
e122  m0  lda $0004,y
e125  m0  cmp $1804              ; right
e128  m0  bcs $e161
e12a  m0  cmp $1800              ; left
e12d  m0  bcc $e161
e12f  m0  lda $0012,y
e132  m0  ora #imm
e135  m0  sta $0012,y
e138  m0  bit #$4000
e13b  m0  bne $e149
e13d  m0  lda #imm               ; the touch stream
e140  m0  sta $0000,y
e143  m0  lda #imm               ; rate and phase
e146  m0  sta $000a,y
e149  m0  lda #imm
e14c  m0  jsl $b88069            ; player_post_request
e150  m0  stz $17ce
e153  m0  lda $000e,y
e156  m0  asl a
e157  m0  sta $17ca
e15a  m0  lda $0010,y
e15d  m0  asl a
e15e  m0  sta $17cc
; The sprite slot.
e161  m0  phb
e162  m0  phk
e163  m0  plb                    ; data bank $b6
e164  m0  phy                    ; choice: the entry kept on the stack over the high-table steps
e165  m0  ldx $3e
e167  m0  lda $0000,x
e16a  m0  sta $3a
e16c  m0  lda $0002,x
e16f  m0  sta $3c
e171  m0  ldx $82                ; oam_fill_ptr
e173  m0  lda $3b
e175  m0  and #imm
e178  m0  cmp #imm
e17b  m0  bcc $e180
e17d  m0  ora #imm
e180  m0  clc
e181  m0  adc $88
e183  m0  sta $0000,x            ; choice: slot +0 by absolute,X
e186  m0  bit #$0100
e189  m0  bne $e1a4
e18b  m0  txa
e18c  m0  lsr a
e18d  m0  lsr a
e18e  m0  lsr a
e18f  m0  lsr a
e190  m0  and #imm
e193  m0  tay
e194  m0  txa
e195  m0  and #imm
e198  m0  tax
e199  m0  lda $0400,y            ; oam_high_table
e19c  m0  ora $e1f8,x            ; mote_hi_masks_by_x
e19f  m0  sta $0400,y
e1a2  m0  ldx $82
e1a4  m0  sep #$20
e1a6  m1  lda $3c                ; frame byte 2
e1a8  m1  clc
e1a9  m1  adc $8a
e1ab  m1  sta $01,x              ; slot +1: Y
e1ad  m1  rep #$20
e1af  m0  lda $3a
e1b1  m0  and #imm
e1b4  m0  clc
e1b5  m0  adc $1a                ; + the attr word
e1b7  m0  sta $02,x              ; slot +2: tile and attributes
e1b9  m0  lda $3e
e1bb  m0  cmp #imm
e1be  m0  bcc $e1d9
e1c0  m0  txa
e1c1  m0  lsr a
e1c2  m0  lsr a
e1c3  m0  lsr a
e1c4  m0  lsr a
e1c5  m0  and #imm
e1c8  m0  tay
e1c9  m0  txa
e1ca  m0  and #imm
e1cd  m0  tax
e1ce  m0  lda $0400,y
e1d1  m0  ora $e1e8,x            ; mote_hi_masks_by_stream
e1d4  m0  sta $0400,y
e1d7  m0  ldx $82
e1d9  m0  txa
e1da  m0  clc
e1db  m0  adc #$0004             ; the next slot
e1de  m0  sta $82
e1e0  m0  inc $1b6d              ; mote_sprite_count
e1e3  m0  ply                    ; the entry
e1e4  m0  plb                    ; data bank $7e again
e1e5  m0  jmp $e02f
.data b6:e1e8 b6:e1f7 mote_hi_masks_by_stream
.data b6:e1f8 b6:e207 mote_hi_masks_by_x

; mote_cmd_jump: the new stream from bank $7e at stream + 1.
.routine mote_cmd_jump b6:e208 b6:e213 4 m0=4
.insn b6:e208 b6:e211
e208  m0  ldx $0000,y
e20b  m0  lda $0001,x
e20e  m0  sta $0000,y
e211  m0  jmp $e0f1

; The free step, frees the mote and goes on with the next entry.
; choice: read as the second command, entered through mote_command_table (the carry is clear from the ASL before the jump)
.routine mote_cmd_free b6:e214 b6:e21b 4 m0=4
.insn b6:e214 b6:e219
e214  m0  tyx
e215  m0  stz $0000,x
e218  m0  tya
e219  m0  jmp $e031
