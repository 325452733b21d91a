; Run-ahead end-to-end image: the square-wave player of entry_capture.s on
; the SPC700, and a backdrop whose colour follows a field counter, so every
; field's picture names the field it shows; a held button of pad 1 adds to
; the counter's colour.
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"
.include "spc_upload.inc"

SPC_BASE = $0200                ; the program; directory at $0300, samples at $0400

.segment "CODE"
reset:
    native_start
    stz $10
    stz $11
    jsr upload_spc
    lda #$00
    sta $2121
    lda #$00                    ; blue: $7C00
    sta $2122
    lda #$7C
    sta $2122
    stz $212C                   ; no layers: the backdrop fills the picture
    stz $212D
    lda #$0F
    sta $2100                   ; display on, full brightness
    lda #$81
    sta $4200                   ; NMI and auto-joypad read
main:
    wai
    bra main

spc_upload_routine

nmi:
    rep #$30
.a16
    pha
    inc $10                     ; the field counter (16-bit)
    lda $10
    asl a                       ; colour = counter x 2 + 1, 15 bits
    ora #$0001
    and #$7FFF
    sep #$20
.a8
    xba
    sta $12                     ; high byte kept aside
    xba
    pha
    lda $4210                   ; acknowledge
    lda $4218
    ora $4219
    beq @plain
    pla
    eor #$F0                    ; a held button changes the colour
    pha
@plain:
    stz $2121
    pla
    sta $2122
    lda $12
    sta $2122
    rep #$30
.a16
    pla
    rti
.a8

irq:
    rti

.segment "RODATA"
; SPC700 program at $0200: DSP set-up for voice 0 playing the square wave
; (sample directory at $0300, BRR blocks at $0400), then spin.
spc_data:
.macro dsp reg, value
    .byte $8F, reg, $F2, $8F, value, $F3
.endmacro
    dsp $6C, $20                ; FLG: echo writes off, not muted
    dsp $0C, $7F                ; main volume
    dsp $1C, $7F
    dsp $2C, $00                ; echo volume
    dsp $3C, $00
    dsp $5D, $03                ; directory at $0300
    dsp $2D, $00
    dsp $3D, $00
    dsp $4D, $00
    dsp $00, $7F                ; voice 0 volume
    dsp $01, $7F
    dsp $02, $00                ; pitch $1000: one BRR sample per output sample
    dsp $03, $10
    dsp $04, $00                ; source 0
    dsp $05, $00                ; direct gain
    dsp $07, $7F
    dsp $5C, $00
    dsp $4C, $01                ; key on voice 0
    .byte $2F, $FE              ; BRA to itself
    .res $0300 - $0200 - (* - spc_data), 0
    .byte $00, $04, $00, $04    ; directory entry 0: start and loop $0400
    .res $0400 - $0300 - 4, 0
    ; 16 samples of +7, 16 of -7 (end, loop): a 32-sample period.
    .byte $B0, $77, $77, $77, $77, $77, $77, $77, $77
    .byte $B3, $99, $99, $99, $99, $99, $99, $99, $99
spc_data_end:

lorom_header "RUNAHEAD E2E TEST    ", reset, nmi, irq
