// The sender's requests in a build without libcurl (the ARM64 cross build): every request
// fails at once, so the game plays offline and keeps its queue.
#include "online/http_client.h"

namespace online {

bool networkBuilt() { return false; }

HttpAnswer send(const HttpRequest&, const std::atomic<bool>&) {
    HttpAnswer a;
    a.failure = "this build has no network library";
    return a;
}

}  // namespace online
