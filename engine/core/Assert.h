// Programming-contract checks. A broken contract is a bug, never bad data: it logs and aborts.
#pragma once

namespace wh::detail {
[[noreturn]] void AssertFailed(const char* expression, const char* message, const char* file, int line);
}

#define WH_ASSERT(expression, message)                                                                       \
    ((expression) ? static_cast<void>(0)                                                                     \
                  : ::wh::detail::AssertFailed(#expression, message, __FILE__, __LINE__))
