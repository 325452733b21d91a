; Both processors of an SA-1 board in one image. The S-CPU sets the SA-1's
; vectors and enables and releases it; the SA-1 sums the 16 bytes of
; `table` into I-RAM $3000 and BW-RAM $6000 and raises the S-CPU's IRQ with
; message 5. The S-CPU's IRQ handler keeps $2300 at $7E:0206 and copies the
; two sums to $7E:0200 and $7E:0202; in fields 2 to 6 its NMI handler raises
; the SA-1's IRQ, whose handler counts in I-RAM $3002, copied to $7E:0204
; every field.
.p816
.smart -
.include "coproc_header.inc"
.include "native_start.inc"

FIELDS = $10                    ; S-CPU fields (8-bit, WRAM)
SUM    = $20                    ; the SA-1's running sum (16-bit, I-RAM)

.segment "CODE"
reset:
    native_start_wide
    sep #$20
    .a8
    pha
    plb
    stz FIELDS
    lda #<sa1_reset
    sta $2203
    lda #>sa1_reset
    sta $2204
    lda #<sa1_irq
    sta $2207
    lda #>sa1_irq
    sta $2208
    lda #$80
    sta $2201                   ; the SA-1 may raise our IRQ
    lda #$00
    sta $2200                   ; release the SA-1
    lda #$81
    sta $4200                   ; NMI and auto-joypad read
    cli
main:
    wai
    bra main

nmi:
    rep #$30
    pha
    sep #$20
    .a8
    lda $4210
    inc FIELDS
    lda FIELDS
    cmp #2
    bcc @copy
    cmp #7
    bcs @copy
    lda #$80
    sta $2200                   ; the SA-1's IRQ, once this field
@copy:
    rep #$20
    .a16
    lda $3002
    sta $0204
    pla
    rti

irq:
    rep #$30
    pha
    sep #$20
    .a8
    lda $2300
    sta $0206
    lda #$80
    sta $2202                   ; clear the IRQ from the SA-1
    rep #$20
    .a16
    lda $3000
    sta $0200
    lda $6000
    sta $0202
    pla
    rti

; ---- the SA-1's program ----
sa1_reset:
    clc
    xce
    sep #$20
    .a8
    rep #$10
    .i16
    lda #$FF
    sta $222A                   ; I-RAM writable (its stack is there too)
    lda #$80
    sta $2227                   ; BW-RAM writable
    rep #$20
    .a16
    stz SUM
    ldx #$0000
@sum:
    sep #$20
    .a8
    lda table,x
    rep #$20
    .a16
    and #$00FF
    clc
    adc SUM
    sta SUM
    inx
    cpx #16
    bne @sum
    sta $3000
    sta $6000
    stz $3002
    sep #$20
    .a8
    lda #$80
    sta $220A                   ; the S-CPU may raise our IRQ
    lda #$85
    sta $2209                   ; the S-CPU's IRQ with message 5
    cli
@idle:
    bra @idle

sa1_irq:
    rep #$20
    .a16
    pha
    inc $3002
    sep #$20
    .a8
    lda #$80
    sta $220B                   ; clear our IRQ flag
    rep #$20
    .a16
    pla
    rti

.segment "RODATA"
table:
    .byte 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16

coproc_header "SA-1 BASIC TEST      ", $23, $35, $05, $03, $00, reset, nmi, irq
