// Zips files into an add-on archive that depends on nothing but their names and contents: every
// entry gets the same time stamp, mode 0644 and no owner, in the order given, deflated. (`cmake
// -E tar` also stores each source file's access and change times, so its archives differ from
// one checkout, or one build, to the next.) A build-time tool; the app never runs it. It needs
// only zlib, so building the app needs no archive library.
//
//   qf_pack_zip OUT.zip DIR MTIME FILE...   FILE paths are relative to DIR and stored as given
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "qf_pack_zip: %s\n", message.c_str());
  return 1;
}

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// Raw deflate (no zlib header), as zip method 8 stores it.
bool Deflate(const std::vector<char>& in, std::string& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return status == Z_STREAM_END;
}

struct Entry {
  std::string name;
  std::uint32_t crc = 0, packedSize = 0, size = 0, offset = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Fail("usage: qf_pack_zip OUT.zip DIR MTIME FILE...");
  const std::string out = argv[1], dir = argv[2];
  char* end = nullptr;
  const long long mtime = std::strtoll(argv[3], &end, 10);
  if (*argv[3] == '\0' || *end != '\0' || mtime < 0) return Fail(std::string("MTIME must be seconds since 1970, not '") + argv[3] + "'");

  // The DOS time of a zip entry has no zone: UTC, or the bytes would follow the build machine's.
  const std::time_t t = static_cast<std::time_t>(mtime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  if (tm.tm_year < 80) return Fail("MTIME must be in 1980 or later");
  const unsigned dosTime = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  const unsigned dosDate = ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;

  std::string zip;
  std::vector<Entry> entries;
  for (int i = 4; i < argc; ++i) {
    Entry e;
    e.name = argv[i];
    std::ifstream in(dir + "/" + e.name, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || (!in.good() && !in.eof())) return Fail("cannot read " + dir + "/" + e.name);
    std::string packed;
    if (!Deflate(data, packed)) return Fail("cannot compress " + e.name);
    if (data.size() > std::numeric_limits<std::uint32_t>::max() / 2 || zip.size() + packed.size() > std::numeric_limits<std::uint32_t>::max() / 2)
      return Fail("the archive would be too large for a plain zip: " + e.name);
    e.crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    e.size = static_cast<std::uint32_t>(data.size());
    e.packedSize = static_cast<std::uint32_t>(packed.size());
    e.offset = static_cast<std::uint32_t>(zip.size());
    Put32(zip, 0x04034b50);
    Put16(zip, 20);  // version needed: deflate
    Put16(zip, 0x0800);  // names are UTF-8
    Put16(zip, 8);
    Put16(zip, dosTime);
    Put16(zip, dosDate);
    Put32(zip, e.crc);
    Put32(zip, e.packedSize);
    Put32(zip, e.size);
    Put16(zip, static_cast<unsigned>(e.name.size()));
    Put16(zip, 0);
    zip += e.name;
    zip += packed;
    entries.push_back(std::move(e));
  }
  const std::uint32_t directoryStart = static_cast<std::uint32_t>(zip.size());
  for (const Entry& e : entries) {
    Put32(zip, 0x02014b50);
    Put16(zip, (3 << 8) | 20);  // made on Unix, so the external attributes carry the mode
    Put16(zip, 20);
    Put16(zip, 0x0800);
    Put16(zip, 8);
    Put16(zip, dosTime);
    Put16(zip, dosDate);
    Put32(zip, e.crc);
    Put32(zip, e.packedSize);
    Put32(zip, e.size);
    Put16(zip, static_cast<unsigned>(e.name.size()));
    Put16(zip, 0);  // extra
    Put16(zip, 0);  // comment
    Put16(zip, 0);  // disk
    Put16(zip, 0);  // internal attributes
    Put32(zip, 0100644u << 16);
    Put32(zip, e.offset);
    zip += e.name;
  }
  if (entries.size() > 0xffff) return Fail("too many files for a plain zip");
  const std::uint32_t directorySize = static_cast<std::uint32_t>(zip.size()) - directoryStart;
  Put32(zip, 0x06054b50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<unsigned>(entries.size()));
  Put16(zip, static_cast<unsigned>(entries.size()));
  Put32(zip, directorySize);
  Put32(zip, directoryStart);
  Put16(zip, 0);

  // Only a complete archive takes the output's name, so a failed run leaves no half-written one.
  const std::string partial = out + ".partial";
  std::FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) return Fail("cannot write " + partial);
  const bool written = std::fwrite(zip.data(), 1, zip.size(), f) == zip.size();
  if (std::fclose(f) != 0 || !written) {
    std::remove(partial.c_str());
    return Fail("cannot write " + partial);
  }
  if (std::rename(partial.c_str(), out.c_str()) != 0) {
    std::remove(partial.c_str());
    return Fail("cannot rename " + partial + " to " + out);
  }
  return 0;
}
