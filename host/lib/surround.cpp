// What the transparent surround of a picture leaves drawn.
#include "panelhost.h"

#include <algorithm>

namespace panelhost {

// Grows an inclusive box around the pixels that are not black. A negative left means no such pixel
// has been met yet; an entirely black picture returns the Bounds as it started.
Bounds drawn_bounds(const Image &image)
{
    Bounds b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (is_black(image.at(x, y)))
                continue;
            if (b.left < 0) {
                b = { x, y, x, y };
                continue;
            }
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

} // namespace panelhost
