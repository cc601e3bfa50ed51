/*
 * Gives Resources its file access through SDL: a test for existence, a read of the whole file and
 * a read of its first bytes. Each function opens its own handle, which Rw closes on every return
 * path, and useSdlFiles installs the three as one table.
 */
#include "engine/platform/sdl/sdl_files.h"

#include <algorithm>
#include <memory>

#include <SDL.h>

namespace engine {

namespace {
struct RwCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using Rw = std::unique_ptr<SDL_RWops, RwCloser>;
}  // namespace

bool sdlFileExists(const std::string& file) {
    const Rw rw(SDL_RWFromFile(file.c_str(), "rb"));
    // A file whose size SDL cannot tell counts as missing, just as sdlReadFile refuses it.
    return rw && SDL_RWsize(rw.get()) >= 0;
}

bool sdlReadFile(const std::string& file, std::vector<unsigned char>& out) {
    const Rw rw(SDL_RWFromFile(file.c_str(), "rb"));
    if (!rw) return false;
    const Sint64 size = SDL_RWsize(rw.get());
    if (size < 0) return false;
    // Allocated once at the file's size; SDL_RWread may return less than asked, so it loops.
    out.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t n = SDL_RWread(rw.get(), out.data() + done, 1, out.size() - done);
        // Zero means the end or an error, and without this test the loop would never finish. The
        // buffer already has its full size by then, so its contents count only after a true
        // result.
        if (n == 0) return false;
        done += n;
    }
    return true;
}

namespace {
bool sdlReadHead(const std::string& file, std::size_t n, std::vector<unsigned char>& out, std::uint64_t& size) {
    const Rw rw(SDL_RWFromFile(file.c_str(), "rb"));
    if (!rw) return false;
    const Sint64 total = SDL_RWsize(rw.get());
    if (total < 0) return false;
    size = static_cast<std::uint64_t>(total);
    // size reports the whole file while out holds at most n bytes. Asking for 64 bytes of a
    // 20-byte file gives 20 and still succeeds.
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(n, size)));
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t got = SDL_RWread(rw.get(), out.data() + done, 1, out.size() - done);
        if (got == 0) return false;
        done += got;
    }
    return true;
}

}  // namespace

const Resources::FileSource kSdlFiles{sdlFileExists, sdlReadFile, sdlReadHead};

void useSdlFiles() { Resources::setFileSource(&kSdlFiles); }

}  // namespace engine
