// Every interface the fake touches, as its methods in vtable order, copied from the facts sheet's slot
// tables. A vtable entry is placed with slot(table, name, number): the number is the sheet's slot column,
// so the name list and the slot column check each other when the fake is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace fake {

// The index of a name is its vtable slot. Inserting, dropping or swapping a name therefore moves
// every later method, and a call through the table would reach the wrong function.
template <std::size_t N>
using Methods = std::array<std::string_view, N>;

// Being consteval, it leaves only a constant in the program. slot(controller_methods, "Close", 24)
// finds the name at index 24, agrees with the number and yields 24. With 23 the build would stop,
// as it would for a misspelt name.
template <std::size_t N>
consteval std::size_t slot(const Methods<N>& methods, std::string_view name, std::size_t sheet_slot) {
  for (std::size_t i = 0; i < N; ++i) {
    if (methods[i] == name) {
      // A throw reached during constant evaluation is a compile error, so no exception can come
      // from here at run time.
      if (i != sheet_slot) throw "the method list and the slot number disagree";
      return i;
    }
  }
  throw "no such method";
}

// Every COM interface starts with these three, which puts the first method of its own at slot 3.
// The macro is undefined again after the last list, so it does not leak into files that include
// this one.
#define FAKE_UNKNOWN "QueryInterface", "AddRef", "Release"

// Implemented by the fake (the program calls in).

inline constexpr Methods<8> environment_methods{
    FAKE_UNKNOWN, "CreateCoreWebView2Controller", "CreateWebResourceResponse", "get_BrowserVersionString",
    "add_NewBrowserVersionAvailable", "remove_NewBrowserVersionAvailable"};

// ICoreWebView2Controller4 with everything it inherits.
inline constexpr Methods<38> controller_methods{
    FAKE_UNKNOWN,
    "get_IsVisible", "put_IsVisible", "get_Bounds", "put_Bounds", "get_ZoomFactor", "put_ZoomFactor",
    "add_ZoomFactorChanged", "remove_ZoomFactorChanged", "SetBoundsAndZoomFactor", "MoveFocus",
    "add_MoveFocusRequested", "remove_MoveFocusRequested", "add_GotFocus", "remove_GotFocus", "add_LostFocus",
    "remove_LostFocus", "add_AcceleratorKeyPressed", "remove_AcceleratorKeyPressed", "get_ParentWindow",
    "put_ParentWindow", "NotifyParentWindowPositionChanged", "Close", "get_CoreWebView2",
    // Controller2
    "get_DefaultBackgroundColor", "put_DefaultBackgroundColor",
    // Controller3
    "get_RasterizationScale", "put_RasterizationScale", "get_ShouldDetectMonitorScaleChanges",
    "put_ShouldDetectMonitorScaleChanges", "add_RasterizationScaleChanged", "remove_RasterizationScaleChanged",
    "get_BoundsMode", "put_BoundsMode",
    // Controller4
    "get_AllowExternalDrop", "put_AllowExternalDrop"};

// ICoreWebView2_18 with everything it inherits: the fake answers for versions 4 (downloads) and 18 (outside
// schemes); the slots between are there only to put those at their places.
inline constexpr Methods<119> webview_methods{
    FAKE_UNKNOWN,
    "get_Settings", "get_Source", "Navigate", "NavigateToString", "add_NavigationStarting",
    "remove_NavigationStarting", "add_ContentLoading", "remove_ContentLoading", "add_SourceChanged",
    "remove_SourceChanged", "add_HistoryChanged", "remove_HistoryChanged", "add_NavigationCompleted",
    "remove_NavigationCompleted", "add_FrameNavigationStarting", "remove_FrameNavigationStarting",
    "add_FrameNavigationCompleted", "remove_FrameNavigationCompleted", "add_ScriptDialogOpening",
    "remove_ScriptDialogOpening", "add_PermissionRequested", "remove_PermissionRequested", "add_ProcessFailed",
    "remove_ProcessFailed", "AddScriptToExecuteOnDocumentCreated", "RemoveScriptToExecuteOnDocumentCreated",
    "ExecuteScript", "CapturePreview", "Reload", "PostWebMessageAsJson", "PostWebMessageAsString",
    "add_WebMessageReceived", "remove_WebMessageReceived", "CallDevToolsProtocolMethod", "get_BrowserProcessId",
    "get_CanGoBack", "get_CanGoForward", "GoBack", "GoForward", "GetDevToolsProtocolEventReceiver", "Stop",
    "add_NewWindowRequested", "remove_NewWindowRequested", "add_DocumentTitleChanged",
    "remove_DocumentTitleChanged", "get_DocumentTitle", "AddHostObjectToScript", "RemoveHostObjectFromScript",
    "OpenDevToolsWindow", "add_ContainsFullScreenElementChanged", "remove_ContainsFullScreenElementChanged",
    "get_ContainsFullScreenElement", "add_WebResourceRequested", "remove_WebResourceRequested",
    "AddWebResourceRequestedFilter", "RemoveWebResourceRequestedFilter", "add_WindowCloseRequested",
    "remove_WindowCloseRequested",
    // ICoreWebView2_2
    "add_WebResourceResponseReceived", "remove_WebResourceResponseReceived", "NavigateWithWebResourceRequest",
    "add_DOMContentLoaded", "remove_DOMContentLoaded", "get_CookieManager", "get_Environment",
    // ICoreWebView2_3
    "TrySuspend", "Resume", "get_IsSuspended", "SetVirtualHostNameToFolderMapping",
    "ClearVirtualHostNameToFolderMapping",
    // ICoreWebView2_4
    "add_FrameCreated", "remove_FrameCreated", "add_DownloadStarting", "remove_DownloadStarting",
    // ICoreWebView2_5
    "add_ClientCertificateRequested", "remove_ClientCertificateRequested",
    // ICoreWebView2_6
    "OpenTaskManagerWindow",
    // ICoreWebView2_7
    "PrintToPdf",
    // ICoreWebView2_8
    "add_IsMutedChanged", "remove_IsMutedChanged", "get_IsMuted", "put_IsMuted",
    "add_IsDocumentPlayingAudioChanged", "remove_IsDocumentPlayingAudioChanged", "get_IsDocumentPlayingAudio",
    // ICoreWebView2_9
    "add_IsDefaultDownloadDialogOpenChanged", "remove_IsDefaultDownloadDialogOpenChanged",
    "get_IsDefaultDownloadDialogOpen", "OpenDefaultDownloadDialog", "CloseDefaultDownloadDialog",
    "get_DefaultDownloadDialogCornerAlignment", "put_DefaultDownloadDialogCornerAlignment",
    "get_DefaultDownloadDialogMargin", "put_DefaultDownloadDialogMargin",
    // ICoreWebView2_10
    "add_BasicAuthenticationRequested", "remove_BasicAuthenticationRequested",
    // ICoreWebView2_11
    "CallDevToolsProtocolMethodForSession", "add_ContextMenuRequested", "remove_ContextMenuRequested",
    // ICoreWebView2_12
    "add_StatusBarTextChanged", "remove_StatusBarTextChanged", "get_StatusBarText",
    // ICoreWebView2_13
    "get_Profile",
    // ICoreWebView2_14
    "add_ServerCertificateErrorDetected", "remove_ServerCertificateErrorDetected",
    "ClearServerCertificateErrorActions",
    // ICoreWebView2_15
    "add_FaviconChanged", "remove_FaviconChanged", "get_FaviconUri", "GetFavicon",
    // ICoreWebView2_16
    "Print", "ShowPrintUI", "PrintToPdfStream",
    // ICoreWebView2_17
    "PostSharedBufferToScript",
    // ICoreWebView2_18
    "add_LaunchingExternalUriScheme", "remove_LaunchingExternalUriScheme"};

// ICoreWebView2Settings3 with everything it inherits.
inline constexpr Methods<25> settings_methods{
    FAKE_UNKNOWN,
    "get_IsScriptEnabled", "put_IsScriptEnabled", "get_IsWebMessageEnabled", "put_IsWebMessageEnabled",
    "get_AreDefaultScriptDialogsEnabled", "put_AreDefaultScriptDialogsEnabled", "get_IsStatusBarEnabled",
    "put_IsStatusBarEnabled", "get_AreDevToolsEnabled", "put_AreDevToolsEnabled",
    "get_AreDefaultContextMenusEnabled", "put_AreDefaultContextMenusEnabled", "get_AreHostObjectsAllowed",
    "put_AreHostObjectsAllowed", "get_IsZoomControlEnabled", "put_IsZoomControlEnabled",
    "get_IsBuiltInErrorPageEnabled", "put_IsBuiltInErrorPageEnabled",
    // Settings2
    "get_UserAgent", "put_UserAgent",
    // Settings3
    "get_AreBrowserAcceleratorKeysEnabled", "put_AreBrowserAcceleratorKeysEnabled"};

// Three text getters at slots 3 to 5. The last may refuse: the test expects E_INVALIDARG from it
// when the page posted an object.
inline constexpr Methods<6> web_message_args_methods{FAKE_UNKNOWN, "get_Source", "get_WebMessageAsJson",
                                                     "TryGetWebMessageAsString"};

// put_Response at 5 and GetDeferral at 6 work together: a handler that takes a deferral may return
// first and set the response later, before it completes the deferral.
inline constexpr Methods<8> web_resource_requested_args_methods{
    FAKE_UNKNOWN, "get_Request", "get_Response", "put_Response", "GetDeferral", "get_ResourceContext"};

// Getter and setter alternate from slot 3 to 8; the headers at 9 have a getter only.
inline constexpr Methods<10> web_resource_request_methods{
    FAKE_UNKNOWN, "get_Uri", "put_Uri", "get_Method", "put_Method", "get_Content", "put_Content", "get_Headers"};

// The headers at slot 5 have no setter, which shifts the pairs after them: the status code is at 6
// and 7, the reason phrase at 8 and 9.
inline constexpr Methods<10> web_resource_response_methods{
    FAKE_UNKNOWN,   "get_Content",    "put_Content",     "get_Headers",    "get_StatusCode",
    "put_StatusCode", "get_ReasonPhrase", "put_ReasonPhrase"};

// The order differs from the response headers below, so slots cannot be carried over: GetHeader is
// at 3 here and at 5 there, Contains at 5 here and at 4 there.
inline constexpr Methods<9> http_request_headers_methods{
    FAKE_UNKNOWN, "GetHeader", "GetHeaders", "Contains", "SetHeader", "RemoveHeader", "GetIterator"};

// AppendHeader comes first, and there is neither SetHeader nor RemoveHeader as in the request's
// list.
inline constexpr Methods<8> http_response_headers_methods{
    FAKE_UNKNOWN, "AppendHeader", "Contains", "GetHeader", "GetHeaders", "GetIterator"};

// Complete is the one method of its own; the test calls it at slot 3 after setting the response.
inline constexpr Methods<4> deferral_methods{FAKE_UNKNOWN, "Complete"};

// The getter of Cancel at slot 7 comes before its setter at 8. get_NavigationId is at 9 here, but
// at 5 in the arguments of the completed event.
inline constexpr Methods<10> navigation_starting_args_methods{
    FAKE_UNKNOWN,  "get_Uri",    "get_IsUserInitiated", "get_IsRedirected", "get_RequestHeaders",
    "get_Cancel", "put_Cancel", "get_NavigationId"};

// failure_args.cpp fills slots 3 to 5 by these names.
inline constexpr Methods<6> navigation_completed_args_methods{FAKE_UNKNOWN, "get_IsSuccess", "get_WebErrorStatus",
                                                              "get_NavigationId"};

// Four entries in all, of which get_ProcessFailedKind at slot 3 is the only one beyond IUnknown.
inline constexpr Methods<4> process_failed_args_methods{FAKE_UNKNOWN, "get_ProcessFailedKind"};

// ICoreWebView2NewWindowRequestedEventArgs2 with everything it inherits. The setter of NewWindow comes
// before its getter.
inline constexpr Methods<12> new_window_requested_args_methods{
    FAKE_UNKNOWN,         "get_Uri",           "put_NewWindow", "get_NewWindow",     "put_Handled",
    "get_Handled",        "get_IsUserInitiated", "GetDeferral", "get_WindowFeatures", "get_Name"};

// Height at slot 7 comes before width at 8, against the usual order. Both getters look alike to a
// caller, so a swap would compile and only give wrong sizes.
inline constexpr Methods<13> window_features_methods{
    FAKE_UNKNOWN, "get_HasPosition", "get_HasSize", "get_Left", "get_Top", "get_Height", "get_Width",
    "get_ShouldDisplayMenuBar", "get_ShouldDisplayStatus", "get_ShouldDisplayToolbar", "get_ShouldDisplayScrollBars"};

// ICoreWebView2PermissionRequestedEventArgs3 with everything it inherits.
inline constexpr Methods<13> permission_requested_args_methods{
    FAKE_UNKNOWN, "get_Uri", "get_PermissionKind", "get_IsUserInitiated", "get_State", "put_State", "GetDeferral",
    "get_Handled", "put_Handled", "get_SavesInProfile", "put_SavesInProfile"};

// Three getter and setter pairs follow the operation at slot 3: Cancel at 4 and 5, ResultFilePath
// at 6 and 7, Handled at 8 and 9. The deferral comes last, at 10.
inline constexpr Methods<11> download_starting_args_methods{
    FAKE_UNKNOWN, "get_DownloadOperation", "get_Cancel", "put_Cancel", "get_ResultFilePath", "put_ResultFilePath",
    "get_Handled", "put_Handled", "GetDeferral"};

// The three event pairs fill slots 3 to 8, each remove_ right after its add_, as fill_event_pair
// requires. The plain getters begin at 9 and the actions at 18, with get_CanResume last at 21.
inline constexpr Methods<22> download_operation_methods{
    FAKE_UNKNOWN, "add_BytesReceivedChanged", "remove_BytesReceivedChanged", "add_EstimatedEndTimeChanged",
    "remove_EstimatedEndTimeChanged", "add_StateChanged", "remove_StateChanged", "get_Uri", "get_ContentDisposition",
    "get_MimeType", "get_TotalBytesToReceive", "get_BytesReceived", "get_EstimatedEndTime", "get_ResultFilePath",
    "get_State", "get_InterruptReason", "Cancel", "Pause", "Resume", "get_CanResume"};

// Cancel has its getter at slot 6 and its setter at 7, one place earlier than in the arguments of
// the navigation starting event.
inline constexpr Methods<9> launching_external_uri_scheme_args_methods{
    FAKE_UNKNOWN, "get_Uri", "get_InitiatingOrigin", "get_IsUserInitiated", "get_Cancel", "put_Cancel", "GetDeferral"};

// Implemented by the program (the fake calls in).

// Every completion and event handler: IUnknown and one Invoke.
inline constexpr Methods<4> handler_methods{FAKE_UNKNOWN, "Invoke"};

// Getter and setter alternate from slot 3 to 10. The Options object of the host test is laid out
// by this list and has two of its places checked against it.
inline constexpr Methods<11> environment_options_methods{
    FAKE_UNKNOWN,
    "get_AdditionalBrowserArguments", "put_AdditionalBrowserArguments", "get_Language", "put_Language",
    "get_TargetCompatibleBrowserVersion", "put_TargetCompatibleBrowserVersion",
    "get_AllowSingleSignOnUsingOSPrimaryAccount", "put_AllowSingleSignOnUsingOSPrimaryAccount"};

// Starts with IUnknown again instead of continuing the list above, since it is an interface of its
// own: slot 3 here is a different method from slot 3 there.
inline constexpr Methods<5> environment_options2_methods{FAKE_UNKNOWN, "get_ExclusiveUserDataFolderAccess",
                                                         "put_ExclusiveUserDataFolderAccess"};

// Also an interface of its own, with a getter at slot 3 and a setter at 4.
inline constexpr Methods<5> environment_options4_methods{FAKE_UNKNOWN, "GetCustomSchemeRegistrations",
                                                         "SetCustomSchemeRegistrations"};

// The scheme name at slot 3 has a getter only, so the pairs start at 4: TreatAsSecure at 4 and 5,
// the allowed origins at 6 and 7, the authority component at 8 and 9.
inline constexpr Methods<10> custom_scheme_registration_methods{
    FAKE_UNKNOWN,        "get_SchemeName",    "get_TreatAsSecure",        "put_TreatAsSecure",
    "GetAllowedOrigins", "SetAllowedOrigins", "get_HasAuthorityComponent", "put_HasAuthorityComponent"};

// The response content: ISequentialStream's Read is the one method the fake needs.
inline constexpr Methods<5> sequential_stream_methods{FAKE_UNKNOWN, "Read", "Write"};

#undef FAKE_UNKNOWN

// A list shorter than its declared size would leave empty names at its end and hide a missing method.
template <std::size_t N>
consteval bool complete(const Methods<N>& methods) {
  // Elements without an initializer are empty string_views: a list declared as Methods<6> but
  // given five names ends in an empty one and is refused. Too many names need no test here, as the
  // compiler rejects surplus initializers itself.
  for (const auto name : methods)
    if (name.empty()) return false;
  return true;
}
// The lists are named one by one, so a new table is only covered once it has been added here. The
// check concerns length alone; the order of the names is compared with the sheet's numbers where
// slot is used.
static_assert(complete(environment_methods) && complete(controller_methods) && complete(webview_methods) &&
              complete(settings_methods) && complete(web_message_args_methods) &&
              complete(web_resource_requested_args_methods) && complete(web_resource_request_methods) &&
              complete(web_resource_response_methods) && complete(http_request_headers_methods) &&
              complete(http_response_headers_methods) && complete(deferral_methods) &&
              complete(navigation_starting_args_methods) && complete(navigation_completed_args_methods) &&
              complete(process_failed_args_methods) && complete(new_window_requested_args_methods) &&
              complete(window_features_methods) && complete(permission_requested_args_methods) &&
              complete(launching_external_uri_scheme_args_methods) && complete(download_starting_args_methods) &&
              complete(download_operation_methods) &&
              complete(handler_methods) &&
              complete(environment_options_methods) && complete(environment_options2_methods) &&
              complete(environment_options4_methods) && complete(custom_scheme_registration_methods) &&
              complete(sequential_stream_methods));

}  // namespace fake
