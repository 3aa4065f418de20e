#pragma once
// Helpers for driving dialogs in tests: act on the next modal dialog once
// exec() has shown it, and a reset machine.
#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "machine/reset.h"

namespace quib::test {

// Runs `act` on the modal widget that is active once the event loop runs,
// that is, the dialog that the code after this call puts up with exec().
template <class Dialog> void WhenShown(std::function<void(Dialog*)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog) act(dialog);
    });
}

inline std::unique_ptr<MachineState> ResetSpectrum(MachineModel model) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = m->model = model;
    ResetMachine(*m);
    return m;
}

} // namespace quib::test
