// The invoice of the scan window as a drawing of the paper VAT special invoice: the data panel with
// its editors, the small window onto the scanned sheet and the floating cipher editor, inside the
// window's scroll box. It shows the current records, filters and moves between the editors, edits
// the cipher through its rows and the cipher editor, and on confirmation checks the editors and
// writes them back into the records the scan worker handed over.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "velto/image/OCRImage.h"
#include "velto/scan/edit/CipherLayout.h"
#include "velto/scan/edit/FieldKeys.h"
#include "velto/scan/edit/ImageGeometry.h"
#include "velto/scan/edit/InvoiceValidation.h"
#include "velto/records/ScanSession.h"
#include "velto/scan/window/CipherEditor.h"

namespace velto {

class InvoicePanel : public QWidget, private scan::edit::ValidationForm {
    Q_OBJECT
public:
    InvoicePanel(scan::ScanSession& records, QWidget* parent);
    ~InvoicePanel() override;

    // Display.
    void ShowInvoiceRecord();
    void LoadInvoiceImage(const std::string& gbkPath);
    void ShowImageSpot(int x, int y);
    void MoveImageWindow(int x, int y);
    void FormResize();

    // The editors' part of a change of input mode: 0 the code editor takes the focus; 1 a blank
    // invoice to type (the buyer is the logged-in enterprise); 2 a recognised invoice to correct.
    // `source` is the run's source (2: keyboard, no image).
    void ApplyInputMode(int mode, int source);
    int InputMode() const { return inputMode_; }

    // Cipher editing.
    void SelectCipherCell(int position, bool makeCurrent, bool focusRow);
    void TypeCipherChar(char ch, bool advance);
    void PutCipherChar(QLineEdit* row, char ch, int column);
    void DrawCipherEditor();
    void SetEditorStyle(int style);
    void ClearCipherEditor();

    // Confirmation.
    bool ValidateAndStore();
    bool CheckEditorsFilled(int showMessage);

    // Where the status line goes (the path of a loaded image).
    std::function<void(const QString&)> onStatusText;

    // State.
    int CurrentField() const { return currentField_; }
    int CurrentCipherCell() const { return currentCipherCell_; }
    int CipherRowLength() const override { return layout_.rowLength; }
    const scan::edit::CipherLayout& Layout() const { return layout_; }
    int EditorStyle() const { return mwEditor->EditorStyle(); }
    scan::edit::Point ImageOrigin() const { return origin_; }
    bool ImageLoaded() const { return imageLoaded_; }
    int ImageLoadCount() const { return imageLoads_; }
    QLineEdit* EditorWidget(scan::edit::Editor e) const;

    // The form's parts (names as the window's other code and its tests know them).
    QFrame* fpDataPnl;
    QFrame* Panel5;
    QWidget* Panel1;
    QFrame* Bevel6;
    QLabel* fpmc;
    QLabel* y2k;
    QLabel* jshj;
    QLabel* Label1;
    QLabel* Label12;
    QLabel* Label15;
    QLabel* imgRzOk;
    QLabel* imgRzNo;
    QLabel* P2Image;
    QWidget* Panel4;
    QLineEdit* fpdm;
    QLineEdit* fphm;
    QLineEdit* kprqy;
    QLineEdit* kprqm;
    QLineEdit* kprqd;
    QLineEdit* gfnsrsbh;
    QLineEdit* xfnsrsbh;
    QLineEdit* fpje;
    QLineEdit* fpse;
    QLineEdit* jqbh;
    QLineEdit* edtBuyerName;
    QLineEdit* edtsellerName;
    std::array<QLineEdit*, 4> fpmw{};
    std::array<QLineEdit*, 7> wpmx{};
    std::array<QLineEdit*, 7> dwmx{};
    std::array<QLineEdit*, 7> slmx{};
    QCheckBox* mwRBtn;
    QCheckBox* chkJQBH;
    QFrame* fpShadow;
    QFrame* Panel2;
    QLabel* fpImage;
    CipherEditor* mwEditor = nullptr;
    QFrame* mwShadow = nullptr;

    // Label clicks that highlight an editor without moving the focus.
    void LabelClick(scan::edit::Editor e);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class LineField;

    void BuildDataPanel();
    void BuildImageWindow();
    void BuildCipherEditor();
    QLineEdit* AddEditor(QWidget* parent, scan::edit::Editor e, const QRect& at);
    void EditorEntered(scan::edit::Editor e, QLineEdit* edit);
    bool EditorKeyPress(scan::edit::Editor e, QLineEdit* edit, QKeyEvent* event);
    bool CipherRowKeyPress(int row, QLineEdit* edit, QKeyEvent* event);
    void EditorKeyRelease(scan::edit::Editor e, QLineEdit* edit, QKeyEvent* event);
    void CipherRowKeyRelease(int row, QLineEdit* edit, QKeyEvent* event);
    void GoTo(const scan::edit::FieldTarget& target);
    void CodeChanged(QLineEdit* edit);
    void AmountChanged(QLineEdit* edit);
    void YearChanged();
    void On108Click(bool ticked);
    void OnMachineClick(bool ticked);
    void ApplyLayout(const scan::edit::CipherLayout& layout);
    void SetMax(int rowLength);
    void ShowPriorResultMark(int mark);
    void LoadRecordImage();
    void RenderImageSpot();
    void FoldImageWindow();
    void FoldDataPanel();
    void PictureMouseDown(int x, int y);
    void RowMouseUp(int row, QLineEdit* edit, const QPoint& at);

    // ValidationForm.
    scan::EditField& Field(scan::edit::Editor e) override;
    scan::EditField& GoodsField(int line, scan::edit::GoodsColumn column) override;
    bool MachineTicked() const override;
    void ShowBox(const std::string& text, const std::string& caption, BoxIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void SelectFirstCipherCell() override;

    scan::ScanSession& records_;
    scan::OCRImage ocr_;
    scan::edit::CipherLayout layout_;
    QHash<QObject*, scan::edit::Editor> editorOf_;
    std::array<std::unique_ptr<LineField>, 16> fields_;
    std::array<std::array<std::unique_ptr<LineField>, 3>, 7> goodsFields_;
    int inputMode_ = 0;
    int runSource_ = 0;
    int currentField_ = 1;
    int currentCipherCell_ = -1;
    bool imageLoaded_ = false;
    int imageLoads_ = 0;
    std::string lastImagePath_;
    scan::edit::Point origin_;
    int dataPanelHeight_ = 463;
    bool panning_ = false;
    QPoint panFrom_;
    bool enterTypedIntoRow_ = false;
    bool applyingLayout_ = false;
    int scrollBarWidth_ = 0, scrollBarHeight_ = 0;
};

}  // namespace velto
