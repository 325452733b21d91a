; A SuperFX board whose NMI handler starts a GSU program of 20 NOPs and
; STOP at $01:8000 each field; the GSU's STOP raises the IRQ, whose handler
; reads $3031 (acknowledging it) and counts at $7E:0300. The image is one
; 32 KiB bank, so the GSU's $01:8000 is the first byte of the image: the
; program sits at the start of CODE, the S-CPU's code after it.
.p816
.smart -
.include "coproc_header.inc"
.include "gsu.inc"

.segment "CODE"
gsu_program:
.repeat 20
    gsu_nop
.endrepeat
    gsu_stop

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
    sta $0300
    sep #$20
    .a8
    pha
    plb
    lda #$81                    ; NMI on, joypad auto-read
    sta $4200
    cli
main:
    wai
    bra main

nmi:
    rep #$30
    .a16
    .i16
    pha
    sep #$20
    .a8
    lda $4210
.ifndef GSU_IDLE
    lda #$08                    ; screen mode: the GSU owns game-pak RAM
    sta $303A
    lda #$01                    ; program bank 1
    sta $3034
    lda #<gsu_program
    sta $301E
    lda #>gsu_program           ; R15 high: the GSU starts
    sta $301F
.endif
    rep #$20
    .a16
    pla
    rti

irq:
    rep #$20
    .a16
    pha
    sep #$20
    .a8
    lda $3031                   ; the GSU's status: clears its IRQ
    rep #$20
    .a16
    inc $0300
    pla
    rti

.ifdef LOROM_HEADER
coproc_header "SUPERFX STOP TEST    ", $20, $00, $05, $00, $00, reset, nmi, irq
.else
coproc_header "SUPERFX STOP TEST    ", $20, $15, $05, $00, $00, reset, nmi, irq
.endif
