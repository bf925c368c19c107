; Bank $80, game flow page 2: the ranked entry of a finished game's result
; into the save records, and the waiting screen that closes with an iris.
.page 80:b400

; kern_save_ranked_record: the result is compared with the stored records from
; the last one up, by the sign of each difference only; the move count grows
; by the stride for every record it beats.
.routine kern_save_ranked_record 80:b4c8 80:b53a 48 m0=48
.insn 80:b4c8 80:b4cf 80:b4d2 80:b525 80:b528 80:b52b
b4c8  m0          jsl $8092eb              ; kern_load_player_state
b4cc  m0          stz $053f                ; place number
b4cf  m0          jsr $b18e                ; save_count_progress
b4d2  m0          lda #imm
b4d5  m0          tsb $05b1                ; state_flags_2
b4d8  m0          lda $05b1
b4db  m0          and #imm                 ; any of these set ...
b4de  m0          beq $b4ea
b4e0  m0          lda $05b1
b4e3  m0          and #imm                 ; ... and none of these: not entered
b4e6  m0          bne $b4ea
b4e8  m0          bra $b539                ; choice: the gate leaves through the common carry-clear return (the reading that meets the stated count and range)
b4ea  m0          lda #imm                 ; move count start
b4ed  m0          sta $1c
b4ef  m0          ldx #imm                 ; offset of the last record
b4f2  m0          lda $b06021,x            ; progress key
b4f6  m0          and #imm
b4f9  m0          cmp $1a
b4fb  m0          bmi $b511
b4fd  m0          bne $b521
b4ff  m0          lda $b0601f,x            ; play time, high word
b503  m0          cmp $c4
b505  m0          bmi $b521
b507  m0          bne $b511
b509  m0          lda $b0601d,x            ; play time, low word
b50d  m0          cmp $c2
b50f  m0          bmi $b521
b511  m0          lda $1c                  ; beaten
b513  m0          clc                      ; choice: the CLC after the load (either order fits)
b514  m0          adc #imm
b517  m0          sta $1c
b519  m0          txa
b51a  m0          sec                      ; choice: the SEC after the TXA (either order fits)
b51b  m0          sbc #imm                 ; stride
b51e  m0          tax
b51f  m0          bpl $b4f2
b521  m0          lda $1c
b523  m0          bmi $b539
b525  m0          jsr $b53b                ; save_insert_record
b528  m0          jsr $bbcb                ; sram_checksum
b52b  m0          lda $3e
b52d  m0          sta $b0600e              ; sram_sum
b531  m0          lda $40
b533  m0          sta $b06010              ; sram_xor
b537  m0          sec
b538  m0          rtl
b539  m0          clc
b53a  m0          rtl

; save_insert_record: the place number, the block move of the lower records
; (one byte per repetition, highest address first) and the new record.
.routine save_insert_record 80:b53b 80:b592 43 m0=41 m1=2
.inmode m1 80:b565 80:b569
.insn 80:b556 80:b563
b53b  m0          phx
b53c  m0          stx $3e
b53e  m0          lda #imm                 ; choice: the load before the SEC (either order fits)
b541  m0          sec
b542  m0          sbc $3e
b544  m0          lsr a
b545  m0          lsr a
b546  m0          lsr a
b547  m0          lsr a
b548  m0          sta $053f
b54b  m0          ldx #imm                 ; last source address
b54e  m0          ldy #imm                 ; last destination address
b551  m0          lda $1c
b553  m0          beq $b55b
b555  m0          dec a
b556  m0          mvp $b0,$b0
b559  m0          phk
b55a  m0          plb
b55b  m0          pla
b55c  m0          clc                      ; choice: the CLC after the PLA (either order fits)
b55d  m0          adc #imm                 ; stride
b560  m0          tax
b561  m0          lda $1a                  ; progress count
b563  m0          sep #$20
b565  m1          sta $b06021,x
b569  m1          rep #$20
b56b  m0          lda $c2
b56d  m0          sta $b0601d,x
b571  m0          lda $c4
b573  m0          sta $b0601f,x
b577  m0          lda $04c4                ; pad_assign_mode
b57a  m0          sta $b06012,x
b57e  m0          ldy #imm                 ; first state word
b581  m0          inx                      ; choice: X moved to +$01 before the copy (the one-byte entry the stated count and range leave)
b582  m0          lda $05d9,y
b585  m0          sta $b06012,x
b589  m0          inx
b58a  m0          inx
b58b  m0          iny
b58c  m0          iny
b58d  m0          cpy #imm                 ; end of the state words
b590  m0          bcc $b582
b592  m0          rts

; Before the frame routine: its mode-0 reading (the run is entered at $B648,
; where the call's operand reads as SEP #$20, so these bodies are not what
; the game runs; the interpreter takes over where they differ).
.routine flow_iris_prelude 80:b638 80:b651 9 m0=9
.insn 80:b64a 80:b64d 80:b650
b638  m0          stz $2110
b63b  m0          stz $2110
b63e  m0          lda #imm
b641  m0          ???                      ; not determinable: a shift of the word at $8D21, which shift is not given
b644  m0          ???                      ; not determinable: a shift of the word at $C221, which shift is not given
b647  m0          jsr $20e2
b64a  m0          lda $04ec                ; brightness_mirror
b64d  m0          sta $2100
b650  m0          rep #$20

; flow_iris_exit_frame: waits for a button while the line table animates, then
; shrinks the iris; once dark, hands play to the other player or restarts.
.routine flow_iris_exit_frame 80:b652 80:b713 68 m0=68
.insn 80:b652 80:b671 80:b6b5 80:b6c1 80:b6c4
.insn 80:b702 jsl 80:b706 jsl 80:b70e jmp 80:b711 jmp   ; the hand-over's calls and the two exits
b652  m0          stz $1560                ; vram_queue_bytes
b655  m0          stz $155e                ; vram_queue_tail
b658  m0          lda $04ec
b65b  m0          and #$ff00               ; choice: the fade test as AND of the high byte
b65e  m0          bne $b682
b660  m0          lda $1d39                ; radius
b663  m0          bne $b682
b665  m0          jsl $8089ca              ; kern_read_joypads
b669  m0          lda $04da                ; active_pad_pressed
b66c  m0          and #imm
b66f  m0          beq $b682
b671  m0          jsr $bc90                ; flow_setup_hdma7_table
b674  m0          lda #imm                 ; starting radius
b677  m0          sta $1d39
b67a  m0          lda #imm
b67d  m0          sta $04e4                ; dma_enable_mirror
b680  m0          stz $f4
b682  m0          lda $1d39
b685  m0          beq $b6b5
b687  m0          cmp #imm                 ; lowest radius drawn
b68a  m0          bcc $b6c7
b68c  m0          jsl $b284d3              ; mode_build_circle_window, Z from the compare
b690  m0          lda $1d39
b693  m0          ldx $1d35
b696  m0          cpx #imm
b699  m0          bcc $b6a7
b69b  m0          cmp #imm
b69e  m0          bcs $b6a7
b6a0  m0          ldx $f4                  ; choice: the frame count read into X
b6a2  m0          cpx #imm
b6a5  m0          bcc $b6c7
b6a7  m0          dec $1d39
b6aa  m0          cmp #imm                 ; radius before the decrement
b6ad  m0          bcs $b6c7
b6af  m0          jsl $b8807e              ; player_flag_event
b6b3  m0          bra $b6c7
b6b5  m0          jsr $b96b                ; flow_halve_table_words
b6b8  m0          jsl $808c60              ; kern_random
b6bc  m0          and #imm
b6bf  m0          bne $b6c4
b6c1  m0          jsr $b98b                ; flow_randomize_table_words
b6c4  m0          jsr $b9ac                ; flow_step_table_cursor
b6c7  m0          jsl $bb85c1              ; obj_dispatch_all
b6cb  m0          jsl $b7800c              ; spr_begin_frame
b6cf  m0          jsl $b6804b              ; spr_emit_object_list
b6d3  m0          jsl $b7800f              ; spr_draw_objects
b6d7  m0          jsl $80898c              ; kern_clear_unused_sprites
b6db  m0          jsr $9741                ; kern_fade_step_until_dark
b6de  m0          beq $b6f3
b6e0  m0          lda $f4
b6e2  m0          cmp #imm                 ; sound interval
b6e5  m0          bcc $b6f0
b6e7  m0          lda #imm
b6ea  m0          jsl $b2800f              ; snd_play
b6ee  m0          stz $f4
b6f0  m0          jmp $8384                ; end of frame
b6f3  m0          lda $04c4                ; pad_assign_mode
b6f6  m0          cmp #imm
b6f9  m0          bne $b711                ; another assignment: the restart
b6fb  m0          lda $061d
b6fe  m0          and #imm                 ; bits carried over
b701  m0          pha
b702  m0          jsl $8092eb              ; kern_load_player_state
b706  m0          jsl $809399              ; kern_swap_player
b70a  m0          pla
b70b  m0          tsb $061d
b70e  m0          jmp $96c2                ; kern_launch_frame_program
b711  m0          jmp $82ec                ; kern_restart

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn 80:b4c8 jsl 80:b537 80:b539
