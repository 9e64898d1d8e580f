// The notice window of Quarn: one skinned window with a page for each kind of notice (selection
// summary, confirmation question, totals mismatch, confirmation refused, two-button question,
// one-button notice, two-line notice, import summary), and the two general notice functions.
// Tests answer notices through NoticeScript, which records each notice as it would have been shown.
#pragma once

#include <QDialog>
#include <QStringList>
#include <deque>
#include <vector>

class QLabel;
class QStackedWidget;

namespace quarn {

class SkinButton;
class SkinPicture;

class TfrmTkts : public QDialog {
    Q_OBJECT
public:
    enum Page { PageSaveSummary = 0, PageConfirm = 1, PageMismatch = 2, PageRefused = 3, PageQuestion = 4,
                PageNotice = 5, PageTwoLines = 6, PageImport = 7 };

    explicit TfrmTkts(QWidget* owner = nullptr);
    ~TfrmTkts() override;

    int NoticePage = PageNotice;
    // Enter presses the page's cancelling button instead of its OK button: set for a question whose OK
    // overwrites or discards something.
    bool EnterCancels = false;
    QString NoticeValue1, NoticeValue2, NoticeValue3, NoticeValue4, NoticeValue5, NoticeValue6;

    // The show handler: pictures, the values of pages 0 to 2 with their units, the selection month of
    // pages 1 to 3, then the page.
    void FormShow();
    // Shows the window modally (or answers from the active NoticeScript); QDialog::Accepted for OK.
    int Run();

    // The label of a page by its name (for callers that fill a page directly, e.g. the import counts).
    QLabel* Label(const QString& name) const;
    SkinButton* Button(const QString& name) const;
    // The texts of the current page's labels and buttons, in their order.
    QStringList PageTexts() const;
    QString PageCaption() const;

    QStackedWidget* nb_ts;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Enter presses the page's default button, as in any message box: its OK button (the first), or
    // its cancelling one with `EnterCancels`.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* AddPage(const QString& caption);
    QLabel* AddLabel(QWidget* page, const QString& name, const QString& text, bool bold = false, bool grey = false);
    SkinButton* AddButton(QWidget* page, const QString& name, const QString& text, bool ok);
    void BuildPages();
};

// The window of the notice being shown (set before each notice is shown).
inline TfrmTkts* frmTkts = nullptr;

// One-button notice ("提示" page, or "两行提示" with a second text); true when its button closed it.
bool ShowMyMsgbox(const QString& text, const QString& secondText = {}, const QString& buttonText = {});
// Two-button question; true only when the OK button closed it. Empty button texts stay empty. Enter
// presses OK, or with `enterCancels` the cancelling button.
bool ShowMyMsgbox_XZTS(const QString& heading, const QString& text, const QString& okText, const QString& cancelText,
                       bool enterCancels = false);

// While one exists, notices are answered from its queue (OK when empty) and recorded, not shown.
class NoticeScript {
public:
    struct Shown {
        int page;
        QString caption;
        QStringList texts;
        QSize size;
    };
    NoticeScript();
    ~NoticeScript();
    NoticeScript(const NoticeScript&) = delete;
    NoticeScript& operator=(const NoticeScript&) = delete;

    void Queue(bool ok) { answers_.push_back(ok); }
    const std::vector<Shown>& Notices() const { return shown_; }
    void Clear() { shown_.clear(); }
    static NoticeScript* Current();

private:
    friend class TfrmTkts;
    bool Answer(const Shown& shown);
    std::deque<bool> answers_;
    std::vector<Shown> shown_;
    NoticeScript* previous_;
};

}  // namespace quarn
