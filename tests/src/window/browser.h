// Works the program's real window as a person would. It finds the web view among the process's GTK windows,
// so the program needs no way in for automation.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/window/window.h"

using WebKitWebView = struct _WebKitWebView;
struct _XDisplay;

namespace test {

/// Every step waits until it can be taken; one that never can ends the test and tells what the page showed.
/// Texts are compared with each run of white space as one space.
class Browser {
 public:
  explicit Browser(brimlet::window::CallHandler handler);
  /// Fails the test when there are complaints that nobody took.
  ~Browser();

  /// Clicks the enabled, uncovered button with this text or accessible name, or the element "#id".
  void click(std::string_view name);
  /// The same with the pointer, through the display server, as a person does: the focus leaves the field
  /// that had it, and the page sees the events that a mouse makes.
  void point_and_click(std::string_view name);
  /// Types over what the field `id` holds.
  void type(std::string_view id, std::string_view text);
  /// Types into the field `id` key by key through the display server, as a keyboard does. Each character is
  /// asked for only as its key is pressed, so that a secret need not be held whole. Only the characters of a
  /// plain US keyboard.
  void key_in(std::string_view id, std::size_t length, const std::function<char(std::size_t)>& character_at);
  /// Presses and releases a key, such as "Return", on whatever has the focus; or keys together, such as
  /// "Control_L+Shift_L+u", each held until those after it are released.
  void press(std::string_view keys);
  void go(std::string_view page);
  /// Gives the window this size, as a person dragging its corner would, and waits until the page has it.
  void resize(int width, int height);

  void wait_for_page(std::string_view page);
  /// Until the first element that matches `selector` holds `text`.
  void wait_for_text(std::string_view text, std::string_view selector = "body");
  void wait_until(std::string_view expression);

  /// The value, as a text, of an expression in the page. It may use `await` and the helpers of driver.js.
  std::string eval(std::string_view expression);
  std::string text(std::string_view selector = "body");
  std::string value(std::string_view id);
  std::string clipboard();

  /// The breaches of the content security policy and the uncaught errors of all pages so far.
  std::vector<std::string> take_complaints() { return std::exchange(complaints_, {}); }
  /// How many web content processes have ended so far, such as at each renewal.
  int ended_processes() const { return ended_processes_; }
  WebKitWebView* web_view() const { return view_; }

 private:
  platform::Result<std::string> try_eval(std::string_view expression);

  void press_code(unsigned code, bool shifted);
  /// Keys and buttons go where the display server's focus is, which no window manager moves here.
  void focus_window();

  std::vector<std::string> complaints_;
  int ended_processes_ = 0;
  std::unique_ptr<brimlet::window::Window> window_;
  WebKitWebView* view_ = nullptr;
  /// A connection of its own to the display, for the keyboard and the pointer.
  std::unique_ptr<::_XDisplay, int (*)(::_XDisplay*)> keyboard_{nullptr, nullptr};
};

}  // namespace test
