// Damage done to a drawn invoice page after it is drawn, as scanners, copiers and feeders do it: salt
// and pepper flecks, a black-and-white threshold anywhere from dark to light, a photocopy's grey and
// shaded ground with toner dust, a sheet fed upside down, and dense foreign text printed over it.
#pragma once

#include <string>

#include "platform/image/GreyImageFile.h"
#include "platform/image/PageImageWriter.h"

namespace invoicepages {

// `share` of the pixels flipped to their opposite grey.
void SaltAndPepper(platform::image::GreyImage& page, double share, unsigned seed);
// Black below `level`, white from it on (a 1-bit scan at that threshold).
void Threshold(platform::image::GreyImage& page, int level);
// A copy of a copy: ink no darker than 60, paper grey (about 215) and shaded across the sheet, a
// little blur and grain, toner dust.
void Photocopy(platform::image::GreyImage& page, unsigned seed);
// The sheet fed upside down.
void UpsideDown(platform::image::GreyImage& page);
// Lines of small Latin and Chinese text over the whole page, `lines` of them (draws with Qt: after
// the page maker has drawn a page, which starts the GUI application it needs).
void DenseText(platform::image::GreyImage& page, int lines, unsigned seed);

// Loads the page file, applies `damage` and writes it back (".tif", ".bmp" or ".png").
template <typename Damage>
bool DamagePageFile(const std::string& path, Damage damage, std::string& error) {
    platform::image::GreyImage page;
    if (!platform::image::LoadGreyImage(path, page, error)) return false;
    damage(page);
    return platform::image::WriteGreyImage(path, page, error);
}

}  // namespace invoicepages
