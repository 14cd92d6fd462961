#include "platform/scene/SceneLoader.h"

#include <filesystem>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/fs/AtomicFile.h"
#include "platform/host/PerHost.h"
#include "platform/text/JsonDepth.h"

namespace Engine {
namespace {

// The loader copies, expands and prints values by recursion, so a text nested deeper than any
// scene needs would overflow the stack.
constexpr int kMaxDepth = 256;

// The assets folder of the host's last scene load: where its pictures and clips are found.
PerHost<std::string> assetsDirOfHost;

std::string Describe(const Json& v) {
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Line and column of a byte offset, for parse errors.
std::pair<size_t, size_t> LineColumn(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') { ++line; column = 1; }
    else ++column;
  }
  return {line, column};
}

void Substitute(Json& node, const Json& params) {
  auto replace = [&](std::string s) {
    for (auto it = params.begin(); it != params.end(); ++it) {
      std::string key = "{{" + it.key() + "}}";
      std::string value = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
      for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
        s.replace(at, key.size(), value);
    }
    return s;
  };
  if (node.is_string()) {
    // A string that is exactly one placeholder takes the parameter's own JSON type.
    const std::string& text = node.get_ref<const std::string&>();
    if (text.size() > 4 && text.starts_with("{{") && text.ends_with("}}")) {
      std::string key = text.substr(2, text.size() - 4);
      if (params.contains(key)) {
        node = params[key];
        return;
      }
    }
    node = replace(node.get<std::string>());
  } else if (node.is_array()) {
    for (auto& child : node) Substitute(child, params);
  } else if (node.is_object()) {
    Json out = Json::object();
    for (auto it = node.begin(); it != node.end(); ++it) {
      Json value = it.value();
      Substitute(value, params);
      out[replace(it.key())] = std::move(value);
    }
    node = std::move(out);
  }
}

class Loader final : public BindContext {
 public:
  Loader(const TypeRegistry& registry, Host& host, std::string file, std::string assetsDir)
      : registry_(registry), host_(host), file_(std::move(file)), assetsDir_(std::move(assetsDir)) {}

  void Load(const Json& doc) {
    if (!doc.is_object()) Fail("the file must hold a JSON object with \"objects\"");
    if (doc.contains("templates")) {
      if (!doc["templates"].is_object()) Fail("\"templates\" must be an object");
      templates_ = &doc["templates"];
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects" && it.key() != "templates") Fail("unknown top-level member \"" + it.key() + "\"");
    if (!doc.contains("objects") || !doc["objects"].is_array()) Fail("\"objects\" must be an array");
    for (const auto& node : doc["objects"]) Build(node, nullptr, 0);
    // References, once every object exists.
    for (size_t i = 0; i < deferred_.size(); ++i) {
      location_ = deferred_[i].first;
      deferred_[i].second();
    }
  }

  [[noreturn]] void Fail(const std::string& message) override {
    throw SceneError(location_.empty() ? fmt::format("{}: {}", file_, message)
                                       : fmt::format("{}: {}: {}", file_, location_, message));
  }

  GameObject* ResolveObject(const std::string& path) override {
    bool anchored = !path.empty() && path[0] == '/';
    std::string_view query = anchored ? std::string_view(path).substr(1) : std::string_view(path);
    std::vector<std::string_view> names = SplitObjectPath(query);
    std::vector<GameObject*> matches;
    for (GameObject* o : made_) {
      if (anchored ? o->Path() == query : MatchesObjectPath(o, names)) matches.push_back(o);
    }
    if (matches.empty()) {
      // Objects made before this file (those that survive loads) may be named too.
      for (GameObject* o : host_.FindByPath(query)) matches.push_back(o);
    }
    if (matches.empty()) Fail("no object matches the path '" + path + "'");
    if (matches.size() > 1)
      Fail(fmt::format("the path '{}' is ambiguous: '{}' and '{}' both match", path, matches[0]->Path(),
                       matches[1]->Path()));
    return matches[0];
  }

  void Defer(std::function<void()> work) override { deferred_.emplace_back(location_, std::move(work)); }
  const std::string& AssetsDir() const override { return assetsDir_; }
  void PushLocation(const std::string& part) override {
    stack_.push_back(location_.size());
    location_ += part;
  }
  void PopLocation() override {
    location_.resize(stack_.back());
    stack_.pop_back();
  }

 private:
  Json Expand(const Json& node, int depth) {
    if (!node.is_object()) Fail("an object entry must be a JSON object, not " + Describe(node));
    if (!node.contains("template")) return node;
    if (depth > 8) Fail("templates nest too deeply");
    const Json& name = node["template"];
    if (!name.is_string()) Fail("\"template\" must name a template");
    if (!templates_ || !templates_->contains(name.get<std::string>()))
      Fail("unknown template \"" + name.get<std::string>() + "\"");
    Json out = (*templates_)[name.get<std::string>()];
    if (node.contains("params")) {
      if (!node["params"].is_object()) Fail("\"params\" must be an object");
      Substitute(out, node["params"]);
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (it.key() == "template" || it.key() == "params") continue;
      if (it.key() != "name" && it.key() != "active") Fail("a template use may set only name, active and params");
      out[it.key()] = it.value();
    }
    return Expand(out, depth + 1);
  }

  void Build(const Json& raw, GameObject* parent, int depth) {
    if (depth > 64) Fail("objects nest too deeply");
    Json node = Expand(raw, 0);
    std::string saved = location_;
    if (!node.contains("name") || !node["name"].is_string() || node["name"].get<std::string>().empty())
      Fail("every object needs a non-empty \"name\"");
    std::string name = node["name"].get<std::string>();
    if (name.find('/') != std::string::npos) Fail("object name '" + name + "' must not contain '/'");
    // Templates multiply: a small file must not be able to ask for billions of objects.
    if (made_.size() >= SceneLoader::kMaxObjects)
      Fail(fmt::format("the scene makes more than {} objects", SceneLoader::kMaxObjects));
    GameObject* go = host_.CreateObject(name, parent);
    made_.push_back(go);
    location_ = go->Path();
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& key = it.key();
      if (key == "name") continue;
      if (key == "active") {
        if (!it.value().is_boolean()) Fail("\"active\" must be true or false");
        go->SetActive(it.value().get<bool>());  // no hooks while loading
      } else if (key == "components") {
        if (!it.value().is_array()) Fail("\"components\" must be an array");
        for (const auto& c : it.value()) AddComponent(go, c);
      } else if (key != "children") {
        Fail("unknown member \"" + key + "\" (objects have name, active, components, children)");
      }
    }
    if (node.contains("children")) {
      if (!node["children"].is_array()) Fail("\"children\" must be an array");
      for (const auto& child : node["children"]) Build(child, go, depth + 1);
    }
    location_ = saved;
  }

  void AddComponent(GameObject* go, const Json& node) {
    std::string objectPath = go->Path();
    if (!node.is_object() || !node.contains("type") || !node["type"].is_string())
      Fail("a component needs a \"type\"");
    std::string typeName = node["type"].get<std::string>();
    const ComponentType* type = registry_.Find(typeName);
    if (!type) Fail("unknown component type \"" + typeName + "\"");
    std::shared_ptr<Component> component = type->create();
    // Loading: the host runs no hooks until the whole file is in place.
    go->AddComponentInstance(component);
    void* self = type->self(component.get());
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (it.key() == "type") continue;
      location_ = objectPath + ": " + typeName + "." + it.key();
      if (it.key() == "enabled") {
        if (!it.value().is_boolean()) Fail("\"enabled\" must be true or false");
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        if (!behaviour) Fail("this component cannot be disabled");
        behaviour->SetEnabled(it.value().get<bool>());
        continue;
      }
      const FieldBinder* field = type->FindField(it.key());
      if (!field) Fail("unknown field");
      field->bind(self, it.value(), *this);
    }
    location_ = objectPath;
  }

  const TypeRegistry& registry_;
  Host& host_;
  std::string file_;
  std::string assetsDir_;
  const Json* templates_ = nullptr;
  std::string location_;
  std::vector<size_t> stack_;
  std::vector<GameObject*> made_;
  std::vector<std::pair<std::string, std::function<void()>>> deferred_;
};

}  // namespace

// ---------------------------------------------------------------- registry and traits

std::string AssetPath::FullPath() const {
  if (path.empty()) return {};
  const std::string* dir = assetsDirOfHost.Find();
  return (std::filesystem::path(dir ? *dir : std::string()) / path).string();
}

const FieldBinder* ComponentType::FindField(std::string_view field) const {
  for (const auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : types_) out.push_back(name);
  return out;
}

namespace detail {
void WrongType(BindContext& ctx, const char* expected, const Json& got) {
  ctx.Fail(fmt::format("expected {}, got {}", expected, Describe(got)));
  throw SceneError("unreachable");  // Fail never returns; this keeps the compiler sure of it
}

float ReadFloat(const Json& v, BindContext& ctx) {
  if (!v.is_number()) WrongType(ctx, "a number", v);
  return v.get<float>();
}

void ReadFloats(const Json& v, float* out, size_t n, BindContext& ctx, const char* what) {
  if (!v.is_array() || v.size() != n) WrongType(ctx, what, v);
  for (size_t i = 0; i < n; ++i) out[i] = ReadFloat(v[i], ctx);
}
}  // namespace detail

void FieldTraits<int>::Read(const Json& v, int& f, BindContext& ctx) {
  if (!v.is_number_integer()) detail::WrongType(ctx, "an integer", v);
  long long n = v.get<long long>();
  if (n < INT32_MIN || n > INT32_MAX) ctx.Fail("the integer " + std::to_string(n) + " is out of range");
  f = static_cast<int>(n);
}

void FieldTraits<Color>::Read(const Json& v, Color& f, BindContext& ctx) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    auto hex = [&](size_t at) -> float {
      unsigned value = 0;
      for (size_t i = at; i < at + 2; ++i) {
        char c = s[i];
        value = value * 16 + static_cast<unsigned>(c >= '0' && c <= '9' ? c - '0'
                                                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                          : 99);
      }
      if (value > 255) ctx.Fail("bad colour \"" + s + "\" (expected #RRGGBB or #RRGGBBAA)");
      return static_cast<float>(value) / 255.0f;
    };
    if (s.size() != 7 && s.size() != 9) ctx.Fail("bad colour \"" + s + "\" (expected #RRGGBB or #RRGGBBAA)");
    if (s[0] != '#') ctx.Fail("bad colour \"" + s + "\" (expected #RRGGBB or #RRGGBBAA)");
    f = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) c[i] = detail::ReadFloat(v[i], ctx);
    f = {c[0], c[1], c[2], c[3]};
    return;
  }
  detail::WrongType(ctx, "a colour (\"#RRGGBB\" or [r, g, b, a])", v);
}

void FieldTraits<AssetPath>::Read(const Json& v, AssetPath& f, BindContext& ctx) {
  if (v.is_null()) { f = {}; return; }
  if (!v.is_string()) detail::WrongType(ctx, "a path under the assets folder", v);
  std::string p = v.get<std::string>();
  std::filesystem::path rel(p);
  bool escapes = rel.is_absolute();
  for (const auto& part : rel)
    if (part == "..") escapes = true;
  if (escapes) ctx.Fail("the asset path '" + p + "' must stay inside the assets folder");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(ctx.AssetsDir()) / rel, ec))
    ctx.Fail("the asset '" + p + "' does not exist under " + ctx.AssetsDir());
  f.path = p;
}

// ---------------------------------------------------------------- loader

SceneLoader::SceneLoader(const TypeRegistry& registry, std::string assetsDir)
    : registry_(registry), assetsDir_(std::move(assetsDir)) {}

void SceneLoader::LoadFile(Host& host, const std::string& path) const {
  Fs::ReadResult file = Fs::ReadRegularFile(path, kMaxFileBytes);
  if (file.status != Fs::ReadStatus::Ok) throw SceneError(path + ": cannot read the scene file: " + file.reason);
  LoadText(host, file.bytes, path);
}

void SceneLoader::LoadText(Host& host, std::string_view text, const std::string& displayName) const {
  Json doc;
  try {
    doc = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    auto [line, column] = LineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string what = e.what();
    if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
    throw SceneError(fmt::format("{}:{}:{}: {}", displayName, line, column, what));
  } catch (const Json::exception& e) {
    // A number past the range of a double, say: the reader names it but gives no position.
    throw SceneError(fmt::format("{}: {}", displayName, e.what()));
  }
  if (NestsDeeperThan(doc, kMaxDepth))
    throw SceneError(fmt::format("{}: arrays and objects nest more than {} levels deep", displayName, kMaxDepth));
  assetsDirOfHost.For(host) = assetsDir_;
  host.BeginLoad();
  try {
    Loader loader(registry_, host, displayName, assetsDir_);
    loader.Load(doc);
  } catch (...) {
    host.AbortLoad();
    throw;
  }
  host.FinishLoad();
}

}  // namespace Engine
