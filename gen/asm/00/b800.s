; Bank $00, the copy of the save RAM page that the reset path runs: the check
; of the two magic words, the checksum and the first part of the format.
.page 00:b800
; An immediate named by an address is named by its operand byte (an .operand pin).

; sram_check: both magic words compared with their immediates; on any
; difference both are rewritten and the records formatted. The sum and the
; XOR are not tested.
.routine sram_check 00:bba6 00:bbca 13 m0=13
.operand 00:bbab 00:bbb4 00:bbba 00:bbc1
.insn 00:bba6 00:bbc7
bba6  m0          lda $b0600a              ; first magic word
bbaa  m0          cmp #imm
bbad  m0          bne $bbb9
bbaf  m0          lda $b0600c              ; second magic word
bbb3  m0          cmp #imm
bbb6  m0          bne $bbb9
bbb8  m0          rts
bbb9  m0          lda #imm
bbbc  m0          sta $b0600a
bbc0  m0          lda #imm
bbc3  m0          sta $b0600c
bbc7  m0          jsr $bbf5                ; sram_format
bbca  m0          rts

; sram_checksum: the 16-bit sum and the XOR of the record words, over two
; ranges of offsets given by immediates; each loop ends on equality only.
.routine sram_checksum 00:bbcb 00:bbf4 20 m0=20
.operand 00:bbd0 00:bbde 00:bbe3 00:bbf0
.insn 00:bbcb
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
.routine sram_format_head 00:bbf5 00:bbff 4 m0=4
.insn 00:bbf5 00:bbf8 00:bbfb 00:bbfe
bbf5  m0          jsr $bc0b                ; sram_build_defaults
bbf8  m0          jsr $bc7e                ; sram_store_defaults
bbfb  m0          jsr $bbcb                ; sram_checksum
bbfe  m0          lda $3e                  ; the sum, stored on the next page
