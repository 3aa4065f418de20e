#pragma once
// Everything needed to instantiate the executor with a bus policy.
#include "core/bus_policies.h"
#include "core/z80_cpu.h"
#include "core/z80_ops_cb_ed.h"
#include "core/z80_ops_index.h"
#include "core/z80_ops_main.h"
