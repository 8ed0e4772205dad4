// The command line under hostile use, run as a separate process: outputs that
// would replace an input or a device, full disks and closed outputs, repeated
// options, hostile file names, and stops (SIGINT, SIGTERM, SIGHUP, a second
// SIGINT) at every stage, to the process alone and to its whole group. Each
// case checks the exit code, the message, and that nothing is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "formats/image_encoders.h"
#include "stoppable_process.h"

namespace contorneum::host {
namespace {

using process_testing::CreationWatch;
using process_testing::LaunchOptions;
using process_testing::OpenFifoOnceRead;
using process_testing::ReadWhole;
using process_testing::StoppableProcess;

constexpr const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
    "<path id=\"p\" d=\"M0 0 L10 0.1 L20 0 L20 20 L0 20 Z\"/></svg>\n";

// An 8-bit grey image: every pixel drawn from [low, high].
std::string GreyNoise(int32_t width, int32_t height, uint8_t low, uint8_t high, uint32_t seed) {
  std::string image = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(low, high);
  for (int64_t i = 0; i < int64_t{width} * height; ++i) image += static_cast<char>(value(random));
  return image;
}

// A black and white chequerboard of 8-pixel squares.
std::string Chequerboard(int32_t side) {
  std::string image = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) image += ((x / 8 + y / 8) % 2 != 0) ? '\xff' : '\0';
  return image;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A PNG whose header claims side x side RGB pixels over a 100-byte image.
testing::Bytes ClaimingPng(uint32_t side) {
  testing::PngSpec claimed;
  claimed.colorType = 2;
  claimed.rows = {testing::Bytes(99, 0)};
  testing::Bytes png = testing::MakePng(claimed);
  const uint8_t bytes[4] = {static_cast<uint8_t>(side >> 24), static_cast<uint8_t>(side >> 16),
                            static_cast<uint8_t>(side >> 8), static_cast<uint8_t>(side)};
  std::copy(bytes, bytes + 4, png.begin() + 16);  // width then height, big-endian
  std::copy(bytes, bytes + 4, png.begin() + 20);
  // The header chunk's CRC, over its type and data, follows them.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

// A 64 x 64 JPEG.
testing::Bytes SmallJpeg() {
  testing::JpegSpec small;
  small.width = small.height = 64;
  for (int i = 0; i < 64 * 64 * 3; ++i) small.pixels.push_back(static_cast<uint8_t>((i * 37) ^ (i >> 7)));
  return testing::MakeJpeg(small);
}

// The same whose frame claims side x side: its image data ends at the end
// marker long before the last row.
testing::Bytes ClaimingJpeg(uint32_t side) {
  testing::Bytes jpeg = SmallJpeg();
  for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;
    for (size_t at : {i + 5, i + 7}) {
      jpeg[at] = static_cast<uint8_t>(side >> 8);
      jpeg[at + 1] = static_cast<uint8_t>(side & 0xFF);
    }
    break;
  }
  return jpeg;
}

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
  long peakKilobytes = 0;
};

class ReliabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("contorneum-reliability-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "config");
    std::filesystem::create_directories(work());
    WriteBytes(work() / "in.pgm", Chequerboard(64));
    WriteBytes(work() / "doc.svg", kDocument);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path work() const { return folder_ / "work"; }

  LaunchOptions Launch(const std::vector<std::string>& arguments) const {
    LaunchOptions options;
    options.argv = {CONTORNEUM_CLI_PATH};
#ifdef CONTORNEUM_PLUGIN_MODULE_PATH
    options.argv.insert(options.argv.end(), {"--plugin", CONTORNEUM_PLUGIN_MODULE_PATH});
#endif
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.environment = {"PATH=/usr/bin:/bin", "CONTORNEUM_CONFIG_DIR=" + (folder_ / "config").string()};
    options.workFolder = work();
    options.stdoutPath = folder_ / "stdout";
    options.stderrPath = folder_ / "stderr";
    return options;
  }

  Result Run(const LaunchOptions& options) const {
    StoppableProcess process(options);
    EXPECT_TRUE(process.started());
    Result result;
    result.exitCode = process.Wait();
    result.err = process.ErrorText();
    result.peakKilobytes = process.PeakKilobytes();
    if (options.stdoutPath == folder_ / "stdout") result.out = ReadWhole(options.stdoutPath);
    return result;
  }
  Result Run(const std::vector<std::string>& arguments) const {
    return Run(Launch(arguments));
  }

  // The names in the work folder, temporaries (".name.XXXXXX") included.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
};

// --- Outputs that must not be written -------------------------------------------

TEST_F(ReliabilityTest, AnOutputThatIsAnInputOrNoRegularFileIsRefused) {
  // Another name of the input: a hard link, a symbolic link, the file on
  // standard input; and files that renaming would replace: a FIFO, a folder,
  // a device behind a symbolic link.
  std::filesystem::copy_file(work() / "in.pgm", work() / "photo.svg");
  std::filesystem::create_hard_link(work() / "in.pgm", work() / "linked.svg");
  std::filesystem::create_symlink("doc.svg", work() / "doc-link.svg");
  ASSERT_EQ(mkfifo((work() / "fifo.svg").c_str(), 0600), 0);
  std::filesystem::create_directory(work() / "folder.svg");
  std::filesystem::create_symlink("/dev/null", work() / "null.svg");
  std::filesystem::copy_file(work() / "in.pgm", work() / "fifo.gpl");
  struct Case {
    std::vector<std::string> arguments;
    const char* standardInput;  // a file of the work folder, or nothing
    const char* message;
  };
  const Case cases[] = {
      {{"extract-colors", "photo.svg", "-o", "photo.svg"},
       nullptr,
       "refusing to overwrite the input photo.svg"},
      {{"extract-colors", "-", "-o", "photo.svg"},
       "photo.svg",
       "refusing to overwrite the input (standard input)"},
      {{"vectorize", "in.pgm", "-o", "linked.svg"}, nullptr, "refusing to overwrite the input in.pgm"},
      {{"vectorize", "-", "-o", "linked.svg"}, "in.pgm", "refusing to overwrite the input (standard input)"},
      {{"simplify", "doc.svg", "-o", "doc-link.svg"}, nullptr, "refusing to overwrite the input doc.svg"},
      {{"vectorize", "in.pgm", "-o", "fifo.svg"}, nullptr, "it is a FIFO"},
      {{"vectorize", "in.pgm", "-o", "folder.svg"}, nullptr, "it is a folder"},
      {{"vectorize", "in.pgm", "-o", "null.svg"}, nullptr, "it is a character device"},
      {{"extract-colors", "in.pgm", "-o", "fifo.svg"}, nullptr, "it is a FIFO"},
      {{"smooth", "doc.svg", "-o", "null.svg"}, nullptr, "it is a character device"},
  };
  const std::vector<std::string> before = WorkFiles();
  const std::string image = ReadWhole(work() / "in.pgm");
  for (const Case& c : cases) {
    LaunchOptions options = Launch(c.arguments);
    if (c.standardInput != nullptr) options.stdinPath = work() / c.standardInput;
    const Result run = Run(options);
    EXPECT_EQ(run.exitCode, 2) << c.arguments[0] << " " << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(WorkFiles(), before) << c.message;
  }
  EXPECT_EQ(ReadWhole(work() / "photo.svg"), image);
  EXPECT_EQ(ReadWhole(work() / "linked.svg"), image);
  EXPECT_EQ(ReadWhole(work() / "doc.svg"), kDocument);
  struct stat status {};
  ASSERT_EQ(stat((work() / "fifo.svg").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(ReliabilityTest, RepeatedOptionsAndBadPalettesAreTheRightKindOfFailure) {
  WriteBytes(work() / "bad.gpl", "GIMP Palette\n300 0 0\n");
  WriteBytes(work() / "bom.txt", "\xEF\xBB\xBF#ff0000\n#0000ff\n");
  WriteBytes(work() / "bom.json", "\xEF\xBB\xBF[\"#ff0000\", \"#0000ff\"]");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;  // empty: none expected
    const char* written;  // the one file the run leaves, or nothing
  };
  const Case cases[] = {
      {{"vectorize", "in.pgm", "--output", "a.svg", "--output", "b.svg"}, 2, "--output given twice", nullptr},
      {{"vectorize", "in.pgm", "--method", "colors", "--colors", "3", "--colors", "4"},
       2,
       "--colors given twice",
       nullptr},
      {{"extract-colors", "in.pgm", "-o", "a.gpl", "--output", "b.gpl"}, 2, "given twice", nullptr},
      {{"extract-colors", "in.pgm", "-n", "3", "-n", "4"}, 2, "given twice", nullptr},
      {{"simplify", "doc.svg", "-o", "a.svg", "--tolerance", "1", "--tolerance", "2"},
       2,
       "given twice",
       nullptr},
      {{"vectorize", "in.pgm", "--method", "colors", "--palette", "none.gpl", "-o", "a.svg"},
       1,
       "cannot read none.gpl",
       nullptr},
      {{"vectorize", "in.pgm", "--method", "colors", "--palette", "bad.gpl", "-o", "a.svg"},
       1,
       "bad.gpl: line 2",
       nullptr},
      {{"vectorize", "in.pgm", "--method", "colors", "--palette", "bom.txt", "-o", "a.svg"}, 0, "", "a.svg"},
      {{"vectorize", "in.pgm", "--method", "colors", "--palette", "bom.json", "-o", "a.svg"}, 0, "", "a.svg"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> before = WorkFiles();
    const Result run = Run(c.arguments);
    const std::string label = c.arguments[0] + " " + c.arguments.back();
    EXPECT_EQ(run.exitCode, c.exitCode) << label << "\n" << run.err;
    if (*c.message != '\0') {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    std::vector<std::string> expected = before;
    if (c.written != nullptr) {
      expected.push_back(c.written);
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(WorkFiles(), expected) << label;
    if (c.written != nullptr) std::filesystem::remove(work() / c.written);
  }
}

TEST_F(ReliabilityTest, ReplacingAPrivateFileKeepsItPrivate) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"vectorize", "in.pgm", "-o", "out.svg"}, "out.svg"},
      {{"extract-colors", "in.pgm", "-o", "out.gpl"}, "out.gpl"},
      {{"simplify", "doc.svg", "-o", "out.svg"}, "out.svg"},
  };
  for (const auto& [arguments, name] : cases) {
    WriteBytes(work() / name, "old");
    ASSERT_EQ(chmod((work() / name).c_str(), 0600), 0);
    EXPECT_EQ(Run(arguments).exitCode, 0) << name;
    struct stat status {};
    ASSERT_EQ(stat((work() / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    EXPECT_NE(ReadWhole(work() / name), "old");
  }
}

// --- Outputs that cannot be written ---------------------------------------------

TEST_F(ReliabilityTest, AFailedWriteToStandardOutputIsAFailure) {
  const std::vector<std::string> cases[] = {
      {"extract-colors", "in.pgm"},
      {"extract-colors", "in.pgm", "-o", "-"},
      {"vectorize", "in.pgm", "-o", "-"},
      {"vectorize", "in.pgm", "-o", "out.svg", "--stats"},
      {"simplify", "doc.svg", "-o", "out.svg", "--stats"},
      {"simplify", "doc.svg", "-o", "-"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    LaunchOptions options = Launch(arguments);
    options.stdoutPath = "/dev/full";
    const Result run = Run(options);
    EXPECT_EQ(run.exitCode, 1) << arguments[0] << " " << arguments.back() << "\n" << run.err;
    EXPECT_NE(run.err.find("cannot write to standard output: No space left on device"), std::string::npos)
        << run.err;
    std::filesystem::remove(work() / "out.svg");
  }
}

TEST_F(ReliabilityTest, AFileOverTheSizeLimitIsAMessageAndNoFile) {
  // Large outputs: the embedded source image, a palette sheet.
  WriteBytes(work() / "grey.pgm", GreyNoise(200, 200, 200, 255, 1));
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"vectorize", "grey.pgm", "--keep-raster", "-o", "out.svg"}, "cannot write out.svg: File too large"},
      {{"vectorize", "grey.pgm", "--keep-raster", "-o", "out.pdf"}, "out.pdf"},
      {{"extract-colors", "grey.pgm", "-n", "12", "-o", "out.svg"}, "cannot write out.svg: File too large"},
  };
  const std::vector<std::string> before = WorkFiles();
  for (const auto& [arguments, message] : cases) {
    LaunchOptions options = Launch(arguments);
    // Past the inputs, below every output.
    options.fileSizeLimit = 600;
    const Result run = Run(options);
    EXPECT_EQ(run.exitCode, 1) << message << "\n" << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(WorkFiles(), before) << message;
  }
}

// Small files that claim far more pixels than they hold: each is refused
// with a message, and PNG before anything of the claimed size is allocated.
TEST_F(ReliabilityTest, AnImageThatClaimsMorePixelsThanItHoldsIsRefused) {
  using testing::Bytes;
  auto text = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  const Bytes png = ClaimingPng(16384);
  // A JPEG that claims 1000 x 1000, and a small one cut short.
  const Bytes claimedJpeg = ClaimingJpeg(1000);
  const Bytes jpeg = SmallJpeg();
  const Bytes cutJpeg(jpeg.begin(), jpeg.end() - 200);
  // A blank one-bit 2000 x 2000 PNG compresses about a thousandfold and is
  // read: the bound must not refuse what deflate can hold.
  testing::PngSpec blank;
  blank.width = blank.height = 2000;
  blank.bitDepth = 1;
  blank.rows.assign(2000, Bytes(250, 0xFF));

  const struct {
    const char* name;
    Bytes bytes;
    int exitCode;
    const char* message;
  } cases[] = {
      {"claims.png", png, 1, "damaged PNG data: the file ends too early for 16384 x 16384 pixels"},
      {"claims.jpg", claimedJpeg, 1, "damaged JPEG data: the file ends too early"},
      {"cut.jpg", cutJpeg, 1, "damaged JPEG data: the file ends too early"},
      {"blank.png", testing::MakePng(blank), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(work() / c.name, text(c.bytes));
    const Result run = Run({"vectorize", c.name, "-o", "out.svg"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::filesystem::exists(work() / "out.svg"), c.exitCode == 0);
    std::filesystem::remove(work() / "out.svg");
  }
}

// --- Memory ---------------------------------------------------------------------

// What no input may cost before it is refused, far below what the refused
// files claim (772 MB and more) and above a sanitizer build's own needs.
constexpr long kRefusalPeakKilobytes = 400 * 1024;

// A 1-bit noise image, as 8-bit grey of 0 and 255.
std::string BlackAndWhiteNoise(int32_t side, uint32_t seed) {
  std::string image = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
  std::mt19937 random(seed);
  for (int64_t i = 0; i < int64_t{side} * side; ++i) image += (random() & 1) != 0 ? '\xff' : '\0';
  return image;
}

// Inputs that are endless, huge or claim far more pixels than they hold are
// refused before their claim is allocated; an image whose run may need more
// than the memory limit is refused before the work, by its pixel count and
// method; and a run that reaches the limit anyway stops with the message.
// Each names its input and leaves no file.
TEST_F(ReliabilityTest, MemoryIsBoundedBeforeAndDuringTheWork) {
  // 8 GiB of nothing on disk.
  {
    std::ofstream sparse(work() / "sparse.png", std::ios::binary);
    sparse.seekp((int64_t{8} << 30) - 1);
    sparse.put('\0');
  }
  auto text = [](const testing::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  WriteBytes(work() / "claims.png", text(ClaimingPng(16384)));
  WriteBytes(work() / "claims.jpg", text(ClaimingJpeg(16000)));
  WriteBytes(work() / "noise.pgm", BlackAndWhiteNoise(400, 3));
  WriteBytes(work() / "noise2.pgm", BlackAndWhiteNoise(400, 4));
  WriteBytes(work() / "big.pgm", BlackAndWhiteNoise(800, 5));
  WriteBytes(work() / "big2.pgm", BlackAndWhiteNoise(800, 6));
  const std::string noise = ReadWhole(work() / "noise.pgm");
  ASSERT_EQ(mkfifo((work() / "stream").c_str(), 0600), 0);

  struct Case {
    std::vector<std::string> arguments;
    const char* standardInput;  // a file of the work folder, "stream" (a PNG start, then zeros without end)
    int exitCode;
    std::vector<const char*> messages;
  };
  const char* const kReached =
      "the run needed more than its memory limit of 32 MiB and was stopped "
      "(raise it with --memory-limit or CONTORNEUM_MEMORY_LIMIT)";
  const Case cases[] = {
      {{"vectorize", "/dev/zero", "-o", "out.svg"},
       nullptr,
       1,
       {"/dev/zero: not a PNG, JPEG, PNM or BMP image"}},
      {{"vectorize", "-", "-o", "out.svg"}, "/dev/zero", 1, {"standard input: not a PNG"}},
      {{"vectorize", "sparse.png", "-o", "out.svg"},
       nullptr,
       1,
       {"sparse.png: the file is larger than 4 GiB"}},
      {{"vectorize", "-", "-o", "out.svg", "--memory-limit", "32M"},
       "stream",
       1,
       {"standard input: the run needed more than its memory limit of 32 MiB"}},
      {{"vectorize", "claims.png", "-o", "out.svg"}, nullptr, 1, {"claims.png: damaged PNG data"}},
      {{"vectorize", "claims.jpg", "-o", "out.svg", "--memory-limit", "2G"},
       nullptr,
       1,
       {"claims.jpg: vectorizing 16000 x 16000 pixels with Black & White may take up to 52.5 GiB of memory, "
        "over the limit of 2.0 GiB (raise it with --memory-limit or CONTORNEUM_MEMORY_LIMIT)"}},
      // 160000 pixels: 34 MiB by the pixels, 98 MiB with what any run holds.
      {{"vectorize", "noise.pgm", "-o", "out.svg", "--memory-limit", "97M"},
       nullptr,
       1,
       {"noise.pgm: vectorizing 400 x 400 pixels with Black & White may take up to 98 MiB of memory, over "
        "the "
        "limit of 97 MiB"}},
      {{"vectorize", "noise.pgm", "-o", "out.svg", "--method", "colors", "--memory-limit", "80M"},
       nullptr,
       1,
       {"with Colors may take up to 89 MiB"}},
      {{"vectorize", "noise.pgm", "-o", "out.svg", "--method", "mask", "--memory-limit", "80M"},
       nullptr,
       1,
       {"with Mask Path may take up to 98 MiB"}},
      // Per worker: each input is refused on its own.
      {{"vectorize", "noise.pgm", "noise2.pgm", "--output-dir", "out", "--jobs", "2", "--memory-limit",
        "97M"},
       nullptr,
       1,
       {"noise.pgm: vectorizing 400 x 400", "noise2.pgm: vectorizing 400 x 400"}},
      // Started anyway: the limit stops the run (it would take some 90 MiB).
      {{"vectorize", "big.pgm", "-o", "out.svg", "--memory-limit", "32M", "--no-memory-estimate"},
       nullptr,
       1,
       {kReached}},
      {{"vectorize", "big.pgm", "big2.pgm", "--output-dir", "out", "--jobs", "2", "--memory-limit", "32M",
        "--no-memory-estimate"},
       nullptr,
       1,
       {"big.pgm: the run needed more", "big2.pgm: the run needed more"}},
      {{"vectorize", "noise.pgm", "-o", "out.svg", "--memory-limit", "lots"},
       nullptr,
       2,
       {"--memory-limit: "}},
      {{"vectorize", "noise.pgm", "-o", "out.svg", "--memory-limit", "100M"}, nullptr, 0, {}},
  };
  std::filesystem::create_directory(work() / "out");
  signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& argument : c.arguments) what += argument + " ";
    SCOPED_TRACE(what);
    const std::vector<std::string> before = WorkFiles();
    LaunchOptions options = Launch(c.arguments);
    if (c.standardInput != nullptr)
      options.stdinPath =
          c.standardInput[0] == '/' ? std::filesystem::path(c.standardInput) : work() / c.standardInput;
    StoppableProcess process(options);
    ASSERT_TRUE(process.started());
    std::thread feeder;
    if (c.standardInput != nullptr && std::string(c.standardInput) == "stream") {
      const int fd = OpenFifoOnceRead(work() / "stream");
      ASSERT_GE(fd, 0);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      feeder = std::thread([fd] {
        const std::string start = "\x89PNG\r\n\x1a\n";
        const std::string zeros(1 << 16, '\0');
        bool open = write(fd, start.data(), start.size()) > 0;
        while (open) open = write(fd, zeros.data(), zeros.size()) > 0;
        close(fd);
      });
    }
    const int exitCode = process.Wait();
    if (feeder.joinable()) feeder.join();
    const std::string err = process.ErrorText();
    EXPECT_EQ(exitCode, c.exitCode) << err;
    for (const char* message : c.messages)
      EXPECT_NE(err.find(message), std::string::npos) << message << "\n" << err;
    if (c.exitCode != 0) {
      EXPECT_EQ(WorkFiles(), before);
      EXPECT_TRUE(std::filesystem::is_empty(work() / "out"));
      // What was refused cost little. (A run stopped at its limit is judged
      // by its message: a sanitizer's quarantine holds what it freed.)
      if (std::find(c.arguments.begin(), c.arguments.end(), "--no-memory-estimate") == c.arguments.end()) {
        EXPECT_LT(process.PeakKilobytes(), kRefusalPeakKilobytes);
      }
    } else {
      std::filesystem::remove(work() / "out.svg");
    }
  }
  EXPECT_EQ(ReadWhole(work() / "noise.pgm"), noise);
}

// A full disk: a small file system of its own, when this system lets a test
// mount one (a private mount namespace); skipped elsewhere.
TEST_F(ReliabilityTest, AFullDiskIsAMessageAndNoFile) {
  WriteBytes(work() / "grey.pgm", GreyNoise(200, 200, 200, 255, 2));
  std::filesystem::create_directory(work() / "small");
  // The listing of the small file system after the run is the standard output.
  const std::string mount =
      "mount -t tmpfs -o size=16k tmpfs small || exit 99; \"$@\"; code=$?; ls -A small; exit $code";
  std::vector<std::string> argv{"/usr/bin/unshare", "-m", "/bin/sh", "-c", mount, "sh", CONTORNEUM_CLI_PATH};
#ifdef CONTORNEUM_PLUGIN_MODULE_PATH
  argv.insert(argv.end(), {"--plugin", CONTORNEUM_PLUGIN_MODULE_PATH});
#endif
  argv.insert(argv.end(), {"vectorize", "grey.pgm", "--keep-raster", "-o", "small/out.svg"});
  LaunchOptions options = Launch({});
  options.argv = argv;
  const Result run = Run(options);
  if (run.exitCode == 99 || run.err.find("unshare") != std::string::npos)
    GTEST_SKIP() << "no private tmpfs here: " << run.err;
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("cannot write small/out.svg: No space left on device"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "") << "left on the full file system";
}

// --- Preferences ------------------------------------------------------------------

TEST_F(ReliabilityTest, TheCommandLineLeavesUnusablePreferencesWhereTheyAre) {
  const std::filesystem::path file = folder_ / "config" / "preferences.json";
  // A corrupt file, a folder and a FIFO in the file's place (a mode-000 file
  // is the same case for a user other than root).
  const std::function<void()> makers[] = {
      [&] { WriteBytes(file, "{ not json"); },
      [&] { std::filesystem::create_directory(file); },
      [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
  };
  for (const auto& make : makers) {
    make();
    const Result run = Run({"vectorize", "in.pgm", "-o", "out.svg"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("was not used"), std::string::npos) << run.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "config"))
      left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"preferences.json"}) << run.err;
    std::filesystem::remove_all(file);
  }
}

// --- File names -------------------------------------------------------------------

TEST_F(ReliabilityTest, HostileFileNamesAreEscapedInMessagesAndReplacedInDocuments) {
  const std::string hostile = "\x1b]0;owned\x07\x1b[2J.png";
  const Result missing = Run({"vectorize", hostile});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err.find('\x1b'), std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find('\x07'), std::string::npos);
  EXPECT_NE(missing.err.find("\\x1b]0;owned\\x07\\x1b[2J.png"), std::string::npos) << missing.err;

  std::filesystem::copy_file(work() / "in.pgm", work() / "\xff\xfe.pgm");
  const Result sheet = Run({"extract-colors", "\xff\xfe.pgm", "-o", "out.svg"});
  ASSERT_EQ(sheet.exitCode, 0) << sheet.err;
  const std::string svg = ReadWhole(work() / "out.svg");
  EXPECT_NE(svg.find("<title>\xEF\xBF\xBD\xEF\xBF\xBD</title>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find('\xff'), std::string::npos);
}

}  // namespace
}  // namespace contorneum::host
