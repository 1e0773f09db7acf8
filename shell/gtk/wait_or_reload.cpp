// The question put to the person when a page has ignored input for a while: wait for it, or reload it.
// A dialog that does not block: the program's other windows and work go on while it is up.
#include <exception>
#include <string>

#include "gtk/gtk_backend.hpp"
#include "gtk/native_window.hpp"
#include "shell/log.hpp"

namespace shell::gtk {
namespace {

enum : int { wait_answer = 1, reload_answer = 2 };

struct Question {
  GtkBackend* backend;
  WindowId id;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) noexcept {
  const auto* question = static_cast<Question*>(data);
  GtkBackend* backend = question->backend;
  const WindowId id = question->id;
  gtk_widget_destroy(GTK_WIDGET(dialog));  // frees `question` with the dialog's data
  if (!backend->forget_question(id)) return;
  try {
    backend->host().on_wait_or_reload_answer(id, response == reload_answer);
  } catch (const std::exception& error) {
    log_line(std::string("handling the answer about an unresponsive page failed: ") + error.what());
  }
}

}  // namespace

void GtkBackend::ask_wait_or_reload(WindowId id) {
  NativeWindow* native = find(id);
  if (!native || questions_.contains(id)) return;
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(native->window), GTK_DIALOG_DESTROY_WITH_PARENT,
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "The page is not responding");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "It may only be busy. Waiting keeps everything you entered on it; reloading starts "
                                  "the page again, and what you entered since it last saved may be lost.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Wait", wait_answer, "_Reload", reload_answer, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), wait_answer);
  // Untitled, the window lists would name it after the program's binary.
  gtk_window_set_title(GTK_WINDOW(dialog), "Page Not Responding");
  auto* question = new Question{this, id};
  g_object_set_data_full(G_OBJECT(dialog), "lumetra-question", question,
                         [](gpointer data) { delete static_cast<Question*>(data); });
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), question);
  questions_[id] = dialog;
  log_line("asking whether to wait for the page of window " + std::to_string(id) + " or reload it");
  gtk_widget_show(dialog);
}

void GtkBackend::withdraw_wait_or_reload(WindowId id) {
  const auto found = questions_.find(id);
  if (found == questions_.end()) return;
  GtkWidget* dialog = found->second;
  questions_.erase(found);
  log_line("the question about window " + std::to_string(id) + "'s page went: the page answers again");
  gtk_widget_destroy(dialog);
}

bool GtkBackend::forget_question(WindowId id) { return questions_.erase(id) > 0; }

void GtkBackend::restart_page(WindowId id) {
  // Reported as "terminated": the core then loads the page again in a new web process.
  if (NativeWindow* native = find(id)) webkit_web_view_terminate_web_process(native->view);
}

}  // namespace shell::gtk
