#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/error.hpp"

namespace shell {

// The scheme of the addresses that other programs hand to this one (a link in an e-mail, the system's
// browser coming back from a sign-in): "lumetra://<path>[?<query>][#<fragment>]" opens that page of the study
// app. "lumetra:<path>" and "lumetra:/<path>" mean the same.
inline constexpr std::string_view outside_scheme = "lumetra";
// The longest address taken, in bytes; the channel between two starts of the program is bounded by it too.
inline constexpr std::size_t outside_address_limit = 4096;

// The page of the study app at `app_origin` ("scheme://host[:port]", as origin_of() gives it) that the
// address `address` names: the origin, "/", and the rest of the address as written, its percent-encoding
// included; bytes past ASCII are percent-encoded. The scheme is matched without regard to case.
//
// Refused, with the reason as the error's text (it never repeats the address, whose query may hold a
// sign-in's code): another scheme; more than outside_address_limit bytes; a space, a control character, a
// backslash or "%00" anywhere; user information or a port where a host would stand ("lumetra://a@b/",
// "lumetra://a:1/"); a path that begins with an empty segment ("lumetra:///x"), also once its "." and ".."
// segments are resolved ("lumetra:..//x"); no study app to open it in.
Result<std::string> resolve_outside_address(std::string_view address, std::string_view app_origin);

}  // namespace shell
