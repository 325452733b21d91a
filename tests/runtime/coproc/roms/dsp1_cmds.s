; Every command the DSP-1 test checks, through DR after SR bit 7, on a
; 32 KiB LoROM "dsp1" board, whose chip is at $30:8000 (DR) and $30:C000
; (SR): results from $7E:0100 on, $600D at $7E:0012 when done.
; The projection set-up waits a field between its third and fourth words,
; so that a save state can fall between two parameter words.
.p816
.smart -
.include "coproc_header.inc"
DSP_DR = $308000
DSP_SR = $30C000
.include "dsp1_script.inc"

.segment "CODE"
dsp_script_program

.segment "RODATA"
script:
    dsp_command $00                 ; product
    dsp_word $4000
    dsp_word $4000
    dsp_results 1
    dsp_command $20                 ; product with bit 0
    dsp_word $4000
    dsp_word $4000
    dsp_results 1
    dsp_command $04                 ; sine and cosine, scaled
    dsp_word $4000
    dsp_word $7FFF
    dsp_results 2
    dsp_command $10                 ; reciprocal
    dsp_word 16384
    dsp_word 0
    dsp_results 2
    dsp_command $28                 ; vector length
    dsp_word 16384
    dsp_word 0
    dsp_word 0
    dsp_results 1
    dsp_command $08                 ; twice the sum of squares
    dsp_word $8000
    dsp_word $8000
    dsp_word $8000
    dsp_results 2
    dsp_pause
    dsp_command $02                 ; projection set-up
    dsp_word $0800
    dsp_word $0100
    dsp_word $0300
    dsp_pause
    dsp_word $0020
    dsp_word $0200
    dsp_word $0400
    dsp_word $0800
    dsp_results 4
    dsp_command $0A                 ; three raster lines, read without writes
    dsp_word 100
    dsp_results 12
    .byte OP_END

coproc_header "DSP1 COMMANDS TEST   ", $20, $03, $05, $00, $00, reset, nmi, irq
