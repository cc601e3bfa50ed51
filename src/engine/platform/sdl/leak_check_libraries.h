#pragma once
// Sanitizer builds only (a no-op elsewhere): keeps every shared library that is loaded now
// mapped until the process ends.
//
// SDL and the GL loaders unload the GL driver (Mesa's libgallium_dri.so, libEGL_mesa,
// libglapi, ...) when the window and the context go. The driver keeps state for the whole
// process in its globals; once it is unmapped, LeakSanitizer's check at exit no longer
// sees those globals, reports what they pointed to as leaked and cannot name the frames of
// the unloaded code. Kept mapped, that memory is reachable as it really is, and what is
// left to report is memory nothing points to any more.
namespace engine {

void keepLibrariesForLeakCheck();

}  // namespace engine
