; Bank $80, save RAM page 2: the end of the format, the default records, the
; HDMA channel 7 set-up of the iris and the row fill service.
.page 80:bc00
; An immediate named by an address is named by its operand byte (an .operand pin).

; sram_format, end: the sum and the XOR into the save RAM.
.routine sram_format_tail 80:bc00 80:bc0a 4 m0=4
bc00  m0          sta $b0600e              ; sram_sum
bc04  m0          lda $40
bc06  m0          sta $b06010              ; sram_xor
bc0a  m0          rts                      ; A = the XOR

; sram_build_defaults: the template table is walked from its last entry down
; while the image is filled from record 0 up. Text bytes are copied up to and
; including the first one with bit 7 set; the five bytes after it land at
; +$0B..+$0F by three word stores, the last one overlapping the second.
.routine sram_build_defaults 80:bc0b 80:bc54 32 m0=19 m1=13
.inmode m1 80:bc13 80:bc30
.operand 80:bc0c 80:bc2b 80:bc4b
.insn 80:bc0b 80:bc10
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
.routine sram_store_defaults 80:bc7e 80:bc8f 7 m0=7
.operand 80:bc7f 80:bc8b
bc7e  m0          ldx #imm                 ; first offset
bc81  m0          lda $7ea8de,x
bc85  m0          sta $b06012,x
bc89  m0          inx
bc8a  m0          cpx #imm                 ; end offset
bc8d  m0          bcc $bc81
bc8f  m0          rts

; flow_setup_hdma7_table: channel 7 registers, a short indirect table, the
; first edge word of the circle table and one block copy; returns with the
; data bank at $7E.
.routine flow_setup_hdma7_table 80:bc90 80:bcdb 25 m0=17 m1=8
.inmode m1 80:bc92 80:bca6
.operand 80:bc93 80:bc99 80:bc9f 80:bca9 80:bcb4 80:bcbb 80:bcc2 80:bcc9 80:bcd0 80:bcd3 80:bcd6
.insn 80:bc90 80:bca8
bc90  m0          sep #$20
bc92  m1          ldx #imm                 ; DMAP7 and BBAD7
bc95  m1          stx $4370
bc98  m1          ldx #imm                 ; table address
bc9b  m1          stx $4372
bc9e  m1          lda #imm                 ; table bank and indirect bank
bca0  m1          sta $4374
bca3  m1          sta $4377
bca6  m1          rep #$20
bca8  m0          lda #imm                 ; line count of both entries
bcab  m0          sta $7ea25a
bcaf  m0          sta $7ea25d
bcb3  m0          lda #imm
bcb6  m0          sta $7ea25b
bcba  m0          lda #imm
bcbd  m0          sta $7ea25e
bcc1  m0          lda #imm                 ; closing word
bcc4  m0          sta $7ea260
bcc8  m0          lda #imm                 ; first entry of the circle edge table
bccb  m0          sta $7ea45a
bccf  m0          ldx #imm                 ; source
bcd2  m0          ldy #imm                 ; destination
bcd5  m0          lda #imm                 ; bytes less one
bcd8  m0          mvn $7e,$7e
bcdb  m0          rts

; kern_fill_rows: a fixed rectangle of words filled with one value through a
; long pointer whose bank never changes; both counts are tested after the
; decrement.
.routine kern_fill_rows 80:bcdc 80:bd0b 23 m0=23
.operand 80:bcdd 80:bce4 80:bceb 80:bcee 80:bcf1 80:bd00
.insn 80:bcdc
bcdc  m0          lda #imm                 ; target bank (high byte into DP $45)
bcdf  m0          sta $44
bce1  m0          stx $1c
bce3  m0          lda #imm                 ; first row
bce6  m0          sta $42
bce8  m0          sta $1a
bcea  m0          ldy #imm                 ; rows
bced  m0          ldx #imm                 ; words per row
bcf0  m0          lda #imm                 ; fill value
bcf3  m0          sta [$42]
bcf5  m0          inc $42
bcf7  m0          inc $42
bcf9  m0          dex
bcfa  m0          bne $bcf3
bcfc  m0          lda $1a
bcfe  m0          clc
bcff  m0          adc #imm                 ; row distance
bd02  m0          sta $42
bd04  m0          sta $1a
bd06  m0          dey
bd07  m0          bne $bced
bd09  m0          ldx $1c
bd0b  m0          rtl
