// The record validator's walk: the exports, Linkage, ImportTable, gauge
// header, element tree, bitmaps, mouse area list and version resource of a
// mapped module, in the order the host meets them. Every record is copied out
// of the image once, through the image's checked reads, and judged on the
// copy; the host then works from the model the walk fills in.
#include "records32.h"
#include "validator.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <limits>
#include <set>

namespace panelhost {

namespace {

constexpr uint32_t RESOURCE_BITMAP = 2, RESOURCE_VERSION = 16;
// Upper end of the 16-bit resource ids; element() tests an element's whole run of images against
// it, not just the first id.
constexpr uint32_t RESOURCE_ID_MAX = 0xFFFF;
constexpr uint32_t VERSION_ID = 1;

// Size of the PE export directory and the byte offsets of the five fields that exports() picks out
// of its raw copy with u32().
constexpr size_t EXPORT_DIRECTORY_SIZE = 40;
constexpr uint32_t AT_FUNCTION_COUNT = 20, AT_NAME_COUNT = 24, AT_FUNCTIONS = 28, AT_NAMES = 32, AT_ORDINALS = 36;

// What the frame puts into every module's version resource.
const char VERSION_TABLE[] = "040904b0";
// Expected texts of the version resource; version() compares them exactly, so case and spacing
// count.
const char VERSION_TEXT[] = "1.0";
const char PRODUCT_NAME[] = "Flightsimulator gauge";
constexpr uint32_t VERSION_1_0 = 0x00010000;   // 1.0 in the high word, .0.0 in the low

// Indexed like the gauge header's routines array, so the order must match it: header() reports a
// bad routines[k] under ROUTINE_NAMES[k].
const char *const ROUTINE_NAMES[7] = { "query routine",    "install routine", "initialize routine", "update routine",
                                       "generate routine", "draw routine",    "kill routine" };
// Indexed by the mouse record kind, starting with the end of list at 0. mouse_list() refuses kinds
// above MOUSE_RECT_END_PARENT before it looks a name up here.
const char *const MOUSE_KIND_NAMES[] = { "end of list", "parent", "child", "end of parent" };

// Seventeen significant digits tell neighbouring doubles apart, which matters when a callback
// misses the end of its table by a single step. The price is that 0.1 prints as
// 0.10000000000000001.
std::string number_text(double v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The longest result, 0xFFFFFFFF, takes 11 bytes with its terminator, so the buffer holds every
// 32-bit value.
std::string hex_text(uint32_t v)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%X", unsigned(v));
    return buf;
}

std::string point_text(r32::Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Assembles little-endian values byte by byte, so p needs no alignment: the bytes 34 12 give
// 0x1234.
uint32_t u16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t u32(const uint8_t *p) { return u16(p) | u16(p + 2) << 16; }

// How the host uses a record, which decides the section it may lie in.
enum class Use { read, write };

// A stretch of the module that the host uses, from address up to but not including address + size.
// place() notes these down for overlaps(), which needs to know whether the host writes there and
// what to call the record.
struct Region {
    uint32_t address, size;
    bool written;
    std::string record;
};

// Raised to end the walk at the first unusable finding, when loading.
struct Stop {};

// One pass over one module. Each stage leaves in the members what later stages need: layout_ leads
// to the exports and resources, the exports to Linkage, Linkage to the gauge header, and the
// header to the element tree and mouse list. Findings go through add(), record placement through
// take() and place(). The visited elements, regions and pixel total build up during the pass, so a
// second module needs a new Walk.
class Walk {
public:
    Walk(const MappedImage &image, const ValidateOptions &options, Validation &out)
        : image_(image), o_(options), out_(out), m_(out.model)
    {
    }

    // The order is a chain of dependencies. A stage that returns false has left nothing for the
    // next to start from, so the walk ends there, while a bad ImportTable or resource directory
    // lets it go on. Stop, thrown by add(), ends the walk from any depth and leaves the findings
    // and the model as filled so far.
    void run()
    {
        try {
            if (!headers())
                return;
            exports();
            resources();
            // Skipped when loading; the version resource is judged only in a full validation, and
            // nothing later in the walk reads it.
            if (!o_.stop_at_unusable)
                version();
            // Must follow exports(), which finds the addresses of Linkage and ImportTable.
            if (!linkage())
                return;
            imports();
            if (!header())
                return;
            // Needs resources() for the bitmaps and header() for root_. It also sets the
            // background picture, against which mouse_list() measures its boxes, so the two cannot
            // change places.
            tree();
            mouse_list();
            // Comes after the stages that call place(), because it compares the finished list of
            // regions.
            overlaps();
            // Probing goes through the module's own callbacks, so it waits until the walk has
            // ended without an unusable finding. It works from the model's elements and scales,
            // not from the image.
            if (o_.prober && out_.usable())
                probe_callbacks();
        } catch (const Stop &) {
        }
    }

private:
    // Single way in for findings. It returns void so that callers can write "return add(...)" or,
    // in a bool method, "return add(...), false". With stop_at_unusable set, an unusable finding
    // does not return to the caller at all.
    void add(const Rule &rule, const std::string &record, const std::string &message)
    {
        // The finding holds the rule's address, not a copy, so the rule must outlive the
        // Validation.
        out_.findings.push_back({ &rule, record, message });
        if (o_.found)
            o_.found(out_.findings.back());
        // Thrown last, so that the finding that ends the walk is already stored and passed to the
        // found callback.
        if (o_.stop_at_unusable && rule.severity == Severity::unusable)
            throw Stop();
    }

    // ------------------------------------------------------------ placement

    // A record the host reads (or writes): whole in one readable section that
    // is not code, and for written ones, writable initialised data. Reads it
    // into out on success.
    template <typename T>
    bool take(uint32_t address, T &out, Use use, const std::string &record, std::optional<RecordKind> kind = {})
    {
        // Placement is judged before the bytes are copied. On a placement failure the finding has
        // already been added and out keeps its old contents, so callers just return.
        return place(address, sizeof out, use, record, kind) && image_.read(address, &out, sizeof out);
    }

    // Judges where a record lies without handing its contents back. Callers use it directly when
    // the type is not needed or the length is known only at run time, as with the gauge name and
    // scale tables. Returning true means the region was noted for overlaps() and, given a kind, a
    // copy was requested from keep().
    bool place(uint32_t address, uint32_t size, Use use, const std::string &record,
               std::optional<RecordKind> kind = {})
    {
        const MappedSection *s = image_.section(address, size);
        // The execute and code flags are tested separately, so either one alone rules the section
        // out for data.
        if (!s || !(s->flags & SECTION_READ) || (s->flags & (SECTION_EXECUTE | SECTION_CODE))) {
            add(rule("record-placement"), record,
                s ? "lies in section " + s->name + ", which is " + (s->flags & SECTION_READ ? "code" : "not readable")
                  : "lies outside the module's sections (at " + hex_text(address) + ", " + std::to_string(size) +
                        " bytes)");
            return false;
        }
        // Both flags are needed: a section that is writable but not marked as initialised data is
        // refused too.
        if (use == Use::write && (!(s->flags & SECTION_WRITE) || !(s->flags & SECTION_INITIALISED_DATA))) {
            add(rule("record-writable"), record,
                "lies in section " + s->name + ", which is not writable initialised data; the host writes into it");
            return false;
        }
        // Reached only by records that passed, so overlaps() does not compare ranges that lie
        // outside the module. element() relies on this being the last entry after a successful
        // take(), since it pops it again.
        regions_.push_back({ address, size, use == Use::write, record });
        if (kind)
            keep(*kind, record, address, size);
        return true;
    }

    // Stores the raw bytes of a record in the model under its kind and name. An unreadable range
    // is dropped without a finding.
    void keep(RecordKind kind, const std::string &name, uint32_t address, uint32_t size)
    {
        RecordCopy copy{ kind, name, address, std::vector<uint8_t>(size) };
        if (!image_.read(address, copy.bytes.data(), size))
            return;
        // A list read entry by entry is one record.
        RecordCopy *last = m_.records.empty() ? nullptr : &m_.records.back();
        // Joins a piece to the last record if kind and name agree and it starts where that one
        // ends. Pieces of 4 bytes at 0x1000 and 0x1004 become one record of 8 bytes; if another
        // record was kept in between, the second piece starts a new one.
        if (last && last->kind == kind && last->name == name && last->address + last->bytes.size() == address)
            last->bytes.insert(last->bytes.end(), copy.bytes.begin(), copy.bytes.end());
        else
            m_.records.push_back(std::move(copy));
    }

    // A routine the host calls: in an executable code section of the module.
    bool routine(uint32_t address, const std::string &record, const std::string &what)
    {
        // Asks for one byte, because the length of a routine is not known; the test covers its
        // entry point.
        const MappedSection *s = image_.section(address, 1);
        if (s && (s->flags & SECTION_EXECUTE) && (s->flags & SECTION_CODE))
            return true;
        add(rule("routine-code"), record,
            what + " at " + hex_text(address) +
                (s ? " lies in section " + s->name + ", which is not executable code" : " lies outside the module"));
        return false;
    }

    // Compares each pair of regions once and reports those where at least one side is written; two
    // records that are merely read may share bytes. The ranges are half open: 0x1000 with 16 bytes
    // and 0x1010 with 4 only touch and pass, while a start at 0x100C would be reported.
    void overlaps()
    {
        for (size_t a = 0; a < regions_.size(); ++a)
            for (size_t b = a + 1; b < regions_.size(); ++b) {
                const Region &p = regions_[a], &q = regions_[b];
                if (!(p.written || q.written) || !(p.address < q.address + q.size && q.address < p.address + p.size))
                    continue;
                // Puts the written record first in the message. If both are written, the one met
                // earlier in the walk takes that place.
                const Region &w = p.written ? p : q, &r = p.written ? q : p;
                add(rule("record-overlap"), w.record,
                    "overlaps " + r.record + "; the host writes into " + w.record + " and reads " + r.record);
            }
    }

    // ------------------------------------------------------------ the file

    bool headers()
    {
        if (image_.sections().empty())
            return add(rule("image-headers"), "module", "has no sections"), false;
        // The first entry of the section list is taken to cover the module's headers, which
        // read_layout() then parses from a copy.
        const MappedSection &h = image_.sections().front();
        std::vector<uint8_t> bytes(h.size);
        if (!image_.read(h.address, bytes.data(), h.size))
            return add(rule("image-headers"), "module", "its headers cannot be read"), false;
        // read_layout() reports malformed headers by throwing; the catch turns that into a
        // finding, and the walk ends because no later stage can work without layout_.
        try {
            layout_ = read_layout(bytes.data(), bytes.size());
        } catch (const Error &e) {
            add(rule("image-headers"), "module", e.what());
            return false;
        }
        return true;
    }

    // Finds Linkage and ImportTable by name and stores their addresses in the model. It returns
    // nothing: after a failure one or both addresses may stay zero, which linkage() checks before
    // going on.
    void exports()
    {
        if (!layout_.export_rva)
            return add(rule("exports-records"), "exports", "the module exports nothing");
        const uint32_t dir = image_.base() + layout_.export_rva;
        uint8_t d[EXPORT_DIRECTORY_SIZE];
        if (!image_.read(dir, d, sizeof d))
            return add(rule("exports-records"), "exports", "the export directory cannot be read");
        const uint32_t functions = u32(d + AT_FUNCTION_COUNT), names = u32(d + AT_NAME_COUNT);
        // Bounds both counts before the loop, since they come from the module and would otherwise
        // decide how long the walk runs.
        if (names > Limits::exports || functions > Limits::exports)
            return add(rule("exports-records"), "exports", std::to_string(names) + " exported names");
        std::vector<std::string> others;
        // Entry k of the name table pairs with entry k of the ordinal table, whose value indexes
        // the function table. With base 0x10000000, functions at 0x3000 and ordinal 2, the address
        // is read from 0x10003008; if that holds 0x2040, the export lies at 0x10002040.
        for (uint32_t k = 0; k < names; ++k) {
            const auto name_rva = image_.get<uint32_t>(image_.base() + u32(d + AT_NAMES) + 4 * k);
            const auto ordinal = image_.get<uint16_t>(image_.base() + u32(d + AT_ORDINALS) + 2 * k);
            const auto name = name_rva ? image_.string(image_.base() + *name_rva, Limits::name_length) : std::nullopt;
            // The ordinal is checked against the function count before it is used as an index. One
            // unreadable entry ends the search, and names already found stay in the model.
            if (!name || !ordinal || *ordinal >= functions)
                return add(rule("exports-records"), "exports", "export " + std::to_string(k) + " cannot be read");
            const auto rva = image_.get<uint32_t>(image_.base() + u32(d + AT_FUNCTIONS) + 4 * *ordinal);
            if (!rva)
                return add(rule("exports-records"), "exports", "export \"" + *name + "\" cannot be read");
            if (*name == "Linkage")
                m_.linkage = image_.base() + *rva;
            else if (*name == "ImportTable")
                m_.import_table = image_.base() + *rva;
            else
                others.push_back(*name);
        }
        // Reported after the loop, so an unreadable export table is named first and surplus names
        // are listed only for a table that could be read to its end.
        for (const std::string &n : others)
            add(rule("exports-only"), "exports",
                "also exports \"" + n + "\"; a gauge module exports Linkage and ImportTable only");
        if (!m_.linkage)
            add(rule("exports-records"), "exports", "not a gauge module: it exports no Linkage record");
        if (!m_.import_table)
            add(rule("exports-records"), "exports", "not a gauge module: it exports no ImportTable record");
    }

    // If the directory cannot be parsed, resources_ stays empty. A walk that goes on then reports
    // each bitmap it looks up as missing as well.
    void resources()
    {
        try {
            resources_ = read_resources(image_, layout_.resource_rva, layout_.resource_size);
        } catch (const Error &e) {
            add(rule("resource-directory"), "resources", e.what());
        }
    }

    // Returns the first match, or null. The pointer leads into resources_, which is not changed
    // again once resources() has filled it.
    const Resource *resource(uint32_t type, uint32_t id) const
    {
        for (const Resource &r : resources_)
            if (r.type == type && r.id == id)
                return &r;
        return nullptr;
    }

    // Compares the fixed version numbers and three strings with what the frame writes. A missing
    // or unreadable resource ends the check at once; after that, each difference gets its own
    // finding.
    void version()
    {
        const Resource *r = resource(RESOURCE_VERSION, VERSION_ID);
        if (!r)
            return add(rule("version-resource"), "version resource", "the module carries no version resource");
        VersionInfo info;
        try {
            // A null view is thrown as an Error, so it is reported by the same catch as a resource
            // that does not parse.
            const uint8_t *data = image_.view(r->address, r->size);
            if (!data)
                throw Error("its data cannot be read");
            info = read_version_info(data, r->size);
        } catch (const Error &e) {
            return add(rule("version-resource"), "version resource", e.what());
        }
        if (info.file_version_ms != VERSION_1_0 || info.file_version_ls != 0 ||
            info.product_version_ms != VERSION_1_0 || info.product_version_ls != 0)
            add(rule("version-resource"), "version resource", "file and product version are not 1.0.0.0");
        const auto table = info.strings.find(VERSION_TABLE);
        const std::pair<const char *, const char *> texts[] = {
            { "FileVersion", VERSION_TEXT }, { "ProductVersion", VERSION_TEXT }, { "ProductName", PRODUCT_NAME }
        };
        for (const auto &t : texts) {
            // Stays null both when the string table is absent and when the table lacks this text;
            // the two cases give the same finding.
            const std::string *value = nullptr;
            if (table != info.strings.end()) {
                const auto found = table->second.find(t.first);
                if (found != table->second.end())
                    value = &found->second;
            }
            if (!value)
                add(rule("version-resource"), "version resource",
                    std::string(t.first) + " is missing from string table " + VERSION_TABLE);
            else if (*value != t.second)
                add(rule("version-resource"), "version resource",
                    std::string(t.first) + " \"" + *value + "\", expected \"" + t.second + "\"");
        }
    }

    // ------------------------------------------------------------ Linkage, ImportTable, header

    bool linkage()
    {
        // Adds no finding here, because exports() has already reported what kept the address from
        // being found.
        if (!m_.linkage || !m_.import_table)
            return false;
        r32::Linkage l;
        if (!take(m_.linkage, l, Use::read, "Linkage", RecordKind::linkage))
            return false;
        if (l.module_id != MODULE_ID)
            add(rule("linkage-module-id"), "Linkage",
                "module id " + hex_text(l.module_id) + ", expected " + hex_text(MODULE_ID));
        if (l.module_version != MODULE_VERSION)
            add(rule("linkage-version"), "Linkage",
                "module version " + hex_text(l.module_version) + ", expected " + hex_text(MODULE_VERSION));
        if (!l.module_init || !l.module_deinit)
            add(rule("linkage-routines"), "Linkage", "module_init or module_deinit is missing");
        // The model receives a routine's address only after routine() has accepted it, so zero in
        // the model stands for absent or refused.
        if (l.module_init && routine(l.module_init, "Linkage", "module_init"))
            m_.module_init = l.module_init;
        if (l.module_deinit && routine(l.module_deinit, "Linkage", "module_deinit"))
            m_.module_deinit = l.module_deinit;
        if (l.flags != 0)
            add(rule("linkage-flags"), "Linkage", "module flags " + hex_text(l.flags) + ", expected 0");
        if (l.module_priority != 0)
            add(rule("linkage-flags"), "Linkage", "module priority " + std::to_string(l.module_priority) + ", expected 0");
        // Without a first entry there is no gauge header to walk to, so this ends the walk. A
        // second entry is reported, but the walk goes on with the first.
        if (!l.gauge_table[0])
            return add(rule("linkage-gauge-table"), "Linkage", "the gauge table holds no gauge header"), false;
        if (l.gauge_table[1])
            add(rule("linkage-gauge-table"), "Linkage", "the gauge table holds more than one gauge header");
        m_.header = l.gauge_table[0];
        return true;
    }

    void imports()
    {
        r32::ImportTable t;
        // Asked for as a written record, because the host stores the service table pointer in it.
        // The table must therefore lie in writable initialised data, and overlaps() treats it as
        // written.
        if (!take(m_.import_table, t, Use::write, "ImportTable", RecordKind::import_table))
            return;
        if (t.entry[0].import_id != IMPORT_ID_PANELS)
            add(rule("import-entry"), "ImportTable",
                "first import entry " + hex_text(t.entry[0].import_id) + ", expected " + hex_text(IMPORT_ID_PANELS));
        if (t.entry[0].panels)
            add(rule("import-preset"), "ImportTable", "the service table pointer is set in the module; the host writes it");
        // An all-zero entry closes the table, so the second of the two must be empty for a module
        // with a single import.
        if (t.entry[1].import_id != 0 || t.entry[1].panels)
            add(rule("import-end"), "ImportTable",
                "the second entry is not all zero, so the table does not end after one import");
    }

    // Reads the gauge header into h_, where mouse_list() finds its list later, and follows the
    // element list to root_. Faults in the name, the routines or the mouse list are reported
    // without ending this method; only a missing or misplaced element list, or header record,
    // makes it return false.
    bool header()
    {
        if (!take(m_.header, h_, Use::read, "gauge header", RecordKind::gauge_header))
            return false;
        if (h_.gauge_header_version != GAUGE_HEADER_VERSION)
            add(rule("header-version"), "gauge header",
                "gauge header version " + std::to_string(h_.gauge_header_version) + ", expected " +
                    std::to_string(GAUGE_HEADER_VERSION));
        // A null pointer and a string without an end within the limit both leave name empty; the
        // branches below tell them apart by looking at the pointer first.
        const auto name = h_.gauge_name ? image_.string(h_.gauge_name, Limits::name_length) : std::nullopt;
        if (!h_.gauge_name)
            add(rule("header-name"), "gauge header", "has no gauge name");
        else if (!name)
            add(rule("header-name"), "gauge header",
                "the gauge name has no end within " + std::to_string(Limits::name_length) +
                    " characters inside the module");
        else if (place(h_.gauge_name, uint32_t(name->size() + 1), Use::read, "gauge name", RecordKind::gauge_name)) {
            m_.gauge_name = *name;
            if (*name != o_.file_stem)
                add(rule("header-name"), "gauge header",
                    "gauge name \"" + *name + "\" differs from the file name \"" + o_.file_stem + "\"");
        }
        // A null routine draws no finding and stays unset in the model. One that is set must pass
        // routine() to be copied.
        for (int k = 0; k < 7; ++k)
            if (h_.routines[k] && routine(h_.routines[k], "gauge header", ROUTINE_NAMES[k]))
                m_.routines[k] = h_.routines[k];
        if (h_.gauge_callback && routine(h_.gauge_callback, "gauge header", "service callback"))
            m_.service_callback = h_.gauge_callback;
        if (!h_.mouse_rect)
            add(rule("header-mouse-list"), "gauge header", "the gauge header has no mouse area list");
        if (!h_.elements_list)
            return add(rule("header-element-list"), "gauge header", "the gauge header has no element list"), false;
        // The element list is one pointer, read from the module, that leads to the root element;
        // there is one more step than the header field suggests.
        uint32_t root = 0;
        if (!take(h_.elements_list, root, Use::read, "element list", RecordKind::element_list))
            return false;
        if (!root)
            return add(rule("header-element-list"), "gauge header", "the element list holds no root element"), false;
        root_ = root;
        return true;
    }

    // ------------------------------------------------------------ the element tree

    static std::string element_name(uint32_t resource_id) { return "element " + hex_text(resource_id); }

    void tree()
    {
        // Marks the root as visited before the descent, so an entry deeper down that points back
        // to it counts as a repeat and is not walked again.
        visited_.insert(root_);
        element(root_, 0);
    }

    // Checks one element, adds it to the model and then descends through children(). The common
    // header is read first, because its type decides which larger record lies at the address. Each
    // early return leaves the element out of the model and its subtree unvisited.
    void element(uint32_t address, int depth)
    {
        // The count rises as elements are stored, which happens before their children are visited,
        // so it bounds the whole tree and not just one branch.
        if (int(m_.elements.size()) >= Limits::elements)
            return add(rule("element-tree"), "element list", "more than " + std::to_string(Limits::elements) + " elements");
        r32::ElementHeader eh;
        // Read without a kind, so no copy is kept of the header alone. Until the resource id is
        // known, the element is named by its address.
        if (!take(address, eh, Use::read, "element at " + hex_text(address)))
            return;
        const std::string name = element_name(eh.resource_id);
        if (eh.element_type != ELEMENT_TYPE_STATIC_IMAGE && eh.element_type != ELEMENT_TYPE_NEEDLE &&
            eh.element_type != ELEMENT_TYPE_ICON)
            return add(rule("element-type"), name, "unknown element type " + std::to_string(eh.element_type));
        // The root serves as the background for the other checks, and its position is fixed at (0,
        // 0); this is why geometry() is skipped at depth 0.
        if (depth == 0 && (eh.element_type != ELEMENT_TYPE_STATIC_IMAGE || eh.position.x || eh.position.y))
            return add(rule("element-root"), name,
                       eh.element_type != ELEMENT_TYPE_STATIC_IMAGE
                           ? "the root element is not a static image (type " + std::to_string(eh.element_type) + ")"
                           : "the background stands at " + point_text(eh.position) + ", not at (0, 0)");
        // The record as a whole, now that its kind is known; the host writes
        // the current value into needles and icons.
        regions_.pop_back();
        ElementModel e;
        e.address = address;
        e.type = eh.element_type;
        e.resource_id = eh.resource_id;
        e.position = { eh.position.x, eh.position.y };
        e.offset = { eh.ofs.x, eh.ofs.y };
        e.image_flags = eh.image_flags;
        // Zero-filled, since at most one of the two is read below.
        r32::Needle n{};
        r32::Icon i{};
        // The conditional picks one record by type. Needles and icons are read and noted as
        // written; a static image is only placed, because the header already read holds the fields
        // needed from it.
        if (eh.element_type == ELEMENT_TYPE_NEEDLE   ? !take(address, n, Use::write, name, RecordKind::needle)
            : eh.element_type == ELEMENT_TYPE_ICON ? !take(address, i, Use::write, name, RecordKind::icon)
                                                   : !place(address, sizeof(r32::StaticImage), Use::read, name,
                                                            RecordKind::static_image))
            return;

        if (eh.gauge_header != m_.header)
            add(rule("element-gauge-link"), name, "does not point back to its gauge header");
        if (eh.image_flags != IMAGE_FLAGS_GAUGE)
            add(rule("element-image-flags"), name,
                "image flags " + hex_text(eh.image_flags) + ", expected " + hex_text(IMAGE_FLAGS_GAUGE));
        failure_list(eh, name);

        if (e.type == ELEMENT_TYPE_ICON) {
            e.switch_type = i.switch_type;
            e.picture_count = i.picture_count;
            if (i.switch_type != ICON_SWITCH_TYPE_SET_CUR_ICON)
                add(rule("icon-switch-type"), name,
                    "icon switch type " + std::to_string(i.switch_type) + "; the host shows switch type 3 only");
            // Settled before image_count() is used, so the id check and the bitmap loop below do
            // not run on an unbounded count from the module.
            if (i.picture_count == 0 || i.picture_count > Limits::pictures)
                return add(rule("icon-images"), name, "icon of " + std::to_string(i.picture_count) + " images");
        }
        // Computed in 64 bits so that the sum cannot wrap. An icon at 0xFFFE with 2 images ends at
        // 0xFFFF and fits; with 3 it would reach 0x10000 and is refused.
        if (uint64_t(e.resource_id) + e.image_count() - 1 > RESOURCE_ID_MAX)
            return add(rule("element-resource-id"), name,
                       "resource id " + hex_text(e.resource_id) +
                           (e.image_count() > 1 ? " and its " + std::to_string(e.image_count()) + " images" : "") +
                           " do not fit 16 bits");
        const bool pictured = bitmaps(e, name);
        // Set while the root is handled, before its children are visited, so that they can be
        // measured against it. The pointer leads into m_.bitmaps, whose existing entries must stay
        // in place as more are added.
        if (depth == 0 && pictured)
            root_bitmap_ = &m_.bitmaps.at(e.resource_id);

        if (e.dynamic()) {
            const r32::ModuleVar &var = e.type == ELEMENT_TYPE_NEEDLE ? n.source_var : i.source_var;
            const uint32_t callback = e.type == ELEMENT_TYPE_NEEDLE ? n.update_cb : i.update_cb;
            e.token = var.id;
            // The token is stored in the model even when it is unknown; the finding is what marks
            // the binding as bad.
            if (std::find(o_.known_tokens.begin(), o_.known_tokens.end(), var.id) == o_.known_tokens.end())
                add(rule("variable-token"), name, "bound to unknown variable token " + std::to_string(var.id) +
                                                      ", not one of the host's variables (frame/variables.h)");
            if (!callback)
                add(rule("callback-missing"), name, "has no value callback");
            else if (routine(callback, name, "the value callback"))
                e.value_callback = callback;
        }
        if (depth > 0)
            geometry(e, name, pictured);
        if (e.type == ELEMENT_TYPE_NEEDLE)
            scale(e, n, name);

        // Stored after scale() has filled in the needle's table, since this makes a copy, and
        // before the descent, so a parent stands ahead of its children in the model.
        m_.elements.push_back(e);
        children(eh, name, depth);
    }

    // Looks for the closing record, the first whose key and action are both zero, and keeps the
    // list up to and including it. An end at k = 2 keeps three records. Leaving the loop early
    // means the list ran out of the module, which is reported like a missing end.
    void failure_list(const r32::ElementHeader &eh, const std::string &name)
    {
        if (!eh.failure_systems)
            return add(rule("element-failures"), name, "has no failure list");
        for (int k = 0; k < Limits::failure_records; ++k) {
            const auto f = image_.get<r32::FailureRecord>(eh.failure_systems + uint32_t(k) * sizeof(r32::FailureRecord));
            if (!f)
                break;
            if (f->failure_key == 0 && f->failure_action == 0)
                return keep(RecordKind::failure_list, "failure list of " + name, eh.failure_systems,
                            uint32_t(k + 1) * sizeof(r32::FailureRecord));
        }
        add(rule("element-failures"), name,
            "the failure list has no all-zero end within " + std::to_string(Limits::failure_records) +
                " records inside the module");
    }

    // Walks a NULL-terminated list of element addresses and calls element() for each new one, so
    // the two recurse into each other. Limits::tree_depth bounds the recursion, and visited_ keeps
    // a loop in the records from being followed round again.
    void children(const r32::ElementHeader &eh, const std::string &name, int depth)
    {
        if (!eh.next_element)
            return;
        if (depth + 1 > Limits::tree_depth)
            return add(rule("element-tree"), name, "the element tree is deeper than " + std::to_string(Limits::tree_depth));
        // Repeats are counted and reported once per list, with the index of the first, instead of
        // once per entry.
        int again = 0, first_again = -1;
        bool ended = false;
        for (int k = 0; k < Limits::children; ++k) {
            const uint32_t entry = eh.next_element + 4u * uint32_t(k);
            uint32_t child = 0;
            // Tried before take() so that a list running off the module is reported as having no
            // end, not as a misplaced record.
            if (!image_.get<uint32_t>(entry))
                break;
            if (!take(entry, child, Use::read, "next-element list of " + name, RecordKind::next_elements))
                return;
            if (!child) {
                ended = true;
                break;
            }
            // insert() tells in one step whether the address is new. The set spans the whole tree,
            // so a child shared by two parents is walked under the first and counted as a repeat
            // under the second.
            if (!visited_.insert(child).second) {
                if (!again++)
                    first_again = k;
                continue;
            }
            element(child, depth + 1);
        }
        if (again)
            add(rule("element-tree"), name,
                "next-element entries that reach an element a second time: " + std::to_string(again) +
                    " (first: entry " + std::to_string(first_again) + ")");
        if (!ended)
            add(rule("element-tree"), name,
                "the next-element list has no NULL end within " + std::to_string(Limits::children) +
                    " entries inside the module");
    }

    // Bitmaps of an element: each present, decodable, and for an icon the
    // background's size. Returns whether all of them could be read.
    bool bitmaps(const ElementModel &e, const std::string &name)
    {
        bool all = true;
        // Goes on after a failed image so that the remaining ones are checked too; the return
        // value remembers that one was missing.
        for (uint32_t k = 0; k < e.image_count(); ++k) {
            const uint32_t id = e.resource_id + k;
            const Image *image = bitmap(id);
            if (!image) {
                all = false;
                continue;
            }
            // Null while the root's own bitmap is being read, or if that could not be used; the
            // size comparison is then left out.
            const Image *face = background();
            if (e.type == ELEMENT_TYPE_ICON && face && (image->width != face->width || image->height != face->height))
                add(rule("icon-image-size"), "bitmap " + hex_text(id),
                    "icon image " + std::to_string(k) + " of " + name + " is " + std::to_string(image->width) + "x" +
                        std::to_string(image->height) + ", the background " + std::to_string(face->width) + "x" +
                        std::to_string(face->height));
        }
        return all;
    }

    const Image *background() const { return root_bitmap_; }

    // Returns the decoded bitmap for an id, decoding it on first use and taking it from the model
    // afterwards. Failures are remembered in refused_bitmaps_, so elements that share a bad bitmap
    // give one finding between them and it is not tried again. Null means a finding has already
    // been added.
    const Image *bitmap(uint32_t id)
    {
        const auto known = m_.bitmaps.find(id);
        if (known != m_.bitmaps.end())
            return &known->second;
        if (refused_bitmaps_.count(id))
            return nullptr;
        const std::string record = "bitmap " + hex_text(id);
        const Resource *r = resource(RESOURCE_BITMAP, id);
        if (!r) {
            refused_bitmaps_.insert(id);
            add(rule("bitmap-missing"), record, "is missing from the module's resources");
            return nullptr;
        }
        const uint8_t *data = image_.view(r->address, r->size);
        DibSize size{};
        try {
            if (!data)
                throw Error("its data cannot be read");
            // Takes the dimensions from the header alone, so the pixel total below can be checked
            // without decoding the picture.
            size = dib_size(data, r->size);
        } catch (const Error &e) {
            refused_bitmaps_.insert(id);
            add(rule("bitmap-format"), record, e.what());
            return nullptr;
        }
        // Resources may share their data, so a small module can name far
        // more pixels than it carries; the host keeps a copy of each. Counted
        // from the header, before a refused one costs its decoding.
        const uint64_t pixels = uint64_t(size.width) * uint64_t(size.height);
        if (pixels_ + pixels > Limits::bitmap_pixels) {
            refused_bitmaps_.insert(id);
            add(rule("bitmap-total"), record,
                "brings the bitmaps to " + std::to_string(pixels_ + pixels) + " pixels, more than the " +
                    std::to_string(Limits::bitmap_pixels) + " the host keeps for a module");
            return nullptr;
        }
        Image decoded;
        try {
            decoded = decode_dib(data, r->size);
        } catch (const Error &e) {
            refused_bitmaps_.insert(id);
            add(rule("bitmap-format"), record, e.what());
            return nullptr;
        }
        // Counted after decoding succeeds. A refused bitmap leaves the total as it was, so a
        // smaller one met later may still fit.
        pixels_ += pixels;
        const Image &image = m_.bitmaps.emplace(id, std::move(decoded)).first->second;
        // Left out when loading, which also saves the search over the whole picture.
        if (!o_.stop_at_unusable) {
            const std::vector<Pixel> holes = black_holes(image);
            if (!holes.empty())
                add(rule("bitmap-surround"), record,
                    std::to_string(holes.size()) +
                        " pure black pixels inside the picture, not joined to its border (first at " +
                        std::to_string(holes[0].x) + ", " + std::to_string(holes[0].y) +
                        "): the panel would show through them");
        }
        return &image;
    }

    // Coordinates count from 0, so on a picture 100 wide x may be 99 but not 100.
    static bool on(const Image &image, int32_t x, int32_t y)
    {
        return x >= 0 && y >= 0 && x < image.width && y < image.height;
    }

    // Positions, pivots and offsets, on what they refer to.
    void geometry(const ElementModel &e, const std::string &name, bool pictured)
    {
        const Image *face = background();
        if (!face)
            return;
        // For a needle, the position is the pivot on the background, while the offset checked
        // below is a point on the needle's own bitmap.
        if (!on(*face, e.position.x, e.position.y))
            add(rule("element-position"), name,
                (e.type == ELEMENT_TYPE_NEEDLE ? "pivot " : "position ") +
                    point_text({ e.position.x, e.position.y }) + " lies off the background " +
                    std::to_string(face->width) + "x" + std::to_string(face->height));
        // pictured guards the lookup: at() throws for an id that is not in the model, which is the
        // case when the needle's bitmap was refused.
        if (e.type == ELEMENT_TYPE_NEEDLE && pictured) {
            const Image &needle = m_.bitmaps.at(e.resource_id);
            if (!on(needle, e.offset.x, e.offset.y))
                add(rule("element-position"), name,
                    "offset " + point_text({ e.offset.x, e.offset.y }) + " lies off the needle's bitmap " +
                        std::to_string(needle.width) + "x" + std::to_string(needle.height));
        }
    }

    // Reads the needle's table of values and points into e.scale and checks each entry. Entries
    // with findings are stored as well, so e.scale has as many entries as the table unless an
    // early return leaves it empty.
    void scale(ElementModel &e, const r32::Needle &n, const std::string &name)
    {
        const uint32_t count = n.nonlinearity_table_size;
        // The count is bounded before it is multiplied into a byte size and used to allocate the
        // table.
        if (count == 0 || count > Limits::scale_entries)
            return add(rule("scale-table"), name,
                       "a scale table of " + std::to_string(count) + " entries; 1 to " +
                           std::to_string(Limits::scale_entries) + " make a needle");
        if (!place(n.nonlinearity_table, count * uint32_t(sizeof(r32::Nonlinearity)), Use::read, "scale table of " + name,
                   RecordKind::scale_table))
            return;
        std::vector<r32::Nonlinearity> table(count);
        image_.read(n.nonlinearity_table, table.data(), count * uint32_t(sizeof(r32::Nonlinearity)));
        const Image *face = background();
        for (uint32_t k = 0; k < count; ++k) {
            const r32::Nonlinearity &entry = table[k];
            const std::string where = "scale entry " + std::to_string(k) + " of " + name;
            // Values must be finite and strictly rising. For 0, 10, 10 the third entry is
            // reported. The negated comparison also reports an entry that follows a NaN, since
            // comparing with NaN gives false.
            if (!isfinite(entry.value))
                add(rule("scale-order"), where, "value " + number_text(entry.value) + " is not a finite number");
            else if (k > 0 && !(entry.value > table[k - 1].value))
                add(rule("scale-order"), where,
                    "value " + number_text(entry.value) + " is not above the previous entry's " +
                        number_text(table[k - 1].value));
            // The order of these tests matters: the point must be known to lie on the background
            // before face->at() reads its pixel. Each entry gets at most one finding about its
            // point.
            if (entry.pt.x == e.position.x && entry.pt.y == e.position.y)
                add(rule("scale-point"), where, "its point is the needle's pivot, so it gives the needle no direction");
            else if (face && !on(*face, entry.pt.x, entry.pt.y))
                add(rule("scale-point"), where, "its point " + point_text(entry.pt) + " lies off the background");
            else if (face && is_black(face->at(entry.pt.x, entry.pt.y)))
                add(rule("scale-point-mark"), where,
                    "its point " + point_text(entry.pt) + " is a transparent pixel of the face, not a scale mark");
            e.scale.push_back({ { entry.pt.x, entry.pt.y }, entry.value });
        }
    }

    // ------------------------------------------------------------ the mouse area list

    void mouse_list()
    {
        if (!h_.mouse_rect)
            return;
        const Image *face = background();
        // The one sequence a list may have: parent, children, end of parent, end of list.
        uint32_t expected = MOUSE_RECT_PARENT;
        // Cleared at the first record out of order, so one misplaced record does not bring a
        // finding for each that follows it.
        bool ordered = true;
        for (int k = 0;; ++k) {
            const std::string where = "mouse area " + std::to_string(k);
            const uint32_t address = h_.mouse_rect + uint32_t(k) * sizeof(r32::MouseRect);
            r32::MouseRect r;
            // Tests the limit and the readable range first, so a list without an end is reported
            // as such and the loop is sure to finish.
            if (k >= Limits::mouse_records || !image_.get<r32::MouseRect>(address))
                return add(rule("mouse-list"), "mouse area list",
                           "has no end of list within " + std::to_string(Limits::mouse_records) +
                               " records inside the module");
            if (!take(address, r, Use::read, where, RecordKind::mouse_area))
                return;
            const uint32_t kind = r.rect_type;
            // Ends the walk of the list, because a kind outside the table has no name to report
            // and no place in the sequence.
            if (kind > MOUSE_RECT_END_PARENT)
                return add(rule("mouse-list"), where, "unknown record kind " + std::to_string(kind));
            // After a parent or a child, expected holds the child kind, and an end of parent is
            // accepted in its place. So parent, child, end of list is reported at the third
            // record, while a parent with no children passes.
            const bool fits = kind == expected || (expected == MOUSE_RECT_CHILD && kind == MOUSE_RECT_END_PARENT);
            if (ordered && !fits) {
                ordered = false;
                add(rule("mouse-order"), where,
                    std::string("a record of kind ") + MOUSE_KIND_NAMES[kind] + " where " +
                        (expected == MOUSE_RECT_CHILD ? "a child or the end of parent" : MOUSE_KIND_NAMES[expected]) +
                        " belongs");
            }
            MouseArea area{ kind,
                            { r.relative_box.x, r.relative_box.y, r.relative_box.width, r.relative_box.height },
                            r.cursor,
                            r.help_id,
                            r.mouse_flags,
                            r.event_id,
                            0,
                            r.api_data };
            // Only a child carries a box, function and action to check; the three other kinds must
            // be empty but for the kind and the cursor, which closing() verifies.
            if (kind == MOUSE_RECT_CHILD)
                child(r, where, face, area);
            else
                closing(r, where + " (" + MOUSE_KIND_NAMES[kind] + ")");
            m_.mouse.push_back(area);
            // Tested after the push, so the closing record is part of the model's list too.
            if (kind == MOUSE_RECT_EOL)
                return;
            // After a parent or child another child may follow; after an end of parent only the
            // end of list fits, so a second parent is out of order.
            expected = kind == MOUSE_RECT_PARENT || kind == MOUSE_RECT_CHILD ? MOUSE_RECT_CHILD : MOUSE_RECT_EOL;
        }
    }

    void closing(const r32::MouseRect &r, const std::string &where)
    {
        if (r.cursor != CURSOR_NONE)
            add(rule("mouse-closing"), where,
                "cursor " + std::to_string(r.cursor) + ", expected " + std::to_string(CURSOR_NONE));
        const r32::Box &b = r.relative_box;
        if (b.x || b.y || b.width || b.height || r.help_id || r.mouse_flags || r.event_id || r.mouse_function ||
            r.api_data)
            add(rule("mouse-closing"), where, "fields other than the kind and the cursor are not all zero");
    }

    // Checks the box, function and action of a clickable area, and sets area.function once
    // routine() accepts the address; otherwise it stays zero.
    void child(const r32::MouseRect &r, const std::string &where, const Image *face, MouseArea &area)
    {
        const r32::Box &b = r.relative_box;
        if (b.width <= 0 || b.height <= 0)
            add(rule("mouse-box"), where, "an empty box");
        else if (face && (b.x < 0 || b.y < 0 || int64_t(b.x) + b.width > face->width ||
                          int64_t(b.y) + b.height > face->height))
            add(rule("mouse-box"), where,
                "box (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.width) + ", " +
                    std::to_string(b.height) + ") reaches outside the background " + std::to_string(face->width) +
                    "x" + std::to_string(face->height));
        if (!r.mouse_function)
            add(rule("mouse-function"), where, "a child area without a mouse function");
        else if (routine(r.mouse_function, where, "the mouse function"))
            area.function = r.mouse_function;
        if (r.mouse_flags == MOUSE_NONE)
            add(rule("mouse-function"), where, "no mouse action fires the area");
    }

    // ------------------------------------------------------------ value callbacks

    // The host hands a callback whatever the simulator holds; whatever that
    // is, a needle must get a number on its table back, and every callback
    // must keep to the calling convention.
    void probe_callbacks()
    {
        const double inf = std::numeric_limits<double>::infinity();
        for (const ElementModel &e : m_.elements) {
            // Elements without an accepted callback, static images among them, have nothing to
            // call.
            if (!e.value_callback)
                continue;
            const std::string name = element_name(e.resource_id);
            // An icon's callback is tried with zero alone and its result is not judged, since
            // there is no scale to hold it against.
            std::vector<double> probes = { 0.0 };
            double first = 0.0, last = 0.0;
            if (e.type == ELEMENT_TYPE_NEEDLE) {
                // The entries rise, so the first and last bound the values a needle may return.
                // Both calls need a scale that is not empty.
                first = e.scale.front().value;
                last = e.scale.back().value;
                // Covers NaN, the infinities, both zeros, the ends of the table and points just
                // and well outside them. For a table from 0 to 100 that includes the doubles next
                // to 0 and 100 on the outer side, then -1 and 101.
                probes = { std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, -0.0, first, last,
                           nextafter(first, -inf), nextafter(last, inf), first - 1.0, last + 1.0,
                           std::numeric_limits<double>::max(), -std::numeric_limits<double>::max() };
            }
            for (const double p : probes) {
                const Probe r = o_.prober->value_callback(e.value_callback, e.address, p, name);
                if (!r.value) {
                    add(*r.rule, name, r.failure);
                    // A module that faulted runs no more of its code.
                    if (r.rule == &rule("module-fault"))
                        return;
                    // The element's remaining probes are dropped after a failed call, and the next
                    // element is tried.
                    break;
                }
                // Written as a negated range test so that a NaN result fails it: with 0 to 100,
                // both 100.5 and NaN are reported, while 0 and 100 pass.
                if (e.type == ELEMENT_TYPE_NEEDLE && !(*r.value >= first && *r.value <= last))
                    add(rule("callback-range"), name,
                        "value callback gives " + number_text(*r.value) + " for " + number_text(p) +
                            ", outside the scale table's " + number_text(first) + " to " + number_text(last));
            }
        }
    }

    const MappedImage &image_;
    const ValidateOptions &o_;
    Validation &out_;
    // Refers to out_.model, so what the walk stores here is already in the caller's result when
    // Stop cuts it short.
    Model &m_;
    ImageLayout layout_;
    std::vector<Resource> resources_;
    r32::GaugeHeader h_{};
    uint32_t root_ = 0;
    // The root's bitmap inside m_.bitmaps, or null until the root is handled or if its picture was
    // refused.
    const Image *root_bitmap_ = nullptr;
    std::set<uint32_t> visited_;
    std::set<uint32_t> refused_bitmaps_;
    std::vector<Region> regions_;
    uint64_t pixels_ = 0;
};

} // namespace

// Also true for a walk without findings; those of lesser severity do not count against the module.
bool Validation::usable() const { return first_unusable() == nullptr; }

// Findings stand in the order the walk made them, so this is the earliest. The pointer leads into
// findings and is good only while that vector is unchanged.
const Finding *Validation::first_unusable() const
{
    for (const Finding &f : findings)
        if (f.rule->severity == Severity::unusable)
            return &f;
    return nullptr;
}

// The result may hold a partly filled model if the walk ended early, so callers need to ask
// usable() before working from it.
Validation validate(const MappedImage &image, const ValidateOptions &options)
{
    Validation v;
    Walk(image, options, v).run();
    return v;
}

std::string finding_line(const std::string &file, const Finding &f)
{
    return file + ": " + f.record + ": " + f.message + " [" + f.rule->id + "]";
}

// Floods the black area inwards from the four edges and returns the black pixels it did not reach,
// row by row from the top. In a 3x3 picture with a black centre and a white ring, the centre is
// the one hole. Pixels join by their sides, not their corners, so black that touches the surround
// diagonally is still a hole.
std::vector<Pixel> black_holes(const Image &image)
{
    const int w = image.width, h = image.height;
    std::vector<char> reached(size_t(w) * size_t(h), 0);
    std::vector<Pixel> todo;
    // Ignores positions off the picture, so callers can pass neighbours unchecked. Marking a pixel
    // before it is queued keeps it from being queued twice.
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        char &r = reached[size_t(y) * size_t(w) + size_t(x)];
        if (r || !is_black(image.at(x, y)))
            return;
        r = 1;
        todo.push_back({ x, y });
    };
    // In a picture one row high both calls name the same pixel, and the second finds it already
    // marked.
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    // The list of pending pixels replaces recursion, so a large surround does not use up the call
    // stack.
    while (!todo.empty()) {
        const Pixel p = todo.back();
        todo.pop_back();
        visit(p.x - 1, p.y);
        visit(p.x + 1, p.y);
        visit(p.x, p.y - 1);
        visit(p.x, p.y + 1);
    }
    std::vector<Pixel> holes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (is_black(image.at(x, y)) && !reached[size_t(y) * size_t(w) + size_t(x)])
                holes.push_back({ x, y });
    return holes;
}

} // namespace panelhost
