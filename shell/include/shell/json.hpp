#pragma once

#include <nlohmann/json.hpp>

namespace shell {
using Json = nlohmann::json;
}
