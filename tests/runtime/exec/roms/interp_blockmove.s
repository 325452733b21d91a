; Block moves: MVN copies a table from ROM to $7E:2000, MVP shifts it up by
; 16 bytes in place (overlapping, from the end), MVN with 8-bit index
; registers wraps them at $FF. The test raises IRQs while the
; moves run; the handler counts them.
.p816
.smart -
.include "interp_common.inc"

IRQS     = $0014        ; word: IRQs taken
DBSAVE   = $0016        ; byte: DB after the moves
XYSAVE   = $0018        ; words: X, Y after the 8-bit move

.segment "CODE"
reset:
    clc
    xce
    rep #$30
.a16
.i16
    ldx #$1FFF
    txs
    stz IRQS
    cli

    ; Copy 64 bytes of the table to $7E:2000.
    lda #63
    ldx #.loword(table)
    ldy #$2000
    mvn #$00, #$7E

    ; Shift $7E:2000-$203F up to $7E:2010-$204F, last byte first.
    lda #63
    ldx #$203F
    ldy #$204F
    mvp #$7E, #$7E

    phb
    sep #$20
.a8
    pla
    sta f:DBSAVE
    rep #$20
.a16

    ; With 8-bit index registers: 4 bytes from $7F:00FE to $7E:0080; X wraps
    ; from $FF to $00.
    sep #$10
.i8
    lda #3
    ldx #$FE
    ldy #$80
    mvn #$7F, #$7E
    rep #$10
.i16
    phk
    plb
    stx XYSAVE
    sty XYSAVE+2

    ; Check the shifted copy against the table.
    ldx #0
@check:
    sep #$20
.a8
    lda f:$7E2010, x
    cmp table, x
    rep #$20
.a16
    beq :+
    lda #1
    jmp fail
:   inx
    cpx #64
    bne @check

    lda #$A55A
    sta RESULT
    stp

fail:
    sta f:FAILED
    lda #$FA11
    sta f:RESULT
    stp

irq:
    phb
    phk
    plb
    inc IRQS
    plb
    rti

nothing:
    rti

.segment "RODATA"
table:
    .repeat 64, i
        .byte (i * 37 + 11) & $FF
    .endrepeat

vectors reset, nothing, irq, nothing, nothing
