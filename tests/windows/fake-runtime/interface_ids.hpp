// The interface ids the fake answers to or looks for, written in the facts sheet's text form so that each
// line can be compared with the sheet by eye.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace fake {

namespace detail {

// Reads the digits from left to right, shifting by one hexadecimal place each time: "1F" gives 1,
// then 1 * 16 + 15 = 31. As the function is consteval, reaching the throw is a compile error, not
// an exception. guid passes at most eight digits, far within 64 bits.
consteval std::uint64_t hex_value(std::string_view text) {
  std::uint64_t value = 0;
  for (const char c : text) {
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint64_t>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint64_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint64_t>(c - 'a' + 10);
    else throw "not a hexadecimal digit";
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace detail

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"; a malformed text stops the build.
consteval GUID guid(std::string_view text) {
  // With the length and the four hyphens fixed, every substr below stays inside the text;
  // hex_value then refuses a stray character in any group.
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    throw "not a GUID";
  GUID id{};
  // The first three groups are read as whole numbers, so E562E4F0 becomes 0xE562E4F0 whatever the
  // byte order in memory.
  id.Data1 = static_cast<unsigned long>(detail::hex_value(text.substr(0, 8)));
  id.Data2 = static_cast<unsigned short>(detail::hex_value(text.substr(9, 4)));
  id.Data3 = static_cast<unsigned short>(detail::hex_value(text.substr(14, 4)));
  // From the fourth group on, the bytes are stored singly in the order written. The hyphen at 23
  // splits them: two bytes come before it and six after.
  id.Data4[0] = static_cast<unsigned char>(detail::hex_value(text.substr(19, 2)));
  id.Data4[1] = static_cast<unsigned char>(detail::hex_value(text.substr(21, 2)));
  // Two characters for each byte: i = 0 reads positions 24 and 25, i = 5 reads 34 and 35, the end
  // of the text.
  for (std::size_t i = 0; i < 6; ++i)
    id.Data4[2 + i] = static_cast<unsigned char>(detail::hex_value(text.substr(24 + 2 * i, 2)));
  return id;
}

std::string guid_text(const GUID& id);

namespace iid {
// The id of IUnknown, the same for every COM object; the test's handlers and options object answer
// to it.
inline constexpr GUID unknown = guid("00000000-0000-0000-C000-000000000046");

// Implemented by the fake.
inline constexpr GUID environment = guid("B96D755E-0319-4E92-A296-23436F46A1FC");
inline constexpr GUID controller = guid("4D00C0D1-9434-4EB6-8078-8697A560334F");
// This and the next two name later versions of the controller. Each version adds its methods after
// the inherited ones, so the single table controller_methods fits all four ids.
inline constexpr GUID controller2 = guid("C979903E-D4CA-4228-92EB-47EE3FA96EAB");
inline constexpr GUID controller3 = guid("F9614724-5D2B-41DC-AEF7-73D62B51543B");
inline constexpr GUID controller4 = guid("97D418D5-A426-4E49-A151-E1A10F327D9E");
inline constexpr GUID webview = guid("76ECEACB-0462-4D94-AC83-423A6793775E");
// Versions 4 and 18 are the only later ones with an id here, although webview_methods also lists
// the slots between them.
inline constexpr GUID webview4 = guid("20D02D59-6DF2-42DC-BD06-F98A694B1302");
inline constexpr GUID webview18 = guid("7A626017-28BE-49B2-B865-3BA2B3522D90");
inline constexpr GUID settings = guid("E562E4F0-D7FA-43AC-8D71-C05150499F00");
inline constexpr GUID settings2 = guid("EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A");
inline constexpr GUID settings3 = guid("FDB5AB74-AF33-4854-84F0-0A631DEB5EBA");
inline constexpr GUID web_message_received_args = guid("0F99A40C-E962-4207-9E92-E3D542EFF849");
inline constexpr GUID web_resource_requested_args = guid("453E667F-12C7-49D4-BE6D-DDBE7956F57A");
inline constexpr GUID web_resource_request = guid("97055CD4-512C-4264-8B5F-E3F446CEA6A5");
inline constexpr GUID web_resource_response = guid("AAFCC94F-FA27-48FD-97DF-830EF75AAEC9");
inline constexpr GUID http_request_headers = guid("E86CAC0E-5523-465C-B536-8FB9FC8C8C60");
inline constexpr GUID http_response_headers = guid("03C5FF5A-9B45-4A88-881C-89A9F328619C");
inline constexpr GUID deferral = guid("C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0");
inline constexpr GUID navigation_starting_args = guid("5B495469-E119-438A-9B18-7604F25F2E49");
inline constexpr GUID navigation_completed_args = guid("30D68B7D-20D9-4752-A9CA-EC8448FBB5C1");
inline constexpr GUID process_failed_args = guid("8155A9A4-1474-4A86-8CAE-151B0FA6B8CA");
inline constexpr GUID new_window_requested_args = guid("34ACB11C-FC37-4418-9132-F9C21D1EAFB9");
// The second version only appends get_Name, so both ids can share
// new_window_requested_args_methods.
inline constexpr GUID new_window_requested_args2 = guid("BBC7BAED-74C6-4C92-B63A-7F5AEAE03DE3");
inline constexpr GUID window_features = guid("5EAF559F-B46E-4397-8860-E422F287FF1E");
inline constexpr GUID permission_requested_args = guid("973AE2EF-FF18-4894-8FB2-3C758F046810");
inline constexpr GUID permission_requested_args2 = guid("74D7127F-9DE6-4200-8734-42D6FB4FF741");
inline constexpr GUID permission_requested_args3 = guid("E61670BC-3DCE-4177-86D2-C629AE3CB6AC");
inline constexpr GUID download_starting_args = guid("E99BBE21-43E9-4544-A732-282764EAFA60");
inline constexpr GUID download_operation = guid("3D6B6CF2-AFE1-44C7-A995-C65117714336");
inline constexpr GUID launching_external_uri_scheme_args = guid("07D1A6C3-7175-4BA1-9306-E593CA07E46C");

// Implemented by the program; the fake asks its options object for the optional parts.
inline constexpr GUID environment_options = guid("2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5");
// A separate interface rather than a longer version of environment_options: its own methods start
// at slot 3 again, so it needs a pointer of its own.
inline constexpr GUID environment_options2 = guid("FF85C98A-1BA7-4A6B-90C8-2B752C89E9E2");
inline constexpr GUID environment_options4 = guid("AC52D13F-0D38-475A-9DCA-876580D6793E");
}  // namespace iid

}  // namespace fake
