; Bank $B2, second page, the sound share: the end of the sample upload and the
; block routines of the upload protocol.
; choice: where a value is given (ports, cells, constants of the protocol), the
; immediates carry it as a literal, so the test image holds the game's values.
.page b2:8400
.share sound b2:8402 b2:84cc 98 m0=63 m1=4 m2=31
.share mode_setup pending

; snd_upload_samples, second part (the first is on the previous page; the CMP
; at $83FF ends here): the rest of the map pass over the list being loaded,
; the map block and the data pass.
.routine snd_upload_samples_tail b2:8402 b2:846b 51 m0=47 m1=4
.inmode m1 b2:8407 b2:840f
8402  m0          beq $8415
8404  m0          tax
8405  m0          sep #$20
8407  m1          lda $16                  ; source number of this sample
8409  m1          sta $7e2000,x
840d  m1          inc $16
840f  m1          rep #$20
8411  m0          iny
8412  m0          iny
8413  m0          bra $83fd
8415  m0          lda #$7e20               ; map block: $0080 words from $7E:2000 to $0560
8418  m0          sta $1b                  ; choice: DP $1A still holds $00 from the directory block
841a  m0          lda #$0560
841d  m0          sta $1d
841f  m0          lda #$0080
8422  m0          sta $1f
8424  m0          jsr $8485
8427  m0          lda $2c                  ; data pass
8429  m0          sta $0e
842b  m0          stz $24
842d  m0          ldy $24
842f  m0          lda [$0a],y
8431  m0          cmp #$ffff
8434  m0          beq $846b
8436  m0          sta $1a                  ; 3 x n
8438  m0          asl a
8439  m0          clc
843a  m0          adc $1a
843c  m0          tax
843d  m0          lda $ee078a,x            ; sample_table, address part plus 2: the length word
8441  m0          clc
8442  m0          adc #$0002
8445  m0          sta $1a
8447  m0          lda $ee078c,x
844b  m0          sta $1c
844d  m0          lda $0e                  ; destination: the running data address
844f  m0          sta $1d
8451  m0          lda [$1a]                ; length
8453  m0          sta $1f
8455  m0          clc
8456  m0          adc $1d
8458  m0          sta $0e
845a  m0          inc $1f                  ; in words, an odd byte counting whole
845c  m0          lsr $1f
845e  m0          inc $1a                  ; the data
8460  m0          inc $1a
8462  m0          jsr $8485
8465  m0          inc $24
8467  m0          inc $24
8469  m0          bra $842d
846b  m0          rts

; snd_upload_block_hdr: DP $1A-$1C = a block with header.
.routine snd_upload_block_hdr b2:846c b2:847d 9 m0=9
846c  m0          lda [$1a]                ; destination
846e  m0          sta $1d
8470  m0          inc $1a
8472  m0          inc $1a
8474  m0          lda [$1a]                ; word count
8476  m0          sta $1f
8478  m0          inc $1a
847a  m0          inc $1a
847c  m0          bra $8485                ; choice: on to the block by BRA
.routine snd_upload_end b2:847e b2:8484 3 m0=3
847e  m0          lda #$0672               ; the sound program's start
8481  m0          sta $1d
8483  m0          stz $1f                  ; count 0: the end block

; snd_upload_block: one block, two bytes per handshake.
.routine snd_upload_block b2:8485 b2:84cc 35 m0=4 m2=31
.inmode m2 b2:8487 b2:84c7
8485  m0          sep #$10
8487  m2          ldx $06                  ; sound_port_counter
8489  m2          cpx $2140
848c  m2          bne $8489
848e  m2          lda $1d                  ; destination
8490  m2          sta $2141
8493  m2          inx
8494  m2          stx $2140
8497  m2          lda $1f                  ; word count, kept in DP $21
8499  m2          sta $21
849b  m2          cpx $2140
849e  m2          bne $849b
84a0  m2          sta $2141
84a3  m2          inx
84a4  m2          stx $2140
84a7  m2          lda $1f
84a9  m2          beq $84c5
84ab  m2          ldy #$00
84ad  m2          lda [$1a],y              ; loaded before the wait for the last echo
84af  m2          iny
84b0  m2          iny
84b1  m2          bne $84b5
84b3  m2          inc $1b                  ; the next 256 bytes
84b5  m2          cpx $2140
84b8  m2          bne $84b5
84ba  m2          inx
84bb  m2          sta $2141
84be  m2          stx $2140
84c1  m2          dec $1f
84c3  m2          bne $84ad
84c5  m2          stx $06
84c7  m2          rep #$10
84c9  m0          lda $21                  ; the block's length in bytes
84cb  m0          asl a
84cc  m0          rts

; The rest of the page belongs to the mode set-up routines.

