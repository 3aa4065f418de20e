#pragma once
// A small live view of one joystick: its two axes within their ranges and
// which buttons are down, read from the Host's joystick services.
#include <QDialog>

#include "host/host.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace quib {

class JoystickPropertiesDialog : public QDialog {
    Q_OBJECT
  public:
    JoystickPropertiesDialog(QWidget* parent, const Host& host, uint32_t id, const QString& name);

    void poll();
    QProgressBar* xAxis() const { return x_; }
    QProgressBar* yAxis() const { return y_; }
    QLabel* buttons() const { return buttons_; }

  private:
    const Host& host_;
    uint32_t id_;
    QProgressBar* x_ = nullptr;
    QProgressBar* y_ = nullptr;
    QLabel* buttons_ = nullptr;
    QLabel* state_ = nullptr;
    QTimer* timer_ = nullptr;
};

void ShowJoystickProperties(QWidget* parent, const Host& host, uint32_t id, const QString& name);

} // namespace quib
