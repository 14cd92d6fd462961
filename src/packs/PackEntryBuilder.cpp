/*
 * Builds the card that stands for a pack in a list and sets its picture. Make creates the objects
 * and returns handles to the parts that callers fill, leaving the icon slot empty; SetPicture
 * fills that slot and can be called again when a row is reused for another pack. The slot can hold
 * both a picture and a coloured tile with a letter, of which one is switched off.
 */
#include "packs/PackEntryBuilder.h"

#include "platform/host/Host.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RawImage.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Texture.h"

namespace Quillfen {
namespace {

using Engine::Vector2;

// Splits 0xRRGGBB into parts from 0 to 1, fully opaque: 0xE0672C gives 224/255, 103/255 and
// 44/255, about 0.88, 0.40 and 0.17.
Engine::Color Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, 1};
}

Engine::GameObject* Child(Engine::GameObject* parent, const char* name) {
  return Engine::Host::Current().CreateObject(name, parent);
}

Engine::RectTransform* Place(Engine::GameObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 size,
                             Vector2 position) {
  auto* rt = o->AddComponent<Engine::RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

Engine::Text* Label(Engine::GameObject* o, float size, unsigned color) {
  auto* text = o->AddComponent<Engine::Text>();
  text->SetFontSize(size);
  text->SetColor(Hex(color));
  text->SetAlignment(Engine::HorizontalAlignment::Left, Engine::VerticalAlignment::Middle);
  text->SetWordWrap(false);
  text->SetOverflow(Engine::TextOverflow::Ellipsis);
  // The text takes no touches itself, so a tap on it reaches the button of the card behind.
  text->SetRaycastTarget(false);
  return text;
}

struct KindLook {
  unsigned color;
  const char* letter;
};

KindLook LookOf(Engine::PackKind kind) {
  switch (kind) {
    case Engine::PackKind::Behavior: return {0xE0672C, "B"};
    case Engine::PackKind::Resource: return {0x2F6FD6, "R"};
    case Engine::PackKind::Skin: return {0x8E5BC9, "S"};
    case Engine::PackKind::WorldTemplate: return {0x3E9A6B, "T"};
    case Engine::PackKind::World: return {0x2B4C7E, "W"};
  }
  // Reached for a kind outside the cases above, so such a pack still gets a tile.
  return {0x5B6576, "?"};
}

}  // namespace

PackEntryView PackEntryBuilder::Make(Engine::GameObject* parent, const std::string& name, bool withStatus) {
  PackEntryView view;
  view.object = Engine::Host::Current().CreateObject(name, parent);
  Place(view.object, {0, 1}, {0, 1}, {0.5f, 1}, {980, kRowHeight}, {0, 0});
  auto* card = view.object->AddComponent<Engine::Image>();
  card->SetColor(Hex(0xFFFFFF));
  card->SetCornerRadius(36);
  view.button = view.object->AddComponent<Engine::Button>();

  Place(Child(view.object, "icon"), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {150, 150}, {30, 0});

  // Moves the upper two lines up to make room for the status: the name and detail sit at 52 and -6
  // with it, at 22 and -36 without.
  float top = withStatus ? 30 : 0;
  view.name = Label(Child(view.object, "name"), 50, 0x1E2A3A);
  // The width follows the card: on one 980 wide the label is 980 - 240 = 740, from 210 to 950,
  // which leaves 30 free at the right.
  Place(view.name->gameObject(), {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {-240, 64}, {210, top + 22});
  view.detail = Label(Child(view.object, "detail"), 36, 0x5B6576);
  Place(view.detail->gameObject(), {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {-240, 48}, {210, top - 36});
  // Without a status line view.status is not set here, so callers that write to it must ask for
  // one.
  if (withStatus) {
    view.status = Label(Child(view.object, "status"), 36, 0x2B4C7E);
    Place(view.status->gameObject(), {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {-240, 48}, {210, -60});
  }
  return view;
}

void PackEntryBuilder::SetPicture(const PackEntryView& view, Engine::PackKind kind, const std::filesystem::path& icon) {
  Engine::GameObject* slot = nullptr;
  // The slot is found by its name, so it has to match the name given in Make.
  for (const auto& c : view.object->children())
    if (c->name() == "icon") slot = c.get();
  if (!slot) return;
  if (!icon.empty()) {
    auto* raw = slot->GetComponent<Engine::RawImage>();
    if (auto* tile = slot->GetComponent<Engine::Image>()) tile->SetEnabled(false);
    // Hides the letter left from an earlier use of the row, which would otherwise show over the
    // picture.
    for (const auto& c : slot->children()) c->SetActive(false);
    if (!raw) raw = slot->AddComponent<Engine::RawImage>();
    raw->SetEnabled(true);
    raw->SetRaycastTarget(false);
    raw->SetTexture(Engine::Texture::FromFile(icon.string()));
    return;
  }
  // The reverse switch: a picture from an earlier pack is turned off, and its component stays for
  // later use.
  if (auto* raw = slot->GetComponent<Engine::RawImage>()) raw->SetEnabled(false);
  KindLook look = LookOf(kind);
  auto* tile = slot->GetComponent<Engine::Image>();
  if (!tile) tile = slot->AddComponent<Engine::Image>();
  tile->SetEnabled(true);
  tile->SetColor(Hex(look.color));
  tile->SetCornerRadius(30);
  tile->SetRaycastTarget(false);
  Engine::Text* letter = nullptr;
  // The letter is taken to be the slot's first child, so nothing else should be added to the slot
  // before it.
  if (!slot->children().empty()) {
    slot->children()[0]->SetActive(true);
    letter = slot->children()[0]->GetComponent<Engine::Text>();
  } else {
    auto* o = Child(slot, "letter");
    Place(o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    letter = Label(o, 80, 0xFFFFFF);
    letter->SetAlignment(Engine::HorizontalAlignment::Center, Engine::VerticalAlignment::Middle);
  }
  if (letter) letter->SetText(look.letter);
}

}  // namespace Quillfen
