/*
 * Gives the program its handle on one page: it loads addresses, runs scripts, exchanges messages,
 * registers event handlers and filters the requests it wants to answer. Control goes both ways,
 * since the program calls these methods and the runtime calls back the handlers it was given. Each
 * numbered version derives from the one before, so a pointer to a later version also serves the
 * earlier methods. The runtime implements the methods and finds them by position alone, so every
 * declaration must stay in its place with its exact parameters, including those the program has no
 * use for.
 */
#pragma once

// The page-level object: navigation, scripts, messages to and from the page, resource interception,
// and its later versions reached by QueryInterface.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

// Named only for the slots of the later versions below.
struct ICoreWebView2FrameCreatedEventHandler;
// These stay incomplete, which is enough for a pointer parameter. A method that uses one can keep
// its slot without the interface being described.
struct ICoreWebView2DownloadStartingEventHandler;
struct ICoreWebView2ClientCertificateRequestedEventHandler;
struct ICoreWebView2PrintSettings;
struct ICoreWebView2PrintToPdfCompletedHandler;
struct ICoreWebView2IsMutedChangedEventHandler;
struct ICoreWebView2IsDocumentPlayingAudioChangedEventHandler;
struct ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler;
struct ICoreWebView2BasicAuthenticationRequestedEventHandler;
struct ICoreWebView2ContextMenuRequestedEventHandler;
struct ICoreWebView2StatusBarTextChangedEventHandler;
struct ICoreWebView2Profile;
struct ICoreWebView2ServerCertificateErrorDetectedEventHandler;
struct ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler;
struct ICoreWebView2FaviconChangedEventHandler;
struct ICoreWebView2GetFaviconCompletedHandler;
struct ICoreWebView2PrintCompletedHandler;
struct ICoreWebView2PrintToPdfStreamCompletedHandler;
struct ICoreWebView2SharedBuffer;
struct ICoreWebView2LaunchingExternalUriSchemeEventHandler;
struct ICoreWebView2ExecuteScriptWithResultCompletedHandler;
// An enumeration with a fixed underlying type is complete without its values, so it can be passed
// by value below. Without the `: std::int32_t` these declarations would not compile.
enum COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT : std::int32_t;
enum COREWEBVIEW2_FAVICON_IMAGE_FORMAT : std::int32_t;
enum COREWEBVIEW2_PRINT_DIALOG_KIND : std::int32_t;
enum COREWEBVIEW2_SHARED_BUFFER_ACCESS : std::int32_t;
enum COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL : std::int32_t;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

// IUnknown takes slots 0 to 2 and the 58 methods here take 3 to 60. ICoreWebView2_2 therefore
// starts at slot 61, and one method too many or too few here shifts every later version.
struct ICoreWebView2 : IUnknown {
  // The id for QueryInterface. It belongs to exactly this list of methods, so it must change
  // together with the declarations and not alone. As a static member it adds nothing to the
  // object's layout.
  static constexpr GUID iid = make_guid("76ECEACB-0462-4D94-AC83-423A6793775E");
  // Returns a reference that the caller releases. ICoreWebView2Settings2 and later are obtained
  // from this pointer.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  // The text is allocated for the caller, who frees it with CoTaskMemFree; take_runtime_string
  // converts and frees in one step.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  // Only starts the navigation. Success here means that the address was accepted; how the load
  // ended arrives through NavigationCompleted. The address needs its scheme, since a bare host
  // name is refused.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  // The document gets no address of its own, so relative links in it have nothing to resolve
  // against. The runtime also limits the size of the text, so large pages need a real address or
  // an intercepted request.
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;
  // The pattern for all events here: the add_ method fills `token`, and the matching remove_
  // method takes it back by value. Keep the token as long as the handler may have to be removed,
  // and use it only with the event it came from.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* eventHandler,
                                                       EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* eventHandler,
                                                      EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* eventHandler,
                                                       EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                                                            EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
  // Takes the same handler type as add_NavigationStarting. One object registered for both gets
  // both through the same Invoke with the same `sender`, so use separate objects where frames and
  // the top-level page need different treatment.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* eventHandler,
                                                            EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
  // The handler and the answer it gives are declared in permissions.hpp. Register it before the
  // first navigation, or an early request gets the runtime's default treatment.
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* eventHandler,
                                                            EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
  // After the browser process has exited, this object is no longer usable and a new one has to be
  // created; after a render process exit, Reload can bring the page back.
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* eventHandler,
                                                      EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
  // Applies to documents created after the registration, not to the one already loaded.
  // Registration finishes asynchronously, so a script the first page depends on needs its
  // completion handler to run before Navigate is called.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  // Takes the id that the completion handler above received as `result`, not the script's text.
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  // Runs in the document loaded at that moment and returns before the script has run. The value
  // comes to the handler as JSON, so a script that yields the string ok delivers "ok" with its
  // quotes, and one that yields undefined delivers null.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                                  ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  // Held for its slot; the image format is an enumeration without named values in types.hpp, so a
  // caller would have to define them first.
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat,
                                                   IStream* imageStream,
                                                   ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // The text must be valid JSON, and the page receives the parsed value. With {"n":1} the page's
  // event data is an object whose n is 1.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
  // The page receives the text as it is, as a string. The same {"n":1} sent this way arrives as
  // seven characters that the page would have to parse itself.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
  // Add the handler before navigating, because messages posted while none is registered are not
  // kept for later.
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
  // The answer comes to the handler as JSON and not through the return value, which only reports
  // whether the call was accepted.
  virtual HRESULT STDMETHODCALLTYPE
  CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  // The id is valid only while that process runs; Windows may give the same number to another
  // process afterwards.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE
  GetDevToolsProtocolEventReceiver(LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  // Raised for window.open and for links that open a new window. Unless the handler marks the
  // request as handled, the runtime opens a window of its own outside the program's control.
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* eventHandler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;
  // The event brings no title with it. The handler calls get_DocumentTitle on `sender` and frees
  // the text it gets.
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(
      ICoreWebView2DocumentTitleChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
  // Makes a COM object callable from the page's scripts under `name`, so every page loaded while
  // it is registered can reach its methods. It has an effect only while AreHostObjectsAllowed is
  // on in the settings.
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* containsFullScreenElement) = 0;
  // Stays silent until at least one filter has been added. Handler and filter are independent:
  // removing the handler leaves the filters in place, and the other way round.
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
  // `uri` may hold the wildcards * and ?, and a request has to match both the pattern and the
  // context. This form covers requests of the page's own document; ICoreWebView2_22 adds a variant
  // that names the sources.
  virtual HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
  // Needs the same `uri` text and the same context as the call that added the filter; it does not
  // look for patterns that merely overlap.
  virtual HRESULT STDMETHODCALLTYPE
  RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
  // The runtime only reports the page's window.close(); whether the surrounding window closes is
  // up to the program.
  virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
      ICoreWebView2WindowCloseRequestedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) = 0;

 protected:
  // Not virtual, since a virtual destructor would take up slots that the runtime does not have.
  // Protected, so that `delete` on an interface pointer does not compile and lifetime goes through
  // Release.
  ~ICoreWebView2() = default;
};

// Reached by QueryInterface on an ICoreWebView2 pointer, which fails on a runtime older than the
// version asked for. Casting the pointer without asking would call past the end of such a
// runtime's method table.
struct ICoreWebView2_2 : ICoreWebView2 {
  static constexpr GUID iid = make_guid("9E8F0CF8-E670-4B5E-B2BC-73E061E3184C");
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
      ICoreWebView2WebResourceResponseReceivedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken token) = 0;
  // Navigates with a prepared request, which allows a method, headers and body that Navigate
  // cannot express.
  virtual HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* eventHandler,
                                                         EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager** cookieManager) = 0;
  // Leads back to the environment that created this page, so code holding only the page can still
  // create responses or other objects. The caller releases the reference.
  virtual HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) = 0;

 protected:
  ~ICoreWebView2_2() = default;
};

// Slots 68 to 72, after the seven methods of ICoreWebView2_2.
struct ICoreWebView2_3 : ICoreWebView2_2 {
  static constexpr GUID iid = make_guid("A0D6DF20-3B92-416D-AA0C-437A9C727857");
  // Works only while the page's controller is invisible, and even then may be declined; the
  // handler learns whether the page was suspended.
  virtual HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* isSuspended) = 0;
  // Serves the files of a local folder under a made-up host name, so the page has a proper origin
  // and not a file address. Map before navigating to that name. `accessKind` governs pages of
  // other origins.
  virtual HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(
      LPCWSTR hostName, LPCWSTR folderPath, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) = 0;
  // Takes the host name used for the mapping; the folder is not needed.
  virtual HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) = 0;

 protected:
  ~ICoreWebView2_3() = default;
};

// Versions 4 to 21 only carry the slots in front of ICoreWebView2_22, which filters requests of
// cross-origin frames and workers too.
struct ICoreWebView2_4 : ICoreWebView2_3 {
  // The first of the carrier versions. Its four methods take slots 73 to 76, and their order
  // matters even though their handlers have only a name here.
  static constexpr GUID iid = make_guid("20D02D59-6DF2-42DC-BD06-F98A694B1302");
  virtual HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* eventHandler,
                                                     EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* eventHandler,
                                                         EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) = 0;

 protected:
  ~ICoreWebView2_4() = default;
};

// Slots 77 and 78. The add_ and remove_ pair counts as two, and dropping either one would move
// each version below by one.
struct ICoreWebView2_5 : ICoreWebView2_4 {
  static constexpr GUID iid = make_guid("BEDB11B8-D63C-11EB-B8BC-0242AC130003");
  virtual HRESULT STDMETHODCALLTYPE add_ClientCertificateRequested(
      ICoreWebView2ClientCertificateRequestedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ClientCertificateRequested(EventRegistrationToken token) = 0;

 protected:
  ~ICoreWebView2_5() = default;
};

// A single method in slot 79.
struct ICoreWebView2_6 : ICoreWebView2_5 {
  static constexpr GUID iid = make_guid("499AADAC-D92C-4589-8A75-111BFC167795");
  virtual HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() = 0;

 protected:
  ~ICoreWebView2_6() = default;
};

struct ICoreWebView2_7 : ICoreWebView2_6 {
  static constexpr GUID iid = make_guid("79C24D83-09A3-45AE-9418-487F32A58740");
  // The result comes through the handler, after the file at `ResultFilePath` has been written; a
  // successful return only means that printing started.
  virtual HRESULT STDMETHODCALLTYPE PrintToPdf(LPCWSTR ResultFilePath, ICoreWebView2PrintSettings* printSettings,
                                               ICoreWebView2PrintToPdfCompletedHandler* handler) = 0;

 protected:
  ~ICoreWebView2_7() = default;
};

// Seven methods, slots 81 to 87: two event pairs, one readable and writable state, and one state
// that can only be read.
struct ICoreWebView2_8 : ICoreWebView2_7 {
  static constexpr GUID iid = make_guid("E9632730-6E1E-43AB-B7B8-7B2C9E62E094");
  virtual HRESULT STDMETHODCALLTYPE add_IsMutedChanged(ICoreWebView2IsMutedChangedEventHandler* eventHandler,
                                                       EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_IsMutedChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsMuted(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsMuted(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_IsDocumentPlayingAudioChanged(
      ICoreWebView2IsDocumentPlayingAudioChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_IsDocumentPlayingAudioChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio(BOOL* value) = 0;

 protected:
  ~ICoreWebView2_8() = default;
};

// The largest of the carrier versions, with nine methods in slots 88 to 96.
struct ICoreWebView2_9 : ICoreWebView2_8 {
  static constexpr GUID iid = make_guid("4D7B2EAB-9FDC-468D-B998-A9260B5ED651");
  virtual HRESULT STDMETHODCALLTYPE add_IsDefaultDownloadDialogOpenChanged(
      ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_IsDefaultDownloadDialogOpenChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_DefaultDownloadDialogCornerAlignment(COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  put_DefaultDownloadDialogCornerAlignment(COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogMargin(POINT* value) = 0;
  // POINT is passed by value here and by pointer in the getter. Both forms are part of the call's
  // binary layout, so neither can be changed to match the other.
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT value) = 0;

 protected:
  ~ICoreWebView2_9() = default;
};

// Slots 97 and 98, both for one event.
struct ICoreWebView2_10 : ICoreWebView2_9 {
  static constexpr GUID iid = make_guid("B1690564-6F5A-4983-8E48-31D1143FECDB");
  virtual HRESULT STDMETHODCALLTYPE add_BasicAuthenticationRequested(
      ICoreWebView2BasicAuthenticationRequestedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_BasicAuthenticationRequested(EventRegistrationToken token) = 0;

 protected:
  ~ICoreWebView2_10() = default;
};

// Slots 99 to 101. The method that takes a session id stands before the event pair, and that order
// has to be kept.
struct ICoreWebView2_11 : ICoreWebView2_10 {
  static constexpr GUID iid = make_guid("0BE78E56-C193-4051-B943-23B460C08BDB");
  virtual HRESULT STDMETHODCALLTYPE
  CallDevToolsProtocolMethodForSession(LPCWSTR sessionId, LPCWSTR methodName, LPCWSTR parametersAsJson,
                                       ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(
      ICoreWebView2ContextMenuRequestedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventRegistrationToken token) = 0;

 protected:
  ~ICoreWebView2_11() = default;
};

// Slots 102 to 104.
struct ICoreWebView2_12 : ICoreWebView2_11 {
  static constexpr GUID iid = make_guid("35D69927-BCFA-4566-9349-6B3E0D154CAC");
  virtual HRESULT STDMETHODCALLTYPE add_StatusBarTextChanged(
      ICoreWebView2StatusBarTextChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_StatusBarTextChanged(EventRegistrationToken token) = 0;
  // Another text that the caller has to free with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_StatusBarText(LPWSTR* value) = 0;

 protected:
  ~ICoreWebView2_12() = default;
};

// Slot 105, one method that returns a reference the caller releases.
struct ICoreWebView2_13 : ICoreWebView2_12 {
  static constexpr GUID iid = make_guid("F75F09A8-667E-4983-88D6-C8773F315E84");
  virtual HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** value) = 0;

 protected:
  ~ICoreWebView2_13() = default;
};

// Slots 106 to 108.
struct ICoreWebView2_14 : ICoreWebView2_13 {
  static constexpr GUID iid = make_guid("6DAA4F10-4A90-4753-8898-77C5DF534165");
  virtual HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected(
      ICoreWebView2ServerCertificateErrorDetectedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ServerCertificateErrorDetected(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  ClearServerCertificateErrorActions(ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler* handler) = 0;

 protected:
  ~ICoreWebView2_14() = default;
};

// Slots 109 to 112; get_FaviconUri gives the icon's address, while GetFavicon delivers the image
// itself through its handler.
struct ICoreWebView2_15 : ICoreWebView2_14 {
  static constexpr GUID iid = make_guid("517B2D1D-7DAE-4A66-A4F4-10352FFB9518");
  virtual HRESULT STDMETHODCALLTYPE add_FaviconChanged(ICoreWebView2FaviconChangedEventHandler* eventHandler,
                                                       EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FaviconChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FaviconUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT format,
                                               ICoreWebView2GetFaviconCompletedHandler* completedHandler) = 0;

 protected:
  ~ICoreWebView2_15() = default;
};

// Slots 113 to 115. Print and PrintToPdfStream report through handlers, but ShowPrintUI has none.
struct ICoreWebView2_16 : ICoreWebView2_15 {
  static constexpr GUID iid = make_guid("0EB34DC9-9F91-41E1-8639-95CD5943906B");
  virtual HRESULT STDMETHODCALLTYPE Print(ICoreWebView2PrintSettings* printSettings,
                                          ICoreWebView2PrintCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) = 0;
  virtual HRESULT STDMETHODCALLTYPE PrintToPdfStream(ICoreWebView2PrintSettings* printSettings,
                                                     ICoreWebView2PrintToPdfStreamCompletedHandler* handler) = 0;

 protected:
  ~ICoreWebView2_16() = default;
};

// Slot 116.
struct ICoreWebView2_17 : ICoreWebView2_16 {
  static constexpr GUID iid = make_guid("702E75D4-FD44-434D-9D70-1A68A6B1192A");
  virtual HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(ICoreWebView2SharedBuffer* sharedBuffer,
                                                             COREWEBVIEW2_SHARED_BUFFER_ACCESS access,
                                                             LPCWSTR additionalDataAsJson) = 0;

 protected:
  ~ICoreWebView2_17() = default;
};

// Slots 117 and 118.
struct ICoreWebView2_18 : ICoreWebView2_17 {
  static constexpr GUID iid = make_guid("7A626017-28BE-49B2-B865-3BA2B3522D90");
  virtual HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(
      ICoreWebView2LaunchingExternalUriSchemeEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme(EventRegistrationToken token) = 0;

 protected:
  ~ICoreWebView2_18() = default;
};

// Slots 119 and 120; the level is passed by value, which the fixed 32-bit type of its forward
// declaration makes possible.
struct ICoreWebView2_19 : ICoreWebView2_18 {
  static constexpr GUID iid = make_guid("6921F954-79B0-437F-A997-C85811897C68");
  virtual HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL value) = 0;

 protected:
  ~ICoreWebView2_19() = default;
};

// Slot 121.
struct ICoreWebView2_20 : ICoreWebView2_19 {
  static constexpr GUID iid = make_guid("B4BC1926-7305-11EE-B962-0242AC120002");
  virtual HRESULT STDMETHODCALLTYPE get_FrameId(UINT32* value) = 0;

 protected:
  ~ICoreWebView2_20() = default;
};

// Slot 122. Its completion handler is a different interface from the one ExecuteScript takes, so
// the two handlers are not interchangeable.
struct ICoreWebView2_21 : ICoreWebView2_20 {
  static constexpr GUID iid = make_guid("C4980DEA-587B-43B9-8143-3EF3BF552D95");
  virtual HRESULT STDMETHODCALLTYPE
  ExecuteScriptWithResult(LPCWSTR javaScript, ICoreWebView2ExecuteScriptWithResultCompletedHandler* handler) = 0;

 protected:
  ~ICoreWebView2_21() = default;
};

// The version the carriers lead up to, in slots 123 and 124. Counting back checks the whole chain:
// 3 for IUnknown, 58 for ICoreWebView2 and 62 for versions 2 to 21 make 123. When QueryInterface
// fails for this `iid`, only the filter of ICoreWebView2 is available.
struct ICoreWebView2_22 : ICoreWebView2_21 {
  static constexpr GUID iid = make_guid("DB75DFC7-A857-4632-A398-6969DDE26C0A");
  // `requestSourceKinds` is a set of flags: DOCUMENT | SHARED_WORKER, 1 | 2 = 3, covers both
  // sources, while `ResourceContext` is one single value. The event still comes through
  // add_WebResourceRequested.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT ResourceContext,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS requestSourceKinds) = 0;
  // All three arguments have to equal those of the add call, so keep them together where a filter
  // is meant to be temporary.
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT ResourceContext,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS requestSourceKinds) = 0;

 protected:
  ~ICoreWebView2_22() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
