; A Cx4 board whose chip keeps busy on a faulting DMA while interrupts come
; through the chip's vector bytes: the NMI lands in `special` (from $7F6A),
; which marks $7E:0400, points the DMA at data RAM and stops the chip; the
; retried DMA copies the 16 bytes at $00:9000 to data RAM, and the main loop,
; seeing the chip idle, copies them on to $7E:0410.
.p816
.smart -
.include "coproc_header.inc"

MARK = $0400
COPY = $0410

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
    sta MARK
    sep #$20
    .a8
    pha
    plb
    lda #<special               ; the chip's NMI vector bytes
    sta $7F6A
    lda #>special
    sta $7F6B
    lda #$00                    ; source $00:9000
    sta $7F40
    lda #$90
    sta $7F41
    stz $7F42
    lda #$10                    ; 16 bytes
    sta $7F43
    stz $7F44
    stz $7F45                   ; to $00:A000, game ROM: the DMA faults
    lda #$A0
    sta $7F46
    stz $7F47                   ; starts it
    lda #$80
    sta $4200
wait_mark:
    lda MARK
    cmp #$A5
    bne wait_mark
wait_idle:
    lda $7F5E                   ; the status byte
    bmi wait_idle
    ldx #$0000
copy:
    lda $6000,x
    sta COPY,x
    inx
    cpx #$0010
    bne copy
done:
    wai
    bra done

special:
    pha
    lda #$A5
    sta MARK
    stz $7F45                   ; destination: data RAM $000 ($00:6000)
    lda #$60
    sta $7F46
    stz $7F47
    stz $7F53                   ; stop: clears the fault, the DMA is retried
    lda $4210
    pla
    rti

nmi:
    pha
    lda $4210
    pla
irq:
    rti

    .res $1000 - (* - reset), $EA
data:
    .byte $10, $11, $12, $13, $14, $15, $16, $17
    .byte $18, $19, $1A, $1B, $1C, $1D, $1E, $1F

coproc_header "CX4 VECTORS TEST     ", $20, $F3, $05, $00, $10, reset, nmi, irq
