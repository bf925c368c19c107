; Bank $80, page $9000: the start of a loaded game, the $05D5 count reset, the
; save-file check and sum, the progress store and restore of a player's part and
; the copies between the work copy and the save-file buffers, the player swap.
; Nothing runs at $9000-$90F3 or $93AD-$93C6 here: the page holds no entries there.
; All routines enter with 16-bit A, X and Y; the byte stretches use 8-bit A with
; 16-bit X and Y.
; choice: where a range is known only up to the start of its last instruction
; (screen_start_loaded_game to $912D), LAST is that instruction's last byte.
.page 80:9000
.total 335
.modes m0=274 m1=61

; Start of a loaded game (entered by JMP after the file was copied into the
; work copy); leaves through kern_launch_frame_program.
.routine screen_start_loaded_game 80:90f4 80:912e 20 m0=20
.insn 80:9106 80:9109 80:911b 80:911e 80:9121 80:9124 80:9127 80:912a
90f4  m0          stz $04c6              ; active_player := 0
90f7  m0          lda $7e2af9            ; pad mode word of the work copy
90fb  m0          and #imm
90fe  m0          sta $04c4              ; pad_assign_mode
9101  m0          cmp #imm               ; the two-player mode
9104  m0          beq $911e
9106  m0          jsr $92f2              ; screen_restore_player_state (player 0)
9109  m0          jsr $912f              ; kern_reset_05d5_count
910c  m0          stz $04c6
910f  m0          lda #imm               ; game_flags bits cleared at the start
9112  m0          trb $053b
9115  m0          lda $06a1              ; start flags merged back
9118  m0          jsr $99b3              ; screen_set_game_flags
911b  m0          jmp $96c2              ; kern_launch_frame_program
911e  m0          jsr $92f2              ; two players: player 0's part
9121  m0          jsr $939d              ; screen_swap_active_player
9124  m0          jsr $92f2              ; player 1's part
9127  m0          jsr $912f              ; count for player 1
912a  m0          jsr $939d              ; back to player 0
912d  m0          bra $9109              ; choice: a short branch back to the common end (the next routine starts at $912F)

; $05D5 := the starting count, the second one when a game_flags bit is set.
; Returns with A = the mask (the test is a BIT) and X = the count.
.routine kern_reset_05d5_count 80:912f 80:9140 7 m0=7
912f  m0          ldx #imm
9132  m0          lda #imm
9135  m0          bit $053b              ; BIT: the caller gets the mask back in A
9138  m0          beq $913d
913a  m0          ldx #imm
913d  m0          stx $05d5
9140  m0          rts

; Save-file check: carry set when the kind word passes and sum and XOR match.
.routine screen_check_save_file 80:9141 80:9170 22 m0=22
.insn 80:9158 80:9170
9141  m0          ldy #imm               ; kind word offset
9144  m0          lda [$84],y
9146  m0          and #imm
9149  m0          cmp #imm               ; the three accepted kinds
914c  m0          beq $9158
914e  m0          cmp #imm
9151  m0          beq $9158
9153  m0          cmp #imm
9156  m0          bne $916f
9158  m0          jsr $9177              ; screen_sum_save_file
915b  m0          ldy #imm               ; sum word offset
915e  m0          lda [$84],y
9160  m0          cmp $3e
9162  m0          bne $916f
9164  m0          ldy #imm               ; XOR word offset
9167  m0          lda [$84],y
9169  m0          cmp $40
916b  m0          bne $916f
916d  m0          sec
916e  m0          rts
916f  m0          clc
9170  m0          rts

.data 80:9171 80:9176 save_file_table

; Sum (never 0) and XOR of the record's words.
.routine screen_sum_save_file 80:9177 80:91a2 23 m0=23
9177  m0          stz $3e
9179  m0          stz $40
917b  m0          ldy #imm               ; first summed offset
917e  m0          clc                    ; choice: the carry is cleared before the sum is loaded
917f  m0          lda $3e
9181  m0          adc [$84],y
9183  m0          sta $3e
9185  m0          iny
9186  m0          iny
9187  m0          cpy #imm               ; end of the sum (exact equality)
918a  m0          bne $917e
918c  m0          ldy #imm               ; first XOR offset
918f  m0          lda $40
9191  m0          eor [$84],y
9193  m0          sta $40
9195  m0          iny
9196  m0          iny
9197  m0          cpy #imm
919a  m0          bne $918f
919c  m0          lda $3e
919e  m0          bne $91a2
91a0  m0          inc $3e                ; choice: a zero sum becomes 1 by INC (the room to $91A3 allows no more)
91a2  m0          rts

; Kernel service: store the active player's progress, the caller's DB kept.
.routine kern_store_progress 80:91a3 80:91af 7 m0=7
.insn 80:91a4 80:91a9 80:91ac
91a3  m0          phb
91a4  m0          jsr $91a9
91a7  m0          plb
91a8  m0          rtl
91a9  m0          jsr $920d              ; screen_record_player_state
91ac  m0          jsr $91cb              ; screen_copy_work_to_file
91af  m0          rts

; Both players' progress in the two-player pad mode, else the active player's.
.routine screen_store_progress_both 80:91b0 80:91ca 10 m0=10
.insn 80:91b8 80:91bb 80:91be 80:91c1 80:91c4 80:91c7
91b0  m0          lda $04c4              ; pad_assign_mode
91b3  m0          cmp #imm
91b6  m0          bne $91c4
91b8  m0          jsr $939d              ; the other player first
91bb  m0          jsr $920d
91be  m0          jsr $91cb
91c1  m0          jsr $939d
91c4  m0          jsr $920d
91c7  m0          jsr $91cb
91ca  m0          rts

; Work copy into the buffer of save_file_index, highest word first.
.routine screen_copy_work_to_file 80:91cb 80:91eb 16 m0=16
91cb  m0          lda $04c8              ; save_file_index
91ce  m0          asl a
91cf  m0          tax
91d0  m0          lda $809171,x          ; save_file_table
91d4  m0          sta $1a
91d6  m0          lda #imm               ; buffer bank word
91d9  m0          sta $1c
91db  m0          pea $807e
91de  m0          plb                    ; DB = $7E, the $80 stays on the stack
91df  m0          ldy #imm
91e2  m0          lda $2af4,y
91e5  m0          sta [$1a],y
91e7  m0          dey
91e8  m0          bpl $91e2
91ea  m0          plb                    ; DB = $80
91eb  m0          rts

; The buffer of save_file_index into the work copy.
.routine screen_copy_file_to_work 80:91ec 80:920c 16 m0=16
91ec  m0          lda $04c8
91ef  m0          asl a
91f0  m0          tax
91f1  m0          lda $809171,x
91f5  m0          sta $1a
91f7  m0          lda #imm
91fa  m0          sta $1c
91fc  m0          pea $807e
91ff  m0          plb
9200  m0          ldy #imm
9203  m0          lda [$1a],y
9205  m0          sta $2af4,y
9208  m0          dey
9209  m0          bpl $9203
920b  m0          plb
920c  m0          rts

; Header bytes and the active player's part into the record, then sum and XOR.
.routine screen_record_player_state 80:920d 80:92ea 100 m0=72 m1=28
.inmode m1 80:9219 80:922d
.inmode m1 80:9274 80:9276
.inmode m1 80:92b0 80:92d7
.insn 80:926c 80:92d9
920d  m0          lda #imm               ; record address
9210  m0          sta $84
9212  m0          lda #imm               ; record bank word
9215  m0          sta $86
9217  m0          sep #$20
9219  m1          ldy #imm               ; pad mode byte
921c  m1          lda $04c4
921f  m1          sta [$84],y
9221  m1          ldy #imm               ; player byte
9224  m1          lda $04c6
9227  m1          and #imm
9229  m1          ora #imm
922b  m1          sta [$84],y
922d  m1          rep #$20
922f  m0          lda $04c4              ; part offset: the second one for player 1 in the two-player mode
9232  m0          cmp #imm
9235  m0          bne $9241
9237  m0          lda $04c6
923a  m0          beq $9241
923c  m0          lda #imm               ; second part offset
923f  m0          bra $9244              ; choice: the offset is loaded into A on either arm, the arms joined by BRA
9241  m0          lda #imm               ; first part offset
9244  m0          clc
9245  m0          adc $84
9247  m0          sta $d0
9249  m0          lda #imm
924c  m0          adc $86                ; with the carry of the first sum
924e  m0          sta $d2
9250  m0          ldy #imm               ; frame count, low word then high word
9253  m0          lda $c2
9255  m0          sta [$d0],y
9257  m0          iny
9258  m0          iny
9259  m0          lda $c4
925b  m0          sta [$d0],y
925d  m0          ldy #imm               ; names
9260  m0          ldx #imm
9263  m0          lda $05d9,x
9266  m0          sta [$d0],y
9268  m0          dey
9269  m0          dex
926a  m0          bpl $9263
926c  m0          jsr $b18e              ; kern_count_progress
926f  m0          ldy #imm               ; progress byte
9272  m0          sep #$20
9274  m1          sta [$d0],y
9276  m1          rep #$20
9278  m0          ldy #imm               ; flags
927b  m0          lda $05af
927e  m0          sta [$d0],y
9280  m0          iny
9281  m0          iny
9282  m0          lda $05b1
9285  m0          and #imm
9288  m0          sta [$d0],y
928a  m0          ldy #imm               ; five state words
928d  m0          lda $05c9
9290  m0          sta [$d0],y
9292  m0          iny
9293  m0          iny
9294  m0          lda $05cb
9297  m0          sta [$d0],y
9299  m0          iny
929a  m0          iny
929b  m0          lda $05cd
929e  m0          sta [$d0],y
92a0  m0          iny
92a1  m0          iny
92a2  m0          lda $05cf
92a5  m0          sta [$d0],y
92a7  m0          iny
92a8  m0          iny
92a9  m0          lda $05d1
92ac  m0          sta [$d0],y
92ae  m0          sep #$20
92b0  m1          ldy #imm               ; state bytes
92b3  m1          ldx #imm
92b6  m1          lda $05e3,x
92b9  m1          sta [$d0],y
92bb  m1          dey
92bc  m1          dex
92bd  m1          bpl $92b6
92bf  m1          ldy #imm               ; option byte
92c2  m1          lda $06d6
92c5  m1          sta [$d0],y
92c7  m1          ldy #imm               ; sound byte
92ca  m1          lda $0432
92cd  m1          sta [$d0],y
92cf  m1          ldy #imm               ; lead byte
92d2  m1          lda $05b5
92d5  m1          sta [$d0],y
92d7  m1          rep #$20
92d9  m0          jsr $9177              ; screen_sum_save_file
92dc  m0          ldy #imm               ; sum word
92df  m0          lda $3e
92e1  m0          sta [$84],y
92e3  m0          ldy #imm               ; XOR word
92e6  m0          lda $40
92e8  m0          sta [$84],y
92ea  m0          rts

.routine kern_load_player_state 80:92eb 80:92f1 3 m0=3
.insn 80:92ee
92eb  m0          jsr $91ec              ; screen_copy_file_to_work
92ee  m0          jsr $92f2              ; screen_restore_player_state
92f1  m0          rtl

; The active player's part back into its cells.
.routine screen_restore_player_state 80:92f2 80:9398 76 m0=59 m1=17
.inmode m1 80:936f 80:9396
.insn 80:938b
92f2  m0          lda #imm
92f5  m0          sta $84
92f7  m0          lda #imm
92fa  m0          sta $86
92fc  m0          lda $04c4
92ff  m0          cmp #imm
9302  m0          bne $930e
9304  m0          lda $04c6
9307  m0          beq $930e
9309  m0          lda #imm
930c  m0          bra $9311              ; choice: as in the store, the arms joined by BRA
930e  m0          lda #imm
9311  m0          clc
9312  m0          adc $84
9314  m0          sta $d0
9316  m0          lda #imm
9319  m0          adc $86                ; with the carry of the first sum
931b  m0          sta $d2
931d  m0          ldy #imm
9320  m0          lda [$d0],y
9322  m0          sta $05af              ; state_flags
9325  m0          ldy #imm
9328  m0          lda [$d0],y
932a  m0          sta $05b1              ; state_flags_2, as stored
932d  m0          ldy #imm
9330  m0          lda [$d0],y
9332  m0          sta $c2
9334  m0          iny
9335  m0          iny
9336  m0          lda [$d0],y
9338  m0          sta $c4
933a  m0          ldy #imm
933d  m0          ldx #imm
9340  m0          lda [$d0],y
9342  m0          sta $05d9,x
9345  m0          dey
9346  m0          dex
9347  m0          bpl $9340
9349  m0          ldy #imm
934c  m0          lda [$d0],y
934e  m0          sta $05c9
9351  m0          iny
9352  m0          iny
9353  m0          lda [$d0],y
9355  m0          sta $05cb
9358  m0          iny
9359  m0          iny
935a  m0          lda [$d0],y
935c  m0          sta $05cd
935f  m0          iny
9360  m0          iny
9361  m0          lda [$d0],y
9363  m0          sta $05cf
9366  m0          iny
9367  m0          iny
9368  m0          lda [$d0],y
936a  m0          sta $05d1
936d  m0          sep #$20
936f  m1          ldy #imm
9372  m1          ldx #imm
9375  m1          lda [$d0],y
9377  m1          sta $05e3,x
937a  m1          dey
937b  m1          dex
937c  m1          bpl $9375
937e  m1          ldy #imm
9381  m1          lda [$d0],y
9383  m1          sta $06d6              ; option_setting, low byte
9386  m1          ldy #imm
9389  m1          lda [$d0],y
938b  m1          sta $0432              ; sound_option, low byte
938e  m1          ldy #imm
9391  m1          lda [$d0],y
9393  m1          sta $05b5              ; lead_index, low byte
9396  m1          rep #$20
9398  m0          rts

.routine kern_swap_player 80:9399 80:939c 2 m0=2
.insn 80:9399
9399  m0          jsr $939d
939c  m0          rtl

.routine screen_swap_active_player 80:939d 80:93ac 6 m0=6
.insn 80:93a9
939d  m0          jsr $93c7              ; screen_put_player_block
93a0  m0          lda $04c6
93a3  m0          eor #imm
93a6  m0          sta $04c6
93a9  m0          jsr $93ff              ; screen_get_player_block
93ac  m0          rts

; The per-player cells into the active player's save area.
.routine screen_put_player_block 80:93c7 80:93fe 26 m0=10 m1=16
.inmode m1 80:93dc 80:93fc
93c7  m0          lda #imm               ; area bank word
93ca  m0          sta $44
93cc  m0          lda #imm               ; first area
93cf  m0          ldx $04c6              ; choice: the zero test loads X so that A keeps the address
93d2  m0          beq $93d8
93d4  m0          clc
93d5  m0          adc #imm               ; the second area's distance
93d8  m0          sta $42
93da  m0          sep #$20
93dc  m1          ldx #imm               ; direct-page block
93df  m1          ldy #imm
93e2  m1          lda $c0,x
93e4  m1          sta [$42],y
93e6  m1          iny
93e7  m1          inx
93e8  m1          cpx #imm
93eb  m1          bne $93e2
93ed  m1          ldx #imm               ; work-RAM block, Y goes on
93f0  m1          lda $05af,x
93f3  m1          sta [$42],y
93f5  m1          iny
93f6  m1          inx
93f7  m1          cpx #imm
93fa  m1          bne $93f0
93fc  m1          rep #$20
93fe  m0          rts

; screen_get_player_block: its first instruction here, the rest on the next page.
.insn 80:93ff
93ff  m0          lda #imm               ; area bank word (the routine goes on at $9402)
