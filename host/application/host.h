// The host application: everything the plug-in reaches through its suites, and
// the messages the host sends it.
//
// Usage (a test that links the plug-in's static library):
//
//   contorneum::host::Host host;                       // becomes Host::Current()
//   ASSERT_TRUE(host.AttachInProcess(PluginMain, CONTORNEUM_PLUGIN_MODULE_PATH).ok());
//   ASSERT_EQ(host.Startup(), kNoError);
//   const MenuItem* item = host.registrations().FindMenuItem("Contorneum Tools Menu Item");
//   EXPECT_EQ(item->text, "Show Contorneum Tools Settings");
//   HostTestControls controls(host);                   // fault injection
//   controls.MakeSuiteMissing(kUndoSuiteName);
//   EXPECT_EQ(host.ChooseMenuItem(item->ref()), kSuiteNotFoundError);
//   controls.RestoreSuite(kUndoSuiteName);
//   EXPECT_EQ(host.ChooseMenuItem(item->ref()), FourCharCode("!sel"));   // no palette yet
//   EXPECT_EQ(host.recordedDialogs().dialogs().back().line,
//             "Contorneum Error: You must select a path first. (!sel)");
//   ASSERT_EQ(host.Shutdown(), kNoError);
//   EXPECT_EQ(host.memory().LiveBlockCount("globals"), 0u);
//
// A Host that loads the module file instead calls LoadModule(path). Exactly one
// Host exists at a time; a second construction throws std::logic_error. Dialogs
// go to a RecordingPresenter unless SetDialogPresenter names another; no
// browser is available unless RecordUrls or UseBrowserCommand says so. What
// only tests control or observe (faults, the colour picker's answer,
// recorders) is in HostTestControls, which attaches to a host.
#ifndef CONTORNEUM_HOST_APPLICATION_HOST_H
#define CONTORNEUM_HOST_APPLICATION_HOST_H

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/host_options.h"
#include "application/host_test_controls.h"
#include "application/module_loader.h"
#include "application/plugin_resources.h"
#include "application/suite_registry.h"
#include "contorneum/colour_types.h"
#include "contorneum/message.h"
#include "document/document.h"
#include "document/undo_history.h"
#include "services/action_parameters.h"
#include "services/art_set_registry.h"
#include "services/memory_registry.h"
#include "services/preference_store.h"
#include "services/registrations.h"
#include "services/status.h"
#include "toolkit/floating_palettes.h"
#include "toolkit/recording_presenter.h"

namespace contorneum::host {

// The plug-in's option flags when it is attached: bit 2 set (the plug-in clears
// it at start-up) and one more, so that the clearing is visible.
inline constexpr int32_t kInitialPluginOptions = 0x6;

// The host's own menu group that the plug-in places its group next to.
inline constexpr const char* kHostToolPalettesGroup = "Tool Palettes";

// What the plug-in registered, in registration order. Records stay at stable
// addresses; the references handed to the plug-in point at them.
struct Registrations {
  std::vector<std::unique_ptr<MenuGroup>> menuGroups;  // the host's own groups first
  std::vector<std::unique_ptr<MenuItem>> menuItems;
  std::vector<std::unique_ptr<Notifier>> notifiers;
  std::vector<std::unique_ptr<Tool>> tools;
  std::vector<std::unique_ptr<Annotator>> annotators;
  std::vector<std::unique_ptr<RegisteredAction>> actions;
  std::vector<RecordedActionEvent> recordedEvents;

  // By name, or null.
  MenuGroup* FindMenuGroup(std::string_view name) const;
  MenuItem* FindMenuItem(std::string_view name) const;
  Notifier* FindNotifier(std::string_view name) const;
  Tool* FindTool(std::string_view name) const;
  Annotator* FindAnnotator(std::string_view name) const;
  RegisteredAction* FindAction(std::string_view name) const;
  // By reference, or null when the reference is not one of ours.
  MenuItem* Find(MenuItemRef item) const;
  Tool* Find(ToolRef tool) const;
  Annotator* Find(AnnotatorRef annotator) const;
};

// A named colour of the document (a swatch). The CustomColorRef handed to the
// plug-in points at the record, which stays at its address while the host lives.
struct Swatch {
  std::string name;
  HostColor definition{};
  CustomColorRef ref() { return reinterpret_cast<CustomColorRef>(this); }
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  // The host of this process, or null when none exists.
  static Host* Current();

  // --- Attaching the plug-in (once per Host) ---------------------------------
  // Loads the module file: resources, property check, dlopen, entry point.
  [[nodiscard]] Status LoadModule(const std::filesystem::path& path);
  // Calls entry directly (the plug-in's static library is linked in) and
  // reads the resources from the module file resourcesModule.
  [[nodiscard]] Status AttachInProcess(PluginMainProc entry, const std::filesystem::path& resourcesModule);
  // The same with resources already in hand.
  void AttachInProcess(PluginMainProc entry, PluginResources resources);
  bool attached() const { return plugin_ != nullptr; }
  // The reference the plug-in receives in every message; null before attaching.
  PluginRef plugin() const;
  const PluginResources* resources() const;

  // --- Messages ---------------------------------------------------------------
  // Each returns the plug-in's result; kBadParameterError when nothing is attached.
  ErrorCode Startup();                         // "SP Interface" / "Startup"
  ErrorCode Shutdown();                        // "SP Interface" / "Shutdown"
  ErrorCode About();                           // "SP Interface" / "About"
  ErrorCode Unload();                          // "SP Access" / "Unload"
  ErrorCode Reload();                          // "SP Access" / "Reload", with the saved globals
  ErrorCode ChooseMenuItem(MenuItemRef item);  // "AI Menu" / "AI Go"
  ErrorCode UpdateMenuItem(MenuItemRef item);  // "AI Menu" / "AI Update"
  // "AI Notifier" / "AI Notify" to every notifier of type, in registration
  // order; the first nonzero result, after all have been sent.
  ErrorCode Notify(const char* type, void* notifyData = nullptr);
  // Plays a registered action: its own callback when it has one, else
  // "Action Manager" / "Do Action" with values as the parameter block.
  // kNotFoundError for an action that was never registered.
  ErrorCode DoAction(const char* actionName, ParamValueRef values, intptr_t subject = 0,
                     int32_t showDialog = 0);
  // The same with a host-owned copy of values, disposed of afterwards.
  ErrorCode DoAction(const char* actionName, const ParamValues& values, intptr_t subject = 0,
                     int32_t showDialog = 0);
  // "AI Tool" / selector for tool.
  ErrorCode SendToolMessage(ToolRef tool, const char* selector, RealPoint cursor, uint32_t modifiers = 0);
  // "AI Annotation" / selector for annotator.
  ErrorCode SendAnnotationMessage(AnnotatorRef annotator, const char* selector, DocumentViewRef view,
                                  void* drawContext = nullptr, ViewRect invalidRect = {});
  // Any message: message must start with a HostMessage, whose head the host
  // fills (check word, plug-in, saved globals, basic suite). The outermost
  // message is one undo transaction.
  ErrorCode Send(const char* caller, const char* selector, void* message);
  // The slot the plug-in writes at unload and shut-down.
  void* savedGlobals() const { return savedGlobals_; }
  // Nonzero while a message is being handled.
  int32_t messageDepth() const { return messageDepth_; }

  // --- State behind the suites ---------------------------------------------------
  const HostOptions& options() const { return options_; }
  int32_t language() const { return options_.language; }
  void SetLanguage(int32_t language) { options_.language = language; }
  const BasicSuite* basicSuite() const;
  SuiteRegistry& suites() { return suites_; }
  // The art sets the plug-in holds; none should outlive the message that made them.
  ArtSetRegistry& artSets() { return artSets_; }
  MemoryRegistry& memory() { return memory_; }
  PreferenceStore& preferences() { return preferences_; }
  ActionParameters& actionParameters() { return actionParameters_; }
  Registrations& registrations() { return registrations_; }
  const Registrations& registrations() const { return registrations_; }

  int32_t pluginOptions() const { return pluginOptions_; }
  void SetPluginOptions(int32_t options) { pluginOptions_ = options; }
  // Resource accesses and application contexts currently held by the plug-in.
  int32_t accessCount() const { return accessCount_; }
  void AddAccess(int32_t delta) { accessCount_ += delta; }
  int32_t contextDepth() const { return contextDepth_; }
  // A palette callback that runs outside any message pushes the application
  // context around its work. The outermost push outside a message opens an
  // undo transaction (caller "AI Context") that the matching pop commits, so
  // that what the callback changes is one undo step with the texts it sets.
  // A pop with nothing pushed is refused with kBadParameterError.
  [[nodiscard]] ErrorCode PushAppContext();
  [[nodiscard]] ErrorCode PopAppContext();

  // The current document and its undo history (one transaction per message).
  Document& document() { return document_; }
  UndoHistory& undoHistory() { return undoHistory_; }

  // Views of the current document: views()[0] is the current view. A view
  // shows the artboard at zoom 1 unless its bounds or zoom are set.
  const std::vector<std::unique_ptr<DocumentView>>& views() const { return views_; }
  DocumentView* Find(DocumentViewRef view) const;
  RealRect ViewBounds(const DocumentView& view) const;
  DocumentView& AddView();

  // --- The current view, its annotations and the cursor (for the studio) -------
  // Shows bounds (document space, v up; nullopt: the artboard) at zoom (view
  // pixels per document point: 1 is 100 %, 4 is 400 %) in the current view,
  // views()[0]. When that changes what the view shows and the plug-in is
  // attached, the host sends the document-view-changed notification and
  // returns its result. kBadParameterError, and nothing changed, for a zoom
  // that is not positive and finite or bounds without area.
  ErrorCode SetCurrentView(std::optional<RealRect> bounds, float zoom);
  // The annotation pass: every view invalidated since the last pass (the
  // plug-in's InvalidAnnotationRect) drops its copied strokes and sends
  // "AI Annotation" / "AI Draw" to every active annotator with a drawing
  // context of that view. It runs by itself at the end of every outermost
  // message, within it; call it after work done outside messages (a palette
  // callback) to show what that work invalidated. What the annotators show
  // afterwards is each view's annotationMarks (documentRect in document
  // space, pen style kAnnotationPenDotted for the dotted marquee).
  void DrawAnnotations();
  // The running "AI Draw" message's drawing context, or null outside one.
  AnnotationCanvas* annotationCanvas() const { return annotationCanvas_; }
  // The cursor the plug-in last made current ("AI Track Cursor"): a cursor
  // resource of its module, whose image is CursorImage(id); 0 before it set
  // one.
  int32_t currentCursor() const { return currentCursor_; }
  void SetCurrentCursor(int32_t cursorId) { currentCursor_ = cursorId; }
  // The SVG bytes of the module's cursor resource cursorId ("cursors/<id>.svg"),
  // or null.
  const std::string* CursorImage(int32_t cursorId) const;
  // Sends "AI Track Cursor" for tool at cursor with modifiers and answers the
  // cursor the plug-in set then (currentCursor()), or nullopt when the
  // message failed.
  std::optional<int32_t> TrackCursor(ToolRef tool, RealPoint cursor, uint32_t modifiers = 0);

  // Preferences file: read at construction when options name a folder
  // (warnings() tells what was wrong with it), written by SavePreferences and
  // after Shutdown() only when options say persistPreferences.
  const std::vector<std::string>& preferenceWarnings() const { return preferenceWarnings_; }
  [[nodiscard]] Status SavePreferences();

  // Icons of the plug-in's resources, created on first request; null when the
  // resources have no "icons/<id>.svg".
  Icon* IconFromResources(int32_t iconId);

  // Toolkit: where modal dialogs are shown.
  void SetDialogPresenter(DialogPresenter* presenter);  // null: the recording presenter
  DialogPresenter& dialogPresenter() { return *presenter_; }
  RecordingPresenter& recordedDialogs() { return recordingPresenter_; }
  // Toolkit: the floating palettes the plug-in created.
  FloatingPalettes& palettes() { return palettes_; }

  // Beeps.
  int32_t beepCount() const { return beepCount_; }
  void SetBeepSink(std::function<void()> sink) { beepSink_ = std::move(sink); }
  void Beep();

  // Progress and cancel.
  ProgressState& progress() { return progress_; }
  void SetProgressObserver(std::function<void(const ProgressState&)> observer) {
    progressObserver_ = std::move(observer);
  }
  void NotifyProgress();
  // Asked on every Cancelled() poll after the test controls' cancel (the
  // command line's Ctrl-C).
  void SetCancelCallback(std::function<bool()> callback) { cancelCallback_ = std::move(callback); }
  bool Cancelled();

  // Swatches of the current document, in the order they were added.
  CustomColorRef AddSwatch(std::string name, const HostColor& definition) {
    swatches_.push_back(std::make_unique<Swatch>(Swatch{std::move(name), definition}));
    return swatches_.back()->ref();
  }
  const std::vector<std::unique_ptr<Swatch>>& swatches() const { return swatches_; }
  // Null when ref is not one of ours.
  const Swatch* FindSwatch(CustomColorRef ref) const {
    for (const auto& swatch : swatches_) {
      if (swatch->ref() == ref) return swatch.get();
    }
    return nullptr;
  }

  // The colour picker: an interactive host asks its user (the picker gets the
  // colour it opens on and answers the chosen one, or nothing for a cancel);
  // otherwise it stands in for the user with the test controls' answer, or
  // cancels (the command line's picker). False for a cancel.
  using ColorPicker = std::function<std::optional<PixelColor>(const PixelColor& initial)>;
  void SetColorPicker(ColorPicker picker) { colorPicker_ = std::move(picker); }
  bool PickColor(const PixelColor& initial, PixelColor* chosen);

  // Recording of actions.
  bool recording() const { return recording_; }
  void SetRecording(bool recording) { recording_ = recording; }

  // Undo: each outermost message is one transaction of undoHistory(); every
  // one is also kept here with the texts the plug-in set, whether or not the
  // document changed (the history records only changes). The last
  // kKeptTransactions are kept.
  static constexpr size_t kKeptTransactions = 256;
  const std::deque<UndoTransaction>& transactions() const { return transactions_; }
  // Sets the undo and redo texts of the running message's transaction.
  [[nodiscard]] ErrorCode SetUndoTexts(std::string_view undoText, std::string_view redoText);
  // Puts the document back as it was when the running message's (or palette
  // procedure's) transaction began; kBadParameterError outside one.
  [[nodiscard]] ErrorCode UndoChanges();

  // The toolkit's paint pass (see PaintPendingItems): the items the plug-in
  // invalidated are drawn by their procedures, each in its own application
  // context. Nothing while a message or palette procedure runs: a toolkit
  // paints between events. Returns how many items were drawn.
  int32_t PaintPalettes();

  // Web pages.
  bool IsBrowserAvailable() const;
  [[nodiscard]] ErrorCode OpenUrl(const std::string& url);
  void SetNoBrowser();
  // A browser is available; addresses are only recorded, for whoever shows
  // them (the studio's page, a test).
  void RecordUrls();
  // A browser is available and started as command (see LaunchBrowser).
  void UseBrowserCommand(std::string command);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  // --- Test controls ---------------------------------------------------------------
  // The controls attached (HostTestControls attaches itself), or null.
  HostTestControls* testControls() const { return testControls_; }
  void AttachTestControls(HostTestControls* controls) { testControls_ = controls; }

 private:
  struct AttachedPlugin;

  void Attach(PluginMainProc entry, PluginResources resources, std::optional<LoadedModule> module);
  ErrorCode SendInterface(const char* caller, const char* selector);
  [[nodiscard]] ErrorCode BeginTransaction(const char* caller, const char* selector);
  void EndTransaction();
  void LoadPreferences();

  HostOptions options_;
  SuiteRegistry suites_;
  ArtSetRegistry artSets_;
  MemoryRegistry memory_;
  PreferenceStore preferences_;
  std::vector<std::string> preferenceWarnings_;
  ActionParameters actionParameters_;
  Registrations registrations_;
  std::unique_ptr<AttachedPlugin> plugin_;
  void* savedGlobals_ = nullptr;
  int32_t messageDepth_ = 0;
  int32_t pluginOptions_ = kInitialPluginOptions;
  int32_t accessCount_ = 0;
  int32_t contextDepth_ = 0;
  bool contextTransaction_ = false;  // the outermost context opened the transaction

  Document document_;
  UndoHistory undoHistory_{document_};
  std::vector<std::unique_ptr<DocumentView>> views_;
  AnnotationCanvas* annotationCanvas_ = nullptr;
  bool drawingAnnotations_ = false;
  int32_t currentCursor_ = 0;
  std::map<int32_t, std::unique_ptr<Icon>> icons_;

  RecordingPresenter recordingPresenter_;
  DialogPresenter* presenter_ = &recordingPresenter_;
  FloatingPalettes palettes_;

  int32_t beepCount_ = 0;
  std::function<void()> beepSink_;
  ProgressState progress_;
  std::function<void(const ProgressState&)> progressObserver_;
  std::function<bool()> cancelCallback_;
  bool recording_ = false;

  std::vector<std::unique_ptr<Swatch>> swatches_;
  ColorPicker colorPicker_;

  std::deque<UndoTransaction> transactions_;

  enum class BrowserMode { kNone, kRecord, kCommand };
  BrowserMode browserMode_ = BrowserMode::kNone;
  std::string browserCommand_;
  std::vector<std::string> openedUrls_;

  HostTestControls* testControls_ = nullptr;
};

}  // namespace contorneum::host

#endif
