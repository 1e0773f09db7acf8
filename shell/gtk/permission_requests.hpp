#pragma once

namespace shell::gtk {

struct NativeWindow;

// Answers what the window's pages ask to be allowed (notifications, camera, microphone, location, reading
// the clipboard, ...) as the core decides: granted, refused, or put to the person as a question that names
// the site and what it asks for.
void answer_permission_requests(NativeWindow& native);

}  // namespace shell::gtk
