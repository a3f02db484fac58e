#pragma once
// The assist speed: the whole game slowed to a share of its pace. A run played at any moment
// below full speed is assisted, and keeps no record of any kind.

#include <iterator>

namespace hk {

class AssistSpeed {
public:
    AssistSpeed() = delete;
    static constexpr int kChoices[] = {100, 90, 80, 70, 60, 50};

    /// The nearest choice at or above `percent`, within 50..100.
    static int Snap(int percent) {
        for (int i = static_cast<int>(std::size(kChoices)); i-- > 0;)
            if (kChoices[i] >= percent) return kChoices[i];
        return 100;
    }

    /// The speed now in effect, in percent.
    static inline int s_percent = 100;
    /// The run under way (or the one just ended) was played below 100 % at some moment.
    static inline bool s_runAssisted = false;
    static bool RunAssisted() { return s_runAssisted; }
};

}  // namespace hk
