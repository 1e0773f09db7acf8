// Serving "/index.html" costs one Brotli decode plus the path handling, type recognition and headers
// around it. The floor is a bare one-shot decode of the same stream into a buffer of exactly the right
// size, so the ratio of the two shows what the scheme adds.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lumetra_assets.hpp"
#include "shell/assets.hpp"

namespace {

const shell::AssetTable& table = lumetra::generated::asset_table;

std::span<const std::uint8_t> page_stream() {
  for (const shell::AssetEntry& entry : table.entries) {
    if (entry.key == "/index.html") {
      return entry.brotli;
    }
  }
  std::fputs("assets_bench: no /index.html in the page table\n", stderr);
  std::exit(1);
}

void add_size_counters(benchmark::State& state, std::size_t decoded) {
  state.counters["stored_bytes"] = static_cast<double>(page_stream().size());
  state.counters["decoded_bytes"] = static_cast<double>(decoded);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(decoded));
}

void serve_index_html(benchmark::State& state) {
  std::size_t decoded = 0;
  for (auto _ : state) {
    shell::AssetResponse response = shell::serve_asset(table, "lumetra://localhost/index.html", "lumetra://localhost");
    decoded = response.body.size();
    benchmark::DoNotOptimize(response);
  }
  add_size_counters(state, decoded);
}

void bare_brotli_decode(benchmark::State& state) {
  const auto stream = page_stream();
  const std::size_t decoded = shell::find_asset(table, "/index.html").value().size();
  for (auto _ : state) {
    std::vector<std::uint8_t> out(decoded);
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.data()) != BROTLI_DECODER_RESULT_SUCCESS) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  add_size_counters(state, decoded);
}

}  // namespace

BENCHMARK(bare_brotli_decode);
BENCHMARK(serve_index_html);

BENCHMARK_MAIN();
