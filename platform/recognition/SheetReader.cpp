#include "platform/recognition/SheetReader.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <cstdio>

#include "platform/recognition/FieldStage.h"

namespace platform::recognition {

using platform::image::GreyImage;

struct SheetReader::Models {
    tesseract::TessBaseAPI latin;
    tesseract::TessBaseAPI chinese;
    bool latinReady = false, chineseReady = false;
    CipherCheck check;
    std::string error;
    PageBudget* budget = nullptr;
    tesseract::ETEXT_DESC monitor;
};

SheetReader::SheetReader() : models_(std::make_unique<Models>()) {
    models_->latinReady = models_->latin.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
    models_->chineseReady = models_->chinese.Init(nullptr, "chi_sim", tesseract::OEM_LSTM_ONLY) == 0;
    if (!models_->latinReady || !models_->chineseReady)
        models_->error = "the text models (tesseract eng and chi_sim) cannot be loaded";
    for (tesseract::TessBaseAPI* api : {&models_->latin, &models_->chinese}) {
        api->SetVariable("debug_file", "/dev/null");
        api->SetVariable("user_defined_dpi", "254");
        // An invoice prints no light text on dark ground: a doubtful line is not read a second time
        // upside down in colour, which would cost as much as the first reading.
        api->SetVariable("tessedit_do_invert", "0");
    }
}

SheetReader::~SheetReader() {
    models_->latin.End();
    models_->chinese.End();
}

void SheetReader::SetCipherCheck(CipherCheck check) { models_->check = std::move(check); }

void SheetReader::SetBudget(PageBudget* budget) {
    models_->budget = budget;
    models_->monitor.cancel = budget != nullptr ? &PageBudget::CancelWhenSpent : nullptr;
    models_->monitor.cancel_this = budget;
}

bool SheetReader::Ready(std::string& error) const {
    error = models_->error;
    return error.empty();
}

bool SheetReader::OverBudget(std::string& error) const {
    if (models_->budget == nullptr || !models_->budget->Spent()) return false;
    char text[96];
    std::snprintf(text, sizeof text, "the page took more time than its %.1f s", models_->budget->Limits().seconds);
    error = text;
    return true;
}

bool SheetReader::Read(const GreyImage& source, bool printedCipher, bool names, SheetReading& reading, std::string& error) {
    if (!Ready(error)) return false;
    // One thread inside tesseract: its teams of threads spin while they wait for work, which on a
    // loaded machine stalls the reading instead of speeding it up. No parallel region is entered
    // while no level may be active (the thread count of tesseract's regions is fixed in them).
    omp_set_max_active_levels(0);
    PageBeforeTurn before;
    const FormPlacement form = FindForm(source, reading.page, &before);
    if (OverBudget(error)) return false;
    if (!form.found) {
        error = "no invoice form on the page";
        return false;
    }
    ReadFields(TextModels{models_->latin, models_->chinese, &models_->monitor}, form, printedCipher, names,
               models_->check, reading, &before);
    if (OverBudget(error)) return false;
    // Pen strokes across the code, the number and the amount leave the rest of an invoice worth
    // reading: its date, taxpayer numbers and tax, and the codes of an anti-counterfeit sheet.
    bool anything = false;
    for (int f = 0; f < kFieldCount; ++f) anything = anything || !FieldAt(reading, f).value.empty();
    if (!anything) {
        error = "nothing could be read on the form";
        return false;
    }
    return true;
}

}  // namespace platform::recognition
