// The main window: frame, bars, status line, tab strip and the command dispatch.
#include "velto/mainwindow/TfrmQoTessimor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QPalette>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <set>

#include "platform/ui/MessageBox.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/MenuItems.h"
#include "velto/mainwindow/StartPage.h"
#include "platform/win/Registry.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/ShowFunctions.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/LogFolders.h"
#include "velto/mainwindow/NetworkCheck.h"
#include "velto/mainwindow/TBarForm.h"
#include "velto/core/OperatorRights.h"
#include "velto/core/SysParams.h"
#include "velto/records/ScanRecords.h"

namespace velto {

using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageBox;

namespace {

// Builds the main frame from the menu and tool bar tables and runs start-up, activation, document
// tabs and shutdown around it. Each table row becomes one action; links with another caption
// mirror it, and a chosen item goes by name through RunMenuCommand to the command table. Captions,
// hints, enabling and visibility travel as MenuStates, which are adjusted from a StateRecord
// snapshot and put on the widgets by ApplyMenuStates. FormCreate follows the constructor and
// supplies the start-up steps; activation has no effect until one of them sets MainWindowReady.
const QColor kWindowBlue(0xA6, 0xCA, 0xF0);
// Width held back from panel 0 for the panels to its right: panels 1 and 2 take 105 + 80 = 185,
// which leaves 25 for spacing and the last panel. At the initial window width of 1117, panel 0
// gets 907.
constexpr int kStatusPanel0Margin = 210;

// Items that do nothing when chosen.
const std::set<QString> kItemsWithoutHandler = {"btnDialup", "btnDisconnect", "btnChangePwd", "dxBarButton31",
                                                "dxBarButton17", "dxBarButton16", "dxBarButton12"};

QStyle::StandardPixmap ToolbarGlyph(const QString& caption) {
    static const QHash<QString, QStyle::StandardPixmap> glyphs = {
        {"扫描", QStyle::SP_FileIcon},
        {"校正", QStyle::SP_DialogApplyButton},
        {"查询", QStyle::SP_FileDialogContentsView},
        {"打印", QStyle::SP_FileDialogDetailedView},
        {"录入", QStyle::SP_FileDialogNewFolder},
        {"登录", QStyle::SP_DriveNetIcon},
        {"网络检测", QStyle::SP_DriveNetIcon},
        {"传输", QStyle::SP_ArrowUp},
        {"接收", QStyle::SP_ArrowDown},
        {"导出", QStyle::SP_DialogSaveButton},
        {"校验", QStyle::SP_DialogYesButton},
        {"传出", QStyle::SP_ArrowUp},
        {"读入", QStyle::SP_ArrowDown},
        {"认证结果统计(&2)", QStyle::SP_FileDialogInfoView},
        {"代理企业信息设置(&2)", QStyle::SP_DirHomeIcon},
        {"切换用户", QStyle::SP_BrowserReload},
        {"设置扫描仪参数(&8)", QStyle::SP_ComputerIcon},
        {"系统帮助信息(&1)", QStyle::SP_DialogHelpButton},
        {"退出", QStyle::SP_DialogCloseButton},
    };
    // SP_CustomBase stands for "no glyph" and BuildBars tests for it. The lookup is by exact
    // caption, so a caption changed in the layout table loses its icon unless this table is
    // changed with it.
    return glyphs.value(caption, QStyle::SP_CustomBase);
}

}  // namespace

TfrmQoTessimor::TfrmQoTessimor(const MainWindowParams& params, SysParams& sys, QWidget* parent)
    : QMainWindow(parent), params_(params), sys_(sys) {
    setObjectName("frmQoTessimor");
    MainWindowHandle = this;
    MainWindowReady = false;
    sys_.ProgramClosing = 0;
    ResImageFolder = QString::fromStdString(params_.programFolder) + "resimg/";
    platform::ui::DocumentHost::SetMain(this);

    setWindowTitle(QString::fromStdString(params_.appTitle));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowBlue);
    setPalette(palette);

    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName("MdiClient");
    mdiArea_->setBackground(kWindowBlue);
    BackGroundPanel = new StartPage(central);
    layout->addWidget(mdiArea_, 0, 0);
    // The start page shares grid cell 0,0 with the MDI area and therefore lies over it; raise()
    // below keeps it on top.
    layout->addWidget(BackGroundPanel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    BackGroundPanel->raise();

    TabSet1 = new QTabBar(central);
    TabSet1->setObjectName("TabSet1");
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setExpanding(false);
    QFont tabFont(QStringLiteral("宋体"));
    tabFont.setPixelSize(12);
    TabSet1->setFont(tabFont);
    TabSet1->hide();
    layout->addWidget(TabSet1, 1, 0);
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) { TabSet1Change(index); });
    setCentralWidget(central);

    BuildBars();
    BuildStatusLine();
    // The check reads the rights string at each call instead of copying it, so rights that the
    // login sets after this constructor still count.
    Commands().SetRightCheck([this](int right) { return HasRight(sys_.OperatorRights.str(), right); });
    RegisterOwnCommands();
    connect(BackGroundPanel, &StartPage::ButtonClicked, this, &TfrmQoTessimor::OnStartPageClick);

    menuStates_ = DesignMenuStates();
    ApplyMenuStates(menuStates_);
    resize(1117, 598);
}

TfrmQoTessimor::~TfrmQoTessimor() {
    // Shutdown runs first, while the windows and the sys_ values it works with are still there.
    FormDestroy();
    // The document windows go while the frame is still whole; they see ProgramClosing and leave
    // the tab strip alone.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) delete sub;
    // The two comparisons leave the registrations alone if another main window has taken them over
    // in the meantime.
    if (platform::ui::DocumentHost::Main() == this) platform::ui::DocumentHost::SetMain(nullptr);
    if (MainWindowHandle == this) MainWindowHandle = nullptr;
}

// Works in two stages: each row of MenuItemTable becomes an action stored by name in items_, then
// the menu bar and tool bar layouts look those names up. The layouts use the found action without
// a null test, so a linked name must have a row in the item table.
void TfrmQoTessimor::BuildBars() {
    QFont barFont(QStringLiteral("微软雅黑"));
    barFont.setPixelSize(12);

    for (const MenuItemDef& def : MenuItemTable()) {
        QString name = QString::fromUtf8(def.name);
        QString caption = QString::fromUtf8(def.caption);
        QAction* action = nullptr;
        if (def.kind == MenuItemKind::SubMenu) {
            auto* menu = new QMenu(caption, this);
            menu->setObjectName(name);
            menu->setFont(barFont);
            menu->setToolTipsVisible(true);
            menus_.insert(name, menu);
            action = menu->menuAction();
        } else {
            action = new QAction(caption, this);
            if (def.kind == MenuItemKind::CheckButton) {
                action->setCheckable(true);
                action->setChecked(def.checked);
            }
            if (*def.shortcut != '\0') action->setShortcut(QKeySequence(QString::fromUtf8(def.shortcut)));
            // Items in the set are left unconnected, so choosing one does nothing; connected, an
            // item without a registered command would reach the "not available" message of
            // RunMenuCommand.
            if (!kItemsWithoutHandler.count(name))
                connect(action, &QAction::triggered, this, [this, name] { RunMenuCommand(name); });
        }
        action->setObjectName(name);
        action->setToolTip(QString::fromUtf8(def.hint));
        items_.insert(name, action);
    }
    // Every item belongs to the window, so its function key works wherever the item is linked.
    for (QAction* action : std::as_const(items_)) addAction(action);

    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    bar->setFont(barFont);
    std::vector<QMenu*> open;
    for (const MenuLinkDef& link : MainMenuLayout()) {
        // `open` is the chain of submenus above the current link, and a link at level n keeps the
        // first n of them. For levels 0, 1, 1, 0 the first menu is pushed, both level 1 links find
        // it at the back, and the last link empties the chain. A level beyond the chain would pad
        // it with null, so a submenu must come directly before its own links.
        open.resize(static_cast<std::size_t>(link.level));
        QMenu* parentMenu = link.level > 0 ? open.back() : nullptr;
        if (QString(link.name) == "-") {
            if (parentMenu) parentMenu->addSeparator();
            continue;
        }
        QString name = QString::fromUtf8(link.name);
        QAction* item = items_.value(name);
        // An action has a single text, so a place that needs another caption gets a mirroring
        // link; otherwise the item itself is shown.
        bool ownCaption = link.caption != nullptr && QString::fromUtf8(link.caption) != item->text();
        QAction* shown = ownCaption ? MakeLink(item, QString::fromUtf8(link.caption), link.hidden) : item;
        if (parentMenu)
            parentMenu->addAction(shown);
        else if (!link.hidden)
            bar->addAction(shown);
        if (QMenu* menu = menus_.value(name)) open.push_back(menu);
    }

    MainToolBar = addToolBar(QStringLiteral("MainToolBar"));
    MainToolBar->setObjectName("MainToolBar");
    MainToolBar->setFont(barFont);
    MainToolBar->setMovable(false);
    MainToolBar->setFloatable(false);
    MainToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    MainToolBar->setIconSize(QSize(16, 16));
    // A disabled item is greyed, but its caption stays readable (the default grey is too faint on the
    // bar's background).
    QPalette barPalette = MainToolBar->palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        barPalette.setColor(QPalette::Disabled, role, QColor(0x66, 0x66, 0x66));
    MainToolBar->setPalette(barPalette);
    QMenu* toolbarMenu = nullptr;
    for (const MenuLinkDef& link : MainToolBarLayout()) {
        QString name = QString::fromUtf8(link.name);
        QAction* item = items_.value(name);
        QString caption = link.caption ? QString::fromUtf8(link.caption) : item->text();
        // Deeper links go into the menu of the nearest earlier tool bar entry that had one, so
        // they must follow that entry in the layout.
        if (link.level > 0 && toolbarMenu) {
            toolbarMenu->addAction(MakeLink(item, caption, link.hidden));
            continue;
        }
        if (link.beginGroup) MainToolBar->addSeparator();
        bool needsLink = link.hidden || caption != item->text();
        QAction* shown = needsLink ? MakeLink(item, caption, link.hidden) : item;
        QStyle::StandardPixmap glyph = ToolbarGlyph(caption);
        // The icon is put on links only, because on the shared action it would appear wherever
        // that action is used.
        if (glyph != QStyle::SP_CustomBase && needsLink) shown->setIcon(style()->standardIcon(glyph));
        MainToolBar->addAction(shown);
        if (QMenu* menu = menus_.value(name)) {
            toolbarMenu = menu;
            if (auto* button = qobject_cast<QToolButton*>(MainToolBar->widgetForAction(shown))) {
                // A submenu's action is not connected to RunMenuCommand, so a click on its button
                // opens the menu at once.
                button->setPopupMode(QToolButton::InstantPopup);
                button->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
            }
        }
    }
}

QAction* TfrmQoTessimor::MakeLink(QAction* item, const QString& caption, bool hidden) {
    auto* link = new QAction(caption, this);
    link->setObjectName(item->objectName() + "Link");
    link->setCheckable(item->isCheckable());
    // Copies the item's hint, check mark, enabling and visibility to the link, but not its text,
    // since the differing caption is the reason for the link. A link marked hidden stays hidden
    // even while its item is visible. The lambda runs once now and again at each change of the
    // item, so ApplyMenuStates has to set only the item.
    auto sync = [link, item, hidden] {
        link->setToolTip(item->toolTip());
        link->setChecked(item->isChecked());
        link->setEnabled(item->isEnabled());
        link->setVisible(!hidden && item->isVisible());
    };
    sync();
    connect(item, &QAction::changed, link, sync);
    // A click on the link triggers the item, whose own command then runs, and any new state comes
    // back through sync. setChecked in sync does not emit triggered, so following the item cannot
    // start the command a second time. A submenu link shares the item's menu instead.
    if (item->menu() == nullptr)
        connect(link, &QAction::triggered, item, [item] { item->trigger(); });
    else
        link->setMenu(item->menu());
    links_.append({link, item, hidden});
    return link;
}

void TfrmQoTessimor::BuildStatusLine() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(StatusBar1);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    }
    // A starting width only; resizeEvent replaces it with one that follows the window.
    panels_[0]->setFixedWidth(800);
    panels_[1]->setFixedWidth(105);
    panels_[1]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[2]->setFixedWidth(80);
    panels_[2]->setAlignment(Qt::AlignCenter);
    panels_[2]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar1->addWidget(panels_[0]);
    StatusBar1->addWidget(panels_[1]);
    StatusBar1->addWidget(panels_[2]);
    StatusBar1->addWidget(panels_[3], 1);
    // The panels are cut at the window's right edge rather than widening the window: panel 0 follows
    // the window's width, so a status line that asked for room of its own would widen the window,
    // whose resize widens the panel again, without end.
    StatusBar1->setMinimumWidth(1);
    setStatusBar(StatusBar1);
    StatusBar1->hide();
}

// Fills StartupCalls with the steps and leaves their order to RunStartupSequence. The caption step
// holds the local `record` by reference, so the calls must not be kept beyond this method. The
// result is true for the Ready outcome alone.
bool TfrmQoTessimor::FormCreate() {
    setWindowTitle(QString::fromStdString(params_.appTitle));
    MainWindowHandle = this;
    MenuStateRecord record = StateRecord();

    StartupCalls c;
    c.login = calls_.login;
    c.loadSettings = calls_.loadSettings;
    c.openDatabase = calls_.openDatabase;
    c.engine = calls_.engine;
    c.detectScanner = [this] {
        int found = 0;
        // If the command is missing or does not run for another reason, the count is forced to 0,
        // which reports no scanner.
        if (Commands().Run(show::kDetectScanner, 0, &found) != platform::ui::CommandTable::Outcome::Ran) found = 0;
        return found;
    };
    c.showScannerModel = [this] { SetStatusScannerText(QString::fromStdString(sys_.ScannerModelName.str())); };
    c.createSubmittedTable = [] {
        if (dbm != nullptr && dbm->Connected()) dbm->CreateSubmittedInvoiceTable();
    };
    c.applyModeCaptions = [this, &record] {
        // The operator login and the settings loader have set these by now.
        record = StateRecord();
        // Starts again from the design states so that captions and visibility from an earlier pass
        // do not carry over. The result stays in menuStates_ and reaches the widgets later, when
        // applyStartupItems calls ApplyMenuStates.
        menuStates_ = DesignMenuStates();
        ApplyLoginItems(menuStates_, record);
        if (record.fixedAssets) menuStates_["dxBarSubItem6"].visible = true;
        ApplyModeCaptions(menuStates_, record);
    };
    c.showStatusLine = [this] {
        SetStatusText(QString::fromStdString(params_.appTitle));
        panels_[1]->setText(QStringLiteral("%1, %2").arg(
            QString::fromStdString(sys_.OperatorName.str()),
            QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
        // From here on an activation of the window runs FormActivate, and RestartScan acts instead
        // of returning.
        MainWindowReady = true;
    };
    c.createWorkingFolders = [this] { CreateWorkingFolders(); };
    c.readRegistry = [](const std::string& name) {
        // A value that is absent from the registry is handed on as an empty text, so the sequence
        // cannot tell the two apart.
        return platform::win::RegistryReadString(kMirrorRegistryKey, name).value_or("");
    };
    c.writeRegistry = [](const std::string& name, const std::string& value) {
        platform::win::RegistryWriteString(kMirrorRegistryKey, name, value);
    };
    c.pruneLogFolders = [this] { PruneOldLogFolders(sys_.AppFolder.str() + "LOG"); };
    c.progress = [this](const std::string& command, const std::string& text, int step, int maximum) {
        ProgressBarCallback(this, QString::fromStdString(command), QString::fromStdString(text), step, maximum);
    };
    // The start page and the start-up's menu steps that follow read the check's outcome.
    c.checkNet = [this] {
        NetworkReachable = CheckNet(true);
        return NetworkReachable;
    };
    c.pause = [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); };
    c.loadStartPage = [this] {
        // The pictures never stop start-up: a missing one is drawn, and the menu settings below
        // always run.
        BackGroundPanel->LoadImages(ResImageFolder, sys_.ScannerUnavailable != 0, NetworkReachable);
    };
    c.applyStartupItems = [this] {
        MenuStateRecord now = StateRecord();
        ApplyStartupItems(menuStates_, now);
        ApplyMenuStates(menuStates_);
    };
    c.errorBox = [this](const std::string& text) {
        MessageBox(this, QString::fromStdString(text), QString(), Buttons::Ok, Icon::Error);
    };
    c.terminate = [this] {
        // Recorded before the callback, so the request is kept even where no terminate callback
        // was supplied.
        terminateRequested_ = true;
        if (calls_.terminate) calls_.terminate();
    };

    bool reachable = false;
    StartupOutcome outcome = RunStartupSequence(sys_, params_.programFolder, c, reachable);
    // An ended start-up returns before the stored reachability is overwritten with the local
    // result.
    if (outcome == StartupOutcome::Ended) return false;
    NetworkReachable = reachable;
    return outcome == StartupOutcome::Ready;
}

void TfrmQoTessimor::CreateWorkingFolders() {
    QDir program(QString::fromStdString(params_.programFolder));
    // mkpath also creates missing parents and accepts a folder that already exists, so the list
    // can be repeated at each start.
    for (const char* folder : {"SEND", "update", "DATA", "DATA/RECV", "DATA/Temp", "BKUP", "XML"})
        program.mkpath(QString::fromUtf8(folder));  // a folder that cannot be made is no reason to stop
}

void TfrmQoTessimor::FormActivate() {
    // With a plain (not https) server the enterprise's rows are read again; a valid taxpayer number
    // and a server among them leave the mode menus as they are.
    bool keepModeMenus = false;
    // The chain stops early: with a secure server, without a reload callback, or when the reload
    // returns false, keepModeMenus stays false. The number and the server are tested after the
    // reload so that they are judged by the values just read.
    if (sys_.SecureServer == 0 && calls_.reloadEnterpriseSettings && calls_.reloadEnterpriseSettings())
        keepModeMenus = scan::CheckTaxpayerIdLength(sys_.NSRSBH.str().c_str()) == 1 && !sys_.SERVER.empty();
    MenuStateRecord record = StateRecord();
    record.activationKeepsModeMenus = keepModeMenus;
    // Unlike the caption step of start-up, this builds on the current menuStates_ and not on the
    // design, so start-up settings that activation does not touch remain.
    ApplyActivationItems(menuStates_, record);
    ApplyMenuStates(menuStates_);
    BackGroundPanel->LoadNoticeText(QString::fromStdString(params_.programFolder));
}

void TfrmQoTessimor::FormDestroy() {
    // The destructor calls this method too; the flag keeps an earlier direct call from making the
    // shutdown sequence run twice.
    if (destroyed_) return;
    destroyed_ = true;
    ShutdownCalls c;
    c.endScanProgram = calls_.endScanProgram;
    c.writeRegistry = [](const std::string& name, const std::string& value) {
        platform::win::RegistryWriteString(kMirrorRegistryKey, name, value);
    };
    c.engine = calls_.engine;
    c.saveSettings = calls_.saveSettings;
    c.operationLog = calls_.operationLog;
    c.backup = calls_.backup;
    RunShutdownSequence(sys_, c);
    if (shutdownSteps_) shutdownSteps_();
}

void TfrmQoTessimor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Qt sends ActivationChange when the window gains and when it loses activation; isActiveWindow
    // picks the gain. MainWindowReady holds the work back until start-up has got far enough.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && MainWindowReady) FormActivate();
}

void TfrmQoTessimor::closeEvent(QCloseEvent* event) {
    // Set before the window goes, because IsProgramClosing answers from this value while the
    // document windows are taken down.
    sys_.ProgramClosing = 1;
    event->accept();
}

void TfrmQoTessimor::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Stops at 0 for a window narrower than the margin: a width of 200 would otherwise give -10.
    panels_[0]->setFixedWidth(std::max(0, width() - kStatusPanel0Margin));
}

void TfrmQoTessimor::SetStatusText(const QString& text) { panels_[0]->setText(text); }
void TfrmQoTessimor::SetStatusScannerText(const QString& text) { panels_[2]->setText(text); }
QString TfrmQoTessimor::StatusPanelText(int panel) const { return panels_.at(static_cast<std::size_t>(panel))->text(); }

void TfrmQoTessimor::AddDocumentWindow(QWidget* window) {
    QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
    // Closing the MDI frame deletes it, and the document window inside goes with it as its child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
}

// The caption is the key of a document window. If a tab with that caption exists, it is selected
// again and its slot keeps the window already stored; otherwise the window gets a new tab. False
// means that the table is full and nothing was added.
bool TfrmQoTessimor::RegisterChildWindow(QWidget* window, const QString& caption) {
    int index = -1;
    for (int i = 0; i < TabSet1->count(); ++i)
        if (TabSet1->tabText(i) == caption) index = i;
    if (index < 0) {
        // The frame keeps one tab per kind of document window; a registration beyond the table is
        // refused and the window lives without a tab.
        if (childCount_ >= kMaxChildWindows) return false;
        TabSet1->show();
        // Tab i and slot i describe the same window. A new tab is appended at the end of the
        // strip, so its slot is the old count.
        index = childCount_;
        ChildWindowTabs[static_cast<std::size_t>(index)] = window;
        ++childCount_;
        // Adding the first tab makes it current and would emit currentChanged; with the signal
        // blocked, the window is brought forward once, by the direct call at the end.
        QSignalBlocker block(TabSet1);
        TabSet1->addTab(caption);
    }
    TabSet1->show();
    {
        QSignalBlocker block(TabSet1);
        TabSet1->setCurrentIndex(index);
    }
    // Called directly because the signal was blocked, and because selecting a tab that is already
    // current would emit nothing.
    TabSet1Change(index);
    return true;
}

void TfrmQoTessimor::UnregisterChildWindow(const QString& caption) {
    for (int i = 0; i < TabSet1->count(); ++i) {
        if (TabSet1->tabText(i) != caption) continue;
        {
            // Removing the current tab would emit currentChanged while the slots still have their
            // old order, and TabSet1Change could then raise the wrong window.
            QSignalBlocker block(TabSet1);
            TabSet1->removeTab(i);
        }
        --childCount_;
        // Closes the gap so that slots match tabs again. With A, B, C, D and tab 1 removed, the
        // count is 3, slots 1 and 2 take C and D, and slot 3 is cleared below.
        for (int slot = i; slot < childCount_; ++slot)
            ChildWindowTabs[static_cast<std::size_t>(slot)] = ChildWindowTabs[static_cast<std::size_t>(slot) + 1];
        ChildWindowTabs[static_cast<std::size_t>(childCount_)] = nullptr;
        if (TabSet1->count() == 0) TabSet1->hide();
        break;
    }
    // Runs even if no tab had the caption, so a window that was refused a tab still gives the
    // status line back on leaving.
    SetStatusText(QString::fromStdString(params_.appTitle));
    SetStatusScannerText(QString::fromStdString(sys_.ScannerModelName.str()));
}

QWidget* TfrmQoTessimor::ChildWindow(int slot) const {
    // An empty tab strip reports index -1; it yields null here, and TabSet1Change then does
    // nothing.
    if (slot < 0 || slot >= childCount_) return nullptr;
    return ChildWindowTabs[static_cast<std::size_t>(slot)];
}

void TfrmQoTessimor::TabSet1Change(int newTab) {
    QWidget* window = ChildWindow(newTab);
    if (window == nullptr) return;
    // A window placed by AddDocumentWindow has the MDI frame as its parent, and it is the frame
    // that must be restored and raised. A window without such a parent is handled directly.
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : window;
    if (frame->isMinimized()) frame->showNormal();
    frame->raise();
    // A frame that is not yet visible, as a window registered before it is shown may be, is raised
    // but not activated.
    if (sub && sub->isVisible()) mdiArea_->setActiveSubWindow(sub);
}

void TfrmQoTessimor::SetStartPageVisible(bool visible) { BackGroundPanel->setVisible(visible); }
void TfrmQoTessimor::SetStatusLineVisible(bool visible) { StatusBar1->setVisible(visible); }
bool TfrmQoTessimor::IsProgramClosing() const { return sys_.ProgramClosing != 0; }

void TfrmQoTessimor::RestartScan() {
    if (!MainWindowReady) return;
    // The automatic scan that certifies at once, or the one that only records.
    RunMenuCommand(sys_.CertifyAfterScan != 0 ? "btnScanRenz" : "btnScanReco");
}

// Takes a fresh snapshot for the menu rules; callers build a new one at each stage because login,
// settings and the network check change the sources. The tests differ: IntimeMode and NetSubmit
// count only when exactly 1, while any nonzero YsIntime counts, so a 2 gives false for the first
// two and true for the last.
MenuStateRecord TfrmQoTessimor::StateRecord() const {
    MenuStateRecord r;
    r.realTime = sys_.IntimeMode == 1;
    r.netSubmit = sys_.NetSubmit == 1;
    r.transportRealTime = sys_.YsIntime != 0;
    r.scannerUnavailable = sys_.ScannerUnavailable != 0;
    r.operatorCode = sys_.OperatorCode.str();
    r.area = sys_.Area.str();
    r.fixedAssets = sys_.Area == "SC";
    r.nsrsbh = sys_.NSRSBH.str();
    r.launcherServer = !Launch().F_RzSubServer.empty();
    r.online = OnlineFlag;
    r.reachable = NetworkReachable;
    return r;
}

void TfrmQoTessimor::ApplyMenuStates(const MenuStates& states) {
    // A key is looked up among the menu items first and then among the start page buttons; one
    // found in neither is passed over. An empty caption keeps the present text, whereas an empty
    // hint does clear the tooltip.
    for (const auto& [key, state] : states) {
        QString name = QString::fromStdString(key);
        if (QAction* action = items_.value(name)) {
            if (!state.caption.empty()) action->setText(QString::fromStdString(state.caption));
            action->setToolTip(QString::fromStdString(state.hint));
            action->setEnabled(state.enabled);
            action->setVisible(state.visible);
        } else if (StartPageButton* button = BackGroundPanel->Button(name)) {
            button->setToolTip(QString::fromStdString(state.hint));
            button->setEnabled(state.enabled);
            button->setVisible(state.visible);
        }
    }
    // Callers in this class pass menuStates_ itself, which makes this a self-assignment; it stands
    // after the loop so that the map is not replaced while being walked.
    menuStates_ = states;
}

QString TfrmQoTessimor::NotYetAvailableText() { return QStringLiteral("此功能尚未提供。"); }

// The right comes from the menu table, so a replaced handler stays under the same check as the
// item; a name without a row is registered with no right. The handler does not receive the mode
// argument.
void TfrmQoTessimor::SetCommandHandler(const QString& name, std::function<void()> handler) {
    const MenuItemDef* def = FindMenuItem(name.toStdString());
    int right = def != nullptr ? def->right : platform::ui::CommandTable::kNoRight;
    Commands().Register(name.toStdString(), [handler = std::move(handler)](int) { handler(); }, right);
}

void TfrmQoTessimor::RunMenuCommand(const QString& name) {
    // Only a missing command goes on to the message; one that was found but did not run, for
    // example for lack of a right, ends here without a further box.
    if (Commands().Run(name.toStdString()) != platform::ui::CommandTable::Outcome::Missing) return;
    if (kItemsWithoutHandler.count(name)) return;
    MessageBox(this, NotYetAvailableText(), QStringLiteral("系统提示"), Buttons::Ok, Icon::Information);
}

bool TfrmQoTessimor::OpenWindow(const char* showFunction, int mode) {
    // True means that the command exists, not that a window opened: every outcome other than
    // Missing counts.
    if (Commands().Run(showFunction, mode) != platform::ui::CommandTable::Outcome::Missing) return true;
    MessageBox(this, NotYetAvailableText(), QStringLiteral("系统提示"), Buttons::Ok, Icon::Information);
    return false;
}

void TfrmQoTessimor::OnExit() {
    if (MessageBox(this, QStringLiteral("请确认是否退出本系统？"), QStringLiteral("退出"), Buttons::YesNo,
                   Icon::Question) != platform::ui::IdYes)
        return;
    sys_.ProgramClosing = 1;
    close();
    // close() ends this window only; exit makes the event loop return 0 even if other windows are
    // still open.
    QCoreApplication::exit(0);
}

// Turns start page button names into menu commands, so they pass the same rights check as the
// menus. The scan button chooses by IntimeMode, whereas RestartScan chooses by CertifyAfterScan.
// An unknown name does nothing.
void TfrmQoTessimor::OnStartPageClick(const QString& name) {
    if (name == "lbl_SaoMiao")
        RunMenuCommand(sys_.IntimeMode == 1 ? "btnScanRenz" : "btnScanReco");
    else if (name == "lbl_JiaoZheng")
        RunMenuCommand("dxBarButton3");
    else if (name == "lbl_ChaXun")
        RunMenuCommand("dxBarButton30");
    else if (name == "lbl_DaYin")
        RunMenuCommand("dxBarButton33");
}

}  // namespace velto
