; superfx_stop.s with its NMI start removed: the GSU stays idle.
GSU_IDLE = 1
.include "superfx_stop.s"
