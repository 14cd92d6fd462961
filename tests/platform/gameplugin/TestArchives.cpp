#include "TestArchives.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace QfTest {
namespace fs = std::filesystem;

namespace {
la_ssize_t Append(archive*, void* out, const void* buffer, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), size);
  return static_cast<la_ssize_t>(size);
}

std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}
}  // namespace

std::string MakeZip(const std::vector<ZipItem>& items, const ZipOptions& options) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (options.store) archive_write_zip_set_compression_store(a);
  if (!options.password.empty()) {
    archive_write_set_options(a, "zip:encryption=zipcrypt");
    archive_write_set_passphrase(a, options.password.c_str());
  }
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open(a, &out, nullptr, Append, nullptr);
  for (const ZipItem& item : items) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, item.name.c_str());
    archive_entry_set_mtime(e, 1700000000, 0);
    switch (item.type) {
      case ZipItem::Type::File:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(item.data.size()));
        break;
      case ZipItem::Type::Folder:
        archive_entry_set_filetype(e, AE_IFDIR);
        archive_entry_set_perm(e, 0755);
        break;
      case ZipItem::Type::Symlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_perm(e, 0777);
        archive_entry_set_symlink(e, item.target.c_str());
        break;
      case ZipItem::Type::Hardlink:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_hardlink(e, item.target.c_str());
        break;
    }
    if (archive_write_header(a, e) != ARCHIVE_OK)
      throw std::runtime_error(std::string("zip writer: ") + archive_error_string(a));
    if (item.type == ZipItem::Type::File && !item.data.empty())
      archive_write_data(a, item.data.data(), item.data.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

void SetUnixMode(std::string& zip, const std::string& name, std::uint32_t mode) {
  // libarchive's writer repeats the attributes in an extra field of the local header ("xl"),
  // which its reader prefers; rename that field so the central directory decides.
  for (std::size_t at = 0; at + 30 <= zip.size(); ++at) {
    if (zip.compare(at, 4, "PK\x03\x04") != 0) continue;
    std::size_t nameLength = Le(zip, at + 26, 2), extraLength = Le(zip, at + 28, 2);
    if (nameLength != name.size() || zip.compare(at + 30, nameLength, name) != 0) continue;
    for (std::size_t e = at + 30 + nameLength; e + 4 <= at + 30 + nameLength + extraLength;
         e += 4 + Le(zip, e + 2, 2))
      if (Le(zip, e, 2) == 0x6c78) zip[e] = zip[e + 1] = '\xff';
  }
  for (std::size_t at = 0; at + 46 <= zip.size(); ++at) {
    if (zip.compare(at, 4, "PK\x01\x02") != 0) continue;
    std::size_t nameLength = Le(zip, at + 28, 2);
    if (zip.compare(at + 46, nameLength, name) != 0 || nameLength != name.size()) continue;
    std::uint32_t attrs = (mode << 16) | (Le(zip, at + 38, 4) & 0xFFFF);
    for (int i = 0; i < 4; ++i) zip[at + 38 + i] = static_cast<char>((attrs >> (8 * i)) & 0xFF);
    zip[at + 5] = 3;  // "made by" unix, so the mode is read
    return;
  }
  throw std::runtime_error("no central directory entry " + name);
}

namespace {
void Put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

std::uint32_t Digest(const std::string& bytes) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string RawZip(const std::vector<RawEntry>& entries, const RawZipOptions& options) {
  const bool z64 = options.zip64;
  const std::uint64_t all = 0xFFFFFFFF;
  std::string out, central;
  std::vector<std::size_t> offsets;
  for (const RawEntry& e : entries) {
    const std::uint32_t crc = Digest(e.data);
    const std::uint16_t flags = static_cast<std::uint16_t>((e.utf8Flag ? 0x800 : 0) | e.flags);
    const std::string& stored = e.method == 0 ? e.data : e.packed;
    std::size_t offset = out.size();
    if (e.sameDataAs >= 0) {
      offset = offsets.at(static_cast<std::size_t>(e.sameDataAs));
    } else {
      const std::string& local = e.localName.empty() ? e.name : e.localName;
      const std::uint64_t size = e.zeroLocalSizes ? 0 : e.data.size() + e.localSizeDelta;
      const std::uint64_t packedSize = e.zeroLocalSizes ? 0 : stored.size() + e.localSizeDelta;
      Put(out, 0x04034b50, 4); Put(out, z64 ? 45 : 20, 2); Put(out, flags, 2); Put(out, e.method, 2);
      Put(out, 0, 4); Put(out, e.zeroLocalSizes ? 0 : crc, 4);
      Put(out, z64 ? all : packedSize, 4); Put(out, z64 ? all : size, 4);
      Put(out, local.size(), 2); Put(out, z64 ? 20 : 0, 2);
      out += local;
      if (z64) { Put(out, 1, 2); Put(out, 16, 2); Put(out, size, 8); Put(out, packedSize, 8); }
      out += stored;
    }
    offsets.push_back(offset);
    Put(central, 0x02014b50, 4); Put(central, options.madeBy, 2); Put(central, z64 ? 45 : 20, 2); Put(central, flags, 2);
    Put(central, e.method, 2); Put(central, 0, 4); Put(central, crc, 4);
    Put(central, z64 ? all : stored.size(), 4); Put(central, z64 ? all : e.data.size(), 4);
    Put(central, e.name.size(), 2); Put(central, z64 ? 28 : 0, 2); Put(central, 0, 2); Put(central, 0, 2);
    Put(central, 0, 2); Put(central, std::uint64_t{0100644} << 16, 4); Put(central, z64 ? all : offset, 4);
    central += e.name;
    if (z64) { Put(central, 1, 2); Put(central, 24, 2); Put(central, e.data.size(), 8); Put(central, stored.size(), 8); Put(central, offset, 8); }
  }
  const std::size_t centralAt = out.size();
  out += central;
  if (z64) {
    const std::size_t recordAt = out.size();
    const std::uint64_t count = options.zip64Count ? options.zip64Count : entries.size();
    Put(out, 0x06064b50, 4); Put(out, 44, 8); Put(out, 45, 2); Put(out, 45, 2); Put(out, options.zip64Disk, 4); Put(out, 0, 4);
    Put(out, count, 8); Put(out, count, 8); Put(out, central.size(), 8); Put(out, centralAt, 8);
    Put(out, 0x07064b50, 4); Put(out, 0, 4); Put(out, recordAt, 8); Put(out, 1, 4);
  }
  if (options.endRecord) {
    Put(out, 0x06054b50, 4); Put(out, 0, 2); Put(out, 0, 2);
    Put(out, z64 ? 0xFFFF : entries.size(), 2); Put(out, z64 ? 0xFFFF : entries.size(), 2);
    Put(out, z64 ? all : central.size(), 4); Put(out, z64 ? all : centralAt, 4); Put(out, 0, 2);
  }
  return out;
}

RawEntry Packed(std::string name, std::string data, std::uint16_t method, bool endMarker) {
  RawEntry e(std::move(name), std::move(data));
  e.method = method;
  const std::string& in = e.data;
  if (method == 8) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    e.packed.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(e.packed.data());
    z.avail_out = static_cast<uInt>(e.packed.size());
    deflate(&z, Z_FINISH);
    e.packed.resize(z.total_out);
    deflateEnd(&z);
  } else if (method == 12) {
    unsigned size = static_cast<unsigned>(in.size() + in.size() / 100 + 600);
    e.packed.resize(size);
    BZ2_bzBuffToBuffCompress(e.packed.data(), &size, const_cast<char*>(in.data()), static_cast<unsigned>(in.size()), 9, 0, 0);
    e.packed.resize(size);
  } else if (method == 14) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 20;
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::uint8_t props[5] = {};
    if (lzma_properties_encode(filters, props) != LZMA_OK) throw std::runtime_error("lzma_properties_encode failed");
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) throw std::runtime_error("lzma_raw_encoder failed");
    std::string raw(in.size() + in.size() / 2 + 1024, '\0');
    s.next_in = reinterpret_cast<const uint8_t*>(in.data());
    s.avail_in = in.size();
    s.next_out = reinterpret_cast<uint8_t*>(raw.data());
    s.avail_out = raw.size();
    while (lzma_code(&s, LZMA_FINISH) == LZMA_OK) {}
    raw.resize(s.total_out);
    lzma_end(&s);
    // Zip's own header: the encoder's version (any), then the length of the properties.
    e.packed = std::string("\x10\x02\x05\x00", 4) + std::string(reinterpret_cast<const char*>(props), 5) + raw;
    if (endMarker) e.flags |= 0x0002;
  }
  return e;
}

std::vector<std::pair<std::string, std::uint32_t>> DigestsOf(const fs::path& root) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.emplace_back(e.path().lexically_relative(root).string(), Digest(ReadBytes(e.path())));
  std::sort(out.begin(), out.end());
  return out;
}

std::string FreshUuid() {
  static std::mt19937_64 random(std::random_device{}());
  const char* hex = "0123456789abcdef";
  std::string u;
  for (int i = 0; i < 36; ++i)
    u += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : hex[random() % 16];
  return u;
}

std::string Manifest(const ManifestFields& f) {
  std::string deps;
  for (const std::string& d : f.dependencies)
    deps += std::string(deps.empty() ? "" : ",") + "{\"uuid\": \"" + d + "\", \"version\": [1, 0, 0]}";
  return "{\n  \"format_version\": " + std::to_string(f.format) +
         ",\n  \"header\": {\"name\": \"" + f.name + "\", \"description\": \"test\", \"uuid\": \"" +
         (f.uuid.empty() ? FreshUuid() : f.uuid) + "\", \"version\": " + f.version +
         (f.minEngine.empty() ? std::string() : ", \"min_engine_version\": " + f.minEngine) +
         "},\n  \"modules\": [{\"type\": \"" + f.moduleType + "\", \"uuid\": \"" + FreshUuid() +
         "\", \"version\": [1, 0, 0]}],\n  \"dependencies\": [" + deps + "]\n}\n";
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
  std::string name = (fs::temp_directory_path() / "qf-gameplugin-XXXXXX").string();
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::string> TreeOf(const fs::path& root) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec))
    paths.push_back(it->path().lexically_relative(root).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace QfTest
