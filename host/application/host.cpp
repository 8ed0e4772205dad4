/*
 * Carries calls between the host's state and one attached plug-in. The message methods fill in a
 * record and pass it to Send, which completes the head, calls the plug-in's entry point and takes
 * the saved globals back. messageDepth_ and contextTransaction_ together decide who opens and
 * commits the undo transaction: the outermost message, callback action or application context
 * does, and nested work joins it. Invalidated annotations are drawn while the outermost message is
 * still open. A plug-in must be attached before a message can succeed.
 */
#include "application/host.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "application/browser_launcher.h"
#include "formats/preferences_file.h"
#include "toolkit/item_painting.h"

namespace contorneum::host {
namespace {

// Not owned; the constructor sets it and the destructor clears it, which is what limits the
// process to one Host.
Host* gCurrentHost = nullptr;

// The host's marker in every message head; the plug-in does not read it.
constexpr int32_t kCheckWord = FourCharCode("CTNM");

// The first match in registration order wins, so a later record with the same name is not found
// this way.
template <typename Record>
Record* FindByName(const std::vector<std::unique_ptr<Record>>& records, std::string_view name) {
  for (const auto& record : records) {
    if (record->name == name) return record.get();
  }
  return nullptr;
}

// Compares references without dereferencing the one passed in, so a foreign value from the plug-in
// yields null rather than a read through it.
template <typename Record, typename Ref>
Record* FindByRef(const std::vector<std::unique_ptr<Record>>& records, Ref ref) {
  if (ref == nullptr) return nullptr;
  for (const auto& record : records) {
    if (record->ref() == ref) return record.get();
  }
  return nullptr;
}

}  // namespace

MenuGroup* Registrations::FindMenuGroup(std::string_view name) const {
  return FindByName(menuGroups, name);
}
MenuItem* Registrations::FindMenuItem(std::string_view name) const {
  return FindByName(menuItems, name);
}
Notifier* Registrations::FindNotifier(std::string_view name) const {
  return FindByName(notifiers, name);
}
Tool* Registrations::FindTool(std::string_view name) const {
  return FindByName(tools, name);
}
Annotator* Registrations::FindAnnotator(std::string_view name) const {
  return FindByName(annotators, name);
}
RegisteredAction* Registrations::FindAction(std::string_view name) const {
  return FindByName(actions, name);
}
MenuItem* Registrations::Find(MenuItemRef item) const {
  return FindByRef(menuItems, item);
}
Tool* Registrations::Find(ToolRef tool) const {
  return FindByRef(tools, tool);
}
Annotator* Registrations::Find(AnnotatorRef annotator) const {
  return FindByRef(annotators, annotator);
}

// The address of this record serves as the PluginRef, so it is held by pointer and stays put while
// attached.
struct Host::AttachedPlugin {
  PluginMainProc entry = nullptr;
  PluginResources resources;
  // Declared last so that the module is closed after everything else here.
  std::optional<LoadedModule> module;
};

Host::Host(HostOptions options) : options_(std::move(options)) {
  if (gCurrentHost != nullptr) throw std::logic_error("only one contorneum::host::Host may exist at a time");
  registrations_.menuGroups.push_back(std::make_unique<MenuGroup>(MenuGroup{kHostToolPalettesGroup, 0, ""}));
  AddView();
  LoadPreferences();
  // Published last: if an earlier step throws, the destructor does not run, and the pointer would
  // otherwise be left dangling.
  gCurrentHost = this;
}

Host::~Host() {
  if (gCurrentHost == this) gCurrentHost = nullptr;
}

Host* Host::Current() {
  return gCurrentHost;
}

// --- Attaching ------------------------------------------------------------------

Status Host::LoadModule(const std::filesystem::path& path) {
  if (attached()) return Status::Failure("a plug-in is already attached to this host");
  // The qualification is needed because the member of the same name hides the free function.
  StatusOr<LoadedModule> module = contorneum::host::LoadModule(path);
  if (!module.ok()) return module.status();
  // The entry point and the resources are taken out before the module itself is moved into Attach.
  const PluginMainProc entry = module->entry();
  PluginResources resources = std::move(module->resources());
  Attach(entry, std::move(resources), std::move(module.value()));
  return Status();
}

Status Host::AttachInProcess(PluginMainProc entry, const std::filesystem::path& resourcesModule) {
  if (attached()) return Status::Failure("a plug-in is already attached to this host");
  if (entry == nullptr) return Status::Failure("no entry point to attach");
  StatusOr<PluginResources> resources = ReadModuleResources(resourcesModule);
  if (!resources.ok()) return resources.status();
  Attach(entry, std::move(resources.value()), std::nullopt);
  return Status();
}

void Host::AttachInProcess(PluginMainProc entry, PluginResources resources) {
  Attach(entry, std::move(resources), std::nullopt);
}

// Both ways of attaching end here. The option flags and the saved globals start afresh, so the
// first message carries a null globals pointer.
void Host::Attach(PluginMainProc entry, PluginResources resources, std::optional<LoadedModule> module) {
  plugin_ = std::make_unique<AttachedPlugin>();
  plugin_->entry = entry;
  plugin_->resources = std::move(resources);
  plugin_->module = std::move(module);
  pluginOptions_ = kInitialPluginOptions;
  savedGlobals_ = nullptr;
}

PluginRef Host::plugin() const {
  return reinterpret_cast<PluginRef>(plugin_.get());
}

const PluginResources* Host::resources() const {
  return plugin_ != nullptr ? &plugin_->resources : nullptr;
}

const BasicSuite* Host::basicSuite() const {
  return SuiteRegistry::Basic();
}

// --- Messages -------------------------------------------------------------------

ErrorCode Host::Send(const char* caller, const char* selector, void* message) {
  if (plugin_ == nullptr || plugin_->entry == nullptr || message == nullptr) return kBadParameterError;
  auto* head = static_cast<HostMessage*>(message);
  head->checkWord = kCheckWord;
  head->plugin = plugin();
  head->savedGlobals = savedGlobals_;
  head->basic = basicSuite();

  // A menu message at depth 0 opens the transaction; a notification sent from its handler sees
  // depth 1 and joins it. An open application context counts the same way, so one palette callback
  // stays one undo step.
  const bool outermost = messageDepth_ == 0 && !contextTransaction_;
  if (outermost) {
    // If the history refuses to begin, the plug-in is not called and the depth is unchanged.
    if (const ErrorCode began = BeginTransaction(caller, selector); began != kNoError) return began;
  }
  ++messageDepth_;
  const ErrorCode result = plugin_->entry(caller, selector, message);
  // The plug-in may have replaced the pointer in the head. Keeping it here is what carries its
  // globals from an unload to the reload that follows.
  savedGlobals_ = head->savedGlobals;
  // The views show what the message invalidated before the next message, as
  // the plug-in's draws belong to this one.
  if (messageDepth_ == 1) DrawAnnotations();
  --messageDepth_;
  // Commits whatever the plug-in returned: an error result does not roll the document back. That
  // takes a call to UndoChanges during the message.
  if (outermost) EndTransaction();
  return result;
}

// For messages that consist of the head alone. The local record may go away afterwards, since Send
// has already copied the globals out of it.
ErrorCode Host::SendInterface(const char* caller, const char* selector) {
  HostMessage message{};
  return Send(caller, selector, &message);
}

ErrorCode Host::Startup() {
  return SendInterface(kCallerInterface, kSelectorStartup);
}
ErrorCode Host::Shutdown() {
  const ErrorCode result = SendInterface(kCallerInterface, kSelectorShutdown);
  // The plug-in writes its preferences at shut-down; a file that cannot be
  // written costs the user those values, not the shut-down.
  [[maybe_unused]] const Status saved = SavePreferences();
  return result;
}
ErrorCode Host::About() {
  return SendInterface(kCallerInterface, kSelectorAbout);
}
ErrorCode Host::Unload() {
  return SendInterface(kCallerAccess, kSelectorUnload);
}
ErrorCode Host::Reload() {
  return SendInterface(kCallerAccess, kSelectorReload);
}

ErrorCode Host::ChooseMenuItem(MenuItemRef item) {
  MenuMessage message{};
  message.menuItem = item;
  return Send(kCallerMenu, kSelectorMenuGo, &message);
}

ErrorCode Host::UpdateMenuItem(MenuItemRef item) {
  MenuMessage message{};
  message.menuItem = item;
  return Send(kCallerMenu, kSelectorMenuUpdate, &message);
}

ErrorCode Host::Notify(const char* type, void* notifyData) {
  if (type == nullptr) return kBadParameterError;
  // Copied first: a handler may add notifiers while we walk.
  std::vector<Notifier*> targets;
  for (const auto& notifier : registrations_.notifiers) {
    if (notifier->type == type) targets.push_back(notifier.get());
  }
  ErrorCode first = kNoError;
  // A failure does not stop the round. Results of 0, 5 and 7 send all three messages and return 5.
  // With no matching notifier the answer is kNoError.
  for (Notifier* notifier : targets) {
    NotifierMessage message{};
    message.notifier = notifier->ref();
    message.type = notifier->type.c_str();
    message.notifyData = notifyData;
    const ErrorCode result = Send(kCallerNotifier, kSelectorNotify, &message);
    if (first == kNoError) first = result;
  }
  return first;
}

ErrorCode Host::DoAction(const char* actionName, ParamValueRef values, intptr_t subject, int32_t showDialog) {
  const RegisteredAction* action = actionName != nullptr ? registrations_.FindAction(actionName) : nullptr;
  if (action == nullptr) return kNotFoundError;
  // A callback is called directly and not through Send, so the transaction and depth handling is
  // repeated here. Without the raised depth, a message sent by the callback would count as
  // outermost and try to open a second transaction. The callback receives only its user data and
  // the values.
  if (action->callback != nullptr) {
    const bool outermost = messageDepth_ == 0 && !contextTransaction_;
    if (outermost) {
      if (const ErrorCode began = BeginTransaction(kCallerActionManager, kSelectorDoAction);
          began != kNoError) {
        return began;
      }
    }
    ++messageDepth_;
    const ErrorCode result = action->callback(action->userData, values);
    --messageDepth_;
    if (outermost) EndTransaction();
    return result;
  }
  ActionMessage message{};
  message.subject = subject;
  message.showDialog = showDialog;
  message.parameters = values;
  return Send(kCallerActionManager, kSelectorDoAction, &message);
}

ErrorCode Host::DoAction(const char* actionName, const ParamValues& values, intptr_t subject,
                         int32_t showDialog) {
  // The block lives just for this call and is disposed of whether or not the action succeeded.
  const ParamValueRef block = actionParameters_.NewValues(values);
  const ErrorCode result = DoAction(actionName, block, subject, showDialog);
  // The plug-in does not own the block of a "Do Action" message.
  [[maybe_unused]] const bool disposed = actionParameters_.DisposeValues(block);
  return result;
}

ErrorCode Host::SendToolMessage(ToolRef tool, const char* selector, RealPoint cursor, uint32_t modifiers) {
  ToolMessage message{};
  message.tool = tool;
  message.cursor = cursor;
  message.modifiers = modifiers;
  return Send(kCallerTool, selector, &message);
}

ErrorCode Host::SendAnnotationMessage(AnnotatorRef annotator, const char* selector, DocumentViewRef view,
                                      void* drawContext, ViewRect invalidRect) {
  AnnotatorMessage message{};
  message.annotator = annotator;
  message.view = view;
  message.drawContext = drawContext;
  message.invalidRect = invalidRect;
  return Send(kCallerAnnotation, selector, &message);
}

// --- Undo -----------------------------------------------------------------------

ErrorCode Host::BeginTransaction(const char* caller, const char* selector) {
  // The history goes first, so a refused transaction leaves no entry in transactions_.
  if (const ErrorCode began = undoHistory_.BeginTransaction(); began != kNoError) return began;
  // Dropping the oldest entry before adding one keeps the size at or below kKeptTransactions.
  if (transactions_.size() >= kKeptTransactions) transactions_.pop_front();
  transactions_.push_back(
      UndoTransaction{caller != nullptr ? caller : "", selector != nullptr ? selector : "", "", ""});
  return kNoError;
}

void Host::EndTransaction() {
  // Committing cannot fail for a transaction this host opened.
  [[maybe_unused]] const ErrorCode ended = undoHistory_.EndTransaction(TransactionEnd::kCommit);
}

ErrorCode Host::PushAppContext() {
  // Inside a message the transaction is already open, so a push there is only counted.
  // contextTransaction_ records which case applied, for the matching pop.
  if (contextDepth_ == 0 && messageDepth_ == 0) {
    if (const ErrorCode began = BeginTransaction("AI Context", ""); began != kNoError) return began;
    contextTransaction_ = true;
  }
  ++contextDepth_;
  return kNoError;
}

ErrorCode Host::PopAppContext() {
  if (contextDepth_ == 0) return kBadParameterError;
  // Two nested pushes outside a message give depths 1 and 2; the first pop returns to 1 and
  // commits nothing, the second reaches 0 and commits. The flag is cleared before the commit, so
  // later messages open their own transactions again.
  if (--contextDepth_ == 0 && contextTransaction_) {
    contextTransaction_ = false;
    EndTransaction();
  }
  return kNoError;
}

ErrorCode Host::SetUndoTexts(std::string_view undoText, std::string_view redoText) {
  // The kept list still holds finished transactions, so a nonempty list is not enough: without the
  // depth test, texts set between messages would change the last finished entry.
  if ((messageDepth_ == 0 && !contextTransaction_) || transactions_.empty()) return kBadParameterError;
  transactions_.back().undoText = undoText;
  transactions_.back().redoText = redoText;
  return undoHistory_.SetUndoTexts(undoText, redoText);
}

ErrorCode Host::UndoChanges() {
  if (messageDepth_ == 0 && !contextTransaction_) return kBadParameterError;
  return undoHistory_.RevertTransaction();
}

int32_t Host::PaintPalettes() {
  // Painting waits until no message, context or history transaction is open. The items stay
  // pending, and a return of 0 can mean either that nothing was due or that it was too early.
  if (messageDepth_ > 0 || contextDepth_ > 0 || undoHistory_.InTransaction()) return 0;
  const int32_t painted = PaintPendingItems(palettes_);
  // What a draw procedure invalidated in the views (the preview bounds).
  if (painted > 0) DrawAnnotations();
  return painted;
}

// --- Preferences ----------------------------------------------------------------

void Host::LoadPreferences() {
  // Without a folder the store keeps its initial contents and there are no warnings.
  if (options_.preferencesDirectory.empty()) return;
  // A host that never saves has no reason to move an unusable file aside.
  LoadedPreferences loaded = LoadPreferencesFile(options_.preferencesDirectory, options_.persistPreferences);
  preferences_.Replace(std::move(loaded.values));
  preferenceWarnings_ = std::move(loaded.warnings);
}

Status Host::SavePreferences() {
  // Having nothing to write counts as success.
  if (!options_.persistPreferences || options_.preferencesDirectory.empty() || !preferences_.modified()) {
    return Status();
  }
  const PreferencesFileResult saved =
      SavePreferencesFile(options_.preferencesDirectory, preferences_.values());
  // Leaving before Replace keeps the store marked as modified, so a later call tries the write
  // again.
  if (!saved.ok) return Status::Failure(saved.message);
  PreferenceMap values = preferences_.values();
  preferences_.Replace(std::move(values));  // written: no longer modified
  return Status();
}

// --- Views, icons, toolkit --------------------------------------------------------

DocumentView* Host::Find(DocumentViewRef view) const {
  if (view == nullptr) return nullptr;
  for (const auto& candidate : views_) {
    if (candidate->ref() == view) return candidate.get();
  }
  return nullptr;
}

// The artboard is looked up at each call, so a view without bounds of its own follows changes to
// it.
RealRect Host::ViewBounds(const DocumentView& view) const {
  return view.bounds.has_value() ? *view.bounds : document_.ArtboardBounds();
}

// The returned reference stays valid when more views are added, because the vector holds pointers.
DocumentView& Host::AddView() {
  views_.push_back(std::make_unique<DocumentView>());
  return *views_.back();
}

ErrorCode Host::SetCurrentView(std::optional<RealRect> bounds, float zoom) {
  // All arguments are checked before the view is touched, so a refusal changes nothing.
  if (!std::isfinite(zoom) || !(zoom > 0)) return kBadParameterError;
  // The comparisons are phrased positively and then negated, so a NaN edge, for which each
  // comparison is false, is refused too.
  if (bounds.has_value() && !(bounds->right > bounds->left && bounds->top > bounds->bottom)) {
    return kBadParameterError;
  }
  DocumentView& view = views_.empty() ? AddView() : *views_.front();
  // Two absent bounds are equal, but absent bounds differ from explicit ones even if those happen
  // to match the artboard.
  const auto same = [](const std::optional<RealRect>& a, const std::optional<RealRect>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() ||
           (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom);
  };
  // An unchanged view sends no notification, so repeating the same call costs the plug-in nothing.
  if (view.zoom == zoom && same(view.bounds, bounds)) return kNoError;
  view.bounds = bounds;
  view.zoom = zoom;
  // The strokes follow the document; their pixels are where it now shows them.
  const RealRect shown = ViewBounds(view);
  for (AnnotationMark& mark : view.annotationMarks) {
    const RealRect& r = mark.documentRect;
    // Document v grows upwards and view rows grow downwards, hence the swapped vertical
    // subtraction. With shown.left 100, shown.top 500 and zoom 2, a corner at (110.25, 490) lands
    // at floor(20.5) = 20 across and 20 down. Floor also rounds left of the origin consistently:
    // -0.5 becomes -1, where a plain cast would give 0.
    mark.viewRect = ViewRect{static_cast<int32_t>(std::floor((r.left - shown.left) * zoom)),
                             static_cast<int32_t>(std::floor((shown.top - r.top) * zoom)),
                             static_cast<int32_t>(std::floor((r.right - shown.left) * zoom)),
                             static_cast<int32_t>(std::floor((shown.top - r.bottom) * zoom))};
  }
  if (plugin_ == nullptr) return kNoError;
  return Notify(kNotifierDocumentViewChanged);
}

void Host::DrawAnnotations() {
  // The draw messages sent below pass through Send as well; the flag keeps a pass from starting
  // inside another.
  if (drawingAnnotations_ || plugin_ == nullptr) return;
  drawingAnnotations_ = true;
  // Outside a message the draws are part of no undo step.
  ++messageDepth_;
  for (const auto& view : views_) {
    if (!view->pendingAnnotationRect.has_value()) continue;
    // Taken and cleared before drawing, so an invalidation made by a draw procedure is kept for a
    // later pass instead of being erased by this one.
    const ViewRect invalid = *view->pendingAnnotationRect;
    view->pendingAnnotationRect.reset();
    // Copied strokes are about to be drawn again and would otherwise pile up. Exclusive-or marks
    // stay, as this pass does not replace them.
    std::erase_if(view->annotationMarks, [](const AnnotationMark& mark) { return !mark.exclusiveOr; });
    // Collected first, since a draw procedure may register annotators or switch them on and off
    // while the loop runs.
    std::vector<Annotator*> active;
    for (const auto& annotator : registrations_.annotators) {
      if (annotator->active) active.push_back(annotator.get());
    }
    for (Annotator* annotator : active) {
      // The canvas exists for one draw message only; annotationCanvas_ is reset after it so that
      // no pointer to this local remains.
      AnnotationCanvas canvas{view.get(), annotator};
      annotationCanvas_ = &canvas;
      // A failing draw is reported by the plug-in itself; the other
      // annotators still draw.
      [[maybe_unused]] const ErrorCode drawn =
          SendAnnotationMessage(annotator->ref(), kSelectorAnnotationDraw, view->ref(), &canvas, invalid);
      annotationCanvas_ = nullptr;
    }
  }
  --messageDepth_;
  drawingAnnotations_ = false;
}

// Cursor 128, for example, is looked up as "cursors/128.svg".
const std::string* Host::CursorImage(int32_t cursorId) const {
  if (plugin_ == nullptr) return nullptr;
  return plugin_->resources.FindEntry("cursors/" + std::to_string(cursorId) + ".svg");
}

std::optional<int32_t> Host::TrackCursor(ToolRef tool, RealPoint cursor, uint32_t modifiers) {
  if (SendToolMessage(tool, kSelectorToolTrackCursor, cursor, modifiers) != kNoError) return std::nullopt;
  // If the plug-in handled the message without setting a cursor, this is still the one set
  // earlier.
  return currentCursor_;
}

// A found icon is cached, so repeated requests give the same address. A missing one is not
// remembered and is looked up again each time.
Icon* Host::IconFromResources(int32_t iconId) {
  if (const auto found = icons_.find(iconId); found != icons_.end()) return found->second.get();
  if (plugin_ == nullptr || !plugin_->resources.HasIcon(iconId)) return nullptr;
  auto icon = std::make_unique<Icon>(Icon{iconId});
  Icon* result = icon.get();
  icons_.emplace(iconId, std::move(icon));
  return result;
}

void Host::SetDialogPresenter(DialogPresenter* presenter) {
  // presenter_ is never null, which dialogPresenter() relies on. The host does not own the
  // presenter passed in, so it must stay alive until it is replaced.
  presenter_ = presenter != nullptr ? presenter : &recordingPresenter_;
}

void Host::Beep() {
  ++beepCount_;
  if (beepSink_) beepSink_();
}

void Host::NotifyProgress() {
  if (progressObserver_) progressObserver_(progress_);
}

// The poll is recorded before either source is consulted, and a cancel from the test controls
// answers without asking the callback. With neither present the answer is false.
bool Host::Cancelled() {
  if (testControls_ != nullptr) {
    testControls_->RecordCancelPoll();
    if (testControls_->cancelRequested()) return true;
  }
  return cancelCallback_ && cancelCallback_();
}

bool Host::PickColor(const PixelColor& initial, PixelColor* chosen) {
  if (testControls_ != nullptr) testControls_->RecordColorPickerOpened(initial);
  std::optional<PixelColor> answer;
  // An installed picker takes precedence over the test controls' prepared answer, though the
  // controls have already recorded the opening.
  if (colorPicker_) {
    answer = colorPicker_(initial);
  } else if (testControls_ != nullptr) {
    answer = testControls_->colorPickerAnswer();
  }
  // On a cancel, chosen keeps its former value.
  if (answer) *chosen = *answer;
  return answer.has_value();
}

// --- Web pages --------------------------------------------------------------------

bool Host::IsBrowserAvailable() const {
  return browserMode_ != BrowserMode::kNone;
}

ErrorCode Host::OpenUrl(const std::string& url) {
  switch (browserMode_) {
    case BrowserMode::kNone:
      return kBadParameterError;
    case BrowserMode::kRecord:
      openedUrls_.push_back(url);
      return kNoError;
    case BrowserMode::kCommand:
      // Recorded before the launch, so an address whose browser fails to start is listed too.
      openedUrls_.push_back(url);
      return LaunchBrowser(browserCommand_, url);
  }
  return kBadParameterError;
}

// The addresses already opened remain in openedUrls_.
void Host::SetNoBrowser() {
  browserMode_ = BrowserMode::kNone;
  browserCommand_.clear();
}

void Host::RecordUrls() {
  browserMode_ = BrowserMode::kRecord;
}

// The command is not checked here: one without any word still makes IsBrowserAvailable true, and
// the failure shows only when OpenUrl returns kBadParameterError.
void Host::UseBrowserCommand(std::string command) {
  browserMode_ = BrowserMode::kCommand;
  browserCommand_ = std::move(command);
}

}  // namespace contorneum::host
