; Bank $B2, page $E800: the player-placing mover (two mirrored sets of three
; states) and the flag trigger.
.page b2:e800
.total 198
.modes m0=194 m1=4

.routine obj_player_placer_dispatch b2:e802 b2:e804 1 m0=1
e802  m0          jmp ($e805,x)
.data b2:e805 b2:e810 player_placer_states

; Wait state, first set.
.routine placer_wait_a b2:e811 b2:e825 9 m0=9
e811  m0          lda $04ec
e814  m0          bit #$ff00             ; fade_step
e817  m0          bne $e84c
e819  m0          lda #imm
e81c  m0          bit $05fb              ; mode_status_bits
e81f  m0          beq $e84c
e821  m0          tyx
e822  m0          inc $38,x
e824  m0          bra $e84c

; Countdown state, first set.
.routine placer_countdown_a b2:e826 b2:e84b 16 m0=14 m1=2
.inmode m1 b2:e830 b2:e832
.insn b2:e83b b2:e83e b2:e841
e826  m0          lda $00                ; frame_tick
e828  m0          bit #$0003
e82b  m0          bne $e84c
e82d  m0          tyx
e82e  m0          sep #$20
e830  m1          dec $59,x              ; countdown byte
e832  m1          rep #$20
e834  m0          bne $e84c
e836  m0          inc $38,x
e838  m0          lda #imm               ; sideways step
e83b  m0          jsr $e894              ; shift and re-motion
e83e  m0          jsr $e852              ; both players, minus side
e841  m0          lda #imm
e844  m0          sta $05e7              ; mode_entry_index
e847  m0          lda #imm
e84a  m0          sta $4e,x

; Shared tail of the first set.
.routine placer_tail_a b2:e84c b2:e851 2 m0=2
.insn b2:e84f
e84c  m0          jsr $e93b              ; double draw
e84f  m0          jml [$04f5]

; Both players, minus side.
.routine place_players_minus b2:e852 b2:e85a 3 m0=3
.insn b2:e855 b2:e858
e852  m0          ldx $04f9              ; player_lead_ptr
e855  m0          jsr $e85b
e858  m0          ldx $04fd              ; player_partner_ptr

; One player, minus side: X = player, Y = mover.
.routine place_player_minus b2:e85b b2:e881 17 m0=17
.insn b2:e872 b2:e875
e85b  m0          lda #imm
e85e  m0          sta $2a,x              ; vel_x
e860  m0          lda $0012,y
e863  m0          sec
e864  m0          sbc #imm
e867  m0          sta $12,x
e869  m0          lda $0016,y
e86c  m0          sec
e86d  m0          sbc #imm
e870  m0          sta $16,x
e872  m0          jsr $e929              ; state and motion
e875  m0          lda $1e,x
e877  m0          ora #imm
e87a  m0          sta $1e,x
e87c  m0          lda #imm
e87f  m0          sta $4c,x
e881  m0          rts

; Moving state, first set.
.routine placer_move_a b2:e882 b2:e893 8 m0=8
.insn b2:e88d b2:e891
e882  m0          tyx
e883  m0          lda $2a,x              ; vel_x
e885  m0          beq $e88d
e887  m0          clc
e888  m0          adc #imm
e88b  m0          sta $2a,x
e88d  m0          jsl $b9e000            ; motion_run
e891  m0          jml [$04f5]

; Shift and re-motion the mover: A = step, Y = mover.
.routine placer_shift b2:e894 b2:e8a7 8 m0=8
e894  m0          clc
e895  m0          adc $0012,y
e898  m0          sta $0012,y
e89b  m0          stz $1c41
e89e  m0          stz $1c57
e8a1  m0          lda #imm               ; motion type word
e8a4  m0          sta $005a,y
e8a7  m0          rts

; Wait state, second set.
.routine placer_wait_b b2:e8a8 b2:e8bd 9 m0=9
.insn b2:e8bb
e8a8  m0          lda $04ec
e8ab  m0          bit #$ff00
e8ae  m0          bne $e8bb
e8b0  m0          lda #imm
e8b3  m0          bit $05fb
e8b6  m0          beq $e8bb
e8b8  m0          tyx
e8b9  m0          inc $38,x
e8bb  m0          jml [$04f5]

; Countdown state, second set.
.routine placer_countdown_b b2:e8be b2:e8e6 17 m0=15 m1=2
.inmode m1 b2:e8c8 b2:e8ca
.insn b2:e8d3 b2:e8d6 b2:e8d9 b2:e8e4
e8be  m0          lda $00
e8c0  m0          bit #$0003
e8c3  m0          bne $e8bb
e8c5  m0          tyx
e8c6  m0          sep #$20
e8c8  m1          dec $58,x
e8ca  m1          rep #$20
e8cc  m0          bne $e8bb
e8ce  m0          inc $38,x
e8d0  m0          lda #imm
e8d3  m0          jsr $e894
e8d6  m0          jsr $e8f9              ; both players, plus side
e8d9  m0          lda #imm
e8dc  m0          sta $05e7
e8df  m0          lda #imm
e8e2  m0          sta $4e,x
e8e4  m0          jml [$04f5]

; Moving state, second set.
.routine placer_move_b b2:e8e7 b2:e8f8 8 m0=8
.insn b2:e8f2 b2:e8f6
e8e7  m0          tyx
e8e8  m0          lda $2a,x
e8ea  m0          beq $e8f2
e8ec  m0          sec
e8ed  m0          sbc #imm
e8f0  m0          sta $2a,x
e8f2  m0          jsl $b9e000
e8f6  m0          jml [$04f5]

; Both players, plus side.
.routine place_players_plus b2:e8f9 b2:e901 3 m0=3
.insn b2:e8fc b2:e8ff
e8f9  m0          ldx $04f9
e8fc  m0          jsr $e902
e8ff  m0          ldx $04fd

; One player, plus side.
.routine place_player_plus b2:e902 b2:e928 17 m0=17
.insn b2:e920 b2:e923
e902  m0          lda #imm
e905  m0          sta $2a,x
e907  m0          lda #imm
e90a  m0          ora $1e,x
e90c  m0          sta $1e,x
e90e  m0          lda $0012,y
e911  m0          clc
e912  m0          adc #imm
e915  m0          sta $12,x
e917  m0          lda $0016,y
e91a  m0          sec
e91b  m0          sbc #imm
e91e  m0          sta $16,x
e920  m0          jsr $e929
e923  m0          lda #imm
e926  m0          sta $4c,x
e928  m0          rts

; A player's state and motion: X = player.
.routine placer_player_state b2:e929 b2:e93a 8 m0=8
e929  m0          lda #imm
e92c  m0          sta $38,x
e92e  m0          lda #imm
e931  m0          sta $2e,x              ; vel_y
e933  m0          lda #imm
e936  m0          sta $5a,x
e938  m0          stz $26,x              ; attr2
e93a  m0          rts

; Double draw: Y = mover.
.routine placer_double_draw b2:e93b b2:e991 44 m0=44
.insn b2:e977 b2:e97b b2:e983 b2:e987
e93b  m0          lda $001e,y
e93e  m0          pha
e93f  m0          and #imm
e942  m0          ora #imm
e945  m0          sta $001e,y
e948  m0          lda $0024,y
e94b  m0          pha
e94c  m0          clc
e94d  m0          adc #imm
e950  m0          sta $0024,y
e953  m0          ldx $12,y
e955  m0          dex
e956  m0          dex
e957  m0          dex
e958  m0          dex
e959  m0          lda $0058,y
e95c  m0          and #imm
e95f  m0          bpl $e964
e961  m0          ora #imm
e964  m0          xba
e965  m0          clc
e966  m0          adc $0016,y
e969  m0          sec
e96a  m0          sbc #imm
e96d  m0          cmp #imm
e970  m0          bcs $e975
e972  m0          lda #imm
e975  m0          pha
e976  m0          phx
e977  m0          jsl $b78018            ; spr_draw_object_world
e97b  m0          ldy $70
e97d  m0          plx
e97e  m0          pla
e97f  m0          inc a
e980  m0          inc a
e981  m0          inc a
e982  m0          inc a
e983  m0          jsl $b78018
e987  m0          ldy $70
e989  m0          pla
e98a  m0          sta $0024,y
e98d  m0          pla
e98e  m0          sta $001e,y
e991  m0          rts

.routine obj_flag_trigger_dispatch b2:e9ac b2:e9ae 1 m0=1
e9ac  m0          jmp ($e9af,x)
.data b2:e9af b2:e9b4 flag_trigger_states

; Trigger state: Y = trigger.
.routine flag_trigger_state b2:e9b5 b2:e9ff 27 m0=27
.insn b2:e9d7 b2:e9de b2:e9e5 b2:e9ec b2:e9f6 b2:e9f9 b2:e9fd
e9b5  m0          ldx $5c,y              ; flag word address
e9b7  m0          lda $00,x
e9b9  m0          bit #$0020
e9bc  m0          bne $e9f9
e9be  m0          tyx
e9bf  m0          inc $38,x
e9c1  m0          lda $05e7              ; mode_entry_index
e9c4  m0          cmp $005e,y
e9c7  m0          bne $e9f6
e9c9  m0          ldx $5c,y
e9cb  m0          lda $00,x
e9cd  m0          bit #$0020
e9d0  m0          bne $e9f9
e9d2  m0          ora #imm
e9d5  m0          sta $00,x
e9d7  m0          jsl $bb8591            ; obj_delete
e9db  m0          lda #imm
e9de  m0          jsl $b28012            ; snd_queue_effect
e9e2  m0          lda #imm
e9e5  m0          jsl $b28012
e9e9  m0          ldy #imm               ; object kind
e9ec  m0          jsl $bb8585            ; obj_spawn
e9f0  m0          lda #imm
e9f3  m0          tsb $05fb
e9f6  m0          jml [$04f5]
e9f9  m0          jsl $bb8591
e9fd  m0          jml [$04f5]
