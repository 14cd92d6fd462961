// Readable names of C++ types, for log lines and object names.
//
//   TypeName<Quillfen::AppCore>()      -> "Quillfen::AppCore"
//   ShortTypeName<Quillfen::AppCore>() -> "AppCore"
#pragma once

#include <string>
#include <typeinfo>

namespace Engine {

std::string Demangle(const char* mangled);
// Drops namespaces (and the template arguments' namespaces stay as written).
std::string ShortName(const std::string& qualified);

template <class T>
std::string TypeName() { return Demangle(typeid(T).name()); }
template <class T>
std::string ShortTypeName() { return ShortName(TypeName<T>()); }

}  // namespace Engine
