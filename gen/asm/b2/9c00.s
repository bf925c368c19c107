; Bank $B2, circle window page 2: the end of the octant walk and the four
; helpers that write the edge table.
.page b2:9c00
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 108
.modes m0=100 m1=8

; mode_build_circle_window, end: the update for a decision that is not
; negative, the plot of the step and the loop test.
.routine mode_circle_walk_tail b2:9c00 b2:9c14 10 m0=10
.insn b2:9c09 b2:9c10 b2:9c12 b2:9c14
9c00  m0          adc #imm                 ; K2
9c03  m0          sta $1e
9c05  m0          inc $1a
9c07  m0          dec $1c
9c09  m0          jsr $9c56                ; mode_circle_plot_step
9c0c  m0          lda $1a
9c0e  m0          cmp $1c
9c10  m0          bcc $9be2                ; choice: BCC before BEQ (both branch back; either order fits)
9c12  m0          beq $9be2
9c14  m0          rts

; mode_circle_mark_ends: the end words below and above the circle, each at a
; clamped line and its neighbour.
.routine mode_circle_mark_ends b2:9c15 b2:9c55 27 m0=27
.operand b2:9c19 b2:9c20 b2:9c23 b2:9c28 b2:9c2b b2:9c36 b2:9c40 b2:9c43 b2:9c48 b2:9c4b
9c15  m0          lda $1c
9c17  m0          clc                      ; choice: the CLC after the load (either order fits)
9c18  m0          adc #imm                 ; E1
9c1b  m0          asl a
9c1c  m0          tax
9c1d  m0          bpl $9c22
9c1f  m0          ldx #imm                 ; N
9c22  m0          cpx #imm                 ; B
9c25  m0          bcc $9c2a
9c27  m0          ldx #imm                 ; M
9c2a  m0          lda #imm                 ; W1
9c2d  m0          sta $7ea45a,x
9c31  m0          sta $7ea45c,x
9c35  m0          lda #imm                 ; E2
9c38  m0          sec
9c39  m0          sbc $1c
9c3b  m0          asl a
9c3c  m0          tax
9c3d  m0          bpl $9c42
9c3f  m0          ldx #imm
9c42  m0          cpx #imm
9c45  m0          bcc $9c4a
9c47  m0          ldx #imm
9c4a  m0          lda #imm                 ; W2
9c4d  m0          sta $7ea45a,x
9c51  m0          sta $7ea458,x
9c55  m0          rts

; mode_circle_plot_step: two lines with edges from the horizontal offset, two
; with edges from the vertical one.
.routine mode_circle_plot_step b2:9c56 b2:9c82 25 m0=25
.operand b2:9c5a b2:9c62 b2:9c70 b2:9c78
9c56  m0          lda $1c
9c58  m0          clc                      ; choice: the CLC after the load (either order fits)
9c59  m0          adc #imm                 ; P1
9c5c  m0          asl a
9c5d  m0          tax
9c5e  m0          jsr $9c83
9c61  m0          lda #imm                 ; P2
9c64  m0          sec
9c65  m0          sbc $1c
9c67  m0          asl a
9c68  m0          tax
9c69  m0          jsr $9c83
9c6c  m0          lda $1a
9c6e  m0          clc                      ; choice: the CLC after the load (either order fits)
9c6f  m0          adc #imm                 ; P3
9c72  m0          asl a
9c73  m0          tax
9c74  m0          jsr $9cb8
9c77  m0          lda #imm                 ; P4
9c7a  m0          sec
9c7b  m0          sbc $1a
9c7d  m0          asl a
9c7e  m0          tax
9c7f  m0          jsr $9cb8
9c82  m0          rts

; mode_circle_edges_from_x / _from_y: clamp the line index (N from the TAX of
; the caller), then the right edge (capped) and the left edge (0 when
; negative), each by a one-byte store.
.routine mode_circle_edges_from_x b2:9c83 b2:9cb7 23 m0=19 m1=4
.operand b2:9c86 b2:9c89 b2:9c8e b2:9c94 b2:9c97 b2:9c9c b2:9ca7
.inmode m1 b2:9ca0 b2:9ca4
.inmode m1 b2:9cb1 b2:9cb5
9c83  m0          bpl $9c88
9c85  m0          ldx #imm
9c88  m0          cpx #imm
9c8b  m0          bcc $9c90
9c8d  m0          ldx #imm
9c90  m0          lda $1a
9c92  m0          clc                      ; choice: the CLC after the load (either order fits)
9c93  m0          adc #imm                 ; Rx1
9c96  m0          cmp #imm                 ; Rx2
9c99  m0          bcc $9c9e
9c9b  m0          lda #imm                 ; Rx3
9c9e  m0          sep #$20
9ca0  m1          sta $7ea45b,x
9ca4  m1          rep #$20
9ca6  m0          lda #imm                 ; Lx
9ca9  m0          sec
9caa  m0          sbc $1a
9cac  m0          bpl $9caf
9cae  m0          tdc                      ; the direct page register, 0
9caf  m0          sep #$20
9cb1  m1          sta $7ea45a,x
9cb5  m1          rep #$20
9cb7  m0          rts

.routine mode_circle_edges_from_y b2:9cb8 b2:9cec 23 m0=19 m1=4
.operand b2:9cbb b2:9cbe b2:9cc3 b2:9cc9 b2:9ccc b2:9cd1 b2:9cdc
.inmode m1 b2:9cd5 b2:9cd9
.inmode m1 b2:9ce6 b2:9cea
9cb8  m0          bpl $9cbd
9cba  m0          ldx #imm
9cbd  m0          cpx #imm
9cc0  m0          bcc $9cc5
9cc2  m0          ldx #imm
9cc5  m0          lda $1c
9cc7  m0          clc                      ; choice: the CLC after the load (either order fits)
9cc8  m0          adc #imm                 ; Ry1
9ccb  m0          cmp #imm                 ; Ry2
9cce  m0          bcc $9cd3
9cd0  m0          lda #imm                 ; Ry3
9cd3  m0          sep #$20
9cd5  m1          sta $7ea45b,x
9cd9  m1          rep #$20
9cdb  m0          lda #imm                 ; Ly
9cde  m0          sec
9cdf  m0          sbc $1c
9ce1  m0          bpl $9ce4
9ce3  m0          tdc
9ce4  m0          sep #$20
9ce6  m1          sta $7ea45a,x
9cea  m1          rep #$20
9cec  m0          rts
