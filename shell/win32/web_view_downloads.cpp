// Downloads are the runtime's own (its download UI, the Downloads folder); the core hears how each ended.
#include <memory>

#include "win32/system_error.hpp"
#include "win32/web_view.hpp"
#include "win32/webview2/callback.hpp"
#include "win32/webview2/downloads.hpp"
#include "win32/webview2/runtime_string.hpp"

namespace shell::win32 {
namespace {

using namespace webview2;

// The name of the file without its folder, which holds the person's account name.
std::string file_name_of(ICoreWebView2DownloadOperation& download) {
  // The runtime allocates this string and take_runtime_string() takes it over, so it is not freed
  // here.
  LPWSTR path = nullptr;
  if (FAILED(download.get_ResultFilePath(&path))) return "a file";
  const std::string full = take_runtime_string(path);
  // Both separators count and the last one wins: in "D:\files\notes.pdf" it is at index 8, so
  // substr(9) gives "notes.pdf". A path with no separator is returned whole.
  const auto slash = full.find_last_of("\\/");
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

// The texts are literals, so the returned view stays valid however long it is kept.
std::string_view failure_of(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
  if (reason == COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED) return "cancelled";
  if (reason == COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_SHUTDOWN) return "the program ended first";
  // This reason lies inside the file range tested next, so it has to be matched first or a full
  // disk would be reported as a general write failure.
  if (reason == COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE) return "the disk is full";
  if (reason >= COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED &&
      reason <= COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_HASH_MISMATCH)
    return "the file could not be written";
  if (reason >= COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED &&
      reason <= COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_INVALID_REQUEST)
    return "the network failed";
  if (reason >= COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_FAILED &&
      reason <= COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_CROSS_ORIGIN_REDIRECT)
    return "the server failed";
  // Reasons outside the ranges end here, as does NONE, which the caller also passes when the
  // reason cannot be read.
  return "it was interrupted";
}

// An interruption the runtime may still resume (a pause, some network troubles) is not the download's end:
// only one it cannot resume, or a cancellation, is.
bool interruption_is_final(ICoreWebView2DownloadOperation& download, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
  if (reason == COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_PAUSED) return false;
  if (reason == COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED) return true;
  BOOL can_resume = FALSE;
  if (FAILED(download.get_CanResume(&can_resume))) can_resume = FALSE;
  return can_resume == FALSE;
}

}  // namespace

void WebView::listen_for_downloads() {
  auto page = page_.query<ICoreWebView2_4>();
  if (!page) return;
  auto starting = make_callback<ICoreWebView2DownloadStartingEventHandler>(
      [weak = weak_from_this()](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
        ComPtr<ICoreWebView2DownloadOperation> download;
        if (!args || FAILED(args->get_DownloadOperation(download.put())) || !download) return S_OK;
        // Each download is heard of once, when it ends; then its handler lets go.
        auto token = std::make_shared<EventRegistrationToken>();
        auto changed = make_callback<ICoreWebView2StateChangedEventHandler>(
            [weak, token](ICoreWebView2DownloadOperation* sender, IUnknown*) {
              COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
              if (!sender || FAILED(sender->get_State(&state)) || state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS)
                return S_OK;
              std::optional<std::string_view> failure;
              if (state == COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED) {
                COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
                if (FAILED(sender->get_InterruptReason(&reason))) reason = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
                // Paused by the person, or waiting to resume by itself: not ended, and still followed.
                if (!interruption_is_final(*sender, reason)) return S_OK;
                failure = failure_of(reason);
              }
              if (auto self = weak.lock(); self && !self->closed_)
                self->host_.on_download_ended(self->setup_.window, file_name_of(*sender), failure);
              sender->remove_StateChanged(*token);
              return S_OK;
            });
        report("could not follow a download", download->add_StateChanged(changed.get(), token.get()));
        return S_OK;
      });
  EventRegistrationToken token{};
  report("could not follow the page's downloads", page->add_DownloadStarting(starting.get(), &token));
}

}  // namespace shell::win32
