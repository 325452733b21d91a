; superfx_board.s's program under a Cx4 board's header (chip byte $F3,
; sub-type $10): a board whose chip this build lacks.
.p816
.smart -
.include "coproc_header.inc"
.include "native_start.inc"

.segment "CODE"
reset:
    native_start
main:
    wai
    bra main
nmi:
irq:
    rti

coproc_header "CX4 BOARD TEST       ", $20, $F3, $05, $00, $10, reset, nmi, irq
