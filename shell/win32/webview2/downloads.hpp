/*
 * Declares the interfaces and codes for watching and steering downloads. The starting event comes
 * first: its arguments let the handler cancel, choose the file path or suppress the runtime's UI,
 * and they give out the operation object. That object outlives the event for whoever holds a
 * reference; a state handler registered on it is then called on each change and reads the state,
 * and the reason for an interruption, back from it. As with the other interfaces, function order
 * and enum values are fixed by the runtime.
 */
#pragma once

// A page starts a download: the runtime saves it (its own download UI unless the program takes over) and
// reports each download's progress and end on its operation object.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

enum COREWEBVIEW2_DOWNLOAD_STATE : std::int32_t {
  COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS = 0,
  // Not necessarily the end: a paused download is also reported as interrupted, so read
  // get_InterruptReason and get_CanResume before treating it as failed.
  COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED = 1,
  COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED = 2,
};

// The reasons lie in unbroken runs: 1 to 11 concern the file, 12 to 16 the network, 17 to 25 the
// server and 26 to 28 the user, with 29 for a crash. A value of 14, for example, falls in the
// network run. Keep the numbers as they are, since the runtime writes them through
// get_InterruptReason.
enum COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON : std::int32_t {
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE = 0,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED = 1,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_ACCESS_DENIED = 2,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE = 3,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NAME_TOO_LONG = 4,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_TOO_LARGE = 5,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_MALICIOUS = 6,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_TRANSIENT_ERROR = 7,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_BLOCKED_BY_POLICY = 8,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_SECURITY_CHECK_FAILED = 9,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_TOO_SHORT = 10,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_HASH_MISMATCH = 11,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED = 12,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_TIMEOUT = 13,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_DISCONNECTED = 14,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_SERVER_DOWN = 15,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_INVALID_REQUEST = 16,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_FAILED = 17,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_NO_RANGE = 18,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_BAD_CONTENT = 19,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_UNAUTHORIZED = 20,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_CERTIFICATE_PROBLEM = 21,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_FORBIDDEN = 22,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_UNEXPECTED_RESPONSE = 23,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_CONTENT_LENGTH_MISMATCH = 24,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_SERVER_CROSS_ORIGIN_REDIRECT = 25,
  // A deliberate cancel arrives as an interruption too, so a handler that reports errors should
  // tell it apart from the failures above.
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED = 26,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_SHUTDOWN = 27,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_PAUSED = 28,
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_DOWNLOAD_PROCESS_CRASHED = 29,
};

// Occupy slots of the operation that the program never calls.
struct ICoreWebView2BytesReceivedChangedEventHandler;
struct ICoreWebView2EstimatedEndTimeChangedEventHandler;

// Named ahead because the handler interfaces mention these types before their bodies appear
// further down.
struct ICoreWebView2DownloadStartingEventArgs;
struct ICoreWebView2StateChangedEventHandler;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

struct ICoreWebView2DownloadStartingEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("EFEDC989-C396-41CA-83F7-07F845A55724");
  // Both arguments are lent for the call. To follow the download afterwards, fetch the operation
  // from args and keep a reference to it.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) = 0;

 protected:
  ~ICoreWebView2DownloadStartingEventHandler() = default;
};

struct ICoreWebView2DownloadStartingEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("E99BBE21-43E9-4544-A732-282764EAFA60");
  virtual HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** downloadOperation) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // Cancel stops the download itself, whereas put_Handled only hides the runtime's download UI and
  // lets the saving go on.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  // The string is allocated for the caller, who frees it with CoTaskMemFree; the same goes for the
  // other LPWSTR getters here.
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  // Expects a full path including the file name, not just a folder.
  virtual HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR resultFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  // Lets the decision wait until after Invoke has returned, for instance while a save dialog is
  // open. The download is held until the deferral is completed, so each path must complete it,
  // including the one where the person cancels.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;

 protected:
  ~ICoreWebView2DownloadStartingEventArgs() = default;
};

// The three event pairs take slots 3 to 8, so get_Uri is slot 9 and get_CanResume slot 21; the
// pairs have to stay even where they are not used.
struct ICoreWebView2DownloadOperation : IUnknown {
  static constexpr GUID iid = make_guid("3D6B6CF2-AFE1-44C7-A995-C65117714336");
  virtual HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(
      ICoreWebView2BytesReceivedChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(
      ICoreWebView2EstimatedEndTimeChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken token) = 0;
  // The operation keeps the handler alive while it is registered. A handler that captures a ComPtr
  // to the same operation therefore forms a cycle, which remove_StateChanged breaks; using the
  // sender passed to Invoke avoids it.
  virtual HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* eventHandler,
                                                     EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* contentDisposition) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* mimeType) = 0;
  // Gives -1 when the size is unknown, so test it before working out progress: 50 of 200 bytes is
  // 25 percent, but dividing by -1 yields nonsense.
  virtual HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* totalBytesToReceive) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* bytesReceived) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR* estimatedEndTime) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* downloadState) = 0;
  // Tells something only while get_State reports an interruption; otherwise the reason is NONE.
  virtual HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* interruptReason) = 0;
  virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  // Worth calling only when get_CanResume gives true, as not every interrupted download can be
  // continued.
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* canResume) = 0;

 protected:
  ~ICoreWebView2DownloadOperation() = default;
};

// `args` carries nothing; the state is read from the sender.
struct ICoreWebView2StateChangedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("81336594-7EDE-4BA9-BF71-ACF0A95B58DD");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2DownloadOperation* sender, IUnknown* args) = 0;

 protected:
  ~ICoreWebView2StateChangedEventHandler() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
