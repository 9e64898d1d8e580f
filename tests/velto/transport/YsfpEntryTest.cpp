// The shared entry record and state, the invoice key (against md5sum) and the image files it names.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "velto/transport/YsfpEntry.h"

namespace velto::transport {
namespace {

// Checks the key that names an invoice, the test for such a key, the image paths built from it,
// and the record and state that hold an entry. The expected key comes from the external md5sum
// program, not from the code under test: the GBK bytes go in through a pipe and characters 17 to
// 32 of the hex digest come back. The record tests write slots and read them back, because a slot
// may cut its text, and the two clearing tests fill everything first so that what survives can be
// told from what was emptied.
std::string Md5sumKey(const std::string& gbkBytes) {
    testsupport::CommandResult r = testsupport::RunCommand("md5sum | cut -c17-32", gbkBytes);
    EXPECT_EQ(r.exitCode, 0);
    return r.out.substr(0, 16);
}

TEST(MakeYsFpid, IsTheSecondHalfOfTheMd5OfCipherThenTaxpayer) {
    ASSERT_TRUE(testsupport::HaveProgram("md5sum"));
    struct Case {
        const char* name;
        std::string skm, taxpayer;
    } cases[] = {
        {"cipher and number", "0123<>+-*/4567890123<>+-*/45678901234567890123", "91440300MA5ABCDE1X"},
        {"empty cipher", "", "91440300MA5ABCDE1X"},
        {"long cipher", std::string(199, '7'), "370203163562133"},
        {"non-ASCII number hashed as GBK", "0123", "税号12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string key = MakeYsFpid(c.taxpayer, c.skm);
        // The cipher is hashed first although it is the second argument, so swapping either order
        // changes the key.
        EXPECT_EQ(key, Md5sumKey(platform::text::Utf8ToGbk(c.skm + c.taxpayer)));
        EXPECT_TRUE(IsYsFpid(key));
        // Sixteen key characters and the terminating NUL. This overload is given text already in
        // GBK and must agree with the UTF-8 one.
        char buffer[17];
        std::string gbkTaxpayer = platform::text::Utf8ToGbk(c.taxpayer), gbkSkm = platform::text::Utf8ToGbk(c.skm);
        EXPECT_EQ(std::string(MakeYsFpid(gbkTaxpayer.c_str(), gbkSkm.c_str(), buffer)), key);
    }
    // The same cipher under another taxpayer is another invoice.
    EXPECT_NE(MakeYsFpid("91440300MA5ABCDE1X", "1234"), MakeYsFpid("91440300MA5ABCDE2X", "1234"));
}

TEST(IsYsFpid, OnlySixteenLowercaseHexCharacters) {
    EXPECT_TRUE(IsYsFpid("0123456789abcdef"));
    // One character short, one too long, upper case, path characters, and a letter just past f.
    for (const char* bad : {"", "0123456789abcde", "0123456789abcdef0", "0123456789ABCDEF", "../../etc/passwd",
                            "0123456789abcd/f", "0123456789abcdeg"})
        EXPECT_FALSE(IsYsFpid(bad)) << bad;
}

TEST(YsImageFile, NamesAFileOnlyForAKey) {
    // The text kept in the slot has a backslash before the name, while the path used for the file
    // has a slash.
    EXPECT_EQ(YsImageSlotText("/data/qy/", "0123456789abcdef"), "/data/qy/FPIMG\\0123456789abcdef.tif");
    EXPECT_EQ(YsImageFile("/data/qy/", "0123456789abcdef"), "/data/qy/FPIMG/0123456789abcdef.tif");
    // A stored row's key cannot steer the delete of a passed invoice's image elsewhere.
    EXPECT_EQ(YsImageFile("/data/qy/", "../../x"), "");
    EXPECT_EQ(YsImageFile("/data/qy/", ""), "");
}

TEST(YsfpRecord, SlotsHoldTheirWidthLessOneGbkByteCutAtACharacter) {
    YsfpRecord r;
    // 250 characters come back as 199, one less than the slot's width.
    r.Set(YsSlot::Skm, std::string(250, '1'));
    EXPECT_EQ(r.Get(YsSlot::Skm).size(), 199u);
    r.Set(YsSlot::Zgsw, "主管税务机关代码很长");  // 2 GBK bytes each: 7 characters fit 15 bytes
    EXPECT_EQ(r.Get(YsSlot::Zgsw), "主管税务机关代");
    r.Set(YsSlot::Cyr, "12345678901234567890123456");
    EXPECT_EQ(r.Get(YsSlot::Cyr), "12345678901234567890123");
    std::string longPath = "/" + std::string(400, 'p') + "/FPIMG\\0123456789abcdef.tif";
    // The path is longer than 400 characters and must come back uncut, backslash included.
    r.Set(YsSlot::Image, longPath);
    EXPECT_EQ(r.Get(YsSlot::Image), longPath);
}

TEST(ResetYsfpEntry, ClearsTheStateButLeavesTheWindowsListItems) {
    YsfpEntryState state;
    YsfpListItem item;
    item.record.Set(YsSlot::Fphm, "01234567");
    state.currentItem = &item;
    state.record = item.record;
    // These values differ from the ones expected after the reset, so a field left alone would fail
    // the test.
    state.YsLastResult = 0;
    state.YsNetFailed = 1;
    state.YsLogRowCount = 7;
    ResetYsfpEntry(state);
    EXPECT_EQ(state.currentItem, nullptr);
    EXPECT_EQ(state.YsLastResult, -1);
    EXPECT_EQ(state.YsNetFailed, -1);
    EXPECT_EQ(state.YsLogRowCount, 0);
    EXPECT_EQ(state.record.Get(YsSlot::Fphm), "");
    EXPECT_EQ(state.record.Get(YsSlot::Reserved), "c:\\");
    // The state only pointed at the item and copied its record, so the item keeps its number.
    EXPECT_EQ(item.record.Get(YsSlot::Fphm), "01234567");
}

TEST(ClearYsfpRecordText, KeepsPartyBTypeAndReserved) {
    YsfpRecord r;
    r.Reset();
    // Each slot gets its own text, x and its index, so a value from the wrong slot would show.
    // Reserved is not filled, so the value expected for it below is not one this loop wrote.
    for (std::size_t i = 0; i < kYsSlotCount; ++i)
        if (static_cast<YsSlot>(i) != YsSlot::Reserved) r.Set(static_cast<YsSlot>(i), "x" + std::to_string(i));
    ClearYsfpRecordText(r);
    for (std::size_t i = 0; i < kYsSlotCount; ++i) {
        auto slot = static_cast<YsSlot>(i);
        if (slot == YsSlot::PartyB || slot == YsSlot::Fplx)
            EXPECT_EQ(r.Get(slot), "x" + std::to_string(i));
        else if (slot == YsSlot::Reserved)
            EXPECT_EQ(r.Get(slot), "c:\\");
        else
            EXPECT_EQ(r.Get(slot), "") << i;
    }
}

}  // namespace
}  // namespace velto::transport
