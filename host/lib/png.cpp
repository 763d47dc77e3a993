// PNG output through stb_image_write, to a file named in UTF-8.
#include "panelhost.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace panelhost {

namespace {

void append(void *context, void *data, int size)
{
    auto *out = static_cast<std::vector<uint8_t> *>(context);
    out->insert(out->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
}

} // namespace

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
    // Encoded in memory, then written under a name in any script.
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, rgba.data(), image.width * 4))
        throw Error(path + ": cannot encode the PNG file");
    FILE *file = open_file(path, "wb");
    const bool written = file && fwrite(png.data(), 1, png.size(), file) == png.size();
    if (!file || fclose(file) != 0 || !written)
        throw Error(path + ": cannot write the PNG file");
}

} // namespace panelhost
