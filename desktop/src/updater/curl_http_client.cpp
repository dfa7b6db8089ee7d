/*
 * Fetches a URL into memory with libcurl, up to a size limit given by the caller. The address is
 * checked first, then a fresh handle is set up, run and cleaned up within the one call. The write
 * callback gathers the bytes in a local Body, which also records whether the limit stopped the
 * transfer.
 */
#include <curl/curl.h>

#include "updater/http_client.hpp"

namespace tembrivol::updater {
namespace {

struct Body {
    std::string bytes;
    std::size_t limit = 0;
    bool too_long = false;
};

size_t collect(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<Body*>(target);
    const size_t n = size * count;
    // With a limit of 10 and 8 bytes held, a chunk of 2 still fits, while a chunk of 3 is refused
    // whole.
    if (body->bytes.size() + n > body->limit) {
        body->too_long = true;
        return 0;  // aborts the transfer
    }
    body->bytes.append(data, n);
    return n;
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

commands::TextResult<std::string> CurlHttpClient::fetch(const std::string& url, std::size_t max_bytes) {
    // A static local is initialised once, even with concurrent callers; a failure is remembered
    // and fails later fetches too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) return commands::fail_text("libcurl cannot start");
    const bool loopback = plain_http_on_loopback_ && starts_with(url, "http://127.0.0.1:");
    if (!starts_with(url, "https://") && !loopback) {
        return commands::fail_text("updates are fetched over HTTPS only: " + url);
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return commands::fail_text("libcurl cannot start");
    Body body{{}, max_bytes, false};
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
    // Redirects may lead only to HTTPS, even when the first request was plain HTTP on loopback.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Turns HTTP statuses of 400 and above into errors, so an error page is not returned as the
    // body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // Give up on a stalled transfer: less than 1 KiB/s for 60 s.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1024L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps libcurl from using signals for timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Tested before the result code, because the aborted transfer also reports a write error,
    // which would hide the real reason.
    if (body.too_long) return commands::fail_text("the answer from " + url + " is too long");
    if (result != CURLE_OK) {
        // The buffer starts empty and libcurl may leave it so; the general text for the code then
        // stands in.
        return commands::fail_text(std::string("cannot fetch ") + url + ": " +
                                   (error_text[0] != '\0' ? error_text : curl_easy_strerror(result)));
    }
    return std::move(body.bytes);
}

}  // namespace tembrivol::updater
