// Bitmap resources of a built module as the Windows resource API gives them:
// the languages a bitmap stands under, and its raw bytes under one language,
// for checks on the stored format (header fields, colour table, indices).
// Decoded pixels come from panelhost::load_bitmap instead.
#ifndef TESTS_SUPPORT_BITMAP_RESOURCE_H
#define TESTS_SUPPORT_BITMAP_RESOURCE_H

#include "gauge_geometry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace support {

inline BOOL CALLBACK add_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list)
{
    reinterpret_cast<std::vector<LANGID> *>(list)->push_back(language);
    return TRUE;
}

// Every language the bitmap resource id stands under, in the order found.
inline std::vector<LANGID> bitmap_languages(HMODULE module, UINT32 id)
{
    std::vector<LANGID> found;
    EnumResourceLanguagesA(module, RT_BITMAP, MAKEINTRESOURCEA(id), add_language, reinterpret_cast<LONG_PTR>(&found));
    return found;
}

// The resource's bytes: a BITMAPINFOHEADER, the colour table, then the rows.
// Empty when the module has no such bitmap under that language.
struct RawBitmap {
    const uint8_t *bytes = nullptr;
    DWORD size = 0;

    const BITMAPINFOHEADER &info() const { return *reinterpret_cast<const BITMAPINFOHEADER *>(bytes); }
    const RGBQUAD *colours() const { return reinterpret_cast<const RGBQUAD *>(bytes + info().biSize); }
};

inline RawBitmap raw_bitmap(HMODULE module, UINT32 id, LANGID language)
{
    RawBitmap raw;
    HRSRC found = FindResourceExA(module, RT_BITMAP, MAKEINTRESOURCEA(id), language);
    if (!found)
        return raw;
    HGLOBAL loaded = LoadResource(module, found);
    raw.bytes = static_cast<const uint8_t *>(LockResource(loaded));
    raw.size = SizeofResource(module, found);
    return raw;
}

// A bitmap stored as every gauge of ours stores it: a BITMAPINFOHEADER, one
// plane, uncompressed, rows bottom up (positive height), of the given size and
// depth. Colour table and row sizes are the caller's to check.
inline void expect_plain_bitmap(const RawBitmap &raw, LONG width, LONG height, WORD bits)
{
    ASSERT_NE(raw.bytes, nullptr);
    ASSERT_GE(raw.size, sizeof(BITMAPINFOHEADER));
    const BITMAPINFOHEADER &h = raw.info();
    EXPECT_EQ(h.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(h.biWidth, width);
    EXPECT_EQ(h.biHeight, height) << "rows must be stored bottom up";
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, bits);
    EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
}

inline BOOL CALLBACK add_bitmap_id(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::set<UINT32> *>(ids)->insert(UINT32(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

// The ids of every bitmap resource the module carries.
inline std::set<UINT32> bitmap_ids(HMODULE module)
{
    std::set<UINT32> ids;
    EnumResourceNamesA(module, RT_BITMAP, add_bitmap_id, reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// A bitmap of a gauge's description as the module stores it: under the one
// language given, a plain bitmap of the described size and depth at the
// artwork's 2834 pixels per metre (72 per inch), with a full colour table when
// it has 8 bits and none otherwise, and not a byte more than header, table and
// rows.
inline void expect_stored_bitmap(HMODULE module, const gauge::Bitmap &bitmap, LANGID language)
{
    SCOPED_TRACE(::testing::Message() << bitmap.file << " (bitmap " << bitmap.id << ")");
    EXPECT_EQ(bitmap_languages(module, bitmap.id), std::vector<LANGID>{ language });
    const RawBitmap raw = raw_bitmap(module, bitmap.id, language);
    expect_plain_bitmap(raw, bitmap.width, bitmap.height, WORD(bitmap.bits));
    if (::testing::Test::HasFatalFailure())
        return;
    const BITMAPINFOHEADER &h = raw.info();
    const DWORD expected_colours = bitmap.bits <= 8 ? 1u << bitmap.bits : 0u;
    const DWORD colours = expected_colours && !h.biClrUsed ? 1u << bitmap.bits : h.biClrUsed;
    EXPECT_EQ(colours, expected_colours);
    EXPECT_EQ(h.biXPelsPerMeter, 2834);
    EXPECT_EQ(h.biYPelsPerMeter, 2834);
    const DWORD row = (DWORD(bitmap.width) * DWORD(bitmap.bits) / 8 + 3) & ~3u;
    EXPECT_EQ(raw.size, h.biSize + colours * sizeof(RGBQUAD) + row * DWORD(bitmap.height))
        << "stray bytes after the rows";
}

} // namespace support

#endif
