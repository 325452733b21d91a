; superfx_ops.s with NOP in place of its CACHE: the program runs from ROM.
GSU_NO_CACHE = 1
.include "superfx_ops.s"
