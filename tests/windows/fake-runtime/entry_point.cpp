// The DLL's entry, as the program's own loader calls it (facts sheet §1.4).
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdint>

#include "com_object.hpp"
#include "creation_trouble.hpp"
#include "event_log.hpp"
#include "handler_watch.hpp"
#include "objects.hpp"
#include "options_reader.hpp"
#include "presentation.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// The real runtime refuses a thread that has not entered a single-threaded apartment.
HRESULT apartment_problem() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  const HRESULT result = CoGetApartmentType(&type, &qualifier);
  // Two outcomes count as a refusal: COM not entered on this thread, or a multithreaded apartment.
  // Any other failure of the query falls through to S_OK, so it does not stop the creation.
  if (result == CO_E_NOTINITIALIZED) return CO_E_NOTINITIALIZED;
  if (SUCCEEDED(result) && type == APTTYPE_MTA) return RPC_E_CHANGED_MODE;
  return S_OK;
}

Json local_app_data() {
  // Stays null if the lookup fails; CoTaskMemFree accepts null, and the result is then JSON null.
  wchar_t* path = nullptr;
  Json folder = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path))) folder = to_utf8(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace
}  // namespace fake

extern "C" HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool first_argument, std::int32_t runtime_kind, PCWSTR user_data_folder, void* options, void* handler) {
  using namespace fake;
  adopt_ui_thread();
  watch_handlers();
  watch_pictures();
  const HRESULT apartment = apartment_problem();
  const auto folder = copy_in(user_data_folder);
  // Logged before both refusals below, so a rejected call still leaves its arguments in the
  // record.
  log_event("entry", {{"first_argument", first_argument},
                      {"runtime_kind", runtime_kind},
                      {"user_data_folder", folder ? Json(to_utf8(*folder)) : Json(nullptr)},
                      {"options", read_environment_options(options)},
                      {"local_app_data", local_app_data()},
                      {"result", hresult_text(apartment)}});
  if (FAILED(apartment)) return apartment;
  if (!handler) return E_POINTER;

  // The handler runs from the message loop after this call has returned. Held keeps it alive until
  // then, since a caller may release its own reference at once.
  later(20, [handler = Held(handler)] {
    if (const auto failure = next_environment_failure()) {
      log_event("environment_failed", {{"result", hresult_text(*failure)}});
      invoke_handler(handler.get(), *failure, nullptr);
      return;
    }
    void* environment = make_environment();
    log_event("environment_created");
    invoke_handler(handler.get(), S_OK, environment);
    // Drops the creating reference. A handler that wants to keep the environment must have added
    // its own by now.
    release(environment);
  });
  // Means only that the request was accepted; the outcome reaches the handler.
  return S_OK;
}

// The program keeps the runtime loaded for the life of the process; so does the fake.
extern "C" HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return S_FALSE; }
