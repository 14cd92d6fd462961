// The ad unit identifiers: defaults, the cached document and the downloaded one, across launches.
#include <filesystem>
#include <optional>
#include <vector>

#include <gmock/gmock.h>

#include "ConfigFixture.h"
#include "ads/AdsComponents.h"
#include "ads/TextDownloader.h"
#include "platform/scene/SceneLoader.h"

namespace {

using Quillfen::AdmobKeysConfigModel;
using Keys = std::shared_ptr<AdmobKeysConfigModel>;

AdmobKeysConfigModel Model(std::string version, std::string app, std::string banner, std::string interstitial,
                           std::string rewarded, std::string native) {
  AdmobKeysConfigModel m;
  m.Version = std::move(version);
  m.AppId = std::move(app);
  m.BannerId = std::move(banner);
  m.InterstitialAdId = std::move(interstitial);
  m.RewardedAdId = std::move(rewarded);
  m.NativeAdId = std::move(native);
  return m;
}

const AdmobKeysConfigModel kDefaults = Model("1", "app-d", "banner-d", "inter-d", "reward-d", "native-d");

class AdmobKeysTest : public ConfigTest {
 protected:
  AdmobKeysTest() { Quillfen::RegisterAdConfigComponents(registry); }

  // Loads an initializer with the default identifiers above (its creation step runs).
  AdmobKeysInitializer* Create(const std::string& url, bool enabled = true) {
    std::string text = R"({"objects": [{"name": "AdmobKeys", "components": [{"type": "AdmobKeysInitializer",
        "configUrl": ")" + url + R"(", "isEnabled": )" + (enabled ? "true" : "false") + R"(,
        "defaultAppKeys": {"Version": "1", "AppId": "app-d", "BannerId": "banner-d", "InterstitialAdId": "inter-d",
                           "RewardedAdId": "reward-d", "NativeAdId": "native-d"}}]}]})";
    Engine::SceneLoader(registry, QF_SOURCE_DIR "/assets").LoadText(*host, text, "keys-scene.json");
    return AdmobKeysInitializer::Instance();
  }

  // CheckKeys, recording whether the callback came before it returned, then frames until it came.
  void CheckAndWait(AdmobKeysInitializer* initializer) {
    initializer->CheckKeys([this](Keys keys) { received.push_back(std::move(keys)); });
    calledDuringCheck = !received.empty();
    RunUntil([this] { return !received.empty(); });
  }

  std::optional<std::string> Cache() {
    if (!Engine::PreferenceStore::Shared()->HasKey("AdmobKeys")) return std::nullopt;
    return Engine::PreferenceStore::Shared()->GetString("AdmobKeys");
  }

  Engine::TypeRegistry registry;
  std::vector<Keys> received;
  bool calledDuringCheck = false;
};

void ExpectKeys(const AdmobKeysConfigModel& actual, const AdmobKeysConfigModel& expected) {
  EXPECT_EQ(actual.ToString(), expected.ToString());
}

TEST_F(AdmobKeysTest, WithDownloadingDisabledTheDefaultsArriveBeforeCheckKeysReturns) {
  AdmobKeysInitializer* initializer = Create(server.Url("/doc"), false);
  ASSERT_NE(initializer, nullptr);
  initializer->CheckKeys([this](Keys keys) { received.push_back(std::move(keys)); });
  ASSERT_EQ(received.size(), 1u);
  ExpectKeys(*received[0], kDefaults);
  // The requester shares the very record in effect.
  EXPECT_EQ(received[0], initializer->ActualAppKeys());
  host->RunFrames(5);
  EXPECT_EQ(Hits(), 0);
  EXPECT_TRUE(host->FindByPath("TextDownloader").empty());
  EXPECT_FALSE(Cache());
}

TEST_F(AdmobKeysTest, TheCachedDocumentIsAppliedOverTheDefaultsAtCreation) {
  prefs->SetString("AdmobKeys", R"({"BannerId": "banner-c", "NativeAdId": "native-c"})");
  AdmobKeysInitializer* initializer = Create(server.Url("/doc"), false);
  ExpectKeys(*initializer->ActualAppKeys(), Model("1", "app-d", "banner-c", "inter-d", "reward-d", "native-c"));
}

struct DownloadCase {
  const char* name;
  std::optional<std::string> cacheBefore;
  std::string path;  // on the loopback server; "refused" for a port nothing listens on
  std::string body;
  AdmobKeysConfigModel expected;
  std::optional<std::string> cacheAfter;
  bool warns;
};
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class DownloadTable : public AdmobKeysTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadTable, TheRequesterGetsTheMergedKeysAtALaterFrame) {
  const DownloadCase& c = GetParam();
  if (c.cacheBefore) prefs->SetString("AdmobKeys", *c.cacheBefore);
  SetDocument(c.body);
  AdmobKeysInitializer* initializer = Create(c.path == "refused" ? RefusedUrl() : server.Url(c.path));
  CheckAndWait(initializer);
  EXPECT_FALSE(calledDuringCheck);
  ASSERT_EQ(received.size(), 1u);
  ExpectKeys(*received[0], c.expected);
  EXPECT_EQ(received[0], initializer->ActualAppKeys());
  EXPECT_EQ(Cache(), c.cacheAfter);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.warns ? 1 : 0);
  host->RunFrames(5);
  EXPECT_EQ(received.size(), 1u);
}

const std::string kBannerOnly = R"({"BannerId": "banner-n"})";

INSTANTIATE_TEST_SUITE_P(
    Documents, DownloadTable,
    ::testing::Values(
        DownloadCase{"HttpErrorKeepsDefaultsAndNoCache", std::nullopt, "/missing", "", kDefaults, std::nullopt, false},
        DownloadCase{"RefusedConnectionKeepsDefaultsAndNoCache", std::nullopt, "refused", "", kDefaults, std::nullopt,
                     false},
        DownloadCase{"FailureLeavesTheCacheAndItsKeys", std::string(R"({"AppId": "app-c"})"), "/missing", "",
                     Model("1", "app-c", "banner-d", "inter-d", "reward-d", "native-d"),
                     std::string(R"({"AppId": "app-c"})"), false},
        DownloadCase{"BannerOnlyReplacesTheBannerAndIsCachedVerbatim", std::nullopt, "/doc", kBannerOnly,
                     Model("1", "app-d", "banner-n", "inter-d", "reward-d", "native-d"), kBannerOnly, false},
        DownloadCase{"ExtraAndNonStringMembersAreIgnored", std::nullopt, "/doc",
                     R"({"FutureId": "x", "bannerid": "lower", "AppId": 5, "NativeAdId": "native-n"})",
                     Model("1", "app-d", "banner-d", "inter-d", "reward-d", "native-n"),
                     std::string(R"({"FutureId": "x", "bannerid": "lower", "AppId": 5, "NativeAdId": "native-n"})"),
                     false},
        DownloadCase{"AnEmptyBodyChangesNothingButReplacesTheCache", std::string(R"({"AppId": "app-c"})"), "/doc", "",
                     Model("1", "app-c", "banner-d", "inter-d", "reward-d", "native-d"), std::string(""), false},
        DownloadCase{"InvalidJsonKeepsKeysAndCache", std::string(R"({"AppId": "app-c"})"), "/doc",
                     R"({"BannerId": "banner-n")", Model("1", "app-c", "banner-d", "inter-d", "reward-d", "native-d"),
                     std::string(R"({"AppId": "app-c"})"), true},
        DownloadCase{"ANonObjectDocumentIsRejected", std::nullopt, "/doc", R"(["BannerId", "banner-n"])", kDefaults,
                     std::nullopt, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(AdmobKeysTest, ASuccessfulDocumentIsSavedAtOnce) {
  SetDocument(kBannerOnly);
  AdmobKeysInitializer* initializer = Create(server.Url("/doc"));
  initializer->CheckKeys([this](Keys keys) {
    received.push_back(std::move(keys));
    // Saved before the requester runs, not at the end of the frame.
    EXPECT_FALSE(Engine::PreferenceStore::Shared()->IsDirty());
  });
  ASSERT_TRUE(RunUntil([this] { return !received.empty(); }));
}

TEST_F(AdmobKeysTest, ACachedAndANewDocumentAcrossTwoLaunches) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "adconfig-launches";
  fs::remove_all(dir);
  std::string file = (dir / "prefs.json").string();
  {
    Engine::PreferenceStore first(file);
    first.SetString("AdmobKeys", R"({"InterstitialAdId": "inter-c"})");
    ASSERT_TRUE(first.Save());
  }

  // Launch one: the cache applies at creation, the download on top of it.
  prefs = std::make_unique<Engine::PreferenceStore>(file);
  Engine::PreferenceStore::SetShared(prefs.get());
  SetDocument(R"({"RewardedAdId": "reward-n"})");
  AdmobKeysInitializer* initializer = Create(server.Url("/doc"));
  ExpectKeys(*initializer->ActualAppKeys(), Model("1", "app-d", "banner-d", "inter-c", "reward-d", "native-d"));
  CheckAndWait(initializer);
  ASSERT_EQ(received.size(), 1u);
  ExpectKeys(*received[0], Model("1", "app-d", "banner-d", "inter-c", "reward-n", "native-d"));

  // Launch two, offline: only the new document, over the defaults.
  host.reset();
  host = std::make_unique<Engine::Host>();
  prefs = std::make_unique<Engine::PreferenceStore>(file);
  Engine::PreferenceStore::SetShared(prefs.get());
  received.clear();
  initializer = Create(RefusedUrl());
  ExpectKeys(*initializer->ActualAppKeys(), Model("1", "app-d", "banner-d", "inter-d", "reward-n", "native-d"));
  CheckAndWait(initializer);
  ASSERT_EQ(received.size(), 1u);
  ExpectKeys(*received[0], Model("1", "app-d", "banner-d", "inter-d", "reward-n", "native-d"));
  EXPECT_EQ(prefs->GetString("AdmobKeys"), R"({"RewardedAdId": "reward-n"})");
  host.reset();
  fs::remove_all(dir);
}

TEST_F(AdmobKeysTest, ASecondCheckKeysNeverCallsBackNorDownloadsAgain) {
  SetDocument(kBannerOnly);
  AdmobKeysInitializer* initializer = Create(server.Url("/doc"));
  int second = 0;
  initializer->CheckKeys([this](Keys keys) { received.push_back(std::move(keys)); });
  initializer->CheckKeys([&](Keys) { ++second; });
  ASSERT_TRUE(RunUntil([this] { return !received.empty(); }));
  initializer->CheckKeys([&](Keys) { ++second; });
  host->RunFrames(10);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(received.size(), 1u);
  EXPECT_EQ(Hits(), 1);
}

TEST_F(AdmobKeysTest, TheCommandLineAddressReplacesTheAuthoredOne) {
  SetDocument(kBannerOnly);
  AdmobKeysInitializer::OverrideConfigUrl(server.Url("/other"));
  AdmobKeysInitializer* initializer = Create(server.Url("/doc"));
  CheckAndWait(initializer);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0]->AppId, "other-app");
  EXPECT_EQ(received[0]->BannerId, "banner-d");
  EXPECT_EQ(Hits(), 0);
  EXPECT_EQ(otherHits, 1);
}

TEST_F(AdmobKeysTest, ASecondInitializerIsDestroyedAndTheFirstStaysInEffect) {
  AdmobKeysInitializer* first = Create(server.Url("/doc"), false);
  Create(server.Url("/doc"), false);
  host->RunFrame();
  EXPECT_EQ(AdmobKeysInitializer::Instance(), first);
  EXPECT_EQ(host->FindByPath("AdmobKeys").size(), 1u);
  EXPECT_TRUE(host->SurvivesLoads(first->gameObject()));
}

}  // namespace
