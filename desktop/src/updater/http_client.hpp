#pragma once
// Fetching the manifest and the download. Only HTTPS with the certificate and host name checked
// (libcurl's defaults, never switched off), redirects to HTTPS only, and a size limit per fetch.

#include <cstddef>
#include <string>

#include "commands/failure_text.hpp"

namespace tembrivol::updater {

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // The body of a successful answer; an error for any failure, an answer other than 2xx or a
    // body longer than `max_bytes`.
    virtual commands::TextResult<std::string> fetch(const std::string& url, std::size_t max_bytes) = 0;
};

class CurlHttpClient final : public HttpClient {
public:
    // `plain_http_on_loopback` also lets "http://127.0.0.1:<port>/..." through, for tests against
    // a local server; the program never sets it.
    explicit CurlHttpClient(bool plain_http_on_loopback = false) : plain_http_on_loopback_(plain_http_on_loopback) {}
    commands::TextResult<std::string> fetch(const std::string& url, std::size_t max_bytes) override;

private:
    bool plain_http_on_loopback_;
};

}  // namespace tembrivol::updater
