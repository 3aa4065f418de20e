#pragma once
// CPU time of the calling thread: steadier than wall time on a busy machine.
#include <time.h>

inline double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}
