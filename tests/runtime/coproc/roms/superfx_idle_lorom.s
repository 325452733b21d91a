; superfx_idle.s under a plain LoROM header: the same S-CPU work, no GSU.
GSU_IDLE = 1
LOROM_HEADER = 1
.include "superfx_stop.s"
