; Bank $00, the copy of the save RAM page that the reset path runs: the end
; of the format, the default records and their copy into the save RAM.
.page 00:bc00
; An immediate named by an address is named by its operand byte (an .operand pin).

; sram_format, end: the sum and the XOR into the save RAM.
.routine sram_format_tail 00:bc00 00:bc0a 4 m0=4
bc00  m0          sta $b0600e              ; sram_sum
bc04  m0          lda $40
bc06  m0          sta $b06010              ; sram_xor
bc0a  m0          rts                      ; A = the XOR

; sram_build_defaults: the template table is walked from its last entry down
; while the image is filled from record 0 up. Text bytes are copied up to and
; including the first one with bit 7 set; the five bytes after it land at
; +$0B..+$0F by three word stores, the last one overlapping the second.
.routine sram_build_defaults 00:bc0b 00:bc54 32 m0=19 m1=13
.inmode m1 00:bc13 00:bc30
.operand 00:bc0c 00:bc2b 00:bc4b
.insn 00:bc0b 00:bc10
bc0b  m0          ldx #imm                 ; offset of the last template pointer
bc0e  m0          stz $1a                  ; image offset of the record being built
bc10  m0          phx
bc11  m0          sep #$20
bc13  m1          ldy $c608,x              ; the template's address
bc16  m1          ldx $1a
bc18  m1          lda $0000,y
bc1b  m1          sta $7ea8df,x            ; text from +$01 on
bc1f  m1          inx
bc20  m1          lda $0000,y              ; the same byte again, for the test
bc23  m1          iny
bc24  m1          bit #$80                 ; choice: the end test of the text as BIT #$80 (two bytes between INY and the branch)
bc26  m1          beq $bc18
bc28  m1          ldx $1a
bc2a  m1          lda #imm                 ; pad-assignment byte of every default record
bc2c  m1          sta $7ea8de,x
bc30  m1          rep #$20
bc32  m0          lda $0000,y
bc35  m0          sta $7ea8e9,x            ; +$0B
bc39  m0          lda $0002,y
bc3c  m0          sta $7ea8eb,x            ; +$0D
bc40  m0          lda $0003,y
bc43  m0          sta $7ea8ec,x            ; +$0E and +$0F
bc47  m0          lda $1a                  ; choice: the load before the CLC (both fit the immediate at $BC4B)
bc49  m0          clc
bc4a  m0          adc #imm                 ; image stride
bc4d  m0          sta $1a
bc4f  m0          plx
bc50  m0          dex
bc51  m0          dex
bc52  m0          bpl $bc10
bc54  m0          rts                      ; X = $FFFE

; sram_store_defaults: overlapping word copies, so the byte at the end offset
; is written as well.
.routine sram_store_defaults 00:bc7e 00:bc8f 7 m0=7
.operand 00:bc7f 00:bc8b
bc7e  m0          ldx #imm                 ; first offset
bc81  m0          lda $7ea8de,x
bc85  m0          sta $b06012,x
bc89  m0          inx
bc8a  m0          cpx #imm                 ; end offset
bc8d  m0          bcc $bc81
bc8f  m0          rts
