; A main loop that never waits, with the H-IRQ switched on and off every
; few passes (by byte and by word stores) and its dot moved along the whole
; line (past the HDMA point and up to the line's end), while HDMA channel 1
; writes the backdrop on every line. The IRQ and NMI handlers keep, in a
; 256-byte ring in work RAM, the low byte of the PC they interrupted, the
; latched H and V counters and the blank flags: an interrupt taken one
; instruction late, or at another dot, leaves another ring.
.p816
.smart -
.include "fd_common.inc"

RING   = $0400
RING_X = $0090                  ; next ring byte
PASS   = $0080                  ; pass counter, steps of 5
HDOT   = $0082                  ; H-IRQ dot (16-bit, 0..339)
IRQ_ON = $0084                  ; $10 while the H-IRQ is on
TOGGLE = $0086                  ; flips so far

.segment "CODE"
reset:
    boot_native
    stz $212C                   ; no layers: the backdrop alone
    backdrop_gradient_hdma
    ldx #$0000
    stx PASS
    stx RING_X
    stx IRQ_ON
    stx TOGGLE
    ldx #200
    stx HDOT
    stx $4207
    wr $2100, $0F
    wr $4200, $80
    sep #$30
    .a8
    .i8
    cli
main:
    lda PASS                    ; quiet instructions of several lengths
    clc
    adc #$05
    sta PASS
    nop
    xba
    xba
    inc PASS + 1
    and #$07
    bne main
    ; Every eighth pass: the dot moves on by 37 and the H-IRQ flips.
    rep #$20
    .a16
    lda HDOT
    clc
    adc #37
    cmp #340
    bcc :+
    sbc #340
:   sta HDOT
    sta $4207                   ; HTIME, both bytes
    sep #$20
    .a8
    inc TOGGLE
    lda IRQ_ON
    eor #$10
    sta IRQ_ON
    ora #$80
    xba
    lda TOGGLE                  ; two flips of four by a word store
    and #$02
    bne word_store
    xba
    sta $4200                   ; NMI on, the H-IRQ every other time
    bra main
word_store:
    lda #$FF                    ; $4201 stays $FF: no counter latch
    xba
    rep #$20
    .a16
    sta $4200
    sep #$20
    .a8
    bra main

; What an interrupt found: the interrupted PC's low byte, H and V where it
; was taken, the blank flags. Saves A and X at 16 bits whatever the widths.
.macro keep_entry
    rep #$30
    pha
    phx
    sep #$30
    ldx RING_X
    lda 6,s                     ; PCL pushed by the interrupt
    sta RING,x
    inx
    lda $2137                   ; latch H and V
    lda $213C
    sta RING,x
    inx
    lda $213D
    sta RING,x
    inx
    lda $213F                   ; the latch flag (and the latch's reset)
    and #$40
    sta RING,x
    inx
    lda $4212
    and #$C0
    sta RING,x
    inx
    stx RING_X
.endmacro

.macro leave_entry
    rep #$30
    plx
    pla
.endmacro

nmi:
    keep_entry
    rep #$20
    inc NMI_COUNT
    sep #$20
    stz $2121                   ; the gradient starts at colour 0 again
    leave_entry
    rti

irq:
    keep_entry
    lda $4211                   ; acknowledge
    rep #$20
    inc IRQ_COUNT
    leave_entry
    rti

gradient_table
lorom_header "FD BEAM IRQ TEST     ", reset, nmi, irq
