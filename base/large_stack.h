// Runs a function on a helper thread with a large stack and waits for it.
//
// Loading and saving walk object graphs recursively; a research tree can be
// thousands of levels deep, more than the default stack of the calling
// thread holds. The stack is reserved address space; only the pages that the
// walk touches take memory. Exceptions thrown by fn reach the caller.
#pragma once

#include <cstddef>
#include <functional>

constexpr size_t kLargeStackBytes = size_t{1} << 30;

void RunOnLargeStack(const std::function<void()>& fn, size_t stackBytes = kLargeStackBytes);
