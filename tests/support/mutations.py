"""Ways to break a built gauge module, each changing a GaugeImage in place:
resources whose data lies outside the module, record pointers into nowhere or
into code, records in read-only or overlapping places, routines that point
into data or one byte off, boxes and positions beyond any picture, values no
scale can hold. The patched broken modules (tests/broken/patched) and the
mutation harness (tests/mutation) are both made of these."""

import math
import struct

from gauge_image import (ELEMENT_GAUGE, ELEMENT_POSITION, HEADER_CALLBACK, HEADER_ELEMENTS_LIST, HEADER_SIZE,
                         ICON_SWITCH, LINKAGE_GAUGE_TABLE, LINKAGE_MODULE_INIT, MOUSE_BOX, MOUSE_FUNCTION,
                         NEEDLE_SIZE, RESOURCE_BITMAP, RESOURCE_VERSION, SECTION_INITIALISED,
                         SECTION_READ, SECTION_WRITE, SOURCE_TOKEN, VALUE_CALLBACK)

INT32_MAX = 2**31 - 1

# Code that goes wrong at once, written over a routine's first bytes.
ILLEGAL_INSTRUCTION = bytes([0x0F, 0x0B])             # ud2
READS_ADDRESS_ZERO = bytes([0xA1, 0, 0, 0, 0])         # mov eax, [0]
LOOPS_FOREVER = bytes([0xEB, 0xFE])                    # jmp to itself

# ---------------------------------------------------------------- where the host calls

def value_callback(m):
    return m.dynamic().va + VALUE_CALLBACK


def module_init(m):
    return m.linkage + LINKAGE_MODULE_INIT


def service_callback(m):
    return m.header + HEADER_CALLBACK


def mouse_function(m):
    return m.children()[0] + MOUSE_FUNCTION


def update_routine(m):
    return m.routine("update")


# ---------------------------------------------------------------- resources

def bitmap_data_outside(m):
    """The background's data entry points past the end of the image."""
    r = m.bitmap(m.root().resource_id)
    struct.pack_into("<I", m.data, r.entry_at, m.image_size + 0x1000)


def bitmap_size_huge(m):
    """The background's data entry claims far more bytes than the module has."""
    r = m.bitmap(m.root().resource_id)
    struct.pack_into("<I", m.data, r.entry_at + 4, 0x7FFFFFF0)


def resource_id_wide(m):
    """A bitmap's id entry holds an id that does not fit 16 bits."""
    r = m.bitmap(m.root().resource_id)
    struct.pack_into("<I", m.data, r.name_entry_at, 0x10000 | r.id)


def version_size_byte(m):
    """One byte of the version resource's size in its data entry: it now reaches past the section."""
    r = m.resource(RESOURCE_VERSION)
    m.flip_byte(r.entry_at + 5, 0xFF)


def version_length_byte(m):
    """One byte of the version resource's own length: its first block no longer fits."""
    r = m.resource(RESOURCE_VERSION)
    m.flip_byte(m.offset(m.base + r.data_rva) + 1, 0x7F)


def bitmaps_share_huge(m):
    """Every bitmap's data entry names one 4096x4096 picture, whose pixels the
    loader fills with zeros in a section of their own: a small file whose
    bitmaps hold far more pixels than the host keeps for a module."""
    side = 4096
    header = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 0, 0, 0, 0, 0, 0) + bytes(256 * 4)
    size = len(header) + side * side
    picture = m.add_section(".pixels", header, size, SECTION_READ | SECTION_INITIALISED)
    for r in m.resources:
        if r.type == RESOURCE_BITMAP:
            struct.pack_into("<II", m.data, r.entry_at, picture - m.base, size)


def resource_directory_byte(m, k):
    """The k-th byte of the resource directory's tables, complemented."""
    m.flip_byte(m.resource_directory_bytes()[k])


# ---------------------------------------------------------------- where records lie

def root_unmapped(m):
    """The element list's variable holds a root element address nothing is mapped at."""
    m.put_u32(m.root_slot, 0x00000010)


def element_list_into_code(m):
    """The gauge header's element list points into the code."""
    m.put_u32(m.header + HEADER_ELEMENTS_LIST, m.va(m.code()))


def data_read_only(m):
    """The records' section (.data) loses its write flag."""
    data = m.section(".data")
    m.set_section_flags(data, data.flags & ~SECTION_WRITE)


def import_over_callback(m):
    """ImportTable exported where the gauge header keeps its mouse list and
    service callback: the host would write its service table there."""
    m.put_u32(m.export_slots["ImportTable"], m.header - m.base + HEADER_CALLBACK - 4)


def header_over_needle(m):
    """The needle and the gauge header moved to fresh room, the header's first
    field on the needle's last (which the host never reads, so both agree on
    it): every record well formed, but the host's writes into the needle would
    land in the header."""
    needle = m.needle()
    overlap = 4
    room = m.scratch(NEEDLE_SIZE + HEADER_SIZE - overlap)
    header = room + NEEDLE_SIZE - overlap
    m.copy(room, needle.va, NEEDLE_SIZE)
    m.copy(header, m.header, HEADER_SIZE)
    m.put_u32(needle.parent_slot, room)
    m.put_u32(m.linkage + LINKAGE_GAUGE_TABLE, header)
    m.put_u32(room + ELEMENT_GAUGE, header)
    m.put_u32(m.root().va + ELEMENT_GAUGE, header)


# ---------------------------------------------------------------- routines

def points_into_data(m, field):
    m.put_u32(field(m), m.header)


def points_into_resources(m, field):
    m.put_u32(field(m), m.va(m.section(".rsrc")))


def one_byte_off(m, field):
    m.put_u32(field(m), m.u32(field(m)) + 1)


def code_at(m, field, code):
    """The routine's first bytes overwritten with code of our own."""
    m.put_bytes(m.u32(field(m)), code)


# ---------------------------------------------------------------- geometry and values

def child_box(m, x, y, width, height):
    m.put(m.children()[0] + MOUSE_BOX, "<iiii", x, y, width, height)


def background_size(m):
    r = m.bitmap(m.root().resource_id)
    return struct.unpack_from("<ii", m.data, m.offset(m.base + r.data_rva) + 4)


def position(m, element, x, y):
    m.put(element.va + ELEMENT_POSITION, "<ii", x, y)


def switch_type(m, value):
    m.put_u32(m.icon().va + ICON_SWITCH, value)


def token(m, value):
    m.put_u32(m.dynamic().va + SOURCE_TOKEN, value)


def scale_value(m, k, value):
    """Entry k of the needle's scale table (negative: from the end) takes value."""
    if k < 0:
        k += m.scale_count()
    m.put(m.scale_value(k), "<d", value)


INFINITY = math.inf
NAN = math.nan
