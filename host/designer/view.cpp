// The live panel: a Win32 window showing gauges side by side or as a layout
// file places them, updated and redrawn at the simulator's 18 Hz; with
// watching, modules and the layout reload as they are rebuilt. The mouse works as in the simulator (the
// cursor follows each area's cursor code, clicks fire the areas), the arrow
// keys set airspeed and hydraulic pressure, and a trace file can replay
// variable changes over time.
#include "designer.h"

#include "panel_gauges.h"
#include "variables.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

namespace panelhost {

namespace {

constexpr UINT FRAME_MILLISECONDS = 1000 / 18;   // the simulator's 18 Hz
constexpr UINT_PTR FRAME_TIMER = 1;
constexpr int MARGIN = 8;               // round the panel, in the window
constexpr int STATUS_HEIGHT = 24;
constexpr float STATUS_PIXELS = 15.0f;
constexpr uint32_t PANEL_BACKGROUND = 0xFF2A2D31;
constexpr uint32_t STATUS_COLOUR = 0xFFE8E8E8;
constexpr FLOAT64 AIRSPEED_STEP = 5.0;            // knots per key press
constexpr FLOAT64 PRESSURE_STEP = 100.0 * PSF_PER_PSI;   // 100 psi per key press
const char WINDOW_CLASS[] = "panelhost_view";

// The panel's gauges (gauges/CMakeLists.txt), looked for in dist/ and beside the program.
const char *const DEFAULT_GAUGES[] = { PANEL_GAUGE_FILES };

struct TraceEntry {
    double seconds;
    MODULE_VAR_TOKEN token;
    FLOAT64 value;
};

std::vector<TraceEntry> read_trace(const std::string &path, const Simulator &sim)
{
    FILE *file = open_file(path, "rb");
    if (!file)
        throw Error(path + ": cannot open the trace");
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, file)) > 0;)
        text.append(buf, n);
    fclose(file);
    std::istringstream in(text);
    std::vector<TraceEntry> trace;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        std::istringstream fields(line);
        TraceEntry e{};
        std::string variable, rest;
        if (!(fields >> e.seconds >> variable >> e.value) || (fields >> rest) || e.seconds < 0)
            throw Error(path + ":" + std::to_string(number) + ": expected \"time variable value\"");
        e.token = Simulator::token_of(variable);
        if (!e.token || !sim.has(e.token))
            throw Error(path + ":" + std::to_string(number) + ": unknown variable '" + variable +
                        "'; the simulator knows " + Simulator::known_variables());
        trace.push_back(e);
    }
    std::stable_sort(trace.begin(), trace.end(),
                     [](const TraceEntry &a, const TraceEntry &b) { return a.seconds < b.seconds; });
    return trace;
}

std::string default_gauge(const char *name)
{
    const std::string in_dist = std::string("dist\\") + name;
    if (GetFileAttributesW(wide(in_dist).c_str()) != INVALID_FILE_ATTRIBUTES)
        return in_dist;
    std::string dir = program_path();
    dir.erase(dir.find_last_of("\\/") + 1);
    return dir + name;
}

LPCSTR system_cursor(SINT32 code)
{
    switch (code) {
    case CURSOR_UPARROW: return IDC_UPARROW;
    case CURSOR_HAND: return IDC_HAND;
    case CURSOR_CROSSHAIR: return IDC_CROSS;
    case CURSOR_GRAB: return IDC_SIZEALL;
    case CURSOR_DOWNARROW:
    case CURSOR_LEFTARROW:
    case CURSOR_RIGHTARROW: return IDC_SIZEALL;
    default: return IDC_ARROW;
    }
}

// What a watched file looked like when last seen.
struct Stamp {
    bool exists = false;
    uint64_t size = 0;
    uint64_t written = 0;             // FILETIME, 100 ns since 1601
    bool operator==(const Stamp &) const = default;
};

Stamp stamp_of(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &data))
        return {};
    return { true, uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
             uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime };
}

uint64_t filetime_now()
{
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

// The private copies the watching window loads modules from, so that a build
// can overwrite the files themselves (Windows keeps a loaded module's file
// locked). Each copy lies in a folder of its own under the same name as its
// file, as the gauge's name must be. All are gone when this is.
class PrivateCopies {
public:
    PrivateCopies()
    {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        dir_ = narrow(std::wstring(temp, n)) + "panelhost-view-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryW(wide(dir_).c_str(), nullptr);
    }
    ~PrivateCopies()
    {
        for (const std::string &c : made_)
            remove_file(c);
        RemoveDirectoryW(wide(dir_).c_str());
    }
    PrivateCopies(const PrivateCopies &) = delete;
    PrivateCopies &operator=(const PrivateCopies &) = delete;

    const std::string &dir() const { return dir_; }

    // A new copy of path; throws Error when it cannot be made.
    std::string copy(const std::string &path)
    {
        const std::string folder = dir_ + "\\" + std::to_string(++generation_);
        CreateDirectoryW(wide(folder).c_str(), nullptr);
        const size_t slash = path.find_last_of("/\\");
        const std::string copy = folder + "\\" + (slash == std::string::npos ? path : path.substr(slash + 1));
        if (!CopyFileW(system_path(path).c_str(), wide(copy).c_str(), FALSE)) {
            RemoveDirectoryW(wide(folder).c_str());
            throw Error(path + ": cannot make a private copy to load (error " + std::to_string(GetLastError()) + ")");
        }
        made_.push_back(copy);
        return copy;
    }
    // Once nothing has it loaded.
    void remove(const std::string &copy)
    {
        auto it = std::find(made_.begin(), made_.end(), copy);
        if (it == made_.end())
            return;
        made_.erase(it);
        remove_file(copy);
    }

private:
    static void remove_file(const std::string &copy)
    {
        DeleteFileW(wide(copy).c_str());
        RemoveDirectoryW(wide(copy.substr(0, copy.find_last_of('\\'))).c_str());
    }
    std::string dir_;
    int generation_ = 0;
    std::vector<std::string> made_;
};

// A file the window reloads once it has changed and then stopped changing.
struct Watched {
    std::string name;                 // as the command line or the layout names it
    std::string path;                 // where it lies
    Stamp loaded;                     // as it was when last loaded (or refused)
    Stamp seen;                       // as it was last seen, since seen_at
    double seen_at = 0.0;
};

// How long a changed file must stay unchanged before it is loaded: a build
// writes a module in several goes.
constexpr double SETTLE_SECONDS = 0.25;

// The view's panel: the gauges on one simulator, their background, a margin
// round them, the status line beneath, and the trace being replayed.
class LivePanel {
public:
    explicit LivePanel(const ViewOptions &o)
        : options_(o), trace_(o.trace.empty() ? std::vector<TraceEntry>() : read_trace(o.trace, sim_)),
          started_(seconds_now())
    {
        if (o.watch)
            copies_ = std::make_unique<PrivateCopies>();
        if (!o.layout.empty()) {
            layout_file_.name = layout_file_.path = o.layout;
            layout_file_.loaded = layout_file_.seen = stamp_of(o.layout);
            const PanelLayout layout = read_panel_layout(o.layout);
            for (const auto &[token, value] : layout.variables)
                sim_.set(token, value);
            open(layout);
        } else {
            auto panel = std::make_unique<Panel>(sim_);
            int x = 0;
            for (const std::string &path : gauge_paths(o)) {
                if (copies_ && !copy_of_.count(path))
                    copy_of_[path] = copies_->copy(path);
                Module &m = panel->load(path, copies_ ? copy_of_[path] : std::string());
                x += panel->gauge(panel->place(m, { x, 0 })).width() + Panel::GAP;
            }
            shown_.panel = std::move(panel);
            shown_.background = Image(shown_.panel->width(), shown_.panel->height(), PANEL_BACKGROUND);
            watch_modules();
        }
        if (copies_)
            printf("watching: private copies in %s\n", copies_->dir().c_str());
    }

    ~LivePanel()
    {
        // Every gauge killed and every module released before its copy goes.
        shown_.panel.reset();
    }

    const Image &image() const { return image_; }

    // One simulator frame: the watched files, the trace up to now, then
    // update and draw every gauge.
    void frame()
    {
        const double now = seconds_now() - started_;
        if (copies_)
            watch(now);
        while (next_trace_ < trace_.size() && trace_[next_trace_].seconds <= now) {
            sim_.set(trace_[next_trace_].token, trace_[next_trace_].value);
            ++next_trace_;
        }
        const Image &bg = shown_.background;
        if (image_.width != MARGIN + bg.width + MARGIN || image_.height != MARGIN + bg.height + MARGIN + STATUS_HEIGHT)
            image_ = Image(MARGIN + bg.width + MARGIN, MARGIN + bg.height + MARGIN + STATUS_HEIGHT, PANEL_BACKGROUND);
        std::fill(image_.pixels.begin(), image_.pixels.end(), PANEL_BACKGROUND);
        Panel &panel = *shown_.panel;
        panel.update();
        draw_layout(shown_, image_, MARGIN, MARGIN);
        if (options_.hotspots)
            for (size_t k = 0; k < panel.size(); ++k)
                draw_hotspots(image_, panel.gauge(k), MARGIN + panel.place(k).x, MARGIN + panel.place(k).y);
        std::string line = status();
        if (!note_.empty())
            line = line.substr(0, line.find("    (")) + "    " + note_;
        Font::embedded().draw(image_, line, MARGIN, image_.height - STATUS_HEIGHT, STATUS_PIXELS, STATUS_COLOUR);
    }

    std::string status() const
    {
        char buf[160];
        snprintf(buf, sizeof buf, "airspeed %.0f kt    hydraulic %.0f psi    gear %s    (arrows: up/down airspeed, "
                                  "left/right pressure)",
                 sim_.get(AIRSPEED), sim_.get(HYDRAULIC_PRESSURE) / PSF_PER_PSI,
                 sim_.get(GEAR_HANDLE_POSITION) >= 0.5 ? "down" : "up");
        return buf;
    }

    void click(int x, int y, MouseAction action)
    {
        int gx = 0, gy = 0;
        if (Gauge *g = shown_.panel->at(x - MARGIN, y - MARGIN, gx, gy))
            g->click(gx, gy, action);
    }

    SINT32 cursor(int x, int y)
    {
        int gx = 0, gy = 0;
        const Gauge *g = shown_.panel->at(x - MARGIN, y - MARGIN, gx, gy);
        return g ? g->cursor_at(gx, gy) : CURSOR_NONE;
    }

    void key(WPARAM key)
    {
        switch (key) {
        case VK_UP: sim_.set(AIRSPEED, sim_.get(AIRSPEED) + AIRSPEED_STEP); break;
        case VK_DOWN: sim_.set(AIRSPEED, std::max(0.0, sim_.get(AIRSPEED) - AIRSPEED_STEP)); break;
        case VK_RIGHT: sim_.set(HYDRAULIC_PRESSURE, sim_.get(HYDRAULIC_PRESSURE) + PRESSURE_STEP); break;
        case VK_LEFT:
            sim_.set(HYDRAULIC_PRESSURE, std::max(0.0, sim_.get(HYDRAULIC_PRESSURE) - PRESSURE_STEP));
            break;
        default: break;
        }
    }

    // Where each gauge stands, for a designer (and a test) to aim at.
    void print_layout(HWND window) const
    {
        POINT origin = { 0, 0 };
        ClientToScreen(window, &origin);
        printf("panel at %ld %ld size %d %d\n", long(origin.x), long(origin.y), image_.width, image_.height);
        const Panel &panel = *shown_.panel;
        for (size_t k = 0; k < panel.size(); ++k)
            printf("gauge %s at %d %d size %d %d\n", panel.module_of(k).path().c_str(), MARGIN + panel.place(k).x,
                   MARGIN + panel.place(k).y, panel.gauge(k).width(), panel.gauge(k).height());
        fflush(stdout);
    }

    // After a reload has been drawn and shown: how long since the file it
    // came from settled, once.
    void shown_on_screen()
    {
        if (!reloaded_written_)
            return;
        printf("%s: on screen %.0f ms after the file settled\n", reloaded_.c_str(),
               double(filetime_now() - reloaded_written_) / 1e4);
        fflush(stdout);
        reloaded_written_ = 0;
    }

    bool finished() const { return options_.seconds > 0 && seconds_now() - started_ >= options_.seconds; }

    // A failure inside a message handler ends the message loop with this text.
    std::string failure;

private:
    static std::vector<std::string> gauge_paths(const ViewOptions &o)
    {
        std::vector<std::string> paths = o.modules;
        if (paths.empty())
            for (const char *name : DEFAULT_GAUGES)
                paths.push_back(default_gauge(name));
        return paths;
    }

    // The file to load for a module: a fresh private copy when watching.
    std::string private_copy(const std::string &path) { return copies_ ? copies_->copy(path) : std::string(); }

    // Every module the panel shows, as watched files; one watched already
    // keeps what was seen of it, so a change on its way still loads.
    void watch_modules()
    {
        std::vector<Watched> watched;
        const Panel &panel = *shown_.panel;
        for (size_t k = 0; k < panel.size(); ++k) {
            const std::string &name = panel.module_of(k).path();
            const std::string &path = k < shown_.files.size() ? shown_.files[k] : name;
            auto same = [&](const Watched &w) { return w.name == name && w.path == path; };
            if (std::any_of(watched.begin(), watched.end(), same))
                continue;
            auto known = std::find_if(modules_.begin(), modules_.end(), same);
            const Stamp now = stamp_of(path);
            watched.push_back(known != modules_.end() ? *known : Watched{ name, path, now, now, 0.0 });
        }
        modules_ = std::move(watched);
    }

    // The panel of a layout, each module from a new private copy; the old
    // panel (if any) goes only once the new one stands. A module the panel
    // shows already is copied from the build that runs, so that editing the
    // layout does not load a module file that was refused or is half written.
    void open(const PanelLayout &layout)
    {
        std::map<std::string, std::string> made;
        try {
            LayoutPanel fresh = open_layout(layout, sim_, 1.0, stderr, [&](const std::string &path) {
                if (!made.count(path))
                    made[path] = private_copy(copy_of_.count(path) ? copy_of_[path] : path);
                return made[path];
            });
            std::map<std::string, std::string> old;
            old.swap(copy_of_);
            shown_ = std::move(fresh);    // the old panel's gauges killed, its modules released
            copy_of_ = std::move(made);
            for (const auto &c : old)
                if (copies_)
                    copies_->remove(c.second);
        } catch (...) {
            for (const auto &c : made)
                if (copies_)
                    copies_->remove(c.second);
            throw;
        }
        watch_modules();
    }

    // True once a file has changed and then stayed as it is for a while.
    static bool settled(Watched &w, double now)
    {
        const Stamp s = stamp_of(w.path);
        if (!(s == w.seen)) {
            w.seen = s;
            w.seen_at = now;
            return false;
        }
        if (s == w.loaded || !s.exists || now - w.seen_at < SETTLE_SECONDS)
            return false;
        w.loaded = s;
        return true;
    }

    void watch(double now)
    {
        if (!layout_file_.path.empty() && settled(layout_file_, now)) {
            try {
                open(read_panel_layout(layout_file_.path));
                reloaded(layout_file_);
                return;
            } catch (const Error &e) {
                refused(e.what());
            }
        }
        for (Watched &w : modules_) {
            if (!settled(w, now))
                continue;
            std::string copy;
            try {
                copy = copies_->copy(w.path);
                shown_.panel->reload(w.name, copy);
                copies_->remove(copy_of_[w.path]);
                copy_of_[w.path] = copy;
                reloaded(w);
            } catch (const Error &e) {
                if (!copy.empty())
                    copies_->remove(copy);
                refused(e.what());
            }
        }
    }

    void reloaded(const Watched &w)
    {
        printf("%s: reloaded\n", w.name.c_str());
        fflush(stdout);
        note_ = "reloaded " + w.name;
        reloaded_ = w.name;
        reloaded_written_ = w.loaded.written;
    }

    void refused(const std::string &finding)
    {
        // The old gauges run on; the finding stays in the status line until a
        // build loads.
        fprintf(stderr, "%s\n", finding.c_str());
        fflush(stderr);
        note_ = finding;
    }

    const ViewOptions &options_;
    Simulator sim_;
    std::vector<TraceEntry> trace_;
    size_t next_trace_ = 0;
    std::unique_ptr<PrivateCopies> copies_;   // outlives the panel, whose modules are loaded from it
    LayoutPanel shown_;
    std::map<std::string, std::string> copy_of_;   // a module's path -> the private copy loaded
    Watched layout_file_;
    std::vector<Watched> modules_;
    std::string note_;
    std::string reloaded_;
    uint64_t reloaded_written_ = 0;
    Image image_;
    double started_ = 0;
};

// The window procedure reaches the panel through the window's user data.
LivePanel *panel_of(HWND window) { return reinterpret_cast<LivePanel *>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    LivePanel *panel = panel_of(window);
    if (!panel)
        return DefWindowProcA(window, message, wparam, lparam);
    const int x = short(LOWORD(lparam)), y = short(HIWORD(lparam));
    try {
        switch (message) {
        case WM_TIMER: {
            if (panel->finished()) {
                DestroyWindow(window);
                return 0;
            }
            const int width = panel->image().width, height = panel->image().height;
            panel->frame();
            if (panel->image().width != width || panel->image().height != height) {
                // A reloaded layout of another size.
                RECT r = { 0, 0, panel->image().width, panel->image().height };
                AdjustWindowRect(&r, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE);
                SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                panel->print_layout(window);
            }
            SetWindowTextW(window, wide("panelhost view - " + panel->status().substr(0, panel->status().find("    ("))).c_str());
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            const Image &image = panel->image();
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = image.width;
            info.bmiHeader.biHeight = -image.height;   // rows top down
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;            // 0xAARRGGBB is B, G, R, A in memory
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, DWORD(image.width), DWORD(image.height), 0, 0, 0, UINT(image.height),
                              image.pixels.data(), &info, DIB_RGB_COLORS);
            EndPaint(window, &paint);
            panel->shown_on_screen();
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(window, &p);
                SetCursor(LoadCursorA(nullptr, system_cursor(panel->cursor(p.x, p.y))));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN: panel->click(x, y, MouseAction::Left); return 0;
        case WM_LBUTTONDBLCLK: panel->click(x, y, MouseAction::LeftDouble); return 0;
        case WM_RBUTTONDOWN: panel->click(x, y, MouseAction::Right); return 0;
        case WM_MBUTTONDOWN: panel->click(x, y, MouseAction::Middle); return 0;
        case WM_KEYDOWN:
            if (wparam == VK_ESCAPE)
                DestroyWindow(window);
            else
                panel->key(wparam);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
        }
    } catch (const std::exception &e) {
        panel->failure = e.what();
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

} // namespace

int view(const ViewOptions &options)
{
    LivePanel panel(options);
    panel.frame();

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&wc);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r = { 0, 0, panel.image().width, panel.image().height };
    AdjustWindowRect(&r, style, FALSE);
    HWND window = CreateWindowA(WINDOW_CLASS, "panelhost view", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (!window)
        throw Error("cannot open the panel window");
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&panel));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetTimer(window, FRAME_TIMER, FRAME_MILLISECONDS, nullptr);
    panel.print_layout(window);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (!panel.failure.empty())
        throw Error(panel.failure);
    return 0;
}

} // namespace panelhost
