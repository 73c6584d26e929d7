"""Prints, as JSON, what Windows reads from an executable's header and
resources: machine, subsystem, stack reserve, imported DLLs, the icon
groups with their images, the version block and the manifest."""
import json
import struct
import sys

import pefile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

pe = pefile.PE(sys.argv[1])
resources = {}
for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    for name in kind.directory.entries:
        for language in name.directory.entries:
            data = pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
            resources.setdefault(kind.id, {})[name.id] = {"language": language.id, "data": data}

icon_groups = []
for group_id, group in resources.get(RT_GROUP_ICON, {}).items():
    data = group["data"]
    _, _, count = struct.unpack_from("<HHH", data, 0)
    images = []
    for index in range(count):
        width, height, _, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * index)
        image = resources[RT_ICON][icon_id]["data"]
        png = image[:8] == b"\x89PNG\r\n\x1a\n"
        images.append({
            "width": width or 256,
            "height": height or 256,
            "bits": bits,
            "png": png,
            "pngSize": list(struct.unpack_from(">II", image, 16)) if png else None,
        })
    icon_groups.append({"id": group_id, "language": group["language"], "images": images})

fixed = pe.VS_FIXEDFILEINFO[0]
string_tables = []
for info in getattr(pe, "FileInfo", []):
    for entry in info:
        for table in getattr(entry, "StringTable", []):
            string_tables.append({
                "language": table.LangID.decode(),
                "strings": {key.decode(): value.decode() for key, value in table.entries.items()},
            })

manifests = [item["data"].decode("utf-8") for item in resources.get(RT_MANIFEST, {}).values()]
print(json.dumps({
    "machine": pe.FILE_HEADER.Machine,
    "subsystem": pe.OPTIONAL_HEADER.Subsystem,
    "stackReserve": pe.OPTIONAL_HEADER.SizeOfStackReserve,
    "imports": sorted(entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT),
    "iconGroups": icon_groups,
    "version": {
        "file": [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF],
        "product": [fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF, fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF],
        "os": fixed.FileOS,
        "type": fixed.FileType,
        "stringTables": string_tables,
    },
    "manifests": manifests,
}))
