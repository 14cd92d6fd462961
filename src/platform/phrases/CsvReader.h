// A reader for comma-separated text as RFC 4180 defines it, strict enough to point at the exact
// place where a hand-edited file goes wrong.
//
// Accepted: UTF-8 text with an optional byte-order mark; records ended by CRLF, LF or a lone CR;
// fields quoted with '"' (holding commas, line breaks and doubled quotes ""), or unquoted. A line
// break inside a quoted field is kept as "\n" whatever the file used. The last record needs no
// line break after it.
// Rejected, with the line and column of the fault: a quote that is never closed (the position of
// the opening quote), a quote inside an unquoted field, anything but a comma or a line break
// after a closing quote, and bytes that are not valid UTF-8.
// Lines count from 1, physical lines of the file (a quoted line break starts a new one); columns
// count characters (code points) from 1, the byte-order mark not included.
//
// Stateless; any thread may call.
//
//   CsvDocument doc = CsvReader::Parse(text);
//   if (doc.error) Log::Error("phrases.csv: " + doc.error->ToString());
//   for (const CsvRecord& r : doc.records) use(r.fields);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct CsvPosition {
  int line = 1;
  int column = 1;
  friend bool operator==(const CsvPosition&, const CsvPosition&) = default;
};

struct CsvError {
  CsvPosition at;
  std::string message;
  // "line 3, column 7: a quote inside an unquoted field"
  std::string ToString() const;
};

struct CsvRecord {
  std::vector<std::string> fields;
  std::vector<CsvPosition> starts;  // where each field begins
  CsvPosition end;                  // just after the last field, before the line break
  // An empty line: one unquoted empty field.
  bool IsBlank() const { return fields.size() == 1 && fields[0].empty() && !quotedFirst; }
  bool quotedFirst = false;
};

struct CsvDocument {
  std::vector<CsvRecord> records;
  std::optional<CsvError> error;  // set on the first fault; records then hold what came before it
};

class CsvReader {
 public:
  static CsvDocument Parse(std::string_view text);
};

}  // namespace Engine
