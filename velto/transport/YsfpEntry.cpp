// Shared entry state, the invoice key and the stored lists of the transport entry windows.
#include "velto/transport/YsfpEntry.h"

#include <cstdio>
#include <cstring>

#include "platform/db/DbDateTime.h"
#include "platform/text/TextCodec.h"
#include "platform/win/WinPath.h"
#include "velto/core/InvoiceRoutines.h"

namespace velto::transport {

using platform::db::DataSet;
using platform::db::DbDateTime;

// Keeps the state the entry windows share and turns stored rows into list items. LoadYsList takes
// its statement from YsListSql and has ReadYsfpRow fill a fresh record from each row, whose FPID
// also gives the image path. YsEntry returns one static object, built on the first call, so a
// change made through it is seen by every later caller. IsYsFpid guards the step from a stored key
// to a file on this machine.
YsfpEntryState& YsEntry() {
    static YsfpEntryState state;
    return state;
}

// Sets the numeric results to -1, which stands apart from result 0. The pointer to the current
// item is dropped without a delete.
void ResetYsfpEntry(YsfpEntryState& state) {
    state.YsLastResult = -1;
    state.YsNetFailed = -1;
    state.YsLogRowCount = 0;
    state.freightImageLoaded = false;
    state.currentItem = nullptr;
    state.record.Reset();
}

void ClearYsfpRecordText(YsfpRecord& record) {
    for (YsSlot slot : {YsSlot::Skm, YsSlot::Fpdm, YsSlot::Fphm, YsSlot::Jqbh, YsSlot::Kprq, YsSlot::Cyr,
                        YsSlot::Zgsw, YsSlot::PartyA, YsSlot::SlotC, YsSlot::Yfxj, YsSlot::Kjse, YsSlot::Image,
                        YsSlot::TypeCopy, YsSlot::Fpid})
        record.Clear(slot);
}

std::string MakeYsFpid(std::string_view taxpayerNumber, std::string_view skm) {
    return velto::MakeInvoiceId(platform::text::Utf8ToGbk(taxpayerNumber), platform::text::Utf8ToGbk(skm));
}

// Passes the bytes on without conversion, since they are GBK already. A null argument counts as
// empty text, and the copy takes the terminator too, which is why a 16-character key needs 17
// bytes.
char* MakeYsFpid(const char* taxpayerNumber, const char* skm, char* key) {
    std::string made = velto::MakeInvoiceId(std::string_view(taxpayerNumber ? taxpayerNumber : ""),
                                            std::string_view(skm ? skm : ""));
    std::memcpy(key, made.c_str(), made.size() + 1);
    return key;
}

// Upper-case digits fail as well, so "00FF00FF00FF00FF" is refused while "00ff00ff00ff00ff"
// passes.
bool IsYsFpid(std::string_view key) {
    if (key.size() != 16) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string YsImageSlotText(const std::string& folder, const std::string& key) {
    return folder + "FPIMG\\" + key + ".tif";
}

std::string YsImageFile(const std::string& folder, const std::string& key) {
    // The key is checked before any path is built, because the key becomes part of the file name.
    if (!IsYsFpid(key)) return {};
    return platform::win::MapWindowsPath(YsImageSlotText(folder, key));
}

// Rows with RZJG 0 are in none of the lists. RZJG 1 with TJCS 2 counts as failed, and RZJG 255
// with TJCS 0 as pending; once TJCS is above 0, a 255 row moves to the failed list. The pending
// statements have no order by, so their row order is up to the database.
const char* YsListSql(YsListKind kind) {
    switch (kind) {
    case YsListKind::FreightCorrection:
        return "select * from RZ_YSFP_MX where fplx <> '08' and fplx <> '09' and ((RZJG <>0 AND TJCS>0) or "
               "(RZJG = 255 and TJCS = 0)) order by RZSJ";
    case YsListKind::FreightVatPending:
        return "select * from RZ_YSFP_MX where (FPLX = '08' OR FPLX = '09') AND RZJG = 255 AND TJCS = 0";
    case YsListKind::FreightVatFailed:
        return "select * from RZ_YSFP_MX where (FPLX = '08' OR FPLX = '09') AND (RZJG <>0 AND TJCS >0) order by RZSJ";
    case YsListKind::MotorVehiclePending:
        return "select * from RZ_YSFP_MX where FPLX = '04' AND RZJG = 255 AND TJCS = 0";
    case YsListKind::MotorVehicleFailed:
        return "select * from RZ_YSFP_MX where FPLX = '04' AND (RZJG <>0 AND TJCS>0) order by RZSJ";
    }
    return "";
}

const char* YsEmptyListMessage(YsListKind kind) {
    switch (kind) {
    case YsListKind::FreightVatPending:
    case YsListKind::MotorVehiclePending: return "没有待认证，且可以提交的发票数据。";
    default: return "没有认证未通过，且可以提交的发票数据。";
    }
}

namespace {

// "%02d%02d%02d" of a stored date: year modulo 100, month, day. A row without a date gives none.
std::string SixDigitDate(const DataSet& rows, const char* field) {
    std::optional<DbDateTime> date = rows.AsDateTime(field);
    if (!date) return {};
    char text[16];
    // A date of 5 March 2009 gives "090305"; the zero padding keeps the text at six digits.
    std::snprintf(text, sizeof text, "%02d%02d%02d", date->year % 100, date->month, date->day);
    return text;
}

std::string TaxText(const DataSet& rows) {
    char text[48];
    // Always writes two decimals, so a stored 12.5 is shown as "12.50".
    std::snprintf(text, sizeof text, "%.02f", rows.AsFloat("kjse"));
    return text;
}

std::string Field(const DataSet& rows, const char* name) {
    // A column the result set does not have reads as empty text instead of being asked for by
    // name.
    return rows.FieldIndex(name) >= 0 ? rows.AsString(name) : std::string();
}

}  // namespace

YsfpListItem ReadYsfpRow(const DataSet& rows, EntryWindow window, const std::string& imageFolder,
                         std::int32_t position) {
    YsfpListItem item;
    item.position = position;
    YsfpRecord& r = item.record;
    // Slots this window does not fill stay empty from here on.
    r.Reset();
    r.Set(YsSlot::Fpid, Field(rows, "FPID"));
    item.rzjg = rows.AsInteger("RZJG");
    item.tjcs = rows.AsInteger("TJCS");
    r.Set(YsSlot::Skm, Field(rows, "SKM"));
    r.Set(YsSlot::Fpdm, Field(rows, "FPDM"));
    r.Set(YsSlot::Fphm, Field(rows, "FPHM"));
    r.Set(YsSlot::Yfxj, Field(rows, "yfxj"));
    r.Set(YsSlot::Zgsw, Field(rows, "zgsw"));
    r.Set(YsSlot::Cyr, Field(rows, "cyr"));
    r.Set(YsSlot::Jqbh, Field(rows, "jqbh"));
    r.Set(YsSlot::Fplx, Field(rows, "fplx"));
    if (window == EntryWindow::MotorVehicle) {
        r.Set(YsSlot::PartyA, Field(rows, "fhr"));
        r.Set(YsSlot::PartyB, Field(rows, "zsl"));
        r.Set(YsSlot::SlotC, Field(rows, "clsbh"));
        r.Set(YsSlot::TypeCopy, Field(rows, "fplx"));
    } else {
        r.Set(YsSlot::PartyA, Field(rows, "shr"));
        r.Set(YsSlot::PartyB, Field(rows, "fhr"));
        if (window == EntryWindow::Freight) {
            // The agent issuer is kept in both columns; dkdw is the one the correction shows.
            r.Set(YsSlot::SlotC, Field(rows, "kpdw"));
            r.Set(YsSlot::SlotC, Field(rows, "dkdw"));
        }
    }
    r.Set(YsSlot::Kprq, SixDigitDate(rows, "kprq"));
    r.Set(YsSlot::Kjse, TaxText(rows));
    // Needs the Fpid slot filled above, because the path is built from it. The key is not checked
    // here; YsImageFile does that when a real file is wanted.
    r.Set(YsSlot::Image, YsImageSlotText(imageFolder, r.Get(YsSlot::Fpid)));
    return item;
}

std::vector<YsfpListItem> LoadYsList(DataSet& rows, YsListKind kind, EntryWindow window,
                                     const std::string& imageFolder) {
    rows.Close();
    rows.SetSql(YsListSql(kind));
    rows.Open();
    std::vector<YsfpListItem> items;
    int count = rows.RecordCount();
    rows.First();
    // Stops at whichever comes first, the count or the end of the rows. The index becomes the
    // item's position, starting at 0; an empty result gives an empty list.
    for (int i = 0; i < count && !rows.Eof(); ++i) {
        items.push_back(ReadYsfpRow(rows, window, imageFolder, i));
        rows.Next();
    }
    return items;
}

}  // namespace velto::transport
