// PNG files through stb: written by stb_image_write, read by stb_image (PNG
// alone), under names in UTF-8.
#include "panelhost.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace panelhost {

namespace {

// The writer callback for encode_png: context is the vector whose address went to stb, and each
// block stb hands over goes on at its end, so the file's bytes keep their order.
void append(void *context, void *data, int size)
{
    auto *out = static_cast<std::vector<uint8_t> *>(context);
    out->insert(out->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
}

} // namespace

// Turns pixels held as 0xAARRGGBB into the R, G, B, A byte order that stb expects, then encodes
// them in memory. The pixel 0x80FF2010 becomes the bytes FF 20 10 80. Throws Error on an empty
// image or when stb fails; the message names no file, as none is known here.
std::vector<uint8_t> encode_png(const Image &image)
{
    if (image.width <= 0 || image.height <= 0)
        throw Error("nothing to write, the image is empty");
    std::vector<uint8_t> rgba(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        rgba[i * 4 + 0] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    std::vector<uint8_t> png;
    // The last argument is the length of a row in bytes, with no padding between rows. stb reads
    // height rows of that length, so image.pixels has to hold width * height entries.
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, rgba.data(), image.width * 4))
        throw Error("cannot encode the PNG file");
    return png;
}

void write_png(const Image &image, const std::string &path)
{
    // Encoded in memory, then written under a name in any script.
    std::vector<uint8_t> png;
    // Encoding comes before the file is opened, so an image that cannot be encoded leaves a file
    // already under that name untouched. The path is put in front of the message here.
    try {
        png = encode_png(image);
    } catch (const Error &e) {
        throw Error(path + ": " + e.what());
    }
    FILE *file = open_file(path, "wb");
    const bool written = file && fwrite(png.data(), 1, png.size(), file) == png.size();
    // The order matters: a null file never reaches fclose, and an open one is closed even after a
    // short write. fclose counts as part of the writing, because buffered bytes may only fail to
    // reach the disk then.
    if (!file || fclose(file) != 0 || !written)
        throw Error(path + ": cannot write the PNG file");
}

Image read_png(const std::string &path)
{
    std::string bytes;
    if (!read_file(path, bytes))
        throw Error(path + ": cannot be read");
    int width = 0, height = 0, channels = 0;
    // Pictures as large as a gauge may be shown, and no larger.
    constexpr int SIDE_MAX = BITMAP_SIDE_MAX * GAUGE_SCALE_MAX;
    // Asks for the sizes alone, so that a picture too large is refused before its pixels are
    // decoded.
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc *>(bytes.data()), int(bytes.size()), &width, &height,
                               &channels))
        throw Error(path + ": not a PNG picture (" + stbi_failure_reason() + ")");
    // Both sides and the area are limited: one side may exceed BITMAP_SIDE_MAX only if the other
    // is short enough. The product is taken in 64 bits so that it cannot overflow.
    if (width > SIDE_MAX || height > SIDE_MAX || int64_t(width) * height > int64_t(BITMAP_SIDE_MAX) * BITMAP_SIDE_MAX)
        throw Error(path + ": a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                    " is larger than any gauge");
    // The final 4 asks for RGBA whatever the file stores; a picture without alpha comes back
    // opaque.
    stbi_uc *rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(bytes.data()), int(bytes.size()), &width,
                                          &height, &channels, 4);
    if (!rgba)
        throw Error(path + ": not a PNG picture (" + stbi_failure_reason() + ")");
    Image image(width, height);
    // The reverse of encode_png: FF 20 10 80 becomes 0x80FF2010. The casts come before the shifts,
    // since a byte would otherwise be shifted as a signed int and alpha could run into the sign
    // bit.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint32_t(rgba[i * 4 + 3]) << 24 | uint32_t(rgba[i * 4]) << 16 |
                          uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    stbi_image_free(rgba);
    return image;
}

} // namespace panelhost
