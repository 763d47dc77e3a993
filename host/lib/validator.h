// The record validator: one bounded walk of a gauge module as it lies mapped
// in memory (its exports, Linkage, ImportTable, gauge header, element tree,
// scale tables, mouse area list, bitmaps and version resource) that reports
// what is wrong as findings, each under a rule of rules.h, and gives the host
// its own copies of every record it needs (the Model).
//
// The walk reads module memory only through a MappedImage: the module's
// sections with their addresses, sizes and flags, every read checked against
// them. It never follows a pointer taken from the module itself, runs no
// module code (value callbacks are probed through a Prober the caller gives)
// and uses no system call, so it builds and runs anywhere: in the host on the
// loaded module, and natively on a module file mapped in a buffer.
#ifndef HOST_LIB_VALIDATOR_H
#define HOST_LIB_VALIDATOR_H

#include "gauge_codes.h"
#include "rules.h"

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace panelhost {

// Any failure of a module or its data, as one line naming what is wrong.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- pictures

// A picture, 0xAARRGGBB per pixel (not premultiplied), rows top down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint32_t &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The transparent surround of a gauge picture: pure black (000000) is the
// transparent colour, so it may only stand in one region that reaches the
// picture's border; a black pixel elsewhere would be a hole in the instrument.
inline bool is_black(uint32_t pixel) { return (pixel & 0x00FFFFFF) == 0; }
struct Pixel {
    int x, y;
};
// Black pixels that cannot be reached from the border through black
// neighbours (left, right, up, down): holes inside the picture, in rows.
std::vector<Pixel> black_holes(const Image &image);

// The largest side of a bitmap the host decodes; no gauge needs more, and no
// picture sized from module data can then take more than 64 MiB.
constexpr int32_t BITMAP_SIDE_MAX = 4096;

// Decodes a device-independent bitmap as a bitmap resource holds it: a
// BITMAPINFOHEADER, for 8 bits a colour table, then bottom-up rows padded to
// 4 bytes; uncompressed, one plane, 24 or 8 bits. Every pixel comes out opaque.
// Throws Error on anything else; never reads outside data[0, size).
Image decode_dib(const uint8_t *data, size_t size);

// The width and height a bitmap's header gives, the header checked as
// decode_dib checks it (and throwing as it does): what decoding it would
// cost, known before anything is allocated for it.
struct DibSize {
    int32_t width, height;
};
DibSize dib_size(const uint8_t *data, size_t size);

// ---------------------------------------------------------------- the mapped module

// IMAGE_SCN_* flags of a section, as the section table gives them.
enum : uint32_t {
    SECTION_CODE = 0x00000020,
    SECTION_INITIALISED_DATA = 0x00000040,
    SECTION_EXECUTE = 0x20000000,
    SECTION_READ = 0x40000000,
    SECTION_WRITE = 0x80000000,
};

struct MappedSection {
    std::string name;
    uint32_t address = 0;             // where it is mapped
    uint32_t size = 0;                // bytes mapped there
    uint32_t flags = 0;               // SECTION_*
    const uint8_t *bytes = nullptr;   // its contents, size bytes
};

// A module image as a loader maps it: the headers and each section at their
// addresses. Every read is checked against the sections; nothing else of the
// address space is reachable through it.
class MappedImage {
public:
    MappedImage() = default;
    // base: where the image starts; size: its extent from the headers; the
    // headers themselves are the first "section" (read-only).
    MappedImage(uint32_t base, uint32_t size, std::vector<MappedSection> sections);

    uint32_t base() const { return base_; }
    uint32_t size() const { return size_; }
    const std::vector<MappedSection> &sections() const { return sections_; }
    // The section holding all of [address, address + length), or null.
    const MappedSection *section(uint32_t address, uint32_t length) const;
    // Copies [address, address + length) out if one section holds it all.
    bool read(uint32_t address, void *out, uint32_t length) const;
    // The same bytes where they lie, without a copy; null unless one
    // readable section holds them all.
    const uint8_t *view(uint32_t address, uint32_t length) const;
    template <typename T> std::optional<T> get(uint32_t address) const
    {
        T value;
        if (!read(address, &value, sizeof value))
            return std::nullopt;
        return value;
    }
    // A NUL-ended string of at most max_length characters; nothing when it
    // has no end inside its section.
    std::optional<std::string> string(uint32_t address, size_t max_length) const;

private:
    uint32_t base_ = 0;
    uint32_t size_ = 0;
    std::vector<MappedSection> sections_;
};

// What the image's headers say, read from the first bytes of the image.
struct SectionHeader {
    std::string name;
    uint32_t rva = 0;                 // from the image's base
    uint32_t virtual_size = 0;
    uint32_t file_offset = 0;
    uint32_t file_size = 0;
    uint32_t flags = 0;
};
struct ImageLayout {
    uint32_t image_base = 0;          // preferred base
    uint32_t image_size = 0;
    uint32_t headers_size = 0;
    uint32_t entry_point = 0;         // rva
    uint32_t export_rva = 0, export_size = 0;
    uint32_t resource_rva = 0, resource_size = 0;
    std::vector<SectionHeader> sections;
};
// The layout of a 32-bit module from its header bytes; throws Error naming
// what does not hold.
ImageLayout read_layout(const uint8_t *headers, size_t size);

// A module file mapped into memory the way the system's loader would (the
// headers, then every section's data at its address, the rest zero), at its
// preferred base. For reading modules where they cannot be loaded.
struct MappedFile {
    std::vector<uint8_t> memory;      // the image, image_size bytes
    MappedImage image;
};
MappedFile map_module_file(const uint8_t *file, size_t size);   // throws Error

// One resource of the image: its type, id and language, and its data.
struct Resource {
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t language = 0;
    uint32_t address = 0;             // of its data, in the image
    uint32_t size = 0;
};

// Every resource of the image with integer ids, from its resource directory;
// throws Error naming what is malformed.
std::vector<Resource> read_resources(const MappedImage &image, uint32_t directory_rva, uint32_t directory_size);

// The version resource's fixed and string parts that a gauge module carries.
struct VersionInfo {
    uint32_t file_version_ms = 0, file_version_ls = 0;
    uint32_t product_version_ms = 0, product_version_ls = 0;
    std::map<std::string, std::map<std::string, std::string>> strings;   // block ("040904b0") -> key -> text
};
// Throws Error naming what is malformed.
VersionInfo read_version_info(const uint8_t *data, size_t size);

// ---------------------------------------------------------------- findings and the model

struct Finding {
    const Rule *rule;
    std::string record;               // "Linkage", "element 0x1100", "mouse area 2", "bitmap 0x100", ...
    std::string message;
};

struct Point {
    int32_t x = 0, y = 0;
};
struct Box {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct ScaleEntry {
    Point point;
    double value = 0.0;
};

// An element as the host keeps it after validation.
struct ElementModel {
    uint32_t address = 0;             // of the record in the module
    uint32_t type = 0;                // ELEMENT_TYPE_*
    uint32_t resource_id = 0;
    Point position;
    Point offset;
    uint32_t image_flags = 0;
    // Needle and icon.
    MODULE_VAR_TOKEN token = 0;
    uint32_t value_callback = 0;      // address, 0: none
    // Needle.
    std::vector<ScaleEntry> scale;
    // Icon.
    uint32_t switch_type = 0;
    uint32_t picture_count = 0;

    bool dynamic() const { return type == ELEMENT_TYPE_NEEDLE || type == ELEMENT_TYPE_ICON; }
    uint32_t image_count() const { return type == ELEMENT_TYPE_ICON ? picture_count : 1; }
};

struct MouseArea {
    uint32_t kind = 0;                // MOUSE_RECT_*
    Box box;
    int32_t cursor = 0;
    uint32_t help_id = 0;
    uint32_t flags = 0;               // MOUSE_* actions
    uint32_t event_id = 0;
    uint32_t function = 0;            // address, 0: none
    uint32_t data = 0;
};

// A record as the walk met it, kept so that modules can be listed and
// compared field by field.
enum class RecordKind {
    linkage,
    import_table,
    gauge_header,
    gauge_name,
    element_list,
    static_image,
    needle,
    icon,
    next_elements,
    scale_table,
    failure_list,
    mouse_area,
};
struct RecordCopy {
    RecordKind kind;
    std::string name;                 // as findings name it
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

// Everything the host reads from a module, copied once, after validation.
struct Model {
    // Linkage and ImportTable.
    uint32_t linkage = 0;             // record addresses
    uint32_t import_table = 0;
    uint32_t module_init = 0, module_deinit = 0;
    // The gauge header.
    uint32_t header = 0;
    std::string gauge_name;
    uint32_t routines[7] = {};        // query, install, initialize, update, generate, draw, kill; 0: the host's own
    uint32_t service_callback = 0;
    // The element tree in drawing order, root first, and the mouse areas from
    // the parent to the end of the list.
    std::vector<ElementModel> elements;
    std::vector<MouseArea> mouse;
    // Every bitmap the elements name, decoded, by resource id.
    std::map<uint32_t, Image> bitmaps;
    // Every record the walk read, in the order it met them.
    std::vector<RecordCopy> records;

    const ElementModel &root() const { return elements.front(); }
    const Image &background() const { return bitmaps.at(root().resource_id); }
    const Image &image_of(const ElementModel &e, uint32_t k = 0) const { return bitmaps.at(e.resource_id + k); }
};

// Offsets of the fields the host writes into, from their record's address.
constexpr uint32_t IMPORT_PANELS_FIELD = 4;      // ImportTable entry 0's service table pointer
constexpr uint32_t SOURCE_VALUE_FIELD = 80;      // a needle's or icon's source variable, current value
constexpr uint32_t SOURCE_OLD_VALUE_FIELD = 88;  // and its value at the previous update

// Runs a value callback for the validator: stores value as the element's
// current value and calls the callback with the element, as the host does at
// an update. Gives the callback's result, or why the call failed (the rule
// and a message that names the callback); record names the element.
struct Probe {
    std::optional<double> value;
    const Rule *rule = nullptr;
    std::string failure;
};
class Prober {
public:
    virtual ~Prober() = default;
    virtual Probe value_callback(uint32_t callback, uint32_t element, double value, const std::string &record) = 0;
};

struct ValidateOptions {
    std::string file_stem;            // the module's file name without extension
    std::vector<MODULE_VAR_TOKEN> known_tokens;
    // Loading: stop at the first unusable finding, and skip the advisory
    // rules that take time (artwork). Checking: walk everything.
    bool stop_at_unusable = false;
    Prober *prober = nullptr;         // value callbacks are probed only with one
    // Told of each finding as the walk makes it, before a probe that might not
    // return: a checker streams them.
    std::function<void(const Finding &)> found;
};

struct Validation {
    std::vector<Finding> findings;
    Model model;                      // complete only when usable()

    bool usable() const;
    const Finding *first_unusable() const;
};

Validation validate(const MappedImage &image, const ValidateOptions &options);

// The limits of the walk, one set for every caller.
struct Limits {
    static constexpr int tree_depth = 8;
    static constexpr int children = 64;
    static constexpr int elements = 256;
    static constexpr uint32_t pictures = 64;
    static constexpr uint64_t bitmap_pixels = uint64_t(32) << 20;   // all bitmaps together
    static constexpr uint32_t scale_entries = 256;
    static constexpr int mouse_records = 64;
    static constexpr int failure_records = 16;
    static constexpr size_t name_length = 256;
    static constexpr size_t exports = 64;
    static constexpr size_t resources = 4096;
};

// Every record of the model, field by field, one field a line; a pointer
// shows as the record it points into ("-> element 0x1100"), a routine as
// "routine", so that two builds of one module list alike when they hand the
// host the same records.
std::string list_records(const Model &model);

// "<file>: <record>: <message> [<rule>]", the one line a finding prints as.
std::string finding_line(const std::string &file, const Finding &f);

} // namespace panelhost

#endif
