#pragma once

#include <string_view>

#include "core/policy/origin.hpp"

namespace shell {

// Whether `url` addresses the shell's local pages: the local origin in either of its forms, or the local
// asset scheme whatever host it names (the scheme's handler serves every host).
bool addresses_local_pages(std::string_view url, const OriginSettings& settings);

// The one rule for where a document may lead, whatever the engine. Local pages stay local: a document that
// is not local (a remote page, "about:blank", "data:...") never reaches them, in its own window or in a new
// one. `from_document_url` is the engine's URL of the document that asked; empty means no document has
// been committed in the window yet, and the load then counts as coming from the window's start address (the
// shell's own load of `start_url`, or a redirect of it). Everything else is the engine's default.
bool navigation_allowed(std::string_view from_document_url, std::string_view target_url, std::string_view start_url,
                        const OriginSettings& settings);

// Whether a document at `document_url` in a window opened at `start_url` has the bridge: a local page, or a
// page of the start address's origin (scheme, host and port).
bool bridge_reaches(std::string_view document_url, std::string_view start_url, const OriginSettings& settings);

}  // namespace shell
