// The main window of Velto: the frame of every document window, with the menu bar and toolbar, the
// start page while no document window is open, the tab strip of the open windows and the four-panel
// status line.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

#include "platform/ui/DocumentHost.h"
#include "velto/mainwindow/MainWindowParams.h"
#include "velto/mainwindow/MenuState.h"
#include "velto/mainwindow/StartupSequence.h"
#include "velto/core/SysParams.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTabBar;
class QToolBar;

namespace velto {

class StartPage;

class TfrmQoTessimor : public QMainWindow, public platform::ui::DocumentHost {
    Q_OBJECT
public:
    // Window message number other programs use to ask for a new automatic scan.
    static constexpr int RestartScanMessage = 1324;
    static constexpr int kMaxChildWindows = 32;

    // The window reads and writes the live settings record `sys` (the program's own by default).
    explicit TfrmQoTessimor(const MainWindowParams& params, SysParams& sys = Sys(), QWidget* parent = nullptr);
    ~TfrmQoTessimor() override;

    // What the start-up and the shutdown need from outside the window: the login, the settings, the
    // enterprise database, the recognition engine, and the program's end. Unset calls are skipped
    // (the login then counts as accepted and the database as open).
    struct ProgramCalls {
        std::function<bool()> login;
        std::function<void()> loadSettings;
        std::function<bool()> openDatabase;
        // The enterprise settings rows loaded again into the settings record; false after a
        // database error.
        std::function<bool()> reloadEnterpriseSettings;
        EngineCall engine;
        std::function<void()> terminate;     // asks the application to end
        std::function<void()> saveSettings;
        std::function<void(const std::string& action)> operationLog;
        std::function<void()> backup;         // zips the open database at exit
        std::function<void()> endScanProgram; // ends the outside scanning program this program started
    };
    void SetProgramCalls(ProgramCalls calls) { calls_ = std::move(calls); }

    // The whole start-up in its fixed order (login, settings, database, engine, scanner, status line,
    // folders, registry, logs, network check, start page, menus). False when it ended the program:
    // the window must not be shown then.
    bool FormCreate();
    // True once a start-up step has asked the program to end.
    bool TerminateRequested() const { return terminateRequested_; }
    // Runs on every activation of the window: mode menus and the notice text.
    void FormActivate();

    void SetStatusText(const QString& text) override;
    void SetStatusScannerText(const QString& text);
    QString StatusPanelText(int panel) const;

    // Document windows (DocumentHost).
    void AddDocumentWindow(QWidget* window) override;
    bool RegisterChildWindow(QWidget* window, const QString& caption) override;
    void UnregisterChildWindow(const QString& caption) override;
    int ChildWindowCount() const override { return childCount_; }
    void SetStartPageVisible(bool visible) override;
    void SetStatusLineVisible(bool visible) override;
    bool IsProgramClosing() const override;

    // Brings the window of tab `newTab` to the front (restoring it when minimised).
    void TabSet1Change(int newTab);
    // Runs the automatic scan command that matches the scan setting, once start-up has finished.
    void RestartScan();

    // Menu state: the current states, the record they follow, and applying them to the bars.
    MenuStateRecord StateRecord() const;
    const MenuStates& CurrentMenuStates() const { return menuStates_; }
    void ApplyMenuStates(const MenuStates& states);

    // Runs a command as the user choosing it would, through the command table: a command tests its
    // right itself and a missing right does nothing at all. Commands whose window is not part of
    // the program yet say so.
    void RunMenuCommand(const QString& name);
    // Replaces the handler of a menu command; it keeps the right of its item.
    void SetCommandHandler(const QString& name, std::function<void()> handler);
    // Opens a window through its show function in the command table ("此功能尚未提供。" while the
    // program has none); false when none is registered.
    bool OpenWindow(const char* showFunction, int mode = 0);
    // What the program does when the window goes, after ProgramClosing is set: save the settings,
    // log the exit, back the database up.
    void SetShutdownSteps(std::function<void()> steps) { shutdownSteps_ = std::move(steps); }

    // The network check's transport (the acceptance framework's check by default; tests put a fake).
    using NetTransport = std::function<bool(const std::string& replyPath, const std::string& body,
                                            const std::string& address, std::string& codeText)>;
    void SetNetTransport(NetTransport transport) { netTransport_ = std::move(transport); }
    // The file dialog of the key-file command (tests answer it).
    void SetKeyFileChooser(std::function<QString()> chooser) { keyFileChooser_ = std::move(chooser); }

    // The network check (silent at start-up and switch user; with messages from "网络检测").
    bool CheckNet(bool silent);
    // The command "网络检测": the check with messages, then scanner, menus, start page and print windows.
    void NetworkCheckCommand();
    // "切换用户": the login again, the settings and, for an enterprise operator, a silent network check
    // with the menus it allows (NetworkReachable stays as it was).
    void SwitchUser();

    QAction* Item(const QString& name) const { return items_.value(name); }
    QMenu* SubMenu(const QString& name) const { return menus_.value(name); }
    QTabBar* TabStrip() const { return TabSet1; }
    QStatusBar* StatusLine() const { return StatusBar1; }
    StartPage* StartPageWidget() const { return BackGroundPanel; }
    QMdiArea* WindowArea() const { return mdiArea_; }
    QWidget* ChildWindow(int slot) const;

    const MainWindowParams& Params() const { return params_; }
    SysParams& Settings() const { return sys_; }

    static QString NotYetAvailableText();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildBars();
    // The menu and toolbar commands of the frame, in the command table (MenuCommands.cpp).
    void RegisterOwnCommands();
    void Register(const char* item, std::function<void()> handler);
    // Probes for the scanner through the scanning side; ScannerUnavailable follows (1 without one).
    void DetectScannerNow();
    // True when the server login holds (runs the login dialog when it does not).
    bool EnsureServerLogin();
    void Warn(const QString& text);
    void InstallKeyFile();
    void OpenHelp();
    QAction* MakeLink(QAction* item, const QString& caption, bool hidden);
    void BuildStatusLine();
    void OnExit();
    void OnStartPageClick(const QString& name);
    void FormDestroy();
    void CreateWorkingFolders();

    MainWindowParams params_;
    SysParams& sys_;
    MenuStates menuStates_;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    struct Link {
        QAction* link;
        QAction* item;
        bool hidden;
    };
    QList<Link> links_;
    std::function<void()> shutdownSteps_;
    ProgramCalls calls_;
    bool terminateRequested_ = false;
    std::function<QString()> keyFileChooser_;
    NetTransport netTransport_;

    QMdiArea* mdiArea_ = nullptr;
    StartPage* BackGroundPanel = nullptr;
    QTabBar* TabSet1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> panels_{};
    QToolBar* MainToolBar = nullptr;

    // Slot i holds the window of tab i; the count equals the number of tabs.
    std::array<QPointer<QWidget>, kMaxChildWindows> ChildWindowTabs{};
    int childCount_ = 0;
    bool destroyed_ = false;
};

}  // namespace velto
