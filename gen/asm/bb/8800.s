; Bank $BB, third page: the byte-code unpacker's steps of codes 5 to F, the
; nibble table builder, and the block unpacker's entry and passes.
.page bb:8800
.total 556
.modes m0=334 m1=222
; The byte-code unpacker's share (the step routines and the table builder) and
; the block unpacker's, each as one stretch.
.routine unpack_bytecode_share bb:8801 bb:8a6e 349 m0=127 m1=222
.routine unpack_steps bb:8801 bb:8a3e 319 m0=116 m1=203
.routine unpack_block_share bb:8a6f bb:8c00 207 m0=207
.inmode m0 bb:8a6f bb:8bff

; Code 5, low position, from the ADC at $87FF.
.routine unpack_code5_low_tail bb:8801 bb:880f 7 m1=7
8801  m1          sta $24
8803  m1          lda $3b
8805  m1          sta $0000,x
8808  m1          inx
8809  m1          dec $24
880b  m1          bne $8805
880d  m1          jmp $86ad                ; gfx_unpack_dispatch_tail

; Code 6: the single word, low byte first.
.routine unpack_code6_high bb:8810 bb:881d 7 m0=5 m1=2
8810  m1          rep #$20
8812  m0          lda $3c
8814  m0          sta $0000,x
8817  m0          inx
8818  m0          inx
8819  m0          sep #$20
881b  m1          jmp $86a0                ; gfx_unpack_dispatch_low
.routine unpack_code6_low bb:881e bb:882b 7 m0=5 m1=2
881e  m1          rep #$20
8820  m0          lda $3c
8822  m0          sta $0000,x
8825  m0          inx
8826  m0          inx
8827  m0          sep #$20
8829  m1          jmp $8692                ; gfx_unpack_dispatch

; Codes 7 and 8: single byte A or B.
.routine unpack_code7_high bb:882c bb:8834 4 m1=4
882c  m1          lda $3e
882e  m1          sta $0000,x
8831  m1          inx
8832  m1          jmp $86a0
.routine unpack_code7_low bb:8835 bb:883d 4 m1=4
8835  m1          lda $3e
8837  m1          sta $0000,x
883a  m1          inx
883b  m1          jmp $8692
.routine unpack_code8_high bb:883e bb:8846 4 m1=4
883e  m1          lda $3f
8840  m1          sta $0000,x
8843  m1          inx
8844  m1          jmp $86a0
.routine unpack_code8_low bb:8847 bb:884f 4 m1=4
8847  m1          lda $3f
8849  m1          sta $0000,x
884c  m1          inx
884d  m1          jmp $8692

; Code 9: the word n + 2 bytes back, moved as one 16-bit word.
.routine unpack_code9_high bb:8850 bb:886d 17 m0=10 m1=7
8850  m1          lda $2e
8852  m1          and #$0f
8854  m1          adc #$02
8856  m1          sta $26                  ; distance n + 2
8858  m1          phy
8859  m1          rep #$20
885b  m0          txa
885c  m0          sec
885d  m0          sbc $26
885f  m0          tay
8860  m0          lda $0000,y
8863  m0          sta $0000,x
8866  m0          inx
8867  m0          inx
8868  m0          ply
8869  m0          sep #$20
886b  m1          jmp $8692
.routine unpack_code9_low bb:886e bb:888e 20 m0=11 m1=9
886e  m1          lda [$1c],y
8870  m1          iny
8871  m1          sta $2a
8873  m1          lda [$2a]                ; n
8875  m1          inc a
8876  m1          inc a
8877  m1          sta $26
8879  m1          rep #$20
887b  m0          phy
887c  m0          txa
887d  m0          sec
887e  m0          sbc $26
8880  m0          tay
8881  m0          lda $0000,y
8884  m0          sta $0000,x
8887  m0          inx
8888  m0          inx
8889  m0          ply
888a  m0          sep #$20
888c  m1          jmp $86ad

; Code A: n + 3 bytes from X - (n + 3) - d, d one byte.
; choice: both end by a branch to the jump of code 9's routine of the same position.
.routine unpack_codeA_high bb:888f bb:88b8 26 m0=8 m1=18
888f  m1          lda $2e
8891  m1          and #$0f
8893  m1          inc a
8894  m1          inc a
8895  m1          inc a
8896  m1          sta $24                  ; count
8898  m1          lda [$1c],y
889a  m1          iny
889b  m1          sta $26                  ; d
889d  m1          rep #$20
889f  m0          phy
88a0  m0          txa
88a1  m0          sec
88a2  m0          sbc $24
88a4  m0          sec
88a5  m0          sbc $26
88a7  m0          tay
88a8  m0          sep #$20
88aa  m1          lda $0000,y
88ad  m1          sta $0000,x
88b0  m1          iny
88b1  m1          inx
88b2  m1          dec $24
88b4  m1          bne $88aa
88b6  m1          ply
88b7  m1          bra $886b
.routine unpack_codeA_low bb:88b9 bb:88f1 34 m0=8 m1=26
88b9  m1          lda [$1c],y
88bb  m1          iny
88bc  m1          sta $2a
88be  m1          sta $2e
88c0  m1          lda [$2a]                ; n
88c2  m1          inc a
88c3  m1          inc a
88c4  m1          inc a
88c5  m1          sta $24
88c7  m1          lda [$2e]
88c9  m1          sta $26
88cb  m1          lda [$1c],y
88cd  m1          iny
88ce  m1          sta $2a
88d0  m1          lda [$2a]
88d2  m1          ora $26
88d4  m1          sta $26                  ; d
88d6  m1          rep #$20
88d8  m0          phy
88d9  m0          txa
88da  m0          sec
88db  m0          sbc $24
88dd  m0          sec
88de  m0          sbc $26
88e0  m0          tay
88e1  m0          sep #$20
88e3  m1          lda $0000,y
88e6  m1          sta $0000,x
88e9  m1          iny
88ea  m1          inx
88eb  m1          dec $24
88ed  m1          bne $88e3
88ef  m1          ply
88f0  m1          bra $888c

; Code B: n + 3 bytes from X - (d + $103), d three nibbles. Both positions
; return through a pushed dispatch address from the common copy in code C's
; low-position routine.
; choice: the copies of codes B and C (low) share one copy that returns by RTS.
.routine unpack_codeB_high bb:88f2 bb:8926 28 m0=6 m1=22
88f2  m1          lda $2e
88f4  m1          and #$0f
88f6  m1          inc a
88f7  m1          inc a
88f8  m1          inc a
88f9  m1          sta $24
88fb  m1          lda [$1c],y
88fd  m1          iny
88fe  m1          sta $2a
8900  m1          sta $2e
8902  m1          lda [$2a]
8904  m1          sta $29                  ; d bits 11-8
8906  m1          lda [$2e]
8908  m1          sta $26
890a  m1          lda [$1c],y
890c  m1          iny
890d  m1          sta $2a
890f  m1          sta $2e
8911  m1          lda [$2a]
8913  m1          ora $26
8915  m1          sta $28                  ; d bits 7-0
8917  m1          rep #$20
8919  m0          lda $28
891b  m0          clc
891c  m0          adc #$0103
891f  m0          sta $28                  ; unpack_distance
8921  m0          pea $869f                ; on to gfx_unpack_dispatch_low
8924  m0          jmp $89b2
.routine unpack_codeB_low bb:8927 bb:8958 27 m0=9 m1=18
8927  m1          lda [$1c],y
8929  m1          iny
892a  m1          sta $2a
892c  m1          sta $2e
892e  m1          lda [$2a]                ; n
8930  m1          adc #$03
8932  m1          sta $24
8934  m1          lda [$1c],y
8936  m1          iny
8937  m1          sta $2a
8939  m1          lda [$2e]
893b  m1          ora [$2a]
893d  m1          sta $29                  ; d bits 11-4 in the high byte
893f  m1          lda $2a
8941  m1          sta $2e
8943  m1          lda [$2e]
8945  m1          sta $28                  ; d bits 3-0 in the top nibble
8947  m1          rep #$20
8949  m0          lda $28
894b  m0          lsr a
894c  m0          lsr a
894d  m0          lsr a
894e  m0          lsr a
894f  m0          adc #$0103
8952  m0          sta $28                  ; unpack_distance
8954  m0          pea $8691                ; on to gfx_unpack_dispatch
8957  m0          bra $89b2

; Code C: n + 3 bytes from X - d, d 16 bits.
.routine unpack_codeC_high bb:8959 bb:8981 24 m0=11 m1=13
8959  m1          lda $2e
895b  m1          and #$0f
895d  m1          adc #$03
895f  m1          sta $24
8961  m1          rep #$20
8963  m0          lda [$1c],y              ; d, first byte the high half
8965  m0          iny
8966  m0          iny
8967  m0          xba
8968  m0          sta $28
896a  m0          phy
896b  m0          txa
896c  m0          sec
896d  m0          sbc $28
896f  m0          tay
8970  m0          sep #$20
8972  m1          lda $0000,y
8975  m1          sta $0000,x
8978  m1          iny
8979  m1          inx
897a  m1          dec $24
897c  m1          bne $8972
897e  m1          ply
897f  m1          jmp $8692
.routine unpack_codeC_low bb:8982 bb:89c7 39 m0=7 m1=32
8982  m1          lda [$1c],y
8984  m1          iny
8985  m1          sta $2a
8987  m1          sta $2e
8989  m1          lda [$2a]                ; n
898b  m1          adc #$03
898d  m1          sta $24
898f  m1          lda [$1c],y
8991  m1          iny
8992  m1          sta $2a
8994  m1          lda [$2e]
8996  m1          ora [$2a]
8998  m1          sta $29                  ; d bits 15-8
899a  m1          lda $2a
899c  m1          sta $2e
899e  m1          lda [$2e]
89a0  m1          sta $26
89a2  m1          lda [$1c],y
89a4  m1          iny
89a5  m1          sta $2a
89a7  m1          lda [$2a]
89a9  m1          ora $26
89ab  m1          sta $28                  ; d bits 7-0
89ad  m1          rep #$20
89af  m0          pea $86ac                ; on to gfx_unpack_dispatch_tail
89b2  m0          phy
89b3  m0          txa
89b4  m0          sec
89b5  m0          sbc $28
89b7  m0          tay
89b8  m0          sep #$20
89ba  m1          lda $0000,y
89bd  m1          sta $0000,x
89c0  m1          iny
89c1  m1          inx
89c2  m1          dec $24
89c4  m1          bne $89ba
89c6  m1          ply
89c7  m1          rts

; Code D: the byte at X - 1, once.
.routine unpack_codeD_high bb:89c8 bb:89d3 6 m1=6
89c8  m1          dex
89c9  m1          lda $0000,x
89cc  m1          inx
89cd  m1          sta $0000,x
89d0  m1          inx
89d1  m1          jmp $86a0
.routine unpack_codeD_low bb:89d4 bb:89df 6 m1=6
89d4  m1          dex
89d5  m1          lda $0000,x
89d8  m1          inx
89d9  m1          sta $0000,x
89dc  m1          inx
89dd  m1          jmp $8692

; Code E: the word at X - 2, once.
.routine unpack_codeE_high bb:89e0 bb:89f2 11 m0=9 m1=2
89e0  m1          rep #$20
89e2  m0          dex
89e3  m0          dex
89e4  m0          lda $0000,x
89e7  m0          inx
89e8  m0          inx
89e9  m0          sta $0000,x
89ec  m0          inx
89ed  m0          inx
89ee  m0          sep #$20
89f0  m1          jmp $86a0
.routine unpack_codeE_low bb:89f3 bb:8a05 11 m0=9 m1=2
89f3  m1          rep #$20
89f5  m0          dex
89f6  m0          dex
89f7  m0          lda $0000,x
89fa  m0          inx
89fb  m0          inx
89fc  m0          sta $0000,x
89ff  m0          inx
8a00  m0          inx
8a01  m0          sep #$20
8a03  m1          jmp $8692

; Code F: dictionary word n, read from the header at offset 7 + 2n.
.routine unpack_codeF_high bb:8a06 bb:8a1f 15 m0=9 m1=6
8a06  m1          lda $2e
8a08  m1          and #$0f
8a0a  m1          asl a
8a0b  m1          adc #$07
8a0d  m1          rep #$20
8a0f  m0          and #$00ff
8a12  m0          phy
8a13  m0          tay
8a14  m0          lda [$1c],y
8a16  m0          sta $0000,x
8a19  m0          inx
8a1a  m0          inx
8a1b  m0          ply
8a1c  m0          sep #$20
8a1e  m1          bra $8a03                ; choice: the jump of code E's low-position routine
; choice: the low-position routine ends by a branch to the jump of code E's.
.routine unpack_codeF_low bb:8a20 bb:8a3e 18 m0=9 m1=9
8a20  m1          lda [$1c],y
8a22  m1          iny
8a23  m1          sta $2a
8a25  m1          sta $2e
8a27  m1          lda [$2a]                ; n
8a29  m1          asl a
8a2a  m1          adc #$07
8a2c  m1          rep #$20
8a2e  m0          and #$00ff
8a31  m0          phy
8a32  m0          tay
8a33  m0          lda [$1c],y
8a35  m0          sta $0000,x
8a38  m0          inx
8a39  m0          inx
8a3a  m0          ply
8a3b  m0          sep #$20
8a3d  m1          bra $89f0

; gfx_init_unpack_tables: the two nibble tables at $7E:2100 and $7E:2000.
.routine gfx_init_unpack_tables bb:8a3f bb:8a6e 30 m0=11 m1=19
8a3f  m0          pha
8a40  m0          phx
8a41  m0          phy
8a42  m0          tdc                      ; index and first value from the direct page (0)
8a43  m0          tax
8a44  m0          tay                      ; choice: Y cleared as well (it is pushed and pulled around)
8a45  m0          sep #$20
8a47  m1          sta $7e2100,x            ; unpack_lo_nibble_table
8a4b  m1          clc
8a4c  m1          adc #$10
8a4e  m1          and #$f0
8a50  m1          inx
8a51  m1          cpx #$0100
8a54  m1          bne $8a47
8a56  m1          ldx #$0000
8a59  m1          txa
8a5a  m1          lsr a
8a5b  m1          lsr a
8a5c  m1          lsr a
8a5d  m1          lsr a
8a5e  m1          sta $7e2000,x            ; unpack_hi_nibble_table
8a62  m1          inx
8a63  m1          txa
8a64  m1          cpx #$0100
8a67  m1          bne $8a5a
8a69  m1          rep #$20
8a6b  m0          ply
8a6c  m0          plx
8a6d  m0          pla
8a6e  m0          rtl

; gfx_unpack_block: the block unpacker through its inner entry.
.routine gfx_unpack_block bb:8a6f bb:8a72 2 m0=2
8a6f  m0          jsr $8a73
8a72  m0          rtl

; Inner entry: A = the block's address word, Y = its bank, X = the fill offset.
.routine gfx_unpack_block_inner bb:8a73 bb:8abe 36 m0=36
8a73  m0          sta $24                  ; stream pointer
8a75  m0          tya                      ; choice: the bank word goes through A
8a76  m0          sta $26
8a78  m0          stz $3e                  ; bit position
8a7a  m0          stz $40
8a7c  m0          lda [$24]                ; header bytes +0 and +1
8a7e  m0          sta $28
8a80  m0          and #$00e0
8a83  m0          xba                      ; the fill word
8a84  m0          pha
8a85  m0          ldy #$0001
8a88  m0          lda [$24],y              ; count
8a8a  m0          tay
8a8b  m0          inc $24                  ; the stream starts at +3
8a8d  m0          inc $24
8a8f  m0          inc $24
8a91  m0          pla
8a92  m0          sta $7f0000,x
8a96  m0          inx
8a97  m0          inx
8a98  m0          dey
8a99  m0          bne $8a92
8a9b  m0          lda $28
8a9d  m0          and #$0001
8aa0  m0          beq $8aa5
8aa2  m0          jsr $8abf
8aa5  m0          lda $28
8aa7  m0          and #$0002
8aaa  m0          beq $8aaf
8aac  m0          jsr $8b4f                ; gfx_unpack_pass_hflip
8aaf  m0          lda $28
8ab1  m0          and #$0004
8ab4  m0          beq $8ab9
8ab6  m0          jsr $8b09                ; gfx_unpack_pass_vflip
8ab9  m0          jsr $8b97                ; gfx_unpack_pass_palette
8abc  m0          jmp $8bdd                ; gfx_unpack_pass_tiles: its end returns from here

; Flag passes: 2-bit codes, 6-bit run lengths; the value is (c AND 1) << k.
; The cursor lives on the stack while the bit reader runs.
; choice: the shift by k as CLC / ROR / ROR (bit 0 to bit 15) then 15 - k LSR.
.routine gfx_unpack_pass_priority bb:8abf bb:8b08 41 m0=41
8abf  m0          lda #$0000
8ac2  m0          pha
8ac3  m0          lda #$0002
8ac6  m0          jsr $8c76                ; gfx_unpack_read_bits
8ac9  m0          bit #$0002
8acc  m0          bne $8ae1
8ace  m0          clc                      ; bit 0 to bit 15, then down to bit 13
8acf  m0          ror a
8ad0  m0          ror a
8ad1  m0          lsr a
8ad2  m0          lsr a
8ad3  m0          plx
8ad4  m0          ora $7f0000,x
8ad8  m0          sta $7f0000,x
8adc  m0          inx
8add  m0          inx
8ade  m0          phx
8adf  m0          bra $8ac3
8ae1  m0          and #$0001
8ae4  m0          clc
8ae5  m0          ror a
8ae6  m0          ror a
8ae7  m0          lsr a
8ae8  m0          lsr a
8ae9  m0          sta $22
8aeb  m0          lda #$0006
8aee  m0          jsr $8c76
8af1  m0          beq $8b07
8af3  m0          tay
8af4  m0          plx
8af5  m0          lda $7f0000,x
8af9  m0          ora $22
8afb  m0          sta $7f0000,x
8aff  m0          inx
8b00  m0          inx
8b01  m0          dey
8b02  m0          bne $8af5
8b04  m0          phx
8b05  m0          bra $8ac3
8b07  m0          plx
8b08  m0          rts

.routine gfx_unpack_pass_vflip bb:8b09 bb:8b4e 37 m0=37
8b09  m0          lda #$0000
8b0c  m0          pha
8b0d  m0          lda #$0002
8b10  m0          jsr $8c76
8b13  m0          bit #$0002
8b16  m0          bne $8b29
8b18  m0          clc
8b19  m0          ror a
8b1a  m0          ror a
8b1b  m0          plx
8b1c  m0          ora $7f0000,x
8b20  m0          sta $7f0000,x
8b24  m0          inx
8b25  m0          inx
8b26  m0          phx
8b27  m0          bra $8b0d
8b29  m0          and #$0001
8b2c  m0          clc
8b2d  m0          ror a
8b2e  m0          ror a
8b2f  m0          sta $22
8b31  m0          lda #$0006
8b34  m0          jsr $8c76
8b37  m0          beq $8b4d
8b39  m0          tay
8b3a  m0          plx
8b3b  m0          lda $7f0000,x
8b3f  m0          ora $22
8b41  m0          sta $7f0000,x
8b45  m0          inx
8b46  m0          inx
8b47  m0          dey
8b48  m0          bne $8b3b
8b4a  m0          phx
8b4b  m0          bra $8b0d
8b4d  m0          plx
8b4e  m0          rts

.routine gfx_unpack_pass_hflip bb:8b4f bb:8b96 39 m0=39
8b4f  m0          lda #$0000
8b52  m0          pha
8b53  m0          lda #$0002
8b56  m0          jsr $8c76
8b59  m0          bit #$0002
8b5c  m0          bne $8b70
8b5e  m0          clc
8b5f  m0          ror a
8b60  m0          ror a
8b61  m0          lsr a
8b62  m0          plx
8b63  m0          ora $7f0000,x
8b67  m0          sta $7f0000,x
8b6b  m0          inx
8b6c  m0          inx
8b6d  m0          phx
8b6e  m0          bra $8b53
8b70  m0          and #$0001
8b73  m0          clc
8b74  m0          ror a
8b75  m0          ror a
8b76  m0          lsr a
8b77  m0          sta $22
8b79  m0          lda #$0006
8b7c  m0          jsr $8c76
8b7f  m0          beq $8b95
8b81  m0          tay
8b82  m0          plx
8b83  m0          lda $7f0000,x
8b87  m0          ora $22
8b89  m0          sta $7f0000,x
8b8d  m0          inx
8b8e  m0          inx
8b8f  m0          dey
8b90  m0          bne $8b83
8b92  m0          phx
8b93  m0          bra $8b53
8b95  m0          plx
8b96  m0          rts

; Palette pass: 4-bit codes, palette in bits 12-10, 4-bit run lengths.
.routine gfx_unpack_pass_palette bb:8b97 bb:8bdc 37 m0=37
8b97  m0          lda #$0000
8b9a  m0          pha
8b9b  m0          lda #$0004
8b9e  m0          jsr $8c76
8ba1  m0          bit #$0008
8ba4  m0          bne $8bb7
8ba6  m0          xba                      ; c << 10
8ba7  m0          asl a
8ba8  m0          asl a
8ba9  m0          plx
8baa  m0          ora $7f0000,x
8bae  m0          sta $7f0000,x
8bb2  m0          inx
8bb3  m0          inx
8bb4  m0          phx
8bb5  m0          bra $8b9b
8bb7  m0          and #$0007
8bba  m0          xba
8bbb  m0          asl a
8bbc  m0          asl a
8bbd  m0          sta $22
8bbf  m0          lda #$0004
8bc2  m0          jsr $8c76
8bc5  m0          beq $8bdb
8bc7  m0          tay
8bc8  m0          plx
8bc9  m0          lda $7f0000,x
8bcd  m0          ora $22
8bcf  m0          sta $7f0000,x
8bd3  m0          inx
8bd4  m0          inx
8bd5  m0          dey
8bd6  m0          bne $8bc9
8bd8  m0          phx
8bd9  m0          bra $8b9b
8bdb  m0          plx
8bdc  m0          rts

; Tile pass: 12-bit codes read as a 4-bit and an 8-bit field; the run bodies
; are on the next page (the last branch's operand is its first byte).
.routine gfx_unpack_pass_tiles bb:8bdd bb:8c00 15 m0=15
.insn bb:8be1
8bdd  m0          lda #$0000
8be0  m0          pha
8be1  m0          lda #$0004               ; gfx_unpack_run_pass_next
8be4  m0          jsr $8c76
8be7  m0          xba
8be8  m0          sta $20
8bea  m0          lda #$0008
8bed  m0          jsr $8c76
8bf0  m0          ora $20                  ; K
8bf2  m0          bit #$0c00
8bf5  m0          beq $8c65                ; kind 00: a single word
8bf7  m0          bit #$0800
8bfa  m0          beq $8c43                ; kind 01: constant run, or the end
8bfc  m0          bit #$0400
8bff  m0          beq $8c22                ; kind 10: incrementing run; kind 11 runs on at $8C01


