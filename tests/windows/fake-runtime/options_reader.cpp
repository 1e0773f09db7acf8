/*
 * Turns the options object a program passes in into JSON, calling its getters by slot number on a
 * raw pointer. read_environment_options reads the base interface first, then queries for two later
 * ones and releases each after reading it. A failed getter leaves an error object in place of its
 * value, so one failure does not stop the rest from being read. Strings and arrays the getters
 * return are freed here once converted.
 */
#include "options_reader.hpp"

#include <objbase.h>

#include "com_object.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

Json failed(HRESULT result) { return {{"error", hresult_text(result)}}; }

// Has three outcomes: an error object for a failed call, JSON null when the call succeeds but
// gives no text, and otherwise the text in UTF-8.
Json read_text(void* object, std::size_t getter) {
  LPWSTR value = nullptr;
  const HRESULT result = call(object, getter, &value);
  if (FAILED(result)) return failed(result);
  const auto text = take(value);
  return text ? Json(to_utf8(*text)) : Json(nullptr);
}

Json read_flag(void* object, std::size_t getter) {
  BOOL value = FALSE;
  const HRESULT result = call(object, getter, &value);
  if (FAILED(result)) return failed(result);
  return value != FALSE;
}

Json read_scheme(void* registration) {
  constexpr auto& methods = custom_scheme_registration_methods;
  Json scheme;
  scheme["SchemeName"] = read_text(registration, slot(methods, "get_SchemeName", 3));
  scheme["TreatAsSecure"] = read_flag(registration, slot(methods, "get_TreatAsSecure", 4));
  scheme["HasAuthorityComponent"] = read_flag(registration, slot(methods, "get_HasAuthorityComponent", 8));
  UINT32 count = 0;
  LPWSTR* origins = nullptr;
  const HRESULT result = call(registration, slot(methods, "GetAllowedOrigins", 6), &count, &origins);
  if (FAILED(result)) {
    scheme["AllowedOrigins"] = failed(result);
  } else {
    Json list = Json::array();
    // A null array counts as empty whatever the count says. An entry without text is kept as an
    // empty string, so positions in the list match those in the array.
    for (UINT32 i = 0; i < count && origins; ++i) list.push_back(to_utf8(take(origins[i]).value_or(std::wstring())));
    CoTaskMemFree(origins);
    scheme["AllowedOrigins"] = std::move(list);
  }
  return scheme;
}

Json read_schemes(void* options4) {
  UINT32 count = 0;
  void** registrations = nullptr;
  const HRESULT result = call(options4, slot(environment_options4_methods, "GetCustomSchemeRegistrations", 3),
                              &count, &registrations);
  if (FAILED(result)) return failed(result);
  Json list = Json::array();
  for (UINT32 i = 0; i < count && registrations; ++i) {
    // Null entries are skipped, so the list can be shorter than the count. Each registration is
    // released once read, before the array that holds the pointers is freed.
    if (!registrations[i]) continue;
    list.push_back(read_scheme(registrations[i]));
    release(registrations[i]);
  }
  CoTaskMemFree(registrations);
  return list;
}

}  // namespace

Json read_environment_options(void* options) {
  if (!options) return nullptr;
  constexpr auto& methods = environment_options_methods;
  Json read;
  read["AdditionalBrowserArguments"] = read_text(options, slot(methods, "get_AdditionalBrowserArguments", 3));
  read["Language"] = read_text(options, slot(methods, "get_Language", 5));
  read["TargetCompatibleBrowserVersion"] = read_text(options, slot(methods, "get_TargetCompatibleBrowserVersion", 7));
  read["AllowSingleSignOnUsingOSPrimaryAccount"] =
      read_flag(options, slot(methods, "get_AllowSingleSignOnUsingOSPrimaryAccount", 9));

  // The later option interfaces are optional: a program may answer E_NOINTERFACE.
  void* options2 = nullptr;
  // Success with a null pointer is treated like a missing interface: the key is then absent from
  // the result, not null.
  if (SUCCEEDED(query(options, iid::environment_options2, &options2)) && options2) {
    read["ExclusiveUserDataFolderAccess"] =
        read_flag(options2, slot(environment_options2_methods, "get_ExclusiveUserDataFolderAccess", 3));
    release(options2);
  }
  void* options4 = nullptr;
  if (SUCCEEDED(query(options, iid::environment_options4, &options4)) && options4) {
    read["CustomSchemeRegistrations"] = read_schemes(options4);
    release(options4);
  }
  return read;
}

}  // namespace fake
