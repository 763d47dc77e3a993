// Golden frames: the pictures compare draws of a gauge, saved once as PNG with
// a manifest of what they are (the host's drawing version, the starting
// values, and per gauge and size its states), so that later builds are held
// against them. A frame holds only what the gauge draws over its background
// (saved once per size): transparent where it is the background's, which
// keeps a dial's frames to the needle's pixels.
#include "designer.h"

// Set before the include because toml++ reads this macro as its header is processed; it makes this
// source carry the parser itself, with no separately built library to link.
#define TOML_HEADER_ONLY 1
#include <toml.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>

namespace panelhost {

namespace {

const char *const MANIFEST = "manifest.toml";

// Action names as the manifest writes them, by MouseAction.
constexpr std::pair<MouseAction, const char *> ACTION_NAMES[] = {
    { MouseAction::Left, "left" },
    { MouseAction::Right, "right" },
    { MouseAction::Middle, "middle" },
    { MouseAction::LeftDouble, "left double" },
};

// One gauge at one size. frames[k] is the picture of states[k], and manifest_text and hold_golden
// index both by the same k, so the two vectors must grow together, as they do in read_manifest and
// save_golden.
struct GoldenEntry {
    std::string module;               // the module file's name without .gau
    Size size;
    double scale = 1.0;
    std::string records, background;  // files, from the set's folder
    struct Frame {
        std::string file;
        bool whole = false;           // the frame as drawn, not only what lies over the background
    };
    std::vector<CompareState> states;
    std::vector<Frame> frames;        // one per state
};

// Filled by save_golden and turned to text by manifest_text, or rebuilt from that text by
// read_manifest. A key added to one of those two functions needs its counterpart in the other.
struct Manifest {
    int64_t drawing_version = 0;
    VariableValues start;
    std::vector<GoldenEntry> gauges;
};

std::string module_stem(const std::string &path)
{
    // Cuts at the last slash of either kind, then at the last dot: "C:\Gauges\Fuel.v2.gau" gives
    // "Fuel.v2". A name whose only dot comes first, such as ".gau", is kept whole so that the stem
    // does not come out empty.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string joined(const std::string &dir, const std::string &file)
{
    if (dir.empty())
        return file;
    const char last = dir.back();
    return last == '/' || last == '\\' ? dir + file : dir + "/" + file;
}

// ---------------------------------------------------------------- files

// The folder and every folder above it that is missing.
void make_folders(const std::string &path)
{
    // Makes each prefix in turn, shortest first. For "C:/a/b" the prefixes are "C:", skipped as a
    // drive, then "C:/a", then the whole path, when find_first_of returns npos and ends the loop.
    // The search starts at at + 1, so a leading slash does not yield an empty prefix.
    for (size_t at = 0; at != std::string::npos;) {
        at = path.find_first_of("/\\", at + 1);
        const std::string prefix = path.substr(0, at);
        if (prefix.empty() || prefix.back() == ':')
            continue;
        CreateDirectoryW(wide(prefix).c_str(), nullptr);
    }
    // CreateDirectoryW also fails for a folder that already exists, so its results are ignored
    // above and only the end state counts: the path must now be there and be a folder, not a file.
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw Error(path + ": cannot make the folder");
}

uint64_t file_size(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data))
        return 0;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // The size only feeds the printed totals, so a file that cannot be queried counts as 0 rather
    // than stopping a save.
    return uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

void write_text(const std::string &path, const std::string &text)
{
    FILE *file = open_file(path, "wb");
    const bool written = file && fwrite(text.data(), 1, text.size(), file) == text.size();
    // The order of the tests matters: a file that opened is closed even after a short write, and
    // fclose is checked because buffered text may reach the disk only then and fail there. Binary
    // mode keeps each newline a single byte.
    if (!file || fclose(file) != 0 || !written)
        throw Error(path + ": cannot be written");
}

// A file the manifest names, as a set of ours names it: inside the set's
// folder, a picture or a listing. Nothing else is ever removed.
bool ours(const std::string &file)
{
    // The strict comparison wants at least one character before the extension, so ".png" alone is
    // refused while "fuel/a.png" passes. It also keeps the subtraction in compare from wrapping
    // below zero on short names.
    auto ends = [&](const char *e) {
        return file.size() > strlen(e) && file.compare(file.size() - strlen(e), strlen(e), e) == 0;
    };
    return !file.empty() && file[0] != '/' && file[0] != '\\' && file.find(':') == std::string::npos &&
           file.find("..") == std::string::npos && (ends(".png") || ends(".txt"));
}

// ---------------------------------------------------------------- the manifest as written

std::string toml_string(const std::string &s)
{
    std::string out = "\"";
    for (const char c : s) {
        // Plain char may be signed, and then the bytes of a UTF-8 letter would be negative and
        // pass the test for control characters. As unsigned they are 0x80 or more and go out
        // unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04X", unsigned(u));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A float TOML reads back to the same double.
std::string toml_number(double v)
{
    // NaN is the one value unequal to itself. It and the infinities are spelled out because TOML
    // has its own words for them, which printf's output need not match.
    if (v != v)
        return "nan";
    if (isinf(v))
        return v > 0 ? "inf" : "-inf";
    char buf[40];
    // Seventeen significant digits are enough to bring any double back exactly. A whole value
    // prints without a point, and TOML would read that as an integer, so 1 becomes "1.0"; 1e+20
    // already has its exponent and is left alone.
    snprintf(buf, sizeof buf, "%.17g", v);
    std::string s = buf;
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".0";
    return s;
}

// The separator goes only between entries, so one function serves both layouts: a newline for the
// lines of the [start] table, and a comma for the inline "set" table, which ends up on one line.
std::string toml_values(const VariableValues &values, const char *between)
{
    std::string out;
    for (const auto &[token, value] : values)
        out += (out.empty() ? "" : between) + Simulator::name_of(token) + " = " + toml_number(value);
    return out;
}

std::string manifest_text(const Manifest &m)
{
    std::string t = "# Golden frames of gauge modules as the panel host draws them, written by\n"
                    "# \"panelhost compare --save\" and held by \"panelhost compare --golden\". A\n"
                    "# frame holds what the gauge draws over its background: where it is\n"
                    "# transparent, the background shows (but for a frame marked whole).\n";
    t += "drawing_version = " + std::to_string(m.drawing_version) + "\n\n";
    t += "[start]    # every variable's value before a state sets its own\n" + toml_values(m.start, "\n") + "\n";
    for (const GoldenEntry &g : m.gauges) {
        t += "\n[[gauge]]\nmodule = " + toml_string(g.module) + "\n";
        t += "size = [" + std::to_string(g.size.width) + ", " + std::to_string(g.size.height) + "]\n";
        t += "scale = " + toml_number(g.scale) + "\n";
        t += "records = " + toml_string(g.records) + "\n";
        t += "background = " + toml_string(g.background) + "\n";
        for (size_t k = 0; k < g.states.size(); ++k) {
            const CompareState &s = g.states[k];
            t += "\n[[gauge.state]]\nkey = " + toml_string(s.key) + "\nlabel = " + toml_string(s.label) + "\n";
            if (!s.sets.empty())
                t += "set = { " + toml_values(s.sets, ", ") + " }\n";
            if (s.click) {
                // The lookup relies on every action a clicked state can carry having its row in
                // ACTION_NAMES, as the result is used at once. A new MouseAction needs a row
                // there, which also teaches ManifestReader::state to read it.
                const auto *a = std::find_if(std::begin(ACTION_NAMES), std::end(ACTION_NAMES),
                                             [&](const auto &n) { return n.first == s.action; });
                t += "click = [" + std::to_string(s.at.x) + ", " + std::to_string(s.at.y) + "]\n";
                t += "action = " + toml_string(a->second) + "\n";
                t += std::string("after_update = ") + (s.after_update ? "true" : "false") + "\n";
            }
            t += "frame = " + toml_string(g.frames[k].file) + "\n";
            // Written only when true, since ManifestReader::flag reads a missing key as false.
            if (g.frames[k].whole)
                t += "whole = true\n";
        }
    }
    return t;
}

// ---------------------------------------------------------------- the manifest as read

class ManifestReader {
public:
    // The file name serves only the messages. Each getter checks the node's type and calls fail,
    // which never returns, before it dereferences the optional that toml++ hands back; that order
    // must be kept in new getters.
    explicit ManifestReader(const std::string &file) : file_(file) {}

    [[noreturn]] void fail(const toml::node &at, const std::string &what) const
    {
        throw Error(file_ + ":" + std::to_string(at.source().begin.line) + ": " + what);
    }
    const toml::node &get(const toml::table &t, const char *key) const
    {
        const toml::node *n = t.get(key);
        // A missing key has no position of its own, so the message points to the line of the table
        // that lacks it.
        if (!n)
            fail(t, std::string("no ") + key);
        return *n;
    }
    std::string text(const toml::table &t, const char *key) const
    {
        const toml::node &n = get(t, key);
        if (!n.is_string())
            fail(n, std::string(key) + " must be a string");
        return *n.value<std::string>();
    }
    std::pair<int64_t, int64_t> pair(const toml::table &t, const char *key) const
    {
        const toml::node &n = get(t, key);
        const toml::array *a = n.as_array();
        if (!a || a->size() != 2 || !(*a)[0].is_integer() || !(*a)[1].is_integer())
            fail(n, std::string(key) + " must be two whole numbers");
        return { *(*a)[0].value<int64_t>(), *(*a)[1].value<int64_t>() };
    }
    VariableValues values(const toml::node &n) const
    {
        const toml::table *t = n.as_table();
        if (!t)
            fail(n, "variables must be a table of NAME = VALUE");
        VariableValues out;
        for (auto &&[key, value] : *t) {
            // A zero token means that the simulator does not know the name. That is an error
            // rather than a skipped entry, because a state drawn without one of its variables
            // would be held against a picture of something else.
            const MODULE_VAR_TOKEN token = Simulator::token_of(std::string(key.str()));
            if (!token)
                fail(value, "unknown variable '" + std::string(key.str()) + "'; the simulator knows " +
                                Simulator::known_variables());
            // Integers pass as well as floats, so a hand-written "5" is read as 5.0.
            if (!value.is_number())
                fail(value, "variable " + std::string(key.str()) + " must be a number");
            out.push_back({ token, *value.value<double>() });
        }
        return out;
    }
    bool flag(const toml::table &t, const char *key) const
    {
        const toml::node *n = t.get(key);
        if (n && !n->is_boolean())
            fail(*n, std::string(key) + " must be true or false");
        return n && *n->value<bool>();
    }

    CompareState state(const toml::table &t) const
    {
        CompareState s;
        s.key = text(t, "key");
        s.label = text(t, "label");
        if (const toml::node *set = t.get("set"))
            s.sets = values(*set);
        // The presence of "click" decides whether the state clicks at all. With it, "action"
        // becomes required and "after_update" stays optional; without it, both are ignored even if
        // given.
        if (t.get("click")) {
            s.click = true;
            const auto [x, y] = pair(t, "click");
            // TOML integers have 64 bits and the point has 32, so values are brought into range
            // before the cast: 3000000000 becomes 2147483647 instead of wrapping to a negative
            // position.
            s.at = { int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                     int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)) };
            const std::string action = text(t, "action");
            const auto *a = std::find_if(std::begin(ACTION_NAMES), std::end(ACTION_NAMES),
                                         [&](const auto &n) { return action == n.second; });
            if (a == std::end(ACTION_NAMES))
                fail(get(t, "action"), "action '" + action + "' is none of left, right, middle, left double");
            s.action = a->first;
            s.after_update = flag(t, "after_update");
        }
        return s;
    }

private:
    std::string file_;
};

// With of_any_version, a set from another drawing version is read whole
// too (to remove it); otherwise only its version is.
Manifest read_manifest(const std::string &dir, bool of_any_version)
{
    const std::string path = joined(dir, MANIFEST);
    std::string source;
    if (!read_file(path, source))
        throw Error(path + ": cannot be read: no golden frames there (compare --save writes them)");
    const ManifestReader r(path);
    toml::table doc;
    try {
        doc = toml::parse(source, path);
    } catch (const toml::parse_error &e) {
        // Parse errors are rethrown as Error, the type remove_previous catches, and carry the same
        // "file:line:" form as those of ManifestReader::fail.
        throw Error(path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
    }
    Manifest m;
    const toml::node &version = r.get(doc, "drawing_version");
    if (!version.is_integer())
        r.fail(version, "drawing_version must be a whole number");
    m.drawing_version = *version.value<int64_t>();
    // Returns with only the version filled in, so that a set of another version is reported as
    // such by hold_golden and not as some missing or malformed key further down.
    if (m.drawing_version != DRAWING_VERSION && !of_any_version)
        return m;
    m.start = r.values(r.get(doc, "start"));
    const toml::node *gauges = doc.get("gauge");
    if (!gauges)
        return m;
    const toml::array *list = gauges->as_array();
    if (!list || !list->is_array_of_tables())
        r.fail(*gauges, "gauges are [[gauge]] tables");
    for (const toml::node &n : *list) {
        const toml::table &t = *n.as_table();
        GoldenEntry g;
        g.module = r.text(t, "module");
        const auto [w, h] = r.pair(t, "size");
        // Checked while still in 64 bits, before the narrowing below, so an oversized number
        // cannot wrap into an acceptable one.
        if (w < 1 || h < 1 || w > BITMAP_SIDE_MAX * GAUGE_SCALE_MAX || h > BITMAP_SIDE_MAX * GAUGE_SCALE_MAX)
            r.fail(r.get(t, "size"), "a gauge cannot be shown at " + std::to_string(w) + "x" + std::to_string(h));
        g.size = { int32_t(w), int32_t(h) };
        // Lenient unlike the other keys: a missing or non-numeric scale leaves 1.0. hold_golden
        // draws from the size alone and does not use it.
        if (const toml::node *scale = t.get("scale"); scale && scale->is_number())
            g.scale = *scale->value<double>();
        g.records = r.text(t, "records");
        g.background = r.text(t, "background");
        if (const toml::node *states = t.get("state")) {
            const toml::array *a = states->as_array();
            if (!a || !a->is_array_of_tables())
                r.fail(*states, "states are [[gauge.state]] tables");
            for (const toml::node &sn : *a) {
                const toml::table &st = *sn.as_table();
                g.states.push_back(r.state(st));
                g.frames.push_back({ r.text(st, "frame"), r.flag(st, "whole") });
            }
        }
        m.gauges.push_back(std::move(g));
    }
    return m;
}

// The files an earlier set in dir named, removed, and their folders where
// they are left empty.
void remove_previous(const std::string &dir)
{
    Manifest old;
    try {
        old = read_manifest(dir, true);
    } catch (const Error &) {
        // A folder without a readable manifest has nothing known to belong to a set, so nothing is
        // removed. The manifest is read completely before the first deletion, so an error halfway
        // through it removes nothing either.
        return;
    }
    std::vector<std::string> files;
    for (const GoldenEntry &g : old.gauges) {
        files.push_back(g.records);
        files.push_back(g.background);
        for (const GoldenEntry::Frame &f : g.frames)
            files.push_back(f.file);
    }
    std::vector<std::string> folders;
    for (const std::string &f : files) {
        if (!ours(f))
            continue;
        DeleteFileW(wide(joined(dir, f)).c_str());
        // Collects every parent folder inside the set: "fuel/small/a.png" adds "fuel/small" and
        // then "fuel". The set's own folder is never added. Files of one folder add it repeatedly;
        // the later removals simply fail, and their results are ignored.
        for (size_t slash = f.find_last_of('/'); slash != std::string::npos && slash > 0;
             slash = f.find_last_of('/', slash - 1))
            folders.push_back(f.substr(0, slash));
    }
    // Deepest first; a folder that still holds anything stays.
    std::sort(folders.begin(), folders.end(),
              [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    for (const std::string &f : folders)
        RemoveDirectoryW(wide(joined(dir, f)).c_str());
}

// What a frame holds over its background; whole when the background cannot
// stand for its transparent pixels (a pixel drawn transparent over an
// opaque one).
Image over_background(const Image &frame, const Image &background, bool &whole)
{
    // Zero in the saved picture means "take the background". With a background pixel 0xFF202020,
    // an equal frame pixel is stored as 0 and a white one as itself, but a frame pixel that is
    // itself 0 would come back as 0xFF202020; one such pixel makes the frame whole. The size is
    // compared first, so that the loop may index both pictures alike.
    whole = frame.width != background.width || frame.height != background.height;
    for (size_t i = 0; !whole && i < frame.pixels.size(); ++i)
        whole = frame.pixels[i] == 0 && background.pixels[i] != 0;
    if (whole)
        return frame;
    Image out = frame;
    for (size_t i = 0; i < out.pixels.size(); ++i)
        if (out.pixels[i] == background.pixels[i])
            out.pixels[i] = 0;
    return out;
}

// FNV-1a over the pixels.
uint64_t pixels_hash(const Image &image)
{
    // Bytes are taken by shifting, lowest first, so the result does not depend on the machine's
    // byte order, and the multiplication is meant to wrap at 64 bits. Width and height are not
    // mixed in; the hash only finds candidates, which save_golden then compares pixel by pixel.
    uint64_t h = 0xCBF29CE484222325ull;
    for (const uint32_t p : image.pixels)
        for (int shift = 0; shift < 32; shift += 8)
            h = (h ^ ((p >> shift) & 0xFF)) * 0x100000001B3ull;
    return h;
}

Image golden_frame(const std::string &dir, const GoldenEntry::Frame &f, const Image &background)
{
    const std::string path = joined(dir, f.file);
    Image frame = read_png(path);
    // A fully transparent pixel may still carry colour, such as 0x00FFFFFF. Making it plain 0 lets
    // the test below recognise it, and matches the zero that over_background wrote.
    for (uint32_t &p : frame.pixels)
        if (!(p >> 24))
            p = 0;
    if (f.whole)
        return frame;
    if (frame.width != background.width || frame.height != background.height)
        throw Error(path + ": " + size_text({ frame.width, frame.height }) + ", but its background is " +
                    size_text({ background.width, background.height }));
    // The reverse of over_background: with sizes known to be equal, each zero pixel takes the
    // background's, which rebuilds the frame as it was drawn.
    for (size_t i = 0; i < frame.pixels.size(); ++i)
        if (!frame.pixels[i])
            frame.pixels[i] = background.pixels[i];
    return frame;
}

} // namespace

void save_golden(const std::string &dir, const std::vector<GoldenSubject> &subjects, const VariableValues &start,
                 const std::optional<SweepOptions> &sweep, FILE *out)
{
    make_folders(dir);
    // Must come before any writing, as the new set may reuse the old one's file names and would
    // otherwise lose its own pictures. It also needs the old manifest, which is overwritten only
    // at the end.
    remove_previous(dir);
    Manifest m;
    m.drawing_version = DRAWING_VERSION;
    m.start = start;
    // States are worked out once per module and shared by all its sizes. The same first visit
    // writes the records listing, which is likewise one per module.
    std::map<const Module *, std::vector<CompareState>> states_of;
    std::map<std::string, const Module *> named;
    std::vector<std::string> notes;
    uint64_t bytes = 0;
    size_t frames = 0;
    for (const GoldenSubject &subject : subjects) {
        Module &module = *subject.module;
        GoldenEntry g;
        g.module = module_stem(module.path());
        g.size = subject.size;
        g.scale = subject.scale;
        g.records = g.module + "/records.txt";
        const std::string folder = g.module + "/" + size_text(g.size) + "/";
        g.background = folder + "background.png";
        // The stem names the module's folder and its manifest entries, so two different modules
        // with one stem would overwrite each other. The same module coming again at another size
        // is fine.
        if (const auto n = named.find(g.module); n != named.end() && n->second != &module)
            throw Error(module.path() + ": another module of the set is named " + g.module + " too");
        named[g.module] = &module;
        // A module repeated at the same size is skipped and the first one stands, even if the
        // scale differs, since the folder name holds only the size.
        if (std::any_of(m.gauges.begin(), m.gauges.end(), [&](const GoldenEntry &e) {
                return e.module == g.module && e.size.width == g.size.width && e.size.height == g.size.height;
            }))
            continue;
        make_folders(joined(dir, folder));
        auto states = states_of.find(&module);
        if (states == states_of.end()) {
            states = states_of.emplace(&module, compare_states(module, start, sweep ? &*sweep : nullptr, notes)).first;
            write_text(joined(dir, g.records), list_records(module.model()));
            bytes += file_size(joined(dir, g.records));
        }
        g.states = states->second;
        const Image background = shown_background(module, g.size);
        write_png(background, joined(dir, g.background));
        uint64_t gauge_bytes = file_size(joined(dir, g.background));
        // Frames alike are saved once: found by a hash of their pixels, and
        // held against the file saved before the name is shared.
        std::vector<std::pair<uint64_t, size_t>> saved;
        for (size_t k = 0; k < g.states.size(); ++k) {
            GoldenEntry::Frame f;
            const Image over = over_background(draw_state(module, g.size, start, g.states[k]), background, f.whole);
            // The flag flips the lowest bit, so a whole frame and a partial one with the same
            // pixels hash apart: their zeros mean different things when read back.
            const uint64_t hash = pixels_hash(over) ^ f.whole;
            // The cheap tests come first, so a PNG is read back only when hash and kind agree. The
            // second member of a saved pair is the state index, valid in g.frames because each
            // state pushes exactly one frame, shared or not.
            const auto same = std::find_if(saved.begin(), saved.end(), [&](const auto &s) {
                const GoldenEntry::Frame &earlier = g.frames[s.second];
                return s.first == hash && earlier.whole == f.whole &&
                       read_png(joined(dir, earlier.file)).pixels == over.pixels;
            });
            if (same != saved.end()) {
                f.file = g.frames[same->second].file;
            } else {
                f.file = folder + g.states[k].key + ".png";
                write_png(over, joined(dir, f.file));
                gauge_bytes += file_size(joined(dir, f.file));
                saved.push_back({ hash, k });
            }
            g.frames.push_back(f);
        }
        fprintf(out, "%s at %s: %zu states in %zu frames and the background, %.1f KB\n", g.module.c_str(),
                size_text(g.size).c_str(), g.states.size(), saved.size(), double(gauge_bytes) / 1024.0);
        bytes += gauge_bytes;
        frames += saved.size() + 1;
        m.gauges.push_back(std::move(g));
    }
    // Written last, when every file it names has been saved.
    const std::string manifest = joined(dir, MANIFEST);
    write_text(manifest, manifest_text(m));
    bytes += file_size(manifest);
    for (const std::string &n : notes)
        fprintf(out, "note: %s\n", n.c_str());
    fprintf(out, "%s: %zu gauge sizes, %zu pictures, %.1f KB in all, drawing version %d\n", dir.c_str(),
            m.gauges.size(), frames, double(bytes) / 1024.0, DRAWING_VERSION);
}

std::vector<GaugeComparison> hold_golden(const std::string &dir, const std::vector<Module *> &modules, int tolerance,
                                         bool keep_frames)
{
    const Manifest m = read_manifest(dir, false);
    if (m.drawing_version != DRAWING_VERSION)
        throw Error(dir + ": golden frames drawn by the host's drawing version " + std::to_string(m.drawing_version) +
                    ", and this host draws version " + std::to_string(DRAWING_VERSION) +
                    ": save them anew with compare --save");
    // All modules are looked up before the first draw, so a missing one is reported at once and
    // not after the work for the others.
    for (const Module *module : modules) {
        const std::string name = module_stem(module->path());
        if (std::none_of(m.gauges.begin(), m.gauges.end(), [&](const GoldenEntry &g) { return g.module == name; }))
            throw Error(module->path() + ": " + dir + " holds no golden frames of " + name);
    }
    // Starts from a fresh simulator's values and lays the saved ones over them. A variable the
    // manifest does not mention keeps its default, and a saved one that is not in the simulator's
    // list is passed over.
    VariableValues start = Simulator().variables();
    for (const auto &[token, value] : m.start)
        for (auto &s : start)
            if (s.first == token)
                s.second = value;

    std::vector<GaugeComparison> out;
    size_t kept = 0;
    for (Module *module : modules) {
        const std::string name = module_stem(module->path());
        GaugeComparison c;
        c.old_name = "golden frames of " + name + " in " + dir;
        c.new_name = module->path();
        bool listed = false;
        for (const GoldenEntry &g : m.gauges) {
            if (g.module != name)
                continue;
            // Every size of a module names the same listing, so the records are compared only at
            // the first matching entry.
            if (!listed) {
                std::string listing;
                if (!read_file(joined(dir, g.records), listing))
                    throw Error(joined(dir, g.records) + ": cannot be read");
                constexpr size_t RECORD_LINES = 8;
                c.records = record_differences(listing, list_records(module->model()), RECORD_LINES,
                                               c.records_differing);
                listed = true;
            }
            const Image background = read_png(joined(dir, g.background));
            SizeComparison s{ { background.width, background.height }, g.size, {} };
            for (size_t k = 0; k < g.states.size(); ++k) {
                Image golden = golden_frame(dir, g.frames[k], background);
                Image drawn = draw_state(*module, g.size, start, g.states[k]);
                // The difference must be taken before keep_for_sheet, as both pictures are moved
                // away there.
                s.states.push_back({ g.states[k], difference(golden, drawn), {}, {} });
                if (keep_frames)
                    keep_for_sheet(s.states.back(), std::move(golden), std::move(drawn), tolerance, kept);
            }
            c.sizes.push_back(std::move(s));
        }
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace panelhost
