// Fuzz target: the record validator on any file, mapped as a loader would map
// it. Besides never reading outside what it was given, the walk must keep two
// promises the host builds on: loading (which stops at the first unusable
// finding) and checking (which walks everything) refuse a module with the
// same first unusable finding; and the model of a usable module holds every
// bitmap the host will draw, with a root to draw them on.
#include "validator.h"
#include "variables.h"

#include <stdlib.h>

namespace {

using namespace panelhost;

Validation walk(const MappedImage &image, bool stop_at_unusable)
{
    ValidateOptions options;
    options.file_stem = "fuzzed";
    options.known_tokens = { AIRSPEED, GEAR_HANDLE_POSITION, HYDRAULIC_PRESSURE };
    options.stop_at_unusable = stop_at_unusable;
    return validate(image, options);
}

void model_holds(const Model &m)
{
    if (m.elements.empty() || m.elements.front().type != ELEMENT_TYPE_STATIC_IMAGE)
        abort();
    for (const ElementModel &e : m.elements) {
        for (uint32_t k = 0; k < e.image_count(); ++k)
            if (!m.bitmaps.count(e.resource_id + k))
                abort();
        if (e.type == ELEMENT_TYPE_NEEDLE && e.scale.empty())
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MappedFile file;
    try {
        file = map_module_file(data, size);
    } catch (const Error &) {
        return 0;
    }
    const Validation checking = walk(file.image, false);
    const Validation loading = walk(file.image, true);
    const Finding *a = checking.first_unusable();
    const Finding *b = loading.first_unusable();
    if (!a != !b || (a && (a->rule != b->rule || a->record != b->record || a->message != b->message)))
        abort();
    if (loading.usable())
        model_holds(loading.model);
    return 0;
}
