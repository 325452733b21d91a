; A 2 MiB LoROM "dsp1" board: past 1 MiB the chip leaves banks $30-$3F for
; $60-$6F below $8000 (DR $60:0000, SR $60:4000). One product, its result
; at $7E:0100, $600D at $7E:0012 when done.
.p816
.smart -
.include "coproc_header.inc"
DSP_DR = $600000
DSP_SR = $604000
.include "dsp1_script.inc"

.segment "CODE"
dsp_script_program

.segment "RODATA"
script:
    dsp_command $00
    dsp_word $4000
    dsp_word $4000
    dsp_results 1
    .byte OP_END

coproc_header "DSP1 LOROM 2M TEST   ", $20, $03, $0B, $00, $00, reset, nmi, irq
