// Composite formatting of phrase patterns: "{0}" is replaced by argument 0, "{1}" by argument 1
// and so on, "{{" and "}}" stand for single braces.
//
// A placeholder is "{index[,alignment][:format]}" with optional spaces after the index and around
// the alignment. The alignment pads the argument with spaces to that many characters, on the left
// when positive and on the right when negative; it is limited to 999 either way, so a phrase
// cannot blow a text up. The format part is accepted and ignored, since every argument is a
// string. An absent argument reads as an empty string.
// A pattern that breaks these rules (a lone brace, an index at or beyond the argument count, a
// malformed placeholder) is not formatted: the result carries the error and its byte offset, and
// the text is the pattern unchanged.
//
// Stateless; any thread may call.
//
//   std::vector<std::optional<std::string>> args{"3", std::nullopt};
//   CompositeFormat::Format("{0} of {1} {{done}}", args).text  // "3 of  {done}"
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

struct CompositeFormatResult {
  std::string text;
  std::string error;  // empty when formatting succeeded
  size_t errorOffset = 0;
  bool ok() const { return error.empty(); }
};

class CompositeFormat {
 public:
  static constexpr int kMaxAlignment = 999;

  static CompositeFormatResult Format(std::string_view pattern,
                                      std::span<const std::optional<std::string>> args);
};

}  // namespace Engine
