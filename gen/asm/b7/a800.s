; Bank $B7, area flag test: reached through the sprite service slot $B7:8033.
.page b7:a800
.total 3
.modes m0=3

; bg_test_area_flags: z from bit 12 of area_flags, A = area_flags.
.routine bg_test_area_flags b7:a8f0 b7:a8f6 3 m0=3
.insn b7:a8f0 b7:a8f3 b7:a8f6
a8f0  m0  lda $0777              ; area_flags through the data bank
a8f3  m0  bit #$1000             ; bit 12 alone sets z; n and v unchanged
a8f6  m0  rtl
