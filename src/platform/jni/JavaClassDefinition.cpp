#include "platform/jni/JavaClassDefinition.h"

#include <algorithm>

namespace Engine::Jni {

bool JavaInstance::IsInstanceOf(const std::string& className) const {
  if (className == "java.lang.Object" || className.empty()) return true;
  if (!cls) return false;
  if (cls->Name() == className) return true;
  const auto& interfaces = cls->Interfaces();
  return std::find(interfaces.begin(), interfaces.end(), className) != interfaces.end();
}

std::string JavaClassDefinition::Method::Signature() const {
  std::string text = result.Name() + " " + name + "(";
  for (std::size_t i = 0; i < parameters.size(); ++i) text += (i ? ", " : "") + parameters[i].Name();
  return text + ")";
}

JavaClassDefinition JavaClassDefinition::Interface(std::string name) {
  JavaClassDefinition definition(std::move(name));
  definition.isInterface_ = true;
  return definition;
}

JavaClassDefinition& JavaClassDefinition::Implements(std::string interfaceName) {
  interfaces_.push_back(std::move(interfaceName));
  return *this;
}

JavaClassDefinition& JavaClassDefinition::AddConstructor(std::vector<JavaType> parameters, ConstructorBody body) {
  constructors_.push_back({std::move(parameters), std::move(body)});
  return *this;
}

JavaClassDefinition& JavaClassDefinition::AddStaticMethod(std::string name, std::vector<JavaType> parameters,
                                                          JavaType result, StaticBody body) {
  Method m;
  m.name = std::move(name);
  m.parameters = std::move(parameters);
  m.result = std::move(result);
  m.isStatic = true;
  m.staticBody = std::move(body);
  methods_.push_back(std::move(m));
  return *this;
}

JavaClassDefinition& JavaClassDefinition::AddMethod(std::string name, std::vector<JavaType> parameters,
                                                    JavaType result, InstanceBody body) {
  Method m;
  m.name = std::move(name);
  m.parameters = std::move(parameters);
  m.result = std::move(result);
  m.instanceBody = std::move(body);
  methods_.push_back(std::move(m));
  return *this;
}

JavaClassDefinition& JavaClassDefinition::AddStaticField(std::string name, JavaType type, FieldGetter get) {
  fields_.push_back({std::move(name), std::move(type), std::move(get)});
  return *this;
}

bool JavaClassDefinition::Accepts(const JavaType& parameter, const JavaValue& arg) {
  if (KindOf(arg) != parameter.kind) return false;
  if (parameter.kind != JavaKind::Object) return true;
  const JavaObject& object = std::get<JavaObject>(arg);
  return object.IsNull() || object.Instance()->IsInstanceOf(parameter.className);
}

namespace {
bool ParametersAccept(const std::vector<JavaType>& parameters, const std::vector<JavaValue>& args) {
  if (parameters.size() != args.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (!JavaClassDefinition::Accepts(parameters[i], args[i])) return false;
  return true;
}
}  // namespace

const JavaClassDefinition::Method* JavaClassDefinition::FindMethod(const std::string& name,
                                                                   const std::vector<JavaValue>& args,
                                                                   const JavaType& result, bool isStatic) const {
  for (const Method& m : methods_)
    if (m.name == name && m.isStatic == isStatic && m.result.kind == result.kind && ParametersAccept(m.parameters, args))
      return &m;
  return nullptr;
}

const JavaClassDefinition::Constructor* JavaClassDefinition::FindConstructor(const std::vector<JavaValue>& args) const {
  for (const Constructor& c : constructors_)
    if (ParametersAccept(c.parameters, args)) return &c;
  return nullptr;
}

const JavaClassDefinition::Field* JavaClassDefinition::FindStaticField(const std::string& name) const {
  for (const Field& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace Engine::Jni
