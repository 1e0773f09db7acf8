#pragma once

#include <optional>

#include "core/app/recovery_page.hpp"
#include "core/backend.hpp"

namespace shell::detail {

// The one rule, for every platform, on a top-level load that did not end in its page: only a failure to
// reach the server shows the offline page, with this reason. Everything else (a cancelled or aborted load, a
// download, window.stop(), a server's error page, a request for credentials, a report the engine does not
// explain) leaves the window showing what it shows: the page that was there, or the engine's own page.
std::optional<RecoveryReason> offline_reason(LoadFailure why);

// Whether such a load left the document that was there (cancelled, or aborted: a download, window.stop(), a
// link refused or handed out); any other replaced it with an error page or the server's answer.
bool leaves_document(LoadFailure why);

}  // namespace shell::detail
