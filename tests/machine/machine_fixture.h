#pragma once
// A Spectrum of a given model, reset only, for machine-level tests
// (tests/machine_rigs.h).
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include "core/z80.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "tests/machine_rigs.h"
#include "tests/scratch_dir.h"

namespace quib::test {} // namespace quib::test
