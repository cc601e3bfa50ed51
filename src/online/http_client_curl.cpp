/*
 * Sends one HTTP request through libcurl, which is opened at run time instead of being linked. The
 * first send() loads the library and fills a table of function pointers that later calls share.
 * Each call has its own handle and header list, collects the body in onData() under a size cap and
 * watches the cancel flag in onProgress(). The caller gets either a status with a body, or status
 * 0 with a reason.
 */
#include <curl/curl.h>
#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "engine/core/log.h"

#include "online/http_client.h"

namespace online {

namespace {

// What the two callbacks share with send(). It lives on that function's stack, which is enough
// because the transfer blocks until it is over.
struct Transfer {
    std::string* body;
    std::size_t max;
    bool tooLong = false;
    const std::atomic<bool>* cancel;
};

std::size_t onData(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * n;
    // Tested before appending, so the body never exceeds the cap. With a cap of 100 and 90 held,
    // 10 more bytes fit and 11 end the transfer.
    if (t->body->size() + bytes > t->max) {
        t->tooLong = true;
        return 0;  // curl ends the transfer
    }
    t->body->append(data, bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

// The library is opened at the first request: a game that never goes online does not map it
// and the TLS libraries it brings (about 5 MB resident).
struct Curl {
    // decltype takes each signature from curl's header without creating a link-time reference to
    // the function.
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

const Curl* openCurl() {
    // RTLD_NOW resolves the symbols here, so an incomplete library fails at opening and not in the
    // middle of a request.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        engine::Log::warning(std::string("Online: the network library cannot be opened, played offline: ") +
                             (why ? why : "libcurl.so.4"));
        return nullptr;
    }
    static Curl c;
    bool complete = true;
    // Looks up one function and remembers whether any was missing; a single gap makes the whole
    // library unusable.
    auto find = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        complete = complete && fn;
    };
    decltype(&curl_global_init) global_init = nullptr;
    find(global_init, "curl_global_init");
    find(c.easy_init, "curl_easy_init");
    find(c.easy_setopt, "curl_easy_setopt");
    find(c.easy_perform, "curl_easy_perform");
    find(c.easy_getinfo, "curl_easy_getinfo");
    find(c.easy_strerror, "curl_easy_strerror");
    find(c.easy_cleanup, "curl_easy_cleanup");
    find(c.slist_append, "curl_slist_append");
    find(c.slist_free_all, "curl_slist_free_all");
    // The order matters: global_init may be null, and is called only when every lookup succeeded.
    if (!complete || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        engine::Log::warning("Online: the network library does not start, played offline");
        return nullptr;
    }
    return &c;
}

const Curl* curl() {
    // A failure is kept too: the null pointer stays, and later requests fail without trying to
    // open the library again.
    static const Curl* const opened = openCurl();  // once, whichever thread asks first
    return opened;
}

}  // namespace

bool networkBuilt() { return true; }

HttpAnswer send(const HttpRequest& r, const std::atomic<bool>& cancel) {
    HttpAnswer a;
    const Curl* lib = curl();
    if (!lib) {
        a.failure = "the network library cannot be opened";
        return a;
    }
    CURL* c = lib->easy_init();
    if (!c) {
        a.failure = "the network library could not start";
        return a;
    }
    Transfer t{&a.body, r.maxAnswerBytes, false, &cancel};
    curl_slist* headers = nullptr;
    std::string auth;
    if (!r.token.empty()) {
        auth = "Authorization: Bearer " + r.token;
        // curl copies the string into the list, so the local text need not outlive the call.
        headers = lib->slist_append(headers, auth.c_str());
    }
    if (r.method == "POST") {
        const std::string type = "Content-Type: " + (r.contentType.empty() ? std::string("application/octet-stream") : r.contentType);
        headers = lib->slist_append(headers, type.c_str());
        // Options go through variable arguments, so each number must have exactly the type curl
        // reads: long or curl_off_t.
        lib->easy_setopt(c, CURLOPT_POST, 1L);
        // curl does not copy this data: `r.body` must stay unchanged until the transfer ends. The
        // explicit size lets it contain zero bytes.
        lib->easy_setopt(c, CURLOPT_POSTFIELDS, r.body.data());
        lib->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }
    headers = lib->slist_append(headers, "Expect:");  // no 100-continue round trip
    lib->easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    lib->easy_setopt(c, CURLOPT_URL, r.url.c_str());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status goes back to the caller.
    lib->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from a resolver thread
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectSeconds * 1000));
    lib->easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(r.totalSeconds * 1000));
    // Refuses at once when the server announces too large a size; onData() covers answers whose
    // size is not announced.
    lib->easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxAnswerBytes));
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default, and without them the cancel flag would not be read.
    lib->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    lib->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    const CURLcode rc = lib->easy_perform(c);
    // An HTTP error such as 404 is still a completed transfer, returned with its status and body.
    if (rc == CURLE_OK) {
        long status = 0;
        lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        a.status = static_cast<int>(status);
    } else {
        // Drops a partly received body; the status stays 0, so reached() is false.
        a.body.clear();
        a.failure = t.tooLong ? "the answer was too long" : cancel.load() ? "cancelled" : lib->easy_strerror(rc);
    }
    lib->slist_free_all(headers);
    lib->easy_cleanup(c);
    return a;
}

}  // namespace online
