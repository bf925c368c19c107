; Bank $BB, first page: the two step tables of the byte-code unpacker (one
; four-byte cell per command code, entered by a return through the pushed cell
; address minus one) and, from $8084, the object behaviour table (ROM data).
; The steps run with an 8-bit accumulator, so the jumps are compiled in m1 only.
.page bb:8000
.total 32
.modes m1=32

; First table: code k of a high nibble enters the jump in bytes 1-3 of cell k.
.routine unpack_step_table_high bb:8001 bb:803f 16 m1=16
.data bb:8000 bb:8000 unused_cell_byte
.data bb:8004 bb:8004 unused_cell_byte
.data bb:8008 bb:8008 unused_cell_byte
.data bb:800c bb:800c unused_cell_byte
.data bb:8010 bb:8010 unused_cell_byte
.data bb:8014 bb:8014 unused_cell_byte
.data bb:8018 bb:8018 unused_cell_byte
.data bb:801c bb:801c unused_cell_byte
.data bb:8020 bb:8020 unused_cell_byte
.data bb:8024 bb:8024 unused_cell_byte
.data bb:8028 bb:8028 unused_cell_byte
.data bb:802c bb:802c unused_cell_byte
.data bb:8030 bb:8030 unused_cell_byte
.data bb:8034 bb:8034 unused_cell_byte
.data bb:8038 bb:8038 unused_cell_byte
.data bb:803c bb:803c unused_cell_byte
8001  m1          jmp $86ba               ; code 0
8005  m1          jmp $8726               ; code 1
8009  m1          jmp $8744               ; code 2
800d  m1          jmp $877b               ; code 3
8011  m1          jmp $87b6               ; code 4
8015  m1          jmp $87e3               ; code 5
8019  m1          jmp $8810               ; code 6
801d  m1          jmp $882c               ; code 7
8021  m1          jmp $883e               ; code 8
8025  m1          jmp $8850               ; code 9
8029  m1          jmp $888f               ; code A
802d  m1          jmp $88f2               ; code B
8031  m1          jmp $8959               ; code C
8035  m1          jmp $89c8               ; code D
8039  m1          jmp $89e0               ; code E
803d  m1          jmp $8a06               ; code F

; Second table: code k of a low nibble enters the jump in bytes 0-2 of cell k.
.routine unpack_step_table_low bb:8040 bb:807e 16 m1=16
.data bb:8043 bb:8043 unused_cell_byte
.data bb:8047 bb:8047 unused_cell_byte
.data bb:804b bb:804b unused_cell_byte
.data bb:804f bb:804f unused_cell_byte
.data bb:8053 bb:8053 unused_cell_byte
.data bb:8057 bb:8057 unused_cell_byte
.data bb:805b bb:805b unused_cell_byte
.data bb:805f bb:805f unused_cell_byte
.data bb:8063 bb:8063 unused_cell_byte
.data bb:8067 bb:8067 unused_cell_byte
.data bb:806b bb:806b unused_cell_byte
.data bb:806f bb:806f unused_cell_byte
.data bb:8073 bb:8073 unused_cell_byte
.data bb:8077 bb:8077 unused_cell_byte
.data bb:807b bb:807b unused_cell_byte
.data bb:807f bb:807f unused_cell_byte
8040  m1          jmp $86ff               ; code 0
8044  m1          jmp $873a               ; code 1
8048  m1          jmp $876b               ; code 2
804c  m1          jmp $8791               ; code 3
8050  m1          jmp $87cb               ; code 4
8054  m1          jmp $87f8               ; code 5
8058  m1          jmp $881e               ; code 6
805c  m1          jmp $8835               ; code 7
8060  m1          jmp $8847               ; code 8
8064  m1          jmp $886e               ; code 9
8068  m1          jmp $88b9               ; code A
806c  m1          jmp $8927               ; code B
8070  m1          jmp $8982               ; code C
8074  m1          jmp $89d4               ; code D
8078  m1          jmp $89f3               ; code E
807c  m1          jmp $8a20               ; code F

.data bb:8080 bb:83ff behaviour_table_area   ; from $8084: behaviour_table
