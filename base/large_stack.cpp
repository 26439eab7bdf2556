#include "base/large_stack.h"

#include <pthread.h>

#include <exception>

namespace {

struct Call {
  const std::function<void()>* fn;
  std::exception_ptr error;
};

void* Trampoline(void* arg) {
  Call* call = static_cast<Call*>(arg);
  try {
    (*call->fn)();
  } catch (...) {
    call->error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void RunOnLargeStack(const std::function<void()>& fn, size_t stackBytes) {
  Call call{&fn, nullptr};
  pthread_attr_t attr;
  bool started = false;
  pthread_t thread;
  if (pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstacksize(&attr, stackBytes) == 0)
      started = pthread_create(&thread, &attr, Trampoline, &call) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!started) {  // no thread to be had: run here, with the stack we have
    fn();
    return;
  }
  pthread_join(thread, nullptr);
  if (call.error) std::rethrow_exception(call.error);
}
