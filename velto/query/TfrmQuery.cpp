// The certification query window and its commands.
#include "velto/query/TfrmQuery.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <cstdio>
#include <limits>

#include "platform/db/Transaction.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/ServerRecordImport.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/query/QueryServices.h"
#include "velto/query/TqdmxForm.h"
#include "velto/query/rules/GridTexts.h"
#include "velto/query/rules/QueryExports.h"
#include "velto/query/rules/QueryModes.h"
#include "velto/query/rules/RemoteQuery.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/FrameworkFiles.h"
#include "velto/service/PrivateFile.h"

namespace velto {

// Runs the certification query window: a mode sets up the criteria pages, the criteria become one
// SQL statement, and its rows land in the module's shared fpQuery dataset, which the grid, the
// exports and the deletions all read. ApplyMode has to come before the queries, which depend on
// the page, boxes and deletion state it sets. Footer sums, and the count of a large result, arrive
// later from a worker and are matched by ticket. A remote query first runs locally, compares
// counts with the server, downloads details if needed and runs locally again. frmQuery is the
// current window or null.
TfrmQuery* frmQuery = nullptr;

namespace {

using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageBox;

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

query::Date DateOf(const QDate& date) { return {date.year(), date.month(), date.day()}; }

constexpr char kNoRows[] = "没有可以导出的发票数据";
constexpr char kNothingFound[] = "没有查询到符合查询条件的发票数据。";
constexpr char kNothingToCorrect[] = "所选认证时间内没有认证通过的发票可以修正金额税额。\n请调整认证时间后按“本地查询”。";
constexpr char kDownloading[] = "正在从服务器下载数据，请稍等......";

}  // namespace

TfrmQuery::TfrmQuery(platform::ui::DocumentHost& host, Tdbm& module, SysParams& sys)
    : QueryWindowCore(host, QStringLiteral("结果查询"), module.fpQuery, QueryWindowServices()), module_(module), sys_(sys) {
    setWindowTitle(QStringLiteral("本地认证数据查询"));
    // The handlers are matched to the buttons by position, so changing their order would give a
    // button another one's action.
    const Bar bar = BuildBar({}, {[this] { btnQueryClick(); }, [this] { btnRmoQueryClick(); }, [this] { dxBarButton1Click(); },
                                  [this] { TxtBtnClick(); }, [this] { XmlBtnClick(); }, [this] { ExcelBtnClick(); },
                                  [this] { btnShiftClick(); }, [this] { btnCloseClick(); }});
    btnRmoQuery = bar.remote;
    dxBarButton1 = bar.remove;
    TxtBtn = bar.text;
    XmlBtn = bar.xml;
    btnShift = bar.hide;
    btnShift->setToolTip(QStringLiteral("隐藏查询条件区域"));
    // Stays hidden until ApplyMode meets a mode that offers the remote query.
    btnRmoQuery->setVisible(false);

    BuildCriteria();
    // Registered before the grid's model, so the sums are known stale when the model shows a change.
    rowsListener_ = module.fpQuery.AddListener([this](const platform::db::DataSet::Change& change) {
        using Kind = platform::db::DataSet::Change::Kind;
        // Such changes alter the totals while the SQL text stays the same, so comparing statements
        // in UpdateFooter would not notice them.
        if (change.kind == Kind::RowChanged || change.kind == Kind::RowInserted || change.kind == Kind::RowRemoved)
            sumsStale_ = true;
    });
    BuildGrid();
    StartWithToday();
    // Set last, so that other code finds the window only when its criteria and grid exist.
    frmQuery = this;
}

TfrmQuery::~TfrmQuery() {
    // The dataset belongs to the module, and the listener holds this window's pointer, so it has
    // to be taken off before the window goes.
    module_.fpQuery.RemoveListener(rowsListener_);
    sumsWorker_.reset();  // joins the worker before the window goes
    // After DocumentLeaving has cleared the pointer, ShowQueryForm may already have stored a newer
    // window in it, which must not be wiped out here.
    if (frmQuery == this) frmQuery = nullptr;
    if (amountCorrection_) FpAmountCorrectionMode = 0;
}

void TfrmQuery::DocumentLeaving() {
    // From here on ShowQueryForm builds a new window, even though this object has not been
    // destroyed yet.
    if (frmQuery == this) frmQuery = nullptr;
    FpAmountCorrectionMode = 0;
}

void TfrmQuery::BuildCriteria() {
    auto* page1 = new QHBoxLayout(dxTabSheet1);
    ckbNotj = new QCheckBox(QStringLiteral("待认证"));
    cbb1 = new QComboBox;
    // Criteria() passes on only the index of the chosen item, so the order of kRateItems carries
    // the meaning.
    for (const char* item : query::kRateItems) cbb1->addItem(QString::fromUtf8(item));
    for (QWidget* w : std::initializer_list<QWidget*>{ckbRzxf, ckbRzbf, ckbNotj, cbb1, rbtRzsj, rbtRzyf, dtfromTick, dtfrom,
                                                      dtto2Tick, dtto2, pnlYf})
        page1->addWidget(w);
    page1->addStretch();
    connect(rbtRzsj, &QRadioButton::clicked, this, [this] { rbtRzsjClick(); });
    connect(rbtRzyf, &QRadioButton::clicked, this, [this] { rbtRzyfClick(); });

    auto* page2 = new QHBoxLayout(dxTabSheet2);
    cboFpdm = new QLineEdit;
    edtHmto = new QLineEdit;
    DelBtn = new QPushButton(QStringLiteral("删除"));
    // ApplyMode shows the button in deletion mode, and RunLocalQuery enables it once a row is
    // found.
    DelBtn->setEnabled(false);
    DelBtn->setVisible(false);
    page2->addWidget(new QLabel(QStringLiteral("发票代码：")));
    page2->addWidget(cboFpdm);
    page2->addWidget(new QLabel(QStringLiteral("发票号码：")));
    page2->addWidget(edtFphm);
    page2->addWidget(new QLabel(QStringLiteral("至：")));
    page2->addWidget(edtHmto);
    page2->addWidget(new QLabel(QStringLiteral("增值税专用发票")));
    page2->addWidget(DelBtn);
    page2->addStretch();
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });

    dxTabSheet3 = new QWidget;
    auto* page3 = new QHBoxLayout(dxTabSheet3);
    edtXfNsrsbh = new QLineEdit;
    page3->addWidget(new QLabel(QStringLiteral("销货方税务登记号：")));
    page3->addWidget(edtXfNsrsbh);
    page3->addStretch();

    for (QLineEdit* edit : {cboFpdm, edtFphm, edtHmto, edtXfNsrsbh})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { cboFpdmChange(edit); });

    // The tab order is fixed by use: ApplyMode shows pages 0 to 2 by number, and Criteria() casts
    // the current index to CriteriaPage.
    pgcCondis->addTab(dxTabSheet1, QStringLiteral("认证结果/时间"));
    pgcCondis->addTab(dxTabSheet2, QStringLiteral("发票代码/号码"));
    pgcCondis->addTab(dxTabSheet3, QStringLiteral("销货方"));
}

void TfrmQuery::BuildGrid() {
    gridModel = new QueryGridModel(module_.fpQuery, this);
    gridModel->setAmountGuard([this](const std::string& field, const QString& before, const QString& after) {
        return AmountEditAllowed(field, before, after);
    });
    AttachGrid(*gridModel, [this](int c) { DBGrid1TitleBtnClick(c); }, [this] { UpdateFooter(); });
    grid_->SetColumnHidden(QueryGridModel::GridColumn("dp"), true);
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) { DBGrid1CellClick(index.column()); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

// Follows every change of the grid's rows. The count is the dataset's; the sums are read by one
// aggregate statement on a worker, after the first screen is shown, and only when the statement's
// rows changed: a title sort shows the same rows in another order.
void TfrmQuery::UpdateFooter() {
    // Without an open database an empty statement stands in, which leads to the branch that resets
    // the sums.
    const query::LocalQuery sums =
        module_.DAODatabase1() != nullptr ? query::FooterSumsQuery(queryStatement_) : query::LocalQuery{};
    if (sums.empty()) {
        sumsFor_.clear();
        sumsTicket_ = 0;  // an answer on its way belongs to rows no longer shown (tickets start at 1)
        sumsCount_.reset();
        sumsAwaited_ = false;
        // Zero sums handed over this way count as known, so an open dataset shows 0.00 and not
        // blank cells.
        gridModel->setFooterSums(0, 0);
    } else if (module_.fpQuery.Active() && (sumsStale_ || sumsFor_ != sums.sql)) {
        // A closed dataset (reopened in another order, or before a mode) keeps its sums.
        RequestSums();
    } else {
        TakeCount();  // the same rows reopened in another order: their count is that of the sums
    }
    ShowFooter();
}

void TfrmQuery::ShowFooter() {
    for (int c = 0; c < gridModel->columnCount(); ++c) grid_->SetFooterCell(c, gridModel->footerText(c), Qt::AlignRight | Qt::AlignVCenter);
}

void TfrmQuery::RequestSums() {
    const query::LocalQuery sums = query::FooterSumsQuery(queryStatement_);
    const std::string file = module_.DAODatabase1()->Path();
    // A worker is bound to one database file, so it is reused until the module's path differs from
    // the one it was built for.
    if (!sumsWorker_ || sumsWorkerFile_ != file) {
        // Frees the old worker first; assignment alone would build the new one while the old one
        // still existed.
        sumsWorker_.reset();
        sumsWorkerFile_ = file;
        // A QPointer turns null when the window is destroyed, which a plain pointer captured by
        // the callback would not.
        QPointer<TfrmQuery> window(this);
        sumsWorker_ = std::make_unique<platform::db::BackgroundQuery>(
            file, module_.DatabasePassword(),
            [window](std::uint64_t ticket, const std::optional<std::vector<platform::db::DbValue>>& row) {
                // Handed to the window's thread; a window closed meanwhile has joined this worker.
                QMetaObject::invokeMethod(window, [window, ticket, row] {
                    if (window) window->SumsArrived(ticket, row);
                }, Qt::QueuedConnection);
            });
    }
    sumsFor_ = sums.sql;
    sumsStale_ = false;
    // The old count goes together with the old sums, or TakeCount could give it to the new rows.
    sumsCount_.reset();
    sumsAwaited_ = true;
    gridModel->clearFooterSums();
    // The answer arrives as a queued call on the window's thread, so it cannot be handled before
    // the ticket is stored here, however quick the worker is.
    sumsTicket_ = sumsWorker_->Request(sums.sql, sums.params);
}

void TfrmQuery::SumsArrived(std::uint64_t ticket, const std::optional<std::vector<platform::db::DbValue>>& row) {
    // Only the latest request counts. If tickets 4 and 5 were sent, sumsTicket_ is 5 and the
    // answer to 4 is dropped.
    if (ticket != sumsTicket_) return;
    // Cleared before TakeCount runs: if it stayed true after a failed answer, TakeCount would go
    // on waiting for a count that never comes.
    sumsAwaited_ = false;
    // A failed sum shows zero sums; the query itself has reported its own errors.
    const bool read = row && row->size() >= 3;
    // The row is read by position: amount, tax, then the number of rows.
    gridModel->setFooterSums(read ? platform::db::DbValueNumber((*row)[0]) : 0, read ? platform::db::DbValueNumber((*row)[1]) : 0);
    if (read) sumsCount_ = platform::db::DbValueInteger((*row)[2]);
    TakeCount();
    ShowFooter();
    emit footerSumsShown();
}

void TfrmQuery::TakeCount() {
    platform::db::DataSet& rows = module_.fpQuery;
    // A closed dataset has no rows to count; countPending_ stays as it is, so the count can still
    // be shown later.
    if (!rows.Active()) return;
    if (!rows.RecordCountKnown()) {
        // A title sort lists the same rows as the statement the sums were read for.
        const bool sameRows = !sumsFor_.empty() && query::FooterSumsQuery({rows.Sql(), queryStatement_.params, {}}).sql == sumsFor_;
        if (sameRows && sumsCount_) {
            // The dataset's count is an int while the sums' count has 64 bits, so larger values
            // are cut to the int maximum: 3000000000 becomes 2147483647.
            rows.SetRecordCount(static_cast<int>(std::min<std::int64_t>(*sumsCount_, std::numeric_limits<int>::max())));
        } else if (sameRows && sumsAwaited_) {
            // countPending_ is still set at this point, so SumsArrived can show the count when it
            // calls this method again.
            return;  // the count is on its way with the sums
        } else {
            rows.RecordCount();  // no sums to come with it (they failed): the dataset counts its rows itself
        }
    }
    ShowCount();
}

void TfrmQuery::ShowCount() {
    // RunLocalQuery sets countPending_ and this method clears it, so the status line is written
    // once per query. A title sort also comes through here but leaves the status line alone.
    if (!countPending_ || !module_.fpQuery.Active()) return;
    countPending_ = false;
    // Replaces the number OpenStatement returned with the full count.
    localQueryCount_ = module_.fpQuery.RecordCount();
    QueryWindowServices().setStatusText("共查询到 " + std::to_string(localQueryCount_) + " 条符合查询条件的发票数据。");
}

bool TfrmQuery::event(QEvent* e) {
    // Both events are still passed to the base class; the handlers only add to what it does.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    if (e->type() == QEvent::WindowDeactivate) FormDeactivate();
    return DocumentWindow::event(e);
}

void TfrmQuery::FormActivate() {
    // The flag lives outside this window. FormDeactivate clears it whenever another window becomes
    // active, so a correcting window has to set it again on its return.
    if (amountCorrection_) FpAmountCorrectionMode = 1;
}

void TfrmQuery::FormDeactivate() { FpAmountCorrectionMode = 0; }

bool TfrmQuery::ApplyMode(int mode) {
    auto state = query::ComputeQueryMode(mode, rbtRzyf->isChecked());
    // A mode without a state is refused before anything is changed, so the window keeps its former
    // mode and rows.
    if (!state) return false;
    mode_ = mode;
    // The same window is used again for other modes, so the deletion state of the last one must
    // go; it is set again below only if this mode asks for it.
    deletionMode_ = false;
    CloseRows();
    pgcCondis->setCurrentIndex(0);
    DelBtn->setVisible(false);

    setWindowTitle(Q(state->title));
    btnQuery->setVisible(state->localQueryShown);
    btnRmoQuery->setVisible(state->remoteQueryShown);
    pgcCondis->setTabVisible(0, state->resultTimePage);
    pgcCondis->setTabVisible(1, state->codeNumberPage);
    pgcCondis->setTabVisible(2, state->sellerPage);
    // Makes the first visible tab current. Criteria() takes the page from the current index, so a
    // hidden page must not stay chosen.
    for (int page = 0; page < 3; ++page)
        if (pgcCondis->isTabVisible(page)) {
            pgcCondis->setCurrentIndex(page);
            break;
        }
    auto apply = [](QCheckBox* box, query::CheckState s) {
        box->setChecked(s.ticked);
        box->setEnabled(s.enabled);
    };
    apply(ckbRzxf, state->passed);
    apply(ckbRzbf, state->failed);
    apply(ckbNotj, state->pending);
    // Reset even when the box is hidden, because Criteria() reads its index either way.
    cbb1->setCurrentIndex(0);
    cbb1->setVisible(state->rateShown);
    cbb1->setEnabled(state->rateEnabled);
    edtHmto->setVisible(state->numberToShown);
    gridModel->setEditing(state->grid);
    // Two checks work together: the view starts no edit at all in ReadOnly, and in the other modes
    // the model's Editable() limits editing to certain columns.
    DBGrid1->setEditTriggers(state->grid == query::GridEditing::ReadOnly ? QAbstractItemView::NoEditTriggers
                                                                          : QAbstractItemView::DoubleClicked |
                                                                                QAbstractItemView::EditKeyPressed |
                                                                                QAbstractItemView::AnyKeyPressed);
    amountCorrection_ = state->amountCorrection;
    // Set here as well as in FormActivate, because a window that is already active gets no new
    // activation event when its mode changes.
    FpAmountCorrectionMode = state->amountCorrection ? 1 : 0;
    if (state->deletionMode) {
        deletionMode_ = true;
        DelBtn->setVisible(true);
        DelBtn->setEnabled(false);
    }
    // Has to follow all the settings above, since the query reads the page, the boxes and
    // deletionMode_.
    if (state->runQueryAtOnce) RunLocalQuery();
    // The correction opens on the passed invoices; with none to correct the clerk is told why the
    // grid stays empty and what to change.
    if (state->amountCorrection && localQueryCount_ == 0)
        MessageBox(this, QString::fromUtf8(kNothingToCorrect), QStringLiteral("系统提示"), Buttons::Ok, Icon::Information);
    return true;
}

query::QueryCriteria TfrmQuery::Criteria() const {
    query::QueryCriteria c;
    // A tab widget without a current tab reports -1, which becomes page 0.
    c.page = static_cast<query::CriteriaPage>(std::max(0, pgcCondis->currentIndex()));
    c.passed = ckbRzxf->isChecked();
    c.failed = ckbRzbf->isChecked();
    c.pending = ckbNotj->isChecked();
    c.rateItem = cbb1->currentIndex();
    c.byMonth = rbtRzyf->isChecked();
    c.fromTicked = dtfromTick->isChecked();
    c.toTicked = dtto2Tick->isChecked();
    c.from = DateOf(dtfrom->date());
    c.to = DateOf(dtto2->date());
    c.year = edtYear->value();
    // The list index starts at 0, so index 0 becomes month 1 and index 11 month 12.
    c.month = cbxMonth->currentIndex() + 1;
    c.code = S(cboFpdm->text());
    c.number = S(edtFphm->text());
    c.numberTo = S(edtHmto->text());
    c.seller = S(edtXfNsrsbh->text());
    return c;
}

int TfrmQuery::OpenStatement(const query::LocalQuery& statement) {
    return QueryWindowCore::OpenStatement(statement.sql, statement.params, true);
}

void TfrmQuery::RunLocalQuery() {
    // Reset before the query, so that a run without rows does not leave the count of an earlier
    // one for ApplyMode to test.
    localQueryCount_ = 0;
    countPending_ = false;
    query::QueryCriteria criteria = Criteria();
    query::ClearUnselectedPages(criteria);
    // The boxes of the pages not chosen are emptied, as the statement leaves them out.
    if (criteria.code.empty() && !cboFpdm->text().isEmpty()) cboFpdm->clear();
    if (criteria.number.empty() && !edtFphm->text().isEmpty()) edtFphm->clear();
    if (criteria.numberTo.empty() && !edtHmto->text().isEmpty()) edtHmto->clear();
    if (criteria.seller.empty() && !edtXfNsrsbh->text().isEmpty()) edtXfNsrsbh->clear();

    const QDate today = QDate::currentDate();
    // The scope from the operator's rights goes into the statement itself, and both the title sort
    // and the footer sums start from this statement.
    queryStatement_ = query::BuildLocalQuery(criteria, query::ScopeFromRights(sys_.OperatorRights.str(), sys_.BMDM.str()),
                                             deletionMode_, DateOf(today));
    // Kept for DelBtnClick, so that the deletion request names the invoice that was queried, even
    // if the boxes have been edited since.
    if (queryStatement_.deletion) deletion_ = *queryStatement_.deletion;
    // No column has index -1, so the first title click after a new query sorts in ascending order.
    sortColumn_ = -1;
    sumsStale_ = true;  // the same criteria may find other rows now (an import, another window's store)
    // A negative result is treated like an empty one.
    const int n = std::max(0, OpenStatement(queryStatement_));
    if (n > 0 && deletionMode_) DelBtn->setEnabled(true);
    localQueryCount_ = n;
    if (n < 1) {
        // countPending_ is still false here, so sums arriving later cannot replace this message
        // with a count.
        QueryWindowServices().setStatusText(kNothingFound);
        return;
    }
    dxBarButton1->setEnabled(true);
    dxBarSubItem1->setEnabled(true);
    // A large result's count arrives with the footer's sums: the status line says it then, and says
    // nothing of an earlier query meanwhile.
    countPending_ = true;
    // countPending_ has to be set before this test, as ShowCount does nothing without it.
    if (module_.fpQuery.RecordCountKnown())
        ShowCount();
    else
        QueryWindowServices().setStatusText("");
}

void TfrmQuery::DBGrid1TitleBtnClick(int column) {
    const std::string field = QueryGridModel::GridField(column);
    // Before the first query there is no statement to sort, and a click on a title outside the
    // sortable fields is ignored.
    if (queryStatement_.empty() || !query::IsSortableField(field)) return;
    // Each click on the same title turns the order round; another title starts ascending.
    sortAscending_ = sortColumn_ == column ? !sortAscending_ : true;
    // Stored only after the comparison above. After a new query, clicks on columns 4, 4 and 7 give
    // ascending, descending and ascending order.
    sortColumn_ = column;
    // Starts from the stored statement and not from the dataset's current SQL, so one sort order
    // is never added to another.
    OpenStatement(query::SortedQuery(queryStatement_, field, sortAscending_));
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DBGrid1->horizontalHeader()->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TfrmQuery::btnShiftClick() {
    // Read before the change. The button text and tooltip then name the next action, the opposite
    // of the one just done.
    const bool hide = pgcCondis->isVisible();
    pgcCondis->setVisible(!hide);
    btnShift->setText(hide ? QStringLiteral(" 显示") : QStringLiteral(" 隐藏"));
    btnShift->setToolTip(hide ? QStringLiteral("显示查询条件区域") : QStringLiteral("隐藏查询条件区域"));
}

void TfrmQuery::btnCloseClick() { PostAndClose(); }

void TfrmQuery::rbtRzsjClick() {
    pnlYf->setVisible(false);
    // The visible buttons tell which kind of mode is set: the local query allows pending and
    // failed invoices.
    if (btnQuery->isVisible()) {
        ckbNotj->setEnabled(true);
        ckbRzbf->setEnabled(true);
    }
    // Comes after the local case, so the remote limits win if both buttons are visible.
    if (btnRmoQuery->isVisible()) {
        ckbNotj->setEnabled(false), ckbNotj->setChecked(false);
        ckbRzbf->setEnabled(false), ckbRzbf->setChecked(false);
    }
    // Mode 2 keeps its boxes as the mode set them.
    if (mode_ == query::kModeCorrection) {
        ckbNotj->setEnabled(false);
        ckbRzbf->setEnabled(false);
    }
}

void TfrmQuery::rbtRzyfClick() {
    pnlYf->setVisible(true);
    // Disabling is not enough: Criteria() reads the tick of a disabled box too, so the ticks are
    // removed as well.
    ckbNotj->setEnabled(false), ckbNotj->setChecked(false);
    ckbRzbf->setEnabled(false), ckbRzbf->setChecked(false);
}

void TfrmQuery::cboFpdmChange(QLineEdit* edit) {
    const QString trimmed = Q(query::TrimCriterion(S(edit->text())));
    // setText sends textChanged again and so calls this handler once more; the comparison ends the
    // round as soon as trimming changes nothing.
    if (trimmed != edit->text()) edit->setText(trimmed);
}

bool TfrmQuery::AmountEditAllowed(const std::string& field, const QString& before, const QString& after) {
    // Only the digits after the decimal point may be corrected: going from 100.25 to 101.25
    // changes the whole part and is refused.
    switch (query::CheckAmountEdit(S(before), S(after))) {
    case query::AmountEdit::Accepted:
        return true;
    case query::AmountEdit::WholePartChanged:
        MessageBox(this, field == "FPJE" ? QStringLiteral("金额修正只允许修改小数部分。") : QStringLiteral("税额修正只允许修改小数部分。"));
        return false;
    case query::AmountEdit::NotANumber:
        RefuseNumber(after);
        return false;
    }
    // Reached only by a result outside the three cases, which refuses the edit.
    return false;
}

void TfrmQuery::DBGrid1CellClick(int column) {
    if (QueryGridModel::GridField(column) != "QD_BZ") return;
    // The field reads below use the dataset's current row, so it has to match the clicked row
    // first.
    if (!SyncCurrentRow()) return;
    platform::db::DataSet& rows = module_.fpQuery;
    if (rows.AsString("QD_BZ") != "Y") return;
    const std::string code = rows.AsString("FPDM"), number = rows.AsString("FPHM"), key = rows.AsString("FPID");
    // The goods-list window is opened by code, number and key together, so one empty value is
    // enough to stop here.
    if (code.empty() || number.empty() || key.empty()) {
        MessageBox(this, QStringLiteral("增值税远程查询发票清单明细有误，发票号码或发票代码为空！"), QStringLiteral("系统提示"), Buttons::Ok,
                   Icon::Error);
        return;
    }
    ShowQdmxForm(this, code, number, key, rows.AsString("FPLX"));
}

void TfrmQuery::DBGrid1DblClick() {
    if (!SyncCurrentRow()) return;
    // Mode 10 takes its invoice from the dataset's current row, which is why the row is
    // synchronised first. Results of 0 or below open nothing.
    if (module_.fpQuery.AsInteger("RZJG") > 0) QueryWindowServices().showScanForm(10);
}

void TfrmQuery::dxBarButton1Click() {
    if (!SyncCurrentRow()) return;
    platform::db::DataSet& rows = module_.fpQuery;
    // Read before the deletion, after which the dataset no longer stands on this invoice.
    const std::string key = rows.AsString("FPID");
    const QString question = QStringLiteral("请确认您真要删除 (发票代码：%1, 发票号码：%2) 的认证数据记录?\n如果确认，请按“是”。")
                                 .arg(Q(rows.AsString("FPDM")), Q(rows.AsString("FPHM")));
    if (MessageBox(this, question, QStringLiteral("删除确认"), Buttons::YesNo, Icon::Warning) != platform::ui::IdYes) return;
    try {
        // The invoice and its goods lines go together or not at all.
        platform::db::Transaction transaction(*module_.DAODatabase1());
        // Goods lines are found by FPID alone, so a row without that key skips this statement and
        // only the invoice row is deleted.
        if (!key.empty()) module_.DAODatabase1()->Execute("DELETE FROM RZ_FPDKL_MX_QD WHERE FPID = ?", {key});
        rows.Delete();
        // An exception from either deletion jumps over this line, so nothing is committed.
        transaction.Commit();
    } catch (const platform::db::DbError& error) {
        // The dataset may have changed its rows before the failure, so they are read again to
        // match the database.
        rows.Refresh();
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Warning);
    } catch (const std::exception& error) {
        // The same recovery as for a database error; only the icon of the message differs.
        rows.Refresh();
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
    }
}

void TfrmQuery::DelBtnClick() {
    // Stays disabled whatever the answer or the result; the next deletion query that finds a row
    // enables it again.
    DelBtn->setEnabled(false);
    if (MessageBox(this, QStringLiteral("是否删除本张发票 "), QStringLiteral("系统提示"), Buttons::YesNo, Icon::Question) !=
        platform::ui::IdYes)
        return;
    auto session = QueryWindowServices().newSession();
    // The values come from the query that found the invoice, and its month is sent in two forms:
    // the month code and a text made from year and month.
    const int result = session->rzDeleteResult(sys_.NSRSBH.str(), deletion_.code, deletion_.number,
                                                std::to_string(deletion_.monthCode),
                                                query::DeletionMonthText(deletion_.year, deletion_.month));
    // The server goes first. The local row is removed only after result 1, so an invoice the
    // server did not delete also stays here.
    if (result == 1 && SyncCurrentRow()) {
        try {
            module_.fpQuery.Delete();
        } catch (const std::exception& error) {
            MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Warning);
        }
    }
    // Reports the server's result, even when the local deletion has just shown an error of its
    // own.
    MessageBox(this, Q(query::DeletionResultMessage(result)), {}, Buttons::Ok, Icon::Warning);
}

// No separator is added, so AppFolder has to end with one for the result to lie inside that
// folder.
std::string TfrmQuery::EnterpriseFile(const char* name) const { return sys_.AppFolder.str() + name; }

void TfrmQuery::btnRmoQueryClick() {
    // One copy of the criteria serves the period check, both server requests and the import, so
    // they all speak of the same period.
    const query::QueryCriteria criteria = Criteria();
    const query::PeriodCheck check = query::CheckRemotePeriod(criteria);
    if (check != query::PeriodCheck::Ok) {
        MessageBox(this, Q(query::PeriodCheckMessage(check)), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return;
    }
    // Run first to get the number of local rows with which the server's count is compared.
    RunLocalQuery();
    // The server's count is compared with every local row, not only those known at once.
    const int localCount = module_.fpQuery.Active() ? module_.fpQuery.RecordCount() : 0;
    const std::string resultClass = query::ResultClassText(ckbRzxf->isChecked(), ckbRzbf->isChecked());
    const query::RemoteRequest request = query::MakeRemoteRequest(criteria);
    QueryServices& services = QueryWindowServices();
    auto session = services.newSession();

    std::string replyText;
    {
        // Lives only in this block: the text is copied to replyText, and the file object is gone
        // before the reply is interpreted.
        PrivateFile reply("rzhz");
        services.StartProgress(this, kDownloading);
        const int sent = session->rzRzjgYccx(resultClass.c_str(), request.kind, request.month, request.from.c_str(),
                                             request.to.c_str(), 0, "A", "A", reply.Path(), "hz");
        // Ends before the result is tested, so the progress box also goes away after a failed
        // request.
        services.EndProgress();
        // A failed request has been reported by the client; no stale reply is ever read.
        if (sent != 0) return;
        std::size_t length = 0;
        ReadFileText(reply.Path(), length, replyText);
    }

    const ServerSummary summary = ReadServerSummary(replyText);
    switch (summary.status) {
    case ServerReplyStatus::Unreadable:
        // The raw reply is shown first, decoded, and the general error message after it.
        MessageBox(this, Q(platform::text::DecodeReplyText(replyText)));
        MessageBox(this, QStringLiteral("增值税远程查询汇总文件有误"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return;
    case ServerReplyStatus::CodeError:
    case ServerReplyStatus::ResultError:
        MessageBox(this, Q(summary.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return;
    case ServerReplyStatus::Ok:
        break;
    }
    // A reply without hs is passed on as empty text, and the decision covers that case too.
    const query::SummaryDecision decision =
        query::DecideSummary(summary.hs.value_or(""), localCount, criteria.byMonth, query::IsSingleDay(criteria));
    if (decision.action == query::SummaryDecision::Unreadable) {
        MessageBox(this, QStringLiteral("解析汇总文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return;
    }
    for (const std::string& box : decision.boxes) MessageBox(this, Q(box), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
    int imported = 0;
    switch (decision.action) {
    case query::SummaryDecision::TooMany:
        // Leaves without a download; the rows of the local query above stay on screen.
        return;
    case query::SummaryDecision::NoRecords:
        break;
    case query::SummaryDecision::SameCount:
        // Nothing is downloaded here; the server's count only takes the place of an import count
        // in the final status text.
        imported = static_cast<int>(decision.serverCount);
        break;
    case query::SummaryDecision::Download: {
        // Apart from its file, this request differs from the first only in "mx" instead of "hz",
        // so it asks for the details of the same selection.
        PrivateFile reply("rzmx");
        if (session->rzRzjgYccx(resultClass.c_str(), request.kind, request.month, request.from.c_str(), request.to.c_str(), 0,
                                "A", "A", reply.Path(), "mx") != 0)
            return;
        // ImportRemoteDetails reads this member and not a parameter, so it has to be set before
        // the call.
        byMonthImport_ = criteria.byMonth;
        imported = ImportRemoteDetails(reply.Path());
        break;
    }
    default:
        return;
    }
    // Repeats the local query so that imported rows appear in the grid.
    RunLocalQuery();
    // Written last, since the import and RunLocalQuery both write to the status line as well.
    services.setStatusText(query::RemoteStatusText(imported, module_.fpQuery.Active() ? module_.fpQuery.RecordCount() : 0));
}

int TfrmQuery::ImportRemoteDetails(const std::string& replyPath) {
    std::string text;
    std::size_t length = 0;
    ReadFileText(replyPath, length, text);
    // The reply is interpreted completely before any local row is touched; a status other than Ok
    // returns without importing.
    const ServerDetails details = ReadServerDetails(text, byMonthImport_);
    switch (details.status) {
    case ServerReplyStatus::CodeError:
        MessageBox(this, Q(details.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return 0;
    case ServerReplyStatus::ResultError:
        MessageBox(this, Q(details.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return details.rzjgCode == "400201" ? 0 : 400201;
    case ServerReplyStatus::Unreadable:
        MessageBox(this, QStringLiteral("解析增值税发票明晰文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return 0;
    case ServerReplyStatus::Ok:
        break;
    }
    QueryServices& services = QueryWindowServices();
    services.showProgress(this, QStringLiteral("正在更新本地数据，请稍等......"));
    services.setProgressPos(0);
    const int count = ImportServerRecords(module_, details.records, [&](std::size_t i, std::size_t n) {
        services.setProgressText(QStringLiteral("正在更新本地数据( %1/%2条 )").arg(i).arg(n));
        // Progress in percent: record 50 of 200 gives 25. The lower limit of 1 prevents a division
        // by zero when there are no records.
        services.setProgressPos(static_cast<int>(i * 100 / std::max<std::size_t>(n, 1)));
    });
    services.EndProgress();
    services.setStatusText("更新完毕，共更新 " + std::to_string(count) + " 条发票数据。");
    return count;
}

void TfrmQuery::WriteExport(bool xml) {
    platform::db::DataSet& rows = module_.fpQuery;
    if (!rows.Active() || rows.IsEmpty()) {
        MessageBox(this, QString::fromUtf8(kNoRows), QStringLiteral("系统提示"), Buttons::Ok, Icon::Information);
        return;
    }
    ExportToFile(
        xml,
        [&](int& count) {
            std::vector<query::ExportRow> records;
            records.reserve(static_cast<std::size_t>(rows.RecordCount()));
            for (rows.First(); !rows.Eof(); rows.Next()) {
                query::ExportRow r;
                r.code = rows.AsString("FPDM");
                r.number = rows.AsString("FPHM");
                r.buyerId = rows.AsString("FPGF");
                r.buyerName = rows.AsString("GF_QYMC");
                r.sellerId = rows.AsString("FPXF");
                r.sellerName = rows.AsString("XF_QYMC");
                // Without a date, the year, month and day keep the values ExportRow starts with.
                if (auto date = rows.AsDateTime("FPRQ")) r.year = date->year, r.month = date->month, r.day = date->day;
                r.amount = rows.AsFloat("FPJE");
                r.tax = rows.AsFloat("FPSE");
                if (auto time = rows.AsDateTime("RZSJ")) {
                    // A date such as 2024-03-05 needs ten characters and the terminator. Without a
                    // certification time the date text stays empty.
                    char text[16];
                    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time->year, time->month, time->day);
                    r.certificationDate = text;
                }
                records.push_back(std::move(r));
                // The position here is the number of rows read, while the import reports percent.
                services_.setProgressPos(static_cast<int>(records.size()));
            }
            // The loop leaves the shared dataset behind its last row, so it is put back on a row
            // for the grid and the other commands.
            rows.First();
            count = static_cast<int>(records.size());
            const QDate today = QDate::currentDate();
            // Only the XML export receives this header; the text export is made from the records
            // alone.
            const query::ExportHeader header{sys_.NSRSBH.str(), sys_.NSRMC.str(), today.year(), today.month(), today.day()};
            return xml ? query::QueryXmlExport(header, records) : query::QueryTextExport(records);
        },
        query::ExportDoneMessage);
}

void TfrmQuery::XmlBtnClick() { WriteExport(true); }
void TfrmQuery::TxtBtnClick() { WriteExport(false); }

void TfrmQuery::ExcelBtnClick() {
    if (!module_.fpQuery.Active() || module_.fpQuery.IsEmpty()) {
        MessageBox(this, QString::fromUtf8(kNoRows), QStringLiteral("系统提示"), Buttons::Ok, Icon::Information);
        return;
    }
    ExportToExcel();
}

void TfrmQuery::ExportToExcel() {
    platform::db::DataSet& rows = module_.fpQuery;
    platform::sheet::TextSheet sheet;
    sheet.titles.assign(query::ExcelColumnTitles.begin(), query::ExcelColumnTitles.end());
    sheet.rowCount = rows.Active() ? static_cast<std::size_t>(rows.RecordCount()) : 0;
    sheet.rowHeight = 16;
    sheet.titleRowHeight = 16;
    // Carries the value of column 11 over to column 12, so the cells of a row have to be requested
    // from left to right.
    std::string certificationTime;
    sheet.cell = [&](std::size_t row, std::size_t column) -> std::string {
        // Only column 0 moves the dataset. Asking for column 3 of row 5 before its column 0 would
        // read whichever row was current.
        if (column == 0) rows.MoveTo(static_cast<int>(row));
        const std::string field = QueryGridModel::GridField(static_cast<int>(column));
        switch (column) {
        case 0: return query::ExcelTypeText(rows.AsString(field));
        // A null result gives an empty cell and is not converted to a number first.
        case 2: return rows.IsNull(field) ? std::string() : query::ExcelResultText(rows.AsInteger(field));
        case 11: return certificationTime = rows.AsString(field);
        // The month is worked out from the certification time just read in column 11, not from
        // this column's own field.
        case 12: return query::ExcelMonthText(certificationTime);
        default: return rows.AsString(field);
        }
    };
    // The cell function refers to the local certificationTime, so the sheet must be finished with
    // before this method returns.
    ExportToSheet(std::move(sheet), false, query::ExportDoneMessage);
}

void ShowQueryForm(QWidget* owner, int mode) {
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    if (host == nullptr || dbm == nullptr) return;
    // The constructor stores the new window in frmQuery, so the result of new is not needed here.
    // An open window is used again for the new mode.
    if (frmQuery == nullptr) new TfrmQuery(*host, *dbm, Sys());
    (void)owner;
    // Comes before showing, so the window appears with its title, pages and first rows already in
    // place.
    if (!frmQuery->ApplyMode(mode)) return;
    frmQuery->ShowDocument(true);
}

void RefreshQueryForm() {
    // Uses the criteria as they stand in the window now, which may differ from those of the last
    // query. Without an open window nothing happens.
    if (frmQuery != nullptr) frmQuery->RunLocalQuery();
}

}  // namespace velto
