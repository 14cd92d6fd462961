// One-time set-up of the SDL libraries the render layer uses. Internal to qf_render.
#pragma once

namespace Engine::SdlRuntime {

// IMG_Init for PNG and JPEG, once per process.
void EnsureImage();
// Hints every renderer we create should see: smooth scaling of pictures.
void ApplyRenderHints();

}  // namespace Engine::SdlRuntime
