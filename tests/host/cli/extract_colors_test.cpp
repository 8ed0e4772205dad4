// contorneum extract-colors, run as a user runs it: the listing, the palette
// files read back, and the exit codes of the ways it can go wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "process_run.h"

namespace contorneum::host {
namespace {

using process_testing::ProcessRun;
using process_testing::ReadFile;
using process_testing::RunProcess;

// Feeds small generated images to the extract-colors command and checks the colours it lists, the
// palette files it writes and its failures. WriteImage and WriteBytes put inputs in the scratch
// folder, Contorneum runs the command on them, and ParseListing with FromHex turns the printed
// lines back into numbers. The listing serves as the reference for the palette tests: each file is
// parsed independently and compared with it entry by entry. Palettes go to a separate out folder,
// so OutputFolder can show whether a run left anything behind.
struct Rgb {
  int red, green, blue;
};

// One line of the listing; hex keeps its leading '#', so it is seven characters long.
struct ListedColour {
  std::string name;
  std::string hex;
};

// Expects '#' and six hex digits, and skips the '#': "#c82828" gives 200, 40, 40. Text that is too
// short or not hexadecimal makes substr or stoi throw.
Rgb FromHex(const std::string& hex) {
  const auto channel = [&](size_t at) { return std::stoi(hex.substr(at, 2), nullptr, 16); };
  return {channel(1), channel(3), channel(5)};
}

// "name #rrggbb" lines.
std::vector<ListedColour> ParseListing(const std::string& out) {
  std::vector<ListedColour> colours;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the last space, so a name that itself contains spaces stays whole.
    const size_t space = line.rfind(' ');
    EXPECT_NE(space, std::string::npos) << line;
    // The expectation above records the failure but does not stop. Without this skip, npos + 1
    // would wrap to 0 and the whole line would be stored as the hex value.
    if (space == std::string::npos) continue;
    colours.push_back({line.substr(0, space), line.substr(space + 1)});
    EXPECT_EQ(colours.back().hex.size(), 7u) << line;
  }
  return colours;
}

class ExtractColorsCliTest : public ::testing::Test {
 protected:
  static constexpr int kSide = 80;

  void SetUp() override {
    scratch_ =
        std::filesystem::path(testing::TempDir()) /
        ("contorneum-extract-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_ / "config");
    // Inputs and stream captures stay one level up, so whatever appears in out was written by the
    // program.
    std::filesystem::create_directories(scratch_ / "out");
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }

  // A binary PPM of kSide x kSide pixels.
  std::string WriteImage(const std::string& name, const std::function<Rgb(int, int)>& colour) {
    // The header is text, and the pixels follow as three bytes each, row by row: 80 x 80 x 3 =
    // 19200 bytes.
    std::string bytes = "P6\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n255\n";
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) {
        const Rgb c = colour(x, row);
        // Channels must lie in 0 to 255. Where char is signed, 200 becomes a negative value, but
        // the byte written is the same.
        bytes += static_cast<char>(c.red);
        bytes += static_cast<char>(c.green);
        bytes += static_cast<char>(c.blue);
      }
    }
    return WriteBytes(name, bytes);
  }

  std::string WriteBytes(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = scratch_ / name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the path reaches a child process.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::string TwoColourImage() {
    // Columns 0 to 39 are red and 40 to 79 blue, 3200 pixels of each. The palette test expects the
    // stem of this file name, "two", as the palette's name in JSON.
    return WriteImage("two.ppm", [](int x, int) {
      return x < kSide / 2 ? Rgb{200, 40, 40} : Rgb{40, 80, 200};
    });
  }

  std::string OutputPath(const std::string& name) { return (scratch_ / "out" / name).string(); }

  ProcessRun Contorneum(std::vector<std::string> arguments) {
    std::vector<std::string> argv{CONTORNEUM_CLI_PATH, "extract-colors"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                         "CONTORNEUM_CONFIG_DIR=" + (scratch_ / "config").string(),
                                         "ASAN_OPTIONS=detect_leaks=1"};
    return RunProcess(std::move(argv), std::move(environment), scratch_);
  }

  std::vector<std::string> OutputFolder() {
    std::vector<std::string> names;
    // The iterator leaves out just "." and "..", so a hidden temporary file counts as a leftover
    // too.
    for (const auto& entry : std::filesystem::directory_iterator(scratch_ / "out"))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::filesystem::path scratch_;
};

TEST_F(ExtractColorsCliTest, ATwoColourImageListsExactlyItsTwoColours) {
  const ProcessRun run = Contorneum({TwoColourImage(), "-n", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<ListedColour> colours = ParseListing(run.out);
  ASSERT_EQ(colours.size(), 2u);
  // Extraction works in L*a*b* on linearised 8-bit values: within a few units.
  const Rgb expected[] = {{40, 80, 200}, {200, 40, 40}};
  // The order of the two colours is left open. One listed colour cannot satisfy both searches,
  // because the reds are 160 apart and the tolerance is 12.
  for (const Rgb& want : expected) {
    const bool found = std::any_of(colours.begin(), colours.end(), [&](const ListedColour& colour) {
      const Rgb got = FromHex(colour.hex);
      return std::abs(got.red - want.red) <= 12 && std::abs(got.green - want.green) <= 12 &&
             std::abs(got.blue - want.blue) <= 12;
    });
    EXPECT_TRUE(found) << run.out;
  }
  for (const ListedColour& colour : colours) EXPECT_FALSE(colour.name.empty());
}

TEST_F(ExtractColorsCliTest, MaskGivesTheBorderColourThenBlackOrWhite) {
  // The frame has 80 x 80 - 64 x 64 = 2304 pixels against 4096 inside, so white cannot come first
  // by being the more frequent colour. The inside is 10, 10, 10, yet pure black is expected: the
  // mask colours are not the measured ones.
  const std::string image = WriteImage("framed.ppm", [](int x, int row) {
    const bool border = x < 8 || row < 8 || x >= kSide - 8 || row >= kSide - 8;
    return border ? Rgb{255, 255, 255} : Rgb{10, 10, 10};
  });
  const ProcessRun run = Contorneum({image, "--mask"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "100R100G100B #ffffff\n0R0G0B #000000\n");
}

TEST_F(ExtractColorsCliTest, EachPaletteFormatReadsBackAsTheListing) {
  const std::string image = TwoColourImage();
  const ProcessRun listing = Contorneum({image, "-n", "2"});
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  const std::vector<ListedColour> expected = ParseListing(listing.out);
  ASSERT_EQ(expected.size(), 2u);

  // The checks return void because the ASSERT macros need that. A failed ASSERT leaves just the
  // check, and the loop goes on to the next format.
  struct Case {
    const char* file;
    std::function<void(const std::string& text)> check;
  };
  const Case cases[] = {
      {"colours.gpl",
       [&](const std::string& text) {
         std::istringstream lines(text);
         std::string line;
         std::getline(lines, line);
         EXPECT_EQ(line, "GIMP Palette");
         std::vector<ListedColour> read;
         while (std::getline(lines, line)) {
           if (line.empty() || line[0] == '#' || line.starts_with("Name:") || line.starts_with("Columns:"))
             continue;
           std::istringstream fields(line);
           int r = 0, g = 0, b = 0;
           std::string name;
           // Reads the name up to the next blank, which suits names without spaces such as
           // 100R100G100B.
           fields >> r >> g >> b >> name;
           // Room for '#', six digits and the terminating zero. Components 200, 40, 40 give
           // "#c82828", the form used in the listing.
           char hex[8];
           std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
           read.push_back({name, hex});
         }
         // Stops here on a mismatch, so the loop below cannot index past the end of expected.
         ASSERT_EQ(read.size(), expected.size());
         for (size_t i = 0; i < read.size(); ++i) {
           EXPECT_EQ(read[i].name, expected[i].name);
           EXPECT_EQ(read[i].hex, expected[i].hex);
         }
       }},
      {"colours.json",
       [&](const std::string& text) {
         // The last argument turns exceptions off; malformed text yields a discarded value, which
         // the next line reports together with the text.
         const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
         ASSERT_FALSE(document.is_discarded()) << text;
         EXPECT_EQ(document["name"], "two");
         ASSERT_EQ(document["colors"].size(), expected.size());
         ASSERT_EQ(document["entries"].size(), expected.size());
         for (size_t i = 0; i < expected.size(); ++i) {
           EXPECT_EQ(document["colors"][i], expected[i].hex);
           EXPECT_EQ(document["entries"][i]["name"], expected[i].name);
           EXPECT_EQ(document["entries"][i]["hex"], expected[i].hex);
           // The 16-bit values' high bytes are the hex digits.
           EXPECT_EQ(document["entries"][i]["rgb16"][0].get<int>() >> 8, FromHex(expected[i].hex).red);
         }
       }},
      {"colours.svg",
       [&](const std::string& text) {
         pugi::xml_document document;
         ASSERT_TRUE(document.load_string(text.c_str())) << text;
         const pugi::xml_node svg = document.child("svg");
         ASSERT_TRUE(svg);
         std::vector<std::string> fills;
         // Counts rectangles at any depth, so one that is not a swatch, such as a background,
         // would fail the size check.
         for (const pugi::xpath_node& rect : svg.select_nodes("//rect")) {
           fills.push_back(rect.node().attribute("fill").value());
         }
         ASSERT_EQ(fills.size(), expected.size());
         for (size_t i = 0; i < fills.size(); ++i) EXPECT_EQ(fills[i], expected[i].hex);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string output = OutputPath(c.file);
    // Same image and count as the reference run, so the colours must repeat exactly; writing a
    // file must not silence the listing either.
    const ProcessRun run = Contorneum({image, "-n", "2", "-o", output});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, listing.out);
    c.check(ReadFile(output));
    // The expected file has to go first, or the emptiness check below would fail on it.
    std::filesystem::remove(output);
    EXPECT_TRUE(OutputFolder().empty());  // no temporary file left beside it
  }
}

TEST_F(ExtractColorsCliTest, FailuresNameTheirCauseAndLeaveNoOutput) {
  struct Case {
    const char* name;
    std::function<std::string()> input;
    std::vector<std::string> options;
    int exitCode;
    std::string errContains;
  };
  // garbage.png begins with the PNG signature but continues with plain text. short.ppm promises 80
  // x 80 pixels, 19200 bytes, and holds three.
  const Case cases[] = {
      {"missing file", [&] { return (scratch_ / "absent.png").string(); }, {}, 1, "absent.png: "},
      {"corrupt file",
       [&] { return WriteBytes("garbage.png", "\x89PNG\r\n\x1a\nnot really"); },
       {},
       1,
       "garbage.png: "},
      {"truncated image",
       [&] { return WriteBytes("short.ppm", "P6\n80 80\n255\nabc"); },
       {},
       1,
       "short.ppm: "},
      {"one colour",
       [&] { return WriteImage("grey.ppm", [](int, int) {
               return Rgb{90, 90, 90};
             }); },
       {},
       1,
       "Contorneum Error: Contorneum cannot find two distinct colors in this image. (!NCL)\n"},
      {"count out of range", [&] { return TwoColourImage(); }, {"-n", "1"}, 2, "-n takes"},
      {"unknown palette format", [&] { return TwoColourImage(); }, {"-o", "x.txt"}, 2, "x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{c.input()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // The runs that fail with 1 get a valid output path, so the empty folder shows that the
    // failure prevented the file. The usage cases keep their own options, one of which is already
    // an -o.
    if (c.exitCode == 1) arguments.insert(arguments.end(), {"-o", OutputPath("colours.gpl")});
    const ProcessRun run = Contorneum(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.errContains), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(OutputFolder().empty());
  }
}

}  // namespace
}  // namespace contorneum::host
