// The command table of a main window.
#include "platform/ui/CommandTable.h"

namespace platform::ui {

// Keeps commands by name and runs them after checking the right they need. Openers are wrapped as
// queries that answer 0, so Run has a single kind of entry to call. Registering under a known name
// replaces its entry, and registering an empty function removes it, so a stored entry can be
// called without a test.
void CommandTable::Register(const std::string& name, Opener opener, int right) {
    if (!opener) {
        Remove(name);
        return;
    }
    entries_[name] = Entry{[opener = std::move(opener)](int mode) {
                               opener(mode);
                               return 0;
                           },
                           right};
}

void CommandTable::RegisterQuery(const std::string& name, Query query, int right) {
    if (!query) {
        Remove(name);
        return;
    }
    entries_[name] = Entry{std::move(query), right};
}

void CommandTable::Remove(const std::string& name) { entries_.erase(name); }

bool CommandTable::Has(const std::string& name) const { return entries_.count(name) != 0; }

int CommandTable::RightOf(const std::string& name) const {
    auto found = entries_.find(name);
    return found == entries_.end() ? kNoRight : found->second.right;
}

CommandTable::Outcome CommandTable::Run(const std::string& name, int mode, int* result) const {
    auto found = entries_.find(name);
    if (found == entries_.end()) return Outcome::Missing;
    // Copied: the command may replace its own entry while it runs.
    Entry entry = found->second;
    // An unguarded command skips the check, and so does a guarded one while no check is set.
    if (entry.right != kNoRight && rightCheck_ && !rightCheck_(entry.right)) return Outcome::NoRight;
    int answer = entry.run(mode);
    // `result` is written only after the command ran; on Missing and NoRight it keeps the caller's
    // value.
    if (result != nullptr) *result = answer;
    return Outcome::Ran;
}

std::vector<std::string> CommandTable::Names() const {
    // The map is ordered, so the names come out sorted.
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& [name, entry] : entries_) names.push_back(name);
    return names;
}

}  // namespace platform::ui
