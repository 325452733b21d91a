; The colour-bar image on a LoROM DSP-1 board (chip byte $03): the same
; fields, with the chip's catch-up on every cartridge access and after every
; interpreted instruction (the benchmark's comparison).
FD_BARS_CHIP = $03
.include "fd_bars.s"
