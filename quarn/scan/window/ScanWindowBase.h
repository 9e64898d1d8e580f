// What the scan-gun and scanner windows share: the list of invoices received since the window was
// shown or last saved, the selection toggles, "勾选保存", "插入" and the check when the window closes
// (a failed save keeps the window open with its marks). The program installs the service calls, the
// manual-insert dialog, the save summary and the main window's refreshes as hooks.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "quarn/scan/ScanSelection.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace quarn {

struct ScanWindowHooks {
    // The manual-insert dialog with the values, a message strip (shown when `stripVisible`) and the
    // amount box focused when `focusAmount`; false when cancelled. Default: a plain dialog of four boxes.
    std::function<bool(QWidget* owner, InvoiceValues& values, const std::string& message, bool stripVisible,
                       bool focusAmount)>
        insertDialog;
    // The "gxbc1" summary; true for "确认". Default: a question with the six values.
    std::function<bool(QWidget* owner, const std::array<std::string, 6>& values)> saveSummary;
    // Log in and submit the selection batch (the deduction service's session).
    SelectionService service;
    // After "勾选保存": the main window recomputes its statistics and queries its invoices again.
    std::function<void()> refreshAfterSave;
    // After closing: the main window's statistics, filters ("已勾选", receipt today, "已收票", "未认证")
    // and grid (BuildMainGridSql with FiltersAfterScanWindow; CountMainGridRows gives its count).
    std::function<void()> refreshAfterClose;
};

// The hooks in use.
ScanWindowHooks& ScanHooks();

class ScanWindowBase : public QDialog {
    Q_OBJECT
public:
    ScanSelection& Selection() { return *selection_; }
    QTableWidget* Grid() const { return grid_; }
    QPushButton* SaveButton() const { return saveButton_; }
    QPushButton* InsertButton() const { return insertButton_; }
    QPushButton* CloseButton() const { return closeButton_; }

    // "勾选保存" (lbl_GXBCClick): the save, then the main window's refresh whatever its result.
    int lbl_GXBCClick();
    // The close button (lbl_GBClick), also for a window-manager close: false when the window stays open.
    bool lbl_GBClick();
    void RefreshScanList();

protected:
    ScanWindowBase(const QString& caption, const QString& prompt, std::string logTag, QWidget* owner);
    ~ScanWindowBase() override;

    // Called before the closing check (the scanner stops its run here).
    virtual void BeforeClose() {}
    virtual void AfterSave(int) {}
    virtual void InsertClicked() = 0;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    ScanDialogs& Dialogs() { return *dialogs_; }
    QVBoxLayout* Body() const { return body_; }
    QHBoxLayout* ButtonRow() const { return buttons_; }

private:
    void FillList();
    void CellClicked(int row, int column);
    void TitleClicked(int column);

    std::shared_ptr<platform::db::Database> db_;
    std::unique_ptr<ScanDialogs> dialogs_;
    std::unique_ptr<ScanSelection> selection_;
    QVBoxLayout* body_;
    QHBoxLayout* buttons_;
    QTableWidget* grid_;
    QPushButton* saveButton_;
    QPushButton* insertButton_;
    QPushButton* closeButton_;
    bool shown_ = false;
    bool closing_ = false;
};

}  // namespace quarn
