/*
 * Completes a builder into an App that runs on a newly made Win32 backend.
 */
#include "core/app/build_app.hpp"
#include "win32/win32_backend.hpp"

namespace shell {

Result<App> Builder::build(Context context) && {
  return detail::build_app(std::move(*this), std::move(context), std::make_unique<win32::Win32Backend>());
}

}  // namespace shell
