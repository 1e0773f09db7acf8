#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What becomes of whatever a page asks for beyond its own document: a new window, an address of another
// kind (mail, phone), a permission. Decided here once for every platform; the backends report what the
// engine asks and carry out the answer. Where a page may lead at all (local pages stay local) is the
// navigation guard's, which is asked first.
namespace shell {

enum class Reach {
  engine,   // the engine goes on as it would: an ordinary navigation in the window
  popup,    // a window of the program, the engine's own new view related to its opener
  system,   // the system's default handler (browser, mail program, dialler); the page stays where it is
  refused,  // nothing happens, with one log line
};

struct ReachDecision {
  Reach reach = Reach::refused;
  // For a refusal: why, for the log line.
  std::string_view reason;
};

// At most this many pop-ups are open at once.
inline constexpr std::size_t max_popups = 4;

// A pop-up opens at the size its page asked for, within bounds, or at this size when it asked for none.
struct PopupSize {
  int width = 800;
  int height = 600;
};
// `asked_width` and `asked_height` are the page's window features in logical pixels, 0 where it gave none.
PopupSize popup_size(int asked_width, int asked_height);

// A page asks for a new window.
struct NewWindowAsk {
  std::string_view target_url;  // the engine's address for it; empty or "about:blank" for an empty window
  bool user_initiated = false;  // in answer to a person's click or key
  // A link that the person asked to open in a new window (target="_blank", the context menu), not a script.
  bool link = false;
};

// Whether the engine shows `url` in a window itself: the web's addresses (http, https, about, data, blob,
// javascript) and the shell's own scheme. Everything else (mailto:, tel:, file:, another program's scheme) it does not.
bool engine_shows(std::string_view url);

// Whether `url` is of a kind the system may be handed: http, https, mailto or tel, the four kinds of address
// that the permission policy's URL scope names.
bool system_may_open(std::string_view url);

// A new window: only in answer to a person, and at most `max_popups` at once. A link the person opens in a
// new window goes to the system's browser when it leads away from the study app (`app_origin`, as origin_of()
// gives it), and is a pop-up when it stays there; a script's window.open is a pop-up whatever the origin, as
// sign-in pop-ups are. An address that the engine does not show goes to the system or is refused, as in a
// window.
ReachDecision decide_new_window(const NewWindowAsk& ask, std::string_view app_origin, std::size_t popups_open);

// A top-level document asks to go to `target_url` in its own window. What the engine shows is its own;
// mailto: and tel: go to the system on a person's click and leave the page where it is; anything else is
// refused.
ReachDecision decide_in_window(std::string_view target_url, bool user_initiated);

// What a page may ask the browser to let it do.
enum class PagePermission { notifications, camera, microphone, camera_and_microphone, location, clipboard_read, other };

enum class PermissionAnswer { granted, ask, denied };

// The study app's own origin may show notifications and is asked about anything else; every other origin is
// refused without a question. `document_url` is the engine's address of the asking window's top-level document.
PermissionAnswer decide_permission(std::string_view document_url, std::string_view app_origin, PagePermission what);

// The question put to the person: it names the site and what it asks for.
std::string permission_question(std::string_view document_url, PagePermission what);

// The permission in a few words, for log lines ("your camera").
std::string_view permission_name(PagePermission what);

}  // namespace shell
