// Makes the links of a rich-text label tappable. LinkChecker sends every link to one target (a
// web address, or an e-mail address for the link named "email"); MultipleLinkChecker maps each
// link id to its own target. A tap that is not on a link does nothing. One tap, one navigation:
// a tap on the link just opened, within LinkOpener::kRepeatSeconds of frame time, opens nothing
// more (a quick double tap would open the browser twice). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/Text.h"

// "mailto:" + address + "?subject=&body=", the address percent-encoded where RFC 6068 requires,
// so an authored address cannot add header fields of its own.
std::string MailtoUrl(const std::string& address);

// Opens link targets through the platform's URL opener, once per tap.
class LinkOpener {
 public:
  static constexpr double kRepeatSeconds = 0.5;
  void Open(const std::string& target);

 private:
  std::string last_;
  double lastTime_ = 0;
  bool opened_ = false;
};

class LinkChecker : public Engine::Behaviour, public Engine::IPointerClickHandler {
 public:
  std::string targetUrl;

  static void Describe(Engine::FieldBuilder<LinkChecker>& f) { f.Field("targetUrl", &LinkChecker::targetUrl); }
  void OnPointerClick(const Engine::PointerEventData& event) override;

 protected:
  void OnCreate() override;

 private:
  Engine::Ref<Engine::Text> text;
  LinkOpener opener;
};

class MultipleLinkChecker : public Engine::Behaviour, public Engine::IPointerClickHandler {
 public:
  struct LinkDescription {
    enum class Type : int32_t { Url = 0, Email = 1 };
    std::string linkId;
    Type type = Type::Url;
    std::string targetUrl;
    static void Describe(Engine::FieldBuilder<LinkDescription>& f) {
      f.Field("linkId", &LinkDescription::linkId).Field("type", &LinkDescription::type).Field("targetUrl", &LinkDescription::targetUrl);
    }
  };

  std::vector<LinkDescription> links;

  static void Describe(Engine::FieldBuilder<MultipleLinkChecker>& f) { f.Field("links", &MultipleLinkChecker::links); }
  void OnPointerClick(const Engine::PointerEventData& event) override;

 protected:
  void OnCreate() override;

 private:
  Engine::Ref<Engine::Text> text;
  LinkOpener opener;
};

template <>
struct Engine::EnumNames<MultipleLinkChecker::LinkDescription::Type> {
  static constexpr std::pair<const char*, MultipleLinkChecker::LinkDescription::Type> values[] = {
      {"Url", MultipleLinkChecker::LinkDescription::Type::Url},
      {"Email", MultipleLinkChecker::LinkDescription::Type::Email}};
};

// Fits its rectangle to the screen's safe area, once, when created.
class SafeZoneFitter : public Engine::Behaviour {
 protected:
  void OnCreate() override;
};
