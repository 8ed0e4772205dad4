// The session through the page's API, in process, with the real plug-in
// module: the Vectorize tool's click, undo, cancel, saving, and the modal
// error dialog that holds the host thread until the page answers it.
#include "studio/studio_session.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "formats/image_document.h"
#include "formats/png_writer.h"
#include "studio/studio_api.h"

// Calls StudioApi::Handle directly with requests built by hand, so no socket is involved. Start()
// makes a session around the plug-in module and puts the API on top of it, and small helpers send
// what the page would send: choose a tool, press, release. A release that leads to a long run or a
// modal dialog does not return until that is over, so those tests send it from a second thread and
// follow the state from the first. One test also runs the command line program and compares its
// files with what the session saves.
extern char** environ;

namespace contorneum::host {
namespace {

using Json = nlohmann::json;

// An index into the state's "tools" array, and the number that /api/tool takes.
constexpr int32_t kVectorizeTool = 0;
constexpr int32_t kErrorDialogId = 16051;
// Long enough for a loaded machine under the sanitizers; a pass never waits it.
constexpr auto kPatience = std::chrono::seconds(60);

// A PNG of width x height whose pixel (x, row) is colour(x, row).
std::string Png(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour) {
  RasterImage image;
  EXPECT_TRUE(AllocateRaster(image, RasterFormat{RasterColorSpace::kRgb, 8, false}, width, height).ok());
  for (int32_t row = 0; row < height; ++row) {
    uint8_t* pixels = image.raster.RowData(row);
    for (int32_t x = 0; x < width; ++x) {
      // The colour is 0xRRGGBB: 0x123456 would store 0x12, 0x34 and 0x56 at 3 * x and the two
      // bytes after it. Pixels are asked for row by row from left to right, which matters to a
      // colour function that draws from a random generator.
      const uint32_t c = colour(x, row);
      pixels[3 * x] = static_cast<uint8_t>(c >> 16);
      pixels[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      pixels[3 * x + 2] = static_cast<uint8_t>(c);
    }
  }
  StatusOr<std::vector<uint8_t>> png = EncodePng(image.raster);
  EXPECT_TRUE(png.ok()) << png.message();
  return std::string(png.value().begin(), png.value().end());
}

// A dark disc on white.
std::string Disc(int32_t side) {
  return Png(side, side, [side](int32_t x, int32_t row) {
    // Doubled coordinates keep the centre on whole numbers. With side 64 the bound is 64 * 64 / 2
    // = 2048, so on the middle row dx may reach 44 (1936) but not 46 (2116). That makes x from 10
    // to 54 dark, while the corner, at 8192, is white.
    const int32_t dx = 2 * x - side;
    const int32_t dy = 2 * row - side;
    return dx * dx + dy * dy < side * side / 2 ? 0x202020u : 0xFFFFFFu;
  });
}

// Nothing runs until a test calls Start(), which lets each test choose its own set-up. api_ is
// built on *session_ and declared after it, so it is destroyed first; keep that order.
class StudioSessionTest : public ::testing::Test {
 protected:
  void Start(std::function<void(Host&)> beforeStartup = {}) {
    StudioSessionOptions options;
    options.module = CONTORNEUM_PLUGIN_MODULE_PATH;
    // The hook hands a test the Host, which the dialog tests use to put a preference in place
    // before they open an image.
    options.beforeStartup = std::move(beforeStartup);
    session_ = std::make_unique<StudioSession>(options);
    const Status started = session_->Start();
    ASSERT_TRUE(started.ok()) << started.message();
    api_ = std::make_unique<StudioApi>(*session_);
  }
  void TearDown() override {
    // A test may have stopped the session already, as the quit test does, so Stop has to bear a
    // second call.
    if (session_) session_->Stop();
  }

  StudioResponse Get(const std::string& path, std::map<std::string, std::string> query = {}) {
    return api_->Handle(StudioRequest{"GET", path, std::move(query), {}});
  }
  // Expects status 200, which an action that fails also gives, with "ok" false in the body. Tests
  // that look for another status, such as 409, call Handle themselves.
  Json Post(const std::string& path, const Json& body = Json::object(),
            std::map<std::string, std::string> query = {}) {
    const StudioResponse response = api_->Handle(StudioRequest{"POST", path, std::move(query), body.dump()});
    EXPECT_EQ(response.status, 200) << path << ": " << response.body;
    return Json::parse(response.body);
  }
  // The body is the file's raw bytes and the name goes in the query. The status is left unchecked,
  // and callers judge by "ok", since some tests open files that must be refused.
  Json Open(const std::string& name, const std::string& bytes) {
    const StudioResponse response = api_->Handle(StudioRequest{"POST", "/api/open", {{"name", name}}, bytes});
    return Json::parse(response.body);
  }
  Json State() { return Json::parse(Get("/api/state").body); }
  std::string Svg() { return Get("/api/document.svg").body; }

  // The tool does its work on the release, so the answer to that request is the one returned.
  Json Click(int32_t tool, double h, double v) {
    EXPECT_EQ(Post("/api/tool", {{"tool", tool}})["ok"], true);
    EXPECT_EQ(Post("/api/mouse", {{"type", "down"}, {"h", h}, {"v", v}, {"zoom", 1}})["ok"], true);
    return Post("/api/mouse", {{"type", "up"}, {"h", h}, {"v", v}, {"zoom", 1}});
  }

  // Waits, through the long poll as the page does, until ready(state).
  Json WaitForState(const std::function<bool(const Json&)>& ready) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    Json state = State();
    while (!ready(state) && std::chrono::steady_clock::now() < end) {
      // Sending the version last seen lets the request wait for a newer state instead of coming
      // straight back with the same one.
      state =
          Json::parse(Get("/api/state", {{"since", std::to_string(state["version"].get<uint64_t>())}}).body);
    }
    // When the time runs out this is the last state seen, with ready still false, so a caller that
    // relies on the condition checks it again.
    return state;
  }

  std::unique_ptr<StudioSession> session_;
  std::unique_ptr<StudioApi> api_;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search goes on one character after each hit, so overlapping hits count: "aa" is found
  // twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(StudioSessionTest, StartsWithTheToolsAndPalettesAndAnEmptyDocument) {
  Start();
  const Json state = State();
  ASSERT_EQ(state["tools"].size(), 7u);
  // -1 stands for no tool chosen, and a null "undo" for nothing to undo.
  EXPECT_EQ(state["currentTool"], -1);
  EXPECT_EQ(state["undo"], nullptr);
  EXPECT_EQ(state["document"]["dirty"], false);
  EXPECT_EQ(state["document"]["path"], false);
  EXPECT_EQ(state["dialogs"].size(), 0u);
  for (const Json& tool : state["tools"]) {
    SCOPED_TRACE(tool.dump());
    // The icon is given as an address, which this same API then serves.
    ASSERT_TRUE(tool["icon"].is_string());
    const StudioResponse icon = Get(tool["icon"].get<std::string>());
    EXPECT_EQ(icon.status, 200);
    EXPECT_NE(icon.body.find("<svg"), std::string::npos);
  }
  const Json palettes = Json::parse(Get("/api/palettes").body);
  EXPECT_FALSE(palettes.empty());
}

TEST_F(StudioSessionTest, AVectorizeClickMakesPathsThatUndoTakesAwayExactly) {
  Start();
  ASSERT_EQ(Open("disc.png", Disc(64))["ok"], true);
  const Json opened = State();
  EXPECT_EQ(opened["document"]["name"], "disc.png");
  EXPECT_EQ(opened["document"]["width"], 64);
  const std::string before = Svg();
  // The opened image alone gives no paths, so those counted after the click are the tool's.
  EXPECT_EQ(Count(before, "<path"), 0u);

  const Json clicked = Click(kVectorizeTool, 32, 32);
  EXPECT_EQ(clicked["ok"], true) << clicked.dump();
  const std::string after = Svg();
  EXPECT_GT(Count(after, "<path"), 0u);
  EXPECT_NE(after.find("data-art=\""), std::string::npos);
  const Json state = State();
  EXPECT_EQ(state["undo"], "Undo Vectorize");
  EXPECT_EQ(state["document"]["dirty"], true);
  // Each change has to raise the version, since the long poll waits for a newer one.
  EXPECT_GT(state["version"].get<uint64_t>(), opened["version"].get<uint64_t>());

  EXPECT_EQ(Post("/api/undo")["ok"], true);
  // The whole text is compared, so undo must restore the document's output byte for byte, and redo
  // below must do the same for the vectorized one.
  EXPECT_EQ(Svg(), before);
  EXPECT_EQ(State()["redo"], "Redo Vectorize");
  EXPECT_EQ(State()["document"]["dirty"], false);
  EXPECT_EQ(Post("/api/redo")["ok"], true);
  EXPECT_EQ(Svg(), after);
}

// The annotators' drawing reaches the overlay in document space whatever the
// zoom the page reports.
TEST_F(StudioSessionTest, ADragShowsTheDottedMarqueeInTheOverlayUntilRelease) {
  constexpr int32_t kSimplifyPathTool = 6;
  Start();
  for (const double zoom : {1.0, 4.0}) {
    SCOPED_TRACE(zoom);
    ASSERT_EQ(Post("/api/tool", {{"tool", kSimplifyPathTool}})["ok"], true);
    ASSERT_EQ(Post("/api/mouse", {{"type", "down"}, {"h", 50}, {"v", 250}, {"zoom", zoom}})["ok"], true);
    ASSERT_EQ(Post("/api/mouse", {{"type", "drag"}, {"h", 150}, {"v", 100}, {"zoom", zoom}})["ok"], true);
    const Json overlay = Json::parse(Get("/api/overlay").body);
    ASSERT_EQ(overlay["shapes"].size(), 1u) << overlay.dump();
    const Json& marquee = overlay["shapes"][0];
    EXPECT_EQ(marquee["kind"], "rect");
    EXPECT_EQ(marquee["dash"], true);
    // A set of corners, so the order in which the overlay lists the points does not matter.
    std::set<std::pair<double, double>> corners;
    for (const Json& point : marquee["points"])
      corners.emplace(point[0].get<double>(), point[1].get<double>());
    // Within a view pixel of the press and the cursor.
    for (const auto& [h, v] : std::vector<std::pair<double, double>>{{50, 250}, {150, 100}}) {
      const bool near = std::any_of(corners.begin(), corners.end(), [&](const auto& c) {
        // One view pixel is 1 / zoom in document units: 1 at zoom 1 and 0.25 at zoom 4, where a
        // corner at 50.25 still matches 50 and one at 50.5 does not. The 1e-6 takes up rounding.
        return std::abs(c.first - h) <= 1 / zoom + 1e-6 && std::abs(c.second - v) <= 1 / zoom + 1e-6;
      });
      EXPECT_TRUE(near) << h << " " << v << " in " << marquee.dump();
    }
    ASSERT_EQ(Post("/api/mouse", {{"type", "up"}, {"h", 150}, {"v", 100}, {"zoom", zoom}})["ok"], true);
    EXPECT_TRUE(Json::parse(Get("/api/overlay").body)["shapes"].empty());
  }
}

TEST_F(StudioSessionTest, EveryToolsCursorsAreServed) {
  Start();
  const Json tools = State()["tools"];
  for (const Json& tool : tools) {
    SCOPED_TRACE(tool.dump());
    for (const char* which : {"cursor", "altCursor"}) {
      ASSERT_TRUE(tool[which].is_string());
      const StudioResponse image = Get(tool[which].get<std::string>());
      EXPECT_EQ(image.status, 200);
      EXPECT_NE(image.body.find("<svg"), std::string::npos);
    }
  }
  // The Vectorize tool's Alt cursor is Extract Colors' own.
  EXPECT_EQ(tools[0]["altCursor"], tools[1]["cursor"]);
  EXPECT_EQ(Get("/icons/cursor-1.svg").status, 404);
}

TEST_F(StudioSessionTest, TheReadersRefusalsAreTheAnswer) {
  Start();
  // The cut file keeps 40 bytes of a real PNG. The signature (8) and the header chunk (25) end at
  // byte 33, so the reader finds a valid header and then runs out of data in the next chunk.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.png", ""},
      {"cut.png", Disc(16).substr(0, 40)},
      {"words.svg", "this is not a drawing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json answer = Open(c.name, c.bytes);
    EXPECT_EQ(answer["ok"], false);
    // rfind from position 0 gives 0 only if the text begins with the name, so each message must
    // start with the file it is about.
    EXPECT_EQ(answer["error"].get<std::string>().rfind(c.name, 0), 0u) << answer.dump();
  }
  // A refused file does not replace the document that was open.
  EXPECT_EQ(State()["document"]["name"], "Untitled");
}

TEST_F(StudioSessionTest, ACancelDuringALongVectorizationLeavesTheDocumentAsBefore) {
  Start();
  // The fixed seed gives the same noise on every run. 1200 x 1200 is 1,440,000 pixels of random
  // colour, enough work for the cancel to arrive while the run is still going.
  std::mt19937 random(7);
  ASSERT_EQ(Open("noise.png", Png(1200, 1200, [&](int32_t, int32_t) { return random() & 0xFFFFFFu; }))["ok"],
            true);
  const std::string before = Svg();
  ASSERT_EQ(Post("/api/tool", {{"tool", kVectorizeTool}})["ok"], true);
  ASSERT_EQ(Post("/api/mouse", {{"type", "down"}, {"h", 600}, {"v", 600}})["ok"], true);

  Json up;
  // up is written on this thread and read only after join, so it needs no lock.
  std::thread run([&] { up = Post("/api/mouse", {{"type", "up"}, {"h", 600}, {"v", 600}}); });
  // Cancelling before the run has opened its progress would leave nothing to cancel, so the test
  // waits for it first.
  const Json running = WaitForState([](const Json& state) { return state["progress"]["open"] == true; });
  EXPECT_EQ(running["progress"]["open"], true) << running["progress"].dump();
  // Acting is refused while the run is open; cancel is not. The page's JSON
  // views answer busy at once rather than wait for the run (and hold the
  // browser's connections that the state poll needs).
  EXPECT_EQ(api_->Handle(StudioRequest{"POST", "/api/undo", {}, "{}"}).status, 409);
  for (const char* view : {"/api/palettes", "/api/selection", "/api/overlay", "/api/swatches"}) {
    SCOPED_TRACE(view);
    const StudioResponse answer = api_->Handle(StudioRequest{"GET", view, {}, ""});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(Json::parse(answer.body)["busy"], true);
  }
  // The other thread is still inside Handle at this point, so Handle must take calls from two
  // threads at once.
  EXPECT_EQ(Post("/api/cancel")["ok"], true);
  run.join();

  EXPECT_EQ(up["cancelled"], true) << up.dump();
  EXPECT_EQ(Svg(), before);
  const Json state = State();
  // A cancelled run must not leave an undo step behind either.
  EXPECT_EQ(state["undo"], nullptr);
  EXPECT_EQ(state["progress"]["open"], false);
}

// Runs the command line and waits for it.
int RunCli(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = CONTORNEUM_CLI_PATH;
  argv.push_back(program.data());
  // argv needs writable strings, and these copies own them. The vector must not grow once the
  // pointers are taken, because a short string can keep its characters inside the string object
  // itself.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number directly. -1 cannot be mistaken for an exit status, which
  // lies between 0 and 255.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait. Without the retry, status would still be 0, which reads as a
  // normal exit with code 0.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty string, so the comparison fails instead of
  // throwing.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(StudioSessionTest, SavingGivesWhatTheCommandLineWritesForTheSameImage) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("contorneum-studio-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string png = Disc(48);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the command line reads it.
  std::ofstream(folder / "disc.png", std::ios::binary) << png;
  // The session's document keeps the opened image beside the paths, so the command line is told to
  // keep it too; otherwise the outputs could not match.
  ASSERT_EQ(RunCli({"vectorize", (folder / "disc.png").string(), "--keep-raster", "-o",
                    (folder / "disc.svg").string()}),
            0);
  ASSERT_EQ(RunCli({"vectorize", (folder / "disc.png").string(), "--keep-raster", "-o",
                    (folder / "disc.pdf").string()}),
            0);

  Start();
  ASSERT_EQ(Open("disc.png", png)["ok"], true);
  ASSERT_EQ(Click(kVectorizeTool, 24, 24)["ok"], true);
  const StudioResponse svg = Get("/api/save", {{"format", "svg"}});
  EXPECT_EQ(svg.contentType, "image/svg+xml");
  EXPECT_EQ(svg.headers.at(0).second, "attachment; filename=\"disc.svg\"");
  EXPECT_EQ(svg.body, ReadFile(folder / "disc.svg"));
  const StudioResponse pdf = Get("/api/save", {{"format", "pdf"}});
  EXPECT_EQ(pdf.body.substr(0, 5), "%PDF-");
  // The PDF is held to its opening bytes and the same length, not to equal content as the SVG is.
  EXPECT_EQ(pdf.body.size(), ReadFile(folder / "disc.pdf").size());
  std::filesystem::remove_all(folder);
}

TEST_F(StudioSessionTest, AModalErrorDialogWaitsInTheStateUntilThePageAnswersIt) {
  // Colors on an image of one colour finds nothing to separate.
  Start([](Host& host) { host.preferences().Put("ContorneumPrefs", "Method", int32_t{1}); });
  ASSERT_EQ(Open("grey.png", Png(32, 32, [](int32_t, int32_t) { return 0x808080u; }))["ok"], true);
  ASSERT_EQ(Post("/api/tool", {{"tool", kVectorizeTool}})["ok"], true);
  ASSERT_EQ(Post("/api/mouse", {{"type", "down"}, {"h", 16}, {"v", 16}})["ok"], true);

  Json up;
  // This request stays blocked while the dialog is up, so it needs a thread of its own; the test
  // thread has to be free to answer the dialog.
  std::thread run([&] { up = Post("/api/mouse", {{"type", "up"}, {"h", 16}, {"v", 16}}); });
  const Json shown = WaitForState([](const Json& state) { return !state["dialogs"].empty(); });
  ASSERT_EQ(shown["dialogs"].size(), 1u);
  const Json& dialog = shown["dialogs"][0];
  EXPECT_EQ(dialog["id"], kErrorDialogId);
  int32_t button = -1;
  bool saysError = false;
  // The button to press is read from the dialog, as the page would do, instead of being assumed.
  // It stays -1 if no item is the default.
  for (const Json& item : dialog["items"]) {
    if (item["default"] == true) button = item["id"];
    saysError = saysError || item["text"].get<std::string>().find("Contorneum") != std::string::npos;
  }
  EXPECT_TRUE(saysError) << dialog.dump();
  ASSERT_NE(button, -1);
  // Reading still works while the dialog holds the host thread; acting waits.
  EXPECT_NE(Svg().find("<image"), std::string::npos);
  EXPECT_EQ(api_->Handle(StudioRequest{"POST", "/api/tool", {}, "{\"tool\": 1}"}).status, 409);

  // The answer lets the host thread go on, which lets the release request return. Joining before
  // it would wait for ever.
  EXPECT_EQ(Post("/api/dialog", {{"item", button}})["ok"], true);
  run.join();
  EXPECT_EQ(up["ok"], false);
  EXPECT_NE(up["error"].get<std::string>().find("Contorneum"), std::string::npos) << up.dump();
  EXPECT_TRUE(State()["dialogs"].empty());
  EXPECT_EQ(Count(Svg(), "<path"), 0u);
}

TEST_F(StudioSessionTest, QuitEndsAnOpenDialogAndAnswersWhatWaits) {
  Start([](Host& host) { host.preferences().Put("ContorneumPrefs", "Method", int32_t{1}); });
  ASSERT_EQ(Open("grey.png", Png(8, 8, [](int32_t, int32_t) { return 0x808080u; }))["ok"], true);
  ASSERT_EQ(Post("/api/tool", {{"tool", kVectorizeTool}})["ok"], true);
  ASSERT_EQ(Post("/api/mouse", {{"type", "down"}, {"h", 4}, {"v", 4}})["ok"], true);
  // Post expects status 200 here as well, so a request that is waiting when the session quits must
  // still get a proper answer.
  std::thread run([&] { Post("/api/mouse", {{"type", "up"}, {"h", 4}, {"v", 4}}); });
  // Quitting before the dialog is up would test an idle session instead.
  WaitForState([](const Json& state) { return !state["dialogs"].empty(); });
  EXPECT_EQ(Post("/api/quit")["ok"], true);
  run.join();
  EXPECT_TRUE(session_->quitRequested());
  // After quitting, even reading is refused, with 503.
  EXPECT_EQ(Get("/api/document.svg").status, 503);
  session_->Stop();
}

}  // namespace
}  // namespace contorneum::host
