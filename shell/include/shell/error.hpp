#pragma once

#include <expected>
#include <string>

namespace shell {

// An error carries the exact text that a page or a person will see; keep such texts stable.
struct Error {
  std::string message;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error{std::move(message)});
}

}  // namespace shell
