/*
 * Turns termination signals into calls of one stored callback on the main loop, until the object
 * is destroyed.
 */
#include "gtk/quit_signals.hpp"

#include <glib-unix.h>

#include <csignal>
#include <exception>
#include <string>

#include "shell/log.hpp"

namespace shell::gtk {
namespace {

gboolean on_signal(gpointer data) noexcept {
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (const std::exception& error) {
    log_line(std::string("ending on a signal failed: ") + error.what());
  }
  // Keeps the source for a repeated signal, and its id valid for the destructor.
  return G_SOURCE_CONTINUE;
}

}  // namespace

QuitSignals::~QuitSignals() {
  for (const unsigned source : sources_) g_source_remove(source);
}

void QuitSignals::watch(std::function<void()> on_quit) {
  on_quit_ = std::move(on_quit);
  // The sources point at the member itself, so it must stay in place.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sources_.push_back(g_unix_signal_add(signal, on_signal, &on_quit_));
}

}  // namespace shell::gtk
