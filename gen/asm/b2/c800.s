; Bank $B2, page $C800: pad steering, the button sequence, the player draw
; order, the linked follower, the track marker and the point-in-direction
; routine (its last five instructions are on the next page).
; The code below $C934 has no entries: it runs in the interpreter.
.page b2:c800
.total 272
.modes m0=272

; obj_steer_travel_by_pad: X = the steered object's record.
.routine obj_steer_travel_by_pad b2:c934 b2:c982 35 m0=35
.insn b2:c944 b2:c947 b2:c969 b2:c976 b2:c982
c934  m0          lda #imm               ; mode_event_flags mask
c937  m0          bit $1c35
c93a  m0          bne $c944
c93c  m0          lda $04d6              ; active_pad_held
c93f  m0          and #imm               ; d-pad mask
c942  m0          bne $c948
c944  m0          jsr $d50e              ; obj_steer_slow_down
c947  m0          rts
c948  m0          bit #$0800             ; Up
c94b  m0          beq $c950
c94d  m0          and #imm
c950  m0          bit #$0100             ; Right
c953  m0          beq $c958
c955  m0          and #imm
c958  m0          xba                    ; d-pad bits to the low byte
c959  m0          asl a
c95a  m0          tay
c95b  m0          lda $d4c3,y            ; direction per d-pad combination
c95e  m0          sta $24                ; target travel direction
c960  m0          clc
c961  m0          adc #imm
c964  m0          and #imm
c967  m0          sta $26                ; second reference direction
c969  m0          jsr $d4d9              ; obj_steer_speed_step
c96c  m0          cmp #imm
c96f  m0          bmi $c97e
c971  m0          lda $60,x              ; travel direction
c973  m0          sec
c974  m0          sbc $26
c976  m0          jsr $d51d              ; obj_magnitude_under_limit
c979  m0          cmp #imm
c97c  m0          bmi $c982              ; choice: the keep-direction exit uses the last RTS
c97e  m0          lda $24
c980  m0          sta $60,x
c982  m0          rts

; obj_pad_sound_step
.routine obj_pad_sound_step b2:c983 b2:c99d 10 m0=10
.insn b2:c98b b2:c999 b2:c99d
c983  m0          lda $05eb              ; steer_variant
c986  m0          cmp #imm
c989  m0          beq $c99d
c98b  m0          jsr $c99e              ; obj_pad_sequence_check
c98e  m0          lda $04da              ; active_pad_pressed
c991  m0          bit #$0040             ; X button
c994  m0          beq $c99d
c996  m0          lda #imm               ; sound effect
c999  m0          jsl $b28012            ; snd_queue_effect
c99d  m0          rts

; obj_pad_sequence_check: $1C45 is the byte offset into the sequence.
.routine obj_pad_sequence_check b2:c99e b2:c9d1 21 m0=21
.insn b2:c9c0 b2:c9c4 b2:c9cd b2:c9d1
c99e  m0          lda $04d6              ; active_pad_held
c9a1  m0          and #imm
c9a4  m0          beq $c9c0              ; choice: the early returns use the RTS at $C9C0
c9a6  m0          ldx $1c45
c9a9  m0          lda $04da              ; active_pad_pressed
c9ac  m0          beq $c9c0
c9ae  m0          eor $b2c9d2,x          ; expected press
c9b2  m0          bne $c9c1              ; choice: the reset is placed behind the advance
c9b4  m0          inc $1c45
c9b7  m0          inc $1c45
c9ba  m0          lda $b2c9d4,x          ; the following word: zero ends the sequence
c9be  m0          beq $c9c5
c9c0  m0          rts
c9c1  m0          stz $1c45
c9c4  m0          rts
c9c5  m0          lda $05eb              ; steer_variant
c9c8  m0          asl a
c9c9  m0          tax
c9ca  m0          lda $c9d6,x            ; effect per variant
c9cd  m0          jsl $b28012            ; snd_queue_effect
c9d1  m0          rts
.data b2:c9d2 b2:ca17 pad_sequence_table

; obj_countdown_to_state: Y = record.
.routine obj_countdown_to_state b2:ca18 b2:ca2a 9 m0=9
ca18  m0          tyx
ca19  m0          ldy $04f9              ; player_lead_ptr
ca1c  m0          dec $1c,x
ca1e  m0          bne $ca2a
ca20  m0          lda #imm               ; motion type and phase
ca23  m0          sta $5a,x
ca25  m0          lda #imm               ; new state
ca28  m0          sta $38,x
ca2a  m0          rts

; obj_order_players_by_y: X = lead, Y = partner on return.
.routine obj_order_players_by_y b2:ca2b b2:ca5d 23 m0=23
.insn b2:ca4a b2:ca5d
ca2b  m0          ldx $04f9              ; player_lead_ptr
ca2e  m0          ldy $04fd              ; player_partner_ptr
ca31  m0          lda $16,x
ca33  m0          cmp $0016,y
ca36  m0          bpl $ca4b
ca38  m0          lda #imm               ; choice: the base is loaded before the CLC
ca3b  m0          clc
ca3c  m0          adc $004c,y
ca3f  m0          sta $000e,y
ca42  m0          lda #imm
ca45  m0          clc
ca46  m0          adc $4c,x
ca48  m0          sta $0e,x
ca4a  m0          rts
ca4b  m0          lda #imm
ca4e  m0          clc
ca4f  m0          adc $4c,x
ca51  m0          sta $0e,x
ca53  m0          lda #imm
ca56  m0          clc
ca57  m0          adc $004c,y
ca5a  m0          sta $000e,y
ca5d  m0          rts

; obj_order_group_from_table
.routine obj_order_group_from_table b2:ca5e b2:caaf 33 m0=33
.insn b2:caa5
ca5e  m0          ldy $70                ; current_object_ptr
ca60  m0          lda $0050,y            ; frame group
ca63  m0          asl a
ca64  m0          tax
ca65  m0          lda $05eb              ; steer_variant
ca68  m0          bit #$0001
ca6b  m0          beq $ca82
ca6d  m0          cpx #imm
ca70  m0          bcs $ca82
ca72  m0          cpx #imm
ca75  m0          beq $ca7f
ca77  m0          lda $05eb              ; choice: the variant is loaded again for its compare
ca7a  m0          cmp #imm
ca7d  m0          bne $ca82
ca7f  m0          ldx #imm
ca82  m0          lda $cab0,x
ca85  m0          and #imm
ca88  m0          sta $000e,y
ca8b  m0          lda $cab1,x
ca8e  m0          ldx $04f9              ; player_lead_ptr
ca91  m0          and #imm
ca94  m0          sta $0e,x
; the test image holds LDA $0E,X here
.fill b2:ca96 b2:ca96 $b5
.fill b2:ca97 b2:ca97 $0e
ca96  m0          ???                    ; not determinable: two bytes before the compare that no step gives (A still holds the masked value)
ca98  m0          cmp #imm
ca9b  m0          bne $caa6
ca9d  m0          ldx $04fd              ; player_partner_ptr
caa0  m0          lda #imm
caa3  m0          sta $0e,x
caa5  m0          rts
caa6  m0          ldx $04fd
caa9  m0          lda #imm
caac  m0          sta $0e,x
caae  m0          bra $caa5              ; choice: the second branch returns through the first RTS
.data b2:cab0 b2:cac3 group_order_table

; obj_follow_linked: Y = DP $70 = the follower's record.
.routine obj_follow_linked b2:cac4 b2:cb36 54 m0=54
.insn b2:cad6 b2:cb30 b2:cb34
cac4  m0          ldx $04f9              ; player_lead_ptr
cac7  m0          lda $38,x
cac9  m0          and #imm               ; state mask
cacc  m0          cmp #imm
cacf  m0          beq $cadc
cad1  m0          cmp #imm
cad4  m0          beq $cadc
cad6  m0          jsl $bb8591            ; obj_delete
cada  m0          bra $cb34
cadc  m0          ldx $5c,y              ; linked record
cade  m0          lda $0e,x
cae0  m0          dec a                  ; one step in front
cae1  m0          sta $000e,y
cae4  m0          lda $1e,x              ; linked attr bits under the mask
cae6  m0          eor $001e,y
cae9  m0          and #imm
caec  m0          eor $001e,y
caef  m0          sta $001e,y
caf2  m0          lda $40,x              ; linked script
caf4  m0          sec
caf5  m0          sbc #imm
caf8  m0          asl a
caf9  m0          tay
cafa  m0          lda $1e,x
cafc  m0          bit #$4000             ; linked object flipped
caff  m0          bne $cb0a              ; choice: the plain offset comes first, the mirrored one behind it
cb01  m0          lda [$6a],y
cb03  m0          clc
cb04  m0          adc $12,x
cb06  m0          sta $1a
cb08  m0          bra $cb17
cb0a  m0          lda [$6a],y
cb0c  m0          eor #imm
cb0f  m0          inc a
cb10  m0          inc a
cb11  m0          inc a
cb12  m0          clc
cb13  m0          adc $12,x
cb15  m0          sta $1a
cb17  m0          tya
cb18  m0          clc
cb19  m0          adc #imm               ; to the Y offset
cb1c  m0          tay
cb1d  m0          lda [$6a],y
cb1f  m0          clc
cb20  m0          adc $16,x
cb22  m0          sta $1c
cb24  m0          ldy $70                ; current_object_ptr
cb26  m0          lda $1a
cb28  m0          sta $0012,y
cb2b  m0          lda $1c
cb2d  m0          sta $0016,y
cb30  m0          jsl $b9a00c            ; script_step_keep_state
cb34  m0          jml [$04f5]

; obj_track_marker_dispatch
.routine obj_track_marker_dispatch b2:cb37 b2:cb39 1 m0=1
cb37  m0          jmp ($cb3a,x)
.data b2:cb3a b2:cb3d track_marker_states

; obj_track_marker_start: Y = the marker's record; the per-frame part from $CB59.
.routine obj_track_marker_start b2:cb3e b2:cb77 24 m0=24
.insn b2:cb59 b2:cb69 b2:cb6c b2:cb6f b2:cb72 b2:cb75
cb3e  m0          tyx
cb3f  m0          stx $1c8f              ; steer_companion_ptr
cb42  m0          inc $38,x
cb44  m0          lda $24,x
cb46  m0          sta $60,x              ; frame kept
cb48  m0          stz $24,x
cb4a  m0          ldx #imm               ; start offset
cb4d  m0          txa
cb4e  m0          sta $7ea228,x
cb52  m0          inx
cb53  m0          inx
cb54  m0          cpx #imm               ; end of the run
cb57  m0          bcc $cb4e
cb59  m0          lda #imm               ; mode_status_bits mask
cb5c  m0          bit $05fb
cb5f  m0          bne $cb66
cb61  m0          lda $005e,y            ; stop request
cb64  m0          beq $cb6f
cb66  m0          stz $1c8f
cb69  m0          jsr $e53b              ; obj_delete_and_wipe
cb6c  m0          jml [$04f5]
cb6f  m0          jsr $cb8d              ; obj_track_mark_emit
cb72  m0          jsr $cc0a              ; obj_track_marks_age
cb75  m0          jml [$04f5]

; obj_track_mark_find_free
.routine obj_track_mark_find_free b2:cb78 b2:cb8c 11 m0=11
cb78  m0          ldx #imm               ; start index
cb7b  m0          dex
cb7c  m0          dex
cb7d  m0          lda $7ea248,x
cb81  m0          and #imm
cb84  m0          bne $cb7b
cb86  m0          txa
cb87  m0          sta $20
cb89  m0          asl a
cb8a  m0          sta $1e
cb8c  m0          rts

; obj_track_mark_emit: Y = the marker's record.
.routine obj_track_mark_emit b2:cb8d b2:cbd4 30 m0=30
.insn b2:cba1 b2:cbaa b2:cbb8 b2:cbd4
cb8d  m0          lda $00                ; frame_tick
cb8f  m0          bit #$0003
cb92  m0          bne $cbd4
cb94  m0          ldx $5c,y              ; the steered object
cb96  m0          lda $62,x              ; speed
cb98  m0          beq $cbd4
cb9a  m0          lda $58,x
cb9c  m0          cmp #imm
cb9f  m0          bmi $cbd4
cba1  m0          jsr $cb78              ; obj_track_mark_find_free
cba4  m0          bmi $cbd4
cba6  m0          ldx $5c,y
cba8  m0          lda $4e,x              ; heading
cbaa  m0          jsr $cbd5              ; obj_point_in_direction
cbad  m0          lda $62,x
cbaf  m0          cmp #imm               ; speed threshold
cbb2  m0          bcs $cbbd
cbb4  m0          lda $1a
cbb6  m0          ldx $1c
cbb8  m0          jsr $d0ec              ; obj_grid_cell_at
cbbb  m0          bne $cbd4
cbbd  m0          ldx $1e
cbbf  m0          lda $1a
cbc1  m0          sta $7ea228,x
cbc5  m0          lda $1c
cbc7  m0          sta $7ea22a,x
cbcb  m0          ldx $20
cbcd  m0          lda #imm               ; new mark state
cbd0  m0          sta $7ea248,x
cbd4  m0          rts

; obj_point_in_direction: A = direction, X = record; goes on at $CC02.
.routine obj_point_in_direction b2:cbd5 b2:cc01 21 m0=21
.insn b2:cbfd
.operand b2:cc00
cbd5  m0          and #imm
cbd8  m0          lsr a
cbd9  m0          lsr a
cbda  m0          lsr a
cbdb  m0          lsr a
cbdc  m0          lsr a
cbdd  m0          and #imm
cbe0  m0          tay
cbe1  m0          lda $cc42,y            ; X offset, a signed byte
cbe4  m0          and #imm
cbe7  m0          bit #$0080
cbea  m0          beq $cbef
cbec  m0          ora #imm               ; sign extension
cbef  m0          clc
cbf0  m0          adc $12,x
cbf2  m0          sta $1a
cbf4  m0          lda $cc43,y            ; Y offset
cbf7  m0          and #imm
cbfa  m0          bit #$0080
cbfd  m0          beq $cc02
cbff  m0          ora #imm
