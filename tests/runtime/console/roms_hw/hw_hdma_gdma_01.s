; General DMA with HDMA on channel 1: MDMAEN = $01.
MASK = $01
.include "hw_hdma_gdma.inc"
