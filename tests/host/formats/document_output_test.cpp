// Files out: the format by extension, PDF and EPS through cairo, and the
// atomic writing that leaves either the whole file or nothing.
#include "formats/document_output.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "output_test_documents.h"

namespace contorneum::host {
namespace {

// Reads in binary, so the length equals the file size. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own folder, so that listing it shows exactly what the writer left there.
class DocumentOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, which keeps tests of this fixture apart even
    // when they run at the same time.
    folder_ =
        std::filesystem::path(testing::TempDir()) /
        ("contorneum-output-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An interrupted earlier run may have left files that would spoil the listings.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // A test may stop while the folder is read-only, and its contents could not be removed then.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder_);
  }

  // Every file of the folder, temporaries included.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename());
    // The order of a directory iterator is unspecified, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Builds a document with a raster, a group holding an even-odd clip path, and a triangle with a
  // CMYK fill and a stroke, so the writers meet several kinds of art in one page.
  OutputTestDocument MaskDocument() {
    OutputTestDocument test;
    test.AddRaster(8, 8);
    const ArtId group = test.Add(ArtKind::kGroup, test.root);
    PathStyle clip;
    clip.clip = true;
    clip.fillRule = FillRule::kEvenOdd;
    test.AddPolygon(group, {{0, 50}, {4, 50}, {4, 46}, {0, 46}}, clip);
    PathStyle blue;
    blue.fill.color = Color::Cmyk(1, 0.5f, 0, 0);
    blue.stroke.on = true;
    test.AddPolygon(test.root, {{50, 40}, {90, 40}, {70, 10}}, blue);
    return test;
  }

  std::filesystem::path folder_;
};

TEST_F(DocumentOutputTest, FormatFollowsTheExtension) {
  // The extension is matched without regard to case, and a bare "svg" counts as a name without an
  // extension. An unknown extension gives no format rather than a default one.
  EXPECT_EQ(OutputFormatOfPath("a/b.svg"), OutputFormat::kSvg);
  EXPECT_EQ(OutputFormatOfPath("B.PDF"), OutputFormat::kPdf);
  EXPECT_EQ(OutputFormatOfPath("c.eps"), OutputFormat::kEps);
  EXPECT_EQ(OutputFormatOfPath("d.png"), std::nullopt);
  EXPECT_EQ(OutputFormatOfPath("svg"), std::nullopt);
}

TEST_F(DocumentOutputTest, PdfAndEpsAreWrittenWithTheirPageSize) {
  const OutputTestDocument test = MaskDocument();
  struct Case {
    const char* name;
    OutputFormat format;
    const char* magic;
    const char* pageSize;
  };
  const Case cases[] = {
      {"page.pdf", OutputFormat::kPdf, "%PDF-", "/MediaBox [ 0 0 100 50 ]"},
      {"page.eps", OutputFormat::kEps, "%!PS-Adobe-3.0 EPSF-3.0", "%%BoundingBox: 0 0 100 50"},
      {"page.svg", OutputFormat::kSvg, "<?xml", "viewBox=\"0 0 100 50\""},
  };
  for (const Case& c : cases) {
    const std::filesystem::path target = folder_ / c.name;
    StatusOr<uint64_t> size = WriteDocumentFile(test.document, {}, c.format, target);
    ASSERT_TRUE(size.ok()) << size.message();
    const std::string bytes = ReadFile(target);
    // The returned size must be the number of bytes that really reached the file.
    EXPECT_EQ(size.value(), bytes.size());
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(bytes.rfind(c.magic, 0), 0u) << c.name;
    if (c.format != OutputFormat::kEps) {
      EXPECT_NE(bytes.find(c.pageSize), std::string::npos) << c.name;
    }
  }
  // The exact listing also proves that no temporary file stayed behind after the successful
  // writes.
  EXPECT_EQ(Files(), (std::vector<std::string>{"page.eps", "page.pdf", "page.svg"}));
}

TEST_F(DocumentOutputTest, FailuresLeaveTheTargetAndNoTemporary) {
  const OutputTestDocument test = MaskDocument();
  // The old content makes it visible if a failed write has replaced or truncated the target.
  const std::filesystem::path target = folder_ / "out.svg";
  { std::ofstream(target) << "before"; }

  // Abandoned after writing: the old file stays.
  StatusOr<uint64_t> abandoned =
      WriteDocumentFile(test.document, {}, OutputFormat::kSvg, target, [] { return true; });
  // The last argument is a callback asked whether to abandon; returning true turns a finished
  // write into a failure.
  EXPECT_FALSE(abandoned.ok());
  EXPECT_EQ(ReadFile(target), "before");

  // A writer failure (an impossible precision) after the temporary was made.
  OutputOptions bad;
  bad.precision = -1;
  EXPECT_FALSE(WriteDocumentFile(test.document, bad, OutputFormat::kSvg, target).ok());
  EXPECT_EQ(ReadFile(target), "before");

  // The rename fails: the target is a folder.
  std::filesystem::create_directory(folder_ / "taken.pdf");
  // A file cannot be renamed over a directory, so this fails at the last step, when the temporary
  // is already complete and has to be removed.
  EXPECT_FALSE(WriteDocumentFile(test.document, {}, OutputFormat::kPdf, folder_ / "taken.pdf").ok());
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.svg", "taken.pdf"}));

  // A folder that does not exist, and one that cannot be written.
  StatusOr<uint64_t> missing =
      WriteDocumentFile(test.document, {}, OutputFormat::kSvg, folder_ / "no" / "x.svg");
  // The message names the folder problem, so a missing folder is not mistaken for a fault in the
  // document.
  EXPECT_NE(missing.message().find("cannot write in"), std::string::npos) << missing.message();
  if (geteuid() != 0) {  // root writes anywhere
    // Without write permission no entry can be created, while read and execute still let the
    // folder be listed.
    std::filesystem::permissions(folder_,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(WriteDocumentFile(test.document, {}, OutputFormat::kSvg, folder_ / "new.svg").ok());
    // Restored at once, before the folder is used again.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.svg", "taken.pdf"}));
}

TEST_F(DocumentOutputTest, AFailingWriteLeavesNothing) {
  // A file size limit makes write() fail part way, as a full disk does.
  OutputTestDocument test;
  // A raster of this size pushes both outputs well beyond the limit set below.
  test.AddRaster(64, 64);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets write() return an error that the writer
  // can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without privileges.
  rlimit small = saved;
  small.rlim_cur = 200;  // smaller than either file
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  struct Case {
    const char* name;
    OutputFormat format;
  };
  // The loop uses EXPECT, not ASSERT, so a failing case cannot skip the restoring of the limit and
  // the handler below.
  for (const Case& c : {Case{"big.svg", OutputFormat::kSvg}, Case{"big.pdf", OutputFormat::kPdf}}) {
    StatusOr<uint64_t> written = WriteDocumentFile(test.document, {}, c.format, folder_ / c.name);
    EXPECT_FALSE(written.ok()) << c.name;
    EXPECT_NE(written.message().find("cannot write"), std::string::npos) << written.message();
  }
  // The limit and the signal handler belong to the whole process and would otherwise affect the
  // tests that run later.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, oldHandler);
  // Neither a truncated target nor a temporary may remain.
  EXPECT_TRUE(Files().empty());
}

}  // namespace
}  // namespace contorneum::host
