// Fuzz target: the bitmap decoder on any bytes a bitmap resource can hold. It
// either refuses them with an Error or gives a picture of a size it allows,
// every pixel opaque.
#include "validator.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const panelhost::Image image = panelhost::decode_dib(data, size);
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
