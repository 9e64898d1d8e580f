// Binary workbooks from outside: a compound file whose directory or sector chains do not hold
// together is refused before the workbook library reads it, and a sheet is sized by the cells that
// hold values, not by the dimensions it declares. The workbook is the reader harness's seed (two
// rows, three columns), changed here one field at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReader.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using namespace platform::sheet;

namespace {

std::string Workbook() {
    return testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/fuzz/sheet_reader/seeds/selection.xls");
}

// 512-byte sectors; the directory's first sector and the Workbook stream's entry (the second).
constexpr std::size_t kSector = 512;

std::size_t WorkbookEntry(const std::string& book) {
    std::uint32_t directory;
    std::memcpy(&directory, book.data() + 0x30, 4);
    return (directory + 1) * kSector + 128;
}

std::string With(std::string book, std::size_t at, std::uint32_t value, std::size_t bytes) {
    std::memcpy(book.data() + at, &value, bytes);
    return book;
}

}  // namespace

TEST(SheetReader, DamagedCompoundFilesAreRefusedBeforeTheyAreRead) {
    const std::string book = Workbook();
    ASSERT_GT(book.size(), 4096u);
    const std::size_t entry = WorkbookEntry(book);
    struct Case {
        const char* what;
        std::string bytes;
        bool sound;
    } cases[] = {
        {"the workbook as written", book, true},
        {"name length beyond 64 bytes", With(book, entry + 0x40, 0x2016, 2), false},
        {"odd name length", With(book, entry + 0x40, 17, 2), false},
        {"stream chain outside the file", With(book, entry + 0x74, 4000, 4), false},
        {"stream larger than the file", With(book, entry + 0x78, 0x7FFFFF00, 4), false},
        {"directory outside the file", With(book, 0x30, 90000, 4), false},
        {"allocation table sector outside the file", With(book, 0x4C, 90000, 4), false},
        {"sector size", With(book, 0x1E, 10, 2), false},
        {"cut after the header", book.substr(0, 600), false},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(CheckCompoundFile(c.bytes, error), c.sound) << error;
        SheetCells sheet;
        const ReadStatus status = ReadActiveSheet(dir.Write("book.xls", c.bytes), sheet, error);
        EXPECT_EQ(status, c.sound ? ReadStatus::Ok : ReadStatus::Damaged) << error;
        if (!c.sound) {
            EXPECT_TRUE(sheet.cells.empty());
        }
    }
}

TEST(SheetReader, AWorkbookThatBreaksTheLibraryIsReportedDamaged) {
    // Sound container, damaged records: the library faults reading it (in its own process).
    const std::string book = testsupport::ReadFileBytes(testsupport::SourceDir() +
                                                        "/tests/fuzz/sheet_reader/regressions/damaged-record-crashes-the-workbook-library.xls");
    std::string error;
    ASSERT_TRUE(CheckCompoundFile(book, error)) << error;
    testsupport::TempDir dir;
    SheetCells sheet;
    EXPECT_EQ(ReadActiveSheet(dir.Write("broken.xls", book), sheet, error), ReadStatus::Damaged);
    EXPECT_TRUE(sheet.cells.empty());
    // The reader is whole afterwards.
    ASSERT_EQ(ReadActiveSheet(dir.Write("book.xls", Workbook()), sheet, error), ReadStatus::Ok) << error;
    EXPECT_EQ(sheet.rows, 2u);
}

TEST(SheetReader, ASheetIsSizedByItsValuesNotItsDeclaredDimensions) {
    const std::string book = Workbook();
    SheetCells plain;
    std::string error;
    testsupport::TempDir dir;
    ASSERT_EQ(ReadActiveSheet(dir.Write("plain.xls", book), plain, error), ReadStatus::Ok) << error;
    // The sheet's DIMENSIONS record (type 0x0200, 14 bytes): last row + 1, last column + 1.
    const std::size_t dimensions = book.find(std::string("\x00\x02\x0E\x00", 4), kSector);
    ASSERT_NE(dimensions, std::string::npos);
    std::string declared = With(book, dimensions + 4 + 4, 655362, 4);
    declared = With(declared, dimensions + 4 + 10, 24, 2);
    SheetCells sheet;
    ASSERT_EQ(ReadActiveSheet(dir.Write("declared.xls", declared), sheet, error), ReadStatus::Ok) << error;
    EXPECT_EQ(sheet.rows, plain.rows);
    EXPECT_EQ(sheet.columns, plain.columns);
    EXPECT_EQ(sheet.cells, plain.cells);
}

// A workbook's rows are handed over one at a time as they are read, in order, rows without a value
// left out; the reader stops when asked; the whole-sheet read gives the same cells. The workbook is
// made by Python's zipfile from parts written here (shared, inline and number cells).
TEST(SheetReader, RowsAreWalkedAsTheyAreRead) {
    testsupport::TempDir dir;
    const std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>是</t></is></c><c r=\"B2\" t=\"s\"><v>3</v></c><c r=\"C2\"><v>10000001</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"/></row>"
        "<row r=\"4\"><c r=\"C4\"><v>2.5</v></c></row></sheetData></worksheet>";
    const std::string strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>是否勾选</t></si><si><t>发票代码</t></si><si><t>发票号码</t></si><si><t>044001900111</t></si></sst>";
    const std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string relations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const std::string book = dir.Path() + "/list.xlsx";
    auto made = testsupport::RunCommand(
        "python3 -c " +
        testsupport::ShellQuote("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                                "for name,path in zip(['xl/worksheets/sheet1.xml','xl/sharedStrings.xml','xl/workbook.xml',"
                                "'xl/_rels/workbook.xml.rels'],sys.argv[2:]): z.write(path,name)\nz.close()") +
        " " + book + " " + dir.Write("s.xml", sheet) + " " + dir.Write("t.xml", strings) + " " + dir.Write("w.xml", workbook) +
        " " + dir.Write("r.xml", relations));
    ASSERT_EQ(made.exitCode, 0) << made.out;

    std::vector<std::pair<std::size_t, std::vector<std::string>>> visited;
    std::string error;
    ASSERT_EQ(WalkActiveSheet(book, [&](std::size_t row, const std::vector<std::string>& cells) {
                  visited.emplace_back(row, cells);
                  return true;
              }, error), ReadStatus::Ok) << error;
    const std::vector<std::pair<std::size_t, std::vector<std::string>>> expected = {
        {1, {"是否勾选", "发票代码", "发票号码"}}, {2, {"是", "044001900111", "10000001"}}, {4, {"", "", "2.5"}}};
    EXPECT_EQ(visited, expected);

    std::size_t seen = 0;
    EXPECT_EQ(WalkActiveSheet(book, [&](std::size_t, const std::vector<std::string>&) { return ++seen < 2; }, error), ReadStatus::Ok);
    EXPECT_EQ(seen, 2u) << "the reading stops when asked";

    SheetCells whole;
    ASSERT_EQ(ReadActiveSheet(book, whole, error), ReadStatus::Ok) << error;
    EXPECT_EQ(whole.rows, 4u);
    EXPECT_EQ(whole.columns, 3u);
    for (const auto& [row, cells] : expected)
        for (std::size_t c = 0; c < cells.size(); ++c) EXPECT_EQ(whole.At(row, c + 1), cells[c]) << row << "," << c + 1;
    EXPECT_EQ(whole.At(3, 1), "");
}
