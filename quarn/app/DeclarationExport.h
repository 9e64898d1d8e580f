// Quarn's declaration export "RZ00102": the invoices of a dataset as a GBK XML file, one element a
// line, CR LF, no indentation.
#pragma once

#include <string>

namespace platform::db {
class DataSet;
}

namespace quarn {

// Writes the rows from the current one to the end (columns FPDM, FPHM, GFSBH, XFSBH, XF_MC, KPRQ, JE,
// SE, QRSJ); the confirmation date is written only when `withConfirmationDates`. Texts are escaped
// as element text of a GBK file (platform/text/XmlText.h); an empty value is written empty. 0 when
// written (the file is replaced whole), -2 when the file cannot be written (the previous one is kept).
// A value XML cannot carry throws platform::text::XmlCharacterError naming the invoice (nothing is
// written).
int DCToXml(const std::string& fileName, platform::db::DataSet& rows, bool withConfirmationDates);

// The file's text (UTF-8, CR LF) for the rows, `today` as "yyyymmdd".
std::string DeclarationXmlText(platform::db::DataSet& rows, bool withConfirmationDates, const std::string& today);

}  // namespace quarn
