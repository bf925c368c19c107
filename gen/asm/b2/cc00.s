; Bank $B2, page $CC00: the end of the point-in-direction routine, the ageing
; of the track marks, the steered object's handler, start and frame body, and
; its halt, zone event, facing, frame group and entry-region routines.
.page b2:cc00
.total 359
.modes m0=342 m1=17

; obj_point_in_direction, the last five instructions (it starts at $CBD5).
.routine obj_point_in_direction_end b2:cc02 b2:cc09 5 m0=5
cc02  m0          clc
cc03  m0          adc $16,x
cc05  m0          sta $1c
cc07  m0          ldy $70                ; current_object_ptr
cc09  m0          rts

; obj_track_marks_age: every entry from the start offset down to 0.
.routine obj_track_marks_age b2:cc0a b2:cc41 24 m0=22 m1=2
.inmode m1 b2:cc21 b2:cc25
cc0a  m0          ldx #imm               ; offset of the last entry
cc0d  m0          lda $7ea248,x
cc11  m0          bit #$00ff
cc14  m0          beq $cc3d
cc16  m0          xba
cc17  m0          and #imm               ; countdown mask
cc1a  m0          beq $cc3d
cc1c  m0          dec a
cc1d  m0          beq $cc29
cc1f  m0          sep #$20
cc21  m1          sta $7ea249,x
cc25  m1          rep #$20
cc27  m0          bra $cc3d
cc29  m0          lda $7ea248,x          ; the count ran out: stamp it again
cc2d  m0          and #imm
cc30  m0          sec
cc31  m0          sbc #imm
cc34  m0          bmi $cc3d
cc36  m0          ora #imm
cc39  m0          sta $7ea248,x
cc3d  m0          dex
cc3e  m0          dex
cc3f  m0          bpl $cc0d
cc41  m0          rts
.data b2:cc42 b2:cc61 direction_offsets

; obj_steer_dispatch
.routine obj_steer_dispatch b2:cc62 b2:cc64 1 m0=1
cc62  m0          jmp ($cc65,x)
.data b2:cc65 b2:cc68 steer_states

; obj_steer_start: Y = the record.
.routine obj_steer_start b2:cc69 b2:cccb 42 m0=42
.insn b2:cc9c b2:cc9f b2:cca5 b2:ccb2 b2:ccc0 b2:ccc4 b2:ccca
cc69  m0          lda $0024,y            ; base frame
cc6c  m0          sta $005e,y
cc6f  m0          ldx $04f9              ; player_lead_ptr
cc72  m0          sty $6c,x              ; choice: the riders take Y by STY
cc74  m0          ldx $04fd              ; player_partner_ptr
cc77  m0          sty $6c,x
cc79  m0          tyx
cc7a  m0          inc $38,x
cc7c  m0          lda [$6a]              ; speed limit minus one
cc7e  m0          inc a
cc7f  m0          sta $64,x
cc81  m0          inc $6a
cc83  m0          inc $6a
cc85  m0          lda [$6a]              ; turn step
cc87  m0          sta $68,x
cc89  m0          inc $6a
cc8b  m0          inc $6a
cc8d  m0          lda [$6a]              ; speed step
cc8f  m0          sta $66,x
cc91  m0          inc $6a
cc93  m0          inc $6a
cc95  m0          lda [$6a]              ; high speed limit
cc97  m0          sta $6a,x
cc99  m0          lda #imm               ; frame group
cc9c  m0          jsr $ce6b              ; obj_steer_set_frame_group
cc9f  m0          lda $05eb              ; steer_variant
cca2  m0          cmp #imm
cca5  m0          bne $cccc
cca7  m0          ldx $04f9
ccaa  m0          lda $38,x
ccac  m0          and #imm
ccaf  m0          cmp #imm
ccb2  m0          bne $cccc
ccb4  m0          lda $001e,y
ccb7  m0          ora #imm
ccba  m0          sta $001e,y
ccbd  m0          ldy #imm               ; companion kind
ccc0  m0          jsl $bb8585            ; obj_spawn
ccc4  m0          ldx $76                ; slot_ptr
ccc6  m0          lda $70
ccc8  m0          sta $5c,x
ccca  m0          bra $ccde

; Short end of the steered object.
.routine obj_steer_short_end b2:cccc b2:ccdd 6 m0=6
.insn b2:ccd0 b2:ccd8 b2:ccdb
cccc  m0          jsl $b9e000            ; motion_run
ccd0  m0          lda $05eb
ccd3  m0          cmp #imm
ccd6  m0          beq $ccdb
ccd8  m0          jsr $d284              ; obj_steer_bob
ccdb  m0          jml [$04f5]

; obj_steer_frame, with the bounds of the play area for one variant: its 98
; bodies and the second decoding at $CDAE, which starts inside its range.
.routine obj_steer_frame b2:ccde b2:cde4 99 m0=99
.insn b2:cce6 b2:cce9 b2:ccec b2:ccf7 b2:ccfe
.insn b2:cd00 b2:cd03 b2:cd06 b2:cd09 b2:cd0c b2:cd0f b2:cd17 b2:cd1a b2:cd1d b2:cd20 b2:cd23
.insn b2:cd31 b2:cd35 b2:cd44 b2:cd47 b2:cd4f b2:cd52 b2:cd70 b2:cd73 b2:cd7c b2:cd7f
.insn b2:cdad b2:cdb1 b2:cdb4 b2:cdb7 b2:cdba b2:cdbf b2:cdc2 b2:cdca b2:cdcd b2:cdd0 b2:cde0 b2:cde3
ccde  m0          lda #imm               ; mode_status_bits mask
cce1  m0          bit $05fb
cce4  m0          beq $cce9
cce6  m0          jml [$04f5]
cce9  m0          jsr $d09a              ; obj_sound_step_tick
ccec  m0          ldx $04f9
ccef  m0          lda $38,x
ccf1  m0          and #imm
ccf4  m0          cmp #imm               ; riding state
ccf7  m0          bne $cccc
ccf9  m0          ldx $04fd
ccfc  m0          lda $38,x
ccfe  m0          bne $cccc
cd00  m0          jsr $d219              ; obj_steer_idle_tick
cd03  m0          jsr $ca5e              ; obj_order_group_from_table
cd06  m0          jsr $d379              ; obj_steer_by_pad
cd09  m0          jsr $d439              ; obj_steer_turn_to_pad
cd0c  m0          jsr $d425              ; obj_steer_bump_countdown
cd0f  m0          lda $05eb
cd12  m0          cmp #imm
cd15  m0          beq $cd1a
cd17  m0          jsr $d365              ; obj_steer_button_action
cd1a  m0          jsr $d247              ; obj_steer_engine_sound
cd1d  m0          jsr $ce98              ; obj_steer_entry_step
cd20  m0          jsr $d1ff              ; obj_steer_set_velocity
cd23  m0          lda $0012,y
cd26  m0          sta $7ea222            ; steer_prev_pos_x
cd2a  m0          lda $0016,y
cd2d  m0          sta $7ea224            ; steer_prev_pos_y
cd31  m0          jsl $b9e000            ; motion_run
cd35  m0          lda $05eb
cd38  m0          cmp #imm               ; the bounded variant
cd3b  m0          beq $cd81
cd3d  m0          ldy $70
cd3f  m0          lda $0012,y
cd42  m0          ldx $16,y
cd44  m0          jsr $d0ec              ; obj_grid_cell_at
cd47  m0          beq $cdb4
cd49  m0          tyx
cd4a  m0          bit #$0020
cd4d  m0          beq $cd52
cd4f  m0          jsr $d2ff              ; obj_steer_hop_start
cd52  m0          cmp #imm               ; first cell kind
cd55  m0          bne $cd77
cd57  m0          ldy $05eb
cd5a  m0          cpy #imm
cd5d  m0          bne $cd77
cd5f  m0          ldy $60,x
cd61  m0          cpy #imm
cd64  m0          bcc $cd73
cd66  m0          cpy #imm
cd69  m0          bcs $cd73
cd6b  m0          ldy #imm               ; take-off direction
cd6e  m0          sty $60,x
cd70  m0          jsr $d30a              ; obj_steer_hop_start, second entry
cd73  m0          ldy $6c,x              ; hop running
cd75  m0          bne $cdb4
cd77  m0          cmp #imm               ; second cell kind
cd7a  m0          bne $cdad
cd7c  m0          jsr $c6ee
cd7f  m0          bra $cdb4
cd81  m0          ldy $70                ; bounds of the play area
cd83  m0          lda $0012,y
cd86  m0          cmp #imm
cd89  m0          bcc $cd90
cd8b  m0          cmp #imm
cd8e  m0          bcc $cd97
cd90  m0          lda $7ea222
cd94  m0          sta $0012,y
cd97  m0          lda $0016,y
cd9a  m0          cmp #imm
cd9d  m0          bcc $cda4
cd9f  m0          cmp #imm
cda2  m0          bcc $cdd3
cda4  m0          lda $7ea224
cda8  m0          sta $0016,y
cdab  m0          bra $cdb7
cdad  m0          bit $1c,x              ; rebound cell bits
.insn b2:cdae
cdae  m0          trb $03f0              ; entered inside the BIT above: its operand byte decoded as TRB
cdaf  m0          beq $cdb4
cdb1  m0          jsr $d127              ; obj_steer_rebound
cdb4  m0          jsr $d326              ; obj_steer_hop_step
cdb7  m0          jsr $d284              ; obj_steer_bob
cdba  m0          ldx $70
cdbc  m0          ldy $04f9
cdbf  m0          jsr $d1d4              ; obj_copy_pos_to_rider
cdc2  m0          ldy $04fd
cdc5  m0          lda $005a,y
cdc8  m0          bne $cdcd
cdca  m0          jsr $d1d4
cdcd  m0          jsr $ce2e              ; obj_steer_face_heading
cdd0  m0          jml [$04f5]
cdd3  m0          cmp #imm               ; zone test
cdd6  m0          bcs $cde3
cdd8  m0          lda $0012,y
cddb  m0          cmp #imm
cdde  m0          bcs $cde3
cde0  m0          jsr $cdfc              ; obj_steer_zone_event
cde3  m0          bra $cdb7

; obj_steer_halt: returns with X = the record.
.routine obj_steer_halt b2:cde5 b2:cdfb 10 m0=10
cde5  m0          lda #imm
cde8  m0          sta $1c7f              ; sound_step_counter
cdeb  m0          ldx $70
cded  m0          stz $62,x              ; speed
cdef  m0          lda #imm               ; pending sound
cdf2  m0          sta $5c,x
cdf4  m0          lda $18,x
cdf6  m0          and #imm
cdf9  m0          sta $18,x
cdfb  m0          rts

; obj_steer_zone_event: once per event bit.
.routine obj_steer_zone_event b2:cdfc b2:ce2d 18 m0=18
.insn b2:ce18 b2:ce1b b2:ce2d
cdfc  m0          rep #$20
cdfe  m0          lda #imm
ce01  m0          tsb $1c35              ; mode_event_flags
ce04  m0          bne $ce2d
ce06  m0          lda #imm
ce09  m0          sta $04ec              ; brightness_mirror, as a word
ce0c  m0          lda #imm
ce0f  m0          tsb $05fb              ; mode_status_bits
ce12  m0          lda #imm
ce15  m0          tsb $05fd              ; mode_status_bits_2
ce18  m0          jsr $cde5              ; obj_steer_halt
ce1b  m0          lda #imm
ce1e  m0          sta $05ed              ; mode_entry_point_x
ce21  m0          lda #imm
ce24  m0          sta $05ef              ; mode_entry_point_y
ce27  m0          lda #imm
ce2a  m0          sta $05e7              ; mode_entry_index
ce2d  m0          rts

; obj_steer_face_heading: sets DB = $B2 first.
.routine obj_steer_face_heading b2:ce2e b2:ce6a 30 m0=30
.insn b2:ce67 b2:ce6a
ce2e  m0          phk
ce2f  m0          plb
ce30  m0          ldy $04f9              ; choice: the lead's state is read through Y
ce33  m0          lda $0038,y
ce36  m0          cmp #imm
ce39  m0          bne $ce6a
ce3b  m0          lda $04d6              ; active_pad_held
ce3e  m0          beq $ce6a
ce40  m0          ldx $70
ce42  m0          lda $4e,x              ; heading
ce44  m0          cmp #imm
ce47  m0          bmi $ce52
ce49  m0          lda $1e,x
ce4b  m0          ora #imm
ce4e  m0          sta $1e,x              ; choice: each facing branch stores its own result
ce50  m0          bra $ce59
ce52  m0          lda $1e,x
ce54  m0          and #imm
ce57  m0          sta $1e,x
ce59  m0          lda $4e,x
ce5b  m0          lsr a
ce5c  m0          lsr a
ce5d  m0          lsr a
ce5e  m0          lsr a
ce5f  m0          lsr a
ce60  m0          and #imm
ce63  m0          tay
ce64  m0          lda $ce78,y            ; frame group per heading sector
ce67  m0          jsr $ce6b              ; obj_steer_set_frame_group
ce6a  m0          rts

; obj_steer_set_frame_group: A = frame group, X = record.
.routine obj_steer_set_frame_group b2:ce6b b2:ce77 9 m0=9
ce6b  m0          sta $50,x
ce6d  m0          asl a
ce6e  m0          asl a
ce6f  m0          clc
ce70  m0          adc $50,x
ce72  m0          clc
ce73  m0          adc $5e,x              ; base frame
ce75  m0          sta $24,x
ce77  m0          rts
.data b2:ce78 b2:ce97 heading_frame_groups

; obj_steer_entry_step: depth byte and entry regions.
.routine obj_steer_entry_step b2:ce98 b2:cf4a 74 m0=59 m1=15
.inmode m1 b2:ceab b2:ceb4
.inmode m1 b2:cec0 b2:cecb
.inmode m1 b2:cedd b2:cedf
.insn b2:cee1 b2:cee4 b2:cee7 b2:cef6 b2:cefa b2:cf05 b2:cf09 b2:cf0f b2:cf12 b2:cf1d b2:cf33 b2:cf37 b2:cf39
ce98  m0          lda $05eb              ; steer_variant
ce9b  m0          cmp #imm
ce9e  m0          bne $cee1
cea0  m0          ldx $70
cea2  m0          lda $00                ; frame_tick
cea4  m0          bit #$0001
cea7  m0          bne $ceb6
cea9  m0          sep #$20
ceab  m1          lda $41,x              ; depth byte
cead  m1          dec a
ceae  m1          cmp #imm               ; floor
ceb0  m1          bmi $ceb4
ceb2  m1          sta $41,x
ceb4  m1          rep #$20
ceb6  m0          lda #imm
ceb9  m0          bit $05fb              ; mode_status_bits
cebc  m0          beq $cee2
cebe  m0          sep #$20
cec0  m1          lda #imm
cec2  m1          sta $62,x              ; low byte of the speed
cec4  m1          lda $41,x
cec6  m1          inc a
cec7  m1          cmp #imm               ; ceiling
cec9  m1          bmi $cedd
cecb  m1          rep #$20
cecd  m0          lda #imm
ced0  m0          tsb $1c35              ; mode_event_flags
ced3  m0          bne $cee1
ced5  m0          lda #imm
ced8  m0          sta $04ec              ; brightness_mirror
cedb  m0          bra $cee1              ; choice: the brightness path returns through the shared RTS
cedd  m1          sta $41,x
cedf  m1          rep #$20
cee1  m0          rts
cee2  m0          ldy $70
cee4  m0          jsr $cf60              ; obj_find_entry_region
cee7  m0          bcc $cf3a
cee9  m0          lda $04da              ; active_pad_pressed
ceec  m0          bit #$9000             ; B or Start
ceef  m0          beq $cf1e
cef1  m0          ldy $04f9
cef4  m0          ldx $18,y              ; the lead's entry marker
cef6  m0          jsl $bb85e8            ; obj_delete_x
cefa  m0          lda #imm
cefd  m0          sta $0541              ; spr_emit_list_ptr
cf00  m0          ldx $70
cf02  m0          lda $05e7              ; mode_entry_index
cf05  m0          jsl $b48018            ; mode_entry_mark
cf09  m0          lda #imm
cf0c  m0          tsb $05fb
cf0f  m0          jsr $cde5              ; obj_steer_halt
cf12  m0          lda $05e7
cf15  m0          cmp #imm
cf18  m0          bne $cf1d
cf1a  m0          stz $05ed
cf1d  m0          rts
cf1e  m0          ldx $04f9
cf21  m0          lda $18,x
cf23  m0          bne $cf37
cf25  m0          ldy $05e7
cf28  m0          lda $cf4b,y
cf2b  m0          and #imm
cf2e  m0          sta $1a,x
cf30  m0          lda $05e7
cf33  m0          jsl $b4801b            ; mode_entry_spawn
cf37  m0          ldx $70
cf39  m0          rts
cf3a  m0          ldx $04f9
cf3d  m0          ldy $18,x
cf3f  m0          beq $cf37
cf41  m0          lda #imm
cf44  m0          sta $006c,y            ; release the marker
cf47  m0          stz $18,x
cf49  m0          bra $cf37
.data b2:cf4b b2:cf5f entry_marker_values

; obj_find_entry_region: Y = record; carry set when found.
.routine obj_find_entry_region b2:cf60 b2:cfb7 41 m0=41
.insn b2:cfac b2:cfb7
cf60  m0          lda #imm               ; first region number
cf63  m0          sta $1a
cf65  m0          lda $1a
cf67  m0          asl a
cf68  m0          asl a
cf69  m0          asl a
cf6a  m0          clc
cf6b  m0          adc $1a
cf6d  m0          adc $1a
cf6f  m0          adc $1a
cf71  m0          adc #imm               ; table base
cf74  m0          tax
cf75  m0          lda $b40002,x          ; X point
cf79  m0          sta $05ed
cf7c  m0          sec
cf7d  m0          sbc #imm
cf80  m0          cmp $0012,y
cf83  m0          bcs $cfad
cf85  m0          clc
cf86  m0          adc #imm
cf89  m0          cmp $0012,y
cf8c  m0          bcc $cfad
cf8e  m0          lda $b40004,x          ; Y point
cf92  m0          sta $05ef
cf95  m0          sec
cf96  m0          sbc #imm
cf99  m0          cmp $0016,y
cf9c  m0          bcs $cfad
cf9e  m0          clc
cf9f  m0          adc #imm
cfa2  m0          cmp $0016,y
cfa5  m0          bcc $cfad
cfa7  m0          lda $1a
cfa9  m0          sta $05e7
cfac  m0          rts
cfad  m0          inc $1a
cfaf  m0          lda $1a
cfb1  m0          cmp #imm               ; region count end
cfb4  m0          bcc $cf65
cfb6  m0          clc
cfb7  m0          rts
.data b2:cfb8 b2:cfff

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn b2:cd7c jsr
