; General DMA with HDMA on channel 1: MDMAEN = $05.
MASK = $05
.include "hw_hdma_gdma.inc"
