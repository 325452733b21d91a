// The built-in console profiles. The SNES row is this title's; the others
// keep the launcher able to serve the toolkit's other consoles.
#include "launcher/record/launcher_model.h"

#include <cstring>
#include <initializer_list>

namespace {

// Size of each button array. The rows are constexpr, so listing more names than this stops the
// build instead of writing past the end.
constexpr int kMaxButtons = LAUNCHER_MAX_BUTTONS;

// Buttons are spelled by name; their index is their place in the row.
struct ButtonRow {
  SystemButton b[kMaxButtons];
  // b{} clears the whole array first, so the entries after the last name keep a null name, which
  // is how count_of finds the end of a row. The index follows from the order of the names: "Start"
  // in kSnes gets 10. Reordering a row therefore renumbers its buttons.
  constexpr ButtonRow(std::initializer_list<const char*> names) : b{} {
    int i = 0;
    for (const char* n : names) {
      b[i].name = n;
      b[i].index = i;
      ++i;
    }
  }
};

constexpr ButtonRow kSaturn{"Up", "Down", "Left", "Right", "A", "B", "C", "X", "Y", "Z", "L Trigger", "R Trigger",
                            "Start"};
constexpr ButtonRow kSmsGg{"Up", "Down", "Left", "Right", "1", "2", "Start"};
constexpr ButtonRow k3do{"Up", "Down", "Left", "Right", "A", "B", "C", "L", "R", "Stop", "Play"};
constexpr ButtonRow kCdi{"Up", "Down", "Left", "Right", "Button 1", "Button 2"};
constexpr ButtonRow kVb{"L-Up", "L-Down", "L-Left", "L-Right", "R-Up", "R-Down", "R-Left",
                        "R-Right", "A",    "B",      "L",      "R",       "Start", "Select"};
constexpr ButtonRow kDreamcast{"Up", "Down", "Left", "Right", "A", "B", "X", "Y", "L", "R", "Start",
                               "Stick Up", "Stick Down", "Stick Left", "Stick Right"};
constexpr ButtonRow k3ds{"Up", "Down", "Left", "Right", "A", "B", "X", "Y",
                         "L",  "R",    "ZL",   "ZR",    "Start", "Select", "Home", "Touch"};
constexpr ButtonRow kWii{"Up", "Down", "Left", "Right", "A", "B", "1", "2", "Plus", "Minus", "Home",
                         "Nunchuk C", "Nunchuk Z", "Shake", "Pointer"};
constexpr ButtonRow kGamecube{"Up", "Down", "Left", "Right", "A", "B", "X", "Y", "Z", "L", "R", "Start",
                              "Stick Up", "Stick Down", "Stick Left", "Stick Right", "C Up", "C Down", "C Left",
                              "C Right", "L Analog", "R Analog"};
constexpr ButtonRow kNds{"Up", "Down", "Left", "Right", "A", "B", "X", "Y", "L", "R", "Start", "Select"};
constexpr ButtonRow kGameBoy{"Up", "Down", "Left", "Right", "A", "B", "Start", "Select"};
constexpr ButtonRow kVezirez{"Up", "Down", "Left", "Right", "A", "B", "C", "X", "Y", "Z", "Start", "Mode"};
constexpr ButtonRow kNes{"Up", "Down", "Left", "Right", "A", "B", "Start", "Select"};
// Unlike the other rows, this one does not open with the directions: its D-pad sits at 4 to 7, and
// kN64IndexTable is written for that order.
constexpr ButtonRow kN64{"A",       "B",       "Z",         "Start",    "D-Up",       "D-Down",
                         "D-Left",  "D-Right", "L",         "R",        "C-Up",       "C-Down",
                         "C-Left",  "C-Right", "Stick Up",  "Stick Down", "Stick Left", "Stick Right"};
constexpr ButtonRow kGba{"Up", "Down", "Left", "Right", "A", "B", "L", "R", "Start", "Select"};
constexpr ButtonRow kVita{"Up", "Down", "Left", "Right", "Cross", "Circle", "Square", "Triangle", "L", "R",
                          "Start", "Select", "LStick Up", "LStick Down", "LStick Left", "LStick Right",
                          "RStick Up", "RStick Down", "RStick Left", "RStick Right"};
constexpr ButtonRow kPsp{"Up", "Down", "Left", "Right", "Cross", "Circle", "Square", "Triangle", "L", "R",
                         "Start", "Select"};
// Shared by the ps2 and psx rows, so a change here reaches both. It holds 24 names, the same
// number that kPsxPadTypes carries.
constexpr ButtonRow kPlayStation{"Up", "Down", "Left", "Right", "Cross", "Circle", "Square", "Triangle",
                                 "L1", "R1", "L2", "R2", "L3", "R3", "Start", "Select",
                                 "LStick Up", "LStick Down", "LStick Left", "LStick Right",
                                 "RStick Up", "RStick Down", "RStick Left", "RStick Right"};
// launcher_snes_button_name reads this row directly with a fixed limit of 12, and kSnesIndexTable
// lists 12 entries, so all three have to change together.
constexpr ButtonRow kSnes{"Up", "Down", "Left", "Right", "A", "B", "X", "Y", "L", "R", "Start", "Select"};

const PadTypeProfile kPsxPadTypes[] = {{1, "Analog", 24}};
// The 12 of the first entry equals the length of kVezirez. The number of entries is repeated by
// hand as pad_type_count in the Profiles constructor.
const PadTypeProfile kVezirezPadTypes[] = {{1, "6-Button", 12}, {2, "3-Button", 8}};

const char* const kSaturnFiles[] = {"*.cue"};
const char* const kSmsGgFiles[] = {"*.sms", "*.gg"};
const char* const k3doFiles[] = {"*.chd"};
const char* const kCdiFiles[] = {"*.cue", "*.bin"};
const char* const kVbFiles[] = {"*.vb", "*.vboy", "*.bin"};
const char* const kDcBiosFiles[] = {"*.bin"};
const char* const kDreamcastFiles[] = {"*.gdi", "*.chd", "*.cdi"};
const char* const k3dsFiles[] = {"*.3ds", "*.cci"};
const char* const kWiiFiles[] = {"*.wad"};
const char* const kGamecubeFiles[] = {"*.iso", "*.gcm"};
const char* const kNdsFiles[] = {"*.nds", "*.srl"};
const char* const kGbcFiles[] = {"*.gbc", "*.gb", "*.cgb"};
const char* const kGbFiles[] = {"*.gb", "*.gbc", "*.dmg"};
const char* const kVezirezFiles[] = {"*.bin", "*.md", "*.gen", "*.smd"};
const char* const kNesFiles[] = {"*.nes"};
const char* const kN64Files[] = {"*.z64", "*.n64", "*.v64"};
const char* const kGbaFiles[] = {"*.gba", "*.agb", "*.bin"};
const char* const kVitaFiles[] = {"*.vpk", "*.zip", "*.rar", "*.pup"};
const char* const kPspFiles[] = {"*.iso", "*.prx"};
const char* const kPs2Files[] = {"*.iso", "*.bin", "*.cue", "*.chd", "*.img"};
const char* const kPsxFiles[] = {"*.cue", "*.bin", "*.car", "*.sbi", "*.chd"};
const char* const kSnesFiles[] = {"*.sfc", "*.smc", "*.fig", "*.swc"};

// The SNES grid: 3 columns x 4 rows, buttons column by column.
const int32_t kSnesIndexTable[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Taken as places in kN64, this puts the D-pad (4 to 7) ahead of A, B, Z and Start (0 to 3).
const int32_t kN64IndexTable[] = {4, 5, 6, 7, 0, 1, 2, 3};
// The page lists end in nullptr because the descriptor is given only a pointer to them and no
// count; dropping the terminator would leave a reader without an end.
const char* const kSnesDashboard[] = {"game", "controller", nullptr};
const char* const kSnesSettings[] = {"video", "audio", "hotkeys", nullptr};
const char* const kSnesController[] = {"controller_config", nullptr};

// Counts up to the first null name. The bound is tested first, so a row that fills the array
// completely is not read past its end. kGameBoy gives 8, kSnes gives 12.
constexpr int count_of(const ButtonRow& r) {
  int n = 0;
  while (n < kMaxButtons && r.b[n].name) ++n;
  return n;
}

// The columns every row carries; the rest are set per row below.
SystemDescriptor row(const char* id, const char* display, const char* alt, const char* media, const ButtonRow& b,
                     int max_players, const char* pad_picture, const char* label, const char* const* files,
                     int file_count, const char* brand) {
  // Value-initialised, so a field that is not set here or in the Profiles constructor is zero or
  // null. The constructor relies on that and only writes the exceptions.
  SystemDescriptor d{};
  d.id = id;
  d.display_name = display;
  d.alternate_id = alt;
  d.media_word = media;
  // Only the address is kept, so the ButtonRow must outlive the descriptor. The namespace-level
  // rows do; a temporary passed as b would leave this pointer dangling. The strings and pattern
  // lists are held by pointer in the same way.
  d.buttons = b.b;
  d.button_count = count_of(b);
  d.pad_picture = pad_picture;
  d.max_players = max_players;
  // The usual value; the constructor raises it to 2 for gb, gbc and psx.
  d.binding_columns = 1;
  d.file_type_label = label;
  d.file_patterns = files;
  d.file_pattern_count = file_count;
  d.brand_picture = brand;
  return d;
}

// Expands to two arguments, the list and its length, filling both files and file_count of row():
// FILES(kSmsGgFiles) passes a count of 2. It needs a real array, because sizeof on a pointer would
// give a wrong count.
#define FILES(a) a, (int)(sizeof a / sizeof a[0])

// Holds the whole table by value, so the descriptors stay in place and pointers to them remain
// valid as long as the object lives.
struct Profiles {
  SystemDescriptor all[LAUNCHER_SYSTEM_PROFILES];
  Profiles();
};

// Works in three passes: add the rows, set the fields that groups of consoles share by id, then
// finish four rows by position. The constructor adds 22 rows, and LAUNCHER_SYSTEM_PROFILES has to
// match: a smaller value would overrun the array, while a larger one would leave rows with a null
// id for strcmp to read.
Profiles::Profiles() : all{} {
  int n = 0;
  // The order of these rows matters, as the code at the end reaches vezirez, n64, psx and snes
  // through the fixed indices 13, 15, 20 and 21. A new row placed before one of them shifts its
  // index.
  all[n++] = row("saturn", "SEGA SATURN", "saturn", "Disc", kSaturn, 2, "pad_saturn.jpg",
                 "Sega Saturn disc image (.cue)", FILES(kSaturnFiles), nullptr);
  all[n++] = row("smsgg", "MASTER SYSTEM", nullptr, "ROM", kSmsGg, 1, nullptr, "Master System / Game Gear ROM",
                 FILES(kSmsGgFiles), nullptr);
  all[n++] = row("3do", "3DO", nullptr, "Disc", k3do, 1, nullptr, "3DO disc image (.chd)", FILES(k3doFiles), nullptr);
  all[n++] = row("cdi", "PHILIPS CD-I", "cdi", "Disc", kCdi, 1, nullptr, "CD-i disc (.cue .bin)", FILES(kCdiFiles),
                 nullptr);
  all[n++] = row("vb", "VIRTUAL BOY", "vb", "ROM", kVb, 4, "pad_vb.tga", "Virtual Boy ROM (.vb .vboy .bin)",
                 FILES(kVbFiles), "brand_vb.tga");
  // Shares its buttons and alternate id with the dreamcast row, but the checks below compare the
  // full id, so this row gets neither media_kind nor audio_word.
  all[n++] = row("dreamcast-bios", "DREAMCAST BIOS", "dreamcast", "BIOS", kDreamcast, 4, nullptr,
                 "Dreamcast BIOS (.bin)", FILES(kDcBiosFiles), nullptr);
  all[n++] = row("dreamcast", "SEGA DREAMCAST", "dreamcast", "Disc", kDreamcast, 4, nullptr,
                 "Dreamcast disc (.gdi, .chd, .cdi)", FILES(kDreamcastFiles), nullptr);
  all[n++] = row("3ds", "NINTENDO 3DS", nullptr, "Cartridge", k3ds, 1, nullptr, "Nintendo 3DS cartridge (.3ds .cci)",
                 FILES(k3dsFiles), nullptr);
  all[n++] = row("wii", "NINTENDO WII", nullptr, "Game", kWii, 4, "pad_wii.tga", "Original Wii channel (.wad)",
                 FILES(kWiiFiles), nullptr);
  all[n++] = row("gamecube", "NINTENDO GAMECUBE", "gamecube", "disc image", kGamecube, 4, nullptr,
                 "GameCube disc image", FILES(kGamecubeFiles), nullptr);
  all[n++] = row("nds", "NINTENDO DS", "nds", "ROM", kNds, 1, "pad_nds.tga", "Nintendo DS ROM (.nds .srl)",
                 FILES(kNdsFiles), "brand_nds.tga");
  all[n++] = row("gbc", "GAME BOY COLOR", "gbc", "ROM", kGameBoy, 1, "pad_gbc.tga", "Game Boy Color ROM (.gbc/.gb)",
                 FILES(kGbcFiles), "brand_gbc.tga");
  all[n++] = row("gb", "GAME BOY", "gb", "ROM", kGameBoy, 1, "pad_gb.tga", "Game Boy ROM (.gb/.gbc)", FILES(kGbFiles),
                 "brand_gb.tga");
  all[n++] = row("vezirez", "SEGA VEZIREZ", "vezirez", "ROM", kVezirez, 6, "pad_vezirez.tga",
                 "Sega Vezirez ROM (.bin/.md/.gen/.smd)", FILES(kVezirezFiles), "brand_vezirez.tga");
  all[n++] = row("nes", "NINTENDO ENTERTAINMENT SYSTEM", "nes", "ROM", kNes, 4, "pad_nes.tga", "NES ROM (.nes)",
                 FILES(kNesFiles), "brand_nes.tga");
  all[n++] = row("n64", "NINTENDO 64", "n64", "ROM", kN64, 4, "pad_n64.tga", "N64 ROM (.z64 .n64 .v64)",
                 FILES(kN64Files), nullptr);
  all[n++] = row("gba", "GAME BOY ADVANCE", "gba", "ROM", kGba, 1, "pad_gba.tga", "Game Boy Advance ROM (.gba)",
                 FILES(kGbaFiles), nullptr);
  all[n++] = row("psvita", "PLAYSTATION VITA", nullptr, "Backup", kVita, 1, "pad_vita.tga",
                 "Vita original backup or firmware (.vpk .zip .rar .pup)", FILES(kVitaFiles), nullptr);
  all[n++] = row("psp", "PSP", "psp", "Game / VSH", kPsp, 1, nullptr, "PSP ISO / VSH module", FILES(kPspFiles),
                 nullptr);
  all[n++] = row("ps2", "PLAYSTATION 2", "ps2", "Disc", kPlayStation, 2, "pad_ps2.png",
                 "PlayStation 2 disc (.iso/.bin)", FILES(kPs2Files), nullptr);
  all[n++] = row("psx", "PLAYSTATION", "psx", "Disc", kPlayStation, 8, "pad.tga",
                 "PlayStation disc / SBI (.cue/.bin/.car/.sbi/.chd)", FILES(kPsxFiles), "brand_psx.tga");
  all[n++] = row("snes", "SUPER NINTENDO", nullptr, "ROM", kSnes, 8, "pad.tga", "SNES ROM (.sfc .smc .fig .swc)",
                 FILES(kSnesFiles), nullptr);

  // Runs only after the rows are in place, since each decision is made by comparing the row's id.
  for (SystemDescriptor& d : all) {
    const char* id = d.id;
    auto is = [id](const char* x) { return std::strcmp(id, x) == 0; };
    // Discs identified by their serial.
    if (is("saturn") || is("cdi") || is("dreamcast") || is("gamecube") || is("psvita") || is("psp") || is("ps2") ||
        is("psx"))
      d.media_kind = 1;
    // Uses the media_kind set just above, so the order of these two checks matters. psp gets its
    // audio_word through media_kind without being named here, gb gets it by name, and nes and snes
    // keep 0.
    if (d.media_kind || is("3do") || is("gb") || is("gbc") || is("gba") || is("nds") || is("3ds") || is("vb"))
      d.audio_word = 1;
    if (is("psx") || is("ps2") || is("vezirez")) d.second_player_word = 1;
    // Replaces the 1 that row() stored, so it has to come after the rows are built.
    if (is("gb") || is("gbc") || is("psx")) d.binding_columns = 2;
    if (is("wii")) d.linear_filter_replaced = 1;
  }
  // Row 20 in the order above. Nothing checks that the index still matches the id, so it must be
  // updated by hand when rows move; the same goes for 13, 15 and 21.
  SystemDescriptor& psx = all[20];
  psx.pad_picture_analog = "pad_analog.tga";
  psx.pad_picture_digital = "pad_digital.tga";
  psx.pad_types = kPsxPadTypes;
  // Must equal the number of entries in kPsxPadTypes, which the descriptor holds only as a
  // pointer.
  psx.pad_type_count = 1;
  psx.memory_cards_offered = 1;
  psx.card_kind = 2;
  psx.card_slots = 2;
  SystemDescriptor& vez = all[13];
  vez.pad_types = kVezirezPadTypes;
  vez.pad_type_count = 2;
  SystemDescriptor& n64 = all[15];
  n64.wordmark_picture = "wordmark_n64.tga";
  n64.pak_ports_offered = 1;
  n64.index_table = kN64IndexTable;
  n64.index_count_a = 3;
  n64.index_count_b = 6;
  n64.index_table_length = 8;  // not 3 x 6: the grid falls back to its width rule
  SystemDescriptor& snes = all[21];
  snes.pad_option_flag = 1;
  // Here the grid and the table agree: 3 columns x 4 rows = 12, the stored table length. Changing
  // one of the three numbers alone would put this row in the mismatched case noted for the N64.
  snes.index_table = kSnesIndexTable;
  snes.index_count_a = 3;
  snes.index_count_b = 4;
  snes.index_table_length = 12;
  snes.card_kind = 1;
  snes.card_slots = 1;
  for (int i = 0; i < 4; ++i) snes.capability_words[i] = 1;
  snes.host_shortcut_mask = 0xC7FF;
  snes.dashboard_pages = kSnesDashboard;
  snes.settings_pages = kSnesSettings;
  snes.controller_pages = kSnesController;
}

// Built on the first call and kept until the program ends. Because the table is a local static,
// code that runs during start-up in another source file still gets a filled one, and C++
// guarantees that it is built once even if threads race to the first call.
const Profiles& profiles() {
  static const Profiles p;
  return p;
}

}  // namespace

extern "C" {

// The count is optional. The result points at the first element of the shared table, which the
// caller may read but does not own.
const SystemDescriptor* launcher_system_profiles(int* count) {
  if (count) *count = LAUNCHER_SYSTEM_PROFILES;
  return profiles().all;
}

// Looks for an exact, case-sensitive match on id and ignores alternate_id: "dreamcast" finds the
// disc row and not the BIOS row, while "SNES" finds nothing and yields null.
const SystemDescriptor* launcher_system_profile(const char* id) {
  if (!id) return nullptr;
  for (const SystemDescriptor& d : profiles().all)
    if (std::strcmp(d.id, id) == 0) return &d;
  return nullptr;
}

// Index 10 gives "Start" and 12 gives "?". Without the limit, the unused entries behind the
// twelfth button would hand out a null name.
const char* launcher_snes_button_name(int index) {
  return index >= 0 && index < 12 ? kSnes.b[index].name : "?";
}

}  // extern "C"
