// The commands of a program's main window by name: the menu and toolbar commands, and the show
// functions of the windows they open. No window library links another; the program's composition
// root fills the table, and menus and windows open each other through it. A command guarded by an
// operator right checks that right itself, on every route that reaches it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::ui {

class CommandTable {
public:
    // Opens a window or runs a command in a mode (0 when the command has none).
    using Opener = std::function<void(int mode)>;
    // A command that answers a number (for example a device probe).
    using Query = std::function<int(int mode)>;
    // Whether the operator holds the right at this position of the rights text.
    using RightCheck = std::function<bool(int right)>;

    static constexpr int kNoRight = -1;

    enum class Outcome { Ran, NoRight, Missing };

    // Registers (or replaces) a command; `right` >= 0 guards it.
    void Register(const std::string& name, Opener opener, int right = kNoRight);
    void RegisterQuery(const std::string& name, Query query, int right = kNoRight);
    void Remove(const std::string& name);
    bool Has(const std::string& name) const;
    // The right a command needs (kNoRight when none or unknown).
    int RightOf(const std::string& name) const;

    // Runs the command: Missing when nothing is registered under the name, NoRight (nothing done,
    // no message) when the operator lacks its right. `result` receives a query's answer.
    Outcome Run(const std::string& name, int mode = 0, int* result = nullptr) const;

    // The rights test; without one every right is held.
    void SetRightCheck(RightCheck check) { rightCheck_ = std::move(check); }

    std::vector<std::string> Names() const;

private:
    struct Entry {
        Query run;
        int right = kNoRight;
    };
    std::map<std::string, Entry> entries_;
    RightCheck rightCheck_;
};

}  // namespace platform::ui
