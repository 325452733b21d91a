/*
 * Finds free local UDP ports by trial binding, and reads and rewrites "host:port" texts. The port
 * searches all end in one replaceable bind function held for the whole process. A probe closes its
 * socket again, so a port that is reported free is not reserved for the caller.
 */
#include "launcher/netplay/lan_endpoints.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Never null: the setter turns null into the system probe, so udp_port_free calls it unchecked.
UdpProbeBindFn g_bind = udp_probe_bind_system;

bool port_in_range(uint32_t port) { return port >= 1 && port <= 65535; }

}  // namespace

extern "C" {

int udp_probe_bind_system(uint32_t address, uint16_t port, int reuse_address) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  if (reuse_address) {
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(address);
  at.sin_port = htons(port);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
  close(fd);
  return bound;
}

void udp_probe_bind_set(UdpProbeBindFn fn) { g_bind = fn ? fn : udp_probe_bind_system; }

bool udp_port_free(uint32_t port) {
  // Must come before the cast to 16 bits: 65537 would otherwise be probed as port 1.
  if (!port_in_range(port)) return false;
  // Every interface, no SO_REUSEADDR: a port someone holds anywhere is busy.
  return g_bind(INADDR_ANY, static_cast<uint16_t>(port), 0) == 1;
}

int32_t first_free_udp_port(uint32_t start, int32_t tries) {
  if (!port_in_range(start)) start = NETPLAY_DEFAULT_PORT;
  if (tries <= 0) tries = 32;
  // The 32-bit counter can pass 65535 and end the loop instead of wrapping to 0. A start of 65530
  // with 32 tries probes six ports.
  for (uint32_t port = start; port <= 65535 && port < start + static_cast<uint32_t>(tries); ++port)
    if (udp_port_free(port)) return static_cast<int32_t>(port);
  return -1;
}

int32_t lan_host_endpoint(char* buffer, size_t size) {
  // Probed first: the caller learns about the ports even with no buffer.
  const int32_t port = first_free_udp_port(NETPLAY_LAN_HOST_PORT, 32);
  // The longest text is 13 characters and a terminator, so 16 bytes hold any port.
  if (!buffer || size < 16 || port < 0) return -1;
  const int n = std::snprintf(buffer, size, "0.0.0.0:%d", port);
  return n > 0 && static_cast<size_t>(n) < size ? 0 : -1;
}

int32_t endpoint_port(const char* text) {
  if (!text || !text[0]) return NETPLAY_DEFAULT_PORT;
  const char* colon = std::strrchr(text, ':');
  if (!colon || !colon[1]) return NETPLAY_DEFAULT_PORT;
  // Parsing stops at the first non-digit: "den-pc:7790x" gives 7790, while "den-pc:x" gives 0 and
  // so the default.
  const long port = std::strtol(colon + 1, nullptr, 10);
  return port >= 1 && port <= 65535 ? static_cast<int32_t>(port) : NETPLAY_DEFAULT_PORT;
}

int32_t endpoint_with_port(char* buffer, size_t size, uint32_t port) {
  if (!buffer || size < 4 || !port_in_range(port)) return -1;
  char host[64];
  const char* colon = std::strrchr(buffer, ':');
  const size_t length = colon ? static_cast<size_t>(colon - buffer) : std::strlen(buffer);
  // A host longer than 63 characters is cut to fit the local copy.
  const size_t kept = length < sizeof host - 1 ? length : sizeof host - 1;
  std::memcpy(host, buffer, kept);
  host[kept] = 0;
  char out[96];
  const int n = std::snprintf(out, sizeof out, "%s:%u", host[0] ? host : "0.0.0.0", port);
  // The new text is built apart from the buffer and measured first, so a result that does not fit
  // leaves the caller's text unchanged.
  if (n <= 0 || static_cast<size_t>(n) >= size) return -1;
  std::memcpy(buffer, out, static_cast<size_t>(n) + 1);
  return 0;
}

bool choose_lan_host_address(char* endpoint, size_t endpoint_size, char* message, size_t message_size) {
  if (lan_host_endpoint(endpoint, endpoint_size) == 0) return true;
  if (message && message_size) std::snprintf(message, message_size, "%s", "No free UDP port near 7778. Try again.");
  return false;
}

}  // extern "C"
