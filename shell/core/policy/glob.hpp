#pragma once

#include <string_view>

namespace shell {

// Whether `pattern` matches the whole of `text`. Used for the window and web view labels of permission
// rules and for the URL patterns of remote rules. The syntax:
//
//   *        any run of characters, the empty one included
//   ?        exactly one character
//   [abc]    one character of the set; a-z inside the brackets is the range from a to z
//   [!abc]   one character not in the set (ranges work here too)
//
// A "]" directly after "[" or "[!" belongs to the set, and so does a "-" that comes first or last. A "["
// that is never closed stands for itself. There is no escape character: every other character stands
// for itself. Characters are bytes and compare exactly, so case counts.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace shell
