/*
 * Switches the calling thread onto a freshly mapped stack with ucontext, runs the function there
 * and switches back. RunOnLargeStack() passes its Call to Entry() through the thread-local t_call,
 * since Entry() takes no arguments; Entry() runs fn, keeps any exception, and returning resumes
 * the caller through uc_link. t_onLargeStack makes a nested call run fn in place. Under the
 * address sanitizer each switch is announced so that it tracks which stack is current.
 */
#include "base/large_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>

#if defined(__SANITIZE_ADDRESS__)
#define ORVALIS_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVALIS_ASAN_FIBERS 1
#endif
#endif
#if defined(ORVALIS_ASAN_FIBERS)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

struct Call {
  const std::function<void()>* fn = nullptr;
  std::exception_ptr error;
  ucontext_t caller;
  ucontext_t callee;
  // The caller's stack as the address sanitizer knows it.
  const void* callerBottom = nullptr;
  size_t callerSize = 0;
};

thread_local Call* t_call = nullptr;
thread_local bool t_onLargeStack = false;

void Entry() {
  Call* call = t_call;
#if defined(ORVALIS_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(nullptr, &call->callerBottom, &call->callerSize);
#endif
  try {
    (*call->fn)();
  } catch (...) {
    // An exception cannot unwind out of a context's entry function into the caller's frames, so it
    // is stored here and rethrown after the switch back.
    call->error = std::current_exception();
  }
#if defined(ORVALIS_ASAN_FIBERS)
  // This stack is left for good.
  __sanitizer_start_switch_fiber(nullptr, call->callerBottom, call->callerSize);
#endif
  // Returning resumes call->caller (uc_link).
}

// The reserved stack: a guard page at its low end.
class StackMapping {
 public:
  explicit StackMapping(size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages and adds the guard page: with 4096-byte pages, 10000 bytes give
    // 12288 usable bytes plus 4096 for the guard.
    size_ = (bytes + page - 1) / page * page + page;
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<char*>(p);
    mprotect(base_, page, PROT_NONE);
    usable_ = base_ + page;
    usableSize_ = size_ - page;
  }
  ~StackMapping() {
    if (base_) munmap(base_, size_);
  }
  StackMapping(const StackMapping&) = delete;
  StackMapping& operator=(const StackMapping&) = delete;

  bool ok() const { return base_ != nullptr; }
  char* usable() const { return usable_; }
  size_t usableSize() const { return usableSize_; }

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
  char* usable_ = nullptr;
  size_t usableSize_ = 0;
};

}  // namespace

void RunOnLargeStack(const std::function<void()>& fn, size_t stackBytes) {
  if (t_onLargeStack) {
    fn();
    return;
  }
  StackMapping stack(stackBytes);
  Call call;
  call.fn = &fn;
  if (!stack.ok() || getcontext(&call.callee) != 0) {  // no stack to be had: run with the one we have
    fn();
    return;
  }
  call.callee.uc_stack.ss_sp = stack.usable();
  call.callee.uc_stack.ss_size = stack.usableSize();
  call.callee.uc_link = &call.caller;
  makecontext(&call.callee, Entry, 0);

  Call* outer = t_call;
  t_call = &call;
  t_onLargeStack = true;
#if defined(ORVALIS_ASAN_FIBERS)
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(&fakeStack, stack.usable(), stack.usableSize());
#endif
  swapcontext(&call.caller, &call.callee);
#if defined(ORVALIS_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
  t_onLargeStack = false;
  t_call = outer;
  // The mapping is freed only when this function leaves, after fn has finished on it, on rethrow
  // as well.
  if (call.error) std::rethrow_exception(call.error);
}
