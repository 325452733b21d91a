; superfx_stop.s under a plain LoROM header: the same program with no GSU.
LOROM_HEADER = 1
.include "superfx_stop.s"
