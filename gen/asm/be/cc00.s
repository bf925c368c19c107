; Bank $BE, page $CC00: the mover of the staged behaviour (the dispatch through
; the mover table, the turning steps, the follow step and their two turning
; routines), the vertical travel and flashing steps, and four services other
; pages call: be_lead_to_object, be_camera_offset_set, be_camera_flags_set and
; be_angle_frame_set.
.page be:cc00
.total 444
.modes m0=422 m1=22
.share mover cc00 ccff 108 m0=108
.share vertical cd00 ce7c 182 m0=163 m1=19
.routine run_cd00 be:cd00 be:cdac 80 m0=80
.inmode m0 be:cdb1 be:cdc5
.inmode m1 be:cdc7 be:cdca
.inmode m0 be:cdcc be:cdd1
.inmode m1 be:cdd3 be:cddd
.inmode m0 be:cddf be:ce46
.inmode m1 be:ce48 be:ce5e
.inmode m0 be:ce60 be:ce7c
.insn be:cd06 be:cd18 be:cd1b be:cd2d be:cd30 be:cd41 be:cd51 be:cd5d be:cd63 be:cd6d be:cd70 be:cd80 be:cd83 be:cda1
.insn be:cdb1 be:cdea be:ce17 be:ce1e be:ce78
.share services ce8d cfff 154 m0=151 m1=3
.routine run_cc00 be:cc00 be:cc19 13 m0=13
.inmode m0 be:cc00 be:cc17
.inmode m0 be:cc30 be:cdac
.inmode m0 be:cee2 be:ceff
.inmode m0 be:cf10 be:cfcf
.routine run_cc30 be:cc30 be:cdac 175 m0=175
.routine run_ce8d_m0 be:ce8d be:cedb 42 m0=42
.routine run_cee2 be:cee2 be:ceff 15 m0=15
.inmode m0 be:ce8d be:ceda
.inmode m1 be:cedc be:cee0
.routine run_ce8d be:ce8d be:ceff 60 m0=57 m1=3
.routine run_cf10 be:cf10 be:cfcf 94 m0=94
.data be:cc1a be:cc2f mover_table
.data be:ce7d be:ce8c byte_table
.data be:cdad be:cdb0 gap_cdad
.data be:cf00 be:cf0f gap_cf00
.data be:cfd0 be:cfff attr_tables
.insn be:cc01 be:cc0b be:cc06 be:cc10 be:cc12 be:cc30 be:cc31 be:cc32 be:cc4e be:cc6a be:cc6f be:cc7e be:cca3 be:ccb6 be:ccaf be:cce8 be:cce6
.insn be:cc3d be:cc59 be:cc3a be:cc56 be:ccb1 be:cce1 be:cc79 be:cc9e
.insn be:ce8d be:ceda be:cebd be:ced2 be:ced5 be:cedc be:cede be:cee0 be:cee2 be:cef0
.insn be:cf10 be:cf14 be:cf1b be:cf1f be:cf4a be:cf85 be:cf8f be:cfc0 be:cfc2 be:cfcf
.insn be:cc17 be:cf20 be:cf35 be:cf5d be:cf7a be:cfc8

; The end of the routine of the page before that runs the step unless a parameter bit is set.
cc00  m0   rts                   

; be_substep_run_hi and be_substep_run: one step of the movement the selector picks.
cc01  m0   ldy $70               
cc03  m0   lda $005a,y            ; selector
cc06  m0   bmi $cc30             
cc08  m0   xba                    ; motion_phase picks the step
cc09  m0   bra $cc12             
cc0b  m0   ldy $70               
cc0d  m0   lda $005a,y           
cc10  m0   bmi $cc30             
cc12  m0   and #imm              
cc15  m0   asl a                 
cc16  m0   tax                   
cc17  m0   jmp ($cc1a,x)          ; mover table
cc30  m0   sec                    ; the movement is complete
cc31  m0   rts                   

; Turn step; a new leg when the turn target and work_6a differ.
cc32  m0   ldx $70               
cc34  m0   lda $46,x              ; turn target
cc36  m0   cmp $6a,x             
cc38  m0   beq $cc3d             
cc3a  m0   jsr $ceda             
cc3d  m0   jsr $ce8d             
cc40  m0   bcc $cc4d             
cc42  m0   ldy $70               
cc44  m0   lda $005a,y           
cc47  m0   ora #imm              
cc4a  m0   sta $005a,y           
cc4d  m0   rts                   

; Turn step; a new leg when they are equal.
cc4e  m0   ldx $70               
cc50  m0   lda $46,x             
cc52  m0   cmp $6a,x             
cc54  m0   bne $cc59             
cc56  m0   jsr $ceda             
cc59  m0   jsr $ce8d             
cc5c  m0   bcc $cc69             
cc5e  m0   ldy $70               
cc60  m0   lda $005a,y           
cc63  m0   ora #imm              
cc66  m0   sta $005a,y           
cc69  m0   rts                   

; One turning frame, complete at once.
cc6a  m0   jsr $ce8d             
cc6d  m0   sec                   
cc6e  m0   rts                   

; Turn by one step.
cc6f  m0   lda $0048,y            ; direction
cc72  m0   clc                   
cc73  m0   adc $0044,y            ; turn step
cc76  m0   sta $0048,y           
cc79  m0   jsr $cf8f              ; be_angle_frame_set
cc7c  m0   sec                   
cc7d  m0   rts                   

; Turn against the step until the direction matches the target under a mask.
cc7e  m0   lda $0048,y           
cc81  m0   eor $0046,y           
cc84  m0   and #imm              
cc87  m0   bne $cc94             
cc89  m0   sec                   
cc8a  m0   lda $005a,y           
cc8d  m0   ora #imm              
cc90  m0   sta $005a,y           
cc93  m0   rts                   
cc94  m0   lda $0048,y           
cc97  m0   sec                   
cc98  m0   sbc $0044,y           
cc9b  m0   sta $0048,y           
cc9e  m0   jsr $cf8f              ; be_angle_frame_set
cca1  m0   clc                   
cca2  m0   rts                   

; Follow the lead along X.
cca3  m0   ldx $70               
cca5  m0   lda $38,x              ; state
cca7  m0   cmp #imm              
ccaa  m0   bcc $ccb1             
ccac  m0   cmp #imm              
ccaf  m0   bcc $ccb6             
ccb1  m0   jsr $cce8             
ccb4  m0   sec                   
ccb5  m0   rts                   
ccb6  m0   ldx $70               
ccb8  m0   ldy $04f9              ; player_lead_ptr
ccbb  m0   lda $0038,y           
ccbe  m0   cmp #imm              
ccc1  m0   beq $cce6             
ccc3  m0   lda $0028,y            ; contact word of the lead
ccc6  m0   and #imm              
ccc9  m0   cmp #imm              
cccc  m0   beq $cce6              ; choice: shares the SEC/RTS of the lead-state test
ccce  m0   lda $0012,y            ; pos_x of the lead
ccd1  m0   cmp $5c,x              ; lower bound
ccd3  m0   bcs $ccd9             
ccd5  m0   lda $5c,x             
ccd7  m0   bra $ccdf             
ccd9  m0   cmp $5e,x              ; upper bound
ccdb  m0   bcc $ccdf             
ccdd  m0   lda $5e,x             
ccdf  m0   sta $12,x             
cce1  m0   jsr $cce8             
cce4  m0   clc                   
cce5  m0   rts                   
cce6  m0   sec                   
cce7  m0   rts                   

; Take the lead's heading into the parameter bits.
cce8  m0   ldx $70               
ccea  m0   ldy $04f9             
cced  m0   lda $0030,y            ; target_vel_x of the lead
ccf0  m0   beq $ccff             
ccf2  m0   asl a                  ; its sign into the carry
ccf3  m0   lda $06,x              ; data_ptr as bits
ccf5  m0   and #imm              
ccf8  m0   bcc $ccfd             
ccfa  m0   ora #imm              
ccfd  m0   sta $06,x             
ccff  m0   rts                   


; Upward travel to the upper limit, carrying the lead.
cd00  m0   ldx $70               
cd02  m0   lda $2e,x              ; vel_y
cd04  m0   ldy $62,x             
cd06  m0   jsr $cdb1              ; stopping distance
cd09  m0   bit $2e,x             
cd0b  m0   bpl $cd11             
cd0d  m0   eor #imm              
cd10  m0   inc a                 
cd11  m0   clc                   
cd12  m0   adc $16,x              ; pos_y: where the object would stop
cd14  m0   cmp $5c,x              ; upper limit
cd16  m0   bcc $cd2d             
cd18  m0   lda #imm               ; phase code
cd1b  m0   jsr $cd51             
cd1e  m0   lda $2e,x             
cd20  m0   clc                   
cd21  m0   adc $60,x             
cd23  m0   bpl $cd38             
cd25  m0   cmp $34,x              ; speed limit
cd27  m0   bcs $cd38             
cd29  m0   lda $34,x             
cd2b  m0   bra $cd38             
cd2d  m0   lda #imm               ; phase code
cd30  m0   jsr $cd51             
cd33  m0   lda $2e,x             
cd35  m0   clc                   
cd36  m0   adc $62,x             
cd38  m0   sta $2e,x             
cd3a  m0   lda #imm               ; motion type and phase
cd3d  m0   jsl $b9e003            ; motion_run_type
cd41  m0   jsr $cef0              ; be_lead_to_object
cd44  m0   lda $5c,x             
cd46  m0   cmp $16,x             
cd48  m0   bcc $cd50             
.fill be:cd4a be:cd4a $b5                 ; the test image keeps the former bytes
.fill be:cd4b be:cd4b $5c
cd4a  m0   ???                    ; not determinable: two bytes no step gives (A still holds the limit after the compare)
cd4c  m0   sta $16,x             
cd4e  m0   stz $2e,x             
cd50  m0   rts                   

; Phase code of the upward step.
cd51  m0   sta $68,x             
cd53  m0   beq $cd5c             
cd55  m0   lda #imm               ; channel and state
cd58  m0   jsl $b28024            ; snd_request_channel_state
cd5c  m0   rts                   

; Downward travel to the lower limit.
cd5d  m0   ldx $70               
cd5f  m0   lda $2e,x             
cd61  m0   ldy $66,x             
cd63  m0   jsr $cdb1              ; stopping distance
cd66  m0   clc                   
cd67  m0   adc $16,x             
cd69  m0   cmp $5e,x              ; lower limit
cd6b  m0   bcs $cd80             
cd6d  m0   lda #imm               ; phase code
cd70  m0   jsr $cda1             
cd73  m0   lda $2e,x             
cd75  m0   clc                   
cd76  m0   adc $62,x             
cd78  m0   cmp $64,x              ; speed limit
cd7a  m0   bcc $cd8b             
cd7c  m0   lda $64,x             
cd7e  m0   bra $cd8b             
cd80  m0   lda #imm               ; phase code
cd83  m0   jsr $cda1             
cd86  m0   lda $2e,x             
cd88  m0   sec                   
cd89  m0   sbc $66,x             
cd8b  m0   sta $2e,x             
cd8d  m0   lda #imm               ; motion type and phase
cd90  m0   jsl $b9e003            ; motion_run_type
cd94  m0   lda $16,x             
cd96  m0   cmp $5e,x             
cd98  m0   bcc $cda0             
cd9a  m0   lda $5e,x             
cd9c  m0   sta $16,x             
cd9e  m0   stz $2e,x             
cda0  m0   rts                   

; Phase code of the downward step.
cda1  m0   sta $68,x             
cda3  m0   beq $cdac             
cda5  m0   lda #imm              
cda8  m0   jsl $b28024            ; snd_request_channel_state
cdac  m0   rts                   

; Stopping distance: A = speed, Y = change per frame; divider, then multiplier.
cdb1  m0   cmp #imm              
cdb4  m0   bcc $cdba             
cdb6  m0   eor #imm              
cdb9  m0   inc a                 
cdba  m0   pha                   
cdbb  m0   sta $4204              ; dividend
cdbe  m0   tya                   
cdbf  m0   bpl $cdc5             
cdc1  m0   eor #imm              
cdc4  m0   inc a                 
cdc5  m0   sep #$20              
cdc7  m1   sta $4206              ; divisor: starts the division
cdca  m1   rep #$20              
cdcc  m0   pla                   
cdcd  m0   lsr a                 
cdce  m0   lsr a                 
cdcf  m0   lsr a                 
cdd0  m0   lsr a                 
cdd1  m0   sep #$20              
cdd3  m1   sta $4202              ; multiplicand
cdd6  m1   lda $4214              ; quotient, low byte
cdd9  m1   inc a                 
cdda  m1   sta $4203              ; multiplier: starts the multiplication
cddd  m1   rep #$20              
cddf  m0   lda ($00)              ; discarded
cde1  m0   lda $4216              ; product
cde4  m0   lsr a                 
cde5  m0   lsr a                 
cde6  m0   lsr a                 
cde7  m0   lsr a                 
cde8  m0   lsr a                 
cde9  m0   rts                   

; Flashing step.
cdea  m0   ldx $70               
cdec  m0   lda $38,x              ; state
cdee  m0   cmp #imm              
cdf1  m0   bcc $cdfd             
cdf3  m0   stz $26,x              ; attr2
cdf5  m0   dec $68,x             
cdf7  m0   bpl $cdfb             
cdf9  m0   stz $68,x             
cdfb  m0   sec                   
cdfc  m0   rts                   
cdfd  m0   lda $48,x              ; direction
cdff  m0   and #imm              
ce02  m0   bne $ce1e             
ce04  m0   lda $68,x              ; countdown
ce06  m0   cmp #imm              
ce09  m0   bcc $ce17             
ce0b  m0   lda $6c,x             
ce0d  m0   and #imm              
ce10  m0   sbc $68,x             
ce12  m0   cmp #imm              
ce15  m0   bcs $ce1e             
ce17  m0   lda $26,x             
ce19  m0   eor #imm              
ce1c  m0   bra $ce21             
ce1e  m0   lda #imm              
ce21  m0   sta $26,x             
ce23  m0   dec $68,x             
ce25  m0   bpl $cdfb              ; choice: shares the SEC/RTS of the stopped path
ce27  m0   lda $6c,x              ; the two period lengths
ce29  m0   xba                   
ce2a  m0   sta $6c,x             
ce2c  m0   and #imm              
ce2f  m0   sta $68,x             
ce31  m0   lda $48,x             
ce33  m0   adc #imm               ; the carry is set only after the steady value of the period test
ce36  m0   lda #imm              
ce39  m0   bcc $ce6a             
ce3b  m0   jsl $808018            ; kern_random
ce3f  m0   clc                   
ce40  m0   adc $6a,x             
ce42  m0   and #imm              
ce45  m0   tay                   
ce46  m0   sep #$20              
ce48  m1   lda $47,x              ; directions not yet drawn
ce4a  m1   bne $ce50             
ce4c  m1   lda $46,x              ; refill the set
ce4e  m1   sta $47,x             
ce50  m1   lda $ce7d,y           
ce53  m1   and $47,x             
ce55  m1   bne $ce5a             
ce57  m1   iny                   
ce58  m1   bra $ce50             
ce5a  m1   eor $47,x             
ce5c  m1   sta $47,x             
ce5e  m1   rep #$20              
ce60  m0   tya                   
ce61  m0   and #imm              
ce64  m0   sta $6a,x             
ce66  m0   lsr a                 
ce67  m0   ror a                 
ce68  m0   ror a                 
ce69  m0   ror a                 
ce6a  m0   sta $48,x             
ce6c  m0   cmp #imm              
ce6f  m0   beq $ce78             
ce71  m0   lda #imm               ; effect command
ce74  m0   jsl $b28012            ; snd_queue_effect
ce78  m0   jsr $cf8f              ; be_angle_frame_set
ce7b  m0   sec                   
ce7c  m0   rts                   

; One turning frame towards the target.
ce8d  m0   ldx $70               
ce8f  m0   lda $46,x              ; turn target
ce91  m0   and #imm              
ce94  m0   sta $1a               
ce96  m0   lda $6c,x              ; pause word
ce98  m0   sec                   
ce99  m0   sbc #imm              
ce9c  m0   bcc $cea2             
ce9e  m0   sta $6c,x             
cea0  m0   bra $cebd             
cea2  m0   lda $48,x              ; direction
cea4  m0   sta $1c               
cea6  m0   clc                   
cea7  m0   adc $44,x              ; turn step
cea9  m0   sta $48,x             
ceab  m0   bit $44,x             
cead  m0   bpl $cec2             
ceaf  m0   lda $1a               
ceb1  m0   clc                   
ceb2  m0   sbc $1c               
ceb4  m0   bpl $cebd             
ceb6  m0   lda $48,x             
ceb8  m0   sec                   
ceb9  m0   sbc $1a               
cebb  m0   bmi $cece             
cebd  m0   jsr $cf8f              ; be_angle_frame_set
cec0  m0   clc                   
cec1  m0   rts                   
cec2  m0   clc                    ; conflict: the text tests DP $1A - DP $1C first, but the room holds the second test first, on the new direction still in A (the other fit: BMI at $CEAD, the positive tests in order up there and the negative ones swapped here)
cec3  m0   sbc $1a               
cec5  m0   bmi $cebd             
cec7  m0   lda $1a               
cec9  m0   sec                   
ceca  m0   sbc $1c               
cecc  m0   bmi $cebd             
cece  m0   lda $1a               
ced0  m0   sta $48,x             
ced2  m0   jsr $ceda             
ced5  m0   jsr $cf8f              ; be_angle_frame_set
ced8  m0   sec                   
ced9  m0   rts                   

; Start the next leg: reload the pause count, reverse the step, swap the targets.
ceda  m0   sep #$20              
cedc  m1   lda $6c,x             
cede  m1   sta $6d,x             
cee0  m1   rep #$20              
cee2  m0   lda $44,x             
cee4  m0   eor #imm              
cee7  m0   inc a                 
cee8  m0   sta $44,x             
ceea  m0   lda $46,x             
ceec  m0   xba                   
ceed  m0   sta $46,x             
ceef  m0   rts                   

; be_lead_to_object.
cef0  m0   ldx $70               
cef2  m0   ldy $04f9              ; player_lead_ptr
cef5  m0   lda $12,x             
cef7  m0   sta $0012,y           
cefa  m0   lda $16,x             
cefc  m0   sta $0016,y           
ceff  m0   rts                   

; be_camera_offset_set.
cf10  m0   lda $58,x              ; packed offsets
cf12  m0   beq $cf19             
cf14  m0   jsl $becf1f           
cf18  m0   rts                   
cf19  m0   lda $47,x              ; angle word
cf1b  m0   jsr $cf4a             
cf1e  m0   rts                   

; Offsets from the packed word (long call only).
cf1f  m0   pha                   
cf20  m0   lda $04a6             
cf23  m0   lsr a                 
cf24  m0   sta $1a               
cf26  m0   lda $00,s             
cf28  m0   and #imm              
cf2b  m0   clc                   
cf2c  m0   adc #imm              
cf2f  m0   sec                   
cf30  m0   sbc $1a               
cf32  m0   sta $04aa             
cf35  m0   lda $04ac             
cf38  m0   lsr a                 
cf39  m0   sta $1a               
cf3b  m0   pla                   
cf3c  m0   and #imm              
cf3f  m0   clc                   
cf40  m0   adc #imm              
cf43  m0   sec                   
cf44  m0   sbc $1a               
cf46  m0   sta $04ae             
cf49  m0   rtl                   

; Offsets on a circle.
cf4a  m0   and #imm              
cf4d  m0   pha                   
cf4e  m0   jsl $b9e009            ; motion_sine
cf52  m0   asl a                 
cf53  m0   asl a                 
cf54  m0   asl a                 
cf55  m0   asl a                 
cf56  m0   asl a                 
cf57  m0   asl a                 
cf58  m0   clc                   
cf59  m0   adc #imm              
cf5c  m0   sec                   
cf5d  m0   sbc $04a6             
cf60  m0   cmp #imm              
cf63  m0   ror a                 
cf64  m0   sta $04aa             
cf67  m0   pla                   
cf68  m0   jsl $b9e00c            ; motion_cosine
cf6c  m0   asl a                 
cf6d  m0   asl a                 
cf6e  m0   asl a                 
cf6f  m0   asl a                 
cf70  m0   asl a                 
cf71  m0   asl a                 
cf72  m0   eor #imm              
cf75  m0   sec                   
cf76  m0   adc #imm              
cf79  m0   sec                   
cf7a  m0   sbc $04ac             
cf7d  m0   cmp #imm              
cf80  m0   ror a                 
cf81  m0   sta $04ae             
cf84  m0   rts                   

; be_camera_flags_set.
cf85  m0   lda #imm              
cf88  m0   ora $0474             
cf8b  m0   sta $0474             
cf8e  m0   rts                   

; be_angle_frame_set: frame from the direction and the script; facing bits unless the script's low seven bits are set.
cf8f  m0   ldy $70               
cf91  m0   lda $0049,y           
cf94  m0   clc                   
cf95  m0   adc #imm              
cf98  m0   lsr a                 
cf99  m0   lsr a                 
cf9a  m0   lsr a                 
cf9b  m0   and #imm              
cf9e  m0   tax                   
cf9f  m0   lda $0040,y            ; script
cfa2  m0   bit #$007f            
cfa5  m0   bne $cfc2             
cfa7  m0   cmp #imm              
cfaa  m0   lda $becfd0,x         
cfae  m0   bcc $cfb4             
cfb0  m0   lda $becff0,x         
cfb4  m0   eor $001e,y            ; attr
cfb7  m0   and #imm              
cfba  m0   eor $001e,y           
cfbd  m0   sta $001e,y           
cfc0  m0   bra $cfc2             
cfc2  m0   txa                   
cfc3  m0   clc                   
cfc4  m0   adc $0040,y           
cfc7  m0   tax                   
cfc8  m0   lda $b9b598,x         
cfcc  m0   sta $0024,y            ; frame
cfcf  m0   rts                   
