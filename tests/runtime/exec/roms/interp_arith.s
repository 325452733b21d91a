; Arithmetic checks in native mode. Each check compares a result with its
; known value; the program stores a pass/fail word and a few results.
.p816
.smart -
.include "interp_common.inc"

PRODUCT  = $0020
QUOTIENT = $0022
REMAIN   = $0024
SUM      = $0026
WIDE     = $0028        ; 32-bit shift result
TMP      = $0030

.segment "CODE"
reset:
    clc
    xce
    rep #$30
.a16
.i16
    ldx #$01FF
    txs
    stz FAILED

    ; 1: 16-bit signed overflow
    lda #$7FFF
    clc
    adc #$0001
    bvs :+
    lda #1
    jmp fail
:   expect_a $8000, 1

    ; 2: 16-bit subtraction done as two 8-bit halves with the borrow
    sep #$20
.a8
    lda #$00
    sec
    sbc #$01
    sta TMP
    lda #$12
    sbc #$00
    sta TMP+1
    rep #$20
.a16
    lda TMP
    expect_a $11FF, 2

    ; 3: decimal mode, 16 and 8 bits
    sed
    lda #$0999
    clc
    adc #$0001
    expect_a $1000, 3
    sep #$20
.a8
    lda #$99
    clc
    adc #$01
    bcs :+
    rep #$20
    lda #4
    jmp fail
:   rep #$20
.a16
    and #$00FF
    expect_a $0000, 4
    lda #$1000
    sec
    sbc #$0001
    expect_a $0999, 5
    cld

    ; 6: 13 x 11 by shift and add
    lda #13
    sta TMP
    ldx #11
    stz PRODUCT
@mul:
    txy
    beq @muldone
    txa
    lsr a
    tax
    tya
    lsr a
    bcc @noadd
    lda PRODUCT
    clc
    adc TMP
    sta PRODUCT
@noadd:
    asl TMP
    bra @mul
@muldone:
    lda PRODUCT
    expect_a 143, 6

    ; 7: 1000 / 7 by repeated subtraction
    lda #1000
    ldx #0
@div:
    cmp #7
    bcc @divdone
    sbc #7
    inx
    bra @div
@divdone:
    sta REMAIN
    stx QUOTIENT
    txa
    expect_a 142, 7
    lda REMAIN
    expect_a 6, 8

    ; 9: sum of 1..100 with a down-counting loop
    lda #0
    ldy #100
@sum:
    sty TMP
    clc
    adc TMP
    dey
    bne @sum
    sta SUM
    expect_a 5050, 9

    ; 10: signed compare, -5 < 3
    lda #$FFFB
    sec
    sbc #3
    bvc :+
    eor #$8000
:   bmi :+
    lda #10
    jmp fail
:
    ; 11: a 32-bit shift left through the carry
    lda #$8000
    sta WIDE
    lda #$0001
    sta WIDE+2
    asl WIDE
    rol WIDE+2
    lda WIDE
    expect_a $0000, 11
    lda WIDE+2
    expect_a $0003, 12

    ; 13: XBA, TSB and TRB
    lda #$12AB
    xba
    expect_a $AB12, 13
    lda #$00F0
    sta TMP
    lda #$000F
    tsb TMP
    lda #$0081
    trb TMP
    lda TMP
    expect_a $007E, 14

    ; 15: 16-bit INC wraps to zero and sets Z
    lda #$FFFF
    sta TMP
    inc TMP
    beq :+
    lda #15
    jmp fail
:
    lda #$A55A
    sta RESULT
    stp

fail:
    sta FAILED
    lda #$FA11
    sta RESULT
    stp

handler:
    rti

vectors reset, handler, handler, handler, handler
