// The words of the pack screens, from the phrase table in its current language: a pack's kind,
// its one-line status, each problem as one sentence of what to do. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packs/PackInventory.h"

namespace Quillfen::PackTexts {

// The phrase in the current language with "{0}", "{1}" replaced by `args`.
std::string Phrase(std::string_view name, const std::vector<std::string>& args = {});
std::string Kind(Engine::PackKind kind);
std::string Status(const PackRow& pack);
std::string Problem(const PackProblem& problem);
// "1.2.0 · Behaviour pack"
std::string VersionAndKind(const PackRow& pack);
// Markup characters of a name shown in rich text.
std::string Escaped(std::string_view text);

}  // namespace Quillfen::PackTexts
