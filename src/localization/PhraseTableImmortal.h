// Keeps the object that carries it alive across scene loads, and allows one such object: a later
// one (the same scene loaded again) destroys its own object at once. Main thread only.
#pragma once

#include "platform/host/Component.h"

namespace Language {

class PhraseTableImmortal : public Engine::Behaviour {
 public:
  // The surviving instance.
  static inline Engine::Ref<PhraseTableImmortal> ll;

 protected:
  void OnCreate() override;
};

}  // namespace Language
