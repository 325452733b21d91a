; The smallest image the console can start: reset to native mode, then spin.
.p816
.smart -
.include "lorom_header.inc"

.segment "CODE"
reset:
    sei
    clc
    xce                         ; native mode
    rep #$30
.i16
    ldx #$01FF
    txs
forever:
    bra forever

irq:
    rti

lorom_header "TINY LOROM TEST      ", reset, irq, irq
