; An IRQ that is never acknowledged: H-IRQ at HTIME 0 with I clear, so the
; IRQ line stays up and every driver iteration takes the IRQ again. The
; handler counts its entries.
.p816
.smart -
.include "fd_common.inc"

.segment "CODE"
reset:
    boot_native
    stz $4207
    stz $4208                   ; HTIME = 0
    wr $4200, $10               ; H-IRQ on, NMI off
    cli
main:
    bra main

nmi:
    rti

irq:
    rep #$20
    inc IRQ_COUNT
    rti

lorom_header "FD CUT TEST          ", reset, nmi, irq
