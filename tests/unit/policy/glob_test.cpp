#include "core/policy/glob.hpp"

#include <gtest/gtest.h>

namespace {

struct GlobCase {
  std::string_view pattern;
  std::string_view text;
  bool matches;
};

TEST(Glob, MatchesWholeLabels) {
  const GlobCase cases[] = {
      // Plain text matches exactly and only as a whole.
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "mai", false},
      {"main", "Main", false},
      {"", "", true},
      {"", "main", false},
      // Stars: any run, the empty one included, anywhere in the pattern.
      {"*", "", true},
      {"*", "splashscreen", true},
      {"main*", "main", true},
      {"main*", "main-2", true},
      {"*screen", "splashscreen", true},
      {"*screen", "screens", false},
      {"s*s*n", "splashscreen", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"**", "x", true},
      // Question marks: exactly one character.
      {"?", "", false},
      {"ma?n", "main", true},
      {"ma?n", "man", false},
      {"????", "main", true},
      // Sets, ranges and negation.
      {"tool-[0-9]", "tool-7", true},
      {"tool-[0-9]", "tool-x", false},
      {"tool-[0-9]", "tool-12", false},
      {"[abc]x", "bx", true},
      {"[!abc]x", "bx", false},
      {"[!abc]x", "dx", true},
      {"[!0-9a-f]", "g", true},
      {"[!0-9a-f]", "c", false},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[a-]", "-", true},
      {"[z-a]", "m", false},
      // A "[" that never closes is itself.
      {"[main", "[main", true},
      {"[main", "main", false},
      // Backtracking over a star into a set.
      {"*[0-9]", "window42", true},
      {"*[0-9]", "window", false},
      // URL patterns of remote rules.
      {"https://study.lumetra.app/*", "https://study.lumetra.app/lesson/1", true},
      {"https://study.lumetra.app/*", "https://study.lumetra.app.evil.com/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::glob_match(c.pattern, c.text), c.matches) << '"' << c.pattern << "\" against \"" << c.text << '"';
  }
}

}  // namespace
