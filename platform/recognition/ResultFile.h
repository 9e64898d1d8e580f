// The recognition result file beside an invoice image: what recognition read from the printed page
// (fields, per-character confidences, where the printed cipher lies, names and goods lines), for the
// engine to hand on when it is given that image. "A0001.tif" has its result in "A0001.rec".
//
// Format: UTF-8 text, one "key=value" a line (LF or CR LF); blank lines and lines starting with "#"
// are ignored; every key at most once except "goods"; an unknown key, a value too long for its
// record field, a control character in a value or a malformed number refuses the whole file. The file may hold at most 64 KiB.
//
//   result=0              sheet result: 0 read; 5 photocopy; 6 not the deduction copy; other: failed
//   kind=0                0 ordinary invoice; 1 anti-counterfeit (four Han Xin codes in the cipher
//                         area); 2 anti-counterfeit printed light on dark
//   cipher=...            the printed cipher as read (84, 108 or 112 characters; at most 123)
//   code= number= date=   invoice code, number, issue date "yymmdd"
//   buyer_id= seller_id=  taxpayer numbers
//   amount= tax=          amounts as printed, e.g. "1000.00"
//   machine=              machine number (invoices with a 112-character cipher)
//   confidence=...        two hexadecimal digits (00-FF) per cipher character
//   cipher_box=x,y,w,h    pixels of the page holding the printed cipher's four rows
//   buyer_name= seller_name=  names as the cipher area's codes carry them
//   goods=name|unit|qty   one goods line (up to 20)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

struct CipherBox {
    int x = 0, y = 0, width = 0, height = 0;
};

struct RecognitionResult {
    int result = 0;
    int kind = 0;
    std::string cipher, code, number, date, buyerId, sellerId, amount, tax, machine;  // UTF-8
    std::vector<int> confidence;  // one per cipher character, or empty
    std::optional<CipherBox> cipherBox;
    std::string buyerName, sellerName;  // UTF-8
    std::vector<GoodsLine> goods;
};

inline constexpr std::size_t kMaxResultFileBytes = 64 * 1024;

// The result, or nullopt with `error` saying which line is wrong.
std::optional<RecognitionResult> ParseRecognitionResult(const std::string& text, std::string& error);
std::string FormatRecognitionResult(const RecognitionResult& result);

// "dir/A0001.tif" -> "dir/A0001.rec".
std::string ResultFilePath(const std::string& imagePath);

}  // namespace platform::recognition
