// ICoreWebView2Settings (and 2, 3): every put is recorded; the page honours the script and web message
// switches, as the real one would.
#include "objects.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// What get_UserAgent hands out as long as no put_UserAgent has stored a value for the view.
constexpr std::wstring_view default_user_agent =
    L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
    L"Safari/537.36 Edg/120.0.2210.91";

// The object holds no values of its own, only a reference to its view. Two Settings objects made
// for one view therefore read and write the same map, and a value put through one outlives that
// object.
class Settings : public ComObject<Settings> {
 public:
  static constexpr std::string_view name = "ICoreWebView2Settings3";
  static constexpr auto& methods = settings_methods;
  static constexpr std::array ids{iid::settings, iid::settings2, iid::settings3};

  explicit Settings(View& view) : view_(view) {}

  // The numbers are positions in the interface's method table, which start at 3 because
  // QueryInterface, AddRef and Release take 0 to 2. A switch's put follows its get directly, so
  // only the get is named here.
  template <class Table>
  static void fill(Table& table) {
    fill_flag<slot(methods, "get_IsScriptEnabled", 3)>(table);
    fill_flag<slot(methods, "get_IsWebMessageEnabled", 5)>(table);
    fill_flag<slot(methods, "get_AreDefaultScriptDialogsEnabled", 7)>(table);
    fill_flag<slot(methods, "get_IsStatusBarEnabled", 9)>(table);
    fill_flag<slot(methods, "get_AreDevToolsEnabled", 11)>(table);
    fill_flag<slot(methods, "get_AreDefaultContextMenusEnabled", 13)>(table);
    fill_flag<slot(methods, "get_AreHostObjectsAllowed", 15)>(table);
    fill_flag<slot(methods, "get_IsZoomControlEnabled", 17)>(table);
    fill_flag<slot(methods, "get_IsBuiltInErrorPageEnabled", 19)>(table);
    table[slot(methods, "get_UserAgent", 21)] = to_slot(&get_user_agent);
    table[slot(methods, "put_UserAgent", 22)] = to_slot(&put_user_agent);
    fill_flag<slot(methods, "get_AreBrowserAcceleratorKeysEnabled", 23)>(table);
  }

 private:
  // A get_X / put_X pair of a switch that is on by default.
  template <std::size_t Get, class Table>
  static void fill_flag(Table& table) {
    // Stops the build if the names at Get and Get + 1 are not a pair. For Get = 3 both names must
    // leave "IsScriptEnabled" once their four-character prefix is cut off.
    static_assert(methods[Get].starts_with("get_") && methods[Get + 1].starts_with("put_") &&
                  methods[Get + 1].substr(4) == methods[Get].substr(4));
    table[Get] = to_slot(&get_flag<Get>);
    table[Get + 1] = to_slot(&put_flag<Get + 1>);
  }

  // One function is instantiated per slot, and the slot's name gives the key: get_IsScriptEnabled
  // looks up "IsScriptEnabled", which is also what the matching put stores under. A key not stored
  // yet reads as TRUE.
  template <std::size_t Get>
  static HRESULT STDMETHODCALLTYPE get_flag(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    const auto& settings = of(face).view_.settings;
    const auto found = settings.find(std::string(methods[Get].substr(4)));
    *out = found == settings.end() || found->second.get<bool>() ? TRUE : FALSE;
    return S_OK;
  }

  // Any nonzero BOOL is stored as true, so a put of 5 is read back as TRUE, which is 1.
  template <std::size_t Put>
  static HRESULT STDMETHODCALLTYPE put_flag(void* face, BOOL value) {
    View& view = of(face).view_;
    const std::string setting(methods[Put].substr(4));
    log_event("setting", {{"view", view.index}, {"name", setting}, {"value", value != FALSE}});
    // This only logs a late put; the value is stored and S_OK returned all the same.
    check_set_up_in_time(view, setting);
    view.settings[setting] = value != FALSE;
    return S_OK;
  }

  static HRESULT STDMETHODCALLTYPE get_user_agent(void* face, LPWSTR* out) {
    const auto& settings = of(face).view_.settings;
    const auto found = settings.find("UserAgent");
    return hand_out(found == settings.end() ? std::wstring(default_user_agent)
                                            : to_wide(found->second.get<std::string>()),
                    out);
  }

  // A null agent is refused before anything is logged or stored. An empty one is stored like any
  // other, and get_UserAgent then returns it in place of the default.
  static HRESULT STDMETHODCALLTYPE put_user_agent(void* face, LPCWSTR agent) {
    if (!agent) return E_INVALIDARG;
    View& view = of(face).view_;
    log_event("setting", {{"view", view.index}, {"name", "UserAgent"}, {"value", to_utf8(agent)}});
    view.settings["UserAgent"] = to_utf8(agent);
    return S_OK;
  }

  View& view_;
};

}  // namespace

void* make_settings(View& view) { return (new Settings(view))->pointer(); }

}  // namespace fake
