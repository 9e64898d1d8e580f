// A Quarn workspace (shared database, taxpayer database, log folder) in a fresh program folder, a
// loopback deduction service holding the taxpayer, and scripted windows: every notice, question,
// dialog and progress step the service steps show is recorded, and the answers come from queues.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/Download.h"
#include "quarn/service/FPDKHelper.h"
#include "quarn/service/FpdkWrappers.h"
#include "quarn/service/ServiceHooks.h"
#include "quarn/service/Session.h"
#include "tests/peers/DeductionPeer.h"
#include "tests/quarn/app/QuarnFixture.h"
#include "tests/support/TempDir.h"

namespace quarntest {

inline constexpr char kTaxpayer[] = "91110108MA01DEMO8X";
inline constexpr char kPassword[] = "Cert1234";

// One recorded window. All kinds share one list, so the order in which notices, questions and
// resets appeared is kept.
struct Shown {
    std::string kind;  // "notice", "question", "reset"
    std::string text;  // notice: text + "|" + second + "|" + button; question: heading + "|" + text
};

// Scripts the user's side of a session: a test fills the answer queues, runs a service step, then
// checks the recorded windows, the peer's calls, the database and the log.
class ServiceTest : public QuarnFolder {
protected:
    // The base set-up comes first because the paths below are built from appPath. A failed ASSERT
    // returns from here at once, leaving the later steps undone.
    void SetUp() override {
        QuarnFolder::SetUp();
        quarn::F_Nsrsbh = kTaxpayer;
        quarn::F_Qymc = "演示科技有限公司";
        quarn::F_Zskl = kPassword;
        quarn::F_Fwqsj.clear();
        // A fixed day and time make the derived ranges predictable: the download tests expect
        // 2024-03-20 as range end and 2024-03-01 as start of the month.
        quarn::SetServiceToday("2024-03-20");
        quarn::SetServiceClock("2024-03-20 10:00:00");
        quarn::FPDKHelper::ResetProxy();
        quarn::FPDKHelper::SetTimeouts(30000, 60000);  // generous: the shared test machine is often loaded
        // Each test starts without a login, which the test of refused calls depends on.
        quarn::CurrentFpdkHelper.reset();
        ASSERT_TRUE(quarn::EnsureShippedDatabases());
        std::filesystem::create_directories(quarn::appPath + kTaxpayer);
        // The path is set before the database is created, and Db() later opens this same path.
        quarn::ShDbPath = quarn::TaxpayerDatabasePath(kTaxpayer);
        ASSERT_TRUE(quarn::CreateTaxpayerDatabase(quarn::ShDbPath));
        // The table gets the stored form of the password, while F_Zskl above holds the plain text
        // that a login sends.
        ASSERT_TRUE(quarn::InsertNsrxx(kTaxpayer, quarn::F_Qymc, "1", quarn::StoredPasswordForm(kPassword)));
        quarn::UpgradeSchema();

        // The peer knows the taxpayer before it starts, and its address is read only after Start
        // has succeeded.
        peer_.AddTaxpayer(kTaxpayer, kPassword);
        ASSERT_TRUE(peer_.Start());
        quarn::F_SfUrl = peer_.Url();

        quarn::ServiceHooks& hooks = quarn::Hooks();
        // Hooks are process-wide, so they are emptied before this test's own are put in.
        hooks = {};
        hooks.notice = [this](const std::string& t, const std::string& s, const std::string& b) {
            shown_.push_back({"notice", t + "|" + s + "|" + b});
        };
        hooks.question = [this](const std::string& h, const std::string& t, const std::string&, const std::string&, bool) {
            shown_.push_back({"question", h + "|" + t});
            // With the queue empty the answer is false, meaning cancel, so a question nobody
            // scripted ends a retry loop instead of repeating it.
            if (answers_.empty()) return false;
            bool answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
        hooks.resetPassword = [this]() -> std::optional<std::string> {
            shown_.push_back({"reset", ""});
            // No typed password left means a cancelled dialog. The "reset" entry is recorded
            // before this, so cancelled dialogs count too.
            if (passwords_.empty()) return std::nullopt;
            auto typed = passwords_.front();
            passwords_.pop_front();
            return typed;
        };
        hooks.showPeriod = [this](const std::string& q, const std::string& z, const std::string& label) {
            periodShown_ = q + "|" + z + "|" + label;
        };
        hooks.showProgress = [this](const std::string&) { progress_.push_back("show"); };
        hooks.closeProgress = [this]() { progress_.push_back("close"); };
        // Page and values become one string: page "p" with values "a" and "b" is recorded as
        // "p|a|b". Unscripted pages are answered false, as questions are.
        hooks.noticePage = [this](const std::string& page, const std::vector<std::string>& values) {
            std::string joined = page;
            for (const auto& v : values) joined += "|" + v;
            pages_.push_back(joined);
            if (pageAnswers_.empty()) return false;
            bool answer = pageAnswers_.front();
            pageAnswers_.pop_front();
            return answer;
        };
        hooks.showOverdueWarnings = [this]() { ++overdueWindows_; };
        hooks.keepPendingSelection = [this]() { ++pendingKept_; };
    }

    void TearDown() override {
        // The hooks capture this fixture, so they must go before it is destroyed; a later call
        // would otherwise reach a dead object.
        quarn::Hooks() = {};
        quarn::CurrentFpdkHelper.reset();
        quarn::FPDKHelper::ResetProxy();
        quarn::SetServiceToday("");
        quarn::SetServiceClock("");
        peer_.Stop();
    }

    // Returns the notice texts in the order shown, as a copy that later windows do not change.
    std::vector<std::string> Notices() const {
        std::vector<std::string> out;
        for (const auto& s : shown_)
            if (s.kind == "notice") out.push_back(s.text);
        return out;
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> out;
        for (const auto& s : shown_)
            if (s.kind == "question") out.push_back(s.text);
        return out;
    }
    // Counts windows of one kind; the comparison adds 1 for a match and 0 otherwise.
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& s : shown_) n += s.kind == kind;
        return n;
    }
    // Counts the requests the peer received under this name since its calls were last cleared; 0
    // if there were none.
    int Calls(const std::string& name) const {
        int n = 0;
        for (const auto& c : peer_.CallNames()) n += c == name;
        return n;
    }
    // The whole of today's log (UTF-8).
    std::string LogText() const;

    // Opens the file by its current path and password, so it follows a test that changes ShDbPath.
    std::shared_ptr<platform::db::Database> Db() const {
        return platform::db::Database::Open(quarn::ShDbPath, quarn::DatabasePassword());
    }
    // A value of the invoice's row as text ("<null>" for NULL, "<none>" without a row).
    std::string Column(const std::string& fpdm, const std::string& fphm, const std::string& column) const;
    int Rows() const;
    // Inserts a local invoice row.
    void InsertLocal(const std::string& fpdm, const std::string& fphm, const std::string& kprq, const std::string& fpzt,
                     const std::string& rzzt, const std::string& skssq, int quarnbz = 0, const std::string& gxsj = {});

    testpeers::DeductionPeer peer_;
    std::vector<Shown> shown_;
    // Answers are taken from the front, one per question. Leftovers stay for the next step in the
    // same test, so tests assign the whole queue again between steps.
    std::deque<bool> answers_;
    std::deque<std::string> passwords_;
    std::string periodShown_;
    std::vector<std::string> pages_;
    std::deque<bool> pageAnswers_;
    std::vector<std::string> progress_;
    int overdueWindows_ = 0;
    int pendingKept_ = 0;
};

}  // namespace quarntest
