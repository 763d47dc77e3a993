// One panel instance of a gauge: the lifecycle stages, the element-list
// services that do the work of each stage, updating, drawing and the mouse.
// Everything comes from the module's model, which the validator filled in
// from the module's records; the host writes into the module only the
// service table (at loading) and each element's current value.
//
// The services take no context argument, so while the host calls into a
// module it keeps the instance being driven as the current one. A service
// never lets an exception run through the module's code (which has no unwind
// tables): it keeps the first failure and the stage rethrows it once the
// module's routine has returned.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <stdio.h>

namespace panelhost {

namespace {

enum Stage { QUERY, INSTALL, INITIALIZE, UPDATE, GENERATE, DRAW, KILL };
const char *const STAGE_ROUTINE_NAMES[] = { "query routine",  "install routine",  "initialize routine", "update routine",
                                            "generate routine", "draw routine", "kill routine" };

constexpr UINT32 GENERATE_PHASE = 0;      // the one phase this host generates in
constexpr ERR ERR_NONE = 0;
constexpr ERR ERR_FAILED = 1;

template <typename T> T *at(uint32_t address) { return reinterpret_cast<T *>(uintptr_t(address)); }

} // namespace

struct ElementState {
    const ElementModel *element;
    const ElementModel *shown;        // the same element at the size shown
    std::vector<Image> images;        // the element's bitmap; an icon's images in order; keyed; as shown
    NeedleImage needle;               // a needle's bitmap, ready to draw
    FLOAT64 source = 0.0;             // the variable's value the host stored at the last update
    FLOAT64 value = 0.0;              // displayed value at the last update
    double degrees = 0.0;             // needle: bearing at the last update
    UINT32 picture = 0;               // icon: image at the last update
};

struct Gauge::State {
    Module *module;
    Simulator *sim;
    const Model *model;
    // The gauge as shown: the model itself, or a scaled copy by the factors
    // fx and fy from the background's size.
    const Model *shown;
    double fx = 1.0, fy = 1.0;
    bool scaled() const { return shown != model; }
    std::vector<ElementState> elements;   // the tree in drawing order, root first
    bool queried = false;
    bool installed = false;
    Image frame;
    // Pixels as shown that the gauge's static images or any image of its
    // icons cover at least half (needles move and take no part), row by row:
    // where a click on the panel is the gauge's even outside its areas.
    std::vector<uint8_t> opaque;
    int width = 0, height = 0;        // of the gauge as shown
    // Where a draw goes: the frame, or straight onto a picture of the
    // caller's with the gauge's corner at origin, within the gauge's box.
    Image *onto = nullptr;
    Point origin;
    bool with_background = true;
    // What a draw of the changes left on its picture: each element's bearing
    // or image and the box it covered there. One for the frame, one for a
    // caller's picture.
    struct Drawn {
        bool valid = false;
        std::vector<double> degrees;
        std::vector<UINT32> pictures;
        std::vector<Box> boxes;
    };
    Drawn in_frame, on_picture;
    // A draw of the changes onto a caller's picture: what lies under the
    // gauge there (under's corner at under_at of the picture), whether all
    // of the gauge is drawn anew, and the boxes drawn, added to.
    const Image *under = nullptr;
    Point under_at;
    bool whole = false;
    std::vector<Box> *changed = nullptr;

    static std::string name(const ElementModel &e) { return "element " + hex(e.resource_id); }
    void check_root(ELEMENT_HEADER *given) const
    {
        if (uint32_t(reinterpret_cast<uintptr_t>(given)) != model->root().address)
            throw Error("an element-list service was given an element that is not the gauge's root");
    }
    void query(ELEMENT_HEADER *given);
    void install(ELEMENT_HEADER *given, HINSTANCE resources);
    void initialize(ELEMENT_HEADER *given);
    void update(ELEMENT_HEADER *given);
    void generate(ELEMENT_HEADER *given, UINT32 phase);
    void plot(ELEMENT_HEADER *given);
    // How a needle lands on a picture where the gauge's box is box.
    struct NeedlePlace {
        double px, py, ox, oy;
        NeedleMatrix m;
    };
    NeedlePlace needle_place(const ElementState &s, const Box &box) const;
    Box reach(const ElementState &s, const Image &dst, const Box &box) const;
    void draw_elements(Image &dst, const Box &box, const Box *only) const;
    void kill(ELEMENT_HEADER *given);
    const MouseArea *area_at(int x, int y, UINT32 flags) const;
};

void Gauge::State::query(ELEMENT_HEADER *given)
{
    check_root(given);
    elements.clear();
    for (size_t k = 0; k < model->elements.size(); ++k)
        elements.push_back({ &model->elements[k], &shown->elements[k], {}, {}, 0.0, 0.0, 0.0, 0 });
    queried = true;
}

void Gauge::State::install(ELEMENT_HEADER *given, HINSTANCE resources)
{
    check_root(given);
    if (!queried)
        throw Error("install before query");
    if (resources && resources != module->handle())
        throw Error("the install service was given a resource handle other than the module's own");
    for (ElementState &s : elements) {
        s.images.clear();
        for (UINT32 k = 0; k < s.element->image_count(); ++k) {
            s.images.push_back(shown->image_of(*s.shown, k));
            // Keyed once here, so the background can be copied whole at every
            // draw; a scaled bitmap's key is its coverage already.
            if ((s.element->image_flags & IMAGE_USE_TRANSPARENCY) && !scaled())
                for (uint32_t &p : s.images.back().pixels)
                    if ((p & RGB_MASK) == KEY_COLOUR)
                        p = 0;
        }
        if (s.element->type == ELEMENT_TYPE_NEEDLE)
            s.needle = prepare_needle(s.images.front(), !scaled() && (s.element->image_flags & IMAGE_USE_TRANSPARENCY));
    }
    const Image &root = elements.front().images.front();
    width = root.width;
    height = root.height;
    opaque.assign(root.pixels.size(), 0);
    for (const ElementState &s : elements) {
        if (s.element->type == ELEMENT_TYPE_NEEDLE)
            continue;
        const Point at = s.shown->position;   // the root's is (0, 0)
        for (const Image &image : s.images)
            for (int y = std::max(0, -at.y); y < std::min(image.height, root.height - at.y); ++y)
                for (int x = std::max(0, -at.x); x < std::min(image.width, root.width - at.x); ++x)
                    if (image.at(x, y) >> 24 >= 128)
                        opaque[size_t(y + at.y) * size_t(root.width) + size_t(x + at.x)] = 1;
    }
    in_frame.valid = on_picture.valid = false;
    installed = true;
}

void Gauge::State::initialize(ELEMENT_HEADER *given)
{
    check_root(given);
    if (!installed)
        throw Error("initialize before install");
    for (ElementState &s : elements) {
        s.value = 0.0;
        s.picture = 0;
        if (s.element->type == ELEMENT_TYPE_NEEDLE)
            s.degrees = needle_bearing(*s.element, 0.0);
    }
}

void Gauge::State::update(ELEMENT_HEADER *given)
{
    check_root(given);
    for (ElementState &s : elements) {
        const ElementModel &e = *s.element;
        if (!e.dynamic())
            continue;
        // The validator placed the record in writable data that no other
        // record overlaps; the host writes there and never reads it back.
        *at<FLOAT64>(e.address + SOURCE_OLD_VALUE_FIELD) = s.source;
        s.source = sim->get(e.token);
        *at<FLOAT64>(e.address + SOURCE_VALUE_FIELD) = s.source;
        s.value = e.value_callback
                      ? module->call_float64(name(e).c_str(), "value callback", e.value_callback, { e.address })
                      : s.source;
        if (e.type == ELEMENT_TYPE_NEEDLE)
            s.degrees = needle_bearing(e, s.value);
        else
            s.picture = icon_picture(e, s.value);
    }
}

void Gauge::State::generate(ELEMENT_HEADER *given, UINT32)
{
    check_root(given);
    if (!installed)
        throw Error("generate before install");
    // The gauge's image is the root bitmap's size, transparent where nothing lies.
    const Image &background = elements.front().images.front();
    if (!onto && (frame.width != background.width || frame.height != background.height)) {
        frame = Image(background.width, background.height);
        in_frame.valid = false;
    }
}

void Gauge::State::plot(ELEMENT_HEADER *given)
{
    check_root(given);
    if (!installed)
        throw Error("draw before install");
    // The root stands at (0, 0) and covers the whole image.
    const Image &root = elements.front().images.front();
    const Box box = { origin.x, origin.y, root.width, root.height };
    if (onto && !under) {
        if (with_background)
            composite(*onto, root, origin.x, origin.y);
        draw_elements(*onto, box, nullptr);
        return;
    }
    // The frame, or a caller's picture that holds what the last such draw
    // left there: what lies under the gauge is put back and the elements
    // drawn again only where an element moved or changed its image.
    Image &dst = onto ? *onto : frame;
    Drawn &drawn = onto ? on_picture : in_frame;
    std::vector<Box> now(elements.size());
    for (size_t k = 1; k < elements.size(); ++k)
        now[k] = reach(elements[k], dst, box);
    Box part = {};
    if (!drawn.valid || (onto && whole)) {
        part = common(box, { 0, 0, dst.width, dst.height });
    } else {
        for (size_t k = 1; k < elements.size(); ++k)
            if (elements[k].degrees != drawn.degrees[k] || elements[k].picture != drawn.pictures[k])
                part = united(part, united(drawn.boxes[k], now[k]));
    }
    drawn.valid = true;
    drawn.boxes = std::move(now);
    drawn.degrees.resize(elements.size());
    drawn.pictures.resize(elements.size());
    for (size_t k = 0; k < elements.size(); ++k) {
        drawn.degrees[k] = elements[k].degrees;
        drawn.pictures[k] = elements[k].picture;
    }
    if (part.width <= 0 || part.height <= 0)
        return;
    {
        const StageTimer timer(STAGE_COMPOSE);
        if (onto)
            blit(dst, *under, under_at.x, under_at.y, false, &part);
        else
            blit(dst, root, 0, 0, false, &part);   // copied, not blended
    }
    draw_elements(dst, box, &part);
    if (changed)
        changed->push_back(part);
}

void Gauge::State::draw_elements(Image &dst, const Box &box, const Box *only) const
{
    const Box clip = only ? common(box, *only) : box;
    for (size_t k = 1; k < elements.size(); ++k) {
        const ElementState &s = elements[k];
        const ElementModel &e = *s.shown;
        if (e.type == ELEMENT_TYPE_NEEDLE) {
            const StageTimer timer(STAGE_NEEDLE);
            const NeedlePlace n = needle_place(s, box);
            draw_needle(dst, s.needle, n.px, n.py, n.ox, n.oy, n.m, &box, only);
        } else {
            const StageTimer timer(STAGE_ICON);
            blend(dst, e.type == ELEMENT_TYPE_ICON ? s.images[s.picture] : s.images.front(),
                  origin.x + e.position.x, origin.y + e.position.y, &clip);
        }
    }
}

Box Gauge::State::reach(const ElementState &s, const Image &dst, const Box &box) const
{
    const ElementModel &e = *s.shown;
    if (e.type == ELEMENT_TYPE_NEEDLE) {
        const NeedlePlace n = needle_place(s, box);
        return needle_box(dst, s.needle, n.px, n.py, n.ox, n.oy, n.m, &box);
    }
    // Positions are the module's: worked out in 64 bits, then held to the box.
    const Image &image = e.type == ELEMENT_TYPE_ICON ? s.images[s.picture] : s.images.front();
    const int64_t x = int64_t(origin.x) + e.position.x, y = int64_t(origin.y) + e.position.y;
    const int64_t left = std::max<int64_t>(x, box.x), top = std::max<int64_t>(y, box.y);
    const int64_t right = std::min<int64_t>(x + image.width, int64_t(box.x) + box.width);
    const int64_t bottom = std::min<int64_t>(y + image.height, int64_t(box.y) + box.height);
    if (right <= left || bottom <= top)
        return {};
    return common({ int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top) },
                  { 0, 0, dst.width, dst.height });
}

Gauge::State::NeedlePlace Gauge::State::needle_place(const ElementState &s, const Box &box) const
{
    const ElementModel &e = *s.element;
    const Image &image = s.images.front();
    // Unscaled, pixels are the needle's own and it turns about their centres.
    double gx = 1.0, gy = 1.0;
    if (scaled()) {
        // The needle turns in the gauge's own pixels and the turned needle is
        // scaled with the rest: its bitmap, scaled evenly by (gx, gy), is
        // stretched the rest of the way to the gauge's factors after the turn.
        const Image &own = model->image_of(e);
        gx = double(image.width) / own.width, gy = double(image.height) / own.height;
    }
    const NeedleMatrix t = needle_turn(s.degrees);
    const NeedleMatrix m = scaled() ? NeedleMatrix{ fx * t.xx / gx, fx * t.xy / gy, fy * t.yx / gx, fy * t.yy / gy } : t;
    return { box.x + (e.position.x + 0.5) * fx, box.y + (e.position.y + 0.5) * fy, (e.offset.x + 0.5) * gx,
             (e.offset.y + 0.5) * gy, m };
}

void Gauge::State::kill(ELEMENT_HEADER *given)
{
    check_root(given);
    elements.clear();
    queried = installed = false;
}

const MouseArea *Gauge::State::area_at(int x, int y, UINT32 flags) const
{
    for (const MouseArea &a : model->mouse) {
        if (a.kind != MOUSE_RECT_CHILD)
            continue;
        const Box &b = a.box;
        const bool inside = x >= b.x && y >= b.y && int64_t(x) < int64_t(b.x) + b.width &&
                            int64_t(y) < int64_t(b.y) + b.height;
        if (inside && (flags == MOUSE_NONE || (a.flags & flags) != 0))
            return &a;
    }
    return nullptr;
}

// ---------------------------------------------------------------- services

struct Services {
    using State = Gauge::State;

    // The instance the host is driving, while it calls into a module; one per
    // thread, since a thread left in a call that never returned keeps its own.
    struct Driving {
        State *state;
        std::exception_ptr failure;
        Driving *outer;
    };
    static thread_local Driving *current;

    template <typename F> static ERR serve(F &&work)
    {
        if (!current)
            return ERR_FAILED;
        try {
            work(*current->state);
            return ERR_NONE;
        } catch (...) {
            if (!current->failure)
                current->failure = std::current_exception();
            return ERR_FAILED;
        }
    }
    static ERR FSAPI query(ELEMENT_HEADER *root) { return serve([&](State &s) { s.query(root); }); }
    static ERR FSAPI install(ELEMENT_HEADER *root, HINSTANCE resources)
    {
        return serve([&](State &s) { s.install(root, resources); });
    }
    static ERR FSAPI initialize(ELEMENT_HEADER *root) { return serve([&](State &s) { s.initialize(root); }); }
    static ERR FSAPI update(ELEMENT_HEADER *root) { return serve([&](State &s) { s.update(root); }); }
    static ERR FSAPI generate(ELEMENT_HEADER *root, UINT32 phase)
    {
        return serve([&](State &s) { s.generate(root, phase); });
    }
    static ERR FSAPI plot(ELEMENT_HEADER *root) { return serve([&](State &s) { s.plot(root); }); }
    static ERR FSAPI kill(ELEMENT_HEADER *root) { return serve([&](State &s) { s.kill(root); }); }
    static ERR FSAPI trigger_key_event(UINT32 id, UINT32 value)
    {
        return serve([&](State &s) { s.sim->trigger_key_event(id, value); });
    }

    // Makes an instance the current one for as long as it lives.
    class Drive {
    public:
        explicit Drive(State &state) : d_{ &state, nullptr, current } { current = &d_; }
        ~Drive() { current = d_.outer; }
        Drive(const Drive &) = delete;
        Drive &operator=(const Drive &) = delete;
        // Rethrows what a service kept from inside the module's routine.
        void rethrow()
        {
            if (d_.failure) {
                std::exception_ptr f = d_.failure;
                d_.failure = nullptr;
                std::rethrow_exception(f);
            }
        }

    private:
        Driving d_;
    };
};

thread_local Services::Driving *Services::current = nullptr;

namespace {
PANELS panels = {
    Services::query,    Services::install, Services::initialize, Services::update,
    Services::generate, Services::plot,    Services::kill,       Services::trigger_key_event,
};
}

PANELS *host_services() { return &panels; }

// ---------------------------------------------------------------- the instance

Gauge::Gauge(Module &module, Simulator &sim, Size size) : module_(module), sim_(sim), state_(new State)
{
    state_->module = &module;
    state_->sim = &sim;
    state_->model = &module.model();
    const Image &own = module.model().background();
    if (size.width == 0 && size.height == 0)
        size = { own.width, own.height };
    if (size.width <= 0 || size.height <= 0 || size.width > GAUGE_SCALE_MAX * own.width ||
        size.height > GAUGE_SCALE_MAX * own.height)
        throw Error(module.path() + ": cannot be shown at " + std::to_string(size.width) + "x" +
                    std::to_string(size.height) + ": each side must be from 1 to " + std::to_string(GAUGE_SCALE_MAX) +
                    " times the background's " + std::to_string(own.width) + "x" + std::to_string(own.height));
    state_->shown = &module.model_at(size);
    state_->fx = double(size.width) / own.width;
    state_->fy = double(size.height) / own.height;
    try {
        run_stage(QUERY, 0);
        run_stage(INSTALL, word(module.handle()));
        run_stage(INITIALIZE, 0);
    } catch (const Error &e) {
        // Give back what the module may already hold for this instance.
        if (!module.faulted()) {
            try {
                run_stage(KILL, 0);
            } catch (const Error &) {
            }
        }
        throw Error(module.path() + ": " + e.what());
    } catch (const std::bad_alloc &) {
        // Each instance keeps its own copies of the module's pictures.
        if (!module.faulted()) {
            try {
                run_stage(KILL, 0);
            } catch (const Error &) {
            }
        }
        throw Error(module.path() + ": the gauge's bitmaps do not fit in memory once more");
    }
}

Gauge::~Gauge()
{
    // A module that faulted runs no more of its code, kill routine included.
    if (closed_ || module_.faulted())
        return;
    try {
        close();
    } catch (const Error &) {
        // Reported by close() when a command ends normally; here something
        // else has already gone wrong and is being reported.
    }
}

void Gauge::close()
{
    check_open();
    closed_ = true;
    try {
        run_stage(KILL, 0);
    } catch (const Error &e) {
        throw Error(module_.path() + ": " + e.what());
    }
}

void Gauge::check_open() const
{
    if (closed_)
        throw Error(module_.path() + ": the gauge has been killed");
}

void Gauge::run_stage(int stage, UINT32 argument)
{
    const Model &m = *state_->model;
    ELEMENT_HEADER *root = at<ELEMENT_HEADER>(m.root().address);
    Services::Drive drive(*state_);
    auto tell = [&](SINT32 service) {
        if (m.service_callback) {
            module_.call("gauge header", "service callback", m.service_callback, { m.header, uint32_t(service), 0 });
            drive.rethrow();
        }
    };
    tell(2 * stage);
    if (const uint32_t routine = m.routines[stage]) {
        const bool with_argument = stage == INSTALL || stage == GENERATE;
        if (with_argument)
            module_.call("gauge header", STAGE_ROUTINE_NAMES[stage], routine, { argument });
        else
            module_.call("gauge header", STAGE_ROUTINE_NAMES[stage], routine, {});
    } else {
        // A host default gauge: the host runs the stage's service itself.
        State &s = *state_;
        switch (stage) {
        case QUERY: s.query(root); break;
        case INSTALL: s.install(root, reinterpret_cast<HINSTANCE>(uintptr_t(argument))); break;
        case INITIALIZE: s.initialize(root); break;
        case UPDATE: s.update(root); break;
        case GENERATE: s.generate(root, argument); break;
        case DRAW: s.plot(root); break;
        default: s.kill(root); break;
        }
    }
    drive.rethrow();
    tell(2 * stage + 1);
}

void Gauge::update()
{
    check_open();
    try {
        run_stage(UPDATE, 0);
    } catch (const Error &e) {
        throw Error(module_.path() + ": " + e.what());
    }
}

void Gauge::run_draw()
{
    // The picture and place the caller set are this draw's alone, however it ends.
    struct Cleared {
        State &s;
        ~Cleared() { s.onto = nullptr, s.origin = {}, s.under = nullptr, s.changed = nullptr; }
    } cleared{ *state_ };
    try {
        run_stage(GENERATE, GENERATE_PHASE);
        run_stage(DRAW, 0);
    } catch (const Error &e) {
        throw Error(module_.path() + ": " + e.what());
    }
}

const Image &Gauge::draw(std::vector<Box> *changed)
{
    check_open();
    state_->changed = changed;
    run_draw();
    return state_->frame;
}

void Gauge::draw_onto(Image &onto, Point at, bool with_background)
{
    check_open();
    State &s = *state_;
    s.onto = &onto;
    s.origin = at;
    s.with_background = with_background;
    run_draw();
}

void Gauge::draw_changes(Image &onto, Point at, const Image &under, Point under_at, bool whole,
                         std::vector<Box> &changed)
{
    check_open();
    State &s = *state_;
    s.onto = &onto;
    s.origin = at;
    s.under = &under;
    s.under_at = under_at;
    s.whole = whole;
    s.changed = &changed;
    run_draw();
}

UINT32 mouse_flags(MouseAction action)
{
    switch (action) {
    case MouseAction::Right: return MOUSE_RIGHTSINGLE;
    case MouseAction::Middle: return MOUSE_MIDDLESINGLE;
    case MouseAction::LeftDouble: return MOUSE_LEFTDOUBLE;
    default: return MOUSE_LEFTSINGLE;
    }
}

Point Gauge::own_pixel(int x, int y) const
{
    if (!state_->scaled())
        return { x, y };
    // The own pixel whose scaled span holds the centre of (x, y).
    return { int32_t(std::floor((x + 0.5) / state_->fx)), int32_t(std::floor((y + 0.5) / state_->fy)) };
}

bool Gauge::click(int x, int y, MouseAction action)
{
    check_open();
    const Point own = own_pixel(x, y);
    x = own.x, y = own.y;
    const UINT32 flags = mouse_flags(action);
    const MouseArea *area = state_->area_at(x, y, flags);
    if (!area)
        return false;
    try {
        Services::Drive drive(*state_);
        // An area with an event of its own has the host send it.
        if (area->event_id)
            sim_.trigger_key_event(area->event_id, 0);
        if (area->function) {
            PIXPOINT point = { x, y };
            const std::string record = "mouse area " + std::to_string(area - state_->model->mouse.data());
            module_.call(record.c_str(), "mouse function", area->function, { word(&point), flags });
            drive.rethrow();
        }
    } catch (const Error &e) {
        throw Error(module_.path() + ": " + e.what());
    }
    return true;
}

SINT32 Gauge::cursor_at(int x, int y) const
{
    const Point own = own_pixel(x, y);
    const MouseArea *area = state_->area_at(own.x, own.y, MOUSE_NONE);
    return area ? area->cursor : CURSOR_NONE;
}

bool Gauge::holds(int x, int y) const
{
    const State &s = *state_;
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return false;
    if (s.opaque[size_t(y) * size_t(s.width) + size_t(x)])
        return true;
    const Point own = own_pixel(x, y);
    return s.area_at(own.x, own.y, MOUSE_NONE) != nullptr;
}

bool Gauge::opaque_at(int x, int y) const
{
    const State &s = *state_;
    return x >= 0 && y >= 0 && x < s.width && y < s.height && s.opaque[size_t(y) * size_t(s.width) + size_t(x)];
}

const Model &Gauge::model() const { return *state_->model; }
const Model &Gauge::shown_model() const { return *state_->shown; }

const Image &Gauge::background() const
{
    check_open();
    return state_->elements.front().images.front();
}

const ElementModel *Gauge::dynamic_element() const
{
    for (const ElementModel &e : state_->model->elements)
        if (e.dynamic())
            return &e;
    return nullptr;
}

int Gauge::width() const { return state_->shown->background().width; }
int Gauge::height() const { return state_->shown->background().height; }

FLOAT64 Gauge::displayed_value() const
{
    for (const ElementState &s : state_->elements)
        if (s.element->dynamic())
            return s.value;
    return 0.0;
}

FLOAT64 Gauge::displayed_value(const ElementModel &element) const
{
    for (const ElementState &s : state_->elements)
        if (s.element == &element)
            return s.value;
    throw Error(module_.path() + ": element " + hex(element.resource_id) + " is not one of the gauge's");
}

double Gauge::needle_degrees() const
{
    for (const ElementState &s : state_->elements)
        if (s.element->type == ELEMENT_TYPE_NEEDLE)
            return s.degrees;
    return 0.0;
}

UINT32 Gauge::icon_picture_shown() const
{
    for (const ElementState &s : state_->elements)
        if (s.element->type == ELEMENT_TYPE_ICON)
            return s.picture;
    return 0;
}

} // namespace panelhost
