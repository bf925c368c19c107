; Bank $B3, page $AC00: the raster builder's tables, two frame handlers and
; the level-line table builder up to its block F words (it runs on into the
; next page).
.page b3:ac00
.total 351
.modes m0=341 m1=10
.data b3:ac00 b3:ac95 raster_tables_end

; scene_frame_patch_strips_c: the frame of a scene with map patches on strip
; set C; a held frame goes to the exit.
.routine scene_frame_patch_strips_c b3:ac96 b3:acc1 12 m0=12
.insn b3:ac9a b3:ac9c b3:aca0 b3:aca4 b3:aca8 b3:acab b3:acaf b3:acb3 b3:acb7 b3:acbb b3:acbf
ac96  m0  jsl $808015             ; kern_read_joypads: Z clear when held
ac9a  m0  bne $acbf
ac9c  m0  jsl $bb8582             ; grid_view_scan
aca0  m0  jsl $bb85c1             ; obj_dispatch_all
aca4  m0  jsl $b7b009             ; cam_update
aca8  m0  jsr $a6f7               ; scene_apply_map_patch
acab  m0  jsl $b7c4ea             ; bg_update_strips_c
acaf  m0  jsl $b78000             ; spr_build_frame
acb3  m0  jsl $808012             ; kern_clear_unused_sprites
acb7  m0  jsl $808021             ; kern_fade_step
acbb  m0  jml $808006             ; kern_end_frame
acbf  m0  jmp $a694               ; scene_frame_exit

; scene_frame_level_line: as above on strip set A, with the level-line
; tracking, the particles and the level-line tables.
.routine scene_frame_level_line b3:acc2 b3:acf7 15 m0=15
.insn b3:acc6 b3:acc8 b3:accc b3:acd0 b3:acd4 b3:acd7 b3:acdb b3:acdf b3:ace2 b3:ace6 b3:acea b3:aced b3:acf1 b3:acf5
acc2  m0  jsl $808015             ; kern_read_joypads
acc6  m0  bne $acf5
acc8  m0  jsl $bb8582             ; grid_view_scan
accc  m0  jsl $bb85c1             ; obj_dispatch_all
acd0  m0  jsl $b7b009             ; cam_update
acd4  m0  jsr $a6f7               ; scene_apply_map_patch
acd7  m0  jsl $b7be2c             ; bg_update_strips_a
acdb  m0  jsl $b78000             ; spr_build_frame
acdf  m0  jsr $cadc               ; scene_track_lead_level_crossing
ace2  m0  jsl $bb85bb             ; spr_draw_particles
ace6  m0  jsl $808012             ; kern_clear_unused_sprites
acea  m0  jsr $acf8               ; scene_build_level_line_tables
aced  m0  jsl $808021             ; kern_fade_step
acf1  m0  jml $808006             ; kern_end_frame
acf5  m0  jmp $a694               ; scene_frame_exit

; scene_build_level_line_tables, to $AFFF: h (DP $84) is the table half of the
; frame; entries are a count byte and a word at R+X and R+1+X; X steps by three.
; choice: the values of the immediates the text leaves open are placeholders;
; the bytes of the user's image decide.
; choice: a word stored from Y goes through TYA and a long store (there is no
; long STY).
.insn b3:acf8 b3:ad00 b3:affc
.insn b3:acf8 b3:acfb b3:ad00 b3:ad01 b3:ad03 b3:ad08 b3:ad0b b3:ad0d b3:ad15 b3:ad1a
.insn b3:ad20 b3:ad23 b3:ad28 b3:ad40 b3:ad57 b3:ad58 b3:ad5b b3:ad60 b3:ad65 b3:ad6c
.insn b3:ad76 b3:ad77 b3:ad7a b3:ad7f b3:ad84 b3:ad8b b3:ad95 b3:ad9c b3:ada3 b3:adaa
.insn b3:adb2 b3:adb7 b3:adbd b3:adc0 b3:adc5 b3:addd b3:adf0 b3:adf7 b3:adfe b3:ae05
.insn b3:ae0f b3:ae12 b3:ae18 b3:ae1b b3:ae20 b3:ae3d b3:ae43 b3:ae5d b3:ae61 b3:ae68
.insn b3:ae77 b3:ae7e b3:ae8f b3:ae92 b3:ae98 b3:ae9b b3:aea0 b3:aeb6 b3:aec7 b3:aeca
.insn b3:aecd b3:aedf b3:aeef b3:aef5 b3:aef8 b3:aefd b3:af02 b3:af09 b3:af18 b3:af23
.insn b3:af30 b3:af33 b3:af43 b3:af4f b3:af53 b3:af59 b3:af63 b3:af65 b3:af7c b3:af82
.insn b3:af85 b3:af8a b3:af8f b3:af96 b3:afa5 b3:afb0 b3:afbd b3:afc0 b3:afc4 b3:afd4
.insn b3:afe0 b3:afe4 b3:afea b3:aff4 b3:aff6 b3:affc b3:af3c b3:afcd
.inmode m0 b3:acf8 b3:af53
.inmode m1 b3:af55 b3:af63
.inmode m0 b3:af65 b3:afe4
.inmode m1 b3:afe6 b3:aff4
.inmode m0 b3:aff6 b3:affc
acf8  m0  lda $050f               ; level_line_y; none: nothing is written
acfb  m0  cmp #$ffff
acfe  m0  bne $ad01
ad00  m0  rts
ad01  m0  lda $00                 ; h: the table half of this frame
ad03  m0  and #$0001
ad06  m0  beq $ad0b
ad08  m0  lda #$0080
ad0b  m0  sta $84
ad0d  m0  lda $050f               ; block A
ad10  m0  sec
ad11  m0  sbc $1975
ad14  m0  sec
ad15  m0  sbc #$0000
ad18  m0  ldx $84
ad1a  m0  cmp #$0000
ad1d  m0  bmi $ad40
ad1f  m0  sec
ad20  m0  sbc #$0000
ad23  m0  cmp #$0080
ad26  m0  bcc $ad2b
ad28  m0  lda #$007f
ad2b  m0  sta $1a
ad2d  m0  lda #$0001
ad30  m0  sta $7ea15a,x
ad34  m0  lda #$0000
ad37  m0  sta $7ea15b,x
ad3b  m0  lda $1a
ad3d  m0  inx
ad3e  m0  inx
ad3f  m0  inx
ad40  m0  cmp #$0000
ad43  m0  bmi $ad57
ad45  m0  sta $7ea15a,x
ad49  m0  lda #$0000
ad4c  m0  sta $7ea15b,x
ad50  m0  lda $7ea15a,x           ; the count byte just written
ad54  m0  inx
ad55  m0  inx
ad56  m0  inx
ad57  m0  clc
ad58  m0  adc #$0000
ad5b  m0  cmp #$0000
ad5e  m0  bmi $ad76
ad60  m0  cmp #$0080
ad63  m0  bcc $ad68
ad65  m0  lda #$007f
ad68  m0  sta $7ea15a,x
ad6c  m0  lda #$0000
ad6f  m0  sta $7ea15b,x
ad73  m0  inx
ad74  m0  inx
ad75  m0  inx
ad76  m0  clc
ad77  m0  adc #$0000
ad7a  m0  cmp #$0000
ad7d  m0  bmi $ad95
ad7f  m0  cmp #$0080
ad82  m0  bcc $ad87
ad84  m0  lda #$007f
ad87  m0  sta $7ea15a,x
ad8b  m0  lda #$0000
ad8e  m0  sta $7ea15b,x
ad92  m0  inx
ad93  m0  inx
ad94  m0  inx
ad95  m0  lda #$0001
ad98  m0  sta $7ea15a,x           ; closing entry and end word
ad9c  m0  lda #$0000
ad9f  m0  sta $7ea15b,x
ada3  m0  lda #$0000
ada6  m0  sta $7ea15d,x
adaa  m0  lda $050f               ; block B
adad  m0  sec
adae  m0  sbc $1975
adb1  m0  sec
adb2  m0  sbc #$0000
adb5  m0  ldx $84
adb7  m0  cmp #$0000
adba  m0  bmi $addd
adbc  m0  sec
adbd  m0  sbc #$0000
adc0  m0  cmp #$0080
adc3  m0  bcc $adc8
adc5  m0  lda #$007f
adc8  m0  sta $1a
adca  m0  lda #$0001
adcd  m0  sta $7ea16a,x
add1  m0  lda #$0000
add4  m0  sta $7ea16b,x
add8  m0  lda $1a
adda  m0  inx
addb  m0  inx
addc  m0  inx
addd  m0  cmp #$0000
ade0  m0  bmi $adf0
ade2  m0  sta $7ea16a,x
ade6  m0  lda #$0000
ade9  m0  sta $7ea16b,x
aded  m0  inx
adee  m0  inx
adef  m0  inx
adf0  m0  lda #$0001
adf3  m0  sta $7ea16a,x
adf7  m0  lda #$0000
adfa  m0  sta $7ea16b,x
adfe  m0  lda #$0000
ae01  m0  sta $7ea16d,x
ae05  m0  ldx $84                 ; block C: 5-byte entries
ae07  m0  lda $050f
ae0a  m0  sec
ae0b  m0  sbc $1975
ae0e  m0  clc
ae0f  m0  adc #$0000
ae12  m0  cmp #$0000
ae15  m0  bmi $ae43
ae17  m0  sec
ae18  m0  sbc #$0000
ae1b  m0  cmp #$0080
ae1e  m0  bcc $ae23
ae20  m0  lda #$007f
ae23  m0  sta $1a
ae25  m0  lda #$0001
ae28  m0  sta $7ea17a,x
ae2c  m0  lda #$0000
ae2f  m0  sta $7ea17b,x
ae33  m0  lda $b384b1
ae37  m0  sta $7ea17d,x
ae3b  m0  txa
ae3c  m0  clc
ae3d  m0  adc #$0005
ae40  m0  tax
ae41  m0  lda $1a
ae43  m0  cmp #$0000
ae46  m0  bmi $ae61
ae48  m0  sta $7ea17a,x
ae4c  m0  lda #$0000
ae4f  m0  sta $7ea17b,x
ae53  m0  lda $b384b1
ae57  m0  sta $7ea17d,x
ae5b  m0  txa
ae5c  m0  clc
ae5d  m0  adc #$0005
ae60  m0  tax
ae61  m0  lda #$0001
ae64  m0  sta $7ea17a,x
ae68  m0  lda #$0000
ae6b  m0  sta $7ea17b,x
ae6f  m0  lda $b384b3
ae73  m0  sta $7ea17d,x
ae77  m0  lda #$0000
ae7a  m0  sta $7ea17f,x
ae7e  m0  lda #$a18a              ; block D: Y is the word of its entries
ae81  m0  clc
ae82  m0  adc $84
ae84  m0  tay
ae85  m0  ldx $84
ae87  m0  lda $050f
ae8a  m0  sec
ae8b  m0  sbc $1975
ae8e  m0  sec
ae8f  m0  sbc #$0000
ae92  m0  cmp #$0000
ae95  m0  bmi $aeb6
ae97  m0  sec
ae98  m0  sbc #$0000
ae9b  m0  cmp #$0080
ae9e  m0  bcc $aea3
aea0  m0  lda #$007f
aea3  m0  sta $1a
aea5  m0  lda #$0001
aea8  m0  sta $7ea18a,x
aeac  m0  tya
aead  m0  sta $7ea18b,x
aeb1  m0  lda $1a
aeb3  m0  inx
aeb4  m0  inx
aeb5  m0  inx
aeb6  m0  cmp #$0000
aeb9  m0  bmi $aeca
aebb  m0  sta $7ea18a,x
aebf  m0  tya
aec0  m0  sta $7ea18b,x
aec4  m0  inx
aec5  m0  inx
aec6  m0  inx
aec7  m0  lda #$0000
aeca  m0  sta $1a
aecc  m0  clc
aecd  m0  adc #$0000
aed0  m0  sta $7ea18a,x
aed4  m0  tya
aed5  m0  sec
aed6  m0  sbc $1a
aed8  m0  sec
aed9  m0  sbc $1a
aedb  m0  sta $7ea18b,x
aedf  m0  lda #$0000
aee2  m0  sta $7ea18d,x
aee6  m0  ldx $84                 ; block at $A19A
aee8  m0  lda $050f
aeeb  m0  sec
aeec  m0  sbc $1975
aeef  m0  cmp #$0000
aef2  m0  bmi $af18
aef4  m0  sec
aef5  m0  sbc #$0000
aef8  m0  cmp #$0080
aefb  m0  bcc $af00
aefd  m0  lda #$007f
af00  m0  sta $1a
af02  m0  lda #$0001
af05  m0  sta $7ea19a,x
af09  m0  lda #$0000
af0c  m0  clc
af0d  m0  adc $84
af0f  m0  sta $7ea19b,x
af13  m0  lda $1a
af15  m0  inx
af16  m0  inx
af17  m0  inx
af18  m0  cmp #$0000
af1b  m0  bmi $af33
af1d  m0  sta $1a
af1f  m0  sta $7ea19a,x
af23  m0  lda #$0000
af26  m0  clc
af27  m0  adc $84
af29  m0  sta $7ea19b,x
af2d  m0  inx
af2e  m0  inx
af2f  m0  inx
af30  m0  lda #$0000
af33  m0  sta $1a
af35  m0  lda $00
af37  m0  lsr a
af38  m0  lsr a
af39  m0  sec
af3a  m0  sbc $1a
af3c  m0  and #$001f
af3f  m0  sta $1a                 ; the phase
af41  m0  asl a
af42  m0  clc
af43  m0  adc #$0000
af46  m0  clc
af47  m0  adc $84
af49  m0  sta $7ea19b,x
af4d  m0  lda $1a
af4f  m0  eor #$001f
af52  m0  inc a
af53  m0  sep #$20
af55  m1  sta $7ea19a,x
af59  m1  lda #$01
af5b  m1  sta $7ea19d,x
af5f  m1  sta $7ea1a0,x
af63  m1  rep #$20
af65  m0  lda #$0000
af68  m0  clc
af69  m0  adc $84
af6b  m0  sta $7ea19e,x
af6f  m0  sta $7ea1a1,x
af73  m0  ldx $84                 ; block at $A38A
af75  m0  lda $050f
af78  m0  sec
af79  m0  sbc $1975
af7c  m0  cmp #$0000
af7f  m0  bmi $afa5
af81  m0  sec
af82  m0  sbc #$0000
af85  m0  cmp #$0080
af88  m0  bcc $af8d
af8a  m0  lda #$007f
af8d  m0  sta $1a
af8f  m0  lda #$0001
af92  m0  sta $7ea38a,x
af96  m0  lda #$0000
af99  m0  clc
af9a  m0  adc $84
af9c  m0  sta $7ea38b,x
afa0  m0  lda $1a
afa2  m0  inx
afa3  m0  inx
afa4  m0  inx
afa5  m0  cmp #$0000
afa8  m0  bmi $afc0
afaa  m0  sta $1a
afac  m0  sta $7ea38a,x
afb0  m0  lda #$0000
afb3  m0  clc
afb4  m0  adc $84
afb6  m0  sta $7ea38b,x
afba  m0  inx
afbb  m0  inx
afbc  m0  inx
afbd  m0  lda #$0000
afc0  m0  sta $1a
afc2  m0  lda $00
afc4  m0  eor #$0000
afc7  m0  lsr a
afc8  m0  lsr a
afc9  m0  lsr a
afca  m0  sec
afcb  m0  sbc $1a
afcd  m0  and #$001f
afd0  m0  sta $1a                 ; the phase
afd2  m0  asl a
afd3  m0  clc
afd4  m0  adc #$0000
afd7  m0  clc
afd8  m0  adc $84
afda  m0  sta $7ea38b,x
afde  m0  lda $1a
afe0  m0  eor #$001f
afe3  m0  inc a
afe4  m0  sep #$20
afe6  m1  sta $7ea38a,x
afea  m1  lda #$01
afec  m1  sta $7ea38d,x
aff0  m1  sta $7ea390,x
aff4  m1  rep #$20
aff6  m0  lda #$0000
aff9  m0  clc
affa  m0  adc $84
affc  m0  sta $7ea38e,x
