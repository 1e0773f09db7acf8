/*
 * Formats GUIDs as text and logs unimplemented calls and refused interfaces, with a static set in
 * each logger dropping repeats.
 */
#include "com_object.hpp"

#include <cstdio>
#include <set>
#include <string>

namespace fake {

std::string guid_text(const GUID& id) {
  // The text takes 36 characters plus the terminator, so 40 is enough.
  char text[40];
  std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2, id.Data3,
                id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                id.Data4[7]);
  return text;
}

namespace detail {

// Once each: a call to an unexpected slot shows in the log without flooding it.
void log_unimplemented(std::string_view interface_name, std::size_t slot, std::string_view method) {
  static std::set<std::pair<std::string, std::size_t>> seen;
  // The method name is not part of the key; only the first one given for a slot is logged.
  if (!seen.emplace(std::string(interface_name), slot).second) return;
  log_event("unimplemented", {{"interface", interface_name}, {"slot", slot}, {"method", method}});
}

void log_refused_interface(std::string_view interface_name, const GUID& id) {
  // Keyed by the pair, so one id refused by two interfaces is logged twice.
  static std::set<std::pair<std::string, std::string>> seen;
  const std::string text = guid_text(id);
  if (!seen.emplace(std::string(interface_name), text).second) return;
  log_event("interface_refused", {{"interface", interface_name}, {"iid", text}});
}

}  // namespace detail
}  // namespace fake
