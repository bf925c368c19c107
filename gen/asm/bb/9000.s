; Bank $BB, fifth page: the template interpreter's loop and its command table,
; the template commands, the draw-order insertion and the palette-pair
; acquire. Everything here runs with 16-bit A, X and Y. The axis-range command
; runs on into the next page.
.page bb:9000
.total 480
.modes m0=480
9000  m0          sta $00,x                ; the field: D + X
.insn bb:9002 bb:9005
9002  m0          iny                      ; the shared step of the three-byte items
9003  m0          iny
9004  m0          iny
9005  m0          lda $0000,y              ; the item's first byte
9008  m0          and #$00ff
900b  m0          cmp #$00ef
900e  m0          bcc $8ffc                ; a field item
9010  m0          eor #$00ff
9013  m0          asl a
9014  m0          tax
9015  m0          jmp ($9018,x)            ; template_command_table
.data bb:9018 bb:9039 template_command_table
.insn bb:903a bb:9041 bb:9048 bb:9062 bb:9071 bb:9096 bb:90ab bb:90bc
903a  m0          plb                      ; obj_template_abort
903b  m0          pea $0000
903e  m0          pld
903f  m0          sec
9040  m0          rtl
9041  m0          plb                      ; template_cmd_end
9042  m0          pea $0000
9045  m0          pld
9046  m0          clc
9047  m0          rtl
9048  m0          pea $0000                ; template_cmd_end_priority
904b  m0          pld
904c  m0          ldx $76                  ; X still holds the command index
904e  m0          lda $0e,x
9050  m0          and #$ffbf
9053  m0          sta $0e,x
9055  m0          lda $1e,x
9057  m0          and #$cfff
905a  m0          ora #$2000
905d  m0          sta $1e,x
905f  m0          jmp $9041                ; choice: on through the end command, whose PLB pulls the entry data bank
9062  m0          pea $0000                ; template_cmd_behaviour
9065  m0          pld
9066  m0          ldx $76                  ; the record (obj_set_behaviour keeps X)
9068  m0          lda $0001,y
906b  m0          jsl $bbb880              ; obj_set_behaviour
906f  m0          bra $9002
9071  m0          pea $0000                ; template_cmd_attr_flags_area
9074  m0          pld
9075  m0          ldx $76
9077  m0          lda $1e,x
9079  m0          eor $0001,y              ; choice: bits 15-12 merged by EOR / AND / EOR
907c  m0          and #$0fff
907f  m0          eor $0001,y
9082  m0          sta $1e,x
9084  m0          lda $000775              ; area_flags
9088  m0          and #$0002
908b  m0          beq $9094
908d  m0          lda $1e,x
908f  m0          ora #$3000
9092  m0          sta $1e,x
9094  m0          bra $90b9                ; choice: on through the jump of the draw-order command
9096  m0          pea $0000                ; template_cmd_attr_flags
9099  m0          pld
909a  m0          ldx $76
909c  m0          lda $1e,x
909e  m0          eor $0001,y
90a1  m0          and #$0fff
90a4  m0          eor $0001,y
90a7  m0          sta $1e,x
90a9  m0          bra $90b9
90ab  m0          pea $0000                ; template_cmd_draw_order
90ae  m0          pld
90af  m0          ldx $76
90b1  m0          lda $0001,y
90b4  m0          sta $0e,x
90b6  m0          jsr $90bc                ; keeps X
90b9  m0          jmp $9002
; obj_draw_order_insert: R = slot_ptr with its key K in DP $1A; the records it
; passes move one place, R is written once at its last position.
; choice: R stored once at the end rather than at every position it passes (the
; list ends the same; a store per step does not fit before $9119).
90bc  m0          phx
90bd  m0          phy
90be  m0          phb
90bf  m0          phk
90c0  m0          plb
90c1  m0          ldx $76
90c3  m0          lda $0e,x
90c5  m0          sta $1a
90c7  m0          txa
90c8  m0          ldx #$fffe
90cb  m0          inx                      ; the scan, with no bound of its own
90cc  m0          inx
90cd  m0          cmp $1524,x              ; draw_order_list
90d0  m0          bne $90cb
90d2  m0          txa
90d3  m0          beq $9101                ; position 0: toward the back only
90d5  m0          cpx #$0038
90d8  m0          bcs $90e4                ; position 28: toward the front only
90da  m0          ldy $1526,x
90dd  m0          lda $1a
90df  m0          cmp $000e,y
90e2  m0          bcc $90fb
90e4  m0          cpx #$0002
90e7  m0          beq $9110
90e9  m0          ldy $1522,x
90ec  m0          lda $1a
90ee  m0          cmp $000e,y
90f1  m0          bcc $9110
90f3  m0          tya
90f4  m0          sta $1524,x
90f7  m0          dex
90f8  m0          dex
90f9  m0          bra $90e4
90fb  m0          tya
90fc  m0          sta $1524,x
90ff  m0          inx
9100  m0          inx
9101  m0          cpx #$0038
9104  m0          bcs $9110
9106  m0          ldy $1526,x
9109  m0          lda $1a
910b  m0          cmp $000e,y
910e  m0          bcc $90fb
9110  m0          lda $76
9112  m0          sta $1524,x
9115  m0          plb
9116  m0          ply
9117  m0          plx
9118  m0          rts
.insn bb:9119 bb:9137 bb:9144 bb:9148 bb:917e bb:9190 bb:91b4 bb:91c9 bb:91f4 bb:92c2 bb:9350 bb:936b
9119  m0          pea $0000                ; template_cmd_palette
911c  m0          pld
911d  m0          lda $0001,y
9120  m0          phb
9121  m0          phk
9122  m0          plb
9123  m0          jsr $95c8                ; obj_palette_acquire
9126  m0          ldx $76
9128  m0          sta $1a
912a  m0          lda $1e,x
912c  m0          and #$f1ff
912f  m0          ora $1a
9131  m0          sta $1e,x
9133  m0          plb
9134  m0          jmp $9002                ; choice: a jump back to the shared step
9137  m0          pea $0000                ; template_cmd_palette_pair
913a  m0          pld
913b  m0          lda $0001,y
913e  m0          jsr $9148                ; leaves X = slot_ptr
9141  m0          jmp $9002
9144  m0          jsr $9148                ; obj_palettes_acquire_pair, long entry
9147  m0          rtl
9148  m0          phb
9149  m0          phk
914a  m0          plb
914b  m0          sta $42
914d  m0          xba
914e  m0          and #$00ff
9151  m0          jsr $95c8
9154  m0          ldx $76
9156  m0          and #$0e00
9159  m0          ora #$8002
915c  m0          pha
915d  m0          lda $26,x
915f  m0          and #$4000
9162  m0          ora $01,s
9164  m0          sta $26,x
9166  m0          pla
9167  m0          lda $42
9169  m0          and #$00ff
916c  m0          jsr $95c8
916f  m0          ldx $76
9171  m0          sta $42
9173  m0          lda $1e,x
9175  m0          and #$f1ff
9178  m0          ora $42
917a  m0          sta $1e,x
917c  m0          plb
917d  m0          rts
917e  m0          pea $0000                ; template_cmd_script
9181  m0          pld
9182  m0          lda $0001,y
9185  m0          phy
9186  m0          jsl $b9a003              ; script_start_new_object
918a  m0          ply
918b  m0          ldx $76
918d  m0          jmp $9002
9190  m0          pea $0000                ; template_cmd_frame
9193  m0          pld
9194  m0          lda $0001,y
9197  m0          and #$00ff
919a  m0          asl a
919b  m0          tax
919c  m0          lda $0002,y
919f  m0          and #$00ff
91a2  m0          sta $1a
91a4  m0          asl a
91a5  m0          asl a
91a6  m0          adc $1a                  ; choice: 5 x i with no CLC, the shifts of a byte leave the carry clear
91a8  m0          clc
91a9  m0          adc $b9b6e7,x            ; frame_base_table
91ad  m0          ldx $76
91af  m0          sta $24,x
91b1  m0          jmp $9002
91b4  m0          pea $0000                ; template_cmd_call
91b7  m0          pld
91b8  m0          phy
91b9  m0          lda $0001,y
91bc  m0          tay
91bd  m0          ldx $76
91bf  m0          jsl $bb8ff9              ; obj_template_run_nested
91c3  m0          ply
91c4  m0          ldx $76
91c6  m0          jmp $9002
91c9  m0          pea $0000                ; template_cmd_call_if
91cc  m0          pld
91cd  m0          phy
91ce  m0          lda $0001,y
91d1  m0          tax
91d2  m0          lda $00,x
91d4  m0          and $0003,y
91d7  m0          bne $91de
91d9  m0          lda $0005,y
91dc  m0          bra $91e1
91de  m0          lda $0007,y
91e1  m0          tay
91e2  m0          ldx $76
91e4  m0          jsl $bb8ff9
91e8  m0          ply
91e9  m0          tya
91ea  m0          clc
91eb  m0          adc #$0009
91ee  m0          tay
91ef  m0          ldx $76
91f1  m0          jmp $9005
91f4  m0          pea $0000                ; template_cmd_graphics
91f7  m0          pld
91f8  m0          lda $0001,y
91fb  m0          sta $1e                  ; behaviour b
91fd  m0          lda $0003,y
9200  m0          sta $20                  ; palette id p
9202  m0          lda $0005,y
9205  m0          and #$00ff
9208  m0          asl a
9209  m0          asl a
920a  m0          tax
920b  m0          lda $c00000,x            ; sprite_graphics_table: tile data address
920f  m0          sta $1a
9211  m0          lda $c00002,x            ; bank and tile count
9215  m0          sta $1c
9217  m0          xba
9218  m0          and #$00ff
921b  m0          adc #$001f               ; choice: no CLC (the index shifts left the carry clear)
921e  m0          lsr a
921f  m0          lsr a
9220  m0          lsr a
9221  m0          lsr a
9222  m0          lsr a
9223  m0          sta $24                  ; 32-tile blocks
9225  m0          phb
9226  m0          phb
9227  m0          pla
9228  m0          sta $22                  ; the entry bank ($FF) twice
922a  m0          phk
922b  m0          plb
922c  m0          phy
922d  m0          lda $20
922f  m0          jsr $95c8                ; obj_palette_acquire
9232  m0          ply
9233  m0          bcs $9297
9235  m0          ldx $76
9237  m0          pha
9238  m0          lda $1e,x
923a  m0          and #$f1ff
923d  m0          ora $01,s
923f  m0          sta $1e,x
9241  m0          pla
9242  m0          ldx #$0878               ; a live record of the same behaviour
9245  m0          lda $00,x
9247  m0          cmp $1e
9249  m0          beq $929a
924b  m0          txa
924c  m0          clc
924d  m0          adc #$006e
9250  m0          tax
9251  m0          cpx #$1480
9254  m0          bcc $9245
9256  m0          ldx $76
9258  m0          phy
9259  m0          lda $24
925b  m0          jsr $9529                ; obj_block_alloc_run
925e  m0          ply
925f  m0          bcs $9288
9261  m0          lda $1e,x
9263  m0          and #$01ff
9266  m0          jsl $b78009              ; gfx_queue_vram_dma_tiles
926a  m0          bcc $92a7
926c  m0          lda $155e                ; vram_queue_tail; the carry is set
926f  m0          sbc #$0008
9272  m0          sta $155e
9275  m0          tax
9276  m0          stz $1568,x
9279  m0          ldx $76
927b  m0          lda $24
927d  m0          dec a
927e  m0          bne $9285
9280  m0          jsr $9577                ; obj_block_free
9283  m0          bra $9288
9285  m0          jsr $9596                ; obj_block_free_run
9288  m0          ldx $76
928a  m0          jsr $9726                ; obj_palette_release
928d  m0          bcs $9297
928f  m0          lda $e8                  ; cgram_queue_write
9291  m0          dec a
9292  m0          and #$000f
9295  m0          sta $e8
9297  m0          jmp $903a
929a  m0          lda $1e,x                ; F's tiles, flips and priority; the record's palette
929c  m0          ldx $76
929e  m0          eor $1e,x
92a0  m0          and #$f1ff
92a3  m0          eor $1e,x
92a5  m0          sta $1e,x
92a7  m0          ldx $76
92a9  m0          lda $1e
92ab  m0          jsl $bbb880              ; obj_set_behaviour
92af  m0          stz $20,x
92b1  m0          stz $26,x
92b3  m0          stz $1c,x
92b5  m0          pei ($22)
92b7  m0          plb
92b8  m0          plb
92b9  m0          iny                      ; choice: past the six bytes by INY
92ba  m0          iny
92bb  m0          iny
92bc  m0          iny
92bd  m0          iny
92be  m0          iny
92bf  m0          jmp $9005
92c2  m0          pea $0000                ; template_cmd_place_relative
92c5  m0          pld
92c6  m0          lda $0001,y
92c9  m0          and #$00ff
92cc  m0          cmp #$0080               ; sign-extended
92cf  m0          bcc $92d4
92d1  m0          ora #$ff00
92d4  m0          sta $1a
92d6  m0          ldx $70                  ; current_object_ptr
92d8  m0          bit $1e,x
92da  m0          bvc $92e0
92dc  m0          tdc                      ; choice: negated as 0 - x, the 0 from the direct page
92dd  m0          sec
92de  m0          sbc $1a
92e0  m0          clc
92e1  m0          adc $12,x
92e3  m0          ldx $76
92e5  m0          sta $12,x
92e7  m0          lda $0002,y
92ea  m0          and #$00ff
92ed  m0          cmp #$0080
92f0  m0          bcc $92f5
92f2  m0          ora #$ff00
92f5  m0          sta $1a
92f7  m0          ldx $70
92f9  m0          bit $1e,x
92fb  m0          bpl $9301
92fd  m0          tdc
92fe  m0          sec
92ff  m0          sbc $1a
9301  m0          clc
9302  m0          adc $16,x
9304  m0          ldx $76
9306  m0          sta $16,x
9308  m0          phb
9309  m0          phy
930a  m0          phk
930b  m0          plb
930c  m0          ldy $70
930e  m0          lda $000e,y
9311  m0          inc a
9312  m0          sta $0e,x
9314  m0          lda $0026,y
9317  m0          and #$800f
931a  m0          cmp #$8002
931d  m0          bne $932d
931f  m0          lda $0026,y
9322  m0          and #$c000
9325  m0          cmp #$c000
9328  m0          beq $9330
932a  m0          tdc                      ; choice: 0 from the direct page
932b  m0          bra $9330
932d  m0          lda $0026,y
9330  m0          sta $26,x
9332  m0          lda $0010,y
9335  m0          sta $10,x
9337  m0          lda $0014,y
933a  m0          sta $14,x
933c  m0          lda $001e,y
933f  m0          eor $1e,x
9341  m0          and #$f000
9344  m0          eor $1e,x
9346  m0          sta $1e,x
9348  m0          jsr $90bc                ; obj_draw_order_insert
934b  m0          ply
934c  m0          plb
934d  m0          jmp $9002
9350  m0          pea $0000                ; template_cmd_place_contact
9353  m0          pld
9354  m0          ldx $76
9356  m0          lda $001867              ; contact_point_x
935a  m0          sta $12,x
935c  m0          lda $001869              ; contact_point_y
9360  m0          sta $16,x
9362  m0          lda #$00f8
9365  m0          sta $0e,x
9367  m0          iny
9368  m0          jmp $9005
936b  m0          pea $0000                ; template_cmd_axis_range
936e  m0          pld
936f  m0          ldx $76
9371  m0          stz $4c,x
9373  m0          stz $4a,x
9375  m0          stz $38,x
9377  m0          stz $6c,x
9379  m0          stz $5a,x
937b  m0          stz $58,x
937d  m0          phy
937e  m0          lda $0001,y
9381  m0          tay
9382  m0          ldx $76
9384  m0          jsl $bb8ff9
9388  m0          ply
9389  m0          ldx $76
938b  m0          lda $0003,y
938e  m0          and #$00ff
9391  m0          ora $06,x
9393  m0          sta $06,x
9395  m0          and #$0004
9398  m0          beq $939f
939a  m0          lda #$c000
939d  m0          sta $26,x
939f  m0          lda $0003,y
93a2  m0          and #$0f00
93a5  m0          asl a
93a6  m0          asl a
93a7  m0          asl a
93a8  m0          asl a
93a9  m0          sta $48,x                ; script_callback
93ab  m0          lda $0004,y
93ae  m0          and #$00f0
93b1  m0          xba
93b2  m0          sta $1a
93b4  m0          lda $0004,y
93b7  m0          and #$000f
93ba  m0          asl a
93bb  m0          asl a
93bc  m0          asl a
93bd  m0          asl a
93be  m0          ora $1a
93c0  m0          sta $46,x                ; script_pos
93c2  m0          sta $6a,x
93c4  m0          lda $0004,y
93c7  m0          and #$ff00
93ca  m0          jsr $9441                ; choice: template_shift_signed4, its address in the next page just before template_cmd_store_facing
93cd  m0          sta $44,x                ; script_rate
93cf  m0          lda $06,x
93d1  m0          and #$0080
93d4  m0          bne $93da
93d6  m0          lda $12,x
93d8  m0          bra $93dc
93da  m0          lda $16,x
93dc  m0          sta $1a
93de  m0          lda $0006,y
93e1  m0          and #$00ff
93e4  m0          asl a
93e5  m0          asl a
93e6  m0          asl a
93e7  m0          sta $1c
93e9  m0          lda $1a
93eb  m0          sec
93ec  m0          sbc $1c
93ee  m0          sta $5c,x                ; motion_anchor_x
93f0  m0          lda $0007,y
93f3  m0          and #$00ff
93f6  m0          asl a
93f7  m0          asl a
93f8  m0          asl a
93f9  m0          clc
93fa  m0          adc $1a
93fc  m0          sta $5e,x                ; motion_anchor_y
93fe  m0          lda $0008,y
