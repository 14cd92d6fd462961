#include "platform/adsdk/AdKit.h"

#include <vector>

#include "platform/adsdk/TestAdNetwork.h"
#include "platform/host/Host.h"

namespace Engine {
namespace {
enum class InitState { None, Initializing, Done };
InitState state = InitState::None;  // main thread
std::vector<std::function<void(const AdKitInitStatus&)>> waiting;

void CallOnDelivery(std::function<void(const AdKitInitStatus&)> completion) {
  if (!completion) return;
  TestAdNetwork::Deliver([completion = std::move(completion)] { completion(AdKitInitStatus{}); });
}
}  // namespace

void ResetAdKitState() {
  state = InitState::None;
  waiting.clear();
}

void AdKit::Initialize(std::function<void(const AdKitInitStatus&)> completion) {
  TestAdNetwork::Record("AdKit", "init", "");
  if (state == InitState::Done) {
    CallOnDelivery(std::move(completion));
    return;
  }
  waiting.push_back(std::move(completion));
  if (state == InitState::Initializing) return;
  state = InitState::Initializing;
  TestAdNetwork::After(TestAdNetwork::Config().initLatency, [] {
    state = InitState::Done;
    auto batch = std::move(waiting);
    waiting.clear();
    for (auto& c : batch) CallOnDelivery(std::move(c));
  });
}

bool AdKit::IsInitialized() { return state == InitState::Done; }

void AdKit::RunOnMainThread(std::function<void()> action) {
  if (MainThreadQueue* queue = TestAdNetwork::DeliveryQueue()) {
    queue->Post(std::move(action));
    return;
  }
  Host::Current().Queue().Post(std::move(action));
}

}  // namespace Engine
