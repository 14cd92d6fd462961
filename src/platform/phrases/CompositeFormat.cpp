#include "platform/phrases/CompositeFormat.h"

#include <fmt/args.h>
#include <fmt/format.h>

namespace Engine {
namespace {

struct PatternError {
  std::string message;
  size_t offset;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rewrites a composite pattern into fmt's syntax, which shares "{0}", "{{" and "}}" but spells
// alignment differently and would read a format part as its own.
std::string ToFmtPattern(std::string_view p, size_t argCount) {
  std::string out;
  out.reserve(p.size() + 8);
  size_t i = 0;
  auto fail = [&](std::string message, size_t at) { throw PatternError{std::move(message), at}; };
  auto skipSpaces = [&] {
    while (i < p.size() && p[i] == ' ') ++i;
  };
  while (i < p.size()) {
    char c = p[i];
    if (c == '}') {
      if (i + 1 < p.size() && p[i + 1] == '}') {
        out += "}}";
        i += 2;
        continue;
      }
      fail("a lone '}' (write \"}}\" for a brace)", i);
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < p.size() && p[i + 1] == '{') {
      out += "{{";
      i += 2;
      continue;
    }
    size_t open = i++;
    if (i >= p.size() || !IsDigit(p[i])) fail("a '{' that does not start a placeholder such as {0} (write \"{{\" for a brace)", open);
    size_t index = 0;
    while (i < p.size() && IsDigit(p[i])) {
      index = index * 10 + static_cast<size_t>(p[i] - '0');
      if (index >= 1000000) fail("a placeholder index that is far too large", open);
      ++i;
    }
    skipSpaces();
    long alignment = 0;
    if (i < p.size() && p[i] == ',') {
      ++i;
      skipSpaces();
      bool negative = i < p.size() && p[i] == '-';
      if (negative) ++i;
      if (i >= p.size() || !IsDigit(p[i])) fail("an alignment without digits", open);
      while (i < p.size() && IsDigit(p[i])) {
        alignment = alignment * 10 + (p[i] - '0');
        if (alignment > CompositeFormat::kMaxAlignment) fail("an alignment beyond 999", open);
        ++i;
      }
      if (negative) alignment = -alignment;
      skipSpaces();
    }
    if (i < p.size() && p[i] == ':') {
      // The format part ends at the first '}' that is not doubled; it means nothing for strings.
      ++i;
      for (;;) {
        if (i >= p.size()) fail("a placeholder that is never closed", open);
        if (p[i] == '{') {
          if (i + 1 < p.size() && p[i + 1] == '{') { i += 2; continue; }
          fail("a '{' inside a placeholder's format", i);
        }
        if (p[i] == '}') {
          if (i + 1 < p.size() && p[i + 1] == '}') { i += 2; continue; }
          break;
        }
        ++i;
      }
    }
    if (i >= p.size() || p[i] != '}') fail("a placeholder that is never closed", open);
    ++i;
    if (index >= argCount)
      fail("the placeholder {" + std::to_string(index) + "} is beyond the " + std::to_string(argCount) +
               " argument(s)", open);
    out += '{';
    out += std::to_string(index);
    if (alignment > 0) out += ":>" + std::to_string(alignment);
    if (alignment < 0) out += ":<" + std::to_string(-alignment);
    out += '}';
  }
  return out;
}

}  // namespace

CompositeFormatResult CompositeFormat::Format(std::string_view pattern,
                                              std::span<const std::optional<std::string>> args) {
  CompositeFormatResult result;
  try {
    std::string fmtPattern = ToFmtPattern(pattern, args.size());
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const auto& a : args) store.push_back(a ? std::string_view(*a) : std::string_view());
    result.text = fmt::vformat(fmtPattern, store);
  } catch (const PatternError& e) {
    result.text = std::string(pattern);
    result.error = e.message;
    result.errorOffset = e.offset;
  } catch (const fmt::format_error& e) {
    // Not expected once the pattern has been checked; kept so that no pattern can escape.
    result.text = std::string(pattern);
    result.error = e.what();
  }
  return result;
}

}  // namespace Engine
