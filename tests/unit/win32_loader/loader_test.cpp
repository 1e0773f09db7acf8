/*
 * Runs the loader functions of shell::win32 over the case tables of loader_cases.hpp: parsing,
 * formatting and ordering versions, building the library path, choosing a runtime and reading
 * overrides. Each test loops over one table, so a new case needs a new row and no new test. Both
 * selection tests hand their result to expect_selected, which accepts either an expected error or
 * an expected choice.
 */
#include <gtest/gtest.h>

#include <string>

#include "loader_cases.hpp"

namespace {

using namespace loader_cases;
using shell::win32::describe;
using shell::win32::embedded_browser_library_path;
using shell::win32::format_runtime_version;
using shell::win32::parse_runtime_version;
using shell::win32::select_runtime;

// Cuts each wide character down to a char, so only ASCII text stays readable. It feeds failure
// messages and traces, not comparisons.
std::string narrow(std::wstring_view wide) { return {wide.begin(), wide.end()}; }

TEST(RuntimeLoader, ParsesVersions) {
  for (const auto& c : version_cases) {
    SCOPED_TRACE(narrow(c.text));
    EXPECT_EQ(parse_runtime_version(c.text), c.version);
  }
}

TEST(RuntimeLoader, FormatsWhatItParses) {
  for (const auto& c : version_cases) {
    // A case without a version is a text the parser must refuse, so there is nothing to format.
    if (!c.version) continue;
    EXPECT_EQ(parse_runtime_version(format_runtime_version(*c.version)), c.version) << narrow(c.text);
  }
}

TEST(RuntimeLoader, OrdersVersionsFieldByField) {
  for (const auto& c : order_cases) {
    EXPECT_LT(c.lower, c.higher) << narrow(format_runtime_version(c.lower));
    EXPECT_GT(c.higher, c.lower);
    EXPECT_EQ(c.lower, c.lower);
  }
}

TEST(RuntimeLoader, BuildsTheLibraryPath) {
  for (const auto& c : path_cases) EXPECT_EQ(embedded_browser_library_path(c.folder, c.architecture), c.path);
}

// Returns void because the ASSERT macros leave a function with a plain return. They end this check
// only, and the calling loop goes on with its next case.
void expect_selected(const std::expected<shell::win32::SelectedRuntime, LoaderError>& selected,
                     const std::variant<Chosen, LoaderError>& expected) {
  if (const auto* error = std::get_if<LoaderError>(&expected)) {
    // The streamed path is evaluated only when the assertion fails, which is exactly when selected
    // holds a value to read.
    ASSERT_FALSE(selected.has_value()) << narrow(selected->library_path);
    EXPECT_EQ(selected.error(), *error);
    return;
  }
  const auto& chosen = std::get<Chosen>(expected);
  ASSERT_TRUE(selected.has_value()) << describe(selected.error());
  EXPECT_EQ(selected->scope, chosen.scope);
  EXPECT_EQ(selected->version_folder, chosen.folder);
  EXPECT_EQ(selected->version, chosen.version);
  EXPECT_EQ(selected->library_path, embedded_browser_library_path(chosen.folder));
}

TEST(RuntimeLoader, SelectsTheRuntime) {
  for (const auto& c : selection_cases) {
    SCOPED_TRACE(std::string(c.name));
    expect_selected(select_runtime(c.candidates), c.expected);
  }
}

// Compares field by field; a field added to RuntimeOverrides goes unchecked until it is added here
// too.
bool operator_equal(const RuntimeOverrides& a, const RuntimeOverrides& b) {
  return a.browser_executable_folder == b.browser_executable_folder && a.refused_folder == b.refused_folder &&
         a.allowed_channels == b.allowed_channels && a.least_stable_first == b.least_stable_first;
}

TEST(RuntimeLoader, ReadsTheOverrides) {
  for (const auto& c : override_cases) {
    SCOPED_TRACE(std::string(c.name));
    const auto overrides = shell::win32::resolve_runtime_overrides(c.environment, c.policy, program_folder);
    EXPECT_TRUE(operator_equal(overrides, c.expected))
        << "folder " << narrow(overrides.browser_executable_folder) << ", refused " << narrow(overrides.refused_folder)
        << ", least stable first " << overrides.least_stable_first;
  }
}

TEST(RuntimeLoader, SelectsUnderOverridesAndSkipsStaleRecords) {
  for (const auto& c : overridden_selection_cases) {
    SCOPED_TRACE(std::string(c.name));
    const auto selected = select_runtime(c.candidates, c.overrides, files_of(c));
    expect_selected(selected, c.expected);
    // A case that expects an error has no fixed_version to compare.
    if (selected) {
      EXPECT_EQ(selected->fixed_version, c.fixed_version);
    }
  }
}

TEST(RuntimeLoader, DescribesEveryError) {
  for (const auto error : {LoaderError::runtime_not_found, LoaderError::runtime_too_old,
                           LoaderError::library_not_loaded, LoaderError::entry_point_missing,
                           LoaderError::pinned_runtime_unusable})
    EXPECT_FALSE(describe(error).empty());
}

}  // namespace
