/* The lobby room's seat tables: the seat groups, what a dropped row asks
 * of the service, and the kick box's state. The rules here draw nothing. */
#ifndef QUILLON_LAUNCHER_NETPLAY_MEMBER_ROWS_H
#define QUILLON_LAUNCHER_NETPLAY_MEMBER_ROWS_H

#include <stdint.h>

#include <string>

#include "launcher/netplay/netplay_service.h"
#include "launcher/netplay/room_snapshot.h"

#define NETPLAY_MEMBER_SLOT_PAYLOAD "NETPLAY_MEMBER_SLOT"

/* One seat table: its members and used flags, slot count, the service's
 * seat number of its first slot, whether it is the spectator table and its
 * label prefix ("P" or "S"). */
struct MemberGroup {
  const NetplayMember* members;
  const uint8_t* used;
  int32_t count;
  int32_t base;
  bool spectators;
  const char* prefix;
};

/* The drop of the row of seat `dragged` onto seat `target`: the service
 * call it makes, or the refusal text it leaves in the status line (empty
 * when nothing is said). */
std::string member_drop(const NetplayService* service, const MemberGroup* groups, int32_t group_count, bool host,
                        int32_t dragged, int32_t target);

/* The kick box: a live button, or an inert box with this tooltip. */
struct KickBox {
  bool live;
  const char* tooltip;
};
KickBox member_kick_box(const NetplayService* service, const MemberGroup& group, int32_t row, bool host);

#endif
