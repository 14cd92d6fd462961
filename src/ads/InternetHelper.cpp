#include "ads/InternetHelper.h"

#include <optional>

#include "platform/host/Host.h"
#include "platform/net/HttpRequest.h"

InternetHelper* InternetHelper::Instance() {
  if (!*instance) Init();
  return instance->Get();
}

void InternetHelper::Instance(InternetHelper* value) { *instance = Engine::Ref<InternetHelper>(value); }

void InternetHelper::Init() {
  Engine::GameObject* go = Engine::GameObject::Create("InternetHelper");
  *instance = Engine::Ref<InternetHelper>(go->AddComponent<InternetHelper>());
}

void InternetHelper::CheckInternetConnection(std::function<void(bool)> result) {
  StartRoutine(ProbeRoutine(std::move(result)));
}

Engine::Routine InternetHelper::ProbeRoutine(std::function<void(bool)> result) {
  bool reachable = false;
  const std::string address = ProbeAddress();
  if (address.empty()) {
    // Unconfigured runs send nothing anywhere; the answer still comes at a later frame.
    co_await Engine::NextFrame{};
  } else {
    Engine::HttpRequest request = Engine::HttpRequest::Get(address);
    request.Send();
    do {
      co_await Engine::NextFrame{};
    } while (!request.IsDone());
    reachable = request.Result() == Engine::HttpResult::Success;
  }
  if (result) result(reachable);
}
