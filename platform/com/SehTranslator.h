#pragma once
// Hardware faults (access violations and the like) raised inside guarded calls into the CAM
// application become C++ exceptions of this type, so the caller can recover instead of the
// fault taking the whole host process down.
#include <cstdint>

struct SE_Exception {
    std::uint32_t code;
};

namespace vrp {

// Arms the translation for the calling thread. It stays armed for the life of the thread;
// code that can fault must be compiled with -fnon-call-exceptions.
void InstallSehTranslator() noexcept;

// Disarms the calling thread (tests use this to leave a thread as they found it).
void RemoveSehTranslatorForThread() noexcept;

bool SehTranslatorInstalledForThread() noexcept;

// Detaches the process-wide handler; the module calls this before it unloads.
void ShutdownSehTranslator() noexcept;

}  // namespace vrp
