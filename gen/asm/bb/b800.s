; Bank $BB, page $B800: the object dispatch loop (plain and freeze walks, one
; record, binding a behaviour), the freeze control, the lead object's trail,
; the deferred calls and the frame-set loader. Nothing in $B800-$B87F runs.
; choice: the freeze walk compares the record with the player pointers through A
; (TYA / CMP), its entry sequence is its own copy of the plain walk's, and the
; end of the freeze walk holds its own copy of the budget step.
; choice: the trail recorder tests and clears the request bits with TRB.
; choice: an $FE item steps Y by six INY.
.page bb:b800
.total 384
.modes m0=379 m1=5
.data bb:b800 bb:b87f no_code

; obj_set_behaviour: X = record, A = behaviour value; the long entry at $B880
; calls the near one at $B884 and returns long.
.routine obj_set_behaviour bb:b880 bb:b8a4 20 m0=16 m1=4
.insn bb:b884 bb:b895 bb:b899 bb:b89c bb:b89f
b880  m0          jsr $b884
b883  m0          rtl
b884  m0          phb
b885  m0          phy
b886  m0          phk
b887  m0          plb
b888  m0          txy                      ; the record
b889  m0          tax                      ; the behaviour value
b88a  m0          stx $00,y                ; object_record.behaviour, by direct page
b88c  m0          lda $bb8084,x            ; handler address minus one
b890  m0          sta $0002,y
b893  m0          sep #$20
b895  m1          lda $bb8086,x            ; the handler's bank
b899  m1          sta $0004,y              ; handler_db
b89c  m1          sta $0005,y              ; handler_bank
b89f  m1          rep #$20
b8a1  m0          tyx
b8a2  m0          ply
b8a3  m0          plb
b8a4  m0          rts

; obj_dispatch_all: the per-frame walk of object_table.
.routine obj_dispatch_all bb:b8a5 bb:b9af 111 m0=111
.insn bb:b8ec bb:b903 bb:b976 bb:b98d
b8a5  m0          jsl $bce2cb              ; obj_box_frame_reset
b8a9  m0          lda #$ff1b
b8ac  m0          sta $6b                  ; DP $6C := $FF
b8ae  m0          stz $0428                ; sound_channel_request
b8b1  m0          stz $042a
b8b4  m0          stz $042c
b8b7  m0          stz $042e
b8ba  m0          lda $194b                ; object_freeze_mask
b8bd  m0          bne $b90a
b8bf  m0          lda #$b8ec               ; plain walk
b8c2  m0          sta $04f5
b8c5  m0          lda #$00bb
b8c8  m0          sta $04f7
b8cb  m0          ldy #$0878
b8ce  m0          lda $0000,y
b8d1  m0          beq $b8ee
b8d3  m0          sty $70                  ; current_object_ptr
b8d5  m0          lda $0004,y              ; handler_db and handler_bank
b8d8  m0          pha
b8d9  m0          plb
b8da  m0          lda $0002,y              ; handler address minus one
b8dd  m0          pha
b8de  m0          lda $0006,y
b8e1  m0          sta $6a                  ; object_data_ptr
b8e3  m0          lda $0038,y
b8e6  m0          and #$00ff
b8e9  m0          asl a                    ; X = A = state x 2, carry clear
b8ea  m0          tax
b8eb  m0          rtl
b8ec  m0          ldy $70                  ; $B8EC: the plain walk's continuation
b8ee  m0          tya
b8ef  m0          clc
b8f0  m0          adc #$006e
b8f3  m0          tay
b8f4  m0          cpy #$1480
b8f7  m0          bne $b8ce
b8f9  m0          jsl $b8806c              ; player_run_request
b8fd  m0          jsr $ba8f
b900  m0          jsr $b9eb
b903  m0          jsl $b28015              ; snd_frame_service
b907  m0          jmp $b999
b90a  m0          lda $194b
b90d  m0          and #$0080               ; no handler runs at all
b910  m0          bne $b983
b912  m0          lda #$b976
b915  m0          sta $04f5
b918  m0          lda #$00bb
b91b  m0          sta $04f7
b91e  m0          ldy #$0878
b921  m0          ldx $00,y                ; behaviour, from low work RAM whatever the data bank
b923  m0          beq $b978
b925  m0          sty $70
b927  m0          tya
b928  m0          cmp $04f9                ; player_lead_ptr
b92b  m0          bne $b93c
b92d  m0          lda $194b
b930  m0          bit #$0028
b933  m0          beq $b95f
b935  m0          bit #$0008
b938  m0          bne $b976
b93a  m0          bra $b94e
b93c  m0          cmp $04fd                ; player_partner_ptr (A is still the record)
b93f  m0          bne $b94e
b941  m0          lda $194b
b944  m0          bit #$0030
b947  m0          beq $b95f
b949  m0          bit #$0010
b94c  m0          bne $b976
b94e  m0          lda $194b
b951  m0          bit #$0024
b954  m0          beq $b95f
b956  m0          lda $bb8087,x            ; behaviour_table flags
b95a  m0          and #$0001
b95d  m0          beq $b976
b95f  m0          lda $0004,y
b962  m0          pha
b963  m0          plb
b964  m0          lda $0002,y
b967  m0          pha
b968  m0          lda $0006,y
b96b  m0          sta $6a
b96d  m0          lda $0038,y
b970  m0          and #$00ff
b973  m0          asl a
b974  m0          tax
b975  m0          rtl
b976  m0          ldy $70                  ; $B976: the freeze walk's continuation
b978  m0          tya
b979  m0          clc
b97a  m0          adc #$006e
b97d  m0          tay
b97e  m0          cpy #$1480
b981  m0          bne $b921
b983  m0          jsl $b8806c
b987  m0          jsr $ba8f
b98a  m0          jsr $b9eb
b98d  m0          jsl $b28015
b991  m0          dec $194d                ; object_freeze_timer
b994  m0          bne $b9af
b996  m0          stz $194b
b999  m0          lda $1d8b                ; overlay_timer_a
b99c  m0          bne $b9ae
b99e  m0          lda $e6                  ; a palette transfer waiting
b9a0  m0          cmp $e8
b9a2  m0          beq $b9ae
b9a4  m0          lda $1560                ; vram_queue_bytes
b9a7  m0          clc
b9a8  m0          adc #$0063
b9ab  m0          sta $1560
b9ae  m0          rtl
b9af  m0          rtl                      ; choice: the countdown's early return has an RTL of its own

; obj_dispatch_one: Y = a live record; its handler's final jump reaches the
; RTL at $B9DC, which then returns to this routine's caller.
.routine obj_dispatch_one bb:b9b0 bb:b9dc 20 m0=20
.insn bb:b9dc
b9b0  m0          lda #$ff1b
b9b3  m0          sta $6b
b9b5  m0          lda #$b9dc
b9b8  m0          sta $04f5
b9bb  m0          lda #$00bb
b9be  m0          sta $04f7
.fill bb:b9c1 bb:b9c1 $9c
.fill bb:b9c2 bb:b9c2 $f8
.fill bb:b9c3 bb:b9c3 $04
b9c1  m0          ???                      ; not determinable: an instruction the steps do not give (the bank store at $04F7 already clears $04F8); the count leaves three bytes here; the test image holds STZ $04F8 here
b9c4  m0          sty $70
b9c6  m0          lda $0004,y
b9c9  m0          pha
b9ca  m0          plb
b9cb  m0          lda $0002,y
b9ce  m0          pha
b9cf  m0          lda $0006,y
b9d2  m0          sta $6a
b9d4  m0          lda $0038,y
b9d7  m0          and #$00ff
b9da  m0          asl a
b9db  m0          tax
b9dc  m0          rtl

; obj_freeze_set: A = mask, Y = walks; obj_freeze_clear.
.routine obj_freeze_set bb:b9dd bb:b9e3 3 m0=3
b9dd  m0          sta $194b
b9e0  m0          sty $194d
b9e3  m0          rtl
.routine obj_freeze_clear bb:b9e4 bb:b9ea 3 m0=3
b9e4  m0          stz $194b
b9e7  m0          stz $194d
b9ea  m0          rtl

; obj_trail_record: the lead object's position, facing and action into the
; four trail rings when it has moved.
.routine obj_trail_record bb:b9eb bb:ba70 51 m0=51
b9eb  m0          lda $05af                ; state_flags
b9ee  m0          bit #$0002
b9f1  m0          beq $b9fa
b9f3  m0          and #$fff9               ; bits 1 and 2 cleared, no entry
b9f6  m0          sta $05af
b9f9  m0          rts
b9fa  m0          ldy $04f9                ; player_lead_ptr
b9fd  m0          lda $0012,y
ba00  m0          cmp $1917                ; trail_last_x
ba03  m0          bne $ba1d
ba05  m0          lda $0016,y
ba08  m0          cmp $1919                ; trail_last_y
ba0b  m0          bne $ba1d
ba0d  m0          lda $0028,y
ba10  m0          and #$1010               ; contact bit 4, this frame or the last
ba13  m0          bne $ba1d
ba15  m0          lda #$0004               ; one entry on request
ba18  m0          trb $05af
ba1b  m0          beq $b9f9
ba1d  m0          lda #$0010
ba20  m0          trb $1927                ; trail_flags: keep the offset once
ba23  m0          bne $ba28
ba25  m0          stz $1921                ; trail_offset_y
ba28  m0          ldx $1923                ; trail_head
ba2b  m0          lda $0012,y
ba2e  m0          sta $1917
ba31  m0          sta $7e4080,x            ; trail_x
ba35  m0          lda $0016,y
ba38  m0          sta $1919
ba3b  m0          clc
ba3c  m0          adc $1921
ba3f  m0          sta $7e40c0,x            ; trail_y
ba43  m0          lda $001e,y
ba46  m0          and #$4000
ba49  m0          sta $7e4100,x            ; trail_attr
ba4d  m0          ldy $04fb                ; player_lead_block_ptr
ba50  m0          lda $0000,y
ba53  m0          sta $7e4140,x            ; trail_script
ba57  m0          txa
ba58  m0          inc a
ba59  m0          inc a
ba5a  m0          and #$003f
ba5d  m0          sta $1923
ba60  m0          cmp $1925                ; trail_read_index
ba63  m0          bne $ba70
ba65  m0          lda $1925                ; the oldest unread entry is dropped
ba68  m0          inc a
ba69  m0          inc a
ba6a  m0          and #$003f
ba6d  m0          sta $1925
ba70  m0          rts

; obj_run_deferred: entered at $BA8F; the queued calls, newest first.
.routine obj_run_deferred bb:ba71 bb:ba94 16 m0=16
.insn bb:ba8f
ba71  m0          sec
ba72  m0          sbc #$0005
ba75  m0          sta $17d6
ba78  m0          tay
ba79  m0          lda $17d8,y
ba7c  m0          sta $1a                  ; the routine's address
ba7e  m0          lda $17da,y
ba81  m0          sta $1c                  ; its bank
ba83  m0          ldx $17db,y
ba86  m0          stx $70                  ; current_object_ptr
ba88  m0          phk
ba89  m0          pea $ba8e                ; its RTL resumes at $BA8F
ba8c  m0          jml [$001a]
ba8f  m0          lda $17d6
ba92  m0          bne $ba71
ba94  m0          rts

; obj_defer_call: A = a routine of the caller's bank, for current_object_ptr.
.routine obj_defer_call bb:ba95 bb:baad 11 m0=11
ba95  m0          ldy $17d6
ba98  m0          sta $17d8,y
ba9b  m0          lda $03,s                ; the caller's program bank in the low byte
ba9d  m0          sta $17da,y
baa0  m0          lda $70
baa2  m0          sta $17db,y
baa5  m0          tya
baa6  m0          clc
baa7  m0          adc #$0005
baaa  m0          sta $17d6
baad  m0          rtl

; gfx_load_frame_set: A = set number.
.routine gfx_load_frame_set bb:baae bb:bbfa 145 m0=145
.insn bb:bab2 bb:bb53 bb:bba6
; choice: with its two unpack calls at $BB53 and $BBA6, the per-frame path keeps
; the byte count in DP $1A and reloads the item address itself, the group path
; keeps the box word in Y and pulls the item address straight into Y, and the
; $FE item goes back to the loop by JMP.
baae  m0          asl a
baaf  m0          bne $bab2
bab1  m0          rtl
bab2  m0          jsl $bb8a3f              ; gfx_init_unpack_tables
bab6  m0          pea $80b9
bab9  m0          plb                      ; data bank $B9; the $80 waits on the stack
baba  m0          tax
babb  m0          ldy $b775,x              ; frame_set_table: the set's list
babe  m0          ldx $0000,y              ; base of the set's ram_frame_table
bac1  m0          txa
bac2  m0          sta $7ffffe              ; ram_frame_table_base
bac6  m0          lda $0002,y              ; destination: entry 0 and unpack_job_dest
bac9  m0          sta $7f0000,x
bacd  m0          sta $0452
bad0  m0          lda $0003,y
bad3  m0          sta $7f0001,x
bad7  m0          sta $0453
bada  m0          lda $0005,y
badd  m0          sta $0456                ; frame_set_param
bae0  m0          lda #$0005
bae3  m0          sta $0450                ; frame_set_next_entry
bae6  m0          tya
bae7  m0          clc
bae8  m0          adc #$0007
baeb  m0          tay
baec  m0          sty $42
baee  m0          lda $0000,y
baf1  m0          and #$00ff
baf4  m0          beq $bb02
baf6  m0          cmp #$00fe
baf9  m0          beq $bb04
bafb  m0          bcs $bb1f
bafd  m0          cmp #$0080
bb00  m0          bcc $bb37
bb02  m0          plb                      ; data bank $80
bb03  m0          rtl
bb04  m0          lda $0001,y              ; new destination
bb07  m0          sta $0452
bb0a  m0          lda $0002,y
bb0d  m0          sta $0453
bb10  m0          lda $0004,y
bb13  m0          sta $0456
bb16  m0          iny
bb17  m0          iny
bb18  m0          iny
bb19  m0          iny
bb1a  m0          iny
bb1b  m0          iny
bb1c  m0          jmp $baec
bb1f  m0          lda $0001,y              ; entries passed over
bb22  m0          and #$00ff
bb25  m0          sta $1a
bb27  m0          asl a
bb28  m0          asl a
bb29  m0          clc
bb2a  m0          adc $1a                  ; x 5
bb2c  m0          clc
bb2d  m0          adc $0450
bb30  m0          sta $0450
bb33  m0          iny
bb34  m0          iny
bb35  m0          bra $baec
bb37  m0          sta $44                  ; frames in the group
bb39  m0          lda $0001,y              ; R: offset of the first record
bb3c  m0          cmp #$0678
bb3f  m0          bcs $bb97
bb41  m0          tax                      ; one unpack job per frame
bb42  m0          lda $bc8003,x
bb46  m0          sta $46                  ; box word
bb48  m0          phx
bb49  m0          lda $bc8002,x
bb4d  m0          tay
bb4e  m0          lda $bc8000,x
bb52  m0          tax
bb53  m0          jsl $bb8615              ; gfx_unpack_to_dest
bb57  m0          stx $1a                  ; bytes written
bb59  m0          lda $7ffffe
bb5d  m0          clc
bb5e  m0          adc $0450
bb61  m0          tax
bb62  m0          lda $0452
bb65  m0          sta $7f0000,x
bb69  m0          lda $0453
bb6c  m0          sta $7f0001,x
bb70  m0          lda $46
bb72  m0          sta $7f0003,x
bb76  m0          lda $0450
bb79  m0          clc
bb7a  m0          adc #$0005
bb7d  m0          sta $0450
bb80  m0          lda $1a
bb82  m0          clc
bb83  m0          adc $0452                ; the next frame directly behind
bb86  m0          sta $0452
bb89  m0          pla
bb8a  m0          clc
bb8b  m0          adc #$0005
bb8e  m0          tax
bb8f  m0          dec $44
bb91  m0          bne $bb42
bb93  m0          ldy $42                  ; the item address
bb95  m0          bra $bbf5
bb97  m0          pei ($42)                ; the item address
bb99  m0          sta $42
bb9b  m0          tax                      ; one unpack job for the group
bb9c  m0          lda $bc8002,x
bba0  m0          tay
bba1  m0          lda $bc8000,x
bba5  m0          tax
bba6  m0          jsl $bb8615
bbaa  m0          lda $42
bbac  m0          cmp #$0ab5               ; the header form, into bit 7 of DP $3B
bbaf  m0          ror $3a
bbb1  m0          ldx $42
bbb3  m0          lda $bc8003,x            ; box word, kept in Y
bbb7  m0          tay
bbb8  m0          lda $7ffffe
bbbc  m0          clc
bbbd  m0          adc $0450
bbc0  m0          tax
bbc1  m0          lda $0452
bbc4  m0          sta $7f0000,x
bbc8  m0          lda $0453
bbcb  m0          sta $7f0001,x
bbcf  m0          tya
bbd0  m0          sta $7f0003,x
bbd4  m0          lda $0450
bbd7  m0          clc
bbd8  m0          adc #$0005
bbdb  m0          sta $0450
bbde  m0          lda $42
bbe0  m0          clc
bbe1  m0          adc #$0005
bbe4  m0          sta $42
bbe6  m0          jsr $bbfb
bbe9  m0          clc
bbea  m0          adc $0452
bbed  m0          sta $0452
bbf0  m0          dec $44
bbf2  m0          bne $bbb1
bbf4  m0          ply                      ; the item address back
bbf5  m0          iny
bbf6  m0          iny
bbf7  m0          iny
bbf8  m0          jmp $baec

; gfx_frame_size, head: on at $BC03 with the bank byte of unpack_job_dest.
.routine gfx_frame_size bb:bbfb bb:bc02 4 m0=3 m1=1
bbfb  m0          phy
bbfc  m0          phb
bbfd  m0          sep #$20
bbff  m1          lda $000454

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn bb:ba20 bb:bbe6
