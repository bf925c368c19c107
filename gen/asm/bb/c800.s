; Bank $BB, $C800 page: the three long-call slots, the common despawn exit, the
; area-exit object with its linked partner, the palette-blend follower and the
; palette blend routines.
.page bb:c800
.total 373
.modes m0=340 m1=33
.routine slot_record_routine bb:c800 bb:c802 1 m0=1
.routine slot_screen_relative bb:c806 bb:c808 1 m0=1
.routine slot_blend_to_colour bb:c80f bb:c811 1 m0=1
.routine common_despawn_exit bb:c827 bb:c82d 2 m0=2
.routine area_exit_handler bb:c82e bb:c838 5 m0=5
.routine area_exit_setup bb:c843 bb:c889 26 m0=26
.routine area_exit_waiting bb:c88a bb:c914 50 m0=50
.routine area_exit_touch_test bb:c915 bb:c923 5 m0=5
.routine area_exit_record_reward bb:c924 bb:c92b 3 m0=3
.routine area_exit_best_time bb:c92c bb:c938 5 m0=5
.routine area_exit_countdown bb:c939 bb:c955 13 m0=13
.routine area_exit_closing bb:c956 bb:c972 11 m0=11
.routine area_exit_despawn_unlink bb:c973 bb:c981 6 m0=6
.routine area_exit_linked_update bb:c982 bb:c9e3 53 m0=32 m1=21
.routine area_exit_motion_step bb:c9e4 bb:ca0c 20 m0=20
.routine blend_follower_handler bb:ca0d bb:ca0f 1 m0=1
.routine blend_follower_frame bb:ca16 bb:ca32 10 m0=10
.routine blend_follower_weight bb:ca33 bb:ca6e 25 m0=25
.routine pal_blend_object_palette bb:ca6f bb:cadf 55 m0=55
.routine pal_blend_to_colour bb:cb24 bb:cb42 14 m0=14
.routine pal_blend_colour bb:cb43 bb:cb79 38 m0=38
.routine pal_blend_component bb:cb7a bb:cbb1 28 m0=16 m1=12
.inmode m1 bb:c9a2 bb:c9c1
.inmode m1 bb:cb7c bb:cb88
.inmode m1 bb:cb91 bb:cb9c
.insn bb:c800 bb:c806 bb:c80f bb:c827 bb:c82b bb:c82e bb:c836 bb:c843 bb:c88a bb:c939 bb:c956
.insn bb:c85b bb:c90f bb:c91e bb:c950 bb:c96d bb:c894 bb:c8bb bb:c8be bb:c96a bb:c921 bb:c9a0 bb:c9c1
.insn bb:ca0d bb:ca16 bb:ca1e bb:ca29 bb:ca30 bb:ca33 bb:ca6a bb:ca6f bb:caaf bb:cadf
.insn bb:cb24 bb:cb3b bb:cb42 bb:cb43 bb:cb47 bb:cb5b bb:cb6e bb:cb79 bb:cb7a bb:cb86 bb:cbb1
.data bb:c839 bb:c842 area_exit_phase_table
.data bb:ca10 bb:ca15 blend_follower_state_table

; Long-call slots: plain jumps, the target returns to the caller.
c800  m0    jmp $d42a              ; obj_run_record_routine
c806  m0    jmp $d650              ; obj_make_screen_relative
c80f  m0    jmp $cb24              ; pal_blend_to_colour

; Common despawn exit: handlers jump here to end their turn.
c827  m0    jsl $bbab52            ; obj_despawn_check, its carry is dropped
c82b  m0    jml [$04f5]            ; object_continuation_vector

; Area-exit object: dispatch on state_aux.
c82e  m0    lda $0039,y            ; state_aux
c831  m0    and #$00ff
c834  m0    asl a
c835  m0    tax
c836  m0    jmp ($c839,x)          ; area_exit_phase_table

; Set-up phase.
c843  m0    lda $0012,y            ; choice: the record is reached through Y, absolute indexed
c846  m0    sta $0054,y            ; prev_x
c849  m0    sta $002c,y            ; field_2c
c84c  m0    lda $0016,y
c84f  m0    sta $0056,y            ; prev_y
c852  m0    sta $0032,y            ; field_32
c855  m0    lda #$800a
c858  m0    sta $0026,y            ; attr2
c85b  m0    jsr $c982              ; linked update
c85e  m0    ldx $05b9              ; level_area_index
c861  m0    lda $0632,x            ; area_progress_bits
c864  m0    ldy #$0032
c867  m0    bit #$0002             ; choice: bit 1 tested first, then bit 6
c86a  m0    beq $c877
c86c  m0    ldy #$0034
c86f  m0    bit #$0040
c872  m0    beq $c877
c874  m0    ldy #$0036
c877  m0    jsl $bb8585            ; obj_spawn
c87b  m0    bcs $c887              ; nothing built: again next frame
c87d  m0    ldy $76                ; slot_ptr
c87f  m0    ldx $70                ; current_object_ptr
c881  m0    stx $5c,y              ; choice: the link is written with STX/STY: partner's motion_anchor_x
c883  m0    sty $5c,x              ; our motion_anchor_x
c885  m0    inc $39,x              ; state_aux + 1
c887  m0    jml [$04f5]

; Waiting phase and trigger.
c88a  m0    tyx
c88b  m0    lda $3c,x              ; hit_flags
c88d  m0    stz $3c,x
c88f  m0    and #$0040
c892  m0    bne $c897
c894  m0    jmp $c915              ; touch test
c897  m0    lda $05b9              ; level_area_index
c89a  m0    cmp #$0032
c89d  m0    bne $c8c7
c89f  m0    lda $0536              ; level_timer minutes and seconds
c8a2  m0    cmp $0630              ; level_timer_best
c8a5  m0    bcc $c8b3
c8a7  m0    bne $c8c1
c8a9  m0    lda $0535              ; tenths and seconds
c8ac  m0    cmp $062f
c8af  m0    beq $c8b3              ; choice: equal and below tested with BEQ then BCS
c8b1  m0    bcs $c8c1
c8b3  m0    lda $0536
c8b6  m0    cmp #$0115
c8b9  m0    bcs $c8be
c8bb  m0    jsr $c924              ; record reward spawn
c8be  m0    jsr $c92c              ; best-time store
c8c1  m0    lda #$0003
c8c4  m0    sta $0533              ; level_timer_phase
c8c7  m0    lda #$0004
c8ca  m0    jsl $b2800f            ; snd_play
c8ce  m0    lda #$074d
c8d1  m0    jsl $b28018            ; snd_send_effect
c8d5  m0    ldx $70
c8d7  m0    lda $5e,x              ; motion_anchor_y
c8d9  m0    beq $c905
c8db  m0    ldy #$007e
c8de  m0    ldx $05b9
c8e1  m0    lda $0632,x            ; area_progress_bits
c8e4  m0    bit #$0002
c8e7  m0    beq $c8ec
c8e9  m0    ldy #$0080
c8ec  m0    jsl $bb8585            ; obj_spawn, carry not tested
c8f0  m0    lda #$0518
c8f3  m0    jsl $b28018
c8f7  m0    lda #$0217
c8fa  m0    jsl $b28018
c8fe  m0    lda #$0119
c901  m0    jsl $b28018
c905  m0    ldx $70
c907  m0    inc $39,x              ; state_aux + 1
c909  m0    lda #$8000
c90c  m0    tsb $044a              ; sound_mute
c90f  m0    jsr $c982              ; linked update
c912  m0    jml [$04f5]

; Touch test.
c915  m0    lda #$0003
c918  m0    jsl $bec00f            ; obj_touch_player
c91c  m0    bcs $c90f              ; choice: touched: linked update and exit shared with the trigger
c91e  m0    jsr $c982              ; linked update
c921  m0    jmp $c973              ; despawn exit with unlink

; Record reward spawn.
c924  m0    ldy #$035e
c927  m0    jsl $bb85b5            ; obj_spawn_noblock_reset
c92b  m0    rts

; Best-time store.
c92c  m0    lda $0535
c92f  m0    sta $062f
c932  m0    lda $0536
c935  m0    sta $0630
c938  m0    rts

; Countdown phase.
c939  m0    ldx $70                ; choice: record in X, partner in Y through TAY
c93b  m0    lda $5c,x              ; motion_anchor_x: the partner
c93d  m0    tay
c93e  m0    lda $46,x              ; H
c940  m0    lsr a
c941  m0    sta $005e,y            ; partner's weight
c944  m0    dec $46,x
c946  m0    bne $c950
c948  m0    inc $39,x              ; state_aux + 1
c94a  m0    lda #$0001
c94d  m0    sta $005e,y
c950  m0    jsr $c982
c953  m0    jml [$04f5]

; Closing phase.
c956  m0    tyx
c957  m0    dec $60,x              ; motion_range_x
c959  m0    bpl $c96a
c95b  m0    inc $39,x              ; state_aux + 1
c95d  m0    lda #$001f
c960  m0    sta $194b              ; object_freeze_mask
c963  m0    jsl $b8807e            ; player_flag_event
c967  m0    stz $195b              ; area_exit_code
c96a  m0    jsr $c9e4              ; motion step
c96d  m0    jsr $c982              ; linked update
c970  m0    jml [$04f5]

; Despawn exit with unlink.
c973  m0    jsl $bbab52            ; obj_despawn_check
c977  m0    bcc $c97f
c979  m0    lda $5c,x              ; motion_anchor_x: the partner
c97b  m0    tax
c97c  m0    stz $005c,x            ; choice: the partner's link cleared by an absolute store
c97f  m0    jml [$04f5]

; Linked update: piece parameters from H and the partner's position.
c982  m0    ldx $70
c984  m0    lda $46,x              ; H
c986  m0    and #$0003
c989  m0    xba
c98a  m0    clc
c98b  m0    adc #$8281             ; choice: both bytes of +58 made by one addition
c98e  m0    sta $58,x
c990  m0    lda $46,x
c992  m0    and #$0004
c995  m0    lsr a
c996  m0    clc
c997  m0    adc #$0022
c99a  m0    xba
c99b  m0    ora #$0007
c99e  m0    sta $68,x
c9a0  m0    sep #$20
c9a2  m1    lda #$77
c9a4  m1    sec
c9a5  m1    sbc $46,x
c9a7  m1    sta $1a                ; d
c9a9  m1    clc
c9aa  m1    adc #$08
c9ac  m1    sta $6b,x
c9ae  m1    lda $1a
c9b0  m1    lsr a
c9b1  m1    lsr a
c9b2  m1    lsr a
c9b3  m1    lsr a                  ; carry: bit 3 of d
c9b4  m1    sta $6c,x
c9b6  m1    lda #$00               ; choice: +62 made from the carry of the last shift
c9b8  m1    rol a
c9b9  m1    eor #$01
c9bb  m1    asl a
c9bc  m1    asl a
c9bd  m1    asl a
c9be  m1    sta $0062,x
c9c1  m1    rep #$20
c9c3  m0    ldy $5c,x              ; motion_anchor_x
c9c5  m0    beq $c9e3
c9c7  m0    lda $46,x
c9c9  m0    sec
c9ca  m0    sbc #$005b
c9cd  m0    clc
c9ce  m0    adc $16,x
c9d0  m0    sta $0016,y            ; partner's pos_y
c9d3  m0    lda #$0008
c9d6  m0    bit $1e,x              ; choice: attr bit 14 tested through the overflow flag of BIT
c9d8  m0    bvc $c9dd
c9da  m0    lda #$fff8
c9dd  m0    clc
c9de  m0    adc $12,x
c9e0  m0    sta $0012,y            ; partner's pos_x
c9e3  m0    rts

; Motion step.
c9e4  m0    ldx $70
c9e6  m0    lda $12,x
c9e8  m0    sta $54,x              ; prev_x
c9ea  m0    lda $16,x
c9ec  m0    sta $56,x              ; prev_y
c9ee  m0    lda $2c,x
c9f0  m0    sta $12,x
c9f2  m0    lda $32,x
c9f4  m0    sta $16,x
c9f6  m0    jsl $b9e000            ; motion_run
.fill bb:c9fa bb:c9fa $a6
.fill bb:c9fb bb:c9fb $70
c9fa  m0    ???                    ; not determinable: an instruction the steps do not give (motion_run returns X = current_object_ptr); the test image holds LDX $70 here
c9fc  m0    lda $12,x
c9fe  m0    ldy $2c,x
ca00  m0    sta $2c,x
ca02  m0    sty $12,x
ca04  m0    lda $16,x
ca06  m0    ldy $32,x
ca08  m0    sta $32,x
ca0a  m0    sty $16,x
ca0c  m0    rts

; Blend follower.
ca0d  m0    jmp ($ca10,x)          ; blend_follower_state_table
ca16  m0    lda $005e,y            ; motion_anchor_y: weight wanted
ca19  m0    cmp $0060,y            ; motion_range_x: weight applied
ca1c  m0    beq $ca21
ca1e  m0    jsr $ca33
ca21  m0    ldx $5c,y              ; motion_anchor_x: the link
ca23  m0    beq $ca2c
ca25  m0    jsl $b9a006            ; script_step
ca29  m0    jml [$04f5]
ca2c  m0    jsl $bb8591            ; obj_delete
ca30  m0    jml [$04f5]

; Palette change.
ca33  m0    sta $0060,y
ca36  m0    pha                    ; choice: the weight kept on the stack
ca37  m0    lda $0062,y            ; base id
ca3a  m0    tax
ca3b  m0    lda $05b5              ; lead_index
ca3e  m0    beq $ca43
ca40  m0    ldx $0064,y
ca43  m0    stz $46
ca45  m0    lda $04c4              ; pad_assign_mode
ca48  m0    cmp #$0002
ca4b  m0    bne $ca59
ca4d  m0    lda $04c6              ; active_player
ca50  m0    beq $ca66
ca52  m0    lda #$001e
ca55  m0    sta $46
ca57  m0    bra $ca66
ca59  m0    lda $053b              ; game_setup_flags
ca5c  m0    and #$0040
ca5f  m0    beq $ca66
ca61  m0    lda #$001e
ca64  m0    sta $46
ca66  m0    pla
ca67  m0    ldy #$002b
ca6a  m0    jsl $bbca6f            ; pal_blend_object_palette
ca6e  m0    rts

; pal_blend_object_palette.
ca6f  m0    sta $003e              ; choice: w written by an absolute store, as in pal_blend_to_colour
ca72  m0    lda #$0020
ca75  m0    sec
ca76  m0    sbc $3e
ca78  m0    sta $40
ca7a  m0    txa
ca7b  m0    asl a
ca7c  m0    tax
ca7d  m0    lda $fd3201,x          ; sprite_palette_table
ca81  m0    clc
ca82  m0    adc $46
ca84  m0    sta $46
ca86  m0    tya
ca87  m0    asl a
ca88  m0    tax
ca89  m0    lda $fd3201,x
ca8d  m0    sta $42
ca8f  m0    lda #$00fd
ca92  m0    sta $44
ca94  m0    sta $48
ca96  m0    lda #$2f80
ca99  m0    sta $1a
ca9b  m0    lda #$007e
ca9e  m0    sta $1c
caa0  m0    ldy #$001c
caa3  m0    lda [$42],y
caa5  m0    sta $000022
caa9  m0    lda [$46],y
caab  m0    sta $000024
caaf  m0    jsr $cb43              ; pal_blend_colour
cab2  m0    dey
cab3  m0    dey
cab4  m0    bpl $caa3
cab6  m0    lda $e8                ; cgram_queue_write
cab8  m0    asl a
cab9  m0    asl a
caba  m0    tax
cabb  m0    lda #$2f80
cabe  m0    sta $06fc,x            ; cgram_dma_queue
cac1  m0    ldy $70
cac3  m0    lda $001f,y            ; attr high byte: palette slot in bits 1-3
cac6  m0    and #$000e
cac9  m0    asl a
caca  m0    asl a
cacb  m0    asl a
cacc  m0    clc
cacd  m0    adc #$0081
cad0  m0    xba
cad1  m0    ora #$007e             ; choice: bank and colour index written as one word
cad4  m0    sta $06fe,x
cad7  m0    lda $e8
cad9  m0    inc a
cada  m0    and #$000f
cadd  m0    sta $e8
cadf  m0    rtl

; pal_blend_to_colour.
cb24  m0    stx $0022
cb27  m0    and #$003f
cb2a  m0    sta $003e              ; choice: weight cells written by absolute stores like $0022
cb2d  m0    lda #$0020
cb30  m0    sec
cb31  m0    sbc $3e
cb33  m0    sta $0040
cb36  m0    lda [$42],y
cb38  m0    sta $0024
cb3b  m0    jsr $cb43
cb3e  m0    dey
cb3f  m0    dey
cb40  m0    bpl $cb36
cb42  m0    rtl

; pal_blend_colour.
cb43  m0    lda $22
cb45  m0    ldx $24
cb47  m0    jsr $cb7a              ; red
cb4a  m0    sta $26
cb4c  m0    lda $24
cb4e  m0    lsr a
cb4f  m0    lsr a
cb50  m0    lsr a
cb51  m0    lsr a
cb52  m0    lsr a
cb53  m0    tax
cb54  m0    lda $22
cb56  m0    lsr a
cb57  m0    lsr a
cb58  m0    lsr a
cb59  m0    lsr a
cb5a  m0    lsr a
cb5b  m0    jsr $cb7a              ; green
cb5e  m0    asl a
cb5f  m0    asl a
cb60  m0    asl a
cb61  m0    asl a
cb62  m0    asl a
cb63  m0    tsb $26                ; choice: the OR into the result made by TSB
cb65  m0    lda $25
cb67  m0    lsr a
cb68  m0    lsr a
cb69  m0    tax
cb6a  m0    lda $23
cb6c  m0    lsr a
cb6d  m0    lsr a
cb6e  m0    jsr $cb7a              ; blue
cb71  m0    asl a
cb72  m0    asl a
cb73  m0    tsb $27
cb75  m0    lda $26
cb77  m0    sta [$1a],y
cb79  m0    rts

; pal_blend_component.
cb7a  m0    sep #$20
cb7c  m1    and #$1f
cb7e  m1    sta $4202              ; WRMPYA
cb81  m1    lda $3e
cb83  m1    sta $4203              ; WRMPYB
cb86  m1    lda ($00)              ; delay read for the multiplier
cb88  m1    rep #$20
cb8a  m0    lda $4216              ; RDMPYL
cb8d  m0    sta $3a
cb8f  m0    sep #$20
cb91  m1    lda $40
cb93  m1    sta $4202
cb96  m1    txa
cb97  m1    and #$1f
cb99  m1    sta $4203
cb9c  m1    rep #$20
cb9e  m0    clc                    ; choice: the carry cleared before the load (either order reads the product in the 13th cycle)
cb9f  m0    lda $3a
cba1  m0    adc $4216
cba4  m0    lsr a
cba5  m0    lsr a
cba6  m0    lsr a
cba7  m0    lsr a
cba8  m0    lsr a
cba9  m0    cmp #$001f
cbac  m0    bcc $cbb1
cbae  m0    lda #$001f
cbb1  m0    rts

