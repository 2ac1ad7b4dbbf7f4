/*
 * Performs blocking GET requests through libcurl, either gathering the body in a string or
 * streaming it to handlers. get and download each give follow two callables: one builds a fresh
 * Hop for every request, the other turns the last hop into the result. follow checks the header
 * values and the address, then calls run_hop until an answer is not a redirect. During a hop curl
 * calls on_write, which asks decide_body at the first piece where the body goes. The Hop carries
 * that decision, the counters and a handler's error back to run_hop.
 */
#include "net/http.h"

#include <memory>
#include <mutex>
#include <curl/curl.h>
#include <fmt/format.h>
#include "net/url.h"

namespace net {
namespace {
    // curl's global set-up has to come before the first handle. call_once makes threads that
    // arrive together wait until it has finished.
    void initialise_curl_once()
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    // What RFC 9110 allows in a field value: tab, and bytes from 0x20 upwards except DEL. A CR
    // or LF would let the value start a header of its own.
    bool is_valid_header_value(std::string_view value)
    {
        // The bytes are read as unsigned: as signed chars, those from 0x80 up would be negative,
        // fall below 0x20 and make UTF-8 text fail.
        for (unsigned char byte : value) {
            if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
                return false;
        }
        return true;
    }

    // Runs before any request goes out. The messages name the field but leave out its value, so a
    // token does not end up in an error text.
    Result<void> check_headers(const RequestOptions& options)
    {
        if (!is_valid_header_value(options.user_agent))
            return fail("the user agent holds a control character");
        if (!is_valid_header_value(options.accept))
            return fail("the Accept value holds a control character");
        if (!is_valid_header_value(options.bearer_token))
            return fail("the API token holds a control character");
        return {};
    }

    // Applied to the first address and again to every redirect target. The origin it returns is
    // what run_hop compares to decide on the bearer token.
    Result<Origin> check_address(const std::string& url, const RequestOptions& options)
    {
        auto origin = origin_of(url);
        if (!origin)
            return fail("not a valid web address", url);
        if (origin->scheme == "https")
            return *origin;
        if (origin->scheme == "http" && options.allow_plain_http_for_loopback
            && is_loopback_host(origin->host))
            return *origin;
        return fail(
            fmt::format("refused to fetch over {}: only https is allowed", origin->scheme), url);
    }

    // Other 3xx codes, such as 304, are not followed and count as final answers.
    bool is_redirect_status(long status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    struct EasyDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    struct MultiDeleter {
        void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
    };
    struct ListDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    // One request of a chain of redirects. The body goes to `buffer` (whole-body reads) or to
    // `handlers` (downloads); a redirect's own body goes nowhere.
    struct Hop {
        // Each hop starts Undecided and leaves that state once, when decide_body runs. Refused
        // arises only for downloads, on a status outside 2xx that is not a followed redirect.
        enum class Body { Undecided, Discard, Deliver, Refused };

        // Borrowed from run_hop, which owns the handle; it dangles once run_hop has returned, so a
        // finish callable must not use it.
        CURL* easy = nullptr;
        std::string* buffer = nullptr;
        const DownloadHandlers* handlers = nullptr;
        Body body = Body::Undecided;
        long status = 0;
        // Filled only for downloads; a whole-body hop leaves it empty.
        std::optional<std::uint64_t> content_length;
        std::uint64_t received = 0;
        // on_write can tell curl no more than that it failed, so the handler's own error waits
        // here until run_hop returns it.
        std::optional<Error> handler_error;
        const std::stop_token* stop = nullptr;
    };

    long response_code(CURL* easy)
    {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    // With automatic following off, curl reports here the absolute address it would have gone to.
    // A 302 without a Location header has none and is treated as a final answer.
    bool has_redirect_target(CURL* easy)
    {
        char* target = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
        return target != nullptr && *target != '\0';
    }

    // curl reports -1 when the length is unknown, which becomes an empty value rather than a huge
    // unsigned number.
    std::optional<std::uint64_t> stated_length(CURL* easy)
    {
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(length);
    }

    // Decides, once the headers are in, where the body goes.
    bool decide_body(Hop& hop)
    {
        hop.status = response_code(hop.easy);
        // Redirects are tested before the 2xx check; otherwise a download would refuse a 302
        // instead of following it.
        if (is_redirect_status(hop.status) && has_redirect_target(hop.easy)) {
            hop.body = Hop::Body::Discard;
            return true;
        }
        // Whole-body reads take any status, so the page of a 404 reaches the caller of get.
        if (hop.handlers == nullptr) {
            hop.body = Hop::Body::Deliver;
            return true;
        }
        if (hop.status < 200 || hop.status > 299) {
            hop.body = Hop::Body::Refused;
            return false;
        }
        hop.body = Hop::Body::Deliver;
        hop.content_length = stated_length(hop.easy);
        if (hop.handlers->on_start) {
            if (auto started = hop.handlers->on_start(hop.content_length); !started) {
                hop.handler_error = started.error();
                return false;
            }
        }
        return true;
    }

    // curl takes any return value other than the piece's length as a write error and aborts the
    // transfer, so each 0 below ends the hop.
    std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto& hop = *static_cast<Hop*>(user);
        const std::size_t length = size * count;
        // curl can hand over many pieces between two polls; a stop ends the transfer at the
        // next piece rather than after all that one read brought in.
        if (hop.stop != nullptr && hop.stop->stop_requested())
            return 0;
        if (hop.body == Hop::Body::Undecided && !decide_body(hop))
            return 0; // aborts the transfer
        if (hop.body == Hop::Body::Discard)
            return length;
        if (hop.body != Hop::Body::Deliver)
            return 0;
        // Counted before the handlers run, so on_progress includes the current piece. Discarded
        // redirect bodies never get this far.
        hop.received += length;
        if (hop.buffer != nullptr) {
            hop.buffer->append(data, length);
            return length;
        }
        if (hop.handlers->on_data) {
            if (auto written = hop.handlers->on_data(std::span<const char>(data, length));
                !written) {
                hop.handler_error = written.error();
                return 0;
            }
        }
        if (hop.handlers->on_progress)
            hop.handlers->on_progress(hop.received, hop.content_length);
        return length;
    }

    struct HopResult {
        long status = 0;
        std::string redirect_target; // empty unless the answer is a redirect
        std::string content_type;
        std::optional<std::chrono::seconds> retry_after;
    };

    std::string status_error_text(long status)
    {
        return "HTTP " + status_line(static_cast<int>(status));
    }

    constexpr int poll_bound_ms = 10'000;

    // Runs one request on a multi handle so that a stop request can wake the wait at once.
    Result<HopResult> run_hop(const std::string& url, const Origin& origin,
        const Origin& first_origin, const RequestOptions& options, Hop& hop,
        const std::stop_token& stop)
    {
        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
        if (!easy || !multi)
            return fail("could not set up the HTTP client");
        hop.easy = easy.get();
        hop.stop = &stop;

        curl_slist* header_lines = nullptr;
        auto add_header = [&](const std::string& line) {
            // On failure curl_slist_append returns null and leaves the list as it was, so the old
            // head is kept for later appends and for freeing.
            if (curl_slist* list = curl_slist_append(header_lines, line.c_str()))
                header_lines = list;
        };
        // "Accept:" with no value keeps curl from sending its own "*/*".
        add_header(options.accept.empty() ? std::string("Accept:") : "Accept: " + options.accept);
        // The comparison is with the first origin, not the previous hop's: a chain from A to B and
        // back to A sends the token to A both times and not to B.
        if (!options.bearer_token.empty() && origin == first_origin)
            add_header("Authorization: Bearer " + options.bearer_token);
        // curl does not copy this list, so its owner has to outlive the transfer.
        std::unique_ptr<curl_slist, ListDeleter> headers(header_lines);

        char error_text[CURL_ERROR_SIZE] = {};
        CURL* handle = easy.get();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        // curl must not follow redirects itself: follow has to check each target and drop the
        // token where the origin changes.
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR,
            options.allow_plain_http_for_loopback ? "http,https" : "https");
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for time-outs, which would not suit calls made on worker
        // threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(
            handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_limit);
        curl_easy_setopt(
            handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.low_speed_time.count()));
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_write);
        // curl keeps this pointer, so the hop must stay at the same address until the transfer has
        // ended.
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &hop);
        if (!options.user_agent.empty())
            curl_easy_setopt(handle, CURLOPT_USERAGENT, options.user_agent.c_str());
        if (headers)
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

        curl_multi_add_handle(multi.get(), handle);
        CURLcode outcome = CURLE_OK;
        bool cancelled = false;
        {
            CURLM* waker = multi.get();
            // The inner scope destroys this callback before the multi handle is freed. Its
            // destructor waits for a call still running on another thread, so no wake-up can reach
            // a freed handle.
            std::stop_callback wake(stop, [waker] { curl_multi_wakeup(waker); });
            for (;;) {
                // Tested before the first perform, so a request that was already stopped sends
                // nothing.
                if (stop.stop_requested()) {
                    cancelled = true;
                    break;
                }
                int running = 0;
                if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                    outcome = CURLE_FAILED_INIT;
                    break;
                }
                // No running transfer means this one has ended, well or badly; its result comes
                // only through the message queue.
                if (running == 0) {
                    int queued = 0;
                    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
                        if (message->msg == CURLMSG_DONE)
                            outcome = message->data.result;
                    }
                    break;
                }
                // curl shortens the wait to its own next time-out, and a stop request wakes
                // it, so this bound only backs both up.
                if (curl_multi_poll(multi.get(), nullptr, 0, poll_bound_ms, nullptr) != CURLM_OK) {
                    outcome = CURLE_FAILED_INIT;
                    break;
                }
            }
        }
        curl_multi_remove_handle(multi.get(), handle);

        // The order of these checks matters. When on_write returns 0, curl knows only a write
        // error, so the real cause is looked up in the stop token and the hop first. A download
        // that meets a 404 with a body thus reports the HTTP status, not a failed write.
        if (cancelled || stop.stop_requested())
            return fail("cancelled", url);
        if (hop.handler_error)
            return tl::unexpected(*hop.handler_error);
        if (hop.body == Hop::Body::Refused)
            return fail(status_error_text(hop.status), url);
        if (outcome != CURLE_OK) {
            std::string text = curl_easy_strerror(outcome);
            if (error_text[0] != '\0')
                text += fmt::format(": {}", error_text);
            return fail(text, url);
        }

        HopResult result;
        result.status = response_code(handle);
        if (is_redirect_status(result.status) && has_redirect_target(handle)) {
            char* target = nullptr;
            curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &target);
            // Copied into a string because curl's pointer is valid only as long as the handle,
            // which is freed on return.
            result.redirect_target = target;
            return result;
        }
        char* content_type = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &content_type);
        if (content_type != nullptr)
            result.content_type = content_type;
        curl_off_t retry_after = 0; // seconds; 0 without the header
        // A stated wait of 0 cannot be told from a missing header, and both leave retry_after
        // empty.
        if (curl_easy_getinfo(handle, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK
            && retry_after > 0)
            result.retry_after = std::chrono::seconds(retry_after);
        // The decision is still due here: on_start has to run for an empty 2xx answer, and a
        // download that got a 404 without a body has to fail.
        if (hop.body == Hop::Body::Undecided) {
            // An empty body: the write callback never ran.
            if (!decide_body(hop)) {
                if (hop.handler_error)
                    return tl::unexpected(*hop.handler_error);
                return fail(status_error_text(hop.status), url);
            }
        }
        return result;
    }

    // Follows redirects, rebuilding each hop's state with `make_hop`.
    template <typename T, typename MakeHop, typename Finish>
    Result<T> follow(std::string_view start, const RequestOptions& options,
        const std::stop_token& stop, MakeHop make_hop, Finish finish)
    {
        initialise_curl_once();
        if (auto checked = check_headers(options); !checked)
            return tl::unexpected(checked.error());
        std::string url(start);
        auto first_origin = check_address(url, options);
        if (!first_origin)
            return tl::unexpected(first_origin.error());
        Origin origin = *first_origin;
        // Counts the redirects already followed. With max_redirects at 5, up to six requests go
        // out and the sixth redirect is an error; with 0 the first one is.
        for (int redirects = 0;; ++redirects) {
            Hop hop = make_hop();
            auto result = run_hop(url, origin, *first_origin, options, hop, stop);
            if (!result)
                return tl::unexpected(result.error());
            if (result->redirect_target.empty())
                return finish(std::move(*result), hop, std::move(url));
            if (redirects >= options.max_redirects)
                return fail(fmt::format("more than {} redirects", options.max_redirects), url);
            // The target passes the same checks as the first address before anything is sent to
            // it. The move into url comes afterwards because the error still reads the target.
            auto next_origin = check_address(result->redirect_target, options);
            if (!next_origin)
                return fail("redirected to a refused address: " + next_origin.error().message,
                    result->redirect_target);
            url = std::move(result->redirect_target);
            origin = *next_origin;
        }
    }
}

Result<Response> get(std::string_view url, const RequestOptions& options, std::stop_token stop)
{
    // Lives outside the hops, which only point to it, so it is still there when the finish
    // callable moves it into the response.
    std::string body;
    return follow<Response>(
        url, options, stop,
        [&] {
            body.clear();
            Hop hop;
            hop.buffer = &body;
            return hop;
        },
        [&](HopResult result, Hop&, std::string final_url) -> Result<Response> {
            return Response { static_cast<int>(result.status), std::move(body),
                std::move(result.content_type), std::move(final_url), result.retry_after };
        });
}

// Takes the response by value, so a caller can move it in and a large body need not be copied.
Result<Response> require_success(Response response)
{
    if (!response.is_success())
        return fail(status_error_text(response.status), response.url);
    return response;
}

Result<DownloadSummary> download(std::string_view url, const RequestOptions& options,
    const DownloadHandlers& handlers, std::stop_token stop)
{
    return follow<DownloadSummary>(
        url, options, stop,
        [&] {
            Hop hop;
            // Only a pointer is kept, which is enough because follow returns before the caller's
            // handlers can go away.
            hop.handlers = &handlers;
            return hop;
        },
        [&](HopResult, Hop& hop, std::string) -> Result<DownloadSummary> {
            return DownloadSummary { hop.received, hop.content_length };
        });
}
}
