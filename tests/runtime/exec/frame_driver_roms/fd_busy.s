; A main loop that never waits: it counts its passes as fast as it can, and
; the NMI handler counts the fields. What one field holds of it is the
; CPU's share of the field.
.p816
.smart -
.include "fd_common.inc"

.segment "CODE"
reset:
    boot_native
    wr $4200, $80               ; NMI on
    rep #$20
main:
    inc MAIN_COUNT
    bra main

nmi:
    rep #$20
    inc NMI_COUNT
    rti

irq:
    rti

lorom_header "FD BUSY TEST         ", reset, nmi, irq
