// The operation log viewer: the operators on the left, every logged action on the right; an
// administrator may delete one row or clear the whole log.
#pragma once

#include "platform/ui/DocumentWindow.h"

class QTableView;
class QToolButton;
namespace platform::db { class DataSetModel; }

namespace velto {

using platform::db::DataSetModel;

class Tdbm;
struct SysParams;

class TfrmCzrz : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    TfrmCzrz(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params);
    ~TfrmCzrz() override;

    // "删除记录": deletes the current row of the log at once, without asking.
    void DeleteRecordClick();
    // "全部删除": after the operator's OK, empties the log, logs "删除成功" and closes the viewer.
    void DeleteAllClick();

    QToolButton* btnDelete;
    QToolButton* btnDeleteAll;
    QToolButton* btnReturn;
    QTableView* gridOperators;
    QTableView* gridLog;

protected:
    void DocumentLeaving() override;

private:
    bool MayDelete() const;
    void ShowFailure(const std::exception& error, bool fromDatabase);

    Tdbm& module_;
    SysParams& params_;
    DataSetModel* operatorModel_;
    DataSetModel* logModel_;
};

// Opens the viewer over the program's data module, or brings the open one forward.
void ShowOperationLogForm(QWidget* owner);
// The open viewer, or null.
TfrmCzrz* OperationLogForm();

}  // namespace velto
