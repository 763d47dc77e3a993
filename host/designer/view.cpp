// The live panel: a Win32 window showing gauges side by side, updated and
// redrawn at the simulator's 18 Hz. The mouse works as in the simulator (the
// cursor follows each area's cursor code, clicks fire the areas), the arrow
// keys set airspeed and hydraulic pressure, and a trace file can replay
// variable changes over time.
#include "designer.h"

#include "panel_gauges.h"

#include <math.h>

#include <algorithm>
#include <fstream>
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
constexpr FLOAT64 PSF_PER_PSI = 144.0;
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
    std::ifstream in(path);
    if (!in)
        throw Error(path + ": cannot open the trace");
    std::vector<TraceEntry> trace;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        std::istringstream fields(line);
        TraceEntry e{};
        std::string rest;
        if (!(fields >> e.seconds >> e.token >> e.value) || (fields >> rest) || e.seconds < 0)
            throw Error(path + ":" + std::to_string(number) + ": expected \"time token value\"");
        if (!sim.has(e.token))
            throw Error(path + ":" + std::to_string(number) + ": unknown variable token " + std::to_string(e.token));
        trace.push_back(e);
    }
    std::stable_sort(trace.begin(), trace.end(),
                     [](const TraceEntry &a, const TraceEntry &b) { return a.seconds < b.seconds; });
    return trace;
}

std::string default_gauge(const char *name)
{
    const std::string in_dist = std::string("dist\\") + name;
    if (GetFileAttributesA(in_dist.c_str()) != INVALID_FILE_ATTRIBUTES)
        return in_dist;
    char exe[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe, n);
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

// The view's panel: the gauges on one simulator, a margin round them, the
// status line beneath, and the trace being replayed.
class LivePanel {
public:
    explicit LivePanel(const ViewOptions &o)
        : options_(o), trace_(o.trace.empty() ? std::vector<TraceEntry>() : read_trace(o.trace, sim_)),
          panel_(gauge_paths(o), sim_),
          image_(MARGIN + panel_.width() + MARGIN, MARGIN + panel_.height() + MARGIN + STATUS_HEIGHT, PANEL_BACKGROUND),
          started_(seconds_now())
    {
    }

    const Image &image() const { return image_; }

    // One simulator frame: the trace up to now, then update and draw every gauge.
    void frame()
    {
        const double now = seconds_now() - started_;
        while (next_trace_ < trace_.size() && trace_[next_trace_].seconds <= now) {
            sim_.set(trace_[next_trace_].token, trace_[next_trace_].value);
            ++next_trace_;
        }
        std::fill(image_.pixels.begin(), image_.pixels.end(), PANEL_BACKGROUND);
        panel_.update();
        panel_.draw(image_, MARGIN, MARGIN, true);
        if (options_.hotspots)
            for (size_t k = 0; k < panel_.size(); ++k)
                draw_hotspots(image_, panel_.module_of(k), MARGIN + panel_.place(k).x, MARGIN + panel_.place(k).y);
        Font::embedded().draw(image_, status(), MARGIN, image_.height - STATUS_HEIGHT, STATUS_PIXELS, STATUS_COLOUR);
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
        if (Gauge *g = panel_.at(x - MARGIN, y - MARGIN, gx, gy))
            g->click(gx, gy, action);
    }

    SINT32 cursor(int x, int y)
    {
        int gx = 0, gy = 0;
        const Gauge *g = panel_.at(x - MARGIN, y - MARGIN, gx, gy);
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
        for (size_t k = 0; k < panel_.size(); ++k)
            printf("gauge %s at %d %d size %d %d\n", panel_.module_of(k).path().c_str(), MARGIN + panel_.place(k).x,
                   MARGIN + panel_.place(k).y, panel_.gauge(k).width(), panel_.gauge(k).height());
        fflush(stdout);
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

    const ViewOptions &options_;
    Simulator sim_;
    std::vector<TraceEntry> trace_;
    size_t next_trace_ = 0;
    Panel panel_;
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
        case WM_TIMER:
            if (panel->finished()) {
                DestroyWindow(window);
                return 0;
            }
            panel->frame();
            SetWindowTextA(window, ("panelhost view - " + panel->status().substr(0, panel->status().find("    ("))).c_str());
            InvalidateRect(window, nullptr, FALSE);
            return 0;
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
        case WM_KEYDOWN: panel->key(wparam); return 0;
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
