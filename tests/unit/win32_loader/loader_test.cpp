/*
 * Drives the loader's functions with the tables of loader_cases.hpp, one test for each table plus
 * a formatting round trip and a check of the error texts. No runtime needs to be installed, since
 * the inputs are plain values.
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

// Cuts each wide character to one char, which is enough for the ASCII table texts; used only in
// failure messages.
std::string narrow(std::wstring_view wide) { return {wide.begin(), wide.end()}; }

TEST(RuntimeLoader, ParsesVersions) {
  for (const auto& c : version_cases) {
    SCOPED_TRACE(narrow(c.text));
    EXPECT_EQ(parse_runtime_version(c.text), c.version);
  }
}

TEST(RuntimeLoader, FormatsWhatItParses) {
  for (const auto& c : version_cases) {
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

TEST(RuntimeLoader, SelectsTheRuntime) {
  for (const auto& c : selection_cases) {
    SCOPED_TRACE(std::string(c.name));
    const auto selected = select_runtime(c.candidates);
    // get_if gives null when the case expects a Chosen, which leads to the other branch.
    if (const auto* error = std::get_if<LoaderError>(&c.expected)) {
      ASSERT_FALSE(selected.has_value());
      EXPECT_EQ(selected.error(), *error);
    } else {
      const auto& chosen = std::get<Chosen>(c.expected);
      ASSERT_TRUE(selected.has_value()) << describe(selected.error());
      EXPECT_EQ(selected->scope, chosen.scope);
      EXPECT_EQ(selected->version_folder, chosen.folder);
      EXPECT_EQ(selected->version, chosen.version);
      // Uses the default architecture on both sides; the literal paths are checked in the test
      // above.
      EXPECT_EQ(selected->library_path, embedded_browser_library_path(chosen.folder));
    }
  }
}

TEST(RuntimeLoader, DescribesEveryError) {
  // The errors are listed by hand, so a new one must be added here to be covered.
  for (const auto error : {LoaderError::runtime_not_found, LoaderError::runtime_too_old,
                           LoaderError::library_not_loaded, LoaderError::entry_point_missing})
    EXPECT_FALSE(describe(error).empty());
}

}  // namespace
