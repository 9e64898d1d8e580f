// The loopback invoice-deduction service over cpp-httplib and cJSON.
#include "tests/peers/DeductionPeer.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <cstdio>
#include <ctime>

#include "platform/text/Base64.h"

namespace testpeers {

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// cJSON_PrintUnformatted hands over a buffer from cJSON's own allocator, so it must go back
// through cJSON_free. It returns null when it fails, which becomes an empty body here.
std::string Print(cJSON* object) {
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(object), cJSON_free);
    return text ? text.get() : "";
}

// Builds the reply shape shared by the calls: `code`, `message`, then whatever `more` adds to the
// same object. The test of `more` is needed because calling an empty std::function throws. `more`
// runs before Answer returns, so callers may capture locals by reference.
std::string Answer(int code, const std::string& message, const std::function<void(cJSON*)>& more = {}) {
    Json reply(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(reply.get(), "code", code);
    cJSON_AddStringToObject(reply.get(), "message", message.c_str());
    if (more) more(reply.get());
    return Print(reply.get());
}

// Local time as "yyyy-mm-dd hh:mm:ss". Handle relies on the first ten characters being the date
// when it filters confirmed invoices.
std::string Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Keeps empty items, so n separators always give n + 1 items: "a==b" gives "a", "" and "b", and an
// empty text gives one empty item rather than none.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find('=', from);
        items.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return items;
}

// Cents of an amount text.
long long Cents(const std::string& text) {
    double value = std::strtod(text.c_str(), nullptr);
    // The cast truncates toward zero, so half a cent is added away from zero first. "0.29" times
    // 100 is slightly below 29 in binary and would otherwise become 28. Text that does not start
    // with a number counts as 0.
    return static_cast<long long>(value * 100.0 + (value < 0 ? -0.5 : 0.5));
}

// "1234567.5" cents as "12,345.67": the summary's amount form with thousands separators.
std::string GroupedAmount(long long cents) {
    // The sign is taken off first so that division and remainder work on a non-negative value, and
    // is put back at the end: -5 gives "-0.05".
    bool negative = cents < 0;
    if (negative) cents = -cents;
    std::string whole = std::to_string(cents / 100);
    // Works from the right, so a comma already inserted does not shift the positions still to
    // come: "1234567" becomes "1234,567" at 4, then "1,234,567" at 1. Stopping at 0 keeps "123"
    // free of a leading comma.
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02lld", cents % 100);
    return (negative ? "-" : "") + whole + fraction;
}

}  // namespace

DeductionPeer::DeductionPeer() = default;
// The request handler holds `this`, so the server is stopped before the members it uses are
// destroyed.
DeductionPeer::~DeductionPeer() { Stop(); }

bool DeductionPeer::Start(int port) {
    // Only the body reaches Handle; the path plays no part in choosing the answer. Handle changes
    // `status` only for an injected HTTP status.
    return server_.Start(port, [this](const httplib::Request& req, httplib::Response& res) {
        int status = 200;
        std::string body = Handle(req.body, status);
        res.status = status;
        res.set_content(body, "application/json;charset=UTF-8");
    });
}

void DeductionPeer::Stop() { server_.Stop(); }

std::string DeductionPeer::Url() const { return server_.Url() + "/fpdk"; }

void DeductionPeer::AddTaxpayer(const std::string& nsrsbh, const std::string& password, const std::string& type) {
    std::lock_guard lock(mutex_);
    taxpayers_[nsrsbh] = Taxpayer{password, type};
}

void DeductionPeer::SetEnterpriseMessage(const std::string& message) {
    std::lock_guard lock(mutex_);
    enterpriseMessage_ = message;
}

void DeductionPeer::SetDeviceMissing(bool missing) {
    std::lock_guard lock(mutex_);
    deviceMissing_ = missing;
}

// The text is returned unchanged by "Hqssq", while the summary and the confirmation take what
// follows its last ';' as the month.
void DeductionPeer::SetPeriod(const std::string& reply) {
    std::lock_guard lock(mutex_);
    period_ = reply;
}

void DeductionPeer::SetDateRange(const std::string& range) {
    std::lock_guard lock(mutex_);
    range_ = range;
}

void DeductionPeer::AddInvoice(const DeductionInvoice& invoice) {
    std::lock_guard lock(mutex_);
    invoices_.push_back(invoice);
}

void DeductionPeer::ClearInvoices() {
    std::lock_guard lock(mutex_);
    invoices_.clear();
}

std::vector<DeductionInvoice> DeductionPeer::Invoices() const {
    std::lock_guard lock(mutex_);
    return invoices_;
}

void DeductionPeer::SetClosingSeparator(bool closing) {
    std::lock_guard lock(mutex_);
    closing_ = closing;
}

// Limits the records of one "Quarncx" reply. 0 gives none, and a negative value never equals the
// count, so it means no limit.
void DeductionPeer::SetQueryCap(int cap) {
    std::lock_guard lock(mutex_);
    cap_ = cap;
}

void DeductionPeer::SetArchive(const std::string& month, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    archives_[month] = bytes;
}

// Fault kinds as Handle reads them: 0 is a normal reply with this code and message, 1 an HTTP
// status with an empty body, 2 a body sent as it stands.
void DeductionPeer::InjectReply(const std::string& call, int code, const std::string& message) {
    std::lock_guard lock(mutex_);
    faults_.emplace(call, Fault{0, code, message});
}

void DeductionPeer::InjectHttpStatus(const std::string& call, int status) {
    std::lock_guard lock(mutex_);
    faults_.emplace(call, Fault{1, status, {}});
}

void DeductionPeer::InjectRawBody(const std::string& call, const std::string& body) {
    std::lock_guard lock(mutex_);
    faults_.emplace(call, Fault{2, 0, body});
}

std::vector<DeductionCall> DeductionPeer::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> DeductionPeer::CallNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& call : calls_) names.push_back(call.call);
    return names;
}

void DeductionPeer::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// A preset `record` replaces the built one entirely. Otherwise there are 14 fields split by '=',
// the tenth always empty, which is why "==" follows `ptgxsj`.
std::string DeductionPeer::RecordOf(const DeductionInvoice& v) {
    if (!v.record.empty()) return v.record;
    return v.fpdm + "=" + v.fphm + "=" + v.kprq + "=" + v.xfmc + "=" + v.je + "=" + v.se + "=" + v.status + "=" +
           v.gxzt + "=" + v.ptgxsj + "==" + v.qrsj + "=" + v.received + "=" + v.rzsj + "=" + v.xfsbh;
}

std::string DeductionPeer::Handle(const std::string& body, int& status) {
    // Held for the whole request, so each call sees and changes one consistent state. Nothing
    // called from here may take the same lock again.
    std::lock_guard lock(mutex_);
    Json request(cJSON_ParseWithLength(body.data(), body.size()), cJSON_Delete);
    const cJSON* callItem = request ? cJSON_GetObjectItemCaseSensitive(request.get(), "call") : nullptr;
    // Covers both a body that does not parse and a missing or non-text "call". Such requests are
    // not recorded.
    if (!cJSON_IsString(callItem)) return Answer(0, "请求格式错误");
    DeductionCall call;
    call.call = callItem->valuestring;
    // Only top-level texts and numbers are kept; other value types are dropped and fractions are
    // cut off.
    for (const cJSON* item = request->child; item != nullptr; item = item->next) {
        if (cJSON_IsString(item)) call.texts[item->string] = item->valuestring;
        else if (cJSON_IsNumber(item)) call.numbers[item->string] = static_cast<long>(item->valuedouble);
    }
    // Recorded before any checks, so calls that are refused or answered by a fault also show up in
    // Calls().
    calls_.push_back(call);
    const auto text = [&](const char* name) {
        auto found = call.texts.find(name);
        return found == call.texts.end() ? std::string() : found->second;
    };

    // Faults come before the login and session checks, so they also work without a session. The
    // fault is copied first because erasing it invalidates the iterator, and it is used up by this
    // one request.
    if (auto fault = faults_.find(call.call); fault != faults_.end()) {
        Fault f = fault->second;
        faults_.erase(fault);
        if (f.kind == 1) {
            status = f.code;
            return {};
        }
        if (f.kind == 2) return f.text;
        // An injected login reply with code 1 or 3 still opens a session, for whatever `nsrsbh`
        // the request names, so the calls after it can go on.
        if (call.call == "login" && (f.code == 1 || f.code == 3)) {
            std::string token = "S" + std::to_string(nextSession_++);
            sessions_[token] = text("nsrsbh");
            return Answer(f.code, f.text, [&](cJSON* r) { cJSON_AddStringToObject(r, "session", token.c_str()); });
        }
        return Answer(f.code, f.text);
    }

    if (call.call == "login") {
        if (deviceMissing_) return Answer(0, "未插USBKEY，请插入证书设备后登录");
        auto taxpayer = taxpayers_.find(text("nsrsbh"));
        if (taxpayer == taxpayers_.end()) return Answer(2, "纳税人不存在");
        if (taxpayer->second.password != text("zskl")) return Answer(0, "证书密码错误，请重新输入");
        std::string token = "S" + std::to_string(nextSession_++);
        sessions_[token] = taxpayer->first;
        return Answer(1, "登录成功", [&](cJSON* r) { cJSON_AddStringToObject(r, "session", token.c_str()); });
    }
    // Every call except "login" needs a session from here on, even an unknown one. The taxpayer
    // comes from the session, not from the request.
    auto session = sessions_.find(text("session"));
    if (session == sessions_.end()) return Answer(0, "未登录或会话已失效");
    const std::string nsrsbh = session->second;

    if (call.call == "Nsrcx") {
        std::string message = enterpriseMessage_.empty() ? nsrsbh + "|" + taxpayers_[nsrsbh].type + "=演示企业" : enterpriseMessage_;
        return Answer(1, message);
    }
    if (call.call == "Hqssq") return Answer(1, period_);
    if (call.call == "Qrgycx")
        return Answer(1, "查询成功", [&](cJSON* r) {
            cJSON* items = cJSON_AddObjectToObject(r, "items");
            cJSON_AddStringToObject(items, "6", range_.c_str());
        });
    if (call.call == "Quarncx") {
        const bool confirmed = call.numbers["qrzt"] == 1;
        const std::string from = text("kprq_q"), to = text("kprq_z");
        std::string records;
        int count = 0;
        for (const DeductionInvoice& invoice : invoices_) {
            if (invoice.confirmed != confirmed) continue;
            // Unconfirmed invoices by invoice date; confirmed ones by the day of their confirmation.
            std::string day = confirmed ? invoice.qrsj.substr(0, 10) : invoice.kprq;
            // A preset record is given the lower bound as its day, so its own dates do not filter
            // it out.
            if (!invoice.record.empty()) day = from;
            // Plain text comparison, which follows the calendar only for fixed-width
            // year-month-day dates. Both bounds are inclusive and an empty one is open.
            if ((!from.empty() && day < from) || (!to.empty() && day > to)) continue;
            // Checked after the filters, so only matching invoices count toward the cap.
            if (count == cap_) break;
            if (count > 0) records += ";";
            records += RecordOf(invoice);
            ++count;
        }
        if (closing_ && count > 0) records += ";";
        return Answer(1, records);
    }
    if (call.call == "Quarntj") {
        auto codes = SplitList(text("fpdm")), numbers = SplitList(text("fphm")), dates = SplitList(text("kprq")),
             states = SplitList(text("zt"));
        // An empty `fpdm` needs its own test, since SplitList turns it into one item and the sizes
        // could still agree.
        if (text("fpdm").empty() || codes.size() != numbers.size() || codes.size() != dates.size() ||
            codes.size() != states.size())
            return Answer(1, "勾选参数个数不一致");
        // All entries are checked before any is changed, so one refusal leaves every invoice as it
        // was. The pointers stay valid because nothing is added to `invoices_` under this lock.
        std::vector<DeductionInvoice*> targets;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            DeductionInvoice* found = nullptr;
            for (DeductionInvoice& invoice : invoices_)
                if (invoice.fpdm == codes[i] && invoice.fphm == numbers[i]) found = &invoice;
            if (found == nullptr || found->kprq != dates[i]) return Answer(1, "发票不存在：" + codes[i] + "/" + numbers[i]);
            if (found->confirmed) return Answer(1, "发票已确认：" + codes[i] + "/" + numbers[i]);
            if (states[i] != "2" && states[i] != "0") return Answer(1, "勾选状态无效：" + states[i]);
            targets.push_back(found);
        }
        const std::string now = Now();
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // Requested state "2" is stored as "1" with the time of selection; "0" clears both.
            targets[i]->gxzt = states[i] == "2" ? "1" : "0";
            targets[i]->ptgxsj = states[i] == "2" ? now : std::string();
        }
        return Answer(0, "保存成功");
    }
    if (call.call == "TsQrhz") {
        long long count = 0, amount = 0, tax = 0, allCount = 0, allAmount = 0, allTax = 0;
        for (const DeductionInvoice& invoice : invoices_) {
            // Row 01 sums invoices selected but not yet confirmed; row 02 adds the confirmed ones.
            // Sums are kept in whole cents to avoid rounding drift.
            bool current = !invoice.confirmed && invoice.gxzt != "0";
            if (current) {
                ++count;
                amount += Cents(invoice.je);
                tax += Cents(invoice.se);
            }
            if (current || invoice.confirmed) {
                ++allCount;
                allAmount += Cents(invoice.je);
                allTax += Cents(invoice.se);
            }
        }
        // Without a ';', rfind gives npos and adding 1 wraps to 0, so the whole text is the month.
        std::string month = period_.substr(period_.rfind(';') + 1);
        return Answer(1, month + "~" + nsrsbh + "~01~" + std::to_string(count) + "~" + GroupedAmount(amount) + "~ " +
                             GroupedAmount(tax) + " *" + month + "~" + nsrsbh + "~02~" + std::to_string(allCount) + "~" +
                             GroupedAmount(allAmount) + "~" + GroupedAmount(allTax));
    }
    if (call.call == "TsQrgx") {
        const std::string now = Now();
        std::string month = period_.substr(period_.rfind(';') + 1);
        int confirmedNow = 0;
        for (DeductionInvoice& invoice : invoices_) {
            // Confirmed invoices are skipped, so repeating the call with nothing newly selected
            // answers "N".
            if (invoice.confirmed || invoice.gxzt == "0") continue;
            invoice.confirmed = true;
            invoice.qrsj = now;
            invoice.skssq = month;
            ++confirmedNow;
        }
        return confirmedNow > 0 ? Answer(1, "Y") : Answer(0, "N");
    }
    if (call.call == "DownloadTs") {
        auto archive = archives_.find(text("skssq"));
        if (archive == archives_.end()) return Answer(1, "该月份没有退税数据");
        // The archive may hold arbitrary bytes, which a JSON string cannot carry directly.
        std::string encoded = platform::text::Base64EncodeText(archive->second);
        return Answer(0, "下载成功", [&](cJSON* r) { cJSON_AddStringToObject(r, "attachment", encoded.c_str()); });
    }
    return Answer(0, "未知的调用：" + call.call);
}

}  // namespace testpeers
