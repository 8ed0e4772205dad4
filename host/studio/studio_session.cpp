/*
 * Runs a plug-in host on one dedicated thread and lets other threads work with it through a queue
 * of commands, while publishing a JSON snapshot they can read without waiting for it. Start
 * launches the thread and blocks until StartHost has finished; after that Run queues a command,
 * Take picks it, Execute runs it and wakes Run's caller. A modal dialog re-enters the same loop
 * from inside a command. queueMutex_ guards the queue and each command's result, stateMutex_ the
 * snapshot and progress. Publish comes before Bump, so whoever the new version wakes finds the new
 * state.
 */
#include "studio/studio_session.h"

#include <cctype>
#include <exception>

#include "formats/image_document.h"
#include "formats/raster_file.h"
#include "formats/vector_document.h"
#include "toolkit/colour_picker.h"
#include "toolkit/command_line_presenter.h"
#include "toolkit/host_pictures.h"

namespace contorneum::host {
namespace {

// A run reports progress many times a second; the page needs a few.
constexpr std::chrono::milliseconds kProgressInterval{100};

constexpr const char* kUntitled = "Untitled";

std::string FileName(const std::filesystem::path& path) {
  return path.filename().string();
}

Document EmptyDocument() {
  Document document;
  LayerId layer;
  [[maybe_unused]] const ErrorCode added = document.NewLayer(kImageLayerName, 0, &layer);
  return document;
}

// A query value with everything but letters, digits and "-_.~" escaped.
std::string QueryValue(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  // Reading each char as unsigned keeps isalnum defined and the table index within 0 to 15 for
  // bytes above 127: a space becomes "%20", the byte 0xC3 "%C3".
  for (unsigned char c : text) {
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  return escaped;
}

nlohmann::json Bounds(const ViewRect& rect) {
  return nlohmann::json::array({rect.left, rect.top, rect.right, rect.bottom});
}

}  // namespace

// One queued piece of work, shared by the queue and the thread waiting in Run. Both flags change
// under queueMutex_; done without ran means the session ended before the work started.
struct StudioSession::Command {
  StudioCommandKind kind = StudioCommandKind::kRead;
  std::function<void(StudioHostContext&)> work;
  bool done = false;
  bool ran = false;
};

class StudioSession::Presenter : public DialogPresenter {
 public:
  explicit Presenter(StudioSession& session) : session_(session) {}
  void Present(Dialog& dialog) override { session_.PresentModal(dialog); }

 private:
  StudioSession& session_;
};

// Anything the raster detector does not recognise goes to the vector decoder, so a file of an
// unsupported type fails with that decoder's message.
StatusOr<Document> DecodeStudioDocument(std::span<const uint8_t> bytes, const std::string& name,
                                        const RasterReadOptions& options) {
  if (DetectRasterFormat(bytes).has_value()) {
    StatusOr<RasterImage> image = DecodeRasterImage(bytes, name, options);
    if (!image.ok()) return image.status();
    return MakeImageDocument(std::move(image.value()));
  }
  return DecodeVectorDocument(bytes, name);
}

// Call on the host thread. The state is not published here: StartHost's caller does that at start,
// and Execute does it after an acting or dialog command.
void ReplaceStudioDocument(StudioHostContext& context, Document document, std::string name,
                           std::optional<std::filesystem::path> path) {
  Host& host = context.host;
  host.document() = std::move(document);
  host.undoHistory().Clear();
  context.document.name = std::move(name);
  context.document.path = std::move(path);
  // Copied from the host because the parameter has been moved from by now. The two are equal at
  // this point, so the new document starts out not dirty.
  context.document.clean = host.document();
  if (!host.views().empty()) host.views()[0]->bounds.reset();
  // The plug-in's palettes follow the selection, which is new.
  [[maybe_unused]] const ErrorCode notified = host.Notify(kNotifierArtSelectionChanged);
}

nlohmann::json StudioItemJson(const DialogItem& item, const PluginResources* resources) {
  nlohmann::json json = {
      {"id", item.id()},
      {"kind", std::string(ItemKindName(item.kind()))},
      {"bounds", Bounds(item.bounds())},
      {"text", item.text()},
      {"visible", item.visible()},
      {"enabled", item.enabled()},
      {"checked", item.checked()},
      {"tip", item.tip()},
      {"menu", item.menu()},
      {"default", item.isDefault()},
  };
  // An item the plug-in draws itself shows its last drawing, under an
  // address that changes with every paint.
  json["tracks"] = item.trackProc() != nullptr;
  json["drawing"] = item.paintCount() > 0
                        ? nlohmann::json("/api/item-drawing?palette=" + QueryValue(item.dialog().name()) +
                                         "&item=" + std::to_string(item.id()) +
                                         "&paint=" + std::to_string(item.paintCount()))
                        : nlohmann::json(nullptr);
  json["value"] = nullptr;
  if (item.kind() == ItemKind::kSpinEdit) {
    // Text that does not begin with a number, such as an empty field, or one too large for a
    // double makes stod throw, and value stays null.
    try {
      size_t used = 0;
      const double value = std::stod(item.text(), &used);
      json["value"] = value;
    } catch (const std::exception&) {
    }
  }
  // The plug-in's own resources are asked first, then the host's built-in pictures. An id found in
  // neither gives null, so the page is not sent to an address without a picture.
  const bool hasPicture =
      item.pictureId() != 0 && ((resources != nullptr && resources->HasPicture(item.pictureId())) ||
                                HostPicture(item.pictureId()) != nullptr);
  json["picture"] = hasPicture ? nlohmann::json("/icons/picture-" + std::to_string(item.pictureId()) + ".svg")
                               : nlohmann::json(nullptr);
  if (const ItemNumberFormat* format = item.numberFormat()) {
    json["range"] = {{"minimum", format->minimum},
                     {"maximum", format->maximum},
                     {"smallStep", format->smallStep},
                     {"largeStep", format->largeStep},
                     {"units", format->units}};
  }
  if (ListBox* list = item.list()) {
    nlohmann::json rows = nlohmann::json::array();
    for (const ListRowImage& row : DrawListRows(*list)) {
      // Holds "#rrggbb" and the terminator. The shift keeps the high byte of a 16-bit channel, so
      // 0x8000 is written as 80.
      char fill[8] = "";
      if (row.hasFill)
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", row.fill.red >> 8, row.fill.green >> 8,
                      row.fill.blue >> 8);
      rows.push_back({{"id", row.id},
                      {"selected", row.selected},
                      {"text", row.text},
                      {"fill", row.hasFill ? nlohmann::json(fill) : nlohmann::json(nullptr)}});
    }
    json["rows"] = std::move(rows);
  }
  return json;
}

nlohmann::json StudioDialogJson(const Dialog& dialog, const PluginResources* resources) {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& item : dialog.items()) items.push_back(StudioItemJson(*item, resources));
  return {{"id", dialog.id()},
          {"name", dialog.name()},
          {"title", dialog.title()},
          {"size", {dialog.size().h, dialog.size().v}},
          {"items", std::move(items)}};
}

StudioSession::StudioSession(StudioSessionOptions options) : options_(std::move(options)) {}

// Joining here, before the members are destroyed, matters twice: the host thread uses them until
// it ends, and destroying a joinable std::thread terminates the process.
StudioSession::~StudioSession() {
  Stop();
}

// The promise moves into the thread, which fulfils it once start-up has succeeded or failed. After
// a failure the thread is joined and the session stays stopped, so Run returns false.
Status StudioSession::Start() {
  std::promise<Status> started;
  std::future<Status> result = started.get_future();
  thread_ = std::thread([this, started = std::move(started)]() mutable { HostThread(started); });
  Status status = result.get();
  if (!status.ok()) Stop();
  return status;
}

// The file is read and decoded before Startup, so a bad file fails the start before the plug-in is
// started. The document is installed only after the application-started notification, when the
// palettes exist to hear of the new selection.
Status StudioSession::StartHost(Host& host) {
  if (Status loaded = host.LoadModule(options_.module); !loaded.ok()) return loaded;
  Document document = EmptyDocument();
  std::string name = kUntitled;
  if (options_.file) {
    StatusOr<std::vector<uint8_t>> bytes = ReadInputBytes(options_.file->string());
    if (!bytes.ok()) return bytes.status();
    StatusOr<Document> read =
        DecodeStudioDocument(bytes.value(), options_.file->string(), options_.readOptions);
    if (!read.ok()) return read.status();
    document = std::move(read.value());
    // Decoding gets the whole path for its messages; the document shows only the last part, so
    // "/art/logo.svg" is named "logo.svg".
    name = FileName(*options_.file);
  }
  if (options_.beforeStartup) options_.beforeStartup(host);
  if (const ErrorCode started = host.Startup(); started != kNoError)
    return Status::Failure("the plug-in did not start (" + std::to_string(started) + ")");
  if (host.views().empty()) host.AddView();
  // The palettes are created when the application has started.
  [[maybe_unused]] const ErrorCode notified = host.Notify(kNotifierApplicationStarted);
  ReplaceStudioDocument(*context_, std::move(document), std::move(name), options_.file);
  // tools_ and cursors_ are filled only here, before Start returns, which is why other threads may
  // read them afterwards without a lock. A tool's position in tools_ is also the number in its
  // icon address.
  for (const auto& tool : host.registrations().tools) {
    StudioTool entry{tool->title, tool->tooltip, {}};
    const auto* icon = reinterpret_cast<const Icon*>(tool->icon);
    if (icon != nullptr && host.resources() != nullptr) {
      if (const std::string* bytes =
              host.resources()->FindEntry("icons/" + std::to_string(icon->id) + ".svg"))
        entry.icon = *bytes;
    }
    // The cursor a tool shows is whatever the plug-in makes current when it
    // tracks the cursor; asked once, with and without Alt.
    entry.cursor = host.TrackCursor(tool->ref(), RealPoint{0, 0}, 0).value_or(0);
    entry.altCursor = host.TrackCursor(tool->ref(), RealPoint{0, 0}, kModifierAlt).value_or(0);
    for (int32_t cursor : {entry.cursor, entry.altCursor}) {
      // Cursor 0 and cursors without an image are left out of the map, and CursorUrl then gives
      // null for them.
      if (const std::string* image = cursor != 0 ? host.CursorImage(cursor) : nullptr)
        cursors_[cursor] = *image;
    }
    tools_.push_back(std::move(entry));
  }
  return Status();
}

// The host lives on this thread's stack until after Shutdown. Its callbacks are installed before
// StartHost, because the plug-in may already open dialogs, report progress or poll for cancel
// while starting. The promise must be fulfilled on failure too, since Start blocks on it.
void StudioSession::HostThread(std::promise<Status>& started) {
  Host host(options_.hostOptions);
  Presenter presenter(*this);
  host.SetDialogPresenter(&presenter);
  host.SetCancelCallback([this] {
    const bool cancelled = cancel_ || quit_;
    // Records that the plug-in was actually told, which cancel_ alone does not show: a request may
    // arrive after the last poll.
    if (cancelled) cancelSeen_ = true;
    return cancelled;
  });
  host.SetProgressObserver([this](const ProgressState& state) { ObserveProgress(state); });
  host.SetBeepSink([this] { Bump(); });
  if (options_.browserCommand) {
    host.UseBrowserCommand(*options_.browserCommand);
  } else {
    // The page is the browser: it opens the addresses the host records.
    host.RecordUrls();
  }
  // The colour picker is a modal dialog of the page.
  host.SetColorPicker([this](const PixelColor& initial) -> std::optional<PixelColor> {
    Dialog picker(ColourPickerDescription(initial), "", nullptr);
    PresentModal(picker);
    const DialogItem* colour = picker.Item(kColourPickerColour);
    if (picker.result() != kColourPickerOk || picker.cancelled() || colour == nullptr) return std::nullopt;
    return ParseColourText(colour->text());
  });
  // Set before StartHost, which needs the context to install the document; a dialog opened during
  // start-up needs both to publish and to run commands. The context refers to the session's
  // members rather than copying them.
  host_ = &host;
  context_ = std::unique_ptr<StudioHostContext>(new StudioHostContext{
      host, document_, currentTool_, dialogs_, shownDialogs_, [this] { return cancelSeen_.load(); }});

  Status status = StartHost(host);
  if (status.ok()) {
    // Painting first lets the first snapshot carry the drawings' paint counts. Publishing before
    // the promise is fulfilled means a reader after Start does not see the initial "{}".
    host.PaintPalettes();
    Publish();
  }
  // Kept because the next line moves status away.
  const bool running = status.ok();
  started.set_value(std::move(status));

  if (running) {
    while (std::shared_ptr<Command> command = Take(false)) Execute(*command);
  }
  // Whatever still waits is answered as not run.
  {
    std::lock_guard lock(queueMutex_);
    // Set under the lock that Run holds while it checks and queues, so no command can slip in
    // after the queue is emptied and leave its caller waiting forever.
    stopping_ = true;
    for (const auto& command : queue_) command->done = true;
    queue_.clear();
  }
  commandDone_.notify_all();
  if (host.attached()) [[maybe_unused]]
    const ErrorCode shutdown = host.Shutdown();
  // The context holds a reference to the local host, so it goes before that host is destroyed.
  context_.reset();
  host_ = nullptr;
}

// Must not be called on the host thread: it would wait for a command that only this same thread
// can execute. True means the work was started, even if it threw. The wait has no time limit, so
// the work may capture the caller's locals by reference.
bool StudioSession::Run(StudioCommandKind kind, const std::function<void(StudioHostContext&)>& work) {
  auto command = std::make_shared<Command>();
  command->kind = kind;
  command->work = work;
  std::unique_lock lock(queueMutex_);
  if (stopping_ || quit_ || !thread_.joinable()) return false;
  queue_.push_back(command);
  queueChanged_.notify_all();
  commandDone_.wait(lock, [&] { return command->done; });
  return command->ran;
}

// Returns the oldest command allowed to run now, sleeping while there is none, or null once the
// session is ending. Commands still queued then are left for HostThread to answer.
std::shared_ptr<StudioSession::Command> StudioSession::Take(bool modal) {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    if (stopping_ || quit_) return nullptr;
    for (auto at = queue_.begin(); at != queue_.end(); ++at) {
      // Skipped commands keep their place. With an act, a read and a dialog command queued, a
      // modal caller gets the read, then the dialog command; the act runs after the dialog has
      // closed.
      if (modal && (*at)->kind == StudioCommandKind::kAct) continue;
      std::shared_ptr<Command> command = *at;
      queue_.erase(at);
      return command;
    }
    queueChanged_.wait(lock);
  }
}

void StudioSession::Execute(Command& command) {
  const bool acts = command.kind != StudioCommandKind::kRead;
  // Only an acting command begins a new operation. A read or dialog command may run inside one,
  // and resetting here would lose its pending cancel and its list of shown dialogs. A cancel
  // requested before the act starts is dropped.
  if (command.kind == StudioCommandKind::kAct) {
    cancel_ = false;
    cancelSeen_ = false;
    shownDialogs_.clear();
  }
  try {
    const uint64_t changes = host_->document().ChangeCount();
    command.work(*context_);
    // A drawing program tells its plug-ins when the selection may have
    // changed (the preview follows it); this host cannot tell a selection
    // change from another, so any change of the document counts.
    // Only between events: not while a modal dialog holds a message or a
    // palette procedure open (then this command is one of its answers).
    const bool between = command.kind == StudioCommandKind::kAct && host_->messageDepth() == 0 &&
                         host_->contextDepth() == 0 && !host_->undoHistory().InTransaction();
    // A cancelled run put the document back as it was: nothing to tell.
    if (between && !cancelSeen_ && !cancel_ && host_->document().ChangeCount() != changes) [[maybe_unused]]
      const ErrorCode notified = host_->Notify(kNotifierArtSelectionChanged);
    // The toolkit paints what the command invalidated, as after any event.
    if (between) host_->PaintPalettes();
  } catch (const std::exception&) {
    // A malformed value is refused before it gets here; nothing a command
    // throws may end the host thread.
  }
  if (acts) {
    // Done before the command is marked finished, so a caller that reads StateJson after Run sees
    // the effect of its own command.
    Publish();
    Bump();
  }
  {
    std::lock_guard lock(queueMutex_);
    command.done = true;
    command.ran = true;
  }
  commandDone_.notify_all();
}

// Runs on the host thread inside the call that opened the dialog, and returns to it only when the
// dialog has closed or the session is ending. A command executed here may open another dialog,
// which nests a second call; dialogs_ is therefore a stack.
void StudioSession::PresentModal(Dialog& dialog) {
  dialogs_.push_back(&dialog);
  shownDialogs_.push_back(FormatDialogLine(dialog));
  // Counts dialogs_ for busy and running, which other threads call and which cannot touch the
  // vector itself.
  ++openDialogs_;
  Publish();
  Bump();
  while (dialog.isOpen()) {
    std::shared_ptr<Command> command = Take(true);
    if (!command) break;  // quitting: the toolkit presses the default button
    Execute(*command);
  }
  // The dialog belongs to the caller and may be gone after the return, so its pointer must leave
  // the list before the next Publish walks it. Its line in shownDialogs_ stays until the next
  // acting command.
  dialogs_.pop_back();
  --openDialogs_;
  Publish();
  Bump();
}

const std::string* StudioSession::CursorImage(int32_t cursorId) const {
  const auto found = cursors_.find(cursorId);
  return found == cursors_.end() ? nullptr : &found->second;
}

nlohmann::json StudioSession::CursorUrl(int32_t cursorId) const {
  if (CursorImage(cursorId) == nullptr) return nullptr;
  return "/icons/cursor-" + std::to_string(cursorId) + ".svg";
}

// Host thread only, since it reads the live host. The JSON is built without the lock, so readers
// wait only while the finished text is stored.
void StudioSession::Publish() {
  Host& host = *host_;
  const Document& document = host.document();
  nlohmann::json layers = nlohmann::json::array();
  // Listed from the highest index down, each with its real index: three layers appear as 2, 1, 0.
  for (int32_t i = document.LayerCount() - 1; i >= 0; --i) {
    const Layer* layer = document.LayerAt(i);
    layers.push_back(
        {{"index", i}, {"name", layer->name}, {"visible", layer->visible}, {"locked", !layer->editable}});
  }
  nlohmann::json tools = nlohmann::json::array();
  for (size_t i = 0; i < tools_.size(); ++i) {
    tools.push_back(
        {{"index", i},
         {"title", tools_[i].title},
         {"tooltip", tools_[i].tooltip},
         {"icon", tools_[i].icon.empty() ? nlohmann::json(nullptr)
                                         : nlohmann::json("/icons/tool-" + std::to_string(i) + ".svg")},
         {"cursor", CursorUrl(tools_[i].cursor)},
         {"altCursor", CursorUrl(tools_[i].altCursor)}});
  }
  nlohmann::json dialogs = nlohmann::json::array();
  for (const Dialog* dialog : dialogs_) dialogs.push_back(StudioDialogJson(*dialog, host.resources()));
  nlohmann::json menus = nlohmann::json::array();
  for (const auto& item : host.registrations().menuItems)
    menus.push_back({{"name", item->name}, {"text", item->text}});
  const UndoHistory& history = host.undoHistory();
  // Null when there is nothing to undo or redo; a step without a text of its own gets the plain
  // word.
  const auto text = [](size_t count, const std::string& text, const char* fallback) {
    return count == 0 ? nlohmann::json(nullptr) : nlohmann::json(text.empty() ? fallback : text);
  };
  nlohmann::json state = {
      {"document",
       {{"name", document_.name},
        {"width", document.ArtboardWidth()},
        {"height", document.ArtboardHeight()},
        {"dirty", !document.SameContent(document_.clean)},
        {"path", document_.path.has_value()}}},
      {"layers", std::move(layers)},
      {"tools", std::move(tools)},
      {"currentTool", currentTool_},
      {"undo", text(history.UndoCount(), history.UndoText(), "Undo")},
      {"redo", text(history.RedoCount(), history.RedoText(), "Redo")},
      {"dialogs", std::move(dialogs)},
      {"menus", std::move(menus)},
      {"beeps", host.beepCount()},
      {"openedUrls", host.openedUrls()},
  };
  std::lock_guard lock(stateMutex_);
  state_ = state.dump();
}

// version_ is atomic, yet it is raised under stateMutex_: otherwise a waiter that had just tested
// the old value could miss the notification before it sleeps.
void StudioSession::Bump() {
  {
    std::lock_guard lock(stateMutex_);
    ++version_;
  }
  versionChanged_.notify_all();
}

// A change of text or of the open flag wakes waiters at once, mere movement at most every 100 ms.
// After a wake at 0 ms, reports at 40 and 90 ms are only stored and one at 110 ms wakes again.
void StudioSession::ObserveProgress(const ProgressState& state) {
  bool bump = false;
  {
    std::lock_guard lock(stateMutex_);
    const auto now = std::chrono::steady_clock::now();
    bump = state.open != progress_.open || state.text != progress_.text ||
           now - lastProgressBump_ >= kProgressInterval;
    progress_ = state;
    progressOpen_ = state.open;
    if (bump) lastProgressBump_ = now;
  }
  // Outside the block because Bump locks stateMutex_ itself, and locking it twice on one thread
  // would deadlock.
  if (bump) Bump();
}

// Answers even while the plug-in runs, as it needs only stateMutex_. Between Publish and Bump it
// can give the new state with the old version; the reader's next wait then ends at once and it
// reads again.
std::string StudioSession::StateJson() const {
  std::lock_guard lock(stateMutex_);
  nlohmann::json state = nlohmann::json::parse(state_);
  state["version"] = version_.load();
  state["progress"] = {{"open", progress_.open},
                       {"text", progress_.text},
                       {"current", progress_.current},
                       {"maximum", progress_.maximum}};
  return state.dump();
}

// Does not tell why it returned, so the caller compares versions. If since is 4 and the version is
// already 5, there is no wait.
void StudioSession::WaitForVersion(uint64_t since, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(stateMutex_);
  versionChanged_.wait_for(lock, timeout, [&] { return version_ > since || quit_; });
}

void StudioSession::RequestQuit() {
  {
    // Take sleeps on one mutex and the version waiters on the other. Holding both while the flags
    // change keeps either from missing the wake-up, and scoped_lock takes the pair without risk of
    // deadlock.
    std::scoped_lock lock(queueMutex_, stateMutex_);
    quit_ = true;
    cancel_ = true;
  }
  queueChanged_.notify_all();
  versionChanged_.notify_all();
}

// Shares its condition with version changes, so a Bump wakes it too; the predicate sends it back
// to sleep until quit_ is set or time runs out.
bool StudioSession::WaitForQuit(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(stateMutex_);
  versionChanged_.wait_for(lock, timeout, [&] { return quit_.load(); });
  return quit_;
}

// A later call finds nothing to join and returns. Not for the host thread, which cannot join
// itself; code running there can use RequestQuit.
void StudioSession::Stop() {
  RequestQuit();
  if (thread_.joinable()) thread_.join();
}

}  // namespace contorneum::host
