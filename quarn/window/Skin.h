// The skin of Quarn's windows: pictures named by their hint under the skin folder resPath (PNG or
// JPEG), and buttons that are transparent labels laid over a picture whose state they switch on hover
// and press. A picture without its file is drawn by the program (a button face, an input frame, a
// radio or check mark, a plain background) in the state it was asked for, so every window stays usable
// and readable without the skin folder.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

class QWidget;

namespace quarn {

// Show-time endings by the picture's tag.
inline constexpr int kTagPlain = 0;      // hint + ".png"
inline constexpr int kTagLabelButton = 88;  // hint + "_normal.png"
inline constexpr int kTagTitleButton = 99;  // hint + "_normal.png"

// A picture component: its hint names the file, its tag the show-time ending.
class SkinPicture : public QLabel {
    Q_OBJECT
public:
    SkinPicture(QWidget* parent, const QString& name, const QString& hint, int tag = kTagPlain);

    const QString& Hint() const { return hint_; }
    int Tag() const { return tag_; }
    void SetHint(const QString& hint) { hint_ = hint; }
    // The state the picture was last asked to show ("normal", "hold", "down"; "" for a plain one).
    const QString& State() const { return state_; }
    void SetState(const QString& state);
    // Loads the file; false (the picture unchanged) when it does not exist or cannot be read.
    bool LoadFile(const QString& file);
    bool HasFile() const { return !pixmap_.isNull(); }
    const QString& LoadedFile() const { return file_; }

signals:
    void pressed(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void DrawFallback(QPainter& painter) const;

    QString hint_;
    int tag_;
    QString state_ = QStringLiteral("normal");
    QPixmap pixmap_;
    QString file_;
};

// A label-button: a transparent label over the picture its hint names. The first style shows "hold"
// on hover, "down" on press and "normal" on leave and release; the second (title-bar buttons) "down"
// on hover and "normal" on leave.
class SkinButton : public QLabel {
    Q_OBJECT
public:
    enum class Style { First, Second, None };
    SkinButton(QWidget* parent, const QString& name, const QString& text, const QString& pictureName,
               Style style = Style::First);

    Style ButtonStyle() const { return style_; }
    // Runs the click as a mouse release over the label would.
    void Click() { emit clicked(); }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Style style_;
};

// Loads the file into the picture when the file exists; nothing otherwise.
void ImgLoadPicture(const QString& file, SkinPicture* picture);
// When the window has a picture of that name: resPath + its hint + "_" + state + ".png".
void pub_FrmCommonLoadImg(QWidget* window, const QString& componentName, const QString& state);
// First label-button style; a label with an empty hint changes nothing.
void pub_lblMouseEnter(QWidget* window, QLabel* label);
void pub_lblMouseLeave(QWidget* window, QLabel* label);
void pub_lblMouseDown(QWidget* window, QLabel* label);
void pub_lblMouseUp(QWidget* window, QLabel* label);
// Second label-button style.
void lbl_Comm_2TMouseEnter(QWidget* window, QLabel* label);
void lbl_Comm_2TMouseLeave(QWidget* window, QLabel* label);
// Every picture of the window with a hint gets its show-time file (tag table above).
void pub_loadImage(QWidget* window);

// The skin folder as a QString (resPath).
QString SkinFolder();

// Moves a top-level window by a press of the left button on one of its pictures or panels.
void StartWindowMove(QWidget* window);

}  // namespace quarn
