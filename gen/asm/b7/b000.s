; Bank $B7, background service table: seven jump slots entered by long calls
; from other banks; each target returns by RTL.
.page b7:b000
.total 7
.modes m0=7

.routine bg_service_table b7:b000 b7:b014 7 m0=7
.insn b7:b000 b7:b003 b7:b006 b7:b009 b7:b00c b7:b00f b7:b012
b000  m0  jmp $f28d              ; bg_setup_area
b003  m0  jmp $f328              ; bg_fill_screen
b006  m0  jmp $d4b1              ; cam_load_bounds
b009  m0  jmp $d8de              ; cam_update
b00c  m0  jmp $c731              ; bg_update_strips_e
b00f  m0  jmp $b86d              ; bg_upload_column
b012  m0  jmp $bb06              ; bg_upload_row
