#!/usr/bin/env python3
"""Writes the seed corpus of qf_fuzz_importer into corpus/. Each seed is one byte that picks the
file kind (0 .mcpack, 1 .mcaddon, 2 .mcworld, 3 .mctemplate) followed by a zip archive, plus a
few bare manifests."""
import io
import json
import os
import stat
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def manifest(name, uuid, kind="resources", deps=(), fmt=2, version=(1, 0, 0)):
    return json.dumps({
        "format_version": fmt,
        "header": {"name": name, "uuid": uuid, "version": list(version) if fmt < 3 else "%d.%d.%d" % version,
                   "min_engine_version": [1, 20, 0]},
        "modules": [{"type": kind, "uuid": "00000000-0000-4000-8000-0000000000ff", "version": [1, 0, 0]}],
        "dependencies": [{"uuid": d, "version": [1, 0, 0]} for d in deps],
    }, indent=1)


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
            info.external_attr = mode << 16
            info.create_system = 3
            z.writestr(info, data)
    return buf.getvalue()


def f(name, data):
    return (name, data, stat.S_IFREG | 0o644)


RP = "11111111-1111-4111-8111-111111111111"
BP = "22222222-2222-4222-8222-222222222222"
rp = zip_bytes([f("manifest.json", manifest("Seed RP", RP)), f("texts/en_US.lang", "a.b=c\n")])
bp = zip_bytes([f("manifest.json", manifest("Seed BP", BP, "data", [RP]))])
seeds = {
    "pack": b"\x00" + rp,
    "wrapped_pack": b"\x00" + zip_bytes([f("Wrap/manifest.json", manifest("pack.name", RP)),
                                         f("Wrap/texts/en_US.lang", "pack.name=\u00a7aWrapped\n")]),
    "addon": b"\x01" + zip_bytes([f("bp.mcpack", bp), f("rp.mcpack", rp),
                                  f("Skins/manifest.json", manifest("Skins", "33333333-3333-4333-8333-333333333333", "skin_pack"))]),
    "world": b"\x02" + zip_bytes([f("level.dat", b"\x0a\x00\x00\x00"), f("levelname.txt", "Seed World"), f("db/CURRENT", "MANIFEST-1\n")]),
    "template": b"\x03" + zip_bytes([f("manifest.json", manifest("Seed Template", RP, "world_template", fmt=3)), f("level.dat", b"\x00")]),
    "slip": b"\x00" + zip_bytes([f("manifest.json", manifest("Slip", RP)), f("../outside.txt", "x"), f("a\\..\\..\\b.txt", "y")]),
    "symlink": b"\x00" + zip_bytes([f("manifest.json", manifest("Link", RP)), ("link", "/tmp", stat.S_IFLNK | 0o777), f("link/x", "z")]),
    # Python flags non-ASCII names as UTF-8 and writes the rest as CP437 without the flag.
    "names_utf8": b"\x00" + zip_bytes([f("manifest.json", manifest("\u041a\u0430\u043c\u043d\u0438", RP)),
                                       f("textures/\u043a\u0430\u043c\u0435\u043d\u044c.png", b"\x89PNG")]),
    # CP437 bytes without the flag, as old tools write them: "caf\u00e9/\u00dcber.json".
    "names_cp437": b"\x00" + zip_bytes([f("manifest.json", manifest("Old", RP)), f("cafX/Yber.json", "{}")])
    .replace(b"cafX/Yber.json", b"caf\x82/\x9aber.json"),
    "two_packs": b"\x00" + zip_bytes([f("BP/manifest.json", manifest("Seed BP", BP, "data", [RP])),
                                      f("RP/manifest.json", manifest("Seed RP", RP)), f("RP/.DS_Store", "x"),
                                      f("__MACOSX/RP/._manifest.json", "x")]),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(data)
with open(os.path.join(OUT, "manifest_v1"), "w") as out:
    out.write(manifest("Old", RP, fmt=1))
with open(os.path.join(OUT, "manifest_v3_comments"), "w") as out:
    out.write("// comment\n" + manifest("New", BP, "script", [RP], fmt=3))


# Seeds that reach further: a zip64 archive (its end records and sizes in extra fields), stored
# entries, one .mcpack holding two packs whose manifests name each other and a script module,
# and an add-on that carries a world as well.
def zip64_bytes(entries):
    import struct
    import zlib
    out, central = bytearray(), bytearray()
    for name, data in entries:
        squeeze = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = squeeze.compress(data) + squeeze.flush()
        crc, offset, raw = zlib.crc32(data), len(out), name.encode()
        extra = struct.pack("<HHQQ", 1, 16, len(data), len(packed))
        out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 45, 0, 8, 0, 0x5821, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                           len(raw), len(extra)) + raw + extra + packed
        extra = struct.pack("<HHQQQ", 1, 24, len(data), len(packed), offset)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 0x031e, 45, 0, 8, 0, 0x5821, crc, 0xFFFFFFFF,
                               0xFFFFFFFF, len(raw), len(extra), 0, 0, 0, 0o100644 << 16, 0xFFFFFFFF) + raw + extra
    start = len(out)
    out += central
    end64 = len(out)
    out += struct.pack("<IQHHIIQQQQ", 0x06064b50, 44, 0x031e, 45, 0, 0, len(entries), len(entries), len(central), start)
    out += struct.pack("<IIQI", 0x07064b50, 0, end64, 1)
    out += struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return bytes(out)


def stored_zip(entries):
    return zip_bytes(entries, zipfile.ZIP_STORED)


def with_deps(text, deps, **extra):
    doc = json.loads(text)
    doc["dependencies"] = deps
    doc.update(extra)
    return json.dumps(doc, indent=1)


script_deps = [{"uuid": RP, "version": [1, 0, 0]}, {"module_name": "@minecraft/server", "version": "1.8.0"}]
subpacks = [{"folder_name": "low", "name": "Low", "memory_tier": 1}]
more = {
    "zip64_pack": b"\x00" + zip64_bytes([("manifest.json", manifest("Zip64", RP).encode()),
                                         ("texts/en_US.lang", b"pack.name=Zip64\n")]),
    "stored_pack": b"\x00" + stored_zip([f("manifest.json", manifest("Stored", RP)), f("a/b.txt", "hello")]),
    "two_pack_mcpack_deps": b"\x00" + zip_bytes([
        f("BP/manifest.json", with_deps(manifest("Seed BP", BP, "data"), script_deps, subpacks=subpacks,
                                        metadata={"authors": ["a"]})),
        f("RP/manifest.json", with_deps(manifest("Seed RP", RP, fmt=3), [{"uuid": BP, "version": [1, 0, 0]}]))]),
    "addon_with_world": b"\x01" + zip_bytes([
        f("bp.mcpack", zip_bytes([f("manifest.json", with_deps(manifest("Seed BP", BP, "data"), script_deps))])),
        f("rp.mcpack", rp),
        f("w.mcworld", zip_bytes([f("level.dat", b"\x0a\x00\x00\x00"), f("levelname.txt", "W")]))]),
}
for name, data in more.items():
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(data)
with open(os.path.join(OUT, "manifest_deps_v2"), "w") as out:
    out.write(with_deps(manifest("Deps", BP, "data"), script_deps, subpacks=subpacks))


# Seeds for the other methods and for names in a code page: BZip2 and LZMA entries, and a pack
# whose unflagged CP866 names its own JSON refers to ("textures/блоки/камень").
def cp866_pack():
    data = zip_bytes([f("manifest.json", manifest("Cp866", RP)),
                      f("textures/terrain_texture.json", json.dumps(
                          {"texture_data": {"stone": {"textures": "textures/\u0431\u043b\u043e\u043a\u0438/\u043a\u0430\u043c\u0435\u043d\u044c"}}},
                          ensure_ascii=False)),
                      f("textures/BLOCKS/STONE.png", b"\x89PNG")])
    return data.replace(b"textures/BLOCKS/STONE.png", "textures/блоки/камень.png".encode("cp866"))


methods = {
    "bzip2_pack": b"\x00" + zip_bytes([f("manifest.json", manifest("Bzip2", RP)), f("a/b.txt", "hello " * 100)],
                                      zipfile.ZIP_BZIP2),
    "lzma_pack": b"\x00" + zip_bytes([f("manifest.json", manifest("Lzma", RP)), f("a/b.txt", "hello " * 100)],
                                     zipfile.ZIP_LZMA),
    "names_cp866": b"\x00" + cp866_pack(),
}
for name, data in methods.items():
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(data)
