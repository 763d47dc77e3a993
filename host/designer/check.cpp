// The module linter: loads a gauge module and walks everything a host reads
// from it (the exported records, the element tree, scale tables, mouse area
// lists, the bitmaps) within bounds, reporting every fault it finds instead of
// stopping at the first, so a designer sees the whole list at once.
#include "designer.h"

#include <math.h>
#include <float.h>
#include <string.h>

#include <deque>
#include <limits>
#include <memory>
#include <set>

namespace panelhost {

namespace {

// Bounds on what a walk follows, so a broken module cannot send it on forever.
constexpr int CHILDREN_MAX = 64;
constexpr int TREE_DEPTH_MAX = 8;
constexpr int FAILURES_MAX = 16;
constexpr UINT32 PICTURES_MAX = 64;
constexpr UINT32 SCALE_ENTRIES_MAX = 256;
constexpr int MOUSE_RECTS_MAX = 64;
constexpr size_t NAME_MAX_LENGTH = 256;

// What the frame puts into every module's version resource.
const char VERSION_BLOCK[] = "\\StringFileInfo\\040904b0\\";
const char VERSION_TEXT[] = "1.0";
const char PRODUCT_NAME[] = "Flightsimulator gauge";
constexpr DWORD VERSION_1_0 = 0x00010000;   // 1.0 in the high word, .0.0 in the low

const char *const MOUSE_KIND_NAMES[] = { "end of list", "parent", "child", "end of parent" };

std::string number_text(double v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string file_stem(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Whether [address, address + size) is committed, readable memory of one
// allocation of the module: the bound before the host library has loaded it.
bool readable_in(HMODULE module, const void *address, size_t size)
{
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(address, &info, sizeof info) || info.AllocationBase != module || info.State != MEM_COMMIT)
        return false;
    const uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    return reinterpret_cast<uintptr_t>(address) + size <= end && !(info.Protect & (PAGE_NOACCESS | PAGE_GUARD));
}

class Checker {
public:
    Checker(const std::string &path, std::vector<Finding> &findings) : path_(path), findings_(findings) {}
    ~Checker()
    {
        if (raw_)
            FreeLibrary(raw_);
    }
    Checker(const Checker &) = delete;
    Checker &operator=(const Checker &) = delete;

    void run()
    {
        ImportTableBeforeLoading before = import_table_before_loading();
        std::unique_ptr<Module> module;
        try {
            module = std::make_unique<Module>(path_);
        } catch (const Error &e) {
            std::string what = e.what();
            if (what.compare(0, path_.size() + 2, path_ + ": ") == 0)
                what.erase(0, path_.size() + 2);
            add("module", what);
            return;
        }
        m_ = module.get();
        header_ = m_->header();
        frame(before);
        version_resource();
        tree();
        mouse_list();
    }

private:
    struct ImportTableBeforeLoading {
        bool read = false;
        PANELS *panels = nullptr;
    };

    void add(const std::string &record, const std::string &message) { findings_.push_back({ record, message }); }

    // The host's service table pointer is the module's to leave NULL; the host
    // library writes it on loading, so it is read before that, through a load
    // of our own that keeps the image in place.
    ImportTableBeforeLoading import_table_before_loading()
    {
        ImportTableBeforeLoading r;
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        HMODULE raw = LoadLibraryA(path_.c_str());
        if (!raw)
            return r;
        auto *imports = reinterpret_cast<MODULE_IMPORT *>(reinterpret_cast<void *>(GetProcAddress(raw, "ImportTable")));
        if (imports && readable_in(raw, imports, sizeof *imports)) {
            r.read = true;
            r.panels = imports->entry[0].panels;
        }
        raw_ = raw;
        return r;
    }

    void frame(const ImportTableBeforeLoading &before)
    {
        const MODULE_LINKAGE *l = m_->linkage();
        if (!l->module_init || !l->module_deinit)
            add("Linkage", "module_init or module_deinit is missing");
        if (l->flags != 0)
            add("Linkage", "module flags " + hex(l->flags) + ", expected 0");
        if (l->module_priority != 0)
            add("Linkage", "module priority " + std::to_string(l->module_priority) + ", expected 0");

        auto *imports = reinterpret_cast<const MODULE_IMPORT *>(
            reinterpret_cast<void *>(GetProcAddress(m_->handle(), "ImportTable")));
        if (before.read && before.panels)
            add("ImportTable", "the service table pointer is set in the module; the host writes it");
        if (imports->entry[1].import_id != 0 || imports->entry[1].panels)
            add("ImportTable", "the second entry is not all zero, so the table does not end after one import");

        exports();

        const char *name = header_->gauge_name;
        size_t length = 0;
        if (!name || !m_->holds(name, 1)) {
            add("gauge header", "the gauge name lies outside the module");
        } else {
            while (length < NAME_MAX_LENGTH && m_->holds(name + length, 1) && name[length])
                ++length;
            if (length == NAME_MAX_LENGTH || !m_->holds(name + length, 1))
                add("gauge header", "the gauge name has no end inside the module");
            else if (std::string(name, length) != file_stem(path_))
                add("gauge header",
                    "gauge name \"" + std::string(name, length) + "\" differs from the file name \"" +
                        file_stem(path_) + "\"");
        }
    }

    // A gauge module exports its two records and nothing else.
    void exports()
    {
        const auto *base = reinterpret_cast<const uint8_t *>(m_->handle());
        const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
        const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        const auto *ed = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + dir.VirtualAddress);
        if (!dir.VirtualAddress || !m_->holds(ed, sizeof *ed))
            return;   // loading found both records, so the module exports them somehow
        const auto *names = reinterpret_cast<const DWORD *>(base + ed->AddressOfNames);
        if (!m_->holds(names, size_t(ed->NumberOfNames) * sizeof(DWORD)))
            return add("exports", "the export name table lies outside the module");
        for (DWORD k = 0; k < ed->NumberOfNames; ++k) {
            const char *n = reinterpret_cast<const char *>(base + names[k]);
            size_t length = 0;
            while (length < NAME_MAX_LENGTH && m_->holds(n + length, 1) && n[length])
                ++length;
            const std::string s(n, length);
            if (s != "Linkage" && s != "ImportTable")
                add("exports", "also exports \"" + s + "\"; a gauge module exports Linkage and ImportTable only");
        }
    }

    void version_resource()
    {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path_.c_str(), &ignored);
        if (!size)
            return add("version resource", "the module carries no version resource");
        std::vector<uint8_t> info(size);
        if (!GetFileVersionInfoA(path_.c_str(), 0, size, info.data()))
            return add("version resource", "the version resource cannot be read");
        void *p = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(info.data(), "\\", &p, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
            add("version resource", "no fixed file information");
        } else {
            const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(p);
            if (fixed->dwFileVersionMS != VERSION_1_0 || fixed->dwFileVersionLS != 0 ||
                fixed->dwProductVersionMS != VERSION_1_0 || fixed->dwProductVersionLS != 0)
                add("version resource", "file and product version are not 1.0.0.0");
        }
        const std::pair<const char *, const char *> texts[] = {
            { "FileVersion", VERSION_TEXT }, { "ProductVersion", VERSION_TEXT }, { "ProductName", PRODUCT_NAME }
        };
        for (const auto &t : texts) {
            const std::string key = std::string(VERSION_BLOCK) + t.first;
            if (!VerQueryValueA(info.data(), key.c_str(), &p, &length) || !length)
                add("version resource", std::string(t.first) + " is missing from string table 040904b0");
            else if (strcmp(static_cast<const char *>(p), t.second) != 0)
                add("version resource", std::string(t.first) + " \"" + static_cast<const char *>(p) + "\", expected \"" +
                                            t.second + "\"");
        }
    }

    // ------------------------------------------------------------ the element tree

    static std::string element_name(const ELEMENT_HEADER *e) { return "element " + hex(e->resource_id); }

    // A bitmap of the module, checked for holes in its surround the first time.
    const Image *bitmap(UINT32 id)
    {
        for (const auto &b : bitmaps_)
            if (b.first == id)
                return &b.second;
        try {
            bitmaps_.emplace_back(id, load_bitmap(m_->handle(), id));
        } catch (const Error &e) {
            // The library names the bitmap itself.
            std::string what = e.what();
            const std::string prefix = "bitmap " + hex(id);
            if (what.compare(0, prefix.size(), prefix) == 0)
                what.erase(0, what.compare(prefix.size(), 2, ": ") == 0 ? prefix.size() + 2 : prefix.size() + 1);
            add(prefix, what);
            return nullptr;
        }
        const Image &image = bitmaps_.back().second;
        const std::vector<panelhost::Pixel> holes = panelhost::black_holes(image);
        if (!holes.empty())
            add("bitmap " + hex(id), std::to_string(holes.size()) +
                                         " pure black pixels inside the picture, not joined to its border (first at " +
                                         std::to_string(holes[0].x) + ", " + std::to_string(holes[0].y) +
                                         "): the panel would show through them");
        return &image;
    }

    void tree()
    {
        ELEMENT_HEADER *root = *header_->elements_list;
        if (!m_->holds(root, sizeof *root))
            return add("root element", "lies outside the module");
        if (root->element_type != ELEMENT_TYPE_STATIC_IMAGE)
            return add(element_name(root), "the root element is not a static image (type " +
                                               std::to_string(root->element_type) + ")");
        if (root->position.x != 0 || root->position.y != 0)
            add(element_name(root), "the background does not stand at (0, 0)");
        face_ = bitmap(root->resource_id);
        walk(root, 0);
    }

    void walk(ELEMENT_HEADER *e, int depth)
    {
        if (depth > TREE_DEPTH_MAX)
            return add(element_name(e), "the element tree is deeper than " + std::to_string(TREE_DEPTH_MAX));
        if (!m_->holds(e, sizeof *e))
            return add("element list", "an element lies outside the module");
        visited_.insert(e);
        const std::string name = element_name(e);
        size_t size = 0;
        switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: size = sizeof(ELEMENT_STATIC_IMAGE); break;
        case ELEMENT_TYPE_NEEDLE: size = sizeof(ELEMENT_NEEDLE); break;
        case ELEMENT_TYPE_ICON: size = sizeof(ELEMENT_ICON); break;
        default: return add(name, "unknown element type " + std::to_string(e->element_type));
        }
        if (!m_->holds(e, size))
            return add(name, "the record lies outside the module");
        if (e->gauge_header != header_)
            add(name, "does not point back to its gauge header");
        if (e->image_flags != IMAGE_FLAGS_GAUGE)
            add(name, "image flags " + hex(e->image_flags) + ", expected " + hex(IMAGE_FLAGS_GAUGE));
        failure_list(e, name);

        if (e->element_type == ELEMENT_TYPE_STATIC_IMAGE && depth > 0)
            bitmap(e->resource_id);
        if (e->element_type == ELEMENT_TYPE_NEEDLE)
            needle(reinterpret_cast<ELEMENT_NEEDLE *>(e), name);
        if (e->element_type == ELEMENT_TYPE_ICON)
            icon(reinterpret_cast<ELEMENT_ICON *>(e), name);

        if (e->next_element)
            children(e, name, depth);
    }

    void children(ELEMENT_HEADER *e, const std::string &name, int depth)
    {
        int again = 0, first_again = -1;
        auto report_again = [&]() {
            if (again)
                add(name, "next-element entries that reach an element a second time: " + std::to_string(again) +
                              " (first: entry " + std::to_string(first_again) + ")");
        };
        for (int k = 0;; ++k) {
            if (k >= CHILDREN_MAX || !m_->holds(&e->next_element[k], sizeof(ELEMENT_HEADER *))) {
                report_again();
                return add(name, "the next-element list has no NULL end within " + std::to_string(CHILDREN_MAX) +
                                     " entries inside the module");
            }
            ELEMENT_HEADER *child = e->next_element[k];
            if (!child)
                return report_again();
            if (visited_.count(child)) {
                if (!again++)
                    first_again = k;
                continue;
            }
            walk(child, depth + 1);
        }
    }

    void failure_list(const ELEMENT_HEADER *e, const std::string &name)
    {
        const FAILURE_RECORD *f = e->failure_systems;
        if (!f)
            return add(name, "has no failure list");
        for (int k = 0; k < FAILURES_MAX && m_->holds(f + k, sizeof *f); ++k)
            if (f[k].failure_key == 0 && f[k].failure_action == 0)
                return;
        add(name, "the failure list has no all-zero end within " + std::to_string(FAILURES_MAX) +
                      " records inside the module");
    }

    bool callback_held(MODULE_VAR_CB cb, const std::string &name)
    {
        if (!cb)
            add(name, "has no value callback");
        else if (!m_->holds(reinterpret_cast<const void *>(cb), 1))
            add(name, "the value callback lies outside the module");
        else
            return true;
        return false;
    }

    void icon(ELEMENT_ICON *icon, const std::string &name)
    {
        callback_held(icon->update_cb, name);
        if (icon->picture_count == 0 || icon->picture_count > PICTURES_MAX)
            return add(name, "icon of " + std::to_string(icon->picture_count) + " images");
        for (UINT32 k = 0; k < icon->picture_count; ++k) {
            const Image *image = bitmap(icon->header.resource_id + k);
            if (image && face_ && (image->width != face_->width || image->height != face_->height))
                add("bitmap " + hex(icon->header.resource_id + k),
                    "icon image " + std::to_string(k) + " is " + std::to_string(image->width) + "x" +
                        std::to_string(image->height) + ", the background " + std::to_string(face_->width) + "x" +
                        std::to_string(face_->height));
        }
    }

    void needle(ELEMENT_NEEDLE *n, const std::string &name)
    {
        bitmap(n->header.resource_id);
        const UINT32 count = n->nonlinearity_table_size;
        const NONLINEARITY *table = n->nonlinearity_table;
        if (count == 0 || count > SCALE_ENTRIES_MAX || !m_->holds(table, sizeof(NONLINEARITY) * count)) {
            add(name, "the scale table is empty or lies outside the module");
            return;
        }
        const PIXPOINT pivot = n->header.position;
        for (UINT32 k = 0; k < count; ++k) {
            const NONLINEARITY &entry = table[k];
            const std::string where = "scale entry " + std::to_string(k) + " of " + name;
            if (k > 0 && !(entry.value > table[k - 1].value))
                add(where, "value " + number_text(entry.value) + " is not above the previous entry's " +
                               number_text(table[k - 1].value));
            if (entry.pt.x == pivot.x && entry.pt.y == pivot.y)
                add(where, "its point is the needle's pivot, so it gives the needle no direction");
            else if (face_ && (entry.pt.x < 0 || entry.pt.y < 0 || entry.pt.x >= face_->width ||
                               entry.pt.y >= face_->height))
                add(where, "its point (" + std::to_string(entry.pt.x) + ", " + std::to_string(entry.pt.y) +
                               ") lies off the background");
            else if (face_ && panelhost::is_black(face_->at(entry.pt.x, entry.pt.y)))
                add(where, "its point (" + std::to_string(entry.pt.x) + ", " + std::to_string(entry.pt.y) +
                               ") is a transparent pixel of the face, not a scale mark");
        }
        if (callback_held(n->update_cb, name))
            probe(n, name, table[0].value, table[count - 1].value);
    }

    // The host hands the callback whatever the simulator holds; whatever that
    // is, the needle must get a number on its table back.
    void probe(ELEMENT_NEEDLE *n, const std::string &name, FLOAT64 first, FLOAT64 last)
    {
        const FLOAT64 inf = std::numeric_limits<FLOAT64>::infinity();
        const FLOAT64 probes[] = {
            std::numeric_limits<FLOAT64>::quiet_NaN(), inf, -inf, 0.0, -0.0, first, last,
            nextafter(first, -inf), nextafter(last, inf), first - 1.0, last + 1.0, DBL_MAX, -DBL_MAX,
        };
        const FLOAT64 kept = n->source_var.var_value;
        for (const FLOAT64 p : probes) {
            n->source_var.var_value = p;
            FLOAT64 r = 0.0;
            try {
                r = call_fsapi_float64("value callback", reinterpret_cast<const void *>(n->update_cb), { word(n) });
            } catch (const Error &e) {
                add(name, e.what());
                break;
            }
            if (!(r >= first && r <= last))
                add(name, "value callback gives " + number_text(r) + " for " + number_text(p) +
                              ", outside the scale table's " + number_text(first) + " to " + number_text(last));
        }
        n->source_var.var_value = kept;
    }

    // ------------------------------------------------------------ the mouse area list

    void mouse_list()
    {
        const MOUSERECT *r = header_->mouse_rect;
        if (!r)
            return add("mouse area list", "the gauge header has no mouse area list");
        // The one sequence a list may have: parent, children, end of parent, end of list.
        UINT32 expected = MOUSE_RECT_PARENT;
        for (int k = 0;; ++k, ++r) {
            const std::string where = "mouse area " + std::to_string(k);
            if (k >= MOUSE_RECTS_MAX || !m_->holds(r, sizeof *r))
                return add("mouse area list", "has no end of list within " + std::to_string(MOUSE_RECTS_MAX) +
                                                  " records inside the module");
            const UINT32 kind = r->rect_type;
            if (kind > MOUSE_RECT_END_PARENT)
                return add(where, "unknown record kind " + std::to_string(kind));
            const bool fits = kind == expected || (expected == MOUSE_RECT_CHILD && kind == MOUSE_RECT_END_PARENT);
            if (!fits)
                return add(where, std::string("a record of kind ") + MOUSE_KIND_NAMES[kind] + " where " +
                                      (expected == MOUSE_RECT_CHILD ? "a child or the end of parent"
                                                                    : MOUSE_KIND_NAMES[expected]) +
                                      " belongs");
            if (kind == MOUSE_RECT_CHILD)
                child(*r, where);
            else
                closing(*r, where + " (" + MOUSE_KIND_NAMES[kind] + ")");
            if (kind == MOUSE_RECT_EOL)
                return;
            expected = kind == MOUSE_RECT_PARENT ? MOUSE_RECT_CHILD
                       : kind == MOUSE_RECT_CHILD ? MOUSE_RECT_CHILD
                                                  : MOUSE_RECT_EOL;
        }
    }

    void closing(const MOUSERECT &r, const std::string &where)
    {
        if (r.cursor != CURSOR_NONE)
            add(where, "cursor " + std::to_string(r.cursor) + ", expected " + std::to_string(CURSOR_NONE));
        const PIXBOX &b = r.relative_box;
        if (b.x || b.y || b.width || b.height || r.help_id || r.mouse_flags || r.event_id || r.mouse_function ||
            r.api_data)
            add(where, "fields other than the kind and the cursor are not all zero");
    }

    void child(const MOUSERECT &r, const std::string &where)
    {
        const PIXBOX &b = r.relative_box;
        if (b.width <= 0 || b.height <= 0)
            add(where, "an empty box");
        else if (face_ && (b.x < 0 || b.y < 0 || int64_t(b.x) + b.width > face_->width ||
                           int64_t(b.y) + b.height > face_->height))
            add(where, "box (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.width) +
                           ", " + std::to_string(b.height) + ") reaches outside the background " +
                           std::to_string(face_->width) + "x" + std::to_string(face_->height));
        if (!r.mouse_function)
            add(where, "a child area without a mouse function");
        else if (!m_->holds(reinterpret_cast<const void *>(r.mouse_function), 1))
            add(where, "the mouse function lies outside the module");
        if (r.mouse_flags == MOUSE_NONE)
            add(where, "no mouse action fires the area");
    }

    const std::string &path_;
    std::vector<Finding> &findings_;
    HMODULE raw_ = nullptr;
    Module *m_ = nullptr;
    GAUGEHDR *header_ = nullptr;
    std::deque<std::pair<UINT32, Image>> bitmaps_;   // stays put as it grows
    const Image *face_ = nullptr;
    std::set<const ELEMENT_HEADER *> visited_;
};

} // namespace

std::vector<Finding> check_module(const std::string &path)
{
    std::vector<Finding> findings;
    {
        Checker checker(path, findings);
        checker.run();
    }
    return findings;
}

int check_modules(const std::vector<std::string> &paths, FILE *out)
{
    int failed = 0;
    for (const std::string &path : paths) {
        const std::vector<Finding> findings = check_module(path);
        for (const Finding &f : findings)
            fprintf(out, "%s: %s: %s\n", path.c_str(), f.record.c_str(), f.message.c_str());
        if (findings.empty())
            fprintf(out, "%s: ok\n", path.c_str());
        else
            ++failed;
    }
    return failed;
}

} // namespace panelhost
