#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace lumetra {

inline constexpr std::size_t config_thread_stack = 8 * 1024 * 1024;

// Runs `work` on a new thread whose stack is `stack_size` bytes and waits for it to end. Fails only when
// the thread cannot be started; the text then says why. std::thread cannot set a stack size, so this uses
// the platform's thread attributes.
std::expected<void, std::string> run_on_sized_thread(std::size_t stack_size, std::function<void()> work);

}  // namespace lumetra
