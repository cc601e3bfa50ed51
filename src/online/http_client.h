#pragma once
// One HTTP request to the online service, made on the sender's thread (never the frame's).
// Every request has a connect limit, a total limit and a cap on the answer's size; a request
// can be cut short from another thread (the game's exit). Nothing here is logged: the
// caller says what failed, and the token never reaches the log.
#include <atomic>
#include <cstddef>
#include <string>

namespace online {

struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;             // the whole address, scheme to query
    std::string token;           // sent as "Authorization: Bearer" when not empty
    std::string contentType;     // of `body`, for a POST
    std::string body;
    double connectSeconds = 3.0;
    double totalSeconds = 12.0;
    std::size_t maxAnswerBytes = 256 * 1024;
};

struct HttpAnswer {
    int status = 0;      // the HTTP status; 0 when no answer came (see `failure`)
    std::string body;    // at most maxAnswerBytes
    std::string failure; // why no usable answer came, in English, for the log
    bool reached() const { return status != 0; }
};

// Sends the request and waits for its answer (or its limits). `cancel` set from another
// thread ends it within a fraction of a second.
HttpAnswer send(const HttpRequest& request, const std::atomic<bool>& cancel);

// False in a build without a network library (the answer is then always "no network").
bool networkBuilt();

}  // namespace online
