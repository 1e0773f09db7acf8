/*
 * Plays a busy spell on timers: typing is logged first, then the view is marked busy and two
 * timers start, one for the repeated unresponsive reports and one for the answer. The Spell kept
 * per view index joins them: its flag stops the reports, and its list holds the completions that
 * when_page_answers puts off. Each timer carries the navigation number it started with, so a later
 * document is not taken for the busy one.
 */
#include "busy_page.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "objects.hpp"
#include "page.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

constexpr int render_process_unresponsive = 2;
constexpr unsigned typing_delay_ms = 500;
constexpr unsigned first_report_ms = 5000;
constexpr unsigned report_interval_ms = 15000;
constexpr unsigned kept_check_ms = 3000;
constexpr char typed_text[] = "the answer typed before the busy spell";

unsigned busy_ms() { return number_variable(L"LUMETRA_FAKE_RUNTIME_T8_BUSY_MS", 40000); }

// Per view: whether its page is busy, and what waits for it to answer.
struct Spell {
  bool busy = false;
  std::vector<std::function<void()>> waiting;
};
std::map<int, Spell>& spells() {
  static std::map<int, Spell> by_view;
  return by_view;
}

void report_unresponsive(View& view, std::uint64_t navigation) {
  // Returning here also ends the chain, since the next report is scheduled only at the bottom.
  if (view.closed || view.navigation != navigation || !spells()[view.index].busy) return;
  const auto handlers = handlers_for(view, "add_ProcessFailed");
  Json event = view_fields(view);
  event["kind"] = render_process_unresponsive;
  event["handlers"] = handlers.size();
  log_event("process_failed", std::move(event));
  void* args = make_process_failed_args(render_process_unresponsive);
  for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
  release(args);
  // With the default times the reports come 5, 20 and 35 s into the spell; the one due at 50 s
  // finds the page answering since 40 s and stops.
  later(report_interval_ms, [&view, navigation] { report_unresponsive(view, navigation); });
}

void page_answers(View& view, std::uint64_t navigation) {
  Spell& spell = spells()[view.index];
  spell.busy = false;
  log_event("page_answers", view_fields(view));
  // The flag is already down and the list moved out, so a completion that runs another script
  // completes it at once instead of growing the list being walked.
  auto waiting = std::move(spell.waiting);
  spell.waiting.clear();
  for (auto& complete : waiting) complete();
  later(kept_check_ms, [&view, navigation] {
    Json event = view_fields(view);
    const bool kept = !view.closed && !view.process_gone && view.navigation == navigation;
    event["kept"] = kept;
    event["typed"] = kept ? typed_text : "";
    log_event("page_kept", std::move(event));
    close_window_later(view);
  });
}

}  // namespace

bool busy_spell_after_hand_over(View& main) {
  if (environment_variable(L"LUMETRA_FAKE_RUNTIME_T8").value_or(L"") != L"1") return false;
  const std::uint64_t navigation = main.navigation;
  later(typing_delay_ms, [&main, navigation] {
    if (main.closed || main.navigation != navigation) return;
    Json typed = view_fields(main);
    typed["typed"] = typed_text;
    log_event("page_typed", std::move(typed));
    spells()[main.index].busy = true;
    Json busy = view_fields(main);
    busy["ms_busy"] = busy_ms();
    log_event("page_busy", std::move(busy));
    later(first_report_ms, [&main, navigation] { report_unresponsive(main, navigation); });
    later(busy_ms(), [&main, navigation] { page_answers(main, navigation); });
  });
  return true;
}

void when_page_answers(View& view, std::function<void()> complete) {
  Spell& spell = spells()[view.index];
  if (spell.busy) {
    spell.waiting.push_back(std::move(complete));
    return;
  }
  complete();
}

}  // namespace fake
