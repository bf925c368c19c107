; Bank $80, save RAM page 1: the line-table helpers of the waiting screen, the
; record line drawer, the save RAM checksum and the first part of the format.
.page 80:b800
; An immediate named by an address is named by its operand byte (an .operand pin).

; flow_halve_table_words: each word of the run is compared with a bound (the
; carry of the compare becomes bit 15), rotated right and one result value
; replaced by another.
.routine flow_halve_table_words 80:b96b 80:b98a 14 m0=14
.operand 80:b96c 80:b96f 80:b976 80:b97a 80:b97f
b96b  m0          ldy #imm                 ; words in the run, less one
b96e  m0          ldx #imm                 ; first offset
b971  m0          lda $7ea15a,x
b975  m0          cmp #imm                 ; carry set at or above the bound
b978  m0          ror a
b979  m0          cmp #imm                 ; value to replace
b97c  m0          bne $b981
b97e  m0          lda #imm                 ; its replacement
b981  m0          sta $7ea15a,x
b985  m0          inx
b986  m0          inx
b987  m0          dey
b988  m0          bpl $b971
b98a  m0          rts

; flow_randomize_table_words: the run refilled with random words, the cursor
; reset and a sound effect queued.
.routine flow_randomize_table_words 80:b98b 80:b9ab 13 m0=13
.operand 80:b98c 80:b98f 80:b99f 80:b9a5
.insn 80:b991 80:b995
b98b  m0          ldy #imm                 ; words in the run, less one
b98e  m0          ldx #imm                 ; first offset
b991  m0          jsl $808c60              ; kern_random
b995  m0          sta $7ea15a,x
b999  m0          inx
b99a  m0          inx
b99b  m0          dey
b99c  m0          bpl $b991
b99e  m0          lda #imm                 ; cursor start
b9a1  m0          sta $1c3d
b9a4  m0          lda #imm                 ; effect
b9a7  m0          jsl $b28012              ; snd_queue_effect
b9ab  m0          rts

; flow_step_table_cursor: the cursor moves one word on up to its bound; the
; two words at the moved offset change either way.
.routine flow_step_table_cursor 80:b9ac 80:b9cc 14 m0=14
.operand 80:b9b2
b9ac  m0          ldx $1c3d
b9af  m0          inx
b9b0  m0          inx
b9b1  m0          cpx #imm                 ; bound
b9b4  m0          bcs $b9b9
b9b6  m0          stx $1c3d
b9b9  m0          lda $7ea15c,x
b9bd  m0          inc a
b9be  m0          inc a
b9bf  m0          sta $7ea15c,x
b9c3  m0          lda $7ea15a,x
b9c7  m0          dec a
b9c8  m0          sta $7ea15a,x
b9cc  m0          rts

; save_draw_record_line: a number, the progress field of one image record,
; two fixed texts; then the origin moves to the next line.
.routine save_draw_record_line 80:bb5c 80:bb8f 19 m0=19
.operand 80:bb67 80:bb6a 80:bb6d 80:bb73 80:bb76 80:bb7c 80:bb7f 80:bb88
bb5c  m0          jsr $a4dc                ; kern_draw_number, the caller's value
bb5f  m0          ldx $1ccc
bb62  m0          lda $7ea8ed,x            ; progress byte and the byte after it
bb66  m0          and #imm
bb69  m0          ldy #imm                 ; column
bb6c  m0          ldx #imm                 ; digits
bb6f  m0          jsr $a4dc
bb72  m0          ldx #imm                 ; text
bb75  m0          ldy #imm                 ; column
bb78  m0          jsr $a547                ; kern_draw_text
bb7b  m0          ldx #imm
bb7e  m0          ldy #imm
bb81  m0          jsr $a547
bb84  m0          lda $36                  ; choice: the load before the SEC (both fit the immediate at $BB88)
bb86  m0          sec
bb87  m0          sbc #imm                 ; line distance
bb8a  m0          sta $36
bb8c  m0          ldx $1cca
bb8f  m0          rts

; sram_checksum: the 16-bit sum and the XOR of the record words, over two
; ranges of offsets given by immediates; each loop ends on equality only.
.routine sram_checksum 80:bbcb 80:bbf4 20 m0=20
.operand 80:bbd0 80:bbde 80:bbe3 80:bbf0
.insn 80:bbcb
bbcb  m0          stz $3e                  ; sum
bbcd  m0          stz $40                  ; XOR
bbcf  m0          ldx #imm                 ; first offset of the sum range
bbd2  m0          lda $b06012,x
bbd6  m0          clc
bbd7  m0          adc $3e
bbd9  m0          sta $3e
bbdb  m0          inx
bbdc  m0          inx
bbdd  m0          cpx #imm                 ; end of the sum range
bbe0  m0          bne $bbd2
bbe2  m0          ldx #imm                 ; first offset of the XOR range
bbe5  m0          lda $b06012,x
bbe9  m0          eor $40
bbeb  m0          sta $40
bbed  m0          inx
bbee  m0          inx
bbef  m0          cpx #imm                 ; end of the XOR range
bbf2  m0          bne $bbe5
bbf4  m0          rts

; sram_format, first part (it ends on the next page): defaults into the
; image, the image into the save RAM, then the sum and the XOR.
.routine sram_format_head 80:bbf5 80:bbff 4 m0=4
.insn 80:bbf5 80:bbf8 80:bbfb 80:bbfe
bbf5  m0          jsr $bc0b                ; sram_build_defaults
bbf8  m0          jsr $bc7e                ; sram_store_defaults
bbfb  m0          jsr $bbcb                ; sram_checksum
bbfe  m0          lda $3e                  ; the sum, stored on the next page
