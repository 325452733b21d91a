; A main loop that keeps the Cx4 busy across field ends: each pass starts a
; DMA of the whole 3 KiB data RAM from game ROM (ROM wait 7) and counts the status
; polls until the chip is idle again (16-bit at $7E:0014), keeping the last
; 128 counts at $7E:0200. The counts depend on the chip's clock down to the
; master clock.
.p816
.smart -
.include "coproc_header.inc"

POLLS = $14                     ; status polls (16-bit)
PASS  = $16                     ; loop passes (16-bit)
RING  = $0200

.segment "CODE"
reset:
    sei
    clc
    xce
    rep #$38
    .a16
    .i16
    ldx #$01FF
    txs
    lda #$0000
    tcd
    stz POLLS
    stz PASS
    sep #$20
    .a8
    pha
    plb
    lda #$70                    ; ROM wait 7, RAM wait 0
    sta $7F50
    stz $7F40                   ; source $00:8000
    lda #$80
    sta $7F41
    stz $7F42
    stz $7F43                   ; $0C00 bytes
    lda #$0C
    sta $7F44
    stz $7F45                   ; to data RAM $000 ($00:6000)
    lda #$60
    sta $7F46
    lda #$81
    sta $4200
loop:
    stz $7F47                   ; starts the DMA
    rep #$20
    .a16
    stz POLLS
    sep #$20
    .a8
poll:
    rep #$20
    .a16
    inc POLLS
    sep #$20
    .a8
    lda $7F5E
    bmi poll
    rep #$20
    .a16
    lda PASS
    and #$007F
    asl
    tax
    lda POLLS
    sta RING,x
    inc PASS
    sep #$20
    .a8
    bra loop

nmi:
    pha
    lda $4210
    pla
irq:
    rti

coproc_header "CX4 LOOP TEST        ", $20, $F3, $05, $00, $10, reset, nmi, irq
