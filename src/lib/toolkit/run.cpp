/*
 * Computes the loop's wait from the pacing state, with queued work ahead of a due frame and that
 * ahead of idling, and reads a monotonic clock.
 */
#include "toolkit/run.h"

#include <algorithm>
#include <chrono>

namespace toolkit::detail {

int FramePacer::wait_ms(bool animating, long since_frame_ms, bool work_queued) const
{
    if (work_queued)
        return 0;
    // A frame begun 10 ms ago leaves 6 to wait; one begun 40 ms ago leaves 0, not -24.
    if (wants_frame(animating))
        return static_cast<int>(std::clamp<long>(frame_ms - since_frame_ms, 0, frame_ms));
    return idle_ms;
}

long now_ms()
{
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}
