; Bank $BE, page $C800: the end of a contact response (it starts on the page
; before), the handler of linked objects, and a staged behaviour that spawns a
; companion, waits for the players, shakes, bursts and deletes itself.
.page be:c800
.total 369
.modes m0=369
.routine run_c801 be:c801 be:c872 49 m0=49
.routine run_c8c8 be:c8c8 be:c8e2 9 m0=9
.routine run_c8fd be:c8fd be:cbff 311 m0=311
.data be:c8e3 be:c8fc state_table
.data be:c873 be:c8c7 gap_c873
.insn be:c870 be:c8e0
.insn be:c8fd be:c9aa be:c9b8 be:ca0c be:ca31 be:ca4e be:cb01 be:cb14 be:cb3a be:cb61 be:cb81 be:cb9b be:cbaf
.insn be:ca88 be:ca67 be:cbf9 be:cbce be:cbdf be:ca57 be:cb6e be:c9bb be:c9ad be:cb26 be:cb4d be:c9a3 be:cb88 be:cb78
.insn be:c9b2 be:cb34 be:cb5b be:c9a7 be:c9b5 be:c9e2 be:c9fc be:ca09 be:ca2e be:ca4b be:ca5e be:ca64 be:cb11 be:cb37 be:cb5e be:cb73 be:cb7e
.insn be:cbd2 be:cbe3 be:cbf6 be:cbfe
.insn be:c864 be:c959 be:c982 be:c99f be:ca0f be:ca34 be:ca61 be:cb7b

; Contact response, from $C801: the routine starts on the page before with

; X = other_object_ptr and A = its class.
c801  m0   bit #$0100            
c804  m0   bne $c870             
c806  m0   lda #imm               ; request number
c809  m0   cpx $04f9              ; player_lead_ptr
c80c  m0   beq $c811              ; the lead keeps the first request number
c80e  m0   lda #imm               ; request number for any other object
c811  m0   jsl $b88069            ; player_post_request
c815  m0   bcs $c864             
c817  m0   lda #imm               ; lower bound of the speed sum
c81a  m0   ldy $7e                ; player_mount_kind
c81c  m0   cpy #imm              
c81f  m0   bne $c824              ; choice: one store of the bound after the test
c821  m0   lda #imm              
c824  m0   sta $3a               
c826  m0   ldx $78                ; other_object_ptr
c828  m0   ldy $70               
c82a  m0   lda $12,x             
c82c  m0   sec                   
c82d  m0   sbc $0012,y           
c830  m0   sta $17ce              ; horizontal offset
c833  m0   lda $2a,x              ; vel_x of the other object
c835  m0   bpl $c83b             
c837  m0   eor #imm              
c83a  m0   inc a                 
c83b  m0   sta $17ca             
c83e  m0   lda $002a,y            ; vel_x of this object
c841  m0   bpl $c847             
c843  m0   eor #imm              
c846  m0   inc a                 
c847  m0   clc                   
c848  m0   adc $17ca             
c84b  m0   cmp $3a               
c84d  m0   bcs $c851             
c84f  m0   lda $3a               
c851  m0   lsr a                 
c852  m0   bit $17ce             
c855  m0   bpl $c85b             
c857  m0   eor #imm              
c85a  m0   inc a                 
c85b  m0   sta $17ca             
c85e  m0   lda #imm              
c861  m0   sta $17cc             
c864  m0   jsr $c1e4              ; obj_hit_effect
c867  m0   ldx $70               
c869  m0   ldy $78               
c86b  m0   sec                   
c86c  m0   lda #imm               ; result code
c86f  m0   rtl                   
c870  m0   jmp $c38f              ; obj_contact_exit_none

; Linked-object handler: deletes the record once its link is 0.
c8c8  m0   lda $004a,y            ; link
c8cb  m0   bne $c8d4             
c8cd  m0   jsl $bb8591            ; obj_delete
c8d1  m0   jml [$04f5]           
c8d4  m0   lda $0040,y            ; script
c8d7  m0   beq $c8dd             
c8d9  m0   jsl $b9a006            ; script_step
c8dd  m0   jml [$04f5]           

; Staged behaviour: dispatch through the state table.
c8e0  m0   jmp ($c8e3,x)         

; Set-up: delete on a scene or mount mismatch, spawn the companion and link the pair.
c8fd  m0   lda $0006,y            ; choice: the first tests read the record through Y (data_ptr as bits)
c900  m0   and #imm              
c903  m0   beq $c914             
c905  m0   lda $001c,y           
c908  m0   cmp $05b7             
c90b  m0   beq $c914             
c90d  m0   jsl $bb8591            ; obj_delete
c911  m0   jml [$04f5]           
c914  m0   lda $0777             
c917  m0   and #imm              
c91a  m0   beq $c939             
c91c  m0   lda $7c                ; player_mount_ptr
c91e  m0   bne $c939             
c920  m0   lda $004c,y           
c923  m0   and #imm              
c926  m0   beq $c939             
c928  m0   asl a                 
c929  m0   asl a                 
c92a  m0   xba                   
c92b  m0   adc #imm               ; carry in from the second shift
c92e  m0   cmp $7e                ; player_mount_kind
c930  m0   bne $c939             
c932  m0   jsl $bb8591            ; obj_delete
c936  m0   jml [$04f5]           
c939  m0   tyx                   
c93a  m0   ldy $4a,x              ; link: the companion's template
c93c  m0   beq $c97e             
c93e  m0   jsl $bb85cd            ; obj_spawn_template
c942  m0   bcs $c9a7             
c944  m0   ldx $70               
c946  m0   ldy $76                ; slot_ptr: the companion
c948  m0   sty $4a,x              ; link to the companion
c94a  m0   stx $4a,y              ; and back
c94c  m0   lda $26,x              ; attr2
c94e  m0   sta $0026,y           
c951  m0   lda $0040,y            ; script
c954  m0   bne $c962             
c956  m0   ldx $0024,y            ; choice: the frame is taken into X directly
c959  m0   lda $b9b658,x         
c95d  m0   sta $0024,y           
c960  m0   ldx $70               
c962  m0   lda $1e,x              ; attr
c964  m0   eor $001e,y           
c967  m0   and #imm              
c96a  m0   eor $001e,y           
c96d  m0   sta $001e,y           
c970  m0   lda $0e,x              ; draw_order
c972  m0   eor $000e,y           
c975  m0   and #imm              
c978  m0   eor $000e,y           
c97b  m0   sta $000e,y           
c97e  m0   ldx $70               
c980  m0   inc $38,x              ; state
c982  m0   jsr $cf8f              ; be_angle_frame_set
c985  m0   lda $6a               
c987  m0   and #imm              
c98a  m0   beq $c9a7             
c98c  m0   ldx $70               
c98e  m0   lda $1e,x             
c990  m0   and #imm              
c993  m0   beq $c99f             
c995  m0   lda #imm               ; freeze mask
c998  m0   ldy #imm               ; freeze time
c99b  m0   jsl $bb85d0            ; obj_freeze_set
c99f  m0   jsl $b880ab            ; player_force_lead_state
c9a3  m0   jsl $bed09f            ; obj_hold_lead_set_state
c9a7  m0   jmp $cbdf             


; Touch state: the step routine unless a parameter bit is set, then the touch request.
c9aa  m0   jsr $cbf9             
c9ad  m0   jsr $d010              ; obj_player_touch_request
c9b0  m0   bcs $c9b5             
c9b2  m0   jmp $cbce             
c9b5  m0   jmp $cbdf             

; Wait for the players.
c9b8  m0   jsr $cf85              ; be_camera_flags_set
c9bb  m0   jsr $cbf9             
c9be  m0   ldx $04f9              ; player_lead_ptr
c9c1  m0   lda $38,x             
c9c3  m0   cmp #imm              
c9c6  m0   beq $c9e2             
c9c8  m0   lda $05af              ; state_flags
c9cb  m0   and #imm              
c9ce  m0   beq $c9e5             
c9d0  m0   lda $7e                ; player_mount_kind
c9d2  m0   beq $c9d8             
c9d4  m0   lda $7c                ; player_mount_ptr
c9d6  m0   beq $c9e5             
c9d8  m0   ldx $04fd              ; player_partner_ptr
c9db  m0   lda $38,x             
c9dd  m0   cmp #imm              
c9e0  m0   beq $c9e5             
c9e2  m0   jmp $cbdf             
c9e5  m0   ldx $70               
c9e7  m0   asl $5a,x              ; selector bit 15 cleared
c9e9  m0   lsr $5a,x             
c9eb  m0   lda $4c,x             
c9ed  m0   and #imm              
c9f0  m0   beq $c9ff             
c9f2  m0   lda #imm              
c9f5  m0   sta $42,x              ; timer
c9f7  m0   lda #imm              
c9fa  m0   sta $38,x              ; state
c9fc  m0   jmp $cbdf             
c9ff  m0   lda #imm              
ca02  m0   sta $38,x             
ca04  m0   lda #imm              
ca07  m0   sta $42,x             
ca09  m0   jmp $cbdf             

; Step until complete, then one or two states on.
ca0c  m0   jsr $cf85              ; be_camera_flags_set
ca0f  m0   jsr $cc0b              ; be_substep_run
ca12  m0   bcc $ca2e             
ca14  m0   ldx $70               
ca16  m0   inc $38,x             
ca18  m0   lda $6a               
ca1a  m0   bit #$0100            
ca1d  m0   beq $ca2e             
ca1f  m0   inc $38,x             
ca21  m0   ldy #imm               ; choice: the timer value is chosen in Y
ca24  m0   and #imm              
ca27  m0   beq $ca2c             
ca29  m0   ldy #imm              
ca2c  m0   sty $42,x             
ca2e  m0   jmp $cbdf             

; Wait for a button of the lead.
ca31  m0   jsr $cf85              ; be_camera_flags_set
ca34  m0   jsr $cc0b              ; be_substep_run
ca37  m0   ldy $04fb              ; player_lead_block_ptr
ca3a  m0   lda $0002,y            ; pad_pressed
ca3d  m0   and #imm              
ca40  m0   beq $ca4b             
ca42  m0   ldx $70               
ca44  m0   inc $38,x             
ca46  m0   lda #imm              
ca49  m0   sta $42,x             
ca4b  m0   jmp $cbdf             

; Count down, then snap the direction.
ca4e  m0   jsr $cf85              ; be_camera_flags_set
ca51  m0   ldx $70               
ca53  m0   dec $42,x             
ca55  m0   bpl $ca61             
ca57  m0   jsr $ca67             
ca5a  m0   bcs $ca61             
ca5c  m0   inc $38,x             
ca5e  m0   jmp $cbdf             
ca61  m0   jsr $cc0b              ; be_substep_run
ca64  m0   jmp $cbdf             

; Snap the direction and finish (X = the record).
ca67  m0   ldy #imm               ; rounding mask
ca6a  m0   sty $1a               
ca6c  m0   tya                   
ca6d  m0   eor #imm              
ca70  m0   lsr a                 
ca71  m0   clc                   
ca72  m0   adc $48,x              ; direction
ca74  m0   and $1a               
ca76  m0   sta $1a                ; A still holds the rounded direction
ca78  m0   sec                   
ca79  m0   sbc $48,x             
ca7b  m0   clc                   
ca7c  m0   adc #imm              
ca7f  m0   cmp #imm              
ca82  m0   bcs $cab0              ; too far to snap: X = current, carry set from the compare
ca84  m0   lda $1a               
ca86  m0   sta $48,x             
ca88  m0   jsr $cf8f              ; be_angle_frame_set
ca8b  m0   ldx $70               
ca8d  m0   lda $36,x              ; drift_vel_x as a flag
ca8f  m0   beq $cabf             
ca91  m0   lda $1e,x             
ca93  m0   and #imm              
ca96  m0   beq $cab3             
ca98  m0   lda $5a,x             
ca9a  m0   cmp #imm              
ca9d  m0   beq $caa4             
ca9f  m0   ora #imm              
caa2  m0   sta $5a,x             
caa4  m0   lda #imm              
caa7  m0   sta $42,x             
caa9  m0   lda #imm               ; request number
caac  m0   jsl $b88069            ; player_post_request
cab0  m0   ldx $70               
cab2  m0   rts                   
cab3  m0   lda #imm               ; request number
cab6  m0   jsl $b88069            ; player_post_request
caba  m0   jsl $bb8597            ; obj_delete_with_block: X = current on return
cabe  m0   rts                   
cabf  m0   lda $4c,x             
cac1  m0   and #imm              
cac4  m0   beq $caec             
cac6  m0   lda #imm               ; freeze mask
cac9  m0   ldy #imm               ; freeze time
cacc  m0   jsl $bb85d0            ; obj_freeze_set
cad0  m0   ldx $70               
cad2  m0   lda #imm              
cad5  m0   sta $38,x             
cad7  m0   lda #imm              
cada  m0   sta $5c,x             
cadc  m0   lda #imm               ; sound command
cadf  m0   jsl $b28012            ; snd_queue_effect
cae3  m0   lda #imm               ; sound command
cae6  m0   jsl $b28012            ; snd_queue_effect
caea  m0   clc                   
caeb  m0   rts                   
caec  m0   lda #imm              
caef  m0   sta $38,x             
caf1  m0   lda #imm               ; sound command
caf4  m0   jsl $b28012            ; snd_queue_effect
caf8  m0   lda #imm               ; sound command
cafb  m0   jsl $b28012            ; snd_queue_effect
caff  m0   clc                   
cb00  m0   rts                   

; Count down, then the next state.
cb01  m0   jsr $cc0b              ; be_substep_run
cb04  m0   ldx $70               
cb06  m0   dec $42,x             
cb08  m0   bpl $cb11             
cb0a  m0   inc $38,x             
cb0c  m0   lda #imm              
cb0f  m0   sta $42,x             
cb11  m0   jmp $cbdf             

; Count down and mask the selector, then the touch request.
cb14  m0   jsr $cc0b              ; be_substep_run
cb17  m0   ldx $70               
cb19  m0   dec $42,x             
cb1b  m0   bpl $cb26             
cb1d  m0   inc $38,x             
cb1f  m0   lda $5a,x             
cb21  m0   and #imm              
cb24  m0   sta $5a,x             
cb26  m0   jsr $d010              ; obj_player_touch_request
cb29  m0   bcs $cb37             
cb2b  m0   ldx $70               
cb2d  m0   lda $40,x              ; script
cb2f  m0   cmp #imm              
cb32  m0   beq $cb37             
cb34  m0   jmp $cbce             
cb37  m0   jmp $cbdf             

; The high step, then the touch request.
cb3a  m0   jsr $cc01              ; be_substep_run_hi
cb3d  m0   bcc $cb4d             
cb3f  m0   ldx $70               
cb41  m0   lda #imm              
cb44  m0   sta $38,x             
cb46  m0   lda $5a,x             
cb48  m0   and #imm              
cb4b  m0   sta $5a,x             
cb4d  m0   jsr $d010              ; obj_player_touch_request
cb50  m0   bcs $cb5e             
cb52  m0   ldx $70               
cb54  m0   lda $40,x             
cb56  m0   cmp #imm              
cb59  m0   beq $cb5e             
cb5b  m0   jmp $cbce             
cb5e  m0   jmp $cbdf             

; Shake: count down on even frames, then snap; jitter otherwise.
cb61  m0   jsr $cf85              ; be_camera_flags_set
cb64  m0   tyx                   
cb65  m0   lda $00                ; frame_tick
cb67  m0   lsr a                 
cb68  m0   bcs $cb76             
cb6a  m0   dec $42,x             
cb6c  m0   bpl $cb76             
cb6e  m0   jsr $ca67             
cb71  m0   inc $38,x             
cb73  m0   jmp $cbdf             
cb76  m0   lda $42,x             
cb78  m0   jsr $dd39              ; obj_jitter_pos_x
cb7b  m0   jsr $cef0              ; be_lead_to_object
cb7e  m0   jmp $cbdf             

; Burst: sound, five objects, unlink the companion, delete.
cb81  m0   lda #imm               ; sound command
cb84  m0   jsl $b28012            ; snd_queue_effect
cb88  m0   jsl $bedaf7            ; obj_spawn_burst
cb8c  m0   ldy $70               
cb8e  m0   ldx $4a,y              ; link
cb90  m0   beq $cb94             
cb92  m0   stz $4a,x             
cb94  m0   jsl $bb8597            ; obj_delete_with_block
cb98  m0   jml [$04f5]           

; Count down, then reset the player pair.
cb9b  m0   tyx                   
cb9c  m0   dec $5c,x             
cb9e  m0   bpl $cbac             
cba0  m0   lda $4c,x             
cba2  m0   and #imm              
cba5  m0   sta $195b             
cba8  m0   jsl $b880a8            ; player_reset_pair_state
cbac  m0   jml [$04f5]           

; Drift flag, timer, state and a freeze.
cbaf  m0   tyx                   
cbb0  m0   lda $34,x              ; target_vel_y
cbb2  m0   bne $cbb5             
cbb4  m0   inc a                 
cbb5  m0   sta $36,x              ; drift_vel_x
cbb7  m0   lda #imm              
cbba  m0   sta $42,x             
cbbc  m0   lda #imm              
cbbf  m0   sta $38,x             
cbc1  m0   lda #imm               ; freeze mask
cbc4  m0   ldy #imm               ; freeze time
cbc7  m0   jsl $bb85d0            ; obj_freeze_set
cbcb  m0   jml [$04f5]           

; Exit: despawn test; a gone object unlinks its companion.
cbce  m0   jsl $bbab52            ; obj_despawn_check
cbd2  m0   bcc $cbdf             
cbd4  m0   ldy $70               
cbd6  m0   ldx $4a,y             
cbd8  m0   beq $cbdc             
cbda  m0   stz $4a,x             
cbdc  m0   jml [$04f5]           

; Exit: the companion follows the position.
cbdf  m0   ldy $70               
cbe1  m0   ldx $4a,y              ; link
cbe3  m0   beq $cbf6             
cbe5  m0   lda $00,x              ; behaviour of the companion
cbe7  m0   cmp #imm              
cbea  m0   beq $cbf6             
cbec  m0   lda $0012,y           
cbef  m0   sta $12,x             
cbf1  m0   lda $0016,y           
cbf4  m0   sta $16,x             
cbf6  m0   jml [$04f5]           

; The step routine unless a parameter bit is set: both ways go on in the next page.
cbf9  m0   lda $6a               
cbfb  m0   and #imm              
cbfe  m0   beq $cc0b              ; be_substep_run

; Instructions that the descriptions of other routines name on this page:
; their call sites, returns and entries.
.insn be:c864 jsr be:c870 jmp
