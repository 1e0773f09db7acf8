#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "core/backend.hpp"

namespace shell::detail {

// How long the shell waits for a page's "painted" signal before a close that waits for it goes ahead:
// after a show, and for a window that was created visible (whose first paint includes loading its page).
// The window that a close uncovers is the loading window's successor: while it waits, the loading window
// stays on screen and animating, so the wait after a show may be long enough for a busy machine (a second
// was not, beside two busy processes on two cores: main was seen blank after the hand-over).
struct PaintWaits {
  std::chrono::steady_clock::duration after_show = std::chrono::seconds(3);
  std::chrono::steady_clock::duration after_creation = std::chrono::seconds(3);
  // How long a close that would leave nothing of the program on screen, while it has a hidden window, gives
  // a show asked for right after it to arrive (the hand-over asks for the close first, from a worker). The
  // worker can be held between the two requests on a busy machine (seen beside two busy processes: over
  // 0.9 s, and the program was off screen until main drew); a close that no show follows is rare.
  std::chrono::steady_clock::duration show_after_close = std::chrono::seconds(3);
  // Such a wait also lasts while a signal is still to come: while the page is one that sends it (of the
  // window's own origin), or while it loads, and for `after_load` after either was last seen (its first
  // frame follows its document's). Looked at every `loading_check`, for at most `while_loading` from the
  // start of the wait. A busy machine can take seconds from a loaded document to its first frame (seen
  // beside two busy processes: 3.6 s, and once over 20 s for the whole page); a page of another origin,
  // which has no bridge, never signals. A slow network or a busy machine keeps the loading window up longer
  // instead of uncovering a blank window; a page that never loads does not hold it forever.
  std::chrono::steady_clock::duration while_loading = std::chrono::seconds(60);
  std::chrono::steady_clock::duration loading_check = std::chrono::milliseconds(250);
  std::chrono::steady_clock::duration after_load = std::chrono::seconds(1);
  // How long the pages of hidden windows wait at most for a visible window's first paint before they load.
  // A first start takes about 2 s to that paint here; a hidden page that starts loading before it takes a
  // core from it, and needs to be ready only at the hand-over.
  std::chrono::steady_clock::duration held_load = std::chrono::milliseconds(3000);
};

// Which windows the shell has put on screen whose page has not painted since, and from which document a
// window's "painted" signal may come. A close of a visible window waits while another window is in that
// state, so that closing it never uncovers a blank window. UI thread only.
class PaintWatch {
 public:
  // A new window whose web view starts at `start_url`; its signals count only from documents of that
  // origin, and only once it is on screen.
  void track(WindowId id, std::string start_url);
  // The shell put the window on screen (a show it carried out, or creation as a visible window) and waits
  // for the page's signal. Returns the round of waiting this starts, for give_up().
  unsigned on_screen(WindowId id);
  // A "painted" signal from `document_url`. False (drop it) for a window that was never on screen, and for
  // a document of another origin than the window's own.
  bool painted(WindowId id, std::string_view document_url);
  // The window went on screen with what its page drew while it was hidden: its wait ends as with a signal.
  // False for a window that was never on screen.
  bool shown_with_page(WindowId id);
  // Whether a "painted" signal from `document_url` would count for the window: the page has the bridge and
  // will send one once it has painted.
  bool signals_from(WindowId id, std::string_view document_url) const;
  // A top-level load of the window ended in an error page instead of its page: no signal is to be expected
  // from what it shows until a new load starts.
  void load_left_no_page(WindowId id);
  void load_started(WindowId id);
  // Whether a signal from `document_url` may still come: signals_from(), unless a load ended in an error page
  // since.
  bool signal_expected(WindowId id, std::string_view document_url) const;
  // The wait that `round` started has run out without a signal. True when the window was still waiting:
  // the shell then stops waiting for it.
  bool give_up(WindowId id, unsigned round);
  // Whether the wait that `round` started still goes on.
  bool waiting(WindowId id, unsigned round) const;
  void forget(WindowId id);
  // Signals of the window count from documents of `url`'s origin as well (a stored page the shell loaded
  // in place of the window's own).
  void also_from(WindowId id, std::string url);

  // Whether a close of `closing` has to wait: another window is still waiting for its paint. Each such
  // wait ends with a signal or with give_up().
  bool holds_close(WindowId closing) const;

 private:
  struct Watched {
    std::string start_url;
    std::string also_url;
    bool on_screen = false;
    bool waiting = false;
    bool no_page = false;
    unsigned round = 0;
  };
  std::map<WindowId, Watched> windows_;
};

}  // namespace shell::detail
