// A host with a do-nothing plug-in attached and small resources in memory, and
// suites acquired through the basic suite as the plug-in acquires them.
#ifndef CONTORNEUM_TESTS_HOST_SUITES_SUITE_TEST_FIXTURE_H
#define CONTORNEUM_TESTS_HOST_SUITES_SUITE_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include "application/host.h"
#include "contorneum/suites.h"

namespace contorneum::host {

// Gives each test its own host, with an in-process plug-in whose entry point only reports success
// and resources built from literals. SuiteTest attaches that plug-in in its constructor, so
// derived classes can call Acquire from their own initializers. Acquire records what it takes, and
// the destructor gives it back while the host is still alive.
inline ErrorCode SilentPluginMain(const char*, const char*, void*) {
  return kNoError;
}

// Strings: list 100 has three in English and two in French; list 200 tests
// truncation ("é" is two bytes, "€" three).
inline PluginResources TestResources() {
  ResourceArchive archive{
      {"properties.json", R"({"kind": "SPEA", "interfaceVersion": 2, "entryPoint": "PluginMain"})"},
      {"strings.1033.json",
       R"({"100": ["First", "Second", "Only in English"], "200": ["Caféé", "12€", ""]})"},
      {"strings.1036.json", R"({"100": ["Premier", "Deuxième"]})"},
      {"dialogs.1033.json",
       R"({"16051": {"name": "Error Dialog", "title": "Contorneum Error", "items": [
             {"id": 1, "kind": "button", "text": "OK", "default": true},
             {"id": 2, "kind": "text", "text": "Message"},
             {"id": 3, "kind": "text", "text": "Code"}]},
           "16050": {"name": "About Dialog", "title": "About", "items": [
             {"id": 1, "kind": "button", "text": "OK", "default": true},
             {"id": 2, "kind": "picture-button", "picture": 17100},
             {"id": 4, "kind": "text", "text": "About text"}]}})"},
      {"icons/16051.svg", "<svg/>"},
  };
  // FromArchive takes over the archive's contents, so the archive is not to be used after this.
  StatusOr<PluginResources> resources = PluginResources::FromArchive(std::move(archive));
  EXPECT_TRUE(resources.ok()) << resources.message();
  return std::move(resources.value());
}

class SuiteTest : public ::testing::Test {
 protected:
  SuiteTest() { host_.AttachInProcess(SilentPluginMain, TestResources()); }

  // The name is stored as a pointer, not copied, so it must outlive the fixture. Tests should not
  // release what they acquire here, as the destructor releases each recorded entry once and
  // expects success; acquiring twice records two entries.
  template <typename Suite>
  const Suite& Acquire(const char* name, int32_t version) {
    const void* suite = nullptr;
    EXPECT_EQ(host_.basicSuite()->AcquireSuite(name, version, &suite), kNoError) << name;
    acquired_.emplace_back(name, version);
    return *static_cast<const Suite*>(suite);
  }

  ~SuiteTest() override {
    for (const auto& [name, version] : acquired_)
      EXPECT_EQ(host_.basicSuite()->ReleaseSuite(name, version), kNoError);
  }

  // Declared before controls_, which attaches to it, so that the controls are destroyed first.
  Host host_;
  HostTestControls controls_{host_};

 private:
  std::vector<std::pair<const char*, int32_t>> acquired_;
};

}  // namespace contorneum::host

#endif
