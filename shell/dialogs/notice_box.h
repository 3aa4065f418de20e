#pragma once
// The notice box: Qt's message box with the program's icon, the message, OK
// and the "Do not display this message again" check box, enabled only for
// notices that carry a show-again flag. It is the desktop's showNotice
// service; the flag rules themselves are the engine's ShowNotice.
#include <QMessageBox>

#include <cstdint>

class QCheckBox;

namespace quib {

class NoticeBox : public QMessageBox {
    Q_OBJECT
  public:
    // `flags` are NoticeFlags.
    NoticeBox(QWidget* parent, const QString& caption, const QString& text, uint32_t flags);

    QCheckBox* dontShowAgain() const { return checkBox(); }

  protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the box modally. True when it was closed with the check box ticked.
bool ShowNoticeBox(QWidget* parent, const QString& caption, const QString& text, uint32_t flags);

} // namespace quib
