// The record listing: every record the validator copied out of a module,
// field by field, with pointers named by the records they point into. What
// differs between two listings is what the host would see differently, and
// nothing else: addresses and the code behind routines never show.
#include "records32.h"
#include "validator.h"

#include <stddef.h>
#include <string.h>

namespace panelhost {

namespace {

// How the bytes of a field are read and shown. A real takes 8 bytes, the others 4; list_records
// and value_text both rely on these widths.
enum class As { number, hex, signed_number, real, pointer, routine };

// One line of the listing: the name to print, where the value starts in the record (or in the
// entry, for a table), and how to show it.
struct Field {
    const char *name;
    uint32_t offset;
    As as;
};

// The member's spelling becomes the printed name, so header.position.x shows up in exactly that
// form. The offset comes from the 32-bit record types, so a change to those moves it along, while
// renaming a member changes the text of listings.
#define FIELD(record, field, as) Field{ #field, uint32_t(offsetof(r32::record, field)), As::as }

// The fields every element starts with.
#define ELEMENT_HEADER_FIELDS(record)                                                                                 \
    FIELD(record, header.element_type, number), FIELD(record, header.resource_id, hex),                              \
        FIELD(record, header.position.x, signed_number), FIELD(record, header.position.y, signed_number),            \
        FIELD(record, header.previous_position.x, signed_number),                                                    \
        FIELD(record, header.previous_position.y, signed_number), FIELD(record, header.ofs.x, signed_number),        \
        FIELD(record, header.ofs.y, signed_number), FIELD(record, header.gauge_header, pointer),                     \
        FIELD(record, header.previous_element, pointer), FIELD(record, header.next_element, pointer),                \
        FIELD(record, header.failure_systems, pointer), FIELD(record, header.image_flags, hex),                      \
        FIELD(record, header.aircraft_special_instrumentation, hex), FIELD(record, header.reserved, hex)

// Shared by needles and icons, whose records both hold a source_var. The two values are 8-byte
// reals, unlike the three fields before them.
#define SOURCE_VAR_FIELDS(record)                                                                                     \
    FIELD(record, source_var.id, number), FIELD(record, source_var.var_ptr, pointer),                                \
        FIELD(record, source_var.var_type, number), FIELD(record, source_var.var_value, real),                       \
        FIELD(record, source_var.var_old, real)

// The order of entries in this and the following tables is the order of lines in the listing,
// whatever the offsets are.
const Field LINKAGE[] = {
    FIELD(Linkage, module_id, hex),       FIELD(Linkage, module_init, routine),    FIELD(Linkage, module_deinit, routine),
    FIELD(Linkage, flags, hex),           FIELD(Linkage, module_priority, number), FIELD(Linkage, module_version, hex),
    FIELD(Linkage, gauge_table[0], pointer), FIELD(Linkage, gauge_table[1], pointer),
};
// Both entries are spelled out by index, so this counts as one record with no stride, and its
// lines read entry[0].panels and entry[1].panels.
const Field IMPORT_TABLE[] = {
    FIELD(ImportTable, entry[0].import_id, hex),
    FIELD(ImportTable, entry[0].panels, pointer),
    FIELD(ImportTable, entry[1].import_id, hex),
    FIELD(ImportTable, entry[1].panels, pointer),
};
const Field GAUGE_HEADER[] = {
    FIELD(GaugeHeader, gauge_header_version, number), FIELD(GaugeHeader, gauge_name, pointer),
    FIELD(GaugeHeader, elements_list, pointer),       FIELD(GaugeHeader, routines[0], routine),
    FIELD(GaugeHeader, routines[1], routine),         FIELD(GaugeHeader, routines[2], routine),
    FIELD(GaugeHeader, routines[3], routine),         FIELD(GaugeHeader, routines[4], routine),
    FIELD(GaugeHeader, routines[5], routine),         FIELD(GaugeHeader, routines[6], routine),
    FIELD(GaugeHeader, size_x_mm, number),            FIELD(GaugeHeader, size_y_mm, number),
    FIELD(GaugeHeader, x_adjust, real),               FIELD(GaugeHeader, y_adjust, real),
    FIELD(GaugeHeader, position.x, signed_number),    FIELD(GaugeHeader, position.y, signed_number),
    FIELD(GaugeHeader, mouse_rect, pointer),          FIELD(GaugeHeader, gauge_callback, routine),
    FIELD(GaugeHeader, host_data, pointer),
};
const Field STATIC_IMAGE[] = {
    ELEMENT_HEADER_FIELDS(StaticImage),
    FIELD(StaticImage, image_data, pointer),
    FIELD(StaticImage, host_data, pointer),
};
const Field NEEDLE[] = {
    ELEMENT_HEADER_FIELDS(Needle),
    SOURCE_VAR_FIELDS(Needle),
    FIELD(Needle, update_cb, routine),
    FIELD(Needle, nonlinearity_table, pointer),
    FIELD(Needle, nonlinearity_table_size, number),
    FIELD(Needle, max_degrees_per_tick, real),
    FIELD(Needle, needle_value, real),
    FIELD(Needle, needle_degrees, real),
    FIELD(Needle, image_data, pointer),
    FIELD(Needle, host_data, pointer),
};
const Field ICON[] = {
    ELEMENT_HEADER_FIELDS(Icon),
    SOURCE_VAR_FIELDS(Icon),
    FIELD(Icon, update_cb, routine),
    FIELD(Icon, switch_type, number),
    FIELD(Icon, picture_count, number),
    FIELD(Icon, scroll_x, signed_number),
    FIELD(Icon, scroll_y, signed_number),
    FIELD(Icon, current_picture, number),
    FIELD(Icon, icon_value, real),
    FIELD(Icon, image_data, pointer),
    FIELD(Icon, host_data, pointer),
};
// Describes a single entry of the table; offsets count from the start of that entry, and
// list_records adds the place of the entry itself.
const Field SCALE_ENTRY[] = {
    FIELD(Nonlinearity, pt.x, signed_number),
    FIELD(Nonlinearity, pt.y, signed_number),
    FIELD(Nonlinearity, value, real),
    FIELD(Nonlinearity, degrees, real),
};
const Field FAILURE_RECORD[] = {
    FIELD(FailureRecord, failure_key, number),
    FIELD(FailureRecord, failure_action, number),
};
const Field MOUSE_AREA[] = {
    FIELD(MouseRect, rect_type, number),          FIELD(MouseRect, relative_box.x, signed_number),
    FIELD(MouseRect, relative_box.y, signed_number), FIELD(MouseRect, relative_box.width, signed_number),
    FIELD(MouseRect, relative_box.height, signed_number), FIELD(MouseRect, cursor, signed_number),
    FIELD(MouseRect, help_id, number),            FIELD(MouseRect, mouse_flags, hex),
    FIELD(MouseRect, event_id, number),           FIELD(MouseRect, mouse_function, routine),
    FIELD(MouseRect, api_data, pointer),
};
// An entry that is nothing but a pointer. With the name empty, its line shows the index alone, as
// in "[0] = NULL".
const Field POINTER[] = { { "", 0, As::pointer } };

#undef SOURCE_VAR_FIELDS
#undef ELEMENT_HEADER_FIELDS
#undef FIELD

// A field table together with the way to step through it. The fields pointer refers to one of the
// constant arrays above, so a Layout can be copied freely.
struct Layout {
    const Field *fields;
    size_t count;
    uint32_t stride;                  // a table repeats its entry; 0: one record
};
// Takes the count from the array's type, so adding a field to a table needs no change elsewhere.
template <size_t N> constexpr Layout layout(const Field (&f)[N], uint32_t stride = 0) { return { f, N, stride }; }

// Picks the table for a kind of record. Kinds that are lists of equal entries get a stride, the
// rest are read once from their first byte.
Layout layout_of(RecordKind kind)
{
    switch (kind) {
    case RecordKind::linkage: return layout(LINKAGE);
    case RecordKind::import_table: return layout(IMPORT_TABLE);
    case RecordKind::gauge_header: return layout(GAUGE_HEADER);
    case RecordKind::static_image: return layout(STATIC_IMAGE);
    case RecordKind::needle: return layout(NEEDLE);
    case RecordKind::icon: return layout(ICON);
    case RecordKind::scale_table: return layout(SCALE_ENTRY, sizeof(r32::Nonlinearity));
    case RecordKind::failure_list: return layout(FAILURE_RECORD, sizeof(r32::FailureRecord));
    case RecordKind::mouse_area: return layout(MOUSE_AREA);
    case RecordKind::element_list:
    // The stride is the 4 bytes of a pointer in the module, not the size of a pointer in the
    // program that makes the listing.
    case RecordKind::next_elements: return layout(POINTER, 4);
    case RecordKind::gauge_name: break;
    }
    // Reached for a gauge name, which is text without fields; list_records prints it before asking
    // for a layout. A count of zero makes the field loop print nothing.
    return { nullptr, 0, 0 };
}

// What a pointer of the module points into, by the records of the model.
std::string pointee(const Model &m, uint32_t address)
{
    if (!address)
        return "NULL";
    // The first record that holds the address gives the name. Comparing the distance from the
    // start avoids computing an end address, which could wrap around in 32 bits. For a record of
    // 32 bytes at 0x1000, 0x1010 gives its name with " + 16", while 0x1020 lies just past it and
    // does not match.
    for (const RecordCopy &r : m.records)
        if (address >= r.address && address - r.address < r.bytes.size())
            return "-> " + r.name + (address == r.address ? "" : " + " + std::to_string(address - r.address));
    return "-> no record the host reads";
}

// The caller makes sure that 4 bytes can be read at p, or 8 for a real. They are copied out with
// memcpy because p points into a byte vector and need not be aligned for the type.
std::string value_text(const Model &m, const uint8_t *p, As as)
{
    uint32_t u;
    memcpy(&u, p, 4);
    char buf[64];
    switch (as) {
    case As::number: snprintf(buf, sizeof buf, "%u", unsigned(u)); break;
    case As::hex: snprintf(buf, sizeof buf, "0x%X", unsigned(u)); break;
    // The same bits read with a sign: FF FF FF FF shows as -1 here and as 4294967295 for a number.
    case As::signed_number: snprintf(buf, sizeof buf, "%d", int(int32_t(u))); break;
    case As::real: {
        double d;
        memcpy(&d, p, 8);
        // Seventeen significant digits tell any two different finite doubles apart, so even the
        // smallest change shows in the listing. The price is that 0.1 appears as
        // 0.10000000000000001.
        snprintf(buf, sizeof buf, "%.17g", d);
        break;
    }
    case As::pointer: return pointee(m, u);
    case As::routine: return u ? "routine" : "NULL";
    }
    return buf;
}

} // namespace

// Writes a heading for each record, in the order of the model, with its fields indented below. Two
// listings can be compared line by line only as long as that order is the same in both.
std::string list_records(const Model &m)
{
    std::string out;
    for (const RecordCopy &r : m.records) {
        out += r.name + " (" + std::to_string(r.bytes.size()) + " bytes)\n";
        if (r.kind == RecordKind::gauge_name) {
            // The last byte is taken as the closing zero and left out of the quotes, though the
            // size in the heading counts it: a name of five letters says 6 bytes. The copy must
            // hold at least one byte.
            out += "  \"" + std::string(r.bytes.begin(), r.bytes.end() - 1) + "\"\n";
            continue;
        }
        const Layout l = layout_of(r.kind);
        // A table has as many entries as fit whole: 12 bytes of pointers make three. An empty
        // table gets its heading and no lines.
        const size_t entries = l.stride ? r.bytes.size() / l.stride : 1;
        for (size_t k = 0; k < entries; ++k)
            for (size_t f = 0; f < l.count; ++f) {
                const Field &field = l.fields[f];
                // For a single record k and the stride are both 0, leaving the field's own offset.
                // In a list of pointers, entry 2 starts at byte 8.
                const size_t at = k * l.stride + field.offset;
                const size_t width = field.as == As::real ? 8 : 4;
                // A copy may end before the full layout does; a field not wholly inside it is left
                // out instead of being read past the end. A real at offset 8 needs 16 bytes, so a
                // copy of 12 skips it.
                if (at + width > r.bytes.size())
                    continue;
                // A table entry is named by index and field, as in "[2].value", a bare pointer by
                // "[2]", and a field of a single record by its name alone.
                std::string name = l.stride ? "[" + std::to_string(k) + "]" : "";
                if (*field.name)
                    name += (l.stride ? "." : "") + std::string(field.name);
                out += "  " + name + " = " + value_text(m, &r.bytes[at], field.as) + "\n";
            }
    }
    return out;
}

} // namespace panelhost
