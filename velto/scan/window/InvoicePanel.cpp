/*
 * Shows the invoice in hand as a form of editors, a movable view of its scanned page and the
 * cipher editor, and turns keys and clicks into changes of them. ShowInvoiceRecord fills the form
 * from the records and ApplyInputMode opens it for typing. From then on eventFilter receives the
 * editors' keys and focus changes and passes them to the field or cipher row handlers. The cipher
 * rows' editors hold the cipher text, and each change of them redraws the cipher editor. The
 * handlers share currentField_, currentCipherCell_ and layout_; the last must be set before row
 * text, because it limits the row length. What a key, layout or check means is decided by the
 * functions in scan::edit, and the methods here carry the result out on the widgets.
 */
#include "velto/scan/window/InvoicePanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <optional>

#include "platform/text/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/scan/edit/CipherCells.h"
#include "velto/scan/edit/InvoiceDisplay.h"

namespace velto {

namespace edit = scan::edit;
using edit::Editor;

namespace {

const QColor kHighlight(204, 204, 120);
const QColor kTyped(0, 0, 255);
const QColor kRed(255, 0, 0);
constexpr int kTitleBar = 17;
constexpr int kDataWidth = 760, kDataHeight = 463;
constexpr int kRowTop = 74, kRowStep = 18;  // cipher rows inside Panel1

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

void SetTextColour(QLineEdit* e, const QColor& c) {
    QPalette p = e->palette();
    p.setColor(QPalette::Text, c);
    e->setPalette(p);
}
// The colour is taken from the application's palette, because the editor's own palette may still
// hold the red or blue of an earlier text.
void SetNormalText(QLineEdit* e) { SetTextColour(e, QApplication::palette().color(QPalette::Text)); }
// The text goes in first and the colour after it, so handlers of the text change run while the old
// colour is still set.
void SetShown(QLineEdit* e, const edit::ShownText& t) {
    e->setText(Q(t.text));
    if (t.red) SetTextColour(e, kRed);
    else SetNormalText(e);
}
void SetBackground(QLineEdit* e, bool highlight) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, highlight ? kHighlight : QApplication::palette().color(QPalette::Base));
    e->setPalette(p);
}

QFont MonoFont(int pixels) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(pixels);
    return f;
}

// A frame that reports presses, moves, releases and double-clicks on itself (a panel's title bar).
class DragFrame : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void(QMouseEvent*)> onPress, onMove, onRelease, onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (onPress) onPress(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (onMove) onMove(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onRelease) onRelease(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (onDoubleClick) onDoubleClick(e);
    }
};

// A label without a handler passes the event to QLabel, which ignores it for plain text. It then
// travels up to the frame behind, so the form can also be dragged by its plain labels.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (onClick) onClick();
        else QLabel::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (onDoubleClick) onDoubleClick();
        else QLabel::mouseDoubleClickEvent(e);
    }
};

// A panel follows the pointer while the left button is held; `moveTo` places it.
void MakeDraggable(DragFrame* frame, std::function<void(int dx, int dy)> moveBy) {
    // The last pointer position is shared by the three handlers and lives as long as they do.
    // Empty means that no drag is going on. The callback gets steps, not a position, and does its
    // own limiting to the window.
    auto from = std::make_shared<std::optional<QPoint>>();
    frame->onPress = [from](QMouseEvent* e) { *from = e->globalPosition().toPoint(); };
    frame->onMove = [from, moveBy](QMouseEvent* e) {
        if (!from->has_value()) return;
        // A release can go to another window. A move without the left button then ends the drag,
        // so the frame does not stick to the pointer.
        if (!(e->buttons() & Qt::LeftButton)) {
            from->reset();
            return;
        }
        const QPoint now = e->globalPosition().toPoint();
        const QPoint d = now - **from;
        *from = now;
        moveBy(d.x(), d.y());
    };
    frame->onRelease = [from](QMouseEvent*) { from->reset(); };
}

// A fixed pattern that depends on the size alone and carries nothing of the invoice. For 272 x 72
// a square's side is min(68, 62) = 62, and the four squares start at 4, 72, 140 and 208, the last
// ending inside the picture at 270.
QPixmap TwoDCodePicture(const QSize& size) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const int side = std::min(size.height() - 4, size.width() / 4 - 6);
    for (int i = 0; i < 4; ++i) {
        const int x = 4 + i * (size.width() / 4);
        p.setPen(Qt::black);
        p.drawRect(x, 2, side, side);
        for (int k = 0; k < side; k += 4) {
            for (int j = (k / 4 + i) % 3; j < side; j += 5) p.fillRect(x + j, 2 + k, 2, 2, Qt::black);
        }
    }
    return pm;
}

QPixmap MarkPicture(bool tick) {
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(36);
    f.setBold(true);
    p.setFont(f);
    p.setPen(tick ? QColor(0, 160, 0) : QColor(220, 0, 0));
    p.drawText(pm.rect(), Qt::AlignCenter, tick ? QStringLiteral("✓") : QStringLiteral("?"));
    return pm;
}

}  // namespace

// An editor as the field checks see it.
class InvoicePanel::LineField : public scan::EditField {
public:
    explicit LineField(QLineEdit* e) : edit_(e) {}
    std::string Text() const override { return edit_->text().toStdString(); }
    // With this focus reason QLineEdit does not select its whole text, as it does on Tab, so the
    // next key typed does not replace the field.
    void SetFocus() override { edit_->setFocus(Qt::OtherFocusReason); }

private:
    QLineEdit* edit_;
};

// The form is built first and already connects row changes to DrawCipherEditor, which uses
// mwEditor without a check. No row text may therefore change before BuildCipherEditor has run.
// SetMax comes last because it needs both the rows and the editor.
InvoicePanel::InvoicePanel(scan::ScanSession& records, QWidget* parent) : QWidget(parent), records_(records) {
    setObjectName(QStringLiteral("ScrollBox1"));
    scrollBarWidth_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    scrollBarHeight_ = scrollBarWidth_;
    // Never smaller than the drawing with its shadow: the window's scroll area scrolls instead of
    // cutting the invoice on a small screen.
    setMinimumSize(kDataWidth + 20, kDataHeight + scrollBarHeight_ + 8);
    BuildDataPanel();
    BuildImageWindow();
    BuildCipherEditor();
    fpShadow->hide();
    Panel2->hide();
    mwEditor->hide();
    mwShadow->hide();
    SetMax(21);
}

// Defined here and not in the header because the panel owns LineField objects, and that class is
// complete only in this file.
InvoicePanel::~InvoicePanel() = default;

// Registers the editor in two places: editorOf_ lets eventFilter find its identity from the
// widget, and fields_ gives the checks their view of it. Adding the same identity twice would
// replace the first view. A maximum of 0 or less leaves QLineEdit's own limit in force.
QLineEdit* InvoicePanel::AddEditor(QWidget* parent, Editor e, const QRect& at) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(Q(std::string(edit::EditorName(e))));
    edit->setGeometry(at);
    const int max = edit::MaxLengthOfEditor(e, layout_.rowLength);
    if (max > 0) edit->setMaxLength(max);
    edit->installEventFilter(this);
    editorOf_.insert(edit, e);
    fields_[static_cast<std::size_t>(e)] = std::make_unique<LineField>(edit);
    return edit;
}

void InvoicePanel::BuildDataPanel() {
    // Made before the panel it belongs to, since a later sibling is stacked above an earlier one.
    // The same order is used for the other two shadows.
    auto* shadow = new QFrame(this);
    shadow->setObjectName(QStringLiteral("Panel5"));
    shadow->setAutoFillBackground(true);
    QPalette dark = shadow->palette();
    dark.setColor(QPalette::Window, QColor(128, 128, 128));
    shadow->setPalette(dark);
    Panel5 = shadow;

    auto* panel = new DragFrame(this);
    fpDataPnl = panel;
    panel->setObjectName(QStringLiteral("fpDataPnl"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->resize(kDataWidth, kDataHeight);
    MakeDraggable(panel, [this](int dx, int dy) {
        // The wanted place is limited first and the shadow is placed from the result, so the two
        // stay together at the window's edge.
        const edit::Point at = edit::ClampPanelPosition(fpDataPnl->x() + dx, fpDataPnl->y() + dy, fpDataPnl->width(), width(), 5);
        fpDataPnl->move(at.x, at.y);
        Panel5->move(at.x + 3, at.y + 3);
    });
    panel->onDoubleClick = [this](QMouseEvent*) { FoldDataPanel(); };
    auto* label4 = new ClickLabel(QStringLiteral("发票数据"), panel);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setGeometry(4, 1, 200, kTitleBar - 2);
    // The caption lets the mouse through, so dragging and double-clicking work on the text of the
    // title bar as well.
    label4->setAttribute(Qt::WA_TransparentForMouseEvents);

    Panel1 = new QWidget(panel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(2, kTitleBar + 2, kDataWidth - 4, kDataHeight - kTitleBar - 4);
    QWidget* p = Panel1;
    auto label = [&](const QString& text, int x, int y, int w = 0) {
        auto* l = new ClickLabel(text, p);
        // Editors are 22 pixels high and labels 18 or less, so a label given the same y as its
        // editor is set 3 pixels lower to bring the two texts level.
        l->move(x, y + 3);
        if (w > 0) l->resize(w, 18);
        else l->adjustSize();
        return l;
    };

    auto* title = new ClickLabel(QStringLiteral("增值税专用发票"), p);
    // Moves the view to the title without changing the current field, so the form remembers where
    // the operator was working.
    title->onClick = [this] { ShowImageSpot(edit::kTitleSpot.x, edit::kTitleSpot.y); };
    fpmc = title;
    fpmc->setObjectName(QStringLiteral("fpmc"));
    QFont big = fpmc->font();
    big.setPixelSize(20);
    big.setBold(true);
    fpmc->setFont(big);
    fpmc->setAlignment(Qt::AlignCenter);
    fpmc->setGeometry(200, 2, 340, 28);
    fpdm = AddEditor(p, Editor::Code, {20, 8, 120, 22});
    label(QStringLiteral("No."), 590, 8);
    fphm = AddEditor(p, Editor::Number, {620, 8, 100, 22});
    Label15 = label(QStringLiteral("开票日期:"), 520, 38);
    // The cast holds because the label helper makes ClickLabel objects. A label made in another
    // way could not be given a handler here.
    static_cast<ClickLabel*>(Label15)->onClick = [this] { LabelClick(Editor::Year); };
    y2k = new QLabel(p);
    y2k->setObjectName(QStringLiteral("y2k"));
    y2k->setGeometry(584, 41, 18, 18);
    y2k->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kprqy = AddEditor(p, Editor::Year, {602, 38, 28, 22});
    label(QStringLiteral("年"), 632, 38);
    kprqm = AddEditor(p, Editor::Month, {648, 38, 28, 22});
    label(QStringLiteral("月"), 678, 38);
    kprqd = AddEditor(p, Editor::Day, {694, 38, 28, 22});
    label(QStringLiteral("日"), 724, 38);

    // Buyer block and cipher area.
    label(QStringLiteral("购货单位"), 8, 72);
    auto* buyerNameLabel = label(QStringLiteral("购货方名称："), 70, 72);
    // The buyer's name has no spot of its own to show: a click on its label leads to the tax
    // number's spot and highlights that editor. The seller's name label does the same.
    buyerNameLabel->onClick = [this] { LabelClick(Editor::BuyerId); };
    edtBuyerName = AddEditor(p, Editor::BuyerName, {160, 72, 250, 22});
    auto* buyerIdLabel = label(QStringLiteral("纳税人识别号："), 70, 98);
    buyerIdLabel->onClick = [this] { LabelClick(Editor::BuyerId); };
    gfnsrsbh = AddEditor(p, Editor::BuyerId, {160, 98, 200, 22});
    Label1 = label(QStringLiteral("密"), 424, 72 + kRowStep);
    Label1->setObjectName(QStringLiteral("Label1"));
    Bevel6 = new QFrame(p);
    Bevel6->setObjectName(QStringLiteral("Bevel6"));
    Bevel6->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel6->setGeometry(440, kRowTop - 4, 280, 4 * kRowStep + 8);
    for (int r = 0; r < 4; ++r) {
        QLineEdit* row = AddEditor(p, edit::CipherRowEditor(r), {444, kRowTop + r * kRowStep, 272, kRowStep});
        row->setFont(MonoFont(13));
        row->setFrame(false);
        fpmw[static_cast<std::size_t>(r)] = row;
    }
    // Lies exactly over the four rows and is made after them, so it hides them while it is
    // visible. ShowInvoiceRecord shows it for invoices with plan.hasCodes set.
    P2Image = new QLabel(p);
    P2Image->setObjectName(QStringLiteral("P2Image"));
    P2Image->setGeometry(444, kRowTop, 272, 4 * kRowStep);
    P2Image->setPixmap(TwoDCodePicture(P2Image->size()));
    P2Image->hide();
    mwRBtn = new QCheckBox(QStringLiteral("108位密文"), p);
    mwRBtn->setObjectName(QStringLiteral("mwRBtn"));
    mwRBtn->setGeometry(440, kRowTop + 4 * kRowStep + 6, 100, 20);
    chkJQBH = new QCheckBox(QStringLiteral("机器编号"), p);
    chkJQBH->setObjectName(QStringLiteral("chkJQBH"));
    chkJQBH->setGeometry(548, kRowTop + 4 * kRowStep + 6, 84, 20);
    jqbh = AddEditor(p, Editor::Machine, {632, kRowTop + 4 * kRowStep + 5, 88, 22});
    // Typing here becomes possible when ApplyLayout finds the machine number enabled in the
    // layout.
    jqbh->setEnabled(false);
    // The signal is clicked, not toggled, so it comes from the operator's clicks and not from
    // setChecked. Code that ticks a box must call the matching handler itself, and one handler can
    // untick the other box without starting its handler.
    connect(mwRBtn, &QCheckBox::clicked, this, [this](bool on) { On108Click(on); });
    connect(chkJQBH, &QCheckBox::clicked, this, [this](bool on) { OnMachineClick(on); });

    // Goods lines.
    Panel4 = new QWidget(p);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // One heading line and seven goods lines of 21 pixels make 168. The editors start at 20, 41
    // and so on to 146, and the last ends at 166.
    Panel4->setGeometry(8, 180, 500, 8 * 21);
    new QLabel(QStringLiteral("货物或应税劳务名称"), Panel4);
    auto* unitHead = new QLabel(QStringLiteral("单位"), Panel4);
    unitHead->move(330, 0);
    auto* qtyHead = new QLabel(QStringLiteral("数量"), Panel4);
    qtyHead->move(400, 0);
    for (int n = 0; n < 7; ++n) {
        const auto i = static_cast<std::size_t>(n);
        auto make = [&](const QString& name, int x, int w, int max) {
            auto* e = new QLineEdit(Panel4);
            e->setObjectName(name.arg(n + 1));
            e->setGeometry(x, 20 + n * 21, w, 20);
            e->setMaxLength(max);
            // Goods editors get the event filter but are not entered in editorOf_. Typing in them
            // is blocked while no invoice is handed over, and otherwise their keys are left to
            // QLineEdit, with no filter and no moves between fields.
            e->installEventFilter(this);
            return e;
        };
        wpmx[i] = make(QStringLiteral("wpmx%1"), 0, 320, 128);
        dwmx[i] = make(QStringLiteral("dwmx%1"), 330, 60, 32);
        slmx[i] = make(QStringLiteral("slmx%1"), 400, 90, 24);
        goodsFields_[i][0] = std::make_unique<LineField>(wpmx[i]);
        goodsFields_[i][1] = std::make_unique<LineField>(dwmx[i]);
        goodsFields_[i][2] = std::make_unique<LineField>(slmx[i]);
    }
    Panel4->hide();
    edtBuyerName->hide();

    // Amounts.
    auto* amountLabel = label(QStringLiteral("金额"), 560, 332);
    amountLabel->onClick = [this] { LabelClick(Editor::Amount); };
    auto* taxLabel = label(QStringLiteral("税额"), 660, 332);
    taxLabel->onClick = [this] { LabelClick(Editor::Tax); };
    Label12 = label(QStringLiteral("￥"), 520, 354);
    Label12->setObjectName(QStringLiteral("Label12"));
    fpje = AddEditor(p, Editor::Amount, {540, 354, 100, 22});
    fpse = AddEditor(p, Editor::Tax, {650, 354, 90, 22});
    label(QStringLiteral("价税合计"), 440, 384);
    jshj = new QLabel(p);
    jshj->setObjectName(QStringLiteral("jshj"));
    jshj->setGeometry(540, 387, 200, 18);

    // Seller block.
    label(QStringLiteral("销货单位"), 8, 384);
    auto* sellerNameLabel = label(QStringLiteral("销货方名称："), 70, 384);
    sellerNameLabel->onClick = [this] { LabelClick(Editor::SellerId); };
    edtsellerName = AddEditor(p, Editor::SellerName, {160, 384, 250, 22});
    edtsellerName->hide();
    auto* sellerIdLabel = label(QStringLiteral("纳税人识别号："), 70, 410);
    sellerIdLabel->onClick = [this] { LabelClick(Editor::SellerId); };
    xfnsrsbh = AddEditor(p, Editor::SellerId, {160, 410, 200, 22});

    imgRzOk = new QLabel(p);
    imgRzOk->setObjectName(QStringLiteral("imgRzOk"));
    imgRzOk->setPixmap(MarkPicture(true));
    imgRzOk->setGeometry(700, 70, 40, 40);
    imgRzOk->hide();
    imgRzNo = new QLabel(p);
    imgRzNo->setObjectName(QStringLiteral("imgRzNo"));
    imgRzNo->setPixmap(MarkPicture(false));
    imgRzNo->setGeometry(700, 70, 40, 40);
    imgRzNo->hide();

    // These handlers listen to textChanged and not to textEdited, so texts set from the records
    // are trimmed and tidied in the same way as typed ones.
    for (QLineEdit* e : {fpdm, fphm, gfnsrsbh, xfnsrsbh, jqbh})
        connect(e, &QLineEdit::textChanged, this, [this, e] { CodeChanged(e); });
    for (QLineEdit* e : {fpje, fpse}) connect(e, &QLineEdit::textChanged, this, [this, e] { AmountChanged(e); });
    connect(kprqy, &QLineEdit::textChanged, this, [this] { YearChanged(); });
    // One changed row redraws the whole cipher editor, so filling four rows with new text draws it
    // four times, the first times with some rows still old.
    for (QLineEdit* row : fpmw) connect(row, &QLineEdit::textChanged, this, [this] { DrawCipherEditor(); });
    // The full height is remembered before any folding; FoldDataPanel needs it to open the panel
    // again.
    dataPanelHeight_ = fpDataPnl->height();
    Panel5->resize(fpDataPnl->size());
}

void InvoicePanel::BuildImageWindow() {
    // Despite the names, Panel2 is the grey shadow here and fpShadow is the window that holds the
    // image. Code that shows, moves or folds one has to do the same to the other.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    QPalette dark = Panel2->palette();
    dark.setColor(QPalette::Window, QColor(128, 128, 128));
    Panel2->setPalette(dark);
    auto* frame = new DragFrame(this);
    fpShadow = frame;
    frame->setObjectName(QStringLiteral("fpShadow"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setAutoFillBackground(true);
    frame->resize(edit::kImageWindowWidth, edit::kImageWindowHeight);
    Panel2->resize(frame->size());
    MakeDraggable(frame, [this](int dx, int dy) { MoveImageWindow(fpShadow->x() + dx, fpShadow->y() + dy); });
    frame->onDoubleClick = [this](QMouseEvent*) { FoldImageWindow(); };
    auto* title = new QLabel(QStringLiteral("发票图像"), frame);
    title->setObjectName(QStringLiteral("Label5"));
    title->setGeometry(4, 1, 200, kTitleBar - 2);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    fpImage = new QLabel(frame);
    fpImage->setObjectName(QStringLiteral("fpImage"));
    fpImage->setGeometry(2, kTitleBar, edit::kImageViewWidth, edit::kImageViewHeight);
    fpImage->installEventFilter(this);
}

void InvoicePanel::BuildCipherEditor() {
    mwShadow = new QFrame(this);
    mwShadow->setObjectName(QStringLiteral("mwShadow"));
    mwShadow->setAutoFillBackground(true);
    QPalette dark = mwShadow->palette();
    dark.setColor(QPalette::Window, QColor(128, 128, 128));
    mwShadow->setPalette(dark);
    mwEditor = new CipherEditor(this);
    mwShadow->resize(mwEditor->size());
    mwEditor->onPictureMouseDown = [this](int x, int y) { PictureMouseDown(x, y); };
    // A character from the menu replaces the current cell and the cell stays current, whereas a
    // typed character moves on to the next one.
    mwEditor->onMenuItem = [this](int k) { TypeCipherChar(edit::MenuCipherChar(k), false); };
    mwEditor->onStyleToggle = [this] { SetEditorStyle(mwEditor->EditorStyle() == 0 ? 1 : 0); };
    mwEditor->onDragBy = [this](int dx, int dy) {
        const edit::Point at = edit::DragEditorPanel({mwEditor->x(), mwEditor->y()}, dx, dy, mwEditor->width(), width());
        mwEditor->move(at.x, at.y);
        mwShadow->move(at.x + 3, at.y + 3);
    };
}

QLineEdit* InvoicePanel::EditorWidget(Editor e) const {
    // The map leads from widget to identity, so this direction is a search. Null comes back for an
    // identity that was never added, and callers with a free choice of target must check for it.
    for (auto it = editorOf_.cbegin(); it != editorOf_.cend(); ++it)
        if (it.value() == e) return static_cast<QLineEdit*>(it.key());
    return nullptr;
}

// ---- display ----

void InvoicePanel::ShowInvoiceRecord() {
    // The steps depend on their order: the boxes and the row length go back to their starting
    // state, then the image is loaded, then the plan is carried out, with the layout before the
    // row texts. Changing a box by setChecked starts no handler, so the handlers are called by
    // hand.
    const scan::RecognitionRecord& rec = records_.recognition;
    // The layout starts from 84 characters; unticking runs each box's own rule.
    if (mwRBtn->isChecked()) {
        mwRBtn->setChecked(false);
        On108Click(false);
    }
    if (chkJQBH->isChecked()) {
        chkJQBH->setChecked(false);
        OnMachineClick(false);
    }
    SetMax(21);
    LoadRecordImage();
    if (edit::SheetImagePath(rec).empty()) {
        ocr_.ReleaseImage();
        // Forgetting the path matters as much as releasing the image: otherwise the next sheet
        // with the same path could be taken for one already loaded.
        lastImagePath_.clear();
        imageLoaded_ = false;
        fpImage->clear();
        fpShadow->hide();
        Panel2->hide();
    }

    const edit::InvoiceDisplayPlan plan =
        edit::PlanInvoiceDisplay(rec, records_.detail, records_.verdicts.fieldFlags, scan::FieldText(records_.record.bdjg),
                                 records_.verdicts.machineDoubtful);
    fpmc->setText(Q(plan.title));
    ShowPriorResultMark(Sys().DuplicateState);
    SetShown(fpdm, plan.code);
    SetShown(fphm, plan.number);
    SetShown(gfnsrsbh, plan.buyerId);
    SetShown(xfnsrsbh, plan.sellerId);
    SetShown(fpje, plan.amount);
    SetShown(fpse, plan.tax);
    for (QLineEdit* e : {fpdm, fphm, gfnsrsbh, xfnsrsbh, fpje, fpse}) SetBackground(e, false);
    SetShown(edtBuyerName, plan.buyerName);
    SetShown(edtsellerName, plan.sellerName);

    // Starts from the layout as the unticking above left it and takes over the plan's cipher form
    // and length. It is used when neither box is to be ticked; a ticked box works out its layout
    // in its own handler.
    edit::CipherLayout shown = layout_;
    shown.cipher84 = plan.layout.cipher84;
    shown.length = plan.layout.length;
    if (plan.hasCodes) {
        for (std::size_t i = 0; i < wpmx.size(); ++i) {
            const edit::ShownGoodsLine& g = plan.goods[i];
            for (QLineEdit* e : {wpmx[i], dwmx[i], slmx[i]}) {
                if (g.red) SetTextColour(e, kRed);
                else SetNormalText(e);
            }
            wpmx[i]->setText(Q(g.name));
            dwmx[i]->setText(Q(g.unit));
            slmx[i]->setText(Q(g.quantity));
        }
    }
    for (QWidget* w : {static_cast<QWidget*>(P2Image), Panel4, static_cast<QWidget*>(edtBuyerName), static_cast<QWidget*>(edtsellerName)})
        w->setVisible(plan.hasCodes);
    if (plan.rowsFilled) {
        if (plan.machineFilled) SetShown(jqbh, plan.machine);
        if (plan.layout.box108) {
            mwRBtn->setChecked(true);
            On108Click(true);
        } else if (plan.layout.boxMachine) {
            chkJQBH->setChecked(true);
            OnMachineClick(true);
        } else {
            shown.rowLength = plan.layout.rowLength;
            ApplyLayout(shown);
        }
        // The row limit must be in force by now. QLineEdit cuts a text at its maximum length, so a
        // row of 27 characters set under the limit of 21 would lose its last 6.
        for (int r = 0; r < 4; ++r) fpmw[static_cast<std::size_t>(r)]->setText(Q(plan.rows[static_cast<std::size_t>(r)]));
    } else {
        ApplyLayout(shown);
    }
    for (QLineEdit* row : fpmw) {
        if (plan.rowsRed) SetTextColour(row, kRed);
        else SetNormalText(row);
    }
    // Setting a different year below runs YearChanged, which writes the century again from the
    // year's text.
    y2k->setText(Q(plan.century));
    SetShown(kprqy, plan.year);
    SetShown(kprqm, plan.month);
    SetShown(kprqd, plan.day);
    jshj->clear();
    update();
}

void InvoicePanel::ShowPriorResultMark(int mark) {
    // Any value other than 1 or 2 hides both marks.
    imgRzOk->setVisible(mark == 1);
    imgRzNo->setVisible(mark == 2);
    if (mark == 1 || mark == 2) {
        // The mark flashes for a moment without holding up the window.
        QLabel* shown = mark == 1 ? imgRzOk : imgRzNo;
        // The label is the timer's context object, so the call is dropped if the label is
        // destroyed before the 200 milliseconds are over.
        QTimer::singleShot(200, shown, [shown] { shown->hide(); });
    }
}

void InvoicePanel::LoadRecordImage() {
    const std::string path = edit::SheetImagePath(records_.recognition);
    if (path.empty()) return;
    // Records hold paths in GBK, while Qt's file check needs Unicode. The path is converted for
    // the check and passed on in its GBK form, which LoadInvoiceImage compares with the last one.
    if (QFileInfo::exists(Q(platform::text::GbkToUtf8(path)))) LoadInvoiceImage(path);
}

void InvoicePanel::LoadInvoiceImage(const std::string& gbkPath) {
    // Done before the early return, because the glyphs may belong to a new reading even when the
    // image path is the same.
    mwEditor->ResetGlyphLayer();
    if (gbkPath == lastImagePath_ && imageLoaded_) return;
    ocr_.ReleaseImage();
    fpImage->clear();
    const std::string fsPath = platform::text::GbkToUtf8(gbkPath);
    ++imageLoads_;
    // A result of 0 means loaded. After a failure imageLoaded_ is false, so the next call with the
    // same path tries again instead of returning early.
    imageLoaded_ = ocr_.LoadImage(fsPath.c_str()) == 0;
    fpShadow->setVisible(imageLoaded_);
    Panel2->setVisible(imageLoaded_);
    if (!imageLoaded_) return;
    if (onStatusText) onStatusText(Q(fsPath));
    // At most 255 bytes are kept for the comparison. A longer path never equals its shortened copy
    // and is loaded anew on every call.
    lastImagePath_ = gbkPath.substr(0, 255);
    fpImage->resize(edit::kImageViewWidth, edit::kImageViewHeight);
    // Giving the window its full size also opens it if the operator had folded it for the sheet
    // before.
    fpShadow->resize(edit::kImageWindowWidth, edit::kImageWindowHeight);
    Panel2->setGeometry(fpShadow->x() + 3, fpShadow->y() + 3, fpShadow->width(), fpShadow->height());
    const edit::Point spot = edit::ImageSpots()[static_cast<std::size_t>(currentField_)];
    ShowImageSpot(spot.x, spot.y);
}

void InvoicePanel::ShowImageSpot(int x, int y) {
    // The cipher editor is redrawn here for scanner and file runs while an invoice is open for
    // input; source 2 is the keyboard. The editor is shown or hidden before the image test, so it
    // appears with the cipher field even when there is no image.
    if (currentField_ == edit::kCipherField && inputMode_ >= 1 && runSource_ < 2) DrawCipherEditor();
    const bool editorShown = currentField_ == edit::kCipherField;
    mwEditor->setVisible(editorShown);
    mwShadow->setVisible(editorShown);
    if (editorShown) {
        mwShadow->raise();
        mwEditor->raise();
    }
    if (!imageLoaded_) return;
    // The limited origin is what is stored. Panning on past the edge of the page therefore builds
    // up no hidden distance that would have to be dragged back.
    origin_ = edit::ClampImageOrigin(x, y, ocr_.Width(), ocr_.Height());
    RenderImageSpot();
}

void InvoicePanel::RenderImageSpot() {
    // This image borrows the memory of the loaded page and copies nothing, so it must not outlive
    // this call or a ReleaseImage. The caller has made sure that an image is loaded.
    const QImage page(ocr_.Bits(), ocr_.Width(), ocr_.Height(), static_cast<qsizetype>(ocr_.BytesPerRow()), QImage::Format_Mono);
    QImage mono = page;
    // Setting the colour table makes the copy detach from the borrowed bits, which stay unchanged.
    // A 0 bit is shown black and a 1 bit white.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Where the sheet ends inside the window the view stays white.
    QImage area(edit::kSpotWidth, edit::kSpotHeight, QImage::Format_RGB32);
    area.fill(Qt::white);
    {
        QPainter p(&area);
        p.drawImage(QPoint(0, 0), mono, QRect(origin_.x, origin_.y, edit::kSpotWidth, edit::kSpotHeight));
    }
    // Scaling without smoothing keeps the picture to pure black and white.
    fpImage->setPixmap(QPixmap::fromImage(area.scaled(edit::kImageViewWidth, edit::kImageViewHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void InvoicePanel::MoveImageWindow(int x, int y) {
    const edit::Point at = edit::ClampPanelPosition(x, y, fpShadow->width(), width(), 5);
    fpShadow->move(at.x, at.y);
    Panel2->move(at.x + 3, at.y + 3);
}

void InvoicePanel::FoldImageWindow() {
    const int h = edit::ImageWindowFoldHeight(fpShadow->height());
    fpShadow->resize(fpShadow->width(), h);
    Panel2->resize(Panel2->width(), h);
}

void InvoicePanel::FoldDataPanel() {
    // The new height depends on whether an image is loaded as well as on the present height, so
    // the same double-click can give different results.
    const int h = edit::DataPanelFoldHeight(fpDataPnl->height(), imageLoaded_, dataPanelHeight_);
    fpDataPnl->resize(fpDataPnl->width(), h);
    Panel5->resize(Panel5->width(), h);
}

void InvoicePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void InvoicePanel::FormResize() {
    // The layout is computed from the sizes as they are now, folded panels and editor style
    // included, so callers must finish resizing first. It places the panels anew and so replaces
    // positions the operator had dragged them to.
    edit::FormLayoutInput in;
    in.sw = width();
    in.sh = height();
    in.vs = scrollBarWidth_;
    in.hs = scrollBarHeight_;
    in.editorStyle = mwEditor->EditorStyle();
    in.dataWidth = fpDataPnl->width();
    in.dataHeight = fpDataPnl->height();
    in.bevel6Top = Bevel6->y();
    in.panel1Top = Panel1->y();
    in.label12Left = Label12->x();
    in.label1Left = Label1->x();
    // QRect::bottom is the last row inside the rectangle. For an editor at 98 with height 22 it
    // gives 119, and adding 1 gives the true lower edge, 120.
    in.buyerIdBottom = gfnsrsbh->geometry().bottom() + 1;
    in.imageWidth = fpShadow->width();
    in.editorWidth = mwEditor->width();
    in.editorHeight = mwEditor->height();
    const edit::FormLayout out = edit::ComputeFormLayout(in);
    // On a low window the computed top can be negative, which would put the title bar out of
    // reach, so 0 is the least.
    fpDataPnl->move(out.data.x, std::max(out.data.y, 0));
    Panel5->move(out.dataShadow.x, std::max(out.data.y, 0) + 4);
    MoveImageWindow(out.image.x, out.image.y);
    mwEditor->move(out.editor.x, std::max(out.editor.y, 0));
    mwShadow->setGeometry(mwEditor->x() + 4, mwEditor->y() + 4, mwEditor->width(), mwEditor->height());
    // Restores the stacking: the form's shadow goes below everything, and the other two go
    // directly under their own windows.
    Panel5->lower();
    Panel2->stackUnder(fpShadow);
    mwShadow->stackUnder(mwEditor);
}

// ---- input modes ----

void InvoicePanel::ApplyInputMode(int mode, int source) {
    // Both values are stored before the focus moves, because taking the focus runs ShowImageSpot,
    // which reads them.
    runSource_ = source;
    inputMode_ = mode;
    if (mode == 0) {
        if (isVisible()) fpdm->setFocus(Qt::OtherFocusReason);
    } else if (mode == 1) {
        // Keyboard entry starts from empty fields, with the buyer's number taken from the
        // program's own settings. Mode 2, correction, passes through here without touching the
        // texts, so the operator corrects what was shown.
        for (QLineEdit* e : {fpdm, fphm, jqbh, kprqy, kprqm, kprqd, xfnsrsbh, fpje, fpse}) e->clear();
        gfnsrsbh->setText(Q(Sys().NSRSBH.str()));
        fpdm->setFocus(Qt::OtherFocusReason);
        // Set by hand as well, since an editor that already has the focus gets no new focus event
        // to highlight it.
        SetBackground(fpdm, true);
    }
}

// ---- layout boxes ----

void InvoicePanel::SetMax(int rowLength) {
    layout_.rowLength = rowLength;
    // Lowering the limit also cuts texts already in the rows: going from 28 to 21 drops the last 7
    // characters of a full row.
    for (QLineEdit* row : fpmw) row->setMaxLength(rowLength);
    // A true result means that the panel changed size and its picture is blank. A drag by 0 puts
    // the wider panel back within the window, and the redraw is skipped while the editor is
    // hidden.
    if (mwEditor != nullptr && mwEditor->FitRowLength(rowLength)) {
        const edit::Point at = edit::DragEditorPanel({mwEditor->x(), mwEditor->y()}, 0, 0, mwEditor->width(), width());
        mwEditor->move(at.x, at.y);
        mwShadow->setGeometry(at.x + 4, at.y + 4, mwEditor->width(), mwEditor->height());
        if (mwEditor->isVisible()) DrawCipherEditor();
    }
}

void InvoicePanel::ApplyLayout(const edit::CipherLayout& layout) {
    layout_ = layout;
    // Emptying is a request that belongs to one change of layout, whereas the enabled and
    // highlighted states describe how the editor is to stay.
    if (layout.machineEmptied) jqbh->clear();
    jqbh->setEnabled(layout.machineEnabled);
    SetBackground(jqbh, layout.machineHighlighted);
    // The submission and the store read the layout of the invoice in hand.
    Sys().CipherShortForm = static_cast<std::uint8_t>(layout.cipher84);
    Sys().CipherLength = layout.length;
    Sys().MYTX = layout.typeCode;
    SetMax(layout.rowLength);
}

void InvoicePanel::On108Click(bool ticked) {
    edit::CipherLayout l = layout_;
    // The state of the other box and of the machine editor is read from the widgets, so the rule
    // starts from what the operator sees. The request to empty is cleared first; left over from an
    // earlier click, it would wipe a number typed since.
    l.boxMachine = chkJQBH->isChecked();
    l.machineEmptied = l.machineEnabled = l.machineHighlighted = false;
    l.machineEnabled = jqbh->isEnabled();
    edit::Set108Box(l, ticked);
    // The rule may have changed the other box. Its handler does not run for this, so ApplyLayout
    // sets one complete layout and not two in turn.
    if (chkJQBH->isChecked() != l.boxMachine) chkJQBH->setChecked(l.boxMachine);
    ApplyLayout(l);
}

void InvoicePanel::OnMachineClick(bool ticked) {
    edit::CipherLayout l = layout_;
    l.box108 = mwRBtn->isChecked();
    // Mirrors On108Click with the boxes exchanged, except that the highlight is handed to the rule
    // as it stands.
    l.machineEmptied = false;
    l.machineEnabled = jqbh->isEnabled();
    edit::SetMachineBox(l, ticked);
    if (mwRBtn->isChecked() != l.box108) mwRBtn->setChecked(l.box108);
    ApplyLayout(l);
}

// ---- focus, keys and changes ----

void InvoicePanel::LabelClick(Editor e) {
    // Shows the field in the image without moving the focus. The field number is used as an index
    // unchecked, so a label may be connected only to an editor that exists and has a spot in the
    // image.
    currentField_ = edit::FieldOfEditor(e);
    const edit::Point spot = edit::ImageSpots()[static_cast<std::size_t>(currentField_)];
    ShowImageSpot(spot.x, spot.y);
    SetBackground(EditorWidget(e), true);
}

void InvoicePanel::EditorEntered(Editor e, QLineEdit* edit) {
    // The machine number is highlighted, but the image view and the current field stay as they
    // were.
    if (e == Editor::Machine) {
        SetBackground(edit, true);
        return;
    }
    const int field = edit::FieldOfEditor(e);
    // An editor without a field number is neither highlighted nor looked up, since a negative
    // number cannot index the spots.
    if (field < 0) return;
    currentField_ = field;
    const edit::Point spot = edit::ImageSpots()[static_cast<std::size_t>(field)];
    ShowImageSpot(spot.x, spot.y);
    SetBackground(edit, true);
}

bool InvoicePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fpImage) {
        const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                           event->type() == QEvent::MouseButtonRelease;
        if (!mouse) return QWidget::eventFilter(watched, event);
        auto* m = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            panning_ = true;
            panFrom_ = m->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && panning_) {
            const QPoint now = m->position().toPoint();
            const QPoint d = now - panFrom_;
            // The page follows the pointer: dragging 10 pixels to the right lowers the origin by
            // 10 and brings what lies further left into view. The start point is then moved along,
            // so each event adds its own step.
            ShowImageSpot(origin_.x - d.x(), origin_.y - d.y());
            panFrom_ = now;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            panning_ = false;
        }
        return QWidget::eventFilter(watched, event);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr) return QWidget::eventFilter(watched, event);
    const auto found = editorOf_.constFind(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // While no invoice is handed over, typed characters never reach an editor.
        if (inputMode_ == 0 && !k->text().isEmpty()) return true;
        if (found == editorOf_.cend()) return false;
        const int row = edit::CipherRowIndex(found.value());
        if (row >= 0) return CipherRowKeyPress(row, edit, k);
        return EditorKeyPress(found.value(), edit, k);
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Moves between fields are made on release, and repeats are ignored, so a key held down
        // moves one field and not several.
        if (k->isAutoRepeat() || found == editorOf_.cend()) return false;
        const int row = edit::CipherRowIndex(found.value());
        if (row >= 0) CipherRowKeyRelease(row, edit, k);
        else EditorKeyRelease(found.value(), edit, k);
        return false;
    }
    case QEvent::FocusIn:
        if (found != editorOf_.cend()) EditorEntered(found.value(), edit);
        return false;
    // Applies to the goods editors as well, which have no entry in editorOf_.
    case QEvent::FocusOut: SetBackground(edit, false); return false;
    case QEvent::MouseButtonRelease:
        if (found != editorOf_.cend() && edit::CipherRowIndex(found.value()) >= 0)
            RowMouseUp(edit::CipherRowIndex(found.value()), edit, static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    default: return QWidget::eventFilter(watched, event);
    }
}

// Returning true swallows the key, false lets QLineEdit handle it. In filtered editors an accepted
// key turns the text blue to show that the operator has changed it; editors without a filter keep
// their colour.
bool InvoicePanel::EditorKeyPress(Editor e, QLineEdit* edit, QKeyEvent* event) {
    const edit::KeyFilter filter = edit::FilterOfEditor(e);
    if (event->key() == Qt::Key_Backspace) {
        if (filter != edit::KeyFilter::Any) SetTextColour(edit, kTyped);
        return false;
    }
    const QString text = event->text();
    if (text.isEmpty()) return false;  // arrows, Home, End: the editor's own
    if (filter == edit::KeyFilter::Any) return false;
    const QChar typed = text.at(0);
    // A character outside ASCII becomes 0, which counts as refused, so the filter never sees a
    // value cut down to one byte.
    const char ch = typed.unicode() < 128 ? static_cast<char>(typed.unicode()) : 0;
    const char accepted = ch == 0 ? 0 : edit::FilterFieldKey(filter, ch);
    if (accepted == 0) return true;
    SetTextColour(edit, kTyped);
    // The filter may answer with another character than the one typed. That one is inserted here
    // and the key swallowed, or both would end up in the text.
    if (accepted != ch) {
        edit->insert(QString(QChar(accepted)));
        return true;
    }
    return false;
}

namespace {
edit::NavKey NavKeyOf(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return edit::NavKey::Enter;
    case Qt::Key_Space: return edit::NavKey::Space;
    case Qt::Key_Down: return edit::NavKey::Down;
    case Qt::Key_Up: return edit::NavKey::Up;
    default: return edit::NavKey::Other;
    }
}
}  // namespace

void InvoicePanel::EditorKeyRelease(Editor e, QLineEdit*, QKeyEvent* event) {
    // FieldMove fills the target when it returns true; otherwise the key means nothing for moving
    // from this editor.
    edit::FieldTarget to;
    if (edit::FieldMove(e, NavKeyOf(event->key()), layout_.rowLength, to)) GoTo(to);
}

void InvoicePanel::GoTo(const edit::FieldTarget& target) {
    // A target with a cell number goes to that cell and its editor is ignored. An editor that was
    // never built is passed over without a move.
    if (target.cipherCell >= 0) SelectCipherCell(target.cipherCell, true, true);
    else if (QLineEdit* e = EditorWidget(target.editor)) e->setFocus(Qt::OtherFocusReason);
}

bool InvoicePanel::CipherRowKeyPress(int row, QLineEdit* edit, QKeyEvent* event) {
    // Reduces the key to one character for the rule, with 13 for Enter and 8 for Backspace
    // whatever text the platform sends with them.
    char key = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = 13;
    else if (event->key() == Qt::Key_Backspace) key = 8;
    else if (!event->text().isEmpty() && event->text().at(0).unicode() < 128) key = static_cast<char>(event->text().at(0).unicode());
    else if (!event->text().isEmpty()) return true;  // no cipher character outside ASCII
    else return false;                               // arrows, Home, End
    // Lowered on every press that gets this far, so the release that follows sees what its own
    // press did and not an older one.
    enterTypedIntoRow_ = false;
    const edit::RowKeyPress action = edit::CipherRowKeyPress(key, static_cast<int>(edit->text().size()), layout_.rowLength);
    switch (action.kind) {
    case edit::RowKeyPress::Drop:
    // Both kinds swallow the press; for the second one CipherRowKeyRelease makes the move.
    case edit::RowKeyPress::LeaveForRelease: return true;
    case edit::RowKeyPress::Type: TypeCipherChar(action.ch, true); return true;
    case edit::RowKeyPress::PassToEditor:
        // Deleting is left to QLineEdit, which knows the caret and selection. Any other character
        // is inserted here, because the key's own text may differ from it.
        if (action.ch == 8) {
            SetTextColour(edit, kTyped);
            return false;
        }
        enterTypedIntoRow_ = true;
        edit->insert(QString(QChar(action.ch)));
        (void)row;
        return true;
    }
    return true;
}

void InvoicePanel::CipherRowKeyRelease(int row, QLineEdit* edit, QKeyEvent* event) {
    edit::RowKey key = edit::RowKey::Other;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter leaves a full row, but not when the same press filled it. If a row of 20 gets its
        // 21st character from this Enter, the flag stops the move, and the next Enter can make it.
        if (!enterTypedIntoRow_ && edit->text().size() >= layout_.rowLength) key = edit::RowKey::EnterFull;
        enterTypedIntoRow_ = false;
        break;
    case Qt::Key_Down: key = edit::RowKey::Down; break;
    case Qt::Key_Space: key = edit::RowKey::Space; break;
    case Qt::Key_Up: key = edit::RowKey::Up; break;
    case Qt::Key_Backspace: key = edit::RowKey::Backspace; break;
    case Qt::Key_Home: key = edit::RowKey::Home; break;
    case Qt::Key_End: key = edit::RowKey::End; break;
    case Qt::Key_Left: key = edit::RowKey::Left; break;
    case Qt::Key_Right: key = edit::RowKey::Right; break;
    default: break;
    }
    const edit::RowKeyRelease action = edit::CipherRowKeyRelease(row, key, currentCipherCell_, layout_.rowLength);
    switch (action.kind) {
    case edit::RowKeyRelease::None: break;
    case edit::RowKeyRelease::Cell: SelectCipherCell(action.cell, true, true); break;
    case edit::RowKeyRelease::FocusBuyerId: gfnsrsbh->setFocus(Qt::OtherFocusReason); break;
    case edit::RowKeyRelease::FocusAmount: fpje->setFocus(Qt::OtherFocusReason); break;
    case edit::RowKeyRelease::FollowCaret:
        // The caret has already been moved by the key, so the row is not selected again: that
        // would put the selection back and undo the operator's movement.
        SelectCipherCell(edit::CellFollowingCaret(row, edit->cursorPosition(), edit->hasSelectedText(), layout_.rowLength), true, false);
        break;
    }
}

void InvoicePanel::RowMouseUp(int row, QLineEdit* edit, const QPoint& at) {
    const int column = edit->cursorPositionAt(at);
    // The click may reach the first empty place but not go past the row. With 10 characters in a
    // row of 21 the limit is 10, with a full row it is 20, so a click at the end of row 2 gives
    // cell 2 * 21 + 20 = 62.
    const int limit = std::min(static_cast<int>(edit->text().size()), layout_.rowLength - 1);
    SelectCipherCell(row * layout_.rowLength + std::clamp(column, 0, std::max(limit, 0)), true, true);
}

void InvoicePanel::PictureMouseDown(int x, int y) {
    int lengths[edit::kCipherRows];
    // The rows' present lengths go into the search, since the picture alone does not tell which
    // cells hold characters. A negative answer means that the point belongs to no cell.
    for (int r = 0; r < edit::kCipherRows; ++r) lengths[r] = static_cast<int>(fpmw[static_cast<std::size_t>(r)]->text().size());
    const int cell = edit::CellAtPicturePoint(x, y, edit::CellSizeOfStyle(mwEditor->EditorStyle()), layout_.rowLength, lengths);
    if (cell >= 0) SelectCipherCell(cell, true, true);
}

void InvoicePanel::CodeChanged(QLineEdit* e) {
    const QString trimmed = e->text().trimmed();
    if (trimmed != e->text()) {
        // Setting the trimmed text raises the signal again, and that inner call does the rest. It
        // ends there because trimmed text does not change when trimmed again.
        e->setText(trimmed);
        return;  // the change of the trimmed text refreshes the title
    }
    // The title depends on the invoice code alone, so a change of one of the other connected
    // editors writes the same title again. The region lookup works in GBK, hence the conversion
    // both ways.
    fpmc->setText(Q(platform::text::GbkToUtf8(scan::RegionNameOfInvoiceCode(platform::text::Utf8ToGbk(fpdm->text().toStdString())))) +
                  QStringLiteral("增值税专用发票"));
}

void InvoicePanel::AmountChanged(QLineEdit* e) {
    const QString tidy = Q(edit::TidyAmountText(e->text().toStdString()));
    // Setting the text calls this method again, and the test for a difference ends the chain.
    // TidyAmountText must therefore return its own results unchanged.
    if (tidy != e->text()) e->setText(tidy);
}

void InvoicePanel::YearChanged() { y2k->setText(Q(std::string(edit::CenturyOfYear(kprqy->text().toStdString())))); }

// ---- cipher editor ----

void InvoicePanel::SelectCipherCell(int position, bool makeCurrent, bool focusRow) {
    if (position < 0 || position > edit::kMaxCipherCell) return;
    const int previous = currentCipherCell_;
    // The new cell is stored before the focus moves, because focusing a row can redraw the whole
    // editor, and that draws the frame at the stored cell.
    if (makeCurrent) currentCipherCell_ = position;
    mwEditor->DrawFrame(previous, currentCipherCell_, layout_.rowLength);
    // Cells are counted row after row: with rows of 21, cell 45 is column 3 of row 2, both counted
    // from 0. The same cell number means another place once the row length changes.
    const int r = currentCipherCell_ / layout_.rowLength, k = currentCipherCell_ % layout_.rowLength;
    if (makeCurrent && focusRow && r >= 0 && r < 4) {
        QLineEdit* row = fpmw[static_cast<std::size_t>(r)];
        row->setFocus(Qt::OtherFocusReason);
        // One character is selected, so the caret shows the same cell as the red frame.
        row->setSelection(k, 1);
    }
}

void InvoicePanel::TypeCipherChar(char ch, bool advance) {
    // A negative cell means that nothing has been chosen yet, and the character is dropped.
    if (currentCipherCell_ < 0) return;
    const edit::TypeStep step = edit::TypeCipherStep(currentCipherCell_, layout_.rowLength);
    // The step is worked out from the cell before the change. A negative row means that there is
    // no place for the character, so no row is touched.
    if (step.row >= 0) PutCipherChar(fpmw[static_cast<std::size_t>(step.row)], ch, step.column);
    if (advance) SelectCipherCell(step.next, true, true);
}

void InvoicePanel::PutCipherChar(QLineEdit* row, char ch, int column) {
    if (!edit::IsCipherChar(ch)) return;
    const std::string text = edit::PutCipherChar(row->text().toStdString(), ch, column, layout_.rowLength);
    // A changed text redraws the cipher editor through the row's signal, so no call for it is
    // needed here. Setting the text also moves the caret to the end, which is why it is put back
    // behind the new character.
    row->setText(Q(text));
    row->deselect();
    row->setCursorPosition(std::min(column + 1, static_cast<int>(text.size())));
}

void InvoicePanel::DrawCipherEditor() {
    std::array<QString, 4> rows;
    for (std::size_t r = 0; r < 4; ++r) rows[r] = fpmw[r]->text();
    // The last argument says whether the engine's confidences and glyphs belong to these rows. For
    // a record it did not read they would describe another sheet.
    mwEditor->Draw(rows, layout_.rowLength, currentCipherCell_, edit::ReadByEngine(records_.recognition));
}

void InvoicePanel::SetEditorStyle(int style) {
    // Applying the same style again would blank the picture and lose the glyph layer for nothing.
    if (style == mwEditor->EditorStyle()) return;
    const edit::Point at = edit::FitEditorPanel({mwEditor->x(), mwEditor->y()}, style, width(), height(), scrollBarWidth_, scrollBarHeight_);
    mwEditor->ApplyStyle(style);
    mwEditor->move(at.x, at.y);
    mwShadow->resize(mwEditor->size());
    // Must follow ApplyStyle, because the layout reads the editor's new style and size. The
    // drawing comes last, since the style change left the picture white.
    FormResize();
    DrawCipherEditor();
}

void InvoicePanel::ClearCipherEditor() { mwEditor->Clear(); }

// ---- confirmation ----

scan::EditField& InvoicePanel::Field(Editor e) { return *fields_[static_cast<std::size_t>(e)]; }

scan::EditField& InvoicePanel::GoodsField(int line, edit::GoodsColumn column) {
    const auto i = static_cast<std::size_t>(std::clamp(line, 1, 7) - 1);
    return *goodsFields_[i][static_cast<std::size_t>(column)];
}

bool InvoicePanel::MachineTicked() const { return chkJQBH->isChecked(); }

void InvoicePanel::ShowBox(const std::string& text, const std::string& caption, BoxIcon icon) {
    platform::ui::MessageBox(this, Q(text), Q(caption), platform::ui::Buttons::Ok,
                             icon == BoxIcon::Warning ? platform::ui::Icon::Warning : platform::ui::Icon::Error);
}

bool InvoicePanel::AskYesNo(const std::string& text, const std::string& caption) {
    // Closing the box in any way other than Yes counts as no.
    return platform::ui::MessageBox(this, Q(text), Q(caption), platform::ui::Buttons::YesNo, platform::ui::Icon::Question) ==
           platform::ui::IdYes;
}

void InvoicePanel::SelectFirstCipherCell() { SelectCipherCell(0, true, true); }

bool InvoicePanel::CheckEditorsFilled(int showMessage) {
    // The panel passes itself, so the check reads the editors and shows its messages through the
    // methods above. Only the value 1 asks for messages; any other value checks in silence.
    return edit::CheckEditorsFilled(*this, showMessage == 1, records_.verdicts, platform::text::Utf8ToGbk(Sys().NSRSBH.str()));
}

bool InvoicePanel::ValidateAndStore() { return edit::ValidateAndStore(*this, records_, platform::text::Utf8ToGbk(Sys().NSRSBH.str()), edit::TodayNow()); }

}  // namespace velto
