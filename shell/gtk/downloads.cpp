/*
 * Follows each download from its start to one report to the host. on_download_started attaches a
 * record to the engine's download object; the save dialog's answer fills in the target and the
 * partial path; on_finished renames the partial file to the target, or on_failed deletes it. The
 * record is freed with the download object, and its ended flag keeps the report to one, since the
 * engine signals the finish after a failure too.
 */
#include "gtk/downloads.hpp"

#include <glib/gstdio.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "gtk/gtk_backend.hpp"
#include "gtk/native_window.hpp"
#include "shell/log.hpp"

namespace shell::gtk {
namespace {

// What the shell keeps of one download, for as long as the engine keeps the download.
struct Download {
  GtkBackend* backend = nullptr;
  // An id and not a pointer, since the window may close during the download; 0 when no window of
  // the backend shows the view that started it.
  WindowId window = 0;
  std::string target;   // where the person chose to save it
  std::string partial;  // where it is written until it is complete
  bool ended = false;
};

std::string base_name(const std::string& path) {
  const std::unique_ptr<char, decltype(&g_free)> name(g_path_get_basename(path.c_str()), g_free);
  return name ? name.get() : path;
}

// Hidden, beside the target (so that the last step is a rename on one file system), and new.
std::string partial_path(const std::string& target) {
  const std::unique_ptr<char, decltype(&g_free)> folder(g_path_get_dirname(target.c_str()), g_free);
  const std::string stem = std::string(folder.get()) + "/." + base_name(target);
  std::string path = stem + ".part";
  // For "/data/notes.pdf" the first choice is "/data/.notes.pdf.part"; if that exists,
  // "/data/.notes.pdf.2.part", then 3, and so on.
  for (int n = 2; g_file_test(path.c_str(), G_FILE_TEST_EXISTS); ++n) path = stem + "." + std::to_string(n) + ".part";
  return path;
}

void report(Download& record, std::optional<std::string_view> failure) {
  if (record.ended) return;
  // Set before the host is called, so a report that throws is logged and not tried again.
  record.ended = true;
  try {
    // The target is still empty when the dialog was cancelled, so there is no name to give.
    const std::string name = record.target.empty() ? std::string("a file") : base_name(record.target);
    record.backend->host().on_download_ended(record.window, name, failure);
  } catch (const std::exception& error) {
    log_line(std::string("reporting a download failed: ") + error.what());
  }
}

Download* record_of(WebKitDownload* download) {
  return static_cast<Download*>(g_object_get_data(G_OBJECT(download), "lumetra-download"));
}

void on_dialog_answer(GtkNativeDialog* dialog, gint response, gpointer data) noexcept {
  auto* download = static_cast<WebKitDownload*>(data);
  Download* record = record_of(download);
  std::unique_ptr<char, decltype(&g_free)> chosen(
      response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr, g_free);
  if (record && chosen) {
    record->target = chosen.get();
    record->partial = partial_path(record->target);
    const std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(record->partial.c_str(), nullptr, nullptr), g_free);
    // The engine writes to the partial path, not to the target, and would fail the download if a
    // file had appeared there since partial_path looked.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
  } else {
    // Cancelling brings the engine to on_failed, which makes the report; the partial path is still
    // empty, so no file is deleted.
    webkit_download_cancel(download);
  }
  g_object_unref(dialog);
  // Gives back the reference that on_decide_destination took for the time the dialog was open.
  g_object_unref(download);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer data) noexcept {
  auto* backend = static_cast<GtkBackend*>(data);
  Download* record = record_of(download);
  // Null when the window has closed or was never known; the dialog then opens without a parent.
  NativeWindow* native = record ? backend->find(record->window) : nullptr;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new("Save File", native ? GTK_WINDOW(native->window) : nullptr,
                                                             GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  gtk_file_chooser_set_current_folder(chooser, downloads ? downloads : g_get_home_dir());
  // The engine's suggestion is the server's; only its last part is a name.
  gtk_file_chooser_set_current_name(chooser, suggested_name && *suggested_name ? base_name(suggested_name).c_str() : "download");
  // The answer comes after this function has returned, and on_dialog_answer uses the download
  // then, so it must stay alive until that point.
  g_object_ref(download);
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_answer), download);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // The engine waits for the destination, which comes with the person's answer.
  return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) noexcept {
  auto* record = static_cast<Download*>(data);
  if (!record->partial.empty()) g_unlink(record->partial.c_str());
  const bool cancelled = error && error->domain == WEBKIT_DOWNLOAD_ERROR && error->code == WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER;
  report(*record, cancelled ? std::string_view("cancelled") : std::string_view(error ? error->message : "it failed"));
}

// Also after a failure, which has been reported by then.
void on_finished(WebKitDownload*, gpointer data) noexcept {
  auto* record = static_cast<Download*>(data);
  // An empty partial path means no destination was ever set, so there is nothing to rename.
  if (record->ended || record->partial.empty()) return;
  // The rename replaces an existing target, which the person agreed to in the dialog. If it fails,
  // the partial file goes and an older target stays as it was.
  if (g_rename(record->partial.c_str(), record->target.c_str()) != 0) {
    g_unlink(record->partial.c_str());
    return report(*record, "it could not be given its name");
  }
  report(*record, std::nullopt);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) noexcept {
  auto* backend = static_cast<GtkBackend*>(data);
  auto* record = new Download{backend, 0, {}, {}, false};
  if (NativeWindow* native = backend->find_by_view(webkit_download_get_web_view(download))) record->window = native->id;
  // Attached before the handlers are connected, because on_decide_destination looks the record up
  // on the download and the other two hold a plain pointer to it.
  g_object_set_data_full(G_OBJECT(download), "lumetra-download", record,
                         [](gpointer kept) { delete static_cast<Download*>(kept); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), backend);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), record);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), record);
}

}  // namespace

// Call it once for each context: a second connection would attach a second record to the same
// download, freeing the first while its handlers still point to it.
void save_downloads(WebKitWebContext* context, GtkBackend& backend) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &backend);
}

}  // namespace shell::gtk
