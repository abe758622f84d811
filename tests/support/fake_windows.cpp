// The test double's window registry and message queue. A send calls the
// target's handler at once, as a send to a window of another process that
// answers from inside the call would.
#include <algorithm>

#include "fake_os.h"

namespace fake {
namespace {

// A made-up handle: load_library_ansi gives it out whatever name it is asked for, and
// allow_copy_data accepts no other.
constexpr os::Handle USER32_MODULE = 0x7700;

using Handler = decltype(Window::handler);

// Our own windows run the reply procedure: WM_COPYDATA goes to the handler
// set with set_copy_data_handler, everything else gets the default answer 0.
std::intptr_t own_window_proc(std::uint32_t message, std::uintptr_t, std::intptr_t,
                              const os::CopyData* copy) {
  // One handler serves all of our own windows; the procedure is not told which window was
  // addressed.
  const auto& s = state();
  if (message != os::WM_COPYDATA_CODE || copy == nullptr || s.copy_data_handler == nullptr) {
    return 0;
  }
  return s.copy_data_handler(s.copy_data_context, *copy) ? 1 : 0;
}

// Calls a copy of the handler, so that a handler may remove its window.
std::intptr_t call_window(os::WindowHandle to, std::uint32_t message, std::uintptr_t wparam,
                          std::intptr_t lparam, const os::CopyData* copy) {
  const auto found = state().windows.find(to);
  // A removed window and one without a handler both answer 0, which a sender cannot tell from a
  // handler that returned 0.
  if (found == state().windows.end() || !found->second.handler) return 0;
  const Handler handler = found->second.handler;
  return handler(message, wparam, lparam, copy);
}

std::intptr_t call_with_copy(os::WindowHandle to, std::uintptr_t wparam, std::uintptr_t code,
                             const std::vector<unsigned char>& payload) {
  // The CopyData lives on this stack frame and points into the caller's payload, so a handler that
  // wants the bytes after it returns must copy them. An empty payload arrives as a null pointer
  // with size 0.
  os::CopyData copy;
  copy.code = code;
  copy.size = static_cast<std::uint32_t>(payload.size());
  copy.data = payload.empty() ? nullptr : reinterpret_cast<const std::byte*>(payload.data());
  return call_window(to, os::WM_COPYDATA_CODE, wparam, 0, &copy);
}

}  // namespace

os::WindowHandle add_window(const std::u16string& class_name, Handler handler) {
  auto& s = state();
  // Handles count upwards, so removing a window does not free its handle for the next one added.
  const os::WindowHandle h = s.next_window++;
  s.windows[h] = Window{class_name, std::move(handler)};
  return h;
}

void remove_window(os::WindowHandle window) { state().windows.erase(window); }

std::intptr_t deliver_copy_data(os::WindowHandle to, std::uintptr_t code,
                                const std::vector<unsigned char>& payload) {
  // Plays a send coming from outside: it returns the target's answer and, unlike
  // os::send_copy_data, leaves no entry in the list of sent messages.
  return call_with_copy(to, 0, code, payload);
}

void post_copy_data(os::WindowHandle to, std::uintptr_t code, std::vector<unsigned char> payload) {
  // The target is looked up when the message is dispatched, not here; if its window is gone by
  // then, the message is dropped without an error.
  QueuedMessage message;
  message.to = to;
  message.code = code;
  message.payload = std::move(payload);
  state().queue.push_back(std::move(message));
}

void post_get_message_failure(int result) {
  QueuedMessage message;
  // Must not be 0, since get_and_dispatch_message takes 0 for no failure and would dispatch the
  // entry as an ordinary message.
  message.failure = result;
  state().queue.push_back(std::move(message));
}

}  // namespace fake

namespace os {

void set_copy_data_handler(CopyDataHandler handler, void* context) {
  fake::state().copy_data_handler = handler;
  fake::state().copy_data_context = context;
}

bool window_class_registered(const char16_t* name) {
  const auto& classes = fake::state().registered_classes;
  return name && std::find(classes.begin(), classes.end(), name) != classes.end();
}

bool register_window_class(const char16_t* name) {
  auto& s = fake::state();
  // A second registration of the same name fails, so registered_classes holds each name registered
  // here once.
  if (s.register_fails || !name || window_class_registered(name)) return false;
  s.registered_classes.emplace_back(name);
  return true;
}

WindowHandle create_window(const char16_t* class_name) {
  // Needs register_window_class to have succeeded for the name. 0 stands for no window.
  if (fake::state().create_window_fails || !window_class_registered(class_name)) return 0;
  return fake::add_window(class_name, fake::own_window_proc);
}

Handle load_library_ansi(const char*) {
  return fake::state().user32_loads ? fake::USER32_MODULE : 0;
}

bool allow_copy_data(Handle user32, WindowHandle window) {
  auto& s = fake::state();
  if (user32 != fake::USER32_MODULE || !s.has_message_filter) return false;
  // Only calls that succeed are recorded.
  s.message_filter_calls.push_back(window);
  return true;
}

void free_library(Handle module) { fake::state().freed_libraries.push_back(module); }

WindowHandle find_window(const char16_t* class_name) {
  if (!class_name) return 0;
  // With several windows of one class, the first in the registry's order is found.
  for (const auto& [handle, window] : fake::state().windows) {
    if (window.class_name == class_name) return handle;
  }
  return 0;
}

bool window_exists(WindowHandle window) { return fake::state().windows.count(window) != 0; }

std::intptr_t send_message(WindowHandle to, std::uint32_t message, std::uintptr_t wparam,
                           std::intptr_t lparam) {
  // Recorded before the call, so the send is on the list while the handler runs and also when no
  // answer comes.
  fake::state().sent.push_back(fake::SentMessage{to, message, wparam, lparam, 0, {}});
  try {
    return fake::call_window(to, message, wparam, lparam, nullptr);
  } catch (const fake::NoAnswer&) {
    // A send without a time limit would hang here for good, so the test gets an exception it can
    // see instead.
    throw fake::WouldBlock{"send_message"};
  }
}

bool send_message_within(WindowHandle to, std::uint32_t message, std::uintptr_t wparam,
                         std::intptr_t lparam, std::uint32_t timeout_ms, std::intptr_t& result) {
  fake::state().sent.push_back(fake::SentMessage{to, message, wparam, lparam, 0, {}, timeout_ms});
  try {
    result = fake::call_window(to, message, wparam, lparam, nullptr);
    return true;
  } catch (const fake::NoAnswer&) {
    // An unanswered send costs its whole timeout on the virtual clock, while an answered one moves
    // the clock only if its handler does.
    fake::advance_clock(timeout_ms);
    result = 0;
    return false;
  }
}

std::intptr_t send_copy_data(WindowHandle to, std::uintptr_t wparam, std::uintptr_t code,
                             const void* data, std::uint32_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::vector<unsigned char> payload;
  // The bytes are copied before the call, so the record in sent keeps its own. Null data gives an
  // empty payload whatever size says. NoAnswer from the handler is not caught here and reaches the
  // caller.
  if (bytes != nullptr) payload.assign(bytes, bytes + size);
  fake::state().sent.push_back(fake::SentMessage{to, WM_COPYDATA_CODE, wparam, 0, code, payload});
  return fake::call_with_copy(to, wparam, code, payload);
}

bool peek_message() { return !fake::state().queue.empty(); }

int get_and_dispatch_message() {
  auto& queue = fake::state().queue;
  if (queue.empty()) throw fake::WouldBlock{"get_message"};
  // Taken off the queue before it is dispatched, so a handler that posts or fetches messages
  // itself does not meet this one again.
  fake::QueuedMessage message = std::move(queue.front());
  queue.pop_front();
  // The results follow GetMessage: 0 for quit, the posted failure code, or 1 after a dispatch.
  if (message.quit) return 0;
  if (message.failure != 0) return message.failure;
  fake::call_with_copy(message.to, 0, message.code, message.payload);
  return 1;
}

bool wait_message(std::uint32_t timeout_ms) {
  auto& s = fake::state();
  // With a message already queued, no wait is recorded and the clock stands still.
  if (!s.queue.empty()) return true;
  // Bounds a loop that waits for something that never comes: with message_waits_allowed at 2, the
  // third wait on an empty queue throws.
  if (s.message_waits.size() >= s.message_waits_allowed) throw fake::WouldBlock{"wait_message"};
  s.message_waits.push_back(timeout_ms);
  fake::advance_clock(timeout_ms);
  // Runs after the clock has moved and may post a message, which is why the queue is looked at
  // again for the result.
  if (s.on_message_wait) s.on_message_wait();
  return !s.queue.empty();
}

void post_quit() {
  auto& s = fake::state();
  fake::QueuedMessage quit;
  quit.quit = true;
  // Goes to the back of the queue, so messages posted earlier are still dispatched before the loop
  // sees the quit.
  s.queue.push_back(std::move(quit));
  ++s.quit_posts;
}

}  // namespace os
