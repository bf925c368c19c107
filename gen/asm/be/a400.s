; Bank $BE, page $A400: a stray run that forms no routine of the game; it is
; reached only by a computed transfer.
.page be:a400
.total 4
.modes m0=4
.inmode m0 be:a618 be:a61f
.routine stray_a618 be:a618 be:a620 4 m0=4
a618  m0  ora ($81,x)
a61a  m0  cmp [$a8]
a61c  m0  ldx $0080,y
a61f  m0  cop
