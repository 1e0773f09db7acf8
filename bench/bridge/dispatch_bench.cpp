// One `greet` as the remote page sends it, through the whole of the shell's handling on the UI thread:
// reading the message, the key, where the page is, the permission check, the command and the answer's
// text. Messages go to the UI thread a batch at a time, and the floor is the same batch of empty tasks,
// so that the difference is the shell's own work per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "headless_app.hpp"

namespace {

constexpr int batch = 1000;
const std::string remote_page = "https://study.example/";

lumetra::test::HeadlessApp& app() {
  static lumetra::test::HeadlessApp instance;
  return instance;
}

std::string greet_message(std::uint64_t id) {
  return "{\"key\":\"" + app().run().bridge_key() + "\",\"id\":" + std::to_string(id) +
         ",\"cmd\":\"greet\",\"payload\":{\"name\":\"x\"}}";
}

void greet_call(benchmark::State& state) {
  auto& backend = app().backend();
  const auto main = *backend.window_id("main");
  const std::string message = greet_message(1);
  std::atomic<int> answered = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      backend.deliver_message(main, remote_page, message, [&answered](std::string) { ++answered; });
    }
    app().run().drain();
  }
  if (answered != state.iterations() * batch) state.SkipWithError("a call went unanswered");
  state.SetItemsProcessed(state.iterations() * batch);
}

void floor_empty_task(benchmark::State& state) {
  auto& backend = app().backend();
  std::atomic<int> ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) backend.post([&ran] { ++ran; });
    app().run().drain();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

}  // namespace

BENCHMARK(greet_call)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(floor_empty_task)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
