// ICoreWebView2Controller (and 2, 3, 4, reached by QueryInterface): where the view sits in its parent,
// whether it is shown, and its end.
#include "event_slots.hpp"
#include "handler_watch.hpp"
#include "keyboard_focus.hpp"
#include "objects.hpp"
#include "page.hpp"
#include "presentation.hpp"

namespace fake {
namespace {

Json rectangle(const RECT& r) { return Json::array({r.left, r.top, r.right, r.bottom}); }

// Translates the controller's slots into changes of one View. Setters first pass through record,
// which logs the call and whose false result makes them answer closed_view_result without touching
// the view. Most getters only read stored state or a constant, so they go on answering after the
// view has closed; get_CoreWebView2 is the exception.
class Controller : public ComObject<Controller> {
 public:
  static constexpr std::string_view name = "ICoreWebView2Controller4";
  static constexpr auto& methods = controller_methods;
  static constexpr std::array ids{iid::controller, iid::controller2, iid::controller3, iid::controller4};

  // The view gets a plain copy of the pointer, while the reference that came with the new webview
  // belongs to webview_. The copy is therefore valid only until on_final_release clears it.
  explicit Controller(View& view) : view_(view), webview_(make_webview(view)) { view_.webview = webview_; }

  static View& view_of(void* face) { return of(face).view_; }

  template <class Table>
  static void fill(Table& table) {
    // The number beside each name is the slot the method must have, counted from 0 with the three
    // IUnknown methods first. Slots 11 and 22 are not filled, so calls to them get the logged
    // E_NOTIMPL that ComObject puts in every free slot.
    table[slot(methods, "get_IsVisible", 3)] = to_slot(&get_is_visible);
    table[slot(methods, "put_IsVisible", 4)] = to_slot(&put_is_visible);
    table[slot(methods, "get_Bounds", 5)] = to_slot(&get_bounds);
    table[slot(methods, "put_Bounds", 6)] = to_slot(&put_bounds);
    table[slot(methods, "get_ZoomFactor", 7)] = to_slot(&get_zoom_factor);
    table[slot(methods, "put_ZoomFactor", 8)] = to_slot(&put_zoom_factor);
    // One call covers two neighbouring slots, add and then remove: this one takes 9 and 10.
    fill_event_pair<Controller, slot(methods, "add_ZoomFactorChanged", 9)>(table);
    table[slot(methods, "MoveFocus", 12)] = to_slot(&move_focus);
    fill_event_pair<Controller, slot(methods, "add_MoveFocusRequested", 13)>(table);
    fill_event_pair<Controller, slot(methods, "add_GotFocus", 15)>(table);
    fill_event_pair<Controller, slot(methods, "add_LostFocus", 17)>(table);
    fill_event_pair<Controller, slot(methods, "add_AcceleratorKeyPressed", 19)>(table);
    table[slot(methods, "get_ParentWindow", 21)] = to_slot(&get_parent_window);
    table[slot(methods, "NotifyParentWindowPositionChanged", 23)] = to_slot(&notify_parent_moved);
    table[slot(methods, "Close", 24)] = to_slot(&close);
    table[slot(methods, "get_CoreWebView2", 25)] = to_slot(&get_webview);
    table[slot(methods, "get_DefaultBackgroundColor", 26)] = to_slot(&get_background);
    table[slot(methods, "put_DefaultBackgroundColor", 27)] = to_slot(&put_background);
    table[slot(methods, "get_RasterizationScale", 28)] = to_slot(&get_rasterization_scale);
    table[slot(methods, "put_RasterizationScale", 29)] = to_slot(&put_rasterization_scale);
    table[slot(methods, "get_ShouldDetectMonitorScaleChanges", 30)] = to_slot(&get_detect_scale_changes);
    table[slot(methods, "put_ShouldDetectMonitorScaleChanges", 31)] = to_slot(&put_detect_scale_changes);
    fill_event_pair<Controller, slot(methods, "add_RasterizationScaleChanged", 32)>(table);
    table[slot(methods, "get_BoundsMode", 34)] = to_slot(&get_bounds_mode);
    table[slot(methods, "put_BoundsMode", 35)] = to_slot(&put_bounds_mode);
    table[slot(methods, "get_AllowExternalDrop", 36)] = to_slot(&get_allow_external_drop);
    table[slot(methods, "put_AllowExternalDrop", 37)] = to_slot(&put_allow_external_drop);
  }

  // ComObject calls this when the count reaches zero, just before it deletes the object. The view
  // is closed first, while its webview pointer still stands.
  void on_final_release() {
    if (!view_.closed) {
      // The last reference let go inside a handler closes the view there, as Close would.
      report_if_in_handler("Close", {{"view", view_.index}, {"how", "final release"}});
      close_view(view_, "final_release");
    }
    log_event("controller_released", view_fields(view_));
    // Cleared before the release, because that release may destroy the webview and leave the view
    // with a dangling pointer.
    view_.webview = nullptr;
    release(webview_);
  }

 private:
  static bool record(View& view, std::string_view method, Json fields = Json::object()) {
    return record_call(view, method, std::move(fields));
  }
  static constexpr HRESULT closed_result = closed_view_result;

  static HRESULT STDMETHODCALLTYPE get_is_visible(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = view_of(face).controller_visible ? TRUE : FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_is_visible(void* face, BOOL visible) {
    View& view = view_of(face);
    if (!record(view, "put_IsVisible", {{"value", visible != FALSE}})) return closed_result;
    view.controller_visible = visible != FALSE;
    visibility_set(view, view.controller_visible);
    // SW_SHOWNA shows the window without activating it, so making a view visible does not take
    // activation from the window that has it.
    if (view.window) ShowWindow(view.window, view.controller_visible ? SW_SHOWNA : SW_HIDE);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_bounds(void* face, RECT* out) {
    if (!out) return E_POINTER;
    *out = view_of(face).bounds;
    return S_OK;
  }
  // A RECT holds edges while SetWindowPos wants a size: bounds of {10, 20, 810, 620} place the
  // window at (10, 20) with 800 by 600 pixels. The two flags keep its place in the z-order and
  // leave activation alone.
  static HRESULT STDMETHODCALLTYPE put_bounds(void* face, RECT bounds) {
    View& view = view_of(face);
    if (!record(view, "put_Bounds", {{"value", rectangle(bounds)}})) return closed_result;
    // Copied before the overwrite, since bounds_changed needs both the old and the new rectangle.
    const RECT before = view.bounds;
    view.bounds = bounds;
    if (view.window)
      SetWindowPos(view.window, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    bounds_changed(view, before, bounds);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_zoom_factor(void*, double* out) {
    if (!out) return E_POINTER;
    *out = 1.0;
    return S_OK;
  }
  // The factor is recorded but not kept; get_ZoomFactor goes on answering 1.0. The rasterization
  // scale, monitor scale detection and bounds mode work the same way, with constant getters and
  // setters that only log.
  static HRESULT STDMETHODCALLTYPE put_zoom_factor(void* face, double factor) {
    return record(view_of(face), "put_ZoomFactor", {{"value", factor}}) ? S_OK : closed_result;
  }
  static HRESULT STDMETHODCALLTYPE move_focus(void* face, int reason) {
    View& view = view_of(face);
    if (!record(view, "MoveFocus", {{"value", reason}})) return closed_result;
    focus_moved(view);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_parent_window(void* face, HWND* out) {
    if (!out) return E_POINTER;
    *out = view_of(face).parent;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE notify_parent_moved(void* face) {
    return record(view_of(face), "NotifyParentWindowPositionChanged") ? S_OK : closed_result;
  }
  static HRESULT STDMETHODCALLTYPE close(void* face) {
    View& view = view_of(face);
    // Closing again counts as success, unlike the setters, which report the closed view as an
    // error.
    if (!record(view, "Close")) return S_OK;
    // Close can pump messages; from inside a handler it re-enters the program.
    report_if_in_handler("Close", {{"view", view.index}});
    close_view(view, "Close");
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_webview(void* face, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Controller& self = of(face);
    // A closed view hands out no webview. The attempt is still recorded, and the result of record
    // is not needed because the answer is already settled.
    if (self.view_.closed) {
      record(self.view_, "get_CoreWebView2");
      return closed_result;
    }
    // The caller receives a reference of its own and must release it; the controller keeps the one
    // in webview_.
    add_ref(self.webview_);
    *out = self.webview_;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_background(void* face, Color* out) {
    if (!out) return E_POINTER;
    *out = of(face).background_;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_background(void* face, Color color) {
    Controller& self = of(face);
    // Recorded before the alpha check, so a refused colour still shows in the log. An alpha of
    // 128, for instance, is logged and then answered with E_INVALIDARG, and the earlier colour
    // stays.
    if (!record(self.view_, "put_DefaultBackgroundColor",
                {{"value", {{"a", color.a}, {"r", color.r}, {"g", color.g}, {"b", color.b}}}}))
      return closed_result;
    // Opaque or fully transparent only.
    if (color.a != 0 && color.a != 255) return E_INVALIDARG;
    self.background_ = color;
    // RGB has no room for alpha, so the view gets the colour parts alone; background_ keeps all
    // four for get_DefaultBackgroundColor.
    self.view_.background = RGB(color.r, color.g, color.b);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_rasterization_scale(void*, double* out) {
    if (!out) return E_POINTER;
    *out = 1.0;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_rasterization_scale(void* face, double scale) {
    return record(view_of(face), "put_RasterizationScale", {{"value", scale}}) ? S_OK : closed_result;
  }
  static HRESULT STDMETHODCALLTYPE get_detect_scale_changes(void*, BOOL* out) {
    if (!out) return E_POINTER;
    *out = TRUE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_detect_scale_changes(void* face, BOOL value) {
    return record(view_of(face), "put_ShouldDetectMonitorScaleChanges", {{"value", value != FALSE}}) ? S_OK
                                                                                                     : closed_result;
  }
  static HRESULT STDMETHODCALLTYPE get_bounds_mode(void*, int* out) {
    if (!out) return E_POINTER;
    *out = 0;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_bounds_mode(void* face, int mode) {
    return record(view_of(face), "put_BoundsMode", {{"value", mode}}) ? S_OK : closed_result;
  }
  static HRESULT STDMETHODCALLTYPE get_allow_external_drop(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = of(face).allow_external_drop_ ? TRUE : FALSE;
    return S_OK;
  }
  // This setting is kept, so the getter returns what was last set; any nonzero BOOL counts as true
  // and is read back as TRUE.
  static HRESULT STDMETHODCALLTYPE put_allow_external_drop(void* face, BOOL allow) {
    Controller& self = of(face);
    if (!record(self.view_, "put_AllowExternalDrop", {{"value", allow != FALSE}})) return closed_result;
    self.allow_external_drop_ = allow != FALSE;
    return S_OK;
  }

  // Only a reference: the View has to outlive the controller, whose final release still reads and
  // writes it.
  View& view_;
  void* webview_;  // one reference, held for the controller's life
  Color background_{255, 255, 255, 255};
  bool allow_external_drop_ = true;
};

}  // namespace

// A new object starts with a count of one and pointer() adds nothing, so that first reference
// passes to the caller.
void* make_controller(View& view) { return (new Controller(view))->pointer(); }

}  // namespace fake
