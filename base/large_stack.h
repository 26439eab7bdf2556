// Runs a function on the calling thread, on a large stack of its own.
//
// Loading and saving walk object graphs recursively; a research tree can be
// thousands of levels deep, more than the stack of the calling thread holds.
// The function runs on a separately reserved stack but on the same thread:
// thread id, thread-local data and the objects it touches stay the caller's
// (a window's objects may only be used on the window's thread). The stack is
// reserved address space with a guard page below it; only the pages that the
// walk touches take memory. Exceptions thrown by fn reach the caller. A call
// made while already on a large stack runs fn directly.
#pragma once

#include <cstddef>
#include <functional>

constexpr size_t kLargeStackBytes = size_t{1} << 30;

void RunOnLargeStack(const std::function<void()>& fn, size_t stackBytes = kLargeStackBytes);
