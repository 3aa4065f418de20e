/*
 * Hands out one function-local static DialogMemory, created on the first call.
 */
#include "shell/dialogs/dialog_memory.h"

namespace quib {

DialogMemory& RunDialogMemory() {
    static DialogMemory memory;
    return memory;
}

} // namespace quib
