// The mapped module: reads checked against the image's sections, its layout
// from the headers, a module file mapped as a loader would map it, and the
// resource directory and version resource read through the same checks. All
// of it from bytes alone; no system call looks at the module here.
#include "validator.h"

#include <string.h>

#include <algorithm>

namespace panelhost {

namespace {

// Puts the value together byte by byte, so p needs no alignment and the result is the same on any
// host. Neither helper checks bounds: the caller must already know that two or four bytes lie at
// p.
uint32_t u16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t u32(const uint8_t *p) { return u16(p) | u16(p + 2) << 16; }

// Where the headers keep what we read, little-endian.
constexpr uint16_t DOS_MAGIC = 0x5A4D;            // "MZ"
constexpr uint32_t AT_NEW_HEADER = 0x3C;
constexpr uint32_t PE_MAGIC = 0x00004550;         // "PE\0\0"
constexpr uint32_t MACHINE_I386 = 0x014C;
constexpr uint32_t OPTIONAL_MAGIC_32 = 0x010B;
// The two AT_ offsets count from the file header, which starts four bytes after the PE signature.
constexpr uint32_t FILE_HEADER_SIZE = 20, AT_SECTION_COUNT = 2, AT_OPTIONAL_SIZE = 16;
// Offsets from the start of the optional header in its 32-bit form. AT_DIRECTORIES is also the
// least size read_layout accepts for that header, so each fixed field before it can be read
// without a check of its own.
constexpr uint32_t AT_ENTRY = 16, AT_IMAGE_BASE = 28, AT_IMAGE_SIZE = 56, AT_HEADERS_SIZE = 60,
                   AT_DIRECTORY_COUNT = 92, AT_DIRECTORIES = 96;
constexpr uint32_t DIRECTORY_EXPORT = 0, DIRECTORY_RESOURCE = 2;
constexpr uint32_t SECTION_HEADER_SIZE = 40;
constexpr uint32_t SECTIONS_MAX = 96;
// No gauge module comes near this; it bounds what mapping a file may allocate.
constexpr uint32_t IMAGE_SIZE_MAX = 64u << 20;

constexpr uint32_t RESOURCE_DIRECTORY_SIZE = 16, RESOURCE_ENTRY_SIZE = 8, RESOURCE_DATA_SIZE = 16;
// In a resource entry this bit has two uses: in the first word it marks a name given as a string,
// in the second an offset that leads to another directory rather than to a data entry.
constexpr uint32_t HIGH_BIT = 0x80000000u;
constexpr uint32_t RESOURCE_ID_MAX = 0xFFFF;

} // namespace

// ---------------------------------------------------------------- the mapped image

MappedImage::MappedImage(uint32_t base, uint32_t size, std::vector<MappedSection> sections)
    : base_(base), size_(size), sections_(std::move(sections))
{
}

// Finds the one section that holds the whole range; a range running from one section into the next
// gets null even if the two touch. Comparing by subtraction keeps address + length from wrapping.
// With a section at 0x1000 of size 0x200, address 0x11F0 and length 0x20 leave only 0x10 bytes, so
// it is refused. A zero length is accepted right at a section's end. The pointer refers into
// sections_ and lives no longer than the image.
const MappedSection *MappedImage::section(uint32_t address, uint32_t length) const
{
    for (const MappedSection &s : sections_)
        if (address >= s.address && address - s.address <= s.size && length <= s.size - (address - s.address))
            return &s;
    return nullptr;
}

// Adds to section() that the range must be flagged readable and have bytes behind it. The pointer
// is borrowed from whoever owns those bytes; nothing is copied.
const uint8_t *MappedImage::view(uint32_t address, uint32_t length) const
{
    const MappedSection *s = section(address, length);
    if (!s || !(s->flags & SECTION_READ) || !s->bytes)
        return nullptr;
    return s->bytes + (address - s->address);
}

// All or nothing: when the range fails the checks, out is left untouched.
bool MappedImage::read(uint32_t address, void *out, uint32_t length) const
{
    const uint8_t *bytes = view(address, length);
    if (!bytes)
        return false;
    // An empty read copies nothing; its buffer may be no buffer at all.
    if (length)
        memcpy(out, bytes, length);
    return true;
}

std::optional<std::string> MappedImage::string(uint32_t address, size_t max_length) const
{
    const MappedSection *s = section(address, 1);
    if (!s || !(s->flags & SECTION_READ) || !s->bytes)
        return std::nullopt;
    const size_t start = address - s->address;
    // max_length does not count the terminator, hence the one more byte. With max_length 4, "ABCD"
    // and its zero are found, while "ABCDE" yields nothing. The search also stops at the section's
    // end, and section() with length 1 has made sure at least one byte is there.
    const size_t room = std::min<size_t>(s->size - start, max_length + 1);
    const uint8_t *p = s->bytes + start;
    const void *end = memchr(p, 0, room);
    if (!end)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(p), static_cast<const uint8_t *>(end) - p);
}

// ---------------------------------------------------------------- the headers

ImageLayout read_layout(const uint8_t *h, size_t size)
{
    if (size < AT_NEW_HEADER + 4 || u16(h) != DOS_MAGIC)
        throw Error("not a module: no DOS header");
    const uint32_t nt = u32(h + AT_NEW_HEADER);
    // nt comes from the file and may be anything, so it is compared with size before the
    // subtraction, which would otherwise wrap. Passing this also means optional_at below is at
    // most size.
    if (nt > size || size - nt < 4 + FILE_HEADER_SIZE || u32(h + nt) != PE_MAGIC)
        throw Error("not a module: no PE header inside the headers");
    const uint8_t *file_header = h + nt + 4;
    if (u16(file_header) != MACHINE_I386)
        throw Error("not a 32-bit x86 module (machine " + std::to_string(u16(file_header)) + ")");
    const uint32_t section_count = u16(file_header + AT_SECTION_COUNT);
    const uint32_t optional_size = u16(file_header + AT_OPTIONAL_SIZE);
    const size_t optional_at = nt + 4 + FILE_HEADER_SIZE;
    if (optional_size < AT_DIRECTORIES || size - optional_at < optional_size)
        throw Error("the optional header is truncated");
    const uint8_t *o = h + optional_at;
    if (u16(o) != OPTIONAL_MAGIC_32)
        throw Error("not a 32-bit module (optional header magic " + std::to_string(u16(o)) + ")");

    ImageLayout l;
    l.entry_point = u32(o + AT_ENTRY);
    l.image_base = u32(o + AT_IMAGE_BASE);
    l.image_size = u32(o + AT_IMAGE_SIZE);
    l.headers_size = u32(o + AT_HEADERS_SIZE);
    // Checked here because map_module_file allocates this many bytes on the header's word alone.
    if (l.image_size == 0 || l.image_size > IMAGE_SIZE_MAX)
        throw Error("image size " + std::to_string(l.image_size) + " is out of range");
    if (l.headers_size == 0 || l.headers_size > l.image_size)
        throw Error("headers size " + std::to_string(l.headers_size) + " does not fit the image");
    // Summed in 64 bits, since a 32-bit sum would wrap and pass. An image ending exactly at 4 GiB
    // is still accepted.
    if (uint64_t(l.image_base) + l.image_size > 0x100000000ull)
        throw Error("the image does not fit the 32-bit address space at its base");
    // The claimed count is cut to what the optional header has room for: a size of 224 leaves (224
    // - 96) / 8 = 16 entries, whatever the count field says.
    const uint32_t directories = std::min<uint32_t>(u32(o + AT_DIRECTORY_COUNT), (optional_size - AT_DIRECTORIES) / 8);
    // A directory the header does not have leaves its two fields in the layout as they were; it is
    // not an error.
    auto directory = [&](uint32_t k, uint32_t &rva, uint32_t &bytes) {
        if (k >= directories)
            return;
        rva = u32(o + AT_DIRECTORIES + 8 * k);
        bytes = u32(o + AT_DIRECTORIES + 8 * k + 4);
        if (rva > l.image_size || bytes > l.image_size - rva)
            throw Error("data directory " + std::to_string(k) + " lies outside the image");
    };
    directory(DIRECTORY_EXPORT, l.export_rva, l.export_size);
    directory(DIRECTORY_RESOURCE, l.resource_rva, l.resource_size);

    if (section_count == 0 || section_count > SECTIONS_MAX)
        throw Error(std::to_string(section_count) + " sections");
    const size_t table_at = optional_at + optional_size;
    if (size - table_at < size_t(section_count) * SECTION_HEADER_SIZE)
        throw Error("the section table is truncated");
    // Starting from the end of the headers makes the first section subject to the same overlap
    // test as the later ones.
    uint32_t end_of_last = l.headers_size;
    for (uint32_t k = 0; k < section_count; ++k) {
        const uint8_t *s = h + table_at + k * SECTION_HEADER_SIZE;
        SectionHeader sh;
        // A name that fills all eight bytes has no terminator, so the length must be bounded.
        sh.name.assign(reinterpret_cast<const char *>(s), strnlen(reinterpret_cast<const char *>(s), 8));
        sh.virtual_size = u32(s + 8);
        sh.rva = u32(s + 12);
        sh.file_size = u32(s + 16);
        sh.file_offset = u32(s + 20);
        sh.flags = u32(s + 36);
        // A section without a virtual size takes its file size instead. The result is stored back
        // into virtual_size, so users of the layout need not repeat the choice.
        const uint32_t extent = sh.virtual_size ? sh.virtual_size : sh.file_size;
        // A loader maps sections in ascending order, each after the last.
        if (sh.rva < end_of_last || sh.rva > l.image_size || extent > l.image_size - sh.rva)
            throw Error("section " + std::to_string(k) + " (" + sh.name + ") overlaps another or leaves the image");
        end_of_last = sh.rva + extent;
        sh.virtual_size = extent;
        l.sections.push_back(sh);
    }
    return l;
}

MappedFile map_module_file(const uint8_t *file, size_t size)
{
    const ImageLayout l = read_layout(file, size);
    MappedFile m;
    // Zeroed first, so whatever the file does not supply reads as zero. The sections below point
    // into this buffer, so it must not be resized once they are made.
    m.memory.assign(l.image_size, 0);
    memcpy(m.memory.data(), file, std::min<size_t>(size, l.headers_size));
    std::vector<MappedSection> sections;
    // The headers become a readable section of their own, as addresses in them would otherwise
    // belong to no section. Addresses use the base the headers ask for, so no relocation is
    // applied.
    sections.push_back({ "(headers)", l.image_base, l.headers_size, SECTION_READ, m.memory.data() });
    for (const SectionHeader &s : l.sections) {
        // A section whose data would start at or past the end of the file is not refused; it stays
        // all zeros.
        if (s.file_offset < size) {
            // The smallest of three bounds: what the section has in the file, what it occupies in
            // memory, and what the file still holds. With 0x200 bytes in the file and a virtual
            // size of 0x1000, 0x200 are copied and 0xE00 stay zero; with a virtual size of 0x180,
            // the last 0x80 file bytes are dropped.
            const size_t n = std::min<size_t>({ s.file_size, s.virtual_size, size - s.file_offset });
            memcpy(m.memory.data() + s.rva, file + s.file_offset, n);
        }
        sections.push_back({ s.name, l.image_base + s.rva, s.virtual_size, s.flags, m.memory.data() + s.rva });
    }
    m.image = MappedImage(l.image_base, l.image_size, std::move(sections));
    return m;
}

// ---------------------------------------------------------------- resources

std::vector<Resource> read_resources(const MappedImage &image, uint32_t directory_rva, uint32_t directory_size)
{
    std::vector<Resource> found;
    if (!directory_rva)
        return found;
    const uint32_t root = image.base() + directory_rva;
    if (!image.section(root, directory_size))
        throw Error("the resource directory does not lie within one section");
    // Every table of the directory lies inside the directory's own extent.
    auto table = [&](uint32_t offset, uint32_t bytes) {
        std::vector<uint8_t> t(bytes);
        if (offset > directory_size || bytes > directory_size - offset || !image.read(root + offset, t.data(), bytes))
            throw Error("a resource table at offset " + std::to_string(offset) + " lies outside the directory");
        return t;
    };
    struct Entry {
        uint32_t id;
        uint32_t offset;
        bool directory;
    };
    // Reads one directory: a 16-byte head with the counts of named and numbered entries at 12 and
    // 14, then 8 bytes for each entry. The count is capped before the entries are fetched, which
    // bounds the allocation. level serves only the error text.
    auto entries = [&](uint32_t offset, const char *level) {
        const std::vector<uint8_t> d = table(offset, RESOURCE_DIRECTORY_SIZE);
        const uint32_t named = u16(&d[12]), ids = u16(&d[14]);
        if (named + ids > Limits::resources)
            throw Error("a resource directory of " + std::to_string(named + ids) + " entries");
        const std::vector<uint8_t> e = table(offset + RESOURCE_DIRECTORY_SIZE, (named + ids) * RESOURCE_ENTRY_SIZE);
        std::vector<Entry> out;
        for (uint32_t k = 0; k < named + ids; ++k) {
            const uint32_t name = u32(&e[k * RESOURCE_ENTRY_SIZE]), to = u32(&e[k * RESOURCE_ENTRY_SIZE + 4]);
            // Named resources are not ours to read; their ids are strings.
            if (name & HIGH_BIT)
                continue;
            if (name > RESOURCE_ID_MAX)
                throw Error(std::string("resource ") + level + " " + std::to_string(name) + " does not fit 16 bits");
            // For example, the words 0x10 and 0x80000018 give id 16 and a further directory at
            // offset 0x18. Offsets count from the start of the resource directory.
            out.push_back({ name, to & ~HIGH_BIT, (to & HIGH_BIT) != 0 });
        }
        return out;
    };
    // The tree is walked by three nested loops, one for each level, instead of by recursion, so an
    // offset pointing back to an earlier directory cannot make the walk endless.
    for (const Entry &type : entries(0, "type")) {
        if (!type.directory)
            throw Error("resource type " + std::to_string(type.id) + " has no directory of names");
        for (const Entry &name : entries(type.offset, "id")) {
            if (!name.directory)
                throw Error("resource " + std::to_string(name.id) + " has no directory of languages");
            for (const Entry &language : entries(name.offset, "language")) {
                if (language.directory)
                    throw Error("resource " + std::to_string(name.id) + " nests deeper than its languages");
                const std::vector<uint8_t> data = table(language.offset, RESOURCE_DATA_SIZE);
                Resource r{ type.id, name.id, language.id, u32(&data[0]), u32(&data[4]) };
                // Unlike the table offsets, this address is relative to the image and may lie
                // outside the directory, so it is checked against the image, then turned into an
                // absolute address and checked against the sections. Whether that section is
                // readable shows only when the data is read.
                if (r.address > image.size() || r.size > image.size() - r.address)
                    throw Error("resource " + std::to_string(r.id) + "'s data lies outside the image");
                r.address += image.base();
                if (!image.section(r.address, r.size))
                    throw Error("resource " + std::to_string(r.id) + "'s data does not lie within one section");
                found.push_back(r);
                // The cap in entries holds for one directory; this one holds for the total, which
                // nested directories could multiply.
                if (found.size() > Limits::resources)
                    throw Error("more than " + std::to_string(Limits::resources) + " resources");
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------- the version resource

namespace {

constexpr uint32_t FIXED_INFO_SIGNATURE = 0xFEEF04BD;
constexpr uint32_t FIXED_INFO_SIZE = 52;
constexpr int VERSION_DEPTH_MAX = 4;

// One block of the version resource: {length, value length, type, key, value, children}.
struct VersionBlock {
    std::string key;
    // The pointers refer into the caller's data, which must outlive the block. Children lie
    // between children and end.
    const uint8_t *value = nullptr;
    size_t value_bytes = 0;
    const uint8_t *children = nullptr, *end = nullptr;
};

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

// Reads the block at p (whose parent ends at limit); text values count in
// UTF-16 units, binary ones in bytes.
VersionBlock version_block(const uint8_t *base, const uint8_t *p, const uint8_t *limit)
{
    if (limit - p < 6)
        throw Error("a version block is truncated");
    const size_t length = u16(p), value_length = u16(p + 2), type = u16(p + 4);
    if (length < 6 || length > size_t(limit - p))
        throw Error("a version block's length " + std::to_string(length) + " does not fit its parent");
    VersionBlock b;
    b.end = p + length;
    const uint8_t *q = p + 6;
    for (;;) {
        // Tested before each unit, so a key without a terminator ends in an error at the block's
        // end instead of running into the next block.
        if (b.end - q < 2)
            throw Error("a version block's key has no end");
        const uint32_t c = u16(q);
        q += 2;
        if (!c)
            break;
        b.key += c < 0x80 ? char(c) : '?';
    }
    // Padding is measured from the start of the whole resource, not from this block. For the root,
    // 6 header bytes and the 32 bytes of "VS_VERSION_INFO" with its zero end at 38, so the value
    // starts at 40.
    q = base + align4(size_t(q - base));
    const size_t value_bytes = type == 1 ? value_length * 2 : value_length;
    // Rounding up can carry q past the block's end, so that is tested first; the difference would
    // otherwise turn into a huge size.
    if (q > b.end || value_bytes > size_t(b.end - q))
        throw Error("the value of version block \"" + b.key + "\" does not fit it");
    b.value = q;
    b.value_bytes = value_bytes;
    // Clamped because the padding after the value may reach past the block; children then equals
    // end and there is nothing to walk.
    b.children = std::min(b.end, base + align4(size_t(q + value_bytes - base)));
    return b;
}

// Stops at the first zero or at the end of the bytes, so a value without a terminator is fine and
// an odd last byte is ignored. Each unit outside ASCII becomes one '?'.
std::string utf16_text(const uint8_t *p, size_t bytes)
{
    std::string s;
    for (size_t k = 0; k + 1 < bytes; k += 2) {
        const uint32_t c = u16(p + k);
        if (!c)
            break;
        s += c < 0x80 ? char(c) : '?';
    }
    return s;
}

// Descends by depth: under the root only StringFileInfo is entered, its children are the string
// tables, whose keys are passed down as table, and their children are the strings themselves.
// Other blocks under the root are checked for form and skipped. A key repeated within one table
// keeps its last value.
void version_children(const uint8_t *base, const VersionBlock &parent, int depth, VersionInfo &info,
                      const std::string &table)
{
    if (depth > VERSION_DEPTH_MAX)
        throw Error("the version resource nests too deep");
    // Fewer than six bytes left cannot hold a block header and are taken as padding. The walk must
    // end, since version_block refuses lengths under six and p therefore moves on each time.
    for (const uint8_t *p = parent.children; p + 6 <= parent.end;) {
        const VersionBlock b = version_block(base, p, parent.end);
        if (depth == 1 && b.key == "StringFileInfo")
            version_children(base, b, depth + 1, info, "");
        else if (depth == 2 && table.empty())
            version_children(base, b, depth + 1, info, b.key);
        else if (depth == 3)
            info.strings[table][b.key] = utf16_text(b.value, b.value_bytes);
        // A block's length need not cover the padding after it, so the next sibling is sought at
        // the next multiple of four.
        p = base + align4(size_t(b.end - base));
    }
}

} // namespace

VersionInfo read_version_info(const uint8_t *data, size_t size)
{
    const VersionBlock root = version_block(data, data, data + size);
    if (root.key != "VS_VERSION_INFO")
        throw Error("the version resource does not start with VS_VERSION_INFO");
    VersionInfo info;
    // The size is tested first, so the signature and the fields read below, up to byte 24, are
    // known to be there.
    if (root.value_bytes < FIXED_INFO_SIZE || u32(root.value) != FIXED_INFO_SIGNATURE)
        throw Error("the version resource has no fixed file information");
    info.file_version_ms = u32(root.value + 8);
    info.file_version_ls = u32(root.value + 12);
    info.product_version_ms = u32(root.value + 16);
    info.product_version_ls = u32(root.value + 20);
    version_children(data, root, 1, info, "");
    return info;
}

} // namespace panelhost
