; A SuperFX board whose NMI handler starts a GSU program at $01:8000 that
; exercises the instruction set and stores each result by SM into game-pak
; RAM from $70:0100: a LOOP sum of 100 down to 1, a signed MULT, an FMULT
; and its carry, GETB of the ROM table at $02:9000 through ROMB and R14,
; an SM/LM round trip, and a taken BRA whose delay-slot INC runs once. The
; program runs from the cache (CACHE first) unless GSU_NO_CACHE is set. The
; IRQ handler copies the 14 result bytes to $7E:0500. The image is one
; 32 KiB bank: the GSU's $01:8000 is its first byte and $02:9000 the byte
; at $9000.
.p816
.smart -
.include "coproc_header.inc"
.include "native_start.inc"
.include "gsu.inc"

.segment "CODE"
gsu_program:
.ifndef GSU_NO_CACHE
    gsu_cache
.else
    gsu_nop
.endif
    gsu_iwt 0, 0                ; R0 = 100 + 99 + ... + 1
    gsu_iwt 12, 100
    gsu_iwt 13, sum
sum:
    gsu_add 12
    gsu_loop
    gsu_nop
    gsu_sm $0100, 0

    gsu_iwt 0, $00FF            ; signed $FF x $02
    gsu_ibt 1, 2
    gsu_mult 1
    gsu_sm $0102, 0

    gsu_iwt 0, $4000            ; FMULT $4000 x R6 = $4000, then CY
    gsu_iwt 6, $4000
    gsu_fmult
    gsu_ibt 2, 0
    gsu_from 2
    gsu_to 2
    gsu_rol                     ; R2 = CY
    gsu_sm $0104, 0
    gsu_sm $0106, 2

    gsu_ibt 0, 2                ; GETB of $02:9000
    gsu_romb
    gsu_iwt 14, $9000
    gsu_getb
    gsu_sm $0108, 0

    gsu_iwt 3, $BEEF            ; SM, then LM back
    gsu_sm $0200, 3
    gsu_lm 4, $0200
    gsu_sm $010A, 4

    gsu_ibt 5, 0                ; BRA: the delay slot's INC runs once
    gsu_bra skip
    gsu_inc 5
    gsu_inc 5
    gsu_inc 5
skip:
    gsu_sm $010C, 5
    gsu_stop

.res $1000 - (* - gsu_program), $00
rom_table:
    .byte $5A, $A5

reset:
    native_start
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
    lda #$08                    ; screen mode: the GSU owns RAM (the S-CPU runs from ROM)
    sta $303A
    lda #$01                    ; program bank 1
    sta $3034
    lda #<gsu_program
    sta $301E
    lda #>gsu_program           ; R15 high: the GSU starts
    sta $301F
    rep #$20
    .a16
    pla
    rti

irq:
    rep #$30
    .a16
    .i16
    pha
    phx
    sep #$20
    .a8
    lda $3031                   ; the GSU's status: clears its IRQ
    ldx #$0000
copy:
    lda f:$700100,x
    sta f:$7E0500,x
    inx
    cpx #14
    bne copy
    rep #$20
    .a16
    plx
    pla
    rti

coproc_header "SUPERFX OPS TEST     ", $20, $15, $05, $00, $00, reset, nmi, irq
