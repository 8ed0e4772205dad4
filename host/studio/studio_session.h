// The studio's session: one Host with the plug-in's module loaded and
// started, its document, and the one thread every host and plug-in call runs
// on. Request threads post commands to that thread and wait for them.
//
// What must answer while the host thread is busy does not go through the
// queue: the published state (rebuilt by the host thread after each change),
// progress (written by the host's progress observer) and cancel (a flag the
// host's cancel poll reads). A modal dialog the plug-in opens is published in
// the state and holds the host thread, which meanwhile runs only reading and
// dialog commands, until a click closes it or the session stops.
#ifndef CONTORNEUM_HOST_STUDIO_STUDIO_SESSION_H
#define CONTORNEUM_HOST_STUDIO_STUDIO_SESSION_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "application/host.h"
#include "formats/raster_image.h"

namespace contorneum::host {

struct StudioSessionOptions {
  std::filesystem::path module;  // the plug-in's module file
  HostOptions hostOptions;
  std::optional<std::filesystem::path> file;  // opened at start; nothing: an empty document
  RasterReadOptions readOptions;
  // How the plug-in's web links are shown (see LaunchBrowser); nothing: the
  // host records them and the page opens them in new tabs.
  std::optional<std::string> browserCommand;
  // Runs on the host thread once the module is loaded, before start-up
  // (tests: settings the plug-in reads at start-up).
  std::function<void(Host&)> beforeStartup;
};

// What a command may do while a modal dialog holds the host thread: reading
// and answering the dialog may; acting waits until the dialog is closed.
enum class StudioCommandKind { kRead, kAct, kDialog };

// The studio's own facts about the current document.
struct StudioDocument {
  std::string name;
  // The file given on the command line, while its document is the current one:
  // the only file save-back writes.
  std::optional<std::filesystem::path> path;
  Document clean;  // as opened or last saved; the document is dirty when it differs
};

// What a command works on; valid on the host thread only.
struct StudioHostContext {
  Host& host;
  StudioDocument& document;
  int32_t& currentTool;                 // -1: none
  const std::vector<Dialog*>& dialogs;  // the open modal dialogs, innermost last
  // The lines of the dialogs the running command showed, in order.
  std::vector<std::string>& shownDialogs;
  // Whether the plug-in was told, since the running command began, that the
  // user cancelled.
  std::function<bool()> cancelSeen;
};

// A tool as the page lists it.
struct StudioTool {
  std::string title;
  std::string tooltip;
  std::string icon;       // the bytes of its SVG icon; empty when it has none
  int32_t cursor = 0;     // the cursor resource it shows, 0 for none
  int32_t altCursor = 0;  // the same with Alt held
};

class StudioSession {
 public:
  explicit StudioSession(StudioSessionOptions options);
  StudioSession(const StudioSession&) = delete;
  StudioSession& operator=(const StudioSession&) = delete;
  ~StudioSession();  // stops

  // Starts the host thread: loads the module, starts the plug-in up, sends
  // the application-started notification (the palettes appear) and opens the
  // file. Returns once all that is done; the failure says what went wrong.
  [[nodiscard]] Status Start();

  // Runs work on the host thread and waits for it; false (the work did not
  // run) when the session is stopping. An acting command publishes the state
  // afterwards.
  bool Run(StudioCommandKind kind, const std::function<void(StudioHostContext&)>& work);

  // The state as /api/state gives it, with the version and progress of now.
  std::string StateJson() const;
  uint64_t version() const { return version_; }
  // Waits until the version passes since, the session stops, or timeout ends.
  void WaitForVersion(uint64_t since, std::chrono::milliseconds timeout) const;

  // Whether a modal dialog or a run with progress is open: acting requests are
  // refused meanwhile.
  bool busy() const { return openDialogs_ > 0 || progressOpen_; }
  // A run shows its progress and no dialog waits: the host's thread is inside
  // the plug-in and answers no read until the run ends.
  bool running() const { return openDialogs_ == 0 && progressOpen_; }

  // Asks the running operation to stop; the flag holds until the next acting
  // command starts.
  void RequestCancel() { cancel_ = true; }

  // Asks the session to end: the running operation is cancelled, an open
  // dialog is left to its default button, waiting requests are answered.
  void RequestQuit();
  bool quitRequested() const { return quit_; }
  // Waits until RequestQuit or timeout; true when quit was asked for.
  bool WaitForQuit(std::chrono::milliseconds timeout) const;
  // RequestQuit, then shuts the plug-in down and ends the host thread.
  void Stop();

  // The registered tools, fixed once started.
  const std::vector<StudioTool>& tools() const { return tools_; }
  // The SVG of a cursor resource the tools show, or null.
  const std::string* CursorImage(int32_t cursorId) const;

 private:
  struct Command;
  class Presenter;

  void HostThread(std::promise<Status>& started);
  [[nodiscard]] Status StartHost(Host& host);
  std::shared_ptr<Command> Take(bool modal);
  void Execute(Command& command);
  void PresentModal(Dialog& dialog);
  void Publish();
  nlohmann::json CursorUrl(int32_t cursorId) const;
  void Bump();
  void ObserveProgress(const ProgressState& state);

  StudioSessionOptions options_;
  std::thread thread_;
  std::vector<StudioTool> tools_;
  std::map<int32_t, std::string> cursors_;  // fixed once started

  // Host thread only.
  Host* host_ = nullptr;
  StudioDocument document_;
  int32_t currentTool_ = -1;
  std::vector<Dialog*> dialogs_;
  std::vector<std::string> shownDialogs_;
  std::unique_ptr<StudioHostContext> context_;

  // The queue.
  mutable std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::condition_variable commandDone_;
  std::deque<std::shared_ptr<Command>> queue_;
  bool stopping_ = false;

  // Shared with every thread.
  mutable std::mutex stateMutex_;
  mutable std::condition_variable versionChanged_;
  std::string state_ = "{}";  // without version and progress
  ProgressState progress_;
  std::chrono::steady_clock::time_point lastProgressBump_{};
  std::atomic<uint64_t> version_{1};
  std::atomic<int32_t> openDialogs_{0};
  std::atomic<bool> progressOpen_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> cancelSeen_{false};
  std::atomic<bool> quit_{false};
};

// Reads a document from a file's bytes: an image the raster readers know
// (told by its first bytes) or else SVG or SVGZ. The failure is the reader's
// own message, starting with name.
[[nodiscard]] StatusOr<Document> DecodeStudioDocument(std::span<const uint8_t> bytes, const std::string& name,
                                                      const RasterReadOptions& options);

// Makes document the current one with an empty undo history.
void ReplaceStudioDocument(StudioHostContext& context, Document document, std::string name,
                           std::optional<std::filesystem::path> path);

// A dialog or palette item and a modal dialog as the page draws them; a
// picture is named only when resources hold it.
nlohmann::json StudioItemJson(const DialogItem& item, const PluginResources* resources);
nlohmann::json StudioDialogJson(const Dialog& dialog, const PluginResources* resources);

}  // namespace contorneum::host

#endif
