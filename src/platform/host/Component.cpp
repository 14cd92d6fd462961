#include "platform/host/Component.h"

#include <typeinfo>

#include <fmt/format.h>

#include "platform/host/GameObject.h"
#include "platform/host/Host.h"
#include "platform/host/TypeName.h"

namespace Engine {

std::string Component::DescriptiveText() const {
  return fmt::format("{} ({})", gameObject_ ? gameObject_->name() : std::string("?"),
                     Demangle(typeid(*this).name()));
}

void Component::SetEnabledFlag(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (gameObject_ && !destroyed_) Host::Current().RefreshComponent(this);
}

}  // namespace Engine
