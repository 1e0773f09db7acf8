// The floor that the shell's start-up, memory and bridge figures are read against: one bare GTK window
// with one WebKit view, the same engine calls for the page, a constant answer to every bridge message, and
// nothing else.
//
//   startup_baseline <url>    loads the address as it is
//   startup_baseline <file>   serves the file from memory at lumetra://localhost/<file name>, as the
//                             shell serves its stored loading page from its own scheme
//   ... --beside <file> <seconds>
//                             also shows the file, served the same way, in a second window on top, drawn
//                             by the processor as the shell draws its own pages, and closes that window
//                             <seconds> after start: the program's loading window animating in front of
//                             its hidden main window until the hand-over
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Page {
  std::string path;  // "/<file name>"
  std::string html;
};

// The floor for bridge round trips: the engine's reply API doing nothing but answer. The one answer the
// round-trip page expects is built once and returned as it is to every message, unread.
constexpr const char* answer_json = "{\"ok\": \"Hello x from C++!\"}";

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  static JSCContext* context = nullptr;
  static JSCValue* answer = nullptr;
  if (JSCContext* current = jsc_value_get_context(message); current != context) {
    if (answer) g_object_unref(answer);
    context = current;
    answer = jsc_value_new_from_json(context, answer_json);
  }
  webkit_script_message_reply_return_value(reply, answer);
  return TRUE;
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* pages = static_cast<const std::vector<Page>*>(data);
  for (const Page& page : *pages) {
    if (page.path != webkit_uri_scheme_request_get_path(request)) continue;
    // The pages outlive every request, so the stream may read their bytes in place.
    GInputStream* stream = g_memory_input_stream_new_from_data(page.html.data(),
                                                              static_cast<gssize>(page.html.size()), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.html.size()), "text/html");
    g_object_unref(stream);
    return;
  }
  GError* missing = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, missing);
  g_error_free(missing);
}

bool read_file(const char* path, std::string& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// A file becomes a page of the lumetra scheme; an address is loaded as it is. Empty when the file cannot be
// read.
std::string address_of(const char* argument, std::vector<Page>& pages) {
  const std::string address = argument;
  if (address.find("://") != std::string::npos) return address;
  Page page;
  if (!read_file(argument, page.html)) {
    std::fprintf(stderr, "cannot read %s\n", argument);
    return {};
  }
  gchar* base = g_path_get_basename(argument);
  page.path = std::string("/") + base;
  g_free(base);
  pages.push_back(std::move(page));
  return "lumetra://localhost" + pages.back().path;
}

GtkWidget* open_window(const char* title, GtkWidget* view) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), view);
  return window;
}

gboolean close_window(gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  const bool beside = argc == 5 && std::string(argv[2]) == "--beside";
  if (argc != 2 && !beside) {
    std::fprintf(stderr, "usage: %s <url or file> [--beside <file> <seconds>]\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);

  static std::vector<Page> pages;
  const std::string address = address_of(argv[1], pages);
  const std::string beside_address = beside ? address_of(argv[3], pages) : std::string();
  if (address.empty() || (beside && beside_address.empty())) return 1;
  if (!pages.empty()) {
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "lumetra", on_page_request, &pages, nullptr);
    // A secure context like the shell's own scheme, so the page takes the same paths in the engine.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          "lumetra");
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "lumetra", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::lumetra", G_CALLBACK(on_message), nullptr);
  auto* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  GtkWidget* window = open_window("Baseline", view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
  gtk_widget_show_all(window);

  if (beside) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    auto* beside_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
    g_object_unref(settings);
    GtkWidget* beside_window = open_window("Beside", beside_view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(beside_view), beside_address.c_str());
    gtk_widget_show_all(beside_window);
    const double seconds = std::strtod(argv[4], nullptr);
    g_timeout_add(static_cast<guint>(seconds * 1000), close_window, beside_window);
  }
  gtk_main();
  return 0;
}
