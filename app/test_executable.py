"""Reads the built executable back: a 32-bit Windows GUI program for subsystem 4.0 that needs only Windows' own
DLLs, small, with its icon, version strings and legal notice in the resources."""

import os
import struct

import pefile

SYSTEM_DLLS = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "MSVCRT.DLL"}
# Windows NT 4.0 lacks these: imported, they would keep the program from loading there at all; the program looks
# them up at run time instead.
NEWER_THAN_NT4 = {"GetClipboardSequenceNumber", "IsProcessorFeaturePresent"}
# The resource script holds Windows-1252; the file must hold these as UTF-16, the sharp s as U+00DF.
VERSION_STRINGS = {
    "Comments": "Inverts the letter case of the text on the clipboard.",
    "CompanyName": "qUENTAro developers",
    "FileDescription": "qUENTAro",
    "FileVersion": "v0.93\u00df980622",
    "InternalName": "qUENTAro",
    "LegalCopyright": "Copyright (c) 2026 qUENTAro developers. MIT License.",
    "OriginalFilename": "qUENTAro.exe",
    "ProductName": "qUENTAro",
    "ProductVersion": "0.93\u00df980622",
}
ICON_GROUP = 102


def test_pe32_for_i386(pe):
    assert pe.OPTIONAL_HEADER.Magic == pefile.OPTIONAL_HEADER_MAGIC_PE
    assert pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]
    assert not pe.get_warnings()


def test_gui_program_for_nt4(pe):
    header = pe.OPTIONAL_HEADER
    assert header.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]
    assert (header.MajorSubsystemVersion, header.MinorSubsystemVersion) == (4, 0)
    assert (header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion) == (4, 0)


def test_large_address_aware(pe):
    """4 GiB of address space on 64-bit Windows: room for about twice the text."""
    assert pe.FILE_HEADER.IMAGE_FILE_LARGE_ADDRESS_AWARE, "not large-address-aware"


def test_no_time_stamp(pe):
    """The same source gives the same bytes: no build time in the headers."""
    assert pe.FILE_HEADER.TimeDateStamp == 0
    assert pe.DIRECTORY_ENTRY_RESOURCE.struct.TimeDateStamp == 0


def imports(pe):
    """Every DLL the loader binds, the delay-loaded ones included."""
    return getattr(pe, "DIRECTORY_ENTRY_IMPORT", []) + getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])


def test_imports_only_system_dlls(pe):
    dlls = {entry.dll.decode().upper() for entry in imports(pe)}
    assert dlls <= SYSTEM_DLLS, "a bare Windows may not have these"


def test_imports_nothing_newer_than_nt4(pe):
    names = {function.name.decode() for entry in imports(pe) for function in entry.imports if function.name}
    assert not names & NEWER_THAN_NT4


# The program is about 50 KiB: its own code, the text rule's two paths, the HTML reader with the HTML standard's
# table of reference names (about 12 KiB of it), the RTF reader and MinGW's start-up. A runtime or library linked in
# by mistake adds tens of KiB, which this bound catches; a few hundred bytes of new code should not.
def test_under_56_kib(exe):
    assert os.path.getsize(exe) < 56 * 1024


def resources(pe, kind):
    """The entries of one resource type, by id: each a list of (language, bytes)."""
    found = {}
    for directory in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if directory.id == pefile.RESOURCE_TYPE[kind]:
            for entry in directory.directory.entries:
                found[entry.id] = [(language.id, pe.get_data(language.data.struct.OffsetToData,
                                                              language.data.struct.Size))
                                   for language in entry.directory.entries]
    return found


def test_icon_group_of_one_32_pixel_16_colour_image(pe):
    groups = resources(pe, "RT_GROUP_ICON")
    assert list(groups) == [ICON_GROUP]
    [(_, group)] = groups[ICON_GROUP]
    reserved, kind, count = struct.unpack_from("<HHH", group)
    assert (reserved, kind, count) == (0, 1, 1)
    width, height, colours, _, planes, bits, size, icon = struct.unpack_from("<BBBBHHIH", group, 6)
    assert (width, height, colours, planes, bits, icon) == (32, 32, 16, 1, 4, 1)
    [(_, image)] = resources(pe, "RT_ICON")[icon]
    assert len(image) == size


def test_version_record_fixed_part(pe):
    [fixed] = pe.VS_FIXEDFILEINFO
    assert fixed.Signature == 0xFEEF04BD
    assert (fixed.FileVersionMS, fixed.FileVersionLS, fixed.ProductVersionMS, fixed.ProductVersionLS) == (0, 0, 0, 0)
    assert (fixed.FileFlagsMask, fixed.FileFlags) == (0x3F, 0)
    assert (fixed.FileOS, fixed.FileType, fixed.FileSubtype) == (0x40004, 1, 0)
    assert (fixed.FileDateMS, fixed.FileDateLS) == (0, 0)


def test_version_record_strings(pe):
    tables = {}
    translations = []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                tables[table.LangID.decode()] = {key.decode(): value.decode("utf-8")
                                                 for key, value in table.entries.items()}
        elif info.Key == b"VarFileInfo":
            translations += [var.entry for var in info.Var]
    assert tables == {"040904b0": VERSION_STRINGS}
    assert translations == [{b"Translation": "0x0409 0x04b0"}]
