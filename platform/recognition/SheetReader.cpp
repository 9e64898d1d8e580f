#include "platform/recognition/SheetReader.h"

#include <omp.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cmath>

#include "platform/recognition/FieldStage.h"
#include "platform/recognition/PageInk.h"
#include "platform/recognition/SheetLayout.h"

namespace platform::recognition {
namespace {

using platform::image::GreyImage;
namespace sh = sheet;

// Turns `page` by `degrees` about its centre (nearest pixel, white outside).
GreyImage Turn(const GreyImage& page, double degrees) {
    GreyImage out;
    out.width = page.width;
    out.height = page.height;
    out.pixels.assign(page.pixels.size(), 255);
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = page.width / 2.0, cy = page.height / 2.0;
    for (int y = 0; y < out.height; ++y) {
        const double dy = y - cy;
        for (int x = 0; x < out.width; ++x) {
            const double dx = x - cx;
            // The source of the upright pixel (x, y): turned back by the page's skew.
            const int sx = static_cast<int>(std::lround(cx + dx * c - dy * s));
            const int sy = static_cast<int>(std::lround(cy + dx * s + dy * c));
            if (sx >= 0 && sy >= 0 && sx < page.width && sy < page.height)
                out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                    page.pixels[static_cast<std::size_t>(sy) * page.width + sx];
        }
    }
    return out;
}


// The skew of the page's long rules in degrees, by the sharpest row profile of the ink sheared by
// each candidate angle.
double FindSkew(const GreyImage& page, const std::vector<std::uint8_t>& ink) {
    std::vector<std::pair<int, int>> dots;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; x += 3)
            if (ink[static_cast<std::size_t>(y) * page.width + x] == 0) dots.emplace_back(x, y);
    if (dots.empty()) return 0;
    const int margin = page.width / 20 + 2;
    std::vector<long long> rows(static_cast<std::size_t>(page.height + 2 * margin));
    auto score = [&](double degrees) {
        std::fill(rows.begin(), rows.end(), 0);
        const double t = std::tan(degrees * M_PI / 180.0);
        for (const auto& [x, y] : dots) {
            const int r = static_cast<int>(std::lround(y - (x - page.width / 2.0) * t)) + margin;
            if (r >= 0 && r < static_cast<int>(rows.size())) ++rows[static_cast<std::size_t>(r)];
        }
        long long sum = 0;
        for (long long v : rows) sum += v * v;
        return sum;
    };
    double best = 0;
    long long bestScore = score(0);
    for (double d = -2.6; d <= 2.6 + 1e-9; d += 0.2) {
        const long long s = score(d);
        if (s > bestScore) bestScore = s, best = d;
    }
    const double coarse = best;
    for (double d = coarse - 0.2; d <= coarse + 0.2 + 1e-9; d += 0.02) {
        const long long s = score(d);
        if (s > bestScore) bestScore = s, best = d;
    }
    return best;
}

}  // namespace

FormPlacement FindForm(const GreyImage& page, GreyImage& upright) {
    FormPlacement form;
    upright = page;
    if (page.width < 200 || page.height < 120) return form;
    std::vector<std::uint8_t> ink = Binarise(page);
    form.skewDegrees = FindSkew(page, ink);
    if (std::fabs(form.skewDegrees) >= 0.05) {
        upright = Turn(page, form.skewDegrees);
        ink = Binarise(upright);
    }
    const int w = upright.width, h = upright.height;
    std::vector<int> rowInk(static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        // The longest dark run of the row: a rule is one long run, text is many short ones.
        int run = 0, longest = 0;
        const std::uint8_t* row = ink.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            run = row[x] == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        rowInk[static_cast<std::size_t>(y)] = longest;
    }
    const auto rules = Runs(rowInk, w * 2 / 5, 2);
    if (rules.size() < 2) return form;
    const int top = rules.front().first, bottom = rules.back().second;
    if (bottom - top < h / 4) return form;
    std::vector<int> columnInk(static_cast<std::size_t>(w), 0);
    for (int x = 0; x < w; ++x) {
        int run = 0, longest = 0;
        for (int y = top; y <= bottom; ++y) {
            run = ink[static_cast<std::size_t>(y) * w + x] == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        columnInk[static_cast<std::size_t>(x)] = longest;
    }
    const auto sides = Runs(columnInk, (bottom - top) * 4 / 5, 2);
    form.scaleY = static_cast<double>(bottom - top) / sh::kFrame.height;
    int left = 0;
    if (sides.size() >= 2 && sides.back().second - sides.front().first > w / 2) {
        left = sides.front().first;
        form.scaleX = static_cast<double>(sides.back().second - left) / sh::kFrame.width;
    } else {
        // A form printed large runs off the page at the sides: its scale is the height's, and it
        // lies where the side that is there says, or centred on its top rule.
        form.scaleX = form.scaleY;
        const double width = sh::kFrame.width * form.scaleX;
        if (!sides.empty() && sides.front().first < w / 2) {
            left = sides.front().first;
        } else if (!sides.empty()) {
            left = static_cast<int>(sides.back().second - width);
        } else {
            const std::uint8_t* row = ink.data() + static_cast<std::size_t>((rules.front().first + rules.front().second) / 2) * w;
            int first = 0, last = w - 1;
            while (first < w && row[first] != 0) ++first;
            while (last > first && row[last] != 0) --last;
            left = static_cast<int>((first + last) / 2.0 - width / 2);
        }
    }
    if (form.scaleX < 0.55 || form.scaleX > 1.6 || std::fabs(form.scaleY / form.scaleX - 1.0) > 0.12) return form;
    form.originX = left;
    form.originY = top;
    form.found = true;
    return form;
}

struct SheetReader::Models {
    tesseract::TessBaseAPI latin;
    tesseract::TessBaseAPI chinese;
    bool latinReady = false, chineseReady = false;
    CipherCheck check;
    std::string error;
};

SheetReader::SheetReader() : models_(std::make_unique<Models>()) {
    models_->latinReady = models_->latin.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
    models_->chineseReady = models_->chinese.Init(nullptr, "chi_sim", tesseract::OEM_LSTM_ONLY) == 0;
    if (!models_->latinReady || !models_->chineseReady)
        models_->error = "the text models (tesseract eng and chi_sim) cannot be loaded";
    for (tesseract::TessBaseAPI* api : {&models_->latin, &models_->chinese}) {
        api->SetVariable("debug_file", "/dev/null");
        api->SetVariable("user_defined_dpi", "254");
        api->SetVariable("lstm_choice_mode", "2");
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

bool SheetReader::Ready(std::string& error) const {
    error = models_->error;
    return error.empty();
}

bool SheetReader::Read(const GreyImage& source, bool printedCipher, bool names, SheetReading& reading, std::string& error) {
    if (!Ready(error)) return false;
    // One thread inside tesseract: its teams of threads spin while they wait for work, which on a
    // loaded machine stalls the reading instead of speeding it up. No parallel region is entered
    // while no level may be active (the thread count of tesseract's regions is fixed in them).
    omp_set_max_active_levels(0);
    const FormPlacement form = FindForm(source, reading.page);
    if (!form.found) {
        error = "no invoice form on the page";
        return false;
    }
    ReadFields(TextModels{models_->latin, models_->chinese}, form, printedCipher, names, models_->check, reading);
    const bool anything = !reading.code.value.empty() || !reading.number.value.empty() || !reading.amount.value.empty() ||
                          !reading.cipher.value.empty();
    if (!anything) {
        error = "nothing could be read on the form";
        return false;
    }
    return true;
}

}  // namespace platform::recognition
