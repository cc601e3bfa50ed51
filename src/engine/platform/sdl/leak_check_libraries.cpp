#include "engine/platform/sdl/leak_check_libraries.h"

#if defined(__SANITIZE_ADDRESS__)
#define DRAGRACE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define DRAGRACE_LEAK_CHECKED 1
#endif
#endif

#if defined(DRAGRACE_LEAK_CHECKED) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace engine {

void keepLibrariesForLeakCheck() {
#if defined(DRAGRACE_LEAK_CHECKED) && defined(__linux__)
    // The names first: dlopen is not called while the loader's list is being walked.
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The program itself has no name and the vDSO no path: neither can be unloaded.
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &paths);
    // RTLD_NOLOAD: only libraries already there; RTLD_NODELETE stays on them after our dlclose.
    for (const std::string& p : paths)
        if (void* handle = dlopen(p.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
#endif
}

}  // namespace engine
