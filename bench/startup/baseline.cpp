// The floor that the shell's start-up, memory and bridge figures are read against: one bare GTK window
// with one WebKit view, the same engine calls for the page, a constant answer to every bridge message, and
// nothing else.
//
//   startup_baseline <url>    loads the address as it is
//   startup_baseline <file>   serves the file from memory at lumetra://localhost/<file name>, as the
//                             shell serves its stored loading page from its own scheme
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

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
  const auto* page = static_cast<const Page*>(data);
  if (page->path != webkit_uri_scheme_request_get_path(request)) {
    GError* missing = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, missing);
    g_error_free(missing);
    return;
  }
  // The page outlives every request, so the stream may read its bytes in place.
  GInputStream* stream = g_memory_input_stream_new_from_data(page->html.data(),
                                                            static_cast<gssize>(page->html.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page->html.size()), "text/html");
  g_object_unref(stream);
}

bool read_file(const char* path, std::string& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <url or file>\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);

  std::string address = argv[1];
  static Page page;
  if (address.find("://") == std::string::npos) {
    if (!read_file(argv[1], page.html)) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
    }
    gchar* base = g_path_get_basename(argv[1]);
    page.path = std::string("/") + base;
    g_free(base);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "lumetra", on_page_request, &page, nullptr);
    // A secure context like the shell's own scheme, so the page takes the same paths in the engine.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          "lumetra");
    address = "lumetra://localhost" + page.path;
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "lumetra", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::lumetra", G_CALLBACK(on_message), nullptr);
  auto* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Baseline");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
