; The HiROM DSP-1 board ("dsp1_hirom": map $31, chip $05, the title the
; board is known by): one product through $00:6000, its result at
; $7E:0100, $600D at $7E:0012 when done.
.p816
.smart -
.include "coproc_header.inc"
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

coproc_header "SUPER MARIO KART     ", $31, $05, $06, $00, $00, reset, nmi, irq
