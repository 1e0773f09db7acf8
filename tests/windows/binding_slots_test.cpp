// Runs under Wine: our WebView2 declarations against the slot numbers of the facts they come from. A fake
// object is a bare table of functions, each recording its own index; calling a method through our
// declarations must land on the index the runtime uses for it, so a method out of place fails here.

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win32/webview2/com_ptr.hpp"
#include "win32/webview2/controller.hpp"
#include "win32/webview2/downloads.hpp"
#include "win32/webview2/entry_point.hpp"
#include "win32/webview2/environment.hpp"
#include "win32/webview2/environment_options.hpp"
#include "win32/webview2/navigation.hpp"
#include "win32/webview2/new_windows.hpp"
#include "win32/webview2/outside_schemes.hpp"
#include "win32/webview2/page_events.hpp"
#include "win32/webview2/permissions.hpp"
#include "win32/webview2/scripts.hpp"
#include "win32/webview2/settings.hpp"
#include "win32/webview2/web_messages.hpp"
#include "win32/webview2/web_resources.hpp"
#include "win32/webview2/webview.hpp"

namespace {

namespace wv = shell::win32::webview2;

// Failures counted by check(); main turns a count above zero into a failing exit code.
int failed = 0;

// Reports and carries on instead of stopping, so one run lists each misplaced method. A method
// missing near the top of an interface shifts the ones after it, and seeing the whole list makes
// that pattern plain.
void check(bool condition, const std::string& what) {
  if (condition) return;
  ++failed;
  std::printf("FAILED: %s\n", what.c_str());
}

// Every slot takes `this` first; the x64 convention lets the caller pass further arguments that a slot
// ignores, which is what lets one kind of function stand for every method.
using Slot = HRESULT(STDMETHODCALLTYPE*)(void* self);

// All bits set, the largest std::size_t, which can never be an index into the table. Zero would
// not do as the empty mark, because slot 0 is QueryInterface.
constexpr std::size_t no_slot = ~std::size_t{0};
// Written by whichever record function was called last. It must be reset before each call: many
// cases expect slot 3, and a leftover 3 would let a call that reached nothing pass.
std::size_t hit_slot = no_slot;
// The object pointer that arrived as the first argument, kept to show that the call passed the
// fake object itself.
const void* hit_self = nullptr;

// A function reached through a table cannot tell which entry led to it, so the index is a template
// argument and each slot gets its own function. It reads only `self` and never touches further
// arguments, which is why the cases may pass nullptr even for output pointers.
template <std::size_t index>
HRESULT STDMETHODCALLTYPE record(void* self) {
  hit_slot = index;
  hit_self = self;
  return S_OK;
}

// Expands the index pack into function addresses: for the indexes 0, 1, 2 the result is
// {&record<0>, &record<1>, &record<2>}. Entry n therefore reports n, and the table's length
// follows from the sequence alone.
template <std::size_t... index>
std::array<Slot, sizeof...(index)> make_table(std::index_sequence<index...>) {
  return {&record<index>...};
}

// As long as the longest interface declared (ICoreWebView2_22: 125 slots).
const auto slot_table = make_table(std::make_index_sequence<125>{});

// Has the memory layout of a COM object as a caller sees it: the first word points to the table of
// functions. The pointer must stay the first member, because a virtual call reads it from the
// object's own address.
struct FakeObject {
  // All fakes point to the one shared table, so a fake owns nothing and can live on the stack.
  const Slot* vtable = slot_table.data();
};

// Only relabels the address; nothing is queried and no reference is taken. The result may be used
// for virtual calls alone, and only for interfaces that fit in the table, since a slot past its
// end would read memory beyond the array.
template <class Interface>
Interface* as(FakeObject& fake) {
  return reinterpret_cast<Interface*>(&fake);
}

struct SlotCase {
  // A label for the failure message. It plays no part in the call, so it has to be kept in step
  // with the lambda by hand.
  const char* method;
  std::size_t slot;  // from the facts' slot tables
  // std::function lets lambdas with and without captures stand in the same list.
  std::function<void(FakeObject&)> call;
};

// Each lambda calls a method by name, so the compiler picks the slot from the order of our
// declarations and their base interfaces, and the number beside it says where the call must land.
// IUnknown fills slots 0 to 2, so an interface built directly on it starts at 3. A derived
// interface goes on where its base ends: ICoreWebView2Controller ends with get_CoreWebView2 at 25,
// so Controller2 begins at 26 and its put_DefaultBackgroundColor is 27.
void calls_land_on_their_slots() {
  using namespace wv;
  // Target for the add_ methods and argument for the remove_ methods. It stays zero, because the
  // recording functions write no results.
  EventRegistrationToken token{};
  // Only its address is handed over. Nothing is ever stored in it, so there is no string to free
  // afterwards.
  LPWSTR text = nullptr;
  BOOL flag = FALSE;
  // Lambdas marked [&] refer to the three locals above, so the list must not outlive this
  // function. The order of the cases does not matter, as the loop below resets the recorded state
  // for each one.
  const std::vector<SlotCase> cases{
      {"IUnknown::QueryInterface", 0, [](FakeObject& f) { as<IUnknown>(f)->QueryInterface(IID_IUnknown, nullptr); }},
      {"IUnknown::Release", 2, [](FakeObject& f) { as<IUnknown>(f)->Release(); }},
      {"EnvironmentCompletedHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(f)->Invoke(S_OK, nullptr); }},
      {"Environment::CreateCoreWebView2Controller", 3,
       [](FakeObject& f) { as<ICoreWebView2Environment>(f)->CreateCoreWebView2Controller(nullptr, nullptr); }},
      {"Environment::CreateWebResourceResponse", 4,
       [](FakeObject& f) {
         // With the object pointer this makes six arguments, so the last two travel on the stack.
         // On x64 the caller cleans the stack up, so the recording function can ignore them; under
         // 32-bit stdcall the callee would have to remove them, and the same trick would fail.
         as<ICoreWebView2Environment>(f)->CreateWebResourceResponse(nullptr, 200, L"OK", nullptr, nullptr);
       }},
      {"Environment::get_BrowserVersionString", 5,
       [&](FakeObject& f) { as<ICoreWebView2Environment>(f)->get_BrowserVersionString(&text); }},
      {"Environment::remove_NewBrowserVersionAvailable", 7,
       [&](FakeObject& f) { as<ICoreWebView2Environment>(f)->remove_NewBrowserVersionAvailable(token); }},
      {"EnvironmentOptions::get_AdditionalBrowserArguments", 3,
       [&](FakeObject& f) { as<ICoreWebView2EnvironmentOptions>(f)->get_AdditionalBrowserArguments(&text); }},
      {"EnvironmentOptions::put_Language", 6,
       [](FakeObject& f) { as<ICoreWebView2EnvironmentOptions>(f)->put_Language(L"en"); }},
      {"EnvironmentOptions::put_TargetCompatibleBrowserVersion", 8,
       [](FakeObject& f) { as<ICoreWebView2EnvironmentOptions>(f)->put_TargetCompatibleBrowserVersion(L"1"); }},
      {"EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount", 10,
       [](FakeObject& f) {
         // A property takes a getter slot followed by a setter slot, so this setter is at 10 and
         // its getter at 9. Declaring the two in the wrong order would make this call land on 9.
         as<ICoreWebView2EnvironmentOptions>(f)->put_AllowSingleSignOnUsingOSPrimaryAccount(FALSE);
       }},
      {"EnvironmentOptions2::put_ExclusiveUserDataFolderAccess", 4,
       [](FakeObject& f) { as<ICoreWebView2EnvironmentOptions2>(f)->put_ExclusiveUserDataFolderAccess(TRUE); }},
      {"EnvironmentOptions4::GetCustomSchemeRegistrations", 3,
       [](FakeObject& f) { as<ICoreWebView2EnvironmentOptions4>(f)->GetCustomSchemeRegistrations(nullptr, nullptr); }},
      {"EnvironmentOptions4::SetCustomSchemeRegistrations", 4,
       [](FakeObject& f) { as<ICoreWebView2EnvironmentOptions4>(f)->SetCustomSchemeRegistrations(0, nullptr); }},
      {"CustomSchemeRegistration::get_SchemeName", 3,
       [&](FakeObject& f) { as<ICoreWebView2CustomSchemeRegistration>(f)->get_SchemeName(&text); }},
      {"CustomSchemeRegistration::put_TreatAsSecure", 5,
       [](FakeObject& f) { as<ICoreWebView2CustomSchemeRegistration>(f)->put_TreatAsSecure(TRUE); }},
      {"CustomSchemeRegistration::GetAllowedOrigins", 6,
       [](FakeObject& f) { as<ICoreWebView2CustomSchemeRegistration>(f)->GetAllowedOrigins(nullptr, nullptr); }},
      {"CustomSchemeRegistration::SetAllowedOrigins", 7,
       [](FakeObject& f) { as<ICoreWebView2CustomSchemeRegistration>(f)->SetAllowedOrigins(0, nullptr); }},
      {"CustomSchemeRegistration::put_HasAuthorityComponent", 9,
       [](FakeObject& f) { as<ICoreWebView2CustomSchemeRegistration>(f)->put_HasAuthorityComponent(TRUE); }},
      {"ControllerCompletedHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(f)->Invoke(S_OK, nullptr); }},
      {"Controller::put_IsVisible", 4, [](FakeObject& f) { as<ICoreWebView2Controller>(f)->put_IsVisible(TRUE); }},
      {"Controller::put_Bounds", 6,
       [](FakeObject& f) {
         // RECT is 16 bytes, too large for a register, so the x64 convention passes a pointer to a
         // copy. The object pointer still comes first, so the recorder sees the right `self`.
         as<ICoreWebView2Controller>(f)->put_Bounds(RECT{0, 0, 8, 8});
       }},
      {"Controller::SetBoundsAndZoomFactor", 11,
       [](FakeObject& f) { as<ICoreWebView2Controller>(f)->SetBoundsAndZoomFactor(RECT{}, 1.0); }},
      {"Controller::MoveFocus", 12,
       [](FakeObject& f) { as<ICoreWebView2Controller>(f)->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT); }},
      {"Controller::put_ParentWindow", 22,
       [](FakeObject& f) { as<ICoreWebView2Controller>(f)->put_ParentWindow(nullptr); }},
      {"Controller::NotifyParentWindowPositionChanged", 23,
       [](FakeObject& f) { as<ICoreWebView2Controller>(f)->NotifyParentWindowPositionChanged(); }},
      {"Controller::Close", 24, [](FakeObject& f) { as<ICoreWebView2Controller>(f)->Close(); }},
      {"Controller::get_CoreWebView2", 25,
       [](FakeObject& f) { as<ICoreWebView2Controller>(f)->get_CoreWebView2(nullptr); }},
      {"Controller2::put_DefaultBackgroundColor", 27,
       [](FakeObject& f) { as<ICoreWebView2Controller2>(f)->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{}); }},
      {"Controller3::put_BoundsMode", 35,
       [](FakeObject& f) { as<ICoreWebView2Controller3>(f)->put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE{}); }},
      {"Controller4::put_AllowExternalDrop", 37,
       [](FakeObject& f) { as<ICoreWebView2Controller4>(f)->put_AllowExternalDrop(FALSE); }},
      {"Settings2::put_UserAgent", 22, [](FakeObject& f) { as<ICoreWebView2Settings2>(f)->put_UserAgent(L"x"); }},
      {"Settings3::put_AreBrowserAcceleratorKeysEnabled", 24,
       [](FakeObject& f) { as<ICoreWebView2Settings3>(f)->put_AreBrowserAcceleratorKeysEnabled(FALSE); }},
      {"ICoreWebView2::get_Settings", 3, [](FakeObject& f) { as<ICoreWebView2>(f)->get_Settings(nullptr); }},
      {"ICoreWebView2::Navigate", 5, [](FakeObject& f) { as<ICoreWebView2>(f)->Navigate(L"about:blank"); }},
      {"ICoreWebView2::NavigateToString", 6, [](FakeObject& f) { as<ICoreWebView2>(f)->NavigateToString(L""); }},
      {"ICoreWebView2::add_NavigationStarting", 7,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_NavigationStarting(nullptr, &token); }},
      {"ICoreWebView2::add_NavigationCompleted", 15,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_NavigationCompleted(nullptr, &token); }},
      {"ICoreWebView2::add_ProcessFailed", 25,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_ProcessFailed(nullptr, &token); }},
      {"ICoreWebView2::AddScriptToExecuteOnDocumentCreated", 27,
       [](FakeObject& f) { as<ICoreWebView2>(f)->AddScriptToExecuteOnDocumentCreated(L"", nullptr); }},
      {"ICoreWebView2::ExecuteScript", 29, [](FakeObject& f) { as<ICoreWebView2>(f)->ExecuteScript(L"", nullptr); }},
      {"ICoreWebView2::Reload", 31, [](FakeObject& f) { as<ICoreWebView2>(f)->Reload(); }},
      {"ICoreWebView2::PostWebMessageAsJson", 32,
       [](FakeObject& f) { as<ICoreWebView2>(f)->PostWebMessageAsJson(L"{}"); }},
      {"ICoreWebView2::PostWebMessageAsString", 33,
       [](FakeObject& f) { as<ICoreWebView2>(f)->PostWebMessageAsString(L""); }},
      {"ICoreWebView2::add_WebMessageReceived", 34,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_WebMessageReceived(nullptr, &token); }},
      {"ICoreWebView2::remove_WebMessageReceived", 35,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->remove_WebMessageReceived(token); }},
      {"ICoreWebView2::Stop", 43, [](FakeObject& f) { as<ICoreWebView2>(f)->Stop(); }},
      {"ICoreWebView2::add_NewWindowRequested", 44,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_NewWindowRequested(nullptr, &token); }},
      {"ICoreWebView2::add_DocumentTitleChanged", 46,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_DocumentTitleChanged(nullptr, &token); }},
      {"ICoreWebView2::get_DocumentTitle", 48, [&](FakeObject& f) { as<ICoreWebView2>(f)->get_DocumentTitle(&text); }},
      {"ICoreWebView2::OpenDevToolsWindow", 51, [](FakeObject& f) { as<ICoreWebView2>(f)->OpenDevToolsWindow(); }},
      {"ICoreWebView2::add_WebResourceRequested", 55,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_WebResourceRequested(nullptr, &token); }},
      {"ICoreWebView2::remove_WebResourceRequested", 56,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->remove_WebResourceRequested(token); }},
      {"ICoreWebView2::AddWebResourceRequestedFilter", 57,
       [](FakeObject& f) {
         // remove_WebResourceRequested is at 56 and add_WindowCloseRequested at 59, which leaves
         // 57 and 58 for the pair that adds and removes a filter.
         as<ICoreWebView2>(f)->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
       }},
      {"ICoreWebView2::add_WindowCloseRequested", 59,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_WindowCloseRequested(nullptr, &token); }},
      {"ICoreWebView2::remove_WindowCloseRequested", 60,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->remove_WindowCloseRequested(token); }},
      {"ICoreWebView2_2::add_WebResourceResponseReceived", 61,
       [&](FakeObject& f) { as<ICoreWebView2_2>(f)->add_WebResourceResponseReceived(nullptr, &token); }},
      {"ICoreWebView2_2::get_Environment", 67, [](FakeObject& f) { as<ICoreWebView2_2>(f)->get_Environment(nullptr); }},
      {"ICoreWebView2_3::TrySuspend", 68, [](FakeObject& f) { as<ICoreWebView2_3>(f)->TrySuspend(nullptr); }},
      {"ICoreWebView2_3::SetVirtualHostNameToFolderMapping", 71,
       [](FakeObject& f) {
         // ICoreWebView2_2 ends with get_Environment at 67, so this interface's own slots start at
         // 68 with TrySuspend. This is its fourth own method: 68 + 3 = 71.
         as<ICoreWebView2_3>(f)->SetVirtualHostNameToFolderMapping(L"a", L"b",
                                                                   COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY);
       }},
      {"ICoreWebView2_3::ClearVirtualHostNameToFolderMapping", 72,
       [](FakeObject& f) { as<ICoreWebView2_3>(f)->ClearVirtualHostNameToFolderMapping(L"a"); }},
      // The first own slot of every later version, and both of ICoreWebView2_22's own.
      {"ICoreWebView2_4::add_FrameCreated", 73,
       [&](FakeObject& f) { as<ICoreWebView2_4>(f)->add_FrameCreated(nullptr, &token); }},
      {"ICoreWebView2_5::add_ClientCertificateRequested", 77,
       [&](FakeObject& f) { as<ICoreWebView2_5>(f)->add_ClientCertificateRequested(nullptr, &token); }},
      {"ICoreWebView2_6::OpenTaskManagerWindow", 79,
       [](FakeObject& f) { as<ICoreWebView2_6>(f)->OpenTaskManagerWindow(); }},
      {"ICoreWebView2_7::PrintToPdf", 80,
       [](FakeObject& f) { as<ICoreWebView2_7>(f)->PrintToPdf(L"", nullptr, nullptr); }},
      {"ICoreWebView2_8::add_IsMutedChanged", 81,
       [&](FakeObject& f) { as<ICoreWebView2_8>(f)->add_IsMutedChanged(nullptr, &token); }},
      {"ICoreWebView2_9::add_IsDefaultDownloadDialogOpenChanged", 88,
       [&](FakeObject& f) { as<ICoreWebView2_9>(f)->add_IsDefaultDownloadDialogOpenChanged(nullptr, &token); }},
      {"ICoreWebView2_9::put_DefaultDownloadDialogMargin", 96,
       [](FakeObject& f) {
         // POINT is 8 bytes, so it fits in one register, unlike the RECT of the controller cases.
         // This is the last slot of ICoreWebView2_9, and the next version starts at 97.
         as<ICoreWebView2_9>(f)->put_DefaultDownloadDialogMargin(POINT{1, 2});
       }},
      {"ICoreWebView2_10::add_BasicAuthenticationRequested", 97,
       [&](FakeObject& f) { as<ICoreWebView2_10>(f)->add_BasicAuthenticationRequested(nullptr, &token); }},
      {"ICoreWebView2_11::CallDevToolsProtocolMethodForSession", 99,
       [](FakeObject& f) { as<ICoreWebView2_11>(f)->CallDevToolsProtocolMethodForSession(L"", L"", L"", nullptr); }},
      {"ICoreWebView2_12::add_StatusBarTextChanged", 102,
       [&](FakeObject& f) { as<ICoreWebView2_12>(f)->add_StatusBarTextChanged(nullptr, &token); }},
      {"ICoreWebView2_13::get_Profile", 105, [](FakeObject& f) { as<ICoreWebView2_13>(f)->get_Profile(nullptr); }},
      {"ICoreWebView2_14::add_ServerCertificateErrorDetected", 106,
       [&](FakeObject& f) { as<ICoreWebView2_14>(f)->add_ServerCertificateErrorDetected(nullptr, &token); }},
      {"ICoreWebView2_15::add_FaviconChanged", 109,
       [&](FakeObject& f) { as<ICoreWebView2_15>(f)->add_FaviconChanged(nullptr, &token); }},
      {"ICoreWebView2_16::Print", 113, [](FakeObject& f) { as<ICoreWebView2_16>(f)->Print(nullptr, nullptr); }},
      {"ICoreWebView2_17::PostSharedBufferToScript", 116,
       [](FakeObject& f) { as<ICoreWebView2_17>(f)->PostSharedBufferToScript(nullptr, {}, L""); }},
      {"ICoreWebView2_18::add_LaunchingExternalUriScheme", 117,
       [&](FakeObject& f) { as<ICoreWebView2_18>(f)->add_LaunchingExternalUriScheme(nullptr, &token); }},
      {"ICoreWebView2_19::get_MemoryUsageTargetLevel", 119,
       [](FakeObject& f) { as<ICoreWebView2_19>(f)->get_MemoryUsageTargetLevel(nullptr); }},
      {"ICoreWebView2_20::get_FrameId", 121, [](FakeObject& f) { as<ICoreWebView2_20>(f)->get_FrameId(nullptr); }},
      {"ICoreWebView2_21::ExecuteScriptWithResult", 122,
       [](FakeObject& f) { as<ICoreWebView2_21>(f)->ExecuteScriptWithResult(L"", nullptr); }},
      {"ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds", 123,
       [](FakeObject& f) {
         // This interface sits at the end of a long chain of versions, so its slot number depends
         // on the number of methods in each one before it. One method missing or added anywhere in
         // that chain would move this call away from 123.
         as<ICoreWebView2_22>(f)->AddWebResourceRequestedFilterWithRequestSourceKinds(
             L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
       }},
      {"ICoreWebView2_22::RemoveWebResourceRequestedFilterWithRequestSourceKinds", 124,
       [](FakeObject& f) {
         // The highest slot called here, and the last entry of the table, whose 125 functions are
         // numbered 0 to 124. Checking a longer interface means lengthening the table first.
         as<ICoreWebView2_22>(f)->RemoveWebResourceRequestedFilterWithRequestSourceKinds(
             L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
       }},
      {"ICoreWebView2_22::get_Settings (inherited)", 3,
       [](FakeObject& f) { as<ICoreWebView2_22>(f)->get_Settings(nullptr); }},
      {"ICoreWebView2_3::Navigate (inherited)", 5, [](FakeObject& f) { as<ICoreWebView2_3>(f)->Navigate(L""); }},
      {"Settings::put_IsScriptEnabled", 4,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_IsScriptEnabled(TRUE); }},
      {"Settings::put_IsWebMessageEnabled", 6,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_IsWebMessageEnabled(TRUE); }},
      {"Settings::put_AreDefaultScriptDialogsEnabled", 8,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_AreDefaultScriptDialogsEnabled(TRUE); }},
      {"Settings::put_IsStatusBarEnabled", 10,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_IsStatusBarEnabled(TRUE); }},
      {"Settings::put_AreDevToolsEnabled", 12,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_AreDevToolsEnabled(TRUE); }},
      {"Settings::put_AreDefaultContextMenusEnabled", 14,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_AreDefaultContextMenusEnabled(TRUE); }},
      {"Settings::put_AreHostObjectsAllowed", 16,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_AreHostObjectsAllowed(TRUE); }},
      {"Settings::put_IsZoomControlEnabled", 18,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_IsZoomControlEnabled(TRUE); }},
      {"Settings::put_IsBuiltInErrorPageEnabled", 20,
       [](FakeObject& f) { as<ICoreWebView2Settings>(f)->put_IsBuiltInErrorPageEnabled(TRUE); }},
      {"WebMessageReceivedEventHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2WebMessageReceivedEventHandler>(f)->Invoke(nullptr, nullptr); }},
      {"WebMessageReceivedEventArgs::get_Source", 3,
       [&](FakeObject& f) { as<ICoreWebView2WebMessageReceivedEventArgs>(f)->get_Source(&text); }},
      {"WebMessageReceivedEventArgs::TryGetWebMessageAsString", 5,
       [&](FakeObject& f) { as<ICoreWebView2WebMessageReceivedEventArgs>(f)->TryGetWebMessageAsString(&text); }},
      {"WebResourceRequestedEventArgs::get_Request", 3,
       [](FakeObject& f) { as<ICoreWebView2WebResourceRequestedEventArgs>(f)->get_Request(nullptr); }},
      {"WebResourceRequestedEventArgs::put_Response", 5,
       [](FakeObject& f) { as<ICoreWebView2WebResourceRequestedEventArgs>(f)->put_Response(nullptr); }},
      {"WebResourceRequestedEventArgs::GetDeferral", 6,
       [](FakeObject& f) { as<ICoreWebView2WebResourceRequestedEventArgs>(f)->GetDeferral(nullptr); }},
      {"WebResourceRequestedEventArgs::get_ResourceContext", 7,
       [](FakeObject& f) { as<ICoreWebView2WebResourceRequestedEventArgs>(f)->get_ResourceContext(nullptr); }},
      {"WebResourceRequest::get_Uri", 3,
       [&](FakeObject& f) { as<ICoreWebView2WebResourceRequest>(f)->get_Uri(&text); }},
      {"WebResourceRequest::get_Method", 5,
       [&](FakeObject& f) { as<ICoreWebView2WebResourceRequest>(f)->get_Method(&text); }},
      {"WebResourceRequest::get_Headers", 9,
       [](FakeObject& f) { as<ICoreWebView2WebResourceRequest>(f)->get_Headers(nullptr); }},
      {"WebResourceResponse::get_Headers", 5,
       [](FakeObject& f) { as<ICoreWebView2WebResourceResponse>(f)->get_Headers(nullptr); }},
      {"WebResourceResponse::put_ReasonPhrase", 9,
       [](FakeObject& f) { as<ICoreWebView2WebResourceResponse>(f)->put_ReasonPhrase(L"OK"); }},
      {"HttpRequestHeaders::GetHeader", 3,
       [&](FakeObject& f) { as<ICoreWebView2HttpRequestHeaders>(f)->GetHeader(L"a", &text); }},
      {"HttpRequestHeaders::Contains", 5,
       [&](FakeObject& f) { as<ICoreWebView2HttpRequestHeaders>(f)->Contains(L"a", &flag); }},
      {"HttpRequestHeaders::GetIterator", 8,
       [](FakeObject& f) { as<ICoreWebView2HttpRequestHeaders>(f)->GetIterator(nullptr); }},
      {"HttpResponseHeaders::AppendHeader", 3,
       [](FakeObject& f) { as<ICoreWebView2HttpResponseHeaders>(f)->AppendHeader(L"a", L"b"); }},
      {"HttpResponseHeaders::GetIterator", 7,
       [](FakeObject& f) { as<ICoreWebView2HttpResponseHeaders>(f)->GetIterator(nullptr); }},
      {"Deferral::Complete", 3, [](FakeObject& f) { as<ICoreWebView2Deferral>(f)->Complete(); }},
      {"AddScriptCompletedHandler::Invoke", 3,
       [](FakeObject& f) {
         // A completion handler declares Invoke as its first method after the three of IUnknown,
         // which puts it at slot 3. The same holds for the other handlers in this list.
         as<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(f)->Invoke(S_OK, L"id");
       }},
      {"ExecuteScriptCompletedHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2ExecuteScriptCompletedHandler>(f)->Invoke(S_OK, L"null"); }},
      {"NavigationStartingEventArgs::get_Uri", 3,
       [&](FakeObject& f) { as<ICoreWebView2NavigationStartingEventArgs>(f)->get_Uri(&text); }},
      {"NavigationStartingEventArgs::put_Cancel", 8,
       [](FakeObject& f) { as<ICoreWebView2NavigationStartingEventArgs>(f)->put_Cancel(TRUE); }},
      {"NavigationStartingEventArgs::get_NavigationId", 9,
       [](FakeObject& f) { as<ICoreWebView2NavigationStartingEventArgs>(f)->get_NavigationId(nullptr); }},
      {"NavigationCompletedEventArgs::get_IsSuccess", 3,
       [&](FakeObject& f) { as<ICoreWebView2NavigationCompletedEventArgs>(f)->get_IsSuccess(&flag); }},
      {"NavigationCompletedEventArgs::get_WebErrorStatus", 4,
       [](FakeObject& f) { as<ICoreWebView2NavigationCompletedEventArgs>(f)->get_WebErrorStatus(nullptr); }},
      {"NewWindowRequestedEventArgs::get_Uri", 3,
       [&](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs>(f)->get_Uri(&text); }},
      {"NewWindowRequestedEventArgs::put_NewWindow", 4,
       [](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs>(f)->put_NewWindow(nullptr); }},
      {"NewWindowRequestedEventArgs::get_NewWindow", 5,
       [](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs>(f)->get_NewWindow(nullptr); }},
      {"NewWindowRequestedEventArgs::put_Handled", 6,
       [](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs>(f)->put_Handled(TRUE); }},
      {"NewWindowRequestedEventArgs::get_WindowFeatures", 10,
       [](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs>(f)->get_WindowFeatures(nullptr); }},
      {"NewWindowRequestedEventArgs::get_IsUserInitiated", 8,
       [&](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs>(f)->get_IsUserInitiated(&flag); }},
      {"NewWindowRequestedEventArgs::GetDeferral", 9,
       [](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs>(f)->GetDeferral(nullptr); }},
      {"NewWindowRequestedEventArgs2::get_Name", 11,
       [&](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs2>(f)->get_Name(&text); }},
      {"NewWindowRequestedEventArgs3::get_OriginalSourceFrameInfo", 12,
       [](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs3>(f)->get_OriginalSourceFrameInfo(nullptr); }},
      {"NewWindowRequestedEventArgs3::put_Handled (inherited)", 6,
       [](FakeObject& f) { as<ICoreWebView2NewWindowRequestedEventArgs3>(f)->put_Handled(TRUE); }},
      {"WindowFeatures::get_HasPosition", 3,
       [&](FakeObject& f) { as<ICoreWebView2WindowFeatures>(f)->get_HasPosition(&flag); }},
      {"WindowFeatures::get_HasSize", 4,
       [&](FakeObject& f) { as<ICoreWebView2WindowFeatures>(f)->get_HasSize(&flag); }},
      {"WindowFeatures::get_Left", 5, [](FakeObject& f) { as<ICoreWebView2WindowFeatures>(f)->get_Left(nullptr); }},
      {"WindowFeatures::get_Top", 6, [](FakeObject& f) { as<ICoreWebView2WindowFeatures>(f)->get_Top(nullptr); }},
      {"WindowFeatures::get_Height", 7,
       [](FakeObject& f) { as<ICoreWebView2WindowFeatures>(f)->get_Height(nullptr); }},
      {"WindowFeatures::get_Width", 8, [](FakeObject& f) { as<ICoreWebView2WindowFeatures>(f)->get_Width(nullptr); }},
      {"WindowFeatures::get_ShouldDisplayScrollBars", 12,
       [&](FakeObject& f) { as<ICoreWebView2WindowFeatures>(f)->get_ShouldDisplayScrollBars(&flag); }},
      {"FrameInfo::get_Name", 3, [&](FakeObject& f) { as<ICoreWebView2FrameInfo>(f)->get_Name(&text); }},
      {"FrameInfo::get_Source", 4, [&](FakeObject& f) { as<ICoreWebView2FrameInfo>(f)->get_Source(&text); }},
      {"ICoreWebView2::add_PermissionRequested", 23,
       [&](FakeObject& f) { as<ICoreWebView2>(f)->add_PermissionRequested(nullptr, &token); }},
      {"PermissionRequestedEventHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2PermissionRequestedEventHandler>(f)->Invoke(nullptr, nullptr); }},
      {"PermissionRequestedEventArgs::get_Uri", 3,
       [&](FakeObject& f) { as<ICoreWebView2PermissionRequestedEventArgs>(f)->get_Uri(&text); }},
      {"PermissionRequestedEventArgs::get_PermissionKind", 4,
       [](FakeObject& f) { as<ICoreWebView2PermissionRequestedEventArgs>(f)->get_PermissionKind(nullptr); }},
      {"PermissionRequestedEventArgs::get_IsUserInitiated", 5,
       [&](FakeObject& f) { as<ICoreWebView2PermissionRequestedEventArgs>(f)->get_IsUserInitiated(&flag); }},
      {"PermissionRequestedEventArgs::put_State", 7,
       [](FakeObject& f) {
         // The getter of the state comes just before, at 6, and GetDeferral follows at 8. The
         // second version of these arguments then starts at 9 and the third at 11, so an error
         // here would also move their cases.
         as<ICoreWebView2PermissionRequestedEventArgs>(f)->put_State(COREWEBVIEW2_PERMISSION_STATE_ALLOW);
       }},
      {"PermissionRequestedEventArgs::GetDeferral", 8,
       [](FakeObject& f) { as<ICoreWebView2PermissionRequestedEventArgs>(f)->GetDeferral(nullptr); }},
      {"PermissionRequestedEventArgs2::put_Handled", 10,
       [](FakeObject& f) { as<ICoreWebView2PermissionRequestedEventArgs2>(f)->put_Handled(TRUE); }},
      {"PermissionRequestedEventArgs3::get_SavesInProfile", 11,
       [&](FakeObject& f) { as<ICoreWebView2PermissionRequestedEventArgs3>(f)->get_SavesInProfile(&flag); }},
      {"PermissionRequestedEventArgs3::put_SavesInProfile", 12,
       [](FakeObject& f) { as<ICoreWebView2PermissionRequestedEventArgs3>(f)->put_SavesInProfile(FALSE); }},
      {"ICoreWebView2_4::add_DownloadStarting", 75,
       [&](FakeObject& f) { as<ICoreWebView2_4>(f)->add_DownloadStarting(nullptr, &token); }},
      {"DownloadStartingEventHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2DownloadStartingEventHandler>(f)->Invoke(nullptr, nullptr); }},
      {"DownloadStartingEventArgs::get_DownloadOperation", 3,
       [](FakeObject& f) { as<ICoreWebView2DownloadStartingEventArgs>(f)->get_DownloadOperation(nullptr); }},
      {"DownloadStartingEventArgs::put_ResultFilePath", 7,
       [](FakeObject& f) { as<ICoreWebView2DownloadStartingEventArgs>(f)->put_ResultFilePath(L"x"); }},
      {"DownloadStartingEventArgs::put_Handled", 9,
       [](FakeObject& f) { as<ICoreWebView2DownloadStartingEventArgs>(f)->put_Handled(TRUE); }},
      {"DownloadStartingEventArgs::GetDeferral", 10,
       [](FakeObject& f) { as<ICoreWebView2DownloadStartingEventArgs>(f)->GetDeferral(nullptr); }},
      {"DownloadOperation::add_StateChanged", 7,
       [&](FakeObject& f) { as<ICoreWebView2DownloadOperation>(f)->add_StateChanged(nullptr, &token); }},
      {"DownloadOperation::remove_StateChanged", 8,
       [&](FakeObject& f) { as<ICoreWebView2DownloadOperation>(f)->remove_StateChanged(token); }},
      {"DownloadOperation::get_Uri", 9, [&](FakeObject& f) { as<ICoreWebView2DownloadOperation>(f)->get_Uri(&text); }},
      {"DownloadOperation::get_ResultFilePath", 15,
       [&](FakeObject& f) { as<ICoreWebView2DownloadOperation>(f)->get_ResultFilePath(&text); }},
      {"DownloadOperation::get_State", 16,
       [](FakeObject& f) { as<ICoreWebView2DownloadOperation>(f)->get_State(nullptr); }},
      {"DownloadOperation::get_InterruptReason", 17,
       [](FakeObject& f) { as<ICoreWebView2DownloadOperation>(f)->get_InterruptReason(nullptr); }},
      {"DownloadOperation::Cancel", 18, [](FakeObject& f) { as<ICoreWebView2DownloadOperation>(f)->Cancel(); }},
      {"DownloadOperation::get_CanResume", 21,
       [&](FakeObject& f) { as<ICoreWebView2DownloadOperation>(f)->get_CanResume(&flag); }},
      {"StateChangedEventHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2StateChangedEventHandler>(f)->Invoke(nullptr, nullptr); }},
      {"LaunchingExternalUriSchemeEventHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2LaunchingExternalUriSchemeEventHandler>(f)->Invoke(nullptr, nullptr); }},
      {"LaunchingExternalUriSchemeEventArgs::get_Uri", 3,
       [&](FakeObject& f) { as<ICoreWebView2LaunchingExternalUriSchemeEventArgs>(f)->get_Uri(&text); }},
      {"LaunchingExternalUriSchemeEventArgs::get_InitiatingOrigin", 4,
       [&](FakeObject& f) { as<ICoreWebView2LaunchingExternalUriSchemeEventArgs>(f)->get_InitiatingOrigin(&text); }},
      {"LaunchingExternalUriSchemeEventArgs::get_IsUserInitiated", 5,
       [&](FakeObject& f) { as<ICoreWebView2LaunchingExternalUriSchemeEventArgs>(f)->get_IsUserInitiated(&flag); }},
      {"LaunchingExternalUriSchemeEventArgs::put_Cancel", 7,
       [](FakeObject& f) { as<ICoreWebView2LaunchingExternalUriSchemeEventArgs>(f)->put_Cancel(TRUE); }},
      {"LaunchingExternalUriSchemeEventArgs::GetDeferral", 8,
       [](FakeObject& f) { as<ICoreWebView2LaunchingExternalUriSchemeEventArgs>(f)->GetDeferral(nullptr); }},
      {"DocumentTitleChangedEventHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2DocumentTitleChangedEventHandler>(f)->Invoke(nullptr, nullptr); }},
      {"WindowCloseRequestedEventHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2WindowCloseRequestedEventHandler>(f)->Invoke(nullptr, nullptr); }},
      {"ProcessFailedEventHandler::Invoke", 3,
       [](FakeObject& f) { as<ICoreWebView2ProcessFailedEventHandler>(f)->Invoke(nullptr, nullptr); }},
      {"ProcessFailedEventArgs::get_ProcessFailedKind", 3,
       [](FakeObject& f) { as<ICoreWebView2ProcessFailedEventArgs>(f)->get_ProcessFailedKind(nullptr); }},
  };
  for (const auto& c : cases) {
    // A new fake may well get the same address as the one before, so the recorded pointer has to
    // be cleared as well as the slot.
    FakeObject fake;
    hit_slot = no_slot;
    hit_self = nullptr;
    // The virtual call reads the table pointer from the fake, takes the entry the compiler chose
    // and so runs one record function, which fills in both globals.
    c.call(fake);
    // Both the slot and the object must match. The message shows only slots: two equal numbers
    // mean that the slot was right and the object pointer wrong, and a huge number is no_slot,
    // meaning that no recording function ran.
    check(hit_slot == c.slot && hit_self == &fake,
          std::string(c.method) + " landed on slot " + std::to_string(hit_slot) + ", not " + std::to_string(c.slot));
  }
}

// The runtime calls the program's handlers by slot number; an implementation made from our declarations
// must answer at slot 3 and receive the arguments in order.
class EnvironmentHandler final : public wv::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler {
 public:
  // The test below never asks for another interface, so every request is refused. A refused query
  // must still set the output to null, as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The handler lives on the stack of the test and is not freed through its count, so both
  // counting methods return a fixed 1 and do nothing else.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Keeps what arrived so that the test can compare it. The interface pointer is only borrowed: no
  // reference is added, and no method is called on it.
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, wv::ICoreWebView2Environment* result) override {
    received_error = errorCode;
    received_environment = result;
    return S_OK;
  }
  // Starts as S_OK, so the E_ABORT sent by the test can be there only if Invoke stored it.
  HRESULT received_error = S_OK;
  wv::ICoreWebView2Environment* received_environment = nullptr;
};

// The reverse of the slot table test: here the object is real and the call is made by number, the
// way a caller without our declarations would make it. The function type uses void* for both
// pointers, which are passed in the same way as interface pointers.
void handlers_answer_at_their_slot() {
  using Invoke = HRESULT(STDMETHODCALLTYPE*)(void* self, HRESULT errorCode, void* result);
  EnvironmentHandler handler;
  // Serves only as a recognisable address to hand over; no call is made through it.
  FakeObject environment;
  // Read the table pointer as the runtime does: the first word of the object.
  const Invoke* vtable = nullptr;
  // Copying the bytes avoids reading the object through an unrelated type. It works because the
  // handler has a single chain of base interfaces, so its one table pointer lies at offset 0.
  std::memcpy(&vtable, static_cast<const void*>(&handler), sizeof vtable);
  // Entries 0 to 2 belong to IUnknown, so 3 is Invoke. The handler is passed by hand as `this`.
  // E_ABORT is used because it differs from the initial S_OK, which a lost argument would leave in
  // place.
  const HRESULT answer = vtable[3](&handler, E_ABORT, &environment);
  // The return value shows that the right function answered, and the two stored values show the
  // order. With swapped parameters the error field would hold part of the address instead of
  // E_ABORT.
  check(answer == S_OK && handler.received_error == E_ABORT &&
            handler.received_environment == reinterpret_cast<wv::ICoreWebView2Environment*>(&environment),
        "the environment handler's Invoke answers at slot 3 with its arguments in order");
}

// Compares ids built from text with the platform's own constants for the same interfaces. The
// first text writes C000 and the second c000, so digits in either case must give the same value.
void interface_ids_are_read_as_written() {
  check(wv::same_guid(wv::make_guid("00000000-0000-0000-C000-000000000046"), IID_IUnknown), "IUnknown id");
  check(wv::same_guid(wv::make_guid("0000000c-0000-0000-c000-000000000046"), IID_IStream), "IStream id");
  // constexpr makes the compiler evaluate the id, so the text has to be readable at compile time.
  constexpr GUID environment = wv::ICoreWebView2Environment::iid;
  // Pins where each part of the text goes: the first three groups become the numbers Data1 to
  // Data3, while the rest fills Data4 byte by byte from the left. The fourth group A296 gives 0xA2
  // and then 0x96, and the id's last two digits land in Data4[7]. A mistake stops the build
  // instead of failing at run time.
  static_assert(environment.Data1 == 0xB96D755E && environment.Data2 == 0x0319 && environment.Data3 == 0x4E92 &&
                environment.Data4[0] == 0xA2 && environment.Data4[1] == 0x96 && environment.Data4[7] == 0xFC);
  // A derived interface without an `iid` of its own would still compile, because the name would be
  // found in its base. It would then ask for the older version, which this comparison catches.
  check(!wv::same_guid(wv::ICoreWebView2::iid, wv::ICoreWebView2_3::iid), "versions have ids of their own");
}

// Answers for IUnknown and ICoreWebView2Deferral only, and counts references.
class CountedDeferral final : public wv::ICoreWebView2Deferral {
 public:
  // A successful query hands out a reference that the receiver must release, so the count goes up
  // by one. A refusal sets the output to null and leaves the count alone, which the case of the
  // missing interface below relies on.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (IsEqualGUID(id, IID_IUnknown) || IsEqualGUID(id, wv::ICoreWebView2Deferral::iid)) {
      *out = static_cast<wv::ICoreWebView2Deferral*>(this);
      // The new reference belongs to whoever receives the pointer, so it is taken before
      // returning.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Returns the count after the change, as COM does. A plain long is enough, since these tests use
  // a single thread.
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
  // Never deletes the object, because it lives on the stack of the test loop. That also keeps
  // `references` readable after the last pointer is gone, so one release too many shows as a count
  // that is too low.
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
  // Returning S_OK lets the query case below prove that the pointer it got can really be called.
  HRESULT STDMETHODCALLTYPE Complete() override { return S_OK; }
  // Starts at 1 for the creator's own reference. Balanced use of the pointers must bring the count
  // back to 1.
  long references = 1;
};

// Each case makes its pointers inside a lambda and returns the count as it stands before they are
// destroyed. The loop reads the count again after the lambda has ended, so it sees both what the
// pointers hold and what they give back.
void com_ptr_keeps_references_balanced() {
  using wv::ComPtr;
  struct Case {
    const char* name;
    std::function<long(CountedDeferral&)> run;  // returns the count while its pointers live
    long during;
    long after;  // once they are gone
  };
  const std::vector<Case> cases{
      {"adopt takes the caller's reference",
       [](CountedDeferral& d) {
         // adopt takes over the existing reference without adding one, so the count is still 1
         // here. The next line makes it 2, and p's release at the end leaves 1; without that extra
         // reference it would fall to 0.
         auto p = ComPtr<wv::ICoreWebView2Deferral>::adopt(&d);
         d.AddRef();  // what the owner gives up when p goes
         return d.references;
       },
       2, 1},
      {"retain takes one of its own",
       [](CountedDeferral& d) {
         // retain adds a reference, taking the count from 1 to 2. The destructor releases that
         // one, and the creator's remains.
         auto p = ComPtr<wv::ICoreWebView2Deferral>::retain(&d);
         return d.references;
       },
       2, 1},
      {"copies share, each with a reference",
       [](CountedDeferral& d) {
         auto p = ComPtr<wv::ICoreWebView2Deferral>::retain(&d);
         // Copying adds a reference for q: 1, then 2 for p, then 3. Both destructors release,
         // which brings the count back to 1.
         auto q = p;
         return d.references;
       },
       3, 1},
      {"moves hand the reference on",
       [](CountedDeferral& d) {
         auto p = ComPtr<wv::ICoreWebView2Deferral>::retain(&d);
         // The move passes p's reference to q without touching the count, which stays at 2. Only q
         // then has something to release.
         auto q = std::move(p);
         // A moved-from pointer must be empty. -1 marks a broken rule, and since no case expects a
         // negative count, it always fails the check.
         return p ? -1 : d.references;
       },
       2, 1},
      {"put drops what was held",
       [](CountedDeferral& d) {
         auto p = ComPtr<wv::ICoreWebView2Deferral>::retain(&d);
         // put() releases the held reference and gives the address of the now empty pointer, ready
         // to be filled as an output argument. The condition is evaluated before the count is
         // read, so the count is already down from 2 to 1. Without the release, filling the
         // pointer would leak the old reference.
         return *p.put() == nullptr ? d.references : -1;
       },
       1, 1},
      {"detach hands the reference out",
       [](CountedDeferral& d) {
         auto p = ComPtr<wv::ICoreWebView2Deferral>::retain(&d);
         // After detach, p is empty and its reference belongs to `raw`, so the count stays at 2
         // and p's destructor releases nothing.
         wv::ICoreWebView2Deferral* raw = p.detach();
         // Read before the release below, which would lower it to 1.
         const long count = d.references;
         // Gives back by hand what p no longer owns; without this the count would end at 2.
         raw->Release();
         return count;
       },
       2, 1},
      {"query finds an interface by our id",
       [](CountedDeferral& d) {
         auto p = ComPtr<IUnknown>::retain(&d);
         // The query goes through QueryInterface with the id from our declaration. That call
         // already adds the reference q owns, so the count goes 1, 2, 3; adding another for q
         // would give 4.
         auto q = p.query<wv::ICoreWebView2Deferral>();
         // Calling Complete through q shows that the pointer works as the interface asked for,
         // beyond not being null.
         return q && q->Complete() == S_OK ? d.references : -1;
       },
       3, 1},
      {"query of a missing interface is empty",
       [](CountedDeferral& d) {
         auto p = ComPtr<wv::ICoreWebView2Deferral>::retain(&d);
         // CountedDeferral refuses this id, so q stays empty and adds nothing. The count of 2 is
         // the creator's reference and p's.
         auto q = p.query<wv::ICoreWebView2Settings>();
         return q ? -1 : d.references;
       },
       2, 1},
  };
  for (const auto& c : cases) {
    // A new object for each case, so the count starts at 1 again and an imbalance cannot spread to
    // the next case.
    CountedDeferral deferral;
    // Kept as a statement of its own: the lambda has to finish, and its pointers have to be
    // destroyed, before the final count is read below.
    const long during = c.run(deferral);
    check(during == c.during && deferral.references == c.after,
          std::string(c.name) + ": " + std::to_string(during) + " then " + std::to_string(deferral.references));
  }
}

}  // namespace

// Runs the groups one after another without a test framework and reports through the exit code.
// Each group sets up its own objects, so their order does not matter.
int main() {
  calls_land_on_their_slots();
  handlers_answer_at_their_slot();
  interface_ids_are_read_as_written();
  com_ptr_keeps_references_balanced();
  // Size decides how a structure is passed by value on x64: one of 1, 2, 4 or 8 bytes travels in a
  // register and others by pointer. The token and the colour are both passed by value in the calls
  // above, so a wrong size could change what the callee receives even when the slot is right.
  static_assert(sizeof(wv::EventRegistrationToken) == 8 && sizeof(wv::COREWEBVIEW2_COLOR) == 4);
  static_assert(sizeof(wv::COREWEBVIEW2_WEB_RESOURCE_CONTEXT) == 4 && sizeof(wv::RuntimeKind) == 4);
  // Getters such as get_PermissionKind write the value through a pointer. A smaller type on our
  // side would let such a write run over its neighbours in memory.
  static_assert(sizeof(wv::COREWEBVIEW2_PERMISSION_KIND) == 4 && sizeof(wv::COREWEBVIEW2_PERMISSION_STATE) == 4);
  // The same holds for get_State and get_InterruptReason of a download, which also fill a variable
  // supplied by the caller.
  static_assert(sizeof(wv::COREWEBVIEW2_DOWNLOAD_STATE) == 4 && sizeof(wv::COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON) == 4);
  if (failed == 0) std::printf("all binding checks passed\n");
  // The exit code says only whether something failed; the FAILED lines printed before it say what.
  return failed == 0 ? 0 : 1;
}
