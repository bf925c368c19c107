; Bank $B2, page $EC00: the registered flag watcher with its slow counter,
; and a stray jump.
.page b2:ec00
.total 31
.modes m0=31

; Stray: no routine comes here.
.routine stray_jump b2:ecad b2:ecaf 1 m0=1
ecad  m0          jmp $1a00

.routine obj_flag_watcher_dispatch b2:eceb b2:eced 1 m0=1
eceb  m0          jmp ($ecee,x)
.data b2:ecee b2:ecf3 flag_watcher_states

; First state: register, consume the status bits, or remove.
.routine flag_watcher_first b2:ecf4 b2:ed1f 17 m0=17
.insn b2:ecfc b2:ed02 b2:ed19 b2:ed1d
ecf4  m0          lda $0696
ecf7  m0          bit #$0001
ecfa  m0          beq $ed05
ecfc  m0          stz $1c97
ecff  m0          jsr $e53b              ; obj_delete_and_wipe
ed02  m0          jml [$04f5]
ed05  m0          tyx
ed06  m0          inc $38,x
ed08  m0          stx $1c97
ed0b  m0          lda #imm
ed0e  m0          trb $05fb              ; mode_status_bits
ed11  m0          beq $ed1d
ed13  m0          tyx
ed14  m0          inc $38,x
ed16  m0          lda #imm               ; sound effect
ed19  m0          jsl $b28012            ; snd_queue_effect
ed1d  m0          jml [$04f5]

; Second state: the slow counter.
.routine flag_watcher_counter b2:ed20 b2:ed3c 12 m0=12
.insn b2:ed36 b2:ed3b
ed20  m0          lda $00                ; frame_tick
ed22  m0          bit #$0007
ed25  m0          bne $ed1d
ed27  m0          lda $005c,y
ed2a  m0          inc a
ed2b  m0          cmp #imm               ; limit
ed2e  m0          bcc $ed38
ed30  m0          lda #imm
ed33  m0          tsb $05fd              ; mode_status_bits_2
ed36  m0          bra $ecfc
ed38  m0          sta $005c,y
ed3b  m0          bra $ed1d
