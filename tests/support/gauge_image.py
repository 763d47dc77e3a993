"""A built gauge module as bytes, with its records found the way the host
finds them (the export table, Linkage, the gauge header, the element tree, the
mouse area list, the resource directory) and small helpers that change one
field or one byte in place. The mutation harness (tests/mutation) and the
patched broken modules (tests/broken/patched) make their malformed modules
with it.

Addresses are those of the module at its preferred base, as the pointers in
its records hold them; the modules the tests load sit there, one per process."""

import struct

SECTION_CODE = 0x00000020
SECTION_INITIALISED = 0x00000040
SECTION_READ = 0x40000000
SECTION_EXECUTE = 0x20000000
SECTION_WRITE = 0x80000000

RESOURCE_BITMAP = 2
RESOURCE_VERSION = 16

ELEMENT_NEEDLE = 1
ELEMENT_ICON = 4
MOUSE_CHILD = 2

# Field offsets, as frame/gauge_records.h lays the records out.
LINKAGE_MODULE_INIT, LINKAGE_GAUGE_TABLE = 4, 24
HEADER_ELEMENTS_LIST, HEADER_ROUTINES, HEADER_MOUSE, HEADER_CALLBACK = 8, 12, 72, 76
HEADER_SIZE = 88
ELEMENT_RESOURCE, ELEMENT_POSITION, ELEMENT_GAUGE, ELEMENT_NEXT = 4, 8, 32, 40
SOURCE_TOKEN, VALUE_CALLBACK = 64, 96
NEEDLE_TABLE, NEEDLE_COUNT, NEEDLE_SIZE = 100, 104, 144
ICON_SWITCH = 100
SCALE_ENTRY_SIZE, SCALE_VALUE = 24, 8
MOUSE_SIZE, MOUSE_BOX, MOUSE_FUNCTION = 44, 4, 36
ROUTINES = ["query", "install", "initialize", "update", "generate", "draw", "kill"]


class Section:
    def __init__(self, image, at):
        self.at = at                                  # of its entry in the section table
        self.name = image.data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
        self.virtual_size, self.rva, self.raw_size, self.raw_at = struct.unpack_from("<IIII", image.data, at + 8)
        self.flags = struct.unpack_from("<I", image.data, at + 36)[0]


class Element:
    def __init__(self, image, va, parent_slot):
        self.va = va
        self.parent_slot = parent_slot                # the next-element entry that names it, or None
        self.type = image.u32(va)
        self.resource_id = image.u32(va + ELEMENT_RESOURCE)


class Resource:
    def __init__(self, type_id, id_, entry_at, data_rva, size, name_entry_at):
        self.type = type_id
        self.id = id_
        self.entry_at = entry_at                      # file offset of its data entry
        self.data_rva = data_rva
        self.size = size
        self.name_entry_at = name_entry_at            # file offset of its id's directory entry


class GaugeImage:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = bytearray(f.read())
        nt = self.file_u32(0x3C)
        self.optional_at = nt + 24
        count = struct.unpack_from("<H", self.data, nt + 6)[0]
        optional_size = struct.unpack_from("<H", self.data, nt + 20)[0]
        self.base = self.file_u32(self.optional_at + 28)
        self.image_size = self.file_u32(self.optional_at + 56)
        table = self.optional_at + optional_size
        self.sections = [Section(self, table + 40 * k) for k in range(count)]
        self.export_rva = self.file_u32(self.optional_at + 96)
        self.resource_rva = self.file_u32(self.optional_at + 96 + 16)

        self.export_slots = {}                        # where the export table keeps each record's address
        self.exports = self._exports()
        self.linkage = self.base + self.exports["Linkage"]
        self.import_table = self.base + self.exports["ImportTable"]
        self.header = self.u32(self.linkage + LINKAGE_GAUGE_TABLE)
        self.root_slot = self.u32(self.header + HEADER_ELEMENTS_LIST)
        self.elements = []
        self._walk(self.u32(self.root_slot), None)
        self.mouse = []
        at = self.u32(self.header + HEADER_MOUSE)
        while at:
            self.mouse.append(at)
            if self.u32(at) == 0:
                break
            at += MOUSE_SIZE
        self.resources = self._resources()

    # ------------------------------------------------------------ bytes

    def file_u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def offset(self, va):
        """File offset of a virtual address that the file's data backs."""
        rva = va - self.base
        for s in self.sections:
            if s.rva <= rva < s.rva + s.raw_size:
                return s.raw_at + rva - s.rva
        if rva < self.sections[0].rva:
            return rva
        raise ValueError(f"0x{va:X} is not backed by the file")

    def u32(self, va):
        return struct.unpack_from("<I", self.data, self.offset(va))[0]

    def put(self, va, fmt, *values):
        struct.pack_into(fmt, self.data, self.offset(va), *values)

    def put_u32(self, va, value):
        self.put(va, "<I", value & 0xFFFFFFFF)

    def put_bytes(self, va, raw):
        at = self.offset(va)
        self.data[at:at + len(raw)] = raw

    def copy(self, to_va, from_va, size):
        a = self.offset(from_va)
        self.put_bytes(to_va, bytes(self.data[a:a + size]))

    def flip_byte(self, at, value=None):
        """One byte of the file changed: to value, or to its complement."""
        self.data[at] = (~self.data[at] & 0xFF) if value is None else value

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.data)

    # ------------------------------------------------------------ sections

    def section(self, name):
        return next(s for s in self.sections if s.name == name)

    def code(self):
        return next(s for s in self.sections if s.flags & SECTION_CODE)

    def va(self, section, offset=0):
        return self.base + section.rva + offset

    def set_section_flags(self, section, flags):
        struct.pack_into("<I", self.data, section.at + 36, flags)
        section.flags = flags

    def add_section(self, name, raw, virtual_size, flags):
        """A section of our own after the others: raw as its file data, and
        zero-filled by the loader up to virtual_size. Returns its address."""
        nt = self.file_u32(0x3C)
        last = max(self.sections, key=lambda s: s.rva)
        file_align, section_align = self.file_u32(self.optional_at + 36), self.file_u32(self.optional_at + 32)
        headers_size = self.file_u32(self.optional_at + 60)
        at = self.sections[-1].at + 40
        if at + 40 > headers_size or any(self.data[at:at + 40]):
            raise ValueError("the section table has no room for another section")
        if last.raw_at + last.raw_size != len(self.data):
            raise ValueError("the file carries data after its last section")
        rva = (last.rva + last.virtual_size + section_align - 1) // section_align * section_align
        raw_size = (len(raw) + file_align - 1) // file_align * file_align
        struct.pack_into("<8sIIIIIIHHI", self.data, at, name.encode("ascii"), virtual_size, rva, raw_size,
                         len(self.data), 0, 0, 0, 0, flags)
        self.data += raw + bytes(raw_size - len(raw))
        struct.pack_into("<H", self.data, nt + 6, len(self.sections) + 1)
        self.image_size = (rva + virtual_size + section_align - 1) // section_align * section_align
        struct.pack_into("<I", self.data, self.optional_at + 56, self.image_size)
        self.sections.append(Section(self, at))
        return self.base + rva

    def scratch(self, size):
        """Room for records of our own at the end of .data, inside the bytes
        the file already carries for it; the section grows to hold them."""
        data = self.section(".data")
        start = (data.virtual_size + 7) & ~7
        if start + size > data.raw_size:
            raise ValueError(f".data has no room for {size} bytes")
        data.virtual_size = start + size
        struct.pack_into("<I", self.data, data.at + 8, data.virtual_size)
        return self.va(data, start)

    # ------------------------------------------------------------ records

    def _exports(self):
        d = self.offset(self.base + self.export_rva)
        names, functions, name_table, ordinals = struct.unpack_from("<IIII", self.data, d + 24)
        found = {}
        for k in range(names):
            name_rva = self.u32(self.base + name_table + 4 * k)
            at = self.offset(self.base + name_rva)
            name = bytes(self.data[at:self.data.index(0, at)]).decode("ascii")
            ordinal = struct.unpack_from("<H", self.data, self.offset(self.base + ordinals + 2 * k))[0]
            self.export_slots[name] = self.base + functions + 4 * ordinal
            found[name] = self.u32(self.export_slots[name])
        return found

    def _walk(self, va, slot):
        element = Element(self, va, slot)
        self.elements.append(element)
        next_list = self.u32(va + ELEMENT_NEXT)
        while next_list and self.u32(next_list):
            self._walk(self.u32(next_list), next_list)
            next_list += 4

    def root(self):
        return self.elements[0]

    def dynamic(self):
        return next(e for e in self.elements if e.type in (ELEMENT_NEEDLE, ELEMENT_ICON))

    def needle(self):
        return next(e for e in self.elements if e.type == ELEMENT_NEEDLE)

    def icon(self):
        return next(e for e in self.elements if e.type == ELEMENT_ICON)

    def children(self):
        return [at for at in self.mouse if self.u32(at) == MOUSE_CHILD]

    def routine(self, name):
        """Where the header keeps a lifecycle routine's address."""
        return self.header + HEADER_ROUTINES + 4 * ROUTINES.index(name)

    def scale_value(self, k):
        n = self.needle().va
        return self.u32(n + NEEDLE_TABLE) + k * SCALE_ENTRY_SIZE + SCALE_VALUE

    def scale_count(self):
        return self.u32(self.needle().va + NEEDLE_COUNT)

    # ------------------------------------------------------------ resources

    def _resources(self):
        root = self.offset(self.base + self.resource_rva)

        def entries(at):
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for k in range(named + ids):
                entry = at + 16 + 8 * k
                name, to = struct.unpack_from("<II", self.data, entry)
                yield entry, name, to

        found = []
        for _, type_id, to_names in entries(root):
            for name_entry, id_, to_languages in entries(root + (to_names & 0x7FFFFFFF)):
                for _, _, to_data in entries(root + (to_languages & 0x7FFFFFFF)):
                    at = root + to_data
                    rva, size = struct.unpack_from("<II", self.data, at)
                    found.append(Resource(type_id, id_, at, rva, size, name_entry))
        return found

    def resource(self, type_id, id_=None):
        return next(r for r in self.resources if r.type == type_id and (id_ is None or r.id == id_))

    def bitmap(self, id_):
        return self.resource(RESOURCE_BITMAP, id_)

    def resource_directory_bytes(self):
        """File offsets of every byte of the resource directory's tables (not the data they describe)."""
        root = self.offset(self.base + self.resource_rva)
        end = min(r.data_rva for r in self.resources) - self.resource_rva
        return range(root, root + end)
