// Must not compile: the condition owns a shared_ptr and is a temporary of the co_await.
#include "platform/core/routine.h"

#include <memory>

hk::Routine PollShared(std::shared_ptr<bool> done) {
    co_await hk::WaitUntil([done] { return *done; });
}
