; Bank $00 copy of the random-pick refill, run by the reset sequence with
; program bank 0. Same bytes and behaviour as $80:8EA8.
.page 00:8c00
.total 9
.modes m0=4 m1=5
.routine kern_reset_random_pick_body 00:8ea8 00:8eb9 9 m0=4 m1=5
8ea8  m0          ldx $06cf              ; random_pick_mask
8eab  m0          stx $06ad              ; random_pick_left
8eae  m0          sep #$20
8eb0  m1          txa
8eb1  m1          sta $06af,x
8eb4  m1          dex
8eb5  m1          bpl $8eb0              ; 16-bit X: stops after index 0
8eb7  m1          rep #$20
8eb9  m0          rts
