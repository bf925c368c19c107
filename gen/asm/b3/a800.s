; Bank $B3, page $A800: the scroll raster table builder, the only code of the
; page (from $A8E4 on), and the start of its ROM tables.
.page b3:a800
.total 363
.data b3:a800 b3:a8e3 scene_map_patch_table   ; the room of the patch table runs on to here
.data b3:abf4 b3:abff raster_tables

; scene_build_scroll_raster_tables: per-frame words and bytes of the scroll
; tables in hdma_table_buffer, the lookup rows and the sampled records; the
; stack pointer serves as the 8.8 position inside its two windows.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
; choice: the fourfold of DP $20 is LDA/ASL/ASL/STA after the conditional
; update, the one form that places the TCS at $AB77 with the stated count.
.routine scene_build_scroll_raster_tables b3:a8e4 b3:abf3 363
.insn b3:aa6e b3:aaf6 b3:ab77 b3:abf1 b3:abf3
.inmode m0 b3:a8e4 b3:a90b
.inmode m1 b3:a90d b3:a938
.inmode m0 b3:a93a b3:a9c5
.inmode m1 b3:a9c7 b3:aa08
.inmode m0 b3:aa0a b3:aa2c
.inmode m1 b3:aa2e b3:aa32
.inmode m0 b3:aa34 b3:ab1c
.inmode m1 b3:ab1e b3:ab22
.inmode m0 b3:ab24 b3:abf3
a8e4  m0  phk                     ; data bank $B3 for the tables and the low work RAM view
a8e5  m0  plb
a8e6  m0  lda $00                 ; channel word from the frame
a8e8  m0  lsr a
a8e9  m0  lsr a
a8ea  m0  and #$0007
a8ed  m0  eor #$0007
a8f0  m0  asl a
a8f1  m0  clc
a8f2  m0  adc #$a000
a8f5  m0  sta $7ea161
a8f9  m0  ldx #$0010              ; camera_x plus the ROM offsets, from the top down
a8fc  m0  lda $ac14,x
a8ff  m0  clc
a900  m0  adc $196d
a903  m0  sta $7ea44a,x
a907  m0  dex
a908  m0  dex
a909  m0  bne $a8fc
a90b  m0  sep #$20
a90d  m1  lda $00
a90f  m1  lsr a
a910  m1  lsr a
a911  m1  and #$07
a913  m1  clc
a914  m1  adc #$10
a916  m1  sta $7ea160
a91a  m1  lda $1b65               ; half_scroll_y less bg_scroll_y
a91d  m1  sec
a91e  m1  sbc $1975
a921  m1  sec
a922  m1  sbc #$10
a924  m1  sta $7ea213
a928  m1  lda $00
a92a  m1  lsr a
a92b  m1  lsr a
a92c  m1  clc
a92d  m1  adc #$04
a92f  m1  and #$07
a931  m1  clc
a932  m1  adc #$10
a934  m1  sta $7ea21c
a938  m1  rep #$20
a93a  m0  lda $00                 ; wave offsets; area_drift_x picks the fast time term
a93c  m0  lsr a
a93d  m0  and #$001e
a940  m0  tay
a941  m0  ldx #$0000
a944  m0  lda $0507
a947  m0  bne $a951               ; choice: the arm for zero first, as the text names it
a949  m0  lda $abf4,y
a94c  m0  clc
a94d  m0  adc $00
a94f  m0  bra $a959
a951  m0  lda $00
a953  m0  asl a
a954  m0  asl a
a955  m0  clc
a956  m0  adc $abf4,y
a959  m0  lsr a
a95a  m0  clc
a95b  m0  adc $196d
a95e  m0  sta $7ea1da,x
a962  m0  tya
a963  m0  clc
a964  m0  adc #$0002
a967  m0  and #$001e
a96a  m0  tay
a96b  m0  inx
a96c  m0  inx
a96d  m0  inx
a96e  m0  inx
a96f  m0  cpx #$0010
a972  m0  bne $a944
a974  m0  lda $1975
a977  m0  clc
a978  m0  adc #$0000
a97b  m0  sta $7ea1dc
a97f  m0  sta $7ea1e0
a983  m0  sta $7ea1e4
a987  m0  sta $7ea1e8
a98b  m0  sta $7ea404
a98f  m0  sta $1e
a991  m0  ldy #$0010
a994  m0  ldx #$0020
a997  m0  lda $ac14,y
a99a  m0  clc
a99b  m0  adc $196d
a99e  m0  sta $7ea40a,x
a9a2  m0  lda $1e
a9a4  m0  sta $7ea40c,x
a9a8  m0  dey
a9a9  m0  dey
a9aa  m0  dex
a9ab  m0  dex
a9ac  m0  dex
a9ad  m0  dex
a9ae  m0  bpl $a997
a9b0  m0  lda $0507               ; time drift
a9b3  m0  bne $a9ba               ; choice: the arm for zero first
a9b5  m0  lda $00
a9b7  m0  lsr a
a9b8  m0  bra $a9bd
a9ba  m0  lda $00
a9bc  m0  asl a
a9bd  m0  clc
a9be  m0  adc $196d
a9c1  m0  sta $7ea402
a9c5  m0  sep #$20
a9c7  m1  lda $1b65
a9ca  m1  eor #$ff
a9cc  m1  sec
a9cd  m1  adc #$00
a9cf  m1  lsr a                   ; the bit shifted out enters the next ADC
a9d0  m1  sta $7ea49c
a9d4  m1  adc #$00
a9d6  m1  sta $7ea4a1
a9da  m1  lda $1b65
a9dd  m1  sec
a9de  m1  sbc $1975
a9e1  m1  sec
a9e2  m1  sbc #$10
a9e4  m1  sta $7ea4a6
a9e8  m1  sta $7ea46e
a9ec  m1  lda $1b65
a9ef  m1  eor #$ff
a9f1  m1  sec
a9f2  m1  adc #$00
a9f4  m1  sta $1a
a9f6  m1  lsr a
a9f7  m1  sta $7ea46a
a9fb  m1  adc #$00
a9fd  m1  sta $7ea46c
aa01  m1  lda $1a
aa03  m1  inc a
aa04  m1  sta $7ea19a
aa08  m1  rep #$20
aa0a  m0  ldx #$0010
aa0d  m0  lda $196d
aa10  m0  lsr a
aa11  m0  lsr a
aa12  m0  clc
aa13  m0  adc $b3ac36,x
aa17  m0  sta $7ea1ea,x
aa1b  m0  dex
aa1c  m0  dex
aa1d  m0  bpl $aa0d
aa1f  m0  lda $00
aa21  m0  lsr a
aa22  m0  lsr a
aa23  m0  and #$0007
aa26  m0  sta $1a
aa28  m0  sec
aa29  m0  adc #$0010
aa2c  m0  sep #$20
aa2e  m1  sta $7ea19d
aa32  m1  rep #$20
aa34  m0  lda $1a
aa36  m0  eor #$0007
aa39  m0  asl a
aa3a  m0  clc
aa3b  m0  adc #$a000
aa3e  m0  sta $7ea19e
aa42  m0  tsc                     ; lookup rows: S is the 8.8 position until it is put back
aa43  m0  sta $22
aa45  m0  lda $00
aa47  m0  lsr a
aa48  m0  and #$001e
aa4b  m0  tay
aa4c  m0  lda $0507
aa4f  m0  bne $aa5a               ; choice: the arm for zero first; it joins at the four shifts
aa51  m0  lda $196d
aa54  m0  asl a
aa55  m0  clc
aa56  m0  adc $00
aa58  m0  bra $aa62
aa5a  m0  lda $00
aa5c  m0  asl a
aa5d  m0  clc
aa5e  m0  adc $196d
aa61  m0  asl a
aa62  m0  asl a
aa63  m0  asl a
aa64  m0  asl a
aa65  m0  asl a
aa66  m0  sta $1a
aa68  m0  lda $196d
aa6b  m0  lsr a
aa6c  m0  lsr a
aa6d  m0  xba
aa6e  m0  tcs
aa6f  m0  xba
aa70  m0  ldx #$0000
aa73  m0  clc
aa74  m0  adc $abf4,y
aa77  m0  sta $7ea37a,x
aa7b  m0  adc $ac58,y
aa7e  m0  sta $7ea37b,x
aa82  m0  adc $ac5a,y
aa85  m0  sta $7ea37c,x
aa89  m0  adc $ac5c,y
aa8c  m0  sta $7ea37d,x
aa90  m0  adc $ac5e,y
aa93  m0  sta $7ea37e,x
aa97  m0  adc $ac60,y
aa9a  m0  sta $7ea37f,x
aa9e  m0  adc $ac62,y
aaa1  m0  sta $7ea380,x
aaa5  m0  adc $ac64,y
aaa8  m0  sta $7ea381,x
aaac  m0  adc $ac66,y
aaaf  m0  sta $7ea382,x
aab3  m0  adc $ac68,y
aab6  m0  sta $7ea383,x
aaba  m0  adc $ac6a,y
aabd  m0  sta $7ea384,x
aac1  m0  adc $ac6c,y
aac4  m0  sta $7ea385,x
aac8  m0  adc $ac6e,y
aacb  m0  sta $7ea386,x
aacf  m0  adc $ac70,y
aad2  m0  sta $7ea387,x
aad6  m0  adc $ac72,y
aad9  m0  sta $7ea388,x
aadd  m0  adc $ac74,y
aae0  m0  sta $7ea389,x
aae4  m0  txa
aae5  m0  clc
aae6  m0  adc #$0011
aae9  m0  tax
aaea  m0  tsc
aaeb  m0  adc $1a                 ; with the carry of the X step
aaed  m0  tcs
aaee  m0  xba
aaef  m0  cpx #$0110              ; its carry enters the next pass
aaf2  m0  bne $aa74
aaf4  m0  lda $22
aaf6  m0  tcs
aaf7  m0  lda $1975               ; line step by the divider
aafa  m0  clc
aafb  m0  adc #$0000
aafe  m0  sec
aaff  m0  sbc $1b65
ab02  m0  xba
ab03  m0  sta $4204
ab06  m0  lda $1b65
ab09  m0  sec
ab0a  m0  sbc $1975
ab0d  m0  sec
ab0e  m0  sbc #$0000
ab11  m0  and #$00ff
ab14  m0  sta $4206
ab17  m0  lda $196d
ab1a  m0  lsr a
ab1b  m0  lsr a
ab1c  m0  sep #$20
ab1e  m1  sta $7ea37a
ab22  m1  rep #$20
ab24  m0  lda $1b65
ab27  m0  sec
ab28  m0  sbc $1975
ab2b  m0  sec
ab2c  m0  sbc #$0000
ab2f  m0  and #$00ff
ab32  m0  sta $20
ab34  m0  lda $1b65
ab37  m0  eor #$ffff
ab3a  m0  sec
ab3b  m0  adc #$0000
ab3e  m0  and #$00ff
ab41  m0  clc
ab42  m0  adc $20
ab44  m0  sec
ab45  m0  sbc #$0000
ab48  m0  bcc $ab52
ab4a  m0  eor #$ffff
ab4d  m0  sec
ab4e  m0  adc $20
ab50  m0  sta $20
ab52  m0  lda $20
ab54  m0  asl a
ab55  m0  asl a
ab56  m0  sta $20
ab58  m0  lda $4214
ab5b  m0  and #$00ff
ab5e  m0  sta $1a
ab60  m0  pea $b37e               ; records: data bank $7E, the byte $B3 stays on the stack
ab63  m0  plb
ab64  m0  tsc
ab65  m0  sta $22
ab67  m0  lda $1b65
ab6a  m0  and #$000f
ab6d  m0  eor #$000f
ab70  m0  inc a
ab71  m0  sta $1c
ab73  m0  lda $1b65
ab76  m0  xba
ab77  m0  tcs
ab78  m0  xba
ab79  m0  ldx #$0000
ab7c  m0  clc
ab7d  m0  sta $a52c,x             ; position word
ab80  m0  adc $1c
ab82  m0  and #$00fe
ab85  m0  tay
ab86  m0  lda $a37a,y
ab89  m0  sta $a52a,x
ab8c  m0  tsc
ab8d  m0  clc
ab8e  m0  adc $1a
ab90  m0  adc #$0000
ab93  m0  tcs
ab94  m0  xba
ab95  m0  sta $a530,x
ab98  m0  adc $1c
ab9a  m0  and #$00fe
ab9d  m0  tay
ab9e  m0  lda $a37b,y
aba1  m0  sta $a52e,x
aba4  m0  tsc
aba5  m0  clc
aba6  m0  adc $1a
aba8  m0  adc #$0000
abab  m0  tcs
abac  m0  xba
abad  m0  sta $a534,x
abb0  m0  adc $1c
abb2  m0  and #$00fe
abb5  m0  tay
abb6  m0  lda $a37c,y
abb9  m0  sta $a532,x
abbc  m0  tsc
abbd  m0  clc
abbe  m0  adc $1a
abc0  m0  adc #$0000
abc3  m0  tcs
abc4  m0  xba
abc5  m0  sta $a538,x
abc8  m0  adc $1c
abca  m0  and #$00fe
abcd  m0  tay
abce  m0  lda $a37d,y
abd1  m0  sta $a536,x
abd4  m0  tsc
abd5  m0  clc
abd6  m0  adc $1a
abd8  m0  adc #$0000
abdb  m0  lda $1c
abdd  m0  clc
abde  m0  adc #$0002
abe1  m0  sta $1c
abe3  m0  txa
abe4  m0  clc
abe5  m0  adc #$0010
abe8  m0  tax
abe9  m0  tsc
abea  m0  xba
abeb  m0  cpx $20
abed  m0  bcc $ab7d
abef  m0  lda $22
abf1  m0  tcs
abf2  m0  plb
abf3  m0  rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b3:abf3 rts
