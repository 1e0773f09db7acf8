// The public handles: thin, copyable fronts over the application core.
#include <cstdio>
#include <cstdlib>

#include "core/app/app_core.hpp"
#include "core/app/build_app.hpp"
#include "core/app/pending_reply.hpp"
#include "core/bridge/protocol.hpp"

namespace shell {

Window::Window(std::shared_ptr<detail::AppCore> core, WindowId id, std::string label)
    : core_(std::move(core)), id_(id), label_(std::move(label)) {}

Result<void> Window::close() const { return core_->request_close(id_, label_); }

Result<void> Window::show() const { return core_->request_show(id_, label_); }

AppHandle::AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

// The returned Window keeps its own copy of the label and a share of the core, so it outlives the
// handle it came from. The id is looked up only here; each later close or show passes id and label
// to the core again.
std::optional<Window> AppHandle::get_window(std::string_view label) const {
  const auto id = core_->find_window(label);
  if (!id) return std::nullopt;
  return Window(core_, *id, std::string(label));
}

std::shared_ptr<void> AppHandle::find_state(std::type_index type) const { return core_->find_state(type); }

void AppHandle::spawn(Task task, std::string name) const { core_->spawn(std::move(task), std::move(name)); }

const Context& AppHandle::context() const { return core_->context(); }

Resolver::Resolver(std::shared_ptr<detail::PendingReply> pending) : pending_(std::move(pending)) {}

// The envelope carries the transport's call number, when there is one, so the page can match it to
// its call. Copies of a Resolver share one pending reply, so an answer after the first has no
// effect, whichever copy gives it.
void Resolver::resolve(Json value) const { pending_->answer(detail::ok_envelope(value, pending_->call_id())); }

void Resolver::reject(std::string message) const {
  pending_->answer(detail::error_envelope(message, pending_->call_id()));
}

Builder& Builder::on_command(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::on_startup(StartupHook hook) {
  startup_ = std::move(hook);
  return *this;
}

// The first value of a type stays: emplace does not replace an existing entry, so a second one is
// reported as an error.
Result<void> Builder::put_state(std::type_index type, std::shared_ptr<void> value) {
  if (!state_.emplace(type, std::move(value)).second) {
    return fail(std::string("state of type ") + type.name() + " is already managed");
  }
  return {};
}

App::App(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

AppHandle App::handle() const { return AppHandle(core_); }

// Does not return: the loop's status becomes the exit code of the process. std::exit does not
// unwind the stack, so destructors of the callers' local objects do not run.
void App::run() {
  const int status = core_->run_loop();
  std::fflush(stdout);
  std::exit(status);
}

namespace detail {

// A null backend is refused before builder and context are handed on; after that check the core
// takes over all three.
Result<App> build_app(Builder&& builder, Context context, std::unique_ptr<Backend> backend) {
  if (!backend) return fail("no backend");
  return App(AppCore::create(std::move(builder), std::move(context), std::move(backend)));
}

}  // namespace detail
}  // namespace shell
