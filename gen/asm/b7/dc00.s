; Bank $B7, camera page 1: the rest of the region clamp (right, top and bottom
; edges and the clamp choice), the four neighbour tests, the clamp routines,
; the blend front ends and the start of the ratio routine.
.page b7:dc00
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 464
.modes m0=460 m1=4

; cam_region_clamp from the right edge on: X = region index, scratch = the same.
.routine cam_region_clamp_tail b7:dc01 b7:dcc2 82 m0=82
.insn b7:dc0c b7:dc2b b7:dcbf b7:dcc2
dc01  m0  txa                       ; right side: region 0 keeps the map's own bound
dc02  m0  beq $dc35
dc04  m0  lda $9d5b,x               ; first candidate: the right neighbour in the flags word
dc07  m0  jsr $dd07
dc0a  m0  bcs $dc16
dc0c  m0  jsr $e0ed                 ; second candidate: region v + 1, when linked
dc0f  m0  bne $dc35
dc11  m0  jsr $dd0e
dc14  m0  bcc $dc35
dc16  m0  lda $9a5a,y               ; choice: no SEC, the carry is set on both ways in
dc19  m0  sbc #imm
dc1c  m0  cmp $9b
dc1e  m0  bcs $dc37
dc20  m0  sty $50                   ; one step further
dc22  m0  tyx
dc23  m0  lda $9d5b,x
dc26  m0  jsr $dd07
dc29  m0  bcs $dc37
dc2b  m0  jsr $e0ed
dc2e  m0  bne $dc35
dc30  m0  jsr $dd0e
dc33  m0  bcs $dc37
dc35  m0  ldy $50
dc37  m0  lda $9a5a,y
dc3a  m0  sta $68
dc3c  m0  ldx $78                   ; top side
dc3e  m0  stx $50
dc40  m0  beq $dc6c
dc42  m0  lda $9f5a,x
dc45  m0  jsr $dd4d
dc48  m0  bcs $dc52
dc4a  m0  lda $9f5b,x
dc4d  m0  jsr $dd4d
dc50  m0  bcc $dc6c
dc52  m0  lda $9f
dc54  m0  cmp $9b5a,y
dc57  m0  bcs $dc6e
dc59  m0  sty $50
dc5b  m0  tyx
dc5c  m0  lda $9f5a,x
dc5f  m0  jsr $dd4d
dc62  m0  bcs $dc6e
dc64  m0  lda $9f5b,x
dc67  m0  jsr $dd4d
dc6a  m0  bcs $dc6e
dc6c  m0  ldy $50
dc6e  m0  lda $9b5a,y
dc71  m0  sta $6a
dc73  m0  ldx $78                   ; bottom side
dc75  m0  stx $50
dc77  m0  beq $dca7
dc79  m0  lda $a05a,x
dc7c  m0  jsr $dd7f
dc7f  m0  bcs $dc89
dc81  m0  lda $a05b,x
dc84  m0  jsr $dd7f
dc87  m0  bcc $dca7
dc89  m0  lda $9c5a,y
dc8c  m0  sec
dc8d  m0  sbc #imm
dc90  m0  cmp $9f
dc92  m0  bcs $dca9
dc94  m0  sty $50
dc96  m0  tyx
dc97  m0  lda $a05a,x
dc9a  m0  jsr $dd7f
dc9d  m0  bcs $dca9
dc9f  m0  lda $a05b,x
dca2  m0  jsr $dd7f
dca5  m0  bcs $dca9
dca7  m0  ldy $50
dca9  m0  lda $9c5a,y
dcac  m0  sta $6c
dcae  m0  lda $78                   ; choice: the region index through A (LDA, TAX)
dcb0  m0  tax
dcb1  m0  lda $9d5a,x               ; the clamp routine by the region's flags
dcb4  m0  ldx #imm
dcb7  m0  and #imm
dcba  m0  beq $dcbf
dcbc  m0  ldx #imm
dcbf  m0  jsr ($ddb5,x)
dcc2  m0  rts

; cam_edge_open_left: A = candidate word; carry set when open, Y = 2n.
.routine cam_edge_open_left b7:dcc3 b7:dd06 32 m0=32
.insn b7:dd05 b7:dd06
dcc3  m0  and #imm
dcc6  m0  beq $dd05
dcc8  m0  asl a
dcc9  m0  tay
dcca  m0  lda $9d5a,y
dccd  m0  and #imm
dcd0  m0  beq $dce2
dcd2  m0  bit #$0020
dcd5  m0  bne $dd05
dcd7  m0  lda $7b                   ; only while the followed object is near
dcd9  m0  sec
dcda  m0  sbc #imm
dcdd  m0  cmp $9a5a,y
dce0  m0  bcs $dd05
dce2  m0  lda $9a5a,y
dce5  m0  cmp $9b
dce7  m0  bcc $dd05
dce9  m0  lda $9f                   ; vertical overlap
dceb  m0  clc
dcec  m0  adc #imm
dcef  m0  cmp $9c5a,y
dcf2  m0  bcc $dcfb
dcf4  m0  lda $9c5a,y               ; choice: no SEC after the compare that left the carry set
dcf7  m0  sbc $9f
dcf9  m0  bra $dcff
dcfb  m0  sec
dcfc  m0  sbc $9b5a,y
dcff  m0  bcc $dd05
dd01  m0  cmp #imm
dd04  m0  rts
dd05  m0  clc
dd06  m0  rts

; cam_edge_open_right: A = candidate word; second entry with Y = 2n.
.routine cam_edge_open_right b7:dd07 b7:dd4c 32 m0=32
.insn b7:dd0e
dd07  m0  and #imm
dd0a  m0  beq $dd05
dd0c  m0  asl a
dd0d  m0  tay
dd0e  m0  lda $9d5a,y
dd11  m0  and #imm
dd14  m0  beq $dd26
dd16  m0  bit #$0020
dd19  m0  bne $dd05
dd1b  m0  lda $7b
dd1d  m0  clc
dd1e  m0  adc #imm
dd21  m0  cmp $995a,y
dd24  m0  bcc $dd05
dd26  m0  lda $9b
dd28  m0  clc
dd29  m0  adc #imm
dd2c  m0  cmp $995a,y
dd2f  m0  bcc $dd05
dd31  m0  lda $9f
dd33  m0  clc
dd34  m0  adc #imm
dd37  m0  cmp $9c5a,y
dd3a  m0  bcc $dd43
dd3c  m0  lda $9c5a,y               ; choice: no SEC after the compare that left the carry set
dd3f  m0  sbc $9f
dd41  m0  bra $dd47
dd43  m0  sec
dd44  m0  sbc $9b5a,y
dd47  m0  bcc $dd05
dd49  m0  cmp #imm
dd4c  m0  rts

; cam_edge_open_up: A = candidate word.
.routine cam_edge_open_up b7:dd4d b7:dd7e 23 m0=23
dd4d  m0  and #imm
dd50  m0  beq $dd05
dd52  m0  asl a
dd53  m0  tay
dd54  m0  lda $9d5a,y
dd57  m0  and #imm
dd5a  m0  bne $dd7e                 ; flagged: the carry of the doubling
dd5c  m0  lda $9c5a,y
dd5f  m0  cmp $9f
dd61  m0  bcc $dd05
dd63  m0  lda $9b                   ; horizontal overlap
dd65  m0  clc
dd66  m0  adc #imm
dd69  m0  cmp $9a5a,y
dd6c  m0  bcc $dd75
dd6e  m0  lda $9a5a,y               ; choice: no SEC after the compare that left the carry set
dd71  m0  sbc $9b
dd73  m0  bra $dd79
dd75  m0  sec
dd76  m0  sbc $995a,y
dd79  m0  bcc $dd05
dd7b  m0  cmp #imm
dd7e  m0  rts

; cam_edge_open_down: A = candidate word.
.routine cam_edge_open_down b7:dd7f b7:ddb4 25 m0=25
dd7f  m0  and #imm
dd82  m0  beq $dd05
dd84  m0  asl a
dd85  m0  tay
dd86  m0  lda $9d5a,y
dd89  m0  and #imm
dd8c  m0  bne $ddb4
dd8e  m0  lda $9f
dd90  m0  clc
dd91  m0  adc #imm
dd94  m0  cmp $9b5a,y
dd97  m0  bcc $ddb4                 ; carry clear: closed
dd99  m0  lda $9b
dd9b  m0  clc
dd9c  m0  adc #imm
dd9f  m0  cmp $9a5a,y
dda2  m0  bcc $ddab
dda4  m0  lda $9a5a,y               ; choice: no SEC after the compare that left the carry set
dda7  m0  sbc $9b
dda9  m0  bra $ddaf
ddab  m0  sec
ddac  m0  sbc $995a,y
ddaf  m0  bcc $ddb4
ddb1  m0  cmp #imm
ddb4  m0  rts

.data b7:ddb5 b7:ddb8 cam_clamp_table
; cam_clamp_box: the goal between the edges, centred in a narrow region.
.routine cam_clamp_box b7:ddb9 b7:de0a 43 m0=43
ddb9  m0  lda $68
ddbb  m0  sec
ddbc  m0  sbc #imm
ddbf  m0  cmp $66
ddc1  m0  bcc $ddcf
ddc3  m0  cmp $9b
ddc5  m0  bcc $dde0
ddc7  m0  lda $66
ddc9  m0  cmp $9b
ddcb  m0  bcs $dde0
ddcd  m0  bra $dde2
ddcf  m0  adc $66
ddd1  m0  lsr a
ddd2  m0  cmp $b8
ddd4  m0  bcs $ddda
ddd6  m0  lda $b8
ddd8  m0  bra $dde0
ddda  m0  cmp $bc
dddc  m0  bcc $dde0
ddde  m0  lda $bc
dde0  m0  sta $9b
dde2  m0  lda $6c
dde4  m0  sec
dde5  m0  sbc #imm
dde8  m0  cmp $6a
ddea  m0  bcc $ddf7
ddec  m0  cmp $9f
ddee  m0  bcc $de08
ddf0  m0  lda $6a
ddf2  m0  cmp $9f
ddf4  m0  bcs $de08
ddf6  m0  rts
ddf7  m0  adc $6a
ddf9  m0  lsr a
ddfa  m0  cmp $ba
ddfc  m0  bcs $de02
ddfe  m0  lda $ba
de00  m0  bra $de08
de02  m0  cmp $be
de04  m0  bcc $de08
de06  m0  lda $be
de08  m0  sta $9f
de0a  m0  rts

; cam_clamp_blend: blended edges for a transition region, then the cross clamp.
.routine cam_clamp_blend b7:de0b b7:df24 122 m0=122
.insn b7:df22
de0b  m0  ldy $0478                   ; r, read absolute
de0e  m0  lda $9e5a,y                 ; left[r]
de11  m0  beq $de5f                   ; vertical
de13  m0  and #imm                    ; horizontal: the first left neighbour
de16  m0  asl a
de17  m0  tax
de18  m0  lda $9c5a,x                 ; y_max[N]
de1b  m0  cmp $9c5a,y                 ; y_max[r]
de1e  m0  bne $de74
de20  m0  lda $9e5a,y                 ; N: the near region first
de23  m0  and #imm
de26  m0  asl a
de27  m0  tax
de28  m0  lda $9d5b,y                 ; F: the right neighbour, the high byte of the flags word
de2b  m0  and #imm
de2e  m0  asl a
de2f  m0  tay
de30  m0  lda $9b5a,x
de33  m0  sec
de34  m0  sbc $9b5a,y
de37  m0  sta $1b5d                   ; cam_blend_delta
de3a  m0  jsr $df8a
de3d  m0  eor #imm
de40  m0  sec                         ; conflict: additions are to follow a carry clear, but an INC A with CLC does not fit the span and count; the +1 is the carry of the addition
de41  m0  adc $9b5a,x
de44  m0  sta $6a
de46  m0  lda $9c5a,x
de49  m0  sec
de4a  m0  sbc $9c5a,y
de4d  m0  sta $1b5d                   ; cam_blend_delta
de50  m0  jsr $df8a
de53  m0  eor #imm
de56  m0  sec                         ; conflict: the +1 as a carry, as at $de40
de57  m0  adc $9c5a,x
de5a  m0  sta $6c
de5c  m0  jmp $df47                   ; cam_clamp_goal_y
.fill b7:de5f b7:de5f $ac                 ; the test image keeps the former bytes
.fill b7:de60 b7:de60 $78
.fill b7:de61 b7:de61 $04
de5f  m0  ???                         ; not determinable: three bytes at the vertical path's start that no step gives (Y still holds 2r)
de62  m0  lda $9f5a,y                 ; up[r]
de65  m0  and #imm                    ; the first upper neighbour
de68  m0  asl a
de69  m0  tax
de6a  m0  lda $9a5a,x                 ; x_max[N]
de6d  m0  cmp $9a5a,y                 ; x_max[r]
de70  m0  bne $deec
de72  m0  bra $dead
de74  m0  lda $9e5a,y                 ; N: the near region first
de77  m0  and #imm
de7a  m0  asl a
de7b  m0  tax
de7c  m0  lda $9d5b,y                 ; F
de7f  m0  and #imm
de82  m0  asl a
de83  m0  tay
de84  m0  lda $9b5a,y
de87  m0  sec
de88  m0  sbc $9b5a,x
de8b  m0  sta $1b5d                   ; cam_blend_delta
de8e  m0  jsr $df8a
de91  m0  clc
de92  m0  adc $9b5a,x
de95  m0  sta $6a
de97  m0  lda $9c5a,y
de9a  m0  sec
de9b  m0  sbc $9c5a,x
de9e  m0  sta $1b5d                   ; cam_blend_delta
dea1  m0  jsr $df8a
dea4  m0  clc
dea5  m0  adc $9c5a,x
dea8  m0  sta $6c
deaa  m0  jmp $df47
dead  m0  lda $9f5a,y                 ; N: the near region first
deb0  m0  and #imm
deb3  m0  asl a
deb4  m0  tax
deb5  m0  lda $a05a,y                 ; F: the first lower neighbour
deb8  m0  and #imm
debb  m0  asl a
debc  m0  tay
debd  m0  lda $995a,x
dec0  m0  sec
dec1  m0  sbc $995a,y
dec4  m0  sta $1b5d                   ; cam_blend_delta
dec7  m0  jsr $df69
deca  m0  eor #imm
decd  m0  sec                         ; conflict: the +1 as a carry, as at $de40
dece  m0  adc $995a,x
ded1  m0  sta $66
ded3  m0  lda $9a5a,x
ded6  m0  sec
ded7  m0  sbc $9a5a,y
deda  m0  sta $1b5d                   ; cam_blend_delta
dedd  m0  jsr $df69
dee0  m0  eor #imm
dee3  m0  sec                         ; conflict: the +1 as a carry, as at $de40
dee4  m0  adc $9a5a,x
dee7  m0  sta $68
dee9  m0  jmp $df25                   ; cam_clamp_goal_x
deec  m0  lda $9f5a,y                 ; N: the near region first
deef  m0  and #imm
def2  m0  asl a
def3  m0  tax
def4  m0  lda $a05a,y                 ; F
def7  m0  and #imm
defa  m0  asl a
defb  m0  tay
defc  m0  lda $995a,y
deff  m0  sec
df00  m0  sbc $995a,x
df03  m0  sta $1b5d                   ; cam_blend_delta
df06  m0  jsr $df69
df09  m0  clc
df0a  m0  adc $995a,x
df0d  m0  sta $66
df0f  m0  lda $9a5a,y
df12  m0  sec
df13  m0  sbc $9a5a,x
df16  m0  sta $1b5d                   ; cam_blend_delta
df19  m0  jsr $df69
df1c  m0  clc
df1d  m0  adc $9a5a,x
df20  m0  sta $68
df22  m0  jmp $df25                   ; cam_clamp_goal_x, the instruction that follows

; cam_clamp_goal_x / cam_clamp_goal_y: the goal across the direction of travel.
.routine cam_clamp_goal_x b7:df25 b7:df46 18 m0=18
df25  m0  lda $68
df27  m0  sec
df28  m0  sbc #imm
df2b  m0  bcc $df41
df2d  m0  cmp $66
df2f  m0  bcc $df3c
df31  m0  cmp $9b
df33  m0  bcc $df44
df35  m0  lda $66
df37  m0  cmp $9b
df39  m0  bcs $df44
df3b  m0  rts
df3c  m0  adc $66
df3e  m0  lsr a
df3f  m0  bra $df44
df41  m0  lda #imm
df44  m0  sta $9b
df46  m0  rts
.routine cam_clamp_goal_y b7:df47 b7:df68 18 m0=18
df47  m0  lda $6c
df49  m0  sec
df4a  m0  sbc #imm
df4d  m0  bcc $df63
df4f  m0  cmp $6a
df51  m0  bcc $df5e
df53  m0  cmp $9f
df55  m0  bcc $df66
df57  m0  lda $6a
df59  m0  cmp $9f
df5b  m0  bcs $df66
df5d  m0  rts
df5e  m0  adc $6a
df60  m0  lsr a
df61  m0  bra $df66
df63  m0  lda #imm
df66  m0  sta $9f
df68  m0  rts

; cam_blend_vertical / cam_blend_horizontal: X = near region, Y = far region.
.routine cam_blend_vertical b7:df69 b7:df89 14 m0=14
df69  m0  lda $9b5a,y
df6c  m0  sec
df6d  m0  sbc $9c5a,x
df70  m0  sec
df71  m0  sbc #imm
df74  m0  sta $1b61                 ; the usable gap
df77  m0  lda $9f
df79  m0  sec
df7a  m0  sbc $9c5a,x
df7d  m0  bcc $dfab
df7f  m0  cmp $1b61
df82  m0  bcs $dfaf
df84  m0  sta $1b5f
df87  m0  jmp $dfb3
.routine cam_blend_horizontal b7:df8a b7:dfb2 18 m0=18
.insn b7:dfab b7:dfaf
df8a  m0  lda $995a,y
df8d  m0  sec
df8e  m0  sbc $9a5a,x
df91  m0  sec
df92  m0  sbc #imm
df95  m0  sta $1b61
df98  m0  lda $9b
df9a  m0  sec
df9b  m0  sbc $9a5a,x
df9e  m0  bcc $dfab
dfa0  m0  cmp $1b61
dfa3  m0  bcs $dfaf
dfa5  m0  sta $1b5f
dfa8  m0  jmp $dfb3
dfab  m0  lda #imm                  ; the goal before the gap
dfae  m0  rts
dfaf  m0  lda $1b5d                 ; the goal past the gap
dfb2  m0  rts

; cam_scale_ratio: P x Q / R on the multiplier and divider (ends in the next page).
.routine cam_scale_ratio_head b7:dfb3 b7:e000 37 m0=33 m1=4
.insn b7:dfc7 b7:dfcb b7:dfdd b7:dfe1 b7:dffe
dfb3  m0  phy
dfb4  m0  ldy #imm                  ; the starting shift count
dfb7  m0  lda $1b5d
dfba  m0  beq $e030
dfbc  m0  cmp #imm
dfbf  m0  bcc $dfc5
dfc1  m0  lsr a
dfc2  m0  iny
dfc3  m0  bra $dfbc
dfc5  m0  sep #$20
dfc7  m1  sta $004202
dfcb  m1  rep #$20
dfcd  m0  lda $1b5f
dfd0  m0  beq $e030
dfd2  m0  cmp #imm
dfd5  m0  bcc $dfdb
dfd7  m0  lsr a
dfd8  m0  iny
dfd9  m0  bra $dfd2
dfdb  m0  sep #$20
dfdd  m1  sta $004203               ; starts the multiplication
dfe1  m1  rep #$20
dfe3  m0  nop
dfe4  m0  nop
dfe5  m0  nop
dfe6  m0  lda $004216
dfea  m0  bmi $dff5
dfec  m0  dey                       ; move the product up while shifts remain
dfed  m0  bpl $dff2
dfef  m0  iny
dff0  m0  bra $dff5
dff2  m0  asl a
dff3  m0  bpl $dfec
dff5  m0  sta $004204
dff9  m0  lda $1b61
dffc  m0  beq $e030
dffe  m0  cmp #imm

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:dcc2 rts
