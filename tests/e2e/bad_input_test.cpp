// Bad input through the executable: each failure is one clear line naming
// the input, exit code 1, and nothing left in the output folder, not even a
// temporary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_environment.h"
#include "test_images.h"

namespace contorneum::e2e {
namespace {

// Each test puts its inputs in a work folder that already holds a valid good.png, runs the program
// there through the fixture's Vectorize(), then checks the exit code, the error text and the
// folder's listing. Comparing the whole listing catches a leftover file whatever its name.
// WriteBytes() closes its stream at the end of the statement, so the bytes are written out before
// a run starts.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class BadInputTest : public ::testing::Test {
 protected:
  // The current test exists only while one runs, which holds here because the fixture is built per
  // test. folder_ must be initialised before the body calls Work().
  BadInputTest() : folder_(testing::UnitTest::GetInstance()->current_test_info()->name()) {
    std::filesystem::create_directories(Work());
    WritePng(TextLikeImage(120, 60), Work() / "good.png");
  }

  // One level below the scratch folder, so that the config folder beside it stays out of
  // WorkFiles().
  std::filesystem::path Work() const { return folder_.Path() / "work"; }

  // Sorted because directory_iterator promises no order; expected lists must be sorted too.
  // Subfolders are listed by name but not entered.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Work()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  ProcessRun Vectorize(const std::vector<std::string>& arguments, ProcessOptions options = {}) {
    return RunVectorize(arguments, Work(), folder_.Path() / "config", std::move(options));
  }

  ScratchFolder folder_;
};

TEST_F(BadInputTest, UnreadableInputsFailWithTheirReasonAndWriteNothing) {
  const std::string png = ReadWholeFile(Work() / "good.png");
  std::string corruptPng = png;
  // A PNG has 8 signature bytes, then IHDR's length (4), type (4) and data (13), so its checksum
  // starts at 29 and the next chunk's type at 33 + 4 = 37.
  corruptPng.replace(37, 4, "\xff\xff\xff\xff");  // the first chunk's type after IHDR
  std::string badCrc = png;
  // XOR with a nonzero value changes the byte whatever it held.
  badCrc[29] = static_cast<char>(badCrc[29] ^ 0x55);  // IHDR's checksum
  struct Case {
    const char* file;
    std::string bytes;
    const char* message;
  };
  // The JPEG and BMP entries pass their lengths, 20 and 16, because a string built from a bare
  // literal ends at its first zero byte. good.png must be longer than 300 bytes for the cut to
  // remove anything. huge.pgm is a header without pixels, so its size must be refused before the
  // absent data is reported.
  const Case cases[] = {
      {"truncated.png", png.substr(0, 300), "the file ends too early"},
      {"corrupt.png", corruptPng, "damaged PNG data"},
      {"checksum.png", badCrc, "damaged PNG data"},
      {"empty.png", "", "the file is empty"},
      {"picture.gif", "GIF89a\x01\x00\x01\x00\x80\x00\x00", "GIF images are not supported"},
      {"notes.png", "just some text\n", "not a PNG, JPEG, PNM or BMP image"},
      {"truncated.jpg",
       std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20), "JPEG"},
      {"truncated.ppm", "P6\n64 64\n255\n\x10\x20\x30", "the file ends before the image does"},
      {"huge.pgm", "P5\n4000000 4000000\n255\n", "over the limit"},
      {"truncated.bmp", std::string("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00", 16),
       "the file ends before the image does"},
  };
  std::vector<std::string> inputs{"good.png"};
  for (const Case& c : cases) {
    WriteBytes(Work() / c.file, c.bytes);
    inputs.push_back(c.file);
  }
  // Every file is in place before the first run, so this one sorted list holds for all twenty
  // runs.
  std::sort(inputs.begin(), inputs.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* output : {"out.svg", "out.pdf"}) {
      const ProcessRun run = Vectorize({c.file, "-o", output});
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find(std::string(c.file) + ": "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_EQ(WorkFiles(), inputs);
    }
  }
}

TEST_F(BadInputTest, AnImageOverThePixelLimitIsRefusedBeforeItIsRead) {
  ProcessOptions options;
  // 120 x 60 = 7200: a limit of 7199 is one pixel short, and 7200 below must pass because the
  // limit itself is allowed.
  options.environment = {"CONTORNEUM_MAX_PIXELS=7199"};  // good.png is 120 x 60
  const ProcessRun run = Vectorize({"good.png", "-o", "out.svg"}, options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("good.png: the image is 120 x 60 pixels, over the limit of 7199 pixels"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"good.png"});

  options.environment = {"CONTORNEUM_MAX_PIXELS=7200"};
  EXPECT_EQ(Vectorize({"good.png", "-o", "out.svg"}, options).exitCode, 0);
}

TEST_F(BadInputTest, AnOutputThatCannotBeWrittenLeavesNoFile) {
  WriteBytes(Work() / "plain-file", "");
  std::filesystem::create_directories(Work() / "locked");
  // Removing write permission blocks new files, while read permission still lets is_empty() list
  // the folder at the end.
  std::filesystem::permissions(Work() / "locked",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  std::vector<Case> cases{
      {{"good.png", "-o", "missing/out.svg"}, "cannot write in missing"},
      {{"good.png", "-o", "plain-file/out.pdf"}, "cannot write in plain-file"},
      {{"good.png", "--output-dir", "missing"}, "cannot write in missing"},
  };
  if (geteuid() != 0) {  // root writes in any folder
    cases.push_back({{"good.png", "-o", "locked/out.svg"}, "cannot write in locked"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ProcessRun run = Vectorize(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(Work() / "locked"));
  // The folder "missing" is not in the list: the program must not create an absent output folder.
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"good.png", "locked", "plain-file"}));
}

TEST_F(BadInputTest, AFullDiskFailsTheWriteAndLeavesNoPartialFile) {
  // A file size limit makes write() fail part way through, as a full disk does.
  for (const char* output : {"out.svg", "out.pdf", "out.eps"}) {
    SCOPED_TRACE(output);
    ProcessOptions options;
    options.fileSizeLimit = 512;  // every output of good.png is larger
    const ProcessRun run = Vectorize({"good.png", "-o", output}, options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(std::string("cannot write ") + output), std::string::npos) << run.err;
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"good.png"});
  }
  // The same run without the limit succeeds: the limit was the only fault.
  EXPECT_EQ(Vectorize({"good.png", "-o", "out.svg"}).exitCode, 0);
}

}  // namespace
}  // namespace contorneum::e2e
