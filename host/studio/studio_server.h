// The studio's HTTP server: one listening socket (loopback by default), a
// per-launch token, the checks every request passes before it is answered,
// and the compiled-in page. Everything past the checks that is not an asset
// goes to the handler (the API, the plug-in's icons).
//
// A request is answered only when its Host header names the address as
// printed (no DNS rebinding), it carries the token (cookie
// "contorneum-token" or header X-Contorneum-Token; GET /?token= sets the
// cookie), every POST has the page's own Origin, and its body is within the
// limit of its path. Every response carries the content security policy,
// nosniff and no-store.
#ifndef CONTORNEUM_HOST_STUDIO_STUDIO_SERVER_H
#define CONTORNEUM_HOST_STUDIO_STUDIO_SERVER_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/status.h"

namespace contorneum::host {

inline constexpr size_t kStudioOpenBodyLimit = size_t{256} << 20;  // an image or SVG file
inline constexpr size_t kStudioBodyLimit = size_t{64} << 10;       // every other JSON body
inline constexpr const char* kStudioTokenCookie = "contorneum-token";
inline constexpr const char* kStudioTokenHeader = "X-Contorneum-Token";
inline constexpr const char* kStudioContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self'; script-src 'self'; "
    "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

struct StudioRequest {
  std::string method;  // "GET" or "POST"
  std::string path;    // without the query
  std::map<std::string, std::string> query;
  std::string body;
};

struct StudioResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Answers a request that passed every check. Called on the server's threads,
// several at once.
using StudioHandler = std::function<StudioResponse(const StudioRequest&)>;

struct StudioServerOptions {
  std::string address = "127.0.0.1";
  int port = 0;  // 0: one the system chooses
};

class StudioServer {
 public:
  StudioServer(StudioServerOptions options, StudioHandler handler);
  StudioServer(const StudioServer&) = delete;
  StudioServer& operator=(const StudioServer&) = delete;
  ~StudioServer();  // stops

  // Makes the token, binds and listens; connections wait until Serve. The
  // failure names the address.
  [[nodiscard]] Status Listen();
  // "http://HOST:PORT/?token=TOKEN", valid once listening.
  std::string url() const;
  // "http://HOST:PORT", the only Origin a POST may have.
  std::string origin() const;
  // "HOST:PORT", the only Host a request may name.
  const std::string& authority() const;
  const std::string& token() const;
  int port() const;

  // Answers requests until Stop; returns at once when not listening.
  void Serve();
  // Closes the socket and returns once every request in flight is answered.
  // Safe from any thread, more than once.
  void Stop();
  // When the last request arrived (the start of Serve before any).
  std::chrono::steady_clock::time_point lastRequest() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// 128 bits from the kernel's random source as 32 lowercase hex digits.
[[nodiscard]] StatusOr<std::string> NewStudioToken();
// Compares in time that depends on the lengths only, never on where they differ.
bool TokensEqual(std::string_view a, std::string_view b);
// Whether address is an IPv4 or IPv6 loopback address or "localhost".
bool IsLoopbackAddress(const std::string& address);
// The body limit of a POST to path.
size_t StudioBodyLimit(std::string_view path);

}  // namespace contorneum::host

#endif
