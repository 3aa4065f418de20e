#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// Watches for modal windows while a test runs: remembers what each message box said and
// closes it, or hands the window to `handle`, which must close it.
class ModalWatcher {
  public:
    explicit ModalWatcher(std::function<void(QWidget*)> handle = {}) : handle_(std::move(handle)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }

    QStringList messages; // the texts of the message boxes, in order
    int modalCount = 0;   // every modal window seen

  private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_) return;
        last_ = modal;
        ++modalCount;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->close();
        } else if (handle_) {
            handle_(modal);
        } else {
            modal->close();
        }
    }

    std::function<void(QWidget*)> handle_;
    QPointer<QWidget> last_;
    QTimer timer_;
};
