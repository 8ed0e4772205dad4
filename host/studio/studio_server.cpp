/*
 * Runs the HTTP server between the page and a handler supplied by the caller. Listen makes the
 * token, binds the port and fixes the authority that requests must name; Serve then blocks in
 * httplib's loop until Stop. Each request passes Check before it is routed, and Answer then either
 * returns an embedded file or passes the request to the handler. Requests run on a thread pool, so
 * the handler must bear concurrent calls, while the token and authority stay fixed once Serve
 * begins.
 */
#include "studio/studio_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "studio/studio_assets.h"

namespace contorneum::host {
namespace {

// Enough for the page's long poll, its mouse messages and a download at once.
constexpr size_t kServerThreads = 16;

// Only these three icon prefixes go to the handler; another icon, such as "/icons/undo.svg", is
// looked up among the embedded files.
bool IsApiPath(std::string_view path) {
  return path.starts_with("/api/") || path.starts_with("/icons/tool-") ||
         path.starts_with("/icons/picture-") || path.starts_with("/icons/cursor-");
}

// The value of cookie name in a Cookie header, or empty.
std::string CookieValue(const std::string& header, std::string_view name) {
  // Walks the pairs between semicolons and returns the first match. Requiring '=' right after the
  // name keeps "ab=1" from answering for "a", and the size test comes first so that the index
  // stays inside the pair.
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find(';', at);
    if (end == std::string::npos) end = header.size();
    std::string_view pair = std::string_view(header).substr(at, end - at);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    at = end + 1;
  }
  return {};
}

// The message is put into the JSON unescaped, so it must contain no quote, backslash or control
// character.
void Refuse(httplib::Response& response, int status, const char* message) {
  response.status = status;
  response.set_content(std::string("{\"ok\": false, \"error\": \"") + message + "\"}", "application/json");
}

}  // namespace

StatusOr<std::string> NewStudioToken() {
  uint8_t bytes[16];
  size_t filled = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // until the array is full.
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Status::Failure(std::string("cannot read random bytes: ") + std::strerror(errno));
    filled += static_cast<size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (uint8_t byte : bytes) {
    // High half first: 0xA7 becomes "a7". The 16 bytes give 32 hex digits, which need no escaping
    // in a URL or a cookie.
    token += kHex[byte >> 4];
    token += kHex[byte & 0xF];
  }
  return token;
}

bool TokensEqual(std::string_view a, std::string_view b) {
  // Returning early here reveals only that the lengths differ, not where the contents do.
  if (a.size() != b.size()) return false;
  // volatile keeps the compiler from ending the loop at the first difference.
  volatile uint8_t difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference = difference | static_cast<uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

bool IsLoopbackAddress(const std::string& address) {
  if (address == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

size_t StudioBodyLimit(std::string_view path) {
  return path == "/api/open" ? kStudioOpenBodyLimit : kStudioBodyLimit;
}

struct StudioServer::Impl {
  StudioServerOptions options;
  StudioHandler handler;
  httplib::Server server;
  std::string token;
  std::string authority;
  int port = -1;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> serving{false};
  // Steady-clock ticks, atomic because pool threads write them while lastRequest() may read from
  // another thread.
  std::atomic<int64_t> lastRequest{0};

  void Touch() { lastRequest = std::chrono::steady_clock::now().time_since_epoch().count(); }

  // Host, token, Origin and the declared length; anything refused here is
  // answered without reading its body.
  httplib::Server::HandlerResponse Check(const httplib::Request& request, httplib::Response& response) {
    Touch();
    // An exact comparison, port included. A page loaded under another host name that resolves to
    // this address sends that name and is refused.
    if (request.get_header_value("Host") != authority) {
      Refuse(response, 403, "wrong host");
      return httplib::Server::HandlerResponse::Handled;
    }
    // The first visit has no cookie yet, so this exchange must come before the general token
    // check. It trades the token in the URL for a cookie, and the redirect to "/" takes the token
    // out of the address bar.
    if (request.method == "GET" && request.path == "/" && request.has_param("token")) {
      if (!TokensEqual(request.get_param_value("token"), token)) {
        Refuse(response, 403, "wrong token");
      } else {
        response.set_header("Set-Cookie", std::string(kStudioTokenCookie) + "=" + token +
                                              "; HttpOnly; SameSite=Strict; Path=/");
        response.set_redirect("/", 303);
      }
      return httplib::Server::HandlerResponse::Handled;
    }
    // The header wins when both are present: a wrong header is refused even beside a valid cookie.
    // With neither, the empty string fails on length.
    const std::string presented = request.has_header(kStudioTokenHeader)
                                      ? request.get_header_value(kStudioTokenHeader)
                                      : CookieValue(request.get_header_value("Cookie"), kStudioTokenCookie);
    if (!TokensEqual(presented, token)) {
      Refuse(response, 403, "no token");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (request.method != "GET" && request.method != "HEAD") {
      // A missing Origin reads as an empty string and is refused too, so a client that is not a
      // browser must send it as well.
      if (request.get_header_value("Origin") != "http://" + authority) {
        Refuse(response, 403, "wrong origin");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (request.has_header("Content-Length") &&
          request.get_header_value<uint64_t>("Content-Length") > StudioBodyLimit(request.path)) {
        Refuse(response, 413, "body too large");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void Answer(const httplib::Request& request, httplib::Response& response, std::string body) {
    if (request.method == "GET" && !IsApiPath(request.path)) {
      const StudioAsset* asset = FindStudioAsset(request.path);
      if (asset == nullptr) {
        Refuse(response, 404, "not found");
        return;
      }
      response.set_content(asset->bytes.data(), asset->bytes.size(), std::string(asset->contentType));
      return;
    }
    StudioRequest studioRequest{request.method, request.path, {}, std::move(body)};
    for (const auto& [name, value] : request.params) studioRequest.query.emplace(name, value);
    const StudioResponse answer = handler(studioRequest);
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    response.set_content(answer.body, answer.contentType);
  }

  void Install() {
    // httplib takes ownership of the returned queue and deletes it.
    server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    server.set_default_headers({
        {"Content-Security-Policy", kStudioContentSecurityPolicy},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"},
    });
    // The open limit is the largest; every other path is held to its own
    // while its body is read.
    server.set_payload_max_length(kStudioOpenBodyLimit);
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      return Check(request, response);
    });
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Answer(request, response, {});
    });
    // A body without a declared length (chunked) is counted as it arrives.
    server.Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
      const size_t limit = StudioBodyLimit(request.path);
      std::string body;
      if (!request.has_header("Content-Length") &&
          request.get_header_value("Transfer-Encoding") != "chunked") {
        Answer(request, response, {});  // a POST without a body
        return;
      }
      bool tooLarge = false;
      const bool read = reader([&](const char* data, size_t length) {
        // Tested before appending, so body never grows past the limit.
        if (body.size() + length > limit) {
          tooLarge = true;
          return false;
        }
        body.append(data, length);
        return true;
      });
      // Tested before read, because stopping the reader for size also makes it return false, and
      // that must give 413 rather than 400.
      if (tooLarge) {
        Refuse(response, 413, "body too large");
      } else if (!read) {
        Refuse(response, 400, "the body could not be read");
      } else {
        Answer(request, response, std::move(body));
      }
    });
    server.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Answer(request, response, request.body);
    });
  }
};

StudioServer::StudioServer(StudioServerOptions options, StudioHandler handler)
    : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->handler = std::move(handler);
  impl_->Install();
}

// Stop does not wait for Serve to return, so a thread running Serve must be stopped and joined
// before the server is destroyed.
StudioServer::~StudioServer() {
  Stop();
}

// Must succeed before Serve, url() or origin() is of use. Port 0 asks the system for a free port,
// and the port actually bound goes into the authority.
Status StudioServer::Listen() {
  StatusOr<std::string> token = NewStudioToken();
  if (!token.ok()) return token.status();
  impl_->token = token.value();
  const std::string& address = impl_->options.address;
  int port = impl_->options.port;
  if (port == 0) {
    port = impl_->server.bind_to_any_port(address);
  } else if (!impl_->server.bind_to_port(address, port)) {
    port = -1;
  }
  if (port <= 0) {
    return Status::Failure("cannot listen on " + address +
                           (impl_->options.port ? ":" + std::to_string(impl_->options.port) : "") +
                           (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
  }
  impl_->port = port;
  // An IPv6 address needs brackets to set it apart from the port: "::1" with port 8123 gives
  // "[::1]:8123", the form a browser sends in Host.
  const bool v6 = address.find(':') != std::string::npos;
  impl_->authority = (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
  impl_->Touch();
  return Status();
}

std::string StudioServer::url() const {
  return origin() + "/?token=" + impl_->token;
}

std::string StudioServer::origin() const {
  return "http://" + impl_->authority;
}

const std::string& StudioServer::authority() const {
  return impl_->authority;
}

const std::string& StudioServer::token() const {
  return impl_->token;
}

int StudioServer::port() const {
  return impl_->port;
}

void StudioServer::Serve() {
  if (impl_->port <= 0) return;
  // Set before stopRequested is read, while Stop writes stopRequested before it reads serving.
  // Whichever way the two threads interleave, either Serve sees the request and skips the loop, or
  // Stop sees serving and waits for the loop to run.
  impl_->serving = true;
  if (!impl_->stopRequested) {
    impl_->Touch();
    impl_->server.listen_after_bind();
  }
  impl_->serving = false;
}

void StudioServer::Stop() {
  // Never reset, so a stopped server does not serve again, and a Stop that comes before Serve
  // still holds.
  impl_->stopRequested = true;
  // httplib ignores a stop before its loop runs: wait for the loop to start.
  while (impl_->serving && !impl_->server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->server.stop();
}

std::chrono::steady_clock::time_point StudioServer::lastRequest() const {
  return std::chrono::steady_clock::time_point(
      std::chrono::steady_clock::duration(impl_->lastRequest.load()));
}

}  // namespace contorneum::host
