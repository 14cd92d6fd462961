#include "ads/TextDownloader.h"

#include "platform/host/Host.h"
#include "platform/net/HttpRequest.h"

TextDownloader* TextDownloader::Instance() {
  if (!instance) Init();
  return instance.Get();
}

void TextDownloader::Instance(TextDownloader* value) { instance = Engine::Ref<TextDownloader>(value); }

void TextDownloader::Init() {
  Engine::GameObject* go = Engine::GameObject::Create("TextDownloader");
  instance = Engine::Ref<TextDownloader>(go->AddComponent<TextDownloader>());
}

void TextDownloader::DownloadConfig(const std::string& url, std::function<void(std::optional<std::string>)> callback) {
  StartRoutine(DownloadRoutine(url, std::move(callback)));
}

Engine::Routine TextDownloader::DownloadRoutine(std::string url,
                                                std::function<void(std::optional<std::string>)> callback) {
  std::optional<std::string> body;
  {
    // The client's default time limits apply, so a stalled server cannot hold the caller forever.
    Engine::HttpRequest request = Engine::HttpRequest::Get(std::move(url));
    request.Send();
    // The answer always comes at a later frame, even when the request failed inside Send.
    do {
      co_await Engine::NextFrame{};
    } while (!request.IsDone());
    if (request.Result() == Engine::HttpResult::Success) body = request.Text();
  }
  if (callback) callback(std::move(body));
}
