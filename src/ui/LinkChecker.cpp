#include "ui/LinkChecker.h"

#include <fmt/format.h>

#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/host/Input.h"
#include "platform/widgets/RectTransform.h"

std::string MailtoUrl(const std::string& address) {
  // RFC 6068: an address may carry unreserved characters and these delimiters unencoded.
  static constexpr std::string_view kKeep = "!$'()*+,;:@-._~";
  std::string out = "mailto:";
  for (unsigned char c : address) {
    if (std::isalnum(c) || kKeep.find(static_cast<char>(c)) != std::string_view::npos) out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out + "?subject=&body=";
}

void LinkOpener::Open(const std::string& target) {
  const double now = Engine::Time::time();
  if (opened_ && target == last_ && now - lastTime_ < kRepeatSeconds) return;
  opened_ = true;
  last_ = target;
  lastTime_ = now;
  Engine::Application::OpenURL(target);
}

void LinkChecker::OnCreate() { text = Engine::Ref<Engine::Text>(GetComponent<Engine::Text>()); }

void LinkChecker::OnPointerClick(const Engine::PointerEventData&) {
  std::optional<std::string> id = text->LinkIdAt(Engine::Input::pointerPosition());
  if (!id) return;
  opener.Open(*id == "email" ? MailtoUrl(targetUrl) : targetUrl);
}

void MultipleLinkChecker::OnCreate() { text = Engine::Ref<Engine::Text>(GetComponent<Engine::Text>()); }

void MultipleLinkChecker::OnPointerClick(const Engine::PointerEventData&) {
  std::optional<std::string> id = text->LinkIdAt(Engine::Input::pointerPosition());
  if (!id) return;
  for (const LinkDescription& link : links) {
    if (link.linkId != *id) continue;
    opener.Open(link.type == LinkDescription::Type::Email ? MailtoUrl(link.targetUrl) : link.targetUrl);
    return;
  }
}

void SafeZoneFitter::OnCreate() {
  Engine::Rect safe = Engine::Screen::safeArea();
  float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
  if (w <= 0 || h <= 0) return;
  Engine::RectTransform::Of(gameObject())
      ->SetAnchors({safe.x / w, safe.y / h}, {(safe.x + safe.width) / w, (safe.y + safe.height) / h});
}
