// The application menu in the real program, in a private Xvfb with openbox: the menu bar, its accelerators sent
// with xdotool, zoom, "Paste and Match Style" with xclip holding text or only an image, and Ctrl+C / Ctrl+V inside
// a text field of the page. The host is the real program plus a log sink and a status file (menu_window_host.cpp).
#include "support/shell_session.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using ws::test::json;

bool truthy(bool v) { return v; }
bool truthy(const std::string& v) { return !v.empty(); }
bool truthy(const json& v) { return !v.is_null(); }

// Polls `check` until its value is truthy or the time is up; returns the last value.
template <class F>
auto wait_for(F check, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  auto value = check();
  while (!truthy(value) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    value = check();
  }
  return value;
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One red pixel.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                              0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
                              0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class MenuWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    log_path_ = home_.root() / "log.jsonl";
    status_path_ = home_.root() / "status.json";
    // The driver, and so the program it starts, inherits these.
    setenv("CORVESSA_TEST_LOG", log_path_.c_str(), 1);
    setenv("CORVESSA_TEST_STATUS", status_path_.c_str(), 1);
    session_ = std::make_unique<ws::test::ShellSession>(CORVESSA_MENU_HOST, display_, home_);
    ASSERT_TRUE(session_->wait_loaded());
    window_ = wait_for([&] {
      auto ids = ws::test::xdotool(display_, "search --onlyvisible --name Corvessa");
      return ids.empty() ? std::string() : ids.back();
    });
    ASSERT_FALSE(window_.empty());
    ASSERT_TRUE(wait_for([&] { return !status().value("menubar", json()).is_null(); })) << status().dump();
    // Every "paste-plain" the page receives lands in window.__pastes.
    session_->run_async(
        "for (let i = 0; i < 200 && !window.__CORVESSA__; i++) await new Promise((r) => setTimeout(r, 50));"
        "window.__pastes = [];"
        "await window.__CORVESSA__.listen('paste-plain', (e) => window.__pastes.push(e.payload));");
  }

  void TearDown() override {
    clipboard_owner_.stop();
    session_.reset();
  }

  // The main window as the host last wrote it: {"box": [...], "menubar": [...], "zoom": x}.
  json status() {
    json s = json::parse(slurp(status_path_), nullptr, false);
    if (s.is_discarded() || s["windows"].empty()) return json::object();
    return s["windows"][0];
  }

  std::vector<json> log_records() {
    std::vector<json> out;
    std::istringstream lines(slurp(log_path_));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) out.push_back(json::parse(line, nullptr, false));
    return out;
  }

  void press(const std::string& key) {
    ws::test::xdotool(display_, "windowactivate --sync " + window_);
    ws::test::xdotool(display_, "key --clearmodifiers " + key);
  }

  // Clicks the top-level menu `menu`, then its item `item`, once each is on the screen.
  void choose(const std::string& menu, const std::string& item) {
    auto position_of = [&](const std::vector<std::string>& path) {
      json items = status().value("menubar", json::array());
      json found;
      for (const auto& text : path) {
        found = json();
        for (auto& i : items)
          if (i.value("text", std::string()) == text) found = i;
        if (found.is_null()) return json();
        items = found.value("items", json::array());
      }
      return found.value("at", json());
    };
    for (auto path : {std::vector<std::string>{menu}, std::vector<std::string>{menu, item}}) {
      json at = wait_for([&] { return position_of(path); });
      ASSERT_FALSE(at.is_null()) << "no " << path.back() << " on the screen: " << status().dump();
      ws::test::xdotool(display_, "mousemove --sync " + std::to_string(at[0].get<int>()) + " " +
                                      std::to_string(at[1].get<int>()) + " click 1");
    }
    // The chosen item closes its menu; the next choice starts from a closed menu bar, so a position read then is
    // the newly opened menu's.
    ASSERT_TRUE(wait_for([&] { return position_of({menu, item}).is_null(); }))
        << item << " is still on the screen: " << status().dump();
  }

  bool zoom_is(double expected) {
    return wait_for([&] {
      json z = status().value("zoom", json());
      return z.is_number() && std::fabs(z.get<double>() - expected) < 1e-9;
    });
  }

  // What the clipboard holds as `target`, read by xclip.
  std::string read_clipboard(const std::string& target = "UTF8_STRING") {
    std::string cmd = "DISPLAY=" + display_.name() + " xclip -o -selection clipboard -t " + target + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  // xclip owns the clipboard with the file's content (as `target`) until stopped.
  void hold_clipboard(const std::string& bytes, const std::string& target) {
    auto file = home_.root() / "clip.bin";
    std::ofstream(file, std::ios::binary) << bytes;
    clipboard_owner_ = ws::test::Process({"xclip", "-quiet", "-selection", "clipboard", "-t", target, file.string()},
                                         {{"DISPLAY", display_.name()}});
    ASSERT_TRUE(wait_for([&] { return read_clipboard("TARGETS").find(target) != std::string::npos; }));
  }

  // Two text fields on top of the page: "menu-src" holding `text`, focused and selected, and an empty "menu-dst".
  void add_text_fields(const std::string& text) {
    session_->run_async(R"(
      for (const [id, top] of [['menu-src', 40], ['menu-dst', 90]]) {
        const el = document.createElement('input');
        el.id = id;
        el.style.cssText = `position:fixed;top:${top}px;left:10px;z-index:99999`;
        document.body.appendChild(el);
      }
      const src = document.getElementById('menu-src');
      src.value = args[0];
      src.focus();
      src.select();)",
                        json::array({text}));
  }

  json dst_value() {
    return wait_for([&] {
      json v = session_->run_async("return document.getElementById('menu-dst').value;");
      return v == "" ? json() : v;
    });
  }

  json pastes() { return session_->run_async("return window.__pastes;"); }

  ws::test::XDisplay display_{true};
  ws::test::TempHome home_;
  std::filesystem::path log_path_, status_path_;
  std::unique_ptr<ws::test::ShellSession> session_;
  std::string window_;
  ws::test::Process clipboard_owner_;
};

std::vector<std::string> texts(const json& items) {
  std::vector<std::string> out;
  for (auto& i : items) out.push_back(i.value("text", std::string("<separator>")));
  return out;
}

json accel(const char* key, std::vector<std::string> mods) { return json::array({{{"key", key}, {"mods", mods}}}); }

TEST_F(MenuWindow, MenuBarComesFirstWithEditAndViewItems) {
  json s = status();
  ASSERT_FALSE(s["box"].empty());
  EXPECT_EQ(s["box"][0], "GtkMenuBar") << s["box"].dump();
  json bar = s["menubar"];
  EXPECT_EQ(texts(bar), (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));

  json view = bar[2]["items"];
  EXPECT_EQ(texts(view), (std::vector<std::string>{"Zoom In", "Zoom Out", "Actual Size", "<separator>",
                                                   "Toggle Full Screen"}));
  EXPECT_EQ(view[0]["accels"], accel("equal", {"ctrl"}));
  EXPECT_EQ(view[1]["accels"], accel("minus", {"ctrl"}));
  EXPECT_EQ(view[2]["accels"], accel("0", {"ctrl"}));

  json edit = bar[1]["items"];
  auto edit_texts = texts(edit);
  EXPECT_EQ(edit_texts.back(), "Paste and Match Style");
  EXPECT_EQ(std::count(edit_texts.begin(), edit_texts.end(), "Paste and Match Style"), 1);
  EXPECT_EQ(edit.back()["accels"], accel("v", {"ctrl", "shift"}));
  EXPECT_EQ(edit_texts.front(), "Undo");
  for (auto& item : view) {
    if (item.contains("sensitive")) {
      EXPECT_TRUE(item["sensitive"].get<bool>()) << item.dump();
    }
  }
  EXPECT_TRUE(edit.back()["sensitive"].get<bool>());
}

TEST_F(MenuWindow, ZoomKeysStepTheWebViewAndActualSizeResetsIt) {
  ASSERT_TRUE(zoom_is(1.0));
  for (double expected : {1.1, 1.2000000000000002, 1.3000000000000003}) {
    press("ctrl+equal");
    EXPECT_TRUE(zoom_is(expected)) << status()["zoom"] << " != " << expected;
  }
  press("ctrl+minus");
  EXPECT_TRUE(zoom_is(1.2000000000000002)) << status()["zoom"];
  press("ctrl+0");
  EXPECT_TRUE(zoom_is(1.0)) << status()["zoom"];
}

TEST_F(MenuWindow, ChosenWithTheMouseZoomItemsAndEditItemsActOnTheWebView) {
  choose("View", "Zoom In");
  EXPECT_TRUE(zoom_is(1.1)) << status()["zoom"];
  choose("View", "Actual Size");
  EXPECT_TRUE(zoom_is(1.0)) << status()["zoom"];

  add_text_fields("copied with the mouse");
  choose("Edit", "Copy");
  EXPECT_TRUE(wait_for([&] { return read_clipboard() == "copied with the mouse"; })) << read_clipboard();
  session_->run_async("document.getElementById('menu-dst').focus();");
  choose("Edit", "Paste");
  EXPECT_EQ(dst_value(), "copied with the mouse");
}

TEST_F(MenuWindow, PasteAndMatchStyleSendsTheClipboardTextToThePage) {
  hold_clipboard("hello", "UTF8_STRING");
  press("ctrl+shift+v");
  json got = wait_for([&] {
    json p = pastes();
    return p.empty() ? json() : p;
  });
  EXPECT_EQ(got, json::array({"hello"}));
}

TEST_F(MenuWindow, ImageOnlyClipboardSendsNothingAndLogsAtDebug) {
  hold_clipboard(std::string(reinterpret_cast<const char*>(kPng), sizeof kPng), "image/png");
  press("ctrl+shift+v");
  json wanted = {{"level", "Debug"},
                 {"target", "app_lib::menu"},
                 {"message", "paste and match style: no clipboard text: the clipboard holds no text"}};
  EXPECT_TRUE(wait_for([&] {
    auto records = log_records();
    return std::find(records.begin(), records.end(), wanted) != records.end();
  })) << json(log_records()).dump();
  // Events reach the page in the order they are sent: once a later paste of text arrives, nothing came before it.
  clipboard_owner_.stop();
  hold_clipboard("after the image", "UTF8_STRING");
  press("ctrl+shift+v");
  json got = wait_for([&] {
    json p = pastes();
    return p.empty() ? json() : p;
  });
  EXPECT_EQ(got, json::array({"after the image"}));
}

TEST_F(MenuWindow, CopyAndPasteKeysStillWorkInATextFieldAndReachThePage) {
  // The edit keys reach the page too, so its editors keep their own key handling.
  session_->run_async(
      "window.__keys = [];"
      "document.addEventListener('keydown', (e) => { if (e.ctrlKey) window.__keys.push(e.key.toLowerCase()); }, true);");
  add_text_fields("copied through the menu");
  press("ctrl+c");
  EXPECT_TRUE(wait_for([&] { return read_clipboard() == "copied through the menu"; })) << read_clipboard();
  session_->run_async("document.getElementById('menu-dst').focus();");
  press("ctrl+v");
  EXPECT_EQ(dst_value(), "copied through the menu");
  EXPECT_EQ(session_->run_async("return window.__keys.filter((k) => k === 'c' || k === 'v');"),
            json::array({"c", "v"}));
}

}  // namespace
