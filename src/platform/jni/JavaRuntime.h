// The in-process stand-in for the Java side of the bridge: the classes that can be called by name.
//
// Built in: the player activity holder (kActivityHolder), whose static field "currentActivity" is
// the one activity object of the process (class kActivityClass), as the engine's player holds it
// on a phone. Everything else is registered by whoever provides it (DesktopClasses.h registers
// the desktop implementations of the app's plugin classes; tests register fakes).
//
//   JavaRuntime::Register(JavaClassDefinition("org.example.Clock").AddStaticMethod(...));
//   JavaClass cls("org.example.Clock");    // throws JavaException when not registered
//
// Any thread; registration is usually done on the main thread before the classes are used.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/jni/JavaClassDefinition.h"

namespace Engine::Jni {

class JavaRuntime {
 public:
  static constexpr const char* kActivityHolder = "engine.PlayerActivityHolder";
  static constexpr const char* kActivityClass = "engine.Activity";
  static constexpr const char* kCurrentActivityField = "currentActivity";

  // Adds a class, or replaces the one of the same name. Handles made earlier keep the old one.
  static void Register(JavaClassDefinition definition);
  static void Unregister(const std::string& name);
  static bool IsRegistered(const std::string& name);
  // Throws JavaException (java.lang.ClassNotFoundException) when `name` is not registered.
  static std::shared_ptr<const JavaClassDefinition> FindClass(const std::string& name);
  static std::vector<std::string> RegisteredNames();
  // Forgets every class but the built-in ones (for tests).
  static void ResetToBuiltIns();

  // JavaObject and JavaClass handles not yet released.
  static long LiveHandles();
};

}  // namespace Engine::Jni
