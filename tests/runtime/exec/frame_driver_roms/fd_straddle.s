; A general DMA started at the very end of the field: the IRQ handler,
; entered early on line 224 (the tests set HTIME, VTIME and NMITIMEN), waits
; a fixed time, then writes MDMAEN for a transfer that runs well past the
; start of line 225. The instruction after that write stores the handler's
; entry count as the marker; the NMI handler copies the marker, so the next
; field shows whether the store ran before or after that NMI.
.p816
.smart -
.include "fd_common.inc"

MARKER = $20                    ; written right after MDMAEN (16-bit)
SEEN   = $22                    ; the marker as the NMI handler found it

.segment "CODE"
reset:
    boot_native
    stz MARKER
    stz MARKER + 1
    stz SEEN
    stz SEEN + 1
    wr $4200, $80               ; NMI on
    cli
main:
    wai
    bra main

nmi:
    rep #$20
    pha
    lda MARKER
    sta SEEN
    inc NMI_COUNT
    pla
    rti

irq:
    sep #$20
    lda $4211                   ; acknowledge
    ldy #14
@wait:
    dey
    bne @wait
    ldx #$1000
    stx $2181                   ; WRAM port at $7E:1000
    stz $2183
    wr $4300, $00               ; A to B, one register
    wr $4301, $80               ; WMDATA
    ldx #.loword(payload)
    stx $4302
    stz $4304
    ldx #payload_end - payload
    stx $4305
    rep #$20
    inc IRQ_COUNT
    ldx IRQ_COUNT
    sep #$20
    lda #$01
    sta $420B                   ; MDMAEN
    stx MARKER                  ; the marker store
    rti

.segment "RODATA"
payload:
    .res 32, $A5
payload_end:

lorom_header "FD STRADDLE TEST     ", reset, nmi, irq
