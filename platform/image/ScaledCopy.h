#pragma once

#include "platform/bitmap/Bitmap.h"

namespace orrinel::imagefile {

// A grey copy of the picture, scaled down (never up, keeping its proportions) so that its longer side is at
// most `longerSide` pixels. Each analysis takes a copy of the size it needs: none needs 12 megapixels.
Bitmap scaledGreyCopy(const Bitmap& image, int longerSide);

} // namespace orrinel::imagefile
