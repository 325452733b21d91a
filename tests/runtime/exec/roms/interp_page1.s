; Emulation mode with S = $00FF (the 16-bit TCS leaves S outside page 1):
; every push and pull stays in page 1, so JSR/RTS, PHA/PLA, BRK and an IRQ
; all come back to the right place with S at $01FF, and $00FF (a marker
; byte) is never written by a push.
.p816
.smart -
.include "interp_common.inc"

MARK     = $00FF        ; byte: keeps $C3
S_JSR    = $0020        ; word: S after JSR/RTS
S_PHA    = $0022        ; word: S after PHA/PLA
S_BRK    = $0024        ; word: S after BRK/RTI
S_IRQ    = $0026        ; word: S after the IRQ
BRKS     = $0028        ; byte: BRK handler runs
IRQS     = $0029        ; byte: IRQ handler runs
S_IN     = $002A        ; word: S inside the subroutine

; S := $00FF through the 16-bit TCS.
.macro s_00ff
    lda #$00
    xba
    lda #$FF
    tcs
.endmacro

.segment "CODE"
reset:
    lda #$C3
    sta MARK

    s_00ff
    jsr sub
    tsx
    stx S_JSR
    stz S_JSR+1

    s_00ff
    lda #$6B
    pha
    lda #$00
    pla
    expect_a $6B, 1
    tsx
    stx S_PHA
    stz S_PHA+1

    s_00ff
    brk $00
    nop
    tsx
    stx S_BRK
    stz S_BRK+1

    s_00ff
    cli
    wai                 ; the test raises an IRQ here
    sei
    tsx
    stx S_IRQ
    stz S_IRQ+1

    lda MARK
    expect_a $C3, 2
    lda #<$A55A
    sta RESULT
    lda #>$A55A
    sta RESULT+1
    stp

fail:
    sta FAILED
    lda #<$FA11
    sta RESULT
    lda #>$FA11
    sta RESULT+1
    stp

sub:
    tsx
    stx S_IN
    stz S_IN+1
    rts

brk_handler:
    inc BRKS
    rti
irq_handler:
    inc IRQS
    rti

vectors reset, irq_handler, irq_handler, brk_handler, irq_handler
