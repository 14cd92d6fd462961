#include "platform/adsdk/TestAdNetwork.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/adsdk/SdkEvent.h"
#include "platform/adsdk/TestAdScreen.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/host/OutsideWork.h"

namespace Engine {

void ReportSdkListenerFailure() { Log::Error("Ad SDK: a listener threw; the event was dropped"); }

// Hidden holder of the network's timers: routines, so latencies are frame time.
class TestAdNetworkTimers : public Behaviour {};

void ResetAdKitState();
void ResetVideoAdsState();

namespace {

struct Job {
  std::function<void()> event;
  MainThreadQueue* queue;
  OutsideWork::Token token;
};

// One delivery thread, started on first use, so events keep their order.
class Delivery {
 public:
  ~Delivery() { Stop(); }

  void Push(std::function<void()> event, MainThreadQueue* queue) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
      stop_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    jobs_.push_back(std::make_unique<Job>(Job{std::move(event), queue, OutsideWork::Token()}));
    wake_.notify_one();
  }

  // Drops what is not delivered yet and waits for the delivery under way.
  void Stop() {
    std::thread thread;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      jobs_.clear();
      wake_.notify_one();
      thread = std::move(thread_);
    }
    if (thread.joinable()) thread.join();
  }

  static thread_local MainThreadQueue* current;

 private:
  void Run() {
    for (;;) {
      std::unique_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      current = job->queue;
      try {
        job->event();
      } catch (...) {
        ReportSdkListenerFailure();
      }
      current = nullptr;
      job.reset();  // drops the token: the headless host may go on
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Job>> jobs_;
  std::thread thread_;
  bool stop_ = false;
};

thread_local MainThreadQueue* Delivery::current = nullptr;

Delivery& TheDelivery() {
  static Delivery delivery;
  return delivery;
}

std::mutex recordsMutex;
std::vector<AdNetworkRecord> records;
TestAdConfig config;
unsigned long generation = 1;
Ref<TestAdNetworkTimers> timers;

Routine Timer(float seconds, unsigned long gen, std::function<void()> action) {
  co_await WaitForSeconds{seconds};
  if (gen == generation && action) action();
}

}  // namespace

bool ParseAdProfile(std::string_view text, AdProfile& profile) {
  if (text == "fill") profile = AdProfile::Fill;
  else if (text == "nofill") profile = AdProfile::NoFill;
  else if (text == "slow") profile = AdProfile::Slow;
  else if (text == "offline") profile = AdProfile::Offline;
  else return false;
  return true;
}

std::string_view AdProfileName(AdProfile profile) {
  switch (profile) {
    case AdProfile::Fill: return "fill";
    case AdProfile::NoFill: return "nofill";
    case AdProfile::Slow: return "slow";
    case AdProfile::Offline: return "offline";
  }
  return "fill";
}

TestAdConfig TestAdConfig::ForProfile(AdProfile profile) {
  TestAdConfig c;
  auto every = [&c](auto&& change) {
    for (AdFormatBehaviour* f : {&c.banner, &c.interstitial, &c.rewarded, &c.native, &c.videoInterstitial,
                                 &c.videoRewarded, &c.videoBanner})
      change(*f);
  };
  switch (profile) {
    case AdProfile::Fill:
      break;
    case AdProfile::NoFill:
      every([](AdFormatBehaviour& f) {
        f.fills = false;
        f.latency = 0.8f;
      });
      break;
    case AdProfile::Slow:
      every([](AdFormatBehaviour& f) { f.latency = 8; });
      break;
    case AdProfile::Offline:
      every([](AdFormatBehaviour& f) {
        f.fills = false;
        f.latency = 0.5f;
        f.failure = "Network error: no connection";
      });
      c.videoInitFails = true;
      break;
  }
  return c;
}

void TestAdNetwork::Configure(const TestAdConfig& c) { config = c; }
const TestAdConfig& TestAdNetwork::Config() { return config; }

std::vector<AdNetworkRecord> TestAdNetwork::Records() {
  std::lock_guard lock(recordsMutex);
  return records;
}

int TestAdNetwork::Count(std::string_view sdk, std::string_view kind, std::string_view detailFragment) {
  std::lock_guard lock(recordsMutex);
  int n = 0;
  for (const auto& r : records)
    if (r.sdk == sdk && r.kind == kind && r.detail.find(detailFragment) != std::string::npos) ++n;
  return n;
}

void TestAdNetwork::ClearRecords() {
  std::lock_guard lock(recordsMutex);
  records.clear();
}

void TestAdNetwork::Record(std::string sdk, std::string kind, std::string detail) {
  double time = Host::HasCurrent() ? Host::Current().clock().Time() : 0;
  std::lock_guard lock(recordsMutex);
  records.push_back({time, std::move(sdk), std::move(kind), std::move(detail)});
}

void TestAdNetwork::Reset() {
  TheDelivery().Stop();
  ++generation;
  if (TestAdNetworkTimers* t = timers.Get()) {
    t->StopAllRoutines();
    DestroyImmediate(t->gameObject());
  }
  timers = {};
  TestAdScreen::CloseAllQuietly();
  ResetAdKitState();
  ResetVideoAdsState();
  config = TestAdConfig{};
  ClearRecords();
}

unsigned long TestAdNetwork::Generation() { return generation; }

void TestAdNetwork::After(float seconds, std::function<void()> action) {
  if (!timers) {
    GameObject* go = GameObject::Create("TestAdNetwork");
    DontDestroyOnLoad(go);
    timers = Ref<TestAdNetworkTimers>(go->AddComponent<TestAdNetworkTimers>());
  }
  timers->StartRoutine(Timer(seconds, generation, std::move(action)));
}

void TestAdNetwork::Deliver(std::function<void()> event) {
  MainThreadQueue* queue = Host::HasCurrent() ? &Host::Current().Queue() : nullptr;
  TheDelivery().Push(std::move(event), queue);
}

MainThreadQueue* TestAdNetwork::DeliveryQueue() { return Delivery::current; }

}  // namespace Engine
