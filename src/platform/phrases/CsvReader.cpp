#include "platform/phrases/CsvReader.h"

namespace Engine {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t Utf8Length(std::string_view s) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  unsigned b = byte(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    unsigned lo = b == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
    unsigned hi = b == 0xED ? 0x9F : 0xBF;  // no surrogates
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    unsigned lo = b == 0xF0 ? 0x90 : 0x80;
    unsigned hi = b == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
  }

  CsvDocument Run() {
    CsvDocument doc;
    while (!AtEnd() && !failed_) {
      CsvRecord record;
      ReadRecord(record);
      if (failed_) break;
      doc.records.push_back(std::move(record));
    }
    if (failed_) doc.error = error_;
    return doc;
  }

 private:
  bool AtEnd() const { return i_ >= text_.size(); }
  char Peek(size_t ahead = 0) const { return i_ + ahead < text_.size() ? text_[i_ + ahead] : '\0'; }
  bool AtLineBreak() const { return !AtEnd() && (Peek() == '\r' || Peek() == '\n'); }

  void Fail(CsvPosition at, std::string message) {
    failed_ = true;
    error_ = {at, std::move(message)};
  }

  void SkipLineBreak() {
    if (Peek() == '\r' && Peek(1) == '\n') ++i_;
    ++i_;
    ++at_.line;
    at_.column = 1;
  }

  // Appends the character at the cursor to `out` and moves past it; false on invalid UTF-8.
  bool TakeCharacter(std::string& out) {
    size_t n = Utf8Length(text_.substr(i_));
    if (n == 0) {
      Fail(at_, "the text is not valid UTF-8");
      return false;
    }
    out.append(text_.substr(i_, n));
    i_ += n;
    ++at_.column;
    return true;
  }

  void ReadRecord(CsvRecord& record) {
    for (;;) {
      record.starts.push_back(at_);
      std::string field;
      bool quoted = Peek() == '"' && !AtEnd();
      if (quoted ? !ReadQuoted(field) : !ReadUnquoted(field)) return;
      if (record.fields.empty()) record.quotedFirst = quoted;
      record.fields.push_back(std::move(field));
      if (AtEnd()) {
        record.end = at_;
        return;
      }
      if (Peek() == ',') {
        ++i_;
        ++at_.column;
        continue;
      }
      // Only a line break is left: the field readers stop at nothing else.
      record.end = at_;
      SkipLineBreak();
      return;
    }
  }

  bool ReadUnquoted(std::string& field) {
    while (!AtEnd() && Peek() != ',' && !AtLineBreak()) {
      if (Peek() == '"') {
        Fail(at_, "a quote inside an unquoted field (quote the whole field and double the quote: \"\")");
        return false;
      }
      if (!TakeCharacter(field)) return false;
    }
    return true;
  }

  bool ReadQuoted(std::string& field) {
    CsvPosition opened = at_;
    ++i_;
    ++at_.column;
    for (;;) {
      if (AtEnd()) {
        Fail(opened, "a quote that is never closed");
        return false;
      }
      char c = Peek();
      if (c == '"') {
        if (Peek(1) == '"') {
          field += '"';
          i_ += 2;
          at_.column += 2;
          continue;
        }
        ++i_;
        ++at_.column;
        break;
      }
      if (c == '\r' || c == '\n') {
        field += '\n';
        SkipLineBreak();
        continue;
      }
      if (!TakeCharacter(field)) return false;
    }
    if (!AtEnd() && Peek() != ',' && !AtLineBreak()) {
      Fail(at_, "a closing quote must be followed by a comma or the end of the line");
      return false;
    }
    return true;
  }

  std::string_view text_;
  size_t i_ = 0;
  CsvPosition at_;
  bool failed_ = false;
  CsvError error_;
};

}  // namespace

std::string CsvError::ToString() const {
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " + message;
}

CsvDocument CsvReader::Parse(std::string_view text) { return Parser(text).Run(); }

}  // namespace Engine
