// The menu facility's model: accelerators, items and submenus, the default menu, the app menu and activation.
#include "window_shell/menu.hpp"

#include "support/fake_app.hpp"

#include <gtest/gtest.h>

namespace wm = ws::menu;

namespace {

struct AcceleratorCase {
  const char* text;
  unsigned modifiers;
  const char* key;
};

TEST(Accelerator, ParsesModifiersAndKeys) {
  // Modifier names ignore case and have aliases; keys come back in one spelling, so "v" becomes
  // "V" and "esc" becomes "Escape". In "Ctrl++" the first plus separates and the second is the
  // key.
  const AcceleratorCase cases[] = {
      {"CmdOrCtrl+=", wm::kCtrl, "="},
      {"CmdOrCtrl+-", wm::kCtrl, "-"},
      {"CmdOrCtrl+0", wm::kCtrl, "0"},
      {"CmdOrCtrl+Shift+V", wm::kCtrl | wm::kShift, "V"},
      {"commandorcontrol+shift+v", wm::kCtrl | wm::kShift, "V"},
      {"Ctrl+Alt+Delete", wm::kCtrl | wm::kAlt, "Delete"},
      {"Super+F11", wm::kSuper, "F11"},
      {"F24", 0, "F24"},
      {"Ctrl++", wm::kCtrl, "+"},
      {"Ctrl+Plus", wm::kCtrl, "+"},
      {"Shift+esc", wm::kShift, "Escape"},
      {"Option+pageup", wm::kAlt, "PageUp"},
  };
  for (const auto& c : cases) {
    auto parsed = wm::parse_accelerator(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, (wm::Accelerator{c.modifiers, c.key})) << c.text;
  }
}

TEST(Accelerator, RejectsWhatIsNotOneKeyAfterModifiers) {
  // Covers an empty text, a missing key, modifiers alone, an unknown modifier, function keys on
  // either side of F1 to F24, two characters as one key, a space, and a key in a modifier's place.
  for (const char* text : {"", "Ctrl+", "Ctrl+Shift", "Hyper+A", "Ctrl+F25", "Ctrl+F0", "Ctrl+AB", "Ctrl+ ", "A+B"}) {
    auto parsed = wm::parse_accelerator(text);
    EXPECT_FALSE(parsed) << text;
    // Every rejection shares this phrase, whatever its cause.
    EXPECT_NE(parsed.error().find("invalid accelerator"), std::string::npos) << text;
  }
}

TEST(MenuItem, CarriesIdTextEnabledAndAccelerator) {
  auto item = wm::new_item("zoom_in", "Zoom In", false, "CmdOrCtrl+=");
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item.value()->id(), "zoom_in");
  EXPECT_EQ(item.value()->text(), "Zoom In");
  EXPECT_FALSE(item.value()->enabled());
  EXPECT_EQ(item.value()->accelerator(), (wm::Accelerator{wm::kCtrl, "="}));
  EXPECT_FALSE(item.value()->is_submenu());

  auto plain = wm::new_item("x", "X", true, std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain.value()->accelerator());
}

TEST(MenuItem, RefusesBadIdsAndAccelerators) {
  EXPECT_FALSE(wm::new_item("", "Empty", true, std::nullopt));
  // The prefix is kept for items the facility makes itself, so an application id cannot collide
  // with theirs.
  auto reserved = wm::new_item("ws:window", "Window", true, std::nullopt);
  ASSERT_FALSE(reserved);
  EXPECT_NE(reserved.error().find("reserved"), std::string::npos);
  auto bad = wm::new_item("a", "A", true, "Ctrl+Nope");
  ASSERT_FALSE(bad);
  // The message names the offending key, so a bad accelerator can be traced from the error alone.
  EXPECT_NE(bad.error().find("Nope"), std::string::npos);
}

TEST(MenuItem, PredefinedItemsHaveReservedDistinctIdsAndDefaultTexts) {
  auto a = wm::new_separator(), b = wm::new_separator(), full = wm::new_fullscreen_item();
  // Even two separators need different ids, or a lookup by id could not tell them apart.
  EXPECT_NE(a->id(), b->id());
  // The search from position 0 finds the prefix at the start of the id or not at all.
  for (auto& item : {a, b, full}) EXPECT_EQ(item->id().rfind(wm::kReservedIdPrefix, 0), 0u) << item->id();
  EXPECT_EQ(full->text(), "Toggle Full Screen");
  EXPECT_EQ(full->kind(), wm::Item::Kind::Predefined);
  EXPECT_EQ(wm::new_fullscreen_item("Full")->text(), "Full");
  EXPECT_EQ(wm::new_predefined(wm::Predefined::Copy)->accelerator(), (wm::Accelerator{wm::kCtrl, "C"}));
}

std::vector<std::string> ids(const std::vector<wm::ItemPtr>& items) {
  std::vector<std::string> out;
  for (auto& i : items) out.push_back(i->id());
  return out;
}

TEST(Submenu, InsertsAtPositionsAndAppends) {
  auto make = [](const char* id) { return wm::new_item(id, id, true, std::nullopt).value(); };
  auto sub = wm::SubmenuBuilder("Edit").add(make("a")).add(make("d")).build();
  ASSERT_TRUE(sub);
  auto& edit = sub.value();
  EXPECT_TRUE(edit->is_submenu());
  // These calls return an error on failure, so false means success. Inserting two items at 1 turns
  // a, d into a, b, c, d with their order kept; "top" then goes before them and "end" after.
  ASSERT_FALSE(edit->insert_items({make("b"), make("c")}, 1));
  ASSERT_FALSE(edit->insert(make("top"), 0));
  ASSERT_FALSE(edit->append(make("end")));
  EXPECT_EQ(ids(edit->items()), (std::vector<std::string>{"top", "a", "b", "c", "d", "end"}));
}

TEST(Submenu, RefusesInvalidInsertions) {
  auto leaf = wm::new_item("leaf", "Leaf", true, std::nullopt).value();
  auto inner = wm::SubmenuBuilder("Inner").build().value();
  auto outer = wm::SubmenuBuilder("Outer").add(inner).build().value();

  // The submenu has one child, so 0 and 1 are valid positions and 2 is past the end.
  auto past_end = outer->insert(leaf, 2);
  ASSERT_TRUE(past_end);
  EXPECT_NE(past_end->find("position 2"), std::string::npos);
  EXPECT_TRUE(leaf->append(wm::new_separator()));  // not a submenu
  EXPECT_TRUE(inner->append(outer));               // would contain itself
  EXPECT_TRUE(outer->append(outer));
  EXPECT_TRUE(outer->append(nullptr));
  // Each refusal above must leave the list as it was, with only the inner submenu in it.
  EXPECT_EQ(outer->items().size(), 1u);  // nothing half-inserted

  wm::Menu menu;
  // An empty menu accepts position 0 alone; the same item goes in there after being refused at 1.
  EXPECT_TRUE(menu.insert(leaf, 1));
  EXPECT_FALSE(menu.insert(leaf, 0));
}

TEST(DefaultMenu, HasFileEditWindowHelpAndNoView) {
  ws::AppContext ctx;
  ctx.product_name = "Corvessa";
  auto menu = wm::default_app_menu(ctx);
  std::vector<std::string> texts;
  for (auto& item : menu->items()) {
    EXPECT_TRUE(item->is_submenu());
    texts.push_back(item->text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
  // The Window submenu is recognised by its reserved id rather than by its text, which a
  // translation could change.
  EXPECT_EQ(menu->items()[2]->id(), wm::kWindowSubmenuId);

  using P = wm::Predefined;
  std::vector<P> edit;
  for (auto& item : menu->items()[1]->items()) edit.push_back(item->predefined());
  // Eight entries, counting both separators.
  EXPECT_EQ(edit, (std::vector<P>{P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::Separator,
                                  P::SelectAll}));
  // The product name from the context is built into the About text.
  EXPECT_EQ(menu->items()[3]->items().at(0)->text(), "About Corvessa");
}

// Records the ids that would go to the menu listeners, so a test can tell a dispatched item from
// one handled inside activate.
class RecordingApp : public ws::test::FakeApp {
 public:
  void dispatch_menu_event(const std::string& id) override { dispatched.push_back(id); }
  std::vector<std::string> dispatched;
};

TEST(Activation, NormalItemsReachListenersPredefinedOnesAct) {
  RecordingApp app;
  auto& window = app.main();
  auto item = wm::new_item("zoom_in", "Zoom In", true, std::nullopt).value();
  // True means the activation was carried out; a normal item does so by handing its id to the app.
  EXPECT_TRUE(wm::activate(app, window, *item));
  EXPECT_EQ(app.dispatched, std::vector<std::string>{"zoom_in"});

  // Activating the same item twice turns full screen on and then off, so the item acts on the
  // window's current state. Maximize below behaves alike.
  auto full = wm::new_fullscreen_item();
  EXPECT_TRUE(wm::activate(app, window, *full));
  EXPECT_TRUE(window.fullscreen);
  EXPECT_TRUE(wm::activate(app, window, *full));
  EXPECT_FALSE(window.fullscreen);

  auto maximize = wm::new_predefined(wm::Predefined::Maximize);
  EXPECT_TRUE(wm::activate(app, window, *maximize));
  EXPECT_TRUE(window.maximized);
  EXPECT_TRUE(wm::activate(app, window, *maximize));
  EXPECT_FALSE(window.maximized);

  EXPECT_TRUE(wm::activate(app, window, *wm::new_predefined(wm::Predefined::Quit)));
  // Quit asks the app to exit with code 0 and does not go through the listeners.
  EXPECT_EQ(app.exit_code, 0);

  // Only the platform carries these out, and predefined items never reach the listeners.
  EXPECT_FALSE(wm::activate(app, window, *wm::new_predefined(wm::Predefined::Copy)));
  EXPECT_FALSE(wm::activate(app, window, *wm::new_separator()));
  // The single entry is still zoom_in from the start, so none of the predefined items was
  // dispatched.
  EXPECT_EQ(app.dispatched.size(), 1u);
}

TEST(AppMenu, SetAppMenuReplacesItAndSpareWindowsWithTheirOwn) {
  ws::test::FakeApp app;
  app.mutable_context().windows = {ws::WindowConfig{}};
  EXPECT_EQ(wm::app_menu(app), nullptr);
  // A null menu is refused with an error and cannot be used to remove the current one.
  EXPECT_TRUE(wm::set_app_menu(app, nullptr));

  auto first = std::make_shared<wm::Menu>(), second = std::make_shared<wm::Menu>(), own = std::make_shared<wm::Menu>();
  ASSERT_FALSE(wm::set_app_menu(app, first));
  EXPECT_EQ(wm::app_menu(app), first);
  EXPECT_EQ(wm::menu_for_window(app, "main"), first);
  ASSERT_FALSE(wm::set_app_menu(app, second));
  // A window without its own menu follows the app menu when that is replaced.
  EXPECT_EQ(wm::menu_for_window(app, "main"), second);

  ASSERT_FALSE(wm::set_window_menu(app, "main", own));
  ASSERT_FALSE(wm::set_app_menu(app, first));
  // The window's own menu outranks the app menu, even one installed after it.
  EXPECT_EQ(wm::menu_for_window(app, "main"), own);
  // A label without a menu of its own falls back to the app menu; setting a menu for an absent
  // window, as below, is an error.
  EXPECT_EQ(wm::menu_for_window(app, "other"), first);
  EXPECT_TRUE(wm::set_window_menu(app, "missing", own));
}

}  // namespace
