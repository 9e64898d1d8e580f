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

    explicit TfrmQoTessimor(const MainWindowParams& params, QWidget* parent = nullptr);
    ~TfrmQoTessimor() override;

    // Start-up after the login, settings and database: status line, menus, folders, start page.
    void FormCreate();
    // Runs on every activation of the window: mode menus and the notice text.
    void FormActivate();

    void SetStatusText(const QString& text);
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

    // Runs a command as the user choosing it would: the right it needs is tested first and a missing
    // right does nothing at all. Commands without a handler yet say so.
    void RunMenuCommand(const QString& name);
    // Installs the handler of a command (windows of later subsystems plug in here).
    void SetCommandHandler(const QString& name, std::function<void()> handler);
    // What the program does when the window goes, after ProgramClosing is set: save the settings,
    // log the exit, back the database up.
    void SetShutdownSteps(std::function<void()> steps) { shutdownSteps_ = std::move(steps); }

    QAction* Item(const QString& name) const { return items_.value(name); }
    QMenu* SubMenu(const QString& name) const { return menus_.value(name); }
    QTabBar* TabStrip() const { return TabSet1; }
    QStatusBar* StatusLine() const { return StatusBar1; }
    StartPage* StartPageWidget() const { return BackGroundPanel; }
    QMdiArea* WindowArea() const { return mdiArea_; }
    QWidget* ChildWindow(int slot) const;

    MainWindowParams& Params() { return params_; }

    static bool HasRight(const std::string& rights, int position);
    static QString NotYetAvailableText();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildBars();
    QAction* MakeLink(QAction* item, const QString& caption, bool hidden);
    void BuildStatusLine();
    void OnExit();
    void OnStartPageClick(const QString& name);
    void FormDestroy();
    void CreateWorkingFolders();

    MainWindowParams params_;
    MenuStates menuStates_;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, std::function<void()>> handlers_;
    struct Link {
        QAction* link;
        QAction* item;
        bool hidden;
    };
    QList<Link> links_;
    std::function<void()> shutdownSteps_;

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
