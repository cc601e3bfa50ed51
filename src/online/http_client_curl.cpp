#include <curl/curl.h>

#include <mutex>

#include "online/http_client.h"

namespace online {

namespace {

struct Transfer {
    std::string* body;
    std::size_t max;
    bool tooLong = false;
    const std::atomic<bool>* cancel;
};

std::size_t onData(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * n;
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

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool networkBuilt() { return true; }

HttpAnswer send(const HttpRequest& r, const std::atomic<bool>& cancel) {
    globalInit();
    HttpAnswer a;
    CURL* c = curl_easy_init();
    if (!c) {
        a.failure = "the network library could not start";
        return a;
    }
    Transfer t{&a.body, r.maxAnswerBytes, false, &cancel};
    curl_slist* headers = nullptr;
    std::string auth;
    if (!r.token.empty()) {
        auth = "Authorization: Bearer " + r.token;
        headers = curl_slist_append(headers, auth.c_str());
    }
    if (r.method == "POST") {
        const std::string type = "Content-Type: " + (r.contentType.empty() ? std::string("application/octet-stream") : r.contentType);
        headers = curl_slist_append(headers, type.c_str());
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from a resolver thread
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectSeconds * 1000));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(r.totalSeconds * 1000));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        a.status = static_cast<int>(status);
    } else {
        a.body.clear();
        a.failure = t.tooLong ? "the answer was too long" : cancel.load() ? "cancelled" : curl_easy_strerror(rc);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return a;
}

}  // namespace online
