// Fuzz target: the bitmap decoder on any bytes a bitmap resource can hold. It
// either refuses them with an Error or gives a picture of a size it allows,
// every pixel opaque, and of the size the header alone gives (dib_size, which
// the checker counts against a module's pixels before decoding).
#include "validator.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    panelhost::DibSize header{ -1, -1 };
    try {
        header = panelhost::dib_size(data, size);
    } catch (const panelhost::Error &) {
    }
    try {
        const panelhost::Image image = panelhost::decode_dib(data, size);
        if (header.width != image.width || header.height != image.height)
            abort();
        if (image.width <= 0 || image.height <= 0 || image.width > panelhost::BITMAP_SIDE_MAX ||
            image.height > panelhost::BITMAP_SIDE_MAX ||
            image.pixels.size() != size_t(image.width) * size_t(image.height))
            abort();
        for (const uint32_t p : image.pixels)
            if (p >> 24 != 0xFF)
                abort();
    } catch (const panelhost::Error &) {
    }
    return 0;
}
