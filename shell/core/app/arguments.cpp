#include "shell/app.hpp"

namespace shell {

Result<std::string> string_argument(const Invoke& call, std::string_view key) {
  // Built only for a refusal: a command reads its arguments on every call.
  const auto refusal = [&](std::string_view reason) {
    return fail("invalid args `" + std::string(key) + "` for command `" + call.command + "`: " + std::string(reason));
  };
  if (std::holds_alternative<Bytes>(call.payload)) {
    return refusal("command " + call.command + " expected a value for key " + std::string(key) +
                   " but the IPC call used a bytes payload");
  }
  const Json& arguments = std::get<Json>(call.payload);
  const auto found = arguments.is_object() ? arguments.find(key) : arguments.end();
  if (!arguments.is_object() || found == arguments.end()) {
    return refusal("command " + call.command + " missing required key " + std::string(key));
  }
  try {
    return found->get<std::string>();
  } catch (const Json::exception& error) {
    // The JSON reader's own type-mismatch text is the reason the page sees.
    return refusal(error.what());
  }
}

}  // namespace shell
