#pragma once

#include <mutex>

namespace lumetra {

// Whether each side of the start-up has reported. A flag only ever goes from false to true.
struct SetupState {
  bool frontend_done = false;
  bool backend_done = false;
};

// The one SetupState of the application with the lock that guards the whole record.
struct SharedSetupState {
  std::mutex lock;
  SetupState state;
};

}  // namespace lumetra
