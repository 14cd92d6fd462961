#include "platform/adsdk/testnetwork/TestAdScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "platform/host/Host.h"
#include "platform/host/Input.h"
#include "platform/host/PerHost.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace Engine {
namespace {

GameObject* Child(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                  Vector2 offsetMin = {}, Vector2 offsetMax = {}) {
  GameObject* go = GameObject::Create(name);
  go->SetParent(parent);
  RectTransform* rt = RectTransform::Of(go);
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetOffsets(offsetMin, offsetMax);
  return go;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vector2 anchorMin,
            Vector2 anchorMax) {
  GameObject* go = Child(parent, name, anchorMin, anchorMax);
  auto* t = go->AddComponent<Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor({1, 1, 1, 1});
  t->SetAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
  t->SetRaycastTarget(false);
  return t;
}

// The full-screen ads opened on each host, the latest last; the window's loop asks for the one up
// after every frame, so it is kept here rather than searched for among the roots.
PerHost<std::vector<Ref<TestAdScreen>>> opened;

GameObject* Root(const std::string& name, int sortingOrder) {
  GameObject* root = GameObject::Create(name);
  DontDestroyOnLoad(root);
  root->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
  return root;
}

}  // namespace

TestAdScreen* TestAdScreen::Open(Options options) {
  GameObject* root = Root("TestAd", 1000);
  GameObject* background = Child(root, "background", {0, 0}, {1, 1});
  background->AddComponent<Image>()->SetColor({0.08f, 0.1f, 0.16f, 1});  // also stops taps below
  Label(root, "label", options.title, 90, {0, 0.45f}, {1, 0.6f});
  auto* screen = root->AddComponent<TestAdScreen>();
  screen->options_ = std::move(options);
  if (screen->options_.rewarded)
    screen->countdown_ = Label(root, "countdown", "", 54, {0, 0.35f}, {1, 0.43f});
  GameObject* close = Child(root, "closeButton", {1, 1}, {1, 1}, {-180, -180}, {-40, -40});
  close->AddComponent<Image>()->SetColor({0.3f, 0.3f, 0.35f, 1});
  auto* button = close->AddComponent<Button>();
  Label(close, "x", "X", 70, {0, 0}, {1, 1});
  Ref<TestAdScreen> self(screen);
  std::erase_if(*opened, [](const Ref<TestAdScreen>& r) { return !r.Get() || r->closed_ || r->IsDestroyed(); });
  opened->push_back(self);
  button->onClick.AddListener([self] {
    if (TestAdScreen* s = self.Get()) s->Close();
  });
  screen->openedAt_ = Time::time();
  screen->StartRoutine(screen->Count());
  return screen;
}

TestAdScreen* TestAdScreen::Current() {
  const std::vector<Ref<TestAdScreen>>* list = opened.Find();
  if (!list) return nullptr;
  for (auto it = list->rbegin(); it != list->rend(); ++it)
    if (TestAdScreen* s = it->Get(); s && !s->closed_ && !s->IsDestroyed() && !s->gameObject()->IsDestroyed())
      return s;
  return nullptr;
}

GameObject* TestAdScreen::OpenBannerStrip(const std::string& name, const std::string& label) {
  GameObject* root = Root(name, 900);
  GameObject* strip = Child(root, "strip", {0, 0}, {1, 0}, {0, 0}, {0, 168});
  strip->AddComponent<Image>()->SetColor({0.85f, 0.85f, 0.2f, 1});
  // An ad strip beside every page, not a control of one: out of the keyboard's Tab order.
  strip->AddComponent<Button>()->SetNavigable(false);
  Label(strip, "label", label, 48, {0, 0}, {1, 1})->SetColor({0.1f, 0.1f, 0.1f, 1});
  return root;
}

void TestAdScreen::Close() {
  if (closed_) return;
  closed_ = true;
  auto onClosed = std::move(options_.onClosed);
  Destroy(gameObject());
  if (onClosed) onClosed(rewardGranted_);
}

void TestAdScreen::GrantReward() {
  if (rewardGranted_) return;
  rewardGranted_ = true;
  if (countdown_) countdown_->SetText("Reward granted");
  if (options_.onReward) options_.onReward();
}

double TestAdScreen::NextChange() const {
  double next = std::numeric_limits<double>::infinity();
  if (options_.rewarded && !rewardGranted_) {
    // The countdown shows the whole seconds left, rounded up: it turns when they drop by one.
    const double left = options_.rewardSeconds - (Time::time() - openedAt_);
    next = openedAt_ + options_.rewardSeconds - std::max(0.0, std::ceil(left) - 1);
  }
  if (options_.autoCloseSeconds > 0) next = std::min(next, openedAt_ + options_.autoCloseSeconds);
  return next;
}

Routine TestAdScreen::Count() {
  while (!closed_) {
    const double elapsed = Time::time() - openedAt_;
    if (options_.rewarded && !rewardGranted_) {
      if (elapsed >= options_.rewardSeconds) GrantReward();
      else if (countdown_)
        countdown_->SetText(fmt::format("Reward in {} s", static_cast<int>(std::ceil(options_.rewardSeconds - elapsed))));
    }
    if (options_.autoCloseSeconds > 0 && elapsed >= options_.autoCloseSeconds) {
      Close();
      co_return;
    }
    const double next = NextChange();
    if (std::isinf(next)) co_return;
    co_await WaitForSeconds{static_cast<float>(next - Time::time())};
  }
}

void TestAdScreen::OnFrame() {
  // The back key closes a full-screen ad, as the networks' own do; a rewarded one only once its
  // reward is granted, before that the key does nothing.
  if (!closed_ && Input::backKeyDown() && (!options_.rewarded || rewardGranted_)) Close();
}

}  // namespace Engine
