#pragma once
// The notice box: the program's icon, the message in a group, OK, and the
// "Do not display this message again" box, enabled only for notices that
// carry a show-again flag. It is the desktop's showNotice service; the flag
// rules themselves are the engine's ShowNotice.
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;

namespace quib {

class NoticeBox : public QDialog {
    Q_OBJECT
  public:
    // `flags` are NoticeFlags.
    NoticeBox(QWidget* parent, const QString& caption, const QString& text, uint32_t flags);

    QLabel* message() const { return message_; }
    QCheckBox* dontShowAgain() const { return dontShowAgain_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* message_;
    QCheckBox* dontShowAgain_;
};

// Shows the box modally. True when it was closed with the check box ticked.
bool ShowNoticeBox(QWidget* parent, const QString& caption, const QString& text, uint32_t flags);

} // namespace quib
