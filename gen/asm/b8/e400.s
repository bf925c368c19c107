; Bank $B8, page $E400: the tail of the free movement by pad, the level-relative
; motion program (start, clamp, run and its six step routines) and the placement
; of the ridden object at the lead.
; $E400 is the operand byte of the load at $E3FF on the page before; the step
; table sits between the run routine and the first step.
.page b8:e400
.total 217
.modes m0=217
.inmode m0 b8:e401 b8:e431
.inmode m0 b8:e587 b8:e5d4
.inmode m0 b8:e5e1 b8:e6fe
.inmode m0 b8:e78f b8:e7be

; player_free_move_by_pad, velocity mode from the vel_x mask test on (the load
; of the direction word at $E3FF comes before). A zero masked word is already
; the 0 that the velocity gets.
; choice: the second mask of each axis is applied to the first masked word
; (no reload of the direction word); only that reading closes on the RTL at $E431.
.routine player_free_move_by_pad_tail b8:e401 b8:e431 21 m0=21
.insn b8:e431
e401  m0  and #imm               ; horizontal direction bits
e404  m0  beq $e414
e406  m0  and #imm               ; the bit that means left
e409  m0  cmp #imm
e40c  m0  lda $1a                ; speed
e40e  m0  bcc $e414
e410  m0  eor #imm               ; negate
e413  m0  inc a
e414  m0  sta $2a,x              ; object_record.vel_x
e416  m0  lda $1c                ; direction word
e418  m0  and #imm               ; vertical direction bits
e41b  m0  beq $e42b
e41d  m0  and #imm               ; the bit that means up
e420  m0  cmp #imm
e423  m0  lda $1a
e425  m0  bcc $e42b
e427  m0  eor #imm
e42a  m0  inc a
e42b  m0  sta $2e,x              ; object_record.vel_y
e42d  m0  jsl $b9e006            ; motion_terrain_step
e431  m0  rtl

; obj_sub62_start: X = index into the record table, Y = reference row.
.routine obj_sub62_start b8:e587 b8:e5a5 14 m0=14
e587  m0  lda $6c                ; bank byte of object_data_ptr
e589  m0  sta $44
e58b  m0  lda $ff1c18,x          ; obj_sub62_record_table
e58f  m0  sta $42
e591  m0  ldx $70                ; current_object_ptr
e593  m0  stz $62,x              ; step number := 0
e595  m0  sta $64,x              ; record address
e597  m0  sty $66,x              ; reference row
e599  m0  lda $3a,x              ; object_record.class
e59b  m0  and #imm
e59e  m0  sta $3a,x
e5a0  m0  ldy #imm               ; offset of the returned word
e5a3  m0  lda [$42],y
e5a5  m0  rtl

; obj_sub62_clamp: X = object record.
.routine obj_sub62_clamp b8:e5a6 b8:e5b2 6 m0=6
e5a6  m0  lda $62,x
e5a8  m0  cmp #imm               ; limit
e5ab  m0  bcc $e5b2
e5ad  m0  lda #imm               ; value
e5b0  m0  sta $62,x
e5b2  m0  rtl

; obj_sub62_run: the carry chooses the record part; one step per call, run with
; the data bank $FF and the caller's data bank restored after.
.routine obj_sub62_run b8:e5b3 b8:e5d4 18 m0=18
.insn b8:e5d0
e5b3  m0  lda #imm               ; part offset, carry clear
e5b6  m0  bcc $e5bb
e5b8  m0  lda #imm               ; part offset, carry set
e5bb  m0  sta $3a
e5bd  m0  ldy $70                ; current_object_ptr
e5bf  m0  lda $0062,y            ; step number
e5c2  m0  asl a
e5c3  m0  tax
e5c4  m0  lda $0064,y            ; record address
e5c7  m0  clc
e5c8  m0  adc $3a
e5ca  m0  phb
e5cb  m0  pea $ff1c
e5ce  m0  plb
e5cf  m0  plb                    ; data bank $FF
e5d0  m0  jsr ($e5d5,x)          ; obj_sub62_step_table
e5d3  m0  plb
e5d4  m0  rtl

.data b8:e5d5 b8:e5e0 obj_sub62_step_table

; Step routines: X := the object, Y := the record part. The line is
; area_level_y + part word +6; rows compare unsigned.
; obj_sub62_step_enter
.routine obj_sub62_step_enter b8:e5e1 b8:e617 26 m0=26
e5e1  m0  tyx
e5e2  m0  tay
e5e3  m0  lda $00050f            ; area_level_y
e5e7  m0  clc
e5e8  m0  adc $0006,y            ; line
e5eb  m0  sec
e5ec  m0  sbc $66,x              ; minus the reference row
e5ee  m0  bcs $e5fa
e5f0  m0  stz $2e,x              ; reference below the line
e5f2  m0  lda #imm               ; step to go to
e5f5  m0  sta $62,x
e5f7  m0  stz $66,x
e5f9  m0  rts
e5fa  m0  cmp #imm
e5fd  m0  bcc $e602
e5ff  m0  lda #imm               ; cap (the carry stays set)
e602  m0  sbc #imm
e605  m0  bcs $e60a
e607  m0  lda #imm               ; floor
e60a  m0  asl a
e60b  m0  adc $0002,y            ; slow-down base
e60e  m0  sta $68,x
e610  m0  lda $0000,y            ; entry speed
e613  m0  sta $2e,x
e615  m0  inc $62,x
e617  m0  rts

; obj_sub62_step_sink
.routine obj_sub62_step_sink b8:e618 b8:e641 21 m0=21
e618  m0  tyx
e619  m0  tay
e61a  m0  lda $28,x              ; contact word
e61c  m0  and #imm
e61f  m0  cmp #imm
e622  m0  bne $e629
e624  m0  inc $62,x
e626  m0  stz $2e,x
e628  m0  rts
e629  m0  lda $2e,x
e62b  m0  clc
e62c  m0  adc $68,x
e62e  m0  bpl $e63f
e630  m0  lda $00050f            ; the speed would turn upward
e634  m0  sec                    ; line + 1
e635  m0  adc $0006,y
e638  m0  cmp $16,x
e63a  m0  bcc $e624              ; below the line: next step
e63c  m0  lda #imm               ; upward speed
e63f  m0  sta $2e,x
e641  m0  rts

; obj_sub62_step_rise
.routine obj_sub62_step_rise b8:e642 b8:e66f 23 m0=23
e642  m0  tyx
e643  m0  tay
e644  m0  lda $00050f
e648  m0  clc
e649  m0  adc $0006,y
e64c  m0  cmp $16,x
e64e  m0  bcs $e661
e650  m0  lda $2e,x              ; below the line
e652  m0  sec
e653  m0  sbc #imm
e656  m0  cmp $0004,y            ; limit of the rise
e659  m0  bcs $e65e
e65b  m0  lda $0004,y
e65e  m0  sta $2e,x
e660  m0  rts
e661  m0  lda $2e,x
e663  m0  clc
e664  m0  adc #imm
e667  m0  sta $2e,x
e669  m0  bmi $e66f              ; choice: the branch goes to the routine's last RTS
e66b  m0  inc $62,x
e66d  m0  stz $66,x
e66f  m0  rts

; obj_sub62_step_descend
.routine obj_sub62_step_descend b8:e670 b8:e6a1 22 m0=22
e670  m0  tyx
e671  m0  tay
e672  m0  dec $66,x              ; pause counter
e674  m0  bpl $e6a1
e676  m0  lda $000a,y            ; bob speed
e679  m0  sta $2e,x
e67b  m0  lda $0009,y            ; depth of the lower turn
e67e  m0  and #imm
e681  m0  clc
e682  m0  adc $00050f
e686  m0  clc
e687  m0  adc $0006,y
e68a  m0  cmp $16,x
e68c  m0  bcs $e6a1
e68e  m0  inc $62,x
e690  m0  stz $2e,x
e692  m0  jsl $808018            ; kern_random
e696  m0  and #imm
e699  m0  adc $000d,y            ; pause base
e69c  m0  and #imm
e69f  m0  sta $66,x
e6a1  m0  rts

; obj_sub62_step_ascend
.routine obj_sub62_step_ascend b8:e6a2 b8:e6d8 25 m0=25
e6a2  m0  tyx
e6a3  m0  tay
e6a4  m0  dec $66,x
e6a6  m0  bpl $e6d8
e6a8  m0  tdc                    ; 0
e6a9  m0  sec
e6aa  m0  sbc $000a,y            ; minus the bob speed
e6ad  m0  sta $2e,x
e6af  m0  lda $0008,y            ; height of the upper turn
e6b2  m0  and #imm
e6b5  m0  eor #imm
e6b8  m0  sec                    ; + 1
e6b9  m0  adc $00050f
e6bd  m0  clc
e6be  m0  adc $0006,y
e6c1  m0  cmp $16,x
e6c3  m0  bcc $e6d8
e6c5  m0  dec $62,x
e6c7  m0  stz $2e,x
e6c9  m0  jsl $808018            ; kern_random
e6cd  m0  and #imm
e6d0  m0  adc $000c,y
e6d3  m0  and #imm
e6d6  m0  sta $66,x
e6d8  m0  rts

; obj_sub62_step_plunge
.routine obj_sub62_step_plunge b8:e6d9 b8:e6fe 19 m0=19
e6d9  m0  tyx
e6da  m0  tay
e6db  m0  lda $000a,y
e6de  m0  asl a
e6df  m0  asl a
e6e0  m0  sta $2e,x
e6e2  m0  lda $0009,y
e6e5  m0  and #imm
e6e8  m0  sec
e6e9  m0  adc $00050f
e6ed  m0  sec
e6ee  m0  adc $0006,y
e6f1  m0  cmp $16,x
e6f3  m0  bcs $e6fe
e6f5  m0  dec $62,x
e6f7  m0  stz $2e,x
e6f9  m0  lda #imm               ; pause after the drop
e6fc  m0  sta $66,x
e6fe  m0  rts

; player_place_mount_at_lead: X = the ridden object.
.routine player_place_mount_at_lead b8:e78f b8:e7be 22 m0=22
e78f  m0  ldy $04f9              ; player_lead_ptr
e792  m0  lda $001e,y            ; lead's attr
e795  m0  eor $1e,x
e797  m0  and #imm               ; facing mask
e79a  m0  eor $1e,x
e79c  m0  sta $1e,x
e79e  m0  lda $0016,y
e7a1  m0  clc
e7a2  m0  adc $188f              ; player_mount_offset_y
e7a5  m0  sta $16,x
e7a7  m0  bit $1e,x              ; choice: the flip bit of the new attr tested by BIT into V
e7a9  m0  bvs $e7b5
e7ab  m0  lda $0012,y
e7ae  m0  clc
e7af  m0  adc $188d              ; player_mount_offset_x
e7b2  m0  sta $12,x
e7b4  m0  rts
e7b5  m0  lda $0012,y
e7b8  m0  sec
e7b9  m0  sbc $188d
e7bc  m0  sta $12,x
e7be  m0  rts
