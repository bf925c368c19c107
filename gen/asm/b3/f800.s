; Bank $B3, HDMA set-ups: the three-channel set-up with its run fill and
; computed table, and the masked wrapper of the four-table set-up.
.page b3:f800
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 101
.modes m0=79 m1=22
.routine scene_setup_hdma_three_channels b3:f80f b3:f928 95 m0=73 m1=22
.routine scene_setup_hdma_shared_masked b3:f929 b3:f937 6 m0=6
.inmode m0 b3:f80f b3:f8e2
.inmode m1 b3:f8e4 b3:f920
.inmode m0 b3:f922 b3:f928
.inmode m0 b3:f929 b3:f937
.insn f8e2 f920 f92c   ; the mode switches, the return site of the four-table set-up
.insn f80f f928 f929 f937
.operand f810 f815 f828 f833 f83a f841 f848 f864 f86b f876
.operand f87d f880 f888 f88d f894 f89b f8ae f8c1 f8c6 f8cd
.operand f8d5 f8de f8e5 f8eb f8f1 f8f9 f8ff f905 f90d f913
.operand f919 f923 f92d f932
; scene_setup_hdma_three_channels: fixed entries, a run fill, a computed table, channels 1 to 3
f80f  m0     lda #imm
f812  m0     sta $80                ; vram_queue_budget
f814  m0     lda #imm
f817  m0     sta $7ea15a
f81b  m0     sta $7ea15d
f81f  m0     sta $7ea1ea
f823  m0     sta $7ea1ed
f827  m0     lda #imm
f82a  m0     sta $7ea15b
f82e  m0     sta $7ea15e
f832  m0     lda #imm
f835  m0     sta $7ea160
f839  m0     lda #imm
f83c  m0     sta $7ea161
f840  m0     lda #imm
f843  m0     sta $7ea163
f847  m0     lda #imm
f84a  m0     sta $7ea1da
f84e  m0     sta $7ea1e4
f852  m0     xba
f853  m0     sta $7ea1dc
f857  m0     sta $7ea1de
f85b  m0     sta $7ea1e0
f85f  m0     sta $7ea1e2
f863  m0     lda #imm
f866  m0     sta $7ea1f0
f86a  m0     lda #imm
f86d  m0     sta $7ea1eb
f871  m0     sta $7ea1ee
f875  m0     lda #imm
f878  m0     sta $7ea1f1
f87c  m0     ldx #imm
f87f  m0     lda #imm
f882  m0     sta $7ea1fa,x
f886  m0     inx
f887  m0     cpx #imm
f88a  m0     bne $f87f
f88c  m0     lda #imm
f88f  m0     sta $7ea1fa,x
f893  m0     lda #imm
f896  m0     sta $7ea1fb,x
f89a  m0     lda #imm
f89d  m0     sta $7ea21a
f8a1  m0     sta $7ea21d
f8a5  m0     sta $7ea220
f8a9  m0     sta $7ea223
f8ad  m0     lda #imm
f8b0  m0     sta $7ea21b
f8b4  m0     sta $7ea21e
f8b8  m0     sta $7ea221
f8bc  m0     sta $7ea224
f8c0  m0     ldx #imm
f8c3  m0     txa
f8c4  m0     lsr a
f8c5  m0     and #imm
f8c8  m0     sta $1a
f8ca  m0     txa
f8cb  m0     lsr a
f8cc  m0     and #imm
f8cf  m0     lsr a
f8d0  m0     lsr a
f8d1  m0     lsr a
f8d2  m0     ora $1a
f8d4  m0     ora #imm
f8d7  m0     sta $7ea35a,x
f8db  m0     inx
f8dc  m0     inx
f8dd  m0     cpx #imm
f8e0  m0     bne $f8c3
f8e2  m0     sep #$20
f8e4  m1     ldx #imm
f8e7  m1     stx $4310
f8ea  m1     ldx #imm
f8ed  m1     stx $4312
f8f0  m1     lda #imm
f8f2  m1     sta $4314
f8f5  m1     sta $4317
f8f8  m1     ldx #imm
f8fb  m1     stx $4320
f8fe  m1     ldx #imm
f901  m1     stx $4322
f904  m1     lda #imm
f906  m1     sta $4324
f909  m1     sta $4327
f90c  m1     ldx #imm
f90f  m1     stx $4330
f912  m1     ldx #imm
f915  m1     stx $4332
f918  m1     lda #imm
f91a  m1     sta $4334
f91d  m1     sta $4337
f920  m1     rep #$20
f922  m0     lda #imm
f925  m0     sta $04e4              ; dma_enable_mirror
f928  m0     rts
; scene_setup_hdma_shared_masked: the four-table set-up, then its own budget and fewer enables
f929  m0     jsr $ecbf              ; scene_setup_hdma_four_rom_tables
f92c  m0     lda #imm
f92f  m0     sta $80
f931  m0     lda #imm
f934  m0     trb $04e4
f937  m0     rts
