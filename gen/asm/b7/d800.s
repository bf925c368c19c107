; Bank $B7, camera page: the end of the profile loader, the placing on the
; lead, the per-frame update with the follow clamp, the step modes and the
; first part of the region tracking.
.page b7:d800
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 445
.modes m0=445

; cam_load_profile, from the mount subtraction on.
.routine cam_load_profile_tail b7:d800 b7:d87a 51 m0=51
.insn b7:d800
.operand b7:d801
d800  m0       sbc #imm                ; mount base
d803  m0       lsr a
d804  m0       lsr a
d805  m0       clc
d806  m0       adc $0473               ; the high byte of cam_profile_select (and the byte above)
d809  m0       and #imm
d80c  m0       tax
d80d  m0       lda $fd18db,x           ; cam_mount_profile_table
d811  m0       bra $d816
d813  m0       lda $0472               ; cam_profile_select
d816  m0       and #imm
d819  m0       asl a
d81a  m0       asl a
d81b  m0       asl a
d81c  m0       tax                     ; the profile record
d81d  m0       lda $fd17da,x
d821  m0       and #imm
d824  m0       sta $04a6               ; cam_lead_x_flip
d827  m0       lda $fd17db,x
d82b  m0       and #imm
d82e  m0       sta $04a8               ; cam_lead_x
d831  m0       lda $fd17dc,x
d835  m0       and #imm
d838  m0       sta $04ac               ; cam_offset_y
d83b  m0       lda $fd17dd,x
d83f  m0       and #imm
d842  m0       sta $04b0               ; cam_raise_y
d845  m0       lda $fd17df,x
d849  m0       and #imm
d84c  m0       sta $0484               ; cam_gain_x
d84f  m0       eor $fd17df,x           ; the bits outside the mask
d853  m0       lsr a
d854  m0       lsr a
d855  m0       lsr a
d856  m0       lsr a
d857  m0       sta $0488               ; cam_gain_y
d85a  m0       lda $fd17e1,x
d85e  m0       and #imm
d861  m0       asl a
d862  m0       asl a
d863  m0       asl a
d864  m0       sta $0482               ; cam_accel_max_x
d867  m0       lda $fd17e2,x
d86b  m0       and #imm
d86e  m0       asl a
d86f  m0       asl a
d870  m0       asl a
d871  m0       sta $0486               ; cam_accel_max_y
d874  m0       stz $04aa               ; cam_bias_x
d877  m0       stz $04ae               ; cam_bias_y
d87a  m0       rtl

; cam_place_on_lead: the followed point on the lead plus the entry offsets,
; then the region that holds it.
.routine cam_place_on_lead b7:d87b b7:d8dd 43 m0=43
.insn b7:d87b b7:d8c7 b7:d8d5 b7:d8dd
d87b  m0       ldx $04f9               ; cam_place_on_lead: player_lead_ptr
d87e  m0       ldy #imm
d881  m0       lda $0792               ; area_entry_flags
d884  m0       bit #$0030
d887  m0       beq $d894
d889  m0       ldy #imm
d88c  m0       bit #$0010
d88f  m0       bne $d894
d891  m0       ldy #imm
d894  m0       lda #imm
d897  m0       sta $081a
d89a  m0       tya
d89b  m0       clc
d89c  m0       adc $12,x               ; the lead's pixel X
d89e  m0       sta $081c
d8a1  m0       ldy #imm
d8a4  m0       lda $0792
d8a7  m0       bit #$00c0
d8aa  m0       beq $d8b7
d8ac  m0       ldy #imm
d8af  m0       bit #$0040
d8b2  m0       bne $d8b7
d8b4  m0       ldy #imm
d8b7  m0       lda #imm
d8ba  m0       sta $081e
d8bd  m0       tya
d8be  m0       clc
d8bf  m0       adc $16,x               ; the lead's pixel Y
d8c1  m0       sta $0820
d8c4  m0       ldy #imm                ; the scratch record
d8c7  m0       jsr $d931               ; cam_clamp_follow
d8ca  m0       phd
d8cb  m0       lda #imm                ; choice: D loaded by LDA #imm, TCD (four bytes up to the PHB)
d8ce  m0       tcd
d8cf  m0       phb
d8d0  m0       pea $7e99
d8d3  m0       plb
d8d4  m0       plb
d8d5  m0       jsr $e109               ; cam_find_region
d8d8  m0       plb
d8d9  m0       pld
d8da  m0       stx $0478               ; cam_region_current
d8dd  m0       rts

; cam_update: the per-frame camera, with D = $0400 and the data bank $7E
; from the step modes on.
.routine cam_update b7:d8de b7:d930 36 m0=36
.insn b7:d8de b7:d904 b7:d928 b7:d92b b7:d930
d8de  m0       lda $047f               ; cam_update
d8e1  m0       sta $045c               ; cam_prev_follow_y
d8e4  m0       lda $049a
d8e7  m0       sta $045e
d8ea  m0       lda $049c
d8ed  m0       sta $0460               ; cam_prev_target_x
d8f0  m0       lda $049e
d8f3  m0       sta $0462
d8f6  m0       lda $04a0
d8f9  m0       sta $0464               ; cam_prev_target_y
d8fc  m0       ldy $04a4               ; camera_target_ptr
d8ff  m0       bne $d904
d901  m0       ldy $04f9               ; player_lead_ptr
d904  m0       jsr $d931               ; cam_clamp_follow
d907  m0       phd
d908  m0       lda #imm                ; choice: D loaded by LDA #imm, TCD, as in cam_place_on_lead
d90b  m0       tcd
d90c  m0       phb
d90d  m0       pea $7e99
d910  m0       plb
d911  m0       plb                     ; data bank $7E
d912  m0       lda $078f               ; camera_mode
d915  m0       and #imm
d918  m0       asl a
d919  m0       tax
d91a  m0       jsr ($d97f,x)           ; the X step mode
d91d  m0       lda $078f
d920  m0       and #imm
d923  m0       asl a
d924  m0       tax
d925  m0       jsr ($d98d,x)           ; the Y step mode
d928  m0       jsr $db6c               ; cam_track_region
d92b  m0       jsr $e13f               ; cam_step_scroll
d92e  m0       plb
d92f  m0       pld
d930  m0       rtl

; cam_clamp_follow: the followed record limited to entry 0 of the region table.
.routine cam_clamp_follow b7:d931 b7:d97e 28 m0=28
.insn b7:d931 b7:d97e
d931  m0       sty $0456               ; cam_clamp_follow: cam_follow_ptr
d934  m0       stz $047a
d937  m0       stz $047c
d93a  m0       lda $7e995a             ; entry 0 x_min
d93e  m0       cmp $0012,y
d941  m0       bcs $d956
d943  m0       lda $7e9a5a             ; entry 0 x_max
d947  m0       dec a
d948  m0       cmp $0012,y
d94b  m0       bcc $d956
d94d  m0       lda $0011,y
d950  m0       sta $047a
d953  m0       lda $0012,y
d956  m0       sta $047b
d959  m0       stz $047e
d95c  m0       stz $0480
d95f  m0       lda $7e9b5a             ; entry 0 y_min
d963  m0       cmp $0016,y
d966  m0       bcs $d97b
d968  m0       lda $7e9c5a             ; entry 0 y_max
d96c  m0       dec a
d96d  m0       cmp $0016,y
d970  m0       bcc $d97b
d972  m0       lda $0015,y
d975  m0       sta $047e
d978  m0       lda $0016,y
d97b  m0       sta $047f
d97e  m0       rts

.data b7:d97f b7:d99a cam_step_mode_tables   ; X modes, then Y modes

; The camera step modes: one unbroken run of 222 instructions.
.routine cam_step_modes b7:d99b b7:db6b 222 m0=222
.inmode m0 b7:d99b b7:db6b
.routine cam_step_x_lead b7:d99b b7:d9da 34 m0=34
.insn b7:d99b b7:d9a4 b7:d9bf b7:d9da
.operand b7:d9a5 b7:d9c0
d99b  m0       lda $74                 ; cam_step_x_lead: cam_flags
d99d  m0       bmi $d9a2
d99f  m0       lda $001e,y             ; the record's attr
d9a2  m0       asl a
d9a3  m0       asl a                   ; the facing bit in the carry
d9a4  m0       lda #imm
d9a7  m0       trb $74
d9a9  m0       lda $a8                 ; cam_lead_x
d9ab  m0       bcc $d9af
d9ad  m0       lda $a6                 ; cam_lead_x_flip
d9af  m0       sta $50
d9b1  m0       stz $52
d9b3  m0       lda $aa                 ; cam_bias_x
d9b5  m0       asl a
d9b6  m0       bcc $d9bb
d9b8  m0       dec $52
d9ba  m0       clc
d9bb  m0       adc $50
d9bd  m0       sta $50
d9bf  m0       lda #imm
d9c2  m0       adc $52
d9c4  m0       sta $52
d9c6  m0       sec                     ; choice: the carry set before the load of cam_follow_x
d9c7  m0       lda $7a
d9c9  m0       sbc $50
d9cb  m0       sta $9a
d9cd  m0       lda $7c
d9cf  m0       sbc $52
d9d1  m0       bpl $d9d8
d9d3  m0       stz $9a
d9d5  m0       stz $9c
d9d7  m0       rts
d9d8  m0       sta $9c
d9da  m0       rts
.routine cam_step_x_fixed b7:d9db b7:d9e5 5 m0=5
.insn b7:d9db b7:d9e0 b7:d9e5
.operand b7:d9dc b7:d9e1
d9db  m0       lda #imm                ; cam_step_x_fixed
d9de  m0       sta $9a
d9e0  m0       lda #imm
d9e3  m0       sta $9c
d9e5  m0       rts
.routine cam_step_y_look b7:d9e6 b7:da74 68 m0=68
.insn b7:d9e6 b7:d9eb b7:d9f4 b7:d9f9 b7:da07 b7:da0c b7:da11 b7:da17 b7:da1e b7:da2e b7:da3e b7:da45
.insn b7:da6d b7:da74
.operand b7:d9ec b7:da0d b7:da18 b7:da1f b7:da2f b7:da3f b7:da46
d9e6  m0       lda $001a,y             ; cam_step_y_look: field_1a
d9e9  m0       bne $d9f2
d9eb  m0       lda #imm
d9ee  m0       trb $74
d9f0  m0       bra $d9fc
d9f2  m0       lda $74
d9f4  m0       bit #$2000
d9f7  m0       beq $d9fc
d9f9  m0       jmp $dab9               ; cam_step_y_follow
d9fc  m0       stz $50
d9fe  m0       stz $52
da00  m0       lda $001a,y
da03  m0       bmi $da0c
da05  m0       sta $51
da07  m0       jsr $da9f               ; cam_complement_scratch
da0a  m0       bra $da60
da0c  m0       lda #imm
da0f  m0       sta $51
da11  m0       jsr $da9f
da14  m0       sec                     ; choice: SEC ahead of the load, as in cam_step_x_lead
da15  m0       lda $7e
da17  m0       sbc #imm
da1a  m0       sta $50
da1c  m0       lda $80
da1e  m0       sbc #imm
da21  m0       bcc $da5b
da23  m0       sta $52
da25  m0       lda $50                 ; choice: the load before the SEC
da27  m0       sec
da28  m0       sbc $b0                 ; cam_raise_y
da2a  m0       sta $50
da2c  m0       lda $52
da2e  m0       sbc #imm
da31  m0       bcc $da5b
da33  m0       sta $52
da35  m0       lda $51
da37  m0       cmp $a2                 ; cam_rest_y
da39  m0       bcc $da52
da3b  m0       sec                     ; choice: SEC ahead of the load, as in cam_step_x_lead
da3c  m0       lda $7e
da3e  m0       sbc #imm
da41  m0       sta $50
da43  m0       lda $80
da45  m0       sbc #imm
da48  m0       bcc $da5b
da4a  m0       sta $52
da4c  m0       lda $51
da4e  m0       cmp $a2
da50  m0       bcc $da5a
da52  m0       lda $50
da54  m0       sta $9e
da56  m0       lda $52
da58  m0       sta $a0
da5a  m0       rts
da5b  m0       stz $9e
da5d  m0       stz $a0
da5f  m0       rts
da60  m0       sec                     ; choice: SEC ahead of the load, as in cam_step_x_lead
da61  m0       lda $7e
da63  m0       sbc $50
da65  m0       sta $9e
da67  m0       lda $80
da69  m0       sbc $52
da6b  m0       sta $a0
da6d  m0       jsr $da75               ; cam_apply_offset_y
da70  m0       lda $9f
da72  m0       sta $a2                 ; cam_rest_y
da74  m0       rts
.routine cam_apply_offset_y b7:da75 b7:da9e 23 m0=23
.insn b7:da75 b7:da83 b7:da9e
.operand b7:da84
da75  m0       stz $52                 ; cam_apply_offset_y
da77  m0       lda $ae                 ; cam_bias_y
da79  m0       asl a
da7a  m0       bcc $da7f
da7c  m0       dec $52
da7e  m0       clc
da7f  m0       adc $ac                 ; cam_offset_y
da81  m0       sta $50
da83  m0       lda #imm
da86  m0       adc $52
da88  m0       sta $52
da8a  m0       sec                     ; choice: SEC ahead of the load, as in cam_step_x_lead
da8b  m0       lda $9e
da8d  m0       sbc $50
da8f  m0       sta $9e
da91  m0       lda $a0
da93  m0       sbc $52
da95  m0       bpl $da9c
da97  m0       stz $9e
da99  m0       stz $a0
da9b  m0       rts
da9c  m0       sta $a0
da9e  m0       rts
.routine cam_complement_scratch b7:da9f b7:dab8 12 m0=12
.insn b7:da9f b7:daa1 b7:daa8 b7:daac b7:dab1 b7:dab8
.operand b7:daa2 b7:daa9 b7:daad b7:dab2
da9f  m0       lda $52                 ; cam_complement_scratch
daa1  m0       eor #imm
daa4  m0       sta $52
daa6  m0       lda $50
daa8  m0       eor #imm
daab  m0       clc
daac  m0       adc #imm
daaf  m0       sta $50
dab1  m0       lda #imm
dab4  m0       adc $52
dab6  m0       sta $52
dab8  m0       rts
.routine cam_step_y_follow b7:dab9 b7:dac4 6 m0=6
.insn b7:dab9 b7:dac1 b7:dac4
dab9  m0       lda $7e                 ; cam_step_y_follow
dabb  m0       sta $9e
dabd  m0       lda $80
dabf  m0       sta $a0
dac1  m0       jsr $da75
dac4  m0       rts
.routine cam_step_y_level b7:dac5 b7:dace 4 m0=4
.insn b7:dac5 b7:daca b7:dacc
dac5  m0       lda $7f                 ; cam_step_y_level
dac7  m0       cmp $050f               ; area_level_y
daca  m0       bcs $dab9
dacc  m0       jmp $d9e6
.routine cam_step_y_fixed_offset b7:dacf b7:daf3 18 m0=18
.insn b7:dacf b7:dad0 b7:dad1 b7:dad5 b7:dada b7:dae0 b7:dae7 b7:daec b7:daf3
.operand b7:dad6 b7:dae1 b7:dae8
dacf  m0       nop                     ; cam_step_y_fixed_offset
dad0  m0       nop
dad1  m0       nop
dad2  m0       lda $001c,y             ; field_1c
dad5  m0       and #imm
dad8  m0       bne $dadd
dada  m0       jmp $d9e6
dadd  m0       sec                     ; choice: SEC ahead of the load, as in cam_step_x_lead
dade  m0       lda $7e
dae0  m0       sbc #imm
dae3  m0       sta $9e
dae5  m0       lda $80
dae7  m0       sbc #imm
daea  m0       sta $a0
daec  m0       jsr $da75
daef  m0       lda $9f
daf1  m0       sta $a2
daf3  m0       rts
.routine cam_step_y_hold b7:daf4 b7:daff 6 m0=6
.insn b7:daf4 b7:daff
daf4  m0       lda $189f               ; cam_step_y_hold: scene_hold_y
daf7  m0       sta $be                 ; cam_limit_y_max
daf9  m0       stz $9e
dafb  m0       stz $a0
dafd  m0       dec $9f                 ; pixel $FFFF
daff  m0       rts
.routine cam_step_x_sway b7:db00 b7:db30 21 m0=21
.insn b7:db00 b7:db07 b7:db0a b7:db0f b7:db12 b7:db16 b7:db1e b7:db25 b7:db2d b7:db30
.operand b7:db08 b7:db0b b7:db10 b7:db13 b7:db17 b7:db1f b7:db26
db00  m0       lda $000000             ; cam_step_x_sway: frame_tick
db04  m0       lsr a
db05  m0       lsr a
db06  m0       lsr a
db07  m0       and #imm
db0a  m0       cmp #imm
db0d  m0       bcc $db15
db0f  m0       eor #imm
db12  m0       adc #imm
db15  m0       clc
db16  m0       adc #imm
db19  m0       sta $7e995c             ; entry 1 x_min
db1d  m0       clc
db1e  m0       adc #imm
db21  m0       sta $7e9a5c             ; entry 1 x_max
db25  m0       and #imm
db28  m0       clc
db29  m0       adc $7b
db2b  m0       sta $7b
db2d  m0       jsr $d99b               ; cam_step_x_lead
db30  m0       rts
.routine cam_step_y_sway b7:db31 b7:db6b 25 m0=25
.insn b7:db31 b7:db36 b7:db3b b7:db3e b7:db41 b7:db46 b7:db4c b7:db4f b7:db52 b7:db56 b7:db64 b7:db6b
.operand b7:db37 b7:db3c b7:db3f b7:db47 b7:db4d b7:db50 b7:db53 b7:db57 b7:db65
db31  m0       lda $000000             ; cam_step_y_sway: frame_tick
db35  m0       clc
db36  m0       adc #imm
db39  m0       lsr a
db3a  m0       lsr a
db3b  m0       and #imm
db3e  m0       cmp #imm
db41  m0       bit #$0008
db44  m0       beq $db4a
db46  m0       and #imm
db49  m0       dec a
db4a  m0       bcc $db52
db4c  m0       eor #imm
db4f  m0       adc #imm
db52  m0       and #imm
db55  m0       clc
db56  m0       adc #imm
db59  m0       sta $7e9b5c             ; entry 1 y_min
db5d  m0       sta $7f
db5f  m0       stz $9e
db61  m0       sta $9f
db63  m0       clc
db64  m0       adc #imm
db67  m0       sta $7e9c5c             ; entry 1 y_max
db6b  m0       rts

; cam_track_region, its first part: the target inside the map, the region
; tracking and the left limit of the view; the last store ends the page.
.routine cam_track_region_head b7:db6c b7:dc00 65 m0=65
.insn b7:db6c b7:dbb5 b7:dbc2 b7:dbff
db6c  m0       lda $7e995a             ; cam_track_region: the target inside the map
db70  m0       cmp $9b
db72  m0       bcs $db7a
db74  m0       lda $bc                 ; cam_limit_x_max
db76  m0       cmp $9b
db78  m0       bcs $db7e
db7a  m0       stz $9a
db7c  m0       sta $9b
db7e  m0       lda $7e9b5a
db82  m0       cmp $9f
db84  m0       bcs $db8c
db86  m0       lda $be                 ; cam_limit_y_max
db88  m0       cmp $9f
db8a  m0       bcs $db90
db8c  m0       stz $9e
db8e  m0       sta $9f
db90  m0       ldx $78                 ; cam_region_current
db92  m0       beq $dbbe
db94  m0       stz $50
db96  m0       lda $7b
db98  m0       cmp $995a,x
db9b  m0       rol $50
db9d  m0       cmp $9a5a,x
dba0  m0       rol $50
dba2  m0       lda $7f
dba4  m0       cmp $9b5a,x
dba7  m0       rol $50
dba9  m0       cmp $9c5a,x
dbac  m0       rol $50                 ; the position code
dbae  m0       lda $50
dbb0  m0       cmp #imm
dbb3  m0       beq $dbc5
dbb5  m0       jsr $e032               ; cam_cross_region
dbb8  m0       bcs $dbc5
dbba  m0       ldx $78
dbbc  m0       bra $dbc5
dbbe  m0       lda $76                 ; cam_region_last
dbc0  m0       beq $dbc5
dbc2  m0       jsr $e109               ; cam_find_region
dbc5  m0       stx $78
dbc7  m0       stx $50
dbc9  m0       txy
dbca  m0       beq $dbfc
dbcc  m0       lda $9e5a,x             ; left_links
dbcf  m0       jsr $dcc3               ; cam_test_left_link
dbd2  m0       bcs $dbe0
dbd4  m0       lda $9e5b,x             ; the second link
dbd7  m0       jsr $dcc3
dbda  m0       bcs $dbe0
dbdc  m0       ldy $50
dbde  m0       bra $dbfc
dbe0  m0       lda $9b
dbe2  m0       cmp $995a,y
dbe5  m0       bcs $dbfc
dbe7  m0       tyx
dbe8  m0       sty $50
dbea  m0       lda $9e5a,x
dbed  m0       jsr $dcc3
dbf0  m0       bcs $dbfc
dbf2  m0       lda $9e5b,x
dbf5  m0       jsr $dcc3
dbf8  m0       bcs $dbfc
dbfa  m0       ldy $50
dbfc  m0       lda $995a,y
dbff  m0       sta $66                 ; cam_view_min_x; continues at $B7:DC01

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b7:d8d5 jsr b7:d8dd rts b7:d928 jsr b7:d92b jsr b7:d930 rtl b7:dbb5 jsr b7:dbc2 jsr b7:dbcf
