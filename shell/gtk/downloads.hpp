#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

class GtkBackend;

// Every download of the context's pages asks where to go with the desktop's save dialog (a portal's, where
// the desktop has one), opening in the Downloads folder with the file's suggested name and asking before
// it overwrites anything; cancelling the dialog cancels the download. The file is written under a temporary
// name beside its target and takes its name only once complete, so a failed or cancelled download leaves
// nothing behind. The core hears how each one ended.
void save_downloads(WebKitWebContext* context, GtkBackend& backend);

}  // namespace shell::gtk
