; Bank $BB, $CC00 page: the set-piece pickup (wait, contact, flight, icon row
; move-in and move-out), its finale and end handlers, and the icon glide.
; Nothing below $CCEB is code.
.page bb:cc00
.total 314   ; conflict: 312 bodies stated for the page; the finale holds two more than its 59 (see there)
.modes m0=284 m1=30   ; conflict: 282 in mode 0 stated (mode 1 is complete)
.routine collect_piece_handler bb:cceb bb:cced 1 m0=1
.routine collect_piece_wait bb:ccfc bb:cd70 49 m0=49
.insn bb:cd08 bb:cd0f bb:cd19 bb:cd1c bb:cd32 bb:cd3a bb:cd6e
.routine collect_piece_flight bb:cd71 bb:cd7b 3 m0=3
.insn bb:cd75 bb:cd79
; Flight with upload: $CDB9-$CDC1, before the exit of the second upload's
; refusal, holds four instructions no step gives (the 81 hold with them).
.routine collect_piece_flight_upload bb:cd7c bb:ce2d 81 m0=64 m1=17
.unknown 4 m0 cdb9 cdc1
.insn bb:cd7c bb:cdc2 bb:cdd1 bb:cdd2 bb:cdf5 bb:ce24 bb:ce2b
.inmode m1 bb:cdde bb:cdf3
.inmode m1 bb:ce04 bb:ce09
.routine collect_piece_move_out bb:ce2e bb:ce6a 30 m0=17 m1=13
.inmode m1 bb:ce3f bb:ce54
.insn bb:ce68
; Finale: two stretches are left to the interpreter, $CEBA-$CEBF (the arrival
; test of entry 3 and its state raise) and $CEE4-$CEEC (before entry 0's
; step), each counted with the least entries its bytes can hold (two and three).
; conflict: 59 bodies stated for $CE6B-$CEFD; with the 56 lines outside the two
; stretches and their five entries at least, the finale holds 61.
.routine collect_piece_finale bb:ce6b bb:cefd 61 m0=61
.unknown 2 m0 ceba cebf
.unknown 3 m0 cee4 ceec
.insn bb:ce6b bb:ce88 bb:ce92 bb:ceb7 bb:cecd bb:cedf bb:cef1 bb:cefb
.routine collect_piece_end bb:cefe bb:cf15 8 m0=8
.insn bb:cf13
.routine obj_overlay_glide bb:cf16 bb:cf72 46 m0=46
.insn bb:cf19 bb:cf31 bb:cf32 bb:cf47 bb:cf62 bb:cf72
.routine overlay_glide_fields bb:cf73 bb:cf8d 15 m0=15
.routine overlay_glide_signed_step bb:cf8e bb:cf9f 10 m0=10
.insn bb:cf90 bb:cf96 bb:cf9d bb:cf9f
.routine overlay_glide_step_size bb:cfa0 bb:cfaf 10 m0=10
.data bb:ccee bb:ccfb collect_piece_state_table
.data bb:cfb0 bb:cfff overlay_glide_field_table

; collect_piece_handler: X = (state AND $00FF) * 2
cceb  m0  jmp ($ccee,x)          ; collect_piece_state_table

; wait phase (Y = the record)
ccfc  m0  lda $0066,y            ; the piece's mask
ccff  m0  and $05d7              ; collected_item_bits
cd02  m0  beq $cd0b
cd04  m0  jsl $bb8597            ; obj_delete_with_block: already collected
cd08  m0  jml [$04f5]            ; object_continuation_vector
cd0b  m0  jsl $b9a006            ; script_step
cd0f  m0  jsl $bce425            ; obj_box_build
cd13  m0  jsl $bec012            ; obj_contact_check, carry set = touched
cd17  m0  bcs $cd1c
cd19  m0  jmp $c827              ; common exit
; contact step (X = the record)
cd1c  m0  lda $1e,x
cd1e  m0  ora #$3000             ; priority 3
cd21  m0  sta $1e,x
cd23  m0  ldy $64,x              ; offset of the piece's own entry
cd25  m0  lda ($70),y
cd27  m0  and #$00ff             ; its x
cd2a  m0  pha
cd2b  m0  lda $57,x
cd2d  m0  and #$ff00             ; the arrival row
cd30  m0  ora $01,s
cd32  m0  jsl $bbd64e            ; obj_make_screen_relative with the current object
cd36  m0  inc $38,x
cd38  m0  lda $66,x
cd3a  m0  tsb $05d7              ; record the piece
cd3d  m0  lda $05d7
cd40  m0  inc a
cd41  m0  and #$000f             ; 0 = set complete
cd44  m0  sta $5a,x
cd46  m0  bne $cd4f
cd48  m0  lda #$0001
cd4b  m0  jsl $b88084            ; player_count_18d3_add
cd4f  m0  lda $68,x
cd51  m0  jsl $b28012            ; snd_queue_effect
cd55  m0  lda $05d7              ; entries of pieces not collected become 0
cd58  m0  lsr a
cd59  m0  bcs $cd5d
cd5b  m0  stz $5c,x
cd5d  m0  lsr a
cd5e  m0  bcs $cd62
cd60  m0  stz $5e,x
cd62  m0  lsr a
cd63  m0  bcs $cd67
cd65  m0  stz $60,x
cd67  m0  lsr a
cd68  m0  bcs $cd6c
cd6a  m0  stz $62,x
cd6c  m0  pla                    ; choice: the pushed target word is dropped here
cd6d  m0  ???                    ; not determinable: the one instruction before the exit that no step gives (the routine's 49 hold with it); the interpreter runs it
cd6e  m0  jml [$04f5]            ; object_continuation_vector

; animated flight
cd71  m0  jsl $b9a006            ; script_step
cd75  m0  jsl $bbd68c            ; obj_glide_to_target
cd79  m0  jml [$04f5]

; flight with icon upload
cd7c  m0  jsl $bbd68c            ; obj_glide_to_target, arrival not used
cd80  m0  lda #$2d40
cd83  m0  sta $1a
cd85  m0  lda #$08fc             ; bank $FC, 8 units of 32 bytes
cd88  m0  sta $1c
cd8a  m0  lda $1e,x
cd8c  m0  and #$01e0
cd8f  m0  jsl $b78009            ; gfx_queue_vram_dma_tiles, carry set = nothing queued
cd93  m0  bcs $cdc2
cd95  m0  lda #$2e40
cd98  m0  sta $1a
cd9a  m0  lda #$08fc
cd9d  m0  sta $1c
cd9f  m0  ldx $70                ; choice: the record reloaded after the upload call
cda1  m0  lda $1e,x
cda3  m0  and #$01e0
cda6  m0  ora #$0010             ; 16 tiles further on
cda9  m0  jsl $b78009
cdad  m0  bcc $cdc5
cdaf  m0  lda $155e              ; only the first fitted: the tail goes back one record
cdb2  m0  sec
cdb3  m0  sbc #$0008
cdb6  m0  sta $155e
cdb9  m0  ???                    ; not determinable: the first of the run's four; no step gives them
cdc2  m0  jml [$04f5]
cdc5  m0  ldx $70
cdc7  m0  stx $18dd              ; collect_overlay_ptr
cdca  m0  lda #$c000
cdcd  m0  sta $26,x
cdcf  m0  inc $38,x
cdd1  m0  txy
; row move-in (Y = the record)
cdd2  m0  tyx
cdd3  m0  stz $3e                ; moving
cdd5  m0  lda $58,x
cdd7  m0  sta $40                ; the arrival row
cdd9  m0  ldy #$0004
cddc  m0  sep #$20
cdde  m1  lda $5c,x              ; entry x
cde0  m1  beq $cdee
cde2  m1  lda $5d,x              ; entry y
cde4  m1  cmp $40
cde6  m1  beq $cdee
cde8  m1  inc a
cde9  m1  inc a
cdea  m1  sta $5d,x
cdec  m1  inc $3e
cdee  m1  inx
cdef  m1  inx
cdf0  m1  dey
cdf1  m1  bne $cdde
cdf3  m1  rep #$20
cdf5  m0  jsl $bbd68c            ; obj_glide_to_target, N = arrived
cdf9  m0  bmi $cdfd
cdfb  m0  inc $3e
cdfd  m0  lda $16,x              ; pixel byte of pos_y
cdff  m0  xba
.fill bb:ce00 bb:ce00 $a6                 ; the test image keeps the former bytes
.fill bb:ce01 bb:ce01 $70
ce00  m0  ???                    ; not determinable: two bytes no step gives (the glide returns the record in X already)
ce02  m0  sep #$20
ce04  m1  lda $0012,x            ; pixel byte of pos_x
ce07  m1  ldy $64,x
ce09  m1  rep #$20
ce0b  m0  sta ($70),y            ; the piece's own entry follows the object
ce0d  m0  lda $3e
ce0f  m0  bne $ce2b
ce11  m0  inc $38,x
ce13  m0  lda $5a,x
ce15  m0  bne $ce2b              ; set incomplete
ce17  m0  inc $38,x
ce19  m0  stz $006c,x            ; finale counter
ce1c  m0  lda #$0003
ce1f  m0  pha
ce20  m0  ldy #$20e8             ; x $E8, y $20
ce23  m0  sec                    ; start
ce24  m0  jsr $cf16              ; obj_overlay_glide
ce27  m0  pla
ce28  m0  dec a
ce29  m0  bpl $ce1f
ce2b  m0  jml [$04f5]

; wait, row move-out, deletion (Y = the record)
ce2e  m0  tyx
ce2f  m0  dec $6c,x
ce31  m0  bpl $ce68
ce33  m0  stz $3e
ce35  m0  lda $59,x
ce37  m0  sta $40                ; the departure row
ce39  m0  lda #$0004
ce3c  m0  tay
ce3d  m0  sep #$20
ce3f  m1  lda $5c,x
ce41  m1  beq $ce4f
ce43  m1  lda $5d,x
ce45  m1  cmp $40
ce47  m1  beq $ce4f
ce49  m1  dec $5d,x
ce4b  m1  dec $5d,x
ce4d  m1  inc $3e
ce4f  m1  inx
ce50  m1  inx
ce51  m1  dey
ce52  m1  bne $ce3f
ce54  m1  rep #$20
ce56  m0  lda $3e
ce58  m0  bne $ce68
ce5a  m0  lda $70
ce5c  m0  cmp $18dd
ce5f  m0  bne $ce64
ce61  m0  stz $18dd
ce64  m0  jsl $bb8597            ; obj_delete_with_block
ce68  m0  jml [$04f5]

; finale handler
ce6b  m0  ldx $70
ce6d  m0  lda #$0078
ce70  m0  sta $18d5              ; keep the counter display up
ce73  m0  inc $6c,x
ce75  m0  lda $6c,x
ce77  m0  cmp #$002f
ce7a  m0  bcs $ce95
ce7c  m0  and #$0008
ce7f  m0  bne $ce8b
ce81  m0  lda $1e,x
ce83  m0  ora #$8000             ; entries hidden
ce86  m0  sta $1e,x
ce88  m0  jml [$04f5]
ce8b  m0  lda $1e,x
ce8d  m0  and #$7fff             ; entries shown
ce90  m0  sta $1e,x
ce92  m0  jml [$04f5]
ce95  m0  ldy #$0713             ; choice: the release sound found by stepping W up by 28 frames to $83
ce98  m0  cmp #$0083
ce9b  m0  beq $cea5
ce9d  m0  bcs $ceaa
ce9f  m0  adc #$001c
cea2  m0  dey
cea3  m0  bra $ce98
cea5  m0  tya
cea6  m0  jsl $b28012            ; snd_queue_effect
ceaa  m0  ldx $70
ceac  m0  lda $6c,x
ceae  m0  cmp #$0083
ceb1  m0  bcc $cec0
ceb3  m0  lda #$0003
ceb6  m0  clc                    ; step
ceb7  m0  jsr $cf16
ceba  m0  ???                    ; conflict: the arrival test of entry 3 and its state raise go here, but no reading of both fits the six bytes; the interpreter runs them
cec0  m0  ldx $70
cec2  m0  lda $6c,x
cec4  m0  cmp #$0067
cec7  m0  bcc $ced2
cec9  m0  lda #$0002
cecc  m0  clc
cecd  m0  jsr $cf16
ced0  m0  bmi $cef6
ced2  m0  ldx $70
ced4  m0  lda $6c,x
ced6  m0  cmp #$004b
ced9  m0  bcc $cee4
cedb  m0  lda #$0001
cede  m0  clc
cedf  m0  jsr $cf16
cee2  m0  bmi $cef6
.fill bb:cee4 bb:cee4 $a6                 ; the test image keeps the former bytes
.fill bb:cee5 bb:cee5 $70
.fill bb:cee6 bb:cee6 $b5
.fill bb:cee7 bb:cee7 $6c
.fill bb:cee8 bb:cee8 $c9
.fill bb:cee9 bb:cee9 $2f
.fill bb:ceea bb:ceea $00
.fill bb:ceeb bb:ceeb $90
.fill bb:ceec bb:ceec $0e
cee4  m0  ???                    ; not determinable: bytes before entry 0's step that no step gives (entry 0 needs no test: W is at least $2F here)
ceed  m0  lda #$0000
cef0  m0  clc
cef1  m0  jsr $cf16
cef4  m0  bpl $cefb
cef6  m0  lda #$0000             ; arrived: the entry vanishes
cef9  m0  sta ($1a)
cefb  m0  jml [$04f5]

; end handler
cefe  m0  jsl $bb8597            ; obj_delete_with_block
cf02  m0  lda #$0001
cf05  m0  jsl $b88087            ; player_count_18d3_sub
cf09  m0  lda $70
cf0b  m0  cmp $18dd
cf0e  m0  bne $cf13
cf10  m0  stz $18dd
cf13  m0  jml [$04f5]

; obj_overlay_glide: A = entry, carry set = start (Y = target), clear = step
cf16  m0  bcc $cf32
cf18  m0  phy
cf19  m0  jsr $cf73
cf1c  m0  lda ($1a)
cf1e  m0  xba
cf1f  m0  and #$ff00
cf22  m0  sta ($1c)              ; x accumulator
cf24  m0  lda ($1a)
cf26  m0  and #$ff00
cf29  m0  sta ($1e)              ; y accumulator
cf2b  m0  pla
cf2c  m0  sta ($20)              ; target
cf2e  m0  ldy #$0001
cf31  m0  rts
cf32  m0  jsr $cf73
cf35  m0  lda ($1a)
cf37  m0  beq $cf31              ; choice: a zero entry returns through the start's RTS
cf39  m0  lda #$0200
cf3c  m0  sta $3e                ; x floor
cf3e  m0  lda ($20)
cf40  m0  xba
cf41  m0  and #$ff00
cf44  m0  sec
cf45  m0  sbc ($1c)
cf47  m0  jsr $cf8e
cf4a  m0  clc
cf4b  m0  adc ($1c)
cf4d  m0  sta ($1c)
cf4f  m0  xba
cf50  m0  and #$00ff
cf53  m0  sta ($1a)
cf55  m0  lda #$0040
cf58  m0  sta $3e                ; y floor
cf5a  m0  lda ($20)
cf5c  m0  and #$ff00
cf5f  m0  sec
cf60  m0  sbc ($1e)
cf62  m0  jsr $cf8e
cf65  m0  clc
cf66  m0  adc ($1e)
cf68  m0  sta ($1e)
cf6a  m0  and #$ff00
cf6d  m0  ora ($1a)
cf6f  m0  sta ($1a)
cf71  m0  dey
cf72  m0  rts

; field pointers: DP $1A/$1C/$1E/$20 := record + the entry's table bytes
cf73  m0  asl a
cf74  m0  asl a
cf75  m0  tax
cf76  m0  ldy #$fffa
cf79  m0  lda $bbcfb0,x          ; overlay_glide_field_table
cf7d  m0  and #$00ff
cf80  m0  clc
cf81  m0  adc $70
cf83  m0  sta $0020,y
cf86  m0  inx
cf87  m0  iny
cf88  m0  iny
cf89  m0  bmi $cf79
cf8b  m0  beq $cf79
cf8d  m0  rts

; signed step: A = target - accumulator, with its Z and carry
cf8e  m0  beq $cf9e
cf90  m0  bcs $cfa0
cf92  m0  eor #$ffff
cf95  m0  inc a
cf96  m0  jsr $cfa0
cf99  m0  eor #$ffff
cf9c  m0  inc a
cf9d  m0  rts
cf9e  m0  dey
cf9f  m0  rts

; step size: A = distance, DP $3E = floor
cfa0  m0  cmp #$0100
cfa3  m0  bcc $cfaf
cfa5  m0  lsr a
cfa6  m0  lsr a
cfa7  m0  lsr a
cfa8  m0  lsr a
cfa9  m0  cmp $3e
cfab  m0  bcs $cfaf
cfad  m0  lda $3e
cfaf  m0  rts

; The finale, end handler and glide routines: the exits, calls and returns
; their descriptions name by kind.
.insn bb:ce88 jml bb:ce92 jml bb:cefb jml bb:cf13 jml
.insn bb:ce24 jsr bb:ceb7 jsr bb:cecd jsr bb:cedf jsr bb:cef1 jsr
.insn bb:cf19 jsr bb:cf32 jsr bb:cf47 jsr bb:cf62 jsr bb:cf96 jsr
.insn bb:cf31 rts bb:cf72 rts bb:cf8d rts bb:cf9d rts bb:cf9f rts bb:cfaf rts
