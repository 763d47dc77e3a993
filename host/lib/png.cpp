// PNG output through stb_image_write.
#include "panelhost.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace panelhost {

void write_png(const Image &image, const std::string &path)
{
    if (image.width <= 0 || image.height <= 0)
        throw Error(path + ": nothing to write, the image is empty");
    std::vector<uint8_t> rgba(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        rgba[i * 4 + 0] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, rgba.data(), image.width * 4))
        throw Error(path + ": cannot write the PNG file");
}

} // namespace panelhost
