; Bank $B6, $B800 page: the defeat checks and the shared defeat with a spawned
; child, the walker's move and run start, the even-bit box build and the
; origin re-anchoring.
.page b6:b800
; An immediate named by an address is named by its instruction's address (a .insn pin).
.total 225
.modes m0=225

; obj_defeat_check_attack, continued from $b7fd (obj_box_build).
.routine defeat_check_attack_rest b6:b801 b6:b817 8 m0=8
.insn b6:b815
b801  m0  lda #imm               ; three contact parameters
b804  m0  ldx #imm
b807  m0  ldy #imm
b80a  m0  jsl $bec024            ; obj_attack
b80e  m0  bcc $b7f6
b810  m0  cmp #imm               ; the defeating result
b813  m0  bne $b7f6
b815  m0  lda #imm               ; defeat script

; obj_defeat_spawn_child: A = the defeat script, X = the current object.
.routine obj_defeat_spawn_child b6:b818 b6:b988 157 m0=157
.insn b6:b818 b6:b84c b6:b853 b6:b86f b6:b875 b6:b8f0 b6:b8f6 b6:b923 b6:b92a b6:b92f b6:b936 b6:b95c b6:b971 b6:b986
b818  m0  pha                    ; the defeat script
b819  m0  stz $3a,x              ; class
b81b  m0  lda $38,x              ; state word
b81d  m0  cmp #imm
b820  m0  bcs $b82c
b822  m0  lda $12,x
b824  m0  ldy $78
b826  m0  sec
b827  m0  sbc $0012,y
b82a  m0  bra $b833
b82c  m0  lda $1e,x
b82e  m0  eor #imm
b831  m0  inc a
b832  m0  asl a                  ; bit 14 into N
b833  m0  php                    ; d in N
b834  m0  lda $78
b836  m0  cmp $04f9
b839  m0  bne $b85f
b83b  m0  lda $17c6
b83e  m0  cmp #imm
b841  m0  bne $b85f
b843  m0  lda #imm
b846  m0  jsl $b88069            ; player_post_request
b84a  m0  bcs $b85f
b84c  m0  lda #imm               ; $17ca when d = 1
b84f  m0  plp -> m0              ; choice: d tested by pulling and pushing the status again
b850  m0  php
b851  m0  bmi $b856
b853  m0  lda #imm               ; $17ca when d = 0
b856  m0  sta $17ca
b859  m0  stz $17cc
b85c  m0  stz $17ce
b85f  m0  plp -> m0
b860  m0  php
b861  m0  php
b862  m0  php
b863  m0  pla                    ; two status copies as a word
b864  m0  lsr a
b865  m0  eor $1e,x
b867  m0  bit #$4000             ; d XOR f
b86a  m0  beq $b86f
b86c  m0  jmp $b8f0              ; choice: the pair for d XOR f = 1 reached by a jump
b86f  m0  lda #imm               ; d = 1, f = 1
b872  m0  plp -> m0              ; the last copy: N = d
b873  m0  bmi $b878
b875  m0  lda #imm               ; d = 0, f = 0
b878  m0  sta $2a,x              ; vel_x
b87a  m0  stz $30,x
b87c  m0  stz $2e,x
b87e  m0  stz $34,x
b880  m0  lda #imm
b883  m0  sta $5a,x
b885  m0  lda $ff1bc6            ; the parameter block
b889  m0  sta $06,x              ; data_ptr
b88b  m0  ldy #imm               ; child object kind
b88e  m0  jsl $bb8585            ; obj_spawn: its carry is not tested
b892  m0  ldx $70                ; choice: the current object reloaded after the spawn
b894  m0  lda $6c,x              ; work_6c: the child kind
b896  m0  cmp #imm
b899  m0  bcs $b8ab
b89b  m0  tax                    ; choice: the kind indexes the flag table through X
b89c  m0  lda $f424,x            ; defeat_child_flag_table
b89f  m0  and $05d7
b8a2  m0  beq $b8ab
b8a4  m0  ldx $70
b8a6  m0  lda #imm
b8a9  m0  sta $6c,x
b8ab  m0  ldx $70                ; the kind again
b8ad  m0  lda $6c,x
b8af  m0  cmp #imm
b8b2  m0  bne $b8c4
b8b4  m0  ldx $76
b8b6  m0  jsl $bb85eb
b8ba  m0  lda $18f7
b8bd  m0  and #imm
b8c0  m0  ora $1e,x
b8c2  m0  sta $1e,x
b8c4  m0  ldx $70
b8c6  m0  lda $6c,x
b8c8  m0  asl a
b8c9  m0  adc $6c,x              ; conflict: the entry offset is the kind times 6, a plain product, but no reading with a carry clear before this add holds 157 entries between the pinned starts $B875 and $B8F0; the shift carries bit 15 of the kind in (kinds below $8000 are exact)
b8cb  m0  asl a
b8cc  m0  tax
b8cd  m0  ldy $76
b8cf  m0  lda $ff2580,x
b8d3  m0  sta $005c,y
b8d6  m0  lda #imm
b8d9  m0  sta $000c,y
b8dc  m0  lda $ff257e,x
b8e0  m0  pha
b8e1  m0  lda $ff257c,x
b8e5  m0  cmp #imm
b8e8  m0  bcc $b8fc
b8ea  m0  jsl $bb8609            ; obj_palettes_acquire_pair
b8ee  m0  bra $b90c
b8f0  m0  lda #imm               ; d = 1, f = 0
b8f3  m0  plp -> m0
b8f4  m0  bmi $b8f9
b8f6  m0  lda #imm               ; d = 0, f = 1
b8f9  m0  jmp $b878
b8fc  m0  tay
b8fd  m0  jsl $bb859a            ; obj_palette_acquire
b901  m0  ldx $76
b903  m0  eor $1e,x
b905  m0  and #imm
b908  m0  eor $1e,x
b90a  m0  sta $1e,x
b90c  m0  pla                    ; the child's script
b90d  m0  jsl $b9a003            ; script_start_new_object
b911  m0  ldy $76
b913  m0  lda $001e,y
b916  m0  and #imm
b919  m0  sta $001e,y
b91c  m0  lda $00,x              ; behaviour
b91e  m0  cmp #imm
b921  m0  beq $b92f
b923  m0  lda #imm
b926  m0  bit $1e,x
b928  m0  bvc $b92d
b92a  m0  lda #imm
b92d  m0  bra $b939
b92f  m0  lda #imm
b932  m0  bit $1e,x
b934  m0  bvc $b939
b936  m0  lda #imm
b939  m0  clc
b93a  m0  adc $0012,y
b93d  m0  sta $0012,y
b940  m0  lda $0016,y
b943  m0  clc
b944  m0  adc #imm
b947  m0  sta $0016,y
b94a  m0  lda $6b,x
b94c  m0  and #imm
b94f  m0  sta $0066,y
b952  m0  lda $6a,x
b954  m0  and #imm
b957  m0  sta $006a,y
b95a  m0  lda $69,x
b95c  m0  jsl $b58021
b960  m0  bit $1e,x
b962  m0  bvc $b969
b964  m0  eor #imm
b967  m0  inc a
b968  m0  clc
b969  m0  adc $0012,y
b96c  m0  sta $0062,y
b96f  m0  lda $68,x
b971  m0  jsl $b58021
b975  m0  clc
b976  m0  adc $0016,y
b979  m0  sta $0064,y
b97c  m0  lda #imm
b97f  m0  sta $38,x
b981  m0  pla
b982  m0  jsl $b9a000
b986  m0  jml [$04f5]

; obj_defeat_check_hit: a hit first, then the attack box with one parameter.
.routine obj_defeat_check_hit b6:b989 b6:b9ad 12 m0=12
.insn b6:b9a1 b6:b9a4 b6:b9a7 b6:b9ab
b989  m0  lda #imm               ; hit bits
b98c  m0  jsl $bec006            ; obj_hit_take
b990  m0  bcs $b9a1
b992  m0  jsl $bce425            ; obj_box_build
b996  m0  lda #imm
b999  m0  jsl $bec009            ; obj_attack
b99d  m0  bcc $b9a7
b99f  m0  beq $b9a7
b9a1  m0  lda #imm               ; defeat script
b9a4  m0  jmp $b818
b9a7  m0  jsl $b9e000            ; motion_run
b9ab  m0  jmp $f231              ; obj_exit_despawn_script

; obj_walker_move
.routine obj_walker_move b6:b9ae b6:b9b4 2 m0=2
.insn b6:b9b2
b9ae  m0  jsl $b9e000
b9b2  m0  jmp $85e6              ; obj_exit_script_step

; obj_walker_start_run: velocity targets by the facing, one motion step, the
; approach rates.
.routine obj_walker_start_run b6:b9b5 b6:b9f8 27 m0=27
.insn b6:b9f6
b9b5  m0  tyx
b9b6  m0  lda #imm
b9b9  m0  bit $1e,x              ; the facing through V
b9bb  m0  bvc $b9c0
b9bd  m0  lda #imm
b9c0  m0  sta $30,x              ; target_vel_x
b9c2  m0  stz $2e,x              ; vel_y
b9c4  m0  lda #imm
b9c7  m0  sta $34,x              ; target_vel_y
b9c9  m0  inc $38,x              ; state word
b9cb  m0  lda #imm               ; motion type word
b9ce  m0  jsl $b9e003            ; motion_run_type
b9d2  m0  lda $2a,x              ; vel_x
b9d4  m0  bpl $b9da
b9d6  m0  eor #imm
b9d9  m0  inc a
b9da  m0  cmp #imm
b9dd  m0  bcc $b9e1
b9df  m0  stz $30,x
b9e1  m0  lda #imm               ; rate index
b9e4  m0  ldy $30,x              ; choice: target_vel_x tested through Y, A kept
b9e6  m0  bne $b9eb
b9e8  m0  lda #imm               ; rate index when the target is 0
b9eb  m0  jsl $b9e00f            ; motion_approach_vel_x
b9ef  m0  lda #imm
b9f2  m0  jsl $b9e012            ; motion_approach_vel_y
b9f6  m0  jmp $bf79              ; obj_exit_outside_or_script

; obj_box_build_if_even
.routine obj_box_build_if_even b6:bb38 b6:bb46 6 m0=6
.insn b6:bb46
bb38  m0  bit #$0001
bb3b  m0  bne $bb46
bb3d  m0  jsl $bce425            ; obj_box_build
bb41  m0  lda #imm
bb44  m0  ldx $70
bb46  m0  rts

; obj_set_origin_align_work_68: X = the record as found.
.routine obj_set_origin_align_work_68 b6:bb60 b6:bb7b 13 m0=13
.insn b6:bb75 b6:bb79
bb60  m0  inc $38,x              ; state word
bb62  m0  lda $12,x              ; pos_x
bb64  m0  sta $66,x              ; motion_speed_y
bb66  m0  lda $68,x              ; work_68
bb68  m0  eor $1e,x
bb6a  m0  asl a                  ; choice: bit 14 tested through the sign after a shift
bb6b  m0  bpl $bb75
bb6d  m0  lda $68,x
bb6f  m0  eor #imm
bb72  m0  inc a
bb73  m0  sta $68,x
bb75  m0  jsl $b6840e            ; obj_reset_position_refs
bb79  m0  jml [$04f5]
