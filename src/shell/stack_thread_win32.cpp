#include "shell/stack_thread.hpp"

#include <windows.h>

#include <process.h>

#include <string>

namespace zavrek::shell {
namespace {

struct Job {
    const char* name;
    const std::function<void()>* work;
};

// SetThreadDescription arrived with Windows 10 1607; looked up, so that a
// system without it still runs the work, unnamed.
void name_this_thread(const char* name) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto describe = kernel == nullptr ? nullptr
                                            : reinterpret_cast<Describe>(reinterpret_cast<void*>(
                                                  GetProcAddress(kernel, "SetThreadDescription")));
    if (describe != nullptr) {
        const std::wstring wide(name, name + std::char_traits<char>::length(name));
        describe(GetCurrentThread(), wide.c_str());
    }
}

unsigned __stdcall run_job(void* data) {
    const auto* job = static_cast<const Job*>(data);
    name_this_thread(job->name);
    (*job->work)();
    return 0;
}

} // namespace

bool run_on_thread_and_wait(std::size_t stack_bytes, const char* name,
                            const std::function<void()>& work) {
    Job job{name, &work};
    // The size is the stack's reserve, as the executable's header gives the
    // main thread's.
    const auto thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_job, &job,
                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (thread == nullptr) {
        return false;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}

} // namespace zavrek::shell
