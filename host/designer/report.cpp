// report: every designer's tool run over a panel's gauges in this process,
// their results kept as data (check's findings, the audit, the calibration,
// the frames compare draws, the golden comparison) for the page that
// report_html.cpp prints. Whatever cannot be read, loaded or drawn is said in
// the report, in the section of the gauge it concerns, and never thrown.
#include "designer.h"

#include <math.h>

#include <algorithm>

namespace panelhost {

namespace {

// The report's own rules, beside the validator's: findings no module check
// makes, each with its line of what to do.
struct OwnRule {
    // own looks rules up by this text, so an id changed here must be changed in the calls that
    // name it as well.
    const char *id;
    Severity severity;
    // The general advice. calibration_findings replaces it with exact figures for a missed mark.
    const char *todo;
};
constexpr OwnRule OWN_RULES[] = {
    { "layout-file", Severity::unusable,
      "Mend the layout file where the line says; panelhost panel --layout stops at the same fault." },
    { "layout-gauge", Severity::unusable,
      "Name a module file that exists and loads, shown at most 8 times its bitmap's size." },
    { "calibrate-mark", Severity::advisory,
      "Move the scale entry's point onto the printed mark, or add an entry there; calibrate --out shows both." },
    { "calibrate-travel", Severity::advisory,
      "Order the scale table so that the needle turns one way, and let its ends stand on the end marks." },
    { "golden-differs", Severity::advisory,
      "If the change is meant, save the golden frames anew with compare --save; if not, find what changed it." },
    { "golden-missing", Severity::note, "Save golden frames of this module with compare --save." },
    { "golden-set", Severity::unusable,
      "Name a folder that compare --save wrote with this host; save the frames anew if it is older." },
};

// Builds a finding from one of the rules above, taking severity and advice from the table so that
// callers give just the facts.
ReportFinding own(const std::string &id, std::string tool, std::string record, std::string message)
{
    for (const OwnRule &r : OWN_RULES)
        if (id == r.id)
            return { id, r.severity, std::move(tool), std::move(record), std::move(message), r.todo };
    // Reached only when the code names an id that the table lacks, never through a fault in a
    // panel or module.
    throw Error("no report rule " + id);
}

// f.rule must not be null. The rule's checks text is written to complete a sentence, which is why
// it can follow "so that".
ReportFinding from_check(const Finding &f)
{
    return { f.rule->id, f.rule->severity, "check", f.record, f.message,
             std::string("Mend the module so that ") + f.rule->checks + "." };
}

// An Error the module's code or the host raised while the report ran it: a
// module fault where its line names one, else the gauge's own fault.
ReportFinding from_error(const Error &e, const std::string &record)
{
    // Recognised by the tail of the message: one that ends in "[" + a validator rule's id + "]"
    // gets that rule's severity and advice. The text has to be longer than the tag, and it is
    // passed on whole, tag included.
    const std::string text = e.what();
    for (const Rule &r : RULES) {
        const std::string tag = std::string("[") + r.id + "]";
        if (text.size() > tag.size() && text.compare(text.size() - tag.size(), tag.size(), tag) == 0)
            return from_check({ &r, record, text });
    }
    return own("layout-gauge", "layout", record, text);
}

// Two places everywhere an angle is told; through fixed, a tiny negative angle prints as 0.00 and
// not -0.00.
std::string degrees(double d) { return fixed(d, 2); }

// Each mark the needle misses beyond the tolerance, the worst first, and
// each fault of its travel.
void calibration_findings(const Calibration &c, std::vector<ReportFinding> &out)
{
    for (const NeedleCalibration &n : c.needles) {
        const std::string record = "needle " + hex(n.needle->resource_id);
        for (const MarkReading *r : worst_first(n)) {
            // A reading exactly at the tolerance passes.
            if (fabs(r->error) <= c.tolerance)
                continue;
            // The sign of the error is the direction, positive being clockwise, so the figure
            // itself is printed without it.
            ReportFinding f = own("calibrate-mark", "calibrate", record,
                                  "at " + number(r->value) + " the needle stands " + degrees(fabs(r->error)) +
                                      " degrees " + (r->error > 0 ? "clockwise" : "anticlockwise") +
                                      " of the printed mark (mark " + degrees(r->printed) + ", needle " +
                                      degrees(r->needle) + "), beyond " + number(c.tolerance));
            // The cure turns the opposite way to the error: a needle 3.20 degrees clockwise of its
            // mark gets "3.20 degrees anticlockwise". A reading that does not come from a table
            // entry has no entry to turn, so the advice there is to add one.
            f.todo = r->from_table ? "Turn the scale entry for " + number(r->value) + " " +
                                         degrees(fabs(r->error)) + " degrees " +
                                         (r->error > 0 ? "anticlockwise" : "clockwise") +
                                         ", onto the mark; calibrate --fit works out the point."
                                   : "Add a scale entry for " + number(r->value) + " with its point on the mark at " +
                                         degrees(r->printed) +
                                         " degrees, or move the entries either side of it; calibrate --fit works "
                                         "out the entries.";
            out.push_back(std::move(f));
        }
        // Faults of travel are passed on whatever the tolerance.
        for (const std::string &fault : n.faults)
            out.push_back(own("calibrate-travel", "calibrate", record, fault));
    }
}

void golden_findings(const GaugeComparison &c, int tolerance, std::vector<ReportFinding> &out)
{
    // States that differ in the same way share one finding, so a single change to the artwork does
    // not fill the report with a line for every state.
    for (const SizeComparison &s : c.sizes)
        for (const DifferenceGroup &g : group_differences(s, tolerance)) {
            // The group's first state speaks for all of them: its label and its figures are the
            // ones printed, so a group must hold at least one state.
            const StateComparison &r = s.states[g.states.front()];
            std::string what = r.state.label + ": " + std::to_string(r.difference.pixels) + " pixels differ, by up to " +
                               std::to_string(r.difference.largest) + " levels";
            if (r.difference.sizes_differ)
                what += "; the sizes differ";
            if (g.states.size() > 1)
                what += "; the same difference in " + std::to_string(g.states.size()) + " states";
            out.push_back(own("golden-differs", "golden", "at " + size_text(s.new_size), what));
        }
}

// What one click of an area sends: on a gauge of its own at the start, at
// the area's centre, with the first action the area takes.
std::vector<KeyEvent> events_of_click(Module &module, const VariableValues &start, const MouseArea &a)
{
    // Their order is the order of preference: an area that takes both left and right clicks is
    // tried with the left.
    constexpr MouseAction ACTIONS[] = { MouseAction::Left, MouseAction::Right, MouseAction::Middle,
                                        MouseAction::LeftDouble };
    const MouseAction *action = std::find_if(std::begin(ACTIONS), std::end(ACTIONS),
                                             [&](MouseAction x) { return (a.flags & mouse_flags(x)) != 0; });
    if (action == std::end(ACTIONS))
        return {};
    // A simulator of its own means that the events returned belong to this gauge alone, and that
    // the click changes nothing the other frames or the panel are drawn from.
    Simulator sim;
    for (const auto &[token, value] : start)
        sim.set(token, value);
    Gauge gauge(module, sim);
    // The gauge is brought up to date with the starting values before it is clicked.
    gauge.update();
    // The gauge is made at its bitmap's own size, so a must be the area in that size and not one
    // scaled for the panel. Halves are cut off: x 10 and width 5 give 12.
    gauge.click(a.box.x + a.box.width / 2, a.box.y + a.box.height / 2, *action);
    gauge.close();
    return sim.events();
}

// Decides whether gather_module tries a calibration at all, so a module without needles gets
// neither a calibration nor a note about one.
bool has_needle(const Model &m)
{
    return std::any_of(m.elements.begin(), m.elements.end(),
                       [](const ElementModel &e) { return e.type == ELEMENT_TYPE_NEEDLE; });
}

// Everything about one module file and the gauges that show it, the module
// loaded once and released before the panel loads it again.
void gather_module(Report &r, size_t index, const std::vector<LayoutGauge> &placed, const ReportOptions &o,
                   const VariableValues &start)
{
    // r.modules must be complete by now: m is a reference into it, and the calibration kept below
    // ends up pointing into m.model, so growing the vector later would leave both dangling.
    ReportModule &m = r.modules[index];
    for (const Finding &f : check_module(m.file))
        m.findings.push_back(from_check(f));
    // One unusable finding is enough to leave the module unloaded. The fault set here also makes
    // gather_panel leave out all the gauges that show it.
    if (const auto refused = std::find_if(m.findings.begin(), m.findings.end(),
                                          [](const ReportFinding &f) { return f.severity == Severity::unusable; });
        refused != m.findings.end()) {
        m.fault = m.name + ": " + refused->record + ": " + refused->message + " [" + refused->rule + "]";
        return;
    }
    try {
        Module module(m.name, m.file);
        // A copy, because the module is gone when this function returns and the report is read
        // later.
        m.model = module.model();
        // Worked out once and used for every gauge of this module, so their frames show the same
        // states.
        const std::vector<CompareState> states = compare_states(module, start, nullptr, r.notes);
        const Image &own_size = module.model().background();
        // r.gauges and placed run in step, so k serves both.
        for (size_t k = 0; k < r.gauges.size(); ++k) {
            ReportGauge &g = r.gauges[k];
            if (g.module != index)
                continue;
            const Size asked = placed[k].size;
            g.size = asked.width ? asked : Size{ own_size.width, own_size.height };
            // A fault of this gauge alone: another gauge may show the same module at a size that
            // is allowed, so the loop goes on.
            if (const std::string why = oversized(g.size, own_size); !why.empty()) {
                g.fault = m.name + ": " + why;
                g.findings.push_back(own("layout-gauge", "layout", m.name, g.fault));
                continue;
            }
            g.background = shown_background(module, g.size);
            for (const CompareState &s : states)
                g.frames.push_back({ s, draw_state(module, g.size, start, s) });
            // The same index serves the areas at the bitmap's own size and those of model_at. The
            // click is tried on the first, as events_of_click needs, while the box kept for the
            // page is the second.
            const std::vector<MouseArea> &own_areas = module.model().mouse;
            for (size_t a = 0; a < own_areas.size(); ++a)
                if (own_areas[a].kind == MOUSE_RECT_CHILD)
                    g.areas.push_back({ module.model_at(g.size).mouse[a], events_of_click(module, start, own_areas[a]) });
        }
        if (has_needle(module.model()))
            try {
                // Has its own try because a dial that cannot be calibrated should cost just the
                // calibration; the golden comparison below still runs.
                m.calibration = calibrate(module, {});
                calibration_findings(*m.calibration, m.findings);
                // Its needles as the report's copy of the model holds them,
                // which outlives the module.
                for (NeedleCalibration &n : m.calibration->needles)
                    for (const ElementModel &e : m.model->elements)
                        if (e.address == n.needle->address)
                            n.needle = &e;
            } catch (const Error &e) {
                // Once the module itself has faulted nothing more can be asked of it, so the error
                // goes on to the outer catch and becomes the module's fault.
                if (module.faulted())
                    throw;   // the module's fault, not the face's
                m.calibration_note = e.what();
            }
        // When the golden folder as a whole has failed, that is told once for the report and not
        // again for each module.
        if (!o.golden.empty() && r.golden_fault.empty())
            try {
                // One module is passed in, so its result is the first in the list.
                m.golden = std::move(hold_golden(o.golden, { &module }, o.tolerance, true).front());
                golden_findings(*m.golden, o.tolerance, m.findings);
            } catch (const Error &e) {
                if (module.faulted())
                    throw;
                m.golden_note = e.what();
                m.findings.push_back(own("golden-missing", "golden", m.name, m.golden_note));
            }
        module.close();
    } catch (const Error &e) {
        // What was gathered before the error, such as the model and the frames already drawn,
        // stays in the report beside the fault.
        m.fault = e.what();
        m.findings.push_back(from_error(e, m.name));
    }
}

// The gauges that could be shown, on the panel as panel and audit lay it
// out, audited there.
void gather_panel(Report &r, const PanelLayout &layout, bool from_layout, Simulator &sim)
{
    std::vector<size_t> shown_gauges;   // panel order -> report gauge
    // The copy keeps the size, background and line numbers of the real layout; its gauges are then
    // filled again with the ones that can be shown.
    PanelLayout shown_layout = layout;
    shown_layout.gauges.clear();
    std::vector<std::string> paths, names;
    std::vector<int> lines;
    for (size_t k = 0; k < r.gauges.size(); ++k) {
        // Needs gather_module to have run for all the modules, since that is where both faults are
        // set.
        const ReportGauge &g = r.gauges[k];
        if (!g.fault.empty() || !r.modules[g.module].fault.empty())
            continue;
        shown_gauges.push_back(k);
        shown_layout.gauges.push_back(layout.gauges[k]);
        // paths, names, lines and shown_gauges all grow together, so one panel index fits them
        // all.
        paths.push_back(r.modules[g.module].file);
        names.push_back(r.modules[g.module].name);
        lines.push_back(g.line);
    }
    // A layout without a usable gauge is still drawn for its size and background; gauges side by
    // side have no panel apart from themselves.
    if (!from_layout && shown_gauges.empty())
        return;
    LayoutPanel shown;
    try {
        if (from_layout) {
            shown = place_layout(shown_layout, sim, 1.0);
        } else {
            shown.panel = std::make_unique<Panel>(paths, sim, 1, 1.0);
            // Asks for the size after the panel is made, as here the gauges and not a layout
            // determine it.
            shown.background = Image(shown.panel->width(), shown.panel->height(), PANEL_COLOUR);
        }
        shown.panel->update();
        const PanelAudit audit = audit_panel(shown, names, lines, {});
        r.panel = audit.picture;
        r.areas = audit.areas;
        // From here on k is a place on the panel. If the second of three gauges could not be
        // shown, shown_gauges is 0, 2, and panel gauge 1 is the report's gauge 2.
        for (size_t k = 0; k < shown_gauges.size(); ++k) {
            const Point at = shown.panel->place(k);
            const Gauge &g = shown.panel->gauge(k);
            r.gauges[shown_gauges[k]].box = { at.x, at.y, g.width(), g.height() };
        }
        for (size_t i = 0; i < audit.findings.size(); ++i) {
            const PanelFinding &f = audit.findings[i];
            // i + 1 numbers the findings through the whole audit, so a finding keeps its number
            // after they are shared out among the gauges.
            r.gauges[shown_gauges[f.gauge]].findings.push_back(
                { f.finding.rule->id, f.finding.rule->severity, "audit", f.finding.record, f.finding.message,
                  std::string("Lay the panel out so that ") + f.finding.rule->checks + ".", int(i + 1), f.where });
        }
        shown.panel->close();
    } catch (const Error &e) {
        // The picture may have been stored before a later step threw; it is dropped so that a
        // panel fault never stands beside a picture.
        r.panel_fault = e.what();
        r.panel = Image();
    }
}

} // namespace

// The pointers lead into n.readings, so n must outlive the result and its readings must not change
// meanwhile.
std::vector<const MarkReading *> worst_first(const NeedleCalibration &n)
{
    std::vector<const MarkReading *> out;
    for (const MarkReading &r : n.readings)
        out.push_back(&r);
    // Sorted by size whatever the sign: errors of 1, -3 and 2 come out as -3, 2, 1. Equal errors
    // keep the order of the readings.
    std::stable_sort(out.begin(), out.end(),
                     [](const MarkReading *a, const MarkReading *b) { return fabs(a->error) > fabs(b->error); });
    return out;
}

// Reads the layout, tests the golden folder, lists the modules, then runs each module and last the
// panel. The order counts, because the panel leaves out what the module runs found faulty.
Report gather_report(const ReportOptions &o)
{
    Report r;
    r.golden = o.golden;
    r.tolerance = o.tolerance;
    const bool from_layout = !o.layout.empty();
    r.title = from_layout ? o.layout : "gauges side by side";
    Simulator sim;
    PanelLayout layout;
    if (from_layout) {
        try {
            layout = read_panel_layout(o.layout);
        } catch (const Error &e) {
            // Without a layout there is nothing to gather, so the report goes back with the fault
            // and no gauges.
            r.fault = e.what();
            return r;
        }
        for (const auto &[token, value] : layout.variables)
            sim.set(token, value);
    } else {
        for (const std::string &path : o.modules) {
            LayoutGauge g;
            // With no layout to resolve against, the path given serves both as the name and as the
            // file.
            g.module = g.path = path;
            layout.gauges.push_back(g);
        }
    }
    if (!o.golden.empty())
        try {
            // Called without modules, and its result unused, to learn once whether the folder can
            // be used at all.
            hold_golden(o.golden, {}, o.tolerance, false);
        } catch (const Error &e) {
            r.golden_fault = e.what();
        }

    // Each module file once, however many gauges show it.
    for (const LayoutGauge &lg : layout.gauges) {
        // Paths are compared as text, so two spellings of one file count as two modules.
        const auto known = std::find_if(r.modules.begin(), r.modules.end(),
                                        [&](const ReportModule &m) { return m.file == lg.path; });
        ReportGauge g;
        // Taken before the push below: for a file not seen yet it equals r.modules.size(), which
        // is the index the new module is about to get.
        g.module = size_t(known - r.modules.begin());
        g.line = lg.line;
        if (known == r.modules.end())
            r.modules.push_back({ .file = lg.path, .name = lg.module });
        r.gauges.push_back(std::move(g));
    }
    // Taken before the panel runs on sim, so that every module starts from the same values
    // whatever happens there.
    const VariableValues start = sim.variables();
    for (size_t k = 0; k < r.modules.size(); ++k)
        gather_module(r, k, layout.gauges, o, start);
    gather_panel(r, layout, from_layout, sim);
    return r;
}

// Flattens the report into one list, with the faults of the report as a whole first and then the
// findings gauge by gauge.
std::vector<ListedFinding> report_findings(const Report &r)
{
    std::vector<ListedFinding> out;
    // One past the last gauge, which marks a finding as belonging to no gauge in particular.
    const size_t panel = r.gauges.size();
    if (!r.fault.empty())
        out.push_back({ own("layout-file", "layout", r.title, r.fault), panel });
    if (!r.panel_fault.empty())
        out.push_back({ own("layout-file", "layout", r.title, r.panel_fault), panel });
    if (!r.golden_fault.empty())
        out.push_back({ own("golden-set", "golden", r.golden, r.golden_fault), panel });
    // A module shown by several gauges has its findings listed once, under the first of them; what
    // concerns a single gauge is listed under that gauge.
    std::vector<bool> listed(r.modules.size());
    for (size_t k = 0; k < r.gauges.size(); ++k) {
        const ReportGauge &g = r.gauges[k];
        if (!listed[g.module])
            for (const ReportFinding &f : r.modules[g.module].findings)
                out.push_back({ f, k });
        listed[g.module] = true;
        for (const ReportFinding &f : g.findings)
            out.push_back({ f, k });
    }
    return out;
}

} // namespace panelhost
