/*
 * Settles what a web view's pages ask to be allowed. The signal handler sorts the request into a
 * PagePermission, hands it to the host and carries out the verdict at once, unless that verdict is
 * to ask. Then a dialog outlives the handler, and a heap-allocated Question carries the request to
 * the dialog's two signals: "response" settles it and tells the host, "destroy" frees it. A
 * request is denied when handling it throws.
 */
#include "gtk/permission_requests.hpp"

#include <exception>
#include <string>

#include "gtk/gtk_backend.hpp"
#include "gtk/native_window.hpp"
#include "shell/log.hpp"

namespace shell::gtk {
namespace {

// Audio and video together are tested before either alone, since such a request would match the
// single tests too. A media request for neither device falls through to `other`.
PagePermission kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PagePermission::notifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PagePermission::location;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return PagePermission::clipboard_read;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return PagePermission::camera_and_microphone;
    if (video) return PagePermission::camera;
    if (audio) return PagePermission::microphone;
  }
  return PagePermission::other;
}

// One question on screen: the request it answers and who asked.
struct Question {
  GtkBackend* backend;
  WebKitPermissionRequest* request;
  // A copy from the moment of asking: the page may navigate while the question is open, and the
  // answer belongs to the page that asked.
  std::string document_url;
  PagePermission what;
  bool answered = false;
};

void on_answer(GtkDialog* dialog, gint response, gpointer data) noexcept {
  auto* question = static_cast<Question*>(data);
  // Closing the dialog arrives here as a response other than ACCEPT, so it counts as a refusal and
  // is reported as one.
  const bool granted = response == GTK_RESPONSE_ACCEPT;
  question->answered = true;
  if (granted) {
    webkit_permission_request_allow(question->request);
  } else {
    webkit_permission_request_deny(question->request);
  }
  try {
    question->backend->host().on_permission_answered(question->document_url, question->what, granted);
  } catch (const std::exception& error) {
    log_line(std::string("keeping a permission answer failed: ") + error.what());
  }
  // Runs on_question_gone, which deletes `question`: nothing may use it after this. `answered` is
  // set by then, so the request is not denied a second time.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Answered, or gone with its window unanswered: then the page is refused, and nothing is remembered.
void on_question_gone(GtkWidget*, gpointer data) noexcept {
  auto* question = static_cast<Question*>(data);
  if (!question->answered) webkit_permission_request_deny(question->request);
  g_object_unref(question->request);
  delete question;
}

// Not modal: the page goes on meanwhile, and a window that closes takes its question with it (denied).
void ask(NativeWindow& native, WebKitPermissionRequest* request, PagePermission what) {
  const std::string text = permission_question(native.committed_url, what);
  // The text goes in as an argument to "%s", since a percent sign from the address would otherwise
  // be read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(native.window), GTK_DIALOG_DESTROY_WITH_PARENT,
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Don't Allow", GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  gtk_window_set_title(GTK_WINDOW(dialog), "Permission");
  // The answer comes after the signal handler has returned, so the question holds its own
  // reference, given back in on_question_gone.
  g_object_ref(request);
  auto* question = new Question{native.backend, request, native.committed_url, what};
  g_signal_connect(dialog, "response", G_CALLBACK(on_answer), question);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_question_gone), question);
  gtk_widget_show(dialog);
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    const PagePermission what = kind_of(request);
    switch (native->backend->host().on_permission_request(native->id, native->committed_url, what)) {
      case PermissionAnswer::granted: webkit_permission_request_allow(request); break;
      case PermissionAnswer::denied: webkit_permission_request_deny(request); break;
      case PermissionAnswer::ask: ask(*native, request, what); break;
    }
  } catch (const std::exception& error) {
    log_line(std::string("answering a permission request failed: ") + error.what());
    webkit_permission_request_deny(request);
  }
  // TRUE also while a question is open: it stops WebKit's default handling, which would deny the
  // request.
  return TRUE;
}

}  // namespace

void answer_permission_requests(NativeWindow& native) {
  g_signal_connect(native.view, "permission-request", G_CALLBACK(on_permission_request), &native);
}

}  // namespace shell::gtk
