; General DMA with HDMA on channel 1: MDMAEN = $03.
MASK = $03
.include "hw_hdma_gdma.inc"
