; Bank $B2, page $DC00: the signal game: the fixed-position frame display,
; the signal mover states, the countdown finale and burst, the signal watcher
; with its palette fade, and the random sequence builder and playback (the
; playback goes on into the next page).
.page b2:dc00
.total 360
.modes m0=351 m1=4 m3=5

; Lone exit.
.routine lone_exit b2:dc1e b2:dc20 1 m0=1
dc1e  m0          jml [$04f5]

; Fixed-position frame display: A = the first frame, Y = record.
.routine fixed_frame_display b2:dc38 b2:dc8d 31 m0=31
.insn b2:dc41 b2:dc45 b2:dc69 b2:dc6d b2:dc7f b2:dc83 b2:dc8b
dc38  m0          sta $0024,y
dc3b  m0          ldx #imm               ; world x
dc3e  m0          lda #imm               ; world y
dc41  m0          jsl $b78018            ; spr_draw_object_world
dc45  m0          ldy $70
dc47  m0          ldx $04f9              ; player_lead_ptr
dc4a  m0          lda $38,x
dc4c  m0          cmp #imm
dc4f  m0          bcs $dc85
dc51  m0          lda $05e7              ; mode_entry_index
dc54  m0          cmp #imm
dc57  m0          bcs $dc85
dc59  m0          lda $005c,y
dc5c  m0          clc
dc5d  m0          adc #imm
dc60  m0          sta $0024,y
dc63  m0          ldx #imm
dc66  m0          lda #imm
dc69  m0          jsl $b78018
dc6d  m0          ldy $70
dc6f  m0          lda $005c,y
dc72  m0          clc
dc73  m0          adc #imm
dc76  m0          sta $0024,y
dc79  m0          ldx #imm
dc7c  m0          lda #imm
dc7f  m0          jsl $b78018
dc83  m0          ldy $70
dc85  m0          lda $005c,y
dc88  m0          sta $0024,y
dc8b  m0          jml [$04f5]

; Handler of the signal mover.
.routine signal_mover_dispatch b2:dc8e b2:dc90 1 m0=1
dc8e  m0          jmp ($dc91,x)
.data b2:dc91 b2:dc9c signal_mover_states

; State: motion until done; the shared tail at $DCB3.
.routine signal_mover_motion b2:dc9d b2:dcbc 12 m0=12
.insn b2:dca0 b2:dca4 b2:dcaf b2:dcb3 b2:dcb7 b2:dcba
dc9d  m0          lda #imm               ; motion type
dca0  m0          jsl $b9e003            ; motion_run_type
dca4  m0          bcc $dcb3
dca6  m0          tyx
dca7  m0          inc $38,x
dca9  m0          lda #imm
dcac  m0          clc
dcad  m0          adc $5c,x
dcaf  m0          jsl $b9a000            ; script_start
dcb3  m0          jsl $b9e000            ; motion_run
dcb7  m0          jsr $dd30              ; obj_limit_pos_y
dcba  m0          jmp $e074              ; obj_script_step_exit

; State: countdown, then post or flip; the flip set-up from $DCE5.
.routine signal_mover_countdown b2:dcbd b2:dd15 36 m0=36
.insn b2:dcd8 b2:dcdc b2:dce2 b2:dce5 b2:dcf2 b2:dcf6 b2:dcfd b2:dd13
dcbd  m0          tyx
dcbe  m0          dec $60,x
dcc0  m0          bpl $dcba
dcc2  m0          ldx $1c5f
dcc5  m0          lda $0632,x            ; flag word of the current entry
dcc8  m0          bit #$0002
dccb  m0          bne $dce5
dccd  m0          lda #imm
dcd0  m0          tsb $1c71              ; mode_signal_bits
dcd3  m0          bne $dcdc
dcd5  m0          ldy #imm               ; object kind
dcd8  m0          jsl $bb85b5            ; obj_spawn_noblock_reset
dcdc  m0          ldx $70
dcde  m0          inc $38,x
dce0  m0          inc $38,x
dce2  m0          jmp $e074
dce5  m0          lda #imm               ; flip set-up
dce8  m0          trb $053b
dceb  m0          tyx
dcec  m0          lda #imm
dcef  m0          clc
dcf0  m0          adc $5c,x
dcf2  m0          jsl $b9a000            ; script_start
dcf6  m0          lda $1e,x
dcf8  m0          eor #imm
dcfb  m0          sta $1e,x
dcfd  m0          lda #imm               ; second half of the set-up
dd00  m0          sta $5e,x
dd02  m0          lda #imm
dd05  m0          sta $2a,x              ; vel_x
dd07  m0          sta $30,x              ; target_vel_x
dd09  m0          lda #imm
dd0c  m0          sta $2e,x              ; vel_y
dd0e  m0          lda #imm
dd11  m0          sta $38,x
dd13  m0          jmp $dcb3

; State: motion until done, then brightness.
.routine signal_mover_brightness b2:dd16 b2:dd2f 9 m0=9
.insn b2:dd19 b2:dd1d b2:dd2d
dd16  m0          lda #imm
dd19  m0          jsl $b9e003            ; motion_run_type
dd1d  m0          bcc $dd2d
dd1f  m0          lda $04ec              ; brightness_mirror
dd22  m0          and #imm
dd25  m0          bne $dd2d
dd27  m0          lda #imm
dd2a  m0          sta $04ec
dd2d  m0          jmp $dcb3

; obj_limit_pos_y: Y = record.
.routine obj_limit_pos_y b2:dd30 b2:dd3b 5 m0=5
dd30  m0          lda #imm
dd33  m0          cmp $0016,y
dd36  m0          bcc $dd3b
dd38  m0          sta $0016,y
dd3b  m0          rts

; State: wait for the answer bits.
.routine signal_mover_answer b2:dd3c b2:dd93 31 m0=31
.insn b2:dd47 b2:dd74 b2:dd77 b2:dd7b b2:dd92
dd3c  m0          lda $1c71              ; mode_signal_bits
dd3f  m0          bit #$0030
dd42  m0          beq $dd77
dd44  m0          bit #$0020
dd47  m0          bne $dce5
dd49  m0          lda #imm               ; choice: the success path writes the record through Y
dd4c  m0          sta $0038,y
dd4f  m0          lda #imm
dd52  m0          sta $0060,y
dd55  m0          lda #imm
dd58  m0          trb $1c71
dd5b  m0          beq $dd77
dd5d  m0          ldx $1c5f
dd60  m0          beq $dd7e
dd62  m0          inc $05cd              ; mode_progress_count
dd65  m0          lda $0632,x
dd68  m0          ora #imm
dd6b  m0          sta $0632,x
dd6e  m0          lda #imm
dd71  m0          tsb $1c71
dd74  m0          jml [$04f5]
dd77  m0          jsl $b9a006            ; script_step
dd7b  m0          jml [$04f5]
dd7e  m0          lda #imm               ; choice: the X = 0 path sits behind the shared exit
dd81  m0          trb $053b
dd84  m0          lda $0632
dd87  m0          bit #$0002
dd8a  m0          bne $dd92
dd8c  m0          lda #imm
dd8f  m0          tsb $053b
dd92  m0          bra $dd65

; Countdown state with events and the finale.
.routine countdown_finale b2:dd94 b2:de3c 63 m0=61 m1=2
.inmode m1 b2:de35 b2:de38
.insn b2:ddb8 b2:ddbc b2:ddc8 b2:ddce b2:ddd2 b2:dddb b2:dddf b2:ddef b2:ddf3 b2:de04 b2:de08
.insn b2:de18 b2:de1c b2:de33 b2:de3a
dd94  m0          tyx
dd95  m0          dec $60,x
dd97  m0          lda $60,x
dd99  m0          cmp #imm               ; final value
dd9c  m0          beq $ddd4
dd9e  m0          cpx $04fd              ; player_partner_ptr
dda1  m0          beq $ddad
dda3  m0          cmp #imm
dda6  m0          beq $ddcb
dda8  m0          cmp #imm
ddab  m0          bpl $ddbf
ddad  m0          cmp #imm
ddb0  m0          bpl $ddc8
ddb2  m0          lda #imm
ddb5  m0          clc
ddb6  m0          adc $5c,x
ddb8  m0          jsl $b9a000            ; script_start
ddbc  m0          jmp $dcfd
ddbf  m0          lda $1c8b              ; choice: the scroll step sits in front of the shared exit
ddc2  m0          and #imm
ddc5  m0          sta $1c8b
ddc8  m0          jmp $e074              ; obj_script_step_exit
ddcb  m0          lda #imm
ddce  m0          jsl $b2800f            ; snd_play
ddd2  m0          bra $ddc8
ddd4  m0          lda #imm               ; finale
ddd7  m0          clc
ddd8  m0          adc $005c,y
dddb  m0          jsl $b9a000
dddf  m0          cpx $04fd
dde2  m0          beq $ddc8
dde4  m0          lda #imm
dde7  m0          bit $053b
ddea  m0          bne $ddf3
ddec  m0          ldy #imm
ddef  m0          jsl $bb85b8            ; obj_spawn_noblock
ddf3  m0          lda #imm
ddf6  m0          tsb $05fb              ; mode_status_bits
ddf9  m0          lda #imm
ddfc  m0          trb $053b
ddff  m0          beq $de33
de01  m0          lda #imm               ; palette id
de04  m0          jsl $bb859a            ; obj_palette_acquire
de08  m0          and #imm
de0b  m0          ora #imm
de0e  m0          sta $18f7
de11  m0          sta $b6
de13  m0          stz $c0                ; area_index
de15  m0          ldy #imm
de18  m0          jsl $bb8585            ; obj_spawn
de1c  m0          ldx $76                ; slot_ptr
de1e  m0          stx $18df
de21  m0          stz $38,x
de23  m0          stz $62,x
de25  m0          ldy $05ff
de28  m0          lda $de3d,y
de2b  m0          and #imm
de2e  m0          sta $05cb
de31  m0          sta $64,x
de33  m0          sep #$20
de35  m1          stz $212d              ; TS
de38  m1          rep #$20
de3a  m0          jml [$04f5]
.data b2:de3d b2:de42 finale_values

; Burst state.
.routine burst_state b2:de43 b2:de97 25 m0=25
.insn b2:de52 b2:de59 b2:de60 b2:de67 b2:de6e b2:de75 b2:de7c b2:de83 b2:de8a b2:de91 b2:de95
de43  m0          lda #imm
de46  m0          trb $05fb
de49  m0          beq $de95
de4b  m0          ldy #imm
de4e  m0          jsl $bb85b8            ; obj_spawn_noblock
de52  m0          ldy #imm
de55  m0          jsl $bb85b8
de59  m0          ldy #imm
de5c  m0          jsl $bb85b8
de60  m0          ldy #imm
de63  m0          jsl $bb85b8
de67  m0          ldy #imm
de6a  m0          jsl $bb85b8
de6e  m0          ldy #imm
de71  m0          jsl $bb85b8
de75  m0          ldy #imm
de78  m0          jsl $bb85b8
de7c  m0          ldy #imm
de7f  m0          jsl $bb85b8
de83  m0          lda #imm
de86  m0          jsl $b28012            ; snd_queue_effect
de8a  m0          lda #imm
de8d  m0          jsl $b28012
de91  m0          jsl $bb8591            ; obj_delete
de95  m0          jml [$04f5]

; Signal watcher state: X = record.
.routine signal_watcher b2:de98 b2:df07 43 m0=43
.insn b2:dea2 b2:dea6 b2:deb4 b2:deb8 b2:ded5 b2:ded9 b2:dedf b2:dee2 b2:dee5 b2:defd b2:df01 b2:df05
de98  m0          tyx
de99  m0          lda $5c,x              ; signal masks
de9b  m0          trb $1c71              ; mode_signal_bits
de9e  m0          beq $dec3
dea0  m0          lda $64,x              ; lit palette
dea2  m0          jsl $bb85a0            ; obj_palette_change
dea6  m0          ldy $60,x              ; sound command
dea8  m0          lda $1c71
deab  m0          bit #$0020
deae  m0          beq $deb3
deb0  m0          ldy #imm               ; alternative sound
deb3  m0          tya
deb4  m0          jsl $b28012            ; snd_queue_effect
deb8  m0          lda #imm               ; lit timer
debb  m0          sta $5e,x
debd  m0          lda #imm
dec0  m0          trb $1c71
dec3  m0          lda $5c,x
dec5  m0          xba
dec6  m0          and $1c71              ; choice: the second bit is tested by AND
dec9  m0          bne $dee2
decb  m0          lda $5e,x
decd  m0          beq $dedf
decf  m0          dec $5e,x
ded1  m0          bne $dedf
ded3  m0          lda $62,x              ; rest palette
ded5  m0          jsl $bb85a0
ded9  m0          lda #imm               ; acknowledgement
dedc  m0          tsb $1c71
dedf  m0          jml [$04f5]
dee2  m0          jsr $df08              ; obj_palette_fade_step
dee5  m0          bcc $dedf
dee7  m0          lda $1c71              ; shift the group of bits down
deea  m0          and #imm
deed  m0          lsr a
deee  m0          eor $1c71
def1  m0          and #imm
def4  m0          eor $1c71
def7  m0          sta $1c71
defa  m0          lda #imm
defd  m0          jsl $b28012
df01  m0          jsl $bb8591            ; obj_delete
df05  m0          jml [$04f5]

; obj_palette_fade_step: X = record; carry set when the fade ended.
.routine obj_palette_fade_step b2:df08 b2:df5c 40 m0=38 m1=2
.inmode m1 b2:df45 b2:df47
.insn b2:df0b b2:df0e b2:df25 b2:df29 b2:df43 b2:df5c
df08  m0          jsr $df5d              ; obj_palette_source_setup
df0b  m0          jsr $df82              ; obj_palette_copy
df0e  m0          lda #imm               ; mix destination
df11  m0          sta $1a
df13  m0          ldy $70
df15  m0          sec                    ; choice: SEC ahead of the load
df16  m0          lda #imm
df19  m0          sbc $0066,y            ; fade counter
df1c  m0          and #imm
df1f  m0          ldx #imm               ; colour
df22  m0          ldy #imm               ; last byte offset
df25  m0          jsl $bbc80f            ; colour mix
df29  m0          ldy $70
df2b  m0          lda $e8                ; cgram_queue_write
df2d  m0          asl a
df2e  m0          asl a
df2f  m0          tax
df30  m0          lda #imm               ; source address
df33  m0          sta $06fc,x            ; cgram_dma_queue
df36  m0          lda $001e,y            ; attr
df39  m0          and #imm
df3c  m0          asl a
df3d  m0          asl a
df3e  m0          asl a
df3f  m0          clc
df40  m0          adc #imm
df43  m0          sep #$20
df45  m1          lda #imm               ; source bank
df47  m1          rep #$20
df49  m0          sta $06fe,x
df4c  m0          lda $e8
df4e  m0          inc a
df4f  m0          and #imm
df52  m0          sta $e8
df54  m0          clc
df55  m0          ldx $70
df57  m0          dec $66,x
df59  m0          bpl $df5c
df5b  m0          sec
df5c  m0          rts

; obj_palette_source_setup: X = record.
.routine obj_palette_source_setup b2:df5d b2:df81 18 m0=18
df5d  m0          lda $1f,x              ; high byte of attr
df5f  m0          and #imm
df62  m0          tax
df63  m0          lda $073c,x            ; palette_slot_ids
df66  m0          asl a
df67  m0          tax
df68  m0          lda $fd3201,x          ; sprite_palette_table
df6c  m0          dec a
df6d  m0          dec a
df6e  m0          sta $46
df70  m0          lda #imm               ; source bank
df73  m0          sta $48
df75  m0          lda #imm               ; buffer address
df78  m0          sta $42
df7a  m0          lda #imm               ; buffer bank
df7d  m0          sta $44
df7f  m0          sta $1c
df81  m0          rts

; obj_palette_copy
.routine obj_palette_copy b2:df82 b2:df90 9 m0=9
df82  m0          ldy #imm               ; copy length
df85  m0          lda [$46],y
df87  m0          sta [$42],y
df89  m0          dey
df8a  m0          dey
df8b  m0          bne $df85
df8d  m0          tya
df8e  m0          sta [$42]
df90  m0          rts

; Handler of the sequence object.
.routine sequence_dispatch b2:df91 b2:df93 1 m0=1
df91  m0          jmp ($df94,x)
.data b2:df94 b2:df99 sequence_states

; Sequence builder: Y = record.
.routine sequence_builder b2:df9a b2:dfcf 22 m0=17 m3=5
.inmode m3 b2:dfb8 b2:dfc2
.insn b2:dfb2 b2:dfb6 b2:dfc4 b2:dfcd
df9a  m0          ldx $05cd              ; mode_progress_count
df9d  m0          lda $1c5f
dfa0  m0          bne $dfa5
dfa2  m0          ldx #imm               ; fixed length index
dfa5  m0          lda $dfd4,x            ; length table
dfa8  m0          and #imm
dfab  m0          sta $005c,y
dfae  m0          sta $0062,y
dfb1  m0          tax
dfb2  m0          jsl $808018            ; kern_random
dfb6  m0          sep #$30
dfb8  m3          and #imm
dfba  m3          tay
dfbb  m3          lda $dfd0,y            ; signal values
dfbe  m3          sta $7ea8de,x
dfc2  m3          rep #$30
dfc4  m0          dex
dfc5  m0          bpl $dfb2
dfc7  m0          ldx $70
dfc9  m0          inc $38,x
dfcb  m0          stz $5e,x
dfcd  m0          jml [$04f5]
.data b2:dfd0 b2:dfe3 sequence_tables

; Sequence playback: Y = record; goes on at $E001.
.routine sequence_playback b2:dfe4 b2:e000 13 m0=13
.insn b2:dfeb b2:dfff
dfe4  m0          tyx
dfe5  m0          lda $5e,x              ; interval timer
dfe7  m0          beq $dfed
dfe9  m0          dec $5e,x
dfeb  m0          bra $e009
dfed  m0          ldx $5c,y              ; playback index
dfef  m0          lda $7ea8de,x
dff3  m0          and #imm
dff6  m0          tsb $1c71
dff9  m0          tyx
dffa  m0          lda #imm               ; interval
dffd  m0          sta $5e,x
dfff  m0          dec $5c,x
