// The tests' stand-in for the engine's reading of the printed page: the default engine (scanner,
// Han Xin codes, glyphs) with the printed fields, confidences, cipher place, names and goods lines
// taken from the recognition result file beside the image ("A0001.tif" -> "A0001.rec") instead of
// being read from the page. Serves the tests that need fixed fields whatever the page shows.
#pragma once

#include "platform/recognition/DefaultRecognitionEngine.h"

namespace invoicepages {

class ResultFileEngine : public platform::recognition::DefaultRecognitionEngine {
public:
    using DefaultRecognitionEngine::DefaultRecognitionEngine;

protected:
    // Without a result file the printed fields stay empty; the sheet's codes are still read.
    int ReadPrinted(const platform::image::GreyImage& page, const std::string& imagePath, int& kind,
                    platform::recognition::SheetReading& reading, std::string& error) override;
};

}  // namespace invoicepages
