// An admission decision on the generated tables, beside the floor it is measured against: finding the
// same command name in a std::unordered_map<std::string, ...> of every allowed key. The goal is to stay
// within twice the floor.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "core/policy/admission.hpp"
#include "core/policy/check.hpp"
#include "lumetra/generated/policy_tables.hpp"

namespace {

using lumetra::generated::policy_tables;

const shell::CallOrigin local_page{true, "lumetra://localhost/index.html"};

// Deep in the table and longer than the short-string buffer, so neither side gets an easy case.
const std::string admitted_command = "plugin:window|internal_toggle_maximize";
const std::string refused_command = "plugin:window|set_size";

void admit_admitted(benchmark::State& state) {
  for (auto _ : state) {
    auto admission = shell::admit(policy_tables, admitted_command, "main", "main", local_page);
    benchmark::DoNotOptimize(admission);
  }
}

void admit_refused(benchmark::State& state) {
  for (auto _ : state) {
    auto admission = shell::admit(policy_tables, refused_command, "main", "main", local_page);
    benchmark::DoNotOptimize(admission);
  }
}

void check_only_admitted(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(shell::is_allowed(policy_tables, admitted_command, "main", "main", local_page));
  }
}

void check_only_refused(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(shell::is_allowed(policy_tables, refused_command, "main", "main", local_page));
  }
}

const std::unordered_map<std::string, const shell::CommandRules*>& hash_map_floor() {
  static const auto map = [] {
    std::unordered_map<std::string, const shell::CommandRules*> built;
    for (const auto& entry : policy_tables.allow) built.emplace(std::string(entry.command), &entry);
    return built;
  }();
  return map;
}

void floor_hash_map_hit(benchmark::State& state) {
  const auto& map = hash_map_floor();
  for (auto _ : state) benchmark::DoNotOptimize(map.find(admitted_command));
}

void floor_hash_map_miss(benchmark::State& state) {
  const auto& map = hash_map_floor();
  for (auto _ : state) benchmark::DoNotOptimize(map.find(refused_command));
}

}  // namespace

BENCHMARK(floor_hash_map_hit);
BENCHMARK(admit_admitted);
BENCHMARK(check_only_admitted);
BENCHMARK(floor_hash_map_miss);
BENCHMARK(admit_refused);
BENCHMARK(check_only_refused);

BENCHMARK_MAIN();
