// The design the three transport entry windows share: the result list on the left, the invoice page
// with its editors, stamps and movable image view on the right, the toolbar, the key filters and the
// focus chain of Enter, Space and the arrows. Each window adds its fields, lists and OK flow.
#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QString>
#include <vector>

#include "platform/ui/DocumentWindow.h"
#include "velto/transport/EntryKeys.h"
#include "velto/transport/TransportCertification.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velto::transport {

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
    };

    TransportEntryForm(platform::ui::DocumentHost& host, Design design);
    ~TransportEntryForm() override;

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Moves the focus along the chain, past editors that are disabled.
    void MoveFocus(const QString& from, bool forward);
    void ClearEditorTexts();

    Design design_;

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

}  // namespace velto::transport
