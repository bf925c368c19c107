; Bank $B2, page $B400: the linked-parts behaviour handler and its despawn
; tail.
.page b2:b400
; An immediate named by an address is named by its operand byte (an .operand pin).
.total 25
.modes m0=25

; obj_linked_parts_handler: Y = the record, the zero flag set for state 0.
.routine obj_linked_parts_handler b2:b5bb b2:b5ce 7 m0=7
.insn b2:b5bb b2:b5c3 b2:b5c6 b2:b5c9 b2:b5cc
.operand b2:b5be
b5bb  m0          beq $b5c3
b5bd  m0          lda #imm               ; phase target
b5c0  m0          sta $004a,y            ; script_flags
b5c3  m0          jsr $b94f              ; obj_phase_step_to_terrain
b5c6  m0          jsr $b9e7              ; obj_contact_post_request
b5c9  m0          jsr $bb62              ; obj_place_linked_parts (X = the record or a table index)
b5cc  m0          jmp $b6ee              ; obj_linked_parts_despawn

; obj_linked_parts_despawn: remove the field_52 record and linked record A
; with the object once it is gone and no linked record B is set.
.routine obj_linked_parts_despawn b2:b6ee b2:b714 18 m0=18
.insn b2:b6ee b2:b712
b6ee  m0          ldy $5e,x              ; motion_anchor_y, or a direct-page word plus the index
b6f0  m0          bne $b712
b6f2  m0          jsl $bbab52            ; obj_despawn_check
b6f6  m0          bcc $b712
b6f8  m0          ldx $70                ; current_object_ptr
b6fa  m0          phx
b6fb  m0          ldy $5c,x              ; linked record A
b6fd  m0          phy
b6fe  m0          ldy $52,x              ; field_52 record
b700  m0          beq $b708
b702  m0          sty $70
b704  m0          jsl $bb8597            ; obj_delete_with_block
b708  m0          ply
b709  m0          sty $70
b70b  m0          jsl $bb8597            ; obj_delete_with_block
b70f  m0          ply
b710  m0          sty $70
b712  m0          jml [$04f5]            ; object_continuation_vector
