/*
 * Drives the window in two ways: by evaluating script in its web view, and by faking input over a
 * second X connection. The constructor sets up the display, opens the window, finds the view and
 * injects the driver script whose helpers the steps call. Steps in the page build an expression
 * for wait_until, which polls try_eval through eventually; steps that need real input events focus
 * the window and send them with XTest. Answers and signals arrive on GLib's default main context,
 * so they come in only while a wait turns it.
 */
#include "tests/src/window/browser.h"

#include <fmt/core.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <ranges>

#include "platform/panic.h"
#include "tests/src/window/desktop.h"
#include "tests/support/results.h"
#include "tests/support/sandbox.h"

// Last, for the macros that X defines.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace test {
namespace {

// Makes a quoted JSON string, which is also a script literal, so that quotes and backslashes in
// the text cannot end it early: a"b becomes "a\"b".
std::string literal(std::string_view text) { return nlohmann::json(text).dump(); }

std::string string_of(JSCValue* value) {
  g_autofree char* text = jsc_value_to_string(value);
  return text;
}

WebKitWebView* find_web_view() {
  // The automatic pointer frees only the list's cells, since GTK owns the windows. The loop moves
  // a second pointer, which leaves the head for that release.
  g_autoptr(GList) windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
    if (WEBKIT_IS_WEB_VIEW(child)) return WEBKIT_WEB_VIEW(child);
  }
  platform::panic("no web view");
}

void note_complaint(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* message,
                    std::vector<std::string>* complaints) {
  complaints->push_back(string_of(webkit_javascript_result_get_js_value(message)));
}

void count_ended(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason /*reason*/, int* ended) {
  ++*ended;
}

}  // namespace

Browser::Browser(brimlet::window::CallHandler handler) {
  // This must come before the window is opened, because GTK keeps the display it starts with.
  // XOpenDisplay(nullptr) below reads the same DISPLAY variable.
  use_virtual_display();
  window_ = must(brimlet::window::open(std::move(handler)));
  view_ = find_web_view();
  keyboard_ = {XOpenDisplay(nullptr), XCloseDisplay};
  platform::invariant(keyboard_ != nullptr, "no display for the keyboard");

  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  // The handlers keep the addresses of these members, so they must be disconnected before the
  // members go. Connecting before the registration below means that no message is missed.
  g_signal_connect(manager, "script-message-received::complaint", G_CALLBACK(note_complaint), &complaints_);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(count_ended), &ended_processes_);
  webkit_user_content_manager_register_script_message_handler(manager, "complaint");
  g_autoptr(WebKitUserScript) driver = webkit_user_script_new(
      read_text(SOURCE_DIR "/tests/src/window/driver.js").c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, driver);
}

Browser::~Browser() {
  EXPECT_THAT(complaints_, testing::IsEmpty());
  // The body of the destructor runs before window_ is destroyed, so view_ can still be used here.
  // Matching by data pointer removes just the handlers that were given these members.
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), &complaints_);
  g_signal_handlers_disconnect_by_data(view_, &ended_processes_);
}

platform::Result<std::string> Browser::try_eval(std::string_view expression) {
  g_autoptr(GAsyncResult) outcome = nullptr;
  // The result is only lent to the callback, so it takes a reference that outlives the call. The
  // loop below blocks until that has happened, which also keeps the address of the local outcome
  // valid for as long as it is needed.
  const auto keep = [](GObject*, GAsyncResult* result, gpointer kept) {
    *static_cast<GAsyncResult**>(kept) = g_object_ref(result);
  };
  // A promise is awaited first, then the value becomes text: true gives "true", and [1, 2] gives
  // "1,2".
  const std::string body = fmt::format("return String(await ({}));", expression);
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 keep, &outcome);
  while (!outcome) g_main_context_iteration(nullptr, TRUE);

  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) result = webkit_web_view_call_async_javascript_function_finish(view_, outcome, &error);
  // A script that throws, or a promise that is rejected, leaves no value but sets the error.
  if (!result) return platform::fail(platform::Error{fmt::format("{}: {}", expression, error->message)});
  return string_of(result);
}

std::string Browser::eval(std::string_view expression) { return must(try_eval(expression)); }

void Browser::wait_until(std::string_view expression) {
  // An error counts as "not yet": the page may be on its way in or out.
  const std::string condition = fmt::format("Boolean({})", expression);
  // Boolean() reduces the value to "true" or "false", so any truthy value ends the wait. The
  // expression runs again at each poll, so one with an effect must return something falsy until it
  // has taken effect.
  if (eventually([&] { return try_eval(condition) == "true"; })) return;
  throw std::runtime_error(fmt::format("never true: {}\nThe page shows: {}", expression, text()));
}

void Browser::wait_for_page(std::string_view page) {
  // The query is part of the address, so a page given with one, such as
  // "settings.html?from=constructor", is compared whole.
  wait_until(fmt::format("location.href.endsWith({}) && document.readyState === 'complete'", literal(page)));
}

void Browser::wait_for_text(std::string_view text, std::string_view selector) {
  wait_until(fmt::format("textOf($({})).includes({})", literal(selector), literal(text)));
}

void Browser::click(std::string_view name) { wait_until(fmt::format("clickOn({})", literal(name))); }

void Browser::point_and_click(std::string_view name) {
  std::string centre;
  const std::string where = fmt::format("centreOf({})", literal(name));
  // The condition also stores the answer: a failed evaluation and an empty text both mean another
  // try, and the last text is kept for parsing.
  if (!eventually([&] { return !(centre = try_eval(where).value_or("")).empty(); }))
    throw std::runtime_error(fmt::format("no button to click: {}\nThe page shows: {}", name, text()));
  int x = 0;
  int y = 0;
  platform::invariant(std::sscanf(centre.c_str(), "%d %d", &x, &y) == 2, "a centre that is not two numbers");

  // The page's point is relative to the view, while XTest wants screen coordinates, so two offsets
  // are added: the view within its window and the window on the screen. With a centre of 100 50, a
  // view at 0 30 and a window at 10 20, the pointer goes to 110 100.
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  int view_x = 0;
  int view_y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(view_), toplevel, 0, 0, &view_x, &view_y);
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(toplevel), &origin_x, &origin_y);

  Display* display = keyboard_.get();
  focus_window();
  XTestFakeMotionEvent(display, -1, origin_x + view_x + x, origin_y + view_y + y, CurrentTime);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  // Sends the buffered requests and waits until the server has processed them. The page handles
  // the events later, when the main loop runs, so a caller has to wait for their effect.
  XSync(display, False);
}

void Browser::type(std::string_view id, std::string_view text) {
  wait_until(fmt::format("typeInto({}, {})", literal(id), literal(text)));
}

void Browser::go(std::string_view page) {
  eval(fmt::format("go({})", literal(page)));
  wait_for_page(page);
}

void Browser::resize(int width, int height) {
  gtk_window_resize(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view_))), width, height);
  wait_until(fmt::format("innerWidth === {} && innerHeight === {}", width, height));
}

std::string Browser::text(std::string_view selector) {
  return eval(fmt::format("textOf($({}))", literal(selector)));
}

void Browser::key_in(std::string_view id, std::size_t length,
                     const std::function<char(std::size_t)>& character_at) {
  wait_until(fmt::format("focusOn({})", literal(id)));
  // The length expected after each key counts only the characters typed here, so text that stays
  // in the field would keep the wait from ending.
  for (std::size_t typed = 0; typed < length; ++typed) {
    // Without the cast, a negative char would widen to a huge key symbol.
    const auto character = static_cast<unsigned char>(character_at(typed));
    // The key symbols of printable ASCII are the characters' own codes.
    const KeyCode code = XKeysymToKeycode(keyboard_.get(), character);
    platform::invariant(code != 0, "a character that no key types");
    // Level 0 is the key's symbol without Shift. For 'A' (65) the key is found, but its level 0 is
    // 'a' (97), so Shift is needed; for 'a' the two are equal.
    press_code(code, XkbKeycodeToKeysym(keyboard_.get(), code, 0, 0) != character);
    // Only its length comes back, so that the test never reads what it typed.
    wait_until(fmt::format("$('#{}').value.length === {}", id, typed + 1));
  }
}

void Browser::press(std::string_view keys) {
  Display* display = keyboard_.get();
  std::vector<KeyCode> held;
  // All names are resolved before the first event, so an unknown one stops the test with no key
  // left down.
  for (const auto name : std::views::split(keys, '+')) {
    const KeyCode code =
        XKeysymToKeycode(display, XStringToKeysym(std::string(name.begin(), name.end()).c_str()));
    platform::invariant(code != 0, "no such key");
    held.push_back(code);
  }
  focus_window();
  for (const KeyCode code : held) XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (const KeyCode code : std::views::reverse(held)) XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

void Browser::press_code(unsigned code, bool shifted) {
  Display* display = keyboard_.get();
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  focus_window();
  // Shift goes down before the key and up after it, so that it applies to this character and is
  // not still held for the next.
  if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
  XSync(display, False);
}

void Browser::focus_window() {
  // Window identifiers belong to the server, not to a connection, so the one from GDK's connection
  // works on this one.
  XSetInputFocus(keyboard_.get(),
                 gdk_x11_window_get_xid(gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(view_)))),
                 RevertToParent, CurrentTime);
}

// The id goes into the selector as it stands, so it must be a plain one that needs no escaping.
std::string Browser::value(std::string_view id) { return eval(fmt::format("$('#{}').value", id)); }

std::string Browser::clipboard() {
  // Runs the main loop until the clipboard's owner answers, and gives null when there is no text.
  g_autofree char* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  return text ? text : "";
}

}  // namespace test
