#include "tests/src/window/browser.h"

#include <fmt/core.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "platform/panic.h"
#include "tests/src/window/desktop.h"
#include "tests/support/results.h"
#include "tests/support/sandbox.h"

namespace test {
namespace {

std::string literal(std::string_view text) { return nlohmann::json(text).dump(); }

std::string string_of(JSCValue* value) {
  g_autofree char* text = jsc_value_to_string(value);
  return text;
}

WebKitWebView* find_web_view() {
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

}  // namespace

Browser::Browser(brimlet::window::CallHandler handler) {
  use_virtual_display();
  window_ = must(brimlet::window::open(std::move(handler)));
  view_ = find_web_view();

  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  g_signal_connect(manager, "script-message-received::complaint", G_CALLBACK(note_complaint), &complaints_);
  webkit_user_content_manager_register_script_message_handler(manager, "complaint");
  g_autoptr(WebKitUserScript) driver = webkit_user_script_new(
      read_text(SOURCE_DIR "/tests/src/window/driver.js").c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, driver);
}

Browser::~Browser() {
  EXPECT_THAT(complaints_, testing::IsEmpty());
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), &complaints_);
}

platform::Result<std::string> Browser::try_eval(std::string_view expression) {
  g_autoptr(GAsyncResult) outcome = nullptr;
  const auto keep = [](GObject*, GAsyncResult* result, gpointer kept) {
    *static_cast<GAsyncResult**>(kept) = g_object_ref(result);
  };
  const std::string body = fmt::format("return String(await ({}));", expression);
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 keep, &outcome);
  while (!outcome) g_main_context_iteration(nullptr, TRUE);

  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) result = webkit_web_view_call_async_javascript_function_finish(view_, outcome, &error);
  if (!result) return platform::fail(platform::Error{fmt::format("{}: {}", expression, error->message)});
  return string_of(result);
}

std::string Browser::eval(std::string_view expression) { return must(try_eval(expression)); }

void Browser::wait_until(std::string_view expression) {
  // An error counts as "not yet": the page may be on its way in or out.
  const std::string condition = fmt::format("Boolean({})", expression);
  if (eventually([&] { return try_eval(condition) == "true"; })) return;
  throw std::runtime_error(fmt::format("never true: {}\nThe page shows: {}", expression, text()));
}

void Browser::wait_for_page(std::string_view page) {
  wait_until(fmt::format("location.href.endsWith({}) && document.readyState === 'complete'", literal(page)));
}

void Browser::wait_for_text(std::string_view text, std::string_view selector) {
  wait_until(fmt::format("textOf($({})).includes({})", literal(selector), literal(text)));
}

void Browser::click(std::string_view name) { wait_until(fmt::format("clickOn({})", literal(name))); }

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

std::string Browser::value(std::string_view id) { return eval(fmt::format("$('#{}').value", id)); }

std::string Browser::clipboard() {
  g_autofree char* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  return text ? text : "";
}

}  // namespace test
