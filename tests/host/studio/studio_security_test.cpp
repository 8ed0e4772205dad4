// The server's checks, over real sockets: a request is answered only with the
// token, the printed Host, the page's Origin on POST and a body within its
// limit; nothing but the compiled-in page is served, and only on the address
// bound.
#include <gtest/gtest.h>
#include <httplib.h>

#include <set>
#include <thread>

#include "studio/studio_server.h"

namespace contorneum::host {
namespace {

// Starts a real StudioServer with default options for each fixture test and sends it requests
// through httplib clients. The handler echoes the path with status 200, so a 200 on an API path
// shows that the request passed the server's own checks and got as far as the handler. SetUp
// listens before it starts the serving thread, since the port, token and origin that tests put
// into requests are asked of the server. TearDown stops the server and then joins the thread. The
// two tests at the end call the loopback and token comparison helpers without a server.
class StudioSecurityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<StudioServer>(StudioServerOptions{}, [](const StudioRequest& request) {
      return StudioResponse{200, "application/json", "{\"path\": \"" + request.path + "\"}", {}};
    });
    // The bind happens on the test thread, so port() is settled before a test builds its first
    // client, however far the serving thread has got by then.
    ASSERT_TRUE(server_->Listen().ok());
    serving_ = std::thread([this] { server_->Serve(); });
  }
  void TearDown() override {
    // Stop comes before join: the thread ends when Serve returns, so joining first would wait for
    // ever.
    server_->Stop();
    serving_.join();
  }

  httplib::Client Client(const std::string& address = "127.0.0.1") {
    httplib::Client client(address, server_->port());
    // Five seconds each, so that a server that does not answer fails the test instead of hanging
    // it.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client;
  }
  httplib::Headers Token() { return {{kStudioTokenHeader, server_->token()}}; }
  // What a POST needs: the token and the page's own origin. Token() alone is enough for a GET.
  httplib::Headers Acting() {
    return {{kStudioTokenHeader, server_->token()}, {"Origin", server_->origin()}};
  }

  std::unique_ptr<StudioServer> server_;
  std::thread serving_;
};

TEST_F(StudioSecurityTest, TheAddressIsPrintedWithANewTokenOf128RandomBits) {
  EXPECT_EQ(server_->url(),
            "http://127.0.0.1:" + std::to_string(server_->port()) + "/?token=" + server_->token());
  // The set starts with the server's own token, so the eight new ones must differ from it as well
  // as from each other: 1 + 8 = 9 at the end, and a single repeat would leave 8.
  std::set<std::string> tokens{server_->token()};
  for (int i = 0; i < 8; ++i) {
    StatusOr<std::string> token = NewStudioToken();
    ASSERT_TRUE(token.ok());
    // 32 hexadecimal digits at 4 bits each make the 128 bits.
    EXPECT_EQ(token.value().size(), 32u);
    EXPECT_EQ(token.value().find_first_not_of("0123456789abcdef"), std::string::npos);
    tokens.insert(token.value());
  }
  EXPECT_EQ(tokens.size(), 9u);
}

TEST_F(StudioSecurityTest, RequestsAreAnsweredOnlyWithTokenHostAndOrigin) {
  const std::string port = std::to_string(server_->port());
  const std::string cookie = std::string(kStudioTokenCookie) + "=" + server_->token();
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    httplib::Headers headers;
    int status;
  };
  // httplib fills in Host itself when the headers have none, so just the cases about Host name it.
  // Those cases carry the right token, so their 403 comes from the Host check; the cross-origin
  // cases do the same for Origin. The short token is the real one without its first digit, 31 of
  // 32. The cookie case puts another cookie in front, so the server has to find its own in the
  // list.
  const Case cases[] = {
      {"no token", "GET", "/api/state", {}, 403},
      {"wrong token", "GET", "/api/state", {{kStudioTokenHeader, std::string(32, '0')}}, 403},
      {"token one digit short", "GET", "/api/state", {{kStudioTokenHeader, server_->token().substr(1)}}, 403},
      {"token in the header", "GET", "/api/state", Token(), 200},
      {"token in the cookie", "GET", "/api/state", {{"Cookie", "other=1; " + cookie}}, 200},
      {"the page without token", "GET", "/", {}, 403},
      {"an asset without token", "GET", "/index.html", {}, 403},
      {"wrong host",
       "GET",
       "/api/state",
       {{kStudioTokenHeader, server_->token()}, {"Host", "evil.example:" + port}},
       403},
      {"host without port",
       "GET",
       "/api/state",
       {{kStudioTokenHeader, server_->token()}, {"Host", "127.0.0.1"}},
       403},
      {"localhost for 127.0.0.1",
       "GET",
       "/api/state",
       {{kStudioTokenHeader, server_->token()}, {"Host", "localhost:" + port}},
       403},
      {"post without origin", "POST", "/api/undo", Token(), 403},
      {"cross-origin post",
       "POST",
       "/api/undo",
       {{kStudioTokenHeader, server_->token()}, {"Origin", "http://evil.example"}},
       403},
      {"post from another port",
       "POST",
       "/api/undo",
       {{kStudioTokenHeader, server_->token()}, {"Origin", "http://127.0.0.1:1"}},
       403},
      {"post with origin and token", "POST", "/api/undo", Acting(), 200},
      {"post with origin, no token", "POST", "/api/undo", {{"Origin", server_->origin()}}, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Client client = Client();
    const httplib::Result result = std::string(c.method) == "GET"
                                       ? client.Get(c.path, c.headers)
                                       : client.Post(c.path, c.headers, "{}", "application/json");
    // A refusal still arrives as a result with a status. An empty result means that the exchange
    // itself failed, and it must not be dereferenced.
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
    // The policy comes with refusals too.
    EXPECT_EQ(result->get_header_value("Content-Security-Policy"), kStudioContentSecurityPolicy);
    // nosniff keeps a browser from guessing another type from the body, and no-store keeps the
    // answer out of caches.
    EXPECT_EQ(result->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");
  }
}

TEST_F(StudioSecurityTest, TheTokenInTheAddressSetsAStrictCookieAndRedirects) {
  httplib::Client client = Client();
  // The client does not follow redirects unless told to, so the test sees the 303 itself. A
  // browser follows it with a GET of "/", which no longer has the token in its address.
  const httplib::Result right = client.Get("/?token=" + server_->token());
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 303);
  EXPECT_EQ(right->get_header_value("Location"), "/");
  // HttpOnly hides the cookie from scripts, and SameSite=Strict keeps it off requests that other
  // sites start. The whole string is compared, so the order of the attributes counts too.
  EXPECT_EQ(right->get_header_value("Set-Cookie"),
            std::string(kStudioTokenCookie) + "=" + server_->token() + "; HttpOnly; SameSite=Strict; Path=/");

  const httplib::Result wrong = client.Get("/?token=" + std::string(32, 'a'));
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 403);
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));
}

TEST_F(StudioSecurityTest, BodiesAboveTheirPathsLimitAreRefused) {
  struct Case {
    const char* name;
    const char* path;
    size_t size;
    bool chunked;
    int status;
  };
  // The limit is inclusive: exactly kStudioBodyLimit bytes pass and one more gives 413. The open
  // path has a larger limit of its own, so four times the JSON limit passes there, with a declared
  // length or in chunks.
  const Case cases[] = {
      {"a JSON body at the limit", "/api/layer", kStudioBodyLimit, false, 200},
      {"a JSON body one byte over", "/api/layer", kStudioBodyLimit + 1, false, 413},
      {"a chunked JSON body over", "/api/palette", kStudioBodyLimit + 4096, true, 413},
      {"a file within the open limit", "/api/open?name=a.png", 4 * kStudioBodyLimit, false, 200},
      {"a chunked file within the open limit", "/api/open?name=a.png", 4 * kStudioBodyLimit, true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Client client = Client();
    const std::string body(c.size, ' ');
    // A content provider given without a length makes httplib send the body in chunks. No total is
    // declared then, so the server can learn the size only by counting what arrives.
    httplib::Result result = c.chunked
                                 ? client.Post(
                                       c.path, Acting(),
                                       [&body](size_t offset, httplib::DataSink& sink) {
                                         // offset counts the bytes already sent. done() ends the
                                         // chunked body, and returning true tells httplib that the
                                         // provider has not failed.
                                         if (offset >= body.size()) {
                                           sink.done();
                                           return true;
                                         }
                                         const size_t length = std::min<size_t>(8192, body.size() - offset);
                                         return sink.write(body.data() + offset, length);
                                       },
                                       "application/octet-stream")
                                 : client.Post(c.path, Acting(), body, "application/octet-stream");
    // Only a case that expects 413 may end without a response; a lost connection in a 200 case
    // still fails below.
    if (c.status == 413 && !result) continue;  // the server may close before the body is sent
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
  }
  // Above the open limit, by its declared length alone.
  httplib::Client client = Client();
  httplib::Headers headers = Acting();
  headers.emplace("Content-Length", std::to_string(kStudioOpenBodyLimit + 1));
  const httplib::Result result = client.Post(
      "/api/open?name=a.png", headers, [](size_t, httplib::DataSink& sink) { return sink.write(" ", 1); },
      "application/octet-stream");
  // A connection closed without a response is accepted here as well. What fails is a response with
  // any other status.
  if (result) {
    EXPECT_EQ(result->status, 413);
  }
}

TEST_F(StudioSecurityTest, OnlyTheCompiledInPageIsServed) {
  struct Case {
    const char* path;
    int status;
  };
  // Every request carries the token, so a 404 is about the path and not about access. "%2e" is an
  // encoded dot, which makes the fourth path "/../../etc/passwd" once decoded.
  const Case cases[] = {
      {"/", 200},
      {"/index.html", 200},
      {"/../CMakeLists.txt", 404},
      {"/%2e%2e/%2e%2e/etc/passwd", 404},
      {"/etc/passwd", 404},
      {"/studio_server.cpp", 404},
      {"/api/state", 200},  // the handler's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    httplib::Client client = Client();
    const httplib::Result result = client.Get(c.path, Token());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    // The handler answers /api/state as JSON, so the HTML type is expected of the page's two paths
    // only.
    if (c.status == 200 && std::string(c.path) != "/api/state") {
      EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
    }
  }
}

TEST_F(StudioSecurityTest, NoOtherLocalAddressIsAnswered) {
  httplib::Client other = Client("127.0.0.2");
  httplib::Headers headers = Token();
  // The Host is the one the server expects, so a wrong Host cannot be why the request goes
  // unanswered. The address connected to is the only difference.
  headers.emplace("Host", server_->authority());
  const httplib::Result result = other.Get("/api/state", headers);
  // No response at all is wanted, so even a 403 would fail. The message is built only on failure,
  // when there is a result to read the status from.
  EXPECT_FALSE(result) << "answered with " << result->status;
}

TEST(StudioAddressTest, LoopbackAddressesAreTold) {
  for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
    EXPECT_TRUE(IsLoopbackAddress(address)) << address;
  for (const char* address : {"0.0.0.0", "192.168.1.4", "::", "example.org", "128.0.0.1"})
    EXPECT_FALSE(IsLoopbackAddress(address)) << address;
}

TEST(StudioTokenTest, TokensCompareEqualOnlyWhenEqual) {
  // The unequal pairs differ in the last digit alone or in length, so a comparison that stopped at
  // the shorter string would be caught.
  EXPECT_TRUE(TokensEqual("0123abcd", "0123abcd"));
  EXPECT_FALSE(TokensEqual("0123abcd", "0123abce"));
  EXPECT_FALSE(TokensEqual("0123abcd", "0123abc"));
  EXPECT_FALSE(TokensEqual("", "0"));
}

}  // namespace
}  // namespace contorneum::host
