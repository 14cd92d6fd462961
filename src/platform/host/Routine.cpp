#include "platform/host/Routine.h"

#include "platform/host/Clock.h"
#include "platform/host/Host.h"

namespace Engine {

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSeconds wait) {
  Clock& clock = Host::Current().clock();
  state->wait = RoutineState::Wait::Seconds;
  state->wakeTime = clock.Time() + static_cast<double>(wait.seconds);
  state->suspendFrame = clock.FrameCount();
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
  state->wait = RoutineState::Wait::Frame;
  state->suspendFrame = Host::Current().clock().FrameCount();
  return {};
}

}  // namespace Engine
