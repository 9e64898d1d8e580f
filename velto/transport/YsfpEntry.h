// The entry state the three transport entry windows share for the whole run (the record on screen,
// the list item it came from, the last certification result, the connection-failure flag and the
// result-row counter), the invoice key, the image files named by it, and the lists of stored rows a
// window loads for checking or correction.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DataSet.h"
#include "velto/transport/YsfpRecord.h"

namespace velto::transport {

struct YsfpEntryState {
    YsfpRecord record;
    // The item whose copy is in `record`; owned by the loading window's list.
    const YsfpListItem* currentItem = nullptr;
    int YsLastResult = -1;
    int YsNetFailed = -1;
    int YsLogRowCount = 0;
    // The freight window's image is to be read again.
    bool freightImageLoaded = false;
};

// The state of the running program; main thread only.
YsfpEntryState& YsEntry();

// Resets the state; every entry window calls it first when it is created. The item the state pointed
// at is not freed: its window's list owns it.
void ResetYsfpEntry(YsfpEntryState& state = YsEntry());

// Empties the text slots a save leaves behind: all but party B, the type and the reserved slot.
void ClearYsfpRecordText(YsfpRecord& record);

// The 16-character key of a transport invoice: characters 17 to 32 of the lowercase hexadecimal MD5
// of the cipher text followed directly by the taxpayer number (both UTF-8; hashed as GBK bytes).
std::string MakeYsFpid(std::string_view taxpayerNumber, std::string_view skm);
// The same over GBK texts into `key` (17 bytes); returns `key`.
char* MakeYsFpid(const char* taxpayerNumber, const char* skm, char* key);

// True for a key as MakeYsFpid makes it: 16 lowercase hexadecimal characters. Only such a key names
// an image file, so a stored row can never steer a file operation elsewhere.
bool IsYsFpid(std::string_view key);

// The three windows.
enum class EntryWindow { Freight, FreightVat, MotorVehicle };

// Image folder of the motor-vehicle window (the freight windows use the enterprise data folder).
inline constexpr char kMotorVehicleImageFolder[] = "C:\\WSRZ\\";

// "<folder>FPIMG\<key>.tif", the image slot's text.
std::string YsImageSlotText(const std::string& folder, const std::string& key);
// The file on this machine an image slot names; empty when the key is not a key.
std::string YsImageFile(const std::string& folder, const std::string& key);

// The lists the windows load.
enum class YsListKind {
    FreightCorrection,  // freight window "修正": failed and pending rows of every type but 08/09
    FreightVatPending,
    FreightVatFailed,
    MotorVehiclePending,
    MotorVehicleFailed,
};

const char* YsListSql(YsListKind kind);
// The warning shown when the list is empty.
const char* YsEmptyListMessage(YsListKind kind);

// Reads the current row of `rows` into a record with the window's slot mapping and returns the item
// made of it (position `position`, the row's rzjg and tjcs).
YsfpListItem ReadYsfpRow(const platform::db::DataSet& rows, EntryWindow window, const std::string& imageFolder,
                         std::int32_t position);

// Opens `rows` on the list and reads every row. Throws platform::db::DbError.
std::vector<YsfpListItem> LoadYsList(platform::db::DataSet& rows, YsListKind kind, EntryWindow window,
                                     const std::string& imageFolder);

}  // namespace velto::transport
