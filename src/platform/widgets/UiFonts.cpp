#include "platform/widgets/UiFonts.h"

#include "platform/host/PerHost.h"

namespace Engine {
namespace {

struct FontsState {
  std::shared_ptr<TtfFontLibrary> library;
  std::shared_ptr<IFontMetrics> override;
  std::uint64_t generation = 1;
};

PerHost<FontsState> fontsOfHost;

FontsState& State() { return *fontsOfHost; }

}  // namespace

std::shared_ptr<TtfFontLibrary> UiFonts::Library() {
  auto& s = State();
  if (!s.library) s.library = std::make_shared<TtfFontLibrary>();
  return s.library;
}

IFontMetrics& UiFonts::Metrics() {
  auto& s = State();
  if (s.override) return *s.override;
  return *Library();
}

void UiFonts::SetMetrics(std::shared_ptr<IFontMetrics> metrics) {
  auto& s = State();
  s.override = std::move(metrics);
  ++s.generation;
}

std::uint64_t UiFonts::Generation() { return State().generation; }

}  // namespace Engine
