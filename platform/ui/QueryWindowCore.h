// The shared core of the query windows of both invoice kinds: the bar (local and remote query,
// deletion, exports to text, XML and Excel, hide, return), the criteria pages with the certification
// period (by time between two dates or by month), the grid with its footer over the window's dataset,
// and the steps every query window takes with its rows (open a statement, follow the grid's row,
// write an export). Each window adds what it alone has: its criteria, modes, grid model and commands.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/sheet/ExcelExport.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DocumentWindow.h"
#include "platform/ui/FieldGridModel.h"
#include "platform/ui/ListWindowServices.h"

class QVBoxLayout;

namespace platform::ui {

class QueryWindowCore : public DocumentWindow {
    Q_OBJECT
public:
    // Components both windows' designs name alike.
    QAction* btnQuery = nullptr;
    QToolButton* dxBarSubItem1 = nullptr;
    QAction* ExcelBtn = nullptr;
    QAction* dxBarButton6 = nullptr;
    QTabWidget* pgcCondis = nullptr;
    QWidget* dxTabSheet1 = nullptr;
    QWidget* dxTabSheet2 = nullptr;
    QCheckBox* ckbRzxf = nullptr;
    QCheckBox* ckbRzbf = nullptr;
    QRadioButton* rbtRzsj = nullptr;
    QRadioButton* rbtRzyf = nullptr;
    QCheckBox* dtfromTick = nullptr;
    QDateEdit* dtfrom = nullptr;
    QCheckBox* dtto2Tick = nullptr;
    QDateEdit* dtto2 = nullptr;
    QWidget* pnlYf = nullptr;
    QSpinBox* edtYear = nullptr;
    QComboBox* cbxMonth = nullptr;
    QLineEdit* edtFphm = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableWidget* footer = nullptr;

protected:
    // What the bar's commands run (an empty one: the command does nothing of its own).
    struct BarHandlers {
        std::function<void()> query, remote, remove, text, xml, excel, hide, back;
    };
    // The commands each window names in its own way.
    struct Bar {
        QAction* remote;
        QAction* remove;
        QAction* text;
        QAction* xml;
        QAction* hide;
    };

    // The window over its dataset (shared with the data module) and its services; the criteria and
    // period controls are made here, to be placed on the pages by the window.
    QueryWindowCore(DocumentHost& host, const QString& tabCaption, platform::db::DataSet& rows,
                    const ListWindowServices& services);

    // Adds the bar on top of the window; deletion and exports start disabled.
    Bar BuildBar(const QString& barTitle, const BarHandlers& handlers);
    // Puts the criteria pages and, under them, the grid over the window's model: a click on a column
    // title sorts, a failed write of an edit is shown, and the footer follows every change of the rows
    // (filled once at once).
    void AttachGrid(FieldGridModel& model, std::function<void(int column)> titleClicked, std::function<void()> updateFooter);
    // Both dates today, the month panel on this month.
    void StartWithToday();

    // Closes the dataset before a mode is applied; closing it may fail on a pending edit, and the
    // window goes on.
    void CloseRows();
    // Opens the dataset on a statement; the rows known at once (the record count, unless the rows are
    // read on demand and their count is not known yet), -1 after an error (shown).
    int OpenStatement(const std::string& sql, const std::vector<platform::db::DbValue>& params, bool fetchOnDemand);
    // Moves the dataset to the grid's current row; false when the dataset has no row.
    bool SyncCurrentRow();
    // Asks for a file name and writes the export the window makes into it (".xml" or ".txt"
    // appended) with the progress box up; the content sets the number of rows it holds.
    void ExportToFile(bool xml, const std::function<std::string(int& count)>& content,
                      const std::function<std::string(const std::string& path, int count)>& doneMessage);
    // Exports the rows to an Excel workbook in the grid's font; with backToFirst the dataset returns to
    // its first row afterwards.
    void ExportToSheet(platform::sheet::TextSheet sheet, bool backToFirst,
                       const std::function<std::string(const std::string& path, int count)>& doneMessage);
    // Posts a pending edit of the grid (one that fails is given up and shown) and closes the window.
    void PostAndClose();
    // The box for an amount that is no number.
    void RefuseNumber(const QString& text);

    platform::db::DataSet& rows_;
    const ListWindowServices& services_;
    DataGrid* grid_ = nullptr;

private:
    void BuildPeriodControls();

    QVBoxLayout* layout_;
};

}  // namespace platform::ui
