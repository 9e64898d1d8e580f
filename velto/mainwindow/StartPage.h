// The start page shown while no document window is open: background, four picture buttons for the
// most frequent tasks, the advertising strip, the enterprise name line and the notice text.
#pragma once

#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QWidget>

class QPlainTextEdit;

namespace velto {


// A transparent area over a button picture that reports hovering and clicks.
class StartPageButton : public QLabel {
    Q_OBJECT
public:
    explicit StartPageButton(QWidget* parent) : QLabel(parent) {}

signals:
    void Entered();
    void Left();
    void Clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(QWidget* parent);

    // The pictures by scanner and network state. A picture file that is missing or unreadable is
    // replaced by one drawn here, so that loading always completes.
    void LoadImages(const QString& resImageFolder, bool scannerUnavailable, bool networkReachable);
    // Sets one button's picture to "_normal" or "_hui" (the network check does this too).
    void SetButtonAvailable(const QString& button, bool available);
    // Reads "welcome.txt" from the program folder into the notice area.
    void LoadNoticeText(const QString& programFolder);
    void SetNameLine(const QString& text);

    // The start-page button by component name ("lbl_SaoMiao", ...), or null.
    StartPageButton* Button(const QString& name) const;
    // The picture a button image shows now, as its file name under the picture folder.
    QString PictureOf(const QString& button) const;
    QString NoticeText() const;
    QString NoticeMemoText() const;

    static QPixmap LoadPicture(const QString& resImageFolder, const QString& name);

signals:
    void ButtonClicked(const QString& name);

private:
    struct PictureButton {
        QString key;  // SaoMiao, JiaoZheng, ChaXun, DaYin
        QLabel* image = nullptr;
        StartPageButton* label = nullptr;
        bool available = true;
        QString picture;
    };

    void AddButton(const QString& key, const QString& hint, int imageX, int labelX);
    void ShowPicture(PictureButton& button, const QString& state);

    QString resImageFolder_;
    QLabel* img_ZhuYe;
    QLabel* img_GuangGao;
    QLabel* img_GongGao;
    QLabel* lblName;
    QLabel* lbl_TZ;
    QPlainTextEdit* GongGao;
    QList<PictureButton> buttons_;
};

}  // namespace velto
