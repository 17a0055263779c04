// The platform-neutral menu model: accelerators, items, submenus, the default application menu, the app menu's
// bookkeeping and what choosing an item does apart from the platform.
#include "window_shell/menu.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <map>

namespace ws::menu {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The stored spellings. keyval_of in the GTK code looks up these exact strings, so a name added
// here needs an entry there or its shortcut is dropped.
constexpr std::array<std::string_view, 15> kNamedKeys = {"Space", "Tab",  "Enter",  "Escape",   "Backspace",
                                                         "Delete", "Insert", "Home", "End",   "PageUp",
                                                         "PageDown", "Up",   "Down", "Left",  "Right"};

// Turns a key token in any letter case into its one stored spelling: "a" gives "A", "esc" gives
// "Escape", "pageup" gives "PageUp". Returns nullopt for an unknown key.
std::optional<std::string> key_name(std::string_view token) {
  if (token.size() == 1) {
    unsigned char c = static_cast<unsigned char>(token[0]);
    // A literal space is refused; that key has to be written as "Space".
    if (!std::isprint(c) || c == ' ') return std::nullopt;
    return std::string(1, static_cast<char>(std::toupper(c)));
  }
  std::string l = lower(token);
  // At most two digits reach std::stoi, so it cannot overflow. "f24" gives "F24", while "f0" and
  // "f25" are refused.
  if (l.size() >= 2 && l.size() <= 3 && l[0] == 'f' && std::all_of(l.begin() + 1, l.end(), ::isdigit)) {
    int n = std::stoi(l.substr(1));
    if (n >= 1 && n <= 24) return fmt::format("F{}", n);
    return std::nullopt;
  }
  if (l == "esc") return std::string("Escape");
  if (l == "return") return std::string("Enter");
  // Another way to write the "+" key, which is also the token separator.
  if (l == "plus") return std::string("+");
  for (auto name : kNamedKeys)
    if (lower(name) == l) return std::string(name);
  return std::nullopt;
}

// Ignores letter case. "CmdOrCtrl" maps to kCtrl, whereas "Cmd" alone maps to kSuper.
std::optional<unsigned> modifier(std::string_view token) {
  static const std::map<std::string, unsigned> kModifiers = {
      {"cmdorctrl", kCtrl}, {"commandorcontrol", kCtrl}, {"ctrl", kCtrl}, {"control", kCtrl},
      {"shift", kShift},    {"alt", kAlt},               {"option", kAlt}, {"super", kSuper},
      {"meta", kSuper},     {"cmd", kSuper},             {"command", kSuper}};
  auto it = kModifiers.find(lower(token));
  if (it == kModifiers.end()) return std::nullopt;
  return it->second;
}

// One counter for all kinds in the process, so the numbers never repeat between kinds: an "item"
// that takes 1 is followed by a "submenu" that takes 2.
std::atomic<unsigned> g_next_generated_id{1};
std::string generated_id(std::string_view kind) {
  return fmt::format("{}{}-{}", kReservedIdPrefix, kind, g_next_generated_id.fetch_add(1));
}

// An id shorter than the prefix is fine, since substr stops at the end. new_item refuses such ids,
// which keeps callers' ids apart from generated ones.
bool reserved(std::string_view id) { return id.substr(0, kReservedIdPrefix.size()) == kReservedIdPrefix; }

// True when `target` is `root` or lies somewhere under it.
bool contains(const Item& root, const Item* target) {
  // Compares addresses, not ids, so two items with equal ids remain distinct.
  if (&root == target) return true;
  for (auto& child : root.items())
    if (contains(*child, target)) return true;
  return false;
}

// Checks everything before changing `into`, so an error leaves the menu as it was. `owner` is the
// submenu being filled, or null for a top-level menu. If A holds B, inserting A into B finds B
// under A and is refused, which keeps the tree free of cycles.
std::optional<std::string> insert_checked(std::vector<ItemPtr>& into, const Item* owner, std::vector<ItemPtr> items,
                                          std::size_t position) {
  // A position equal to the size is allowed and appends.
  if (position > into.size())
    return fmt::format("cannot insert at position {}: the menu has {} items", position, into.size());
  for (auto& item : items) {
    if (!item) return std::string("cannot insert a missing menu item");
    if (owner && contains(*item, owner))
      return fmt::format("cannot insert submenu \"{}\" into itself", item->text());
  }
  into.insert(into.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  return std::nullopt;
}

struct PredefinedInfo {
  const char* text;
  const char* accelerator;  // or null
};

// Default label and shortcut of each predefined item. The shortcuts are text that new_predefined
// parses, so they must follow the parse_accelerator syntax.
PredefinedInfo info(Predefined kind) {
  switch (kind) {
    case Predefined::Separator: return {"", nullptr};
    case Predefined::Undo: return {"Undo", "Ctrl+Z"};
    case Predefined::Redo: return {"Redo", "Ctrl+Shift+Z"};
    case Predefined::Cut: return {"Cut", "Ctrl+X"};
    case Predefined::Copy: return {"Copy", "Ctrl+C"};
    case Predefined::Paste: return {"Paste", "Ctrl+V"};
    case Predefined::SelectAll: return {"Select All", "Ctrl+A"};
    case Predefined::Fullscreen: return {"Toggle Full Screen", "F11"};
    case Predefined::Minimize: return {"Minimize", nullptr};
    case Predefined::Maximize: return {"Maximize", nullptr};
    case Predefined::CloseWindow: return {"Close Window", nullptr};
    case Predefined::Quit: return {"Quit", "Ctrl+Q"};
    case Predefined::About: return {"About", nullptr};
  }
  // Reached only by a value outside the enumerators.
  return {"", nullptr};
}

}  // namespace

// Splits the text at '+', takes the last token as the key and all earlier ones as modifiers.
// "Ctrl+Shift+Z" gives kCtrl | kShift with key "Z"; a lone "F11" gives no modifiers.
Result<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator out;
  std::vector<std::string_view> tokens;
  // '+' separates tokens, except that a trailing "++" means the "+" key.
  std::size_t start = 0;
  // The comparison includes the end, so text that stops after a separator still yields an empty
  // last token: "Ctrl+" becomes "Ctrl" and "", reported below as having no key. Empty text ends
  // the same way.
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) {
      tokens.push_back(text.substr(start));
      break;
    }
    // For "Ctrl++" the first pass takes "Ctrl" and sets start to 5; the next '+' is at 5, the last
    // character, so it is the key. A lone "+" matches too.
    if (plus == start && plus + 1 == text.size()) {  // "...++": the last token is "+"
      tokens.push_back(text.substr(plus, 1));
      break;
    }
    tokens.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
  if (tokens.empty() || tokens.back().empty()) return fail(fmt::format("invalid accelerator \"{}\": no key", text));
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    auto mod = modifier(tokens[i]);
    if (!mod) {
      return fail(fmt::format("invalid accelerator \"{}\": unknown modifier \"{}\"", text, tokens[i]));
    }
    // Combined with OR, so naming a modifier twice changes nothing.
    out.modifiers |= *mod;
  }
  auto key = key_name(tokens.back());
  if (!key) return fail(fmt::format("invalid accelerator \"{}\": unknown key \"{}\"", text, tokens.back()));
  out.key = *key;
  return out;
}

// Fills an item's fields without checking them; ids and accelerators have to be validated by the
// caller.
class ItemFactory {
 public:
  static ItemPtr make(Item::Kind kind, std::string id, std::string text, bool enabled,
                      std::optional<Accelerator> accelerator, Predefined predefined = Predefined::Separator) {
    ItemPtr item(new Item());
    item->kind_ = kind;
    item->id_ = std::move(id);
    item->text_ = std::move(text);
    item->enabled_ = enabled;
    item->accelerator_ = std::move(accelerator);
    // Meaningful only when the kind is Predefined. Other items carry the default Separator, so
    // code must test kind() first.
    item->predefined_ = predefined;
    return item;
  }
};

// Passes itself as the owner so that insert_checked can refuse an item that already contains this
// submenu.
std::optional<std::string> Item::insert_items(std::vector<ItemPtr> items, std::size_t position) {
  if (!is_submenu()) return fmt::format("menu item \"{}\" is not a submenu", id_);
  return insert_checked(children_, this, std::move(items), position);
}

// A Menu is not an Item and cannot sit inside one, so there is no owner to check against.
std::optional<std::string> Menu::insert_items(std::vector<ItemPtr> items, std::size_t position) {
  return insert_checked(items_, nullptr, std::move(items), position);
}

// Fails on an empty id, a reserved id or an accelerator that does not parse. Absent means no
// shortcut, but an empty accelerator string is an error.
Result<ItemPtr> new_item(std::string id, std::string text, bool enabled, std::optional<std::string_view> accelerator) {
  if (id.empty()) return Result<ItemPtr>::fail("a menu item needs an id");
  if (reserved(id)) return Result<ItemPtr>::fail(fmt::format("menu item id \"{}\" uses a reserved prefix", id));
  std::optional<Accelerator> parsed;
  if (accelerator) {
    auto read = parse_accelerator(*accelerator);
    if (!read) return Result<ItemPtr>::fail(read.error());
    parsed = *read;
  }
  return Result<ItemPtr>::ok(
      ItemFactory::make(Item::Kind::Normal, std::move(id), std::move(text), enabled, std::move(parsed)));
}

std::string default_text(Predefined kind) { return info(kind).text; }

ItemPtr new_predefined(Predefined kind, std::optional<std::string> text) {
  auto i = info(kind);
  std::optional<Accelerator> accelerator;
  if (i.accelerator) {
    // A default shortcut that did not parse would be left out without an error, as this function
    // has no way to report one.
    if (auto read = parse_accelerator(i.accelerator)) accelerator = *read;
  }
  // A separator drops any text it is given; other kinds show the caller's text, or their default
  // when there is none.
  std::string shown = kind == Predefined::Separator ? std::string() : text.value_or(i.text);
  return ItemFactory::make(Item::Kind::Predefined, generated_id("item"), std::move(shown), true,
                           std::move(accelerator), kind);
}

SubmenuBuilder::SubmenuBuilder(std::string text, bool enabled, std::optional<std::string> id)
    : text_(std::move(text)), enabled_(enabled), id_(std::move(id)) {}

// Accepts a null item without complaint; build() is what reports it.
SubmenuBuilder& SubmenuBuilder::add(ItemPtr item) {
  items_.push_back(std::move(item));
  return *this;
}

// A missing id is replaced by a generated one, while an id that is present but empty is an error.
Result<ItemPtr> SubmenuBuilder::build() {
  if (id_ && id_->empty()) return Result<ItemPtr>::fail("a submenu needs an id");
  auto submenu = ItemFactory::make(Item::Kind::Submenu, id_ ? *id_ : generated_id("submenu"), text_, enabled_,
                                   std::nullopt);
  // Moves the collected items out, even when the insertion fails, so a second build() starts with
  // no items but the same text, enabled flag and id.
  if (auto e = submenu->insert_items(std::move(items_), 0)) return Result<ItemPtr>::fail(*e);
  items_.clear();
  return Result<ItemPtr>::ok(std::move(submenu));
}

std::shared_ptr<Menu> default_app_menu(const AppContext& context) {
  auto submenu = [](std::string text, std::vector<ItemPtr> items, std::optional<std::string> id = std::nullopt) {
    SubmenuBuilder b(std::move(text), true, std::move(id));
    for (auto& item : items) b.add(item);
    // value() throws on a failed Result, so anything added to the menus below must pass the checks
    // in build().
    return b.build().value();  // fixed, valid content
  };
  using P = Predefined;
  auto menu = std::make_shared<Menu>();
  // With a product name "X" the label reads "About X"; without one it stays "About".
  const std::string about =
      context.product_name.empty() ? default_text(P::About) : "About " + context.product_name;
  for (auto item : {
           submenu("File", {new_predefined(P::CloseWindow), new_predefined(P::Quit)}),
           submenu("Edit", {new_predefined(P::Undo), new_predefined(P::Redo), new_separator(), new_predefined(P::Cut),
                            new_predefined(P::Copy), new_predefined(P::Paste), new_separator(),
                            new_predefined(P::SelectAll)}),
           submenu("Window",
                   {new_predefined(P::Minimize), new_predefined(P::Maximize), new_separator(),
                    new_predefined(P::CloseWindow)},
                   std::string(kWindowSubmenuId)),
           submenu("Help", {new_predefined(P::About, about)}),
       })
    menu->append(item);
  return menu;
}

// Returns true when the item was acted on. Submenus, separators, editing items and About give
// false; the GTK handler deals with the last two before calling this.
bool activate(AppHandle& app, Window& window, const Item& item) {
  if (item.kind() == Item::Kind::Normal) {
    // Only the id is passed on, so the receiver is not told which window the item was chosen in.
    app.dispatch_menu_event(item.id());
    return true;
  }
  if (item.kind() != Item::Kind::Predefined) return false;
  switch (item.predefined()) {
    // Fullscreen and Maximize are toggles that read the window's current state, so choosing one
    // twice goes back.
    case Predefined::Fullscreen: window.set_fullscreen(!window.is_fullscreen()); return true;
    case Predefined::Minimize: window.minimize(); return true;
    case Predefined::Maximize: window.is_maximized() ? window.unmaximize() : window.maximize(); return true;
    case Predefined::CloseWindow: window.close(); return true;
    case Predefined::Quit: app.exit(0); return true;
    default: return false;
  }
}

}  // namespace ws::menu
