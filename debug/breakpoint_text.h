#pragma once
// Breakpoints written as text, as the debugger window's list keeps them and
// the user types them:
//   [exec] [bank N | rom N] ADDR       execution, optionally in one page
//   read ADDR[-ADDR] / write ADDR[-ADDR] [bank N | rom N]
//   in PORT [mask M] / out PORT [mask M]   (port & M) == (PORT & M)
//   int                                     an interrupt is accepted
//   t N                                     the first boundary at or after T-state N
// each optionally followed by "count N" (stop from the Nth hit) and
// "if CONDITION" (debug/condition.h). Addresses take labels.
#include <string>
#include <string_view>

#include "debug/debugger.h"

namespace quib::debug {

// False with `error` set when `text` is no breakpoint; the condition is
// only checked for form here (Debugger::add compiles it).
bool ParseBreakpoint(const MachineState& m, const SymbolTable& symbols, std::string_view text,
                     Breakpoint& bp, std::string& error);

} // namespace quib::debug
