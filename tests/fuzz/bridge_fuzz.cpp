// The bridge message as it arrives from a page, through the program's one parse, admission and dispatch
// (its compiled-in configuration, policy and commands) on the headless backend.
//
// Input: the calling document's URL, a newline, then the message as the engine hands it over. Every
// "@KEY@" becomes this launch's bridge key, so that the fuzzer reaches past the key check. A URL that
// begins with "!" (dropped) calls from the loading window instead of the main window.
//
// Oracle: a message that is one JSON object with this launch's key and a string command, and no signal, from
// a document the bridge reaches (a local page, or one of the window's start origin), gets exactly one answer,
// which carries the call's id; anything else gets none. The message reads the same with and without the
// short way for calls in the bridge script's own form.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.hpp"
#include "compiled_configuration.hpp"
#include "core/bridge/protocol.hpp"
#include "core/policy/navigation_guard.hpp"
#include "finding.hpp"
#include "setup_state.hpp"
#include "testing/headless_backend.hpp"

namespace {

class Harness {
 public:
  Harness() {
    auto context = lumetra::make_compiled_context();
    FUZZ_EXPECT(context.has_value(), "the compiled configuration reads");
    shell::Builder builder;
    (void)builder.manage<lumetra::SharedSetupState>();
    builder.on_command(lumetra::dispatch_command);
    // No start-up hook: the native task never reports, so no input can hand over and close a window.
    run_ = std::make_unique<shell::testing::HeadlessRun>(
        std::move(builder), std::move(*context), nullptr,
        shell::detail::PaintWaits{std::chrono::hours(1), std::chrono::hours(1)});
    main_ = *run_->backend().window_id("main");
    loading_ = *run_->backend().window_id("splashscreen");
    // Nothing is ever loaded into a window here: its current address stays the one it was opened at.
    main_start_ = run_->backend().current_url(main_);
    loading_start_ = run_->backend().current_url(loading_);
  }

  const std::string& key() const { return run_->bridge_key(); }

  // Whether a document at `url` in the window has the bridge.
  bool bridge_reaches(bool from_loading, const std::string& url) const {
    return shell::bridge_reaches(url, from_loading ? loading_start_ : main_start_,
                                 shell::origin_settings(shell::Platform::linux_gtk, false));
  }

  // Every answer the message got once the UI thread has handled it; a command that answers from the worker
  // pool (set_complete) is waited for when an answer is due, for long: at idle priority on a busy machine a
  // thread can wait many seconds to run. An answer that never comes is a hang libFuzzer reports.
  std::vector<std::string> deliver(bool from_loading, std::string url, std::string message, bool answer_due) {
    auto answers = std::make_shared<Answers>();
    run_->backend().deliver_message(from_loading ? loading_ : main_, std::move(url), std::move(message),
                                    [answers](std::string envelope) {
                                      std::lock_guard guard(answers->lock);
                                      answers->envelopes.push_back(std::move(envelope));
                                      answers->arrived.notify_all();
                                    });
    if (answer_due) {
      std::unique_lock guard(answers->lock);
      answers->arrived.wait_for(guard, std::chrono::minutes(10), [&] { return !answers->envelopes.empty(); });
    }
    settle();
    std::lock_guard guard(answers->lock);
    return answers->envelopes;
  }

 private:
  // Waits until the UI thread has run what was posted so far and then what that posted in turn (an answer
  // is posted to the UI thread from wherever it was given). One round trip between the threads per input:
  // the second step is posted by the UI thread to itself. A step holds a pointer and a number, which
  // std::function keeps without allocating, and what it signals lives as long as the harness: nothing is
  // freed on the UI thread after the wait ends, which libFuzzer would take for a possible leak and check the
  // whole heap for, input after input.
  void settle() {
    const std::uint64_t round = ++settle_rounds_;
    // The loop never ends here (no input can close a window): a step it dropped would hang, a timeout.
    FUZZ_EXPECT(run_->backend().post([this, round] {
      if (!run_->backend().post([this, round] { settled(round); })) settled(round);
    }), "the event loop runs");
    std::unique_lock guard(settle_lock_);
    settle_arrived_.wait(guard, [&] { return settled_round_ == round; });
  }

  void settled(std::uint64_t round) {
    {
      std::lock_guard guard(settle_lock_);
      settled_round_ = round;
    }
    settle_arrived_.notify_one();
  }

  struct Answers {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> envelopes;
  };
  std::mutex settle_lock_;
  std::condition_variable settle_arrived_;
  std::uint64_t settle_rounds_ = 0;
  std::uint64_t settled_round_ = 0;
  std::unique_ptr<shell::testing::HeadlessRun> run_;
  shell::WindowId main_ = 0;
  shell::WindowId loading_ = 0;
  std::string main_start_;
  std::string loading_start_;
};

std::string with_key(std::string_view text, const std::string& key) {
  static constexpr std::string_view placeholder = "@KEY@";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, placeholder.size()) == placeholder) {
      out += key;
      at += placeholder.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// A page's text may carry surrogate escapes that stand for no character (a lone half), which the bridge
// reads as U+FFFD and the library refuses. For judging what the message is, every surrogate escape stands
// for U+FFFD: none of them can be part of a key, and a command name only has to be a string.
std::string surrogates_as_replacement(std::string text) {
  constexpr std::string_view surrogate_second_digit = "89abcdefABCDEF";
  constexpr std::string_view hex_digit = "0123456789abcdefABCDEF";
  for (std::size_t at = text.find('\\'); at != std::string::npos && at + 1 < text.size(); at = text.find('\\', at)) {
    if (text[at + 1] == 'u' && at + 6 <= text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D') &&
        surrogate_second_digit.find(text[at + 3]) != std::string_view::npos &&
        hex_digit.find(text[at + 4]) != std::string_view::npos && hex_digit.find(text[at + 5]) != std::string_view::npos) {
      text.replace(at + 2, 4, "fffd");
    }
    at += 2;  // past the escape's backslash and letter: an escaped backslash is never read as a new escape
  }
  return text;
}

bool same_reading(const shell::Result<shell::detail::PageMessage>& a,
                  const shell::Result<shell::detail::PageMessage>& b) {
  if (!a || !b) return !a && !b && a.error().message == b.error().message;
  if (a->index() != b->index()) return false;
  if (const auto* signal = std::get_if<shell::detail::PageSignal>(&*a)) {
    return signal->key == std::get<shell::detail::PageSignal>(*b).key;
  }
  const auto& call = std::get<shell::detail::PageCall>(*a);
  const auto& other = std::get<shell::detail::PageCall>(*b);
  return call.key == other.key && call.command == other.command && call.payload == other.payload &&
         call.repeated_key == other.repeated_key && call.id == other.id && call.refusal == other.refusal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  const std::string input = with_key(std::string_view(reinterpret_cast<const char*>(data), size), harness.key());
  const auto newline = input.find('\n');
  std::string url = input.substr(0, newline);
  std::string message = newline == std::string::npos ? std::string() : input.substr(newline + 1);
  const bool from_loading = !url.empty() && url.front() == '!';
  if (from_loading) url.erase(0, 1);

  FUZZ_EXPECT(same_reading(shell::detail::decode_page_message(message),
                           shell::detail::decode_page_message_in_full(message)),
              "a call in the bridge script's own form reads as the whole reading reads it");

  // What the message is, read independently of the bridge with the library's own lenient parse.
  const shell::Json read = shell::Json::parse(surrogates_as_replacement(message), nullptr, false);
  bool keyed_call = false;
  std::optional<std::uint64_t> id;
  if (read.is_object()) {
    const auto key = read.find("key");
    const auto command = read.find("cmd");
    keyed_call = key != read.end() && key->is_string() && *key == harness.key() && command != read.end() &&
                 command->is_string() && !read.contains("signal") && harness.bridge_reaches(from_loading, url);
    if (const auto found = read.find("id"); found != read.end() && found->is_number_unsigned()) {
      id = found->get<std::uint64_t>();
    }
  }

  const auto answers = harness.deliver(from_loading, std::move(url), std::move(message), keyed_call);
  FUZZ_EXPECT(answers.size() == (keyed_call ? 1U : 0U), "a keyed call gets one answer, anything else none");
  if (answers.empty()) return 0;
  const shell::Json answer = shell::Json::parse(answers.front(), nullptr, false);
  FUZZ_EXPECT(answer.is_object(), "an answer is a JSON object");
  FUZZ_EXPECT(answer.contains("ok") != answer.contains("err"), "an answer resolves or rejects");
  FUZZ_EXPECT(answer.size() == (id ? 2U : 1U), "an answer carries the call's id and nothing else");
  if (id) FUZZ_EXPECT(answer.value("id", shell::Json()) == *id, "an answer carries the call's id");
  return 0;
}
