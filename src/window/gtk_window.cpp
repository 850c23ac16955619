#include <fmt/core.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/json/writer.h"
#include "src/window/assets.h"
#include "src/window/embedded.h"
#include "src/window/own_file.h"
#include "src/window/window.h"

namespace brimlet::window {
namespace {

using platform::SecretString;

constexpr const char* SCHEME = "brimlet";
constexpr std::string_view ORIGIN = "brimlet://wallet";
// As bridge.js names them.
constexpr const char* MESSAGE_HANDLER = "brimlet";
constexpr const char* SECRET_TYPED_HANDLER = "brimletSecretTyped";
/// After it, what the pages had of the wallet is of no more use.
constexpr std::string_view LOCK_COMMAND = "lock_wallet";

// Assets

std::optional<Asset> asset_at(std::string_view uri) {
  if (!uri.starts_with(ORIGIN)) return std::nullopt;
  uri.remove_prefix(ORIGIN.size());
  return find_asset(uri.substr(0, uri.find_first_of("?#")));
}

void serve_asset(WebKitURISchemeRequest* request, gpointer /*data*/) {
  const auto asset = asset_at(webkit_uri_scheme_request_get_uri(request));
  if (!asset) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  g_autoptr(GBytes) content = g_bytes_new(asset->content.data(), asset->content.size());
  g_autoptr(GInputStream) body = g_memory_input_stream_new_from_bytes(content);
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(body, asset->content.size());

  const std::string type = fmt::format("{}; charset=utf-8", asset->media_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy().c_str());
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // Takes them over.
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// The command bridge

/// The state of the window's one web view that outlives a call.
struct Session : std::enable_shared_from_this<Session> {
  explicit Session(CallHandler call_handler) : handler(std::move(call_handler)) {}

  CallHandler handler;
  /// Set once the page has been handed a secret, has handed one over or has had one typed into a field, or
  /// once the wallet has been locked: leaving the page then ends the web content process, and with it
  /// whatever its script engine and its editor kept.
  bool renew_content = false;
};

/// A reply on its way from a command's thread to the main thread, the only one that may touch the web view.
struct Delivery {
  WebKitScriptMessageReply* promise;
  JSCContext* context;
  commands::Reply reply;
  std::weak_ptr<Session> session;
};

/// The reply's JSON as an array of numbers, a byte each. A text, or the bytes of a typed array, which the
/// engine copies as it hands them over, would stay in this process's script engine until it collects them.
JSCValue* secret_json(JSCContext* context, const SecretString& json) {
  JSCValue* bytes = jsc_value_new_array(context, G_TYPE_NONE);
  for (guint index = 0; index < json.size(); ++index) {
    g_autoptr(JSCValue) byte = jsc_value_new_number(context, static_cast<unsigned char>(json.view()[index]));
    jsc_value_object_set_property_at_index(bytes, index, byte);
  }
  return bytes;
}

gboolean deliver(gpointer data) {
  const std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
  g_autoptr(JSCContext) context = delivery->context;
  const auto& [ok, json, secret] = delivery->reply;

  g_autoptr(JSCValue) ok_value = jsc_value_new_boolean(context, ok);
  g_autoptr(JSCValue) reply = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_set_property(reply, "ok", ok_value);
  g_autoptr(JSCValue) json_value = nullptr;
  if (secret) {
    json_value = secret_json(context, json);
    jsc_value_object_set_property(reply, "bytes", json_value);
    if (const auto session = delivery->session.lock()) session->renew_content = true;
  } else {
    g_autoptr(GBytes) bytes = g_bytes_new_static(json.view().data(), json.size());
    json_value = jsc_value_new_string_from_bytes(context, bytes);
    jsc_value_object_set_property(reply, "json", json_value);
  }
  webkit_script_message_reply_return_value(delivery->promise, reply);
  webkit_script_message_reply_unref(delivery->promise);
  return G_SOURCE_REMOVE;
}

SecretString text_member(JSCValue* message, const char* name) {
  g_autoptr(JSCValue) member = jsc_value_object_get_property(message, name);
  g_autofree char* copy = jsc_value_to_string(member);
  SecretString text(copy ? copy : "");
  platform::wipe(copy, text.size());
  return text;
}

/// Bytes that the page handed over, overwritten with zeros where they lay. They arrive as a typed array or,
/// where the engine carries messages as plain values, as an object of numbers by index.
platform::Result<SecretString> take_bytes(JSCValue* secret) {
  SecretString bytes;
  if (jsc_value_is_typed_array(secret)) {
    auto* data = static_cast<char*>(jsc_value_typed_array_get_data(secret, nullptr));
    const gsize size = jsc_value_typed_array_get_size(secret);
    bytes.append({data, size});
    platform::wipe(data, size);
    return bytes;
  }
  if (!jsc_value_is_object(secret)) return platform::fail(platform::Error{"a secret that is not bytes"});
  g_autoptr(JSCValue) zero = jsc_value_new_number(jsc_value_get_context(secret), 0);
  for (guint index = 0;; ++index) {
    g_autoptr(JSCValue) byte = jsc_value_object_get_property_at_index(secret, index);
    if (jsc_value_is_undefined(byte)) return bytes;
    const std::int32_t value = jsc_value_is_number(byte) ? jsc_value_to_int32(byte) : -1;
    if (value < 0 || value > UCHAR_MAX) return platform::fail(platform::Error{"a secret that is not bytes"});
    bytes.push_back(static_cast<char>(value));
    jsc_value_object_set_property_at_index(secret, index, zero);
  }
}

/// The members that the page handed over as bytes, as the members of a JSON object, or "{}" when there are
/// none. A text in this process's script engine could be neither overwritten nor let go of at will.
platform::Result<SecretString> secret_members(JSCValue* message) {
  g_autoptr(JSCValue) secrets = jsc_value_object_get_property(message, "secrets");
  if (!jsc_value_is_object(secrets)) return SecretString("{}");
  g_auto(GStrv) names = jsc_value_object_enumerate_properties(secrets);
  platform::json::Writer members(platform::json::Layout::Compact);
  members.begin_object();
  for (char** name = names; name && *name; ++name) {
    g_autoptr(JSCValue) secret = jsc_value_object_get_property(secrets, *name);
    const SecretString bytes = TRY(take_bytes(secret));
    members.name(*name);
    members.string(bytes.view());
  }
  members.end_object();
  return std::move(members).finish();
}

/// The call's arguments as one JSON object: the plain members as the page wrote them, then the secret ones.
/// The plain ones come as the bytes of their JSON too, since some, such as the words picked in the check of
/// the recovery phrase, are secrets of a kind that a text would keep in this process's script engine.
SecretString arguments_of(JSCValue* message) {
  // A page's fault, which the dispatcher answers as arguments that it cannot read.
  const SecretString unreadable("{");
  g_autoptr(JSCValue) plain_bytes = jsc_value_object_get_property(message, "args");
  auto plain = take_bytes(plain_bytes);
  auto secrets = secret_members(message);
  if (!plain || !secrets) return unreadable;
  if (secrets->view() == "{}") return std::move(*plain);
  const std::string_view object = plain->view();
  if (!object.starts_with('{') || !object.ends_with('}')) return unreadable;
  SecretString arguments;
  arguments.reserve(plain->size() + secrets->size());
  arguments.append(object.substr(0, object.size() - 1));
  if (object != "{}") arguments.push_back(',');
  arguments.append(secrets->view().substr(1));
  return arguments;
}

gboolean take_call(WebKitUserContentManager* /*manager*/, JSCValue* message,
                   WebKitScriptMessageReply* promise, Session* session) {
  if (!jsc_value_is_object(message)) {
    webkit_script_message_reply_return_error_message(promise, "not a call");
    return TRUE;
  }
  const auto respond = [promise = webkit_script_message_reply_ref(promise),
                        context = g_object_ref(jsc_value_get_context(message)),
                        session = session->weak_from_this()](commands::Reply reply) {
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new Delivery{promise, context, std::move(reply), session},
                    nullptr);
  };
  const SecretString command = text_member(message, "command");
  SecretString arguments = arguments_of(message);
  if (command.view() == LOCK_COMMAND || jsc_value_object_has_property(message, "secrets")) {
    session->renew_content = true;
  }
  session->handler(command.view(), std::move(arguments), respond);
  return TRUE;
}

/// The page's editor and script engine keep what was typed into a field, however the page blanks it.
void note_secret_typed(WebKitUserContentManager* /*manager*/, gpointer /*message*/, Session* session) {
  session->renew_content = true;
}

void install_bridge(WebKitWebView* view, Session* session) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(manager, "script-message-with-reply-received", G_CALLBACK(take_call), session);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, MESSAGE_HANDLER, nullptr);
  const std::string typed = fmt::format("script-message-received::{}", SECRET_TYPED_HANDLER);
  g_signal_connect(manager, typed.c_str(), G_CALLBACK(note_secret_typed), session);
  webkit_user_content_manager_register_script_message_handler(manager, SECRET_TYPED_HANDLER);

  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      std::string(embedded::BRIDGE_SCRIPT).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

// Confinement

const char* destination(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

bool leads_to_own_page(WebKitPolicyDecision* decision) {
  const auto asset = asset_at(destination(decision));
  return asset && asset->media_type == "text/html";
}

/// A page to open in a web content process of its own.
struct Renewal {
  WebKitWebView* view;
  std::string uri;
  std::weak_ptr<Session> session;
};

/// Ends the web content process and reloads, in a new one, the page that the history now names.
void reload_in_new_process(GObject* /*view*/, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Renewal> renewal(static_cast<Renewal*>(data));
  g_autoptr(JSCValue) done =
      webkit_web_view_call_async_javascript_function_finish(renewal->view, result, nullptr);
  webkit_web_view_terminate_web_process(renewal->view);
  // What the page that was left got or had typed into it meanwhile is gone with its process.
  if (const auto session = renewal->session.lock()) session->renew_content = false;
  if (done) {
    webkit_web_view_reload(renewal->view);
  } else {  // The address could not be replaced, so the page that was left stays in the history.
    webkit_web_view_load_uri(renewal->view, renewal->uri.c_str());
  }
  g_object_unref(renewal->view);
}

/// Run in the page that is left, with its successor's address as `next`.
///
/// The web view tells the input method of this process the text around the caret of the field that has the
/// focus, and keeps the last text that it told, also once the field has lost the focus and the page its
/// process. So an empty field takes the focus first, and the page goes only once this process has been told
/// of it: the page's editor reports after drawing, on the connection that later carries this answer.
///
/// Loading the page would add it to the history, which then held one to go back to. So the page that is left
/// is then given the new one's address in its place.
constexpr std::string_view LEAVE_PAGE = R"js(
  try {
    const blank = document.createElement("textarea");
    blank.setAttribute("aria-hidden", "true");
    blank.style.cssText = "position: fixed; left: 0; top: 0; width: 1px; height: 1px; opacity: 0";
    document.documentElement.append(blank);
    blank.focus();
    await new Promise((drawn) => {
      requestAnimationFrame(() => requestAnimationFrame(drawn));
      setTimeout(drawn, 1000);  // A page that is not drawn has told nothing either.
    });
  } catch {}
  history.replaceState(null, "", next);
  return true;
)js";

gboolean renew_content(gpointer data) {
  auto* renewal = static_cast<Renewal*>(data);
  g_autoptr(GVariant) arguments =
      g_variant_ref_sink(g_variant_new_parsed("{'next': <%s>}", renewal->uri.c_str()));
  webkit_web_view_call_async_javascript_function(renewal->view, LEAVE_PAGE.data(),
                                                 static_cast<gssize>(LEAVE_PAGE.size()), arguments, nullptr,
                                                 nullptr, nullptr, reload_in_new_process, renewal);
  return G_SOURCE_REMOVE;
}

gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       Session* session) {
  const bool allowed = type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE ||
                       (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && leads_to_own_page(decision));
  if (allowed && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && session->renew_content) {
    session->renew_content = false;
    auto* renewal =
        new Renewal{WEBKIT_WEB_VIEW(g_object_ref(view)), destination(decision), session->weak_from_this()};
    webkit_policy_decision_ignore(decision);
    g_idle_add(renew_content, renewal);  // Not from inside the process's own request.
    return TRUE;
  }
  if (allowed) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

/// The stock menu would also offer to reload, to open an image in a new window and to save it.
gboolean keep_editing_items(WebKitWebView* /*view*/, WebKitContextMenu* menu) {
  static constexpr WebKitContextMenuAction EDITING[] = {
      WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL};
  for (guint index = webkit_context_menu_get_n_items(menu); index-- > 0;) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, index);
    if (std::ranges::count(EDITING, webkit_context_menu_item_get_stock_action(item)) == 0) {
      webkit_context_menu_remove(menu, item);
    }
  }
  return webkit_context_menu_get_n_items(menu) == 0;  // True shows no menu.
}

void refuse_download(WebKitWebContext* /*context*/, WebKitDownload* download) {
  webkit_download_cancel(download);
}

// The window

/// The bridge's messages and their replies are values of the engine's script heap in this process too. By
/// default the engine collects that heap with a team of threads, which it starts as it collects and which
/// end when idle. Each new thread takes a heap of its own from the C library, which keeps that heap's free
/// room at its end, overwritten and so resident, and a trim gives such room back only from the main thread's
/// heap: with the window open, the program grew by some megabytes an hour. Here one thread marks, and what
/// runs scripts waits for it; this process's script heap is small.
void collect_without_a_team() {
  jsc_options_set_uint("numberOfGCMarkers", 1);
  jsc_options_set_boolean("useConcurrentGC", FALSE);
}

bool start_toolkit() {
  collect_without_a_team();
  // With these, WebKit serves its developer tools on a port whatever the web view's settings say.
  g_unsetenv("WEBKIT_INSPECTOR_SERVER");
  g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");

  // The web view takes the user's language from LC_CTYPE. The other categories would change how the rest of
  // the program writes numbers and the system's error texts.
  gtk_disable_setlocale();
  std::setlocale(LC_CTYPE, "");
  return gtk_init_check(nullptr, nullptr);
}

/// The folder of what the engine loads into each web content process (web_process/), beside the program's own
/// folder. Without it the window works the same, and that process holds on to more of what it freed.
void load_web_process_modules(WebKitWebContext* context) {
  const auto program = own_file();
  if (!program) return;
  const auto folder =
      std::filesystem::path(*program).parent_path().parent_path() / "lib/brimlet-wallet/web-process";
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
}

WebKitWebView* make_web_view(Session* session) {
  g_autoptr(WebKitWebContext) context = webkit_web_context_new_ephemeral();
  load_web_process_modules(context);
  webkit_web_context_register_uri_scheme(context, SCHEME, serve_asset, nullptr, nullptr);
  // Only the pages of a secure scheme get the clipboard.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        SCHEME);
  g_signal_connect(context, "download-started", G_CALLBACK(refuse_download), nullptr);

  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);  // A page that was left takes its secrets along.
  // The pages are still and flat, and GPU drivers bring shader caches on disk and blank windows.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  constexpr GdkRGBA BETWEEN_PAGES = {0x16 / 255.0, 0x16 / 255.0, 0x16 / 255.0, 1};
  webkit_web_view_set_background_color(view, &BETWEEN_PAGES);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), session);
  g_signal_connect(view, "context-menu", G_CALLBACK(keep_editing_items), nullptr);
  install_bridge(view, session);
  return view;
}

void set_icon(GtkWindow* window) {
  constexpr int SIDE = embedded::ICON_SIDE;
  constexpr int CHANNELS = 4;
  constexpr int BITS_PER_CHANNEL = 8;
  g_autoptr(GdkPixbuf) icon =
      gdk_pixbuf_new_from_data(platform::bytes_of(embedded::ICON).data(), GDK_COLORSPACE_RGB, TRUE,
                               BITS_PER_CHANNEL, SIDE, SIDE, SIDE * CHANNELS, nullptr, nullptr);
  gtk_window_set_icon(window, icon);
}

gboolean end_event_loop() {
  gtk_main_quit();
  return TRUE;  // The widgets are the destructor's to destroy.
}

class GtkWebWindow final : public Window {
 public:
  explicit GtkWebWindow(CallHandler handler)
      : session_(std::make_shared<Session>(std::move(handler))),
        window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, TITLE);
    gtk_window_set_default_size(window, OPENING_SIZE.width, OPENING_SIZE.height);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    set_icon(window);
    g_signal_connect(window, "delete-event", G_CALLBACK(end_event_loop), nullptr);

    WebKitWebView* view = make_web_view(session_.get());
    gtk_widget_set_size_request(GTK_WIDGET(view), MINIMUM_SIZE.width, MINIMUM_SIZE.height);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, fmt::format("{}{}", ORIGIN, START_PAGE).c_str());
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view));
  }
  GtkWebWindow(const GtkWebWindow&) = delete;
  GtkWebWindow& operator=(const GtkWebWindow&) = delete;

  ~GtkWebWindow() override {
    gtk_widget_destroy(window_);
    gdk_display_flush(gdk_display_get_default());  // No event loop is left to take it off the screen.
  }

  void run() override { gtk_main(); }

 private:
  std::shared_ptr<Session> session_;  // First, so that it outlasts the widgets that use it.
  GtkWidget* window_;
};

}  // namespace

platform::Result<std::string> runtime_version() {
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(),
                     webkit_get_micro_version());
}

platform::Result<std::unique_ptr<Window>> open(CallHandler handler) {
  static const bool started = start_toolkit();
  if (!started) return platform::fail(platform::Error{"cannot open a display"});
  return std::make_unique<GtkWebWindow>(std::move(handler));
}

}  // namespace brimlet::window
