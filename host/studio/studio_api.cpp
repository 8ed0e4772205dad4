/*
 * Answers the studio page's HTTP requests by working on the plug-in host and turning what it finds
 * into JSON, pictures or document bytes. Handle passes a GET to Get and a POST to Post; these hand
 * closures to session_.Run, which supplies the StudioHostContext, and the closures leave their
 * answer in a local captured by reference. A Run that returns false becomes the 503 of Stopping.
 * Tool, mouse, menu, about, palette item and drop actions send their messages through Undoable, so
 * that each sending is one undo step and a cancelled one is rolled back.
 */
#include "studio/studio_api.h"

#include <charconv>
#include <set>

#include "formats/atomic_output_file.h"
#include "formats/document_output.h"
#include "formats/pdf_eps_writer.h"
#include "formats/png_writer.h"
#include "formats/svg_writer.h"
#include "toolkit/colour_picker.h"
#include "toolkit/host_pictures.h"
#include "toolkit/item_painting.h"

namespace contorneum::host {
namespace {

// A refusal the page can show, or the bytes of an answer.
using Json = nlohmann::json;

// dump throws a json exception on text that is not valid UTF-8; raised on the way out of Get or
// Post, it is caught in Handle.
StudioResponse JsonResponse(const Json& json, int status = 200) {
  return StudioResponse{status, "application/json", json.dump(), {}};
}

// The default status is 200 because a refused action is still an answered request: the page reads
// ok and error in the body. Callers pass another status where the request or the server is at
// fault.
StudioResponse Failure(const std::string& message, int status = 200) {
  return JsonResponse(Json{{"ok", false}, {"error", message}}, status);
}

StudioResponse NotFound() {
  return Failure("not found", 404);
}

// Used when session_.Run returns false, so whatever the closure was to fill in is not sent.
StudioResponse Stopping() {
  return Failure("the studio is stopping", 503);
}

// A code as the error dialog shows it: decimal when it fits in 16 bits, else
// its four characters.
std::string CodeText(ErrorCode code) {
  if (code >= -65536 && code <= 65535) return std::to_string(code);
  // The highest byte comes first: 0x41424344 is above 65535, is shifted by 24, 16, 8 and 0 bits in
  // turn, and reads "ABCD".
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i)
    text[i] = static_cast<char>((static_cast<uint32_t>(code) >> (24 - 8 * i)) & 0xFF);
  return text;
}

// The outcome of a plug-in message as the page sees it: a failure says what
// the dialog it showed said.
Json Outcome(const StudioHostContext& context, ErrorCode result) {
  // A cancel counts as ok, with a mark, because the user asked for it and no error should be
  // shown.
  if (result == kNoError) return Json{{"ok", true}};
  if (result == kUserCanceledError) return Json{{"ok", true}, {"cancelled", true}};
  // The last dialog shown is the one quoted. The bare code is the fallback for a plug-in that
  // failed without a dialog.
  const std::string message = context.shownDialogs.empty() ? "the plug-in failed (" + CodeText(result) + ")"
                                                           : context.shownDialogs.back();
  return Json{{"ok", false}, {"error", message}};
}

// Runs send as one undo step, however many messages it sends. A run the user
// cancelled (the plug-in saw the cancel, or answered with it) puts the
// document back as it was: the plug-in stops quietly, keeping what it made
// so far, and that is not what the user asked for.
ErrorCode Undoable(StudioHostContext& context, const std::function<ErrorCode()>& send) {
  UndoHistory& history = context.host.undoHistory();
  // When no transaction can begin, send is not run at all, so no change is made outside the
  // history.
  if (const ErrorCode began = history.BeginTransaction(); began != kNoError) return began;
  const ErrorCode result = send();
  // The result alone is not enough: a plug-in may notice the cancel, stop early and still return
  // kNoError. cancelSeen catches that case.
  const bool cancelled = result == kUserCanceledError || context.cancelSeen();
  [[maybe_unused]] const ErrorCode ended =
      history.EndTransaction(cancelled ? TransactionEnd::kAbandon : TransactionEnd::kCommit);
  // A cancel replaces whatever send returned, so that Outcome reports it as cancelled even after a
  // quiet success.
  return cancelled ? kUserCanceledError : result;
}

// The whole text must be one decimal number that fits in 64 bits: "12" gives 12, while "", "12a",
// " 12" and "+12" give nothing, as does a number too large for the type.
std::optional<int64_t> ParseInteger(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Json Point(const RealPoint& point) {
  return Json::array({point.h, point.v});
}

// Lists the paths that are selected as a whole or have at least one selected segment. Such a path
// is sent with its full run of anchors, selected or not, each with its own state, so that the page
// can tell them apart.
Json SelectionJson(const Document& document) {
  Json paths = Json::array();
  const ArtTree& tree = document.Art();
  document.Walk([&](ArtId art) {
    const PathArt* path = tree.Path(art);
    // Art that is not a path has no anchors to report, but the walk must go on to the art after
    // it.
    if (path == nullptr) return WalkStep::kContinue;
    if ((tree.Attributes(art) & kArtSelected) == 0 && !path->AnySegmentSelected()) return WalkStep::kContinue;
    Json anchors = Json::array();
    const auto segments = path->Segments();
    for (size_t i = 0; i < segments.size(); ++i) {
      anchors.push_back({{"p", Point(segments[i].p)},
                         {"in", Point(segments[i].in)},
                         {"out", Point(segments[i].out)},
                         {"corner", segments[i].corner},
                         {"state", static_cast<int>(path->SelectState(static_cast<int32_t>(i)))}});
    }
    // The id goes out as text, which a JavaScript reader cannot round as it might a large number.
    paths.push_back(
        {{"art", std::to_string(art.ToBits())}, {"closed", path->Closed()}, {"anchors", std::move(anchors)}});
    return WalkStep::kContinue;
  });
  return Json{{"paths", std::move(paths)}};
}

// What the annotators stroked in the current view, in document space.
Json OverlayJson(const Host& host) {
  // Reads the first view only, the one Mouse also takes its bounds from. Without a view the list
  // is empty, not missing.
  Json shapes = Json::array();
  if (host.views().empty()) return Json{{"shapes", std::move(shapes)}};
  for (const AnnotationMark& mark : host.views()[0]->annotationMarks) {
    const RealRect& r = mark.documentRect;
    // Room for the hash sign, six hexadecimal digits and the closing null.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", mark.pen.red, mark.pen.green, mark.pen.blue);
    // The corners go round the rectangle from left top by way of right top and right bottom to
    // left bottom, so joining them in order draws its outline without crossing.
    shapes.push_back({{"kind", "rect"},
                      {"points", Json::array({Point({r.left, r.top}), Point({r.right, r.top}),
                                              Point({r.right, r.bottom}), Point({r.left, r.bottom})})},
                      {"dash", mark.pen.style == kAnnotationPenDotted},
                      {"colour", colour},
                      {"width", mark.pen.width}});
  }
  return Json{{"shapes", std::move(shapes)}};
}

// An absent rectangle becomes JSON null, which the page can tell from a rectangle of no size.
Json RectJson(const std::optional<ViewRect>& rect) {
  if (!rect) return nullptr;
  return Json::array({rect->left, rect->top, rect->right, rect->bottom});
}

// What a drag over a palette shows: the effect and the target's feedback.
Json DragJson(const DragFeedback& feedback) {
  // An effect other than copy is reported as "none".
  return Json{{"effect", feedback.effect == kDropEffectCopy ? "copy" : "none"},
              {"frame", RectJson(feedback.frame)},
              {"marker", RectJson(feedback.marker)}};
}

// Starts from the JSON that StudioDialogJson makes for a dialog and adds what a palette has beyond
// it: visibility, menu, size box and drag feedback. The menu is sent as it stands; it is not
// opened here, which is left to the "menu-open" event.
Json PalettesJson(Host& host) {
  Json palettes = Json::array();
  for (const auto& palette : host.palettes().palettes()) {
    Json json = StudioDialogJson(*palette, host.resources());
    json["visible"] = palette->visible();
    Json menu = Json::array();
    for (const DialogMenuEntry& entry : palette->menu())
      menu.push_back({{"text", entry.text}, {"enabled", entry.enabled}});
    json["menu"] = std::move(menu);
    // One field tells both whether there is a size box and its limits: null means the palette
    // cannot be sized by the user.
    json["sizeBox"] = palette->sizeBoxEnabled()
                          ? Json{{"minimum", {palette->minimumSize().h, palette->minimumSize().v}},
                                 {"maximum", {palette->maximumSize().h, palette->maximumSize().v}}}
                          : Json(nullptr);
    json["dropTarget"] = palette->hasDropTarget();
    json["drag"] = DragJson(palette->dragFeedback());
    palettes.push_back(std::move(json));
  }
  return palettes;
}

// The document's colours as a drawing program's swatches offer them: each
// distinct fill colour once, in the order the art is walked, named by its
// channels.
struct DocumentSwatch {
  // Sixteen bits a channel, each an 8-bit value times 257.
  PixelColor colour;
  // Also the key by which DragDataJson finds a swatch the host already has, so a change to its
  // form would make the host add the same colour again.
  std::string name;
};

// Converts each path's fill to RGB, rounds it and keeps the first path's place for each colour.
// Paths without a fill are passed over.
std::vector<DocumentSwatch> DocumentSwatches(const Document& document) {
  std::vector<DocumentSwatch> swatches;
  std::set<std::string> seen;
  const ArtTree& tree = document.Art();
  document.Walk([&](ArtId art) {
    const PathArt* path = tree.Path(art);
    if (path == nullptr || !path->Style().fill.on) return WalkStep::kContinue;
    const Color& colour = path->Style().fill.color;
    float rgb[3] = {0, 0, 0};
    const auto& c = colour.channels;
    if (colour.kind == ColorKind::kRgb) {
      rgb[0] = c[0], rgb[1] = c[1], rgb[2] = c[2];
    } else if (colour.kind == ColorKind::kGrey) {
      // A grey channel counts ink, not light: 0 is white and 1 is black, so 0.25 gives 0.75 in
      // red, green and blue.
      rgb[0] = rgb[1] = rgb[2] = 1 - c[0];
    } else {
      // Other kinds are read as cyan, magenta, yellow and black. Each ink takes away its own light
      // and black takes away from all three: (0, 1, 1, 0) gives pure red, and a black of 1 gives
      // black whatever the others are.
      for (int i = 0; i < 3; ++i) rgb[i] = (1 - c[i]) * (1 - c[3]);
    }
    uint16_t channels[3];
    // Rounding to 8 bits first makes the colour one that a "#rrggbb" text can express. Multiplying
    // by 257 then spreads 0 to 255 over 0 to 65535: 0.5 becomes 128 and then 32896, whose high
    // byte is 128 again. The clamp keeps channels outside 0 to 1 from wrapping round in the cast.
    for (int i = 0; i < 3; ++i)
      channels[i] = static_cast<uint16_t>(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255) * 257);
    const PixelColor pixel{0, channels[0], channels[1], channels[2]};
    const std::string text = ColourText(pixel);
    // Compared after rounding, so fills that differ by less than an 8-bit step can merge into one
    // swatch.
    if (!seen.insert(text).second) return WalkStep::kContinue;
    swatches.push_back({pixel, "R=" + std::to_string(channels[0] >> 8) +
                                   " G=" + std::to_string(channels[1] >> 8) +
                                   " B=" + std::to_string(channels[2] >> 8)});
    return WalkStep::kContinue;
  });
  return swatches;
}

// DragDataJson finds a dragged swatch by this same colour text, so both must go on using
// ColourText.
Json SwatchesJson(const Document& document) {
  Json swatches = Json::array();
  for (const DocumentSwatch& swatch : DocumentSwatches(document))
    swatches.push_back({{"colour", ColourText(swatch.colour)}, {"name", swatch.name}});
  return swatches;
}

// Copies the record's memory as it lies, so the reader must take it as the same struct in the same
// process: a HostColor may hold a reference, which means nothing elsewhere.
std::string Bytes(const void* data, size_t size) {
  return std::string(static_cast<const char*>(data), size);
}

// The drag's data as the host offers it: its colour drag marker always; a
// swatch of the document ({"swatch": "#rrggbb"}) as a swatch colour with the
// swatch's name, a text ({"text": ...}) as an RGB colour when it is one. A
// drag whose data the page cannot read yet ({} while it moves) offers the
// colour format without data, so that it can be accepted.
DragData DragDataJson(Host& host, const Json& colour) {
  DragData data;
  // Set before any return, so that a drag with unusable data still carries the marker.
  data.formats[kDropFormatColourDrag] = std::string();
  if (!colour.is_object()) return data;
  if (colour.contains("swatch")) {
    const std::optional<PixelColor> pixel = ParseColourText(colour.at("swatch").get<std::string>());
    if (!pixel) return data;
    // The swatch is looked up afresh in the document rather than built from the page's text. A
    // colour that no fill has any more ends in the return after the loop, with the marker alone.
    for (const DocumentSwatch& swatch : DocumentSwatches(host.document())) {
      if (ColourText(swatch.colour) != ColourText(*pixel)) continue;
      // A swatch is the host's once it is dragged; the same one is reused.
      CustomColorRef ref = nullptr;
      // Matched by name, which spells out the channels. Without this search each drag of one
      // colour would add another swatch to the host.
      for (const auto& known : host.swatches()) {
        if (known->name == swatch.name) ref = known->ref();
      }
      if (ref == nullptr) {
        HostColor definition{};
        definition.kind = kColorKindRgb;
        // Brings the 16-bit channels to the 0 to 1 range of a HostColor: 32896 becomes about
        // 0.502.
        definition.c.rgb = {swatch.colour.red / 65535.0f, swatch.colour.green / 65535.0f,
                            swatch.colour.blue / 65535.0f};
        ref = host.AddSwatch(swatch.name, definition);
      }
      HostColor record{};
      record.kind = kColorKindCustom;
      record.c.custom = {ref, 0};
      data.formats[kDropFormatColour] = Bytes(&record, sizeof record);
      // The added null is part of the data and counts in its size, so a reader can treat the name
      // as a C string.
      data.formats[kDropFormatSwatch] = swatch.name + '\0';
      return data;
    }
    return data;
  }
  if (colour.contains("text")) {
    std::string text = colour.at("text").get<std::string>();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
    const std::optional<PixelColor> pixel = ParseColourText(text);
    // Text that is not a colour is offered without a colour format, not as an error.
    if (!pixel) return data;
    HostColor record{};
    record.kind = kColorKindRgb;
    record.c.rgb = {pixel->red / 65535.0f, pixel->green / 65535.0f, pixel->blue / 65535.0f};
    data.formats[kDropFormatColour] = Bytes(&record, sizeof record);
    return data;
  }
  // Here an empty string means that the format is present but its data is not known yet.
  data.formats[kDropFormatColour] = std::string();
  return data;
}

// The document's bytes in format, as the command line writes them.
StatusOr<std::string> DocumentBytes(const Document& document, OutputFormat format) {
  // SVG comes back as one string, while the page writer delivers its output in chunks, which the
  // sink gathers into bytes. The options stay at their defaults.
  const OutputOptions options;
  if (format == OutputFormat::kSvg) return WriteSvg(document, options);
  std::string bytes;
  const ByteSink sink = [&bytes](std::span<const uint8_t> chunk) {
    bytes.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return Status();
  };
  // Anything but PDF is taken as EPS here, so a caller must pass only SVG, PDF or EPS. The format
  // table in Get allows just these three.
  const VectorPageFormat page =
      format == OutputFormat::kPdf ? VectorPageFormat::kPdf : VectorPageFormat::kEps;
  if (Status written = WriteVectorPage(document, options, page, sink); !written.ok()) return written;
  return bytes;
}

// Null for an index outside the registered tools. That includes -1, the value of currentTool when
// no tool is selected, so callers need no separate test for it.
Tool* ToolAt(Host& host, int32_t index) {
  const auto& tools = host.registrations().tools;
  if (index < 0 || static_cast<size_t>(index) >= tools.size()) return nullptr;
  return tools[static_cast<size_t>(index)].get();
}

// --- Acting, on the host thread; each returns the answer's JSON ---------------

Json SelectTool(StudioHostContext& context, const Json& body) {
  // Leaves the current tool before selecting the new one, as two separate undo steps. An index of
  // -1 only leaves the current tool.
  const int32_t index = body.at("tool").get<int32_t>();
  if (index != -1 && ToolAt(context.host, index) == nullptr)
    return Json{{"ok", false}, {"error", "no such tool"}};
  // Choosing the tool already in use sends no message, so it neither resets the tool nor adds an
  // undo step.
  if (index == context.currentTool) return Json{{"ok", true}};
  if (Tool* current = ToolAt(context.host, context.currentTool)) {
    const ErrorCode left = Undoable(context, [&] {
      return context.host.SendToolMessage(current->ref(), kSelectorToolDeselect, RealPoint{0, 0});
    });
    // Cleared before the result is examined: even when the deselect message fails the old tool is
    // no longer current, and a second try goes straight to selecting the new one.
    context.currentTool = -1;
    if (left != kNoError) return Outcome(context, left);
  }
  if (index == -1) return Json{{"ok", true}};
  // Set before the message goes out, and left set when the tool answers with an error.
  context.currentTool = index;
  return Outcome(context, Undoable(context, [&] {
                   return context.host.SendToolMessage(ToolAt(context.host, index)->ref(),
                                                       kSelectorToolSelect, RealPoint{0, 0});
                 }));
}

// Translates one pointer event of the page into a tool message for the current tool. The point is
// in document space and the zoom comes with each event, as the page may have changed it since the
// last one.
Json Mouse(StudioHostContext& context, const Json& body) {
  static const std::map<std::string, const char*, std::less<>> kSelectors = {
      {"down", kSelectorToolMouseDown},
      {"drag", kSelectorToolMouseDrag},
      {"up", kSelectorToolMouseUp},
      {"move", kSelectorToolTrackCursor},
  };
  const std::string type = body.at("type").get<std::string>();
  const auto selector = kSelectors.find(type);
  if (selector == kSelectors.end()) return Json{{"ok", false}, {"error", "unknown mouse event"}};
  Tool* tool = ToolAt(context.host, context.currentTool);
  if (tool == nullptr) return Json{{"ok", false}, {"error", "no tool is selected"}};
  const RealPoint point{body.at("h").get<float>(), body.at("v").get<float>()};
  uint32_t modifiers = 0;
  if (body.value("shift", false)) modifiers |= kModifierShift;
  if (body.value("alt", false)) modifiers |= kModifierAlt;
  const float zoom = body.value("zoom", 1.0f);
  // Written as a negated comparison so that a zoom that is not a number is refused too; infinity
  // is caught by the second test.
  if (!(zoom > 0) || !std::isfinite(zoom)) return Json{{"ok", false}, {"error", "the zoom must be above 0"}};
  // The plug-in reads the zoom through the view suite: hit distances are in
  // screen pixels.
  const std::optional<RealRect> bounds =
      context.host.views().empty() ? std::nullopt : context.host.views()[0]->bounds;
  if (const ErrorCode viewed = context.host.SetCurrentView(bounds, zoom); viewed != kNoError)
    return Outcome(context, viewed);
  // Cursor moves are frequent, so a tool that did not ask for tracking gets no message and no
  // transaction. This comes after the view is set, which keeps the host's zoom current for such
  // tools as well.
  if (type == "move" && (tool->options & kToolWantsCursorTracking) == 0) return Json{{"ok", true}};
  Json answer =
      Outcome(context, Undoable(context, [&] {
                return context.host.SendToolMessage(tool->ref(), selector->second, point, modifiers);
              }));
  // The marquee comes with the drag's answer, so that the page redraws it
  // after one round trip per step.
  if (type != "move") answer["overlay"] = OverlayJson(context.host);
  return answer;
}

// Steps through the history directly and not by way of Undoable, since a step back or forward must
// not become a new step itself.
Json UndoOrRedo(StudioHostContext& context, bool undo) {
  UndoHistory& history = context.host.undoHistory();
  // Asked first, so that an empty history gets a plain sentence and not an error code.
  if ((undo ? history.UndoCount() : history.RedoCount()) == 0)
    return Json{{"ok", false}, {"error", undo ? "nothing to undo" : "nothing to redo"}};
  const ErrorCode result = undo ? history.Undo() : history.Redo();
  if (result != kNoError)
    return Json{{"ok", false}, {"error", "the history refused (" + CodeText(result) + ")"}};
  // The step may have changed which art exists or is selected, so the plug-in is told. Its answer
  // is dropped because the step has already been taken.
  [[maybe_unused]] const ErrorCode notified = context.host.Notify(kNotifierArtSelectionChanged);
  return Json{{"ok", true}};
}

// Each of visible and locked is optional and applied on its own, visible first. When the lock is
// then refused, a change of visibility already made stays.
Json SetLayer(StudioHostContext& context, const Json& body) {
  Document& document = context.host.document();
  const Layer* layer = document.LayerAt(body.at("index").get<int32_t>());
  if (layer == nullptr) return Json{{"ok", false}, {"error", "no such layer"}};
  const LayerId id = layer->id;
  if (body.contains("visible")) {
    if (document.SetLayerVisible(id, body.at("visible").get<bool>()) != kNoError)
      return Json{{"ok", false}, {"error", "the layer cannot be shown or hidden"}};
  }
  if (body.contains("locked")) {
    // The document stores the opposite of what the page sends: locked true sets editable to false.
    if (document.SetLayerEditable(id, !body.at("locked").get<bool>()) != kNoError)
      return Json{{"ok", false}, {"error", "the layer cannot be locked or unlocked"}};
  }
  return Json{{"ok", true}};
}

// The palette's own events: its menu (opened, an entry chosen) and its size
// box; nothing when action is an item's.
std::optional<Json> PaletteWindowEvent(StudioHostContext& context, Dialog& palette, const std::string& action,
                                       const Json& body) {
  if (action == "menu-open") {
    // Opened before its entries are read, so that the answer has the texts and states as opening
    // left them.
    palette.OpenMenu();
    Json menu = Json::array();
    for (const DialogMenuEntry& entry : palette.menu())
      menu.push_back({{"text", entry.text}, {"enabled", entry.enabled}});
    return Json{{"ok", true}, {"menu", std::move(menu)}};
  }
  if (action == "menu-choose") {
    const int64_t entry = body.at("entry").get<int64_t>();
    // Carried out of the closure in a variable, because Undoable passes back nothing but an
    // ErrorCode.
    bool chosen = false;
    const ErrorCode result = Undoable(context, [&] {
      // The sign is tested before the cast, which would turn -1 into a huge index.
      chosen = entry >= 0 && palette.ChooseMenuEntry(static_cast<size_t>(entry));
      return kNoError;
    });
    context.host.DrawAnnotations();
    if (!chosen) return Json{{"ok", false}, {"error", "the entry cannot be chosen"}};
    return Outcome(context, result);
  }
  if (action == "resize") {
    const Json& size = body.at("size");
    if (!palette.UserResize(ViewPoint{size.at(0).get<int32_t>(), size.at(1).get<int32_t>()}))
      return Json{{"ok", false}, {"error", "the palette cannot be resized"}};
    // Answers with the size the palette has now, which need not be the size asked for.
    return Json{{"ok", true}, {"size", {palette.size().h, palette.size().v}}};
  }
  // Tells PaletteEvent to go on and treat the action as an item's.
  return std::nullopt;
}

// Handles an event on a palette or one of its items. The action picks the branch inside one
// undoable run, and two flags carry out of it whether the action was known and whether the item
// took it.
Json PaletteEvent(StudioHostContext& context, const Json& body) {
  Dialog* palette = context.host.palettes().Find(body.at("palette").get<std::string>());
  if (palette == nullptr) return Json{{"ok", false}, {"error", "no such palette"}};
  // Must come before the item is read: window events name no item, and at("item") would throw for
  // them.
  if (std::optional<Json> answer =
          PaletteWindowEvent(context, *palette, body.at("action").get<std::string>(), body))
    return *answer;
  DialogItem* item = palette->Item(body.at("item").get<int32_t>());
  if (item == nullptr) return Json{{"ok", false}, {"error", "no such item"}};
  // The page may still show an item that the plug-in has since hidden or disabled, so its state is
  // tested here again.
  if (!item->visible() || !item->enabled()) return Json{{"ok", false}, {"error", "the item cannot be used"}};
  const std::string action = body.at("action").get<std::string>();
  bool known = true;
  bool used = true;
  const ErrorCode result = Undoable(context, [&] {
    // Alt held reports the toolkit's option flag (a command skips its
    // confirmation); a double click its own flag.
    const uint32_t flags = (body.value("alt", false) ? uint32_t{kTrackerFlagOption} : 0u) |
                           (body.value("double", false) ? uint32_t{kTrackerFlagDoubleClick} : 0u);
    if (action == "click") {
      item->Click(flags);
    } else if (action == "text") {
      // The text is stored before the click, so that the plug-in's handler reads the new value.
      item->SetText(body.at("text").get<std::string>());
      item->Click();
    } else if (action == "menu") {
      const int64_t entry = body.at("entry").get<int64_t>();
      used = entry >= 0 && item->ChooseMenuEntry(static_cast<size_t>(entry));
    } else if (action == "step") {
      used = item->Step(body.value("steps", 1), body.value("large", false));
    } else if (action == "track") {
      // The mouse on an item the plug-in tracks, in the item's dialog units.
      static const std::map<std::string, int32_t, std::less<>> kPhases = {
          {"down", kToolkitTrackDown}, {"drag", kToolkitTrackDrag}, {"up", kToolkitTrackUp}};
      const auto phase = kPhases.find(body.at("phase").get<std::string>());
      // An unknown phase ends the test before Track is called, and counts as something the item
      // cannot take.
      used = phase != kPhases.end() &&
             item->Track(phase->second, ViewPoint{body.at("h").get<int32_t>(), body.at("v").get<int32_t>()});
    } else if (action == "select") {
      ListBox* list = item->list();
      // Only an item with a list can take a selection of rows.
      if (list == nullptr) {
        used = false;
        return kNoError;
      }
      const std::set<int32_t> rows = body.at("rows").get<std::set<int32_t>>();
      // Replaces the selection rather than adding to it: rows 0 and 2 in a list of four select
      // those two and clear 1 and 3. Numbers past the end match no row and have no effect. The
      // click follows once the whole selection is in place.
      for (int32_t row = 0; row < list->Count(); ++row) list->At(row)->Select(rows.contains(row));
      item->Click(flags);
    } else {
      known = false;
    }
    return kNoError;
  });
  // Outside a message nothing draws the annotations by itself.
  context.host.DrawAnnotations();
  // Tested before used, which is still true for an unknown action.
  if (!known) return Json{{"ok", false}, {"error", "unknown palette action"}};
  if (!used) return Json{{"ok", false}, {"error", "the item cannot take that"}};
  return Outcome(context, result);
}

// A colour dragged over a palette: "enter", "over", "leave" or "drop" at
// point (dialog units), with the colour on enter and drop.
Json DragEvent(StudioHostContext& context, const Json& body) {
  // Follows a drag from enter to drop and answers each phase with the feedback to show. Only the
  // drop is an undo step.
  Dialog* palette = context.host.palettes().Find(body.at("palette").get<std::string>());
  if (palette == nullptr) return Json{{"ok", false}, {"error", "no such palette"}};
  const std::string phase = body.at("phase").get<std::string>();
  ViewPoint point{};
  if (body.contains("point"))
    point = ViewPoint{body.at("point").at(0).get<int32_t>(), body.at("point").at(1).get<int32_t>()};
  // A missing colour counts as {}, for which DragDataJson offers the colour format without data.
  const Json colour = body.value("colour", Json::object());
  if (phase == "enter") {
    DragData data = DragDataJson(context.host, colour);
    return Json{{"ok", true}, {"drag", DragJson(palette->DragEnter(data, point))}};
  }
  if (phase == "over") return Json{{"ok", true}, {"drag", DragJson(palette->DragOver(point))}};
  if (phase == "leave") {
    palette->DragLeave();
    // Read after the palette was told, so the page gets whatever feedback is left once the drag is
    // gone.
    return Json{{"ok", true}, {"drag", DragJson(palette->dragFeedback())}};
  }
  if (phase == "drop") {
    // Built again from the drop's own body and not kept from enter, when the page may not have
    // been able to read the data yet.
    DragData data = DragDataJson(context.host, colour);
    DragFeedback feedback;
    const ErrorCode result = Undoable(context, [&] { return palette->Drop(data, point, &feedback); });
    // A failed or cancelled drop gets one fixed sentence here instead of the text from Outcome.
    // The feedback goes with it either way.
    Json answer =
        result == kNoError ? Json{{"ok", true}} : Json{{"ok", false}, {"error", "the colour was not taken"}};
    answer["drag"] = DragJson(feedback);
    return answer;
  }
  return Json{{"ok", false}, {"error", "unknown drag phase"}};
}

// A menu command of the plug-in, by the name it registered.
Json ChooseMenu(StudioHostContext& context, const Json& body) {
  MenuItem* item = context.host.registrations().FindMenuItem(body.at("item").get<std::string>());
  if (item == nullptr) return Json{{"ok", false}, {"error", "no such menu item"}};
  // The command runs as a single undo step, however much art it makes.
  return Outcome(context, Undoable(context, [&] { return context.host.ChooseMenuItem(item->ref()); }));
}

// An item's last drawing as a PNG, one pixel per dialog unit.
StudioResponse ItemDrawing(Host& host, const std::string& paletteName, int64_t itemId) {
  const Dialog* palette = host.palettes().Find(paletteName);
  // The id is checked against the 32-bit range before the cast, so a larger number cannot wrap
  // round to another item.
  const DialogItem* item = palette != nullptr && itemId > 0 && itemId <= INT32_MAX
                               ? palette->Item(static_cast<int32_t>(itemId))
                               : nullptr;
  // An item that was never painted has no drawing to show, and is answered like one that does not
  // exist.
  if (item == nullptr || item->paintCount() == 0) return NotFound();
  const ItemPicture picture = ComposeItemPicture(*item);
  RasterArt raster;
  // Each side is at least 1, so an empty picture still gives a valid image.
  if (raster.Allocate(RasterFormat{RasterColorSpace::kRgb, 8, false},
                      PixelRect{0, 0, std::max(picture.width, 1), std::max(picture.height, 1)}) != kNoError)
    return Failure("the picture is too large", 500);
  // The bytes go in as they are, so the raster's format above has to match the layout of the
  // composed picture: 8-bit red, green and blue.
  std::copy(picture.rgb.begin(), picture.rgb.end(), raster.Pixels().begin());
  StatusOr<std::vector<uint8_t>> png = EncodePng(raster);
  if (!png.ok()) return Failure(png.message(), 500);
  return StudioResponse{200, "image/png", std::string(png.value().begin(), png.value().end()), {}};
}

// Writes the document over the file it came from, in that file's own format.
Json SaveBack(StudioHostContext& context) {
  if (!context.document.path)
    return Json{{"ok", false}, {"error", "only the file given on the command line can be saved back"}};
  const std::filesystem::path& path = *context.document.path;
  // Empty when the format cannot be told from the path. An empty optional differs from both SVG
  // formats, so the test below refuses it and the later *format is valid.
  const std::optional<OutputFormat> format = OutputFormatOfPath(path);
  if (format != OutputFormat::kSvg && format != OutputFormat::kSvgz)
    return Json{{"ok", false},
                {"error", path.filename().string() + " is not an SVG file; download the document instead"}};
  StatusOr<uint64_t> written = WriteDocumentFile(context.host.document(), OutputOptions{}, *format, path);
  if (!written.ok()) return Json{{"ok", false}, {"error", written.message()}};
  // Done only after a successful write, so that a failed save does not pass for a clean document.
  context.document.clean = context.host.document();
  return Json{{"ok", true}};
}

}  // namespace

StudioResponse StudioApi::Handle(const StudioRequest& request) {
  // Json's parse, at and get report bad input by throwing; caught here, a body that does not parse
  // or lacks a field read in Post becomes a 400. Other exceptions pass through.
  try {
    if (request.method == "GET") return Get(request);
    if (request.method == "POST") return Post(request);
    return Failure("method not allowed", 405);
  } catch (const nlohmann::json::exception& error) {
    return Failure(std::string("malformed request: ") + error.what(), 400);
  }
}

// State, tool icons and cursor images are answered from the session without Run, so they need not
// wait for the host's thread. The other paths read the host inside a closure.
StudioResponse StudioApi::Get(const StudioRequest& request) {
  const std::string& path = request.path;
  if (path == "/api/state") {
    // With since the request is held back by WaitForVersion, and then gets the current state
    // whatever ended the wait. Without it the state is sent at once.
    if (const auto since = request.query.find("since"); since != request.query.end()) {
      const std::optional<int64_t> version = ParseInteger(since->second);
      if (!version || *version < 0) return Failure("since must be a version", 400);
      session_.WaitForVersion(static_cast<uint64_t>(*version), kStudioLongPoll);
    }
    return StudioResponse{200, "application/json", session_.StateJson(), {}};
  }
  if (path.starts_with("/icons/tool-") && path.ends_with(".svg")) {
    // The prefix has 12 characters and ".svg" has 4: for "/icons/tool-3.svg", 17 long, this takes
    // 1 character at 12, the "3".
    const std::optional<int64_t> index = ParseInteger(path.substr(12, path.size() - 16));
    const auto& tools = session_.tools();
    if (!index || *index < 0 || static_cast<size_t>(*index) >= tools.size() || tools[*index].icon.empty())
      return NotFound();
    return StudioResponse{200, "image/svg+xml", tools[static_cast<size_t>(*index)].icon, {}};
  }

  if (path.starts_with("/icons/cursor-") && path.ends_with(".svg")) {
    const std::optional<int64_t> id = ParseInteger(path.substr(14, path.size() - 18));
    // The id must be positive and fit in 32 bits before the cast.
    const std::string* image =
        id && *id > 0 && *id <= INT32_MAX ? session_.CursorImage(static_cast<int32_t>(*id)) : nullptr;
    if (image == nullptr) return NotFound();
    return StudioResponse{200, "image/svg+xml", *image, {}};
  }

  // The closures overwrite this when they have something to send; one that finds nothing leaves it
  // as it is.
  StudioResponse response = NotFound();
  bool known = true;
  // The closure refers to locals of this call, so Run must not return while it could still be
  // running.
  const auto read = [&](const std::function<void(StudioHostContext&)>& work) {
    if (!session_.Run(StudioCommandKind::kRead, work)) response = Stopping();
  };
  // The page's JSON views are refused at once while a run holds the host's
  // thread: waiting, they would take the browser's few connections to this
  // server and starve the state poll that shows the progress and its Cancel
  // button. The page asks again when the run ends. The document's picture
  // still waits: it is one request at a time.
  const auto view = [&](const std::function<void(StudioHostContext&)>& work) {
    if (session_.running()) {
      // 200, so that the browser logs no failed load; the header says busy.
      response = StudioResponse{200, "application/json", R"({"busy":true})", {{"X-Contorneum-Busy", "1"}}};
      return;
    }
    // A run may still begin between the test and this call; the view then goes through Run like
    // any other read.
    read(work);
  };
  if (path.starts_with("/icons/picture-") && path.ends_with(".svg")) {
    const std::optional<int64_t> id = ParseInteger(path.substr(15, path.size() - 19));
    if (!id) return NotFound();
    read([&](StudioHostContext& context) {
      // The plug-in's own picture comes first. Negative ids that it does not supply fall back to
      // the host's pictures.
      const PluginResources* resources = context.host.resources();
      const std::string* bytes =
          resources != nullptr ? resources->FindEntry("pictures/" + std::to_string(*id) + ".svg") : nullptr;
      if (bytes == nullptr && *id >= INT32_MIN && *id < 0) bytes = HostPicture(static_cast<int32_t>(*id));
      if (bytes != nullptr) response = StudioResponse{200, "image/svg+xml", *bytes, {}};
    });
  } else if (path == "/api/document.svg") {
    read([&](StudioHostContext& context) {
      OutputOptions options;
      // Ids let the page match what it draws with the "art" values in the selection. Saved files
      // are written without asking for them, in DocumentBytes.
      options.artIds = true;
      StatusOr<std::string> svg = WriteSvg(context.host.document(), options);
      response = svg.ok() ? StudioResponse{200, "image/svg+xml", std::move(svg.value()), {}}
                          : Failure(svg.message(), 500);
    });
  } else if (path == "/api/selection") {
    view(
        [&](StudioHostContext& context) { response = JsonResponse(SelectionJson(context.host.document())); });
  } else if (path == "/api/overlay") {
    view([&](StudioHostContext& context) { response = JsonResponse(OverlayJson(context.host)); });
  } else if (path == "/api/swatches") {
    view([&](StudioHostContext& context) { response = JsonResponse(SwatchesJson(context.host.document())); });
  } else if (path == "/api/palettes") {
    view([&](StudioHostContext& context) { response = JsonResponse(PalettesJson(context.host)); });
  } else if (path == "/api/item-drawing") {
    const auto palette = request.query.find("palette");
    const auto item = request.query.find("item");
    const std::optional<int64_t> id = item == request.query.end() ? std::nullopt : ParseInteger(item->second);
    if (palette == request.query.end() || !id) return Failure("item-drawing needs ?palette=NAME&item=N", 400);
    read([&](StudioHostContext& context) { response = ItemDrawing(context.host, palette->second, *id); });
  } else if (path == "/api/save") {
    const auto named = request.query.find("format");
    const std::string format = named == request.query.end() ? "svg" : named->second;
    static const std::map<std::string, OutputFormat, std::less<>> kFormats = {
        {"svg", OutputFormat::kSvg}, {"pdf", OutputFormat::kPdf}, {"eps", OutputFormat::kEps}};
    const auto found = kFormats.find(format);
    if (found == kFormats.end()) return Failure("format must be svg, pdf or eps", 400);
    read([&](StudioHostContext& context) {
      StatusOr<std::string> bytes = DocumentBytes(context.host.document(), found->second);
      if (!bytes.ok()) {
        response = Failure(bytes.message(), 500);
        return;
      }
      std::filesystem::path name = context.document.name;
      // The document keeps its name but takes the extension of the format saved.
      name.replace_extension(OutputFormatExtension(found->second));
      std::string fileName;
      // Only plain characters in the header's quoted name.
      for (char c : name.string())
        fileName += (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
      // Must have an entry for each format in kFormats, since at throws on a missing one.
      static const std::map<OutputFormat, const char*> kTypes = {
          {OutputFormat::kSvg, "image/svg+xml"},
          {OutputFormat::kPdf, "application/pdf"},
          {OutputFormat::kEps, "application/postscript"}};
      response = StudioResponse{200,
                                kTypes.at(found->second),
                                std::move(bytes.value()),
                                {{"Content-Disposition", "attachment; filename=\"" + fileName + "\""}}};
    });
  } else {
    known = false;
  }
  if (!known) {
    // Paths that exist for POST get 405 instead of 404. A new action belongs in this list as well
    // as in Post.
    static const char* const kActing[] = {"/api/tool", "/api/mouse",     "/api/undo",   "/api/redo",
                                          "/api/open", "/api/save-back", "/api/layer",  "/api/palette",
                                          "/api/drag", "/api/about",     "/api/dialog", "/api/cancel",
                                          "/api/quit", "/api/menu"};
    for (const char* acting : kActing) {
      if (path == acting) return Failure("method not allowed", 405);
    }
  }
  return response;
}

StudioResponse StudioApi::Post(const StudioRequest& request) {
  const std::string& path = request.path;
  // Cancel and quit go straight to the session: through Run they would wait behind the very work
  // they are meant to stop.
  if (path == "/api/cancel") {
    session_.RequestCancel();
    return JsonResponse(Json{{"ok", true}, {"version", session_.version()}});
  }
  if (path == "/api/quit") {
    session_.RequestQuit();
    return JsonResponse(Json{{"ok", true}, {"version", session_.version()}});
  }

  using Action = std::function<Json(StudioHostContext&, const Json&)>;
  // Each action gets the parsed body and returns the answer's JSON; the version is added at the
  // end of Post.
  static const std::map<std::string, Action, std::less<>> kActions = {
      {"/api/tool", SelectTool},
      {"/api/mouse", Mouse},
      {"/api/undo", [](StudioHostContext& context, const Json&) { return UndoOrRedo(context, true); }},
      {"/api/redo", [](StudioHostContext& context, const Json&) { return UndoOrRedo(context, false); }},
      {"/api/save-back", [](StudioHostContext& context, const Json&) { return SaveBack(context); }},
      {"/api/layer", SetLayer},
      {"/api/about",
       [](StudioHostContext& context, const Json&) {
         return Outcome(context, Undoable(context, [&] { return context.host.About(); }));
       }},
      {"/api/palette", PaletteEvent},
      {"/api/drag", DragEvent},
      {"/api/menu", ChooseMenu},
  };
  Json answer;
  bool ran = false;
  // There is no busy test here, unlike in the branches below: the plug-in can be in the middle of
  // a run while its dialog waits for this click.
  if (path == "/api/dialog") {
    const Json body = Json::parse(request.body.empty() ? "{}" : request.body);
    const int32_t item = body.at("item").get<int32_t>();
    ran = session_.Run(StudioCommandKind::kDialog, [&](StudioHostContext& context) {
      // The last dialog in the list is the one that takes the event. A button is clicked even if
      // text was sent along, because the text branch leaves buttons out.
      if (context.dialogs.empty()) {
        answer = Json{{"ok", false}, {"error", "no dialog is open"}};
      } else if (body.contains("text") && context.dialogs.back()->Item(item) != nullptr &&
                 context.dialogs.back()->Item(item)->kind() != ItemKind::kButton) {
        // A field's new text, then the field is used.
        context.dialogs.back()->Item(item)->SetText(body.at("text").get<std::string>());
        (void)context.dialogs.back()->Click(item);
        answer = Json{{"ok", true}};
      } else if (!context.dialogs.back()->Click(item)) {
        answer = Json{{"ok", false}, {"error", "no such item"}};
      } else {
        answer = Json{{"ok", true}};
      }
    });
  } else if (path == "/api/open") {
    // The body is the file's raw bytes and not JSON, so the name has to come in the query.
    const auto named = request.query.find("name");
    if (named == request.query.end() || named->second.empty()) return Failure("open needs ?name=FILE", 400);
    // Only the name's last part: it names the document, never a file here.
    const std::string name = std::filesystem::path(named->second).filename().string();
    if (session_.busy()) return Failure("busy", 409);
    ran = session_.Run(StudioCommandKind::kAct, [&](StudioHostContext& context) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(request.body.data());
      StatusOr<Document> document = DecodeStudioDocument(std::span<const uint8_t>(bytes, request.body.size()),
                                                         name, RasterReadOptions{});
      // A file that cannot be decoded leaves the current document in place.
      if (!document.ok()) {
        answer = Json{{"ok", false}, {"error", document.message()}};
        return;
      }
      // Passes no path, because the bytes came from the page and not from a file here that
      // SaveBack could write to.
      ReplaceStudioDocument(context, std::move(document.value()), name, std::nullopt);
      answer = Json{{"ok", true}};
    });
  } else {
    const auto action = kActions.find(path);
    if (action == kActions.end()) {
      // The counterpart of the list in Get: paths known for reading get 405, others 404.
      return path == "/api/state" || path == "/api/document.svg" || path == "/api/selection" ||
                     path == "/api/overlay" || path == "/api/palettes" || path == "/api/swatches" ||
                     path == "/api/save" || path == "/api/item-drawing"
                 ? Failure("method not allowed", 405)
                 : NotFound();
    }
    // An empty body stands for {}, so actions without fields, such as undo, can be posted bare.
    const Json body = Json::parse(request.body.empty() ? "{}" : request.body);
    if (!body.is_object()) return Failure("the body must be a JSON object", 400);
    // A pointer event can race the start of a run the page has not seen yet:
    // it is refused without an error status.
    if (session_.busy()) return Failure("busy", path == "/api/mouse" ? 200 : 409);
    ran = session_.Run(StudioCommandKind::kAct, [&](StudioHostContext& context) {
      // Caught inside the closure because it runs on the host's thread, away from the handler in
      // Handle. A missing or mistyped field is thus answered with status 200 and ok false, not
      // with a 400.
      try {
        answer = action->second(context, body);
      } catch (const nlohmann::json::exception& error) {
        answer = Json{{"ok", false}, {"error", std::string("malformed request: ") + error.what()}};
      }
    });
  }
  if (!ran) return Stopping();
  // Read after the work is done, so the page gets a version it can pass as since in its next state
  // request.
  answer["version"] = session_.version();
  return JsonResponse(answer);
}

}  // namespace contorneum::host
