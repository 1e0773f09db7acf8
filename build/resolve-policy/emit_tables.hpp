#pragma once

#include <string>

#include "catalogue.hpp"
#include "resolve.hpp"
#include "shell/error.hpp"

namespace resolve_policy {

// The C++ source that defines lumetra::generated::policy_tables: every table as constant arrays in key
// order with its index, and the catalogue beside them.
shell::Result<std::string> emit_tables(const Catalogue& catalogue, const ResolvedPolicy& policy);

}  // namespace resolve_policy
