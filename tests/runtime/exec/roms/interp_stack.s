; Stack juggling in emulation and native mode: BRK and COP round trips in
; emulation mode, PEA/PEI/PER, PHD/PLD, PHB/PLB, stack-relative operands,
; JSL into another bank, and a recursive factorial.
.p816
.smart -
.include "interp_common.inc"

BRKS     = $0020        ; byte: BRK handler runs
COPS     = $0021        ; byte: COP handler runs
EMU_A    = $0022        ; byte: A after BRK and COP in emulation mode
EMU_S    = $0024        ; word: S after them
FACT     = $0026        ; word: 5!
FARBANK  = $0028        ; byte: PK seen by the routine in bank 1
FINAL_S  = $002A        ; word: S at the end
PERVAL   = $002C        ; word: what PER pushed
PEIVAL   = $002E        ; word: what PEI pushed
SRVAL    = $0030        ; word: loaded through (1,s),y
TMP      = $0040

.segment "CODE"
reset:
    ; Emulation mode, stack at $01FF (TCS takes all of C).
    lda #$01
    xba
    lda #$FF
    tcs
    lda #$5A
    brk $00
    cop $00
    sta EMU_A
    tsx
    stx EMU_S
    stz EMU_S+1

    clc
    xce
    rep #$30
.a16
.i16
    ldx #$1FFF
    txs

    ; PEA and pulls into different registers.
    pea $1234
    pea $5678
    pla
    expect_a $5678, 1
    plx
    txa
    expect_a $1234, 2

    ; PER pushes the address of `here`.
    per here
here:
    pla
    sta PERVAL
    expect_a .loword(here), 3

    ; PEI pushes the word at a direct-page address.
    lda #$BEEF
    sta TMP
    pei (TMP)
    pla
    sta PEIVAL
    expect_a $BEEF, 4

    ; PHD/PLD around a direct-page change.
    lda #$0300
    tcd
    phd
    lda #$0000
    tcd
    pld
    tdc
    expect_a $0300, 5
    lda #$0000
    tcd

    ; PHB/PLB: DB from a pushed word.
    pea $7E7E
    plb
    plb
    phb
    sep #$20
.a8
    pla
    rep #$20
.a16
    and #$00FF
    expect_a $007E, 6
    phk
    plb

    ; Stack-relative operands: a pointer pushed on the stack.
    lda #$4321
    sta TMP+2
    pea TMP
    ldy #2
    lda (1,s), y
    sta SRVAL
    expect_a $4321, 7
    lda 1, s
    expect_a TMP, 8
    pla

    ; JSL into bank 1 (the test maps the image there too).
    jsl $010000 + far_routine
    sep #$20
.a8
    lda FARBANK
    rep #$20
.a16
    and #$00FF
    expect_a $0001, 9

    ; 5! by recursion.
    lda #5
    jsr fact
    sta FACT
    expect_a 120, 10

    tsc
    sta FINAL_S
    expect_a $1FFF, 11

    lda #$A55A
    sta RESULT
    stp

fail:
    sta FAILED
    lda #$FA11
    sta RESULT
    stp

; A = n; returns A = n!. Keeps n on the stack across the call.
fact:
    cmp #2
    bcs :+
    lda #1
    rts
:   pha
    dec a
    jsr fact
    ; multiply A by the saved n (small values: repeated addition)
    sta TMP+4
    lda 1, s
    tax
    lda #0
@mul:
    clc
    adc TMP+4
    dex
    bne @mul
    plx
    rts

far_routine:
    phk
    sep #$20
.a8
    pla
    sta f:FARBANK
    rep #$20
.a16
    rtl

; Emulation-mode handlers: count the call and return. A is kept.
brk_handler:
    inc BRKS
    rti
cop_handler:
    inc COPS
    rti
nothing:
    rti

vectors reset, nothing, nothing, brk_handler, cop_handler
