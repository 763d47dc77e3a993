// The live panel: a Win32 window showing gauges side by side or as a layout
// file places them, updated and redrawn at the simulator's 18 Hz; with
// watching, modules and the layout reload as they are rebuilt. The mouse works as in the simulator (the
// cursor follows each area's cursor code, clicks fire the areas), the arrow
// keys set airspeed and hydraulic pressure, and a trace file can replay
// variable changes over time.
//
// No gauge can take the window down. A rebuilt module is first tried in a
// process of its own (the program run again, as check runs itself) and only
// one that comes through is loaded. Every call into the gauges' modules is
// made on a thread of its own, which the window waits for: a gauge whose code
// faults there is stopped, frozen at its last picture and marked, and the
// rest run on; a call that does not return within the watchdog's limit
// leaves that thread behind, suspended with its module, and a new thread
// takes over. The private copies go when the window closes, and those a
// module that faulted keeps locked go once the process has ended, by a
// process of the program that waits for it.
#include "designer.h"

#include "panel_gauges.h"
#include "variables.h"

#include <math.h>

#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

namespace panelhost {

namespace {

constexpr UINT FRAME_MILLISECONDS = 1000 / 18;   // the simulator's 18 Hz
constexpr UINT_PTR FRAME_TIMER = 1;
// While a watched file is settling or a rebuild is in its trial, it is
// looked at this often between frames, so that a sound rebuild is loaded and
// drawn the moment its trial ends rather than at the next frame.
constexpr UINT WATCH_MILLISECONDS = 10;
constexpr UINT_PTR WATCH_TIMER = 2;
constexpr int MARGIN = 8;               // round the panel, in the window
constexpr int STATUS_HEIGHT = 24;
constexpr float STATUS_PIXELS = 15.0f;
constexpr uint32_t PANEL_BACKGROUND = 0xFF2A2D31;
constexpr uint32_t STATUS_COLOUR = 0xFFE8E8E8;
constexpr uint32_t STOPPED_COLOUR = 0xFFE02020;  // the outline and cross of a stopped gauge
constexpr DWORD MAX_RECTANGLES = 64;            // painted one by one
constexpr FLOAT64 AIRSPEED_STEP = 5.0;            // knots per key press
constexpr FLOAT64 PRESSURE_STEP = 100.0 * PSF_PER_PSI;   // 100 psi per key press
const char WINDOW_CLASS[] = "panelhost_view";

// The panel's gauges (gauges/CMakeLists.txt), looked for in dist/ and beside the program.
const char *const DEFAULT_GAUGES[] = { PANEL_GAUGE_FILES };

// The window's calls into the system's windowing libraries, looked up when
// the window opens rather than imported: only view opens a window, and every
// other command, run hundreds of times by a designer's tests, then starts
// without loading those libraries (a quarter of a second a start under an
// emulator, more than most commands take).
#define WINDOW_CALLS(X) \
    X(user32, AdjustWindowRect) X(user32, BeginPaint) X(user32, ClientToScreen) \
    X(user32, CreateWindowExA) X(user32, DefWindowProcA) X(user32, DestroyWindow) \
    X(user32, DispatchMessageA) X(user32, EndPaint) X(user32, GetCursorPos) \
    X(user32, GetMessageA) X(user32, GetWindowLongA) X(user32, InvalidateRect) X(user32, KillTimer) \
    X(user32, LoadCursorA) X(user32, PostQuitMessage) X(user32, RegisterClassA) \
    X(user32, ScreenToClient) X(user32, SetCursor) X(user32, SetTimer) \
    X(user32, SetWindowLongA) X(user32, SetWindowPos) X(user32, SetWindowTextW) \
    X(user32, ShowWindow) X(user32, TranslateMessage) X(user32, UpdateWindow) \
    X(gdi32, SetDIBitsToDevice) X(user32, GetUpdateRgn) X(gdi32, CreateRectRgn) X(gdi32, GetRegionData) \
    X(gdi32, DeleteObject)

struct WindowCalls {
#define DECLARE(library, name) decltype(&::name) name;
    WINDOW_CALLS(DECLARE)
#undef DECLARE
};
WindowCalls win;                      // filled by load_window_calls()

void load_window_calls()
{
    const HMODULE user32 = LoadLibraryW(L"user32.dll"), gdi32 = LoadLibraryW(L"gdi32.dll");
#define LOAD(library, name)                                                                             \
    win.name = reinterpret_cast<decltype(win.name)>(                                                    \
        reinterpret_cast<void *>(library ? GetProcAddress(library, #name) : nullptr));                  \
    if (!win.name)                                                                                      \
        throw Error("cannot open the panel window: the system has no " #name " in " #library ".dll");
    WINDOW_CALLS(LOAD)
#undef LOAD
}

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

// A module of the panel's list: in dist\ of the current folder (a clone of
// the project), in dist\ beside the program (the release archive), or beside
// the program (its build folder).
std::string default_gauge(const char *name)
{
    std::string dir = program_path();
    dir.erase(dir.find_last_of("\\/") + 1);
    for (const std::string &place : { std::string("dist\\"), dir + "dist\\" }) {
        if (GetFileAttributesW(wide(place + name).c_str()) != INVALID_FILE_ATTRIBUTES)
            return place + name;
    }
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
//
// The folder is named by the process, so that one a killed run left behind
// is known as such and removed by the next.
const char COPIES_PREFIX[] = "panelhost-view-";

// Removes a folder and everything in it; false when something stays.
bool remove_tree(const std::string &dir)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide(dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = narrow(found.cFileName);
            if (name == "." || name == "..")
                continue;
            const std::string path = dir + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileW(wide(path).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(wide(dir).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
           GetLastError() == ERROR_PATH_NOT_FOUND;
}

bool process_running(DWORD pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// The copies folders of earlier runs whose process no longer runs.
void remove_stale_copies(const std::string &temp)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide(temp + COPIES_PREFIX + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = narrow(found.cFileName);
        const std::string pid = name.substr(sizeof COPIES_PREFIX - 1);
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || pid.empty() || pid.size() > 10 ||
            pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const unsigned long long id = std::stoull(pid);
        if (id != GetCurrentProcessId() && !process_running(DWORD(id)))
            remove_tree(temp + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

class PrivateCopies {
public:
    PrivateCopies()
    {
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        const std::string temp_dir = narrow(std::wstring(temp, n));
        remove_stale_copies(temp_dir);
        dir_ = temp_dir + COPIES_PREFIX + std::to_string(GetCurrentProcessId());
        CreateDirectoryW(wide(dir_).c_str(), nullptr);
        start_remover();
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
    // A process of the program that waits for this one to end, however it
    // ends (closed, an error, killed), and then removes the folder with what
    // is left in it: a module that faulted, or that a thread was left inside,
    // is never released, and its copy cannot go while this process lives.
    void start_remover()
    {
        HANDLE self = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE,
                             0))
            return;
        const std::string program = program_path();
        std::wstring command =
            command_line(program, { "cleanup", "--after", std::to_string(uintptr_t(self)), dir_ });
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;   // none: it has nothing to say
        PROCESS_INFORMATION remover{};
        if (CreateProcessW(wide(program).c_str(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                           nullptr, &start, &remover)) {
            CloseHandle(remover.hThread);
            CloseHandle(remover.hProcess);
        }
        CloseHandle(self);
    }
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

// A process of the program that tries rebuilt modules one after another (a
// batch of trial commands), so that a settled rebuild need not wait for a
// program to start: one is kept ready from the start of the window on.
struct TrialProcess {
    std::unique_ptr<ChildProcess> process;
    int next = 0;                     // the number of its next command
};

// A rebuilt module being tried by another process before it is loaded.
struct Trial {
    std::string name;                 // the watched module, as named
    std::string copy;                 // the private copy tried, and loaded if it comes through
    uint64_t written = 0;             // when the file was written
    TrialProcess runner;
    int command = -1;                 // its number in runner's batch; -1: runner tries this one alone
    double started = 0.0;             // seconds_now()
};

// The exit status of command k of a batch, once its end is written.
std::optional<int> batch_status(const std::string &out, int k)
{
    const std::string end = "\x1e" "end " + std::to_string(k) + " ";
    for (const std::string &line : lines_of(out))
        if (line.rfind(end, 0) == 0)
            return atoi(line.c_str() + end.size());
    return std::nullopt;
}

// Past this, a trial counts as hung even though its own watchdog has not
// ended it: the start of a process of the program is slow under emulation.
constexpr double TRIAL_BACKSTOP_SECONDS = 60.0;

// A stopped gauge's last picture, outlined and crossed out.
void mark_stopped(Image &picture)
{
    // Two pixels wide along the edges, and corner to corner.
    const double w = picture.width, h = picture.height;
    for (const auto &[x0, y0, x1, y1] : { std::array{ 0.0, 1.0, w, 1.0 }, std::array{ 0.0, h - 1, w, h - 1 },
                                          std::array{ 1.0, 0.0, 1.0, h }, std::array{ w - 1, 0.0, w - 1, h },
                                          std::array{ 0.0, 0.0, w, h }, std::array{ w, 0.0, 0.0, h } })
        stroke(picture, x0, y0, x1, y1, 2.0, STOPPED_COLOUR);
}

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
        if (copies_) {
            printf("watching: private copies in %s\n", copies_->dir().c_str());
            keep_trial_process_ready();
        }
        contain_failures();
    }

    ~LivePanel()
    {
        // Every trial ended and every gauge killed and module released
        // before the copies go.
        trials_.clear();
        ready_ = {};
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
        // One picture, drawn again only where something changed; a gauge that
        // stops is frozen at its picture there.
        const Image &bg = shown_.background;
        const int width = MARGIN + bg.width + MARGIN, height = MARGIN + bg.height + MARGIN + STATUS_HEIGHT;
        if (image_.width != width || image_.height != height) {
            image_ = Image(width, height, PANEL_BACKGROUND);
            status_shown_.clear();
            changed_.push_back({ 0, 0, width, height });
        }
        Panel &panel = *shown_.panel;
        {
            const StageTimer timer(STAGE_UPDATE);
            panel.update();
        }
        if (options_.hotspots) {
            // The outlines lie over the gauges, which are drawn whole under them.
            draw_layout(shown_, image_, MARGIN, MARGIN);
            for (size_t k = 0; k < panel.size(); ++k)
                if (!panel.frozen(k))
                    draw_hotspots(image_, panel.gauge(k), MARGIN + panel.place(k).x, MARGIN + panel.place(k).y);
            changed_.push_back({ MARGIN, MARGIN, bg.width, bg.height });
        } else {
            draw_layout(shown_, image_, MARGIN, MARGIN, changed_);
        }
        std::string line = status();
        if (!note_.empty())
            line = note_ + "    " + line.substr(0, line.find("    ("));   // first, where a narrow panel still shows it
        if (line != status_shown_) {
            // Everything beneath the panel.
            const Box strip = { 0, MARGIN + bg.height, width, height - MARGIN - bg.height };
            for (int y = strip.y; y < height; ++y)
                std::fill_n(&image_.pixels[size_t(y) * size_t(width)], width, PANEL_BACKGROUND);
            Font::embedded().draw(image_, line, MARGIN, height - STATUS_HEIGHT, STATUS_PIXELS, STATUS_COLOUR);
            changed_.push_back(strip);
            status_shown_ = line;
        }
    }

    // Whether a watched file has changed and not yet settled, or a rebuild
    // is in its trial.
    bool watch_waits() const
    {
        auto changing = [](const Watched &w) { return w.seen.exists && !(w.seen == w.loaded); };
        return !trials_.empty() || changing(layout_file_) || std::any_of(modules_.begin(), modules_.end(), changing);
    }

    // The watched files between frames; whether something was reloaded.
    bool watch_between_frames()
    {
        const int before = reloads_;
        if (copies_)
            watch(seconds_now() - started_);
        return reloads_ != before;
    }

    // The boxes of the picture drawn since the last call, to be shown.
    std::vector<Box> take_changes() { return std::exchange(changed_, {}); }

    // A call into a module that did not return (its thread is left behind):
    // the gauges of a module the panel shows stop; one being loaded is refused.
    void hung(const HungCall &call)
    {
        Panel &panel = *shown_.panel;
        for (size_t k = 0; k < panel.size(); ++k)
            if (panel.module_of(k).path().c_str() == call.file) {
                panel.module_of(k).abandon();
                stop(panel.module_of(k), call.line);
                return;
            }
        refused(call.line);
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
        Panel &panel = *shown_.panel;
        int gx = 0, gy = 0;
        Gauge *g = panel.at(x - MARGIN, y - MARGIN, gx, gy);
        if (!g)
            return;
        try {
            g->click(gx, gy, action);
        } catch (const Error &e) {
            for (size_t k = 0; k < panel.size(); ++k)
                if (&panel.gauge(k) == g)
                    stop(panel.module_of(k), e.what());
        }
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
        win.ClientToScreen(window, &origin);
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

private:
    static std::vector<std::string> gauge_paths(const ViewOptions &o)
    {
        std::vector<std::string> paths = o.modules;
        if (paths.empty())
            for (const char *name : DEFAULT_GAUGES)
                paths.push_back(default_gauge(name));
        return paths;
    }

    // A gauge whose code fails stops, and the rest run on.
    void contain_failures()
    {
        shown_.panel->on_failure = [this](size_t k, const Error &e) { stop(shown_.panel->module_of(k), e.what()); };
    }

    // Every gauge of a module whose code failed stays as it was last shown,
    // marked; none of the module's code runs again, and the next sound build
    // replaces it.
    void stop(const Module &module, const std::string &finding)
    {
        Panel &panel = *shown_.panel;
        for (size_t k = 0; k < panel.size(); ++k) {
            if (&panel.module_of(k) != &module || panel.frozen(k))
                continue;
            const Gauge &g = panel.gauge(k);
            Image picture(g.width(), g.height(), PANEL_BACKGROUND);
            const int x0 = MARGIN + panel.place(k).x, y0 = MARGIN + panel.place(k).y;
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    if (x0 + x < image_.width && y0 + y < image_.height)
                        picture.at(x, y) = image_.at(x0 + x, y0 + y);
            mark_stopped(picture);
            panel.freeze(k, std::move(picture));
        }
        fprintf(stderr, "%s\n", finding.c_str());
        fflush(stderr);
        note_ = "stopped: " + finding;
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
            contain_failures();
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
                reloaded(layout_file_.name, layout_file_.loaded.written);
                return;
            } catch (const Error &e) {
                refused(e.what());
            }
        }
        for (Watched &w : modules_)
            if (settled(w, now))
                try_rebuild(w);
        for (auto t = trials_.begin(); t != trials_.end();) {
            ChildProcess &p = *t->second.runner.process;
            const bool ended = p.poll();
            const std::optional<int> status =
                t->second.command >= 0 ? batch_status(p.out(), t->second.command) : std::nullopt;
            if (!ended && !status && seconds_now() - t->second.started < TRIAL_BACKSTOP_SECONDS) {
                ++t;
                continue;
            }
            Trial trial = std::move(t->second);
            const std::string path = t->first;
            t = trials_.erase(t);
            tried(path, trial, status);
        }
        // Whatever the waiting process writes is taken, so that it never
        // waits on a full pipe; one that ended is started again.
        if (ready_.process && ready_.process->poll())
            ready_ = {};
        keep_trial_process_ready();
    }

    // One process waits; none is started while a batch's trial runs, as its
    // process comes back to wait once the trial is done.
    void keep_trial_process_ready()
    {
        if (ready_.process ||
            std::any_of(trials_.begin(), trials_.end(), [](const auto &t) { return t.second.command >= 0; }))
            return;
        try {
            ready_.process = std::make_unique<ChildProcess>(program_path(), std::vector<std::string>{ "batch" }, true);
            ready_.next = 0;
        } catch (const Error &) {
            // Each trial then starts a process of its own.
        }
    }

    // A settled rebuild goes to a trial, in the process kept ready when
    // there is one; one still being tried for the same file is ended, as
    // the file has moved on, and its process with it.
    void try_rebuild(const Watched &w)
    {
        if (auto running = trials_.find(w.path); running != trials_.end()) {
            running->second.runner = {};
            copies_->remove(running->second.copy);
            trials_.erase(running);
            keep_trial_process_ready();
        }
        std::string copy;
        try {
            copy = copies_->copy(w.path);
            Trial trial{ w.name, copy, w.loaded.written, {}, -1, seconds_now() };
            // A batch takes its arguments between tabs, one command a line.
            const bool plain = (w.name + copy).find_first_of("\t\r\n") == std::string::npos;
            if (plain && ready_.process && ready_.process->write("trial\t--as\t" + w.name + "\t" + copy + "\n")) {
                trial.runner = std::move(ready_);
                trial.command = trial.runner.next++;
            } else {
                trial.runner.process = std::make_unique<ChildProcess>(
                    program_path(), std::vector<std::string>{ "trial", "--as", w.name, copy });
            }
            trials_.emplace(w.path, std::move(trial));
        } catch (const Error &e) {
            if (!copy.empty())
                copies_->remove(copy);
            refused(e.what());
        }
    }

    // A trial has ended (or run past the backstop): the module it tried is
    // loaded in place of the running one only when it came through. The
    // process of a batch goes back to waiting after a sound build; after
    // anything else it is ended, and a new one made ready.
    void tried(const std::string &path, Trial &trial, std::optional<int> status)
    {
        ChildProcess &p = *trial.runner.process;
        if (!status && !p.finished())
            p.end();
        if (status ? *status == 0 : p.finished() && p.status() == 0) {
            if (trial.command >= 0 && !ready_.process) {
                p.forget_output();
                ready_ = std::move(trial.runner);
            }
            trial.runner = {};
            try {
                shown_.panel->reload(trial.name, trial.copy);
                copies_->remove(copy_of_[path]);
                copy_of_[path] = trial.copy;
                reloaded(trial.name, trial.written);
            } catch (const Error &e) {
                copies_->remove(trial.copy);
                refused(e.what());
            }
            return;
        }
        // Its own line, as the program prints it; or what became of it.
        std::string finding;
        for (const std::string &line : lines_of(p.err()))
            if (line.rfind("panelhost: ", 0) == 0) {
                finding = line.substr(strlen("panelhost: "));
                break;
            }
        if (finding.empty()) {
            char why[120];
            if (!p.finished())
                snprintf(why, sizeof why, "the trial process did not finish within %.0f s", TRIAL_BACKSTOP_SECONDS);
            else
                snprintf(why, sizeof why, "the trial process ended with status 0x%08lX",
                         static_cast<unsigned long>(p.status()));
            finding = finding_line(trial.name, { p.finished() ? &rule("module-fault") : &rule("module-hang"), "module", why });
        }
        trial.runner = {};
        copies_->remove(trial.copy);
        keep_trial_process_ready();
        refused(finding);
    }

    void reloaded(const std::string &name, uint64_t written)
    {
        printf("%s: reloaded\n", name.c_str());
        fflush(stdout);
        note_ = "reloaded " + name;
        ++reloads_;
        reloaded_ = name;
        reloaded_written_ = written;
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
    std::unique_ptr<PrivateCopies> copies_;   // outlives the panel and the trials, which load from it
    LayoutPanel shown_;
    std::map<std::string, Trial> trials_;     // by the watched file's path
    TrialProcess ready_;                       // waiting for the next rebuild
    std::map<std::string, std::string> copy_of_;   // a module's path -> the private copy loaded
    Watched layout_file_;
    std::vector<Watched> modules_;
    std::string note_;
    std::string reloaded_;
    uint64_t reloaded_written_ = 0;
    int reloads_ = 0;
    Image image_;                     // the picture the window shows
    std::vector<Box> changed_;        // its boxes drawn since the window last took them
    std::string status_shown_;        // the status line drawn on it
    double started_ = 0;
};

// The thread that calls into the gauges' modules, while the window's own
// thread runs the window: work handed to it runs there, and the window waits
// for it. When a call into a module does not return within the watchdog's
// limit, that thread is left suspended inside it, and a fresh one takes the
// next work.
class CallThread {
public:
    CallThread() : ready_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
                   hung_(outlive_hangs())
    {
        start();
    }
    ~CallThread()
    {
        // The thread ends, without touching this once it has gone.
        work_ = nullptr;
        SetEvent(ready_);
        WaitForSingleObject(done_, INFINITE);
        CloseHandle(ready_);
        CloseHandle(done_);
    }
    CallThread(const CallThread &) = delete;
    CallThread &operator=(const CallThread &) = delete;

    // Runs work there and rethrows what it threw; the call that hung, when one did.
    std::optional<HungCall> run(const std::function<void()> &work)
    {
        work_ = &work;
        failure_ = nullptr;
        SetEvent(ready_);
        const HANDLE waits[] = { done_, hung_ };
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            start();
            return hung_call();
        }
        if (failure_)
            std::rethrow_exception(failure_);
        return std::nullopt;
    }

private:
    void start()
    {
        HANDLE thread = CreateThread(nullptr, 0, serve, this, 0, nullptr);
        if (!thread)
            throw Error("cannot start a thread for the gauges' calls");
        CloseHandle(thread);
    }
    static DWORD WINAPI serve(LPVOID self)
    {
        CallThread &t = *static_cast<CallThread *>(self);
        calls_from_this_thread();
        for (;;) {
            WaitForSingleObject(t.ready_, INFINITE);
            if (!t.work_) {
                SetEvent(t.done_);
                return 0;
            }
            try {
                (*t.work_)();
            } catch (...) {
                t.failure_ = std::current_exception();
            }
            SetEvent(t.done_);
        }
    }
    HANDLE ready_, done_, hung_;
    const std::function<void()> *work_ = nullptr;
    std::exception_ptr failure_;
};

// What the window procedure reaches through the window's user data.
struct ViewSession {
    std::unique_ptr<LivePanel> panel;
    CallThread calls;
    // A failure inside a message handler ends the message loop with this text.
    std::string failure;

    ViewSession() = default;
    ViewSession(const ViewSession &) = delete;
    ViewSession &operator=(const ViewSession &) = delete;
    ~ViewSession()
    {
        // The gauges killed and the modules released where their calls are
        // made; should that hang, the copies go once the process has ended.
        try {
            calls.run([&] { panel.reset(); });
        } catch (...) {
        }
    }

    // Runs work on the calling thread; a call that hung stops its gauges.
    void call(const std::function<void()> &work)
    {
        if (const std::optional<HungCall> hung = calls.run(work))
            panel->hung(*hung);
    }
};

// The rectangles of the window waiting to be painted, each on its own: only
// what changed reaches the window. None when the system cannot tell, or when
// they are so many that one call for the box round them costs less.
std::vector<RECT> update_rectangles(HWND window)
{
    std::vector<RECT> rects;
    HRGN region = win.CreateRectRgn(0, 0, 0, 0);
    if (!region)
        return rects;
    if (win.GetUpdateRgn(window, region, FALSE) > NULLREGION) {
        const DWORD size = win.GetRegionData(region, 0, nullptr);
        std::vector<RECT> data(size / sizeof(RECT) + 1);
        auto *header = reinterpret_cast<RGNDATA *>(data.data());
        if (size >= sizeof(RGNDATAHEADER) && win.GetRegionData(region, size, header) &&
            header->rdh.nCount <= (size - sizeof(RGNDATAHEADER)) / sizeof(RECT) && header->rdh.nCount <= MAX_RECTANGLES)
            rects.assign(reinterpret_cast<const RECT *>(header->Buffer),
                         reinterpret_cast<const RECT *>(header->Buffer) + header->rdh.nCount);
    }
    win.DeleteObject(region);
    return rects;
}

// One rectangle of the picture onto the window: its rows handed over as a
// picture of their own.
void present(HDC dc, const Image &image, const RECT &r)
{
    const LONG left = std::max<LONG>(r.left, 0), top = std::max<LONG>(r.top, 0);
    const LONG right = std::min<LONG>(r.right, image.width), bottom = std::min<LONG>(r.bottom, image.height);
    if (right <= left || bottom <= top)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -(bottom - top);   // rows top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;              // 0xAARRGGBB is B, G, R, A in memory
    info.bmiHeader.biCompression = BI_RGB;
    win.SetDIBitsToDevice(dc, left, top, DWORD(right - left), DWORD(bottom - top), left, 0, 0, UINT(bottom - top),
                          &image.pixels[size_t(top) * size_t(image.width)], &info, DIB_RGB_COLORS);
}

// The window procedure reaches the panel through the window's user data.
ViewSession *session_of(HWND window) { return reinterpret_cast<ViewSession *>(win.GetWindowLongA(window, GWLP_USERDATA)); }

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    ViewSession *session = session_of(window);
    if (!session)
        return win.DefWindowProcA(window, message, wparam, lparam);
    LivePanel *panel = session->panel.get();
    const int x = short(LOWORD(lparam)), y = short(HIWORD(lparam));
    try {
        switch (message) {
        case WM_TIMER: {
            if (panel->finished()) {
                win.DestroyWindow(window);
                return 0;
            }
            if (wparam == WATCH_TIMER) {
                bool reloaded = false;
                session->call([&] { reloaded = panel->watch_between_frames(); });
                if (!panel->watch_waits())
                    win.KillTimer(window, WATCH_TIMER);
                if (!reloaded)
                    return 0;
                // Drawn at once.
            }
            const int width = panel->image().width, height = panel->image().height;
            session->call([&] { panel->frame(); });
            if (panel->image().width != width || panel->image().height != height) {
                // A reloaded layout of another size.
                RECT r = { 0, 0, panel->image().width, panel->image().height };
                win.AdjustWindowRect(&r, DWORD(win.GetWindowLongA(window, GWL_STYLE)), FALSE);
                win.SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                panel->print_layout(window);
            }
            win.SetWindowTextW(window, wide("panelhost view - " + panel->status().substr(0, panel->status().find("    ("))).c_str());
            for (const Box &b : panel->take_changes()) {
                const RECT r = { b.x, b.y, b.x + b.width, b.y + b.height };
                win.InvalidateRect(window, &r, FALSE);
            }
            if (panel->watch_waits())
                win.SetTimer(window, WATCH_TIMER, WATCH_MILLISECONDS, nullptr);
            return 0;
        }
        case WM_PAINT: {
            const std::vector<RECT> rects = update_rectangles(window);
            PAINTSTRUCT paint;
            HDC dc = win.BeginPaint(window, &paint);
            for (const RECT &r : rects.empty() ? std::vector<RECT>{ paint.rcPaint } : rects)
                present(dc, panel->image(), r);
            win.EndPaint(window, &paint);
            panel->shown_on_screen();
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                POINT p;
                win.GetCursorPos(&p);
                win.ScreenToClient(window, &p);
                win.SetCursor(win.LoadCursorA(nullptr, system_cursor(panel->cursor(p.x, p.y))));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN: session->call([&] { panel->click(x, y, MouseAction::Left); }); return 0;
        case WM_LBUTTONDBLCLK: session->call([&] { panel->click(x, y, MouseAction::LeftDouble); }); return 0;
        case WM_RBUTTONDOWN: session->call([&] { panel->click(x, y, MouseAction::Right); }); return 0;
        case WM_MBUTTONDOWN: session->call([&] { panel->click(x, y, MouseAction::Middle); }); return 0;
        case WM_KEYDOWN:
            if (wparam == VK_ESCAPE)
                win.DestroyWindow(window);
            else
                panel->key(wparam);
            return 0;
        case WM_DESTROY: win.PostQuitMessage(0); return 0;
        default: break;
        }
    } catch (const std::exception &e) {
        session->failure = e.what();
        win.DestroyWindow(window);
        return 0;
    }
    return win.DefWindowProcA(window, message, wparam, lparam);
}

} // namespace

int view(const ViewOptions &options)
{
    load_window_calls();
    ViewSession session;
    // A module that hangs while the panel first loads ends the command as in
    // any other: one line.
    if (const std::optional<HungCall> hung = session.calls.run([&] {
            session.panel = std::make_unique<LivePanel>(options);
            session.panel->frame();
        }))
        throw Error(hung->line);
    LivePanel &panel = *session.panel;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = instance;
    wc.hCursor = win.LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WINDOW_CLASS;
    win.RegisterClassA(&wc);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r = { 0, 0, panel.image().width, panel.image().height };
    win.AdjustWindowRect(&r, style, FALSE);
    HWND window = win.CreateWindowExA(0, WINDOW_CLASS, "panelhost view", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (!window)
        throw Error("cannot open the panel window");
    win.SetWindowLongA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&session));
    win.ShowWindow(window, SW_SHOW);
    win.UpdateWindow(window);
    win.SetTimer(window, FRAME_TIMER, FRAME_MILLISECONDS, nullptr);
    panel.print_layout(window);

    MSG message;
    while (win.GetMessageA(&message, nullptr, 0, 0) > 0) {
        win.TranslateMessage(&message);
        win.DispatchMessageA(&message);
    }
    if (!session.failure.empty())
        throw Error(session.failure);
    return 0;
}

void try_module(const std::string &name, const std::string &file)
{
    Module module(name, file);
    const VariableValues start = Simulator().variables();
    const Size own = { module.model().background().width, module.model().background().height };
    std::vector<std::string> notes;
    for (const CompareState &state : compare_states(module, start, nullptr, notes))
        draw_state(module, own, start, state);
    module.close();
}

void remove_when_ended(HANDLE process, const std::string &dir)
{
    WaitForSingleObject(process, INFINITE);
    // The system lets go of the files of a process that has ended a moment later.
    for (int k = 0; k < 50 && !remove_tree(dir); ++k)
        Sleep(100);
}

} // namespace panelhost
