; A game that waits for vertical blank by polling RDNMI with the NMI off:
; one main loop pass per field.
.p816
.smart -
.include "fd_common.inc"

.segment "CODE"
reset:
    boot_native
main:
    lda $4210
    bpl main                    ; not in vertical blank yet
    rep #$20
    inc MAIN_COUNT
    sep #$20
    bra main

nmi:
    rti

irq:
    rti

lorom_header "FD POLL TEST         ", reset, nmi, irq
