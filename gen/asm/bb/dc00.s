; Bank $BB, $DC00 page: the breakable object. It waits to be struck, changes a
; flag byte of work RAM as its parameters say and deletes itself; its second
; routine also releases a reward or five pieces.
.page bb:dc00
.total 148
.modes m0=137 m1=11
.routine breakable_handler bb:dd96 bb:dd98 1 m0=1
.routine breakable_hit_only bb:dd9d bb:ddb5 9 m0=9
.routine breakable_releasing bb:ddb6 bb:ddfd 25 m0=25
.routine breakable_piece_release bb:ddfe bb:de21 11 m0=11
.routine breakable_class_hit bb:de22 bb:de41 12 m0=12
.routine breakable_player_test bb:de42 bb:de62 14 m0=14
.routine breakable_flag_change bb:de63 bb:de79 13 m0=2 m1=11
.inmode m1 bb:de65 bb:de77
.routine breakable_reward_release bb:de7a bb:df14 63 m0=63
.insn bb:dd96 bb:dd9d bb:ddb3 bb:ddb6 bb:ddc0 bb:ddea bb:ddfb bb:ddfe bb:de22 bb:de42 bb:de60 bb:de62 bb:de63 bb:de79 bb:de7a
.insn bb:ddac bb:ddca bb:ddd5 bb:dded bb:ddbb bb:de80 bb:dda2
.data bb:dd99 bb:dd9c breakable_state_table
.data bb:df15 bb:dfff

dd96  m0  jmp ($dd99,x)          ; breakable_state_table

; Hit-only routine.
dd9d  m0  jsr $de22
dda0  m0  bcs $dda5
dda2  m0  jmp $c827              ; common despawn exit
dda5  m0  ldy $70                ; current_object_ptr
dda7  m0  ldx $5e,y              ; motion_anchor_y: the flag byte
dda9  m0  lda $0060,y            ; motion_range_x: operation, mask
ddac  m0  jsr $de63
ddaf  m0  jsl $bb8591            ; obj_delete
ddb3  m0  jml [$04f5]            ; object_continuation_vector

; Releasing routine.
ddb6  m0  jsr $de22
ddb9  m0  bcs $ddc3
ddbb  m0  jsr $de42
ddbe  m0  bcs $ddc3
ddc0  m0  jml [$04f5]            ; object_continuation_vector
ddc3  m0  ldy $70                ; current_object_ptr
ddc5  m0  ldx $5e,y              ; motion_anchor_y
ddc7  m0  lda $0060,y            ; motion_range_x
ddca  m0  jsr $de63
ddcd  m0  ldx $70                ; current_object_ptr
ddcf  m0  stz $26,x              ; attr2
ddd1  m0  lda $6c,x              ; work_6c
ddd3  m0  bmi $dded
ddd5  m0  jsr $de7a
ddd8  m0  ldy #$0014
dddb  m0  jsl $bb8585            ; obj_spawn
dddf  m0  lda #$060c
dde2  m0  jsl $b28012            ; snd_queue_effect
dde6  m0  jsl $bb8591            ; obj_delete
ddea  m0  jml [$04f5]            ; object_continuation_vector
dded  m0  jsr $ddfe
ddf0  m0  lda #$060c
ddf3  m0  jsl $b28012            ; snd_queue_effect
ddf7  m0  jsl $bb8591            ; obj_delete
ddfb  m0  jml [$04f5]            ; object_continuation_vector

; Piece release: five objects.
ddfe  m0  ldy #$0014
de01  m0  jsl $bb8585            ; obj_spawn
de05  m0  ldy #$0016
de08  m0  jsl $bb85b8            ; obj_spawn_noblock
de0c  m0  ldy #$0018
de0f  m0  jsl $bb85b8            ; obj_spawn_noblock
de13  m0  ldy #$001a
de16  m0  jsl $bb85b8            ; obj_spawn_noblock
de1a  m0  ldy #$001c
de1d  m0  jsl $bb85b8            ; obj_spawn_noblock
de21  m0  rts

; Class hit test: carry set when a class-$0400 object overlaps the box; the
; hit bits passed on are the box-entry address left in Y.
de22  m0  lda $005c,y            ; motion_anchor_x: fixed box number
de25  m0  jsl $bce43c            ; obj_box_build_fixed
de29  m0  lda #$0400
de2c  m0  jsl $bec000            ; obj_hit_overlapping
de30  m0  bcc $de41
de32  m0  ldx $78                ; other_object_ptr
de34  m0  lda $003c,x            ; choice: hit_flags reached absolute-indexed
de37  m0  ora #$0200
de3a  m0  sta $003c,x            ; choice: absolute-indexed, as the load
de3d  m0  lda $70                ; current_object_ptr
de3f  m0  sta $3e,x              ; hit_source
de41  m0  rts

; Player test: carry set when the object found is in state $004F and its
; contact bit 0 has just become set.
de42  m0  lda #$0020
de45  m0  jsl $bce58e            ; obj_box_hit_partner
de49  m0  bcc $de61
de4b  m0  ldy $78                ; other_object_ptr
de4d  m0  lda $0038,y            ; state
de50  m0  cmp #$004f
de53  m0  bne $de61
de55  m0  lda $0028,y            ; contact, contact_prev
de58  m0  and #$0101
de5b  m0  cmp #$0001
de5e  m0  bne $de61
de60  m0  rts                    ; carry set by the equal compare
de61  m0  clc
de62  m0  rts

; Flag-byte change: X = the byte (bank 0), A low = operation, high = mask.
de63  m0  sep #$20
de65  m1  cmp #$01
de67  m1  bcc $de75              ; operation 0 stores the low byte, 0
de69  m1  bne $de72
de6b  m1  xba
de6c  m1  ora $00,x
de6e  m1  sta $00,x
de70  m1  bra $de77
de72  m1  xba
de73  m1  eor $00,x
de75  m1  sta $00,x
de77  m1  rep #$20
de79  m0  rts

; Reward release: A = reward number k; returns with the carry clear.
de7a  m0  cmp #$0004
de7d  m0  bcs $de8c
de7f  m0  tax
de80  m0  lda $df15,x            ; choice: the mask table read through the data bank ($BB), not by a long address
de83  m0  and $05d7              ; collected_item_bits
de86  m0  beq $de8b
de88  m0  ldx #$0004
de8b  m0  txa
de8c  m0  pha
de8d  m0  ldy #$006e
de90  m0  jsl $bb8585            ; obj_spawn
de94  m0  pla
de95  m0  cmp #$0011
de98  m0  bne $deaf
de9a  m0  ldx $76                ; slot_ptr
de9c  m0  jsl $bb85eb            ; obj_block_free
dea0  m0  lda $18f7              ; pickup_sprite_attr
dea3  m0  and #$01e0
dea6  m0  ora $001e,x            ; choice: attr reached absolute-indexed here
dea9  m0  sta $001e,x            ; choice: absolute-indexed, as the load
deac  m0  lda #$0011             ; choice: k reloaded as the constant it was compared with
deaf  m0  sta $3a
deb1  m0  asl a                  ; choice: k < $8000, so the shift leaves the carry clear for the add
deb2  m0  adc $3a
deb4  m0  asl a
deb5  m0  tax
deb6  m0  ldy $76                ; slot_ptr
deb8  m0  lda $ff2580,x          ; reward_object_table word +4
debc  m0  sta $005c,y            ; motion_anchor_x
debf  m0  lda $ff257e,x          ; reward_object_table word +2
dec3  m0  sta $0040,y            ; script
dec6  m0  lda $ff257c,x          ; reward_object_table word +0: palette id
deca  m0  cmp #$0100
decd  m0  bcc $ded5
decf  m0  jsl $bb8609            ; obj_palettes_acquire_pair
ded3  m0  bra $def5
ded5  m0  tay
ded6  m0  jsl $bb859a            ; obj_palette_acquire
deda  m0  and #$0e00
dedd  m0  sta $3a                ; choice: the palette bits wait in the scratch cell
dedf  m0  ldx $04f9              ; player_lead_ptr
dee2  m0  lda $001e,x            ; choice: lead attr reached absolute-indexed
dee5  m0  and #$3000
dee8  m0  ora $3a
deea  m0  ldx $76                ; slot_ptr
; choice: bits 9-14 of attr replaced by a masked exclusive-or merge
deec  m0  eor $1e,x
deee  m0  and #$7e00
def1  m0  eor $1e,x
def3  m0  sta $1e,x              ; attr
def5  m0  ldx $76                ; slot_ptr
def7  m0  lda $40,x              ; script
def9  m0  jsl $b9a003            ; script_start_new_object, returns X = current_object_ptr
defd  m0  ldy $76                ; slot_ptr
deff  m0  lda $4c,x
df01  m0  sta $0062,y            ; motion_speed_x
df04  m0  lda $4e,x
df06  m0  sta $0064,y            ; motion_range_y
df09  m0  lda $50,x
df0b  m0  sta $0066,y            ; motion_speed_y
df0e  m0  lda $52,x
df10  m0  sta $006a,y            ; work_6a
df13  m0  clc
df14  m0  rts

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn bb:de45 jsl
