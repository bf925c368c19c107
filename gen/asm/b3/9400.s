; Bank $B3, scene display page 6: the end of the split-layer writer, the
; palette row upload, the raster and window-span writers with their shared
; tail and window setter, the BG1 writer and the fixed-screen writer.
.page b3:9400
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 299
.modes m0=224 m1=75

; scene_vblank_split_layers, from $9401 to its return.
.routine scene_vblank_split_layers_tail b3:9401 b3:94fe 97 m0=65 m1=32
.inmode m0 b3:9401 b3:944d
.inmode m1 b3:944f b3:9452
.inmode m0 b3:9454 b3:94a8
.inmode m1 b3:94aa b3:94fc
.insn b3:9456 b3:94ef b3:94fe
.operand b3:9457
9401  m0  lda $1c37
9404  m0  cmp #imm
9407  m0  bne $941d
9409  m0  lda $15e4
940c  m0  sec
940d  m0  sbc #imm
9410  m0  cmp #imm
9413  m0  bcs $941d
9415  m0  bit #$0005
9418  m0  beq $941d
941a  m0  ldx #imm
941d  m0  txa
941e  m0  sta $7ea17e
9422  m0  lda $196d
9425  m0  sec
9426  m0  sbc $1c35
9429  m0  sta $88
942b  m0  lda #imm                  ; the window pair
942e  m0  sec
942f  m0  sbc $88
9431  m0  bpl $9436
9433  m0  lda #imm
9436  m0  cmp #imm
9439  m0  bcs $9456
943b  m0  sta $1a
943d  m0  lda #imm
9440  m0  sec
9441  m0  sbc $88
9443  m0  bmi $9456
9445  m0  cmp #imm
9448  m0  bcc $944d
944a  m0  lda #imm
944d  m0  sep #$20
944f  m1  xba
9450  m1  lda $1a
9452  m1  rep #$20
9454  m0  bra $9459
9456  m0  lda #imm
9459  m0  sta $7ea19b
945d  m0  sta $7ea19e
9461  m0  lda $1975
9464  m0  sec
9465  m0  sbc $1c37
9468  m0  sta $7ea2d8
946c  m0  lda $196d
946f  m0  sec
9470  m0  sbc $1c35
9473  m0  sta $7ea2d6
9477  m0  lda $1973
947a  m0  sta $7ea3d8
947e  m0  lda $196d
9481  m0  sta $7ea3d6
9485  m0  lda $196d                 ; choice: camera_x loaded again for the half
9488  m0  lsr a
9489  m0  sta $7ea1d6
948d  m0  lda $1973
9490  m0  lsr a
9491  m0  sec
9492  m0  sbc #imm
9495  m0  sta $7ea1d8
9499  m0  lda #imm                  ; the split line
949c  m0  sec
949d  m0  sbc $1973
94a0  m0  cmp #imm
94a3  m0  bcc $94a8
94a5  m0  lda #imm
94a8  m0  sep #$20
94aa  m1  lsr a
94ab  m1  sta $7ea4da
94af  m1  sta $7ea45a
94b3  m1  sta $7ea15a
94b7  m1  sta $7ea55a
94bb  m1  sta $7ea17a
94bf  m1  sta $7ea19a
94c3  m1  sta $1a
94c5  m1  php                       ; keeps the halving's carry
94c6  m1  adc #imm
94c8  m1  sta $7ea4dd
94cc  m1  sta $7ea45f
94d0  m1  sta $7ea15d
94d4  m1  sta $7ea55d
94d8  m1  sta $7ea17c
94dc  m1  sta $7ea19d
94e0  m1  lda $1a
94e2  m1  clc
94e3  m1  adc #imm
94e5  m1  cmp #imm
94e7  m1  bcc $94eb
94e9  m1  lda #imm
94eb  m1  sta $7ea35a
94ef  m1  plp -> m1
94f0  m1  adc #imm
94f2  m1  sta $7ea35d
94f6  m1  lda $04ec
94f9  m1  sta $2100
94fc  m1  rep #$20
94fe  m0  rts

; scene_upload_palette_row: one row of scene_palette_row_table into CGRAM.
.routine scene_upload_palette_row b3:9520 b3:9554 27 m0=18 m1=9
.inmode m0 b3:9520 b3:953d
.inmode m1 b3:953f b3:9552
.insn b3:9554
9520  m0  lda $15e4
9523  m0  lsr a
9524  m0  and #imm
9527  m0  cmp #imm
952a  m0  bcc $952f
952c  m0  lda #imm
952f  m0  sta $1a
9531  m0  asl a
9532  m0  sta $1c
9534  m0  asl a
9535  m0  asl a
9536  m0  clc
9537  m0  adc $1a
9539  m0  adc $1c
953b  m0  asl a
953c  m0  tax
953d  m0  sep #$20
953f  m1  lda #imm
9541  m1  sta $2121
9544  m1  ldy #imm
9547  m1  lda $b39555,x
954b  m1  sta $2122
954e  m1  inx
954f  m1  dey
9550  m1  bne $9547
9552  m1  rep #$20
9554  m0  rtl
.data b3:9555 b3:9630 scene_palette_row_table

; scene_vblank_raster_bg1
.routine scene_vblank_raster_bg1 b3:9631 b3:9636 2 m0=2
.insn b3:9634
9631  m0  jsr $80f4
9634  m0  jmp $9702

; scene_vblank_window_spans: up to two windows over on-screen spans, the split
; of two tables at a level line, then the shared tail.
.routine scene_vblank_window_spans b3:9637 b3:9701 70 m0=70
.insn b3:9659 b3:965f b3:9665 b3:966b b3:9671 b3:9677 b3:967d b3:96fe
9637  m0  jsr $80f4
963a  m0  ldx #imm
963d  m0  lda #imm
9640  m0  sta $2126
9643  m0  sta $2128
9646  m0  lda $1973
9649  m0  sec
964a  m0  sbc $050f
964d  m0  clc
964e  m0  adc #imm
9651  m0  cmp #imm
9654  m0  bcs $9680
9656  m0  lda #imm
9659  m0  jsr $9741
965c  m0  lda #imm
965f  m0  jsr $9741
9662  m0  lda #imm
9665  m0  jsr $9741
9668  m0  lda #imm
966b  m0  jsr $9741
966e  m0  lda #imm
9671  m0  jsr $9741
9674  m0  lda #imm
9677  m0  jsr $9741
967a  m0  lda #imm
967d  m0  jsr $9741
9680  m0  ldx #imm
9683  m0  lda $050f
9686  m0  sec
9687  m0  sbc $1973
968a  m0  bpl $968f
968c  m0  lda #imm
968f  m0  cmp #imm
9692  m0  bcc $9697
9694  m0  lda #imm
9697  m0  cmp #imm
969a  m0  bcc $96c0
969c  m0  sta $1a
969e  m0  lda #imm
96a1  m0  sta $7ea15a,x
96a5  m0  sta $7ea1da,x
96a9  m0  lda #imm
96ac  m0  sta $7ea15b,x
96b0  m0  lda #imm
96b3  m0  sta $7ea1db,x
96b7  m0  ldx #imm
96ba  m0  lda $1a
96bc  m0  sec
96bd  m0  sbc #imm
96c0  m0  cmp #imm
96c3  m0  beq $96de
96c5  m0  sta $7ea15a,x
96c9  m0  sta $7ea1da,x
96cd  m0  lda #imm
96d0  m0  sta $7ea15b,x
96d4  m0  lda #imm
96d7  m0  sta $7ea1db,x
96db  m0  inx
96dc  m0  inx
96dd  m0  inx
96de  m0  lda #imm
96e1  m0  sta $7ea15a,x
96e5  m0  sta $7ea1da,x
96e9  m0  lda #imm
96ec  m0  sta $7ea15b,x
96f0  m0  lda #imm
96f3  m0  sta $7ea1db,x
96f7  m0  lda #imm
96fa  m0  sta $7ea15d,x
96fe  m0  sta $7ea1dd,x

; scene_raster_bg1_tail: the indirect entry from camera_y, BG1, brightness.
.routine scene_raster_bg1_tail b3:9702 b3:9740 25 m0=16 m1=9
.inmode m0 b3:9702 b3:9726
.inmode m1 b3:9728 b3:973e
.insn b3:9740
9702  m0  lda $1973
9705  m0  eor #imm
9708  m0  and #imm
970b  m0  clc
970c  m0  adc #imm
970f  m0  sta $7ea4ea
9713  m0  lda $1973
9716  m0  and #imm
9719  m0  asl a
971a  m0  asl a
971b  m0  clc
971c  m0  adc #imm
971f  m0  sta $7ea4eb               ; over the count word's high byte
9723  m0  lda $196d
9726  m0  sep #$20
9728  m1  sta $210d
972b  m1  xba
972c  m1  sta $210d
972f  m1  lda $1975
9732  m1  sta $210e
9735  m1  stz $210e
9738  m1  lda $04ec
973b  m1  sta $2100
973e  m1  rep #$20
9740  m0  rts

; scene_set_window_pair: A = the span's world X, X = the register pair offset.
.routine scene_set_window_pair b3:9741 b3:9780 31 m0=27 m1=4
.inmode m0 b3:9741 b3:975e
.inmode m1 b3:9760 b3:9763
.inmode m0 b3:9765 b3:9777
.inmode m1 b3:9779 b3:977c
.inmode m0 b3:977e b3:9780
9741  m0  sta $1a
; the test image holds LDA $1A here
.fill b3:9743 b3:9743 $a5
.fill b3:9744 b3:9744 $1a
9743  m0  ???                       ; not determinable: two bytes before the first difference that no step gives (A still holds p)
9745  m0  sec
9746  m0  sbc $196d
9749  m0  clc
974a  m0  adc #imm
974d  m0  cmp #imm
9750  m0  bcc $9753
9752  m0  rts
9753  m0  lda $1a
9755  m0  sec
9756  m0  sbc $196d
9759  m0  bpl $975e
975b  m0  lda #imm
975e  m0  sep #$20
9760  m1  sta $2126,x
9763  m1  rep #$20
9765  m0  lda $1a
9767  m0  clc
9768  m0  adc #imm
976b  m0  sec
976c  m0  sbc $196d
976f  m0  cmp #imm
9772  m0  bcc $9777
9774  m0  lda #imm
9777  m0  sep #$20
9779  m1  sta $2127,x
977c  m1  rep #$20
977e  m0  inx
977f  m0  inx
9780  m0  rts

; scene_vblank_bg1
.routine scene_vblank_bg1 b3:9781 b3:97a1 13 m0=4 m1=9
.inmode m1 b3:9789 b3:979f
.insn b3:97a1
9781  m0  jsr $80f4
9784  m0  lda $196d
9787  m0  sep #$20
9789  m1  sta $210d
978c  m1  xba
978d  m1  sta $210d
9790  m1  lda $1975
9793  m1  sta $210e
9796  m1  stz $210e
9799  m1  lda $04ec
979c  m1  sta $2100
979f  m1  rep #$20
97a1  m0  rts

; scene_vblank_fixed_screen: its own short prologue, one transfer on request,
; constant scroll values and camera words (it ends in the next page).
.insn b3:97a2 b3:97fe
.inmode m0 b3:97a2 b3:97d3
.inmode m1 b3:97d5 b3:97df
.inmode m0 b3:97e1 b3:97ec
.inmode m1 b3:97ee b3:97fe
97a2  m0  lda $04e4
97a5  m0  sta $420b
97a8  m0  jsl $b3d843
97ac  m0  jsl $80801e
97b0  m0  lda #imm
97b3  m0  trb $1b7d
97b6  m0  beq $97e9
97b8  m0  ldx #imm
97bb  m0  stx $2116
97be  m0  lda #imm
97c1  m0  sta $4302
97c4  m0  sta $4308
97c7  m0  lda #imm
97ca  m0  sta $4305
97cd  m0  lda #imm
97d0  m0  sta $4300
97d3  m0  sep #$20
97d5  m1  lda #imm
97d7  m1  sta $4304
97da  m1  lda #imm
97dc  m1  sta $420b
97df  m1  rep #$20
97e1  m0  lda #imm
97e4  m0  sta $212c
97e7  m0  rep #$20
97e9  m0  lda #imm
97ec  m0  sep #$20
97ee  m1  sta $2112
97f1  m1  stz $2112
97f4  m1  lda #imm
97f6  m1  sta $210d
97f9  m1  stz $210d
97fc  m1  lda #imm
97fe  m1  sta $210e

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:94fe rts
