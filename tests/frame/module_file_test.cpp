// The module files themselves, read as PE files: every module in the output
// folder imports from KERNEL32 only, exports Linkage and ImportTable and nothing
// else, and is at most a few KiB larger than the resources it carries (bitmaps
// and version). Prints each module's measured overhead.
#include "frame_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace {

// How much a module may exceed its resource payload.
const size_t OVERHEAD_LIMIT = 6 * 1024;

// A module file in memory, read with bounds checks: a damaged file fails the
// test instead of crashing it.
class PeFile {
public:
    // Loads the whole file, then checks the headers in the order they depend on each other: the
    // DOS header gives the place of the NT headers, and those say whether this is a 32-bit x86
    // DLL. Every failure is thrown, so the other methods can rely on these headers.
    explicit PeFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open the file");
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        auto &dos = at<IMAGE_DOS_HEADER>(0);
        if (dos.e_magic != IMAGE_DOS_SIGNATURE)
            throw std::runtime_error("no MZ header");
        // The field is signed: a negative value turns into a huge offset here, which at() then
        // rejects.
        nt_offset_ = size_t(dos.e_lfanew);
        auto &nt = at<IMAGE_NT_HEADERS32>(nt_offset_);
        if (nt.Signature != IMAGE_NT_SIGNATURE || nt.FileHeader.Machine != IMAGE_FILE_MACHINE_I386 ||
            nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
            throw std::runtime_error("not a 32-bit x86 PE file");
        if (!(nt.FileHeader.Characteristics & IMAGE_FILE_DLL))
            throw std::runtime_error("not a DLL");
    }

    size_t size() const { return bytes_.size(); }
    const IMAGE_NT_HEADERS32 &nt() const { return at<IMAGE_NT_HEADERS32>(nt_offset_); }
    const IMAGE_DATA_DIRECTORY &directory(int index) const { return nt().OptionalHeader.DataDirectory[index]; }

    // The reference points into bytes_, which is filled once in the constructor, so it holds only
    // while the PeFile lives.
    template <typename T>
    const T &at(size_t offset) const
    {
        // Subtracting, instead of adding sizeof(T) to the offset, cannot wrap around. In a file of
        // 100 bytes a 4-byte read passes at offset 96 and throws at 97, where 3 bytes are left.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            throw std::runtime_error("reads past the end of the file");
        return *reinterpret_cast<const T *>(bytes_.data() + offset);
    }

    // File offset of an address relative to the image base.
    size_t offset_of(DWORD rva) const
    {
        const IMAGE_NT_HEADERS32 &headers = nt();
        // The section table follows the optional header, whose size the file itself states. With
        // the NT headers at 128 and an optional header of 224 bytes it starts at 128 + 24 + 224 =
        // 376.
        size_t first =
            nt_offset_ + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + headers.FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < headers.FileHeader.NumberOfSections; ++i) {
            auto &section = at<IMAGE_SECTION_HEADER>(first + i * sizeof(IMAGE_SECTION_HEADER));
            // Measured by the raw size, since only those bytes exist in the file. For a section at
            // 0x1000 with 0x200 raw bytes stored at 0x400, address 0x1010 gives 0x410, while
            // 0x1200 is no longer in it.
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData)
                return section.PointerToRawData + (rva - section.VirtualAddress);
        }
        throw std::runtime_error("address outside every section");
    }

    std::string string_at(DWORD rva) const
    {
        size_t offset = offset_of(rva);
        size_t end = offset;
        // A string without its terminator ends in the exception from at() at the end of the file.
        while (at<char>(end) != '\0')
            ++end;
        return std::string(bytes_.data() + offset, end - offset);
    }

private:
    std::vector<char> bytes_;
    size_t nt_offset_ = 0;
};

// The count covers the whole function table, with or without names, so comparing it with the names
// shows exports that have only an ordinal.
std::set<std::string> export_names(const PeFile &pe, DWORD *function_count)
{
    std::set<std::string> names;
    *function_count = 0;
    const IMAGE_DATA_DIRECTORY &dir = pe.directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (!dir.Size)
        return names;
    auto &exports = pe.at<IMAGE_EXPORT_DIRECTORY>(pe.offset_of(dir.VirtualAddress));
    *function_count = exports.NumberOfFunctions;
    for (DWORD i = 0; i < exports.NumberOfNames; ++i)
        names.insert(pe.string_at(pe.at<DWORD>(pe.offset_of(exports.AddressOfNames) + i * sizeof(DWORD))));
    return names;
}

std::vector<std::string> imported_libraries(const PeFile &pe)
{
    std::vector<std::string> libraries;
    const IMAGE_DATA_DIRECTORY &dir = pe.directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!dir.Size)
        return libraries;
    // The list ends at a descriptor without a name, not at the directory's size; if that is
    // missing, a bounds check ends the loop.
    for (size_t offset = pe.offset_of(dir.VirtualAddress);; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        auto &descriptor = pe.at<IMAGE_IMPORT_DESCRIPTOR>(offset);
        if (!descriptor.Name)
            break;
        libraries.push_back(pe.string_at(descriptor.Name));
    }
    return libraries;
}

// Bytes of resource data, by resource type; the tree is type, name, language.
struct Resources {
    size_t bitmaps = 0;
    size_t versions = 0;
    // Left out of the payload, so resources of other types count as overhead.
    size_t other = 0;
};

// Offsets inside the tree count from its root at base and are not image addresses, so they bypass
// offset_of().
void add_resources(const PeFile &pe, size_t base, DWORD dir_offset, int level, WORD type, Resources *sum)
{
    auto &dir = pe.at<IMAGE_RESOURCE_DIRECTORY>(base + dir_offset);
    int count = dir.NumberOfNamedEntries + dir.NumberOfIdEntries;
    for (int i = 0; i < count; ++i) {
        auto &entry = pe.at<IMAGE_RESOURCE_DIRECTORY_ENTRY>(base + dir_offset + sizeof dir +
                                                            i * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY));
        // Only the top level holds types; further down the ids are names and languages, so the
        // type is handed on. A type given by name becomes 0 and is summed under other.
        WORD entry_type = level == 0 ? (entry.NameIsString ? 0 : entry.Id) : type;
        if (entry.DataIsDirectory) {
            // Bounds the recursion, so a directory that points back to itself cannot exhaust the
            // stack.
            if (level > 2)
                throw std::runtime_error("resource tree deeper than type, name, language");
            add_resources(pe, base, entry.OffsetToDirectory, level + 1, entry_type, sum);
            continue;
        }
        size_t bytes = pe.at<IMAGE_RESOURCE_DATA_ENTRY>(base + entry.OffsetToData).Size;
        if (entry_type == WORD(uintptr_t(RT_BITMAP)))
            sum->bitmaps += bytes;
        else if (entry_type == WORD(uintptr_t(RT_VERSION)))
            sum->versions += bytes;
        else
            sum->other += bytes;
    }
}

Resources resources(const PeFile &pe)
{
    Resources sum;
    const IMAGE_DATA_DIRECTORY &dir = pe.directory(IMAGE_DIRECTORY_ENTRY_RESOURCE);
    if (dir.Size)
        add_resources(pe, pe.offset_of(dir.VirtualAddress), 0, 0, 0, &sum);
    return sum;
}

} // namespace

TEST(ModuleFile, KernelImportsTwoExportsAndASmallOverhead)
{
    for (const std::string &file : frametest::modules_under_test()) {
        SCOPED_TRACE(file);
        // Caught per file, so one damaged module fails the test and the rest are still measured.
        try {
            PeFile pe(file);

            DWORD function_count = 0;
            EXPECT_EQ(export_names(pe, &function_count), (std::set<std::string>{ "ImportTable", "Linkage" }));
            EXPECT_EQ(function_count, 2u) << "exports by ordinal only";

            for (const std::string &library : imported_libraries(pe))
                EXPECT_EQ(_stricmp(library.c_str(), "KERNEL32.dll"), 0) << "imports from " << library;

            Resources carried = resources(pe);
            EXPECT_GT(carried.versions, 0u) << "no version resource";
            size_t payload = carried.bitmaps + carried.versions;
            // Capped because the sizes are unsigned: a damaged file could claim 9000 payload bytes
            // in 8000, which gives 0 here instead of wrapping to a huge number.
            size_t overhead = pe.size() - std::min(payload, pe.size());
            std::printf("module overhead: %-40s %6zu bytes = %6zu bitmap + %4zu version + %5zu overhead (limit %zu)\n",
                        file.c_str(), pe.size(), carried.bitmaps, carried.versions, overhead, OVERHEAD_LIMIT);
            EXPECT_LE(overhead, OVERHEAD_LIMIT);
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
    }
}
