; A voice keyed after reset with only its GAIN register written (ADSR1 keeps
; its reset value 0, which selects GAIN): the 65816 uploads an SPC700
; program that sets GAIN to a linear increase, keys voice 0 on a square
; wave and then copies the voice's ENVX to port 1 for ever.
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
    wr $4200, $80               ; NMI on: fields go on while uploading
    jsr upload_spc
    lda #$01
    sta UPLOADED
main:
    wai
    bra main

spc_upload_routine

nmi:
    rti
irq:
    rti

; MOV $F2,#reg ; MOV $F3,#value: one S-DSP register.
.macro dsp reg, value
    .byte $8F, reg, $F2, $8F, value, $F3
.endmacro

.segment "RODATA"
; The SPC700 image, hand-assembled, loaded at SPC_BASE.
spc_data:
    dsp $6C, $20                ; FLG: echo writes off, not muted
    dsp $0C, $7F                ; main volume
    dsp $1C, $7F
    dsp $2C, $00                ; echo volume
    dsp $3C, $00
    dsp $5D, $03                ; sample directory at $0300
    dsp $00, $7F                ; voice 0 volume
    dsp $01, $7F
    dsp $02, $00                ; pitch $1000: one sample per output frame
    dsp $03, $10
    dsp $04, $00                ; source 0
    dsp $07, $D0                ; GAIN: linear increase, rate 16 (64 samples)
    dsp $4C, $01                ; key on voice 0
@envx:
    .byte $8F, $08, $F2         ; MOV $F2,#$08 (voice 0 ENVX)
    .byte $E4, $F3              ; MOV A,$F3
    .byte $C4, $F5              ; MOV $F5,A (port 1)
    .byte $2F, $F7              ; BRA @envx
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
lorom_header "HW GAIN TEST         ", reset, nmi, irq
