// A page that is merely slow, as the runtime reports it (LUMETRA_FAKE_RUNTIME_T8=1): after the hand-over the
// main page takes what a person types into its form, then ignores input for a while (40 s, or
// LUMETRA_FAKE_RUNTIME_T8_BUSY_MS) and answers again. Meanwhile the runtime raises ProcessFailed with
// RENDER_PROCESS_UNRESPONSIVE, first 5 s into the spell and then every 15 s, and scripts the program runs
// complete only once the page answers. The log's "page_kept" says whether what was typed survived: the
// same view, the same document, its process never ended. The main window is then closed as usual.
#pragma once

#include <functional>

#include "view.hpp"

namespace fake {

// Called once the hand-over has been seen; true when the switch is on.
bool busy_spell_after_hand_over(View& main);

// While the view's page is busy, `complete` waits for it to answer; otherwise it runs at once.
void when_page_answers(View& view, std::function<void()> complete);

}  // namespace fake
