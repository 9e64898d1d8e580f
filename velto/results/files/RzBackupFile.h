// The backup file RZBACKUP: the certification records of a range of months as a GBK XML text with CR
// LF line ends. Dates and times are written in one fixed form ("yyyy-mm-dd hh:mm:ss"), an empty value
// as an empty element. Readers take "(null)" (written by earlier editions for empty values) as empty.
//
// Beyond the eleven-line row block every backup has always carried, this edition writes two things
// more inside each row, so that a restore gives the rows back whole; a reader of the plain block
// skips them, and a file without them (the plain block alone) restores as before:
//   - one line after the <mw> line with the columns the plain block lacks:
//       <hz>HZMW</hz><qd>QD_BZ</qd><xm>XF_QYMC</xm><gm>GF_QYMC</gm><tx>MYTX</tx><jq>JQBH</jq>
//       <lx>FPLX</lx><zc>GDZC</zc><bd>BDJG</bd>
//   - then one line per goods line of the invoice (table RZ_FPDKL_MX_QD, the lines whose FPID is the
//     row's), in the order of their ID:
//       <wp><dm>FPDM</dm><hm>FPHM</hm><id>ID</id><mc>WP_MC</mc><dw>WP_DW</dw><sl>SL</sl></wp>
//     FPID is the row's own; SL is the stored number in plain decimals.
// An empty element stands for an empty or NULL value; a restore stores NULL.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velto::results {

// Column name -> text.
using BackupColumns = std::map<std::string, std::string>;

// One backed-up row: its columns (RZ_FPDKL_MX; FPRQ as "yyyymmdd") and its goods lines
// (RZ_FPDKL_MX_QD without FPID: FPDM, FPHM, ID, WP_MC, WP_DW, SL).
struct BackupRow {
    BackupColumns columns;
    std::vector<BackupColumns> goodsLines;
    bool operator==(const BackupRow&) const = default;
};

// Goods-line element name -> column, in the order of the line.
const std::vector<std::pair<std::string, std::string>>& BackupGoodsElements();

struct BackupHead {
    std::string nsr;
    std::string file;  // the backup file's own name
    int fromYear = 0, fromMonth = 0, toYear = 0, toMonth = 0;
    int year = 0, month = 0, day = 0;
    long rows = 0;
};

// Element name -> column, in the order of the row lines.
const std::vector<std::pair<std::string, std::string>>& BackupElements();

// Writes the file piece by piece (UTF-8 in, GBK out).
class RzBackupWriter {
public:
    std::string Head(const BackupHead& head) const;
    std::string Row(int id, const BackupRow& row) const;
    std::string Tail() const;
};

// Reads the rows of a backup file's bytes: column -> text (empty for "(null)" and empty elements;
// FPRQ as written), with their goods lines. False, with a reason, when the bytes are not a backup file.
bool ReadRzBackup(const std::string& bytes, std::vector<BackupRow>& rows, std::string* error = nullptr);

}  // namespace velto::results
