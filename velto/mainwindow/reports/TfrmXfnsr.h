// The seller list "销货方企业信息维护": a grid over the enterprise database's seller table, editable
// in the grid, with a footer that counts the rows.
#pragma once

#include "platform/ui/DocumentWindow.h"

class QToolButton;

namespace platform::db {
class DataSet;
class DataSetModel;
}  // namespace platform::db
namespace platform::ui {
class DataGrid;
}

namespace velto {

class TfrmXfnsr : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    // Opens `sellers` on the seller table ("select * from RZ_QY_XFNSR;") and shows it.
    TfrmXfnsr(platform::ui::DocumentHost& host, platform::db::DataSet& sellers);
    ~TfrmXfnsr() override;

    platform::ui::DataGrid* DBGridEh1;
    QToolButton* btnAdd;
    QToolButton* btnEdit;
    QToolButton* btnDel;
    QToolButton* btnRetn;

protected:
    void DocumentLeaving() override;

private:
    platform::db::DataSetModel* model_;
};

// Opens the seller list over the data module's seller dataset, or brings the open one forward.
void ShowXfnsrForm(QWidget* owner);
TfrmXfnsr* XfnsrForm();

}  // namespace velto
