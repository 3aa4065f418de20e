#pragma once
// The Host's clock services as the engine reads them: the emulation thread's
// pacing and the video's timing sums.
#include <cstdint>

#include "host/host.h"

namespace quib {

// The host's clock services. A missing counter or tick count reads 0; a missing
// sleep returns at once.
uint64_t ReadCounter(const Host& host);
uint64_t ReadCounterFrequency(const Host& host);
uint32_t ReadTickCount(const Host& host);
void SleepMilliseconds(const Host& host, uint32_t ms);

} // namespace quib
