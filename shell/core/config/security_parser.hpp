#pragma once

#include "shell/error.hpp"
#include "shell/json.hpp"
#include "shell/security_config.hpp"

namespace shell {

// Parses the "security" object of the application configuration:
//
//   {
//     "contentSecurityPolicy": null | "<policy>",
//     "devContentSecurityPolicy": null | "<policy>",
//     "freezePrototype": false,
//     "disableCspRewriting": false | true | ["<directive>", ...],
//     "fileScheme": {"enabled": false, "allow": ["<path pattern>", ...], "deny": [...]},
//     "pattern": "direct",
//     "grants": ["<grant>", ...],
//     "headers": {"<Header-Name>": "<value>", ...}
//   }
//
// Every key may be left out and then takes the value of SecurityConfig's default. Unknown keys and
// values of the wrong kind are refused, naming the key. Duplicate keys cannot be seen in a parsed
// document: the caller's strict JSON reader refuses them.
Result<SecurityConfig> parse_security_config(const Json& security);

}  // namespace shell
