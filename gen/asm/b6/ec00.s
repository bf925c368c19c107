; Bank $B6, $EC00 page: the text object's handler and states, and the head of
; its sub-state routines (palette cycle, fade out, the fade's scaling loop).
.page b6:ec00
.total 189
.modes m0=187 m1=2
; the handler's entries and those of the sub-state routines, each counted on its own
.share text_handler ee51 ef7a 133 m0=133
.share text_substates ef8f efff 56 m0=54 m1=2

; obj_text_handler: X = the state index times two.
.routine obj_text_handler b6:ee51 b6:ee53 1 m0=1
.data b6:ee54 b6:ee5b obj_text_state_table
ee51  m0  jmp ($ee54,x)          ; obj_text_state_table

; obj_text_state_pad: one blank cell after an odd number of cells.
.routine obj_text_state_pad b6:ee5c b6:ee91 22 m0=22
.insn b6:ee89 b6:ee8c b6:ee8f
ee5c  m0  ldx $70                ; current_object_ptr
ee5e  m0  lda #imm               ; size in $1d
ee61  m0  sta $1c
ee63  m0  lda #imm               ; source bank in $1c
ee66  m0  sta $1b
ee68  m0  lda #imm               ; the blank glyph
ee6b  m0  sta $1a
ee6d  m0  lda $5c,x              ; cell counter
ee6f  m0  clc
ee70  m0  adc $1e,x              ; + attr
ee72  m0  and #imm
ee75  m0  sta $3e                ; upper half's tile
ee77  m0  jsl $b78009            ; gfx_queue_vram_dma_tiles
ee7b  m0  bcs $ee8f              ; refused
ee7d  m0  lda $3e
ee7f  m0  clc
ee80  m0  adc #imm               ; lower half's tile
ee83  m0  jsl $b78009
ee87  m0  bcs $ee8f
ee89  m0  jsr $f0f6              ; obj_text_char_count_step
ee8c  m0  jmp $ef41              ; obj_text_finish_upload
ee8f  m0  jml [$04f5]            ; object_continuation_vector

; obj_text_state_init: the bank bytes, the counter and the string address.
.routine obj_text_state_init b6:ee92 b6:eeb3 17 m0=17
ee92  m0  tyx
ee93  m0  lda #imm               ; string bank, glyph data bank
ee96  m0  sta $4c,x              ; field_4c
ee98  m0  stz $5c,x              ; motion_anchor_x: no cells yet
ee9a  m0  lda $5e,x              ; string selector
ee9c  m0  bmi $eeac
ee9e  m0  asl a
ee9f  m0  tax
eea0  m0  lda $7ea7ba,x          ; string table
eea4  m0  clc
eea5  m0  adc #imm
eea8  m0  ldx $70                ; choice: the record back in X from current_object_ptr
eeaa  m0  bra $eeaf
eeac  m0  lda #imm               ; the fixed string
eeaf  m0  sta $5e,x              ; motion_anchor_y: next character
eeb1  m0  inc $38,x              ; state + 1
eeb3  m0  txy

; obj_text_state_upload: one cell per pass, as long as the queue takes them.
.routine obj_text_state_upload b6:eeb4 b6:ef40 65 m0=65
.insn b6:ef2a b6:ef31 b6:ef3e
eeb4  m0  tyx
eeb5  m0  lda #imm               ; size in $1d
eeb8  m0  sta $1c
eeba  m0  lda #imm               ; source bank in $1c
eebd  m0  sta $1b
eebf  m0  lda $4c,x              ; the two bank bytes
eec1  m0  pha
eec2  m0  plb                    ; the string's bank
eec3  m0  ldy $5e,x              ; choice: the character read through Y, absolute
eec5  m0  lda $0000,y
eec8  m0  plb                    ; the glyph table's bank
eec9  m0  and #imm
eecc  m0  beq $ef34              ; end of the string
eece  m0  sec
eecf  m0  sbc #imm               ; first glyph code
eed2  m0  bmi $ef09              ; below it: a blank cell
eed4  m0  tay
eed5  m0  lda $f42c,y            ; glyph table
eed8  m0  and #imm
eedb  m0  xba
eedc  m0  lsr a
eedd  m0  lsr a
eede  m0  clc
eedf  m0  adc #imm
eee2  m0  sta $1a                ; glyph source address
eee4  m0  lda $5c,x
eee6  m0  clc
eee7  m0  adc $1e,x
eee9  m0  and #imm
eeec  m0  sta $3e
eeee  m0  jsl $b78009            ; upper half
eef2  m0  bcs $ef31
eef4  m0  lda $1a                ; carry clear from the accepted call
eef6  m0  adc #imm
eef9  m0  sta $1a
eefb  m0  lda $3e
eefd  m0  clc
eefe  m0  adc #imm
ef01  m0  jsl $b78009            ; lower half
ef05  m0  bcs $ef31
ef07  m0  bra $ef2a
ef09  m0  lda #imm               ; the blank glyph
ef0c  m0  sta $1a
ef0e  m0  lda $5c,x
ef10  m0  clc
ef11  m0  adc $1e,x
ef13  m0  and #imm
ef16  m0  sta $3e
ef18  m0  jsl $b78009
ef1c  m0  bcs $ef31
ef1e  m0  lda $3e
ef20  m0  clc
ef21  m0  adc #imm
ef24  m0  jsl $b78009
ef28  m0  bcs $ef31
ef2a  m0  jsr $f0f6              ; obj_text_char_count_step
ef2d  m0  inc $5e,x              ; next character
ef2f  m0  bra $eebf
ef31  m0  jml [$04f5]            ; refused: the same cell next frame
ef34  m0  lda $5c,x
ef36  m0  lsr a
ef37  m0  bcc $ef41              ; an even number of cells
ef39  m0  lda #imm               ; the pad state
ef3c  m0  sta $38,x
ef3e  m0  jmp $ee5c              ; obj_text_state_pad

; obj_text_finish_upload: trims the counter, enters the run state.
.routine obj_text_finish_upload b6:ef41 b6:ef55 10 m0=10
ef41  m0  lda $5c,x
ef43  m0  and #imm
ef46  m0  beq $ef50
ef48  m0  lda $5c,x
ef4a  m0  sec
ef4b  m0  sbc #imm
ef4e  m0  sta $5c,x
ef50  m0  lda #imm               ; the run state
ef53  m0  sta $38,x
ef55  m0  txy                    ; choice: the record back in Y for the run state

; obj_text_state_run: lifetime, the sprite list push, the sub-state, the motion.
.routine obj_text_state_run b6:ef56 b6:ef7a 18 m0=18
.insn b6:ef5f b6:ef62 b6:ef71 b6:ef74 b6:ef78
.data b6:ef7b b6:ef8e obj_text_substate_table
ef56  m0  tyx
ef57  m0  lda $6c,x              ; work_6c: lifetime, 0 = unlimited
ef59  m0  beq $ef62
ef5b  m0  dec $6c,x
ef5d  m0  bne $ef62
ef5f  m0  jmp $f27d              ; obj_exit_delete
ef62  m0  ldy $0541              ; spr_emit_list_ptr
ef65  m0  stx $00,y
ef67  m0  iny
ef68  m0  iny
ef69  m0  sty $0541
ef6c  m0  txy
ef6d  m0  lda $60,x              ; motion_range_x: the sub-state
ef6f  m0  asl a
ef70  m0  tax
ef71  m0  jsr ($ef7b,x)          ; obj_text_substate_table
ef74  m0  jsl $b9e000            ; motion_run
ef78  m0  jml [$04f5]

; obj_text_substate_idle
.routine obj_text_substate_idle b6:ef8f b6:ef8f 1 m0=1
ef8f  m0  rts

; obj_text_palette_cycle: the next palette of the list when the count runs out.
.routine obj_text_palette_cycle b6:ef90 b6:efac 15 m0=15
ef90  m0  tyx
ef91  m0  dec $68,x              ; frames left
ef93  m0  bne $efac
ef95  m0  lda $66,x              ; reload
ef97  m0  sta $68,x
ef99  m0  ldy $64,x              ; next list word
ef9b  m0  lda $0000,y
ef9e  m0  bpl $efa4
efa0  m0  ldy $62,x              ; the end: back to the list start
efa2  m0  bra $ef9b
efa4  m0  iny
efa5  m0  iny
efa6  m0  sty $64,x
efa8  m0  jsl $bb85a0            ; obj_palette_change
efac  m0  rts

; obj_text_fade_out_start: falls into the step.
.routine obj_text_fade_out_start b6:efad b6:efc2 9 m0=9
efad  m0  jsl $b6f0c6            ; obj_text_fade_prepare: X is left at 2 x id
efb1  m0  tyx
efb2  m0  inc $60,x              ; the step is the next sub-state
efb4  m0  lda $1e,x
efb6  m0  and #imm
efb9  m0  ora #imm
efbc  m0  sta $1e,x
efbe  m0  lda #imm               ; starting factor
efc1  m0  sta $64,x

; obj_text_fade_out_step: the object goes once the factor is below zero.
.routine obj_text_fade_out_step b6:efc3 b6:efca 5 m0=5
efc3  m0  tyx
efc4  m0  lda $64,x
efc6  m0  sec
efc7  m0  sbc $62,x              ; factor step
efc9  m0  bmi $f03a

; obj_text_fade_apply: A = the new factor; the scaling loop goes on at $f000.
.routine obj_text_fade_apply_head b6:efcb b6:efff 26 m0=24 m1=2
.inmode m1 b6:efcf b6:efd2
.insn b6:efd7 b6:efed b6:eff0 b6:effc
efcb  m0  sta $64,x
efcd  m0  sep #$20
efcf  m1  sta $4202              ; WRMPYA: the factor
efd2  m1  rep #$20
efd4  m0  and #imm               ; end mask
efd7  m0  bne $f03f              ; the fade has ended
efd9  m0  lda #imm               ; number of colours
efdc  m0  sta $3a
efde  m0  lda #imm               ; the colours' bank in the high byte
efe1  m0  sta $47
efe3  m0  lda $66,x              ; the colours' ROM address
efe5  m0  sta $46
efe7  m0  ldx #imm               ; fade buffer
efea  m0  ldy #imm               ; first colour
efed  m0  lda [$46],y
efef  m0  pha                    ; choice: the colour kept on the stack for its three fields
eff0  m0  jsr $f0e3              ; obj_text_scale_component: red
eff3  m0  sta $3c
eff5  m0  lda $01,s              ; choice: the colour read back from the stack
eff7  m0  lsr a
eff8  m0  lsr a
eff9  m0  lsr a
effa  m0  lsr a
effb  m0  lsr a
effc  m0  jsr $f0e3              ; green
efff  m0  asl a
