; A main loop that never rests: command 0x28 on a vector that changes every
; pass, counting the SR polls before each access (16-bit at $7E:0014) and
; keeping the last 128 lengths at $7E:0200, on a 32 KiB LoROM "dsp1" board
; (DR at $30:8000, SR at $30:C000). How many polls each access takes
; depends on the DSP-1's clock down to the master clock.
.p816
.smart -
.include "coproc_header.inc"
DSP_DR = $308000                ; the LoROM board's windows for up to 1 MiB
DSP_SR = $30C000
.include "dsp1_script.inc"

POLLS = $14                     ; SR polls (16-bit)
PASS  = $16                     ; loop passes (16-bit)
RING  = $0200

.segment "CODE"
reset:
    dsp_boot
    rep #$20
    .a16
    stz POLLS
    stz PASS
    sep #$20
    .a8
loop:
    lda #$28
    jsr send
    rep #$20
    .a16
    lda PASS
    asl
    asl
    asl
    ora #$1000
    sep #$20
    .a8
    jsr send_word
    rep #$20
    .a16
    lda PASS
    and #$0FFF
    sep #$20
    .a8
    jsr send_word
    rep #$20
    .a16
    lda PASS
    and #$007F
    asl
    tax
    lda #$0123
    sep #$20
    .a8
    jsr send_word               ; the last byte starts the command
    jsr receive                 ; polled at once: the busy time shows
    sta RING,x
    jsr receive
    sta RING+1,x
    rep #$20
    .a16
    inc PASS
    sep #$20
    .a8
    bra loop

; Waits for RQM, counting the polls.
poll:
    rep #$20
    .a16
    inc POLLS
    sep #$20
    .a8
    dsp_test_rqm
    bpl poll
    rts

send:
    pha
    jsr poll
    pla
    sta DSP_DR
    rts

; The 16-bit word in A (A 8-bit on entry and exit, the word in B:A).
send_word:
    jsr send
    xba
    jsr send
    rts

receive:
    jsr poll
    lda DSP_DR
    rts

dsp_routines

coproc_header "DSP1 LOOP TEST       ", $20, $03, $05, $00, $00, reset, nmi, irq
