#pragma once

// The main window of the CD front-end: it opens the "sensation" window
// (form2.h) and plays the disc's videos through the media player
// (media_player.h).

#include <QString>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTextEdit;
class QTimer;

namespace cdmenu {

class ClickLabel;
class TForm2;
class TMediaPlayer;

// The main window: the disc's texts, the greetings, the clock and the videos.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The window opened by Button1; owned elsewhere.
    TForm2* Form2 = nullptr;

    // Every file name starts with this: the program's folder with its trailing separator.
    QString ProgramFolder;
    // 1: the greetings move up; 0: they move down.
    unsigned char ScrollDirection = 1;
    // 0 until the credit label is first clicked.
    unsigned char LabelAnimationOn = 0;
    // 1: the labels move out; 0: they move back.
    unsigned char LabelDirection = 0;

    QGroupBox* GroupBox4;
    QFrame* Panel1;
    QTextEdit* GRX;
    QScrollBar* ScrollBar1;
    QGroupBox* GroupBox5;
    QPlainTextEdit* Mess;
    QFrame* Panel2;
    QGroupBox* GroupBox3;
    QPushButton* AuthorButton1;
    QPushButton* AuthorButton2;
    QPushButton* AuthorButton3;
    QGroupBox* GroupBox2;
    QPushButton* Tzx;
    QPushButton* Trd;
    QPushButton* Oth;
    QGroupBox* GroupBox1;
    QPushButton* Ex;
    QGroupBox* GroupBox6;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* NotU1;
    QPushButton* NotU2;
    QPushButton* PlayB;
    QPushButton* StopB;
    QLabel* LDate;
    QLabel* LTime;
    ClickLabel* LCrom;
    ClickLabel* CreditLabel;
    TMediaPlayer* MP1;
    QTimer* Timer1;

  public slots:
    void FormCreate();
    void Timer1Timer();
    void ScrollBar1Change();
    void ExClick();
    void AuthorButton1Click();
    void AuthorButton2Click();
    void AuthorButton3Click();
    void TzxClick();
    void TrdClick();
    void OthClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void PlayBClick();
    void StopBClick();
    void NotU1Click();
    void NotU2Click();
    void CreditLabelClick();
    void LCromClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void createControls();
    void connectEvents();
    void showTextFile(const QString& name);
    void playVideo(const QString& name);
    bool centred_ = false;
};

// The clock's texts: the system's time format (with seconds, without the time zone) and
// short date format.
QString clockTime(const QTime& time, const QLocale& locale);
QString clockDate(const QDate& date, const QLocale& locale);

} // namespace cdmenu
