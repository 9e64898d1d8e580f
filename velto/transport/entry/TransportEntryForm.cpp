// The shared design of the transport entry windows.
#include "velto/transport/entry/TransportEntryForm.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/image/GreyImageFile.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/transport/TransportChecks.h"
#include "velto/transport/YsfpEntry.h"

namespace velto::transport {
namespace {

// Builds an entry window from a Design and supplies the steps its derived windows share. Editors
// are created from the design table and found by name; an event filter on them and on the image
// panel routes keys, focus changes and mouse moves to the handlers here. Focusing an editor moves
// the scanned image to the matching place. An invoice passes through LoadInvoiceList,
// TakeLoadedInvoice, CheckRefused, CertifyChecked and StoreRecord, in that order, with typed entry
// skipping the first two. These steps pass the record and last result along through the shared
// YsEntry() state, so their order must be kept.
const QColor kFocusedField(204, 204, 120);
constexpr int kPanelWidth = 364;
constexpr int kPanelHeight = 163;
constexpr int kPanelCaptionHeight = 17;
constexpr int kPictureWidth = 360;
constexpr int kPictureHeight = 140;

// The optional action is handed out because a widget placed in a toolbar is shown or hidden
// through its QAction, not by the widget's own visibility.
QToolButton* MakeButton(QToolBar* bar, const QString& text, const char* name, QAction** action = nullptr) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* added = bar->addWidget(button);
    if (action) *action = added;
    return button;
}

QLabel* MakeStamp(QWidget* page, const QString& text, int x) {
    auto* stamp = new QLabel(text, page);
    stamp->setStyleSheet("QLabel { color: red; border: 3px solid red; font: bold 18px; padding: 4px; }");
    stamp->move(x, 40);
    // No layout manages the page, so the label is sized by hand, after the style sheet has set its
    // font and border.
    stamp->adjustSize();
    stamp->hide();
    return stamp;
}

// Changes one colour role and leaves the others, so the text colour that marks typing and the
// background that marks focus do not disturb each other.
void Paint(QLineEdit* editor, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = editor->palette();
    palette.setColor(role, colour);
    editor->setPalette(palette);
}

}  // namespace

// The base class is initialised before the members, so it reads tabCaption before the design is
// moved away. From there on design_ must be used, not the emptied parameter.
TransportEntryForm::TransportEntryForm(platform::ui::DocumentHost& host, Design design, Tdbm& module,
                                       SysParams& params)
    : DocumentWindow(host, design.tabCaption), design_(std::move(design)), module_(module), params_(params) {
    // The entry state lives outside the window, so a new window starts by resetting what an
    // earlier one left.
    ResetYsfpEntry();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(QStringLiteral("扫描识别"), this);
    btnModify = MakeButton(bar, QStringLiteral("修正"), "btnModify", &modifyAction_);
    OKBtn = MakeButton(bar, QStringLiteral(" 确定 "), "OKBtn");
    btnCancel = MakeButton(bar, QStringLiteral(" 取消 "), "btnCancel");
    btnRetn = MakeButton(bar, QStringLiteral(" 返回 "), "btnRetn");
    // Stays disabled until the derived window enables it for a mode or a shown invoice.
    OKBtn->setEnabled(false);
    connect(btnRetn, &QToolButton::clicked, this, [this] { CloseDocument(); });
    outer->addWidget(bar);

    auto* body = new QHBoxLayout();
    outer->addLayout(body, 1);
    lsvLogs = new QTreeWidget(this);
    lsvLogs->setObjectName("lsvLogs");
    lsvLogs->setFixedWidth(150);
    lsvLogs->setRootIsDecorated(false);
    lsvLogs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvLogs->setHeaderLabels({QStringLiteral("No"), QStringLiteral("号码"), QStringLiteral("结果")});
    lsvLogs->setColumnWidth(0, 30);
    lsvLogs->setColumnWidth(1, 68);
    lsvLogs->setColumnWidth(2, 60);
    lsvLogs->header()->setDefaultAlignment(Qt::AlignCenter);
    body->addWidget(lsvLogs);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // Created without a parent because setWidget below gives the scroll area ownership of it.
    auto* area = new QWidget();
    area->setMinimumSize(1000, design_.pageHeight + 200);
    ScrollBox1->setWidget(area);
    ScrollBox1->setWidgetResizable(true);
    body->addWidget(ScrollBox1, 1);

    // Created before fpDataPnl, so it lies beneath it among the siblings. Offset by 4 pixels both
    // ways, it shows as a drop shadow.
    Panel5 = new QFrame(area);
    Panel5->setStyleSheet("background: black;");
    fpDataPnl = new QFrame(area);
    fpDataPnl->setObjectName("fpDataPnl");
    fpDataPnl->setStyleSheet("QFrame#fpDataPnl { background: rgb(60, 104, 160); }");
    fpDataPnl->setGeometry(8, 8, 654, design_.pageHeight);
    Panel5->setGeometry(12, 12, 654, design_.pageHeight);
    auto* frameCaption = new QLabel(QStringLiteral("运输发票数据窗口"), fpDataPnl);
    frameCaption->setStyleSheet("color: white;");
    frameCaption->move(6, 2);
    pnlFpPage = new QWidget(fpDataPnl);
    pnlFpPage->setObjectName("pnlFpPage");
    pnlFpPage->setAutoFillBackground(true);
    QPalette white = pnlFpPage->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlFpPage->setPalette(white);
    pnlFpPage->setGeometry(4, 20, 646, design_.pageHeight - 24);
    auto* title = new QLabel(design_.pageTitle, pnlFpPage);
    title->setStyleSheet("font: bold 18px; color: rgb(128, 0, 0);");
    title->move(150, 8);
    title->adjustSize();

    QFont editorFont(QStringLiteral("Courier New"), 11);
    editorFont.setBold(true);
    for (const EditorField& field : design_.editors) {
        auto* label = new QLabel(QString::fromUtf8(field.label), pnlFpPage);
        label->setStyleSheet("color: rgb(128, 0, 0);");
        // A right-hand label sits beside its editor: x 130 and width 30 put it at x 163. Other
        // labels go 16 pixels above the editor.
        label->move(field.labelRight ? field.x + field.width + 3 : field.x, field.labelRight ? field.y + 2 : field.y - 16);
        label->adjustSize();
        auto* editor = new QLineEdit(pnlFpPage);
        editor->setObjectName(field.name);
        editor->setFrame(false);
        editor->setFont(editorFont);
        editor->setGeometry(field.x, field.y, field.width, 20);
        // Zero keeps QLineEdit's own default limit.
        if (field.maxLength > 0) editor->setMaxLength(field.maxLength);
        Paint(editor, QPalette::Text, QColor(0, 0, 128));
        editor->installEventFilter(this);
        // Both maps use the object name as key, and the event filter looks editors up by that
        // name. Names must therefore be unique within a design.
        editors_.insert(field.name, editor);
        filters_.insert(field.name, field.filter);
    }
    for (const auto& [at, text] : design_.texts) {
        auto* label = new QLabel(text, pnlFpPage);
        label->setStyleSheet("color: rgb(128, 0, 0);");
        label->move(at);
        label->adjustSize();
    }
    // Both stamps occupy the same spot, so at most one may be visible at a time; ShowStamp keeps
    // to that.
    imgRzOk = MakeStamp(pnlFpPage, QStringLiteral("认证通过"), 470);
    imgRzOk->setObjectName("imgRzOk");
    imgRzNo = MakeStamp(pnlFpPage, QStringLiteral("认证未通过"), 470);
    imgRzNo->setObjectName("imgRzNo");

    // Created after the page, so it floats above it. It stays hidden until LoadImage has a picture
    // to show.
    fpShadow = new QFrame(area);
    fpShadow->setObjectName("fpShadow");
    fpShadow->setStyleSheet("QFrame#fpShadow { background: rgb(60, 104, 160); }");
    fpShadow->setGeometry(269, 351, kPanelWidth, kPanelHeight);
    auto* shadowCaption = new QLabel(QStringLiteral("发票扫描图像窗口"), fpShadow);
    shadowCaption->setStyleSheet("color: white;");
    shadowCaption->move(4, 1);
    // Lets presses on the caption fall through to fpShadow, whose event filter does the dragging
    // and the double-click folding.
    shadowCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    fpImage = new QLabel(fpShadow);
    fpImage->setObjectName("fpImage");
    fpImage->setGeometry(2, 17, kPictureWidth, kPictureHeight);
    fpImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fpImage->installEventFilter(this);
    fpShadow->installEventFilter(this);
    fpShadow->hide();
}

// currentItem points into loadedInvoices_, which dies with this window, while the entry state
// lives on. Without the reset it would be left dangling.
TransportEntryForm::~TransportEntryForm() { YsEntry().currentItem = nullptr; }

void TransportEntryForm::DocumentLeaving() { YsEntry().currentItem = nullptr; }

void TransportEntryForm::ShowDate(const QString& year, const QString& month, const QString& day) {
    SetText(design_.dateEditors[0], year);
    SetText(design_.dateEditors[1], month);
    SetText(design_.dateEditors[2], day);
}

// Rows and the pointer into them go together: clearing the list alone would leave currentItem
// aimed at a destroyed row.
void TransportEntryForm::DropLoadedInvoices() {
    loadedInvoices_.clear();
    YsEntry().currentItem = nullptr;
    currentPos_ = 0;
}

// Returns true just when rows were loaded. A load that throws leaves items empty and so also ends
// in false, with the previously held list untouched.
bool TransportEntryForm::LoadInvoiceList(int mode, YsListKind list, EntryWindow window, const std::string& imageFolder) {
    // Remembered for StoreRecord, which puts it into the save.
    loadMode_ = mode;
    std::vector<YsfpListItem> items;
    try {
        items = LoadYsList(module_.YSTab, list, window, imageFolder);
    } catch (const std::exception& e) {
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error);
    }
    if (items.empty()) {
        platform::ui::MessageBox(this, QString::fromUtf8(YsEmptyListMessage(list)), {}, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Warning);
        return false;
    }
    // Replacing the vector destroys the old rows, so currentItem must not still point at one of
    // them. The freight window calls DropLoadedInvoices first.
    loadedInvoices_ = std::move(items);
    return true;
}

// An index outside the list returns false and leaves the entry state as it was; callers use that
// to detect the end of the list.
bool TransportEntryForm::TakeLoadedInvoice(int index) {
    if (index < 0 || index >= static_cast<int>(loadedInvoices_.size())) return false;
    const YsfpListItem& item = loadedInvoices_[static_cast<std::size_t>(index)];
    YsEntry().record = item.record;
    // The record was copied, but this is a pointer into the vector, so the list must not change
    // while it is set.
    YsEntry().currentItem = &item;
    return true;
}

// Returns true when the caller must stop. The messages are shown one after another, and then the
// cursor goes to the editor the check named, if the design has it.
bool TransportEntryForm::CheckRefused(const CheckOutcome& check) {
    if (check.passed) return false;
    for (const std::string& message : check.messages)
        platform::ui::MessageBox(this, Q(message), {}, platform::ui::Buttons::Ok, platform::ui::Icon::Warning);
    if (QLineEdit* editor = Editor(Q(check.focus))) editor->setFocus();
    return true;
}

// Runs one checked invoice through either the offline or the online path. Offline saves without a
// certification time; online saves unless the request was not sent or the network failed. The
// callbacks are called before this returns, so they may refer to the caller's locals.
TransportEntryForm::Certified TransportEntryForm::CertifyChecked(
    const std::function<CertificationOutcome()>& submit,
    const std::function<void(const std::optional<std::string>&)>& save, const char* numberEditor) {
    HideStamps();
    YsfpEntryState& state = YsEntry();
    if (params_.YsIntime == 0) {
        // Set before the save, because StoreRecord reads YsLastResult from the shared state. The
        // -1 stands for no online answer.
        state.YsLastResult = -1;
        save(std::nullopt);
        return Certified::Offline;
    }
    CertificationOutcome outcome = submit();
    ShowNotices(outcome.notices);
    ShowStamp(outcome.stamp);
    // Returns before the state is touched, so the last result stays as it was and nothing is
    // saved.
    if (outcome.notSent) return Certified::NotSent;
    state.YsLastResult = outcome.result;
    state.YsNetFailed = outcome.netFailed ? 1 : 0;
    // A network failure gets a log row in place of a save, yet the return value is still Answered.
    // Callers must therefore look at YsLastResult before treating the invoice as done.
    if (outcome.netFailed)
        AddLogRow(Text(numberEditor), QStringLiteral("网络未通"));
    else
        save(outcome.certificationTime);
    return Certified::Answered;
}

// Completes a save that the window filled with its own fields, adding what the form, the settings
// and the shared state know. An empty result means the save was not tried; a save that was tried
// reports its own outcome kind.
std::optional<SaveOutcome> TransportEntryForm::StoreRecord(TransportSave save, const std::optional<std::string>& time,
                                                           const std::string& imageFolder, const QString& caption) {
    YsfpEntryState& state = YsEntry();
    // The shared record takes over the cipher, code and number being saved, so it matches the
    // editors and not the row first loaded.
    state.record.Set(YsSlot::Skm, save.skm);
    state.record.Set(YsSlot::Fpdm, save.fpdm);
    state.record.Set(YsSlot::Fphm, save.fphm);
    save.loadMode = loadMode_;
    // Comes from the shared record and not from the editors, so the save keeps the identifier of
    // the invoice that was loaded.
    save.fpid = state.record.Get(YsSlot::Fpid);
    save.lastResult = state.YsLastResult;
    save.certificationTime = time;
    save.taxpayerNumber = params_.NSRSBH.str();
    save.imageFolder = imageFolder;
    save.saveStart = platform::db::DbDateTime::Now();
    platform::db::Database* db = module_.DAODatabase1();
    if (db == nullptr) {
        platform::ui::MessageBox(this, QStringLiteral("数据库没有打开"), caption, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Warning);
        return std::nullopt;
    }
    return SaveTransportInvoice(*db, save);
}

// Does nothing, without a message, unless both the main document host and the data module exist.
void WithProgram(const std::function<void(platform::ui::DocumentHost&, Tdbm&, SysParams&)>& show) {
    if (platform::ui::DocumentHost::Main() == nullptr || dbm == nullptr) return;
    show(*platform::ui::DocumentHost::Main(), *dbm, Sys());
}

void TransportEntryForm::HideModifyButton() { modifyAction_->setVisible(false); }

// An unknown name gives an empty string, so a misspelt editor name shows up as missing data and
// not as an error.
QString TransportEntryForm::Text(const char* name) const {
    QLineEdit* editor = Editor(name);
    return editor ? editor->text() : QString();
}

void TransportEntryForm::SetText(const char* name, const QString& text) {
    if (QLineEdit* editor = Editor(name)) editor->setText(text);
}

void TransportEntryForm::ClearEditorTexts() {
    for (QLineEdit* editor : editors_) {
        editor->clear();
        // Typing turns the text bright blue; this restores the dark blue of an untouched editor.
        Paint(editor, QPalette::Text, QColor(0, 0, 128));
    }
}

void TransportEntryForm::AddLogRow(const QString& number, const QString& result) {
    YsfpEntryState& state = YsEntry();
    // The counter is in the shared state and is raised before use, so a count of 0 makes the next
    // row number 1.
    ++state.YsLogRowCount;
    auto* row = new QTreeWidgetItem(lsvLogs, {QString::number(state.YsLogRowCount), number, result});
    row->setTextAlignment(1, Qt::AlignCenter);
    row->setTextAlignment(2, Qt::AlignCenter);
    lsvLogs->scrollToItem(row);
}

void TransportEntryForm::ShowStamp(Stamp stamp) {
    // Leaves the present stamp alone. For other values both labels are set, so showing one hides
    // the other.
    if (stamp == Stamp::Unchanged) return;
    imgRzOk->setVisible(stamp == Stamp::Passed);
    imgRzNo->setVisible(stamp == Stamp::NotPassed);
}

void TransportEntryForm::HideStamps() {
    imgRzOk->hide();
    imgRzNo->hide();
}

void TransportEntryForm::ShowNotices(const std::vector<Notice>& notices) {
    for (const Notice& notice : notices)
        platform::ui::MessageBox(this, QString::fromStdString(notice.text), QString::fromStdString(notice.caption),
                                 platform::ui::Buttons::Ok, notice.icon);
}

// Shows the scan at path, reading it again only if it is not the image already held. The image
// state belongs to the design and can outlive the window, which is why a window whose picture
// label is new must clear loaded first.
void TransportEntryForm::LoadImage(const QString& path) {
    EntryImageState& state = *design_.image;
    if (path == state.path && state.loaded) {
        // Not read again; shown again after the editors were cleared.
        fpShadow->show();
        // Uses the stored origin, so the user gets back the part of the scan last looked at.
        ShowImageAt(state.origin);
        return;
    }
    state.image = QImage();
    fpImage->clear();
    platform::image::GreyImage grey;
    std::string error;
    if (!platform::image::LoadGreyImage(path.toStdString(), grey, error)) {
        // With loaded false, the next call for this path tries the file again, and ShowImageAt
        // draws nothing in the meantime.
        state.loaded = false;
        fpShadow->hide();
        return;
    }
    QImage image(grey.width, grey.height, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its lines to 4 bytes while the source rows are packed.
    // At width 101 a QImage line takes 104 bytes, so one block copy would skew the picture.
    for (int y = 0; y < grey.height; ++y)
        std::copy_n(grey.pixels.data() + static_cast<std::size_t>(y) * grey.width, grey.width, image.scanLine(y));
    state.image = image;
    state.loaded = true;
    state.path = path;
    fpImage->resize(kPictureWidth, kPictureHeight);
    fpShadow->resize(kPictureWidth + 4, kPictureHeight + 19);
    fpShadow->show();
    fpShadow->raise();
    // Opens at the place of the editor last focused, which is recorded even when no image is
    // loaded. It has to follow loaded = true, or ShowImageAt would return at once.
    ShowImageAt((*design_.positions)[static_cast<std::size_t>(state.focusIndex)]);
}

void TransportEntryForm::ShowImageAt(ViewPoint wished) {
    EntryImageState& state = *design_.image;
    if (!state.loaded) return;
    const ViewGeometry& view = design_.view;
    // The clamped origin is stored, not the wished one, so a later pan starts from what is really
    // on screen.
    state.origin = ClampViewOrigin(wished, state.image.width(), state.image.height(), view);
    QImage region = state.image.copy(state.origin.x, state.origin.y, view.regionWidth, view.regionHeight)
                        .scaled(view.pictureWidth, view.pictureHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    fpImage->setPixmap(QPixmap::fromImage(region));
}

void TransportEntryForm::MoveImagePanel(QPoint wished) {
    ViewPoint p = ClampPanelPosition({wished.x(), wished.y()}, ScrollBox1->viewport()->width(), fpShadow->width());
    fpShadow->move(p.x, p.y);
}

// Folds the panel to its caption or opens it again. The test is on the height, so a panel taller
// than the caption counts as open whatever its exact size.
void TransportEntryForm::ToggleImagePanel() {
    fpShadow->resize(fpShadow->width(), fpShadow->height() > kPanelCaptionHeight ? kPanelCaptionHeight : kPanelHeight);
}

void TransportEntryForm::LayOutPage() {
    int left = PageFrameLeft(ScrollBox1->viewport()->width(), fpDataPnl->width(), fpShadow->width(), fpDataPnl->x());
    fpDataPnl->move(left, fpDataPnl->y());
    // Keeps the black panel 4 pixels right of and below the page, the same offset the constructor
    // gives it.
    Panel5->move(fpDataPnl->x() + 4, fpDataPnl->y() + 4);
}

void TransportEntryForm::resizeEvent(QResizeEvent* event) {
    DocumentWindow::resizeEvent(event);
    LayOutPage();
}

// Walks the chain from the named editor to the nearest enabled one. It leaves the focus where it
// is when the chain ends, names an unknown editor or has no enabled editor to offer.
void TransportEntryForm::MoveFocus(const QString& from, bool forward) {
    QString current = from;
    // Bounded: a chain that wraps visits each editor at most once.
    for (std::size_t guard = 0; guard <= design_.chain->size(); ++guard) {
        const FocusStep* step = FindFocusStep(*design_.chain, current.toStdString());
        if (step == nullptr) return;
        const char* target = forward ? step->next : step->previous;
        if (target == nullptr) return;
        QLineEdit* editor = Editor(target);
        if (editor == nullptr) return;
        if (editor->isEnabled()) {
            editor->setFocus(Qt::OtherFocusReason);
            return;
        }
        // A disabled editor cannot take the focus, so the search goes on from it. In the freight
        // window this passes over the agent and tax editors while the box is unchecked.
        current = target;
    }
}

// Returning true swallows the key; returning false lets the QLineEdit handle it.
bool TransportEntryForm::EditorKey(QLineEdit* editor, QKeyEvent* key) {
    const QString name = editor->objectName();
    const KeyFilter filter = filters_.value(name, KeyFilter::None);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (filter == KeyFilter::Cipher && CipherEnterTypesLess(static_cast<int>(editor->text().size())))
            editor->insert(QStringLiteral("<"));
        MoveFocus(name, true);
        return true;
    // Space moves on like the Down key, so it cannot be typed, even in an editor without a filter.
    case Qt::Key_Space:
    case Qt::Key_Down: MoveFocus(name, true); return true;
    case Qt::Key_Up: MoveFocus(name, false); return true;
    default: break;
    }
    const QString text = key->text();
    // Backspace, the arrow keys and Ctrl shortcuts have no single printable character or carry
    // Ctrl, so they go on to the editor's normal handling.
    if (text.size() != 1 || !text[0].isPrint() || (key->modifiers() & Qt::ControlModifier)) return false;
    if (filter == KeyFilter::None) {
        Paint(editor, QPalette::Text, Qt::blue);
        return false;
    }
    const char16_t typed = text[0].unicode();
    // Characters beyond ASCII are turned into 0, meaning rejected, before the cast to char could
    // change their value.
    char mapped = typed < 0x80 ? FilterKey(filter, static_cast<char>(typed)) : 0;
    if (mapped != 0) {
        // The filter may return another character than the one typed, so it is inserted here.
        // insert also replaces a selection and respects the maximum length.
        editor->insert(QString(QChar(mapped)));
        Paint(editor, QPalette::Text, Qt::blue);
    }
    // Swallowed whether accepted or not; otherwise the editor would add the raw character as well.
    return true;
}

bool TransportEntryForm::ImageMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QPoint at = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        panStart_ = at;
        panning_ = true;
    } else if (event->type() == QEvent::MouseMove && panning_) {
        ViewPoint origin = design_.image->origin;
        // The origin moves against the pointer, so the picture follows the hand: from origin 200,
        // a drag from 50 to 60 gives 190.
        ShowImageAt({origin.x + panStart_.x() - at.x(), origin.y + panStart_.y() - at.y()});
        // The origin has already taken in this movement, so the next one is measured from here;
        // keeping the first point would count it twice.
        panStart_ = at;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        panning_ = false;
    }
    return false;
}

bool TransportEntryForm::PanelMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QPoint at = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragStart_ = at;
        dragging_ = mouse->button() == Qt::LeftButton;
        break;
    case QEvent::MouseMove:
        // Unlike panning, dragStart_ stays fixed, because positions are relative to the panel,
        // which moves along. Grabbed at 10 with the panel at 269, a pointer at 25 moves it to 284,
        // where the pointer is at 10 again.
        if (dragging_ && (mouse->buttons() & Qt::LeftButton))
            MoveImagePanel(fpShadow->pos() + at - dragStart_);
        else
            dragging_ = false;
        break;
    case QEvent::MouseButtonRelease: dragging_ = false; break;
    case QEvent::MouseButtonDblClick: ToggleImagePanel(); break;
    default: break;
    }
    return false;
}

// Sorts events by the watched object: picture, panel, then editors. Apart from keys that EditorKey
// swallows, it returns false, so the widgets still do their own work, such as showing the caret on
// focus.
bool TransportEntryForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fpImage) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease)
            return ImageMouse(event);
        return false;
    }
    if (watched == fpShadow) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
            return PanelMouse(event);
        return false;
    }
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor == nullptr || !editors_.contains(editor->objectName())) return false;
    switch (event->type()) {
    case QEvent::KeyPress: return EditorKey(editor, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn: {
        const FocusStep* step = FindFocusStep(*design_.chain, editor->objectName().toStdString());
        // A negative view index means the editor has no place on the scan; it gets neither a
        // highlight nor an image move.
        if (step != nullptr && step->viewIndex >= 0) {
            // Recorded even with no image loaded, so that LoadImage can open at this field later.
            design_.image->focusIndex = step->viewIndex;
            ShowImageAt((*design_.positions)[static_cast<std::size_t>(step->viewIndex)]);
            Paint(editor, QPalette::Base, kFocusedField);
        }
        return false;
    }
    // Restores the application's base colour without checking for a highlight, which is harmless
    // for an editor that had none.
    case QEvent::FocusOut: Paint(editor, QPalette::Base, QApplication::palette().color(QPalette::Base)); return false;
    default: return false;
    }
}

}  // namespace velto::transport
