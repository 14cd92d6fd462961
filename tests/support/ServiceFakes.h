// Test doubles of the two big service contracts, shared by the screen, core and ad tests.
//
// RecordingWindowsManager writes every navigation request, in order, as a short line
// ("ShowSaveResultPopup Successful", "HidePolicyScreen 1") into a list the test may share with
// other fakes. FakeAdsManager asks for nothing by default: interstitial steps and waits run their
// continuation at once; tests set its fields or override what they need.
#pragma once

#include <deque>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "core/Contracts/IAdsManager.h"
#include "core/Contracts/IWindowsManager.h"
#include "platform/host/Object.h"

namespace QfTest {

using Calls = std::vector<std::string>;

inline std::string Describe(Quillfen::SaveStatus s) {
  switch (s) {
    case Quillfen::SaveStatus::Successful: return "Successful";
    case Quillfen::SaveStatus::Unsuccessful: return "Unsuccessful";
    default: return "None";
  }
}

class RecordingWindowsManager : public Engine::Object, public Quillfen::IWindowsManager {
 public:
  RecordingWindowsManager() : calls(own_) {}
  explicit RecordingWindowsManager(Calls& shared) : calls(shared) {}
  Calls& calls;

  void ShowLanguageScreen() override { Note("ShowLanguageScreen"); }
  void HideLanguageScreen() override { Note("HideLanguageScreen"); }
  void ShowConsentPage() override { Note("ShowConsentPage"); }
  void HideConsentPage() override { Note("HideConsentPage"); }
  void ShowPolicyScreen(Callback c) override { Note(std::string("ShowPolicyScreen") + (c ? " with callback" : "")); }
  void HidePolicyScreen(bool withCallback) override { Note("HidePolicyScreen " + Flag(withCallback)); }
  void ShowDescriptionScreen(int id) override { Note("ShowDescriptionScreen " + std::to_string(id)); }
  void HideDescriptionScreen() override { Note("HideDescriptionScreen"); }
  void ShowStartMenu() override { Note("ShowStartMenu"); }
  void ShowHelpScreen() override { Note("ShowHelpScreen"); }
  void HideHelpScreen(bool withAds) override { Note("HideHelpScreen " + Flag(withAds)); }
  void ShowSavingPopup() override { Note("ShowSavingPopup"); }
  void HideSavingPopup() override { Note("HideSavingPopup"); }
  void ShowSaveResultPopup(Quillfen::SaveStatus s) override { Note("ShowSaveResultPopup " + Describe(s)); }
  void HideSaveResultPopup() override { Note("HideSaveResultPopup"); }
  void ShowWatchAdPopup() override { Note("ShowWatchAdPopup"); }
  void HideWatchAdPopup() override { Note("HideWatchAdPopup"); }
  void ShowDisclaimerScreen(Callback c) override { Note(std::string("ShowDisclaimerScreen") + (c ? " with callback" : "")); }
  void HideDisclaimerScreen(bool withCallback) override { Note("HideDisclaimerScreen " + Flag(withCallback)); }
  void ShowInstallMinecraftPopup() override { Note("ShowInstallMinecraftPopup"); }
  void HideInstallMinecraftPopup() override { Note("HideInstallMinecraftPopup"); }
  void ShowPrevious() override { Note("ShowPrevious"); }
  void HidePrevious() override { Note("HidePrevious"); }
  void ShowSupportedVersionsPopup(Quillfen::SupportedVersionsPopupModel m) override {
    Note("ShowSupportedVersionsPopup auto=" + Flag(m.isAuto) + " id=" + std::to_string(m.targetId) +
         " noWarning=" + Flag(m.versionWarningDisabled));
  }
  void HideSupportedVersionsPopup() override { Note("HideSupportedVersionsPopup"); }
  void ShowModSelectionMenu() override { Note("ShowModSelectionMenu"); }
  void HideModSelectionMenu() override { Note("HideModSelectionMenu"); }

 private:
  void Note(std::string call) { calls.push_back(std::move(call)); }
  static std::string Flag(bool b) { return b ? "1" : "0"; }
  Calls own_;
};

class FakeAdsManager : public Engine::Object, public Quillfen::IAdsManager {
 public:
  // What the ads manager was asked: "admob 1", "unity 0", "banner", "rewarded".
  Calls calls;
  bool needConsent = false;
  std::shared_ptr<Quillfen::AdmobKeysConfigModel> model;
  float popupDelay = 0;
  // Interstitial steps wait for CloseAd() instead of continuing at once.
  bool holdInterstitials = false;
  std::deque<Callback> heldInterstitials;
  // The rewarded flow runs the result continuation, or the failure one with rewardFails; at once,
  // or held for FinishRewarded with holdRewarded.
  bool rewardFails = false;
  bool holdRewarded = false;
  Callback heldRewarded;

  bool IsAdmobReady() const override { return false; }
  void IsAdmobReady(bool) override {}
  void IsPersonalizeAdsAdmob(bool v) override { calls.push_back(std::string("admob ") + (v ? "1" : "0")); }
  void IsPersonalizeAdsUnity(bool v) override { calls.push_back(std::string("unity ") + (v ? "1" : "0")); }
  bool NeedShowConsentPage() const override { return needConsent; }
  std::shared_ptr<Quillfen::AdmobKeysConfigModel> AdmobConfigModel() const override { return model; }
  void AdmobConfigModel(std::shared_ptr<Quillfen::AdmobKeysConfigModel> value) override { model = std::move(value); }
  Quillfen::BannerShown CurrentBanner() const override { return Quillfen::BannerShown::None; }
  void CurrentBanner(Quillfen::BannerShown) override {}
  float PopupDelay() const override { return popupDelay; }
  void ShowBanner() override { calls.push_back("banner"); }
  void CreateAndLoadInterstitial() override {}
  void ShowAdmobInterstitial(Callback c) override {
    if (holdInterstitials) heldInterstitials.push_back(std::move(c));
    else if (c) c();
  }
  void LoadAdmobInterstitial(bool, Callback c) override {
    if (c) c();
  }
  void ShowRewardedAdsCombined(Callback onResult, Callback onFail) override {
    calls.push_back("rewarded");
    Callback chosen = rewardFails ? onFail : onResult;
    if (holdRewarded) heldRewarded = std::move(chosen);
    else if (chosen) chosen();
  }

  // Closes the oldest held interstitial: its continuation runs.
  void CloseAd() {
    Callback c = std::move(heldInterstitials.front());
    heldInterstitials.pop_front();
    if (c) c();
  }
  void FinishRewarded() {
    Callback c = std::exchange(heldRewarded, nullptr);
    if (c) c();
  }
  int Banners() const {
    int n = 0;
    for (const auto& c : calls) n += c == "banner";
    return n;
  }
};

}  // namespace QfTest
