// The backup file RZBACKUP: the certification records of a range of months as a GBK XML text with CR
// LF line ends. Dates and times are written in one fixed form ("yyyy-mm-dd hh:mm:ss"), an empty value
// as an empty element, and besides the columns every backup has always carried, each row also keeps
// the anti-counterfeit text, the goods-list mark, both names, the cipher kind, machine number,
// invoice kind, fixed-asset mark and comparison flags, so that a restore gives the rows back whole.
// Readers take "(null)" (written by earlier editions for empty values) as empty.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velto::results {

// The backed-up columns of one row, by column name (RZ_FPDKL_MX), as texts; FPRQ as "yyyymmdd".
using BackupRow = std::map<std::string, std::string>;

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
// FPRQ as written). False, with a reason, when the bytes are not a backup file.
bool ReadRzBackup(const std::string& bytes, std::vector<BackupRow>& rows, std::string* error = nullptr);

}  // namespace velto::results
