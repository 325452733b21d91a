; Waiting on WAI: the main loop counts its passes; the NMI and IRQ handlers
; count their entries (the IRQ handler acknowledges TIMEUP). The tests set
; NMITIMEN, HTIME and VTIME from outside. The reset target is $00:8000.
.p816
.smart -
.include "fd_common.inc"

.segment "CODE"
reset:
    boot_native
    wr $4200, $80               ; NMI on
    cli
main:
    wai
    rep #$20
    inc MAIN_COUNT
    sep #$20
    bra main

nmi:
    rep #$20
    inc NMI_COUNT
    rti

irq:
    rep #$20
    inc IRQ_COUNT
    sep #$20
    lda $4211                   ; acknowledge
    rti

lorom_header "FD WAIT TEST         ", reset, nmi, irq
