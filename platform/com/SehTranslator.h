#pragma once
// Hardware faults (access violations and the like) raised inside guarded calls into the CAM
// application become C++ exceptions of this type, so the caller can recover instead of the
// fault taking the whole host process down.
#include <cstdint>

struct SE_Exception {
    std::uint32_t code;
};

namespace vrp {

// Installs the translation for the calling thread (the add-in does so when it connects). It
// stays installed for the life of the thread, but only translates inside a FaultGuardScope:
// faults that the host's own code raises and handles elsewhere on the thread are left alone.
// Code that can fault must be compiled with -fnon-call-exceptions.
void InstallSehTranslator() noexcept;

// Uninstalls it for the calling thread (tests use this to leave a thread as they found it).
void RemoveSehTranslatorForThread() noexcept;

bool SehTranslatorInstalledForThread() noexcept;

// While one lives on a thread with the translator installed, a hardware fault in this thread
// is thrown as SE_Exception from the faulting frame. Scopes nest.
class FaultGuardScope {
public:
    FaultGuardScope() noexcept;
    ~FaultGuardScope();
    FaultGuardScope(const FaultGuardScope&) = delete;
    FaultGuardScope& operator=(const FaultGuardScope&) = delete;
};

// Detaches the process-wide handler; the module calls this before it unloads.
void ShutdownSehTranslator() noexcept;

}  // namespace vrp
