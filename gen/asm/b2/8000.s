; Bank $B2, first page: the sound service table, the sound-set loads, the
; command port with its handshake, the effect queue and channel states, the
; boot transfer of the receiver and the sample uploads (first part; the rest of
; the sample upload and the block routines are on the next page).
; Every routine here is entered in m0 (16-bit registers) and returns in m0; the
; 8-bit stretches are compiled in the mode their own SEP sets.
; choice: where a value is given (ports, cells, constants of the protocol), the
; immediates carry it as a literal, so the test image holds the game's values.
.page b2:8000
.total 469
.modes m0=376 m1=23 m2=35 m3=35

; Service table: fifteen slots; the two at $8003 and $8006 never ran and run in
; the interpreter if ever reached.
.routine snd_service_table b2:8000 b2:802c 13 m0=13
.data b2:8003 b2:8008 untranslated_slot
.insn b2:8000 b2:8009 b2:800c b2:800f b2:8012 b2:8015 b2:8018 b2:801b b2:801e b2:8021 b2:8024 b2:8027 b2:802a
8000  m0          jmp $802d
8009  m0          jmp $807d
800c  m0          jmp $80aa
800f  m0          jmp $80e5
8012  m0          jmp $8124
8015  m0          jmp $8196
8018  m0          jmp $8207
801b  m0          jmp $8172
801e  m0          jmp $8249
8021  m0          jmp $8235
8024  m0          jmp $814e
8027  m0          jmp $81fb
802a  m0          jmp $8104

; snd_init: boot transfer, sound program, common samples, start-up block, end block.
.routine snd_init b2:802d b2:804a 14 m0=14
802d  m0          phb
802e  m0          phk
802f  m0          plb
8030  m0          jsr $8273
8033  m0          jsr $82e5
8036  m0          jsr $82fd
8039  m0          lda #$b663               ; start-up block at $F1:B663
803c  m0          sta $1a
803e  m0          lda #$00f1               ; bank word: DP $1D is 0 until the header replaces it
8041  m0          sta $1c
8043  m0          jsr $846c                ; snd_upload_block_hdr
8046  m0          jsr $847e                ; snd_upload_end: the sound program starts
8049  m0          plb
804a  m0          rtl

; The 50 bytes after snd_init have no compiled instruction.
.data b2:804b b2:807c uncompiled

; snd_load_set: A = the set index.
.routine snd_load_set b2:807d b2:80a9 19 m0=19
807d  m0          phb
807e  m0          phk
807f  m0          plb
8080  m0          sta $08                  ; sound_set_index
8082  m0          ldx #$00ff               ; load command
8085  m0          jsr $825d
8088  m0          jsr $8325
808b  m0          jsr $82b5
808e  m0          jsr $82cd
8091  m0          jsr $847e                ; snd_upload_end
8094  m0          jsl $b28104              ; snd_clear_queue
8098  m0          ldx #$00fe
809b  m0          jsr $825d
809e  m0          lda $0432                ; sound_option, bytes exchanged: the option command
80a1  m0          xba
80a2  m0          ora #$00fa
80a5  m0          jsr $825e
80a8  m0          plb
80a9  m0          rtl

; snd_load_set_and_play: A low byte = the set index, high byte = the play number.
.routine snd_load_set_and_play b2:80aa b2:80e4 25 m0=25
80aa  m0          phb
80ab  m0          phk
80ac  m0          plb
80ad  m0          pha                      ; kept across the upload
80ae  m0          and #$00ff
80b1  m0          sta $08                  ; sound_set_index
80b3  m0          ldx #$00ff               ; load command
80b6  m0          jsr $825d
80b9  m0          jsr $8325
80bc  m0          jsr $82b5
80bf  m0          jsr $82cd
80c2  m0          jsr $847e                ; snd_upload_end
80c5  m0          jsl $b28104              ; snd_clear_queue
80c9  m0          pla
80ca  m0          and #$ff00               ; play number in the high byte
80cd  m0          ora #$00fb               ; play command
80d0  m0          jsr $825e
80d3  m0          ldx #$00fe
80d6  m0          jsr $825d
80d9  m0          lda $0432                ; option command
80dc  m0          xba
80dd  m0          ora #$00fa
80e0  m0          jsr $825e
80e3  m0          plb
80e4  m0          rtl

; The command port, the effect queue and the channel states, $80E5-$8272.
.routine sound_port_and_queue b2:80e5 b2:8272 209 m0=147 m1=19 m2=8 m3=35

; snd_play: A low byte = the play number.
.routine snd_play b2:80e5 b2:8103 15 m0=15
80e5  m0          phb
80e6  m0          phk
80e7  m0          plb
80e8  m0          xba                      ; choice: the play number reaches the high byte by XBA, then AND
80e9  m0          and #$ff00
80ec  m0          ora #$00fb
80ef  m0          jsr $825e
80f2  m0          ldx #$00fe
80f5  m0          jsr $825d
80f8  m0          lda $0432
80fb  m0          xba
80fc  m0          ora #$00fa
80ff  m0          jsr $825e
8102  m0          plb
8103  m0          rtl

; snd_clear_queue: works in the caller's data bank; returns A = 2, X = $FFFF.
.routine snd_clear_queue b2:8104 b2:8123 13 m0=13
8104  m0          ldx #$0007
8107  m0          stz $0439,x              ; queue slots
810a  m0          stz $0441,x
810d  m0          stz $0420,x              ; channel states 1-7 and the request of channel 0
8110  m0          dex
8111  m0          dex
8112  m0          bpl $8107
8114  m0          stz $0430                ; sound_channel_busy and $0431
8117  m0          stz $0436                ; sound_queue_write
811a  m0          stz $0438                ; sound_queue_stamp
811d  m0          lda #$0002
8120  m0          sta $0434                ; sound_queue_read
8123  m0          rtl

; snd_queue_effect: A = the command word.
.routine snd_queue_effect b2:8124 b2:814d 25 m0=25
8124  m0          phb
8125  m0          phx
8126  m0          phy
8127  m0          phk
8128  m0          plb
8129  m0          bit $044a                ; choice: the mute bit tested by BIT, A kept
812c  m0          bmi $814a
812e  m0          ldx $0436                ; sound_queue_write
8131  m0          cmp $043a,x              ; the last stored entry: a repeat is dropped
8134  m0          beq $814a
8136  m0          tay
8137  m0          txa
8138  m0          inc a
8139  m0          inc a
813a  m0          and #$000e
813d  m0          tax
813e  m0          lda $043a,x              ; next slot occupied: the ring is full
8141  m0          bne $814a
8143  m0          tya
8144  m0          sta $043a,x
8147  m0          stx $0436
814a  m0          ply
814b  m0          plx
814c  m0          plb
814d  m0          rtl

; snd_request_channel_state: A = (channel << 8) OR state.
.routine snd_request_channel_state b2:814e b2:8171 22 m0=12 m3=10
.inmode m3 b2:815a b2:816c
814e  m0          phb
814f  m0          phk
8150  m0          plb
8151  m0          bit $044a
8154  m0          bmi $8170
8156  m0          phx
8157  m0          phy
8158  m0          sep #$30
815a  m3          xba
815b  m3          and #$07
815d  m3          tax
815e  m3          xba
815f  m3          ldy $0428,x              ; no request yet: store
8162  m3          beq $8169
8164  m3          cmp $0420,x              ; else only a request for the current state
8167  m3          bne $816c
8169  m3          sta $0428,x
816c  m3          rep #$30
816e  m0          ply
816f  m0          plx
8170  m0          plb
8171  m0          rtl

; snd_set_channel_state: A = (channel << 8) OR state; the caller's data bank.
.routine snd_set_channel_state b2:8172 b2:8195 17 m0=4 m3=13
.inmode m3 b2:8174 b2:818f
8172  m0          sep #$30
8174  m3          xba
8175  m3          and #$0f
8177  m3          tax
8178  m3          xba                      ; state back in A, its zero test in Z
8179  m3          sta $0420,x
817c  m3          beq $8186
817e  m3          lda $81f3,x              ; mask through the caller's data bank
8181  m3          tsb $0430                ; choice: the busy bit set by TSB and cleared by TRB
8184  m3          bra $818c
8186  m3          lda $81f3,x
8189  m3          trb $0430
818c  m3          lda $0420,x              ; the channel is still in the high byte
818f  m3          rep #$30
8191  m0          tax
8192  m0          jsr $825d
8195  m0          rtl

; snd_frame_service: one queued effect, or one channel change, or nothing.
.routine snd_frame_service b2:8196 b2:81f2 45 m0=26 m1=19
.inmode m1 b2:81c3 b2:81d1
.inmode m1 b2:81d5 b2:81ec
8196  m0          phb
8197  m0          phk
8198  m0          plb
8199  m0          lda $00                  ; frame_tick
819b  m0          cmp $0438                ; sound_queue_stamp
819e  m0          beq $81c1
81a0  m0          ldx $0434                ; sound_queue_read
81a3  m0          lda $043a,x
81a6  m0          beq $81c1                ; empty: A high byte is 0 in the scan
81a8  m0          stz $043a,x
81ab  m0          jsl $b28207              ; snd_send_effect
81af  m0          lda $0434                ; choice: the read index is loaded again
81b2  m0          inc a
81b3  m0          inc a
81b4  m0          and #$000e
81b7  m0          sta $0434
81ba  m0          lda $00
81bc  m0          sta $0438
81bf  m0          plb
81c0  m0          rtl
81c1  m0          sep #$20
81c3  m1          ldx #$0007
81c6  m1          lda $0428,x
81c9  m1          cmp $0420,x
81cc  m1          bne $81d5
81ce  m1          dex
81cf  m1          bpl $81c6
81d1  m1          rep #$20
81d3  m0          plb
81d4  m0          rtl
81d5  m1          sta $0420,x
81d8  m1          tay                      ; 16-bit test: the high byte of A enters it
81d9  m1          beq $81e3
81db  m1          lda $81f3,x
81de  m1          tsb $0430
81e1  m1          bra $81e9
81e3  m1          lda $81f3,x
81e6  m1          trb $0430
81e9  m1          txa
81ea  m1          xba
81eb  m1          tya
81ec  m1          rep #$20
81ee  m0          jsr $825e
81f1  m0          plb
81f2  m0          rtl

.data b2:81f3 b2:81fa sound_channel_mask_table

; snd_send_raw: A = any command word.
.routine snd_send_raw b2:81fb b2:8206 10 m0=10
81fb  m0          phb
81fc  m0          phy
81fd  m0          phx
81fe  m0          phk
81ff  m0          plb
8200  m0          jsr $825e
8203  m0          plx
8204  m0          ply
8205  m0          plb
8206  m0          rtl

; snd_send_effect: A = (channel << 8) OR effect number.
.routine snd_send_effect b2:8207 b2:8234 29 m0=17 m3=12
.inmode m3 b2:8213 b2:8226
.inmode m3 b2:822f b2:822f
8207  m0          phb
8208  m0          phy
8209  m0          phx
820a  m0          phk
820b  m0          plb
820c  m0          bit $044a
820f  m0          bmi $822b
8211  m0          sep #$30
8213  m3          xba                      ; the whole high byte is the channel
8214  m3          tax
8215  m3          lda $0430                ; sound_channel_busy
8218  m3          bit $81f3,x              ; choice: the masks tested by BIT against the busy byte
821b  m3          beq $8224
821d  m3          bit $81f7                ; channel 4
8220  m3          bne $822f
8222  m3          ldx #$04                 ; the effect moves to channel 4
8224  m3          txa
8225  m3          xba                      ; effect number back in the low byte, channel in the high
8226  m3          rep #$30
8228  m0          jsr $825e
822b  m0          plx
822c  m0          ply
822d  m0          plb
822e  m0          rtl
822f  m3          rep #$30
8231  m0          plx
8232  m0          ply
8233  m0          plb
8234  m0          rtl

; snd_send_param_a / snd_send_param_b: A low byte = the parameter.
.routine snd_send_param_a b2:8235 b2:8248 11 m0=11
8235  m0          phb
8236  m0          phk
8237  m0          plb
8238  m0          bit $044a
823b  m0          bmi $8247
823d  m0          and #$00ff
8240  m0          xba
8241  m0          ora #$00fc
8244  m0          jsr $825e
8247  m0          plb
8248  m0          rtl
.routine snd_send_param_b b2:8249 b2:825c 11 m0=11
8249  m0          phb
824a  m0          phk
824b  m0          plb
824c  m0          bit $044a
824f  m0          bmi $825b
8251  m0          and #$00ff
8254  m0          xba
8255  m0          ora #$00fd
8258  m0          jsr $825e
825b  m0          plb
825c  m0          rtl

; snd_send_command: A = the command word ($825E), or X ($825D).
.routine snd_send_command b2:825d b2:8272 11 m0=3 m2=8
.inmode m2 b2:8260 b2:8270
.insn b2:825d b2:825e
825d  m0          txa
825e  m0          sep #$10
8260  m2          ldx $06                  ; sound_port_counter
8262  m2          cpx $2140                ; the sound program's echo
8265  m2          bne $8262
8267  m2          sta $2141                ; command word to ports 1 and 2
826a  m2          inx
826b  m2          stx $2140
826e  m2          stx $06
8270  m2          rep #$10
8272  m0          rts

; snd_ipl_upload: the receiver through the boot ROM protocol.
.routine snd_ipl_upload b2:8273 b2:82b4 29 m0=2 m2=27
.inmode m2 b2:8275 b2:82b2
8273  m0          sep #$10
8275  m2          lda #$bbaa               ; boot ROM ready
8278  m2          cmp $2140
827b  m2          bne $8278
827d  m2          lda #$04d8               ; destination
8280  m2          sta $2142
8283  m2          lda #$01cc               ; a transfer follows
8286  m2          sta $2140
8289  m2          tax                      ; choice: the $CC of the wait is taken from A
828a  m2          cpx $2140
828d  m2          bne $828a
828f  m2          ldx #$00
8291  m2          lda $ed0000,x            ; sound_loader_image
8295  m2          tay
8296  m2          sty $2141
8299  m2          stx $2140
829c  m2          cpx $2140
829f  m2          bne $829c
82a1  m2          inx
82a2  m2          cpx #$88
82a4  m2          bne $8291
82a6  m2          inx                      ; choice: the last index plus 2 from X
82a7  m2          txa
82a8  m2          sta $2140                ; $89 to port 0, 0 to port 1: start at $04D8
82ab  m2          cpx $2140
82ae  m2          bne $82ab
82b0  m2          stz $06                  ; sound_port_counter and DP $07
82b2  m2          rep #$10
82b4  m0          rts

; The set blocks: X = 9 x sound_set_index, the address at +0 (or +6).
; choice: both go on to snd_upload_block_hdr by JMP and return through its RTS.
.routine snd_upload_set_block_a b2:82b5 b2:82cc 12 m0=12
82b5  m0          lda $08
82b7  m0          asl a
82b8  m0          asl a
82b9  m0          asl a
82ba  m0          clc
82bb  m0          adc $08
82bd  m0          tax
82be  m0          lda $ed0d86,x
82c2  m0          sta $1a
82c4  m0          lda $ed0d88,x
82c8  m0          sta $1c
82ca  m0          jmp $846c
.routine snd_upload_set_block_b b2:82cd b2:82e4 12 m0=12
82cd  m0          lda $08
82cf  m0          asl a
82d0  m0          asl a
82d1  m0          asl a
82d2  m0          clc
82d3  m0          adc $08
82d5  m0          tax
82d6  m0          lda $ed0d8c,x
82da  m0          sta $1a
82dc  m0          lda $ed0d8e,x
82e0  m0          sta $1c
82e2  m0          jmp $846c

; snd_upload_program: $067F words from $ED:0088 to $0560.
.routine snd_upload_program b2:82e5 b2:82fc 10 m0=10
82e5  m0          lda #$0088
82e8  m0          sta $1a
82ea  m0          lda #$00ed
82ed  m0          sta $1c
82ef  m0          lda #$0560
82f2  m0          sta $1d
82f4  m0          lda #$067f
82f7  m0          sta $1f
82f9  m0          jsr $8485                ; snd_upload_block
82fc  m0          rts

.routine snd_upload_common_samples b2:82fd b2:8324 18 m0=18
; the test image holds REP #$30 here
.fill b2:82fd b2:82fd $c2
.fill b2:82fe b2:82fe $30
82fd  m0          ???                      ; not determinable: two bytes before the first store that no step gives (every caller enters in m0)
82ff  m0          lda #$0f36               ; sample_list_common
8302  m0          sta $0a
8304  m0          lda #$00ed
8307  m0          sta $0c
8309  m0          lda #$3100               ; directory start
830c  m0          sta $12
830e  m0          lda #$3400               ; data start
8311  m0          sta $0e
8313  m0          stz $16
8315  m0          jsr $8349
8318  m0          lda $12
831a  m0          sta $14
831c  m0          lda $0e
831e  m0          sta $10
8320  m0          lda $16
8322  m0          sta $18
8324  m0          rts

; choice: the set samples go on to snd_upload_samples by JMP.
.routine snd_upload_set_samples b2:8325 b2:8348 18 m0=18
8325  m0          lda $08
8327  m0          asl a
8328  m0          asl a
8329  m0          asl a
832a  m0          clc
832b  m0          adc $08
832d  m0          tax
832e  m0          lda $ed0d89,x            ; the list address at +3
8332  m0          sta $0a
8334  m0          lda $ed0d8b,x            ; bank and byte +6
8338  m0          sta $0c
833a  m0          lda $14
833c  m0          sta $12
833e  m0          lda $10
8340  m0          sta $0e
8342  m0          lda $18
8344  m0          sta $16
8346  m0          jmp $8349

; snd_upload_samples, first part: directory pass, directory block, map decision
; the map pass over the common list and the start of the one over the list
; being loaded, which goes on on the next page (the CMP at $83FF runs into it).
.routine snd_upload_samples_head b2:8349 b2:8401 90 m0=86 m1=4
.inmode m1 b2:83e4 b2:83ec
8349  m0          stz $16
834b  m0          stz $22
834d  m0          lda $0a
834f  m0          sta $26
8351  m0          lda $0c
8353  m0          sta $28
8355  m0          lda $12
8357  m0          sta $2a
8359  m0          lda $0e
835b  m0          sta $2c
835d  m0          ldx #$0000
8360  m0          stz $24
8362  m0          ldy $24
8364  m0          lda [$26],y
8366  m0          cmp #$ffff
8369  m0          beq $83a1
836b  m0          sta $1a                  ; 3 x n
836d  m0          asl a
836e  m0          clc
836f  m0          adc $1a
8371  m0          phx
8372  m0          tax
8373  m0          lda $ee078a,x            ; sample_table
8377  m0          sta $1a
8379  m0          lda $ee078c,x
837d  m0          sta $1c
837f  m0          plx
8380  m0          lda $0e
8382  m0          sta $7e2000,x            ; start
8386  m0          clc
8387  m0          adc [$1a]                ; plus the loop offset
8389  m0          sta $7e2002,x            ; loop
838d  m0          ldy #$0002
8390  m0          lda [$1a],y              ; length
8392  m0          clc
8393  m0          adc $0e
8395  m0          sta $0e
8397  m0          inx
8398  m0          inx
8399  m0          inx
839a  m0          inx
839b  m0          inc $24
839d  m0          inc $24
839f  m0          bra $8362
83a1  m0          txa
83a2  m0          clc
83a3  m0          adc $12
83a5  m0          sta $12
83a7  m0          lda #$2000               ; directory block from $7E:2000
83aa  m0          sta $1a
83ac  m0          lda #$007e
83af  m0          sta $1c
83b1  m0          lda $2a
83b3  m0          sta $1d
83b5  m0          lda #$3400               ; words up to the end of the directory region
83b8  m0          sec
83b9  m0          sbc $2a
83bb  m0          inc a
83bc  m0          lsr a
83bd  m0          sta $1f
83bf  m0          jsr $8485                ; snd_upload_block
83c2  m0          lda #$0f36               ; sample_list_common
83c5  m0          sta $26
83c7  m0          lda #$00ed
83ca  m0          sta $28
83cc  m0          cmp $0c
83ce  m0          bne $83d7
83d0  m0          lda #$0f36
83d3  m0          cmp $0a
83d5  m0          beq $8427                ; the common list itself: no map
83d7  m0          ldy #$0000
83da  m0          lda [$26],y
83dc  m0          cmp #$ffff
83df  m0          beq $83f2
83e1  m0          tax
83e2  m0          sep #$20
83e4  m1          lda $16
83e6  m1          sta $7e2000,x
83ea  m1          inc $16
83ec  m1          rep #$20
83ee  m0          iny
83ef  m0          iny
83f0  m0          bra $83da
83f2  m0          lda $0a
83f4  m0          sta $26
83f6  m0          lda $0c
83f8  m0          sta $28
83fa  m0          ldy #$0000
83fd  m0          lda [$26],y
83ff  m0          cmp #$ffff

