#pragma once

#include <memory>

#include "core/backend.hpp"
#include "shell/app.hpp"

namespace shell::detail {

// Builds an application on the given backend. Each backend's Builder::build calls this with its own.
Result<App> build_app(Builder&& builder, Context context, std::unique_ptr<Backend> backend);

}  // namespace shell::detail
