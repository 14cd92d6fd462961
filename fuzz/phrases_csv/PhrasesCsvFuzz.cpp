// Feeds any bytes to the CSV reader and the phrase table loader, and checks what they promise:
// a document that parses comes back the same after being written out again; field positions
// only move forward; a failed load names a line and column and leaves the table as it was.
//
//   ./qf_fuzz_phrases_csv fuzz/phrases_csv/corpus
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/Host.h"
#include "platform/phrases/CsvReader.h"
#include "platform/phrases/PhraseTable.h"

using namespace Engine;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Before(CsvPosition a, CsvPosition b) { return a.line < b.line || (a.line == b.line && a.column < b.column); }

std::string Write(const CsvDocument& doc) {
  std::string out;
  for (const auto& r : doc.records) {
    for (size_t i = 0; i < r.fields.size(); ++i) {
      if (i) out += ',';
      out += '"';
      for (char c : r.fields[i]) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += '"';
    }
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  CsvDocument doc = CsvReader::Parse(text);
  if (doc.error) {
    Check(doc.error->at.line >= 1 && doc.error->at.column >= 1);
  } else {
    CsvPosition last{0, 0};
    for (const auto& r : doc.records) {
      Check(!r.fields.empty() && r.fields.size() == r.starts.size());
      for (const auto& at : r.starts) {
        Check(Before(last, at));
        last = at;
      }
      Check(!Before(r.end, last));
      for (const auto& f : r.fields) Check(f.find("\r\n") == std::string::npos);  // quoted CRLF reads as LF
    }
    CsvDocument again = CsvReader::Parse(Write(doc));
    Check(!again.error && again.records.size() == doc.records.size());
    for (size_t i = 0; i < doc.records.size(); ++i) Check(again.records[i].fields == doc.records[i].fields);
  }

  // The table reads the system language from the host's facts.
  static Host host;
  PhraseTable::Settings settings;
  settings.rememberLanguage = false;
  PhraseTable table(settings);
  Check(table.LoadText("key,English\nok,OK\n", "seed"));
  std::string error;
  if (table.LoadText(text, "fuzz.csv", &error)) {
    Check(!doc.error);
    Check(table.HasLanguage(table.CurrentLanguage()));
    for (const auto& language : table.Languages()) {
      Check(table.SetCurrentLanguage(language));
      if (auto t = table.GetTranslation("ok")) Check(!t->text.empty() && table.HasLanguage(t->language));
    }
  } else {
    Check(error.rfind("fuzz.csv: line ", 0) == 0 && error.find(", column ") != std::string::npos);
    Check(table.PhraseCount() == 1 && table.GetText("ok") == "OK");
  }
  return 0;
}
