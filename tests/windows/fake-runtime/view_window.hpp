// The child window a view adds to its parent, painted one flat colour per view with the page's address,
// so that screenshots show where each view is.
#pragma once

#include "view.hpp"

namespace fake {

void create_view_window(View& view);

}  // namespace fake
