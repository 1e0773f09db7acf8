# The address of the remote study application that the main window loads. It is fixed at build time.
# Production builds must use https with the root path; plain http is accepted only for loopback hosts,
# which is how development runs and the end-to-end tests point the program at a local stand-in server.
set(LUMETRA_REMOTE_URL "https://study.lumetra.app/" CACHE STRING "Remote application address loaded by the main window")

function(lumetra_check_remote_url url)
  set(host_re "([a-z0-9]([a-z0-9-]*[a-z0-9])?)(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*")
  if(url MATCHES "^https://${host_re}(:[0-9]+)?/$")
    return()
  endif()
  if(url MATCHES "^http://(127\\.0\\.0\\.1|\\[::1\\]|localhost)(:[0-9]+)?/$")
    return()
  endif()
  message(FATAL_ERROR
    "LUMETRA_REMOTE_URL is \"${url}\", which is not a valid remote address.\n"
    "It must be https://<host>/ (optionally with a port): lower-case host, root path, no query, no fragment.\n"
    "Plain http:// is accepted only for the loopback hosts 127.0.0.1, [::1] and localhost.")
endfunction()

lumetra_check_remote_url("${LUMETRA_REMOTE_URL}")
