; An HDMA gradient: channel 1 writes CGRAM colour 0 on every line 0-223
; (mode 3: $2121 twice, $2122 twice), nothing else on screen.
.p816
.smart -
.include "fd_common.inc"

.segment "CODE"
reset:
    boot_native
    stz $212C                   ; no layers: the backdrop alone
    lda #$03
    sta $4310
    lda #$21
    sta $4311
    ldx #.loword(gradient)
    stx $4312
    lda #^gradient
    sta $4314
    lda #$02
    sta $420C                   ; HDMA channel 1
    wr $2100, $0F
    wr $4200, $80
main:
    wai
    bra main

nmi:
    rep #$20
    inc NMI_COUNT
    rti

irq:
    rti

.segment "RODATA"
; Entry i (line i): red 31 - i / 8, blue i / 8.
.define GRAD(i) ((31 - (i) / 8) | (((i) / 8) << 10))
gradient:
    .byte $80 | 112
.repeat 112, i
    .byte 0, 0, <GRAD(i), >GRAD(i)
.endrepeat
    .byte $80 | 112
.repeat 112, i
    .byte 0, 0, <GRAD(i + 112), >GRAD(i + 112)
.endrepeat
    .byte 0

.segment "CODE"
lorom_header "FD HDMA TEST         ", reset, nmi, irq
