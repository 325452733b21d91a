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

struct LauncherModel;
struct LauncherTheme;

/* What every row of the room's tables needs. */
struct MemberTableContext {
  const struct LauncherTheme* theme;
  const MemberGroup* groups;
  int32_t group_count;
  LauncherModel* model;
  const NetplayService* service;
  bool host; /* the local user hosts the lobby */
  float font_size;
};

/* A titled (or untitled) table of the group's rows first..end-1. */
void draw_member_table(const MemberTableContext& context, const char* table_id, const char* title, int32_t group,
                       int32_t first_row, int32_t end_row);
void draw_member_row(LauncherModel* model, const struct LauncherTheme* theme, const NetplayService* service,
                     const MemberGroup& group, int32_t row, const MemberGroup* groups, float font_size,
                     int32_t group_count, bool host);

/* The P2 memory-card icon's colour role and tooltip. */
enum class CardIconColour { Active, Border, Hovered, Muted };
struct CardIcon {
  bool active, clickable;
  CardIconColour colour;
  std::string tooltip;
};
CardIcon member_card_icon(const NetplayService* service, const NetplayMember& member, bool used, bool own_row,
                          bool host, bool hovered);
