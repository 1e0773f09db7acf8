// Creation that fails as the real runtime's sometimes does (LUMETRA_FAKE_RUNTIME_T5):
//   =1              the first environment completes with HRESULT_FROM_WIN32(ERROR_BUSY) (0x800700AA, another
//                   process starting on the same data folder); the first controller asked for after that
//                   completes with E_FAIL and the second with HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED)
//                   (the runtime version in use was removed by an update); every later creation succeeds.
//   =invalid_state  every environment completes with HRESULT_FROM_WIN32(ERROR_INVALID_STATE): a browser
//                   process already uses the data folder with other options, which no retry mends.
#pragma once

#include <windows.h>

#include <optional>

namespace fake {

// The failure the next environment's creation completes with, if any; each call stands for one creation.
std::optional<HRESULT> next_environment_failure();
std::optional<HRESULT> next_controller_failure();

}  // namespace fake
