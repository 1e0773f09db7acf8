/*
 * Answers the engine's requests for the asset scheme out of the host's asset table.
 * register_asset_scheme ties on_request to a web context, with the host as its data, and sets the
 * scheme's security traits; from then on the engine calls on_request for each address of that
 * scheme. The host is borrowed, so it must outlive the requests of the context.
 */
#include "gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include <exception>
#include <string>

namespace shell::gtk {
namespace {

void on_request(WebKitURISchemeRequest* request, gpointer data) noexcept {
  auto* host = static_cast<detail::BackendHost*>(data);
  try {
    // An exception must not pass into the engine's C code, so a failure here ends as a request
    // error in the handler below.
    AssetResponse answer = host->serve_asset(webkit_uri_scheme_request_get_uri(request), false);
    const auto size = static_cast<gssize>(answer.body.size());
    // The body moves to the heap because the engine may read the stream after this function has
    // returned. The bytes object owns the vector and deletes it with its last reference; the size
    // was taken before the move emptied the original.
    auto* body = new std::vector<std::uint8_t>(std::move(answer.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
        body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, and the response below likewise one to the
    // stream, so ours are dropped at once.
    g_bytes_unref(bytes);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  } catch (const std::exception& error) {
    GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, error.what());
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
  }
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, detail::BackendHost& host) {
  // A string of its own, since the C calls need a terminating null that a string view does not
  // promise.
  const std::string scheme(asset_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, &host, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Local: other schemes cannot link to it; display-isolated: they cannot embed it. Secure and
  // CORS-enabled, so its pages are secure contexts that may fetch from their own origin.
  webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell::gtk
