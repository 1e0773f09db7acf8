/*
 * Answers two separate questions about a failed load, each from the failure alone: which offline
 * reason fits, and whether the old document survived.
 */
#include "core/app/load_failure_rule.hpp"

namespace shell::detail {

// With no default branch, a value the switch doesn't name also ends in nullopt.
std::optional<RecoveryReason> offline_reason(LoadFailure why) {
  switch (why) {
    case LoadFailure::host_not_found:
    case LoadFailure::network_gone: return RecoveryReason::offline;
    case LoadFailure::connection_refused: return RecoveryReason::refused;
    case LoadFailure::connection_failed:
    case LoadFailure::connection_reset: return RecoveryReason::unreachable;
    case LoadFailure::timed_out: return RecoveryReason::timed_out;
    case LoadFailure::certificate: return RecoveryReason::certificate;
    // The engine, the page or the person stopped it, or the server answered: the page stays.
    case LoadFailure::cancelled:
    case LoadFailure::aborted:
    case LoadFailure::authentication_required:
    case LoadFailure::http_error:
    case LoadFailure::unknown: break;
  }
  return std::nullopt;
}

// An http_error shows no offline page either, yet is false here because the document was replaced.
bool leaves_document(LoadFailure why) { return why == LoadFailure::cancelled || why == LoadFailure::aborted; }

}  // namespace shell::detail
