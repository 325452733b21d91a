/*
 * Holds the rules behind the member tables and draws nothing itself. A drop arrives as two
 * room-wide seat numbers; find_seat turns each into a group and row, and member_drop then chooses
 * between a direct move by the host and a request for the user's own seat. The returned string is
 * the message to show, and an empty one means that the action was accepted or there was nothing to
 * do. The kick box and card icon functions likewise turn a member's state into what the row offers
 * and the reason it gives.
 */
#include "launcher/netplay/member_rows.h"

#include <cstdio>

namespace {

// A null group means that the seat number belongs to no table. The helpers below follow the
// pointer without a test, so callers check it first.
struct Slot {
  const MemberGroup* group = nullptr;
  int32_t row = -1;
};

// Each group covers base up to, but not including, base + count. With spectators at base 4 and two
// slots, seat 5 is row 1, which label shows as "S2".
Slot find_seat(const MemberGroup* groups, int32_t count, int32_t seat) {
  for (int32_t g = 0; g < count; ++g)
    if (seat >= groups[g].base && seat < groups[g].base + groups[g].count) return {&groups[g], seat - groups[g].base};
  return {};
}

std::string label(const Slot& s) { return std::string(s.group->prefix) + std::to_string(s.row + 1); }
bool occupied(const Slot& s) { return s.group->used[s.row] != 0; }
const NetplayMember& member(const Slot& s) { return s.group->members[s.row]; }
bool may_spectate(const NetplayService* s) { return s->host_may_spectate && s->host_may_spectate(s->user) != 0; }

const char kHostSpectates[] = "This room cannot run the match with the host in the spectator table.";

std::string move(const NetplayService* s, const Slot& from, const Slot& to, int32_t a, int32_t b) {
  // The service's move and request calls return 0 for success. Without a move callback nothing
  // happens and no message is given.
  if (!s->move_member || s->move_member(s->user, a, b) == 0) return "";
  return "Could not move " + std::string(member(from).name) + " to " + label(to) + ".";
}

// A request for the user's own seat change.
std::string request(const NetplayService* s, const Slot& from, const Slot& to, int32_t target) {
  // Swapping a spectator with a seated host would put the host at the spectator table, so this is
  // turned down before asking unless the service allows it.
  if (from.group->spectators && !to.group->spectators && occupied(to) && member(to).is_host && !may_spectate(s))
    return kHostSpectates;
  // A taken seat needs its holder's consent and becomes a swap request; a free one is requested
  // directly.
  if (occupied(to)) {
    if (!s->request_seat_swap) return label(to) + " is taken.";
    if (s->request_seat_swap(s->user, target) == 0) return "";
    return "Could not ask " + std::string(member(to).name) + " to swap seats.";
  }
  if (s->request_seat && s->request_seat(s->user, target) == 0) return "";
  return "Could not move to " + label(to) + " (seat refused by the host).";
}

}  // namespace

std::string member_drop(const NetplayService* s, const MemberGroup* groups, int32_t count, bool host, int32_t dragged,
                        int32_t target) {
  if (!s || !groups) return "";
  const Slot from = find_seat(groups, count, dragged), to = find_seat(groups, count, target);
  if (!from.group || !to.group || dragged == target) return "";
  const bool spectators = from.group->spectators || to.group->spectators;
  const bool self = member(from).is_local != 0;
  // The host moves other members without asking them.
  if (host && !self) return move(s, from, to, dragged, target);
  // The host's own row is special only when the spectator table is involved. Where the service
  // allows it, the host is moved directly. Otherwise going to the spectators is refused, while
  // coming back to a player seat is an ordinary request. A change between two player seats falls
  // through to the request at the end.
  if (host && self && spectators) {
    if (may_spectate(s) && s->move_member) return move(s, from, to, dragged, target);
    if (to.group->spectators) return kHostSpectates;
    return request(s, from, to, target);
  }
  // Anyone but the host may drag only their own row.
  if (!self) return "";
  return request(s, from, to, target);
}

KickBox member_kick_box(const NetplayService* s, const MemberGroup& g, int32_t row, bool host) {
  // The range test comes before the array read, so later lines can use members[row] once used is
  // true.
  const bool used = row >= 0 && row < g.count && g.used[row];
  if (used && host && !g.members[row].is_host && s && s->kick_member) return {true, "Kick player"};
  if (!host) return {false, "Only the host can kick"};
  if (!used) return {false, g.spectators ? "Open seat" : "Open slot"};
  if (g.members[row].is_host) return {false, "Cannot kick the host"};
  return {false, "Kick unavailable"};
}

CardIcon member_card_icon(const NetplayService* s, const NetplayMember& mem, bool used, bool own, bool host,
                          bool hovered) {
  // Without a service callback, a used row counts as allowed and an empty one does not.
  const bool allowed = s && s->guest_cards_allowed ? s->guest_cards_allowed(s->user) != 0 : used;
  const bool able = mem.can_bring_card && mem.has_card;
  CardIcon icon{};
  icon.active = allowed && mem.offers_card;
  // The owner can click whenever they have a card to bring. The host can click to allow cards
  // again, or to turn off a card that is offered, but cannot offer one for P2: with cards allowed
  // and none offered, the host's icon does not react.
  icon.clickable = own ? able : (host && (!allowed || mem.offers_card));
  if (icon.active) icon.colour = CardIconColour::Active;
  else if (!able && (allowed || !mem.can_bring_card)) icon.colour = CardIconColour::Border;
  else icon.colour = hovered && icon.clickable ? CardIconColour::Hovered : CardIconColour::Muted;
  const std::string name = mem.name;
  // The first matching reason wins. The host's ban is named before a missing card, so P2 without a
  // card still reads that guest cards are off.
  if (icon.active) {
    icon.tooltip = "P2's memory card is in: " + name +
                   " brings their slot-1 card and it becomes\nslot 2 for everyone this match. The host's slot-2 card "
                   "is not used." + (icon.clickable ? "\nClick to turn it off." : "");
  } else if (!allowed && mem.can_bring_card) {
    icon.tooltip = std::string("Guest memory cards are turned off by the host \xE2\x80\x94 the match uses the\nhost's "
                               "slot choices only.") + (host ? "\nClick to allow P2's card." : "");
  } else if (!mem.can_bring_card) {
    icon.tooltip = name + "'s launcher cannot bring a memory card (older build).";
  } else if (able && own) {
    icon.tooltip = "Bring your memory card: your slot-1 card becomes slot 2 for\neveryone this match (needed for games "
                   "like Yu-Gi-Oh! where each\nplayer duels from their own card). Click to turn it on.";
  } else if (able) {
    icon.tooltip = name + " has a memory card but has not offered it. Only " + name + " can turn\nthat on.";
  } else if (own) {
    icon.tooltip = "No memory card enabled in your slot 1. Enable one on the\ndashboard to bring it to the match.";
  } else {
    icon.tooltip = name + " has no slot-1 memory card to bring.";
  }
  return icon;
}
