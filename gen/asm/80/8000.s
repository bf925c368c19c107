; Bank $80, first page: the kernel service table, the register reset, the VRAM
; clear, the soft restart and the frame protocol (NMI busy path, frame starts,
; end of frame, start of mode, change of frame routine).
; The reset entry $80:80C4 and the work-RAM clear $80:8286-$80:82E9 are not here:
; they run in the interpreter.
; choice: where a range is known only up to the start of its last instruction (the
; service table to $808A, kern_restart to $8320, the frame routines), LAST is that
; instruction's last byte.
.page 80:8000
.total 201
.modes m0=123 m1=35 m3=43

; Service table: 31 translated jump slots of the 46 positions $8003 + 3n.
; The untranslated positions hold whatever the ROM has there.
.routine kern_service_table 80:8003 80:808c 31 m0=31
; The untranslated slot positions: no listed instruction starts there (the
; interpreter runs whatever the ROM holds), so they count as uncovered table bytes.
.data 80:800f 80:8011 untranslated_slot
.data 80:802d 80:802f untranslated_slot
.data 80:8039 80:803b untranslated_slot
.data 80:803f 80:8041 untranslated_slot
.data 80:8048 80:804a untranslated_slot
.data 80:8051 80:8053 untranslated_slot
.data 80:805a 80:805c untranslated_slot
.data 80:8066 80:806e untranslated_slot
.data 80:8072 80:807a untranslated_slot
.data 80:8084 80:8089 untranslated_slot
.insn 80:8003 80:8006 80:8009 80:800c 80:8012 80:8015 80:8018 80:801b 80:801e 80:8021
.insn 80:8024 80:8027 80:802a 80:8030 80:8033 80:8036 80:803c 80:8042 80:8045 80:804b
.insn 80:804e 80:8054 80:8057 80:805d 80:8060 80:8063 80:806f 80:807b 80:807e 80:8081 80:808a
8003  m0          jmp $83c3              ; kern_set_frame_routine (entered by JML)
8006  m0          jmp $8384              ; kern_end_frame (entered by JML)
8009  m0          jmp $8258              ; kern_reset_ppu_registers
800c  m0          jmp $8282              ; kern_clear_vram
8012  m0          jmp $898c              ; kern_clear_unused_sprites
8015  m0          jmp $89ca              ; kern_read_joypads
8018  m0          jmp $8c60              ; kern_random
801b  m0          jmp $8cb0              ; kern_clear_vram_regions
801e  m0          jmp $8799              ; kern_cgram_queue_step
8021  m0          jmp $8508              ; kern_fade_step
8024  m0          jmp $8501              ; kern_set_brightness
8027  m0          jmp $84ec              ; kern_return
802a  m0          jmp $91a3              ; kern_store_progress
8030  m0          jmp $8cec              ; kern_vram_dma
8033  m0          jmp $8d2b              ; kern_vram_merge_bytes
8036  m0          jmp $8d5a              ; kern_angle_scale
803c  m0          jmp $839d              ; kern_start_mode (entered by JML)
8042  m0          jmp $8411              ; kern_init_game_state
8045  m0          jmp $9489              ; kern_game_setup
804b  m0          jmp $9399              ; kern_swap_player
804e  m0          jmp $86c9              ; kern_overlay_frame
8054  m0          jmp $87e0              ; kern_dma0_transfer
8057  m0          jmp $8669              ; kern_spawn_lead_object
805d  m0          jmp $b4c8              ; kern_save_ranked_record
8060  m0          jmp $8ea4              ; kern_reset_random_pick
8063  m0          jmp $8eba              ; kern_random_pick
806f  m0          jmp $bcdc              ; kern_fill_rows
807b  m0          jmp $c05a              ; kern_cgram_colour_adjust
807e  m0          jmp $c0f1              ; kern_palette_ids_fill
8081  m0          jmp $c104              ; kern_palette_ids_clear
808a  m0          jmp $87d5              ; kern_cgram_queue_flush

; Register reset body (JSR target): PPU, CPU-side and DMA registers.
.routine kern_reset_registers_body 80:81c5 80:8257 58 m0=3 m1=12 m3=43
.inmode m3 80:81c7 80:8233
.inmode m1 80:8237 80:8255
.insn 80:8235 80:8257
81c5  m0          sep #$30
81c7  m3          ldx #imm               ; first PPU register offset
81c9  m3          stz $2101,x            ; twice: both halves of the write-twice registers
81cc  m3          stz $2101,x
81cf  m3          dex
81d0  m3          cpx #imm               ; last offset (exclusive)
81d2  m3          bne $81c9
81d4  m3          ldx #imm
81d6  m3          stz $4202,x
81d9  m3          dex
81da  m3          cpx #imm
81dc  m3          bne $81d6
81de  m3          lda #imm
81e0  m3          sta $2100              ; INIDISP
81e3  m3          lda #imm
81e5  m3          sta $2115              ; VMAIN
81e8  m3          sta $211a              ; M7SEL
81eb  m3          lda #imm
81ed  m3          sta $420d              ; MEMSEL
81f0  m3          stz $2131              ; CGADSUB
81f3  m3          stz $2133              ; SETINI
81f6  m3          stz $4200              ; NMITIMEN
81f9  m3          lda #imm
81fb  m3          sta $4201              ; WRIO
81fe  m3          lda #imm
8200  m3          sta $2132              ; COLDATA
8203  m3          lda #imm
8205  m3          sta $2130              ; CGWSEL
8208  m3          lda #imm
820a  m3          sta $2106              ; MOSAIC
820d  m3          stz $210d
8210  m3          stz $210d
8213  m3          stz $210f
8216  m3          stz $210f
8219  m3          stz $2111
821c  m3          stz $2111
821f  m3          lda #imm               ; one value for all three vertical scrolls
8221  m3          sta $210e
8224  m3          sta $210e
8227  m3          sta $2110
822a  m3          sta $2110
822d  m3          sta $2112
8230  m3          sta $2112
8233  m3          rep #$30
8235  m0          sep #$20
8237  m1          ldx #imm               ; highest register offset of a channel
823a  m1          stz $4300,x
823d  m1          stz $4310,x
8240  m1          stz $4320,x
8243  m1          stz $4330,x
8246  m1          stz $4340,x
8249  m1          stz $4350,x
824c  m1          stz $4360,x
824f  m1          stz $4370,x
8252  m1          dex
8253  m1          bpl $823a              ; 16-bit X: offset 0 is written before the exit
8255  m1          rep #$20
8257  m0          rts

.routine kern_reset_ppu_registers 80:8258 80:825b 2 m0=2
8258  m0          jsr $81c5
825b  m0          rtl

; VRAM clear body (JSR target): one 64 KiB channel-0 transfer from word 0.
; VMAIN is left as the caller had it.
.routine kern_clear_vram_body 80:825e 80:8281 14 m0=9 m1=5
.inmode m1 80:8275 80:827f
825e  m0          stz $2116
8261  m0          lda #imm
8264  m0          sta $4302
8267  m0          sta $4308
826a  m0          stz $4305              ; DAS0 = 0: 65,536 bytes
826d  m0          lda #imm
8270  m0          sta $4300              ; DMAP0 / BBAD0
8273  m0          sep #$20
8275  m1          lda #imm
8277  m1          sta $4304
827a  m1          lda #imm
827c  m1          sta $420b              ; runs at once
827f  m1          rep #$20
8281  m0          rts

.routine kern_clear_vram 80:8282 80:8285 2 m0=2
8282  m0          jsr $825e
8285  m0          rtl

; Soft restart, entered by JMP from $80:B711. Never returns.
.routine kern_restart 80:82ec 80:8322 20 m0=20
.insn 80:82ff 80:8320
82ec  m0          lda #$0000
82ef  m0          tcd
82f0  m0          ldx #$1fff
82f3  m0          txs
82f4  m0          jsl $bb8564            ; gfx_reset_display
82f8  m0          jsr $81c5
82fb  m0          jsl $808c77            ; kern_boot_vram_init: comes back here with a new S
82ff  m0          stz $04c8
8302  m0          lda #imm
8305  m0          sta $053b
8308  m0          lda #imm
830b  m0          sta $06cf              ; random_pick_mask
830e  m0          jsr $8ea8              ; refill random_pick_table
8311  m0          stz $ba
8313  m0          ldx #imm               ; frame routine address
8316  m0          ldy #imm               ; frame routine bank (low byte)
8319  m0          lda #imm               ; NMI continuation for kern_start_mode
831c  m0          stx $4e
831e  m0          sty $50
8320  m0          jmp $839d

; NMI busy path: call the hook with a return into kern_nmi_exit, then RTI.
.routine kern_nmi_busy 80:832b 80:8336 8 m0=8
.insn 80:8332
832b  m0          phk
832c  m0          pea $8331              ; RTL lands on $8332
832f  m0          jml [$0052]            ; nmi_hook_ptr
8332  m0          ply
8333  m0          plx
8334  m0          pla
8335  m0          pld
8336  m0          rti

.routine kern_hook_brightness 80:8337 80:8343 5 m0=2 m1=3
8337  m0          sep #$20
8339  m1          lda $0004ec            ; long addresses: any DB and D will do
833d  m1          sta $002100
8341  m1          rep #$20
8343  m0          rtl

; Frame starts, reached only through JMP ($004A).
.routine kern_frame_start_a 80:8348 80:8361 13 m0=13
.routine kern_frame_start_b 80:8362 80:836f 6 m0=6
.routine kern_frame_start_c 80:8370 80:8383 9 m0=9
.insn 80:835f 80:836d 80:8381
8348  m0          lda #$1fff             ; fresh stack top
834b  m0          tcs
834c  m0          phk
834d  m0          plb
834e  m0          lda #$832b             ; continuation while the frame runs
8351  m0          sta $4a
8353  m0          inc $00                ; frame_tick
8355  m0          inc $c2
8357  m0          bne $835f
8359  m0          inc $c4
835b  m0          bne $835f
835d  m0          dec $c4                ; both words wrapped: hold the high word at $FFFF
835f  m0          jml [$004e]
8362  m0          lda #$1fff
8365  m0          tcs
8366  m0          lda #$832b
8369  m0          sta $4a
836b  m0          inc $00
836d  m0          jml [$004e]
8370  m0          lda #$1fff
8373  m0          tcs
8374  m0          lda #$832b
8377  m0          sta $4a
8379  m0          inc $00
837b  m0          inc $f4
837d  m0          bne $8381
837f  m0          inc $f6
8381  m0          jml [$004e]

.routine kern_end_frame 80:8384 80:839c 12 m0=6 m1=6
.insn 80:839a 80:839b
8384  m0          jsr $8c43              ; kern_preload_dma0
8387  m0          phk
8388  m0          plb
8389  m0          lda $4c
838b  m0          sta $4a
838d  m0          sep #$20
838f  m1          lda $4210              ; RDNMI
8392  m1          lda #$81
8394  m1          sta $4200              ; NMITIMEN
8397  m1          stz $4016              ; JOYSER0
839a  m1          wai
839b  m1          bra $839a

; Start of a mode: A is the new NMI continuation.
.routine kern_start_mode 80:839d 80:83c2 16 m0=7 m1=9
.insn 80:83b3 80:83c0 80:83c1
839d  m0          sta $4a
839f  m0          sta $4c
83a1  m0          lda #$8337             ; nmi_hook_ptr: kern_hook_brightness
83a4  m0          sta $52
83a6  m0          lda #$0080
83a9  m0          sta $54
83ab  m0          sep #$20
83ad  m1          lda $4211              ; TIMEUP
83b0  m1          lda $4210
83b3  m1          lda $4210
83b6  m1          bmi $83b3              ; until a read returns bit 7 clear
83b8  m1          lda #$81
83ba  m1          sta $4200
83bd  m1          stz $4016
83c0  m1          wai
83c1  m1          bra $83c0

.routine kern_set_frame_routine 80:83c3 80:83cb 5 m0=5
83c3  m0          phk
83c4  m0          plb
83c5  m0          sta $4e
83c7  m0          stx $50                ; word store: $51 gets the high byte of X
83c9  m0          jmp $8384

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn 80:82f4 jsl
