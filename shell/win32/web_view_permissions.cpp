// A page asks for a permission: the core's answer, carried out on the runtime's request. A question for the
// person is the runtime's own prompt.
#include "core/policy/origin.hpp"
#include "win32/system_error.hpp"
#include "win32/web_view.hpp"
#include "win32/webview2/callback.hpp"
#include "win32/webview2/permissions.hpp"
#include "win32/webview2/runtime_string.hpp"

namespace shell::win32 {
namespace {

using namespace webview2;

PagePermission page_permission_of(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return PagePermission::notifications;
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return PagePermission::camera;
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return PagePermission::microphone;
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION:
      return PagePermission::location;
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ:
      return PagePermission::clipboard_read;
    default:
      return PagePermission::other;
  }
}

COREWEBVIEW2_PERMISSION_STATE state_for(PermissionAnswer answer) {
  switch (answer) {
    case PermissionAnswer::granted:
      return COREWEBVIEW2_PERMISSION_STATE_ALLOW;
    case PermissionAnswer::ask:
      return COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
    case PermissionAnswer::denied:
      break;
  }
  return COREWEBVIEW2_PERMISSION_STATE_DENY;
}

}  // namespace

void WebView::listen_for_permissions() {
  auto requested = make_callback<ICoreWebView2PermissionRequestedEventHandler>(
      [weak = weak_from_this()](ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) {
        auto self = weak.lock();
        // What is not known to be allowed is refused.
        if (!args) return S_OK;
        if (!self || self->closed_ || !sender) return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
        LPWSTR frame = nullptr;
        LPWSTR page = nullptr;
        if (FAILED(args->get_PermissionKind(&kind)) || FAILED(args->get_Uri(&frame)) ||
            FAILED(sender->get_Source(&page))) {
          CoTaskMemFree(frame);
          return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        }
        const std::string frame_url = take_runtime_string(frame);
        const std::string page_url = take_runtime_string(page);
        // The page's top-level document answers for its own frames; a frame of another origin asks for
        // itself, and so is refused unless it is the study app.
        const std::string& asking = origin_of(frame_url) == origin_of(page_url) ? page_url : frame_url;
        const PermissionAnswer answer =
            self->host_.on_permission_request(self->setup_.window, asking, page_permission_of(kind));
        // No answer is kept in the profile, where it would last across runs and outlive a change of the
        // rules: the core's answers are the core's each time, and the runtime's prompt (which asks in place
        // of the core's question) holds until the program ends.
        if (auto once = ComPtr<ICoreWebView2PermissionRequestedEventArgs>::retain(args)
                            .query<ICoreWebView2PermissionRequestedEventArgs3>())
          report("could not keep a permission out of the profile", once->put_SavesInProfile(FALSE));
        return args->put_State(state_for(answer));
      });
  EventRegistrationToken token{};
  report("could not answer the page's permission requests", page_->add_PermissionRequested(requested.get(), &token));
}

}  // namespace shell::win32
