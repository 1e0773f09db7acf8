#pragma once

#include <webkit2/webkit2.h>

#include "core/backend.hpp"

namespace shell::gtk {

// Serves the application's own pages under "lumetra://localhost/" from the asset table, and registers the
// scheme so that pages of other schemes can neither navigate to it nor embed it.
void register_asset_scheme(WebKitWebContext* context, detail::BackendHost& host);

}  // namespace shell::gtk
