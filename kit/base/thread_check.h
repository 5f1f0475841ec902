// Debug-build check that code runs on the kit thread that owns it.
#pragma once

#include <cassert>

#include "kit/base/thread_manager.h"

#ifdef NDEBUG
#define ZRN_ASSERT_ON_THREAD(id) ((void)0)
#else
#define ZRN_ASSERT_ON_THREAD(id) assert(::kit::ThreadManager::CurrentThreadId() == (id))
#endif
