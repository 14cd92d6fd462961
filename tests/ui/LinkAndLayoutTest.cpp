#include "UiAppTest.h"

#include "platform/host/Input.h"
#include "ui/LinkChecker.h"
#include "ui/Utils.h"

namespace {

class RecordingOpener : public Engine::IUrlOpener {
 public:
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

// Two lines of 40-pixel text in a 1000-pixel box at the top left of the screen: each character
// is 20 pixels wide, lines are 48 pixels tall.
const char* kLinks = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "single", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [1000, 200]},
      {"type": "Text", "fontSize": 40, "richText": true,
       "text": "Write <link=\"email\">to us</link> or <link=\"site\">visit</link>"},
      {"type": "LinkChecker", "targetUrl": "help@example.org"}]},
    {"name": "multi", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [1000, 200]},
      {"type": "Text", "fontSize": 40, "richText": true, "verticalAlignment": "Bottom",
       "text": "<link=\"a\">AAAA</link> <link=\"b\">BBBB</link> <link=\"zz\">ZZZZ</link>"},
      {"type": "MultipleLinkChecker", "links": [
        {"linkId": "a", "type": "Email", "targetUrl": "a b@example.org"},
        {"linkId": "b", "type": "Url", "targetUrl": "https://example.org/b"},
        {"linkId": "b", "type": "Url", "targetUrl": "https://example.org/second"}]}]}
  ]})";

}  // namespace

class LinkTest : public UiAppTest {
 protected:
  void SetUp() override {
    Engine::Application::Facts().urlOpener = opener;
    Load(kLinks);
    host.RunFrame();
  }
  // Clicks at a screen point (y-up) on the object, as the event system would.
  template <class Checker>
  void ClickAt(const std::string& path, Engine::Vector2 point) {
    Engine::Input::State().pointer = point;
    Engine::PointerEventData event;
    event.position = event.pressPosition = point;
    Get<Checker>(path)->OnPointerClick(event);
  }
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

TEST_F(LinkTest, SingleTargetOpensMailForEmailLinksAndTheUrlForOthers) {
  // "Write " is 6 characters: "to us" starts at x = 120; "visit" at x = (6 + 5 + 4) * 20 = 300.
  ClickAt<LinkChecker>("single", {150, 1920 - 20});
  ClickAt<LinkChecker>("single", {320, 1920 - 20});
  ClickAt<LinkChecker>("single", {20, 1920 - 20});  // plain text
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"mailto:help@example.org?subject=&body=", "help@example.org"}));
}

TEST_F(LinkTest, MultipleTargetsUseTheFirstEntryAndIgnoreUnknownIds) {
  ClickAt<MultipleLinkChecker>("multi", {20, 20});   // a: e-mail, its space encoded
  ClickAt<MultipleLinkChecker>("multi", {120, 20});  // b: the first of two entries
  ClickAt<MultipleLinkChecker>("multi", {220, 20});  // zz: not in the table
  EXPECT_EQ(opener->opened,
            (std::vector<std::string>{"mailto:a%20b@example.org?subject=&body=", "https://example.org/b"}));
}

// One tap, one navigation: a double tap opens the browser once; another link, or the same one a
// moment later, opens again.
TEST_F(LinkTest, TwoTapsOneFrameApartOpenTheLinkOnce) {
  ClickAt<LinkChecker>("single", {320, 1920 - 20});
  host.RunFrame();
  ClickAt<LinkChecker>("single", {320, 1920 - 20});
  ClickAt<MultipleLinkChecker>("multi", {120, 20});
  host.RunFrame();
  ClickAt<MultipleLinkChecker>("multi", {120, 20});
  ClickAt<LinkChecker>("single", {150, 1920 - 20});  // another link of the same text
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"help@example.org", "https://example.org/b",
                                                      "mailto:help@example.org?subject=&body="}));
  host.RunFor(1);
  ClickAt<LinkChecker>("single", {320, 1920 - 20});
  EXPECT_EQ(opener->opened.size(), 4u) << "a tap a second later is a new navigation";
}

TEST(Mailto, EncodesWhatCouldAddHeaderFields) {
  EXPECT_EQ(MailtoUrl("x@y.org"), "mailto:x@y.org?subject=&body=");
  EXPECT_EQ(MailtoUrl("x@y.org?bcc=z@w.org"), "mailto:x@y.org%3Fbcc%3Dz@w.org?subject=&body=");
  EXPECT_EQ(MailtoUrl("a&b#c%d@y"), "mailto:a%26b%23c%25d@y?subject=&body=");
}

TEST(DeviceType, DiagonalAndAspectDecide) {
  struct Case {
    float w, h, dpi;
    float inches;
    Utils::DeviceType type;
  };
  const Case cases[] = {
      {1080, 2400, 400, 6.58f, Utils::DeviceType::Phone},   // large but long: a phone
      {1600, 2560, 320, 9.43f, Utils::DeviceType::Tablet},
      {2560, 1600, 320, 9.43f, Utils::DeviceType::Tablet},  // landscape
      {1080, 1920, 420, 5.24f, Utils::DeviceType::Phone},
      {1600, 2560, 0, 0, Utils::DeviceType::Phone},         // no density reported
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Utils::DiagonalInches(c.w, c.h, c.dpi), c.inches, 0.01) << c.w << "x" << c.h << "@" << c.dpi;
    EXPECT_EQ(Utils::DeviceTypeOf(c.w, c.h, c.dpi), c.type) << c.w << "x" << c.h << "@" << c.dpi;
  }
}

class SafeZoneTest : public UiAppTest {};

TEST_F(SafeZoneTest, AnchorsFollowTheSafeArea) {
  auto& facts = Engine::Application::Facts();
  facts.safeArea = {0, 0, 1080, 1920};
  Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "full", "components": [{"type": "SafeZoneFitter"}]}]})");
  auto* full = Get<Engine::RectTransform>("full");
  EXPECT_EQ(full->anchorMin(), (Engine::Vector2{0, 0}));
  EXPECT_EQ(full->anchorMax(), (Engine::Vector2{1, 1}));

  facts.safeArea = {0, 96, 1080, 1728};  // a notch at the top, a bar at the bottom
  Engine::GameObject* notched = host.CreateObject("notched", Find("Canvas"));
  notched->AddComponent<SafeZoneFitter>();
  auto* rt = Engine::RectTransform::Of(notched);
  EXPECT_FLOAT_EQ(rt->anchorMin().y, 0.05f);
  EXPECT_FLOAT_EQ(rt->anchorMax().y, 0.95f);
  facts.safeArea = {0, 0, 1080, 1920};
}
