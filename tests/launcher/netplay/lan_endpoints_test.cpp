// Endpoint texts, the UDP port probes and the LAN host endpoint. The probes'
// bind is replaced by one that records what was asked and binds the same
// port on 127.0.0.1 only (or answers busy for a scripted range).
#include "launcher/netplay/lan_endpoints.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/launcher/netplay/held_port.h"

namespace {

// Checks the port probes and the endpoint text helpers. The fixture routes each probe through a
// replacement bind that logs the request in g_asks and then answers from the scripted globals or
// from a real loopback bind. Tests set the globals, run a search, and read from the log which
// ports were tried and in what order. The text helpers bind nothing, so their tests run without
// the fixture.
struct BindAsk {
  uint32_t address;
  uint16_t port;
  int reuse;
};
std::vector<BindAsk> g_asks;
uint32_t g_busy_from = 0, g_busy_to = 0;  // scripted busy range, inclusive
uint32_t g_free = 0;                       // answered free without a bind

int loopback_bind(uint32_t address, uint16_t port, int reuse) {
  g_asks.push_back({address, port, reuse});
  // Checked before the busy range, so one port can be free inside it. The resting value 0 matches
  // no real request, because port 0 is turned away before any bind.
  if (port == g_free) return 1;
  if (port >= g_busy_from && port <= g_busy_to) return 0;
  return udp_probe_bind_system(INADDR_LOOPBACK, port, reuse);
}

class Probes : public ::testing::Test {
 protected:
  void SetUp() override {
    g_asks.clear();
    // These globals are shared by the tests, so a range left by one would change the answers in
    // the next.
    g_busy_from = g_busy_to = g_free = 0;
    udp_probe_bind_set(loopback_bind);
  }
  void TearDown() override { udp_probe_bind_set(nullptr); }
};

TEST_F(Probes, AskAllInterfacesWithoutReuseAndSeeAHeldPortBusy) {
  // The held socket sits on loopback, where the replacement also binds, so the two really collide.
  HeldPort held;
  ASSERT_NE(held.port, 0);
  EXPECT_FALSE(udp_port_free(held.port));
  ASSERT_EQ(g_asks.size(), 1u);
  // The probe must ask for all interfaces; the replacement narrows that to loopback only after
  // logging it.
  EXPECT_EQ(g_asks[0].address, (uint32_t)INADDR_ANY);
  EXPECT_EQ(g_asks[0].port, held.port);
  EXPECT_EQ(g_asks[0].reuse, 0) << "with SO_REUSEADDR a held port could look free";
  g_asks.clear();
  EXPECT_FALSE(udp_port_free(0));
  EXPECT_FALSE(udp_port_free(65536));
  EXPECT_TRUE(g_asks.empty()) << "ports outside 1..65535 are never bound";
  // Released, the same port binds again.
  const uint16_t port = held.port;
  close(held.fd);
  // Stops the destructor from closing the same descriptor number again, which could belong to
  // another file by then.
  held.fd = -1;
  EXPECT_TRUE(udp_port_free(port));
}

TEST_F(Probes, FirstFreePortStopsAtTheLastPort) {
  g_busy_from = 65530;
  g_busy_to = 65535;
  // 32 tries from 65530 would run to 65561, so the search has to end after six, at 65535, and not
  // wrap round to low ports.
  EXPECT_EQ(first_free_udp_port(65530, 32), -1);
  std::vector<uint16_t> ports;
  for (const BindAsk& a : g_asks) ports.push_back(a.port);
  EXPECT_EQ(ports, (std::vector<uint16_t>{65530, 65531, 65532, 65533, 65534, 65535}));
}

TEST_F(Probes, FirstFreePortDefaults) {
  // With every port busy a search uses up all its tries, so the log shows its full length.
  g_busy_from = 1;
  g_busy_to = 65535;
  struct Case {
    uint32_t start;
    int32_t tries;
    // A start of 0 or above 65535 becomes 7777, and a try count of zero or less becomes 32. Start
    // 70000 with 0 tries therefore runs from 7777 to 7777 + 31 = 7808.
    uint16_t first, last;
    size_t count;
  } cases[] = {{0, 3, 7777, 7779, 3}, {70000, 0, 7777, 7808, 32}, {100, -5, 100, 131, 32}, {100, 1, 100, 100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    g_asks.clear();
    EXPECT_EQ(first_free_udp_port(c.start, c.tries), -1);
    ASSERT_EQ(g_asks.size(), c.count);
    EXPECT_EQ(g_asks.front().port, c.first);
    EXPECT_EQ(g_asks.back().port, c.last);
  }
  // Still inside the busy range, so the search fails on 7777 and 7778 and stops at 7779.
  g_free = 7779;
  EXPECT_EQ(first_free_udp_port(7777, 32), 7779);
}

TEST_F(Probes, LanHostEndpoint) {
  // 7778 to 7809 are exactly the 32 ports the search tries, so it fails without touching a real
  // port.
  g_busy_from = 7778;
  g_busy_to = 7809;
  char endpoint[64] = "unchanged";
  char message[64] = "";
  EXPECT_FALSE(choose_lan_host_address(endpoint, sizeof endpoint, message, sizeof message));
  EXPECT_STREQ(message, "No free UDP port near 7778. Try again.");
  EXPECT_EQ(g_asks.size(), 32u);
  EXPECT_EQ(g_asks.back().port, 7809);
  // A caller that wants no message may pass null with size 0.
  EXPECT_FALSE(choose_lan_host_address(endpoint, sizeof endpoint, nullptr, 0));

  g_free = 7791;  // the only free one of the range
  g_asks.clear();
  EXPECT_TRUE(choose_lan_host_address(endpoint, sizeof endpoint, message, sizeof message));
  EXPECT_STREQ(endpoint, "0.0.0.0:7791");
  // The probe runs even when the buffer cannot take the text.
  g_asks.clear();
  EXPECT_EQ(lan_host_endpoint(nullptr, 64), -1);
  EXPECT_FALSE(g_asks.empty());
  char small[15];
  EXPECT_EQ(lan_host_endpoint(small, sizeof small), -1);
  char fits[16];
  EXPECT_EQ(lan_host_endpoint(fits, sizeof fits), 0);
  EXPECT_STREQ(fits, "0.0.0.0:7791");
}

TEST(Endpoints, Port) {
  const struct {
    const char* text;
    // Whatever gives no port from 1 to 65535 after the last colon falls back to 7777, a null text
    // included.
    int32_t port;
  } cases[] = {{nullptr, 7777},       {"", 7777},          {"192.168.1.4", 7777}, {"192.168.1.4:", 7777},
               {"host:0", 7777},      {"host:70000", 7777}, {"host:7778", 7778},   {"a:b:7778", 7778},
               {"host:65535", 65535}, {"host:x", 7777}};
  for (const auto& c : cases) EXPECT_EQ(endpoint_port(c.text), c.port) << (c.text ? c.text : "(null)");
}

TEST(Endpoints, WithPort) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"192.168.1.4:9000", "192.168.1.4:7778"},
      {"", "0.0.0.0:7778"},
      {":9000", "0.0.0.0:7778"},
      {"lanhost", "lanhost:7778"},
      {"fe80::1:9000", "fe80::1:7778"},
  };
  for (const auto& c : cases) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", c.before);
    EXPECT_EQ(endpoint_with_port(buffer, sizeof buffer, 7778), 0) << c.before;
    EXPECT_STREQ(buffer, c.after) << c.before;
  }
  // Refusals leave the buffer as it was.
  char buffer[64] = "host:1";
  EXPECT_EQ(endpoint_with_port(buffer, sizeof buffer, 0), -1);
  EXPECT_EQ(endpoint_with_port(buffer, sizeof buffer, 65536), -1);
  // Size 3 is smaller than the real buffer; the call must respect the size it is given and write
  // nothing.
  EXPECT_EQ(endpoint_with_port(buffer, 3, 7778), -1);
  EXPECT_EQ(endpoint_with_port(nullptr, 64, 7778), -1);
  char tight[10] = "hostname";  // "hostname:7778" needs 14 bytes
  EXPECT_EQ(endpoint_with_port(tight, sizeof tight, 7778), -1);
  EXPECT_STREQ(tight, "hostname");
  EXPECT_STREQ(buffer, "host:1");
  // A host part longer than 63 characters is cut there.
  std::string long_host(80, 'h');
  // The buffer has room for all 80 characters plus the port, so the cut to 63 comes from the host
  // limit and not from the buffer.
  char wide[128];
  std::snprintf(wide, sizeof wide, "%s", long_host.c_str());
  EXPECT_EQ(endpoint_with_port(wide, sizeof wide, 7778), 0);
  EXPECT_EQ(std::string(wide), long_host.substr(0, 63) + ":7778");
}

}  // namespace
