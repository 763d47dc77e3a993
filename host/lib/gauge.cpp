// One panel instance of a gauge: the lifecycle stages, the element-list
// services that do the work of each stage, updating, drawing and the mouse.
//
// The services take no context argument, so while the host calls into a
// module it keeps the instance being driven as the current one. A service
// never lets an exception run through the module's code (which has no unwind
// tables): it keeps the first failure and the stage rethrows it once the
// module's routine has returned.
#include "panelhost.h"
#include "internal.h"

#include <exception>
#include <stdio.h>

namespace panelhost {

namespace {

enum Stage { QUERY, INSTALL, INITIALIZE, UPDATE, GENERATE, DRAW, KILL };
const char *const STAGE_ROUTINE_NAMES[] = { "query routine",  "install routine",  "initialize routine", "update routine",
                                            "generate routine", "draw routine", "kill routine" };

constexpr UINT32 GENERATE_PHASE = 0;      // the one phase this host generates in
constexpr ERR ERR_NONE = 0;
constexpr ERR ERR_FAILED = 1;

// Bounds on what a tree or an area list may hold, so a broken one cannot run on.
constexpr int TREE_DEPTH_MAX = 8;
constexpr int CHILDREN_MAX = 64;
constexpr int ELEMENTS_MAX = 256;
constexpr UINT32 PICTURES_MAX = 64;
constexpr int MOUSE_RECTS_MAX = 256;

bool has_source(const ELEMENT_HEADER *e)
{
    return e->element_type == ELEMENT_TYPE_NEEDLE || e->element_type == ELEMENT_TYPE_ICON;
}

// A needle and an icon both start with the header and then the source variable.
MODULE_VAR &source_var(ELEMENT_HEADER *e) { return reinterpret_cast<ELEMENT_NEEDLE *>(e)->source_var; }
MODULE_VAR_CB value_callback(ELEMENT_HEADER *e)
{
    return e->element_type == ELEMENT_TYPE_NEEDLE ? reinterpret_cast<ELEMENT_NEEDLE *>(e)->update_cb
                                                  : reinterpret_cast<ELEMENT_ICON *>(e)->update_cb;
}

} // namespace

struct ElementState {
    ELEMENT_HEADER *element;
    std::vector<Image> images;        // the element's bitmap; an icon's images in order
    FLOAT64 value = 0.0;              // displayed value at the last update
    double degrees = 0.0;             // needle: bearing at the last update
    UINT32 picture = 0;               // icon: image at the last update
};

struct Gauge::State {
    Module *module;
    Simulator *sim;
    GAUGEHDR *header;
    ELEMENT_HEADER *root;
    std::vector<ElementState> elements;   // the tree in drawing order, root first
    bool installed = false;
    Image frame;

    std::string name(const ELEMENT_HEADER *e) const { return "element " + hex(e->resource_id); }
    void check_root(ELEMENT_HEADER *given) const
    {
        if (given != root)
            throw Error("an element-list service was given an element that is not the gauge's root");
    }
    void walk(ELEMENT_HEADER *e, int depth);
    void query(ELEMENT_HEADER *given);
    void install(ELEMENT_HEADER *given, HINSTANCE resources);
    void initialize(ELEMENT_HEADER *given);
    void update(ELEMENT_HEADER *given);
    void generate(ELEMENT_HEADER *given, UINT32 phase);
    void plot(ELEMENT_HEADER *given);
    void kill(ELEMENT_HEADER *given);
    const MOUSERECT *area_at(int x, int y, UINT32 flags) const;
};

void Gauge::State::walk(ELEMENT_HEADER *e, int depth)
{
    if (depth > TREE_DEPTH_MAX || elements.size() >= size_t(ELEMENTS_MAX))
        throw Error("the element tree is too deep or too large");
    if (!module->holds(e, sizeof *e))
        throw Error("an element lies outside the module");
    size_t size = 0;
    switch (e->element_type) {
    case ELEMENT_TYPE_STATIC_IMAGE: size = sizeof(ELEMENT_STATIC_IMAGE); break;
    case ELEMENT_TYPE_NEEDLE: size = sizeof(ELEMENT_NEEDLE); break;
    case ELEMENT_TYPE_ICON: size = sizeof(ELEMENT_ICON); break;
    default: throw Error(name(e) + ": unknown element type " + std::to_string(e->element_type));
    }
    if (!module->holds(e, size))
        throw Error(name(e) + ": the record lies outside the module");
    if (e->element_type == ELEMENT_TYPE_NEEDLE) {
        const auto *n = reinterpret_cast<const ELEMENT_NEEDLE *>(e);
        if (n->nonlinearity_table_size == 0 || n->nonlinearity_table_size > ELEMENTS_MAX ||
            !module->holds(n->nonlinearity_table, sizeof(NONLINEARITY) * n->nonlinearity_table_size))
            throw Error(name(e) + ": the scale table is empty or lies outside the module");
    }
    if (e->element_type == ELEMENT_TYPE_ICON) {
        const auto *i = reinterpret_cast<const ELEMENT_ICON *>(e);
        if (i->switch_type != ICON_SWITCH_TYPE_SET_CUR_ICON)
            throw Error(name(e) + ": icon switch type " + std::to_string(i->switch_type) + " is not supported");
        if (i->picture_count == 0 || i->picture_count > PICTURES_MAX)
            throw Error(name(e) + ": icon of " + std::to_string(i->picture_count) + " images");
    }
    if (has_source(e)) {
        const MODULE_VAR_CB cb = value_callback(e);
        if (cb && !module->holds(reinterpret_cast<const void *>(cb), 1))
            throw Error(name(e) + ": the value callback lies outside the module");
    }
    elements.push_back({ e, {}, 0.0, 0.0, 0 });
    if (!e->next_element)
        return;
    for (int k = 0;; ++k) {
        if (k > CHILDREN_MAX || !module->holds(&e->next_element[k], sizeof(ELEMENT_HEADER *)))
            throw Error(name(e) + ": the next-element list has no end inside the module");
        if (!e->next_element[k])
            break;
        walk(e->next_element[k], depth + 1);
    }
}

void Gauge::State::query(ELEMENT_HEADER *given)
{
    check_root(given);
    elements.clear();
    if (root->element_type != ELEMENT_TYPE_STATIC_IMAGE)
        throw Error(name(root) + ": the root element is not a static image");
    walk(root, 0);
    // The mouse area list must end inside the module, so clicks can walk it freely.
    if (const MOUSERECT *r = header->mouse_rect) {
        for (int k = 0;; ++k, ++r) {
            if (k >= MOUSE_RECTS_MAX || !module->holds(r, sizeof *r))
                throw Error("the mouse area list has no end inside the module");
            if (r->rect_type == MOUSE_RECT_EOL)
                break;
            if (r->rect_type > MOUSE_RECT_END_PARENT)
                throw Error("mouse area of unknown kind " + std::to_string(r->rect_type));
            if (r->mouse_function && !module->holds(reinterpret_cast<const void *>(r->mouse_function), 1))
                throw Error("a mouse function lies outside the module");
        }
    }
}

void Gauge::State::install(ELEMENT_HEADER *given, HINSTANCE resources)
{
    check_root(given);
    if (elements.empty())
        throw Error("install before query");
    HMODULE from = resources ? resources : module->handle();
    for (ElementState &s : elements) {
        ELEMENT_HEADER *e = s.element;
        s.images.clear();
        const UINT32 count =
            e->element_type == ELEMENT_TYPE_ICON ? reinterpret_cast<ELEMENT_ICON *>(e)->picture_count : 1;
        for (UINT32 k = 0; k < count; ++k) {
            s.images.push_back(load_bitmap(from, e->resource_id + k));
            // Keyed once here, so the background can be copied whole at every draw.
            if (e->image_flags & IMAGE_USE_TRANSPARENCY)
                for (uint32_t &p : s.images.back().pixels)
                    if ((p & RGB_MASK) == KEY_COLOUR)
                        p = 0;
        }
        if (has_source(e) && !sim->has(source_var(e).id))
            throw Error(name(e) + ": bound to unknown variable token " + std::to_string(source_var(e).id));
    }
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
        if (s.element->element_type == ELEMENT_TYPE_NEEDLE)
            s.degrees = needle_bearing(*reinterpret_cast<ELEMENT_NEEDLE *>(s.element), 0.0);
    }
}

void Gauge::State::update(ELEMENT_HEADER *given)
{
    check_root(given);
    for (ElementState &s : elements) {
        ELEMENT_HEADER *e = s.element;
        if (!has_source(e))
            continue;
        MODULE_VAR &var = source_var(e);
        var.var_old = var.var_value;
        var.var_value = sim->get(var.id);
        const MODULE_VAR_CB cb = value_callback(e);
        s.value = cb ? call_fsapi_float64(("value callback of " + name(e)).c_str(),
                                          reinterpret_cast<const void *>(cb), { word(e) })
                     : var.var_value;
        if (e->element_type == ELEMENT_TYPE_NEEDLE) {
            auto *n = reinterpret_cast<ELEMENT_NEEDLE *>(e);
            s.degrees = needle_bearing(*n, s.value);
            n->needle_value = s.value;
            n->needle_degrees = s.degrees;
        } else {
            auto *i = reinterpret_cast<ELEMENT_ICON *>(e);
            s.picture = icon_picture(*i, s.value);
            i->icon_value = s.value;
            i->current_picture = s.picture;
        }
    }
}

void Gauge::State::generate(ELEMENT_HEADER *given, UINT32)
{
    check_root(given);
    if (!installed)
        throw Error("generate before install");
    // The gauge's image is the root bitmap's size, transparent where nothing lies.
    const Image &background = elements.front().images.front();
    if (frame.width != background.width || frame.height != background.height)
        frame = Image(background.width, background.height);
}

void Gauge::State::plot(ELEMENT_HEADER *given)
{
    check_root(given);
    if (!installed)
        throw Error("draw before install");
    for (const ElementState &s : elements) {
        const ELEMENT_HEADER *e = s.element;
        if (e == root) {
            // The background covers the whole image: copied, not blended.
            const Image &background = s.images.front();
            if (e->position.x == 0 && e->position.y == 0)
                frame.pixels = background.pixels;
            else {
                std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
                blit(frame, background, e->position.x, e->position.y, true);
            }
            continue;
        }
        const bool key = (e->image_flags & IMAGE_USE_TRANSPARENCY) != 0;
        switch (e->element_type) {
        case ELEMENT_TYPE_NEEDLE:
            draw_needle(frame, s.images.front(), e->position, e->ofs, s.degrees, key);
            break;
        case ELEMENT_TYPE_ICON:
            blit(frame, s.images[s.picture], e->position.x, e->position.y, key);
            break;
        default:
            blit(frame, s.images.front(), e->position.x, e->position.y, key);
            break;
        }
    }
}

void Gauge::State::kill(ELEMENT_HEADER *given)
{
    check_root(given);
    elements.clear();
    installed = false;
}

const MOUSERECT *Gauge::State::area_at(int x, int y, UINT32 flags) const
{
    // query has walked the list: it ends inside the module.
    for (const MOUSERECT *r = header->mouse_rect; r && r->rect_type != MOUSE_RECT_EOL; ++r) {
        if (r->rect_type != MOUSE_RECT_CHILD)
            continue;
        const PIXBOX &b = r->relative_box;
        const bool inside = x >= b.x && y >= b.y && int64_t(x) < int64_t(b.x) + b.width &&
                            int64_t(y) < int64_t(b.y) + b.height;
        if (inside && (flags == MOUSE_NONE || (r->mouse_flags & flags) != 0))
            return r;
    }
    return nullptr;
}

// ---------------------------------------------------------------- services

struct Services {
    using State = Gauge::State;

    // The instance the host is driving, while it calls into a module.
    struct Driving {
        State *state;
        std::exception_ptr failure;
        Driving *outer;
    };
    static Driving *current;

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

Services::Driving *Services::current = nullptr;

namespace {
PANELS panels = {
    Services::query,    Services::install, Services::initialize, Services::update,
    Services::generate, Services::plot,    Services::kill,       Services::trigger_key_event,
};
}

PANELS *host_services() { return &panels; }

// ---------------------------------------------------------------- the instance

Gauge::Gauge(Module &module, Simulator &sim) : module_(module), sim_(sim), state_(new State)
{
    state_->module = &module;
    state_->sim = &sim;
    state_->header = module.header();
    state_->root = *module.header()->elements_list;
    try {
        run_stage(QUERY, 0);
        run_stage(INSTALL, word(module.handle()));
        run_stage(INITIALIZE, 0);
    } catch (const Error &e) {
        // Give back what the module may already hold for this instance.
        try {
            run_stage(KILL, 0);
        } catch (const Error &) {
        }
        throw Error(module.path() + ": " + e.what());
    }
}

Gauge::~Gauge()
{
    if (closed_)
        return;
    try {
        close();
    } catch (const Error &e) {
        fprintf(stderr, "%s\n", e.what());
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
    GAUGEHDR *h = state_->header;
    ELEMENT_HEADER *root = state_->root;
    Services::Drive drive(*state_);
    auto tell = [&](SINT32 service) {
        if (h->gauge_callback) {
            call_fsapi("service callback", reinterpret_cast<const void *>(h->gauge_callback),
                       { word(h), uint32_t(service), 0 });
            drive.rethrow();
        }
    };
    const void *routines[] = {
        reinterpret_cast<const void *>(h->query_routine),    reinterpret_cast<const void *>(h->install_routine),
        reinterpret_cast<const void *>(h->initialize_routine), reinterpret_cast<const void *>(h->update_routine),
        reinterpret_cast<const void *>(h->generate_routine), reinterpret_cast<const void *>(h->draw_routine),
        reinterpret_cast<const void *>(h->kill_routine),
    };
    tell(2 * stage);
    if (const void *routine = routines[stage]) {
        const bool with_argument = stage == INSTALL || stage == GENERATE;
        if (with_argument)
            call_fsapi(STAGE_ROUTINE_NAMES[stage], routine, { argument });
        else
            call_fsapi(STAGE_ROUTINE_NAMES[stage], routine, {});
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

const Image &Gauge::draw()
{
    check_open();
    try {
        run_stage(GENERATE, GENERATE_PHASE);
        run_stage(DRAW, 0);
    } catch (const Error &e) {
        throw Error(module_.path() + ": " + e.what());
    }
    return state_->frame;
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

bool Gauge::click(int x, int y, MouseAction action)
{
    check_open();
    const UINT32 flags = mouse_flags(action);
    const MOUSERECT *area = state_->area_at(x, y, flags);
    if (!area)
        return false;
    try {
        Services::Drive drive(*state_);
        // An area with an event of its own has the host send it.
        if (area->event_id)
            sim_.trigger_key_event(area->event_id, 0);
        if (area->mouse_function) {
            PIXPOINT point = { x, y };
            call_fsapi("mouse function", reinterpret_cast<const void *>(area->mouse_function), { word(&point), flags });
            drive.rethrow();
        }
    } catch (const Error &e) {
        throw Error(module_.path() + ": " + e.what());
    }
    return true;
}

SINT32 Gauge::cursor_at(int x, int y) const
{
    const MOUSERECT *area = state_->area_at(x, y, MOUSE_NONE);
    return area ? area->cursor : CURSOR_NONE;
}

ELEMENT_HEADER *Gauge::root() const { return state_->root; }

ELEMENT_HEADER *Gauge::dynamic_element() const
{
    for (const ElementState &s : state_->elements)
        if (has_source(s.element))
            return s.element;
    return nullptr;
}

int Gauge::width() const { return state_->elements.empty() ? 0 : state_->elements.front().images.front().width; }
int Gauge::height() const { return state_->elements.empty() ? 0 : state_->elements.front().images.front().height; }

FLOAT64 Gauge::displayed_value() const
{
    for (const ElementState &s : state_->elements)
        if (has_source(s.element))
            return s.value;
    return 0.0;
}

double Gauge::needle_degrees() const
{
    for (const ElementState &s : state_->elements)
        if (s.element->element_type == ELEMENT_TYPE_NEEDLE)
            return s.degrees;
    return 0.0;
}

UINT32 Gauge::icon_picture_shown() const
{
    for (const ElementState &s : state_->elements)
        if (s.element->element_type == ELEMENT_TYPE_ICON)
            return s.picture;
    return 0;
}

} // namespace panelhost
