// Component types that a scene file can name, with their authored fields.
//
// A component class describes its fields in a static Describe; a derived class inherits its
// base's fields. Field types: bool, int, float, double, std::string, Vector2/3/4, Color, enums
// (by number, or by name where EnumNames is specialised), std::vector of any field type, records
// (classes with their own static Describe), Ref<T> to a component or GameObject by object path,
// AssetPath, and std::optional of any of them (null is absent). Other layers add types by specialising FieldTraits.
//
//   class BasePopup : public Engine::Behaviour {
//    public:
//     static void Describe(Engine::FieldBuilder<BasePopup>& f) {
//       f.Field("closeButton", &BasePopup::closeButton).Field("withAnimation", &BasePopup::withAnimation);
//     }
//   };
//   class MainMenu : public BasePopup {
//    public:
//     static void Describe(Engine::FieldBuilder<MainMenu>& f) { f.Inherit<BasePopup>().Field(...); }
//   };
//   registry.Register<MainMenu>();      // named "MainMenu" in scene files
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/Component.h"
#include "platform/host/GameObject.h"
#include "platform/host/Math.h"
#include "platform/host/Object.h"

namespace Engine {

using Json = nlohmann::json;

// An authored error in a scene file; the message names the file, the object path and the field.
struct SceneError : std::runtime_error {
  explicit SceneError(const std::string& what) : std::runtime_error(what) {}
};

// A file under the app's assets folder, named relative to it ("pictures/flag_en.png").
struct AssetPath {
  std::string path;
  bool empty() const { return path.empty(); }
  // The absolute path under the current assets folder.
  std::string FullPath() const;
  friend bool operator==(const AssetPath&, const AssetPath&) = default;
};

// What binding one field may need: where it is (for messages), the objects of the scene being
// loaded, and work deferred until every object exists (references).
class BindContext {
 public:
  virtual ~BindContext() = default;
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
  // The one object that `path` names in the scene being loaded; fails when none or several do.
  virtual GameObject* ResolveObject(const std::string& path) = 0;
  virtual void Defer(std::function<void()> work) = 0;
  virtual const std::string& AssetsDir() const = 0;
  // Narrows the location for messages about an element ("links[2]").
  virtual void PushLocation(const std::string& part) = 0;
  virtual void PopLocation() = 0;
};

template <class E>
struct EnumNames {
  // Specialise with: static constexpr std::pair<const char*, E> values[] = {{"Append", E::Append}, ...};
};

template <class F, class = void>
struct FieldTraits;  // static void Read(const Json& value, F& field, BindContext& ctx);

struct FieldBinder {
  std::string name;
  std::function<void(void* self, const Json& value, BindContext& ctx)> bind;
};

template <class C>
class FieldBuilder {
 public:
  explicit FieldBuilder(std::vector<FieldBinder>& fields) : fields_(fields) {}

  template <class M, class F>
  FieldBuilder& Field(std::string name, F M::*member) {
    static_assert(std::is_base_of_v<M, C> || std::is_same_v<M, C>);
    fields_.push_back({std::move(name), [member](void* self, const Json& value, BindContext& ctx) {
                         FieldTraits<F>::Read(value, static_cast<C*>(self)->*member, ctx);
                       }});
    return *this;
  }

  // Adds the fields that base class B describes.
  template <class B>
  FieldBuilder& Inherit() {
    static_assert(std::is_base_of_v<B, C>);
    std::vector<FieldBinder> inherited;
    FieldBuilder<B> builder(inherited);
    B::Describe(builder);
    for (auto& f : inherited) {
      fields_.push_back({f.name, [bind = std::move(f.bind)](void* self, const Json& value, BindContext& ctx) {
                           bind(static_cast<B*>(static_cast<C*>(self)), value, ctx);
                         }});
    }
    return *this;
  }

 private:
  std::vector<FieldBinder>& fields_;
};

template <class C>
concept Describable = requires(FieldBuilder<C>& b) { C::Describe(b); };

struct ComponentType {
  std::string name;
  std::function<std::shared_ptr<Component>()> create;
  std::function<void*(Component*)> self;  // the component as its own class, for its binders
  std::vector<FieldBinder> fields;
  const FieldBinder* FindField(std::string_view field) const;
};

class TypeRegistry {
 public:
  template <class C>
  void Register(std::string name = ShortTypeName<C>()) {
    static_assert(std::is_base_of_v<Component, C>);
    ComponentType type;
    type.name = name;
    type.create = [] { return std::make_shared<C>(); };
    type.self = [](Component* c) -> void* { return static_cast<C*>(c); };
    if constexpr (Describable<C>) {
      FieldBuilder<C> builder(type.fields);
      C::Describe(builder);
    }
    types_[std::move(name)] = std::move(type);
  }
  const ComponentType* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, ComponentType, std::less<>> types_;
};

// ---------------------------------------------------------------- field traits

namespace detail {
[[noreturn]] void WrongType(BindContext& ctx, const char* expected, const Json& got);
float ReadFloat(const Json& v, BindContext& ctx);
void ReadFloats(const Json& v, float* out, size_t n, BindContext& ctx, const char* what);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static void Read(const Json& v, bool& f, BindContext& ctx) {
    if (!v.is_boolean()) detail::WrongType(ctx, "true or false", v);
    f = v.get<bool>();
  }
};

template <>
struct FieldTraits<int> {
  static void Read(const Json& v, int& f, BindContext& ctx);
};

template <>
struct FieldTraits<float> {
  static void Read(const Json& v, float& f, BindContext& ctx) { f = detail::ReadFloat(v, ctx); }
};

template <>
struct FieldTraits<double> {
  static void Read(const Json& v, double& f, BindContext& ctx) {
    if (!v.is_number()) detail::WrongType(ctx, "a number", v);
    f = v.get<double>();
  }
};

template <>
struct FieldTraits<std::string> {
  static void Read(const Json& v, std::string& f, BindContext& ctx) {
    if (v.is_null()) { f.clear(); return; }
    if (!v.is_string()) detail::WrongType(ctx, "a string", v);
    f = v.get<std::string>();
  }
};

template <>
struct FieldTraits<Vector2> {
  static void Read(const Json& v, Vector2& f, BindContext& ctx) { detail::ReadFloats(v, &f.x, 2, ctx, "[x, y]"); }
};
template <>
struct FieldTraits<Vector3> {
  static void Read(const Json& v, Vector3& f, BindContext& ctx) { detail::ReadFloats(v, &f.x, 3, ctx, "[x, y, z]"); }
};
template <>
struct FieldTraits<Vector4> {
  static void Read(const Json& v, Vector4& f, BindContext& ctx) { detail::ReadFloats(v, &f.x, 4, ctx, "[x, y, z, w]"); }
};

// A colour: "#RRGGBB", "#RRGGBBAA", or [r, g, b] / [r, g, b, a] with channels from 0 to 1.
template <>
struct FieldTraits<Color> {
  static void Read(const Json& v, Color& f, BindContext& ctx);
};

template <>
struct FieldTraits<AssetPath> {
  static void Read(const Json& v, AssetPath& f, BindContext& ctx);
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& v, E& f, BindContext& ctx) {
    if (v.is_number_integer()) {
      f = static_cast<E>(v.get<long long>());
      return;
    }
    if constexpr (requires { EnumNames<E>::values; }) {
      if (v.is_string()) {
        std::string s = v.get<std::string>();
        for (const auto& [name, value] : EnumNames<E>::values)
          if (s == name) { f = value; return; }
        std::string names;
        for (const auto& [name, value] : EnumNames<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
        ctx.Fail("unknown value \"" + s + "\" (expected one of " + names + ")");
      }
      detail::WrongType(ctx, "a number or a name", v);
    } else {
      detail::WrongType(ctx, "a number", v);
    }
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void Read(const Json& v, std::vector<T>& f, BindContext& ctx) {
    if (v.is_null()) { f.clear(); return; }
    if (!v.is_array()) detail::WrongType(ctx, "an array", v);
    f.clear();
    f.resize(v.size());  // sized first: deferred references keep pointing at the elements
    for (size_t i = 0; i < v.size(); ++i) {
      ctx.PushLocation("[" + std::to_string(i) + "]");
      FieldTraits<T>::Read(v[i], f[i], ctx);
      ctx.PopLocation();
    }
  }
};

// A record: a JSON object whose members are the record's described fields.
template <class R>
struct FieldTraits<R, std::enable_if_t<Describable<R> && !std::is_base_of_v<Component, R>>> {
  static void Read(const Json& v, R& f, BindContext& ctx) {
    if (!v.is_object()) detail::WrongType(ctx, "an object", v);
    static const std::vector<FieldBinder> fields = [] {
      std::vector<FieldBinder> out;
      FieldBuilder<R> builder(out);
      R::Describe(builder);
      return out;
    }();
    for (auto it = v.begin(); it != v.end(); ++it) {
      const FieldBinder* binder = nullptr;
      for (const auto& b : fields)
        if (b.name == it.key()) binder = &b;
      ctx.PushLocation("." + it.key());
      if (!binder) ctx.Fail("unknown field");
      binder->bind(&f, it.value(), ctx);
      ctx.PopLocation();
    }
  }
};

// A value that may be absent: null is absent, anything else is read as the value.
template <class T>
struct FieldTraits<std::optional<T>> {
  static void Read(const Json& v, std::optional<T>& f, BindContext& ctx) {
    if (v.is_null()) {
      f.reset();
      return;
    }
    f.emplace();
    FieldTraits<T>::Read(v, *f, ctx);
  }
};

// A reference: the path of an object ("mainMenuScreen/closeBtn"), or null. For a component type,
// the first component of that type on the object.
template <class T>
struct FieldTraits<Ref<T>> {
  static void Read(const Json& v, Ref<T>& f, BindContext& ctx) {
    if (v.is_null()) { f = nullptr; return; }
    if (!v.is_string()) detail::WrongType(ctx, "an object path or null", v);
    std::string path = v.get<std::string>();
    Ref<T>* field = &f;
    BindContext* context = &ctx;
    ctx.Defer([field, path, context] {
      GameObject* go = context->ResolveObject(path);
      if constexpr (std::is_same_v<T, GameObject>) {
        *field = Ref<GameObject>(go);
      } else {
        T* component = go->GetComponent<T>();
        if (!component) context->Fail("object '" + go->Path() + "' has no " + ShortTypeName<T>());
        *field = Ref<T>(component);
      }
    });
  }
};

}  // namespace Engine
