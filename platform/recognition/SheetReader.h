// The printed-text reader of the recognition engine: places the form on a scanned page and turns
// the page upright (FormPlacement.h), and hands the page and the form's placement to the field stage
// (FieldStage.h), which finds each value in its window, reads it and confirms it, reads the printed
// cipher cell by cell on its grid, and the names and goods lines with the Chinese model. One reader
// holds its tesseract instances for its whole life; it is not to be used from two threads at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/FormPlacement.h"
#include "platform/recognition/PageBudget.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

// True when a cipher text passes its check (84 and 108 characters carry one).
using CipherCheck = std::function<bool(const std::string&)>;

class SheetReader {
public:
    SheetReader();
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // False with a message when the text models cannot be loaded.
    bool Ready(std::string& error) const;

    void SetCipherCheck(CipherCheck check);
    // The budget of the pages read next (null: none); a reading past it stops and Read says so.
    void SetBudget(PageBudget* budget);

    // Reads the printed fields (and, when `printedCipher`, the cipher cells; when `names`, the names
    // and goods lines). False when no form was found or nothing could be read.
    bool Read(const platform::image::GreyImage& page, bool printedCipher, bool names, SheetReading& reading,
              std::string& error);

private:
    bool OverBudget(std::string& error) const;
    struct Models;
    std::unique_ptr<Models> models_;
};

}  // namespace platform::recognition
