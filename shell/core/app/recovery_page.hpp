#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend.hpp"

namespace shell::detail {

// The stored page a window shows when its page cannot be shown: the remote application could not be
// reached, or the page crashed again and again. It retries on its own and then loads the address it was
// given in its query ("to"), which is why that address is checked where the page is served.
inline constexpr std::string_view recovery_page = "offline.html";

// What the page tells the person; each is a value of its "reason" query parameter.
enum class RecoveryReason { offline, refused, certificate, timed_out, unreachable, crashed };
std::string_view reason_name(RecoveryReason reason);
std::string_view describe(WebProcessEnd why);
std::string_view describe(LoadFailure why);

// The page's address at `local_origin`, returning to `return_to`.
std::string recovery_page_url(std::string_view local_origin, RecoveryReason reason, std::string_view return_to);

// The reason the recovery page at `url` gives, when `url` is the recovery page at `local_origin`.
std::optional<RecoveryReason> shown_recovery_reason(std::string_view url, std::string_view local_origin);

// Whether a request of a stored page may be answered: a page that carries a "to" parameter navigates to
// it, so "to" must be an http(s) address of one of `remote_origins` (the addresses of the configured
// remote windows) or an address of the local origin itself; any other, or a repeated "to", is refused.
// A request without "to" is always allowed. Backslashes, blanks, controls, non-ASCII and a user name make
// "to" refused as well, since address readers differ on them.
bool return_address_allowed(std::string_view request_url, std::string_view local_origin,
                            const std::vector<std::string>& remote_origins);

}  // namespace shell::detail
