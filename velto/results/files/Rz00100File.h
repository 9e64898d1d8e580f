// The batch file RZ00100: the invoices an enterprise hands to the tax service for certification, as a
// GBK XML text with CR LF line ends and no line end after the last line. The writer takes value
// records (UTF-8) and produces the file's bytes; the rules for amounts, quantities and the cipher are
// separate functions so that each can be checked on its own.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::results {

struct BatchGoodsLine {
    std::string name;                     // WP_MC
    std::optional<std::string> unit;      // WP_DW; null writes an empty element
    std::optional<std::string> quantity;  // SL as the data layer renders it; null writes an empty element
};

struct BatchInvoice {
    std::string fpdm, fphm, fpgf, fpxf;
    int year = 0, month = 0, day = 0;  // FPRQ; all 0 when the row has no date
    std::string fpje, fpse;            // amounts as the data layer renders them
    std::string fpmw, hzmw, qdBz;
    std::string fpid, mytx, jqbh;
    std::optional<std::string> xfmc, gfmc;  // null writes an empty element
    std::vector<BatchGoodsLine> lines;      // read only for an anti-counterfeit invoice
};

struct BatchHead {
    std::string nsr, qymc;
    int year = 0, month = 0, day = 0;
    long rows = 0;
};

// Amount text with exactly two decimals, cut (never rounded): "100" -> "100.00", "12.5" -> "12.50",
// "12.567" -> "12.56". A text in exponent form is first written out in plain decimals.
std::string FormatBatchAmount(std::string_view text);
// Quantity text: one in exponent form with a negative exponent ("1.2E-4", "2.5e-05") is written in
// plain decimals keeping every digit ("0.00012"); any other text is written trimmed.
std::string FormatBatchQuantity(std::string_view text);
// The mw element's text: for an anti-counterfeit invoice the trimmed cipher in hexadecimal digits
// followed by HZMW; otherwise the trimmed cipher. Both forms come back escaped for XML.
std::string BatchCipherText(std::string_view fpmw, std::string_view hzmw, bool goodsList);
// True when the trimmed goods-list mark is "Y".
bool IsGoodsListMark(std::string_view qdBz);

// Writes the file piece by piece (UTF-8 in, GBK out) into a stdio stream or a string.
class Rz00100Writer {
public:
    // Appends to `out`; Flush moves what is collected to `file` when one is given.
    explicit Rz00100Writer(std::FILE* file = nullptr) : file_(file) {}

    void Head(const BatchHead& head);
    // `id` counts 1, 2, 3 ... in the order of writing.
    void Row(int id, const BatchInvoice& invoice);
    void Tail();
    // False when the stream reported a write error.
    bool Flush();

    // What has been written and not yet flushed to a stream (all of it without one).
    const std::string& Bytes() const { return bytes_; }

private:
    void Line(std::string_view utf8);  // appends the text and CR LF
    void Text(std::string_view utf8);  // appends the text without a line end

    std::FILE* file_;
    std::string bytes_;
    bool failed_ = false;
};

// The whole file for the head and invoices (head.rows is taken as given).
std::string WriteRz00100(const BatchHead& head, const std::vector<BatchInvoice>& invoices);

}  // namespace velto::results
