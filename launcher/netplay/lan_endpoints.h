/* LAN / Direct IP endpoints: "host:port" texts, free local UDP ports and
 * the endpoint a player offers when joining. */
#ifndef QUILLON_LAUNCHER_NETPLAY_LAN_ENDPOINTS_H
#define QUILLON_LAUNCHER_NETPLAY_LAN_ENDPOINTS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NETPLAY_DEFAULT_PORT 7777
#define NETPLAY_LAN_HOST_PORT 7778

/* Binds an IPv4 UDP socket to (address in host order, port), with or
 * without SO_REUSEADDR, and closes it: 1 bound, 0 refused, -1 no socket. */
typedef int (*UdpProbeBindFn)(uint32_t address, uint16_t port, int reuse_address);
/* The probes' bind; null restores the system's. Tests bind loopback. */
void udp_probe_bind_set(UdpProbeBindFn fn);
/* The system's bind, for a replacement that passes calls on. */
int udp_probe_bind_system(uint32_t address, uint16_t port, int reuse_address);

/* False outside 1..65535; else whether a bind on every interface works. */
bool udp_port_free(uint32_t port);
/* The first free port of start, start + 1, ... (at most tries, never past
 * 65535); a start outside 1..65535 is 7777, tries <= 0 are 32. -1: none. */
int32_t first_free_udp_port(uint32_t start, int32_t tries);
/* "0.0.0.0:%d" with the first free port from 7778; -1 for no buffer, a
 * size below 16, no free port or a text that does not fit. */
int32_t lan_host_endpoint(char* buffer, size_t size);
/* The port after the last ':' when it is 1..65535, else 7777. */
int32_t endpoint_port(const char* text);
/* The text's host part (before the last ':', or all of it without one;
 * "0.0.0.0" when empty) with the port; -1 leaves the buffer alone. */
int32_t endpoint_with_port(char* buffer, size_t size, uint32_t port);
/* lan_host_endpoint; on failure the message says so. */
bool choose_lan_host_address(char* endpoint, size_t endpoint_size, char* message, size_t message_size);

#ifdef __cplusplus
}
#endif

#endif
