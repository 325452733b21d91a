; Sound and picture from the reset code: the 65816 uploads an SPC700
; program with a BRR square wave through the boot ROM's port protocol, then
; idles on WAI. The picture is the colour-bar layer, scrolled by one pixel
; per field in the NMI handler, with an HDMA brightness ramp by line groups.
.p816
.smart -
.include "fd_common.inc"
.include "spc_upload.inc"

UPLOADED = $20                  ; 1 once the sound program has been started

SPC_BASE = $0200                ; program, then the directory at $0300 and
                                ; the sample at $0400

.segment "CODE"
reset:
    boot_native
    stz UPLOADED
    upload_palette
    hide_sprites
    upload_bars
    bars_layer
    ; HDMA channel 1, mode 0, to INIDISP.
    stz $4310
    stz $4311
    ldx #.loword(brightness_table)
    stx $4312
    lda #^brightness_table
    sta $4314
    wr $420C, $02
    wr $2100, $0F
    wr $4200, $80               ; NMI on: fields go on while uploading
    jsr upload_spc
    lda #$01
    sta UPLOADED
main:
    wai
    rep #$20
    inc MAIN_COUNT
    sep #$20
    bra main

spc_upload_routine

nmi:
    rep #$30
    pha
    phx
    sep #$20
    .a8
    lda NMI_COUNT
    sta $210D                   ; BG1HOFS: one pixel further each field
    stz $210D
    rep #$20
    inc NMI_COUNT
    rep #$30
    plx
    pla
    rti

irq:
    rti

; MOV $F2,#reg ; MOV $F3,#value: one S-DSP register.
.macro dsp reg, value
    .byte $8F, reg, $F2, $8F, value, $F3
.endmacro

.segment "RODATA"
brightness_table:
    .byte 32, $0F
    .byte 32, $0C
    .byte 32, $09
    .byte 32, $06
    .byte 32, $09
    .byte 32, $0C
    .byte 32, $0F
    .byte 0

; The SPC700 image, hand-assembled, loaded at SPC_BASE.
spc_data:
    dsp $6C, $20                ; FLG: echo writes off, not muted
    dsp $0C, $7F                ; main volume
    dsp $1C, $7F
    dsp $2C, $00                ; echo volume
    dsp $3C, $00
    dsp $5D, $03                ; sample directory at $0300
    dsp $2D, $00                ; no pitch modulation, noise or echo
    dsp $3D, $00
    dsp $4D, $00
    dsp $00, $7F                ; voice 0 volume
    dsp $01, $7F
    dsp $02, $00                ; pitch $1000: one sample per output frame
    dsp $03, $10
    dsp $04, $00                ; source 0
    dsp $05, $00                ; ADSR off: direct gain
    dsp $07, $7F
    dsp $5C, $00                ; key off none
    dsp $4C, $01                ; key on voice 0
    .byte $2F, $FE              ; BRA to itself
    .res $0100 - (* - spc_data), $00
    ; Directory entry 0: start $0400, loop $0400.
    .word $0400, $0400
    .res $0200 - (* - spc_data), $00
    ; Two BRR blocks (shift 11, filter 0): 16 samples of +7, then 16 of -7
    ; with end and loop: a square wave with a 32-sample period.
    .byte $B0
    .res 8, $77
    .byte $B3
    .res 8, $99
spc_data_end:

.segment "CODE"
bar_data
lorom_header "E2E TONE TEST        ", reset, nmi, irq
