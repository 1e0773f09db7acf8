/*
 * Supplies the base vocabulary that the other interface headers build on: a compile-time parser
 * for interface ids, the enumerations and small structs passed by value, and forward names for the
 * interfaces. Each enumeration fixes its 32-bit underlying type, because its values cross the
 * binary boundary to the runtime as plain integers and their numbers must match the runtime's. The
 * system headers included here provide IUnknown, IStream and VARIANT for the method signatures.
 */
#pragma once

// The plain data the WebView2 interfaces exchange, and names for the interfaces that only occupy a slot.
// Declared here because Debian's mingw-w64 ships no WebView2 header.

#include <windows.h>
#include <objidl.h>
#include <oaidl.h>
#include <unknwn.h>

#include <cstdint>
#include <string_view>

namespace shell::win32::webview2 {

// Interface ids are written as the usual text form so that each can be compared with its source at a
// glance; a malformed one stops the build.
consteval GUID make_guid(std::string_view text) {
  // The length is tested first, so the short-circuit keeps the dash tests from indexing past the
  // end of a shorter text. A throw cannot be part of a constant expression, which is how a bad id
  // becomes a compile error.
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    throw "an interface id has the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";
  // Reads `digits` characters from position `at` as one big-endian hexadecimal number. No call
  // asks for more than eight digits, so the 64-bit `value` cannot overflow.
  const auto hex = [text](std::size_t at, std::size_t digits) {
    unsigned long long value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      const char c = text[i];
      unsigned digit = 0;
      if (c >= '0' && c <= '9')
        digit = static_cast<unsigned>(c - '0');
      else if (c >= 'A' && c <= 'F')
        digit = static_cast<unsigned>(c - 'A' + 10);
      else if (c >= 'a' && c <= 'f')
        digit = static_cast<unsigned>(c - 'a' + 10);
      else
        throw "an interface id holds only hexadecimal digits";
      // For "0462" the value goes 0, 4, 70, 1122, and 1122 is 0x0462.
      value = value * 16 + digit;
    }
    return value;
  };
  // The offsets skip the dashes at 8, 13, 18 and 23. The text
  // "76ECEACB-0462-4D94-AC83-423A6793775E" gives Data1 0x76ECEACB, Data2 0x0462, Data3 0x4D94 and
  // Data4 starting with AC 83.
  GUID id{};
  id.Data1 = static_cast<unsigned long>(hex(0, 8));
  id.Data2 = static_cast<unsigned short>(hex(9, 4));
  id.Data3 = static_cast<unsigned short>(hex(14, 4));
  // Data4 is an array of bytes, so the fourth group is read as two separate pairs; reading it as
  // one 16-bit number would swap them in memory on a little-endian machine.
  id.Data4[0] = static_cast<unsigned char>(hex(19, 2));
  id.Data4[1] = static_cast<unsigned char>(hex(21, 2));
  // The last group starts at 24; i = 5 reads positions 34 and 35, the final two characters.
  for (std::size_t i = 0; i < 6; ++i) id.Data4[2 + i] = static_cast<unsigned char>(hex(24 + 2 * i, 2));
  return id;
}

// Compares the members one by one, which works in a constant expression as well as at run time,
// for instance to match the id passed to QueryInterface against an `iid`.
constexpr bool same_guid(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (std::size_t i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// Local rather than mingw's eventtoken.h, whose presence and spelling differ between distributions.
struct EventRegistrationToken {
  // Filled in by an add_ method and handed back by value to the matching remove_ method; the
  // number has no meaning to the program.
  std::int64_t value;
};

// Alpha comes first, one byte per channel. A COLORREF holds its channels in another order, so
// convert by member and not by copying the bits.
struct COREWEBVIEW2_COLOR {
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};

// NEXT and PREVIOUS tell the page that focus arrives by tabbing forward or backward, so it can
// start at its first or last element; PROGRAMMATIC asks for neither.
enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};

// These are consecutive numbers and not flags, so they cannot be combined: IMAGE | MEDIA is 3 | 4
// = 7, which is XML_HTTP_REQUEST. A filter for two kinds needs two calls. ALL is the value for a
// filter that takes every kind.
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : std::int32_t {
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT = 1,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET = 2,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE = 3,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA = 4,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT = 5,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT = 6,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST = 7,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH = 8,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_TEXT_TRACK = 9,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_EVENT_SOURCE = 10,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_WEBSOCKET = 11,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MANIFEST = 12,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SIGNED_EXCHANGE = 13,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_PING = 14,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_CSP_VIOLATION_REPORT = 15,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER = 16,
};

// These are flags, unlike the resource contexts: DOCUMENT | SERVICE_WORKER is 5 and selects both.
// The `|` yields an integer, so the result has to be cast back to this type. The underlying type
// is unsigned because ALL does not fit in a signed 32-bit value.
enum COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS : std::uint32_t {
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE = 0x0,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT = 0x1,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER = 0x2,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER = 0x4,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL = 0xFFFFFFFF,
};

// Says how pages of other origins may use a folder mapped with SetVirtualHostNameToFolderMapping.
// DENY_CORS sits between the other two: it refuses requests subject to CORS checks, while a plain
// load such as an image can still succeed.
enum COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND : std::int32_t {
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY = 0,
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW = 1,
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY_CORS = 2,
};

// No value here means success. Zero is an unknown error, so whether a navigation worked has to be
// learned some other way than by comparing this with zero.
enum COREWEBVIEW2_WEB_ERROR_STATUS : std::int32_t {
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT = 1,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED = 2,
  COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS = 3,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED = 4,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID = 5,
  COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE = 6,
  COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT = 7,
  COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE = 8,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET = 10,
  COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED = 11,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED = 13,
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED = 15,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED = 17,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED = 18,
};

// Zero is a real failure, the exit of the browser process. A variable zeroed before
// get_ProcessFailedKind therefore reads as that failure if the call itself fails, so check the
// HRESULT first. RENDER_PROCESS_UNRESPONSIVE is the one kind that reports a hang and not an exit.
enum COREWEBVIEW2_PROCESS_FAILED_KIND : std::int32_t {
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
  COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED = 4,
  COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED = 5,
  COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED = 6,
  COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED = 7,
  COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED = 8,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED = 9,
};

// Enumerations whose values the program never uses: only their 32-bit size matters to the slots.
enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT : std::int32_t;

// Interfaces that occupy slots the program never calls; pointers to them need only a name.
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
// These types stay incomplete, so calling a method on one does not compile. Before using such an
// interface, define it in full with its methods in the runtime's order.
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2HttpHeadersCollectionIterator;
struct ICoreWebView2WebResourceResponseReceivedEventHandler;
struct ICoreWebView2DOMContentLoadedEventHandler;
struct ICoreWebView2CookieManager;
struct ICoreWebView2TrySuspendCompletedHandler;

// Interfaces declared in the other headers, named here so that each header can refer to the others.
struct ICoreWebView2;
// Handlers and their arguments refer to each other across headers; with the names known here, no
// interface header has to include another, and the order of includes does not matter.
struct ICoreWebView2Environment;
struct ICoreWebView2Controller;
struct ICoreWebView2Settings;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2CustomSchemeRegistration;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2Deferral;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2WindowFeatures;
struct ICoreWebView2FrameInfo;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2DownloadOperation;

}  // namespace shell::win32::webview2
