; Guest routines for the bridge scenarios, at fixed addresses in bank $00.
; Native bodies for some of them are written by hand in the tests.
.p816
.smart -
.a8
.i8
.include "lorom_header.inc"

.segment "CODE"
.org $8000
; JSR into a routine with a native body whose dispatch flags byte is 1: the
; byte after the JSR is inline data the call skips.
    jsr $8100
    .byte $42
    lda #$77
    sta $20
    rts

.res $8010 - *
; JSR into a routine without a native body.
    jsr $8120
    rts

.res $8030 - *
; JSR into a native body that tiers down part-way.
    jsr $8140
    rts

.res $8050 - *
; Scheduled run: a native call the deadline interrupts, then WAI.
    jsr $8160
    wai
    lda #$55
    sta $25
    rts

.res $8070 - *
; WAI in a plain run, then on.
    wai
    lda #$09
    sta $24
    rts

.res $8080 - *
; JSR into a native body that returns a non-local code.
    jsr $8180
    lda #$66
    sta $26
    rts

.res $8090 - *
; Calls the differential routine.
    jsr $81A0
    rts

.res $8100 - *
    lda #$5A
    sta $21
    rts

.res $8120 - *
    lda #$33
    sta $22
    rts

.res $8140 - *
    lda #$01
    sta $23
    rts

.res $8160 - *
    nop
    nop
    nop
    rts

.res $8180 - *
    rts

.res $81A0 - *
; Differential routine: arithmetic, a 16-bit store, a loop and flags.
differential:
    rep #$20
.a16
    lda #$1234
    clc
    adc $40
    sta $42
    sep #$20
.a8
    ldx #$05
@loop:
    inc $44
    dex
    bne @loop
    lda $44
    cmp #$10
    rts

.res $8200 - *
; Spin on a work-RAM byte below $2000 (volatile).
spin_low:
    lda $0030
    beq spin_low
    rts

.res $8210 - *
; Spin on a byte of bank $7E above $2000 (not volatile).
spin_quiet:
    lda $7E2000
    beq spin_quiet
    rts

.res $8220 - *
; A 32-step loop through a poll.
loop32:
    lda $0030
    .repeat 30
    nop
    .endrepeat
    beq loop32
    rts

.res $8260 - *
; A 33-step loop through a poll.
loop33:
    lda $0030
    .repeat 31
    nop
    .endrepeat
    beq loop33
    rts

.res $8300 - *
; The joypad wait.
pad_wait:
    lda $4218
    bne @done
    lda $4219
    beq pad_wait
@done:
    rts

.res $8320 - *
; Calls into a native body that runs the joypad wait nested.
    jsr $8340
    rts

.res $8340 - *
    rts

.res $8350 - *
; A long jump into a bank this code never runs in.
    jml $C08000

.res $8400 - *
; Work-RAM loop for the benchmark: 16-bit X counts down.
bench_loop:
    rep #$10
.i16
    ldx #$FFFF
@bench:
    inc $10
    dex
    bne @bench
    sep #$10
.i8
    rts

.res $849E - *
; Banks $C0-$CF mirror this bank: $C0:849E waits for the vertical blank.
    lda $4212
    bpl $849E
    wai

.res $84B2 - *
; $C0:84B2: the poll of $D9.
    lda $D9
    beq $84B2
    wai

.res $8500 - *
; Native A calls native B, which hands the rest of itself to the
; interpreter; A then goes on through its resume body at $8503.
resume_a:
    jsr $8520
    lda #$11
    sta $30
    rts

.res $8520 - *
resume_b:
    lda #$01
    sta $31
    rts

.res $8580 - *
; Scheduled entry for the resume scenario.
    jsr $8500
    lda #$44
    sta $33
    wai

.res $8B51 - *
; $C2:0B51 (mirrored here): waits for the end of the vertical blank.
    lda $4212
    bmi $8B51
    wai

irq:
    rti

.res $FC40 - *
; Seen as $C2:FC40 by the diagnostic line of that range.
    lda #$12
    rtl

lorom_header "BRIDGE TEST          ", $8000, irq, irq
