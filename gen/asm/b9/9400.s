; Bank $B9, page $B9:9400: ROM data, three runs of which are decoded as
; code. Their bytes are the game's data, so no instruction can be written
; for them; the interpreter runs whatever they hold.
.page b9:9400
.total 30
.modes m0=30
; The three runs hold 30 entries; only the first address of each is known.
.unknown 30 m0 9512 9518 952c 953c 9560 9582
9512  m0  ???                    ; not determinable: ROM data (the run $9512-$9518)
952c  m0  ???                    ; not determinable: ROM data (the run $952C-$953C)
9560  m0  ???                    ; not determinable: ROM data (the run $9560-$9582)
