// Loading modules: a good one is opened and its entry point found; every other
// one is refused with a message that names the file and what is wrong.
#include "application/module_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "application/host.h"

namespace contorneum::host {
namespace {

// TestModule("test_module_good") gives test_module_good.so in the directory that the build passes
// in as a macro.
std::filesystem::path TestModule(const char* name) {
  return std::filesystem::path(CONTORNEUM_TEST_MODULE_DIR) / (std::string(name) + ".so");
}

TEST(ModuleLoaderTest, LoadsAGoodModuleWithItsResources) {
  StatusOr<LoadedModule> module = LoadModule(TestModule("test_module_good"));
  ASSERT_TRUE(module.ok()) << module.message();
  ASSERT_NE(module->entry(), nullptr);
  HostMessage message{};
  EXPECT_EQ(module->entry()("AI Menu", "AI Go", &message), kNoError) << "the entry point runs";
  const PluginResources& resources = module->resources();
  EXPECT_EQ(resources.properties().kind, "SPEA");
  // The assertion stops the test here if the string is missing, because the next line dereferences
  // the pointer.
  ASSERT_NE(resources.FindString(kLanguageEnglish, 100, 1), nullptr);
  EXPECT_EQ(*resources.FindString(kLanguageEnglish, 100, 1), "First");
  EXPECT_NE(resources.FindDialog(kLanguageFrench, 16050), nullptr) << "English dialogs stand in for French";
  EXPECT_TRUE(resources.HasIcon(51));
  // An icon that is not in the module shows that HasIcon does not simply say yes.
  EXPECT_FALSE(resources.HasIcon(52));
}

TEST(ModuleLoaderTest, RefusesModulesThatAreNotOurs) {
  const std::filesystem::path notAModule = std::filesystem::path(testing::TempDir()) / "not_a_module.so";
  // The temporary stream is destroyed at the end of this statement, so the text is closed and on
  // disk before LoadModule opens the file.
  std::ofstream(notAModule) << "just text\n";
  struct Case {
    std::filesystem::path path;
    const char* message;
  };
  // The cases run from modules that open but break one rule, through a text file, to a path that
  // does not exist and one that is a directory.
  const Case cases[] = {
      {TestModule("test_module_wrong_kind"), "its kind is \"SPEB\", not \"SPEA\""},
      {TestModule("test_module_wrong_version"), "interface version 3"},
      {TestModule("test_module_wrong_entry"), "its entry point is \"PluginStart\", not \"PluginMain\""},
      {TestModule("test_module_missing_entry"), "does not export \"PluginMain\""},
      {TestModule("test_module_no_section"), "no \".contorneum_rsrc\" section"},
      {notAModule, "not an ELF file"},
      {"/nonexistent/contorneum-plugin.so", "no such file"},
      {testing::TempDir(), "not a file"},
  };
  for (const Case& c : cases) {
    StatusOr<LoadedModule> module = LoadModule(c.path);
    ASSERT_FALSE(module.ok()) << c.path;
    // The message must begin with the path and a colon, not just contain the path somewhere.
    EXPECT_EQ(module.message().rfind(c.path.string() + ": ", 0), 0u)
        << "names the file: " << module.message();
    EXPECT_NE(module.message().find(c.message), std::string::npos) << module.message();
  }
}

TEST(ModuleLoaderTest, HostRefusesASecondPluginAndAttachesInProcessFromTheModuleFile) {
  Host host;
  // A null entry point is refused and leaves the host without a plug-in, so the next attach can
  // still succeed.
  Status refused = host.AttachInProcess(nullptr, TestModule("test_module_good"));
  EXPECT_FALSE(refused.ok());
  // The module of the wrong kind, which LoadModule refuses above, is accepted here because the
  // entry point is passed in directly.
  refused = host.AttachInProcess([](const char*, const char*, void*) -> ErrorCode { return kNoError; },
                                 TestModule("test_module_wrong_kind"));
  EXPECT_TRUE(refused.ok()) << "in process, the property list is the static library's business";
  EXPECT_FALSE(host.LoadModule(TestModule("test_module_good")).ok()) << "one plug-in per host";
  // The refused second plug-in must leave the attached one able to start and shut down.
  EXPECT_EQ(host.Startup(), kNoError);
  EXPECT_EQ(host.Shutdown(), kNoError);
}

TEST(ModuleLoaderTest, OnlyOneHostAtATime) {
  Host host;
  EXPECT_EQ(Host::Current(), &host);
  EXPECT_THROW(Host second, std::logic_error);
  // The failed construction must not clear or replace the registration of the first host.
  EXPECT_EQ(Host::Current(), &host);
}

#ifdef CONTORNEUM_PLUGIN_MODULE_PATH
TEST(ModuleLoaderTest, TheBuiltPluginModulePassesTheChecks) {
  StatusOr<LoadedModule> module = LoadModule(CONTORNEUM_PLUGIN_MODULE_PATH);
  ASSERT_TRUE(module.ok()) << module.message();
  EXPECT_NE(module->resources().FindDialog(kLanguageFrench, 16051), nullptr);
  // Both ends are included, so seven icons are checked, and a failure prints the number of the
  // missing one.
  for (int32_t icon = 16051; icon <= 16057; ++icon) EXPECT_TRUE(module->resources().HasIcon(icon)) << icon;
}
#endif

}  // namespace
}  // namespace contorneum::host
