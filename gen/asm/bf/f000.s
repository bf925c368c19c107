; Bank $BF, page $F000: the bank $BF service table and the three keyed
; lookups behind it. Each lookup picks a list by the number in A and searches
; it for the key byte in DP $08 (the loaded sound set); a key byte with bit 7
; set ends a list and its value word is the default. The searches run with an
; 8-bit accumulator, the rest with 16-bit registers.
.page bf:f000
.total 69
.modes m0=42 m1=27
.inmode m0 bf:f000 bf:f000
.inmode m0 bf:f006 bf:f016
.inmode m0 bf:f028 bf:f02d
.inmode m0 bf:f053 bf:f05d
.inmode m0 bf:f06f bf:f082
.inmode m0 bf:f094 bf:f099
.inmode m1 bf:f018 bf:f026
.inmode m1 bf:f05f bf:f06d
.inmode m1 bf:f084 bf:f092
.routine run_f006 bf:f006 bf:f017 11 m0=11
.routine run_f018 bf:f018 bf:f027 9 m1=9
.routine run_f028 bf:f028 bf:f02d 4 m0=4
.routine run_f053 bf:f053 bf:f05e 9 m0=9
.routine run_f05f bf:f05f bf:f06e 9 m1=9
.routine run_f06f bf:f06f bf:f083 13 m0=13
.routine run_f084 bf:f084 bf:f093 9 m1=9
.routine run_f094 bf:f094 bf:f09c 4 m0=4
.data bf:f003 bf:f005 untranslated_slot
.data bf:f02e bf:f052 untranslated
.data bf:f09d bf:f3ff list_table   ; the list table, then the lists (their length is the ROM's)

; bf_service_table: slots at $F000, $F006 and $F009; the slot at $F003 is not translated.
.insn bf:f000 bf:f006 bf:f009
.insn bf:f024 bf:f026 bf:f028 bf:f02b bf:f02c bf:f02d bf:f06b bf:f06d bf:f06f bf:f072 bf:f073 bf:f074 bf:f090 bf:f092 bf:f094 bf:f097 bf:f098 bf:f099
f000  m0  jmp $f00c              ; bf_keyed_lookup
f006  m0  jmp $f053              ; bf_keyed_lookup_8012
f009  m0  jmp $f078              ; bf_keyed_lookup_8024

; bf_keyed_lookup: A = the value found, or the list's default.
.routine bf_keyed_lookup bf:f00c bf:f02d 22 m0=13 m1=9
f00c  m0  phb                    ; save the caller's data bank
f00d  m0  phk                   
f00e  m0  plb                    ; data bank = $BF
f00f  m0  phy                   
f010  m0  asl a                  ; list number x 2; bit 15 drops out
f011  m0  tay                   
f012  m0  lda $f09d,y            ; list table
f015  m0  tay                   
f016  m0  sep #$20              
f018  m1  lda $0000,y            ; key byte of the entry
f01b  m1  bmi $f026              ; end of list: its value is the default
f01d  m1  cmp $08                ; sound_set_index
f01f  m1  beq $f026             
f021  m1  iny                   
f022  m1  iny                   
f023  m1  iny                   
f024  m1  bra $f018             
f026  m1  rep #$20              
f028  m0  lda $0001,y            ; value word
f02b  m0  ply                   
f02c  m0  plb                    ; N and Z now describe the restored data bank
f02d  m0  rtl                   

; bf_keyed_lookup_8012: the value goes on to snd_queue_effect, whose RTL returns to the caller of the slot.
.routine bf_keyed_lookup_8012 bf:f053 bf:f077 22 m0=13 m1=9
f053  m0  phb                    ; save the caller's data bank
f054  m0  phk                   
f055  m0  plb                    ; data bank = $BF
f056  m0  phy                   
f057  m0  asl a                  ; list number x 2; bit 15 drops out
f058  m0  tay                   
f059  m0  lda $f09d,y            ; list table
f05c  m0  tay                   
f05d  m0  sep #$20              
f05f  m1  lda $0000,y            ; key byte of the entry
f062  m1  bmi $f06d              ; end of list: its value is the default
f064  m1  cmp $08                ; sound_set_index
f066  m1  beq $f06d             
f068  m1  iny                   
f069  m1  iny                   
f06a  m1  iny                   
f06b  m1  bra $f05f             
f06d  m1  rep #$20              
f06f  m0  lda $0001,y            ; value word
f072  m0  ply                   
f073  m0  plb                    ; N and Z now describe the restored data bank
f074  m0  jml $b28012           

; bf_keyed_lookup_8024: the value goes on to snd_request_channel_state, whose RTL returns to the caller of the slot.
.routine bf_keyed_lookup_8024 bf:f078 bf:f09c 22 m0=13 m1=9
f078  m0  phb                    ; save the caller's data bank
f079  m0  phk                   
f07a  m0  plb                    ; data bank = $BF
f07b  m0  phy                   
f07c  m0  asl a                  ; list number x 2; bit 15 drops out
f07d  m0  tay                   
f07e  m0  lda $f09d,y            ; list table
f081  m0  tay                   
f082  m0  sep #$20              
f084  m1  lda $0000,y            ; key byte of the entry
f087  m1  bmi $f092              ; end of list: its value is the default
f089  m1  cmp $08                ; sound_set_index
f08b  m1  beq $f092             
f08d  m1  iny                   
f08e  m1  iny                   
f08f  m1  iny                   
f090  m1  bra $f084             
f092  m1  rep #$20              
f094  m0  lda $0001,y            ; value word
f097  m0  ply                   
f098  m0  plb                    ; N and Z now describe the restored data bank
f099  m0  jml $b28024           
