// The design the three transport entry windows share: the result list on the left, the invoice page
// with its editors, stamps and movable image view on the right, the toolbar, the key filters and the
// focus chain of Enter, Space and the arrows; and their set-up: the data module and settings they
// work on, the loaded list of stored invoices they step through, the shared entry record, the checks'
// messages and the save of the record. Each window adds its fields, lists and OK flow.
#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DocumentWindow.h"
#include "velto/transport/EntryKeys.h"
#include "velto/transport/TransportCertification.h"
#include "velto/transport/TransportStore.h"
#include "velto/transport/YsfpEntry.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velto {
class Tdbm;
struct SysParams;
}  // namespace velto

namespace velto::transport {

struct CheckOutcome;

// One editor of the page: object name, label, place on the page, maximum length (0: none), filter.
struct EditorField {
    const char* name;
    const char* label;
    int x, y, width;
    int maxLength;
    KeyFilter filter;
    bool labelRight = false;  // the label follows the editor ("年", "月", "日") instead of standing above it
};

// The image held by an entry window's design; it outlives the window, as the view origin and the
// focused field do.
struct EntryImageState {
    QString path;
    bool loaded = false;
    QImage image;
    ViewPoint origin;
    int focusIndex = 0;
};

class TransportEntryForm : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    struct Design {
        QString tabCaption;
        QString pageTitle;
        int pageHeight;
        std::vector<EditorField> editors;
        const std::vector<FocusStep>* chain;
        const std::vector<ViewPoint>* positions;
        ViewGeometry view;
        EntryImageState* image;
        std::vector<std::pair<QPoint, QString>> texts;  // fixed texts of the page ("开票日期", "20")
        std::array<const char*, 3> dateEditors{};         // year, month and day of the issue date
    };

    // Starts the shared entry state afresh.
    TransportEntryForm(platform::ui::DocumentHost& host, Design design, Tdbm& module, SysParams& params);
    // Leaves no loaded invoice behind as the current one.
    ~TransportEntryForm() override;

    const std::vector<YsfpListItem>& LoadedInvoices() const { return loadedInvoices_; }
    int CurrentPos() const { return currentPos_; }
    int LoadMode() const { return loadMode_; }

    QLineEdit* Editor(const QString& name) const { return editors_.value(name); }
    QString Text(const char* name) const;
    void SetText(const char* name, const QString& text);

    // Adds a result row: the counter of the shared state, the invoice number and the result text.
    void AddLogRow(const QString& number, const QString& result);
    void ShowStamp(Stamp stamp);
    void HideStamps();
    // Shows each box in turn.
    void ShowNotices(const std::vector<Notice>& notices);

    // The image view: loads the page image (the same path is not read again), shows the region at a
    // field's position, clamped to the image.
    void LoadImage(const QString& path);
    void ShowImageAt(ViewPoint wished);
    const EntryImageState& ImageState() const { return *design_.image; }
    void MoveImagePanel(QPoint wished);
    void ToggleImagePanel();

    // Page frame centred in the scroll area when there is room beside the image panel.
    void LayOutPage();

    QTreeWidget* lsvLogs;
    QScrollArea* ScrollBox1;
    QFrame* fpDataPnl;
    QFrame* Panel5;
    QWidget* pnlFpPage;
    QLabel* imgRzOk;
    QLabel* imgRzNo;
    QFrame* fpShadow;
    QLabel* fpImage;
    QToolButton* btnModify;
    QToolButton* OKBtn;
    QToolButton* btnCancel;
    QToolButton* btnRetn;

    // The "修正" button of a window that offers correction through its show function only.
    void HideModifyButton();

protected:
    static QString Q(const std::string& text) { return QString::fromStdString(text); }
    static std::string S(const QString& text) { return text.toStdString(); }

    void DocumentLeaving() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Moves the focus along the chain, past editors that are disabled.
    void MoveFocus(const QString& from, bool forward);
    void ClearEditorTexts();
    // The issue date in the three date editors.
    void ShowDate(const QString& year, const QString& month, const QString& day);

    // Forgets the loaded list.
    void DropLoadedInvoices();
    // Reads list `list` of the window's kind as the loaded list, `mode` becoming the load mode; false,
    // said in a box, when it cannot be read or holds no invoice (the loaded list then stays).
    bool LoadInvoiceList(int mode, YsListKind list, EntryWindow window, const std::string& imageFolder);
    // Makes the loaded invoice at `index` the entry record and the current item; false when there is
    // none there.
    bool TakeLoadedInvoice(int index);
    // The check's messages in turn and the focus on its field; false when the check passed.
    bool CheckRefused(const CheckOutcome& check);
    // How the certification step of a checked invoice went.
    enum class Certified {
        Offline,   // real-time certification is off: saved with no result (-1)
        NotSent,   // the request was not sent (its notice said why)
        Answered,  // the result is kept in the entry state; the invoice saved, or a "网络未通" row added
    };
    // The step the entry windows share after a passed check: the stamps go; with real-time
    // certification off the record is saved at once; otherwise `submit` sends the request, its notices
    // and stamp are shown and, when it was sent, its result is kept and the invoice saved with the time
    // it gave; after an unexpected failure a "网络未通" row for the number in `numberEditor` is added
    // instead.
    Certified CertifyChecked(const std::function<CertificationOutcome()>& submit,
                             const std::function<void(const std::optional<std::string>&)>& save,
                             const char* numberEditor);
    // Puts the invoice's cipher text, code and number into the entry record and stores the save with
    // the record's key and result, the time of this request and the taxpayer. Nothing is stored when
    // the database is not open: a box with `caption` says so.
    std::optional<SaveOutcome> StoreRecord(TransportSave save, const std::optional<std::string>& time,
                                           const std::string& imageFolder, const QString& caption);

    Design design_;
    Tdbm& module_;
    SysParams& params_;
    std::vector<YsfpListItem> loadedInvoices_;
    int currentPos_ = 0;
    int loadMode_ = 0;

private:
    bool EditorKey(QLineEdit* editor, QKeyEvent* key);
    bool ImageMouse(QEvent* event);
    bool PanelMouse(QEvent* event);

    QAction* modifyAction_ = nullptr;
    QMap<QString, QLineEdit*> editors_;
    QMap<QString, KeyFilter> filters_;
    QPoint panStart_;
    bool panning_ = false;
    QPoint dragStart_;
    bool dragging_ = false;
};

// Runs `show` with the program's frame, data module and settings; nothing before the program has them.
void WithProgram(const std::function<void(platform::ui::DocumentHost&, Tdbm&, SysParams&)>& show);

// Opens the entry window (at most one: `instance` keeps it) and applies the mode.
template <typename Window>
void ShowEntryWindow(QPointer<Window>& instance, platform::ui::DocumentHost& host, Tdbm& module, SysParams& params,
                     int mode) {
    if (instance.isNull()) new Window(host, module, params);
    instance->ShowDocument(true);
    instance->ApplyMode(mode);
}

}  // namespace velto::transport
