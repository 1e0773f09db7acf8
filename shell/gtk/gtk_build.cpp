/*
 * Supplies the core's app construction with a GTK backend.
 */
#include "core/app/build_app.hpp"
#include "gtk/gtk_backend.hpp"

namespace shell {

// Callable only on an rvalue, as the builder is given up.
Result<App> Builder::build(Context context) && {
  return detail::build_app(std::move(*this), std::move(context), std::make_unique<gtk::GtkBackend>());
}

}  // namespace shell
