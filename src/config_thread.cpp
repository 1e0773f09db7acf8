/*
 * Runs a callable on a POSIX thread with a chosen stack size and blocks until it returns, turning
 * pthread error codes into text.
 */
#include "config_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace lumetra {
namespace {

// Nothing here catches: an exception leaving the callable would terminate the process.
void* thread_main(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

std::expected<void, std::string> run_on_sized_thread(std::size_t stack_size, std::function<void()> work) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return std::unexpected(std::strerror(error));
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, thread_main, &work);
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::unexpected(std::strerror(error));
  // The thread uses this frame's `work` through a pointer, so the frame must last until the join.
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace lumetra
