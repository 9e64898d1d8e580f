// Quarn's main window: the taxpayer's line and selection month, the invoice grid with its filters,
// the statistics pages, and the commands (save, confirm, download, print, select by scan gun or
// scanner, warnings, batch import and export). Commands that other parts of the program provide are
// reached through the window's command table, which the program fills; a command nobody registered
// says "此功能尚未提供。".
//
// Unsaved selection changes are committed rows with their earlier values kept beside them (see
// quarn/app/PendingSelection): a declined save puts those values back. Every way of closing the
// window, the window manager's included, runs the close command with its save prompt.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DbValue.h"
#include "platform/ui/CommandTable.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/window/rules/GridRules.h"
#include "quarn/window/rules/InvoiceQuery.h"
#include "quarn/window/rules/MainWindowRules.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QDate;

namespace platform::db {
class Database;
class DataSetModel;
}  // namespace platform::db
namespace platform::ui {
class DataGrid;
}

namespace quarn {

class KeyFilterEdit;
class SkinButton;
class SkinPicture;

// The names of the commands the program registers for the main window.
namespace commands {
inline constexpr char kInit[] = "init";                      // query: 999 no right, 0 no session
inline constexpr char kSave[] = "gxbc";                      // 勾选保存
inline constexpr char kConfirm[] = "GXQR";                   // 勾选确认
inline constexpr char kLogin[] = "LoginWithProxy";           // query: non-zero when logged in
inline constexpr char kDownload[] = "downLoadData";          // mode 1
inline constexpr char kPrint[] = "TfrmJgdy";                 // 打印
inline constexpr char kScanGun[] = "TfrmSmqgx";              // 勾选 with the scan gun
inline constexpr char kScanner[] = "TfrmSmygx";              // 勾选 with the scanner
inline constexpr char kWarnings[] = "YJCX";                  // 预警查询
inline constexpr char kBatchExport[] = "pldc";               // 批量导出
inline constexpr char kBatchImport[] = "pldr";               // 批量导入
// The statistics: mode = the group (0-4). Totals fills the group's labels (SetGroupTotals); List
// lists the group in the grid (ListGroup). Silent when missing.
inline constexpr char kGroupTotals[] = "QueryGroupTotals";
inline constexpr char kGroupList[] = "ShowGroup";
}  // namespace commands

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    platform::ui::CommandTable& Commands() { return commands_; }
    // The main thread's waits after the service commands (1000 ms); tests make them instant.
    std::function<void(int ms)> Wait;

    // First show: the session, the filters, the taxpayer line, the period and the grid. False when
    // the window closed itself (no session, or no right).
    bool FormShow();

    // The grid.
    void QueryInvoices();
    // Opens the grid on `sql` (empty: the current SELECT again).
    void OpenFpQuery(const std::string& sql, std::vector<platform::db::DbValue> params = {});
    void ResetFilters();
    InvoiceFilter CurrentFilter() const;
    void dbgrdh_fpCellClick(int row);
    void dbgrdh_fpTitleClick(int column);
    void dbgrdh_fpTitleBtnClick(int column);
    void OfferPendingSave();

    // The statistics pages. Groups: 0 not selected, 1 saved but not confirmed, 2 confirmed in the
    // month, 3 selected but not saved, 4 deselected but not saved.
    static constexpr int kGroupCount = 5;
    // Page "本期累计" with groups 1 and 2 refreshed.
    void ShowPeriodTotals();
    // Page "本次勾选" with groups 0, 3 and 4 refreshed.
    void ShowPendingTotals();
    // Groups 0 to 3 refreshed; the page and group 4 stay as they are.
    void UpdateStatistics();
    // Count, amount and tax of a group into its three labels.
    void SetGroupTotals(int group, const std::array<std::string, 3>& texts);
    std::array<QString, 3> GroupLabelTexts(int group) const;
    // A click on a group's count: the grid lists that group.
    void ShowGroup(int group);
    // The grid lists `sql` with the filters showing what is listed: certified or not, and (when
    // `selectionKnown`) selected or not; receipt "全部".
    void ListGroup(bool certified, bool selectionKnown, bool selected, const std::string& sql,
                   std::vector<platform::db::DbValue> params);
    void lbl_DqkdkClick() { ShowGroup(0); }
    void lbl_YgxdqrClick() { ShowGroup(1); }
    void lbl_YrzClick() { ShowGroup(2); }
    void lbl_wgxbc_ZSClick() { ShowGroup(3); }
    void lbl_qxgxwbc_zsClick() { ShowGroup(4); }
    // The page tabs: "本次勾选" shows the pending totals; "本期累计" first offers to save.
    void pnl_bcgx1Click() { ShowPendingTotals(); }
    void pnl_bqjl2Click() { OfferPendingSave(); }
    // After a scan window: receipt dates both ticked and set to `date`.
    void SetReceiptRange(const QDate& date);

    // Radio handlers: set the filter and its pictures, never query.
    void rb_wrzClick();
    void rb_yrzClick();
    void rb_gxqbClick();
    void rb_wgxClick();
    void rb_ygxClick();
    void rb_qbspClick();
    void rb_yspClick();
    void rb_wspClick();
    void rb_smqClick();
    void rb_sjClick();

    // Commands.
    void lbl_GXBCClick();
    void lbl_GXQRClick();
    void lbl_SJXZClick();
    void lbl_JGDYClick();
    void lbl_GXClick();
    void lbl_CXClick() { QueryInvoices(); }
    void lbl_YJCXClick();
    void lbl_pldcClick();
    void lbl_pldrClick();
    void lbl_GBClick();
    void lbl_ZXHClick();

    bool PendingSelection = false;
    std::string CurrentSql() const { return currentQuery_.sql; }
    int SortColumn() const { return sort_.Column(); }
    WarningBoxes Warnings() const { return warnings_; }
    SelectionDevice Device() const;

    std::shared_ptr<platform::db::Database> con_fp;
    platform::db::DataSet qry_fp;
    platform::db::DataSetModel* model;
    platform::ui::DataGrid* dbgrdh_fp;
    QDateEdit* dtp_kprqq;
    QDateEdit* dtp_kprqz;
    QDateEdit* dtp_sprqq;
    QDateEdit* dtp_sprqz;
    QCheckBox* chk_sprqq;  // the tick boxes of the receipt-date pickers
    QCheckBox* chk_sprqz;
    KeyFilterEdit* edt_fpdm;
    KeyFilterEdit* edt_fphm;
    KeyFilterEdit* edt_xfsh;
    KeyFilterEdit* edt_xfmc;
    QLabel* lbl_nsrsbh;
    QLabel* lbl_skssq;
    QRadioButton *rb_yrz, *rb_wrz, *rb_gxqb, *rb_wgx, *rb_ygx, *rb_qbsp, *rb_ysp, *rb_wsp, *rb_smq, *rb_sj;
    QStackedWidget* nb_gxzt;  // selection-state triple (page 0) or its grey stand-in (page 1)
    QStackedWidget* nb_fptj;  // statistics: 本期累计, 本次勾选 (the tabs are panels on the pages)

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Radio {
        QRadioButton* button;
        SkinPicture* picture;
    };
    void BuildTop();
    void BuildFilters();
    void BuildCommands();
    void BuildGrid();
    void BuildStatistics();
    QRadioButton* AddRadio(const char* name, const char* pictureName, const char* caption, int x, int y,
                           void (TfrmMain::*handler)());
    void ShowRadioGroup(const std::vector<QRadioButton*>& group);
    void AddTextFilter(KeyFilterEdit*& edit, const char* name, const char* caption, int x, int y, int width,
                       bool placeholder);
    void AddWarningBox(const char* name, const char* caption, bool WarningBoxes::*flag, int x, int y);
    void ShowWarningPictures();
    bool RunCommand(const char* name, int mode = 0);
    int RunQuery(const char* name, int fallback, bool quietWhenMissing);
    void SetGridReadOnly(bool readOnly);
    void ShowWrittenSelection(int row, int quarnbz);
    void ReceiptDateChanged(QCheckBox* tick);
    void CloseForGood();
    int ColumnOfField(const char* field) const;

    platform::ui::CommandTable commands_;
    std::array<std::array<QLabel*, 3>, kGroupCount> groupLabels_{};
    std::vector<Radio> radios_;
    BoundQuery currentQuery_;
    TitleSort sort_;
    WarningBoxes warnings_;
    bool gridReadOnly_ = false;
    bool shownOnce_ = false;
    bool closingForGood_ = false;
};

inline TfrmMain* frmMain = nullptr;

}  // namespace quarn
