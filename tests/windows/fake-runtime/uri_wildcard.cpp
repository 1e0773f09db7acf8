#include "uri_wildcard.hpp"

#include <cstddef>

namespace fake {

bool wildcard_matches(std::wstring_view pattern, std::wstring_view uri) {
  uri = uri.substr(0, uri.find(L'#'));
  std::size_t p = 0, u = 0;
  // Where the last `*` was and how much of the URI it has taken so far: on a mismatch it takes one more.
  std::size_t star = std::wstring_view::npos, star_taken = 0;
  while (u < uri.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = ++p;
      star_taken = u;
      continue;
    }
    if (p < pattern.size()) {
      const bool escaped = pattern[p] == L'\\' && p + 1 < pattern.size();
      const wchar_t wanted = escaped ? pattern[p + 1] : pattern[p];
      if ((!escaped && wanted == L'?') || wanted == uri[u]) {
        p += escaped ? 2 : 1;
        ++u;
        continue;
      }
    }
    if (star == std::wstring_view::npos) return false;
    p = star;
    u = ++star_taken;
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace fake
